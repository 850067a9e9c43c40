// The JCAMP-DX reader on small files written here: one table in every data form, the axis
// directions, the units, link files, what it cannot read and what it refuses.

#include "formats/JcampAsdf.h"
#include "formats/JcampReader.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "support/ReaderOutcome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>
#include <limits>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Runs the reader on text held in memory. The name stands in for a path and turns up in messages
// and errors, so tests that compare those pass their own. An exception from the loader passes
// straight through to the caller.
SpekList readJcamp(const std::string& text, const std::string& name = "/data/test.jdx")
{
    SpekList list;
    LoadJcampBytes(list, text, name);
    return list;
}

// Header lines for the form tests. YFACTOR 0.01 makes a written 100 come back as 1.00, and extra
// goes last so that a test can add labels before the table's own.
std::string header(const std::string& units, const std::string& extra = "")
{
    return "##TITLE= test\r\n##JCAMP-DX= 4.24\r\n##DATA TYPE= INFRARED SPECTRUM\r\n##XUNITS= " + units +
           "\r\n##YUNITS= ABSORBANCE\r\n##XFACTOR= 1\r\n##YFACTOR= 0.01\r\n" + extra;
}

// Eight ordinates 100 105 105 105 98 98 110 120 (x 4000 down to 3993) in each data form.
const std::string Values = "##FIRSTX= 4000\r\n##LASTX= 3993\r\n##NPOINTS= 8\r\n##XYDATA= (X++(Y..Y))\r\n";
// The eight ordinates after YFACTOR: 100 becomes 1.00, 98 becomes 0.98 and so on.
const std::vector<double> Expected = {1.00, 1.05, 1.05, 1.05, 0.98, 0.98, 1.10, 1.20};

// One spelling of the same table: data holds the table lines alone, between the XYDATA label and
// END.
struct FormCase {
    const char* name;
    std::string data;
};

class JcampForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(JcampForms, GiveTheSameValues)
{
    // Collects the messages the reader would show, so that the test can assert below that a
    // readable table raises none.
    test::ScopedPrompts prompts;
    const SpekList list = readJcamp(header("1/CM") + Values + GetParam().data + "##END=\r\n");
    // ASSERT rather than EXPECT, because the next line takes the first record and would index an
    // empty list.
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_EQ(s.Typ, JcampFormatCode);
    EXPECT_EQ(s.Text4, JcampTag);
    EXPECT_EQ(s.Text1, "test");
    EXPECT_EQ(s.xachse, xunit::Wavenumber);
    EXPECT_EQ(s.yachse, yunit::Absorbance);
    EXPECT_EQ(s.Methode, method::Ftir);
    EXPECT_EQ(s.AnzahlWerte, 8);
    ASSERT_EQ(s.OrdinatenWerte.size(), Expected.size());
    for (std::size_t k = 0; k < Expected.size(); ++k)
        EXPECT_NEAR(s.OrdinatenWerte[k], Expected[k], 1e-12) << k;
    // The step follows from the ends and the count: (3993 - 4000) / 7 = -1.
    EXPECT_DOUBLE_EQ(s.StartX, 4000);
    EXPECT_DOUBLE_EQ(s.dX, -1);
}

// In the squeezed forms a letter carries sign and first digit: A05 is 105, I8 is 98. U after A05
// makes three of it in all, T makes two. In the difference forms N is +5, p is -7, J2 is +12 and %
// is 0, so A00N%% gives 100 105 105 105. The next line then opens with A05 at x 3997, which
// repeats the last ordinate as a check and adds no point. In the last case the closing 3993@ reads
// 0 while the last ordinate is 120, and the table is still expected to be accepted.
INSTANTIATE_TEST_SUITE_P(
    Forms, JcampForms,
    ::testing::Values(FormCase{"Plain", "4000 100 105 105 105\r\n3996 98 98 110 120\r\n"},
                      FormCase{"PlainWithComments", "4000 100 105 105 105 $$ first\r\n3996 98,98,110,120\r\n"},
                      FormCase{"Packed", "4000+100+105+105+105\r\n3996+98+98+110+120\r\n"},
                      FormCase{"Squeezed", "4000A00A05A05A05\r\n3996I8I8A10A20\r\n"},
                      FormCase{"SqueezedDuplicates", "4000A00A05U\r\n3996I8TA10A20\r\n"},
                      FormCase{"DifferencesWithChecks", "4000A00N%%\r\n3997A05p%J2J0\r\n3993A20\r\n"},
                      FormCase{"DifferencesDuplicated", "4000A00N%T\r\n3997A05p%J2J0\r\n3993A20\r\n"},
                      FormCase{"CheckValueFollowedByDifferences", "4000A00N%\r\n3998A05%p%J2J0\r\n3993A20\r\n"},
                      FormCase{"CheckLineOfItsOwnClosesTheTable", "4000A00N%%p%J2J0\r\n3993@\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ordinates decoded line by line: what a DUP repeats, where the check value goes.
TEST(JcampAsdf, RepeatsTheLastTokenAndDropsTheCheckValue)
{
    std::vector<double> out;
    // Carried from one line to the next: a line that ends in a difference leaves its last ordinate
    // here, and the following line's first value is checked against it.
    AsdfState state;
    AsdfLine line;
    // x is 10, A1 is 11, K adds 2 for 13, and U makes three K in all, giving 15 and 17. The factor
    // 2 is applied to what is written out, so the state keeps 17 and not 34.
    ASSERT_EQ(decodeAsdfLine("10A1KU", 2.0, state, out, line, 100), AsdfStatus::Ok);
    EXPECT_EQ(out, (std::vector<double>{22, 26, 30, 34})); // K (+2) then U: the difference twice more
    EXPECT_TRUE(state.difPending);
    EXPECT_DOUBLE_EQ(line.x, 10);
    // A7 is 17 and matches the ordinate left by the line before, so it is counted in checked and
    // not as a value. j then takes off 1: 16 times 2 is 32. This works only with the same state as
    // the previous call.
    ASSERT_EQ(decodeAsdfLine("14A7j", 2.0, state, out, line, 100), AsdfStatus::Ok);
    EXPECT_EQ(line.checked, 1u);
    EXPECT_EQ(line.values, 1u);
    EXPECT_DOUBLE_EQ(out.back(), 32);

    // A state set up by hand as if the last line had ended on a difference at 17. The next line
    // opens with A6, which is 16, so the check must fail.
    AsdfState broken;
    broken.last = 17;
    broken.haveLast = true;
    broken.difPending = true;
    EXPECT_EQ(decodeAsdfLine("14A6J1", 1.0, broken, out, line, 100), AsdfStatus::CheckFailed);
    // The check also holds for plain numbers: state still waits for 16 after the j above, and this
    // line opens with 150.
    EXPECT_EQ(decodeAsdfLine("14 1.5E+02 2E-1", 1.0, state, out, line, 100), AsdfStatus::CheckFailed);

    struct Bad {
        const char* line;
        AsdfStatus status;
    };
    // S5 is a repeat with nothing before it to repeat, so a fresh state makes it unreadable. The
    // last line asks for far more than the 1000 values allowed and must be turned down by its
    // count.
    for (const Bad& b : {Bad{"   ", AsdfStatus::Empty}, Bad{"10 A1 ?", AsdfStatus::Unreadable},
                         Bad{"10 x5", AsdfStatus::Unreadable}, Bad{"10 S5", AsdfStatus::Unreadable},
                         Bad{"10 A1 s99999999999", AsdfStatus::TooMany}}) {
        // A new state for each line, since a leftover ordinate would give S5 something to repeat.
        AsdfState fresh;
        std::vector<double> values;
        EXPECT_EQ(decodeAsdfLine(b.line, 1.0, fresh, values, line, 1000), b.status) << b.line;
    }
}

// Lines of plain whole numbers go one way through the decoder, lines with anything else in
// them another; both give the values as written, also past a buffer's worth of ordinates, at
// the limit of values, for a line of an abscissa alone and for exponents beyond a double.
TEST(JcampAsdf, PlainAndMixedLinesGiveTheirValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Seventy ordinates running from -50 up to 157 in steps of 3, with the doubled values beside
    // them.
    std::string wide = "10";
    std::vector<double> wideValues;
    for (int k = 0; k < 70; ++k) {
        wide += " " + std::to_string(k * 3 - 50);
        wideValues.push_back(2.0 * (k * 3 - 50));
    }
    // One line with the limit it is decoded under and what must come out, including the values
    // already delivered when the limit stops it.
    struct Case {
        std::string line;
        std::size_t maxValues;
        AsdfStatus status;
        std::vector<double> values; // after a factor of 2
        double last;                // the state's last ordinate afterwards (before the factor)
    };
    for (const Case& c : {Case{"10 1,-2\t+3;-0", 100, AsdfStatus::Ok, {2, -4, 6, -0.0}, -0.0},
                          Case{"10", 100, AsdfStatus::Ok, {}, 7},
                          Case{wide, 100, AsdfStatus::Ok, wideValues, 157},
                          Case{"10 1 2 3", 2, AsdfStatus::TooMany, {2, 4}, 7},
                          Case{"10 1 2A3", 100, AsdfStatus::Ok, {2, 4, 26}, 13},
                          Case{"10 1 2.5", 100, AsdfStatus::Ok, {2, 5}, 2.5},
                          Case{"10 1 1E+2 E5", 100, AsdfStatus::Ok, {2, 200, 110}, 55},
                          Case{"10 000000000000000001 -3", 100, AsdfStatus::Ok, {2, -6}, -3},
                          Case{"10 2E+999999 2E-999999", 100, AsdfStatus::Ok, {inf, 0}, 0}}) {
        AsdfState state;
        // Seeded with 7 so that a line without ordinates can be seen to leave it alone. No
        // difference is pending, so the first ordinate counts as a value and is not compared with
        // 7.
        state.last = 7;
        state.haveLast = true;
        std::vector<double> out;
        AsdfLine line;
        ASSERT_EQ(decodeAsdfLine(c.line, 2.0, state, out, line, c.maxValues), c.status) << c.line;
        EXPECT_EQ(out, c.values) << c.line;
        // The vector comparison treats -0.0 and 0.0 as equal, so the signs are compared one by
        // one. The smaller size bounds the loop because a size mismatch above does not stop the
        // test.
        for (std::size_t k = 0; k < std::min(out.size(), c.values.size()); ++k)
            EXPECT_EQ(std::signbit(out[k]), std::signbit(c.values[k])) << c.line << " " << k;
        // After a line that stopped at the limit, x, count and state are left unchecked.
        if (c.status != AsdfStatus::Ok)
            continue;
        EXPECT_DOUBLE_EQ(line.x, 10) << c.line;
        EXPECT_EQ(line.values, c.values.size()) << c.line;
        EXPECT_EQ(state.last, c.last) << c.line;
        EXPECT_EQ(std::signbit(state.last), std::signbit(c.last)) << c.line;
        EXPECT_FALSE(state.difPending) << c.line;
    }
}

// A whole file and the axis it must be stored with: unit code, first x, step, and the values in
// stored order, which may be the reverse of the file's.
struct AxisCase {
    const char* name;
    std::string text;
    int xachse;
    double startX, dX;
    std::vector<double> values;
};

class JcampAxes : public ::testing::TestWithParam<AxisCase> {};

TEST_P(JcampAxes, RunAsTheirUnitsDo)
{
    const AxisCase& c = GetParam();
    test::ScopedPrompts prompts;
    const SpekList list = readJcamp(c.text);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    // Direction shows in three places at once: a reversed table needs its start, the sign of its
    // step and the order of its values changed together.
    EXPECT_EQ(s.xachse, c.xachse);
    EXPECT_NEAR(s.StartX, c.startX, 1e-9);
    EXPECT_NEAR(s.dX, c.dX, 1e-9);
    ASSERT_EQ(s.OrdinatenWerte.size(), c.values.size());
    for (std::size_t k = 0; k < c.values.size(); ++k)
        EXPECT_NEAR(s.OrdinatenWerte[k], c.values[k], 1e-12) << k;
}

// A table file with NPOINTS fixed at 4, so lines must hold four ordinates. FIRSTX and LASTX are
// given separately from the x values in the lines, which lets a case make them disagree.
std::string plainTable(const std::string& units, const std::string& first, const std::string& last,
                       const std::string& lines, const std::string& extra = "")
{
    return "##TITLE= t\r\n##XUNITS= " + units + "\r\n##YUNITS= ABSORBANCE\r\n" + extra + "##FIRSTX= " + first +
           "\r\n##LASTX= " + last + "\r\n##NPOINTS= 4\r\n##XYDATA= (X++(Y..Y))\r\n" + lines + "##END=\r\n";
}

// Wavenumber tables are stored descending and wavelengths ascending: 400 to 4000 written as 4 3 2
// 1 becomes 4000, step -1200, values 1 2 3 4. Unknown units keep the file's order. In the factor
// case the header says 1 to 2, but the lines start at 1000 and 1400; halved, that is 500 and 700
// with two values a line, so the step is 100. Points are resampled evenly and ascending, even for
// wavenumbers: at 1600, between 1000 (4) and 3000 (2), the value is 3.4. In the last case the step
// comes from the announced two billion points, the values from the four lines.
INSTANTIATE_TEST_SUITE_P(
    Directions, JcampAxes,
    ::testing::Values(
        AxisCase{"WavenumbersDescending", plainTable("1/CM", "4000", "400", "4000 1 2\r\n1600 3 4\r\n"), 2, 4000,
                 -1200, {1, 2, 3, 4}},
        AxisCase{"WavenumbersWrittenAscendingAreStoredDescending",
                 plainTable("1/CM", "400", "4000", "400 4 3\r\n2800 2 1\r\n"), 2, 4000, -1200, {1, 2, 3, 4}},
        AxisCase{"WavelengthWrittenDescendingIsStoredAscending",
                 plainTable("NANOMETERS", "700", "400", "700 4 3\r\n500 2 1\r\n"), 1, 400, 100, {1, 2, 3, 4}},
        AxisCase{"FactorsScaleXAndYAndTheEndsComeFromTheLines",
                 plainTable("NM", "1", "2", "1000 10 20\r\n1400 30 40\r\n", "##XFACTOR= 0.5\r\n##YFACTOR= 0.1\r\n"),
                 1, 500, 100, {1, 2, 3, 4}},
        AxisCase{"MicrometresAscending", plainTable("MICROMETERS", "3", "0", "3 4 3\r\n1 2 1\r\n"), 4, 0, 1,
                 {1, 2, 3, 4}},
        AxisCase{"UnknownUnitsKeepTheFilesDirection", plainTable("SECONDS", "8", "2", "8 1 2\r\n4 3 4\r\n"), 1, 8,
                 -2, {1, 2, 3, 4}},
        AxisCase{"PointsAreResampledAscending",
                 "##TITLE= t\r\n##XUNITS= 1/CM\r\n##YUNITS= ABSORBANCE\r\n##XYPOINTS= (XY..XY)\r\n4000, 1\r\n"
                 "3000, 2\r\n1000, 4\r\n400, 5\r\n##END=\r\n",
                 2, 400, 1200, {5, 3.4, 2.2, 1}},
        AxisCase{"PointsWithDecimalCommas",
                 "##TITLE= t\r\n##XUNITS= NANOMETERS\r\n##YUNITS= ABSORBANCE\r\n##XYPOINTS= (XY..XY)\r\n400,5, 1,5\r\n"
                 "401,5, 2,5\r\n402,5, 3,5\r\n##END=\r\n",
                 1, 400.5, 1, {1.5, 2.5, 3.5}},
        AxisCase{"PointGroupsEndedBySemicolons",
                 "##TITLE= t\r\n##XUNITS= NANOMETERS\r\n##YUNITS= ABSORBANCE\r\n##XYPOINTS= (XY..XY)\r\n400 1; 401 2;"
                 "\r\n402 3; 403 4;\r\n##END=\r\n",
                 1, 400, 1, {1, 2, 3, 4}},
        AxisCase{"PairLinesUnderXydataTakeTheAxisFromTheHeader",
                 "##TITLE= t\r\n##XUNITS= NANOMETERS\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 400\r\n##LASTX= 403\r\n"
                 "##NPOINTS= 4\r\n##XYDATA= (XY..XY)\r\n400, 1\r\n401, 2\r\n402, 3\r\n403, 4\r\n##END=\r\n",
                 1, 400, 1, {1, 2, 3, 4}},
        AxisCase{"OrdinateLinesEndAtTheNextLabel",
                 "##TITLE= t\r\n##XUNITS= NANOMETERS\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 400\r\n##LASTX= 403\r\n"
                 "##NPOINTS= 2000000000\r\n##XYDATA= (Y..Y)\r\n1\r\n2\r\n3\r\n4\r\n##END=\r\n",
                 1, 400, 3.0 / 1999999999, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty yUnits or dataType means that the label is left out of the file altogether, not written
// with an empty value.
struct UnitsCase {
    const char* name;
    std::string yUnits;
    std::string dataType;
    int xachse, yachse, methode;
    double stored; // the first value 0.5 as stored
};

class JcampUnits : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(JcampUnits, SetCodesAndTheStoredForm)
{
    const UnitsCase& c = GetParam();
    // No YFACTOR is given, so the first ordinate reaches the unit conversion as 0.5.
    const std::string text = "##TITLE= t\r\n" + (c.dataType.empty() ? "" : "##DATA TYPE= " + c.dataType + "\r\n") +
                             "##XUNITS= NANOMETERS\r\n" + (c.yUnits.empty() ? "" : "##YUNITS= " + c.yUnits + "\r\n") +
                             "##FIRSTX= 400\r\n##LASTX= 403\r\n##NPOINTS= 4\r\n##XYDATA= (X++(Y..Y))\r\n"
                             "400 0.5 1 2 4\r\n##END=\r\n";
    const SpekList list = readJcamp(text);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.xachse, c.xachse);
    EXPECT_EQ(s.yachse, c.yachse);
    EXPECT_EQ(s.Methode, c.methode);
    EXPECT_NEAR(s.OrdinatenWerte[0], c.stored, 1e-9);
}

// Transmittance and reflectance are stored as the negative decadic logarithm: 0.5 gives about
// 0.301, and 0.5 percent is 0.005 and gives about 2.301. Missing units count as transmittance.
// Epsilon is scaled by 1e-5, and its logarithm is first raised back to a power of ten: 10 to the
// 0.5 is about 3.162, stored as 3.162e-5. The method is -1 unless the units or the data type
// settle it; the last four cases set it through the data type alone.
INSTANTIATE_TEST_SUITE_P(
    Units, JcampUnits,
    ::testing::Values(UnitsCase{"Transmittance", "TRANSMITTANCE", "", 1, 1, -1, -std::log10(0.5)},
                      UnitsCase{"NoUnitsAreTransmittance", "", "", 1, 1, -1, -std::log10(0.5)},
                      UnitsCase{"TransmittancePercent", "Transmission (%)", "", 1, 12, -1, -std::log10(0.005)},
                      UnitsCase{"Reflectance", "REFLECTANCE", "", 1, 6, 0, -std::log10(0.5)},
                      UnitsCase{"Absorbance", "ABSORBANCE", "", 1, 2, -1, 0.5},
                      UnitsCase{"Arbitrary", "ARBITRARY UNITS", "", 1, 11, -1, 0.5},
                      UnitsCase{"Counts", "COUNTS", "", 1, 9, -1, 0.5},
                      UnitsCase{"CountsPerSecond", "COUNTS/S", "", 1, 10, -1, 0.5},
                      UnitsCase{"LogOneOverR", "LOG(1/R)", "", 1, 7, -1, 0.5},
                      UnitsCase{"KubelkaMunk", "KUBELKA-MUNK", "", 1, 8, -1, 0.5},
                      UnitsCase{"MicromolPerMolTimesHundred", "(micromol/mol)-1m-1 (base 10)", "", 1, 2, -1, 50},
                      UnitsCase{"Epsilon", "EPSILON", "", 1, 3, 0, 0.5e-5},
                      UnitsCase{"LogEpsilon", "Logarithm epsilon", "", 1, 4, 0, std::pow(10.0, 0.5) * 1e-5},
                      UnitsCase{"RamanSpectrum", "ARBITRARY UNITS", "RAMAN SPECTRUM", 1, 11, 3, 0.5},
                      UnitsCase{"NearInfrared", "ABSORBANCE", "NEAR INFRARED SPECTRUM", 1, 2, 1, 0.5},
                      UnitsCase{"UvVis", "ABSORBANCE", "UV/VIS SPECTRUM", 1, 2, 0, 0.5},
                      UnitsCase{"Terahertz", "ABSORBANCE", "TERAHERTZ SPECTRUM", 1, 2, 7, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// The same 1/CM label means Raman shift instead of wavenumber when the data type is Raman. The
// axis is still stored descending, so 100 to 400 with 1 2 3 4 starts at 400 with 4.
TEST(JcampRaman, KeepsTheRamanShiftAxis)
{
    const SpekList list = readJcamp("##TITLE= r\r\n##DATA TYPE= RAMAN SPECTRUM\r\n##XUNITS= 1/CM\r\n##YUNITS= COUNTS\r\n"
                                    "##FIRSTX= 100\r\n##LASTX= 400\r\n##NPOINTS= 4\r\n##XYDATA= (X++(Y..Y))\r\n"
                                    "100 1 2 3 4\r\n##END=\r\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, xunit::RamanShift);
    EXPECT_EQ(list[0]->Methode, method::Raman);
    EXPECT_DOUBLE_EQ(list[0]->StartX, 400);
    EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>{4, 3, 2, 1}));
}

// An outer file of three blocks that differ in title alone. The last END closes the outer file;
// each block brings its own.
std::string linkFile(const char* first, const char* second, const char* third)
{
    const auto block = [](const char* title) {
        return std::string("##TITLE= ") + title +
               "\r\n##XUNITS= NANOMETERS\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 400\r\n##LASTX= 403\r\n##NPOINTS= 4\r\n"
               "##XYDATA= (X++(Y..Y))\r\n400 1 2 3 4\r\n##END=\r\n";
    };
    return "##TITLE= link\r\n##DATA TYPE= LINK\r\n##BLOCKS= 3\r\n" + block(first) + block(second) + block(third) +
           "##END=\r\n";
}

// Blocks that share one title could not be told apart, so they are expected to take the outer
// title and their number. Different titles are kept as they are.
TEST(JcampLinkFiles, GiveOneRecordPerBlockNamedByTitleOrNumber)
{
    std::vector<std::string> legends;
    for (const SpekPtr& s : readJcamp(linkFile("same", "same", "same"), "/d/link.dx"))
        legends.push_back(s->Text1.str());
    EXPECT_EQ(legends, (std::vector<std::string>{"link - subfile 1", "link - subfile 2", "link - subfile 3"}));
    legends.clear();
    for (const SpekPtr& s : readJcamp(linkFile("dark", "reference", "sample"), "/d/link.dx"))
        legends.push_back(s->Text1.str());
    EXPECT_EQ(legends, (std::vector<std::string>{"dark", "reference", "sample"}));
}

// One value for each text field, with quotes and trailing comments to be stripped from the title.
TEST(JcampHeader, FillsTheTextsAndLogsEveryHeaderLine)
{
    const SpekList list = readJcamp(
        "##TITLE= \"quoted\" $$ comment\r\n##SAMPLE DESCRIPTION= powder\r\n##DATA TYPE= INFRARED SPECTRUM\r\n"
        "##DATA PROCESSING= baseline\r\n##SPECTROMETER/DATA SYSTEM= Bench 1\r\n##DATE= 97-01.28\r\n##TIME= 10:00\r\n"
        "##ORIGIN= lab\r\n##XUNITS= 1/CM\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 400\r\n##LASTX= 403\r\n##NPOINTS= 4\r\n"
        "##XYDATA= (X++(Y..Y)) $$ comment\r\n400 1 2 3 4\r\n##END=\r\n");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    // The quotes and the comment go, but the blank that stood before the comment stays, hence the
    // space ahead of the comma.
    EXPECT_EQ(s.Text1, "quoted , Sample Description: powder");
    EXPECT_EQ(s.Text2, "INFRARED SPECTRUM, baseline");
    EXPECT_EQ(s.Text3, "Bench 1");
    // The dash and the point in 97-01.28 both become slashes, and the time is appended after a
    // blank.
    EXPECT_EQ(s.Datum, "97/01/28 10:00");
    // Fourteen labels from TITLE to XYDATA. The data line and END are not logged, and the logged
    // lines keep their comments, unlike the texts above.
    EXPECT_EQ(s.LogText.size(), 14u);
    EXPECT_EQ(s.LogText.back(), "##XYDATA= (X++(Y..Y)) $$ comment");
    EXPECT_EQ(s.LinienArt, static_cast<std::uint8_t>(PenStyle::Solid));
}

// This ORIGIN together with the fluorescence type selects a tag of its own and a scaling: 250 to
// 1000 come back as 1 to 4. The XYDATA label is written without a blank after the equals sign and
// must still be recognised.
TEST(JcampHeader, PerkinElmerFluorescenceIsScaled)
{
    const SpekList list = readJcamp("##TITLE= f\r\n##DATA TYPE= FLUORESCENCE SPECTRUM\r\n##ORIGIN= PerkinElmer WinLab\r\n"
                                    "##XUNITS= NANOMETERS\r\n##YUNITS= INTENSITY\r\n##FIRSTX= 400\r\n##LASTX= 403\r\n"
                                    "##NPOINTS= 4\r\n##XYDATA=(X++(Y..Y))\r\n400 250 500 750 1000\r\n##END=\r\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Text4, PerkinElmerJcampTag);
    EXPECT_EQ(list[0]->Methode, method::Fluorescence);
    EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>{1, 2, 3, 4}));
}

// records counts the blocks, each of which gives an empty record; messages may be lower, since
// some content is passed over in silence.
struct UnreadableCase {
    const char* name;
    std::string text;
    std::size_t records, messages;
};

class JcampUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

// What the program cannot read is said once per block and gives records without values,
// never invented numbers.
TEST_P(JcampUnreadable, SayItAndGiveRecordsWithoutValues)
{
    const UnreadableCase& c = GetParam();
    test::ScopedPrompts prompts;
    const SpekList list = readJcamp(c.text, "/d/x.jdx");
    // A record per block is kept even when nothing could be read, so its header is not lost with
    // the values.
    ASSERT_EQ(list.size(), c.records);
    for (const SpekPtr& s : list) {
        EXPECT_TRUE(s->OrdinatenWerte.empty());
        EXPECT_EQ(s->AnzahlWerte, 0);
    }
    ASSERT_EQ(prompts->shown.size(), c.messages);
    // The whole message is compared, so a change of its wording in the reader has to be made here
    // too.
    for (const std::string& m : prompts->shown)
        EXPECT_EQ(m, "/d/x.jdx\n\ncan not be read by " + coreSettings().ProductNameText + "!");
}

// Units and axis for four points from 400 to 403, shared by the cases below. Good is built from it
// during static initialisation, so Body has to stay above Good.
const std::string Body = "##XUNITS= NANOMETERS\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 400\r\n##LASTX= 403\r\n##NPOINTS= 4\r\n";

// In CheckValueThatDiffers the first line gives 11 and 22, but the next opens with A9, which is
// 19. HugeDuplicateCount asks for billions of copies in a table of four points. The last two cases
// expect no message: one has no data label at all, the other lacks the closing parenthesis of its
// form, and both give a single empty record.
INSTANTIATE_TEST_SUITE_P(
    Content, JcampUnreadable,
    ::testing::Values(
        UnreadableCase{"PeakTable", "##TITLE= p\r\n##DATA CLASS= PEAK TABLE\r\n" + Body + "##PEAK TABLE= (XY..XY)\r\n400, 1\r\n##END=\r\n", 1, 1},
        UnreadableCase{"Nmr", "##TITLE= n\r\n##DATA TYPE= NMR SPECTRUM\r\n" + Body + "##XYDATA= (X++(Y..Y))\r\n400 1 2 3 4\r\n##END=\r\n", 1, 1},
        UnreadableCase{"TwoMassSpectra",
                       "##TITLE= l\r\n##BLOCKS= 2\r\n##TITLE= a\r\n##DATA TYPE= MASS SPECTRUM\r\n" + Body +
                           "##XYDATA= (X++(Y..Y))\r\n400 1 2 3 4\r\n##END=\r\n##TITLE= b\r\n##DATA TYPE= MASS SPECTRUM\r\n" +
                           Body + "##XYDATA= (X++(Y..Y))\r\n400 1 2 3 4\r\n##END=\r\n",
                       2, 2},
        UnreadableCase{"TokenOfNoForm", "##TITLE= t\r\n" + Body + "##XYDATA= (X++(Y..Y))\r\n400 1 2 x3 4\r\n##END=\r\n", 1, 1},
        UnreadableCase{"UnknownValueMark", "##TITLE= t\r\n" + Body + "##XYDATA= (X++(Y..Y))\r\n400 1 2 ? 4\r\n##END=\r\n", 1, 1},
        UnreadableCase{"CheckValueThatDiffers", "##TITLE= t\r\n" + Body + "##XYDATA= (X++(Y..Y))\r\n400A1J1\r\n402A9J1\r\n##END=\r\n", 1, 1},
        UnreadableCase{"HugeDuplicateCount", "##TITLE= t\r\n" + Body + "##XYDATA= (X++(Y..Y))\r\n400A1s999999999\r\n##END=\r\n", 1, 1},
        UnreadableCase{"OrdinateThatIsNoNumber", "##TITLE= t\r\n" + Body + "##XYDATA= (Y..Y)\r\n1\r\ntwo\r\n3\r\n4\r\n##END=\r\n", 1, 1},
        UnreadableCase{"TextWithoutDataLabel", "##TITLE= t\r\njust text\r\n", 1, 0},
        UnreadableCase{"FormOfNoKind", "##TITLE= t\r\n" + Body + "##XYDATA= (X++(Y..Y)\r\n400 1 2 3 4\r\n##END=\r\n", 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that end in an exception, in contrast to the unreadable ones above, which give an empty
// record.
struct RefusedCase {
    const char* name;
    std::string text;
    std::size_t kept; // records of earlier blocks that stay
};

class JcampRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JcampRefused, ThrowTheirErrorAndKeepEarlierBlocks)
{
    const RefusedCase& c = GetParam();
    SpekList list;
    // The list is filled as the blocks are read, so it is looked at after the throw: records
    // finished before the bad block must still be in it.
    EXPECT_THROW(LoadJcampBytes(list, c.text, "/d/bad.jdx"), Error);
    EXPECT_EQ(list.size(), c.kept);
    // A second run into a new list to look at the exception itself. A ReadError must name the
    // file; other errors of the family are accepted without looking at their text.
    try {
        SpekList again;
        LoadJcampBytes(again, c.text, "/d/bad.jdx");
    } catch (const ReadError& e) {
        EXPECT_NE(std::string(e.what()).find("/d/bad.jdx"), std::string::npos) << e.what();
    } catch (const Error&) {
    }
}

// A complete readable block, put in front of a broken one to show that it survives.
const std::string Good =
    "##TITLE= a\r\n" + Body + "##XYDATA= (X++(Y..Y))\r\n400 1 2 3 4\r\n##END=\r\n";

// Several of these leave no usable step: one point makes the divisor, count minus one, zero, and
// ends of 400 and 400 make the step zero. In SecondBlockBroken the first block is sound and the
// second has a single point, so one record stays.
INSTANTIATE_TEST_SUITE_P(
    Files, JcampRefused,
    ::testing::Values(
        RefusedCase{"Empty", "", 0},
        RefusedCase{"OnePointTable", "##TITLE= t\r\n##XUNITS= NM\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 400\r\n##LASTX= 400\r\n"
                                     "##NPOINTS= 1\r\n##XYDATA= (Y..Y)\r\n1\r\n##END=\r\n", 0},
        RefusedCase{"NoPointsAnnounced", "##TITLE= t\r\n##XUNITS= NM\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 400\r\n"
                                         "##LASTX= 403\r\n##NPOINTS= 0\r\n##XYDATA= (Y..Y)\r\n1\r\n2\r\n##END=\r\n", 0},
        RefusedCase{"OneValueOnOneLine", "##TITLE= t\r\n##XUNITS= NM\r\n##YUNITS= ABSORBANCE\r\n##XYDATA= (X++(Y..Y))\r\n"
                                         "400 1\r\n##END=\r\n", 0},
        RefusedCase{"EqualEnds", "##TITLE= t\r\n##XUNITS= NM\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 400\r\n##LASTX= 400\r\n"
                                 "##NPOINTS= 4\r\n##XYDATA= (X++(Y..Y))\r\n400 1 2 3 4\r\n##END=\r\n", 0},
        RefusedCase{"OnePoint", "##TITLE= t\r\n##XYPOINTS= (XY..XY)\r\n400, 1\r\n##END=\r\n", 0},
        RefusedCase{"PointsAtOneX", "##TITLE= t\r\n##XYPOINTS= (XY..XY)\r\n400, 1\r\n400, 2\r\n##END=\r\n", 0},
        RefusedCase{"PointWithoutNumber", "##TITLE= t\r\n##XYPOINTS= (XY..XY)\r\nfour, 1\r\n401, 2\r\n##END=\r\n", 0},
        RefusedCase{"SecondBlockBroken", "##TITLE= l\r\n##BLOCKS= 2\r\n" + Good +
                                             "##TITLE= b\r\n##XYPOINTS= (XY..XY)\r\n400, 1\r\n##END=\r\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- files read through the reader's buffer -------------------------------------------------

// A table of n lines of ten ordinates, x from 0 on, each line ended by eol; AFFN numbers, or
// DIF/DUP with the check value at the start of each next line.
std::string bigTable(std::size_t lines, std::string_view eol, bool dif)
{
    std::string t;
    // Running ordinate of the difference form, carried across lines because each new line has to
    // open with the value the last one ended on.
    long y = 5000;
    for (std::size_t l = 0; l < lines; ++l) {
        t += std::to_string(l * 10);
        if (!dif) {
            // The remainder keeps each number between 1000000 and 1999982, always seven digits, so
            // a plain line is about 88 characters long with CR LF.
            for (int k = 0; k < 10; ++k)
                t += " " + std::to_string(1'000'000 + static_cast<long>((l * 7919 + k * 104729) % 999983));
        } else {
            t += "@" + std::to_string(y); // SQZ: '@' is a leading 0, so y itself (the check value)
            for (int k = 0; k < 10; ++k) {
                // Differences cycle through -2 to 2. Ten in a row make two full cycles and add up
                // to 0, so y is back at 5000 at each line's end.
                const int d = static_cast<int>((l + k) % 5) - 2;
                // Zero is %, 1 and 2 are J and K, -1 and -2 are j and k. The first line thus reads
                // 0@5000kj%JKkj%JK.
                t += d == 0 ? "%" : std::string(1, static_cast<char>(d > 0 ? 'J' + d - 1 : 'j' - d - 1));
                y += d;
            }
        }
        t += eol;
    }
    return t;
}

// The text with a comment line put after its first line so that the character at `at` (of the
// given kind, among the table's line ends) lands at the position `to`: the end of the reader's
// first read, where a line end must not be misread.
std::string movedTo(const std::string& text, char kind, std::size_t to)
{
    // The header lines end in CR LF even when the table uses a lone CR, so a line feed is found
    // here for each kind.
    const std::size_t first = text.find('\n') + 1;
    // Starting the search 12 before the target makes the comment line at least 12 long: 8 for its
    // label, 2 for CR LF and at least 2 of filling. Nearer, length - 10 could wrap around, as it
    // is unsigned.
    const std::size_t at = text.rfind(kind, to - 12);
    const std::size_t length = to - at; // the comment line's length, its CR LF included
    // Exactly length characters, so everything behind it moves by to - at, and the chosen line end
    // lands on to.
    std::string pad = "##$PAD= " + std::string(length - 10, 'x') + "\r\n";
    return text.substr(0, first) + pad + text.substr(first);
}

struct BufferCase {
    const char* name;
    std::string text;
};

class JcampFiles : public ::testing::TestWithParam<BufferCase> {};

// A file is read through a buffer as its lines are taken: wherever the buffer's reads end,
// it gives the records, messages and errors its bytes give in memory.
TEST_P(JcampFiles, ReadAsTheirBytes)
{
    const BufferCase& c = GetParam();
    // Removes the directory with the file when the test ends, so it must outlive both reads.
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/big.jdx";
    writeFileAtomically(path, c.text);
    // Yields the records, the error and the messages shown, so a load that throws can be compared
    // like one that succeeds.
    const auto [fromFile, fileError, fileShown] = test::readCatching([&](SpekList& l) { LoadJcampFile(l, path); });
    // The same path is passed as the name, as otherwise messages and errors that quote it would
    // differ.
    const auto [fromBytes, bytesError, bytesShown] =
        test::readCatching([&](SpekList& l) { LoadJcampBytes(l, c.text, path); });
    EXPECT_EQ(fileError, bytesError);
    EXPECT_EQ(fileShown, bytesShown);
    ASSERT_EQ(fromFile.size(), fromBytes.size());
    // Without this, two reads that both gave nothing would pass as equal.
    EXPECT_GT(fromFile.size(), 0u);
    for (std::size_t r = 0; r < fromFile.size(); ++r)
        test::expectSameRecord(*fromFile[r], *fromBytes[r]);
}

// If the reader's buffer changes, this must follow. The cases below would still pass, but their
// line ends would no longer sit at the seam.
constexpr std::size_t FirstRead = std::size_t{1} << 20; // the reader's first read of a file

// The header announces 4 points although the table has many more. That does not matter here, since
// file and memory are compared with each other and not with fixed values. With the default 20,000
// plain lines the text is about 1.7 million characters, past the first read.
std::string bigFile(std::string_view eol, bool dif, std::size_t lines = 20'000)
{
    return "##TITLE= big\r\n" + Body + "##XYDATA= (X++(Y..Y))\r\n" + bigTable(lines, eol, dif) + "##END=\r\n";
}

// FirstRead - 1 is the last byte of the first read. With CR LF, the CR is then in one read and its
// LF in the next, which must count as one line end; a lone CR at the same place must end its line
// just as well, although what follows is not yet in the buffer.
INSTANTIATE_TEST_SUITE_P(
    Buffer, JcampFiles,
    ::testing::Values(
        BufferCase{"CrLfSplitByTheFirstRead", movedTo(bigFile("\r\n", false), '\r', FirstRead - 1)},
        BufferCase{"LoneCrAtTheEndOfTheFirstRead", movedTo(bigFile("\r", false), '\r', FirstRead - 1)},
        BufferCase{"LfAtTheEndOfTheFirstRead", movedTo(bigFile("\n", false), '\n', FirstRead - 1)},
        BufferCase{"DifDupLines", bigFile("\r\n", true, 40'000)},
        BufferCase{"LinkFileOfLargeBlocks", "##TITLE= link\r\n##BLOCKS= 2\r\n" + bigFile("\r\n", false, 12'000) +
                                                 bigFile("\n", false, 12'000) + "##END=\r\n"},
        BufferCase{"WithoutEndLabelAndCutMidLine", [] {
            // Forty characters take away the END line and the tail of the last table line,
            // stopping inside a number.
            const std::string t = bigFile("\r\n", false);
            return t.substr(0, t.size() - 40);
        }()},
        BufferCase{"PairsTable", [] {
            std::string t = "##TITLE= pairs\r\n##XUNITS= NANOMETERS\r\n##YUNITS= ABSORBANCE\r\n##FIRSTX= 0\r\n"
                            "##LASTX= 99999\r\n##NPOINTS= 100000\r\n##XYDATA= (XY..XY)\r\n";
            // About 1.5 million characters of pairs, with k as x to match the announced 0 to
            // 99999. The fraction .25 is exact in binary.
            for (int k = 0; k < 100'000; ++k)
                t += std::to_string(k) + ", " + std::to_string(k % 977) + ".25\r\n";
            return t + "##END=\r\n";
        }()}),
    [](const auto& info) { return std::string(info.param.name); });

// A last line with neither a line end nor an END label may have been cut inside a number, so 9 1
// is dropped. The two full lines give eight values, more than the four NPOINTS announces.
TEST(JcampTruncated, LastLineOfAFileWithoutEndIsLeftOut)
{
    const SpekList list = readJcamp("##TITLE= t\r\n" + Body + "##XYDATA= (X++(Y..Y))\r\n400 1 2 3 4\r\n404 5 6 7 8\r\n412 9 1");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->OrdinatenWerte.size(), 8u);
}

} // namespace
