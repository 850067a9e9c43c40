// The identification view at the size of a real library: 10,000 references of 2,048 points.
//
// - A search of one sample row, as "Execute Database Search" runs it (hit rows written, the
//   sample plot cleared), with the reference arrays already made for the sample's grid; beside
//   it the reference of the same run: OpenBLAS multiplying the centred, scaled reference rows
//   by the sample (cblas_dgemv), on as many threads as the search uses (x_peer) and on one
//   (x_peer1). Goal: within 2x.
// - The first sample of a grid, which makes the reference arrays (CreateRefArrays): reported
//   apart, alternating two grids so that every iteration makes them.
// - Opening the database with its grid filled, beside reading the references file whole.
// - Opening it as a user does, in a process of its own (fresh memory, nothing of an earlier
//   open reused): the main window made as main() makes it, "Load Database..." answered with
//   the file. open_ms is the command alone, plain_read_ms the references file read into fresh
//   memory in the same process (x_plain their ratio); the benchmark's time is the whole
//   process beside a `cp` of the same file as a process of its own (x_peer). Goal: the
//   command under 1 s.

#include "bench/BenchSupport.h"

#include "core/FileIO.h"
#include "core/Parallel.h"
#include "core/StatusFeedback.h"
#include "database/DatabaseFiles.h"
#include "database/IdentityFrame.h"
#include "platform/Platform.h"
#include "platform/grid/StringGrid.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include <benchmark/benchmark.h>

#include <cblas.h>

#include <QTemporaryDir>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

extern char** environ;

using namespace ardeno;

namespace {

constexpr int kReferences = 10000;
constexpr int kPoints = 2048;

SpekPtr curve(int seed, double startX = 4000)
{
    SpekPtr p = bench::twoBandCurve(seed, kPoints, startX);
    p->Text1 = "reference " + std::to_string(seed);
    return p;
}

struct Host : IdentityViewHost {
    void identityPageChanged(TFrameIdentity&) override {}
    void identityPlotChanged(TFrameIdentity&) override {}
};

// The database's three files, written once.
const std::string& databaseFile()
{
    static QTemporaryDir dir;
    static const std::string file = [] {
        TSpectralDataBase db;
        db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
        for (int k = 0; k < kReferences; ++k)
            db.AddRefEntry(curve(k));
        TSearchDefinition sim;
        sim.Name = "sim";
        sim.SearchDescriptorValues = {-1};
        db.AddSearch(std::make_unique<TSearchDefinition>(sim));
        const std::string name = dir.filePath("library.tqdd").toStdString();
        const CompanionNames n = companionNames(name, false);
        db.SaveStructuretoFile(name);
        db.SaveRefstoFile(n.references);
        db.SaveSearchesToFile(n.searches);
        return name;
    }();
    return file;
}

// A view as the program shows it, wired to a host of its own.
std::unique_ptr<TFrameIdentity> openedView()
{
    bench::application();
    static Host host;
    setIdentityViewHost(&host);
    statusFeedback().statusPanel = [](int, const std::string&) {};
    statusFeedback().busyCursor = [](bool) {};
    auto view = std::make_unique<TFrameIdentity>();
    view->InitialConfigure(1);
    view->OpenDatabase(databaseFile());
    return view;
}

// The view with one sample row to search.
TFrameIdentity& searchView()
{
    static const std::unique_ptr<TFrameIdentity> view = [] {
        auto v = openedView();
        SpekPtr s = curve(4242);
        s->Text1 = "sample 1";
        v->SpecDB->AddSampleSpec(s);
        v->AddSamplesToGrid();
        return v;
    }();
    return *view;
}

void BM_SearchOneSampleRow(benchmark::State& state)
{
    TFrameIdentity& view = searchView();
    view.ExecuteDatabaseSearch(); // the arrays for this sample's grid
    const bench::LoopClock clock;
    for (auto _ : state) {
        view.ExecuteDatabaseSearch();
        benchmark::DoNotOptimize(view.SpecDB->Sample(0)->SpecResultsList[0]->HitList.data());
    }
    bench::showPeer(state, "dgemv/" + std::to_string(parallelThreads()), clock);
    bench::showPeer(state, "dgemv/1", clock, "peer1");
    state.SetItemsProcessed(state.iterations() * kReferences);
}

// The reference arrays of a new grid: two grids in turn, so each iteration makes them all.
void BM_FirstSampleMakesTheReferenceArrays(benchmark::State& state)
{
    TSpectralDataBase& db = *searchView().SpecDB;
    const SpekPtr a = curve(4242, 4000), b = curve(4242, 3999.15);
    TSearchDefinition sim;
    sim.SearchDescriptorValues = {-1};
    bool first = true;
    for (auto _ : state) {
        db.CreateRefArrays(first ? *a : *b, sim);
        first = !first;
    }
    state.SetItemsProcessed(state.iterations() * kReferences);
}

// The same centred arrays, scaled to unit length once, multiplied by the sample in one call.
void BM_BlasCorrelationScanReference(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    openblas_set_num_threads(threads);
    const TSpectralDataBase& db = *searchView().SpecDB;
    const std::vector<double> rows = bench::centredUnitRows(kReferences, kPoints, [&db](std::size_t r) -> const auto& {
        return db.Entry(static_cast<int>(r))->Spektrum->OrdinatenWerte;
    });
    const std::vector<double> x = curve(4242)->OrdinatenWerte;
    std::vector<double> scores(kReferences);
    const bench::LoopClock clock;
    for (auto _ : state) {
        cblas_dgemv(CblasRowMajor, CblasNoTrans, kReferences, kPoints, 1.0, rows.data(), kPoints, x.data(), 1, 0.0,
                    scores.data(), 1);
        benchmark::DoNotOptimize(scores.data());
    }
    bench::notePeer(state, "dgemv/" + std::to_string(threads), clock);
    state.SetItemsProcessed(state.iterations() * kReferences);
}

void BM_OpenDatabaseWithGrid(benchmark::State& state)
{
    auto view = openedView();
    const bench::LoopClock clock;
    for (auto _ : state) {
        view->OpenDatabase(databaseFile());
        benchmark::DoNotOptimize(view->asgRefspectraGrid->rowCount());
    }
    bench::showPeer(state, "references file", clock);
    state.SetItemsProcessed(state.iterations() * kReferences);
}

void BM_ReadReferencesFileReference(benchmark::State& state)
{
    const std::string refs = companionNames(databaseFile(), true).references;
    const bench::LoopClock clock;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = readWholeFile(refs);
        benchmark::DoNotOptimize(bytes.data());
    }
    bench::notePeer(state, "references file", clock);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(readWholeFile(refs).size()));
}

// ---- the open in a process of its own ------------------------------------------------------

// The child's environment: the structure file to open and where to write its figures.
constexpr const char* FreshOpenFileVariable = "ARDENO_BENCH_FRESH_DATABASE";
constexpr const char* FreshOpenReportVariable = "ARDENO_BENCH_FRESH_REPORT";

// The file dialog of "Load Database..." answered with one file (or cancelled without);
// errors are kept.
class OpenPrompts : public bench::SilentPrompts {
public:
    std::string file;
    std::string error;
    FileDialogAnswer askOpenFileNames(const FileDialogQuery&) override
    {
        FileDialogAnswer a;
        if (!file.empty())
            a.fileNames.push_back(file);
        return a;
    }
    void showError(const std::string& text) override { error = text; }
    void showMessage(const std::string& text) override { error = text; }
};

// Runs in the child only: the plain read, then the command, once each; writes
// "plain_seconds open_seconds references" to the report file.
void BM_OpenDatabaseInThisProcess(benchmark::State& state)
{
    const std::string file = std::getenv(FreshOpenFileVariable);
    const std::string report = std::getenv(FreshOpenReportVariable);
    bench::startViews();
    platform::installEventPump();
    OpenPrompts prompts;
    setPrompts(&prompts);
    auto win = std::make_unique<TMainWin>();
    win->show();
    ActionDataModule1()->execute("ActionDatabaseOpen"); // cancelled: the view is made
    prompts.file = file;
    double plain = 0, open = 0;
    int references = -1;
    for (auto _ : state) {
        const std::string refs = companionNames(file, true).references;
        const auto t0 = std::chrono::steady_clock::now();
        struct stat st {};
        if (::stat(refs.c_str(), &st) != 0 || !bench::plainReadIntoFreshMemory(refs, std::size_t(st.st_size)))
            state.SkipWithError("the references file cannot be read");
        const auto t1 = std::chrono::steady_clock::now();
        ActionDataModule1()->execute("ActionDatabaseOpen");
        const auto t2 = std::chrono::steady_clock::now();
        plain = std::chrono::duration<double>(t1 - t0).count();
        open = std::chrono::duration<double>(t2 - t1).count();
        if (win->CurrentIdentityFrame && win->CurrentIdentityFrame->SpecDB)
            references = win->CurrentIdentityFrame->SpecDB->EntryCount();
    }
    if (!prompts.error.empty())
        state.SkipWithError(prompts.error.c_str());
    std::ofstream(report) << plain << ' ' << open << ' ' << references << '\n';
    std::_Exit(0); // the figures are out; the window's tear-down is no part of them
}

// The child benchmark exists only in the child.
const bool childRegistered = [] {
    if (std::getenv(FreshOpenFileVariable) && std::getenv(FreshOpenReportVariable))
        benchmark::RegisterBenchmark("BM_OpenDatabaseInThisProcess", BM_OpenDatabaseInThisProcess)->Iterations(1);
    return true;
}();

// Runs argv as a process of its own with extra variables in its environment, output
// discarded; false unless it ends with status 0.
bool runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {})
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : extraEnv)
        env.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return err == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CopyReferencesFileWithCp(benchmark::State& state)
{
    bench::startViews();
    const std::string refs = companionNames(databaseFile(), true).references;
    const std::string copy = refs + ".copy";
    const bench::LoopClock clock;
    for (auto _ : state)
        if (!runProcess({"cp", refs, copy}))
            state.SkipWithError("cp failed");
    bench::notePeer(state, "cp", clock);
    std::filesystem::remove(copy);
}

void BM_OpenDatabaseInFreshProcess(benchmark::State& state)
{
    const std::string report = databaseFile() + ".report";
    double plain = 0, open = 0;
    int references = -1;
    const bench::LoopClock clock;
    for (auto _ : state) {
        std::filesystem::remove(report);
        if (!runProcess({"/proc/self/exe", "--benchmark_filter=^BM_OpenDatabaseInThisProcess/"},
                        {std::string(FreshOpenFileVariable) + "=" + databaseFile(),
                         std::string(FreshOpenReportVariable) + "=" + report})) {
            state.SkipWithError("the child process failed");
            break;
        }
        std::ifstream in(report);
        double p = 0, o = 0;
        if (!(in >> p >> o >> references) || references != kReferences) {
            state.SkipWithError("the child did not open the database");
            break;
        }
        plain += p;
        open += o;
    }
    bench::showPeer(state, "cp", clock);
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["open_ms"] = open / n * 1e3;
    state.counters["plain_read_ms"] = plain / n * 1e3;
    state.counters["x_plain"] = plain > 0 ? open / plain : 0;
    std::filesystem::remove(report);
}

} // namespace

BENCHMARK(BM_CopyReferencesFileWithCp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OpenDatabaseInFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BlasCorrelationScanReference)->Arg(1)->Arg(parallelThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchOneSampleRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSampleMakesTheReferenceArrays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadReferencesFileReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDatabaseWithGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
