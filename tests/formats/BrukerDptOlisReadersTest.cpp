/*
 * Feeds two text-led formats to their readers as strings in memory and checks units, values, times
 * and the way bad input ends. DPT texts are written out in the tests, while OLIS files come from a
 * builder whose fields are changed one at a time. Both readers share the table that turns a y
 * title into a unit, which has its own test. The last test goes through files on disk to show that
 * the extension leads to the right reader.
 */
#include "formats/BrukerDptOlisReaders.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "formats/OpenPipeline.h"
#include "formats/TitleKeywords.h"
#include "support/ReaderOutcome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ardeno;
using test::Outcome;

namespace {

// The path is only a name and no file is read. Its two extensions let a test see how the title is
// made from it.
SpekList readDpt(const std::string& text)
{
    SpekList list;
    LoadBrukerDptText(list, text, "/data/ir/scan.0.dpt");
    return list;
}

// An OLIS SpectralWorks file: tag lines, each tag's value on the next line, binary blocks
// right after their "<BINDATA>" line with two bytes after them, and a trailer.
struct OlisFile {
    // The defaults form a valid file of 4 points and 3 spectra. Counts and numbers are kept as
    // text so that a test can also write "4.5" or words in their place.
    std::string firstLine = "OLIS SpectralWorks data file";
    std::string xName = "Wavelength", xUnits = "nm", points = "4", start = "400", step = "2";
    std::string spectra = "3", yName = "Time", yUnits = "min", yLinear = "FALSE";
    // These are in yUnits, so as minutes they are expected as 0, 30 and 120 seconds.
    std::vector<double> yValues = {0, 0.5, 2};
    std::string zName = "Absorbance";
    std::vector<double> matrix = {0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32}; // point i, spectrum k at 3i + k
    // With false only the opening line of the section is left out; its tags and its closing line
    // are still written.
    bool yaxis = true;
    std::size_t cutMatrixTo = std::numeric_limits<std::size_t>::max(); // bytes of the matrix kept

    // Writes the sections in the order X, Y, Z. The counts come from the text fields and the
    // blocks from the vectors, and nothing makes the two agree, which is how the damaged files are
    // made.
    std::string bytes() const
    {
        ByteWriter w;
        const auto line = [&](const std::string& s) { w.bytes(s + "\r\n"); };
        const auto tag = [&](const char* t, const std::string& value) {
            line(t);
            line(value);
        };
        // The two bytes after the values belong to the layout: without them the next tag would
        // start directly behind the last double.
        const auto block = [&](const std::vector<double>& v) {
            line("<BINDATA>");
            for (double d : v)
                w.f64le(d);
            w.bytes("\r\n");
        };
        line(firstLine);
        line("<XAXIS>");
        tag("<NAME>", xName);
        tag("<UNITS>", xUnits);
        tag("<NUMBER OF POINTS>", points);
        tag("<ISLINEAR>", "TRUE");
        tag("<START>", start);
        tag("<STEP>", step);
        line("</XAXIS>");
        if (yaxis)
            line("<YAXIS>");
        // In the Y section the number of points is the number of spectra, since each spectrum
        // belongs to one y value.
        tag("<NUMBER OF POINTS>", spectra);
        tag("<NAME>", yName);
        tag("<UNITS>", yUnits);
        tag("<ISLINEAR>", yLinear);
        block(yValues);
        line("</YAXIS>");
        line("<ZAXIS>");
        tag("<NAME>", zName);
        line("<BINDATA>");
        // The matrix gets a writer of its own so that it can be cut at any byte. The default one
        // has 12 * 8 + 2 = 98 bytes, so a cut at 50 ends inside the seventh value.
        ByteWriter m;
        for (double d : matrix)
            m.f64le(d);
        m.bytes("\r\n");
        const auto& mb = m.buffer();
        w.bytes(mb.data(), std::min(mb.size(), cutMatrixTo));
        // A file cut in the matrix ends there, so the closing line and the trailer are written
        // only when the matrix is whole.
        if (cutMatrixTo >= mb.size()) {
            line("</ZAXIS>");
            line("<INFO>");
            line(std::string(120, '-'));
        }
        // The length is passed on because the binary values contain zero bytes.
        const auto& b = w.buffer();
        return {reinterpret_cast<const char*>(b.data()), b.size()};
    }
};

// The name shows up again in the results: "run" in the titles and the full path in DateiName and
// in the message for foreign files.
SpekList readOlis(const std::string& bytes)
{
    SpekList list;
    LoadOlisBytes(list, bytes, "/data/kinetics/run.ols");
    return list;
}

} // namespace

TEST(DptReader, WithoutHeaderKeepsTheDefaultUnitsAndReadsFromTheFirstLine)
{
    const SpekList list = readDpt("1.00\t10.0\n2.00\t11.1\n3.00\t15.1\n4.00\t20.0\n");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 49);
    EXPECT_EQ(s.Text4, "bruker_dpt");
    EXPECT_EQ(s.Text1, "scan"); // both extensions go
    EXPECT_EQ(s.Methode, -1);
    // With no unit line the axes come from the user's options, so the test compares with those and
    // not with fixed numbers.
    EXPECT_EQ(s.xachse, options().UnknownXAxesType);
    EXPECT_EQ(s.yachse, options().UnknownYAxesType);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{10.0, 11.1, 15.1, 20.0}));
    EXPECT_EQ(s.StartX, 1);
    EXPECT_EQ(s.dX, 1);
}

TEST(DptReader, TakesTheUnitsFromTheFirstHeaderLine)
{
    // The x values fall by 2, as is usual for wavenumbers, and there are four lines because fewer
    // give no spectrum.
    const std::string data = "3998.5\t0.5\n3996.5\t0.6\n3994.5\t0.7\n3992.5\t0.8\n";
    const struct {
        const char* unitLine;
        int xachse, yachse;
        const char* text3;
    } cases[] = {
        {"cm-1\tAbsorbance", xunit::Wavenumber, yunit::Absorbance, ""},
        {"Wavenumber cm-1\tlog(eps)", xunit::Wavenumber, yunit::LogEpsilon, ""},
        // "1/cm" is in both keyword lists: the Raman-shift one is tested last.
        {"1/cm\tIntensity", xunit::RamanShift, yunit::Intensity, "Raman Shift [1/cm]"},
        {"Raman_Shift\tcounts/s", xunit::RamanShift, yunit::CountsPerSecond, "Raman Shift [1/cm]"},
        {"wavenumbers\tEpsilon", xunit::Wavenumber, yunit::Epsilon, ""},
        {"Pixel\tUnknown", 1, 2, ""},
    };
    for (const auto& c : cases) {
        const SpekList list = readDpt(std::string(c.unitLine) + "\n" + data);
        ASSERT_EQ(list.size(), 1u) << c.unitLine;
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.xachse, c.xachse) << c.unitLine;
        EXPECT_EQ(s.yachse, c.yachse) << c.unitLine;
        EXPECT_EQ(s.Text3, c.text3) << c.unitLine;
        // Counts per second are taken as an exposure of one second, stored as 1000 milliseconds;
        // the other units leave the exposure at -1, not known.
        EXPECT_EQ(s.BelichtungsZeit, c.yachse == yunit::CountsPerSecond ? 1000.0 : -1.0) << c.unitLine;
        EXPECT_EQ(s.AnzahlWerte, 4) << c.unitLine;
        // Wavenumber and Raman-shift axes run downward as in the file; counts per second of a
        // one-second exposure stay as read.
        if (c.yachse == yunit::CountsPerSecond || c.yachse == yunit::Intensity) {
            EXPECT_EQ(s.OrdinatenWerte[0], 0.5) << c.unitLine;
        }
    }
    // A comma before "Absorbance" stays in the title and defeats the keyword list, but not the
    // word test.
    const SpekList comma = readDpt("cm-1,Absorbance\n3998.5,0.5\n3996.5,0.6\n3994.5,0.7\n3992.5,0.8\n");
    ASSERT_EQ(comma.size(), 1u);
    EXPECT_EQ(comma[0]->yachse, yunit::Absorbance);
}

TEST(DptReader, ReadsUpToTheFirstLineWithoutTheSeparator)
{
    const SpekList list = readDpt("X\tY\nsecond header line\n1.0\t1\n2.0\t2\n\n3.0\t3\n4.0\t4\n5.0\t5\n");
    EXPECT_TRUE(list.empty()); // two points before the empty line: fewer than four
    // Reading ends at "end" and does not start again behind it: the fifth point is left out and
    // the count stays 4.
    const SpekList more = readDpt("1.0\t1\n2.0\t2\n3.0\t3\n4.0\t4\nend\n5.0\t5\n");
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0]->AnzahlWerte, 4);
}

TEST(DptReader, BadInputGivesItsErrorOrNothing)
{
    // Too few points are no error and give an empty list, while a value that can't be converted
    // ends the whole read, even when the lines around it are good. The length of the last text is
    // given because it contains a zero byte.
    const struct {
        const char* name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"empty", "", Outcome::Nothing},
        {"header only", "cm-1\tAbsorbance\n", Outcome::Nothing},
        {"three points", "1.0\t1\n2.0\t2\n3.0\t3\n", Outcome::Nothing},
        {"damaged value", "1.0\t1\n2.0\t2x\n3.0\t3\n4.0\t4\n", Outcome::ConvertError},
        {"three columns", "1.0\t1\t7\n2.0\t2\t7\n3.0\t3\t7\n4.0\t4\t7\n", Outcome::ConvertError},
        {"binary noise", std::string("\x01\x02\t\x03\0\n\t\t\n", 9), Outcome::Nothing},
    };
    for (const auto& c : cases)
        test::expectOutcome([&] { return readDpt(c.text); }, c.outcome, c.name);
}

TEST(UnitKeywords, DataPointTableAndOlisReadersShareTheYTableButNotAllRows)
{
    // A title with both words shows which one wins: the DPT reader gives 5, the unit of emission,
    // and the OLIS reader 8, the same as for KM alone. REFLECTANCE% also differs, with 6 against
    // 13.
    const struct {
        const char* title; // cleaned and upper-cased, as the readers pass it
        int dpt, olis;     // -1: unchanged
    } cases[] = {
        {"ABSORBANCE", 2, 2},
        {",ABSORBANCE", 2, 2},
        {"%T", 12, 12},
        {"KM", 8, 8},
        {"PEAKINTENSITY", -1, 5},
        {"RAWCOUNTS", -1, 9},
        // Kubelka-Munk and emission come in the other order.
        {"KUBELKAEMISSION", 5, 8},
        {"EPSILON", 3, -1},
        {"EPS.", 3, -1},
        {"LOG(EPS)", 4, -1},
        {"REFLECTANCE%", 6, 13},
        {"", -1, -1},
    };
    for (const auto& c : cases) {
        for (const auto reader : {titlekeys::YTitleReader::DataPointTable, titlekeys::YTitleReader::Olis}) {
            Spek_Type s;
            // The record starts at -1 so that a title without a match can be told from one that
            // sets the default unit.
            s.yachse = -1;
            titlekeys::applyYTitle(s, c.title, reader);
            EXPECT_EQ(s.yachse, reader == titlekeys::YTitleReader::Olis ? c.olis : c.dpt)
                << c.title << (reader == titlekeys::YTitleReader::Olis ? " (OLIS)" : " (DPT)");
        }
    }
}

TEST(OlisReader, ReadsOneSpectrumPerMatrixColumn)
{
    test::ScopedPrompts prompts;
    const SpekList list = readOlis(OlisFile().bytes());
    ASSERT_EQ(list.size(), 3u);
    // The y values 0, 0.5 and 2 are minutes and are stored as seconds, so 0.5 becomes 30.
    const double zeit[] = {0, 30, 120};
    for (std::size_t k = 0; k < 3; ++k) {
        const Spek_Type& s = *list[k];
        EXPECT_EQ(s.Typ, 98);
        EXPECT_EQ(s.Text4, "Olis SpectraWorks");
        EXPECT_EQ(s.DateiName, "/data/kinetics/run.ols");
        EXPECT_EQ(s.Text1, "run - " + std::to_string(k + 1));
        EXPECT_EQ(s.xachse, xunit::Nanometer);
        EXPECT_EQ(s.yachse, yunit::Absorbance);
        EXPECT_EQ(s.StartX, 400);
        EXPECT_EQ(s.dX, 2);
        EXPECT_EQ(s.AnzahlWerte, 4);
        const double d = static_cast<double>(k);
        // Spectrum k takes every third value from k on: for k = 1 these are 1, 11, 21, 31. A
        // reader that took rows for columns would give 0, 1, 2, 10 for the first.
        EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{d, 10 + d, 20 + d, 30 + d}));
        EXPECT_EQ(s.Zeit, zeit[k]);
    }
    EXPECT_TRUE(prompts->shown.empty());
}

TEST(OlisReader, TakesTimesOnlyFromANonLinearTimeAxis)
{
    // Times become seconds: 1500 msec give 1.5 and 0.5 h give 1800. The last three rows keep -1
    // because the axis is linear, the name is written in small letters, or it is no time at all.
    const struct {
        const char* name;
        const char* unit;
        const char* linear;
        double value, zeit;
    } cases[] = {
        {"Time", "msec", "FALSE", 1500, 1.5},  {"Time", "h", "FALSE", 0.5, 1800},
        {"Time", "hours", "FALSE", 2, 7200},   {"Time", "s", "FALSE", 7, 7},
        {"Time", "min", "TRUE", 2, -1},        {"time", "min", "FALSE", 2, -1},
        {"Temperature", "min", "FALSE", 2, -1},
    };
    for (const auto& c : cases) {
        OlisFile f;
        // The number of spectra, the matrix and the y values have to change together: one spectrum
        // of 4 points needs 4 values and one time.
        f.spectra = "1";
        f.matrix = {1, 2, 3, 4};
        f.yName = c.name;
        f.yUnits = c.unit;
        f.yLinear = c.linear;
        f.yValues = {c.value};
        const SpekList list = readOlis(f.bytes());
        ASSERT_EQ(list.size(), 1u) << c.name << " " << c.unit;
        EXPECT_EQ(list[0]->Zeit, c.zeit) << c.name << " " << c.unit << " " << c.linear;
    }
}

TEST(OlisReader, TakesUnitsFromTheAxisNames)
{
    // The name can decide without a unit: "Raman" and "Energy (keV)" set the x axis although the
    // units are empty. "Channel" says nothing by itself, so there the units "pixels" decide. Only
    // the Raman names also set the method.
    const struct {
        const char* xName;
        const char* xUnits;
        const char* zName;
        int xachse, yachse, methode;
    } cases[] = {
        {"Raman shift", "1/cm", "Intensity", xunit::RamanShift, yunit::Intensity, method::Raman},
        {"Raman", "", "Arbitrary", xunit::RamanShift, yunit::ArbitraryUnits, method::Raman},
        {"Wavelength", "µm", "Reflectance %", xunit::Micrometer, yunit::ReflectancePercent, -1},
        {"Channel", "pixels", "Counts", xunit::Pixel, yunit::Counts, -1},
        {"Energy (keV)", "", "Emission", xunit::KiloElectronVolt, yunit::Intensity, -1},
        // Names that match nothing keep the new record's units.
        {"Channel", "", "Signal", 1, 2, -1},
    };
    for (const auto& c : cases) {
        OlisFile f;
        f.xName = c.xName;
        f.xUnits = c.xUnits;
        f.zName = c.zName;
        const SpekList list = readOlis(f.bytes());
        ASSERT_EQ(list.size(), 3u) << c.xName;
        // The last of the three spectra is checked, which shows that the units do not go to the
        // first one alone.
        EXPECT_EQ(list[2]->xachse, c.xachse) << c.xName << " / " << c.xUnits;
        EXPECT_EQ(list[2]->yachse, c.yachse) << c.zName;
        EXPECT_EQ(list[2]->Methode, c.methode) << c.xName;
    }
}

TEST(OlisReader, NotANumberBecomesZero)
{
    OlisFile f;
    // Index 4 is 3 * 1 + 1, that is point 1 of spectrum 1, the place looked at below.
    f.matrix[4] = std::numeric_limits<double>::quiet_NaN();
    const SpekList list = readOlis(f.bytes());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->OrdinatenWerte[1], 0.0);
}

TEST(OlisReader, BadInputGivesItsErrorOrNothing)
{
    // Starts from the valid file and changes one thing, so the outcome can only come from that
    // change.
    const auto file = [](auto change) {
        OlisFile f;
        change(f);
        return f.bytes();
    };
    // Twenty points need 20 * 3 * 8 = 480 bytes, but only 238 are left from the start of the
    // matrix to the end of the file. The huge counts still fit a 32-bit integer, while their
    // product times 8 is too large for 64 bits, so a size check must not rely on that product.
    const struct {
        const char* name;
        std::string bytes;
        Outcome outcome;
        bool message = false;
    } cases[] = {
        {"not OLIS", file([](OlisFile& f) { f.firstLine = "SpectralWorks"; }), Outcome::Nothing, true},
        {"empty", "", Outcome::Nothing, true},
        {"no Y section after X", file([](OlisFile& f) { f.yaxis = false; }), Outcome::Nothing},
        {"no points", file([](OlisFile& f) { f.points = "0"; }), Outcome::Nothing},
        {"matrix shorter than stated", file([](OlisFile& f) { f.points = "20"; }), Outcome::ReadError},
        // Too near the end to look for the block's line.
        {"file cut in the matrix", file([](OlisFile& f) { f.cutMatrixTo = 50; }), Outcome::Nothing},
        {"more spectra than times", file([](OlisFile& f) { f.spectra = "4000"; }), Outcome::ReadError},
        {"huge counts", file([](OlisFile& f) { f.points = "2000000000", f.spectra = "2000000000"; }),
         Outcome::ReadError},
        {"negative count", file([](OlisFile& f) { f.spectra = "-3"; }), Outcome::ReadError},
        {"negative points", file([](OlisFile& f) { f.points = "-4"; }), Outcome::ReadError},
        {"count that is no integer", file([](OlisFile& f) { f.points = "4.5"; }), Outcome::ConvertError},
        {"start that is no number", file([](OlisFile& f) { f.start = "four hundred"; }), Outcome::ConvertError},
        {"only the first line", "OLIS\r\n", Outcome::Nothing},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that a message from one case is not counted in the next.
        test::ScopedPrompts prompts;
        test::expectOutcome([&] { return readOlis(c.bytes); }, c.outcome, c.name);
        // Only a file whose first line is not accepted gives a message. A file that starts well
        // but has no data, such as the one with just "OLIS", ends silently with no spectra.
        if (c.message)
            EXPECT_EQ(prompts->shown,
                      (std::vector<std::string>{"/data/kinetics/run.ols\r\n\r\nis no recognized OLIS *.ols file!!"}))
                << c.name;
        else
            EXPECT_TRUE(prompts->shown.empty()) << c.name;
    }
}

TEST(OlisReader, HandsOceanOpticsLibsExportsToTheTableReader)
{
    test::ScopedPrompts prompts;
    // The column titles follow after four lines, and four data lines give just enough points.
    const std::string text = "OOI LIBS export\r\nspectrometer\r\nline 2\r\nline 3\r\n"
                             "Wavelength,Intensity\r\n200.5,10\r\n201.5,11\r\n202.5,12\r\n203.5,13\r\n";
    const SpekList list = readOlis(text);
    ASSERT_EQ(list.size(), 1u);
    // Type 21 instead of 98 shows that another reader made the record; the method then marks it as
    // LIBS.
    EXPECT_EQ(list[0]->Typ, 21);
    EXPECT_EQ(list[0]->Methode, method::Libs);
    EXPECT_EQ(list[0]->AnzahlWerte, 4);
}

TEST(DptOlisReaders, AreReachedThroughTheOpenPipeline)
{
    test::ScopedPrompts prompts;
    QTemporaryDir dir;
    // The extension in capitals shows that the choice of the reader does not depend on case.
    const std::string dpt = dir.path().toStdString() + "/a.DPT";
    const std::string ols = dir.path().toStdString() + "/b.ols";
    writeFileAtomically(dpt, "1.0\t1\n2.0\t2\n3.0\t3\n4.0\t4\n");
    writeFileAtomically(ols, OlisFile().bytes());
    EXPECT_EQ(LoadSpectrumListFromFile(dpt).at(0)->Typ, 49);
    EXPECT_EQ(LoadSpectrumListFromFile(ols).size(), 3u);
}
