// The cost of starting a parallel loop: a loop of one small part per core (a few microseconds
// of work each), on the program's pool of threads kept for its life, beside the same loop on
// threads started and joined for the call (the peer, x_peer), as the loops once did.

#include "core/Parallel.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace ardeno;

namespace {

// A few microseconds of arithmetic on part `part`.
double work(std::size_t part)
{
    double s = 0;
    for (int i = 0; i < 2000; ++i)
        s += std::sqrt(static_cast<double>(part * 2000 + static_cast<std::size_t>(i)));
    return s;
}

void BM_LoopOnThreadsStartedPerCall(benchmark::State& state)
{
    const std::size_t parts = parallelThreads();
    std::vector<double> out(parts);
    const bench::LoopClock clock;
    for (auto _ : state) {
        std::vector<std::jthread> helpers;
        for (std::size_t p = 1; p < parts; ++p)
            helpers.emplace_back([&out, p] { out[p] = work(p); });
        out[0] = work(0);
        helpers.clear();
        benchmark::DoNotOptimize(out.data());
    }
    bench::notePeer(state, "threads per call", clock);
}

void BM_LoopOnThePool(benchmark::State& state)
{
    const std::size_t parts = parallelThreads();
    std::vector<double> out(parts);
    const bench::LoopClock clock;
    for (auto _ : state) {
        parallelFor(parts, 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end; ++p)
                out[p] = work(p);
        });
        benchmark::DoNotOptimize(out.data());
    }
    bench::showPeer(state, "threads per call", clock);
}

} // namespace

BENCHMARK(BM_LoopOnThreadsStartedPerCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoopOnThePool)->Unit(benchmark::kMicrosecond)->UseRealTime();
