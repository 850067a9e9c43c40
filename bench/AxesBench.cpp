// Converting whole spectra to another display unit, as a redraw does: 1,000 spectra of
// 10,000 points, x and y. Reports the time per point (items are points). Then every one of
// the 112 display pairs (8 x units, 14 y codes) over 100 of those spectra, each beside the
// peer of the same run: copying as many x and y values (x_peer is the pair's time over it).

#include "core/Axes.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>
#include <algorithm>

using namespace ardeno;

namespace {

constexpr int kSpectra = 1000;
constexpr int kPoints = 10000;

const SpekList& spectra()
{
    static const SpekList list = [] {
        SpekList l = bench::makeSpectra(kSpectra, kPoints, 200, 0.08,
                                        [](int s, int i) { return 0.001 * ((i + s) % 2000); });
        for (std::size_t s = 0; s < l.size(); ++s) {
            l[s]->StartX = 200 + static_cast<double>(s) * 0.01;
            l[s]->Konzentration = 1e-4;
            l[s]->BelichtungsZeit = 100;
        }
        return l;
    }();
    return list;
}

void convertAll(benchmark::State& state, int xTyp, int yTyp, bool bulk)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(xTyp);
    a.YTyp = static_cast<std::uint8_t>(yTyp);
    const SpekList& list = spectra();
    std::vector<double> xs(kPoints), ys(kPoints);
    for (auto _ : state) {
        for (const SpekPtr& s : list) {
            const AxisConverter conv(*s, a);
            if (bulk) {
                conv.xValues(xs);
                conv.yValues(ys);
            } else {
                for (int i = 0; i < kPoints; ++i) {
                    xs[static_cast<std::size_t>(i)] = conv.x(i);
                    ys[static_cast<std::size_t>(i)] = conv.y(i);
                }
            }
            benchmark::DoNotOptimize(xs.data());
            benchmark::DoNotOptimize(ys.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSpectra * kPoints);
    state.counters["ns_per_point"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSpectra * kPoints * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr int kPairSpectra = 100;

void copyPeer(benchmark::State& state)
{
    const SpekList& list = spectra();
    std::vector<double> xs(kPoints), ys(kPoints);
    const bench::LoopClock clock;
    for (auto _ : state) {
        for (int s = 0; s < kPairSpectra; ++s) {
            const std::vector<double>& y = list[static_cast<std::size_t>(s)]->OrdinatenWerte;
            std::copy(y.begin(), y.end(), xs.begin());
            std::copy(y.begin(), y.end(), ys.begin());
            benchmark::DoNotOptimize(xs.data());
            benchmark::DoNotOptimize(ys.data());
        }
    }
    bench::notePeer(state, "copy", clock);
}

void convertPair(benchmark::State& state, int xTyp, int yTyp)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(xTyp);
    a.YTyp = static_cast<std::uint8_t>(yTyp);
    const SpekList& list = spectra();
    std::vector<double> xs(kPoints), ys(kPoints);
    const bench::LoopClock clock;
    for (auto _ : state) {
        for (int s = 0; s < kPairSpectra; ++s) {
            const AxisConverter conv(*list[static_cast<std::size_t>(s)], a);
            conv.xValues(xs);
            conv.yValues(ys);
            benchmark::DoNotOptimize(xs.data());
            benchmark::DoNotOptimize(ys.data());
        }
    }
    bench::showPeer(state, "copy", clock);
    state.counters["ns_per_point"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kPairSpectra * kPoints * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The peer first, then every pair.
[[maybe_unused]] const bool pairsRegistered = [] {
    benchmark::RegisterBenchmark("display_pairs/copy_peer", copyPeer)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (int x = xunit::Nanometer; x <= xunit::Pixel; ++x)
        for (int y = 1; y <= 14; ++y)
            benchmark::RegisterBenchmark(("display_pairs/x" + std::to_string(x) + "_y" + std::to_string(y)).c_str(),
                                         convertPair, x, y)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    return true;
}();

} // namespace

// Wavenumber and absorbance: the reciprocal x form and the identity y form.
BENCHMARK_CAPTURE(convertAll, wavenumber_absorbance_bulk, xunit::Wavenumber, yunit::Absorbance, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convertAll, wavenumber_absorbance_points, xunit::Wavenumber, yunit::Absorbance, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// eV and epsilon: a linear x form and a division.
BENCHMARK_CAPTURE(convertAll, ev_epsilon_bulk, xunit::ElectronVolt, yunit::Epsilon, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// THz and transmittance: a power of ten per point.
BENCHMARK_CAPTURE(convertAll, thz_transmittance_bulk, xunit::TeraHertz, yunit::Transmittance, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convertAll, thz_transmittance_points, xunit::TeraHertz, yunit::Transmittance, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
