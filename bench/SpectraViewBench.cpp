// A spectra view must stay fast with many spectra: opening 1,000 spectra of 4,096 points
// into a view, and switching its x unit, each within a second including one repaint. The
// view is shown (offscreen) at 1600 x 900, so its chart repaints at the size a user sees;
// plot_px reports the width it drew. Peer of the same run: copying every value into fresh
// memory (peer_ms), the least that taking the spectra in costs.

#include "view/SpectraFrame.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/chart/Chart.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <memory>
#include <vector>

using namespace ardeno;

namespace {

SpekList makeSpectra(int count, int points)
{
    SpekList list = bench::makeSpectra(count, points, 300, 700.0 / points, [count, points](int s, int i) {
        return std::exp(-std::pow((i - points * (0.2 + 0.6 * s / count)) / (points * 0.04), 2)) + 0.001 * s;
    });
    for (int s = 0; s < count; ++s)
        list[static_cast<std::size_t>(s)]->Text1 = "spectrum " + std::to_string(s);
    return list;
}

std::unique_ptr<TFrameSpectra> openView(SpekList spectra)
{
    auto view = std::make_unique<TFrameSpectra>();
    view->resize(1600, 900);
    view->show();
    QApplication::processEvents();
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
    view->SpectraChart->repaint();
    return view;
}

// Fails the benchmark when the chart did not get the view's size.
void checkChartSize(benchmark::State& state, const TFrameSpectra& view)
{
    const auto* chart = view.SpectraChart;
    state.counters["plot_px"] = chart->plotRect().width();
    if (!chart->isVisible() || chart->width() < 1400 || chart->height() < 700)
        state.SkipWithError("the chart is not at the view's size");
}

// The peer: every value of the spectra copied into fresh memory.
void BM_PeerCopyEveryValue(benchmark::State& state)
{
    const SpekList spectra = makeSpectra(1000, 4096);
    const bench::LoopClock clock;
    for (auto _ : state) {
        std::vector<std::vector<double>> copies;
        copies.reserve(spectra.size());
        for (const SpekPtr& s : spectra)
            copies.emplace_back(s->OrdinatenWerte.begin(), s->OrdinatenWerte.end());
        benchmark::DoNotOptimize(copies.data());
    }
    bench::notePeer(state, "copy 1000x4096", clock);
}

void BM_Open1000Spectra(benchmark::State& state)
{
    bench::startViews();
    for (auto _ : state) {
        state.PauseTiming();
        SpekList spectra = makeSpectra(1000, 4096);
        state.ResumeTiming();
        auto view = openView(std::move(spectra));
        benchmark::DoNotOptimize(view.get());
        state.PauseTiming();
        checkChartSize(state, *view);
        view.reset();
        state.ResumeTiming();
    }
    bench::showPeer(state, "copy 1000x4096");
}

void BM_SwitchXUnit1000Spectra(benchmark::State& state)
{
    bench::startViews();
    auto view = openView(makeSpectra(1000, 4096));
    int k = 0;
    for (auto _ : state) {
        view->Achsen.XTyp = ++k % 2 ? xunit::Wavenumber : xunit::Nanometer;
        view->BeginUpdate();
        view->ReCalcPlotSpectra();
        view->Setachsen();
        view->EndUpdate();
        view->SpectraChart->repaint();
    }
    checkChartSize(state, *view);
    bench::showPeer(state, "copy 1000x4096");
}

} // namespace

BENCHMARK(BM_PeerCopyEveryValue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open1000Spectra)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SwitchXUnit1000Spectra)->Unit(benchmark::kMillisecond)->UseRealTime();
