// Reading the exchange formats at their largest: a synthetic 100 MB JCAMP-DX table of plain
// numbers (goal: 150 MB/s) and a synthetic 200 MB SPC file of 1,000 float subfiles (goal:
// 300 MB/s), each beside the time a plain read of the same file into fresh memory takes in
// the same run (PlainReadFreshMemory), the floor every reader stands on. Every iteration
// works in fresh memory, as a first open does; FreshProcess times the first open in a fresh
// process of this program beside a plain read there. The JCAMP-DX and SPC sample files (goal:
// each under 5 ms) are timed one by one with every other sample in SampleReadBench
// (BM_ReadSample/jcamp_dx/..., .../jcamp_dx_ir_library/..., .../spc/...).

#include <core/CoreSettings.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Prompts.h>
#include <formats/JcampReader.h>
#include <formats/SpcReader.h>
#include <platform/Memory.h>

#include "BenchSupport.h"
#include "FreshOpen.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

void prepare()
{
    static const bool ready = [] {
        platform::tuneHeapForLargeData();
        initCoreSettings();
        numberSettings() = NumberSettings{'.', ',', ','};
        static bench::SilentPrompts prompts;
        setPrompts(&prompts);
        return true;
    }();
    (void)ready;
}

std::string benchPath(const char* name)
{
    return (fs::temp_directory_path() / (std::string("ardeno_bench_") + std::to_string(::getpid()) + name)).string();
}

// About 100 MB of (X++(Y..Y)) lines of ten plain ordinates each, as instruments write them.
const std::string& jcampFile()
{
    static const std::string path = [] {
        const std::string p = benchPath("_big.jdx");
        std::string text = "##TITLE= synthetic\r\n##JCAMP-DX= 4.24\r\n##DATA TYPE= INFRARED SPECTRUM\r\n"
                           "##XUNITS= 1/CM\r\n##YUNITS= ABSORBANCE\r\n##XFACTOR= 0.001\r\n##YFACTOR= 0.000001\r\n";
        const long lines = 1'300'000, perLine = 10, points = lines * perLine;
        text += "##FIRSTX= 0\r\n##LASTX= " + std::to_string((points - 1) * 0.001) + "\r\n##NPOINTS= " +
                std::to_string(points) + "\r\n##XYDATA= (X++(Y..Y))\r\n";
        text.reserve(text.size() + static_cast<std::size_t>(lines) * 80);
        char buf[32];
        for (long l = 0; l < lines; ++l) {
            text += std::to_string(l * perLine);
            for (long k = 0; k < perLine; ++k) {
                const int n = std::snprintf(buf, sizeof buf, " %ld", 1000000 + (l * 7919 + k * 104729) % 999983);
                text.append(buf, static_cast<std::size_t>(n));
            }
            text += "\r\n";
        }
        text += "##END=\r\n";
        writeFileAtomically(p, text);
        std::atexit([] { fs::remove(benchPath("_big.jdx")); });
        return p;
    }();
    return path;
}

// 1,000 subfiles of 50,000 float values each (200 MB), evenly spaced.
const std::string& spcFile()
{
    static const std::string path = [] {
        const std::string p = benchPath("_big.spc");
        const std::uint32_t subfiles = 1000, points = 50'000;
        std::vector<std::uint8_t> b(512);
        const auto put = [&](std::size_t at, const void* v, std::size_t n) { std::memcpy(b.data() + at, v, n); };
        const std::uint8_t flags = 0x04, version = 0x4B, xType = 1, yType = 2;
        const std::int8_t exponent = -128;
        const double first = 4000, last = 400;
        put(0, &flags, 1);
        put(1, &version, 1);
        put(3, &exponent, 1);
        put(4, &points, 4);
        put(8, &first, 8);
        put(16, &last, 8);
        put(24, &subfiles, 4);
        put(28, &xType, 1);
        put(29, &yType, 1);
        b.reserve(512 + std::size_t{subfiles} * (32 + 4 * std::size_t{points}));
        std::vector<float> y(points);
        for (std::uint32_t s = 0; s < subfiles; ++s) {
            std::uint8_t head[32] = {};
            head[1] = 0x80;
            b.insert(b.end(), head, head + 32);
            for (std::uint32_t i = 0; i < points; ++i)
                y[i] = 0.001f * static_cast<float>((i * 7 + s) % 3000);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(y.data());
            b.insert(b.end(), bytes, bytes + 4 * std::size_t{points});
        }
        writeFileAtomically(p, b);
        std::atexit([] { fs::remove(benchPath("_big.spc")); });
        return p;
    }();
    return path;
}

// The file read into fresh memory and nothing more: the floor every reader stands on, the
// peer each reader's figure is shown beside.
void plainRead(const std::string& path)
{
    if (!bench::plainReadIntoFreshMemory(path, static_cast<std::size_t>(fs::file_size(path))))
        throw std::runtime_error("short read");
}

void readJcamp(const std::string& path)
{
    SpekList list;
    LoadJcampFile(list, path);
    benchmark::DoNotOptimize(list.data());
}

void readSpc(const std::string& path)
{
    SpekList list;
    LoadSpcFile(list, path);
    benchmark::DoNotOptimize(list.data());
}

const bench::FreshJob plainJob("plain", plainRead), jcampJob("jcamp", readJcamp, prepare), spcJob("spc", readSpc, prepare);

void PlainReadFreshMemory(benchmark::State& state, const std::string& (*file)(), const char* peer)
{
    const std::string& path = file();
    bench::timePeer(state, peer, [&] { plainRead(path); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// Each iteration in fresh memory, as a first open; the pages the heap kept from the iteration
// before would hide most of what the system does for a reader's values.
template <class Load>
void readBig(benchmark::State& state, const std::string& path, const char* peer, Load load)
{
    prepare();
    std::size_t records = 0;
    bench::timeInFreshMemory(state, peer, [&] {
        SpekList list;
        load(list, path);
        records = list.size();
        benchmark::DoNotOptimize(list.data());
    });
    state.counters["records"] = static_cast<double>(records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void JcampTable100MB(benchmark::State& state)
{
    readBig(state, jcampFile(), "plain read jcamp", LoadJcampFile);
}

void SpcThousandSubfiles200MB(benchmark::State& state)
{
    readBig(state, spcFile(), "plain read spc", LoadSpcFile);
}

// The first open in a fresh process of this program (the reader's own seconds there; the whole
// process as process_ms), beside a plain read of the same file in a fresh process.
void FreshProcess(benchmark::State& state, const std::string& (*file)(), const char* job, const char* peer)
{
    const std::string& path = file();
    const bool isPeer = std::string_view(job) == "plain";
    bench::timeFreshProcess(state, job, path, peer, isPeer);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

} // namespace

// Peers first: each reader shows the figure of its peer of the same run (peer_ms, x_peer).
BENCHMARK_CAPTURE(PlainReadFreshMemory, jcamp, jcampFile, "plain read jcamp")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(JcampTable100MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(PlainReadFreshMemory, spc, spcFile, "plain read spc")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(SpcThousandSubfiles200MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(FreshProcess, plain_jcamp, jcampFile, "plain", "fresh process plain jcamp")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(FreshProcess, jcamp, jcampFile, "jcamp", "fresh process plain jcamp")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(FreshProcess, plain_spc, spcFile, "plain", "fresh process plain spc")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(FreshProcess, spc, spcFile, "spc", "fresh process plain spc")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
