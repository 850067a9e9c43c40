// The ASC reader's three layouts and hand-overs, and the PRN reader's three layouts, on small
// files written here; the FOSS export of the shared samples against an independent reader.

#include "formats/AscReader.h"
#include "formats/JcampReader.h"
#include "formats/PerkinElmerSp.h"
#include "formats/PrnReader.h"

#include "core/Errors.h"
#include "core/Options.h"
#include "formats/OpenPipeline.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace ardeno;

namespace {

SpekList readAsc(const std::string& text, const std::string& name = "/d/sample.asc")
{
    SpekList list;
    LoadAscBytes(list, text, name);
    return list;
}

// Each line gets CR LF, the last one too, so an empty vector gives an empty text and not one blank
// line.
std::string lines(const std::vector<std::string>& l)
{
    std::string out;
    for (const std::string& s : l)
        out += s + "\r\n";
    return out;
}

// Header lines and then "x y" lines for x = 400, 401, ... and the closing line.
std::string ascFile(std::vector<std::string> head, const std::vector<std::string>& y, const std::string& sep = " ")
{
    for (std::size_t k = 0; k < y.size(); ++k)
        head.push_back(std::to_string(400 + k) + sep + y[k]);
    // The readers leave out this closing line and also the last point before it. The last entry of
    // y is therefore a value that must not turn up in the result: six values in a Beckman file
    // give five stored ones.
    head.push_back("end of file");
    return lines(head);
}

std::vector<std::string> filler(std::size_t n)
{
    return std::vector<std::string>(n, "header");
}

// Twelve header lines, because the Milton Roy layout takes its data from line index 12 on; with a
// shorter head the reader skips points. The legend " Sample A12" is what follows the first 13
// characters of the first line, without the trailing number. Its leading blank belongs to it.
std::vector<std::string> miltonHead()
{
    std::vector<std::string> h = {"Spectronic 20 Sample A12   3000", "comment line",
                                  "Date & Time of scan:28.01.1997 10:00"};
    const auto more = filler(9);
    h.insert(h.end(), more.begin(), more.end());
    return h;
}

struct AscCase {
    const char* name;
    std::string text;
    int typ, yachse, methode;
    std::string tag, legend;
    // Values in stored form: transmittance and reflectance as -log10 of the fraction, absorbance
    // as written. The length is also the expected number of points.
    std::vector<double> stored;
};

class AscLayouts : public ::testing::TestWithParam<AscCase> {};

TEST_P(AscLayouts, ReadEachLayout)
{
    const AscCase& c = GetParam();
    const SpekList list = readAsc(c.text);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, c.typ);
    EXPECT_EQ(s.Text4, c.tag);
    EXPECT_EQ(s.Text1, c.legend);
    EXPECT_EQ(s.xachse, xunit::Nanometer);
    EXPECT_EQ(s.yachse, c.yachse);
    EXPECT_EQ(s.Methode, c.methode);
    // A mismatch has to end the test here, because the loop indexes both vectors up to the
    // expected length.
    ASSERT_EQ(s.OrdinatenWerte.size(), c.stored.size());
    for (std::size_t k = 0; k < c.stored.size(); ++k)
        EXPECT_NEAR(s.OrdinatenWerte[k], c.stored[k], 1e-9) << k;
    EXPECT_GT(s.cd, 0);
}

// The percent value is divided by 100 first, so 50 % and a fraction of 0.5 both give 0.30103.
const double P = -std::log10(0.5); // 50 % or 0.5 as stored

// The expected legend is the fifteenth of these sixteen lines, so the twelve fillers fix where the
// title is found. The data follow from line seventeen.
std::vector<std::string> usgsHead()
{
    std::vector<std::string> h = {"USGS Digital Spectral Library splib07a", "Clark and others 2007"};
    const auto more = filler(12);
    h.insert(h.end(), more.begin(), more.end());
    h.push_back("Quartz GDS31");
    h.push_back("header");
    return h;
}

// The Milton Roy cases turn on the digits after the decimal point: with two, "12.34" is a
// percentage and is stored as -log10(0.1234); with four, "0.1234" is an absorbance and stays as it
// is. OtherTextIsReadAsMiltonRoy has a head of only eight lines, so its points at 400 to 403 lie
// before line index 12 and are skipped. The first stored value is then 0.6771249771 at 404, and
// the closing 0.9 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AscLayouts,
    ::testing::Values(
        AscCase{"BeckmanAbsorbance",
                ascFile({"Application: Wavelength Scan Scan Mode", "x", "Instrument", "Read Mode: Abs", "a", "", "nm Abs"},
                        {"0.5", "1", "1.5", "2", "2.5", "3"}),
                38, 2, 0, "beckman_du", "sample", {0.5, 1, 1.5, 2, 2.5}},
        AscCase{"BeckmanPercentTransmittance",
                ascFile({"Start Wavelength: 400", "x", "Read Mode: %T", "", "nm %T"}, {"50", "50", "50", "50", "50", "9"}),
                38, 12, 0, "beckman_du", "sample", {P, P, P, P, P}},
        AscCase{"UsgsReflectance",
                [] {
                    std::vector<std::string> h = usgsHead();
                    // The last line and the last point before it fall away, and -1.23e34 gives no
                    // point, which leaves 0.35, 0.37, 0.38, 0.39 and 0.40. Five grid points over
                    // that range lie 0.0125 apart. The 0 at 0.37 is stored as 6, so the value at
                    // 0.3625 is P + (6 - P) * 0.0125 / 0.02, hence the factor 0.625, and at 0.375
                    // it is halfway between 6 and P.
                    for (const char* l : {"0.35 0.5 0.001", "0.36 -1.23e34 0.1", "0.37 0 0.001", "0.38 0.5 0.1",
                                          "0.39 0.5 0.1", "0.40 0.5 0.1", "0.41 0.5 0.1", "0.42 0.9 0.1"})
                        h.push_back(l);
                    return lines(h);
                }(),
                58, 6, 1, "usgs_uvvis_nir", "Quartz GDS31", {P, P + (6 - P) * 0.625, (6 + P) / 2, P, P}},
        AscCase{"MiltonRoyTwoDecimalsArePercent",
                ascFile(miltonHead(), {"50.00", "12.34", "45.67", "50.00", "50.00", "50.00", "50.00", "50.00", "50.00", "1"}),
                1, 1, 0, "milton_asc", " Sample A12", {P, -std::log10(0.1234), -std::log10(0.4567), P, P, P, P, P, P}},
        AscCase{"MiltonRoyMoreDecimalsAreAbsorbance",
                ascFile(miltonHead(), {"0.5000", "0.1234", "0.5678", "0.9012", "0.3456", "2"}), 1, 2, 0, "milton_asc",
                " Sample A12", {0.5, 0.1234, 0.5678, 0.9012, 0.3456}},
        AscCase{"MiltonRoyTabAfterTheBlankIsNoDigit",
                ascFile(miltonHead(), {"0.5000", "0.1234", "0.5678", "0.9012", "0.3456", "2"}, " \t"), 1, 2, 0,
                "milton_asc", " Sample A12", {0.5, 0.1234, 0.5678, 0.9012, 0.3456}},
        AscCase{"OtherTextIsReadAsMiltonRoy",
                ascFile({"## Instrument Name = x", "## Product Name = 01", "## Sample ID = 146048", "## Nr = 5", "a",
                         "b", "c", "d"},
                        {"1.1", "1.2", "1.3", "1.4", "0.6771249771", "0.7212849855", "0.7618089914", "0.7970600128",
                         "0.8262599707", "0.9"}),
                1, 2, 0, "milton_asc", " Name = x", {0.6771249771, 0.7212849855, 0.7618089914, 0.7970600128, 0.8262599707}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected result is whatever the JCAMP reader makes of the same bytes and name, so this
// checks the hand-over and not the values themselves.
TEST(AscHandOver, SpectacleExportsAreReadAsJcampDx)
{
    const std::string text = "##TITLE= t\r\n##ORIGIN= SPECTACLE-ASCII\r\n##XUNITS= NANOMETERS\r\n##YUNITS= ABSORBANCE\r\n"
                             "##FIRSTX= 400\r\n##LASTX= 403\r\n##NPOINTS= 4\r\n##XYDATA= (X++(Y..Y))\r\n400 1 2 3 4\r\n"
                             "##END=\r\n";
    SpekList jcamp;
    LoadJcampBytes(jcamp, text, "/d/s.asc");
    const SpekList asc = readAsc(text, "/d/s.asc");
    ASSERT_EQ(asc.size(), 1u);
    EXPECT_EQ(asc[0]->Text4, jcamp[0]->Text4);
    EXPECT_EQ(asc[0]->OrdinatenWerte, jcamp[0]->OrdinatenWerte);
    EXPECT_EQ(asc[0]->StartX, jcamp[0]->StartX);
}

TEST(AscHandOver, PerkinElmerTextExportsAreReadByThePerkinElmerReader)
{
    const std::string text = lines({"PE UV       SUBTECH     SPECTRUM    ASCII       PEDS        1.60", "", "", "97/01/28",
                                     "10:00:00", "", "", "", "film 3", "", "#GR", "NM", "A", "", "#DATA",
                                     "400.00\t0.5", "401.00\t0.6", "402.00\t0.7", "403.00\t0.8", "404.00\t0.9",
                                     "405.00\t1.0", "trailer"});
    SpekList pe;
    // The span views the bytes of text without copying them, so text has to outlive the call.
    LoadPerkinElmerSp(pe, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "/d/f.asc");
    const SpekList asc = readAsc(text, "/d/f.asc");
    ASSERT_EQ(pe.size(), 1u);
    ASSERT_EQ(asc.size(), 1u);
    EXPECT_EQ(asc[0]->Text4, PerkinElmerSpTag);
    EXPECT_EQ(asc[0]->Text1, pe[0]->Text1);
    EXPECT_EQ(asc[0]->OrdinatenWerte, pe[0]->OrdinatenWerte);
    EXPECT_EQ(asc[0]->StartX, pe[0]->StartX);
    EXPECT_EQ(asc[0]->dX, pe[0]->dX);
}

// The flag separates two kinds of refusal: damaged text raises Error, while readable text with too
// few points just gives no spectrum.
struct AscBad {
    const char* name;
    std::string text;
    bool throws;
};

class AscRefused : public ::testing::TestWithParam<AscBad> {};

TEST_P(AscRefused, GiveTheirErrorOrNothing)
{
    const AscBad& c = GetParam();
    SpekList list;
    if (c.throws)
        EXPECT_THROW(LoadAscBytes(list, c.text, "/d/bad.asc"), Error);
    else
        EXPECT_NO_THROW(LoadAscBytes(list, c.text, "/d/bad.asc"));
    // This holds after a throw as well: a refused file must not leave a half-read spectrum in the
    // caller's list.
    EXPECT_TRUE(list.empty());
}

// FewerThanFourValues writes four values, but the last is dropped and three are too few.
INSTANTIATE_TEST_SUITE_P(
    Files, AscRefused,
    ::testing::Values(AscBad{"Empty", "", true}, AscBad{"OneLine", "just one line", true},
                      AscBad{"BeckmanWithoutReadMode", lines({"Start Wavelength: 400", "a", "b", "", "400 1"}), true},
                      AscBad{"NumberThatIsNoNumber", ascFile(miltonHead(), {"0.5", "one", "0.5", "0.5", "0.5", "1"}), true},
                      AscBad{"AllAtOneWavelength", lines([] {
                                 // ascFile counts x up, so this text is built by hand. Six of the
                                 // seven points remain after the last is dropped, which is enough,
                                 // so only the missing spread in x can cause the error.
                                 auto h = miltonHead();
                                 for (int k = 0; k < 7; ++k)
                                     h.push_back("400 0.5");
                                 h.push_back("end");
                                 return h;
                             }()),
                             true},
                      AscBad{"FewerThanFourValues", ascFile(miltonHead(), {"0.5", "0.6", "0.7", "1"}), false},
                      AscBad{"ShortMiltonRoyFileIsJudgedOnItsPoints", ascFile(miltonHead(), {"50.00", "1"}), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- PRN -----------------------------------------------------------------------------------

SpekList readPrn(const std::string& text, const std::string& name)
{
    SpekList list;
    LoadCcdPrnBytes(list, text, name);
    return list;
}

// The file name is part of the input: the digits after the underscore give both text3 and the
// wavelength, 450 for "sample_450.prn". Without them "ple" and -1 are expected.
struct PrnCase {
    const char* name;
    std::string fileName, text;
    std::string text3;
    double wavelength, startX, dX;
    std::vector<double> values;
};

class PrnLayouts : public ::testing::TestWithParam<PrnCase> {};

TEST_P(PrnLayouts, ReadEachLayout)
{
    const PrnCase& c = GetParam();
    const SpekList list = readPrn(c.text, c.fileName);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, CcdPrnFormatCode);
    EXPECT_EQ(s.Text4, CcdPrnTag);
    EXPECT_EQ(s.Methode, method::Fluorescence);
    EXPECT_EQ(s.xachse, xunit::Nanometer);
    EXPECT_EQ(s.yachse, yunit::Intensity);
    EXPECT_EQ(s.Text3, c.text3);
    EXPECT_DOUBLE_EQ(s.Wellenlaenge, c.wavelength);
    EXPECT_DOUBLE_EQ(s.StartX, c.startX);
    EXPECT_DOUBLE_EQ(s.dX, c.dX);
    ASSERT_EQ(s.OrdinatenWerte.size(), c.values.size());
    for (std::size_t k = 0; k < c.values.size(); ++k)
        EXPECT_NEAR(s.OrdinatenWerte[k], c.values[k], 1e-12) << k;
}

// In the first case x falls from 700 to 697, so the grid starts at 697 with the values reversed.
// They are also divided by 15000: 600 becomes 0.04 and 150 becomes 0.01. The rising files keep
// their numbers. In AsciiOne the first line holds a lone number, and the value is the third
// column, not the constant second one. Unlike in the ASC layouts no point is dropped: four lines
// give four values.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PrnLayouts,
    ::testing::Values(
        PrnCase{"CsmaFallingCountsAreScaled", "/d/sample_450.prn", "700 150\r\n699 300\r\n698 450\r\n697 600\r\n", "450",
                450, 697, 1, {0.04, 0.03, 0.02, 0.01}},
        PrnCase{"NameWithoutWavelength", "/d/sample.prn", "400\t1\r\n401\t2\r\n402\t3\r\n403\t4\r\n", "ple", -1, 400, 1,
                {1, 2, 3, 4}},
        PrnCase{"XyWithCommas", "/d/run_365.prn", "400, 1\r\n402, 2\r\n404, 3\r\n406, 4\r\n", "365", 365, 400, 2,
                {1, 2, 3, 4}},
        PrnCase{"AsciiOne", "/d/a_300.prn", "576.00000\r\n500, 1.00000 1\r\n501, 1.00000 2\r\n502, 1.00000 3\r\n"
                                            "503, 1.00000 4\r\n",
                "300", 300, 500, 1, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// One list serves all calls, so the last check also shows that the throwing calls left nothing in
// it.
TEST(PrnRefused, EqualWavelengthsEmptyFilesAndTextThrow)
{
    SpekList list;
    EXPECT_THROW(LoadCcdPrnBytes(list, "400 1\r\n400 2\r\n401 3\r\n402 4\r\n", "/d/a.prn"), ReadError);
    EXPECT_THROW(LoadCcdPrnBytes(list, "", "/d/a.prn"), ListIndexError);
    EXPECT_THROW(LoadCcdPrnBytes(list, "400 1\r\n401 two\r\n402 3\r\n403 4\r\n", "/d/a.prn"), ConvertError);
    LoadCcdPrnBytes(list, "400 1\r\n401 2\r\n402 3\r\n", "/d/a.prn");
    EXPECT_TRUE(list.empty()) << "three values are too few";
}

// The FOSS export takes the layout of every text the ASC reader does not know; each value
// read equals the independent reader's at the same x.
TEST(AscSamples, FossExportEqualsTheReference)
{
    const std::string dir = test::samplesDir();
    const std::string file = dir + "/foss_asc/146048-NIR-FOSS.asc";
    const std::string ref = dir + "/_reference/wai-spectralio__asc_Reader_read-0.specref";
    // With an empty dir the paths above would start at the root directory, so this is tested first
    // and the file checks are then not reached.
    if (dir.empty() || !std::filesystem::exists(file) || !std::filesystem::exists(ref))
        GTEST_SKIP() << "no sample folder";
    std::map<double, double> expected;
    std::ifstream in(ref);
    std::string line;
    while (std::getline(in, line)) {
        // A data line looks like "d 400,0.5": the comma is at index 5, substr(2, 3) is the x
        // "400", and y is what follows the comma.
        if (line.rfind("d ", 0) != 0)
            continue;
        const auto comma = line.find(',');
        expected[std::stod(line.substr(2, comma - 2))] = std::stod(line.substr(comma + 1));
    }
    // A truncated reference or two equal x values would make the map smaller; the full count rules
    // out both.
    ASSERT_EQ(expected.size(), 1051u);
    const SpekList list = LoadSpectrumListFromFile(file);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, MiltonRoyFormatCode);
    EXPECT_EQ(s.yachse, yunit::Absorbance);
    // Data from line 12 to the line before the last, the last point left out.
    ASSERT_EQ(s.AnzahlWerte, 1051 - 4 - 1 - 1);
    for (std::size_t i = 0; i < s.OrdinatenWerte.size(); ++i) {
        const double x = s.xAt(i);
        // The search starts a little below x because both numbers are rounded doubles. A key just
        // under x would be passed over by lower_bound(x), which would return the next wavelength
        // up.
        const auto it = expected.lower_bound(x - 1e-6);
        ASSERT_TRUE(it != expected.end() && std::abs(it->first - x) < 1e-6) << "no reference at " << x;
        EXPECT_NEAR(s.OrdinatenWerte[i], it->second, 1e-9) << x;
    }
}

} // namespace
