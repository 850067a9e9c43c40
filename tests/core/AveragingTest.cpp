/*
 * Checks how several spectra become one: averaging covers the range they share, merging the range
 * they span together. The records mostly hold constants or straight lines, so the expected value
 * follows from x at each result point, whatever the grids, and interpolation adds no error. The
 * two operations treat difficult input differently. Averaging throws when there is no common
 * range, whereas merging bridges a gap and answers an unusable step with one prompt and an empty
 * result.
 */
#include "core/Arithmetic.h"
#include "core/Averaging.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ardeno;
using ardeno::test::axes;
using ardeno::test::ScopedPrompts;

namespace {
// A record on StartX + i * dX, i = 0 .. n-1, with y = f(x) in its own units.
SpekPtr sampled(int xachse, double startX, double dX, int n, const std::function<double(double)>& f)
{
    SpekPtr s = NewSpek();
    s->Text1 = "entry";
    s->xachse = xachse;
    s->yachse = yunit::Absorbance;
    s->StartX = startX;
    s->dX = dX;
    for (int i = 0; i < n; ++i)
        s->OrdinatenWerte.push_back(f(startX + i * dX));
    s->AnzahlWerte = n;
    return s;
}

std::vector<SpekPointer> pointers(std::initializer_list<const SpekPtr*> list)
{
    // The entries are raw pointers from get(), so the SpekPtr objects have to outlive the returned
    // list.
    std::vector<SpekPointer> r;
    for (const SpekPtr* p : list)
        r.push_back(p->get());
    return r;
}
} // namespace

TEST(RobustMean, ReplacesOutliersByTheMedian)
{
    struct Case {
        std::vector<double> values;
        double expected;
    };
    // An outlier is replaced by the median, not left out: in the second row 100 becomes 3, and (1
    // + 2 + 3 + 4 + 3) / 5 = 2.6, where leaving it out would give 2.5. In the third row all five
    // values stay, 27 / 5 = 5.4.
    const Case cases[] = {
        {{1, 1, 1, 1, 100}, 1},          // MAD 0: 100 is an outlier
        {{1, 2, 3, 4, 100}, 2.6},        // median 3, MAD 1: 100 further than 14.862
        {{1, 2, 3, 4, 17}, 5.4},         // 17 - 3 = 14 stays
        {{2, 4}, 3},
        {{7}, 7},
    };
    for (auto c : cases)
        EXPECT_NEAR(robustMean(c.values), c.expected, 1e-12);
}

TEST(AverageSpektren, MeanOfOneSpectrumIsACopy)
{
    const SpekPtr a = sampled(xunit::Nanometer, 400, 1, 301, [](double x) { return std::sin(x / 20); });
    // Gives the record one pixel value per point, to show that a list matching the values survives
    // the averaging.
    a->PixelWerte = a->OrdinatenWerte;
    SpekPtr result;
    AverageSpektren(result, pointers({&a}), averagekind::Mean, axes(1, 2));
    EXPECT_EQ(result->StartX, 400);
    EXPECT_EQ(result->dX, 1);
    ASSERT_EQ(result->OrdinatenWerte.size(), 301u);
    for (std::size_t i = 0; i < 301; ++i)
        EXPECT_NEAR(result->OrdinatenWerte[i], a->OrdinatenWerte[i], 1e-12);
    EXPECT_EQ(result->PixelWerte.size(), 301u);
    EXPECT_EQ(result->Text1, "entry");
}

TEST(AverageSpektren, CoversTheCommonRangeOnTheGridThatNarrowedItLast)
{
    const SpekPtr a = sampled(xunit::Nanometer, 400, 1, 301, [](double x) { return x / 100; });
    // B runs 500..800, so the records share 500..700. At 500 they read 5 and 10, and all three
    // kinds give 7.5: the median of two values is their mean, and neither is far enough out to be
    // replaced.
    const SpekPtr b = sampled(xunit::Nanometer, 500, 1, 301, [](double x) { return 2 * x / 100; });
    b->Text1 = "second";
    for (int kind : {averagekind::Mean, averagekind::Median, averagekind::RobustMean}) {
        SpekPtr result;
        AverageSpektren(result, pointers({&a, &b}), kind, axes(1, 2));
        EXPECT_EQ(result->StartX, 500) << kind;
        ASSERT_EQ(result->OrdinatenWerte.size(), 201u) << kind; // 500 .. 700
        for (std::size_t k = 0; k < 201; ++k)
            EXPECT_NEAR(result->OrdinatenWerte[k], 1.5 * (500.0 + static_cast<double>(k)) / 100, 1e-12) << kind;
        EXPECT_EQ(result->Text1, "entry");
    }
}

TEST(AverageSpektren, AveragesSpectraOnDifferentAndDescendingGrids)
{
    struct Case {
        const char* name;
        SpekPtr a, b, c;
        Achsdata achsen;
    };
    const auto f = [](double k) { return [k](double x) { return k * x / 1000; }; };
    // The common ranges are 400..700 nm and 3500..1500 1/cm. Steps and offsets differ, so entries
    // must be read at the result's x; reading them at the result's index would miss the expected
    // line.
    Case cases[] = {
        {"ascending, steps 1, 0.5 and 2", sampled(xunit::Nanometer, 400, 1, 301, f(1)),
         sampled(xunit::Nanometer, 380.25, 0.5, 700, f(2)), sampled(xunit::Nanometer, 390, 2, 170, f(3)), axes(1, 2)},
        {"descending wavenumbers", sampled(xunit::Wavenumber, 4000, -2, 1501, f(1)),
         sampled(xunit::Wavenumber, 3500, -1, 2001, f(2)), sampled(xunit::Wavenumber, 3900, -4, 700, f(3)), axes(2, 2)},
    };
    for (auto& c : cases) {
        for (int kind : {averagekind::Mean, averagekind::Median, averagekind::RobustMean}) {
            SpekPtr result;
            AverageSpektren(result, pointers({&c.a, &c.b, &c.c}), kind, c.achsen);
            ASSERT_GT(result->OrdinatenWerte.size(), 10u) << c.name;
            EXPECT_EQ(result->AnzahlWerte, static_cast<std::int32_t>(result->OrdinatenWerte.size()));
            // Every entry is read at the result's x: the average of x, 2x and 3x is 2x.
            for (std::size_t k = 0; k < result->OrdinatenWerte.size(); ++k) {
                const double x = result->xAt(k);
                EXPECT_NEAR(result->OrdinatenWerte[k], 2 * x / 1000, 1e-9) << c.name << " kind " << kind << " x " << x;
            }
        }
    }
}

TEST(AverageSpektren, MedianOfAnEvenNumberIsTheMeanOfTheMiddleTwo)
{
    const SpekPtr a = sampled(xunit::Nanometer, 400, 1, 11, [](double) { return 1.0; });
    const SpekPtr b = sampled(xunit::Nanometer, 400, 1, 11, [](double) { return 2.0; });
    const SpekPtr c = sampled(xunit::Nanometer, 400, 1, 11, [](double) { return 4.0; });
    const SpekPtr d = sampled(xunit::Nanometer, 400, 1, 11, [](double) { return 10.0; });
    SpekPtr result;
    // The middle two values, 2 and 4, give 3, while the plain mean would be 4.25.
    AverageSpektren(result, pointers({&a, &b, &c, &d}), averagekind::Median, axes(1, 2));
    for (double v : result->OrdinatenWerte)
        EXPECT_DOUBLE_EQ(v, 3.0);
}

TEST(AverageSpektren, RefusesSpectraWithoutACommonRange)
{
    const SpekPtr a = sampled(xunit::Nanometer, 400, 1, 101, [](double) { return 1.0; });
    const SpekPtr b = sampled(xunit::Nanometer, 600, 1, 101, [](double) { return 2.0; });
    SpekPtr result;
    EXPECT_THROW(AverageSpektren(result, pointers({&a, &b}), averagekind::Mean, axes(1, 2)), Error);
}

TEST(MergeSpektren, CrossFadesWhereTheSpectraOverlap)
{
    const SpekPtr a = sampled(xunit::Nanometer, 400, 1, 201, [](double) { return 1.0; }); // 400 .. 600
    const SpekPtr b = sampled(xunit::Nanometer, 550, 1, 251, [](double) { return 3.0; }); // 550 .. 800
    // Both list orders must give the same record, so the merge cannot rely on the first entry
    // being the leftmost.
    for (const auto& list : {pointers({&a, &b}), pointers({&b, &a})}) {
        SpekPtr result;
        MergeSpektren(result, list, axes(1, 2));
        EXPECT_EQ(result->StartX, 400);
        EXPECT_EQ(result->dX, 1);
        ASSERT_EQ(result->OrdinatenWerte.size(), 400u); // 400 .. 799
        for (std::size_t k = 0; k < 400; ++k) {
            const double x = 400.0 + static_cast<double>(k);
            // Within the overlap the weight moves linearly from A to B: at 575 each counts half,
            // which gives 2. The walk stops one step before B's last point, 800.
            const double expected = x < 550 ? 1.0 : x < 600 ? 1 + 2 * (x - 550) / 50 : 3.0;
            EXPECT_NEAR(result->OrdinatenWerte[k], expected, 1e-12) << x;
        }
    }
}

TEST(MergeSpektren, BridgesAGapWithAStraightLine)
{
    const SpekPtr a = sampled(xunit::Nanometer, 400, 1, 101, [](double) { return 2.0; }); // 400 .. 500
    const SpekPtr b = sampled(xunit::Nanometer, 600, 1, 101, [](double) { return 4.0; }); // 600 .. 700
    SpekPtr result;
    MergeSpektren(result, pointers({&a, &b}), axes(1, 2));
    // The line runs from A's last point, 2 at 500, to B's first, 4 at 600, so 599 holds 2 + 2 * 99
    // / 100 = 3.98.
    ASSERT_EQ(result->OrdinatenWerte.size(), 300u); // 400 .. 699
    EXPECT_DOUBLE_EQ(result->OrdinatenWerte[99], 2.0);
    EXPECT_DOUBLE_EQ(result->OrdinatenWerte[100], 2.0); // 500: the line's start
    EXPECT_DOUBLE_EQ(result->OrdinatenWerte[150], 3.0); // 550: half way
    EXPECT_DOUBLE_EQ(result->OrdinatenWerte[199], 3.98);
    EXPECT_DOUBLE_EQ(result->OrdinatenWerte[200], 4.0);
}

TEST(MergeSpektren, WalksDescendingAxesDownwardsOnTheFinestStep)
{
    // 4000 .. 3000 1/cm in steps of -2 and 3200 .. 2000 in steps of -1: the finest step by
    // magnitude is -1; the walk starts at 4000 and fades from 3200 down to the common range's
    // end, 3000 snapped to the finer grid and moved one point inwards: 3001.
    const SpekPtr a = sampled(xunit::Wavenumber, 4000, -2, 501, [](double) { return 1.0; });
    const SpekPtr b = sampled(xunit::Wavenumber, 3200, -1, 1201, [](double) { return 3.0; });
    SpekPtr result;
    MergeSpektren(result, pointers({&a, &b}), axes(2, 2));
    EXPECT_EQ(result->StartX, 4000);
    EXPECT_EQ(result->dX, -1);
    ASSERT_EQ(result->OrdinatenWerte.size(), 2000u); // 4000 .. 2001
    for (std::size_t k = 0; k < 2000; ++k) {
        const double x = 4000.0 - static_cast<double>(k);
        // The fade is 3200 - 3001 = 199 wide: at 3100 the value is 1 + 2 * 100 / 199, about 2.005,
        // and at 3001 it has reached 3.
        const double expected = x > 3200 ? 1.0 : x > 3001 ? 1 + 2 * (3200 - x) / 199 : 3.0;
        EXPECT_NEAR(result->OrdinatenWerte[k], expected, 1e-12) << x;
    }
}

TEST(MergeSpektren, SpectraThatTouchAtOnePointAreJoinedWithoutAFade)
{
    const SpekPtr a = sampled(xunit::Nanometer, 400, 1, 101, [](double) { return 1.0; }); // 400 .. 500
    const SpekPtr b = sampled(xunit::Nanometer, 500, 1, 101, [](double) { return 3.0; }); // 500 .. 600
    SpekPtr result;
    MergeSpektren(result, pointers({&a, &b}), axes(1, 2));
    ASSERT_EQ(result->OrdinatenWerte.size(), 200u);
    // The common range is the single x 500, a fade of width 0, and dividing by that width would
    // give a value that is not finite. Instead 499 still belongs to A and 500 already to B.
    for (double v : result->OrdinatenWerte)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(result->OrdinatenWerte[99], 1.0);
    EXPECT_EQ(result->OrdinatenWerte[100], 3.0);
}

TEST(MergeSpektren, RefusesStepsThatNeverGetThere)
{
    struct Case {
        const char* name;
        double startX;
        double dX;
        std::string_view message;
    };
    // The finest step governs the whole walk. At 1e-9 the stretch from 400 to 500 alone would need
    // 1e11 points. In the last row the finest step is A's 1, not the entry's own 1e7.
    const Case cases[] = {
        {"no step", 500, 0, averagetext::MergeNoStep},
        {"a step far too fine for the range", 500, 1e-9, averagetext::MergeTooManyPoints},
        // Ends at 0, but starts so far off that bridging the gap to its start would take 1e9
        // points.
        {"an entry running back from far away", 1e9, -1e7, averagetext::MergeTooManyPoints},
    };
    for (const auto& c : cases) {
        // Created for each row, so that shown holds only this row's messages, of which exactly one
        // is expected.
        ScopedPrompts prompts;
        const SpekPtr a = sampled(xunit::Nanometer, 400, 1, 101, [](double) { return 1.0; });
        const SpekPtr b = sampled(xunit::Nanometer, c.startX, c.dX, 101, [](double) { return 3.0; });
        SpekPtr result;
        MergeSpektren(result, pointers({&a, &b}), axes(1, 2));
        EXPECT_TRUE(result->OrdinatenWerte.empty()) << c.name;
        EXPECT_EQ(result->AnzahlWerte, 0) << c.name;
        EXPECT_EQ(prompts->shown, std::vector<std::string>{std::string(c.message)}) << c.name;
    }
}
