/*
 * Drives CalibrateXAxis, RamanShiftSpek and ResampleSpek with small synthetic spectra and compares
 * the resulting grid, values, axis units and text lines with numbers worked out independently,
 * several of them by numpy. The helpers build the input records, and the tests then read the
 * result from the spectrum changed in place or from the pointer passed in. Two pieces of shared
 * state matter: the global options, which OptionsGuard puts back, and the messages shown, which
 * ScopedPrompts collects. Refusals are therefore checked by message text as well as by the state
 * of the spectrum.
 */
#include "core/AxisTransforms.h"
#include "core/Options.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace ardeno;
using ardeno::test::axes;
using ardeno::test::record;
using ardeno::test::ScopedPrompts;

namespace {
// 1 + 0.5 sin(x / 37) on 250 .. 950 nm in steps of 0.5 nm.
SpekPtr sineRecord()
{
    // 1400 steps need 1401 points. Whole nanometres fall on even indices, so a 1 or 5 nm grid hits
    // stored samples, while a 0.25 nm grid has to interpolate between them.
    std::vector<double> y;
    for (int i = 0; i < 1401; ++i)
        y.push_back(1 + 0.5 * std::sin((250 + 0.5 * i) / 37));
    return record(xunit::Nanometer, yunit::Absorbance, 250, 0.5, y);
}

// Pixel record 0 .. 99 with y = p^2 + 3 counts.
SpekPtr pixelRecord()
{
    std::vector<double> y;
    for (int p = 0; p < 100; ++p)
        y.push_back(p * p + 3.0);
    return record(xunit::Pixel, yunit::Counts, 0, 1, y);
}

// Counts on 780 .. 1000 nm: a band at 850 nm on a level of 100.
SpekPtr ramanSource()
{
    // Index i lies at 780 + i nm, so the top of the band is 150 at index 70. At 1000 nm the
    // exponential has vanished and the level is 100, which the Raman tests expect at index 0.
    std::vector<double> y;
    for (int i = 0; i <= 220; ++i)
        y.push_back(100 + 50 * std::exp(-std::pow((780 + i - 850) / 10.0, 2)));
    return record(xunit::Nanometer, yunit::Counts, 780, 1, y);
}

// Copies the global options when constructed and writes them back on destruction, also when an
// ASSERT leaves the test early. Declare it before the first change to an option, or the changed
// value is what gets restored.
struct OptionsGuard {
    ProgramOptions saved = options();
    ~OptionsGuard() { options() = saved; }
};
} // namespace

TEST(CalibrateXAxis, TwoCoefficientsSetTheGridAndKeepTheValues)
{
    // With two coefficients the axis is already linear, 400 + 0.5 p, so the values must come
    // through exactly, without interpolation.
    std::vector<double> y(1024);
    std::iota(y.begin(), y.end(), 5.0);
    SpekPtr s = record(xunit::Pixel, yunit::Counts, 0, 1, y);
    s->PixelWerte = {1, 2}; // left from an earlier calibration: replaced, not extended
    const double c[] = {400, 0.5};
    CalibrateXAxis(*s, c, -1, axes(8, 2));
    EXPECT_EQ(s->StartX, 400);
    EXPECT_EQ(s->dX, 0.5);
    EXPECT_EQ(s->OrdinatenWerte, y);
    EXPECT_EQ(s->xtransformtype, xtransform::PixelToWavelength);
    EXPECT_EQ(s->xachse, xunit::Nanometer);
    EXPECT_EQ(s->PixelWerte, y);
}

TEST(CalibrateXAxis, AFallingQuadraticGivesARisingWavelengthAxisInReverseOrder)
{
    OptionsGuard guard;
    options().Process_Calibrate_Jacobian = false;
    SpekPtr s = pixelRecord();
    // 900 - 2p - 0.005p² falls from 900 at pixel 0 to 652.995 at pixel 99. The rising grid starts
    // at that lower end with step (900 - 652.995) / 99 = 2.495.
    const double c[] = {900, -2, -0.005};
    CalibrateXAxis(*s, c, 1, axes(8, 2));
    ASSERT_EQ(s->OrdinatenWerte.size(), 100u);
    EXPECT_NEAR(s->StartX, 652.995, 1e-9);
    EXPECT_NEAR(s->dX, 2.495, 1e-12);
    // numpy.interp of the reversed pairs on the new grid
    EXPECT_NEAR(s->OrdinatenWerte[0], 9804.0, 1e-9);
    // Grid point 50 is 777.745 nm, between pixel 54 (777.42 nm, 2919 counts) and pixel 53 (779.955
    // nm, 2812 counts). Linear interpolation gives 2919 - 0.1282 * 107, about 2905.28.
    EXPECT_NEAR(s->OrdinatenWerte[50], 2905.28205128205, 1e-8);
    EXPECT_NEAR(s->OrdinatenWerte[99], 3.0, 1e-9);
    // PixelWerte keeps the counts in pixel order, not in the reversed order of the new axis: pixel
    // 1 holds 1 + 3 = 4.
    EXPECT_EQ(s->PixelWerte.size(), 100u);
    EXPECT_EQ(s->PixelWerte[1], 4.0);
}

TEST(CalibrateXAxis, JacobianKeepsTheTotalIntensity)
{
    OptionsGuard guard;
    options().Process_Calibrate_Jacobian = true;
    SpekPtr s = pixelRecord();
    const double c[] = {900, -2, -0.005};
    CalibrateXAxis(*s, c, 1, axes(8, 2));
    // y / |slope| resampled, times sum(y) / sum(y / |slope|) (numpy)
    EXPECT_NEAR(s->OrdinatenWerte[0], 8956.264234603768, 1e-8);
    EXPECT_NEAR(s->OrdinatenWerte[50], 3125.8081852500377, 1e-8);
    for (double v : s->OrdinatenWerte)
        EXPECT_GE(v, 0);

    // The same calibration on absorbance: the option stays on, but one message is shown and the
    // result equals the plain interpolation of the previous test.
    ScopedPrompts prompts;
    SpekPtr a = pixelRecord();
    a->yachse = yunit::Absorbance;
    CalibrateXAxis(*a, c, 1, axes(8, 2));
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run when
    // nothing was shown.
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], transformtext::JacobianNotApplicable);
    EXPECT_NEAR(a->OrdinatenWerte[50], 2905.28205128205, 1e-8) << "plain values";
}

TEST(CalibrateXAxis, RefusesWhatItCannotCalibrate)
{
    struct Case {
        const char* name;
        std::vector<double> c;
        int points;
        std::string_view message;
    };
    // The slope must not reach zero anywhere on the pixels. 1 - 0.02p vanishes at pixel 50, inside
    // 0 .. 99, and 3p² vanishes at pixel 0, so a zero right at the edge is refused too.
    const Case cases[] = {
        {"one coefficient", {400}, 100, transformtext::NoCoefficients},
        {"three points", {400, 1}, 3, transformtext::NoValues},
        {"turning point inside the spectrum", {400, 1, -0.01}, 100, transformtext::NotMonotonic},
        {"zero slope", {400, 0}, 100, transformtext::NotMonotonic},
        {"flat cubic at the first pixel", {400, 0, 0, 1}, 100, transformtext::NotMonotonic},
    };
    for (const auto& c : cases) {
        ScopedPrompts prompts;
        SpekPtr s = pixelRecord();
        s->OrdinatenWerte.resize(static_cast<std::size_t>(c.points));
        // Copied after the resize, so the comparison below is with exactly what CalibrateXAxis
        // received. A refusal must leave the start, the transform type and the values as they
        // were.
        const SpekPtr before = CopySpek(*s, true);
        CalibrateXAxis(*s, c.c, 1, axes(8, 2));
        ASSERT_EQ(prompts->shown.size(), 1u) << c.name;
        EXPECT_EQ(prompts->shown[0], c.message) << c.name;
        EXPECT_EQ(s->StartX, before->StartX) << c.name;
        EXPECT_EQ(s->xtransformtype, before->xtransformtype) << c.name;
        EXPECT_EQ(s->OrdinatenWerte, before->OrdinatenWerte) << c.name;
    }
}

TEST(CalibrateXAxis, WavelengthToRamanKeepsTheWavelengthGrid)
{
    SpekPtr s = ramanSource();
    const double c[] = {0, 1, 0}; // identity in nm, then called Raman shift
    CalibrateXAxis(*s, c, 5, axes(1, 2));
    EXPECT_EQ(s->xtransformtype, xtransform::WavelengthToRaman);
    EXPECT_EQ(s->xachse, xunit::RamanShift);
    EXPECT_EQ(s->Methode, method::Raman);
    // The wavelength grid and its 221 values are kept beside the Raman axis, because StartX and dX
    // now describe shifts.
    EXPECT_EQ(s->Wl_StartX, 780);
    EXPECT_EQ(s->Wl_dX, 1);
    EXPECT_EQ(s->WlWerte.size(), 221u);
    EXPECT_LT(s->dX, 0) << "Raman-shift axes run downwards";
}

TEST(RamanShiftSpek, KeepsShiftsAboveTheStartOnADescendingGrid)
{
    OptionsGuard guard;
    options().Process_Raman_KeepLegend = false;
    options().Process_Raman_Jacobian = false;
    const SpekPtr source = ramanSource();
    SpekPtr result;
    // The shift is 1e7 / 785 - 1e7 / nm. A shift of 150 is reached at about 794.35 nm, so 795 nm
    // is the first point kept, and 795 .. 1000 gives 206 points.
    RamanShiftSpek(result, *source, 150, 785, false, axes(1, 2));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->OrdinatenWerte.size(), 206u); // 795 .. 1000 nm
    EXPECT_EQ(result->AnzahlWerte, 206);
    // The grid starts at the largest shift, 1e7 / 785 - 1e7 / 1000 = 2738.85, and falls to 160.24
    // at 795 nm in 205 equal steps of -12.58.
    EXPECT_NEAR(result->StartX, 2738.853503184713, 1e-9);
    EXPECT_NEAR(result->dX, -12.578616352201257, 1e-9);
    // Index 140 is a shift of about 977.85, which is 850.27 nm, just beside the top of the band.
    EXPECT_NEAR(result->OrdinatenWerte[140], 149.86686176919093, 1e-9);
    EXPECT_NEAR(result->OrdinatenWerte[0], 100.0, 1e-9);
    EXPECT_EQ(result->xachse, xunit::RamanShift);
    EXPECT_EQ(result->Methode, method::Raman);
    EXPECT_EQ(result->Wellenlaenge, 785);
    EXPECT_EQ(result->xtransformtype, xtransform::WavelengthToRaman);
    // WlWerte holds the whole source, including the points from 780 to 794 nm that the Raman range
    // leaves out.
    EXPECT_EQ(result->WlWerte, source->OrdinatenWerte);
    EXPECT_EQ(result->Wl_StartX, 780);
    EXPECT_EQ(result->Text1, "sample - x axis transformed to Raman shift");
    // The comment line holds 50 characters.
    EXPECT_EQ(result->Text3, std::string("Raman Shift calculated from wavelength spectrum, laser wl = 785.000").substr(0, 50));
}

TEST(RamanShiftSpek, JacobianWeighsBySquaredWavelengthAndKeepsTheTotal)
{
    OptionsGuard guard;
    options().Process_Raman_Jacobian = true;
    const SpekPtr source = ramanSource();
    SpekPtr result;
    RamanShiftSpek(result, *source, 150, 785, false, axes(1, 2));
    // Weighing by squared wavelength and then rescaling to the old total lowers the band near 850
    // nm from 149.87 to 134.51 and raises the 1000 nm end from 100 to 124.15.
    EXPECT_NEAR(result->OrdinatenWerte[140], 134.51300293613772, 1e-9);
    EXPECT_NEAR(result->OrdinatenWerte[0], 124.15034512069394, 1e-9);
    // This relies on earlier tests having restored the option: it is not set here, and a leftover
    // false would add the suffix to the text.
    EXPECT_EQ(result->Text1, "sample") << "Process_Raman_KeepLegend starts true";
}

TEST(RamanShiftSpek, FullRangeKeepsEveryPoint)
{
    const SpekPtr source = ramanSource();
    SpekPtr result;
    ScopedPrompts prompts;
    RamanShiftSpek(result, *source, 150, 785, true, axes(2, 2)); // shown in wavenumbers: computed in nm
    EXPECT_EQ(result->OrdinatenWerte.size(), 221u) << "anti-Stokes points below the laser too";
    EXPECT_TRUE(prompts->shown.empty());
}

TEST(RamanShiftSpek, ALaserAtOrBelowZeroIsOutOfRangeAndAFirstPointAtZeroKeepsFullRangeWhole)
{
    ScopedPrompts prompts;
    SpekPtr result;
    const SpekPtr source = record(xunit::Nanometer, yunit::Counts, 700, 1, std::vector<double>(91, 5.0));
    for (const double laser : {0.0, -785.0}) {
        RamanShiftSpek(result, *source, 150, laser, false, axes(1, 2));
        // A refused laser still yields a spectrum object, just one without values, so the pointer
        // can be dereferenced although it started out null.
        EXPECT_TRUE(result->OrdinatenWerte.empty()) << laser;
    }
    EXPECT_EQ(prompts->shown, std::vector<std::string>(2, std::string(transformtext::LaserOutOfRange)));

    // The first point's shift is minus infinity: every point above 0 nm is kept.
    prompts->shown.clear();
    // The points are 0 .. 10 nm. The one at 0 has no finite shift and drops out, which leaves 10
    // of 11 even with the full range asked for.
    const SpekPtr fromZero = record(xunit::Nanometer, yunit::Counts, 0, 1, std::vector<double>(11, 5.0));
    RamanShiftSpek(result, *fromZero, 150, 5, true, axes(1, 2));
    EXPECT_EQ(result->OrdinatenWerte.size(), 10u);
    EXPECT_TRUE(prompts->shown.empty());
}

TEST(RamanShiftSpek, ReportsWhatItCannotTransform)
{
    ScopedPrompts prompts;
    SpekPtr result;
    const SpekPtr shortOfLaser = record(xunit::Nanometer, yunit::Counts, 700, 1, std::vector<double>(91, 5.0));
    RamanShiftSpek(result, *shortOfLaser, 150, 800, false, axes(1, 2)); // ends at 790 nm
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->OrdinatenWerte.empty());
    EXPECT_EQ(result->AnzahlWerte, 0);
    // The last point, 790 nm, has a shift of only about 80.6, so the laser is inside the spectrum
    // but nothing reaches 150. That is a different message from the laser lying past the end.
    RamanShiftSpek(result, *shortOfLaser, 150, 785, false, axes(1, 2)); // 786 .. 790: shifts below 150
    EXPECT_TRUE(result->OrdinatenWerte.empty());
    EXPECT_EQ(result->AnzahlWerte, 0);
    // The list is not cleared between the two calls, so this also fixes the order of the messages
    // and that each call showed exactly one.
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{std::string(transformtext::LaserOutOfRange),
                                                        std::string(transformtext::NothingAboveRamanStart)}));

    SpekPtr untouched;
    // An axis beginning at -1 nm is turned down differently from the cases above: the result
    // pointer stays null instead of receiving an empty spectrum.
    const SpekPtr noAxis = record(xunit::Nanometer, yunit::Counts, -1, 1, {1, 2, 3, 4});
    RamanShiftSpek(untouched, *noAxis, 150, 785, false, axes(1, 2));
    EXPECT_FALSE(untouched);
}

TEST(ResampleSpek, PutsTheSpectrumOnTheGridAskedFor)
{
    OptionsGuard guard;
    options().Process_Resample_KeepLegend = false;
    const SpekPtr source = sineRecord();
    struct Case {
        const char* name;
        int newX;
        double start, end, step;
        std::size_t count;
        double startX, dX;
        std::vector<std::pair<std::size_t, double>> values; // numpy.interp
    };
    // The count is |end - start| / |step| + 1, so 300 .. 310 by 0.25 gives 41. The result rises in
    // wavelength whichever way the range was entered: 900 .. 300 starts at 300, and 12000 .. 20000
    // starts at 20000, which is 500 nm.
    const Case cases[] = {
        {"same step", 1, 300, 900, 1, 601, 300, 1, {{0, 1.4839416346815968}, {600, 0.6384026373572589}}},
        {"finer", 1, 300, 310, 0.25, 41, 300, 0.25, {{1, 1.4830702426735458}, {3, 1.4812834309444556}, {40, 1.432813071850667}}},
        {"coarser", 1, 300, 900, 5, 121, 300, 5, {{1, 1.462594767646902}, {120, 0.6384026373572589}}},
        {"reversed", 1, 900, 300, -1, 601, 300, 1, {{0, 1.4839416346815968}, {600, 0.6384026373572589}}},
        {"wavenumbers run downwards", 2, 12000, 20000, 100, 81, 20000, -100,
         {{0, 1.4058751299201142}, {40, 0.5369523081356388}, {80, 0.7466459700395113}}},
    };
    for (const auto& c : cases) {
        SpekPtr result;
        ResampleSpek(result, *source, c.newX, 2, c.start, c.end, c.step, axes(c.newX, 2));
        ASSERT_EQ(result->OrdinatenWerte.size(), c.count) << c.name;
        EXPECT_EQ(result->AnzahlWerte, static_cast<std::int32_t>(c.count)) << c.name;
        EXPECT_NEAR(result->StartX, c.startX, 1e-9) << c.name;
        EXPECT_NEAR(result->dX, c.dX, 1e-9) << c.name;
        // Indices are positions in the result. In the wavenumber case index 40 is 20000 - 4000 =
        // 16000, or 625 nm in the source.
        for (const auto& [i, v] : c.values)
            EXPECT_NEAR(result->OrdinatenWerte[i], v, 1e-12) << c.name << " point " << i;
        EXPECT_EQ(result->xachse, c.newX) << c.name;
        EXPECT_EQ(result->Text1, "sample - resampled") << c.name;
        EXPECT_EQ(result->Text3, "spectrum resampled/ interpolated from original") << c.name;
    }
}

TEST(ResampleSpek, RefusesGridsThatNeverEndOrHaveNoLength)
{
    const SpekPtr source = sineRecord();
    struct Case {
        const char* name;
        double start, end, step;
        std::string_view message;
    };
    // The sign of the step must lead from start to end, and NaN counts as a bad step. The last
    // case would need about 1e12 points, so it has to be refused before memory is reserved for
    // them.
    const Case cases[] = {
        {"zero step", 300, 900, 0, transformtext::BadStep},
        {"step away from the end", 300, 900, -1, transformtext::BadStep},
        {"step away from a lower end", 900, 300, 1, transformtext::BadStep},
        {"start equals end", 500, 500, 1, transformtext::StartIsEnd},
        {"not a number", 300, 900, std::nan(""), transformtext::BadStep},
        {"too many points", 0, 1e9, 1e-3, transformtext::TooManyPoints},
    };
    for (const auto& c : cases) {
        ScopedPrompts prompts;
        SpekPtr result;
        ResampleSpek(result, *source, 1, 2, c.start, c.end, c.step, axes(1, 2));
        ASSERT_TRUE(result) << c.name;
        EXPECT_TRUE(result->OrdinatenWerte.empty()) << c.name;
        EXPECT_EQ(result->AnzahlWerte, 0) << c.name;
        EXPECT_EQ(prompts->shown, std::vector<std::string>{std::string(c.message)}) << c.name;
    }
    // A step longer than the range gives the one point at the start.
    SpekPtr one;
    ResampleSpek(one, *source, 1, 2, 300, 300.5, 1, axes(1, 2));
    ASSERT_EQ(one->OrdinatenWerte.size(), 1u);
    EXPECT_NEAR(one->OrdinatenWerte[0], 1.4839416346815968, 1e-12);
}

TEST(RamanShiftSpek, ATransmittanceViewKeepsTheStoredFractions)
{
    OptionsGuard guard;
    options().Process_Raman_KeepLegend = true;
    // T = 0.5 + 0.3 sin(x / 10) on 780 .. 1000 nm, stored as transmittance.
    const Achsdata transmittance = axes(xunit::Nanometer, yunit::Transmittance);
    // Filled with zeros first because StoreYWert takes the spectrum itself as an argument; the
    // loop then replaces every point with the stored form of the displayed value.
    SpekPtr source = record(xunit::Nanometer, yunit::Transmittance, 780, 0.5, std::vector<double>(441, 0.0));
    for (int i = 0; i < 441; ++i)
        source->OrdinatenWerte[static_cast<std::size_t>(i)] =
            StoreYWert(*source, transmittance, 0.5 + 0.3 * std::sin((780 + 0.5 * i) / 10));
    SpekPtr result;
    RamanShiftSpek(result, *source, 150, 785, false, transmittance);
    ASSERT_TRUE(result && !result->OrdinatenWerte.empty());
    EXPECT_EQ(result->yachse, yunit::Transmittance);
    // Read as the view shows it after the conversion (shifts on the wavenumber axis): index 0
    // is the largest shift, at 1000 nm.
    const Achsdata shifts = axes(xunit::Wavenumber, yunit::Transmittance);
    EXPECT_NEAR(GetXWert(*result, 0, shifts), 1e7 / 785 - 1e7 / 1000, 1e-6);
    // At 1000 nm the sine argument is 1000 / 10 = 100. Storing, transforming and reading back must
    // return the displayed fraction, so a second conversion on the way would show up here.
    EXPECT_NEAR(GetYWert(*result, 0, shifts), 0.5 + 0.3 * std::sin(100.0), 1e-6);
}
