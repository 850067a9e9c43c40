// Film thickness from interference fringes: mean fringe spacing in wavenumbers, refractive
// index and angle, the report's lines and the clipboard line.

#include "processing/FilmThickness.h"

#include "core/Errors.h"
#include "support/Records.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ardeno;
using namespace ardeno::test;

namespace {

// Fringes with maxima at every multiple of 100 1/cm, on a grid in the record's own unit.
SpekPtr fringes(int x, double startX, double dX, int n)
{
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double v = startX + i * dX;
        // Positions in nm are turned into wavenumbers first: 1e7 / 500 nm = 20000 1/cm, a multiple
        // of 100 and therefore a maximum.
        const double nu = x == xunit::Nanometer ? 1e7 / v : v;
        y[static_cast<std::size_t>(i)] = 1 + 0.5 * std::cos(2 * M_PI * nu / 100);
    }
    SpekPtr s = record(x, yunit::Absorbance, startX, dX, std::move(y));
    s->DateiName = "/data/films/film.tqd";
    return s;
}

TEST(FilmThickness, MeanFringeSpacingGivesTheThickness)
{
    // 231 points from 5080 down to 4620 1/cm. The range 4650 to 5050 holds the maxima at 4700,
    // 4800, 4900 and 5000. Their mean spacing of 100 1/cm gives 1 / (2 * 1.5 * 100) cm = 33.33 µm.
    SpekPtr s = fringes(xunit::Wavenumber, 5080, -2, 231);
    const Achsdata a = axes(xunit::Wavenumber, yunit::Absorbance);
    const FilmThicknessResult r = CalculateFilmThickness(*s, a, 1.5, 0, 4650, 5050);
    EXPECT_EQ(r.maxima, 4);
    EXPECT_NEAR(r.thickness, 33.3333, 1e-3);
    // The spacings are equal, so their spread is 0 apart from rounding.
    EXPECT_NEAR(r.deviation, 0, 1e-6);
    const std::vector<std::string> memo = {"filename: film.tqd",
                                           "filepath: /data/films/",
                                           "range:   5050 - 4650 cm^-1",
                                           "refractive index: 1.5",
                                           "incidence angle: 0°",
                                           "no. of evaluated maxima: 4",
                                           "",
                                           "=>  film thickness:  33.33 µm  <=",
                                           "Std.Dev. film thickness: 0 µm"};
    EXPECT_EQ(r.memo, memo);
    EXPECT_EQ(r.clipboard, "film.tqd\t33.33\t0\t µm");
}

TEST(FilmThickness, AngleRangeAndUnitCases)
{
    // At 30 degrees the index enters as sqrt(1.5² - sin² 30°) = 1.4142, which gives 35.355 µm.
    // From 499 to 801 nm the wavenumbers run from 20040 down to 12484, with maxima from 12500 to
    // 20000: 76 of them. The range line puts the larger wavenumber first, but the smaller
    // wavelength.
    struct Case {
        const char* name;
        int x;
        double start, dX;
        int n;
        double theta;
        int x1, x2;
        int maxima;
        double thickness;
        const char* rangeLine;
        bool deviationLine;
    } cases[] = {
        {"30 degrees", xunit::Wavenumber, 5080, -2, 231, 30, 4650, 5050, 4, 35.355, "range:   5050 - 4650 cm^-1", true},
        {"two maxima", xunit::Wavenumber, 5080, -2, 231, 0, 4750, 4950, 2, 33.333, "range:   4950 - 4750 cm^-1", false},
        {"nanometres", xunit::Nanometer, 490, 0.05, 6401, 0, 499, 801, 76, 33.333, "range:   499 - 801 nm", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SpekPtr s = fringes(k.x, k.start, k.dX, k.n);
        const FilmThicknessResult r = CalculateFilmThickness(*s, axes(k.x, yunit::Absorbance), 1.5, k.theta, k.x1, k.x2);
        EXPECT_EQ(r.maxima, k.maxima);
        ASSERT_GE(r.memo.size(), 8u);
        EXPECT_EQ(r.memo[2], k.rangeLine);
        EXPECT_NEAR(r.thickness, k.thickness, 0.02);
        // Two maxima leave a single spacing and so no spread: the memo then ends after 8 lines,
        // without the deviation.
        EXPECT_EQ(r.memo.size() == 9, k.deviationLine);
    }
}

TEST(FilmThickness, TwoMaximaCopyTheSpacingAsDeviation)
{
    SpekPtr s = fringes(xunit::Wavenumber, 5080, -2, 231);
    const FilmThicknessResult r = CalculateFilmThickness(*s, axes(xunit::Wavenumber, 2), 1.5, 0, 4750, 4950);
    // The third field is the deviation. With a single spacing it is not 0 but 3E1, which is 33.33
    // at one significant digit.
    EXPECT_EQ(r.clipboard, "film.tqd\t33.33\t3E1\t µm");
}

TEST(FilmThickness, FewerThanTwoMaximaAndImpossibleAngles)
{
    SpekPtr s = fringes(xunit::Wavenumber, 5080, -2, 231);
    const Achsdata a = axes(xunit::Wavenumber, yunit::Absorbance);
    // The one maximum in this range is at 5000, so there is no spacing. No exception here: the
    // memo turns into the message and the clipboard line keeps its form with zeros.
    const FilmThicknessResult r = CalculateFilmThickness(*s, a, 1.5, 0, 4960, 5040);
    EXPECT_EQ(r.memo, (std::vector<std::string>{"at least two evaluable periods neccessary",
                                                "for film thickness calculation!"}));
    EXPECT_EQ(r.clipboard, "film.tqd\t0\t0\t µm");
    // sin 90° = 1 is not below an index of 1: no real thickness.
    EXPECT_THROW(CalculateFilmThickness(*s, a, 1.0, 90, 4650, 5050), Error);
}

} // namespace
