// Writing and reading the own list file: 5,000 spectra of 2,048 points (about 87 MB), each
// beside its like of the same run: reading against a plain read of the same bytes into fresh
// memory, writing (which syncs the file before it replaces the old one) against writing the
// same bytes and syncing them. Bytes per second of file, wall time. Goal: within 2x of the
// reference. Reading must put every value into fresh memory: on virtual machines whose page
// faults are slow this dominates.

#include "core/FileIO.h"
#include "formats/TqdFile.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

const SpekList& tqdSpectra()
{
    static const SpekList list = [] {
        SpekList l;
        for (int s = 0; s < 5000; ++s) {
            SpekPtr p = NewSpek();
            p->DateiName = "/data/run/spectrum_" + std::to_string(s) + ".txt";
            p->Text1 = "Probe " + std::to_string(s);
            p->StartX = 200;
            p->dX = 0.5;
            p->OrdinatenWerte.resize(2048);
            for (int i = 0; i < 2048; ++i)
                p->OrdinatenWerte[static_cast<std::size_t>(i)] = 0.001 * ((i * 7 + s) % 3000);
            p->LogText = {"integration time [ms] = 100", "averages = 10"};
            l.push_back(std::move(p));
        }
        return l;
    }();
    return list;
}

std::string benchPath(const char* name)
{
    return (fs::temp_directory_path() / (std::string("ardeno_bench_") + std::to_string(::getpid()) + name)).string();
}

void TqdWrite(benchmark::State& state)
{
    const std::string path = benchPath("_w.tqd");
    const SpekList& list = tqdSpectra();
    const bench::LoopClock clock;
    for (auto _ : state)
        SaveTqdListFile(list, path);
    bench::showPeer(state, "write", clock);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    fs::remove(path);
}

void TqdRead(benchmark::State& state)
{
    const std::string path = benchPath("_r.tqd");
    SaveTqdListFile(tqdSpectra(), path);
    const bench::LoopClock clock;
    for (auto _ : state) {
        SpekList list;
        LoadTqdFile(list, path);
        benchmark::DoNotOptimize(list.data());
    }
    bench::showPeer(state, "read", clock);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    fs::remove(path);
}

// Reading as it was done before the records were decoded through one buffer: the whole file
// into fresh memory first, then decoded from there.
void TqdReadWholeFileFirst(benchmark::State& state)
{
    const std::string path = benchPath("_f.tqd");
    SaveTqdListFile(tqdSpectra(), path);
    const bench::LoopClock clock;
    for (auto _ : state) {
        SpekList list;
        const FileBytes file(path);
        decodeTqdFile(list, file.bytes(), path);
        benchmark::DoNotOptimize(list.data());
    }
    bench::showPeer(state, "read", clock);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    fs::remove(path);
}

// The reference of reading: the file's bytes read into fresh memory.
void PlainReadSameBytes(benchmark::State& state)
{
    const std::string path = benchPath("_p.tqd");
    SaveTqdListFile(tqdSpectra(), path);
    const auto size = static_cast<std::size_t>(fs::file_size(path));
    const bench::LoopClock clock;
    for (auto _ : state) {
        if (!bench::plainReadIntoFreshMemory(path, size))
            state.SkipWithError("short read");
    }
    bench::notePeer(state, "read", clock);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    fs::remove(path);
}

// The reference of writing: the same bytes written to a file and synced.
void PlainWriteAndSyncSameBytes(benchmark::State& state)
{
    const std::string path = benchPath("_s.tqd");
    const std::vector<std::uint8_t> bytes = [] {
        std::vector<const Spek_Type*> list;
        for (const SpekPtr& p : tqdSpectra())
            list.push_back(p.get());
        return encodeTqdFile(list, "x.tqd");
    }();
    const bench::LoopClock clock;
    for (auto _ : state) {
        if (!bench::plainWriteAndSync(path, bytes))
            state.SkipWithError("write failed");
    }
    bench::notePeer(state, "write", clock);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    fs::remove(path);
}

} // namespace

BENCHMARK(PlainReadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TqdRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TqdReadWholeFileFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainWriteAndSyncSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TqdWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
