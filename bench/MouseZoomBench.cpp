// The mouse in a full spectra view: one wheel step (Ctrl: zoom about the mouse), one wheel
// step of scrolling and one rectangle zoom over 1,000 spectra of 10,000 points, each with the
// repaint it causes, in a view shown at the size of a maximised window (1600 x 900). The
// goal is 25 ms each. Beside them the peers of the same run: QPainter drawing the same lines
// already reduced to their pixel columns (peer_ms, x_peer), one pass over every value (what
// any redraw must read) and clearing the chart's image.

#include "view/SpectraFrame.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/chart/Chart.h"

#include "BenchSupport.h"
#include "ChartPeers.h"

#include <benchmark/benchmark.h>

#include <QApplication>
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
        v->show();
        QApplication::processEvents();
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
        v->SpectraChart->repaint();
        return v;
    }();
    return *view;
}

// Fails the benchmark when the chart is not shown at about the view's size.
void checkShown(benchmark::State& state, const platform::chart::Chart& chart)
{
    state.counters["plot_px"] = chart.plotRect().width();
    if (!chart.isVisible() || chart.width() < 1400 || chart.height() < 700)
        state.SkipWithError("the chart is not shown at the view's size");
}

// The peer: QPainter draws the lines of the whole view, reduced to their columns beforehand.
void BM_PeerPolylines1000x10000(benchmark::State& state)
{
    TFrameSpectra& v = fullView();
    platform::chart::Chart& chart = *v.SpectraChart;
    chart.resetZoom();
    chart.repaint();
    const bench::ReducedPolylines lines = bench::reducedPolylines(chart);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    const bench::LoopClock clock;
    for (auto _ : state) {
        bench::drawPolylines(image, lines, chart.plotRect());
        benchmark::DoNotOptimize(image.constBits());
    }
    bench::notePeer(state, "polylines", clock);
}

void wheel(benchmark::State& state, Qt::KeyboardModifiers modifiers)
{
    TFrameSpectra& v = fullView();
    platform::chart::Chart& chart = *v.SpectraChart;
    chart.resetZoom();
    chart.repaint();
    const QPointF middle = chart.plotRect().center();
    int step = 0;
    const double cpu0 = bench::processCpuSeconds();
    const bench::LoopClock clock;
    for (auto _ : state) {
        // In and out (or there and back) in turn, so the range stays the same over the run.
        chart.wheelHandler(++step % 2 ? 120 : -120, modifiers, middle);
        chart.repaint();
    }
    state.counters["cpu_all_ms"] = (bench::processCpuSeconds() - cpu0) * 1e3 / static_cast<double>(state.iterations());
    checkShown(state, chart);
    bench::showPeer(state, "polylines", clock);
}

void BM_WheelZoomStep1000x10000(benchmark::State& state)
{
    wheel(state, Qt::ControlModifier);
}

void BM_WheelScrollStep1000x10000(benchmark::State& state)
{
    wheel(state, Qt::NoModifier);
}

void BM_RectangleZoom1000x10000(benchmark::State& state)
{
    TFrameSpectra& v = fullView();
    platform::chart::Chart& chart = *v.SpectraChart;
    for (auto _ : state) {
        state.PauseTiming();
        chart.resetZoom();
        chart.repaint();
        const QRectF plot = chart.plotRect();
        state.ResumeTiming();
        chart.zoomToRect(QRectF(plot.left() + plot.width() * 0.3, plot.top() + plot.height() * 0.2,
                                plot.width() * 0.4, plot.height() * 0.6));
        v.ChartZoom();
        chart.repaint();
    }
    checkShown(state, chart);
    bench::showPeer(state, "polylines");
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

BENCHMARK(BM_PeerPolylines1000x10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WheelZoomStep1000x10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WheelScrollStep1000x10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RectangleZoom1000x10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceReadEveryValue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceClearChartImage)->Unit(benchmark::kMillisecond)->UseRealTime();
