// Writing and reading the own list file: 5,000 spectra of 2,048 points (about 87 MB),
// against copying a file of the same size (the time cp takes). Bytes per second of file.
// Reading must put every value into fresh memory, which cp never touches: on virtual
// machines whose page faults are slow this dominates (about 0.7 s for 87 MB on a PVM guest).
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1 takes that out and shows the codec's own speed.

#include "core/FileIO.h"
#include "formats/TqdFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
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
    for (auto _ : state)
        SaveTqdListFile(list, path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    fs::remove(path);
}

void TqdRead(benchmark::State& state)
{
    const std::string path = benchPath("_r.tqd");
    SaveTqdListFile(tqdSpectra(), path);
    for (auto _ : state) {
        SpekList list;
        LoadTqdFile(list, path);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    fs::remove(path);
}

// The reference: copying a file of the same size, as cp does.
void CopySameSize(benchmark::State& state)
{
    const std::string from = benchPath("_c1.tqd");
    const std::string to = benchPath("_c2.tqd");
    SaveTqdListFile(tqdSpectra(), from);
    for (auto _ : state)
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(from)));
    fs::remove(from);
    fs::remove(to);
}

} // namespace

BENCHMARK(TqdWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TqdRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopySameSize)->Unit(benchmark::kMillisecond)->UseRealTime();
