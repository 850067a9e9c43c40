// One sample against 10,000 references of 2,048 points: the similarity search straight over
// the references' values (a scan of 160 MB), the same from prepared reference arrays, and a
// first-derivative similarity, which makes a derivative copy of every reference. Items are
// references, so the report gives the time per reference; the time per iteration is the
// time per sample.

#include "database/SpectralDataBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace ardeno;

namespace {

constexpr int kReferences = 10000;
constexpr int kPoints = 2048;

SpekPtr curve(int seed)
{
    SpekPtr p = NewSpek();
    p->xachse = xunit::Wavenumber;
    p->yachse = yunit::Absorbance;
    p->Methode = method::Ftir;
    p->StartX = 4000;
    p->dX = -1.7;
    const double c1 = 1000 + (seed * 37) % 2000, c2 = 1200 + (seed * 91) % 2400;
    p->OrdinatenWerte.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = p->StartX + i * p->dX;
        p->OrdinatenWerte[static_cast<std::size_t>(i)] =
            0.02 + std::exp(-0.5 * std::pow((x - c1) / 25, 2)) + 0.6 * std::exp(-0.5 * std::pow((x - c2) / 40, 2));
    }
    p->AnzahlWerte = kPoints;
    return p;
}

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

void search(benchmark::State& state, int specType, bool prepared)
{
    TSpectralDataBase& db = database();
    const SpekPtr sample = curve(4242);
    TSearchDefinition def;
    def.SpecType = specType;
    if (prepared)
        db.CreateRefArrays(*sample, def);
    std::vector<THitEntry> hits;
    for (auto _ : state) {
        hits.clear();
        if (prepared)
            db.CalcHitListPreArray(*sample, {&def}, hits);
        else
            db.CalcHitList(*sample, {&def}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations() * kReferences);
}

void BM_SimilaritySearch(benchmark::State& state) { search(state, spectype::Original, false); }
void BM_SimilaritySearchPreparedArrays(benchmark::State& state) { search(state, spectype::Original, true); }
void BM_FirstDerivativeSearch(benchmark::State& state) { search(state, spectype::FirstDerivative, false); }

} // namespace

BENCHMARK(BM_SimilaritySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimilaritySearchPreparedArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDerivativeSearch)->Unit(benchmark::kMillisecond)->Iterations(2);
