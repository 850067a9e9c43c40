// Live saving inside the acquisition loop: a batch of 10 live spectra of 3,648 points (a
// linear-array spectrometer) handed to the saving one by one, the tenth writing the batch as
// one list file. A 20/s loop keeps pace when a batch takes at most 20 ms. The reference
// figure is the same bytes written to a file and synced.

#include "acquisition/LiveSaving.h"
#include "core/Axes.h"
#include "formats/TqdFile.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

constexpr int kPoints = 3648;
constexpr int kBatch = 10;

const SpekList& liveSpectra()
{
    static const SpekList list = [] {
        SpekList l;
        for (int s = 0; s < kBatch; ++s) {
            SpekPtr p = NewSpek();
            p->Text1 = "Live Spectrum 07.03.2024 09:05:0" + std::to_string(s);
            p->Text2 = "deviceindex=0";
            p->Text3 = "spectrometer name: LR1  s/n: 7315";
            p->StartX = 200;
            p->dX = 0.25;
            p->OrdinatenWerte.resize(kPoints);
            for (int i = 0; i < kPoints; ++i)
                p->OrdinatenWerte[static_cast<std::size_t>(i)] = 1000 + ((i * 13 + s) % 4000);
            p->AnzahlWerte = kPoints;
            p->LogText = {"integration time [ms] = 50", "averages = 1"};
            l.push_back(std::move(p));
        }
        return l;
    }();
    return list;
}

fs::path benchFolder()
{
    const fs::path p = fs::temp_directory_path() / ("ardeno_bench_live_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

void LiveSavingBatchTqd(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    TFileSaving saving;
    saving.Filepath = folder.string();
    saving.batchsize = kBatch;
    saving.AutoIncrement = true; // a new file each batch, as a run writes them
    const Achsdata axes;
    TFileSaving::Context context;
    context.deviceId = "LR1  s/n: 7315";
    context.axes = &axes;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const SpekPtr& s : liveSpectra())
            saving.AddSpek(*s, context);
        state.PauseTiming();
        for (const auto& f : fs::directory_iterator(folder)) {
            bytes += static_cast<std::int64_t>(fs::file_size(f.path()));
            fs::remove(f.path());
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
    fs::remove_all(folder);
}

// The reference: the batch file's bytes written and synced.
void PlainWriteAndSyncBatchBytes(benchmark::State& state)
{
    const fs::path path = benchFolder() / "plain.tqd";
    std::vector<const Spek_Type*> list;
    for (const SpekPtr& p : liveSpectra())
        list.push_back(p.get());
    const std::vector<std::uint8_t> bytes = encodeTqdFile(list, path.string());
    for (auto _ : state)
        if (!bench::plainWriteAndSync(path, bytes))
            state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    fs::remove_all(path.parent_path());
}

} // namespace

BENCHMARK(PlainWriteAndSyncBatchBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LiveSavingBatchTqd)->Unit(benchmark::kMillisecond)->UseRealTime();
