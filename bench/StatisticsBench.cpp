// The peak search as peak labels run it on every redraw, and one undo snapshot of a large
// view: 1,000 spectra of 4,096 points each.

#include "core/Statistics.h"
#include "core/Undo.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace ardeno;

namespace {

constexpr int kSpectra = 1000;
constexpr int kPoints = 4096;

// Spectra with a dozen bands of different widths on a sloping baseline, plus a ripple.
const SpekList& spectra()
{
    static const SpekList list = bench::makeSpectra(kSpectra, kPoints, 200, 0.2, [](int s, int i) {
        double y = 0.05 + i * 1e-5 + 0.002 * std::sin(i * 0.7 + s);
        for (int b = 0; b < 12; ++b) {
            const double centre = 150 + b * 320 + (s % 7) * 3;
            const double width = 4 + 3 * b;
            y += (0.3 + 0.05 * b) * std::exp(-0.5 * std::pow((i - centre) / width, 2));
        }
        return y;
    });
    return list;
}

void findPeaks(benchmark::State& state)
{
    const SpekList& list = spectra();
    const int resolution = static_cast<int>(state.range(0));
    Achsdata axes;
    axes.XTyp = xunit::Nanometer;
    axes.YTyp = yunit::Absorbance;
    const double x1 = 200, x2 = 200 + (kPoints - 1) * 0.2;
    std::size_t found = 0;
    for (auto _ : state) {
        for (const SpekPtr& s : list) {
            std::vector<int> peaks;
            FindPeaks(*s, 0, resolution, x1, x2, 3, peaks, axes);
            found += peaks.size();
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kSpectra);
}
BENCHMARK(findPeaks)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void undoPush(benchmark::State& state)
{
    const SpekList& list = spectra();
    Achsdata axes;
    for (auto _ : state) {
        TUndoContainer undo;
        undo.AddUndoItem(list, axes, "bench");
        benchmark::DoNotOptimize(undo.Steps());
    }
    state.SetBytesProcessed(state.iterations() * kSpectra * kPoints * static_cast<long long>(sizeof(double)));
}
BENCHMARK(undoPush)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
