/*
 * Checks the readers for plain text spectra on small files written to a temporary directory,
 * comparing axis codes, grid and stored values with what each text must give. Where the titles do
 * not settle the axes, the reader puts a query to a prompt object that returns scripted answers
 * and records what it was asked, so both sides can be checked. The last choices live in globals
 * that outlast a test, which is why the fixture resets them before and after each one. The legacy
 * SPK reader and the choice of reader by the open pipeline use the same helpers.
 */
#include "formats/AsciiTextReader.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Text.h"
#include "formats/OpenPipeline.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

class AsciiTextReader : public ::testing::Test {
protected:
    AsciiTextReader() { resetTextReaderChoices(); }
    ~AsciiTextReader() override { resetTextReaderChoices(); }

    // The literals are UTF-8, the files on disk cp1252. Writing a name a second time replaces the
    // file, which lets a test read "n.txt" twice with different options.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        writeFileAtomically(path, utf8ToCp1252(text));
        return path;
    }
    SpekList read(const std::string& name, const std::string& text, bool mayAsk = true)
    {
        SpekList list;
        LoadAsciiTextFile(list, write(name, text), mayAsk);
        return list;
    }
    SpekList readSpk(const std::string& name, const std::string& text)
    {
        SpekList list;
        LoadSpkFile(list, write(name, text));
        return list;
    }

    QTemporaryDir dir;
    // Holds the scripted answers and the record of queries. A test fills axisAnswers before the
    // read that is to ask.
    test::ScopedPrompts prompts;
};

// Eight points x = 400..407 under the given header lines. The reader judges the delimiter on
// line 5 or later only in texts of eight lines or more.
std::string table(const std::string& header, const char* sep = "\t")
{
    std::string text = header;
    const char* y[] = {"0.1", "0.2", "0.4", "0.8", "0.6", "0.5", "0.3", "0.7"};
    for (int k = 0; k < 8; ++k)
        text += std::to_string(400 + k) + sep + y[k] + "\r\n";
    return text;
}

// x and y are positions in the lists of the query, not axis codes: apply(4, 8) picks "Raman Shift
// [1/cm]" and "Counts", which become the codes 5 and 9. There is no fixed offset between the two,
// since y position 11 becomes code 3.
AxisTypeAnswer apply(int x, int y, bool sameForAll = false)
{
    return {true, x, y, sameForAll};
}

AxisTypeAnswer cancel(int x, int y, bool sameForAll = false)
{
    return {false, x, y, sameForAll};
}

struct HeaderCase {
    const char* name;
    const char* file;
    std::string text;
    int xachse, yachse, methode;
    const char* text3;
};

// 11-column BWSpec table of n data rows: pixel, wavelength 500 + pixel, wavenumber, Raman shift,
// then columns 4..10 holding 10*column + pixel.
std::string bwspec(int rows, const char* line0 = "File Version;BWSpec4.03_22")
{
    // Four header lines precede the data, so bwspec(160) has 164 lines and bwspec(20) has 24, on
    // either side of the 151 lines the reader needs.
    std::string text = std::string(line0) + "\r\nDate;2020-01-01\r\nintegration time;100\r\n"
                       "Pixel;Wavelength;Wavenumber;Raman Shift;Dark;Reference;Raw data #1;"
                       "Dark Subtracted #1;%TR #1;Absorbance #1;Irradiance (lumen) #1;\r\n";
    for (int p = 0; p < rows; ++p) {
        text += std::to_string(p) + ";" + std::to_string(500 + p) + ";" + std::to_string(20000 - p) + ";" +
                std::to_string(100 + 2 * p);
        // Each value tells its place: column 10 of pixel 0 is 100.5 and of pixel 159 is 259.5, so
        // a wrong column or row shows in the number.
        for (int c = 4; c <= 10; ++c)
            text += ";" + std::to_string(10 * c + p) + ".5";
        text += ";\r\n";
    }
    return text;
}

} // namespace

TEST_F(AsciiTextReader, TakesUnitsFromTheHeaderWithoutAsking)
{
    // The cases also serve as a key to the bare codes in this file. For x, 1 is wavelength in
    // nanometres, 2 wavenumber, 3 electron volt, 4 micrometre, 5 Raman shift, 6 kilo electron volt
    // and 7 terahertz. For y, 1 is transmittance, 2 absorbance, 5 intensity, 6 reflectance, 9
    // counts, 12 and 13 the percent forms of transmittance and reflectance. The method follows
    // from the pair: wavenumbers over transmittance give 2, but over intensity 3, as for Raman
    // shift.
    const HeaderCase cases[] = {
        {"wavelength_absorbance", "a.txt", table("Wavelength [nm]\tAbsorbance\r\n"), 1, 2, 0, ""},
        {"raman_title_unknown_y", "b.txt", table("Raman Shift\tfoo\r\n"), 5, 9, 3, "Raman Shift [1/cm]"},
        {"raman_shift_counts", "c.txt", table("RamanShift\tCounts\r\n"), 5, 9, 3, "Raman Shift [1/cm]"},
        {"wavenumber_transmittance", "d.txt", table("Wavenumbers\tTransmittance\r\n"), 2, 1, 2, ""},
        {"wavenumber_intensity", "e.txt", table("cm-1\tIntensity\r\n"), 2, 5, 3, ""},
        {"percent_transmittance", "f.txt", table("Wavelength\t%T\r\n"), 1, 12, 0, ""},
        {"percent_reflectance", "g.txt", table("Wavelength\tReflectance %\r\n"), 1, 13, 0, ""},
        {"micrometre", "h.txt", table("Micrometers\tAbsorbance\r\n"), 4, 2, -1, ""},
        {"terahertz", "i.txt", table("THz\tArbitrary\r\n"), 7, 11, 10, ""},
        {"electron_volt", "j.txt", table("eV\tcounts\r\n"), 3, 9, -1, ""},
        {"kilo_electron_volt", "k.txt", table("keV\tcounts\r\n"), 6, 9, -1, ""},
        {"fluorescence", "l.txt", table("Wavelength\tEmission\r\n"), 1, 5, 4, ""},
        // "COUNTSS" is a counts-per-second title, but the word COUNTS inside it comes later.
        {"counts_per_second_title", "m.txt", table("Wavelength\tCounts/s\r\n"), 1, 9, 4, ""},
        // The delimiter stays in the y title, so only the keyword found inside it counts.
        {"semicolon_keeps_delimiter", "n.txt", table("Wavelength;Absorbance\r\n", ";"), 1, 2, 0, ""},
        {"gemmoraman_reflectance", "o.txt",
         table("Title\r\nMAGI Gemmo\r\nGemmoRaman Spectrum File RFL\r\nWavelength [nm]\tValue\r\n"), 1, 6, 0, ""},
        {"spectroradiometer", "p.txt",
         table("Name: Leaf\r\nInstrument: X\r\nX Units: nanometers\r\nY Units: Reflectance (percent)\r\n"
               "Measurement: 1\r\n"),
         1, 13, 0, ""},
    };
    // The files write their numbers with a point, so the round with a decimal comma shows that the
    // result does not depend on the separator setting.
    for (const char decimal : {'.', ','})
    for (const HeaderCase& c : cases) {
        test::ScopedSeparators separators(decimal);
        const SpekList list = read(c.file, c.text);
        ASSERT_EQ(list.size(), 1u) << c.name;
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.xachse, c.xachse) << c.name;
        EXPECT_EQ(s.yachse, c.yachse) << c.name;
        EXPECT_EQ(s.Methode, c.methode) << c.name;
        EXPECT_EQ(s.Text3, c.text3) << c.name;
        EXPECT_EQ(s.Typ, 95) << c.name;
        EXPECT_EQ(s.Text4, "ascii_txt") << c.name;
        EXPECT_EQ(s.AnzahlWerte, 8) << c.name;
        // Wavenumbers (2) and Raman shift (5) are stored falling, here from 407 to 400; the other
        // axes rise.
        EXPECT_DOUBLE_EQ(s.dX, s.xachse == 2 || s.xachse == 5 ? -1 : 1) << c.name;
    }
    EXPECT_TRUE(prompts->axisQueries.empty());
}

TEST_F(AsciiTextReader, StoresValuesOnTheGridInTheirStoredFormAndDirection)
{
    // Percent transmittance 50 is stored as -log10(0.5); wavenumbers run downward.
    // Ragged x: the value at 1002 lies on the line from (1001, 25) to (1002.5, 10).
    SpekList list = read("t.txt", "Wavenumbers\t%T\r\n1000\t50\r\n1001\t25\r\n1002.5\t10\r\n1003\t100\r\n");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.yachse, 12);
    EXPECT_DOUBLE_EQ(s.StartX, 1003);
    EXPECT_DOUBLE_EQ(s.dX, -1);
    // Interpolation works on the percent values and the logarithm comes after it: at 1002 the line
    // gives 25 - 15 * (1 / 1.5) = 15, stored as 0.824. Interpolating between the logarithms would
    // give 0.867 instead. The first entry belongs to 1003, where 100 % is stored as 0.
    const std::vector<double> expected = {0, -std::log10(0.15), -std::log10(0.25), -std::log10(0.5)};
    ASSERT_EQ(s.OrdinatenWerte.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(s.OrdinatenWerte[k], expected[k], 1e-12) << k;
    EXPECT_NEAR(s.cd, std::log10(20.0) / 100, 1e-12);
    EXPECT_EQ(s.Text1, "t");
    EXPECT_EQ(s.DateiName, dir.path().toStdString() + "/t.txt");

    // Descending wavelengths with decimal commas and blank separators are read ascending.
    test::ScopedSeparators separators(',');
    // The lines end in a bare LF and two blanks separate the columns, so the comma can only be the
    // decimal sign.
    list = read("w.txt", "Wavelength Absorbance\n403,0  4\n402,0  3\n401,0  2\n400,0  1\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0]->StartX, 400);
    EXPECT_DOUBLE_EQ(list[0]->dX, 1);
    EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(AsciiTextReader, TagsAndLogLinesByExtension)
{
    SpekList list = read("a.b.fak", table("Wavelength\tAbsorbance\r\n"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Typ, 11);
    EXPECT_EQ(list[0]->Text4, "ascii_fak");
    EXPECT_EQ(list[0]->Text1, "a"); // the last two extensions go

    list = read("s.spz", table("Sample 7\r\noperator x\r\nWavelength\tAbsorbance\r\n"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Typ, 96);
    EXPECT_EQ(list[0]->LogText, (std::vector<std::string>{"Sample 7", "operator x"}));

    // The legend is everything after "Name:", its blank included, and the log stops before the
    // "Measurement" line.
    list = read("n.txt", table("Name: Leaf\r\nX Units: micrometers\r\nY Units: Absorbance\r\nMeasurement: 1\r\n"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Text1, " Leaf");
    EXPECT_EQ(list[0]->xachse, 4);
    EXPECT_EQ(list[0]->LogText, (std::vector<std::string>{"Name: Leaf", "X Units: micrometers", "Y Units: Absorbance"}));

    options().File_FilenameAsLegendtext = true;
    list = read("n.txt", table("Name: Leaf\r\nX Units: micrometers\r\nY Units: Absorbance\r\nMeasurement: 1\r\n"));
    // Put back before the ASSERT, which would return early on failure and leave the global option
    // set for later tests.
    options().File_FilenameAsLegendtext = false;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Text1, "n");
}

TEST_F(AsciiTextReader, AsksForTheAxesOfAFileWithoutHeader)
{
    prompts->axisAnswers = {apply(4, 8)};
    SpekList list = read("raman.txt", table(""));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, 5);
    EXPECT_EQ(list[0]->yachse, 9);
    EXPECT_EQ(list[0]->Text3, "Raman Shift [1/cm]");
    EXPECT_EQ(list[0]->Methode, 3);
    ASSERT_EQ(prompts->axisQueries.size(), 1u);
    const AxisTypeQuery& q = prompts->axisQueries[0];
    EXPECT_EQ(q.fileLabel, "File name: raman");
    EXPECT_EQ(q.pathLabel, "File path: " + dir.path().toStdString() + "/");
    EXPECT_EQ(q.xItems.size(), 8u);
    EXPECT_EQ(q.yItems.size(), 13u);
    EXPECT_EQ(q.xItems[4], "Raman Shift [1/cm]");
    EXPECT_EQ(q.yItems[8], "Counts");
    EXPECT_EQ(q.xIndex, 4); // as at program start
    EXPECT_EQ(q.yIndex, 7);
    EXPECT_FALSE(q.sameForAll);

    // The next query opens with the last answer selected.
    prompts->axisAnswers = {apply(7, 11)};
    list = read("thz.txt", table(""));
    ASSERT_EQ(prompts->axisQueries.size(), 2u);
    // These are the positions answered in the first query, not the 7 and 11 just given: the query
    // is recorded as it was shown, before its answer.
    EXPECT_EQ(prompts->axisQueries[1].xIndex, 4);
    EXPECT_EQ(prompts->axisQueries[1].yIndex, 8);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, 7);
    EXPECT_EQ(list[0]->yachse, 3);
    EXPECT_EQ(list[0]->Methode, 10);

    // Header lines whose titles settle nothing ask with the other labels.
    prompts->axisAnswers = {apply(1, 4)};
    list = read("header.txt", table("some words\r\n"));
    ASSERT_EQ(prompts->axisQueries.size(), 3u);
    EXPECT_EQ(prompts->axisQueries[2].fileLabel, "Dateiname: header");
    EXPECT_EQ(prompts->axisQueries[2].pathLabel, "Dateipfad: " + dir.path().toStdString() + "/");
    EXPECT_EQ(prompts->axisQueries[2].xIndex, 7);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, 1);
    EXPECT_EQ(list[0]->yachse, 2);
    EXPECT_EQ(list[0]->Methode, 0);
}

TEST_F(AsciiTextReader, CancelGivesWavelengthAndAbsorbance)
{
    prompts->axisAnswers = {cancel(4, 8)};
    const SpekList list = read("c.txt", table(""));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, 1);
    EXPECT_EQ(list[0]->yachse, 2);
    EXPECT_EQ(list[0]->Methode, 0);
    EXPECT_EQ(list[0]->Text3, "");
    // The query keeps what it showed, Cancel or not.
    EXPECT_EQ(AxisQueryChoice.xachse, 5);
    // The choice is kept as axis codes, 5 and 9, not as the list positions 4 and 8.
    EXPECT_EQ(AxisQueryChoice.yachse, 9);
    EXPECT_FALSE(AxisQueryChoice.sameForAll);
}

// A cancel with the box ticked treats the files differently: the first gets the default axes, x
// code 1, while the later ones get the choice that was shown, x code 5.
TEST_F(AsciiTextReader, SameForAllAnswersLaterFilesWithoutAsking)
{
    for (const bool applied : {true, false}) {
        // Without the reset the choice kept in the first round would answer for the second, and
        // its query would not come up.
        resetTextReaderChoices();
        prompts->axisQueries.clear();
        prompts->axisAnswers = {AxisTypeAnswer{applied, 4, 8, true}};
        const SpekList first = read("first.txt", table(""));
        const SpekList second = read("second.txt", table(""));
        const SpekList third = read("third.txt", table("unclear title\r\n"));
        EXPECT_EQ(prompts->axisQueries.size(), 1u) << applied;
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0]->xachse, applied ? 5 : 1);
        for (const SpekList* later : {&second, &third}) {
            ASSERT_EQ(later->size(), 1u);
            EXPECT_EQ((*later)[0]->xachse, 5) << applied;
            EXPECT_EQ((*later)[0]->yachse, 9) << applied;
        }
    }
}

TEST_F(AsciiTextReader, WithoutPermissionAFileWithoutHeaderKeepsUnknownAxes)
{
    // Without titles and without permission the data are still read, but both axis codes stay at
    // -1. A cancelled query gives wavelength and absorbance instead.
    const SpekList list = read("quiet.txt", table(""), false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, -1);
    EXPECT_EQ(list[0]->yachse, -1);
    EXPECT_TRUE(prompts->axisQueries.empty());

    // Spectral library files never ask.
    const SpekList library = read("splib07a_Quartz.txt", table("splib07a Record=1: Quartz\r\n"));
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library[0]->xachse, -1);
    EXPECT_TRUE(prompts->axisQueries.empty());
}

TEST_F(AsciiTextReader, FilesWithoutAnAxisAppendNothing)
{
    // Four points with differing x are the least the reader takes: "three_points" has one too few,
    // and "equal_x" has four that span nothing. Such files are no error, they just add no
    // spectrum.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"two_lines", "400\t1\r\n401\t2\r\n"},
        {"no_numbers", "just\r\nsome\r\nwords\r\nhere\r\n"},
        {"one_point", "Wavelength\tAbsorbance\r\n400\t1\r\nend\r\n"},
        {"equal_x", "Wavelength\tAbsorbance\r\n400\t1\r\n400\t2\r\n400\t3\r\n400\t4\r\n"},
        {"three_points", "Wavelength\tAbsorbance\r\n400\t1\r\n401\t2\r\n402\t3\r\n"},
    };
    for (const auto& c : cases) {
        SpekList list;
        EXPECT_NO_THROW(LoadAsciiTextFile(list, write(std::string(c.name) + ".txt", c.text), true)) << c.name;
        EXPECT_TRUE(list.empty()) << c.name;
    }
    // The first three cases have no axis titles and asking is allowed, so the lack of data must be
    // noticed before a query would come up.
    EXPECT_TRUE(prompts->axisQueries.empty());
}

TEST_F(AsciiTextReader, RefusesNumbersItCannotRead)
{
    // A third column would run two numbers together ("1" and "2" into 12).
    const std::string columns = write("three.txt", "Wavelength\tA\tB\r\n400\t1\t2\r\n401\t1\t2\r\n402\t1\t2\r\n403\t1\t2\r\n");
    SpekList list;
    EXPECT_THROW(LoadAsciiTextFile(list, columns, true), ConvertError);
    const std::string damaged = write("bad.txt", table("Wavelength\tAbsorbance\r\n") + "404\t0.5x\r\n");
    EXPECT_THROW(LoadAsciiTextFile(list, damaged, true), ConvertError);
    EXPECT_TRUE(list.empty());
    // Trailing and doubled delimiters are no third column, nor are blanks around a number.
    const std::string blanks(200, ' ');
    // The four rows have a trailing tab, a doubled tab, 200 blanks after the value and 200 before
    // it; each still holds one x and one y.
    const SpekList padded = read("trailing.txt", "Wavelength\tAbsorbance\r\n400\t1\t\r\n401\t\t2\r\n402\t3" + blanks +
                                                     "\r\n403\t" + blanks + "4\r\n");
    ASSERT_EQ(padded.size(), 1u);
    EXPECT_EQ(padded[0]->OrdinatenWerte, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(read("blanks.txt", "Wavelength Absorbance\r\n400   1\r\n401 2 \r\n402  3\r\n403 4\r\n").size(), 1u);
    // With blanks as the delimiter, one row with a third number, "400 1 7", is enough to refuse
    // the whole file.
    EXPECT_THROW(read("blank_columns.txt", "Wavelength Absorbance\r\n400 1 7\r\n401 2\r\n402 3\r\n403 4\r\n"),
                 ConvertError);
}

TEST_F(AsciiTextReader, ReadsBWSpecColumnsThroughTheQuery)
{
    // The y position counts from the first y column, which is column 4 of the table, so position 6
    // reads column 10.
    prompts->axisAnswers = {apply(1, 6)};
    SpekList list = read("bw.txt", bwspec(160));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 60);
    EXPECT_EQ(s.Text4, "B&W Tek BWSpec");
    EXPECT_EQ(s.xachse, 1);
    EXPECT_EQ(s.yachse, 2);
    EXPECT_EQ(s.AnzahlWerte, 160);
    EXPECT_DOUBLE_EQ(s.StartX, 500);
    EXPECT_DOUBLE_EQ(s.dX, 1);
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[0], 100.5);  // column 10
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[159], 259.5);
    ASSERT_EQ(prompts->axisQueries.size(), 1u);
    const AxisTypeQuery& q = prompts->axisQueries[0];
    EXPECT_EQ(q.xItems, (std::vector<std::string>{"Pixel", "Wavelength", "Wavenumber", "Raman Shift"}));
    ASSERT_EQ(q.yItems.size(), 7u);
    EXPECT_EQ(q.yItems[0], "Dark");
    EXPECT_EQ(q.yItems[6], "Irradiance (lumen) #1");
    EXPECT_EQ(q.xIndex, 0);
    EXPECT_EQ(q.yIndex, 0);
    EXPECT_EQ(q.fileLabel, "File name: bw");
    EXPECT_EQ(BWColumnChoice.xColumn, 1);
    EXPECT_EQ(BWColumnChoice.yColumn, 6);

    // Raman shift over dark-subtracted counts, stored with the shift running downward.
    prompts->axisAnswers = {apply(3, 3, true)};
    list = read("bwram.txt", bwspec(160, "BWRam4.10"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, 5);
    EXPECT_EQ(list[0]->yachse, 5);
    EXPECT_EQ(list[0]->Methode, 3);
    // Column 3 holds 100 + 2 * pixel and y position 3 is column 7 with 70.5 + pixel. Turned to run
    // downward, the grid starts at pixel 159: shift 418, value 229.5, step -2.
    EXPECT_DOUBLE_EQ(list[0]->StartX, 418);
    EXPECT_DOUBLE_EQ(list[0]->dX, -2);
    EXPECT_DOUBLE_EQ(list[0]->OrdinatenWerte[0], 70.5 + 159);
    EXPECT_EQ(prompts->axisQueries[1].xIndex, 1); // the last column choice

    // Kept for all files: no query, the same columns and codes.
    list = read("bw2.txt", bwspec(160));
    EXPECT_EQ(prompts->axisQueries.size(), 2u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, 5);
    EXPECT_EQ(list[0]->yachse, 5);
}

TEST_F(AsciiTextReader, BWSpecCancelReadsTheShownColumnsWithUnknownAxes)
{
    // For a BWSpec table a cancel still reads the columns shown, wavelength and column 10, and
    // leaves only the axis codes unknown. A plain text file gets wavelength and absorbance
    // instead.
    prompts->axisAnswers = {cancel(1, 6)};
    const SpekList list = read("bw.txt", bwspec(160));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->xachse, -1);
    EXPECT_EQ(list[0]->yachse, -1);
    EXPECT_DOUBLE_EQ(list[0]->StartX, 500);
    EXPECT_DOUBLE_EQ(list[0]->OrdinatenWerte[0], 100.5);
}

TEST_F(AsciiTextReader, BWSpecWithFewerThan151LinesThrowsTheListError)
{
    SpekList list;
    EXPECT_THROW(LoadAsciiTextFile(list, write("short.txt", bwspec(20)), true), ListIndexError);
    EXPECT_TRUE(list.empty());
}

TEST_F(AsciiTextReader, SpkTextWithTitlesTrailerGoesToTheTextReader)
{
    std::string text;
    // The first line is already data; what names the axes stands in the trailer. A .spk file
    // without a trailer goes to the legacy reader, as the routing test at the end shows.
    for (int k = 0; k < 100; ++k)
        text += std::to_string(400 + k) + "\t0.5\r\n";
    text += "Titles\r\nX-Axis = Wavelength (nm)\r\nY-Axis = Reflectance\r\nTimeStamp=2020-01-01 10:00\r\n";
    const SpekList list = LoadSpectrumListFromFile(write("r.spk", text));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    // The type is 97 although the tag is that of ordinary .txt files, whose type is 95.
    EXPECT_EQ(s.Typ, 97);
    EXPECT_EQ(s.Text4, "ascii_txt");
    EXPECT_EQ(s.xachse, 1);
    EXPECT_EQ(s.yachse, 6);
    EXPECT_EQ(s.Datum, "2020-01-01 10:00");
    EXPECT_EQ(s.LogText.size(), 4u);
    EXPECT_NEAR(s.OrdinatenWerte[0], -std::log10(0.5), 1e-12);
    EXPECT_TRUE(prompts->axisQueries.empty());
}

TEST_F(AsciiTextReader, ReadsLegacySpk)
{
    const std::string header = "10\r\nfirst legend\r\n01.02.2003\r\ncomment\r\nl5\r\nl6\r\nl7\r\nline eight\r\n1\r\n";
    // y code 1: 1.2 is taken as 1 and stored as 0; the last value read is dropped.
    SpekList list = readSpk("a.spk", header + "1\r\n  legend  \r\n400.7 1.2\r\n401.7 0.5 x\r\n402.7 0.25\r\n\r\n"
                                              "403.7 0.1\r\n404.7 1e-12\r\n405.7 0.3\r\n");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Text1, "legend");
    EXPECT_EQ(s.Datum, "01.02.2003");
    EXPECT_EQ(s.Text3, "comment");
    EXPECT_EQ(s.Typ, -1);
    EXPECT_EQ(s.Text4, "unknown");
    EXPECT_EQ(s.xachse, 1);
    EXPECT_EQ(s.yachse, 1);
    EXPECT_EQ(s.Methode, 0);
    // The start is cut to a whole number, 400.7 to 400, while the step uses x as read: (405.7 -
    // 400.7) / 5 = 1. The dropped sixth point still counts for that span.
    EXPECT_DOUBLE_EQ(s.StartX, 400);
    EXPECT_EQ(s.AnzahlWerte, 5);
    EXPECT_NEAR(s.dX, 1, 1e-12);
    // 1e-12 would give 12 but is held at 10. The 0.5 is read in spite of the "x" behind it, and
    // the blank line is skipped.
    const std::vector<double> expected = {0, -std::log10(0.5), -std::log10(0.25), 1, 10};
    ASSERT_EQ(s.OrdinatenWerte.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(s.OrdinatenWerte[k], expected[k], 1e-12) << k;

    // Reading stops where x falls back; y codes 3 and 5 read every value as 0.5.
    list = readSpk("b.spk", header + "5\r\nlegend\r\n400 1\r\n402 2\r\n404 3\r\n406 4\r\n408 5\r\n401 6\r\n410 7\r\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>(5, 0.5)));
    // The span from 400 to 408 is divided by the number of values, 5, not by the 4 gaps between
    // them.
    EXPECT_NEAR(list[0]->dX, 8.0 / 5, 1e-12);

    // Four points are read, the last is dropped, and the remaining three are too few.
    EXPECT_TRUE(readSpk("c.spk", header + "2\r\nlegend\r\n400 1\r\n401 2\r\n402 3\r\n403 4\r\n").empty());
}

TEST_F(AsciiTextReader, DamagedLegacySpkThrowsTheReadError)
{
    // The two messages separate a file that ends too early from one whose text is no number.
    // "huge_header" announces two billion lines, and the reader must report the end of the file
    // once the few present are used up.
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"not_a_number", "ten\r\n", "Invalid numeric input"},
        {"empty", "", "Read beyond end of file"},
        {"truncated_header", "10\r\nlegend\r\ndate\r\n", "Read beyond end of file"},
        {"huge_header", "2000000000\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n1\r\n1\r\nh\r\n", "Read beyond end of file"},
        {"bad_value", "9\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n1\r\n2\r\n400 1\r\n401 x\r\n", "Invalid numeric input"},
        {"missing_value", "9\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n1\r\n2\r\n400\r\n", "Invalid numeric input"},
    };
    for (const auto& c : cases) {
        SpekList list;
        // EXPECT_THROW would check only the type, while this also compares the message. A call
        // that returns reaches ADD_FAILURE, and an exception of another type passes through and
        // fails the test.
        try {
            LoadSpkFile(list, write(std::string(c.name) + ".spk", c.text));
            ADD_FAILURE() << c.name << " read without error";
        } catch (const ReadError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        EXPECT_TRUE(list.empty()) << c.name;
    }
}

TEST_F(AsciiTextReader, OpenPipelineRoutesTextAndSpkFiles)
{
    // One answer is enough, for "d.txt": the three files before it have titles that settle both
    // axes. Its y position 7 stands for intensity, code 5.
    prompts->axisAnswers = {apply(1, 7)};
    for (const char* name : {"a.TXT", "b.fak", "c.Spz"}) {
        const SpekList list = LoadSpectrumListFromFile(write(name, table("Wavelength\tIntensity\r\n")));
        ASSERT_EQ(list.size(), 1u) << name;
        EXPECT_EQ(list[0]->yachse, 5) << name;
    }
    // Opened by the user, a file without header may ask.
    const SpekList asked = LoadSpectrumListFromFile(write("d.txt", table("")));
    EXPECT_EQ(prompts->axisQueries.size(), 1u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->yachse, 5);
    // Nine header lines follow the count, with no legend line after the y code. Of the five points
    // four remain, just enough for a spectrum.
    EXPECT_EQ(LoadSpectrumListFromFile(write("e.spk", "9\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n1\r\n2\r\n"
                                                      "400 1\r\n401 2\r\n402 3\r\n403 4\r\n404 5\r\n"))
                  .size(),
              1u);
}
