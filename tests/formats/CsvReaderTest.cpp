/*
 * Feeds small hand-written tables to LoadCsvFile and compares the spectra it appends with values
 * worked out by hand, from delimiters, column order and legends to units, axis direction,
 * resampling, instrument layouts and failures. Most tests go through the fixture's read(), which
 * writes the text to a temporary directory, loads it and returns the records, while rows() and
 * ramp() build longer tables and the values expected from them. Questions and messages end up in
 * the fixture's prompts: a test sets the answers before it reads and looks at what was shown
 * afterwards. Tables that must fail are checked by the type of the exception and, where it
 * matters, by its text and by the records that survive it.
 */
#include "formats/CsvReader.h"

#include "core/Options.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Text.h"
#include "formats/OpenPipeline.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace ardeno;

namespace {

// GoogleTest builds a new fixture for each TEST_F, so each test starts with an empty directory and
// with no questions shown. Within one test both are shared between reads: a second read() under
// the same name overwrites the file, and the prompts go on collecting.
class CsvReader : public ::testing::Test {
protected:
    // The records of a table written to dir/name (in the code page of text files).
    SpekList read(const std::string& name, const std::string& text)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        // The literals here are UTF-8, so a character such as the µ in "[µm]" takes two bytes
        // until this conversion makes it the single byte that the reader expects.
        writeFileAtomically(path, utf8ToCp1252(text));
        SpekList list;
        // With 0 as the last argument the string is a path; with 1, as in the pasted table further
        // down, the string is the table itself.
        LoadCsvFile(list, path, 0);
        return list;
    }

    QTemporaryDir dir;
    test::ScopedPrompts prompts;
};

std::vector<double> values(const Spek_Type& s)
{
    return s.OrdinatenWerte;
}

// Eight data lines, row(k) for k = 0..7, each ended by LF. The reader judges the delimiter
// on line 5 or later only in texts of eight lines or more; shorter texts are judged on line 0.
std::string rows(const std::function<std::string(int)>& row)
{
    // The row number is all the callback gets, so x and y are both derived from k and the expected
    // values can be written as a ramp over the same k.
    std::string text;
    for (int k = 0; k < 8; ++k)
        text += row(k) + "\n";
    return text;
}

// Eight values to match the eight lines of rows(): ramp(7, -1) is 7, 6, ... 0, which is what a
// table with y = k looks like once it has been turned round.
std::vector<double> ramp(double first, double step)
{
    std::vector<double> v;
    for (int k = 0; k < 8; ++k)
        v.push_back(first + step * k);
    return v;
}

} // namespace

TEST_F(CsvReader, GuessesDelimiterAndDecimalCharacter)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"semicolon_comma", "400,5;0,5\r\n401,5;1,5\r\n402,5;2,5\r\n403,5;3,5\r\n"},
        {"comma_point", "400.5,0.5\n401.5,1.5\n402.5,2.5\n403.5,3.5\n"},
        {"tab_thousands", "1,400.5\t0.5\n1,401.5\t1.5\n1,402.5\t2.5\n1,403.5\t3.5\n"},
        {"blank_comma", "400,5 0,5\n401,5 1,5\n402,5 2,5\n403,5 3,5\n"},
    };
    // The guess must come from the text alone, so the whole set is read once under each decimal
    // setting of the program and has to give the same numbers both times.
    for (const char decimal : {'.', ','}) {
        test::ScopedSeparators separators(decimal);
        for (const auto& c : cases) {
            const SpekList list = read(std::string(c.name) + ".csv", c.text);
            // An ASSERT, because the lines below index list[0] and would run off an empty list.
            ASSERT_EQ(list.size(), 1u) << c.name;
            const double start = std::string(c.name) == "tab_thousands" ? 1400.5 : 400.5;
            EXPECT_DOUBLE_EQ(list[0]->StartX, start) << c.name;
            EXPECT_DOUBLE_EQ(list[0]->dX, 1) << c.name;
            EXPECT_EQ(values(*list[0]), (std::vector<double>{0.5, 1.5, 2.5, 3.5})) << c.name;
        }
    }
}

TEST_F(CsvReader, TwoColumnsWithoutHeaderAreNamedAfterTheFile)
{
    const SpekList list = read("quartz.csv", "400,1\n401,2\n402,3\n403,4\n");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Text1, "quartz");
    EXPECT_EQ(s.Text4, "generic_csv");
    EXPECT_EQ(s.Typ, 21);
    EXPECT_EQ(s.AnzahlWerte, 4);
    // The default cd is log10(20) divided by the largest ordinate, here 4, which gives about
    // 0.325.
    EXPECT_DOUBLE_EQ(s.cd, std::log10(20.0) / 4);
    EXPECT_TRUE(prompts->shown.empty());

    // Pasted text has no file to be named after, so the record carries the fixed name "cliptmp"
    // and its legend stays empty.
    SpekList pasted;
    LoadCsvFile(pasted, "400,1\r\n401,2\r\n402,3\r\n403,4\r\n", 1);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0]->DateiName, "cliptmp");
    EXPECT_EQ(pasted[0]->Text1, "");
    EXPECT_EQ(values(*pasted[0]), (std::vector<double>{1, 2, 3, 4}));
}

// Three columns cannot be split into x,y pairs, so the only reading left is one x column followed
// by two spectra, and no question is needed.
TEST_F(CsvReader, ThreeColumnsShareTheXColumnWithoutAsking)
{
    const SpekList list = read("two.csv", "nm,a,b\n400,1,5\n401,2,6\n402,3,7\n403,4,8\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(values(*list[1]), (std::vector<double>{5, 6, 7, 8}));
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(CsvReader, FourColumnsAskForTheOrder)
{
    // Four columns are ambiguous: x,y,x,y gives two spectra and x,y,y,y gives three, which is why
    // the user is asked. The y values are chosen so that the two readings cannot be confused.
    const std::string text = "x,a,b,c\n400,1,5,9\n401,2,6,9\n402,3,7,9\n403,4,8,9\n";
    // Closed without OK: pairs.
    prompts->choiceAnswers = {-1};
    SpekList pairs = read("four.csv", text);
    ASSERT_EQ(prompts->shown.size(), 1u);
    // The question has to name the file, so that a user who opens several knows which one is
    // meant.
    EXPECT_NE(prompts->shown[0].find("four.csv"), std::string::npos);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_DOUBLE_EQ(pairs[1]->StartX, 5); // x from the third column
    // As pairs the second record takes x from 5, 6, 7, 8 and y from the constant fourth column.
    EXPECT_EQ(values(*pairs[1]), (std::vector<double>{9, 9, 9, 9}));

    // Answer 1 selects the shared x column: columns a, b and c each become a record, and the last
    // one starts at 400 like the others.
    prompts->choiceAnswers = {1};
    SpekList shared = read("four.csv", text);
    ASSERT_EQ(shared.size(), 3u);
    EXPECT_DOUBLE_EQ(shared[2]->StartX, 400);
}

TEST_F(CsvReader, LegendsComeFromAHeaderTwoLinesAboveTheData)
{
    // Header directly above the data: units only, legends from the file name.
    SpekList direct = read("direct.csv", "Wavelength (nm),Sample A,Sample B\n" + rows([](int k) {
                               return std::to_string(400 + k) + "," + std::to_string(k) + ",5";
                           }));
    // The names "Sample A" and "Sample B" are on the line directly above the data and therefore do
    // not become legends, even though that same line does supply the axis unit.
    ASSERT_EQ(direct.size(), 2u);
    EXPECT_EQ(direct[0]->Text1, "direct");
    EXPECT_EQ(direct[1]->Text1, "direct");
    EXPECT_EQ(direct[0]->xachse, xunit::Nanometer);

    // A title line above the units line gives the legends; the temperature follows them.
    SpekList cary = read("cary.csv", "quartz RT,,quartz 300K,\n"
                                     "Wavelength (nm),Abs,Wavelength (nm),Abs,\n" + rows([](int k) {
                                         // The same x is written in fields 0 and 2, and each line
                                         // ends in a delimiter, so the reader has to cope with an
                                         // empty last field and still find two pairs.
                                         const std::string x = std::to_string(400 + k);
                                         return x + "," + std::to_string(k) + "," + x + ",5,";
                                     }));
    ASSERT_EQ(cary.size(), 2u);
    EXPECT_EQ(cary[0]->Text1, "quartz RT");
    // "RT" in a title stands for 295 K, while "300K" is taken as the number it gives.
    EXPECT_EQ(cary[0]->Temperatur, 295);
    EXPECT_EQ(cary[0]->Text4, "cary50_csv");
    EXPECT_EQ(cary[1]->Text1, "quartz 300K");
    EXPECT_EQ(cary[1]->Temperatur, 300);
    EXPECT_EQ(cary[1]->yachse, yunit::Absorbance);
    EXPECT_EQ(cary[1]->Methode, method::UvVis);

    // One shared x column: field i+1 of a header at least two lines above the data.
    SpekList shared = read("shared.csv", "x\tleft\tright\nnm\tA\tA\n" + rows([](int k) {
                               return std::to_string(400 + k) + "\t1.5\t2.5";
                           }));
    ASSERT_EQ(shared.size(), 2u);
    // For record 0 the title is field 1, "left", and for record 1 it is field 2, "right". Field 0
    // belongs to the x column and is passed over.
    EXPECT_EQ(shared[0]->Text1, "left");
    EXPECT_EQ(shared[1]->Text1, "right");
}

TEST_F(CsvReader, FileNamesReplaceTitlesWhenTheUserAsks)
{
    const std::string text = ",quartz RT,,glass\nnm,A,nm,A\n" + rows([](int k) {
        const std::string x = std::to_string(400 + k);
        return x + ",1," + x + ",2";
    });
    // The option belongs to the whole program, not to the fixture. It is switched off again before
    // the first ASSERT, because a failing ASSERT leaves the test at once and later tests would
    // then run with it on.
    options().File_FilenameAsLegendtext = true;
    const SpekList named = read("run7.csv", text);
    options().File_FilenameAsLegendtext = false;
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->Text1, "run7");
    EXPECT_EQ(named[1]->Text1, "run7");
    // -1 is the temperature of a record for which none was found. The second read of the same
    // text, with the option off, shows that the title itself was readable.
    EXPECT_EQ(named[0]->Temperatur, -1); // the title "quartz RT" is not read
    const SpekList titled = read("run7.csv", text);
    ASSERT_EQ(titled.size(), 2u);
    EXPECT_EQ(titled[0]->Text1, "quartz RT");
}

TEST_F(CsvReader, UnitsFromTheLineAboveTheData)
{
    // Percent values are divided by 100 before the logarithm, so 50 becomes -log10(0.5), about
    // 0.301, for %T and for "Reflectance %" alike. Plain "Transmittance" has no such division and
    // gives -log10(50), about -1.699. Epsilon is scaled by 1e-5, and log(eps) is first raised to a
    // power of ten: 10^50 * 1e-5.
    const struct {
        const char* units;
        int xachse, yachse, methode;
        double stored; // the value 50 as stored
    } cases[] = {
        {"Wavelength (nm),%T", 1, 12, 0, -std::log10(0.5)},
        {"Wavelength [µm],Reflectance %", 4, 13, -1, -std::log10(0.5)},
        {"Wavenumber,Transmittance", 2, 1, 2, -std::log10(50.0)},
        {"Raman Shift,Intensity", 5, 5, 3, 50},
        {"Energy (keV),Counts", 6, 9, 9, 50},
        {"Frequency (THz),a.u.", 7, 11, 10, 50},
        {"Wavelength,Epsilon", 1, 3, 0, 50e-5},
        {"Wavelength,eps.", 1, 3, 0, 50e-5},
        {"Wavelength,log(eps)", 1, 4, 0, 1e50 * 1e-5},
        {"Pixel,Counts/s", 8, 10, -1, 50},
    };
    for (const auto& c : cases) {
        // Each case overwrites units.csv. The x values are simply 1 to 8, since only the header
        // line decides the units.
        const SpekList list =
            read("units.csv", std::string(c.units) + "\n" + rows([](int k) { return std::to_string(k + 1) + ",50"; }));
        ASSERT_EQ(list.size(), 1u) << c.units;
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.xachse, c.xachse) << c.units;
        EXPECT_EQ(s.yachse, c.yachse) << c.units;
        EXPECT_EQ(s.Methode, c.methode) << c.units;
        // The ordinate is 50 on each line, so index 0 is the right one to check even for
        // wavenumbers, which are stored in reverse. For log(eps) the tolerance has no effect: near
        // 1e45 neighbouring doubles lie far more than 1e-12 apart, so the two must be equal.
        EXPECT_NEAR(s.OrdinatenWerte[0], c.stored, 1e-12) << c.units;
    }
}

TEST_F(CsvReader, StoresWavelengthsUpwardAndWavenumbersDownward)
{
    // The file runs from 407 down to 400 with y from 7 down to 0. Turning the axis must turn the
    // ordinates with it, so 400 keeps its y of 0.
    SpekList nm = read("down.csv", "Wavelength (nm),Abs\n" + rows([](int k) {
                           return std::to_string(407 - k) + "," + std::to_string(7 - k);
                       }));
    ASSERT_EQ(nm.size(), 1u);
    EXPECT_DOUBLE_EQ(nm[0]->StartX, 400);
    EXPECT_DOUBLE_EQ(nm[0]->dX, 1);
    EXPECT_EQ(values(*nm[0]), ramp(0, 1));

    // The opposite case: wavenumbers rise in the file and are stored from 407 downward, so the
    // first ordinate is the 7 that belonged to 407.
    SpekList wn = read("up.csv", "Wavenumbers (1/cm),Abs\n" + rows([](int k) {
                           return std::to_string(400 + k) + "," + std::to_string(k);
                       }));
    ASSERT_EQ(wn.size(), 1u);
    EXPECT_EQ(wn[0]->xachse, xunit::Wavenumber);
    EXPECT_DOUBLE_EQ(wn[0]->StartX, 407);
    EXPECT_DOUBLE_EQ(wn[0]->dX, -1);
    EXPECT_EQ(values(*wn[0]), ramp(7, -1));
}

TEST_F(CsvReader, RaggedXIsResampledOntoTheEvenGrid)
{
    // Four points from 400 to 406 make a step of 6 / 3 = 2. At 402 the value lies halfway between
    // 10 and 30, hence 20; at 404 it is a third of the way from 30 to 60, hence 40. All four grid
    // points thus fall on 20 * k.
    SpekList list = read("ragged.csv", "400,0\n401,10\n403,30\n406,60\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0]->dX, 2);
    const std::vector<double> v = values(*list[0]);
    ASSERT_EQ(v.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(v[k], 20.0 * static_cast<double>(k), 1e-9);
}

// Exports that write one scan twice give x that fall back half-way; such tables are read in
// linear time (they once took time growing with the square of the points).
TEST_F(CsvReader, AScanWrittenTwiceIsResampledOntoOneGrid)
{
    // Eight points spread from 400 to 403 make a step of 3 / 7. Both passes hold y = x - 400, so
    // whichever pass supplies a grid point the result is the same line, and k = 7 ends at 3.
    SpekList list = read("twice.csv", "400,0\n401,1\n402,2\n403,3\n400,0\n401,1\n402,2\n403,3\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0]->StartX, 400);
    EXPECT_DOUBLE_EQ(list[0]->dX, 3.0 / 7);
    const std::vector<double> v = values(*list[0]);
    ASSERT_EQ(v.size(), 8u);
    for (std::size_t k = 0; k < v.size(); ++k)
        EXPECT_NEAR(v[k], 3.0 / 7 * static_cast<double>(k), 1e-9) << k;
}

TEST_F(CsvReader, ReadsAnExcitationEmissionMatrix)
{
    // Only a cell that is exactly "-" stands for 0; signs and exponents stay as written.
    const SpekList list = read("eem.csv",
                               "Wavelength,250,260,270\n"
                               "300,-,-5,1.2E-3\n301,1,-,2\n302,2,7,3\n303,3,8,4\n");
    // Three emission scans over one x column, one for each number in the header. That number goes
    // into the legend and into Wellenlaenge.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Text1, "EEM Fluorescence, EX=250");
    EXPECT_EQ(list[2]->Wellenlaenge, 270);
    EXPECT_EQ(list[0]->Methode, method::Fluorescence);
    EXPECT_EQ(list[0]->yachse, yunit::Intensity) << "fluorescence intensities";
    EXPECT_EQ(values(*list[0]), (std::vector<double>{0, 1, 2, 3}));
    // Here "-5" must keep its sign while the "-" below it turns into 0. A replacement of the bare
    // character would make 5 of the first one.
    EXPECT_EQ(values(*list[1]), (std::vector<double>{-5, 0, 7, 8}));
    EXPECT_DOUBLE_EQ(list[2]->OrdinatenWerte[0], 1.2e-3);
    // Four columns would normally raise the question about their order; the recognised matrix
    // layout settles it.
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(CsvReader, ReadsInstrumentLayouts)
{
    // Pixel index first: that column goes.
    SpekList pixel = read("pixel.csv", "Pixel Index,Wavelength,Intensity\n" + rows([](int k) {
                              return std::to_string(k) + "," + std::to_string(400 + k) + "," + std::to_string(k + 5);
                          }));
    // One record, not two: if the index column stayed, it would be taken as x and the wavelengths
    // as the first spectrum.
    ASSERT_EQ(pixel.size(), 1u);
    EXPECT_DOUBLE_EQ(pixel[0]->StartX, 400);
    EXPECT_EQ(values(*pixel[0]), ramp(5, 1));
    EXPECT_EQ(pixel[0]->yachse, yunit::Intensity);

    // Bruker AXS X-ray fluorescence: channels times the channel width, in keV.
    SpekList xrf = read("xrf.csv", "\"Bruker AXS S1 Titan\"\nLabel,Alloy 7\neV per channel,20\n\"Channel#\",\"Counts\"\n" +
                                       rows([](int k) {
                                           return "\"" + std::to_string(k + 1) + "\",\"" + std::to_string(10 * k) + "\"";
                                       }));
    ASSERT_EQ(xrf.size(), 1u);
    const Spek_Type& s = *xrf[0];
    EXPECT_EQ(s.Text1, "Alloy 7");
    EXPECT_EQ(s.xachse, xunit::KiloElectronVolt);
    EXPECT_EQ(s.Methode, method::Xrf);
    // Channel 1 times 20 eV is 20 eV, or 0.02 keV, and each further channel adds the same amount.
    EXPECT_DOUBLE_EQ(s.StartX, 0.02);
    EXPECT_DOUBLE_EQ(s.dX, 0.02);
    EXPECT_EQ(values(s), ramp(0, 10));
    // Four lines stand above the data, and as many are kept in LogText.
    EXPECT_EQ(s.LogText.size(), 4u);

    // LIBS text: the method and two comment lines from the header.
    SpekList libs = read("libs.csv", "OOI LIBS\nx\nShot 1\nGate 2\nWavelength,Intensity\n" + rows([](int k) {
                             return std::to_string(200 + k) + "," + std::to_string(k);
                         }));
    ASSERT_EQ(libs.size(), 1u);
    // Text2 and Text3 come from the third and fourth lines of the file; the second line, "x", is
    // not used for either.
    EXPECT_EQ(libs[0]->Methode, method::Libs);
    EXPECT_EQ(libs[0]->Text2, "Shot 1");
    EXPECT_EQ(libs[0]->Text3, "Gate 2,"); // the line had its trailing delimiter by then
}

TEST_F(CsvReader, DropsShortTablesAndRefusesTooManyColumns)
{
    // Three data lines are one short of the four points a record needs. The table is dropped
    // silently, without an exception or a message.
    EXPECT_TRUE(read("three.csv", "x,y\n400,1\n401,2\n402,3\n").empty());
    // Every x equal: no step, nothing appended.
    EXPECT_TRUE(read("flat.csv", "x,y\n400,1\n400,2\n400,3\n400,4\n").empty());
    EXPECT_TRUE(prompts->shown.empty());

    // One x field plus 5001 more makes 5002 columns, so reading them over a shared x would give
    // 5001 spectra, one past the limit. The message is the only thing shown, which means the
    // question about the column order is not asked first.
    std::string wide = "1";
    for (int i = 0; i < 5001; ++i)
        wide += ",1";
    EXPECT_TRUE(read("wide.csv", "x\n" + wide + "\n" + wide + "\n" + wide + "\n").empty());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "Limited to 5000 spectra!");

    // Without any number the last line is taken for data, and its words do not convert.
    EXPECT_THROW(read("words.csv", "a,b\nc,d\ne,f\n"), ConvertError);
}

TEST_F(CsvReader, ConversionErrorsKeepTheSpectraAlreadyRead)
{
    const std::string path = dir.path().toStdString() + "/bad.csv";
    writeFileAtomically(path, "nm,a,b\n400,1,5\n401,2,6\n402,3,oops\n403,4,8\n");
    // The list is passed in directly instead of using read(), whose local list would be destroyed
    // by the exception together with the records to be checked.
    SpekList list;
    try {
        LoadCsvFile(list, path, 0);
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("oops"), std::string::npos);
    }
    ASSERT_EQ(list.size(), 1u);
    // Columns are converted one after the other, so the first spectrum is complete, including the
    // values on and after the line with "oops", before the second column fails.
    EXPECT_EQ(values(*list[0]), (std::vector<double>{1, 2, 3, 4}));
    // Through the open pipeline nothing of the file reaches the caller.
    EXPECT_THROW(LoadSpectrumListFromFile(path), ConvertError);

    // A damaged cell of a megabyte with control bytes: the message stays short and readable,
    // and names the file with the reason in words.
    std::string cell(1 << 20, 'z');
    // A control byte near the start, so that it falls inside the part of the cell that the message
    // quotes and has to be escaped there.
    cell[1] = '\x07';
    writeFileAtomically(path, "nm,a\n400,1\n401,2\n402,3\n403," + cell + "\n");
    try {
        LoadSpectrumListFromFile(path);
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        // The quotation is cut after 64 characters of the cell: one z, the control byte shown as
        // \x07, and 62 more z, followed by dots.
        EXPECT_EQ(std::string(e.what()), path + ":\na number in the file cannot be read: 'z\\x07" + std::string(62, 'z') +
                                             "...' is not a valid floating point value");
    }
}

// Too few lines raise an error, whereas three.csv above, with enough lines but too few points,
// merely gives an empty list. Callers have to be ready for both.
TEST_F(CsvReader, TextsOfFewerThanThreeLinesAreAnIndexError)
{
    EXPECT_THROW(read("short.csv", "400,1\n401,2\n"), ListIndexError);
    EXPECT_THROW(read("empty.csv", ""), ListIndexError);
}
