// Memory made ready before a reader fills it: the contents stay as they were, whatever ranges
// are given.

#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace ardeno;

TEST(PrepareForWriting, KeepsTheContentsOfLargeAndSmallRangesAlike)
{
    // Large enough to be spread over threads, with ranges that start and end inside pages.
    std::vector<std::uint32_t> large(3'000'001), small(1000);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint32_t>(i * 2654435761u);
    for (std::size_t i = 0; i < small.size(); ++i)
        small[i] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> fresh;
    fresh.reserve(5'000'000); // allocated, never written
    const std::vector<std::uint32_t> largeBefore = large, smallBefore = small;
    const platform::WritableRange ranges[] = {{large.data() + 1, (large.size() - 2) * 4},
                                              {small.data(), small.size() * 4},
                                              {fresh.data(), fresh.capacity() * 4},
                                              {nullptr, 100},
                                              {small.data(), 0}};
    platform::prepareForWriting(ranges);
    EXPECT_EQ(large, largeBefore);
    EXPECT_EQ(small, smallBefore);
    fresh.assign(5'000'000, 7);
    EXPECT_EQ(fresh.back(), 7u);
    platform::prepareForWriting({});
}
