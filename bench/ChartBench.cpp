// Redrawing many long spectra in a shown chart the size of a maximised view (1600 x 900
// unless the argument gives the width): each iteration repaints the window, as a user's
// redraw does. A redraw that changes nothing the lines depend on only fills the pixels kept
// from the last one; a change of range (zoom, scroll, new data) reduces every series to its
// columns again, in parallel over the series. Goal: a range change within 25 ms for 1,000
// series of 10,000 points, and growing with the points, not faster than them, for 100
// series of 100,000 and of 1 million points. Wide pens must cost about as little.
// Peers of the same run: Qt's QPainter drawing the same lines already reduced to their
// columns (peer_ms, x_peer: own time over the peer's), and clearing the image.

#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"

#include "BenchSupport.h"
#include "ChartPeers.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <string>

using namespace ardeno::platform::chart;

namespace {

std::unique_ptr<Chart> spectraChart(int spectra, int points, int penWidth)
{
    ardeno::bench::application();
    auto chart = std::make_unique<Chart>();
    chart->legend().visible = false;
    for (int s = 0; s < spectra; ++s) {
        std::vector<double> x(static_cast<std::size_t>(points)), y(x.size());
        for (int i = 0; i < points; ++i) {
            x[static_cast<std::size_t>(i)] = 400.0 + 600.0 * i / (points - 1);
            y[static_cast<std::size_t>(i)] =
                std::exp(-std::pow((i - points * (0.3 + 0.4 * s / spectra)) / (points * 0.05), 2)) + 0.01 * s +
                0.002 * std::sin(i * 0.7);
        }
        LineSeries* l = chart->addSeries();
        l->setData(std::move(x), std::move(y));
        l->color = QColor::fromHsv((s * 37) % 360, 255, 200);
        l->penWidth = penWidth;
    }
    return chart;
}

// The peer's figure for a chart of that many series and points (the name of notePeer).
std::string peerName(int spectra, int points, int width)
{
    return "polylines " + std::to_string(spectra) + "x" + std::to_string(points) + "/" + std::to_string(width);
}

// rangeChange: every redraw shows another part of the x range, as scrolling does.
void redraw(benchmark::State& state, int spectra, int points, int width, int penWidth, bool rangeChange)
{
    auto chart = spectraChart(spectra, points, penWidth);
    chart->resize(width, 900);
    QElapsedTimer first; // showing the window, to its first picture
    first.start();
    chart->show();
    QApplication::processEvents();
    chart->repaint();
    state.counters["first_ms"] = static_cast<double>(first.nsecsElapsed()) / 1e6;
    int k = 0;
    const double cpu0 = ardeno::bench::processCpuSeconds();
    const ardeno::bench::LoopClock clock;
    for (auto _ : state) {
        if (rangeChange) {
            const double shift = (++k % 2) * 0.5;
            chart->bottomAxis().setMinMax(400 + shift, 1000 + shift);
        }
        chart->refresh();
        chart->repaint();
    }
    if (chart->plotRect().width() < width * 0.8 || !chart->isVisible())
        state.SkipWithError("the plot is not shown as wide as the window");
    // The time of every thread: on a busy machine the wall time waits for the helpers'
    // turn on a core.
    state.counters["cpu_all_ms"] = (ardeno::bench::processCpuSeconds() - cpu0) * 1e3 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * spectra * static_cast<int64_t>(points));
    state.counters["plot_px"] = chart->plotRect().width();
    if (penWidth == 0)
        ardeno::bench::showPeer(state, peerName(spectra, points, width), clock);
}

// The peer: QPainter draws the lines the chart drew, reduced to their columns beforehand.
void peerPolylines(benchmark::State& state, int spectra, int points, int width)
{
    auto chart = spectraChart(spectra, points, 0);
    chart->resize(width, 900);
    QImage img(width, 900, QImage::Format_ARGB32_Premultiplied);
    chart->toImage(img.size());
    const ardeno::bench::ReducedPolylines lines = ardeno::bench::reducedPolylines(*chart);
    const ardeno::bench::LoopClock clock;
    for (auto _ : state) {
        ardeno::bench::drawPolylines(img, lines, chart->plotRect());
        benchmark::DoNotOptimize(img.constBits());
    }
    ardeno::bench::notePeer(state, peerName(spectra, points, width), clock);
}

void BM_PeerPolylines1000x10000(benchmark::State& state)
{
    peerPolylines(state, 1000, 10000, static_cast<int>(state.range(0)));
}
void BM_PeerPolylines100x100000(benchmark::State& state)
{
    peerPolylines(state, 100, 100000, 1600);
}
void BM_PeerPolylines100x1000000(benchmark::State& state)
{
    peerPolylines(state, 100, 1000000, 1600);
}

void BM_Redraw1000x10000(benchmark::State& state)
{
    redraw(state, 1000, 10000, static_cast<int>(state.range(0)), 0, false);
}
void BM_RangeChange1000x10000(benchmark::State& state)
{
    redraw(state, 1000, 10000, static_cast<int>(state.range(0)), 0, true);
}
void BM_Redraw100x100000(benchmark::State& state)
{
    redraw(state, 100, 100000, 1600, 0, false);
}
void BM_RangeChange100x100000(benchmark::State& state)
{
    redraw(state, 100, 100000, 1600, 0, true);
}
void BM_RangeChange100x1000000(benchmark::State& state)
{
    redraw(state, 100, 1000000, 1600, 0, true);
}
void BM_Redraw1000x10000Wide(benchmark::State& state)
{
    redraw(state, 1000, 10000, 1600, static_cast<int>(state.range(0)), false);
}
void BM_RangeChange1000x10000Wide(benchmark::State& state)
{
    redraw(state, 1000, 10000, 1600, static_cast<int>(state.range(0)), true);
}

// The reference: filling the image once.
void BM_ClearImage1600(benchmark::State& state)
{
    QImage img(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        benchmark::DoNotOptimize(img.constBits());
    }
}

} // namespace

BENCHMARK(BM_ClearImage1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerPolylines1000x10000)->Arg(1600)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerPolylines100x100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerPolylines100x1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Redraw1000x10000)->Arg(1600)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RangeChange1000x10000)->Arg(1600)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Redraw100x100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RangeChange100x100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RangeChange100x1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Redraw1000x10000Wide)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RangeChange1000x10000Wide)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
