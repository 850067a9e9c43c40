// The extract data window on a view of 1,000 spectra of 2,000 points (shown offscreen at
// 1600 x 900) with every property column ticked: the recompute of the table after one of
// the range lines was dragged. Goal: under 250 ms. The reference is one pass over every y
// value of the view (their sum).

#include "view/ExtractDataDialog.h"
#include "view/SpectraFrame.h"

#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include <cmath>
#include <memory>
#include <numeric>

using namespace ardeno;

namespace {

constexpr int Spectra = 1000, Points = 2000;

std::unique_ptr<TFrameSpectra> openView()
{
    SpekList list = bench::makeSpectra(Spectra, Points, 300, 0.35, [](int s, int i) {
        return 1.5 + std::sin(0.01 * i + 0.001 * s) + std::exp(-std::pow((i - 900 - s % 50) / 30.0, 2));
    });
    auto view = std::make_unique<TFrameSpectra>();
    view->resize(1600, 900);
    view->show();
    QApplication::processEvents();
    view->InitialConfigure();
    view->BeginUpdate();
    for (SpekPtr& p : list) {
        view->Spektren.push_back(std::move(p));
        view->ChartAddSpectrum(view->Spektren.back().get(), false);
    }
    view->ReCalcPlotSpectra();
    view->EndUpdate();
    view->SpectraChart->updateCache();
    return view;
}

void BM_ExtractDataAfterLineDrag(benchmark::State& state)
{
    bench::startViews();
    auto view = openView();
    auto dia = std::make_unique<TExtractDataDia>(*view);
    dia->setRange(450, 700);
    dia->show();
    QApplication::processEvents();
    for (QCheckBox* box : dia->findChildren<QCheckBox*>())
        if (box != dia->aocbUseRange)
            box->setChecked(true);
    double end = 700;
    for (auto _ : state) {
        end = end == 700 ? 690 : 700;
        dia->endLine()->value = end;
        dia->UpdateBoundaries();
    }
    if (std::abs(dia->rangeEnd() - end) > 1e-9)
        state.SkipWithError("the range did not follow the line");
    dia->close();
}

// Reference: one pass over every y value of such a view.
void BM_ReferenceSumAllValues(benchmark::State& state)
{
    std::vector<double> values(std::size_t(Spectra) * Points, 1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::accumulate(values.begin(), values.end(), 0.0));
}

} // namespace

BENCHMARK(BM_ExtractDataAfterLineDrag)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReferenceSumAllValues)->Unit(benchmark::kMillisecond)->UseRealTime();
