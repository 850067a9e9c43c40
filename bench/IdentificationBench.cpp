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
//   Goal: under 1 s.

#include "bench/BenchSupport.h"

#include "core/FileIO.h"
#include "core/Parallel.h"
#include "core/StatusFeedback.h"
#include "database/DatabaseFiles.h"
#include "database/IdentityFrame.h"
#include "platform/grid/StringGrid.h"

#include <benchmark/benchmark.h>

#include <cblas.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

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

} // namespace

BENCHMARK(BM_BlasCorrelationScanReference)->Arg(1)->Arg(parallelThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchOneSampleRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSampleMakesTheReferenceArrays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadReferencesFileReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDatabaseWithGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
