// Redrawing an EEM of 100 excitation wavelengths x 2,000 emission points offscreen at the
// size of a maximised view (1600 x 900): the 3-D surface and iso-surface (grid reduced to a
// few thousand cells), the filled contour and the colour grid (computed at screen
// resolution). Goal: each under 100 ms. Reference of the same run: clearing the image.

#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"
#include "platform/chart/GridSeries.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

using namespace ardeno::platform::chart;

namespace {

std::unique_ptr<Chart> eemChart(GridKind kind, bool threeD)
{
    ardeno::bench::application();
    auto chart = std::make_unique<Chart>();
    chart->legend().visible = false;
    chart->marginRight = 16;
    constexpr int nx = 100, nz = 2000;
    std::vector<double> x(nx), z(nz), v(static_cast<std::size_t>(nx) * nz);
    for (int i = 0; i < nx; ++i)
        x[static_cast<std::size_t>(i)] = 250 + 2.0 * i;
    for (int j = 0; j < nz; ++j)
        z[static_cast<std::size_t>(j)] = 300 + 0.2 * j;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            const double em = z[static_cast<std::size_t>(j)], ex = x[static_cast<std::size_t>(i)];
            // A fluorescence band and the Rayleigh ridge at em = ex.
            v[static_cast<std::size_t>(i) * nz + static_cast<std::size_t>(j)] =
                1000 * std::exp(-std::pow((em - 450) / 40, 2) - std::pow((ex - 330) / 30, 2)) +
                400 * std::exp(-std::pow((em - ex) / 3, 2)) + std::sin(j * 0.3);
        }
    auto g = std::make_unique<GridSeries>();
    g->setGrid(std::move(x), std::move(z), std::move(v));
    g->kind = kind;
    g->view3D = threeD;
    g->colorStops = gridColorScheme(7);
    chart->addTool(std::move(g));
    if (threeD)
        chart->bottomAxis().visible = chart->leftAxis().visible = false;
    return chart;
}

void redraw(benchmark::State& state, GridKind kind, bool threeD)
{
    auto chart = eemChart(kind, threeD);
    QImage img(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        PainterCanvas c(p, &img);
        chart->render(c, QRectF(0, 0, img.width(), img.height()));
    }
    state.counters["plot_px"] = chart->plotRect().width();
}

void BM_EemSurface(benchmark::State& state) { redraw(state, GridKind::Surface, true); }
void BM_EemIsoSurface(benchmark::State& state) { redraw(state, GridKind::IsoSurface, true); }
void BM_EemContour(benchmark::State& state) { redraw(state, GridKind::Contour, false); }
void BM_EemColorGrid(benchmark::State& state) { redraw(state, GridKind::ColorGrid, false); }

// The reference: filling the image once.
void BM_EemClearImage(benchmark::State& state)
{
    QImage img(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        benchmark::DoNotOptimize(img.constBits());
    }
}

} // namespace

BENCHMARK(BM_EemClearImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EemSurface)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EemIsoSurface)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EemContour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EemColorGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
