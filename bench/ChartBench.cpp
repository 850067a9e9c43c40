// Redrawing many long spectra offscreen at the size of a maximised view (1600 x 900 unless
// the argument gives the width). A redraw that changes nothing the lines depend on only fills
// the pixels kept from the last one; a change of range (zoom, scroll, new data) reduces every
// series to its columns again, in parallel over the series. Goal: either within 50 ms for
// 1,000 series of 10,000 points, and growing with the points, not faster than them, for
// 100 series of 100,000 and of 1 million points. Wide pens must cost about as little.
// Reference of the same run: clearing the image (the least any redraw does).

#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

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

// rangeChange: every redraw shows another part of the x range, as scrolling does.
void redraw(benchmark::State& state, int spectra, int points, int width, int penWidth, bool rangeChange)
{
    auto chart = spectraChart(spectra, points, penWidth);
    QImage img(width, 900, QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        if (rangeChange) {
            const double shift = (++k % 2) * 0.5;
            chart->bottomAxis().setMinMax(400 + shift, 1000 + shift);
        }
        QPainter p(&img);
        PainterCanvas c(p, &img);
        chart->render(c, QRectF(0, 0, img.width(), img.height()));
    }
    if (chart->plotRect().width() < width * 0.8)
        state.SkipWithError("the plot is not as wide as the image");
    state.SetItemsProcessed(state.iterations() * spectra * static_cast<int64_t>(points));
    state.counters["plot_px"] = chart->plotRect().width();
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
    redraw(state, 100, 100000, static_cast<int>(state.range(0)), 0, false);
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
BENCHMARK(BM_Redraw1000x10000)->Arg(1600)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RangeChange1000x10000)->Arg(1600)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Redraw100x100000)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RangeChange100x100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RangeChange100x1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Redraw1000x10000Wide)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RangeChange1000x10000Wide)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
