/*
 * Checks that parallelFor splits an index range into parts, runs them on the caller and a fixed
 * set of helper threads, and returns only when all parts are done. The loop bodies record what
 * they saw in atomics or under a mutex, and the tests read these records after the call returns.
 * Errors, nested loops and simultaneous callers are covered too.
 */
#include "core/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace ardeno;

TEST(ParallelFor, CoversEveryIndexOnceInConsecutiveParts)
{
    struct Case {
        std::size_t count, grain;
    };
    // The grain is the smallest size of a part, except for the last: 1000 items with grain 400
    // allow at most 400, 400 and 200. With 5 items and grain 100 a single part remains.
    const Case cases[] = {{1, 1}, {7, 1}, {64, 1}, {1000, 10}, {1000, 400}, {100000, 1}, {5, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, grain " << c.grain);
        std::vector<std::atomic<int>> hits(c.count);
        std::mutex m;
        std::vector<std::pair<std::size_t, std::size_t>> parts;
        std::thread::id firstPartThread;
        parallelFor(c.count, c.grain, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                ++hits[i];
            // The hit counters are atomic and need no lock; the mutex guards the list of parts and
            // the thread id.
            const std::lock_guard lock(m);
            parts.emplace_back(begin, end);
            if (begin == 0)
                firstPartThread = std::this_thread::get_id();
        });
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(hits[i].load(), 1) << "index " << i;
        // The part starting at index 0 runs on the calling thread itself.
        EXPECT_EQ(firstPartThread, std::this_thread::get_id());
        EXPECT_LE(parts.size(), parallelThreads());
        for (const auto& [begin, end] : parts) {
            if (end != c.count) {
                EXPECT_GE(end - begin, std::min(c.grain, c.count));
            }
        }
    }
}

TEST(ParallelFor, RethrowsTheEarliestPartsErrorAfterEveryPartFinished)
{
    // With fewer threads, items 1 and 2 could not each be a part of their own.
    if (parallelThreads() < 3)
        GTEST_SKIP() << "needs three parts";
    std::atomic<int> finished = 0;
    try {
        parallelFor(3, 1, [&](std::size_t begin, std::size_t) {
            // Counted before the throw, so the failing parts are included. Parts 1 and 2 both
            // throw, in either order of time, yet part 1's error must be the one that arrives.
            ++finished;
            if (begin >= 1)
                throw std::runtime_error("part " + std::to_string(begin));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "part 1");
    }
    EXPECT_EQ(finished.load(), 3);
    // The pool goes on working after a failed loop.
    std::atomic<std::size_t> sum = 0;
    parallelFor(100, 1, [&](std::size_t begin, std::size_t end) { sum += end - begin; });
    EXPECT_EQ(sum.load(), 100u);
}

// Loops started inside other loops' bodies and from several threads at once all finish, with
// every index counted once; the helper threads are the same ones call after call.
TEST(ParallelFor, NestedAndConcurrentLoopsFinishOnTheSameHelpers)
{
    std::mutex m;
    std::set<std::thread::id> seen;
    const auto note = [&] {
        const std::lock_guard lock(m);
        seen.insert(std::this_thread::get_id());
    };
    const auto nested = [&] {
        std::atomic<std::size_t> total = 0;
        parallelFor(16, 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                parallelFor(1000, 1, [&](std::size_t b, std::size_t e) {
                    note();
                    total += e - b;
                });
        });
        return total.load();
    };
    EXPECT_EQ(nested(), 16000u);
    std::vector<std::size_t> totals(4);
    {
        // The jthreads join when this block ends, so the totals are complete before they are read.
        // Each caller adds only to its own element, which therefore needs no lock.
        std::vector<std::jthread> callers;
        for (std::size_t& total : totals)
            callers.emplace_back([&] {
                for (int round = 0; round < 20; ++round)
                    total += nested();
            });
    }
    // One nested run counts 16 times 1000 indexes, and each caller makes 20 runs: 320000.
    for (std::size_t total : totals)
        EXPECT_EQ(total, 20u * 16000u);
    // The caller threads, the test's own and the pool's helpers, nothing else.
    EXPECT_LE(seen.size(), parallelThreads() - 1 + 1 + totals.size());
}
