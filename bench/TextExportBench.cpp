// The text tables of 1,000 spectra of 2,000 points: the CSV table (the spectra's own units,
// written to a file) and the clipboard table, in bytes of text per second. Beside them the
// reference: the same number of values written by std::to_chars with 7 significant digits
// into one buffer, the least any text table of these values costs.

#include "BenchSupport.h"

#include "core/Axes.h"
#include "formats/ClipboardTable.h"
#include "formats/TextExports.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace ardeno;

namespace {

const SpekList& spectra()
{
    static const SpekList list = [] {
        SpekList l = bench::makeSpectra(1000, 2000, 400, 0.25, [](int s, int i) {
            return 0.5 + 0.4 * std::sin(0.01 * i + 0.1 * s) + 1e-4 * s;
        });
        for (std::size_t s = 0; s < l.size(); ++s)
            l[s]->Text1 = "Probe " + std::to_string(s);
        return l;
    }();
    return list;
}

std::vector<const Spek_Type*> records()
{
    std::vector<const Spek_Type*> r;
    for (const SpekPtr& p : spectra())
        r.push_back(p.get());
    return r;
}

void CsvTableToFile(benchmark::State& state)
{
    const auto list = records();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ardeno_bench_" + std::to_string(::getpid()) + ".csv")).string();
    for (auto _ : state)
        SaveCsvFile(list, path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

void CsvTableInMemory(benchmark::State& state)
{
    const auto list = records();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = encodeCsvTable(list);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void ClipboardTable(benchmark::State& state)
{
    const auto list = records();
    Achsdata achsen;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = buildClipboardTable(list, achsen);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The reference: every value once through std::to_chars, separated by commas.
void ToCharsSameValues(benchmark::State& state)
{
    const SpekList& list = spectra();
    std::string out;
    for (auto _ : state) {
        out.clear();
        out.reserve(24u * 2000 * 1000);
        char buf[32];
        for (std::size_t i = 0; i < 2000; ++i) {
            for (const SpekPtr& s : list) {
                const auto r = std::to_chars(buf, buf + sizeof buf, s->OrdinatenWerte[i], std::chars_format::general, 7);
                out.append(buf, r.ptr);
                out += ',';
            }
            out += "\r\n";
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}

} // namespace

BENCHMARK(CsvTableToFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CsvTableInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClipboardTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToCharsSameValues)->Unit(benchmark::kMillisecond)->UseRealTime();
