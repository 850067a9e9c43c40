// Reading and writing FOSS NIR files at the sizes users have: the shared sample VALK10.NIR
// (203 spectra of 1,050 points, about 1 MB) and an analyser's archive of 12,000 spectra of
// 4,096 points (about 200 MB). Reading is set against a plain read of the same bytes into
// fresh memory, writing against writing the same bytes and syncing them. Bytes per second of
// file, wall time. Goal: reading at 500 MB/s or more on one core. Every read works in fresh
// memory, as a first open does, and the archive's first open is also timed in a fresh process.

#include "core/Axes.h"
#include "core/FileIO.h"
#include "formats/FossNirFile.h"

#include "BenchSupport.h"
#include "FreshOpen.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

fs::path sampleFile()
{
    const char* env = std::getenv("ARDENO_SAMPLES_DIR");
    const fs::path folder = env && *env ? fs::path(env) : fs::path(ARDENO_SOURCE_DIR) / ".." / "shared" / "samples";
    return folder / "foss_nir" / "VALK10.NIR";
}

std::string benchPath(const char* name)
{
    return (fs::temp_directory_path() / (std::string("ardeno_bench_") + std::to_string(::getpid()) + name)).string();
}

Achsdata nanometerAbsorbance()
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(xunit::Nanometer);
    a.YTyp = static_cast<std::uint8_t>(yunit::Absorbance);
    return a;
}

const SpekList& archiveSpectra()
{
    static const SpekList list = bench::makeSpectra(12000, 4096, 400, 0.5, [](int s, int i) {
        return 0.2 + 0.0001 * ((i * 7 + s) % 3000);
    });
    return list;
}

std::vector<const Spek_Type*> pointers(const SpekList& list)
{
    std::vector<const Spek_Type*> out;
    for (const SpekPtr& p : list)
        out.push_back(p.get());
    return out;
}

// The file a benchmark reads: the sample (0) or the archive written once (1).
std::string inputFile(int which)
{
    if (which == 0)
        return sampleFile().string();
    // Written once, removed when the run ends.
    struct Archive {
        std::string path = benchPath("_archive.nir");
        Archive() { SaveFossNirFile(pointers(archiveSpectra()), path, nanometerAbsorbance()); }
        ~Archive() { fs::remove(path); }
    };
    static const Archive archive;
    return archive.path;
}

bool available(benchmark::State& state, const std::string& path)
{
    if (fs::exists(path))
        return true;
    state.SkipWithError("the shared samples are not there");
    return false;
}

std::string readPeer(int which)
{
    return "plain read nir " + std::to_string(which);
}

// Every iteration in fresh memory, as a first open, beside the plain read of the same run.
void NirRead(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const std::string path = inputFile(which);
    if (!available(state, path))
        return;
    std::size_t records = 0;
    bench::timeInFreshMemory(state, readPeer(which), [&] {
        SpekList list;
        LoadFossNirFile(list, path);
        records = list.size();
        benchmark::DoNotOptimize(list.data());
    });
    state.counters["records"] = static_cast<double>(records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void plainRead(const std::string& path)
{
    if (!bench::plainReadIntoFreshMemory(path, static_cast<std::size_t>(fs::file_size(path))))
        throw std::runtime_error("short read");
}

// The reference of reading: the file's bytes read into fresh memory.
void PlainReadSameBytes(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const std::string path = inputFile(which);
    if (!available(state, path))
        return;
    bench::timePeer(state, readPeer(which), [&] { plainRead(path); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void readNir(const std::string& path)
{
    SpekList list;
    LoadFossNirFile(list, path);
    benchmark::DoNotOptimize(list.data());
}

const bench::FreshJob plainNirJob("plain nir", plainRead), nirJob("nir", readNir);

// The first open of the archive in a fresh process of this program, beside a plain read of it
// in a fresh process.
void NirFreshProcess(benchmark::State& state, const char* job)
{
    const std::string path = inputFile(1);
    const bool isPeer = std::string_view(job) == "plain nir";
    bench::timeFreshProcess(state, job, path, "fresh process plain nir", isPeer);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// The spectra a benchmark writes: those of the sample (0) or the archive (1).
const SpekList& outputSpectra(int which)
{
    if (which == 1)
        return archiveSpectra();
    static const SpekList sample = [] {
        SpekList l;
        if (fs::exists(sampleFile()))
            LoadFossNirFile(l, sampleFile().string());
        return l;
    }();
    return sample;
}

void NirWrite(benchmark::State& state)
{
    const SpekList& list = outputSpectra(static_cast<int>(state.range(0)));
    if (list.empty()) {
        state.SkipWithError("the shared samples are not there");
        return;
    }
    const std::string path = benchPath("_w.nir");
    const std::vector<const Spek_Type*> records = pointers(list);
    for (auto _ : state)
        SaveFossNirFile(records, path, nanometerAbsorbance());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    fs::remove(path);
}

// The reference of writing: the same bytes written to a file and synced.
void PlainWriteAndSyncSameBytes(benchmark::State& state)
{
    const SpekList& list = outputSpectra(static_cast<int>(state.range(0)));
    if (list.empty()) {
        state.SkipWithError("the shared samples are not there");
        return;
    }
    const std::string path = benchPath("_s.nir");
    const std::vector<std::uint8_t> bytes = encodeFossNirFile(pointers(list), nanometerAbsorbance(), 0);
    for (auto _ : state) {
        if (!bench::plainWriteAndSync(path, bytes))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    fs::remove(path);
}

} // namespace

// Argument 0: VALK10.NIR; 1: the 200 MB archive. Peers first: the readers show their figure.
BENCHMARK(PlainReadSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(NirRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(NirFreshProcess, plain, "plain nir")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(NirFreshProcess, nir, "nir")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(PlainWriteAndSyncSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NirWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
