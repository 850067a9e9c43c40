// Throughput of the generic text reader, parsing from memory: a two-column tab-separated
// table of 10 million rows under a units line.

#include <core/CoreSettings.h>
#include <core/Numbers.h>
#include <formats/AsciiTextReader.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace ardeno;

namespace {

std::string textTable(int rows)
{
    std::string text = "Wavelength [nm]\tIntensity\r\n";
    // At 10 million rows the longest row is "10399.9990", a tab, twelve characters of y and CR LF,
    // 25 bytes in all. 26 per row therefore leaves room for the units line too, and the string
    // never has to grow.
    text.reserve(static_cast<std::size_t>(rows) * 26);
    char buf[64];
    for (int r = 0; r < rows; ++r) {
        const int n = std::snprintf(buf, sizeof buf, "%.4f\t%.6e\r\n", 400.0 + 0.001 * r, 0.5 + 1e-4 * (r % 977));
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

void BM_TextTwoColumns10M(benchmark::State& state)
{
    // Static, so the text is built once however often the library calls this function, and before
    // the timed loop starts.
    static const std::string text = textTable(10'000'000);
    initCoreSettings();
    numberSettings() = NumberSettings{'.', ',', ','};
    std::size_t values = 0;
    for (auto _ : state) {
        // A new list for each pass, so freeing its records is part of the measured time.
        SpekList list;
        LoadAsciiText(list, text, "bench.txt", false);
        values = list.empty() ? 0 : list[0]->OrdinatenWerte.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["values"] = static_cast<double>(values);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_TextTwoColumns10M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
