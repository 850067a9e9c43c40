// A spectra view must stay fast with many spectra: opening 1,000 spectra of 4,096 points
// into a view, and switching its x unit, each within a second including one redraw.

#include "view/SpectraFrame.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/chart/Chart.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <memory>

using namespace ardeno;

namespace {

void startQt()
{
    static int argc = 1;
    static char name[] = "ardeno_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) {
        new QApplication(argc, argv);
        initCoreSettings();
        initOptions();
    }
}

SpekList makeSpectra(int count, int points)
{
    SpekList list;
    for (int s = 0; s < count; ++s) {
        SpekPtr r = NewSpek();
        r->xachse = xunit::Nanometer;
        r->yachse = yunit::Absorbance;
        r->StartX = 300;
        r->dX = 700.0 / points;
        r->AnzahlWerte = points;
        r->OrdinatenWerte.resize(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i)
            r->OrdinatenWerte[static_cast<std::size_t>(i)] =
                std::exp(-std::pow((i - points * (0.2 + 0.6 * s / count)) / (points * 0.04), 2)) + 0.001 * s;
        r->Text1 = "spectrum " + std::to_string(s);
        list.push_back(std::move(r));
    }
    return list;
}

std::unique_ptr<TFrameSpectra> openView(SpekList spectra)
{
    auto view = std::make_unique<TFrameSpectra>();
    view->resize(1600, 900);
    view->InitialConfigure();
    view->GlobalLineWidth = 0; // as when more than 100 spectra are opened
    view->BeginUpdate();
    for (SpekPtr& s : spectra) {
        view->Spektren.push_back(std::move(s));
        view->ChartAddSpectrum(view->Spektren.back().get(), false);
        view->CalcPlotKurve(static_cast<int>(view->Spektren.size()) - 1);
    }
    view->Setachsen();
    view->EndUpdate();
    view->SpectraChart->updateCache();
    return view;
}

void BM_Open1000Spectra(benchmark::State& state)
{
    startQt();
    for (auto _ : state) {
        state.PauseTiming();
        SpekList spectra = makeSpectra(1000, 4096);
        state.ResumeTiming();
        auto view = openView(std::move(spectra));
        benchmark::DoNotOptimize(view.get());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

void BM_SwitchXUnit1000Spectra(benchmark::State& state)
{
    startQt();
    auto view = openView(makeSpectra(1000, 4096));
    int k = 0;
    for (auto _ : state) {
        view->Achsen.XTyp = ++k % 2 ? xunit::Wavenumber : xunit::Nanometer;
        view->BeginUpdate();
        view->ReCalcPlotSpectra();
        view->Setachsen();
        view->EndUpdate();
        view->SpectraChart->updateCache();
    }
}

} // namespace

BENCHMARK(BM_Open1000Spectra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchXUnit1000Spectra)->Unit(benchmark::kMillisecond);
