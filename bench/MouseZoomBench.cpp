// The mouse in a full spectra view: one wheel step (Ctrl: zoom about the mouse) and one
// rectangle zoom over 1,000 spectra of 10,000 points, each with the redraw it causes, at a
// chart the size of a maximised window. The goal is under 100 ms each. Beside them the floor
// of the same run: one pass over every value (what any redraw must read) and clearing the
// chart's image.

#include "view/SpectraFrame.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/chart/Chart.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <numeric>

using namespace ardeno;

namespace {

constexpr int Spectra = 1000, Points = 10000;

// One view, made once: the benchmarks only move its axes.
TFrameSpectra& fullView()
{
    static std::unique_ptr<TFrameSpectra> view = [] {
        bench::startViews();
        SpekList list = bench::makeSpectra(Spectra, Points, 300, 700.0 / Points, [](int s, int i) {
            const double centre = Points * (0.2 + 0.6 * s / Spectra);
            return std::exp(-std::pow((i - centre) / (Points * 0.04), 2)) + 0.001 * s;
        });
        auto v = std::make_unique<TFrameSpectra>();
        v->resize(1600, 900);
        v->SpectraChart->resize(1600, 860); // the view is never shown: its chart takes the size itself
        v->InitialConfigure();
        v->GlobalLineWidth = 0; // as File Open sets it for more than 100 spectra
        v->BeginUpdate();
        for (SpekPtr& s : list) {
            v->Spektren.push_back(std::move(s));
            v->ChartAddSpectrum(v->Spektren.back().get(), false);
        }
        v->ReCalcPlotSpectra();
        v->Setachsen();
        v->EndUpdate();
        v->SpectraChart->updateCache();
        return v;
    }();
    return *view;
}

void BM_WheelZoomStep1000x10000(benchmark::State& state)
{
    TFrameSpectra& v = fullView();
    platform::chart::Chart& chart = *v.SpectraChart;
    chart.resetZoom();
    chart.updateCache();
    const QPointF middle = chart.plotRect().center();
    int step = 0;
    for (auto _ : state) {
        // In and out in turn, so the range stays the same size over the run.
        chart.wheelHandler(++step % 2 ? 120 : -120, Qt::ControlModifier, middle);
        chart.updateCache();
    }
}

void BM_RectangleZoom1000x10000(benchmark::State& state)
{
    TFrameSpectra& v = fullView();
    platform::chart::Chart& chart = *v.SpectraChart;
    for (auto _ : state) {
        state.PauseTiming();
        chart.resetZoom();
        chart.updateCache();
        const QRectF plot = chart.plotRect();
        state.ResumeTiming();
        chart.zoomToRect(QRectF(plot.left() + plot.width() * 0.3, plot.top() + plot.height() * 0.2,
                                plot.width() * 0.4, plot.height() * 0.6));
        v.ChartZoom();
        chart.updateCache();
    }
}

// The floor: every value read once.
void BM_ReferenceReadEveryValue(benchmark::State& state)
{
    TFrameSpectra& v = fullView();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < v.SpectraChart->seriesCount(); ++i) {
            const auto& y = v.SpectraChart->series(i)->yValues();
            sum = std::accumulate(y.begin(), y.end(), sum);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ReferenceClearChartImage(benchmark::State& state)
{
    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_WheelZoomStep1000x10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RectangleZoom1000x10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceReadEveryValue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceClearChartImage)->Unit(benchmark::kMillisecond)->UseRealTime();
