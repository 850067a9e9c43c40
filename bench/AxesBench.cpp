// Converting whole spectra to another display unit, as a redraw, a hit test or a range
// operation does.
//
// convertAll: 1,000 spectra of 10,000 points, x and y, in bulk and point by point.
//
// display_pairs: every one of the 112 display pairs (8 x units x 14 y codes, a table below) over
// 100 of those spectra (stored in nm and absorbance), plus the pairs whose y form differs on
// count-like records (log intensity, per second). Each reports ns_per_point (a point is its x
// and its y) beside the peers of the same run over the same arrays: copying the x and y values
// (copy_ns, x_copy), and for the displays that take a libm call per point the plain loop
// calling std::exp or std::log10 over the stored values (libm_ns, x_libm).
//
// display_first: the same conversion with nothing kept from an earlier access (the first
// draw after an edit or a mode switch), for the y forms that call libm per point.

#include "core/Axes.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

constexpr int kSpectra = 1000;
constexpr int kPoints = 10000;

SpekList makeList(int stored)
{
    SpekList l = bench::makeSpectra(kSpectra, kPoints, 200, 0.08,
                                    [](int s, int i) { return 0.001 * ((i + s) % 2000); });
    for (std::size_t s = 0; s < l.size(); ++s) {
        l[s]->StartX = 200 + static_cast<double>(s) * 0.01;
        l[s]->Konzentration = 1e-4;
        l[s]->BelichtungsZeit = 100;
        l[s]->yachse = stored;
    }
    return l;
}

const SpekList& spectra()
{
    static const SpekList list = makeList(yunit::Absorbance);
    return list;
}

const SpekList& countSpectra()
{
    static const SpekList list = makeList(yunit::Counts);
    return list;
}

// Drops what value access kept for a record, where the build keeps anything.
template <class Record>
void dropKept(const Record& s)
{
    if constexpr (requires { s.shownValues.clear(); })
        s.shownValues.clear();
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

// ---- Display pairs -------------------------------------------------------------------------

constexpr int kPairSpectra = 100;
constexpr double kPairPoints = static_cast<double>(kPairSpectra) * kPoints;

// What a display's y costs per point without keeping: nothing beyond a copy or a division, or
// one libm call.
enum class Libm { None, Exp, Log10 };

struct XUnit {
    const char* name;
    int code;
};
struct YUnit {
    const char* name;
    int code;
    Libm libm;
};

constexpr XUnit kXUnits[] = {{"nm", xunit::Nanometer},       {"wavenumber", xunit::Wavenumber},
                             {"eV", xunit::ElectronVolt},    {"um", xunit::Micrometer},
                             {"raman_shift", xunit::RamanShift}, {"keV", xunit::KiloElectronVolt},
                             {"THz", xunit::TeraHertz},      {"pixel", xunit::Pixel}};
constexpr YUnit kYUnits[] = {{"T", 1, Libm::Exp},          {"A", 2, Libm::None},
                             {"epsilon", 3, Libm::None},   {"log_epsilon", 4, Libm::Log10},
                             {"I", 5, Libm::None},         {"R", 6, Libm::Exp},
                             {"log_1_R", 7, Libm::None},   {"KM", 8, Libm::None},
                             {"counts", 9, Libm::None},    {"per_s", 10, Libm::None},
                             {"au", 11, Libm::None},       {"pct_T", 12, Libm::Exp},
                             {"pct_R", 13, Libm::Exp},     {"per_s_mW", 14, Libm::None}};
// On count-like records: log intensity and the per-second divisions.
constexpr YUnit kCountYUnits[] = {{"log_I", 4, Libm::Log10}, {"per_s", 10, Libm::None}, {"per_s_mW", 14, Libm::None}};

struct Pair {
    std::string name;
    int x, y;
    Libm libm;
    bool counts;
};

std::vector<Pair> pairTable()
{
    std::vector<Pair> pairs;
    for (const XUnit& x : kXUnits)
        for (const YUnit& y : kYUnits)
            pairs.push_back({std::string(x.name) + "_" + y.name, x.code, y.code, y.libm, false});
    for (const YUnit& y : kCountYUnits)
        pairs.push_back({std::string("nm_") + y.name + "_of_counts", xunit::Nanometer, y.code, y.libm, true});
    return pairs;
}

const SpekList& pairSpectra(bool counts) { return counts ? countSpectra() : spectra(); }

void nsPerPoint(benchmark::State& state, const char* counter, double secondsPerIteration)
{
    state.counters[counter] = secondsPerIteration / kPairPoints * 1e9;
}

// Peers: the x and y values copied; the plain libm loop over the stored values beside a copy
// of x.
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
    nsPerPoint(state, "ns_per_point", clock.secondsPerIteration(state));
}

void libmPeer(benchmark::State& state, Libm libm)
{
    const SpekList& list = spectra();
    std::vector<double> xs(kPoints), ys(kPoints);
    const bench::LoopClock clock;
    for (auto _ : state) {
        for (int s = 0; s < kPairSpectra; ++s) {
            const std::vector<double>& y = list[static_cast<std::size_t>(s)]->OrdinatenWerte;
            std::copy(y.begin(), y.end(), xs.begin());
            if (libm == Libm::Exp)
                for (int i = 0; i < kPoints; ++i)
                    ys[static_cast<std::size_t>(i)] = std::exp(-2.302585092994045684 * y[static_cast<std::size_t>(i)]);
            else
                for (int i = 0; i < kPoints; ++i)
                    ys[static_cast<std::size_t>(i)] = std::log10(y[static_cast<std::size_t>(i)]);
            benchmark::DoNotOptimize(xs.data());
            benchmark::DoNotOptimize(ys.data());
        }
    }
    bench::notePeer(state, libm == Libm::Exp ? "exp" : "log10", clock);
    nsPerPoint(state, "ns_per_point", clock.secondsPerIteration(state));
}

void showPeers(benchmark::State& state, const bench::LoopClock& clock, Libm libm)
{
    const double own = clock.secondsPerIteration(state);
    nsPerPoint(state, "ns_per_point", own);
    const auto& peers = bench::peerFigures();
    const auto show = [&](const char* name, const std::string& counter) {
        const auto it = peers.find(name);
        if (it == peers.end() || it->second <= 0)
            return;
        nsPerPoint(state, (counter + "_ns").c_str(), it->second);
        state.counters["x_" + counter] = own / it->second;
    };
    show("copy", "copy");
    if (libm != Libm::None)
        show(libm == Libm::Exp ? "exp" : "log10", "libm");
}

void convertPair(benchmark::State& state, const Pair& pair, bool first)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(pair.x);
    a.YTyp = static_cast<std::uint8_t>(pair.y);
    const SpekList& list = pairSpectra(pair.counts);
    std::vector<double> xs(kPoints), ys(kPoints);
    // An access before timing, as the draw that shows the spectra makes.
    for (int s = 0; s < kPairSpectra; ++s) {
        const AxisConverter conv(*list[static_cast<std::size_t>(s)], a);
        conv.yValues(ys);
    }
    const bench::LoopClock clock;
    for (auto _ : state) {
        for (int s = 0; s < kPairSpectra; ++s) {
            const Spek_Type& spek = *list[static_cast<std::size_t>(s)];
            if (first)
                dropKept(spek);
            const AxisConverter conv(spek, a);
            conv.xValues(xs);
            conv.yValues(ys);
            benchmark::DoNotOptimize(xs.data());
            benchmark::DoNotOptimize(ys.data());
        }
    }
    showPeers(state, clock, pair.libm);
    for (const SpekPtr& s : list)
        dropKept(*s);
}

// The peers first, then every pair, then the first accesses.
[[maybe_unused]] const bool pairsRegistered = [] {
    benchmark::RegisterBenchmark("display_pairs/copy_peer", copyPeer)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("display_pairs/exp_peer", libmPeer, Libm::Exp)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("display_pairs/log10_peer", libmPeer, Libm::Log10)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    static const std::vector<Pair> pairs = pairTable();
    for (const Pair& p : pairs)
        benchmark::RegisterBenchmark(("display_pairs/" + p.name).c_str(), convertPair, p, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (const Pair& p : pairs)
        if (p.libm != Libm::None && p.x == xunit::Nanometer)
            benchmark::RegisterBenchmark(("display_first/" + p.name).c_str(), convertPair, p, true)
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
