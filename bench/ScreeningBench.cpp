// The screening verdict as the 500 ms screening timer asks for it: one spectrum of 4,096 points
// against 10 criteria, 5 of them with their own threshold. The reference figure is one plain
// peak search of the same spectrum.

#include "core/Screening.h"
#include "core/Statistics.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace ardeno;

namespace {

constexpr int kPoints = 4096;

const Spek_Type& spectrum()
{
    static const SpekList list = bench::makeSpectra(1, kPoints, 200, 0.2, [](int, int i) {
        double y = 400 + 0.02 * i + 5 * std::sin(i * 0.7);
        for (int b = 0; b < 12; ++b)
            y += (2000 + 150 * b) * std::exp(-0.5 * std::pow((i - (150 + b * 320)) / (4.0 + b), 2));
        return y;
    });
    return *list.front();
}

Achsdata countsAxes()
{
    Achsdata a;
    a.XTyp = xunit::Nanometer;
    a.YTyp = yunit::Intensity;
    return a;
}

void screening(benchmark::State& state)
{
    const Spek_Type& s = spectrum();
    ScreeningValues v;
    for (int k = 0; k < 10; ++k) {
        TScreeningPeak c;
        c.Position = 200 + (150 + k * 320) * 0.2;
        c.Tolerance = 2;
        c.FHHM_min = 0.5;
        c.FWHM_max = 20;
        c.indiv_threshold = k % 2 ? 5.0 + k : -1.0;
        c.peaktype = k % 3 - 1;
        c.Desired = k % 2 == 0;
        v.ScreeningPeakList.push_back(c);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcScreeningResult(s, countsAxes(), v).Result);
}
BENCHMARK(screening)->Unit(benchmark::kMillisecond)->UseRealTime();

void plainPeakSearch(benchmark::State& state)
{
    const Spek_Type& s = spectrum();
    for (auto _ : state) {
        std::vector<int> peaks;
        FindPeaks(s, 0, 2, 200, 200 + (kPoints - 1) * 0.2, 1, peaks, countsAxes());
        benchmark::DoNotOptimize(peaks.data());
    }
}
BENCHMARK(plainPeakSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
