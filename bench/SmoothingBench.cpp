// Smoothing and baselines of 1,000 spectra of 4,096 points, as a "treat all spectra" run
// over a large list does. Items are spectra: the time per spectrum is 1 / items_per_second.
//
// bench/savgol_reference.py times scipy.signal.savgol_filter (window 25, order 2, mode
// "mirror": the same result) on the same data for comparison.

#include "core/Axes.h"
#include "core/Options.h"
#include "core/Smoothing.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace ardeno;

namespace {

constexpr int kSpectra = 1000;
constexpr int kPoints = 4096;

// Peaks over a slow wave, a little ripple; the same formula as the Python script.
const SpekList& spectra()
{
    static const SpekList list = bench::makeSpectra(kSpectra, kPoints, 200, 0.25, [](int s, int i) {
        const double peak = (i - 400.0 - s) / 15.0;
        return 0.5 + 0.3 * std::sin(i / 70.0 + s) + std::exp(-peak * peak) + 0.02 * std::sin(i * 1.7 + s * 0.3);
    });
    return list;
}

Achsdata shownIn(int xTyp)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(xTyp);
    a.YTyp = yunit::Absorbance;
    return a;
}

void savitzkyGolay(benchmark::State& state, int xTyp)
{
    const SpekList& list = spectra();
    SpekList results = CopySpekList(list);
    const Achsdata a = shownIn(xTyp);
    for (auto _ : state) {
        for (std::size_t k = 0; k < list.size(); ++k)
            SmoothSpectrum(*results[k], *list[k], smoothkind::SavitzkyGolay, 2, 24, a);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSpectra);
}

// Window 25, order 2 on the record's own equidistant grid: one convolution per spectrum.
void BM_SavitzkyGolay25Order2(benchmark::State& state)
{
    savitzkyGolay(state, xunit::Nanometer);
}
BENCHMARK(BM_SavitzkyGolay25Order2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same spectra shown in wavenumbers: the grid is uneven and every point is fitted.
void BM_SavitzkyGolay25Order2UnevenGrid(benchmark::State& state)
{
    savitzkyGolay(state, xunit::Wavenumber);
}
BENCHMARK(BM_SavitzkyGolay25Order2UnevenGrid)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The adaptive baseline with its start values (coarseness 15: a 615-point window).
void BM_AdaptiveBaseline(benchmark::State& state)
{
    const SpekList& list = spectra();
    const int saved = options().Process_Baseline_BaselineType;
    options().Process_Baseline_BaselineType = baselinekind::Adaptive;
    SpekPtr baseline;
    const Achsdata a = shownIn(xunit::Nanometer);
    for (auto _ : state) {
        for (const SpekPtr& s : list)
            BaselineSpek(baseline, *s, a);
        benchmark::ClobberMemory();
    }
    options().Process_Baseline_BaselineType = saved;
    state.SetItemsProcessed(state.iterations() * kSpectra);
}
BENCHMARK(BM_AdaptiveBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The moving average of the smoothing dialog's start window, for comparison.
void BM_MovingAverage5(benchmark::State& state)
{
    const SpekList& list = spectra();
    SpekList results = CopySpekList(list);
    const Achsdata a = shownIn(xunit::Nanometer);
    for (auto _ : state) {
        for (std::size_t k = 0; k < list.size(); ++k)
            SmoothSpectrum(*results[k], *list[k], smoothkind::MovingAverage, 0, 4, a);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSpectra);
}
BENCHMARK(BM_MovingAverage5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
