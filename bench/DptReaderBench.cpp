// Throughput of the data point table reader, parsing from memory: a tab-separated table of 10
// million points under a unit line, as OPUS writes long interferograms. Beside it the same
// run's reference: copying the text once (the least any reader of it must do).

#include <core/CoreSettings.h>
#include <core/Numbers.h>
#include <formats/BrukerDptOlisReaders.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace ardeno;

namespace {

const std::string& dptTable()
{
    static const std::string text = [] {
        constexpr int rows = 10'000'000;
        std::string t = "Wavenumber cm-1\tAbsorbance\r\n";
        t.reserve(static_cast<std::size_t>(rows) * 24);
        char buf[64];
        for (int r = 0; r < rows; ++r) {
            const int n = std::snprintf(buf, sizeof buf, "%.5f\t%.6f\r\n", 12000.0 - 0.001 * r, 0.5 + 1e-4 * (r % 977));
            t.append(buf, static_cast<std::size_t>(n));
        }
        return t;
    }();
    return text;
}

void BM_DptTenMillionLines(benchmark::State& state)
{
    const std::string& text = dptTable();
    initCoreSettings();
    numberSettings() = NumberSettings{'.', ',', ','};
    std::size_t values = 0;
    for (auto _ : state) {
        SpekList list;
        LoadBrukerDptText(list, text, "bench.dpt");
        values = list.empty() ? 0 : list[0]->OrdinatenWerte.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["values"] = static_cast<double>(values);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// The reference: one copy of the same text.
void BM_DptTextCopy(benchmark::State& state)
{
    const std::string& text = dptTable();
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_DptTenMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DptTextCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
