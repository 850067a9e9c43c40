/*
 * Checks how the window of drawn spectra follows a two-ended slider, without a real chart.
 * planFlipWindow takes the slider, the number of spectra and the window drawn last, and returns
 * the series to remove and add, or asks for a rebuild. The tests apply each plan to a plain list
 * and compare it with the spectra the window should show. The window returned by one call must be
 * passed to the next, because a plan is only valid for the series drawn at that moment. Slider and
 * window positions count from 1, spectrum indices from 0.
 */
#include "view/AwSlider.h"
#include "view/FlipThrough.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace ardeno;

namespace {

// A chart reduced to the spectrum index each series draws.
struct SeriesModel {
    std::vector<int> series;
    int start = 0; // FlipStart of the drawn window

    // Replays a plan as a chart would. It returns void because the ASSERT macros need that; a
    // failed one leaves only this method, not the test.
    void apply(const FlipWindowPlan& plan)
    {
        if (plan.rebuild) {
            series.clear();
            for (int i = plan.FlipStart; i <= plan.FlipEnd; ++i)
                series.push_back(i - 1);
        } else {
            // Removal in descending spectrum order: the series index of each stays valid.
            for (int spectrum : plan.remove) {
                // start is still that of the old window. With a window from 5, spectrum 5 is
                // series 5 + 1 - 5 = 1 and spectrum 4 is series 0.
                const int si = spectrum + 1 - start;
                ASSERT_GE(si, 0);
                ASSERT_LT(si, static_cast<int>(series.size()));
                ASSERT_EQ(series[static_cast<std::size_t>(si)], spectrum);
                series.erase(series.begin() + si);
            }
            // Both lists go in as they are, so the plan has to give them in ascending order.
            series.insert(series.begin(), plan.addFront.begin(), plan.addFront.end());
            series.insert(series.end(), plan.addBack.begin(), plan.addBack.end());
        }
        // Moved on only after the removals, which count from the old start.
        start = plan.FlipStart;
    }
    // The expected series for a window counted from 1: window(5, 19) gives the indices 4 to 18.
    std::vector<int> window(int from, int to) const
    {
        std::vector<int> w(static_cast<std::size_t>(to - from + 1));
        std::iota(w.begin(), w.end(), from - 1);
        return w;
    }
};

// Keeps slider, drawn window and model in step. A window of 0 to 0 means that nothing is drawn
// yet, so the first update rebuilds.
struct FlipFixture {
    TAwSlider slider;
    SeriesModel chart;
    int FlipStart = 0, FlipEnd = 0;
    FlipFixture() { configureFlippingSlider(slider); }
    FlipWindowPlan update(int count, int interval = 15)
    {
        FlipWindowPlan plan = planFlipWindow(slider, count, interval, FlipStart, FlipEnd);
        chart.apply(plan);
        FlipStart = plan.FlipStart;
        FlipEnd = plan.FlipEnd;
        return plan;
    }
    void moveSlider(int from, int to)
    {
        // The upper end is set before and after the lower one, so the range comes out right in
        // both directions even if one end limits the other.
        slider.setMaxData(to);
        slider.setMinData(from);
        slider.setMaxData(to);
    }
};

} // namespace

TEST(FlipThrough, StartsWithTheFirstIntervalOfSpectra)
{
    FlipFixture f;
    EXPECT_EQ(f.slider.objectName(), "FlippingSlider");
    const FlipWindowPlan plan = f.update(300);
    EXPECT_TRUE(plan.rebuild);
    EXPECT_EQ(f.FlipStart, 1);
    EXPECT_EQ(f.FlipEnd, 15);
    // Planning also sets the slider's range to the number of spectra.
    EXPECT_EQ(f.slider.MaxValue(), 300);
    EXPECT_EQ(f.chart.series, f.chart.window(1, 15));
}

TEST(FlipThrough, MovingTheWindowKeepsTheSeriesThatStay)
{
    FlipFixture f;
    f.update(300);
    f.moveSlider(5, 19);
    f.update(300);
    EXPECT_EQ(f.chart.series, f.chart.window(5, 19));

    f.moveSlider(7, 21);
    const FlipWindowPlan plan = f.update(300);
    EXPECT_FALSE(plan.rebuild);
    // From 5-19 to 7-21 the spectra at positions 5 and 6 leave, which are indices 4 and 5, highest
    // first. Positions 20 and 21 come in as 19 and 20.
    EXPECT_EQ(plan.remove, (std::vector<int>{5, 4}));
    EXPECT_EQ(plan.addBack, (std::vector<int>{19, 20}));
    EXPECT_EQ(f.chart.series, f.chart.window(7, 21));

    f.moveSlider(5, 19);
    f.update(300);
    EXPECT_EQ(f.chart.series, f.chart.window(5, 19));

    // Window sizes change too.
    f.moveSlider(3, 30);
    // Grows at both ends at once; the move to 10-12 then shrinks at both ends.
    f.update(300);
    EXPECT_EQ(f.chart.series, f.chart.window(3, 30));
    f.moveSlider(10, 12);
    f.update(300);
    EXPECT_EQ(f.chart.series, f.chart.window(10, 12));
}

TEST(FlipThrough, AJumpWithoutOverlapReplacesAllSeries)
{
    FlipFixture f;
    f.update(300);
    f.moveSlider(100, 114);
    const FlipWindowPlan plan = f.update(300);
    EXPECT_EQ(plan.remove.size(), 15u);
    EXPECT_EQ(plan.remove.front(), 14) << "from the last spectrum down";
    EXPECT_EQ(f.chart.series, f.chart.window(100, 114));
}

struct RemovalCase {
    const char* name;
    int from, to, remaining;
    int expStart, expEnd;
};

class FlipAfterRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(FlipAfterRemoval, ClampsTheWindowToTheList)
{
    const RemovalCase& c = GetParam();
    FlipFixture f;
    f.update(300);
    f.moveSlider(c.from, c.to);
    f.update(300);
    // Only the count changes here, the slider is not touched. With 100 left, 90-104 slides back to
    // 86-100 and keeps its 15 spectra. With 10 left there is no room for 15, so the window becomes
    // 1-10.
    f.update(c.remaining);
    EXPECT_EQ(f.FlipStart, c.expStart);
    EXPECT_EQ(f.FlipEnd, c.expEnd);
    EXPECT_EQ(f.chart.series, f.chart.window(c.expStart, c.expEnd));
    // The slider must be moved along with the window, or the next update would start from a range
    // that no longer exists.
    EXPECT_EQ(f.slider.MinData(), c.expStart);
    EXPECT_EQ(f.slider.MaxData(), c.expEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlipAfterRemoval,
    ::testing::Values(RemovalCase{"TenRemainFromFiveToNineteen", 5, 19, 10, 1, 10},
                      RemovalCase{"HundredRemainFromNinetyToHundredFour", 90, 104, 100, 86, 100},
                      RemovalCase{"FewerThanTheWindowStart", 5, 19, 3, 1, 3},
                      RemovalCase{"TheWindowStillFits", 5, 19, 200, 5, 19},
                      RemovalCase{"TheLastSpectrumOfTheWindowRemains", 5, 19, 19, 5, 19}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlipThrough, SliderReleaseGivesTheNewInterval)
{
    FlipFixture f;
    f.update(300);
    f.moveSlider(20, 49);
    // Both ends count: 49 - 20 + 1 = 30.
    EXPECT_EQ(flipSliderInterval(f.slider), 30);
}

struct JumpCase {
    const char* name;
    char action; // 'r' right, 'l' left, 'i' interval changed
    int from, to, interval;
    int expFrom, expTo;
};

class FlipJumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P(FlipJumps, MoveTheWindowWithinTheList)
{
    const JumpCase& c = GetParam();
    FlipFixture f;
    // Set by hand because planFlipWindow, which otherwise sets it, is not called here.
    f.slider.setMaxValue(100);
    f.moveSlider(c.from, c.to);
    switch (c.action) {
    case 'r': flipJumpRight(f.slider, c.interval); break;
    case 'l': flipJumpLeft(f.slider, c.interval); break;
    case 'i': flipIntervalChanged(f.slider, c.interval); break;
    }
    EXPECT_EQ(f.slider.MinData(), c.expFrom);
    EXPECT_EQ(f.slider.MaxData(), c.expTo);
}

// At an end of the list the window keeps its full width and is shifted back. Right from 80 by 15
// would be 95-109, so it stops at 86-100. Widening 90-100 to 15 would reach 104 and gives 86-100
// too.
INSTANTIATE_TEST_SUITE_P(Cases, FlipJumps,
                         ::testing::Values(JumpCase{"RightByTheInterval", 'r', 1, 15, 15, 16, 30},
                                           JumpCase{"RightStopsAtTheEnd", 'r', 80, 94, 15, 86, 100},
                                           JumpCase{"LeftByTheInterval", 'l', 16, 30, 15, 1, 15},
                                           JumpCase{"LeftStopsAtTheStart", 'l', 5, 19, 15, 1, 15},
                                           JumpCase{"WiderInterval", 'i', 10, 24, 20, 10, 29},
                                           JumpCase{"WiderIntervalAtTheEnd", 'i', 90, 100, 15, 86, 100}),
                         [](const auto& info) { return std::string(info.param.name); });
