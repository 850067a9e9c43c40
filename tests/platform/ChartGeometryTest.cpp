/*
 * Checks the arithmetic behind the charts with numbers that can be worked out by hand: mapping
 * values to pixels, placing ticks and labels, reducing lines to pixel columns, and zooming.
 * AxisMap is the base for the reductions, which map points to pixels and gather neighbours of one
 * column into a ColumnRun with its first, last, lowest and highest y. Three ways of making these
 * runs exist, and the longest test requires them to agree exactly. Pixel y grows downwards, so a
 * larger value has a smaller pixel unless the axis is inverted.
 */
#include "platform/chart/ChartGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace ardeno::platform::chart;

TEST(AxisMap, MapsBothWaysForEveryOrientation)
{
    struct Case {
        const char* name;
        AxisMap map;
        double value, pixel;
    };
    // The last two numbers of a map are its pixel edges, not an edge and a length. Horizontally 25
    // of 100 is a quarter of the 200 pixels: 50 + 50 = 100, or 250 - 50 = 200 when inverted.
    // Vertically 2 of 10 is 20 pixels, counted from the bottom edge 120 or, inverted, from the top
    // edge 20.
    const Case cases[] = {
        {"horizontal", AxisMap::horizontal(0, 100, 50, 250, false), 25, 100},
        {"horizontal inverted", AxisMap::horizontal(0, 100, 50, 250, true), 25, 200},
        {"vertical grows upwards", AxisMap::vertical(0, 10, 20, 120, false), 2, 100},
        {"vertical inverted", AxisMap::vertical(0, 10, 20, 120, true), 2, 40},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.map.toPixel(c.value), c.pixel) << c.name;
        EXPECT_DOUBLE_EQ(c.map.toValue(c.pixel), c.value) << c.name;
    }
}

TEST(AxisMap, EmptyRangeMapsToTheMiddleWithoutDividingByZero)
{
    // A range of zero width has a scale of 0 by definition, and its one value lands halfway
    // between the edges.
    const AxisMap m = AxisMap::horizontal(5, 5, 0, 100, false);
    EXPECT_DOUBLE_EQ(m.toPixel(5), 50);
    EXPECT_DOUBLE_EQ(m.scale(), 0);
}

TEST(AxisMap, RangeTooSmallForAFiniteScaleStillGivesFinitePixels)
{
    // Values of a few denormals (garbage read as doubles) span a range whose scale overflows.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const AxisMap xm = AxisMap::horizontal(0, 10, 0, 10, false);
    const AxisMap ym = AxisMap::vertical(0, tiny, 0, 100, false);
    EXPECT_TRUE(std::isfinite(ym.toPixel(tiny)));
    const std::vector<double> x{1, 5, 9};
    // The zeros matter as much as the tiny value: with an infinite scale, zero times infinity
    // would give NaN.
    const std::vector<double> y{0, tiny, 0};
    ReducedLine out;
    reduceMinMax(x, y, 0, x.size(), xm, ym, 0, 10, out);
    ASSERT_EQ(out.runs.size(), 3u);
    for (const ColumnRun& r : out.runs)
        EXPECT_TRUE(std::isfinite(r.yFirst) && std::isfinite(r.yMin) && std::isfinite(r.yMax));
}

TEST(Ticks, UseNiceIncrementsThatFitTheSpacing)
{
    struct Case {
        double min, max, pixels, spacing;
        std::vector<double> expected;
    };
    // The arguments are range, length in pixels and smallest spacing. In the first case a step of
    // 1 is exactly 50 pixels, so meeting the spacing is enough. In the second, 0.1 would be about
    // 36 pixels and 0.2 is about 71, so 0.2 is taken. Ticks are multiples of the step and needn't
    // touch the ends of the range: 400 to 1100 gets 500 and 1000. An empty range gives its one
    // value.
    const Case cases[] = {
        {0, 10, 500, 50, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0.13, 0.97, 300, 60, {0.2, 0.4, 0.6, 0.8}},
        {-5, 5, 100, 50, {-5, 0, 5}},
        {3, 3, 100, 10, {3}},
        {400, 1100, 700, 200, {500, 1000}},
    };
    for (const Case& c : cases) {
        const Ticks t = computeTicks(c.min, c.max, c.pixels, c.spacing);
        ASSERT_EQ(t.values.size(), c.expected.size()) << c.min << ".." << c.max;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(t.values[i], c.expected[i], 1e-12);
    }
}

TEST(Ticks, NonFiniteRangeGivesNoTicks)
{
    EXPECT_TRUE(computeTicks(0, std::numeric_limits<double>::infinity(), 100, 10).values.empty());
}

// Labels as the chart writes them ("#,##0.#######"), 7 pixels per character.
double labelWidth(double v)
{
    // The separators count as characters too: "1,000" is 5 * 7 = 35 pixels wide.
    return 7.0 * static_cast<double>(formatThousands(v, 7, '.', ',').size());
}

TEST(Ticks, FittedToTheirLabelsNeverOverlap)
{
    struct Case {
        const char* name;
        double min, max, pixels;
    };
    const Case cases[] = {
        {"empty chart, wide", 0, 1, 1200},
        {"empty chart, narrow", 0, 1, 120},
        {"tiny range", 1000.0000001, 1000.0000004, 900},
        {"huge range", -3e12, 7e12, 700},
        {"large offset", 123456789, 123456790, 500},
        {"wavenumbers", 400, 4000, 333},
        {"one label wide", 0, 1e9, 60},
        {"narrower than one label", 0, 1e9, 10},
    };
    for (const Case& c : cases) {
        const Ticks t = fitTicks(c.min, c.max, c.pixels, labelWidth, 12);
        ASSERT_FALSE(t.values.empty()) << c.name;
        // A single tick has no neighbour to overlap, which is the way out for charts too narrow
        // for two labels.
        if (t.values.size() < 2)
            continue;
        // The distance between neighbouring ticks in pixels, the same along the whole axis.
        const double step = t.increment * c.pixels / (c.max - c.min);
        // Labels are centred on their ticks, so half of each neighbour's width lies between them,
        // plus the gap of 12. Between "0" and "1,000" the ticks need (7 + 35) / 2 + 12 = 33
        // pixels.
        for (std::size_t i = 1; i < t.values.size(); ++i)
            EXPECT_GE(step, (labelWidth(t.values[i - 1]) + labelWidth(t.values[i])) / 2 + 12)
                << c.name << " between " << t.values[i - 1] << " and " << t.values[i];
    }
    EXPECT_TRUE(fitTicks(-1e308, 1e308, 500, labelWidth, 12).values.empty()); // the span overflows
    EXPECT_EQ(fitTicks(5, 5, 500, labelWidth, 12).values, std::vector<double>{5});
}

TEST(LabelFormat, GroupsThousandsAndKeepsSevenDecimals)
{
    struct Case {
        double v;
        char dec, thou;
        const char* expected;
    };
    // Rounding to seven decimals comes before the sign and the grouping: -1e-8 becomes "0" without
    // a minus, and 999.99999999 becomes "1,000" with its separator. Trailing zeros are dropped,
    // but 1e-7 still shows its last decimal.
    const Case cases[] = {
        {1234567.891, '.', ',', "1,234,567.891"},
        {0.5, '.', ',', "0.5"},
        {1000, '.', ',', "1,000"},
        {-1234.5, '.', ',', "-1,234.5"},
        {1e-7, '.', ',', "0.0000001"},
        {-1e-8, '.', ',', "0"},
        {0.123456789, '.', ',', "0.1234568"},
        {1234.5, ',', '.', "1.234,5"},
        {999.99999999, '.', ',', "1,000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatThousands(c.v, 7, c.dec, c.thou), c.expected) << c.v;
}

TEST(Reduction, MergesPointsOfOneColumnIntoMinAndMax)
{
    // One pixel per x unit from pixel 0; y 0..100 maps to pixels 100..0.
    const AxisMap xm = AxisMap::horizontal(0, 10, 0, 10, false);
    const AxisMap ym = AxisMap::vertical(0, 100, 0, 100, false);
    const std::vector<double> x{0, 0.2, 0.5, 0.9, 1.1, 1.5, 5};
    const std::vector<double> y{10, 90, 30, 20, 50, 60, 70};
    ReducedLine out;
    reduceMinMax(x, y, 0, x.size(), xm, ym, 0, 10, out);
    // The x values 0 to 0.9 share column 0, 1.1 and 1.5 share column 1, and 5 stands alone. The
    // empty columns 2 to 4 get no run. In column 0 the values 10, 90, 30, 20 become pixels 90, 10,
    // 70, 80.
    ASSERT_EQ(out.runs.size(), 3u);
    EXPECT_EQ(out.runs[0].column, 0);
    EXPECT_DOUBLE_EQ(out.runs[0].yFirst, 90);
    EXPECT_DOUBLE_EQ(out.runs[0].yLast, 80);
    EXPECT_DOUBLE_EQ(out.runs[0].yMin, 10); // the value 90, top of the column
    EXPECT_DOUBLE_EQ(out.runs[0].yMax, 90);
    EXPECT_EQ(out.runs[1].column, 1);
    EXPECT_EQ(out.runs[2].column, 5);
    EXPECT_EQ(out.pointsVisited, 7u);
}

TEST(Reduction, KeepsIndexOrderForUnorderedXAndBreaksAtNonFiniteValues)
{
    const AxisMap xm = AxisMap::horizontal(0, 10, 0, 10, false);
    const AxisMap ym = AxisMap::vertical(0, 10, 0, 10, false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> x{1, 5, 1, 2, nan, 3};
    const std::vector<double> y{1, 1, 1, 1, 1, 1};
    ReducedLine out;
    reduceMinMax(x, y, 0, x.size(), xm, ym, 0, 10, out);
    // Column 1 appears twice because only consecutive points are merged; joining its two visits
    // would lose the stroke to column 5 and back. The NaN gives no run itself but marks the next
    // one, so the line isn't drawn across the gap.
    ASSERT_EQ(out.runs.size(), 5u);
    EXPECT_EQ(out.runs[0].column, 1);
    EXPECT_EQ(out.runs[1].column, 5);
    EXPECT_EQ(out.runs[2].column, 1);
    EXPECT_FALSE(out.runs[3].breakBefore);
    EXPECT_TRUE(out.runs[4].breakBefore);
}

TEST(Reduction, CollapsesPointsBeyondThePlotButKeepsTheirTruePosition)
{
    const AxisMap xm = AxisMap::horizontal(10, 20, 100, 110, false);
    const AxisMap ym = AxisMap::vertical(0, 10, 0, 10, false);
    const std::vector<double> x{0, 5, 9, 15, 30, 40};
    const std::vector<double> y{1, 2, 3, 4, 5, 6};
    ReducedLine out;
    reduceMinMax(x, y, 0, x.size(), xm, ym, 100, 10, out);
    // The plot starts at pixel 100 and is 10 wide, one pixel per unit. Points to its left share
    // column -1 and points to its right share column 10, the width. Their pixels stay unclamped,
    // so the lines that enter and leave the plot keep their slope: x 9 is at 99 and x 30 at 120.
    ASSERT_EQ(out.runs.size(), 3u);
    EXPECT_EQ(out.runs[0].column, -1);
    EXPECT_DOUBLE_EQ(out.runs[0].xLast, 99); // x 9 one pixel left of the plot
    EXPECT_EQ(out.runs[1].column, 5);
    EXPECT_EQ(out.runs[2].column, 10);
    EXPECT_DOUBLE_EQ(out.runs[2].xFirst, 120);
}

TEST(Reduction, GrowsWithPixelWidthNotWithPointCount)
{
    const std::size_t n = 1'000'000;
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = static_cast<double>(i);
        y[i] = std::sin(static_cast<double>(i) * 0.001);
    }
    const AxisMap xm = AxisMap::horizontal(0, static_cast<double>(n - 1), 0, 800, false);
    const AxisMap ym = AxisMap::vertical(-1, 1, 0, 400, false);
    ReducedLine out;
    reduceMinMax(x, y, 0, n, xm, ym, 0, 800, out);
    // One run more than the 800 columns is allowed, because the last point falls exactly on pixel
    // 800, just past column 799.
    EXPECT_LE(out.runs.size(), 801u);
    EXPECT_GE(out.runs.size(), 799u);
}

TEST(VisibleRange, TakesOnePointBeyondEachSide)
{
    const std::vector<double> up{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The result is half open, with last one past the final point. Inside 3.5 to 6.2 lie 4, 5 and
    // 6; adding 3 and 7 gives indices 3 to 7, so last is 8. The extra points let the line run on
    // to the plot's edges.
    IndexRange r = visibleRange(up, true, 3.5, 6.2);
    EXPECT_EQ(r.first, 3u);
    EXPECT_EQ(r.last, 8u);
    const std::vector<double> down{9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    r = visibleRange(down, false, 3.5, 6.2);
    EXPECT_EQ(r.first, 2u); // 7 is the point beyond 6.2
    EXPECT_EQ(r.last, 7u);  // 3 is the point beyond 3.5
    // A view beyond the data still keeps the nearest point, so the range is never empty here.
    r = visibleRange(up, true, 20, 30);
    EXPECT_EQ(r.first, 9u);
    EXPECT_EQ(r.last, 10u);
}

TEST(SortOrder, RecognisesDirectionAndDisorder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Equal neighbours don't disturb the order. A NaN does, since it can't be compared, and a
    // single point has no direction, so both give 0.
    EXPECT_EQ(sortOrder(std::vector<double>{1, 2, 2, 3}), 1);
    EXPECT_EQ(sortOrder(std::vector<double>{3, 2, 1}), -1);
    EXPECT_EQ(sortOrder(std::vector<double>{1, 3, 2}), 0);
    EXPECT_EQ(sortOrder(std::vector<double>{1, nan, 3}), 0);
    EXPECT_EQ(sortOrder(std::vector<double>{1}), 0);
}

TEST(WheelZoom, KeepsThePointUnderTheMouse)
{
    Range r{0, 100};
    r = zoomAbout(r, 50, 0.9);
    EXPECT_DOUBLE_EQ(r.minimum, 5);
    EXPECT_DOUBLE_EQ(r.maximum, 95);
    // The factor scales the distances from the fixed value 50: 45 * 1.1 = 49.5 on either side.
    // Zooming in by 0.9 and out by 1.1 therefore doesn't return to 0 to 100, as 0.9 * 1.1 is 0.99.
    r = zoomAbout(r, 50, 1.1);
    EXPECT_NEAR(r.minimum, 0.5, 1e-12);
    EXPECT_NEAR(r.maximum, 99.5, 1e-12);
    EXPECT_EQ(scrollBy({0, 10}, 2.5), (Range{2.5, 12.5}));
}

TEST(AxisBand, SplitsThePlotHeightByPercent)
{
    const double third = 100.0 / 3;
    // The first two arguments are the top and height of the plot, the others percentages of that
    // height. A third of 300 is 100, so the first band ends at 110, where the second begins.
    const Span a = axisBand(10, 300, 0, third);
    const Span b = axisBand(10, 300, third, 2 * third);
    EXPECT_DOUBLE_EQ(a.top, 10);
    EXPECT_NEAR(a.bottom, 110, 1e-9);
    EXPECT_NEAR(b.top, 110, 1e-9);
    EXPECT_NEAR(b.bottom, 210, 1e-9);
}

TEST(Distance, ToSegmentClampsToItsEnds)
{
    // The foot of the first point lies within the segment, so its height 3 counts. The second is
    // past the end at (10, 0), giving sqrt(3 * 3 + 4 * 4) = 5. The last segment has no length and
    // is measured as a point, without a division by zero.
    EXPECT_DOUBLE_EQ(distanceToSegment(5, 3, 0, 0, 10, 0), 3);
    EXPECT_DOUBLE_EQ(distanceToSegment(13, 4, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(distanceToSegment(1, 1, 2, 2, 2, 2), std::sqrt(2.0));
}

TEST(Reduction, SortedSearchAndSharedColumnsGiveTheSameRunsAsVisitingEveryPoint)
{
    // The sorted reduction jumps over dense columns by predicting where they end: spacings
    // that change along the line (a unit conversion), change suddenly, or fall exactly on
    // pixel edges must still give every run exactly. So must the columns cut from the x
    // values once and filled with each line's y values, as lines sharing their x values are.
    enum class Spacing { Even, Reciprocal, Jump };
    struct Case {
        const char* name;
        double step;      // x step (negative: descending)
        bool inverted;    // axis direction
        double min, max;  // axis range
        std::size_t n = 10001, first = 0, last = 10001;
        Spacing spacing = Spacing::Even;
    };
    // The plot is 300 pixels wide, so a range of 10 gives 30 pixels per unit: a step of 1/600 is
    // then exactly 1/20 pixel, and points fall right on column edges. With Jump the spacing turns
    // to 0.3, or 9 pixels, after the middle, and the line soon leaves the plot.
    const Case cases[] = {
        {"dense ascending", 0.001, false, 0, 10},
        {"dense descending, inverted axis", -0.001, true, 0, 10},
        {"sparse", 0.7, false, 0, 10},
        {"zoomed into the middle", 0.001, false, 4.2, 4.3},
        {"points on both sides off the plot", 0.01, false, 2, 5},
        {"a million points", 1e-5, false, 0, 10, 1000001, 0, 1000001},
        {"a million points, descending", -1e-5, false, 0, 10, 1000001, 0, 1000001},
        {"exactly 20 points per pixel", 1.0 / 600, false, 0, 10, 6001, 0, 6001},
        {"wavenumbers of even wavelengths", 0.0001, false, 1.0 / 3, 1, 10001, 0, 10001, Spacing::Reciprocal},
        {"spacing jumps from dense to sparse", 0.0001, false, 0, 10, 10001, 0, 10001, Spacing::Jump},
        {"a part of the points", 0.0005, false, 0, 10, 20001, 3000, 17001},
        {"zoomed in beyond the points", 0.01, false, 5.001, 5.02},
        {"one point", 0.001, false, 0, 10, 1, 0, 1},
        {"two points", 3, false, 0, 10, 2, 0, 2},
    };
    for (const Case& c : cases) {
        std::vector<double> x(c.n), y(c.n);
        for (std::size_t i = 0; i < c.n; ++i) {
            const double k = static_cast<double>(i);
            // Descending lines start at 10, so that they cross the same axis range as the
            // ascending ones.
            x[i] = (c.step > 0 ? 0 : 10) + c.step * k;
            if (c.spacing == Spacing::Reciprocal)
                x[i] = 1 / (1 + x[i]); // descending, denser towards the end
            else if (c.spacing == Spacing::Jump && i > c.n / 2)
                x[i] = x[c.n / 2] + (k - static_cast<double>(c.n / 2)) * 0.3;
            y[i] = std::sin(k * 0.37) * std::cos(k * 0.011);
        }
        const AxisMap xm = AxisMap::horizontal(c.min, c.max, 30, 330, c.inverted);
        const AxisMap ym = AxisMap::vertical(-1, 1, 0, 200, false);
        ReducedLine a, b, shared;
        // Visiting every point in turn is the reference; the other two results are compared with
        // it.
        reduceMinMax(x, y, c.first, c.last, xm, ym, 30, 300, a);
        reduceMinMaxSorted(x, y, c.first, c.last, xm, ym, 30, 300, b);
        std::vector<ColumnSlot> columns;
        // The columns depend on x, the index range and the x axis, not on y. They stay valid for
        // lines with the same x values but must be made anew when the view changes.
        sortedColumns(x, c.first, c.last, xm, 30, 300, columns);
        reduceColumns(y, columns, xm, ym, 30, 300, shared);
        for (const auto& [how, other] : {std::pair("sorted search", &b), std::pair("shared columns", &shared)}) {
            // Must stop the test on a mismatch, because the loop below indexes both lists with the
            // same i.
            ASSERT_EQ(a.runs.size(), other->runs.size()) << c.name << ", " << how;
            // The count stands for the points the runs cover, so it has to match even where points
            // were jumped over.
            EXPECT_EQ(a.pointsVisited, other->pointsVisited) << c.name << ", " << how;
            for (std::size_t i = 0; i < a.runs.size(); ++i) {
                const ColumnRun &r = a.runs[i], &q = other->runs[i];
                EXPECT_EQ(r.column, q.column) << c.name << ", " << how << " run " << i;
                EXPECT_EQ(r.breakBefore, q.breakBefore) << c.name << ", " << how << " run " << i;
                // The same points give the same pixels, bit for bit.
                for (auto [u, v] : {std::pair(r.xFirst, q.xFirst), std::pair(r.yFirst, q.yFirst),
                                    std::pair(r.xLast, q.xLast), std::pair(r.yLast, q.yLast),
                                    std::pair(r.yMin, q.yMin), std::pair(r.yMax, q.yMax)})
                    ASSERT_EQ(u, v) << c.name << ", " << how << " run " << i;
            }
        }
    }
}
