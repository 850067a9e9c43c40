// Writing and reading the own list file: 5,000 spectra of 2,048 points (about 87 MB), each
// beside its like of the same run: reading against a plain read of the same bytes into fresh
// memory, writing (which syncs the file before it replaces the old one) against writing the
// same bytes and syncing them. Bytes per second of file, wall time. Goal: within 2x of the
// reference. Reading must put every value into fresh memory: on virtual machines whose page
// faults are slow this dominates.
//
// What a user waits for is a whole process: TqdWholeProcess runs `spekinfo --summary FILE`
// as a fresh process, in rounds with `cp FILE COPY` and `cat FILE` of the same file, and
// shows the medians of the rounds side by side (spekinfo's as the time, cp_ms and cat_ms
// beside it, x_cp and x_cat the ratios). Goal: x_cp <= 3.

#include "core/FileIO.h"
#include "formats/TqdFile.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Runs a program with its standard output going to `output` and waits for it; the wall time
// in seconds, or a negative number when it could not run or did not succeed.
double runProcess(const std::vector<std::string>& args, const std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration is one round: cat, cp and spekinfo on the same file, the order turning from
// round to round so that none always runs first on a busy machine.
void TqdWholeProcess(benchmark::State& state)
{
    const std::string path = benchPath("_wp.tqd");
    const std::string copy = benchPath("_wp_copy.tqd");
    const std::string summary = benchPath("_wp.json");
    SaveTqdListFile(tqdSpectra(), path);
    const std::vector<std::string> commands[3] = {
        {"/bin/cat", path},
        {"/bin/cp", path, copy},
        {ARDENO_SPEKINFO_PATH, "--summary", path},
    };
    std::vector<double> times[3];
    int round = 0;
    for (auto _ : state) {
        double spekinfo = 0;
        for (int k = 0; k < 3; ++k) {
            const int which = (round + k) % 3;
            const double t = runProcess(commands[which], which == 2 ? summary : "/dev/null");
            if (t < 0) {
                state.SkipWithError(("failed: " + commands[which][0]).c_str());
                break;
            }
            times[which].push_back(t);
            if (which == 2)
                spekinfo = t;
            if (which == 1) {
                state.PauseTiming();
                fs::remove(copy);
                state.ResumeTiming();
            }
        }
        state.SetIterationTime(spekinfo);
        ++round;
    }
    // Every record was printed, and nothing else.
    std::size_t lines = 0;
    if (FILE* f = std::fopen(summary.c_str(), "r")) {
        for (int c; (c = std::fgetc(f)) != EOF;)
            lines += c == '\n';
        std::fclose(f);
    }
    if (lines != tqdSpectra().size())
        state.SkipWithError("spekinfo printed another number of records");
    const double own = median(times[2]), cp = median(times[1]), cat = median(times[0]);
    state.counters["median_ms"] = own * 1e3;
    state.counters["cp_ms"] = cp * 1e3;
    state.counters["cat_ms"] = cat * 1e3;
    if (cp > 0)
        state.counters["x_cp"] = own / cp;
    if (cat > 0)
        state.counters["x_cat"] = own / cat;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    for (const std::string& p : {path, copy, summary})
        fs::remove(p);
}

} // namespace

BENCHMARK(TqdWholeProcess)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();
BENCHMARK(PlainReadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TqdRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TqdReadWholeFileFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainWriteAndSyncSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TqdWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
