// One sample against 10,000 references of 2,048 points: the similarity search straight over
// the references' values (a scan of 160 MB), the same from the reference arrays prepared when
// the sample's grid was first searched (the identification view's way), eight samples at
// once from them, and a first-derivative similarity, which makes a derivative copy of every
// reference. Items are references times samples; the time per iteration is the time per
// sample (per eight samples for the batch). Goal: the prepared search within 1.5x of the
// reference of the same run, OpenBLAS multiplying the pre-normalised rows by the sample
// (dgemv; dgemm for eight samples) on as many threads as the search uses (x_peer), and on one
// thread, which may be faster on a busy machine (x_peer1).

#include "bench/BenchSupport.h"
#include "core/Parallel.h"
#include "core/RowProducts.h"
#include "database/SpectralDataBase.h"

#include <benchmark/benchmark.h>

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace ardeno;

namespace {

constexpr int kReferences = 10000;
constexpr int kPoints = 2048;

SpekPtr curve(int seed) { return bench::twoBandCurve(seed, kPoints); }

TSpectralDataBase& database()
{
    static const std::unique_ptr<TSpectralDataBase> db = [] {
        auto d = std::make_unique<TSpectralDataBase>();
        for (int k = 0; k < kReferences; ++k)
            d->AddRefEntry(curve(k));
        return d;
    }();
    return *db;
}

SpekPtr sampleCurve(int k) { return curve(4242 + 17 * k); }

std::string peerName(int samples, int threads)
{
    return "blas " + std::to_string(samples) + "/" + std::to_string(threads);
}

// The BLAS figures of the same run: on the search's threads and on one.
void showBlasPeers(benchmark::State& state, int samples, const bench::LoopClock& clock)
{
    bench::showPeer(state, peerName(samples, static_cast<int>(parallelThreads())), clock);
    bench::showPeer(state, peerName(samples, 1), clock, "peer1");
}

void search(benchmark::State& state, int specType, bool prepared)
{
    TSpectralDataBase& db = database();
    const SpekPtr sample = sampleCurve(0);
    TSearchDefinition def;
    def.SpecType = specType;
    if (prepared)
        db.CreateRefArrays(*sample, def);
    std::vector<THitEntry> hits;
    const bench::LoopClock clock;
    for (auto _ : state) {
        hits.clear();
        if (prepared)
            db.CalcHitListPreArray(*sample, {&def}, hits);
        else
            db.CalcHitList(*sample, {&def}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    showBlasPeers(state, 1, clock);
    state.SetItemsProcessed(state.iterations() * kReferences);
}

void BM_SimilaritySearchEightSamples(benchmark::State& state)
{
    TSpectralDataBase& db = database();
    std::vector<SpekPtr> owned;
    std::vector<const Spek_Type*> samples;
    for (int k = 0; k < 8; ++k) {
        owned.push_back(sampleCurve(k));
        samples.push_back(owned.back().get());
    }
    TSearchDefinition def;
    db.CreateRefArrays(*samples.front(), def);
    std::vector<std::vector<THitEntry>> hits;
    const bench::LoopClock clock;
    for (auto _ : state) {
        for (auto& h : hits)
            h.clear();
        db.CalcHitListsPreArray(samples, {&def}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    showBlasPeers(state, 8, clock);
    state.SetItemsProcessed(state.iterations() * kReferences * 8);
}

// The reference: the rows centred and scaled to unit length once, then one BLAS
// matrix-vector (matrix-matrix for several samples) product per search.
void blasScan(benchmark::State& state, int samples)
{
    const int threads = static_cast<int>(state.range(0));
    openblas_set_num_threads(threads);
    const TSpectralDataBase& db = database();
    const std::vector<double> rows = bench::centredUnitRows(kReferences, kPoints, [&db](std::size_t r) -> const auto& {
        return db.Entry(static_cast<int>(r))->Spektrum->OrdinatenWerte;
    });
    std::vector<double> x(static_cast<std::size_t>(kPoints) * static_cast<std::size_t>(samples));
    for (int k = 0; k < samples; ++k)
        for (int i = 0; i < kPoints; ++i)
            x[static_cast<std::size_t>(i) * static_cast<std::size_t>(samples) + static_cast<std::size_t>(k)] =
                sampleCurve(k)->OrdinatenWerte[static_cast<std::size_t>(i)];
    std::vector<double> scores(static_cast<std::size_t>(kReferences) * static_cast<std::size_t>(samples));
    const bench::LoopClock clock;
    for (auto _ : state) {
        if (samples == 1)
            cblas_dgemv(CblasRowMajor, CblasNoTrans, kReferences, kPoints, 1.0, rows.data(), kPoints, x.data(), 1, 0.0,
                        scores.data(), 1);
        else
            cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, kReferences, samples, kPoints, 1.0, rows.data(),
                        kPoints, x.data(), samples, 0.0, scores.data(), samples);
        benchmark::DoNotOptimize(scores.data());
    }
    bench::notePeer(state, peerName(samples, threads), clock);
    state.SetItemsProcessed(state.iterations() * kReferences * samples);
}

void BM_BlasScanReference(benchmark::State& state) { blasScan(state, 1); }
void BM_BlasScanReferenceEightSamples(benchmark::State& state) { blasScan(state, 8); }

void BM_SimilaritySearch(benchmark::State& state) { search(state, spectype::Original, false); }
void BM_SimilaritySearchPreparedArrays(benchmark::State& state) { search(state, spectype::Original, true); }
void BM_FirstDerivativeSearch(benchmark::State& state) { search(state, spectype::FirstDerivative, false); }

// The scan alone, rows times one centred sample, with each kernel this processor runs: the
// SSE2 kernel is the peer of the faster ones (same bits, same threads).
void BM_RowProductsKernel(benchmark::State& state)
{
    const auto kernel = static_cast<RowProductKernel>(state.range(0));
    const std::vector<RowProductKernel> kernels = rowProductKernels();
    if (std::find(kernels.begin(), kernels.end(), kernel) == kernels.end()) {
        state.SkipWithError("this processor does not run the kernel");
        return;
    }
    const TSpectralDataBase& db = database();
    std::vector<double> rows(static_cast<std::size_t>(kReferences) * kPoints);
    std::vector<double> offsets(kReferences);
    for (int r = 0; r < kReferences; ++r) {
        const std::vector<double>& y = db.Entry(r)->Spektrum->OrdinatenWerte;
        std::copy(y.begin(), y.end(), rows.begin() + static_cast<std::ptrdiff_t>(r) * kPoints);
        offsets[static_cast<std::size_t>(r)] = y[0];
    }
    const std::vector<double> x = sampleCurve(0)->OrdinatenWerte;
    const double* vectors[] = {x.data()};
    std::vector<double> out(kReferences);
    const bench::LoopClock clock;
    for (auto _ : state) {
        rowProducts(rows.data(), kPoints, offsets, vectors, kPoints, out.data(), kernel);
        benchmark::DoNotOptimize(out.data());
    }
    if (kernel == RowProductKernel::Sse2)
        bench::notePeer(state, "sse2", clock);
    else
        bench::showPeer(state, "sse2", clock);
    state.SetItemsProcessed(state.iterations() * kReferences);
}

} // namespace

BENCHMARK(BM_RowProductsKernel)
    ->Arg(static_cast<int>(RowProductKernel::Sse2))
    ->Arg(static_cast<int>(RowProductKernel::Avx2))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The BLAS references on one thread and on the search's threads.
BENCHMARK(BM_BlasScanReference)->Arg(1)->Arg(parallelThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimilaritySearchPreparedArrays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlasScanReferenceEightSamples)->Arg(1)->Arg(parallelThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimilaritySearchEightSamples)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimilaritySearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstDerivativeSearch)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
