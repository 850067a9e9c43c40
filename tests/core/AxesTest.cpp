/*
 * Checks the conversion between the values a record stores and those an axis display shows, in
 * both directions. GetXWert and GetYWert read a point, YWertAtX reads between points, IndexOfX
 * finds the nearest point and StoreYWert turns a shown value back into its stored form; tables
 * give one record setup and one expected number per row. AxisConverter offers point and bulk
 * access for one record and display. The last part covers the display values a record keeps
 * between bulk reads: they must match point access bit for bit, follow changes of the record and
 * stay correct when several threads read it.
 */
#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace ardeno;

namespace {

// Absorbance unless a test says otherwise.
Achsdata axes(int xTyp, int yTyp = yunit::Absorbance)
{
    return test::axes(xTyp, yTyp);
}

SpekPtr record(int xachse, double startX, double dX, std::vector<double> values, int yachse = yunit::Absorbance)
{
    return test::record(xachse, yachse, startX, dX, std::move(values));
}

void expectRel(double expected, double actual, double rel = 1e-12)
{
    // The tolerance scales with the expected value. The added 1e-300 keeps it above 0 when 0 is
    // expected, yet so small that in practice only 0 itself passes.
    EXPECT_NEAR(actual, expected, std::abs(expected) * rel + 1e-300) << "expected " << expected;
}

// Expected values derived independently: record x to absolute wavenumber, then to the
// display unit (w = 1e7/nm = 1e4/µm = eV*K = keV*1000*K = THz*1e7/c).
struct XCase {
    // The record's x at the tested point is startX + i * dX, in the unit xachse; expected is the
    // same position in the unit display.
    int xachse;
    double startX, dX;
    int i;
    int display;
    double expected;
};
// Each group shows one point in several units. The first is 400 + 5 * 2 = 410 nm, which is 1e7 /
// 410 = 24390.24 1/cm and 0.41 µm. Display 5, the Raman shift, gives that same absolute wavenumber
// for a wavelength record. The group with record unit 5 has no row for nm, because a plain Raman
// record carries no wavelength grid to read it from.
const XCase kXCases[] = {
    {1, 400.0, 2.0, 5, 1, 410},
    {1, 400.0, 2.0, 5, 2, 24390.243902439026},
    {1, 400.0, 2.0, 5, 3, 3.0240059786243259},
    {1, 400.0, 2.0, 5, 4, 0.40999999999999998},
    {1, 400.0, 2.0, 5, 5, 24390.243902439026},
    {1, 400.0, 2.0, 5, 6, 0.0030240059786243259},
    {1, 400.0, 2.0, 5, 7, 731.20111707317074},
    {4, 2.5, -0.25, 2, 1, 2000},
    {4, 2.5, -0.25, 2, 2, 5000},
    {4, 2.5, -0.25, 2, 3, 0.61992122561798679},
    {4, 2.5, -0.25, 2, 4, 2},
    {4, 2.5, -0.25, 2, 5, 5000},
    {4, 2.5, -0.25, 2, 6, 0.0006199212256179867},
    {4, 2.5, -0.25, 2, 7, 149.89622900000001},
    {2, 4000.0, -2.0, 1000, 1, 5000},
    {2, 4000.0, -2.0, 1000, 2, 2000},
    {2, 4000.0, -2.0, 1000, 3, 0.2479684902471947},
    {2, 4000.0, -2.0, 1000, 4, 5},
    {2, 4000.0, -2.0, 1000, 5, 2000},
    {2, 4000.0, -2.0, 1000, 6, 0.00024796849024719467},
    {2, 4000.0, -2.0, 1000, 7, 59.958491600000002},
    {5, 100.0, 0.5, 40, 2, 120},
    {5, 100.0, 0.5, 40, 3, 0.014878109414831682},
    {5, 100.0, 0.5, 40, 4, 83.333333333333329},
    {5, 100.0, 0.5, 40, 5, 120},
    {5, 100.0, 0.5, 40, 6, 1.4878109414831681e-05},
    {5, 100.0, 0.5, 40, 7, 3.5975094960000003},
    {3, 1.5, 0.25, 2, 1, 619.92122561798681},
    {3, 1.5, 0.25, 2, 2, 16131.0818},
    {3, 1.5, 0.25, 2, 3, 2},
    {3, 1.5, 0.25, 2, 4, 0.61992122561798679},
    {3, 1.5, 0.25, 2, 5, 16131.0818},
    {3, 1.5, 0.25, 2, 6, 0.002},
    {3, 1.5, 0.25, 2, 7, 483.5976663021064},
    {6, 1.0, 0.01, 1, 1, 1.2275667834019539},
    {6, 1.0, 0.01, 1, 2, 8146196.3090000004},
    {6, 1.0, 0.01, 1, 3, 1010},
    {6, 1.0, 0.01, 1, 4, 0.001227566783401954},
    {6, 1.0, 0.01, 1, 5, 8146196.3090000004},
    {6, 1.0, 0.01, 1, 6, 1.01},
    {6, 1.0, 0.01, 1, 7, 244216.82148256377},
    {7, 300.0, 1.5, 4, 1, 979.71391503267967},
    {7, 300.0, 1.5, 4, 2, 10207.061313063454},
    {7, 300.0, 1.5, 4, 3, 1.2655147918304468},
    {7, 300.0, 1.5, 4, 4, 0.97971391503267968},
    {7, 300.0, 1.5, 4, 5, 10207.061313063454},
    {7, 300.0, 1.5, 4, 6, 0.0012655147918304466},
    {7, 300.0, 1.5, 4, 7, 306},
};

} // namespace

TEST(GetXWert, ConvertsEveryRecordUnitToEveryDisplayUnit)
{
    for (const XCase& c : kXCases) {
        SCOPED_TRACE("record " + std::to_string(c.xachse) + " display " + std::to_string(c.display));
        // 2000 points, because the wavenumber rows read index 1000. The y values play no part
        // here.
        const SpekPtr s = record(c.xachse, c.startX, c.dX, std::vector<double>(2000, 0.0));
        expectRel(c.expected, GetXWert(*s, c.i, axes(c.display)));
    }
}

TEST(GetXWert, RoundTripsThroughIndexOfXAndYWertAtX)
{
    for (const XCase& c : kXCases) {
        SCOPED_TRACE("record " + std::to_string(c.xachse) + " display " + std::to_string(c.display));
        std::vector<double> values(2000);
        // The values rise with the index, from 0.5 at point 0 to 1.5 at point 1000, so a read at a
        // neighbouring point would show up as a wrong y.
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = 0.5 + 0.001 * static_cast<double>(k);
        const SpekPtr s = record(c.xachse, c.startX, c.dX, values);
        const Achsdata a = axes(c.display);
        const double x = GetXWert(*s, c.i, a);
        EXPECT_EQ(IndexOfX(*s, a, x), c.i);
        // x has been converted and is converted back here, so its fractional index may be off by
        // rounding. The wider tolerance of 1e-9 allows for that.
        expectRel(values[static_cast<std::size_t>(c.i)], YWertAtX(*s, a, x), 1e-9);
    }
}

TEST(GetXWert, HandlesPixelRamanGridAndUndefinedCombinations)
{
    struct Case {
        const char* name;
        int xachse, xtt, display, i;
        double expected;
    };
    // Pixel display returns the point index, 3, and not the stored x, 506. It does so for pixel
    // records and for transforms that began with pixels; combinations without a defined conversion
    // give 0 instead of an error. The last row shows a wavelength record as a Raman shift, which
    // is simply its absolute wavenumber, 1e7 / 500 = 20000.
    const Case cases[] = {
        {"pixel record in pixels", xunit::Pixel, -1, xunit::Pixel, 3, 3},
        {"pixel record in nm", xunit::Pixel, -1, xunit::Nanometer, 3, 0},
        {"pixel record in wavenumbers", xunit::Pixel, -1, xunit::Wavenumber, 3, 0},
        {"nm from pixels in pixels", xunit::Nanometer, 0, xunit::Pixel, 3, 3},
        {"nm via Raman in pixels", xunit::Nanometer, 1, xunit::Pixel, 3, 3},
        {"plain nm in pixels", xunit::Nanometer, -1, xunit::Pixel, 3, 0},
        {"Raman from pixels in pixels", xunit::RamanShift, 2, xunit::Pixel, 3, 3},
        {"Raman from nm in pixels", xunit::RamanShift, 3, xunit::Pixel, 3, 0},
        {"wavenumber in pixels", xunit::Wavenumber, 0, xunit::Pixel, 3, 0},
        {"Raman via nm grid in nm", xunit::RamanShift, 1, xunit::Nanometer, 3, 532 + 3 * 0.5},
        {"Raman from nm grid in nm", xunit::RamanShift, 3, xunit::Nanometer, 3, 532 + 3 * 0.5},
        {"Raman from pixels in nm", xunit::RamanShift, 2, xunit::Nanometer, 3, 0},
        {"plain Raman in nm", xunit::RamanShift, -1, xunit::Nanometer, 3, 0},
        {"display code 0", xunit::Nanometer, -1, 0, 3, 0},
        {"display code 9", xunit::Nanometer, -1, 9, 3, 0},
        {"record unit 0", 0, -1, xunit::Nanometer, 3, 0},
        {"record unit 9", 9, -1, xunit::Wavenumber, 3, 0},
        {"Raman shift display of nm is absolute", xunit::Nanometer, -1, xunit::RamanShift, 0, 1e7 / 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekPtr s = record(c.xachse, 500, 2, std::vector<double>(10, 1.0));
        s->xtransformtype = c.xtt;
        // The wavelength grid is filled in for each row, also where 0 is expected, so it is the
        // record unit and xtransformtype that must decide whether the grid is used, not the mere
        // presence of its numbers.
        s->Wl_StartX = 532;
        s->Wl_dX = 0.5;
        EXPECT_DOUBLE_EQ(GetXWert(*s, c.i, axes(c.display)), c.expected);
    }
}

TEST(GetXWert, ReciprocalOfZeroGivesZero)
{
    // Point 0 lies at x 0, whose reciprocal would be infinite; 0 is returned instead. The way back
    // follows the same rule, so wavenumber 0 becomes 0 nm and finds index 0.
    const SpekPtr s = record(xunit::Wavenumber, 0, 10, {1, 2});
    for (int d : {xunit::Nanometer, xunit::Micrometer})
        EXPECT_EQ(GetXWert(*s, 0, axes(d)), 0.0);
    const SpekPtr nm = record(xunit::Nanometer, 0, 1, {1, 2});
    for (int d : {xunit::Wavenumber, xunit::ElectronVolt, xunit::KiloElectronVolt, xunit::TeraHertz})
        EXPECT_EQ(GetXWert(*nm, 0, axes(d)), 0.0);
    EXPECT_EQ(IndexOfX(*nm, axes(xunit::Wavenumber), 0.0), 0);
}

TEST(GetXWert, MatchesTheWorkedExamples)
{
    const SpekPtr nm = record(xunit::Nanometer, 400, 1, {0});
    expectRel(25000, GetXWert(*nm, 0, axes(xunit::Wavenumber)));
    expectRel(3.099606128089934, GetXWert(*nm, 0, axes(xunit::ElectronVolt)));
    expectRel(749.481145, GetXWert(*nm, 0, axes(xunit::TeraHertz)));
    const SpekPtr ev = record(xunit::ElectronVolt, 2.0, 0.1, {0, 0});
    expectRel(16131.0818, GetXWert(*ev, 0, axes(xunit::Wavenumber)));
    // The x is rounded to slightly below the exact 16131.0818. The nearest point is still 0, as
    // point 1 lies about 807 1/cm higher.
    EXPECT_EQ(IndexOfX(*ev, axes(xunit::Wavenumber), 16131.08), 0);
    const SpekPtr kev = record(xunit::KiloElectronVolt, 1.0, 0.01, {0, 0});
    expectRel(1010, GetXWert(*kev, 1, axes(xunit::ElectronVolt)));
}

// y: stored value -> display value, by display code and record.
TEST(GetYWert, ConvertsByDisplayCode)
{
    struct Case {
        const char* name;
        int yachse;
        double konz, schicht, belichtung;
        int display;
        double stored, expected;
    };
    // With concentration 2e-5 and path length 0.5, epsilon is 0.25 / 1e-5 = 25000 and its
    // logarithm about 4.398. The exposure time is in milliseconds: 1000 in 500 ms is 2000 per
    // second. Missing factors do not lead to a division by 0: without a concentration the epsilon
    // forms show 0, and without an exposure time or laser power the value shows without that
    // correction.
    const Case cases[] = {
        {"transmittance", yunit::Transmittance, 0, 1, -1, 1, 0.30103, 0.4999999950079739},
        {"reflectance reads as 1", yunit::Reflectance, 0, 1, -1, 6, 0.30103, 0.4999999950079739},
        {"percent", yunit::Transmittance, 0, 1, -1, 12, 0.30103, 49.99999950079739},
        {"reflectance percent reads as 12", yunit::Transmittance, 0, 1, -1, 13, 0.30103, 49.99999950079739},
        {"absorbance", yunit::Transmittance, 0, 1, -1, 2, 0.30103, 0.30103},
        {"intensity reads as 2", yunit::Intensity, 0, 1, -1, 5, 7.5, 7.5},
        {"code 0 reads as 2", yunit::Intensity, 0, 1, -1, 0, 7.5, 7.5},
        {"epsilon", yunit::Epsilon, 2e-5, 0.5, -1, 3, 0.25, 25000},
        {"epsilon without concentration", yunit::Epsilon, 0, 0.5, -1, 3, 0.25, 0},
        {"log epsilon", yunit::LogEpsilon, 2e-5, 0.5, -1, 4, 0.25, 4.3979400086720375},
        {"log epsilon at most 1", yunit::LogEpsilon, 2e-5, 0.5, -1, 4, 1e-6, 0},
        {"log epsilon without concentration", yunit::LogEpsilon, 0, 0.5, -1, 4, 0.25, 0},
        {"log intensity", yunit::Intensity, 0, 1, -1, 4, 1000, 3},
        {"log counts at the floor", yunit::Counts, 0, 1, -1, 4, 0.001, -3},
        {"log a.u. below the floor", yunit::ArbitraryUnits, 0, 1, -1, 4, -5, -3},
        {"intensity per second", yunit::Intensity, 0, 1, 500, 10, 1000, 2000},
        {"counts per second", yunit::Counts, 0, 1, 250, 10, 1000, 4000},
        {"per second and mW without laser power", yunit::CountsPerSecond, 0, 1, 500, 14, 1000, 2000},
        {"per second of absorbance unchanged", yunit::Absorbance, 0, 1, 500, 10, 0.7, 0.7},
        {"per second without exposure time", yunit::Intensity, 0, 1, 1e-7, 10, 1000, 1000},
        {"per second with unknown exposure", yunit::Intensity, 0, 1, -1, 10, 1000, 1000},
        {"undefined code 7", yunit::Intensity, 0, 1, -1, 7, 5, 0},
        {"undefined code 9", yunit::Intensity, 0, 1, -1, 9, 5, 0},
        {"undefined code 11", yunit::Intensity, 0, 1, -1, 11, 5, 0},
        {"undefined code 15", yunit::Intensity, 0, 1, -1, 15, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two equal points, so that the interpolated reading at 400.5 must show the same value as
        // the point itself.
        SpekPtr s = record(xunit::Nanometer, 400, 1, {c.stored, c.stored}, c.yachse);
        s->Konzentration = c.konz;
        s->Schichtdicke = c.schicht;
        s->BelichtungsZeit = c.belichtung;
        // cd holds concentration times path length. The read has to replace the wrong 123 itself,
        // or epsilon would be divided by an outdated product.
        s->cd = 123; // a stale cache
        const Achsdata a = axes(xunit::Nanometer, c.display);
        expectRel(c.expected, GetYWert(*s, 1, a), 1e-12);
        EXPECT_EQ(s->cd, c.konz * c.schicht);
        // Interpolated reading converts the same way.
        expectRel(c.expected, YWertAtX(*s, a, 400.5), 1e-12);
    }
}

TEST(GetYWert, OutsideTheRecordGivesTheNeutralValue)
{
    const SpekPtr s = record(xunit::Nanometer, 400, 1, {0.3, 0.3}, yunit::Transmittance);
    // Where there is no point, transmittance and reflectance read 1, or 100 in percent, as if
    // nothing were absorbed, and the other forms read 0. Indices as far out as 2^30 must give the
    // same as those one step outside.
    const std::pair<int, double> cases[] = {{1, 1.0}, {6, 1.0}, {12, 100.0}, {13, 100.0}, {2, 0.0}, {3, 0.0}, {10, 0.0}};
    for (auto [display, neutral] : cases) {
        SCOPED_TRACE(display);
        for (int i : {-1, 2, 1 << 30, -(1 << 30)})
            EXPECT_EQ(GetYWert(*s, i, axes(xunit::Nanometer, display)), neutral);
    }
}

TEST(StoreYWert, GivesTheStoredFormAndRoundTrips)
{
    struct Case {
        const char* name;
        int yachse;
        double konz, belichtung;
        int display;
        double shown, stored;
    };
    // These rows invert the readings of GetYWert. Epsilon 25000 goes back to 25000 * 2e-5 * 0.5 =
    // 0.25, and 2000 per second over 500 ms to 1000. A transmittance of 0 or below has no
    // logarithm and is stored as 10.
    const Case cases[] = {
        {"transmittance", yunit::Transmittance, 0, -1, 1, 0.5, 0.3010299956639812},
        {"transmittance zero", yunit::Transmittance, 0, -1, 1, 0, 10},
        {"transmittance negative", yunit::Transmittance, 0, -1, 6, -0.2, 10},
        {"percent", yunit::Transmittance, 0, -1, 12, 50, 0.3010299956639812},
        {"percent zero", yunit::Transmittance, 0, -1, 13, 0, 10},
        {"absorbance", yunit::Absorbance, 0, -1, 2, 1.25, 1.25},
        {"code 0", yunit::Absorbance, 0, -1, 0, 1.25, 1.25},
        {"epsilon", yunit::Epsilon, 2e-5, -1, 3, 25000, 0.25},
        {"epsilon without concentration", yunit::Epsilon, 0, -1, 3, 25000, 0},
        {"log epsilon", yunit::LogEpsilon, 2e-5, -1, 4, 4.3979400086720375, 0.25},
        {"log intensity", yunit::Intensity, 0, -1, 4, 3, 1000},
        {"per second", yunit::Intensity, 0, 500, 10, 2000, 1000},
        {"per second of absorbance", yunit::Absorbance, 0, 500, 10, 0.7, 0.7},
        {"undefined code 8", yunit::Intensity, 0, -1, 8, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekPtr s = record(xunit::Nanometer, 400, 1, {}, c.yachse);
        s->Konzentration = c.konz;
        s->Schichtdicke = 0.5;
        s->BelichtungsZeit = c.belichtung;
        const Achsdata a = axes(xunit::Nanometer, c.display);
        const double stored = StoreYWert(*s, a, c.shown);
        expectRel(c.stored, stored, 1e-12);
        // Display -> stored -> display gives the shown value back where it is representable.
        if (c.stored != 0 && c.stored != 10) {
            // The record was made without points, so value and count are set together before the
            // read. Rows that store 0 or 10 are skipped because the shown value is lost there: 10
            // reads back as 1e-10, neither 0 nor -0.2.
            s->OrdinatenWerte = {stored};
            s->AnzahlWerte = 1;
            expectRel(c.shown, GetYWert(*s, 0, a), 1e-12);
        }
    }
}

TEST(GetYWert, UnconvertedRecordsShowTheStoredValue)
{
    SpekPtr s = record(xunit::Nanometer, 400, 1, {0.30103, 0.30103}, yunit::Transmittance);
    const Achsdata a = axes(xunit::Nanometer, yunit::Transmittance);

    // This type switches the conversion off for reading, interpolating and storing alike, so the
    // stored number shows as it is even in transmittance display.
    s->Typ = typ::Unconverted;
    EXPECT_EQ(GetYWert(*s, 0, a), 0.30103);
    EXPECT_EQ(YWertAtX(*s, a, 400.5), 0.30103);
    EXPECT_EQ(StoreYWert(*s, a, 0.5), 0.5);

    // "derivative" stops point reading and storing, not the interpolating reader.
    s->Typ = -1;
    s->Text4 = "derivative";
    EXPECT_EQ(GetYWert(*s, 0, a), 0.30103);
    EXPECT_EQ(StoreYWert(*s, a, 0.5), 0.5);
    expectRel(0.4999999950079739, YWertAtX(*s, a, 400.5));

    s->Text4 = "Derivative"; // exact text only
    expectRel(0.4999999950079739, GetYWert(*s, 0, a));
}

TEST(GetYWert, PerSecondAndMilliwattUsesTheLaserPowerLine)
{
    struct Case {
        const char* name;
        int edition;
        std::vector<std::string> log;
        char separator;
        double expected;
    };
    const std::string line = "Velquor laser optical power [mW] = ";
    // 1000 counts in 500 ms are 2000 per second, and divided by 2.5 mW that is 800, so the result
    // tells whether the power line was used. The line counts only from index 2 on and not as the
    // last line. The search ends at the first match: with matches at 1 and 2, the second is not
    // tried. A line that does not count leaves 2000, whereas a readable power of 0 gives 0.
    const Case cases[] = {
        {"power line", edition::Kwp, {"head", "a = 1", line + "2.5", "end"}, '.', 800},
        {"comma text with point setting", edition::Kwp, {"head", "a = 1", line + "2,5", "end"}, '.', 800},
        {"point text with comma setting", edition::Kwp, {"head", "a = 1", line + "2.5", "end"}, ',', 800},
        {"zero power", edition::Kwp, {"head", "a = 1", line + "0", "end"}, '.', 0},
        {"line at index 1", edition::Kwp, {"head", line + "2.5", "a = 1", "end"}, '.', 2000},
        {"only the first line counts", edition::Kwp, {"head", line + "2.5", line + "4", "end"}, '.', 2000},
        {"line is the last", edition::Kwp, {"head", "a = 1", line + "2.5"}, '.', 2000},
        {"line at index 0 ignored", edition::Kwp, {line + "2.5", "a", "b", "end"}, '.', 2000},
        {"not a number", edition::Kwp, {"head", "a = 1", line + "n/a", "end"}, '.', 2000},
        {"other edition", edition::Brimwell, {"head", "a = 1", line + "2.5", "end"}, '.', 2000},
        {"no log", edition::Kwp, {}, '.', 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edition is a global setting that decides whether the power line is used. Each row
        // sets it, and the call after the loop goes back to the default so that later tests do not
        // inherit the last row's edition.
        initCoreSettings(c.edition);
        test::ScopedSeparators sep(c.separator);
        SpekPtr s = record(xunit::Nanometer, 400, 1, {1000, 1000}, yunit::Counts);
        s->BelichtungsZeit = 500;
        s->LogText = c.log;
        const Achsdata a = axes(xunit::Nanometer, ydisplay::PerSecondAndMw);
        EXPECT_DOUBLE_EQ(GetYWert(*s, 0, a), c.expected);
        // A power of 0 shows 0 whatever was stored, so that row has no way back to 1000.
        if (c.expected != 0) {
            EXPECT_DOUBLE_EQ(StoreYWert(*s, a, c.expected), 1000);
        }
    }
    initCoreSettings();
}

TEST(GetYWert, ChoosesTheListOfTheOriginalAxis)
{
    struct Case {
        const char* name;
        int xachse, xtt, display;
        double expected; // 1 OrdinatenWerte, 2 PixelWerte, 3 WlWerte
    };
    // The three lists hold only 1, 2 and 3, so the value read tells which list it came from. In
    // these rows pixel display uses the pixel list for transforms 0, 1 and 2, and nm display of a
    // Raman record uses the wavelength list for 1 and 3; the rest fall back to OrdinatenWerte.
    const Case cases[] = {
        {"own unit", xunit::Nanometer, 0, xunit::Nanometer, 1},
        {"Raman record in Raman display", xunit::RamanShift, 1, xunit::RamanShift, 1},
        {"Raman record in wavenumbers", xunit::RamanShift, 1, xunit::Wavenumber, 1},
        {"untransformed", xunit::RamanShift, -1, xunit::Pixel, 1},
        {"pixel grid of nm", xunit::Nanometer, 0, xunit::Pixel, 2},
        {"pixel grid of Raman", xunit::RamanShift, 2, xunit::Pixel, 2},
        {"pixel grid of Raman via nm", xunit::RamanShift, 1, xunit::Pixel, 2},
        {"nm grid of Raman via nm", xunit::RamanShift, 1, xunit::Nanometer, 3},
        {"nm grid of Raman", xunit::RamanShift, 3, xunit::Nanometer, 3},
        {"no nm grid", xunit::RamanShift, 2, xunit::Nanometer, 1},
        {"no pixel grid", xunit::RamanShift, 3, xunit::Pixel, 1},
        {"other display", xunit::RamanShift, 1, xunit::ElectronVolt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekPtr s = record(c.xachse, 100, 1, {1, 1, 1});
        s->PixelWerte = {2, 2, 2};
        s->WlWerte = {3, 3, 3};
        s->xtransformtype = c.xtt;
        s->Wl_StartX = 532;
        s->Wl_dX = 1;
        EXPECT_EQ(GetYWert(*s, 1, axes(c.display)), c.expected);
    }
}

TEST(GetYWert, AShortOriginalListRaisesTheListError)
{
    SpekPtr s = record(xunit::Nanometer, 400, 1, {1, 1, 1, 1});
    s->xtransformtype = xtransform::PixelToWavelength;
    // Two pixel values for four points. Index 3 is inside the record but past the list and must
    // throw. Index 4 is outside the record, which is checked before the list, so it gives the
    // neutral value. Bulk and interpolating reads raise the same error and do not make up a value.
    s->PixelWerte = {2, 2};
    const AxisConverter conv(*s, axes(xunit::Pixel));
    EXPECT_EQ(conv.y(1), 2);
    EXPECT_THROW(conv.y(3), ListIndexError);
    EXPECT_EQ(conv.y(4), 0); // outside the record: neutral
    std::vector<double> out(4);
    EXPECT_THROW(conv.yValues(out), ListIndexError);
    EXPECT_THROW(conv.yAtX(3), ListIndexError);
}

TEST(YWertAtX, InterpolatesBetweenPoints)
{
    struct Case {
        const char* name;
        double startX, dX;
        std::vector<double> values;
        int display;
        double x, expected;
    };
    // x becomes a fractional index: 401.25 is 1.25 on the rising grid, which gives 2.25, and 403 -
    // 401.25 = 1.75 on the descending one, which gives 2.75. Less than half a step beyond either
    // end the end value holds; from exactly half a step on the result is 0. Small positive
    // neighbours are interpolated geometrically, sqrt(1e-5 * 1e-6) = 3.16e-6, where a straight
    // line would give 5.5e-6. That needs both to be above 0, so a zero neighbour falls back to the
    // line.
    const Case cases[] = {
        {"at a point", 400, 1, {1, 2, 3, 4}, xunit::Nanometer, 401, 2},
        {"between points", 400, 1, {1, 2, 3, 4}, xunit::Nanometer, 401.25, 2.25},
        {"descending", 403, -1, {1, 2, 3, 4}, xunit::Nanometer, 401.25, 2.75},
        {"in wavenumbers", 400, 1, {1, 2, 3, 4}, xunit::Wavenumber, 1e7 / 401.5, 2.5},
        {"just inside the first half point", 400, 1, {1, 2, 3, 4}, xunit::Nanometer, 399.6, 1},
        {"at minus half a point", 400, 1, {1, 2, 3, 4}, xunit::Nanometer, 399.5, 0},
        {"just inside the last half point", 400, 1, {1, 2, 3, 4}, xunit::Nanometer, 403.4, 4},
        {"half a point beyond the last", 400, 1, {1, 2, 3, 4}, xunit::Nanometer, 403.5, 0},
        {"far outside", 400, 1, {1, 2, 3, 4}, xunit::Nanometer, 1e300, 0},
        {"not a number", 400, 1, {1, 2, 3, 4}, xunit::Nanometer, std::nan(""), 0},
        {"small values geometrically", 400, 1, {1e-5, 1e-6}, xunit::Nanometer, 400.5, 3.162277660168379e-06},
        {"small with a zero neighbour linearly", 400, 1, {0, 1e-6}, xunit::Nanometer, 400.5, 5e-7},
        {"empty record", 400, 1, {}, xunit::Nanometer, 400, 0},
        {"zero step reads point 0", 400, 0, {7, 8}, xunit::Nanometer, 999, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpekPtr s = record(xunit::Nanometer, c.startX, c.dX, c.values);
        expectRel(c.expected, YWertAtX(*s, axes(c.display), c.x), 1e-12);
    }
}

TEST(YWertAtX, UsesTheOriginalGridsAndPixelPositions)
{
    struct Case {
        const char* name;
        int xachse, xtt, display;
        double x, expected;
    };
    // Values 10, 20, 30, 40 at StartX 1000, dX 10; nm grid 532 + 2 i; pixel list 1, 2, 3, 4.
    const Case cases[] = {
        {"Raman in nm on the nm grid", xunit::RamanShift, 3, xunit::Nanometer, 535, 25},
        {"Raman in nm without grid: absolute wavenumber", xunit::RamanShift, 2, xunit::Nanometer, 1e7 / 1015, 25},
        {"pixel record in pixels", xunit::Pixel, -1, xunit::Pixel, 2.5, 35},
        {"nm from pixels in pixels", xunit::Nanometer, 0, xunit::Pixel, 1.5, 2.5},
        {"wavenumber in pixels", xunit::Wavenumber, 1, xunit::Pixel, 2, 3},
        {"Raman from pixels in pixels", xunit::RamanShift, 2, xunit::Pixel, 1, 2},
        {"eV in pixels reads point 0", xunit::ElectronVolt, -1, xunit::Pixel, 3, 10},
        {"µm in pixels", xunit::Micrometer, -1, xunit::Pixel, 1, 0},
        {"pixel record in nm reads point 0", xunit::Pixel, -1, xunit::Nanometer, 1012, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the nm grid 535 is index 1.5, between 20 and 30, hence 25. Where the transform has no
        // such grid, the nm value is turned into an absolute wavenumber, 1015, which is index 1.5
        // on the stored axis. In pixel display x already is the index: 2.5 gives 35 from the
        // record's own values, and 1.5 gives 2.5 from the pixel list.
        SpekPtr s = record(c.xachse, 1000, 10, {10, 20, 30, 40});
        s->xtransformtype = c.xtt;
        s->PixelWerte = {1, 2, 3, 4};
        s->WlWerte = {10, 20, 30, 40};
        s->Wl_StartX = 532;
        s->Wl_dX = 2;
        expectRel(c.expected, YWertAtX(*s, axes(c.display), c.x), 1e-12);
    }
}

TEST(IndexOfX, FindsTheNearestPointClamped)
{
    struct Case {
        const char* name;
        int xachse;
        double startX, dX;
        int count, display;
        double x;
        int expected;
    };
    // The fractional index is rounded, ties going to the even neighbour, and held between 0 and
    // count - 1: 2.5 and 1.5 both give 2, and 1e30 gives 9. For an empty record that upper bound
    // is -1, even for an x far below, so a caller must check for it before indexing.
    const Case cases[] = {
        {"exact", xunit::Nanometer, 400, 2, 10, xunit::Nanometer, 404, 2},
        {"half rounds to even (down)", xunit::Nanometer, 0, 1, 10, xunit::Nanometer, 2.5, 2},
        {"half rounds to even (up)", xunit::Nanometer, 0, 1, 10, xunit::Nanometer, 1.5, 2},
        {"below", xunit::Nanometer, 400, 2, 10, xunit::Nanometer, 100, 0},
        {"above", xunit::Nanometer, 400, 2, 10, xunit::Nanometer, 1e30, 9},
        {"not a number", xunit::Nanometer, 400, 2, 10, xunit::Nanometer, std::nan(""), 0},
        {"descending", xunit::Wavenumber, 4000, -2, 10, xunit::Wavenumber, 3990, 5},
        {"empty", xunit::Nanometer, 400, 2, 0, xunit::Nanometer, 400, -1},
        {"empty far below", xunit::Nanometer, 400, 2, 0, xunit::Nanometer, -1e9, -1},
        {"pixel display of nm rounds x", xunit::Nanometer, 400, 2, 10, xunit::Pixel, 3.4, 3},
        {"pixel display of pixels", xunit::Pixel, 5, 1, 10, xunit::Pixel, 6, 6},
        {"pixel display of eV", xunit::ElectronVolt, 1, 0.1, 10, xunit::Pixel, 6, 0},
        {"pixel record as nm", xunit::Pixel, 400, 2, 10, xunit::Wavenumber, 1e7 / 404, 2},
        {"Raman in nm: absolute wavenumber", xunit::RamanShift, 1000, 10, 10, xunit::Nanometer, 1e7 / 1030, 3},
        {"zero step", xunit::Nanometer, 400, 0, 10, xunit::Nanometer, 999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekPtr s = record(c.xachse, c.startX, c.dX, std::vector<double>(static_cast<std::size_t>(c.count), 1.0));
        // Set for each row, so the Raman row carries a wavelength transform. Its nm value is still
        // read as an absolute wavenumber, 1030, which is point 3 on the stored axis.
        s->xtransformtype = xtransform::WavelengthToRaman;
        EXPECT_EQ(IndexOfX(*s, axes(c.display), c.x), c.expected);
    }
}

TEST(SetXAxisFromRange, StartsAtTheLowerIndexForBothDirections)
{
    struct Case {
        const char* name;
        double startX, dX;
        int display;
        double low, high, expected;
    };
    // The descending record runs from 1198 to 1000, so the lower index belongs to the higher x:
    // 1050 is index 74 and 1010 is index 94. Taking the smaller x as the start would put the
    // result at the wrong end. A range wider than the record starts at its first point.
    const Case cases[] = {
        {"ascending", 1000, 2, xunit::Wavenumber, 1010, 1050, 1010},
        {"ascending, range reversed", 1000, 2, xunit::Wavenumber, 1050, 1010, 1010},
        {"descending", 1198, -2, xunit::Wavenumber, 1010, 1050, 1050},
        {"descending in nm display", 1198, -2, xunit::Nanometer, 1e7 / 1050, 1e7 / 1010, 1050},
        {"range beyond the record", 1000, 2, xunit::Wavenumber, 0, 1e6, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpekPtr src = record(xunit::Wavenumber, c.startX, c.dX, std::vector<double>(100, 1.0));
        SpekPtr result = CopySpek(*src, false);
        // A marker value that shows whether the call writes the step; it may set only StartX.
        result->dX = 123; // untouched
        SetXAxisFromRange(*result, *src, axes(c.display), c.low, c.high);
        EXPECT_DOUBLE_EQ(result->StartX, c.expected);
        EXPECT_EQ(result->dX, 123);
    }
}

TEST(LinearInterpolate, HandlesLinesAndDegenerateCases)
{
    // The arguments are x1, y1, x2, y2, then the x to read at, or for the inverse the y to find.
    // Equal x in LinearInterpolate and equal y in InverseInterpolate leave nothing to divide by,
    // so a fixed result takes the place of the quotient.
    EXPECT_DOUBLE_EQ(LinearInterpolate(0, 0, 10, 20, 2.5), 5);
    EXPECT_DOUBLE_EQ(LinearInterpolate(10, 20, 0, 0, 12), 24); // beyond the points
    EXPECT_DOUBLE_EQ(LinearInterpolate(3, 1, 3, 2, 99), 2);    // vertical: y2
    EXPECT_DOUBLE_EQ(InverseInterpolate(0, 0, 10, 20, 5), 2.5);
    EXPECT_DOUBLE_EQ(InverseInterpolate(3, 1, 3, 2, 99), 3);   // vertical: x1
    EXPECT_DOUBLE_EQ(InverseInterpolate(0, 4, 10, 4, 4), 0);   // horizontal: 0
}

TEST(AxisConverter, BulkFormsEqualPointAccess)
{
    struct Case {
        int xachse, xtt, xDisplay, yDisplay;
    };
    const Case cases[] = {
        {xunit::Nanometer, -1, xunit::Wavenumber, yunit::Transmittance},
        {xunit::Nanometer, -1, xunit::Nanometer, yunit::Absorbance},
        {xunit::Wavenumber, -1, xunit::ElectronVolt, yunit::TransmittancePercent},
        {xunit::RamanShift, 1, xunit::Nanometer, yunit::Epsilon},
        {xunit::RamanShift, 1, xunit::Pixel, ydisplay::PerSecond},
        {xunit::Nanometer, -1, xunit::Pixel, yunit::LogEpsilon},
        {xunit::Nanometer, -1, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xDisplay) + "/" + std::to_string(c.yDisplay));
        SpekPtr s = record(c.xachse, 900, 0.5, {0.1, 0.2, 0.5, 1, 2, 0, -1, 3}, yunit::Intensity);
        s->xtransformtype = c.xtt;
        s->PixelWerte = {1, 2, 3, 4, 5, 6, 7, 8};
        s->WlWerte = {8, 7, 6, 5, 4, 3, 2, 1};
        s->Wl_StartX = 532;
        s->Wl_dX = 0.25;
        s->Konzentration = 0.01;
        s->BelichtungsZeit = 200;
        const AxisConverter conv(*s, axes(c.xDisplay, c.yDisplay));
        // The record has 8 points. Starting at -2 takes in two indices before it, and starting at
        // 3 runs to index 9, two past the end, so the bulk forms must also agree with point access
        // outside the record.
        for (int first : {0, 3, -2}) {
            std::vector<double> xs(7), ys(7);
            conv.xValues(xs, first);
            conv.yValues(ys, first);
            for (int k = 0; k < 7; ++k) {
                EXPECT_DOUBLE_EQ(xs[k], conv.x(first + k));
                EXPECT_DOUBLE_EQ(ys[k], conv.y(first + k));
                EXPECT_DOUBLE_EQ(ys[k], GetYWert(*s, first + k, axes(c.xDisplay, c.yDisplay)));
            }
        }
    }
}

// ---- Kept display values ------------------------------------------------------------------

namespace {

// Stored values over several kept blocks, with the edge cases of every y form: the 0.001
// bound of log intensity, zero, negatives, infinities, not-a-number, subnormals, huge values.
std::vector<double> awkwardValues(std::size_t n)
{
    const double specials[] = {0.0, -0.0, 0.001, 0.0010000000000000002, -1.0, 1e-310, 1e300, -1e300,
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 1.0, 1e-4, 2e-4, 5000.0};
    // A special value sits wherever i % 7 is 3, and the 15 of them take turns, so the full set
    // repeats after 105 points and turns up throughout a long list. Point 3 holds 0.0, which a
    // later test relies on. The other points follow a sine of amplitude 1.11.
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = i % 7 == 3 ? specials[(i / 7) % std::size(specials)] : 0.37 * std::sin(0.01 * static_cast<double>(i)) * 3;
    return v;
}

// Comparing bits tells -0.0 from 0.0 and lets a NaN match an identical NaN; == does neither.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every point of conv's bulk form over [first, first + n) has the bits of the point form.
void expectBulkIsPointAccess(const AxisConverter& conv, int first, int n, const std::string& what)
{
    std::vector<double> ys(static_cast<std::size_t>(n));
    conv.yValues(ys, first);
    // Counts mismatches but reports only the first three, so that one wrong block does not fill
    // the log with thousands of lines.
    int wrong = 0;
    for (int k = 0; k < n; ++k)
        if (bits(ys[static_cast<std::size_t>(k)]) != bits(conv.y(first + k)) && ++wrong < 4)
            ADD_FAILURE() << what << ": point " << first + k << " is " << ys[static_cast<std::size_t>(k)]
                          << ", point access gives " << conv.y(first + k);
}

} // namespace

TEST(KeptValues, BulkAccessGivesThePointFormsBitsInEveryDisplay)
{
    // Absorbance records (transmittance, log epsilon) and count-like ones (log intensity, per second).
    for (const int stored : {yunit::Absorbance, yunit::Counts}) {
        SpekPtr s = record(xunit::Nanometer, 400, 0.1, awkwardValues(3000), stored);
        s->Konzentration = 0.02;
        s->BelichtungsZeit = 250;
        // The codes from 0 to 14 include undefined ones, whose bulk values must match point access
        // too.
        for (int y = 0; y <= 14; ++y) {
            const AxisConverter conv(*s, axes(xunit::Nanometer, y));
            const std::string what = "stored " + std::to_string(stored) + ", display " + std::to_string(y);
            // First access, then kept; whole, within a block, across blocks, at the end, partly outside.
            for (int pass = 0; pass < 2; ++pass) {
                // The second pass repeats the reads once values may have been kept, and both
                // passes must agree with point access. The range from -3 begins before the record,
                // and the one from 2980 has its last ten indices past the end.
                expectBulkIsPointAccess(conv, 0, 3000, what);
                expectBulkIsPointAccess(conv, 5, 17, what);
                expectBulkIsPointAccess(conv, 1000, 1100, what);
                expectBulkIsPointAccess(conv, 2990, 10, what);
                expectBulkIsPointAccess(conv, -3, 40, what);
                expectBulkIsPointAccess(conv, 2980, 30, what);
            }
        }
    }
}

TEST(KeptValues, EveryChangeOfTheRecordShowsTheNewValues)
{
    struct Change {
        const char* name;
        std::function<void(Spek_Type&)> apply;
        int yDisplay;
    };
    // Most of these write straight into the record's fields, which announces nothing, so a later
    // read has to notice by itself that kept values are out of date. In the row for negative zero,
    // point 3 held 0.0 before; the two compare equal and differ only in their bits.
    const Change changes[] = {
        {"one value", [](Spek_Type& s) { s.OrdinatenWerte[1500] = 0.25; }, yunit::Transmittance},
        {"one value to its negative zero", [](Spek_Type& s) { s.OrdinatenWerte[3] = -0.0; }, yunit::LogEpsilon},
        {"every value", [](Spek_Type& s) { for (double& v : s.OrdinatenWerte) v = v * 2 + 0.5; },
         yunit::TransmittancePercent},
        {"values appended", [](Spek_Type& s) { s.OrdinatenWerte.insert(s.OrdinatenWerte.end(), 700, 0.75);
             s.AnzahlWerte = static_cast<std::int32_t>(s.OrdinatenWerte.size()); }, yunit::Reflectance},
        {"values cut", [](Spek_Type& s) { s.OrdinatenWerte.resize(900); s.AnzahlWerte = 900; },
         yunit::ReflectancePercent},
        {"the list replaced", [](Spek_Type& s) { s.OrdinatenWerte = awkwardValues(2500); s.AnzahlWerte = 2500; },
         yunit::Transmittance},
        {"concentration", [](Spek_Type& s) { s.Konzentration = 0.5; }, yunit::LogEpsilon},
        {"path length", [](Spek_Type& s) { s.Schichtdicke = 0.1; }, yunit::LogEpsilon},
        {"unit to counts", [](Spek_Type& s) { s.yachse = yunit::Counts; }, yunit::LogEpsilon},
        {"assigned from another record",
         [](Spek_Type& s) { const SpekPtr o = record(xunit::Nanometer, 400, 0.1, std::vector<double>(3000, 0.125));
             s = *o; }, yunit::Transmittance},
        {"moved from another record",
         [](Spek_Type& s) { SpekPtr o = record(xunit::Nanometer, 400, 0.1, std::vector<double>(3000, 1.5));
             std::vector<double> shown(3000);
             // Reads the other record before it is moved, so that it may bring kept values of its
             // own along. Afterwards s must show its 1.5 throughout and nothing of its own earlier
             // list.
             AxisConverter(*o, axes(xunit::Nanometer, yunit::Transmittance)).yValues(shown);
             s = std::move(*o); }, yunit::Transmittance},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        SpekPtr s = record(xunit::Nanometer, 400, 0.1, awkwardValues(3000));
        s->Konzentration = 0.02;
        const Achsdata a = axes(xunit::Nanometer, c.yDisplay);
        std::vector<double> before(3000);
        // Reads all points once so that values are kept from before the change. Without this the
        // read after the change could not meet outdated ones.
        AxisConverter(*s, a).yValues(before);
        c.apply(*s);
        const AxisConverter conv(*s, a); // remade, as after any change of the record's units
        expectBulkIsPointAccess(conv, 0, static_cast<int>(s->OrdinatenWerte.size()), c.name);
        // A copy starts on its own and agrees.
        const SpekPtr copy = CopySpek(*s, true);
        // The copy takes over no kept values, so it cannot show numbers that belong to the source;
        // its own first bulk read starts afresh.
        EXPECT_TRUE(copy->shownValues.empty());
        expectBulkIsPointAccess(AxisConverter(*copy, a), 0, static_cast<int>(copy->OrdinatenWerte.size()), c.name);
    }
}

TEST(KeptValues, SwitchingDisplaysAndShownListsNeverMixesThem)
{
    // A Raman record with its wavelength list: nm shows WlWerte, cm^-1 OrdinatenWerte.
    SpekPtr s = record(xunit::RamanShift, 100, 1, awkwardValues(2100), yunit::Intensity);
    s->xtransformtype = xtransform::WavelengthToRaman;
    s->WlWerte.resize(2100);
    // The wavelength list rises evenly from 0 and so differs from the awkward values; a value kept
    // from the wrong list would show as a mismatch.
    for (std::size_t i = 0; i < 2100; ++i)
        s->WlWerte[i] = 0.001 * static_cast<double>(i);
    s->Wl_StartX = 532;
    s->Wl_dX = 0.1;
    s->Konzentration = 0.3;
    // Neighbouring entries differ in the list shown, the y form or both, and the last entry
    // repeats the second. Values kept for one pairing must therefore not answer for the next, and
    // the second round comes back to pairings already seen.
    const int displays[][2] = {{xunit::Wavenumber, 1}, {xunit::Nanometer, 1}, {xunit::Wavenumber, 12},
                               {xunit::Nanometer, 4},  {xunit::Nanometer, 13}, {xunit::Wavenumber, 4},
                               {xunit::Wavenumber, 6}, {xunit::Nanometer, 1}};
    for (int round = 0; round < 2; ++round)
        for (const auto& d : displays)
            expectBulkIsPointAccess(AxisConverter(*s, axes(d[0], d[1])), 0, 2100,
                                    "x " + std::to_string(d[0]) + ", y " + std::to_string(d[1]));
}

TEST(KeptValues, ThreadsReadingOneRecordAllGetItsValues)
{
    SpekPtr s = record(xunit::Nanometer, 400, 0.1, awkwardValues(20000));
    const Achsdata a = axes(xunit::Nanometer, yunit::Transmittance);
    const AxisConverter conv(*s, a);
    // The expected values come from point access, so no bulk read of the record precedes the
    // threads, and they can meet while its values are first being filled.
    std::vector<double> expected(20000);
    for (int i = 0; i < 20000; ++i)
        expected[static_cast<std::size_t>(i)] = conv.y(i);
    // The threads only count mismatches, and the main thread checks the total after joining them.
    // The counter is atomic because all four may add to it at once.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while threads are starting. The rest is
    // shared by reference and stays alive, as the threads are joined before the test ends.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<double> ys(20000);
            // Threads with even and odd t read whole and in pieces in opposite rounds. The pieces
            // begin at multiples of 3000, and the last has the remaining 2000 points.
            for (int k = 0; k < 20; ++k) {
                // Whole and in pieces, so that the threads meet on filling and on reading.
                if ((k + t) % 2 == 0)
                    AxisConverter(*s, a).yValues(ys);
                else
                    for (std::size_t first = 0; first < ys.size(); first += 3000)
                        AxisConverter(*s, a).yValues(std::span<double>(ys).subspan(first, std::min<std::size_t>(3000, ys.size() - first)),
                                                     static_cast<int>(first));
                for (std::size_t i = 0; i < ys.size(); ++i)
                    if (bits(ys[i]) != bits(expected[i]))
                        ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}
