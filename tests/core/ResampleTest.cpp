#include "core/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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

// Long tables are checked for their grid and searched for their largest value in parts: a
// point off the grid or the largest value in the last part counts as in a short table.
TEST(Resample, LongTablesAreJudgedWhole)
{
    const std::size_t n = (std::size_t{5} << 20) + 7;
    std::vector<double> x0(n), y0(n);
    for (std::size_t k = 0; k < n; ++k) {
        x0[k] = static_cast<double>(k);
        y0[k] = std::sin(0.001 * static_cast<double>(k));
    }
    y0[n - 3] = 7.5;
    y0[n / 2] = std::numeric_limits<double>::quiet_NaN();
    {
        std::vector<double> x = x0, y = y0;
        EquidistantValues out;
        ASSERT_TRUE(resamplePairs(x, y, out));
        EXPECT_EQ(out.maxValue, 7.5);
        ASSERT_EQ(out.values.size(), n);
        EXPECT_TRUE(std::equal(out.values.begin(), out.values.end(), y0.begin(), y0.end(),
                               [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }));
    }
    // One point near the end off its grid point: the table is resampled, not taken over.
    x0[n - 2] += 0.5;
    std::vector<double> x = x0, y = y0;
    EquidistantValues out;
    ASSERT_TRUE(resamplePairs(x, y, out));
    ASSERT_EQ(out.values.size(), n);
    EXPECT_NEAR(out.values[n - 2], y0[n - 3] + (y0[n - 2] - y0[n - 3]) / 1.5, 1e-6);
    EXPECT_EQ(out.values[n - 4], y0[n - 4]);
}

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

namespace {

// Tables of one shape in the orders files come in. Each row's x and y.
struct OrderCase {
    const char* name;
    std::vector<double> (*x)(std::size_t n, std::mt19937& random);
};

// Uneven steps, rising.
std::vector<double> risingX(std::size_t n, std::mt19937& random)
{
    std::uniform_real_distribution<double> step(0.5, 1.5);
    std::vector<double> x(n);
    double v = 400;
    for (double& e : x)
        e = v += step(random);
    return x;
}

std::vector<double> ascending(std::size_t n, std::mt19937& r) { return risingX(n, r); }

std::vector<double> descending(std::size_t n, std::mt19937& r)
{
    auto x = risingX(n, r);
    std::reverse(x.begin(), x.end());
    return x;
}

// One scan written twice, as exports that append a repeat do.
std::vector<double> twoScans(std::size_t n, std::mt19937& r)
{
    auto x = risingX(n / 2, r);
    auto second = risingX(n - n / 2, r);
    x.insert(x.end(), second.begin(), second.end());
    return x;
}

// An up scan followed by the down scan.
std::vector<double> upAndDown(std::size_t n, std::mt19937& r)
{
    auto x = risingX(n / 2, r);
    auto down = risingX(n - n / 2, r);
    std::reverse(down.begin(), down.end());
    x.insert(x.end(), down.begin(), down.end());
    return x;
}

std::vector<double> shuffled(std::size_t n, std::mt19937& r)
{
    auto x = risingX(n, r);
    std::shuffle(x.begin(), x.end(), r);
    return x;
}

// Rising with jitter larger than the step, so neighbours swap.
std::vector<double> jittered(std::size_t n, std::mt19937& r)
{
    auto x = risingX(n, r);
    std::normal_distribution<double> noise(0, 3);
    for (double& e : x)
        e += noise(r);
    return x;
}

// Few distinct values, many repeats.
std::vector<double> plateaus(std::size_t n, std::mt19937& r)
{
    std::uniform_int_distribution<int> level(0, 7);
    std::vector<double> x(n);
    for (double& e : x)
        e = 100.0 * level(r);
    x.front() = 0;
    x.back() = 700;
    return x;
}

// Points lying within the search tolerance of the grid, and some not.
std::vector<double> nearlyOnGrid(std::size_t n, std::mt19937& r)
{
    std::uniform_int_distribution<int> pick(0, 3);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<double>(i) + (pick(r) == 0 ? 0.25 : pick(r) == 1 ? 4e-11 : 0.0);
    x.back() = static_cast<double>(n - 1);
    return x;
}

// Not-a-number and infinite x among the points, as a table with broken numbers could have.
std::vector<double> withNonFinite(std::size_t n, std::mt19937& r)
{
    auto x = jittered(n, r);
    if (n < 4)
        return x;
    std::uniform_int_distribution<std::size_t> at(1, n - 2);
    for (int i = 0; i < 20; ++i)
        x[at(r)] = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 5; ++i)
        x[at(r)] = i % 2 ? HUGE_VAL : -HUGE_VAL;
    return x;
}

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rising, with a few points whose x did not convert to a number.
std::vector<double> risingWithNaN(std::size_t n, std::mt19937& r)
{
    auto x = risingX(n, r);
    for (std::size_t i = 1; i + 1 < n; i += 97)
        x[i] = std::numeric_limits<double>::quiet_NaN();
    return x;
}

class ResampleOrders : public ::testing::TestWithParam<OrderCase> {};

bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// Every grid point gets exactly the value of the walk from its own point, whatever the order
// of the x values.
TEST_P(ResampleOrders, GiveTheValuesOfTheWalkFromEachPoint)
{
    for (const std::size_t n : {2u, 3u, 7u, 64u, 3001u}) {
        std::mt19937 random(static_cast<unsigned>(n));
        std::vector<double> x = GetParam().x(n, random);
        std::vector<double> y(n);
        std::uniform_real_distribution<double> value(-1, 1);
        for (double& e : y)
            e = value(random);

        // The reference: the walk itself, from each point.
        std::vector<double> rx = x, ry = y;
        if (rx.front() > rx.back()) {
            std::reverse(rx.begin(), rx.end());
            std::reverse(ry.begin(), ry.end());
        }
        const double step = (rx.back() - rx.front()) / static_cast<double>(n - 1);

        // The grid shared by many y lists gives the same values from the x as given.
        PairGrid grid;
        const bool gridBuilt = grid.build(x);
        std::vector<double> shared;
        if (gridBuilt)
            grid.apply(y, shared);

        EquidistantValues out;
        if (!resamplePairs(x, y, out)) {
            EXPECT_FALSE(step != 0) << "n " << n;
            EXPECT_FALSE(gridBuilt);
            continue;
        }
        ASSERT_EQ(out.values.size(), n);
        ASSERT_EQ(shared.size(), n);
        if (y.empty())
            continue; // on its grid: the values were taken over
        for (std::size_t k = 0; k < n; ++k) {
            const double xk = rx.front() + static_cast<double>(k) * step;
            const double expected = interpolateFrom(rx, ry, k, xk);
            ASSERT_TRUE(sameValue(out.values[k], expected))
                << "n " << n << ", point " << k << ": " << out.values[k] << " instead of " << expected;
            ASSERT_TRUE(sameValue(shared[k], expected)) << "shared grid, n " << n << ", point " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Resample, ResampleOrders,
                         ::testing::Values(OrderCase{"Ascending", ascending}, OrderCase{"Descending", descending},
                                           OrderCase{"TwoScans", twoScans}, OrderCase{"UpAndDown", upAndDown},
                                           OrderCase{"Shuffled", shuffled}, OrderCase{"Jittered", jittered},
                                           OrderCase{"Plateaus", plateaus}, OrderCase{"NearlyOnGrid", nearlyOnGrid},
                                           OrderCase{"WithNonFinite", withNonFinite},
                                           OrderCase{"RisingWithNaN", risingWithNaN}),
                         [](const auto& info) { return std::string(info.param.name); });

// Infinite or NaN end points make the grid itself NaN or infinite; the values still follow
// the walk (and nothing reads outside the table).
TEST(Resample, NonFiniteEndPointsFollowTheWalk)
{
    const double inf = HUGE_VAL, nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> tables = {
        {0, 5, 2, inf}, {-inf, 1, 3, 2}, {-inf, 1, 2, 3}, {0, 1, 2, inf}, {-1e308, 0, 0.5, 1e308},
        {nan, 1, 2, 3}, {0, 1, 2, nan}, {1, nan, nan, 4, 0.5, 8}};
    for (const auto& table : tables) {
        std::vector<double> x = table, y(table.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<double>(i) + 1;
        std::vector<double> rx = x, ry = y;
        if (rx.front() > rx.back()) {
            std::reverse(rx.begin(), rx.end());
            std::reverse(ry.begin(), ry.end());
        }
        const double step = (rx.back() - rx.front()) / static_cast<double>(rx.size() - 1);
        EquidistantValues out;
        ASSERT_TRUE(resamplePairs(x, y, out));
        for (std::size_t k = 0; k < rx.size(); ++k)
            EXPECT_TRUE(sameValue(out.values[k], interpolateFrom(rx, ry, k, rx.front() + static_cast<double>(k) * step)))
                << "point " << k;
    }
}
