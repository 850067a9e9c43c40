// Putting a table of 1,000,000 (x, y) pairs on its equidistant grid, for x in the orders files
// come in: ascending, descending, one scan written twice, shuffled. Every order should take
// about as long as the ascending one (goal: within 2x). Each iteration copies the table first
// (the resampling consumes it); CopyPairs times that copy alone as the reference.

#include "core/Resample.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace ardeno;

namespace {

constexpr std::size_t kPoints = 1'000'000;

enum Order { Ascending, Descending, TwoScans, Shuffled };

struct Table {
    std::vector<double> x, y;
};

const Table& table(Order order)
{
    static const std::vector<Table> tables = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> step(0.5, 1.5);
        const auto rising = [&](std::size_t n) {
            std::vector<double> x(n);
            double v = 400;
            for (double& e : x)
                e = v += step(random);
            return x;
        };
        std::vector<Table> t(4);
        t[Ascending].x = rising(kPoints);
        t[Descending].x = t[Ascending].x;
        std::reverse(t[Descending].x.begin(), t[Descending].x.end());
        t[TwoScans].x = rising(kPoints / 2);
        t[TwoScans].x.insert(t[TwoScans].x.end(), t[TwoScans].x.begin(), t[TwoScans].x.end());
        t[Shuffled].x = t[Ascending].x;
        std::shuffle(t[Shuffled].x.begin(), t[Shuffled].x.end(), random);
        for (Table& e : t) {
            e.y.resize(e.x.size());
            for (std::size_t i = 0; i < e.x.size(); ++i)
                e.y[i] = std::sin(e.x[i] / 50.0);
        }
        return t;
    }();
    return tables[order];
}

void Resample(benchmark::State& state, Order order)
{
    const Table& t = table(order);
    for (auto _ : state) {
        std::vector<double> x = t.x, y = t.y;
        EquidistantValues out;
        benchmark::DoNotOptimize(resamplePairs(x, y, out));
        benchmark::DoNotOptimize(out.values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPoints));
}

void CopyPairs(benchmark::State& state)
{
    const Table& t = table(Ascending);
    for (auto _ : state) {
        std::vector<double> x = t.x, y = t.y;
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPoints));
}

} // namespace

BENCHMARK_CAPTURE(Resample, Ascending, Ascending)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Resample, Descending, Descending)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Resample, TwoScans, TwoScans)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Resample, Shuffled, Shuffled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyPairs)->Unit(benchmark::kMillisecond)->UseRealTime();
