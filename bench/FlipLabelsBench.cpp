// Flipping through a large file one window step at a time (10,000 spectra of 2,048 points,
// window 15): UpdateFlipping on a view after the slider jumped, which drops the series that
// leave the window, adds those that enter it and recomputes the window's curves, followed by
// one redraw of the shown view at 1600 x 900 (the chart's own size is reported); and the
// automatic peak labels of 100 shown spectra, as one redraw computes them.
// Budgets: 20 ms per flip step, 100 ms per labelled redraw.

#include "view/AwSlider.h"
#include "view/FlipThrough.h"
#include "view/PeakLabels.h"
#include "view/SpectraFrame.h"

#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/chart/Chart.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace ardeno;

namespace {

constexpr int kSpectra = 10000;
constexpr int kPoints = 2048;
constexpr int kInterval = 15;

// A view holding the spectra of the file, not yet flipping.
TFrameSpectra& fileView()
{
    static const std::unique_ptr<TFrameSpectra> view = [] {
        ardeno::bench::application();
        initCoreSettings();
        initOptions();
        auto v = std::make_unique<TFrameSpectra>();
        v->resize(1600, 900);
        v->InitialConfigure();
        // Shown, so that the chart takes the view's size and a repaint draws it.
        v->show();
        QApplication::processEvents();
        v->Spektren = ardeno::bench::makeSpectra(kSpectra, kPoints, 300, 0.25, [](int s, int i) {
            const double x = i;
            double y = 0.02 * std::sin(0.37 * x + s);
            for (int band = 1; band <= 8; ++band)
                y += (0.3 + 0.05 * band) * std::exp(-0.5 * std::pow((x - 230.0 * band - s % 7) / 6.0, 2));
            return y;
        });
        return v;
    }();
    return *view;
}

void FlipOneWindowStep(benchmark::State& state)
{
    TFrameSpectra& view = fileView();
    options().Plot_FlipThrough_Interval = kInterval;
    TAwSlider slider;
    configureFlippingSlider(slider);
    view.Flipping = true;
    view.FlipStart = view.FlipEnd = 0;
    UpdateFlipping(view, slider);
    for (auto _ : state) {
        if (view.FlipEnd >= kSpectra)
            view.FlipStart = view.FlipEnd = 0; // flipping starts again at the first window
        else
            flipJumpRight(slider, kInterval);
        UpdateFlipping(view, slider);
        view.SpectraChart->repaint();
    }
    state.counters["chart_width"] = view.SpectraChart->width();
    state.counters["chart_height"] = view.SpectraChart->height();
}
BENCHMARK(FlipOneWindowStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void AutomaticLabelsOfHundredSpectra(benchmark::State& state)
{
    const SpekList& list = fileView().Spektren;
    Achsdata achsen;
    options().Plot_Peaklabels_Labeltype = 0;
    std::size_t labels = 0;
    for (auto _ : state) {
        labels = 0;
        for (int s = 0; s < 100; ++s)
            labels += automaticPeakLabels(*list[static_cast<std::size_t>(s)], achsen).size();
        benchmark::DoNotOptimize(labels);
    }
    state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(AutomaticLabelsOfHundredSpectra)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
