/*
 * Feeds small spectrum files, built in memory, to the two XRF text readers and checks the spectra
 * or errors that come out. The helpers msa() and mca() wrap the lines a test cares about in a
 * fixed header, and readMsa() and readMca() parse the result into a fresh list. The tests cover
 * header fields, the energy axis, the layout of the data lines, where the data ends, the legend
 * and damaged input. The last test writes real files and goes through LoadSpectrumListFromFile
 * instead. Tests that switch File_FilenameAsLegendtext must switch it back, because the options
 * are shared by the whole test program.
 */
#include "formats/XrfTextReaders.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "formats/OpenPipeline.h"
#include "support/ReaderOutcome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace ardeno;
using test::Outcome;

namespace {

// The text is handed over directly, so the path only supplies a name: its base name "probe" is
// what the legend test expects when the title isn't used.
SpekList readMsa(const std::string& text)
{
    SpekList list;
    LoadMsaText(list, text, "/data/eds/probe.msa");
    return list;
}

// An EMSA/MAS file of the given header lines and data lines.
std::string msa(const std::string& header, const std::string& data, const std::string& end = "#ENDOFDATA   : \r\n")
{
    // Six header lines come first, then the caller's lines, then #SPECTRUM. The log check in the
    // first test counts on this: 6 + 5 + 1 = 12 lines, with #SPECTRUM at index 11. The title is
    // also searched for and replaced by the legend test, so its wording matters.
    return "#FORMAT      : EMSA/MAS Spectral Data File\r\n"
           "#VERSION     : 1.0\r\n"
           "#TITLE       : NiO K shell\r\n"
           "#DATE        : 01-OCT-1991\r\n"
           "#TIME        : 12:00\r\n"
           "#OWNER       : Task force\r\n" +
           header + "#SPECTRUM    : Spectral Data Starts Here\r\n" + data + end;
}

// The name has two dots on purpose: the legend test expects "run" from "run.1.mca", so the name is
// cut at its first dot and not just before the extension.
SpekList readMca(const std::string& text)
{
    SpekList list;
    LoadAmptekMcaText(list, text, "/data/xrf/run.1.mca");
    return list;
}

// Builds a PMCA file. The calibration argument holds lines of a channel and its energy, and may
// carry a further "<<" block behind them; the after argument takes whatever follows the counts,
// such as <<END>> and the status block, or nothing.
std::string mca(const std::string& calibration, const std::string& counts, const std::string& after)
{
    return "<<PMCA SPECTRUM>>\r\nTAG - live_data\r\nDESCRIPTION - brass plate\r\nGAIN - 3\r\nTHRESHOLD - 0\r\n"
           "LIVE_MODE - 0\r\nPRESET_TIME - 0\r\nLIVE_TIME - 100.0\r\nREAL_TIME - 100.0\r\n"
           "START_TIME - 11/11/2011 11:11:11\r\nSERIAL_NUMBER - 0\r\n<<CALIBRATION>>\r\nLABEL - keV\r\n" +
           calibration + "<<DATA>>\r\n" + counts + after;
}

// Five counts, one a line, which is enough for a spectrum; the bad input test shows that three are
// dropped without an error.
const std::string Counts = "0\r\n3\r\n7\r\n12\r\n5\r\n";

} // namespace

TEST(MsaReader, ReadsTheHeaderAndAnXyTableOnAKeVAxis)
{
    // The header's step and offset (3.1 and 520.13) disagree with the table on purpose. The
    // expected axis follows the x column: 520 eV gives a start of 0.52 keV, and the 10 eV between
    // rows gives a step of 0.01 keV.
    const SpekList list = readMsa(msa("#XUNITS     : Energy Loss (eV)\r\n#YUNITS     : Counts\r\n"
                                      "#DATATYPE   : XY\r\n#XPERCHAN   : 3.1\r\n#OFFSET     : 520.13\r\n",
                                      "520.0, 4066.0\r\n530.0, 3996.0\r\n540.0, 3932.0\r\n550.0, 3923.0\r\n"
                                      "560.0, 5602.0\r\n"));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 68);
    EXPECT_EQ(s.Text4, "EMSA/ MSA");
    EXPECT_EQ(s.Methode, method::Xrf);
    EXPECT_EQ(s.Text1, "NiO K shell");
    // The whole owner line is kept, without its leading "#", while the title above is reduced to
    // its value.
    EXPECT_EQ(s.Text2, "OWNER       : Task force");
    // Date and time come from two header lines and are joined with two spaces.
    EXPECT_EQ(s.Datum, "01-OCT-1991  12:00");
    EXPECT_EQ(s.xachse, xunit::KiloElectronVolt);
    EXPECT_EQ(s.yachse, yunit::Counts);
    EXPECT_DOUBLE_EQ(s.StartX, 0.52);
    EXPECT_DOUBLE_EQ(s.dX, 0.01);
    EXPECT_EQ(s.AnzahlWerte, 5);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{4066, 3996, 3932, 3923, 5602}));
    ASSERT_EQ(s.LogText.size(), 12u);
    EXPECT_EQ(s.LogText[11], "#SPECTRUM    : Spectral Data Starts Here");
}

TEST(MsaReader, ReadsTheYFormOnTheAxisOfItsHeader)
{
    // In the Y form the axis comes from #OFFSET and #XPERCHAN alone, divided by 1000 when the unit
    // is eV. For "falling" the four channels lie at 100, 90, 80 and 70 eV, so the spectrum starts
    // at 0.07 keV and the values are reversed to match. Blank lines and trailing commas add no
    // values: the five column case gives 5 + 2 = 7.
    const struct {
        const char* name;
        std::string header, data;
        double startX, dX;
        std::vector<double> values;
    } cases[] = {
        // eV becomes keV: an offset of -200 eV and 10 eV a channel.
        {"eV", "#XUNITS : eV\r\n#DATATYPE : Y\r\n#NCOLUMNS : 1.\r\n#XPERCHAN : 10\r\n#OFFSET : -200\r\n",
         "1.5\r\n2.5\r\n 3.5\r\n\r\n4.5\r\n", -0.2, 0.01, {1.5, 2.5, 3.5, 4.5}},
        // "KEV" is tested after "EV".
        {"keV", "#XUNITS : keV\r\n#DATATYPE : Y\r\n#XPERCHAN : 0.02\r\n#OFFSET : 1\r\n", "1\r\n2\r\n3\r\n4\r\n", 1,
         0.02, {1, 2, 3, 4}},
        // Five values a line, in line order.
        {"five columns", "#XUNITS : keV\r\n#DATATYPE : Y\r\n#NCOLUMNS : 5.\r\n#XPERCHAN : 0.01\r\n#OFFSET : 0.2\r\n",
         "65.820,      67.872,      65.626,      68.762,      71.395,     \r\n"
         "74.996,      78.132,   \r\n",
         0.2, 0.01, {65.82, 67.872, 65.626, 68.762, 71.395, 74.996, 78.132}},
        // A column count beyond any line.
        {"huge column count", "#XUNITS : keV\r\n#DATATYPE : Y\r\n#NCOLUMNS : 1e300\r\n#XPERCHAN : 1\r\n#OFFSET : 0\r\n",
         "1.5,2.5,3.5,4.5\r\n", 0, 1, {1.5, 2.5, 3.5, 4.5}},
        // An axis running down in eV keeps its direction and turns up.
        {"falling", "#XUNITS : eV\r\n#DATATYPE : Y\r\n#XPERCHAN : -10\r\n#OFFSET : 100\r\n", "1\r\n2\r\n3\r\n4\r\n",
         0.07, 0.01, {4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        const SpekList list = readMsa(msa(c.header, c.data));
        ASSERT_EQ(list.size(), 1u) << c.name;
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.xachse, xunit::KiloElectronVolt) << c.name;
        EXPECT_DOUBLE_EQ(s.StartX, c.startX) << c.name;
        EXPECT_DOUBLE_EQ(s.dX, c.dX) << c.name;
        EXPECT_EQ(s.OrdinatenWerte, c.values) << c.name;
        EXPECT_EQ(s.AnzahlWerte, static_cast<int>(c.values.size())) << c.name;
    }
}

TEST(MsaReader, TakesOnePairALineUnlessTheHeaderGivesMoreColumns)
{
    // With #NCOLUMNS of 2 the three lines give 2 + 2 + 1 = 5 points. Without it, or with 1,
    // whatever follows the first pair is ignored, so the pair "20.0, 9" in "one column given" must
    // not show up among the values.
    const struct {
        const char* name;
        std::string header, data;
        std::vector<double> values;
    } cases[] = {
        {"two pairs a line", "#NCOLUMNS : 2\r\n#DATATYPE : XY\r\n",
         "10.0, 1, 20.0, 2\r\n30.0, 3, 40.0, 4\r\n50.0, 5\r\n", {1, 2, 3, 4, 5}},
        // A third column such as an error value is no point.
        {"error column", "#DATATYPE : XY\r\n", "10.0, 1, 0.5\r\n20.0, 2, 0.5\r\n30.0, 3, 0.5\r\n40.0, 4, 0.5\r\n",
         {1, 2, 3, 4}},
        {"one column given", "#NCOLUMNS : 1\r\n#DATATYPE : XY\r\n",
         "10.0, 1, 20.0, 9\r\n20.0, 2\r\n30.0, 3\r\n40.0, 4\r\n", {1, 2, 3, 4}},
        // An x text of one character is skipped.
        {"short x", "#DATATYPE : XY\r\n", "5, 9\r\n10.0, 1\r\n20.0, 2\r\n30.0, 3\r\n40.0, 4\r\n", {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        const SpekList list = readMsa(msa("#XUNITS : keV\r\n" + c.header, c.data));
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_EQ(list[0]->OrdinatenWerte, c.values) << c.name;
        // This also proves the skip in "short x": had the line "5, 9" been taken, the axis would
        // start at 5.
        EXPECT_DOUBLE_EQ(list[0]->StartX, 10) << c.name;
    }
}

TEST(MsaReader, EndsTheDataAtEndOfDataOrTheEndOfTheFile)
{
    const std::string header = "#XUNITS : keV\r\n#DATATYPE : XY\r\n";
    const std::string data = "10.0, 1\r\n20.0, 2\r\n30.0, 3\r\n40.0, 4";
    // The first ending has a further pair behind #ENDOFDATA, which must not become a fifth value.
    // The second stops right after the last digit, so the final line has to count even without a
    // line break, and the third adds only that break.
    for (const std::string end : {"\r\n#ENDOFDATA : \r\n50.0, 5\r\n", "", "\r\n"}) {
        const SpekList list = readMsa(msa(header, data, end));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>{1, 2, 3, 4}));
    }
}

TEST(MsaReader, LegendIsTheTitleUnlessTheFileNameIsWanted)
{
    const std::string text = msa("#DATATYPE : Y\r\n#XUNITS : keV\r\n", "1\r\n2\r\n3\r\n4\r\n");
    EXPECT_EQ(readMsa(text).at(0)->Text1, "NiO K shell");
    // The option is read on each load, so the same text gives another legend. It has to be off
    // again before the short title is tried, or "probe" would come from the option and not from
    // the fallback.
    options().File_FilenameAsLegendtext = true;
    EXPECT_EQ(readMsa(text).at(0)->Text1, "probe");
    options().File_FilenameAsLegendtext = false;
    // Titles of two characters or fewer are no legend.
    std::string shortTitle = text;
    // The 11 is the length of "NiO K shell", so just the title changes and the rest of the header
    // stays intact.
    shortTitle.replace(shortTitle.find("NiO K shell"), 11, "Ni");
    EXPECT_EQ(readMsa(shortTitle).at(0)->Text1, "probe");
}

TEST(MsaReader, BadInputGivesItsErrorOrNothing)
{
    // Outcome::Nothing stands for input that is turned away quietly: a foreign format, an empty
    // text, or fewer than four values. Text that claims to be EMSA/MAS but can't be followed
    // raises an error instead: a list index error when #SPECTRUM never comes, a convert error when
    // a field is no number. With one column, "0.000000, 1.0" counts as a single field and so fails
    // to convert.
    const struct {
        const char* name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"not EMSA/MAS", "#FORMAT : spectrum\r\n#SPECTRUM :\r\n1\r\n2\r\n3\r\n4\r\n", Outcome::Nothing},
        {"empty", "", Outcome::Nothing},
        {"no #SPECTRUM", "#FORMAT : EMSA/MAS\r\n#DATATYPE : Y\r\n1\r\n2\r\n", Outcome::ListIndexError},
        {"three values", msa("#DATATYPE : Y\r\n", "1\r\n2\r\n3\r\n"), Outcome::Nothing},
        {"two fields on a Y line", msa("#DATATYPE : Y\r\n#NCOLUMNS : 1\r\n", "0.000000, 1.0\r\n"),
         Outcome::ConvertError},
        {"damaged value", msa("#DATATYPE : XY\r\n", "10.0, 1\r\n20.0, 2x\r\n30.0, 3\r\n40.0, 4\r\n"),
         Outcome::ConvertError},
        {"step that is no number", msa("#XPERCHAN : wide\r\n", "10.0, 1\r\n"), Outcome::ConvertError},
    };
    for (const auto& c : cases)
        test::expectOutcome([&] { return readMsa(c.text); }, c.outcome, c.name);
}

TEST(AmptekMcaReader, ReadsCountsOnTheCalibratedEnergyAxis)
{
    const SpekList list = readMca(mca("45 5.9\r\n1004 59.5\r\n", Counts,
                                      "<<END>>\r\n<<DPP STATUS>>\r\nDevice Type: PX5\r\n<<DPP STATUS END>>\r\n"));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    // 90 marks a spectrum from this reader, as 68 marks one from the MSA reader; the pipeline test
    // tells the two apart by these numbers.
    EXPECT_EQ(s.Typ, 90);
    EXPECT_EQ(s.Text4, "amptek_mca");
    EXPECT_EQ(s.Methode, method::Xrf);
    EXPECT_EQ(s.xachse, xunit::KiloElectronVolt);
    EXPECT_EQ(s.yachse, yunit::Counts);
    EXPECT_EQ(s.Text1, "<<PMCA SPECTRUM>>");
    EXPECT_EQ(s.Text2, "DESCRIPTION - brass plate");
    EXPECT_EQ(s.Text3, "");
    EXPECT_EQ(s.Datum, "11/11/2011 11:11:11");
    EXPECT_EQ(s.cd, 0);
    // Two calibration points give the line directly: (59.5 - 5.9) / (1004 - 45) is about 0.0559
    // keV a channel. Going back 45 channels from 5.9 keV puts channel 0 at about 3.385 keV.
    EXPECT_DOUBLE_EQ(s.dX, 53.6 / 959);
    EXPECT_DOUBLE_EQ(s.StartX, 5.9 - 45 * (53.6 / 959));
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{0, 3, 7, 12, 5}));
    EXPECT_EQ(s.AnzahlWerte, 5);
    // The log takes the status block with both of its marker lines, but neither the header nor
    // <<END>>.
    EXPECT_EQ(s.LogText,
              (std::vector<std::string>{"<<DPP STATUS>>", "Device Type: PX5", "<<DPP STATUS END>>"}));

    options().File_FilenameAsLegendtext = true;
    EXPECT_EQ(readMca(mca("45 5.9\r\n1004 59.5\r\n", Counts, "")).at(0)->Text1, "run");
    options().File_FilenameAsLegendtext = false;
}

TEST(AmptekMcaReader, FitsALineThroughMoreThanTwoCalibrationPoints)
{
    // Three points off one line: the least-squares line, 1/6 keV at channel 0 and 0.05 keV a
    // channel; the block ends at the next "<<" line.
    const SpekList list = readMca(mca("120 6.0\r\n210 11.0\r\n300.00 15.0\r\n<<ROI>>\r\n200 210\r\n", Counts, ""));
    ASSERT_EQ(list.size(), 1u);
    // Worked by hand: the mean channel is 210 and the mean energy 32/3 keV. The slope is (90 * 15
    // - 90 * 6) / (2 * 90 * 90) = 810 / 16200 = 0.05, and the start is 32/3 - 210 * 0.05 = 1/6.
    // Reading "200 210" from the ROI block as a fourth point would spoil both.
    EXPECT_NEAR(list[0]->dX, 0.05, 1e-15);
    EXPECT_NEAR(list[0]->StartX, 1.0 / 6, 1e-12);
}

TEST(AmptekMcaReader, BadInputGivesItsErrorOrNothing)
{
    const std::string cal = "45 5.9\r\n1004 59.5\r\n";
    // Two cases cut the file just before <<DATA>> and differ only in the calibration: with one
    // point the reader ends in a list index error, with two it has its axis, finds no counts and
    // returns nothing. Channels must be whole numbers, so 45.5 fails to convert although the
    // energy beside it may have decimals.
    const struct {
        const char* name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"not PMCA", "<<SPECTRUM>>\r\n" + Counts, Outcome::Nothing},
        {"empty", "", Outcome::Nothing},
        {"no calibration", "<<PMCA SPECTRUM>>\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n<<DATA>>\r\n" + Counts,
         Outcome::ListIndexError},
        {"header cut short", "<<PMCA SPECTRUM>>\r\nTAG - x\r\n", Outcome::ListIndexError},
        {"calibration cut short", mca("45 5.9\r\n", "", "").substr(0, mca("45 5.9\r\n", "", "").find("<<DATA")),
         Outcome::ListIndexError},
        {"channel that is no integer", mca("45.5 5.9\r\n1004 59.5\r\n", Counts, ""), Outcome::ConvertError},
        {"no data", mca(cal, "", "").substr(0, mca(cal, "", "").find("<<DATA")), Outcome::Nothing},
        {"three counts", mca(cal, "1\r\n2\r\n3\r\n", "<<END>>\r\n"), Outcome::Nothing},
        {"damaged count", mca(cal, "1\r\n2\r\nx\r\n4\r\n", "<<END>>\r\n"), Outcome::ConvertError},
    };
    for (const auto& c : cases)
        test::expectOutcome([&] { return readMca(c.text); }, c.outcome, c.name);
}

TEST(XrfTextReaders, AreReachedThroughTheOpenPipeline)
{
    // The directory and both files are removed when dir goes out of scope, also when a check
    // fails.
    QTemporaryDir dir;
    // The upper-case extension checks that the choice of reader doesn't depend on letter case.
    const std::string msaFile = dir.path().toStdString() + "/a.MSA";
    const std::string mcaFile = dir.path().toStdString() + "/b.mca";
    writeFileAtomically(msaFile, msa("#DATATYPE : Y\r\n", "1\r\n2\r\n3\r\n4\r\n"));
    writeFileAtomically(mcaFile, mca("45 5.9\r\n1004 59.5\r\n", Counts, ""));
    EXPECT_EQ(LoadSpectrumListFromFile(msaFile).at(0)->Typ, 68);
    EXPECT_EQ(LoadSpectrumListFromFile(mcaFile).at(0)->Typ, 90);
}
