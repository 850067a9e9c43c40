// Redrawing many long spectra offscreen: the min/max reduction must keep a redraw of
// 1,000 x 10,000 and of 100 x 100,000 points well under 50 ms, and the time must grow with
// the pixel width, not with the number of points. Wide pens must cost about as little.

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

void redraw(benchmark::State& state, int spectra, int points, int width, int penWidth = 0)
{
    auto chart = spectraChart(spectra, points, penWidth);
    QImage img(width, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        PainterCanvas c(p, &img);
        chart->render(c, QRectF(0, 0, img.width(), img.height()));
    }
    state.SetItemsProcessed(state.iterations() * spectra * static_cast<int64_t>(points));
}

void BM_Redraw1000x10000(benchmark::State& state)
{
    redraw(state, 1000, 10000, static_cast<int>(state.range(0)));
}
void BM_Redraw100x100000(benchmark::State& state)
{
    redraw(state, 100, 100000, static_cast<int>(state.range(0)));
}
void BM_Redraw1000x10000Wide(benchmark::State& state)
{
    redraw(state, 1000, 10000, 1600, static_cast<int>(state.range(0)));
}

} // namespace

BENCHMARK(BM_Redraw1000x10000)->Arg(1600)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw100x100000)->Arg(1600)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw1000x10000Wide)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
