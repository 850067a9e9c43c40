// Throughput of the delimited text reader, parsing from memory: a wide table (5,000 columns
// over 2,000 rows, one shared x column) and a long two-column table (10 million rows); and
// that long table from a file beside a plain read of the file. The heap
// is set up as the program sets it up. peak_heap_per_input is the most heap the reader held at
// once (the spectra it made included, the text it read not) over the size of that text.

#include "HeapCount.h"

#include "BenchSupport.h"

#include <core/CoreSettings.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Parallel.h>
#include <core/Prompts.h>
#include <formats/CsvReader.h>
#include <platform/Memory.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Answers the column-order question with "x  y  y  y  y  y".
class SharedXPrompts : public DefaultAnswerPrompts {
public:
    int askChoice(const std::string&, const std::string&, const std::vector<std::string>&, int) override { return 1; }
};

std::string wideTable(int columns, int rows)
{
    std::string text = "nm";
    for (int c = 1; c < columns; ++c)
        text += ",s" + std::to_string(c);
    text += "\r\n";
    char buf[32];
    for (int r = 0; r < rows; ++r) {
        std::snprintf(buf, sizeof buf, "%.2f", 400.0 + 0.25 * r);
        text += buf;
        for (int c = 1; c < columns; ++c) {
            std::snprintf(buf, sizeof buf, ",%.5f", 0.001 * ((r * 7 + c * 13) % 1000));
            text += buf;
        }
        text += "\r\n";
    }
    return text;
}

std::string longTable(int rows)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(rows) * 28);
    char buf[64];
    for (int r = 0; r < rows; ++r) {
        const int n = std::snprintf(buf, sizeof buf, "%.4f,%.6e\r\n", 400.0 + 0.001 * r, 0.5 + 1e-4 * (r % 977));
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

void runTable(benchmark::State& state, const std::string& text)
{
    static const bool tuned = (platform::tuneHeapForLargeData(), true);
    (void)tuned;
    initCoreSettings();
    numberSettings() = NumberSettings{'.', ',', ','};
    SharedXPrompts prompts;
    setPrompts(&prompts);
    std::size_t records = 0, peak = 0;
    for (auto _ : state) {
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        SpekList list;
        LoadCsvText(list, text, "bench.csv", false);
        records = list.size();
        peak = std::max(peak, bench::heapPeak() - before);
        benchmark::DoNotOptimize(list.data());
    }
    setPrompts(nullptr);
    state.counters["records"] = static_cast<double>(records);
    state.counters["peak_heap_per_input"] = static_cast<double>(peak) / static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_CsvWide5000x2000(benchmark::State& state)
{
    static const std::string text = wideTable(5000, 2000);
    runTable(state, text);
}

const std::string& longText()
{
    static const std::string text = longTable(10'000'000);
    return text;
}

void BM_CsvTwoColumns10M(benchmark::State& state)
{
    const bench::LoopClock clock;
    runTable(state, longText());
    bench::showPeer(state, "plain parse", clock);
}

// The peer of parsing from memory: the two numbers of every line of the long table converted
// on one thread (std::from_chars into two lists), as a plain table loader would.
void BM_PlainParseOfTheLongTable(benchmark::State& state)
{
    const std::string& text = longText();
    std::vector<double> xs, ys;
    const bench::LoopClock clock;
    for (auto _ : state) {
        xs.clear();
        ys.clear();
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end) {
            double x = 0, y = 0;
            const auto rx = std::from_chars(p, end, x);
            const char* q = rx.ptr < end ? rx.ptr + 1 : end;
            const auto ry = std::from_chars(q, end, y);
            if (rx.ec == std::errc() && ry.ec == std::errc()) {
                xs.push_back(x);
                ys.push_back(y);
            }
            const char* lf = std::find(ry.ptr, end, '\n');
            p = lf < end ? lf + 1 : end;
        }
        benchmark::DoNotOptimize(xs.data());
    }
    bench::notePeer(state, "plain parse", clock);
    state.counters["points"] = static_cast<double>(xs.size());
}

// File to records, as File Open reads a file: the long table written to a file, beside a
// plain read of the same file into fresh memory (the reference). peak_rss_over_file is the
// process's peak resident memory while reading, above what it held before, over the file's
// size; the values alone are about 0.33 of it (goal: at most 1.2 plus that).
const std::string& longTableFile()
{
    // Written once, removed when the program ends.
    static const struct File {
        std::string path = (std::filesystem::temp_directory_path() /
                            ("ardeno_bench_" + std::to_string(::getpid()) + "_long.csv")).string();
        File() { writeFileAtomically(path, longTable(10'000'000)); }
        ~File() { std::filesystem::remove(path); }
    } file;
    return file.path;
}

void BM_CsvTwoColumnsFile(benchmark::State& state)
{
    static const bool tuned = (platform::tuneHeapForLargeData(), true);
    (void)tuned;
    initCoreSettings();
    numberSettings() = NumberSettings{'.', ',', ','};
    const std::string& path = longTableFile();
    const double size = static_cast<double>(std::filesystem::file_size(path));
    double peak = 0;
    const bench::LoopClock clock;
    for (auto _ : state) {
        const double before = bench::residentMemoryMB("VmRSS");
        bench::resetPeakMemory();
        SpekList list;
        LoadCsvFile(list, path, 0);
        peak = std::max(peak, bench::peakMemoryMB() - before);
        benchmark::DoNotOptimize(list.data());
    }
    bench::showPeer(state, "plain read", clock);
    state.counters["peak_rss_over_file"] = peak * 1024 * 1024 / size;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void BM_PlainReadOfTheCsvFile(benchmark::State& state)
{
    const std::string& path = longTableFile();
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    const bench::LoopClock clock;
    for (auto _ : state) {
        const std::unique_ptr<char[]> buffer(new char[size]);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const std::size_t got = f ? std::fread(buffer.get(), 1, size, f) : 0;
        if (f)
            std::fclose(f);
        if (got != size)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.get());
    }
    bench::notePeer(state, "plain read", clock);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// A table of the user's own, named by ARDENO_BENCH_CSV (these two run only then): file to
// records, and its text already in memory to records (as pasted text is read).
void BM_CsvGivenFile(benchmark::State& state, const std::string& path)
{
    static const bool tuned = (platform::tuneHeapForLargeData(), true);
    (void)tuned;
    initCoreSettings();
    numberSettings() = NumberSettings{'.', ',', ','};
    std::size_t values = 0;
    for (auto _ : state) {
        SpekList list;
        LoadCsvFile(list, path, 0);
        values = list.empty() ? 0 : list[0]->OrdinatenWerte.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["values"] = static_cast<double>(values);
    state.counters["threads"] = static_cast<double>(parallelThreads());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_CsvGivenText(benchmark::State& state, const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    runTable(state, std::string(bytes.begin(), bytes.end()));
}

const bool givenTable = [] {
    const char* env = std::getenv("ARDENO_BENCH_CSV");
    if (!env || !*env)
        return false;
    const std::string path = env;
    benchmark::RegisterBenchmark("BM_CsvGivenFile", BM_CsvGivenFile, path)
        ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    benchmark::RegisterBenchmark("BM_CsvGivenText", BM_CsvGivenText, path)
        ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    return true;
}();

} // namespace

BENCHMARK(BM_PlainReadOfTheCsvFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CsvTwoColumnsFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CsvWide5000x2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainParseOfTheLongTable)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CsvTwoColumns10M)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
