/*
 * Checks the spectrum corrections on small records whose results can be worked out by hand. Some
 * functions build a new record from a source and hand it back through their first argument, while
 * the normalizations and the mean subtraction change the record they are given. Input that cannot
 * be corrected leaves an empty result or unchanged values, and in several cases a message, which
 * ScopedPrompts collects for comparison. The legend settings are global, so tests that depend on
 * them set them first.
 */
#include "core/Corrections.h"
#include "core/Options.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ardeno;
using ardeno::test::axes;
using ardeno::test::record;
using ardeno::test::ScopedPrompts;

namespace {
// A transmittance or reflectance record holding the given fractions in stored form.
SpekPtr fractions(int yachse, std::vector<double> r)
{
    // Stored values are -log10 of the fraction, whatever y unit the record is labelled with: 0.1
    // becomes 1 and 0.01 becomes 2.
    for (double& v : r)
        v = -std::log10(v);
    return record(xunit::Nanometer, yachse, 400, 1, r);
}

// Returns n values a, a + b, a + 2b and so on. With a = 0 and b = 1 each value equals its index,
// which shows where a cut began.
std::vector<double> ramp(int n, double a, double b)
{
    std::vector<double> y;
    for (int i = 0; i < n; ++i)
        y.push_back(a + b * i);
    return y;
}
} // namespace

TEST(SNVSpek, CentresAndScalesOnAbsorbance)
{
    const SpekPtr source = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 2, 4, 8, 3});
    source->PixelWerte = {9, 8, 7, 6, 5};
    SpekPtr result;
    SNVSpek(result, *source, axes(1, 1)); // shown as transmittance: computed on absorbance all the same
    // The mean is 3.6 and the squared deviations add up to 29.2, so the deviation with n - 1 is
    // sqrt(29.2 / 4) = 2.7019. The first point gives (1 - 3.6) / 2.7019 = -0.9623.
    const double expected[] = {-0.9623031732568869, -0.5921865681580842, 0.14804664203952103, 1.6285130624347317,
                               -0.22206996305928162}; // numpy: (y - mean) / std(ddof=1)
    ASSERT_EQ(result->OrdinatenWerte.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(result->OrdinatenWerte[static_cast<std::size_t>(i)], expected[i], 1e-14);
    EXPECT_EQ(result->AnzahlWerte, 5);
    EXPECT_EQ(result->Text1, "sample - SNV corrected");
    EXPECT_FALSE(result->Datum.empty());
    // Pixel values are carried over as they are; the scaling applies to the ordinates.
    EXPECT_EQ(result->PixelWerte, source->PixelWerte);
}

TEST(SNVSpek, RefusesAConstantSpectrum)
{
    ScopedPrompts prompts;
    const SpekPtr source = record(xunit::Nanometer, yunit::Absorbance, 400, 1, std::vector<double>(20, 0.7));
    SpekPtr result;
    SNVSpek(result, *source, axes(1, 2));
    // A refusal still hands back a record, so callers have to look for missing values and not for
    // a null pointer. A constant spectrum has a standard deviation of 0, and the scaling would
    // divide by it.
    EXPECT_TRUE(result->OrdinatenWerte.empty());
    EXPECT_EQ(result->AnzahlWerte, 0);
    EXPECT_EQ(prompts->shown, std::vector<std::string>{std::string(correctiontext::SnvConstant)});
}

TEST(MSCSpek, FitsTheSourceToTheReference)
{
    // This setting is shared by the whole program, and the legend text checked below depends on
    // it.
    correctionSettings().MscKeepLegend = false;
    const SpekPtr reference = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0.1, 0.5, 0.3, 0.9, 0.7, 0.2});
    SpekPtr result;
    // Fitted against itself the line has offset 0 and slope 1, so the values come back unchanged.
    MSCSpek(result, *reference, *reference, axes(1, 2));
    ASSERT_EQ(result->OrdinatenWerte.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(result->OrdinatenWerte[i], reference->OrdinatenWerte[i], 1e-12) << "against itself";
    EXPECT_EQ(result->Text1, "sample - MCS corrected");

    // source = 0.5 + 2 * reference: the correction gives the reference back.
    std::vector<double> y;
    for (double r : reference->OrdinatenWerte)
        y.push_back(0.5 + 2 * r);
    const SpekPtr source = record(xunit::Nanometer, yunit::Absorbance, 400, 1, y);
    // The fit finds offset 0.5 and slope 2, and each value becomes (y - 0.5) / 2. For the first
    // point that is (0.7 - 0.5) / 2 = 0.1. The record from the first call is replaced through the
    // same pointer.
    MSCSpek(result, *source, *reference, axes(1, 2));
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(result->OrdinatenWerte[i], reference->OrdinatenWerte[i], 1e-12);
}

TEST(MSCSpek, ReadsAReferenceOnAnotherGridAtTheSourcesX)
{
    // Reference 0.01 * x on 390 .. 420 nm in steps of 0.5; source 1 + 3 * 0.01 * x on 400 ..
    // 430 nm in steps of 1, so the source runs 10 points past the reference's end. Paired by
    // index the fit would fail; read at x it finds a = 1, b = 3 on the 21 shared points and
    // corrects every point of the source, also those past the reference.
    const SpekPtr reference = record(xunit::Nanometer, yunit::Absorbance, 390, 0.5, ramp(61, 3.9, 0.005));
    const SpekPtr source = record(xunit::Nanometer, yunit::Absorbance, 400, 1, ramp(31, 1 + 12.0, 0.03));
    SpekPtr result;
    MSCSpek(result, *source, *reference, axes(1, 2));
    ASSERT_EQ(result->OrdinatenWerte.size(), 31u);
    // Offset and slope are taken out, which leaves 0.01 * x at the source's own positions: 4.00 at
    // 400 nm and 4.30 at 430 nm, although the reference ends at 420 nm.
    for (std::size_t i = 0; i < 31; ++i)
        EXPECT_NEAR(result->OrdinatenWerte[i], 0.01 * (400 + static_cast<double>(i)), 1e-9) << i;
}

// Each case takes away one thing the fit needs. A constant source gives slope 0, by which the
// correction would divide; a constant reference has no spread to fit a slope to; and a reference
// on 800 to 803 nm shares no x with a source on 400 to 405 nm.
TEST(MSCSpek, RefusesWhatItCannotFit)
{
    struct Case {
        const char* name;
        std::vector<double> source, reference;
        double referenceStart;
        std::string_view message;
    };
    const Case cases[] = {
        {"constant source", std::vector<double>(6, 0.4), {0.1, 0.5, 0.3, 0.9, 0.7, 0.2}, 400,
         correctiontext::MscZeroSlope},
        {"constant reference", {0.1, 0.5, 0.3, 0.9, 0.7, 0.2}, std::vector<double>(6, 0.4), 400,
         correctiontext::MscConstantReference},
        {"reference elsewhere", {0.1, 0.5, 0.3, 0.9, 0.7, 0.2}, {0.1, 0.5, 0.3, 0.9}, 800, correctiontext::MscNoOverlap},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the list of shown messages holds that case's message alone.
        ScopedPrompts prompts;
        const SpekPtr source = record(xunit::Nanometer, yunit::Absorbance, 400, 1, c.source);
        const SpekPtr reference = record(xunit::Nanometer, yunit::Absorbance, c.referenceStart, 1, c.reference);
        SpekPtr result;
        MSCSpek(result, *source, *reference, axes(1, 2));
        EXPECT_TRUE(result->OrdinatenWerte.empty()) << c.name;
        EXPECT_EQ(result->AnzahlWerte, 0) << c.name;
        EXPECT_EQ(prompts->shown, std::vector<std::string>{std::string(c.message)}) << c.name;
        for (double v : result->OrdinatenWerte)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(ReflectanceTransforms, ReadReflectanceAsAFraction)
{
    // The percent cases give r as a fraction as well, since the stored form is the same for both
    // units. They check that a percent label does not bring in a factor of 100.
    struct Case {
        const char* name;
        bool kubelkaMunk;
        int yachse;
        double r;
        double expected;
        int newYAxis;
    };
    // Kubelka-Munk is (1 - R)^2 / (2R): for R = 0.5 that is 0.25 / 1 = 0.25. log(1/R) of 0.1 is
    // log10(10) = 1.
    const Case cases[] = {
        {"Kubelka-Munk of R = 0.5", true, yunit::Reflectance, 0.5, 0.25, yunit::KubelkaMunk},
        {"Kubelka-Munk of 50 %R", true, yunit::ReflectancePercent, 0.5, 0.25, yunit::KubelkaMunk},
        {"log(1/R) of R = 0.1", false, yunit::Reflectance, 0.1, 1.0, yunit::Log1R},
        {"log(1/R) of 10 %R", false, yunit::ReflectancePercent, 0.1, 1.0, yunit::Log1R},
    };
    for (const auto& c : cases) {
        const SpekPtr source = fractions(c.yachse, std::vector<double>(5, c.r));
        SpekPtr result;
        if (c.kubelkaMunk)
            KubelkaMunkSpek(result, *source, axes(1, 12));
        else
            Log1RSpek(result, *source, axes(1, 12));
        ASSERT_EQ(result->OrdinatenWerte.size(), 5u) << c.name;
        for (double v : result->OrdinatenWerte)
            EXPECT_NEAR(v, c.expected, 1e-12) << c.name;
        // The transform changes the meaning of the ordinate, so the y unit of the record has to
        // change with it.
        EXPECT_EQ(result->yachse, c.newYAxis) << c.name;
        EXPECT_EQ(result->Text1, c.kubelkaMunk ? "sample - Kubelka-Munk transformed" : "sample - log(1/R) transformed");
    }
    // No reflectance: the smallest fraction the stored form holds.
    EXPECT_NEAR(log1R(0), 10, 1e-12);
    // Fractions of zero or below are raised to 1e-10, which gives 10 for log(1/R) and about 5e9
    // here. A tolerance of 1 is small beside that.
    EXPECT_NEAR(kubelkaMunk(-1), (1 - 1e-10) * (1 - 1e-10) / 2e-10, 1);
}

TEST(NormalizeToMax, DividesTheWholeSpectrumByTheRangesMaximum)
{
    SpekPtr s = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {8, 1, 2, 4, 3, 6});
    EXPECT_TRUE(NormalizeToMax(*s, axes(1, 2), 401, 404)); // points 1..4, maximum 4
    // The points outside the range are divided as well: 8 / 4 = 2 at the front and 6 / 4 = 1.5 at
    // the end.
    EXPECT_EQ(s->OrdinatenWerte, (std::vector<double>{2, 0.25, 0.5, 1, 0.75, 1.5}));

    SpekPtr negative = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {5, -1, -4, -2, 0, 3});
    EXPECT_TRUE(NormalizeToMax(*negative, axes(1, 2), 404, 401)); // bounds in either order
    // The divisor is the largest magnitude in the range, here 4 from the value -4. The signs are
    // kept, so -4 becomes -1; the signed maximum of this range would be 0.
    EXPECT_EQ(negative->OrdinatenWerte, (std::vector<double>{1.25, -0.25, -1, -0.5, 0, 0.75}));

    SpekPtr same = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 2, 3});
    // On a grid with step 1 this range holds no more than the point at 401; it is refused and the
    // values stay.
    EXPECT_FALSE(NormalizeToMax(*same, axes(1, 2), 401, 401.2));
    EXPECT_EQ(same->OrdinatenWerte, (std::vector<double>{1, 2, 3}));
}

TEST(NormalizeToMax, LeavesARangeOfZerosAloneAndSaysSo)
{
    ScopedPrompts prompts;
    SpekPtr s = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {5, 0, 0, 0, 7});
    // The 5 and the 7 lie outside the range and do not help: its maximum is 0, and nothing may be
    // divided by it.
    EXPECT_FALSE(NormalizeToMax(*s, axes(1, 2), 401, 403));
    EXPECT_EQ(s->OrdinatenWerte, (std::vector<double>{5, 0, 0, 0, 7}));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{std::string(correctiontext::NormalizeAllZero)});

    SpekPtr unconverted = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 2, 4});
    // A record of this type is refused although its values alone could be normalized.
    unconverted->Typ = typ::Unconverted;
    EXPECT_FALSE(NormalizeToMax(*unconverted, axes(1, 2), 400, 402));
    EXPECT_EQ(unconverted->OrdinatenWerte, (std::vector<double>{1, 2, 4}));
}

TEST(SubtractRangeMean, ShiftsTheStoredValues)
{
    // Transmittance 0.1, 0.01, 0.001 is stored as 1, 2, 3: the mean of points 0..1 is 1.5.
    SpekPtr s = fractions(yunit::Transmittance, {0.1, 0.01, 0.001});
    // The mean is taken of the stored values and not of the fractions, whose mean 0.055 would be
    // stored as about 1.26. The shift reaches the third point too, outside the range: 3 - 1.5 =
    // 1.5.
    SubtractRangeMean(*s, axes(1, 1), 400, 401);
    ASSERT_EQ(s->OrdinatenWerte.size(), 3u);
    EXPECT_NEAR(s->OrdinatenWerte[0], -0.5, 1e-12);
    EXPECT_NEAR(s->OrdinatenWerte[2], 1.5, 1e-12);
    SpekPtr empty = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {});
    SubtractRangeMean(*empty, axes(1, 2), 400, 401);
    EXPECT_TRUE(empty->OrdinatenWerte.empty());
}

TEST(CutSpek, CopiesTheStoredValuesOfTheRange)
{
    struct Case {
        const char* name;
        SpekPtr source;
        Achsdata achsen;
        double from, to;
        std::size_t count;
        double startX;
        double firstValue;
    };
    // The bounds may come in either order and in the unit of the axes. In the third case 500 nm is
    // 20000 cm-1, which is index (25000 - 20000) / 100 = 50; 1000 nm is 10000 cm-1, beyond the
    // record's end at 15000, so the cut stops at the last point, index 100, and holds 51 points.
    Case cases[] = {
        {"nm record", record(xunit::Nanometer, yunit::Absorbance, 400, 1, ramp(301, 0, 1)), axes(1, 2), 550, 450, 101,
         450, 50},
        {"descending wavenumber record", record(xunit::Wavenumber, yunit::Absorbance, 4000, -2, ramp(1501, 0, 1)),
         axes(2, 2), 1000, 2000, 501, 2000, 1000},
        {"wavenumber record cut in nm", record(xunit::Wavenumber, yunit::Absorbance, 25000, -100, ramp(101, 0, 1)),
         axes(1, 2), 500, 1000, 51, 20000, 50},
    };
    options().Process_Cutoff_KeepLegend = false;
    for (auto& c : cases) {
        // Pixel values are 1000 plus the index, so after the cut they show whether both arrays
        // were cut at the same place.
        c.source->PixelWerte = ramp(static_cast<int>(c.source->OrdinatenWerte.size()), 1000, 1);
        SpekPtr result;
        CutSpek(result, *c.source, c.achsen, c.from, c.to);
        ASSERT_EQ(result->OrdinatenWerte.size(), c.count) << c.name;
        EXPECT_EQ(result->AnzahlWerte, static_cast<std::int32_t>(c.count)) << c.name;
        EXPECT_DOUBLE_EQ(result->StartX, c.startX) << c.name;
        // The step keeps its sign: a descending record stays descending, and StartX is then the
        // larger bound.
        EXPECT_EQ(result->dX, c.source->dX) << c.name;
        EXPECT_EQ(result->OrdinatenWerte.front(), c.firstValue) << c.name;
        EXPECT_EQ(result->Text1, "Part of: sample") << c.name;
        ASSERT_EQ(result->PixelWerte.size(), c.count) << c.name << ": cut with the values";
        EXPECT_EQ(result->PixelWerte.front(), 1000 + c.firstValue) << c.name;
    }
    options().Process_Cutoff_KeepLegend = true;
    SpekPtr kept;
    CutSpek(kept, *cases[0].source, axes(1, 2), 450, 550);
    // Put back before the check, so the global option does not stay switched on for later tests.
    options().Process_Cutoff_KeepLegend = false;
    EXPECT_EQ(kept->Text1, "sample");
}

TEST(NormalizeToArea, DividesByTheAreaOfTheRange)
{
    // 2 on 400 .. 600 nm: 100 rectangles of width 1 from 400 to 499 give 200.
    SpekPtr s = record(xunit::Nanometer, yunit::Absorbance, 400, 1, std::vector<double>(201, 2.0));
    // The point at the upper bound does not add a rectangle; with it the area would be 202. Each
    // value becomes 2 / 200 = 0.01.
    EXPECT_TRUE(NormalizeToArea(*s, axes(1, 2), 400, 500));
    for (double v : s->OrdinatenWerte)
        EXPECT_NEAR(v, 0.01, 1e-15);

    ScopedPrompts prompts;
    std::vector<double> y(201, 3.0);
    // Zeros on 450 to 549 nm enclose the range 460 to 520 nm, so its area is 0 while the rest of
    // the spectrum is not.
    std::fill(y.begin() + 50, y.begin() + 150, 0.0);
    SpekPtr zeros = record(xunit::Nanometer, yunit::Absorbance, 400, 1, y);
    EXPECT_FALSE(NormalizeToArea(*zeros, axes(1, 2), 460, 520));
    EXPECT_EQ(zeros->OrdinatenWerte, y);
    EXPECT_EQ(prompts->shown, std::vector<std::string>{std::string(correctiontext::NormalizeZeroArea)});

    SpekPtr empty = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {});
    EXPECT_FALSE(NormalizeToArea(*empty, axes(1, 2), 400, 500));
}
