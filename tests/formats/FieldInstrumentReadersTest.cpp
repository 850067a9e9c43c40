/*
 * Feeds three text readers with small files put together as strings and checks the records they
 * append: type code, names, axes, grid and stored ordinates. The helpers build a text, call one
 * loader on an empty list with a fixed path and hand the list back; that path matters, because the
 * legend is taken from it. Percent values are expected as -log10 of the fraction, and a table is
 * expected turned round where it runs against the stored axis. Bad input must end in an empty list
 * or a particular error, and a last test goes through real files and the open pipeline.
 */
#include "formats/FieldInstrumentReaders.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "formats/OpenPipeline.h"
#include "support/ReaderOutcome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

using namespace ardeno;
using test::Outcome;

namespace {

// The loader is a template argument, so one body serves the three functions of this signature. An
// exception of the loader passes straight through, which the outcome tests need to tell an error
// from an empty list.
template <void (*Load)(SpekList&, std::string_view, const std::string&)>
SpekList read(const std::string& text, const std::string& name)
{
    SpekList list;
    Load(list, text, name);
    return list;
}

// The path carries two extensions on purpose: the legend expected from it is "leaf", without
// ".001" and ".sig".
SpekList readSig(const std::string& text)
{
    return read<LoadSpectraVistaText>(text, "/field/leaf.001.sig");
}
SpekList readEsp(const std::string& text)
{
    return read<LoadEnspectrText>(text, "/raman/calcite.esp");
}
// Here the inner dot belongs to the name: "soil.a.asp" must give the legend "soil.a", unlike the
// two extensions dropped for a .sig file.
SpekList readAsp(const std::string& text)
{
    return read<LoadCaryAspText>(text, "/ftir/soil.a.asp");
}

// Ends with the "data=" line, so a test appends its rows directly. The instrument, longitude,
// latitude and gpstime lines are expected in the log; the name, units and external data lines are
// not.
const std::string SigHeader = "/*** Spectra Vista SIG Data ***/\r\n"
                              "name= leaf.001.sig\r\n"
                              "instrument= HI: 1152050 (HR-1024i)\r\n"
                              "units= Radiance, Radiance\r\n"
                              "longitude= 09311.2808W     , 09311.2804W     \r\n"
                              "latitude= 4524.2478N      , 4524.2489N      \r\n"
                              "gpstime= 143843.000      , 144310.000      \r\n"
                              "external data set1= 0,0,0\r\n"
                              "data= \r\n";

// None of the three heading lines holds a semicolon, so they cannot be taken for points of the
// table that follows.
std::string espFile(const std::string& data)
{
    return "ENSPECTR RaPort\r\nLaser wavelength 532 nm\r\nExposure 1000 ms\r\n" + data;
}

// A Cary 630 file of n points from first to last with the y code and values.
std::string aspFile(const std::string& n, const std::string& first, const std::string& last, const std::string& code,
                    const std::vector<std::string>& values)
{
    // Six heading lines come before the values: count, first x, last x, a fixed 1, the y code and
    // a fixed 4. The count is passed as text and is not derived from the values, so that a test
    // can make the two disagree or give a count that is no integer.
    std::string text = n + "\r\n" + first + "\r\n" + last + "\r\n1\r\n" + code + "\r\n4\r\n";
    for (const std::string& v : values)
        text += v + "\r\n";
    return text;
}

} // namespace

TEST(SpectraVistaReader, ReadsTheLastColumnAsReflectancePercent)
{
    // The first column is the wavelength and the last the reflectance; the two between must not
    // reach the ordinates.
    const SpekList list = readSig(SigHeader + "340.5  1459.08  150.54  45.2\r\n342.0  1453.32  132.12  9.09\r\n"
                                              "343.5  1467.93  113.71  0\r\n345.0  1473.64  155.12  100\r\n");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 91);
    EXPECT_EQ(s.Text4, "Spectra Vista reflectance");
    EXPECT_EQ(s.DateiName, "/field/leaf.001.sig");
    EXPECT_EQ(s.Text1, "leaf"); // both extensions go
    EXPECT_EQ(s.Methode, method::UvVis);
    EXPECT_EQ(s.xachse, xunit::Nanometer);
    EXPECT_EQ(s.yachse, yunit::ReflectancePercent);
    EXPECT_EQ(s.Text2, "longitude= 09311.2808W     , 09311.2804W     ");
    EXPECT_EQ(s.Text3, std::string("latitude= 4524.2478N      , 4524.2489N      "));
    EXPECT_EQ(s.LogText, (std::vector<std::string>{"instrument= HI: 1152050 (HR-1024i)",
                                                   "longitude= 09311.2808W     , 09311.2804W     ",
                                                   "latitude= 4524.2478N      , 4524.2489N      ",
                                                   "gpstime= 143843.000      , 144310.000      "}));
    EXPECT_EQ(s.StartX, 340.5);
    // The step follows from the ends of the table: (345.0 - 340.5) / 3 = 1.5.
    EXPECT_EQ(s.dX, 1.5);
    ASSERT_EQ(s.AnzahlWerte, 4);
    // 45.2 % is the fraction 0.452, stored as about 0.345; by the same rule the 100 % of the last
    // row gives 0.
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[0], -std::log10(0.452));
    EXPECT_EQ(s.OrdinatenWerte[2], 10); // 0 %: the stored form of 1e-10
    EXPECT_EQ(s.OrdinatenWerte[3], 0);
}

TEST(SpectraVistaReader, ReadsFallingWavelengthsUpward)
{
    // The 60 % of the last row belongs to 397 nm, the lowest wavelength, so it must come first, as
    // -log10(0.6) or about 0.222. Values and start have to be turned together, or the ordinates
    // would sit at the wrong x.
    const SpekList list = readSig(SigHeader + "400.0\t1\t90\r\n399.0\t1\t80\r\n398.0\t1\t70\r\n397.0\t1\t60\r\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->StartX, 397);
    EXPECT_EQ(list[0]->dX, 1);
    EXPECT_DOUBLE_EQ(list[0]->OrdinatenWerte[0], -std::log10(0.6));
}

TEST(SpectraVistaReader, FileWithoutItsNameIsReadUnnamed)
{
    std::string text = SigHeader + "400.0 1 90\r\n401.0 1 80\r\n402.0 1 70\r\n403.0 1 60\r\n";
    // Replaces the first line up to its CR LF and leaves the line end, so the rest of the file,
    // with its "data=" line, stays as it was.
    text.replace(0, text.find("\r\n"), "field spectrum");
    const SpekList list = readSig(text);
    ASSERT_EQ(list.size(), 1u);
    // Without the identifying line the points are still read, but type, tag, file name and legend
    // stay at the values of an unidentified record.
    EXPECT_EQ(list[0]->Typ, -1);
    EXPECT_EQ(list[0]->Text4, "unknown");
    EXPECT_EQ(list[0]->DateiName, "");
    EXPECT_EQ(list[0]->Text1, "");
    EXPECT_EQ(list[0]->AnzahlWerte, 4);
}

TEST(SpectraVistaReader, BadInputGivesItsErrorOrNothing)
{
    // Four points are the least that give a record, hence the case with three. The damaged value
    // has the letter o in "8o" and must raise an error, while a blank behind the last column gives
    // no record and no error.
    const struct {
        const char* name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"no data line", "/*** Spectra Vista SIG Data ***/\r\n400.0 1 90\r\n401.0 1 80\r\n402.0 1 70\r\n",
         Outcome::Nothing},
        {"empty", "", Outcome::Nothing},
        {"three points", SigHeader + "400.0 1 90\r\n401.0 1 80\r\n402.0 1 70\r\n", Outcome::Nothing},
        {"damaged value", SigHeader + "400.0 1 90\r\n401.0 1 8o\r\n402.0 1 70\r\n403.0 1 60\r\n",
         Outcome::ConvertError},
        {"trailing blanks", SigHeader + "400.0 1 90 \r\n401.0 1 80 \r\n402.0 1 70 \r\n403.0 1 60 \r\n",
         Outcome::Nothing},
    };
    for (const auto& c : cases)
        test::expectOutcome([&] { return readSig(c.text); }, c.outcome, c.name);
}

TEST(EnspectrReader, ReadsRisingShiftsOntoAFallingAxis)
{
    // The lines rise from 100 to 400, yet the record starts at 400 with step -100, so the
    // ordinates come out in reverse. The last y is written "4", tab, "0" and counts as 40.
    const SpekList list = readEsp(espFile("100.0;10\r\n200.0;20\r\n300.0;30\r\n400.0;4\t0\r\n"));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 75);
    EXPECT_EQ(s.Text4, "Enspectr Raman");
    EXPECT_EQ(s.Text1, "calcite");
    EXPECT_EQ(s.Methode, method::Raman);
    EXPECT_EQ(s.xachse, xunit::RamanShift);
    EXPECT_EQ(s.yachse, yunit::Intensity);
    EXPECT_EQ(s.StartX, 400);
    EXPECT_EQ(s.dX, -100);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{40, 30, 20, 10})); // the tab inside the y text goes
}

TEST(EnspectrReader, ReadsAPlainTableWithoutTheFormatsName)
{
    // Commas separate the columns here instead of semicolons. The heading line holds a comma too,
    // but gives neither a point nor an error.
    const SpekList list = readEsp("Shift, Intensity\r\n100.5,1\r\n200.5,2\r\nnote\r\n300.5,3\r\n400.5,4\r\n");
    ASSERT_EQ(list.size(), 1u);
    // The type stays unidentified, but the legend is still taken from the path, other than in an
    // unnamed Spectra Vista file.
    EXPECT_EQ(list[0]->Typ, -1);
    EXPECT_EQ(list[0]->Text4, "unknown");
    EXPECT_EQ(list[0]->Text1, "calcite");
    EXPECT_EQ(list[0]->AnzahlWerte, 4); // the line without a separator is passed over
}

TEST(EnspectrReader, BadInputGivesItsErrorOrNothing)
{
    // The damaged line has a second semicolon, "2.0;2;2", which must raise an error instead of
    // being cut after the first y value.
    const struct {
        const char* name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"header only", espFile(""), Outcome::Nothing},
        {"empty", "", Outcome::Nothing},
        {"three points", espFile("1.0;1\r\n2.0;2\r\n3.0;3\r\n"), Outcome::Nothing},
        {"damaged value", espFile("1.0;1\r\n2.0;2;2\r\n3.0;3\r\n4.0;4\r\n"), Outcome::ConvertError},
    };
    for (const auto& c : cases)
        test::expectOutcome([&] { return readEsp(c.text); }, c.outcome, c.name);
}

TEST(CaryAspReader, ReadsTheCountedValuesOnAFallingWavenumberAxis)
{
    // The y code decides both the axis and the conversion. For the value 50, codes 128 and 129
    // read it as percent and store -log10(0.5), about 0.301; code 2 stores it unchanged; code 7
    // takes it as a fraction and stores -log10(50), about -1.699.
    const struct {
        const char* code;
        int yachse;
        double stored; // of the first value, 50
    } cases[] = {
        {"128", yunit::TransmittancePercent, -std::log10(0.5)},
        {"129", yunit::ReflectancePercent, -std::log10(0.5)},
        {"2", yunit::Absorbance, 50},
        {"7", yunit::Transmittance, -std::log10(50.0)},
    };
    // The first value differs from the rest, so a reversed or shifted table would show in the
    // first ordinate.
    std::vector<std::string> values(1741, "1");
    values[0] = "50";
    for (const auto& c : cases) {
        const SpekList list = readAsp(aspFile("1741", "4000", "650", c.code, values));
        ASSERT_EQ(list.size(), 1u) << c.code;
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.Typ, 78);
        EXPECT_EQ(s.Text4, "varian630_microlab");
        EXPECT_EQ(s.Text1, "soil.a");
        EXPECT_EQ(s.Methode, method::Ftir);
        EXPECT_EQ(s.xachse, xunit::Wavenumber);
        EXPECT_EQ(s.yachse, c.yachse) << c.code;
        EXPECT_EQ(s.AnzahlWerte, 1741);
        EXPECT_EQ(s.StartX, 4000);
        // 1741 points have 1740 intervals between 4000 and 650, and the step is negative because
        // the axis falls.
        EXPECT_DOUBLE_EQ(s.dX, -3350.0 / 1740); // about -1.925
        EXPECT_DOUBLE_EQ(s.OrdinatenWerte[0], c.stored) << c.code;
    }
    // Written from low to high wavenumber: turned round.
    const SpekList rising = readAsp(aspFile("4", "650", "4000", "2", {"1", "2", "3", "4"}));
    // The value 1 was written for 650, so after turning it is the last ordinate and 4, written for
    // 4000, the first.
    ASSERT_EQ(rising.size(), 1u);
    EXPECT_EQ(rising[0]->StartX, 4000);
    EXPECT_EQ(rising[0]->OrdinatenWerte, (std::vector<double>{4, 3, 2, 1}));
}

TEST(CaryAspReader, BadInputGivesItsErrorOrNothing)
{
    // The count line rules the outcome: more values promised than there are lines is an index
    // error, fewer than four points give nothing, and text that is no number is a conversion
    // error. An empty value line still counts as a line and therefore fails in conversion, not in
    // the index.
    const struct {
        const char* name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        // A count beyond the lines there are fails before anything is read or reserved.
        {"count beyond the file", aspFile("2000000000", "4000", "650", "2", {"1", "2", "3", "4"}),
         Outcome::ListIndexError},
        {"one line short", aspFile("5", "4000", "650", "2", {"1", "2", "3", "4"}), Outcome::ListIndexError},
        {"no count", "", Outcome::ListIndexError},
        {"header cut short", "4\r\n4000\r\n650\r\n", Outcome::ListIndexError},
        {"zero count", aspFile("0", "4000", "650", "2", {"1", "2", "3", "4"}), Outcome::Nothing},
        {"negative count", aspFile("-7", "4000", "650", "2", {"1", "2", "3", "4"}), Outcome::Nothing},
        {"three values", aspFile("3", "4000", "650", "2", {"1", "2", "3"}), Outcome::Nothing},
        {"count that is no integer", aspFile("4.0", "4000", "650", "2", {"1", "2", "3", "4"}), Outcome::ConvertError},
        {"damaged value", aspFile("4", "4000", "650", "2", {"1", "2", "", "4"}), Outcome::ConvertError},
    };
    for (const auto& c : cases)
        test::expectOutcome([&] { return readAsp(c.text); }, c.outcome, c.name);
}

TEST(FieldInstrumentReaders, AreReachedThroughTheOpenPipeline)
{
    // The directory and its files are removed when dir goes out of scope. One name has its
    // extension in capitals, so the choice of the reader must not depend on case.
    QTemporaryDir dir;
    const std::string sig = dir.path().toStdString() + "/a.SIG";
    const std::string esp = dir.path().toStdString() + "/b.esp";
    const std::string asp = dir.path().toStdString() + "/c.asp";
    writeFileAtomically(sig, SigHeader + "400.0 1 90\r\n401.0 1 80\r\n402.0 1 70\r\n403.0 1 60\r\n");
    writeFileAtomically(esp, espFile("1.0;1\r\n2.0;2\r\n3.0;3\r\n4.0;4\r\n"));
    writeFileAtomically(asp, aspFile("4", "4000", "650", "2", {"1", "2", "3", "4"}));
    // The type code shows which reader was chosen; at(0) throws on an empty list, so a file that
    // gave no record fails the test as well.
    EXPECT_EQ(LoadSpectrumListFromFile(sig).at(0)->Typ, 91);
    EXPECT_EQ(LoadSpectrumListFromFile(esp).at(0)->Typ, 75);
    EXPECT_EQ(LoadSpectrumListFromFile(asp).at(0)->Typ, 78);
}
