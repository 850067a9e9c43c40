#include "core/Resample.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ardeno;

namespace {

struct ResampleCase {
    const char* name;
    std::vector<double> x, y;
    double startX, dX;
    std::vector<double> expected;
    double maxValue;
};

class ResampleTable : public ::testing::TestWithParam<ResampleCase> {};

} // namespace

TEST_P(ResampleTable, GivesTheValuesOnTheEvenGrid)
{
    const ResampleCase& c = GetParam();
    std::vector<double> x = c.x, y = c.y;
    EquidistantValues out;
    ASSERT_TRUE(resamplePairs(x, y, out));
    EXPECT_DOUBLE_EQ(out.StartX, c.startX);
    EXPECT_DOUBLE_EQ(out.dX, c.dX);
    ASSERT_EQ(out.values.size(), c.expected.size());
    for (std::size_t k = 0; k < c.expected.size(); ++k)
        EXPECT_NEAR(out.values[k], c.expected[k], 1e-12) << "point " << k;
    EXPECT_DOUBLE_EQ(out.maxValue, c.maxValue);
}

INSTANTIATE_TEST_SUITE_P(
    Resample, ResampleTable,
    ::testing::Values(
        // A line sampled unevenly comes back as the same line.
        ResampleCase{"UnevenLine", {0, 1, 3, 4}, {0, 10, 30, 40}, 0, 4.0 / 3, {0, 40.0 / 3, 80.0 / 3, 40}, 40},
        // A table running downward is reversed first.
        ResampleCase{"Descending", {4, 3, 1, 0}, {40, 30, 10, 0}, 0, 4.0 / 3, {0, 40.0 / 3, 80.0 / 3, 40}, 40},
        // Grid 0,2,4,6: 2 lies on point 2 (bracket 1..2 ends there), 4 is between 2 and 6.
        ResampleCase{"Ragged", {0, 1, 2, 6}, {0, 1, 0, 4}, 0, 2, {0, 0, 2, 4}, 4},
        // Points crowding at the end: the grid falls below them and the bracket is found backward.
        ResampleCase{"CrowdedAtTheEnd", {0, 3, 3.5, 4}, {0, 30, 35, 40}, 0, 4.0 / 3, {0, 40.0 / 3, 80.0 / 3, 40}, 40},
        // x not monotone: from point 1 (x 5) the walk goes back to the bracket 0..1.
        ResampleCase{"WalksBackward", {0, 5, 2, 3}, {0, 50, 20, 30}, 0, 1, {0, 10, 20, 30}, 30},
        // The largest value is never below 0.
        ResampleCase{"AllNegative", {0, 1, 2, 3}, {-1, -2, -3, -4}, 0, 1, {-1, -2, -3, -4}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Resample, RefusesTablesWithoutGrid)
{
    EquidistantValues out;
    std::vector<double> x{1}, y{1};
    EXPECT_FALSE(resamplePairs(x, y, out));
    x = {}, y = {};
    EXPECT_FALSE(resamplePairs(x, y, out));
    // First and last x equal: the step would be zero.
    x = {2, 3, 2}, y = {1, 2, 3};
    EXPECT_FALSE(resamplePairs(x, y, out));
    EXPECT_TRUE(out.values.empty());
}

TEST(Resample, SearchStaysInsideTheTable)
{
    const std::vector<double> x{0, 1, 2, 3}, y{0, 1, 4, 9};
    // Beyond the last point the last bracket is extended, never read past the end.
    EXPECT_DOUBLE_EQ(interpolateFrom(x, y, 3, 3.5), 11.5);
    EXPECT_DOUBLE_EQ(interpolateFrom(x, y, 0, -1), -1);
    // Within 1e-10 of the starting point its own value.
    EXPECT_DOUBLE_EQ(interpolateFrom(x, y, 2, 2 + 5e-11), 4);
}
