// The peak table text: range, titles, number forms, widths that overlap a neighbour, minima,
// the Raman order and the line ends.

#include "processing/PeakTable.h"

#include "core/Numbers.h"
#include "core/Statistics.h"
#include "support/Records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace ardeno;
using namespace ardeno::test;

namespace {

// A Gaussian band: sigma is its standard deviation in x units and height its value at the centre.
// A negative height on a raised base gives a dip, which the minima test needs.
struct Band {
    double centre, sigma, height = 1;
};

// Absorbance bands on startX + i * dX.
SpekPtr bands(int x, double startX, double dX, int n, std::vector<Band> list, double base = 0)
{
    std::vector<double> y(static_cast<std::size_t>(n), base);
    for (int i = 0; i < n; ++i)
        for (const Band& b : list) {
            // t is the distance from the centre in sigmas, so the band falls to half height at
            // about 1.177 sigma on either side and its full width there is 2.3548 sigma.
            const double t = (startX + i * dX - b.centre) / b.sigma;
            // Bands add up. With centres 490 and 510 and sigma 8, each gives about 0.46 at 500, so
            // the sum of 0.92 between them never drops to half height.
            y[static_cast<std::size_t>(i)] += b.height * std::exp(-t * t / 2);
        }
    return record(x, yunit::Absorbance, startX, dX, std::move(y));
}

// The text split at CR LF; every line must end so.
std::vector<std::string> lines(const std::string& text)
{
    EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
    std::vector<std::string> out;
    std::size_t at = 0;
    // When no further CR LF is found, at stands behind the last one. It equals the text size just
    // when nothing follows that line end, which the check after the loop uses.
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        out.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "a line without CR LF";
    return out;
}

// Splits a peak row at its double tabs. The heading parts its titles with single tabs, so it would
// come back as one column here.
std::vector<std::string> columns(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = line.find("\t\t", at)) != std::string::npos; at = end + 2)
        out.push_back(line.substr(at, end - at));
    out.push_back(line.substr(at));
    return out;
}

TEST(PeakTable, OnePeakInNanometres)
{
    // The grid runs from 400 to 600 in steps of 1, so the centre falls exactly on point 100 and
    // the position and height can be compared as exact text.
    SpekPtr s = bands(xunit::Nanometer, 400, 1, 201, {{500, 5}});
    const Achsdata a = axes(xunit::Nanometer, yunit::Absorbance);
    const auto l = lines(CreatePeakTableText(*s, 0, false, 0, 0, 5, false, 0.004, a));
    ASSERT_EQ(l.size(), 4u) << "no closing empty line after a single peak";
    EXPECT_EQ(l[0], "Spectrum: sample");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], "wavelength [nm]\tabsorbance\tFWHM [nm]");
    const auto c = columns(l[3]);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0], "500");
    EXPECT_EQ(c[1], "1");
    // The expected width is 11.77. The tolerance leaves room for the rounding of the printed
    // number and for finding the half height between points.
    EXPECT_NEAR(std::stod(c[2]), 2.3548 * 5, 0.2);
}

TEST(PeakTable, WidthsReachingANeighbourAreDashed)
{
    const Achsdata a = axes(xunit::Nanometer, yunit::Absorbance);
    // dashed holds one expectation per band, in the order of the centres. In the second case the
    // first band is about 35 nm wide at half height, more than the 30 nm between the centres,
    // while the second is about 7 nm wide.
    struct Case {
        const char* name;
        std::vector<Band> bands;
        std::vector<bool> dashed;
    } cases[] = {
        {"both overlap", {{490, 8}, {510, 8}}, {true, true}},
        {"only the broad first one reaches the second", {{480, 15}, {510, 3}}, {true, false}},
        {"apart", {{450, 4}, {550, 4}}, {false, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SpekPtr s = bands(xunit::Nanometer, 400, 1, 201, k.bands);
        const auto l = lines(CreatePeakTableText(*s, 8, false, 0, 0, 5, false, 0.004, a));
        // Three heading lines, one row per peak and the empty line that ends a table of several
        // peaks. The size is asserted first because the rows are then read by index.
        ASSERT_EQ(l.size(), 3 + k.dashed.size() + 1) << "heading, peaks and a closing empty line";
        EXPECT_EQ(l.back(), "");
        for (std::size_t p = 0; p < k.dashed.size(); ++p) {
            const auto c = columns(l[3 + p]);
            ASSERT_EQ(c.size(), 3u);
            EXPECT_EQ(c[2] == "--", k.dashed[p]) << "peak " << p << ": " << l[3 + p];
        }
    }
}

TEST(PeakTable, StepWidthSetsTheDigitsOfPositions)
{
    const Achsdata a = axes(xunit::Nanometer, yunit::Absorbance);
    // 0.05: one more digit than 0.5; a step of 0 counts as a large one (no logarithm of 0).
    SpekPtr fine = bands(xunit::Nanometer, 1200, 0.05, 1401, {{1234.55, 2}});
    // Row 3 is the first peak and column 0 its position. 1234.55 is point 691 of this grid, so the
    // text shows whether both decimals survive.
    EXPECT_EQ(columns(lines(CreatePeakTableText(*fine, 0, false, 0, 0, 5, false, 0.004, a))[3])[0], "1234.55");
    SpekPtr coarse = bands(xunit::Nanometer, 1200, 0.5, 141, {{1234.5, 4}});
    EXPECT_EQ(columns(lines(CreatePeakTableText(*coarse, 0, false, 0, 0, 5, false, 0.004, a))[3])[0], "1234.5");
    SpekPtr flat = bands(xunit::Nanometer, 1200, 0.5, 41, {{1210, 2}});
    // The step is cleared after the record is built, so the ordinates still hold a band and the
    // search has something to print.
    flat->dX = 0;
    EXPECT_NO_THROW(CreatePeakTableText(*flat, 0, false, 0, 0, 5, false, 0.004, a));
}

TEST(PeakTable, TitlesFollowTheDisplayAndTheRecordUnits)
{
    // Each case pairs the unit shown with the record's own unit. A Raman record shown in
    // wavenumbers keeps its Raman title, an intensity record shown as transmittance has no
    // meaningful title, and display unit 0 gives empty titles.
    struct Case {
        int displayX, ownX, displayY, ownY;
        const char* heading;
    } cases[] = {
        {xunit::Nanometer, xunit::Nanometer, yunit::Transmittance, yunit::Intensity,
         "wavelength [nm]\tnonsense value\tFWHM [nm]"},
        {xunit::Wavenumber, xunit::RamanShift, yunit::Absorbance, yunit::Counts, "Raman shift [1/cm]\tcounts\tFWHM [1/cm]"},
        {xunit::Wavenumber, xunit::Wavenumber, 12, yunit::Absorbance,
         "wavenumber [1/cm]\ttransmittance (%)\tFWHM [1/cm]"},
        {xunit::Pixel, xunit::Pixel, 14, yunit::ArbitraryUnits, "Pixel   \tarbitr. units/(sec*mW)\tFWHM [pixels]"},
        {xunit::TeraHertz, xunit::TeraHertz, yunit::LogEpsilon, yunit::Absorbance, "frequency [THz]\tlog(Epsilon)\tFWHM [THz]"},
        {0, xunit::Nanometer, 0, yunit::Absorbance, "\t"},
    };
    // The join adds just the tab before the width title. The tab between the first two titles
    // comes from the title functions themselves, and for unit 0 it is absent, which leaves a
    // single tab.
    for (const Case& k : cases)
        EXPECT_EQ(peakTableXTitle(k.displayX, k.ownX) + peakTableYTitle(k.displayY, k.ownY) + "\t" +
                      peakTableWidthTitle(k.displayX),
                  k.heading);
}

TEST(PeakTable, MinimaCarryNoAssignmentColumn)
{
    // A transmittance band: a minimum of the absorbance.
    SpekPtr s = bands(xunit::Nanometer, 400, 1, 201, {{500, 5, -0.5}}, 1);
    const Achsdata a = axes(xunit::Nanometer, yunit::Absorbance);
    // The two flags set here, unlike in the other tests, ask for minima and for the assignment
    // column.
    const auto l = lines(CreatePeakTableText(*s, 0, true, 0, 0, 5, true, 0.004, a));
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[2], "wavelength [nm]\tabsorbance\tFWHM [nm]\tpeak assignment");
    const auto c = columns(l[3]);
    // The heading has a fourth title, but the row of a minimum ends after the width, with no
    // trailing separator that would make a fourth column.
    ASSERT_EQ(c.size(), 3u) << l[3];
    EXPECT_EQ(c[0], "500");
    // The base of 1 less the dip of 0.5.
    EXPECT_EQ(c[1], "0.5");
}

TEST(PeakTable, RamanShiftsShownAsWavenumbersRunFromTheHighestIndexDown)
{
    // The x values fall from 2000 to 1002, so the bands lie at points 100, 250 and 400. Going from
    // the highest index down therefore lists 1200 first and 1800 last.
    SpekPtr s = bands(xunit::RamanShift, 2000, -2, 500, {{1800, 6}, {1500, 6}, {1200, 6}});
    const Achsdata a = axes(xunit::Wavenumber, yunit::Absorbance);
    const auto l = lines(CreatePeakTableText(*s, 0, false, 0, 0, 5, false, 0.004, a));
    // Three heading lines, the empty line and three peaks. Here the empty line is number 3, so the
    // peak rows start at 4.
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[2].substr(0, 19), "Raman shift [1/cm]\t");
    EXPECT_EQ(l[3], "") << "the closing empty line comes right after the heading";
    EXPECT_EQ(columns(l[4])[0], "1200");
    EXPECT_EQ(columns(l[5])[0], "1500");
    EXPECT_EQ(columns(l[6])[0], "1800");
}

TEST(PeakTable, RangeEndsAtTheSecondPointAndAGivenRangeLimitsTheSearch)
{
    const Achsdata a = axes(xunit::Nanometer, yunit::Absorbance);
    // A maximum at the very first point lies outside the range.
    SpekPtr s = bands(xunit::Nanometer, 400, 1, 201, {{400, 3}, {500, 5}});
    auto l = lines(CreatePeakTableText(*s, 0, false, 0, 0, 5, false, 0.004, a));
    // With both limits 0 the record is searched from its second point, so the band at 400 gives no
    // row and 500 is the single peak.
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(columns(l[3])[0], "500");
    SpekPtr two = bands(xunit::Nanometer, 400, 1, 201, {{450, 5}, {550, 5}});
    // The limits are x values: 520 to 600 keeps the band at 550 and leaves out the one at 450.
    l = lines(CreatePeakTableText(*two, 0, false, 520, 600, 5, false, 0.004, a));
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(columns(l[3])[0], "550");
}

} // namespace
