// Flipping through a large file one window step at a time (10,000 spectra of 2,048 points,
// window 15): the flip window worked out on the slider and the display values of the spectra
// entering it; and the automatic peak labels of 100 shown spectra, as one redraw computes
// them. Budgets: 20 ms per flip step, 100 ms per labelled redraw.

#include "view/AwSlider.h"
#include "view/FlipThrough.h"
#include "view/PeakLabels.h"

#include "core/Axes.h"
#include "core/Options.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <memory>
#include <vector>

using namespace ardeno;

namespace {

constexpr int kSpectra = 10000;
constexpr int kPoints = 2048;

SpekPtr makeSpectrum(int s)
{
    SpekPtr p = NewSpek();
    p->xachse = xunit::Nanometer;
    p->yachse = yunit::Absorbance;
    p->StartX = 300;
    p->dX = 0.25;
    p->OrdinatenWerte.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = i;
        double y = 0.02 * std::sin(0.37 * x + s);
        for (int band = 1; band <= 8; ++band)
            y += (0.3 + 0.05 * band) * std::exp(-0.5 * std::pow((x - 230.0 * band - s % 7) / 6.0, 2));
        p->OrdinatenWerte[static_cast<std::size_t>(i)] = y;
    }
    p->AnzahlWerte = kPoints;
    return p;
}

const SpekList& spectra()
{
    static const SpekList list = [] {
        SpekList l;
        l.reserve(kSpectra);
        for (int s = 0; s < kSpectra; ++s)
            l.push_back(makeSpectrum(s));
        return l;
    }();
    return list;
}

void FlipOneWindowStep(benchmark::State& state)
{
    ardeno::bench::application();
    const SpekList& list = spectra();
    Achsdata achsen;
    TAwSlider slider;
    configureFlippingSlider(slider);
    int flipStart = 0, flipEnd = 0;
    std::vector<double> xs(kPoints), ys(kPoints);
    for (auto _ : state) {
        if (flipEnd >= kSpectra) {
            flipStart = flipEnd = 0;
        } else if (flipEnd > 0) {
            flipJumpRight(slider, 15);
        }
        const FlipWindowPlan plan = planFlipWindow(slider, kSpectra, 15, flipStart, flipEnd);
        flipStart = plan.FlipStart;
        flipEnd = plan.FlipEnd;
        std::vector<int> entering = plan.addFront;
        entering.insert(entering.end(), plan.addBack.begin(), plan.addBack.end());
        if (plan.rebuild)
            for (int i = plan.FlipStart; i <= plan.FlipEnd; ++i)
                entering.push_back(i - 1);
        for (int s : entering) {
            const Spek_Type& spek = *list[static_cast<std::size_t>(s)];
            for (int i = 0; i < kPoints; ++i) {
                xs[static_cast<std::size_t>(i)] = GetXWert(spek, i, achsen);
                ys[static_cast<std::size_t>(i)] = GetYWert(spek, i, achsen);
            }
        }
        benchmark::DoNotOptimize(ys.data());
    }
}
BENCHMARK(FlipOneWindowStep)->Unit(benchmark::kMillisecond);

void AutomaticLabelsOfHundredSpectra(benchmark::State& state)
{
    const SpekList& list = spectra();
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
BENCHMARK(AutomaticLabelsOfHundredSpectra)->Unit(benchmark::kMillisecond);

} // namespace
