// .dat files of the plain, Zeiss and WinASPECT layouts, built inline, and damaged ones.

#include "formats/DatReader.h"

#include "InstrumentFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace ardeno;
using test::Bytes;

namespace {

// 50 %T as stored: the percentage is divided by 100 and its negative decimal logarithm taken,
// about 0.301.
const double lg2 = -std::log10(0.5);

// The bytes come straight from memory, so no file is written. The name still matters, since its
// stem "run" becomes the title where a layout supplies none. The result carries the added records
// together with the error, which lets one test look at both.
test::ReaderRun readDat(const Bytes& b, const std::string& name = "/data/run.dat")
{
    return test::runReader([&](SpekList& list) { LoadDat(list, b, name); });
}

// A plain table of `rows` lines after the titles: wavelengths from 400 in steps of 1 (or
// spread unevenly), their wavenumbers, and two spectra A = row number, B = 10 * row number.
Bytes plainTable(int rows, bool evenWavenumbers)
{
    std::vector<std::string> l = {"nm\t1/cm\tA\tB"};
    for (int i = 0; i < rows; ++i) {
        // Only one of the two columns can step evenly, as each is 1e7 divided by the other. With
        // even wavenumbers the rows run 25000, 24990, ... and the wavelengths drift; otherwise the
        // wavelengths run 400, 401, ...
        const double nu = evenWavenumbers ? 25000 - 10.0 * i : 1e7 / (400 + i);
        const double nm = 1e7 / nu;
        char buf[128];
        // Ten significant digits keep the rounding of the uneven column far below its step.
        std::snprintf(buf, sizeof buf, "%.10g\t%.10g\t%d\t%d", nm, nu, i, 10 * i);
        l.push_back(buf);
    }
    return test::textFile(l);
}

TEST(DatPlain, TwoSpectraTitledByTheirColumnsOnTheWavelengths)
{
    // The second column is present but does not become the axis: five lines are too few for that,
    // so the wavelengths are used.
    const test::ReaderRun o = readDat(test::textFile({"nm\t1/cm\tA\tB", "400\t25000\t1\t10", "401\t24937.7\t2\t-",
                                                    "402\t24875.6\t3\t30", "403\t24813.9\t4\t40", "404\t24752.5\t5\t50"}));
    ASSERT_EQ(o.error, "");
    ASSERT_EQ(o.added.size(), 2u);
    for (const auto& s : o.added) {
        EXPECT_EQ(s->Typ, 32);
        EXPECT_EQ(s->Text4, "ascii_dat");
        EXPECT_EQ(s->xachse, 1);
        EXPECT_EQ(s->yachse, 2);
        EXPECT_DOUBLE_EQ(s->StartX, 400);
    }
    EXPECT_EQ(o.added[0]->Text1, "A");
    EXPECT_EQ(o.added[1]->Text1, "B");
    EXPECT_EQ(o.added[0]->OrdinatenWerte, (std::vector<double>{1, 2, 3, 4, 5}));
    // B has no value at 401: four points from 400 to 404, put on their own even grid.
    EXPECT_DOUBLE_EQ(o.added[1]->dX, 4.0 / 3);
    ASSERT_EQ(o.added[1]->OrdinatenWerte.size(), 4u);
    // The second grid point is 400 + 4/3. Between 400 with 10 and 402 with 30 the line rises by 10
    // per unit, which gives 23.33.
    EXPECT_NEAR(o.added[1]->OrdinatenWerte[1], 10 + 20.0 / 3 * 2, 1e-9);
}

TEST(DatPlain, TheColumnThatStepsEvenlyGivesTheAxis)
{
    // Even wavenumbers over more than 20 lines: wavenumbers, running down.
    const test::ReaderRun nu = readDat(plainTable(40, true));
    ASSERT_EQ(nu.added.size(), 2u);
    EXPECT_EQ(nu.added[0]->xachse, 2);
    // Row 0 holds 25000 and each row is 10 lower, so the record keeps the order of the file and
    // its ordinates run from 0 to 39.
    EXPECT_DOUBLE_EQ(nu.added[0]->StartX, 25000);
    EXPECT_DOUBLE_EQ(nu.added[0]->dX, -10);
    EXPECT_DOUBLE_EQ(nu.added[0]->OrdinatenWerte.front(), 0);
    EXPECT_DOUBLE_EQ(nu.added[0]->OrdinatenWerte.back(), 39);

    // Even wavelengths, or 20 lines or fewer: wavelengths.
    for (const Bytes& file : {plainTable(40, false), plainTable(19, true)}) {
        // The second table has even wavenumbers but only 19 lines, so its length alone sends it
        // back to wavelengths. These rise as the wavenumbers fall, hence the positive step.
        const test::ReaderRun nm = readDat(file);
        ASSERT_EQ(nm.added.size(), 2u);
        EXPECT_EQ(nm.added[0]->xachse, 1);
        EXPECT_GT(nm.added[0]->dX, 0);
    }
}

// ---- Zeiss -----------------------------------------------------------------------------------

Bytes zeissFile(std::string legend, std::string line4, std::vector<std::string> data, std::string line0 = "Zeiss")
{
    std::vector<std::string> l = {std::move(line0), std::move(legend), "comment one", "comment two", std::move(line4),
                                  "Nr;nm;x;%T"};
    l.insert(l.end(), data.begin(), data.end());
    return test::textFile(l);
}

TEST(DatZeiss, PercentTransmittanceWithItsLegendAndComments)
{
    // The wavelength is the second field and the value the fourth. The first data line ends in an
    // extra semicolon and an empty line interrupts the data; neither may add or lose a point.
    const test::ReaderRun o =
        readDat(zeissFile("zeiss sample", "WELLENL\xC4NGE [nm]", {"1;400;a;50;", "2;401;b;0", "3;402;c;100", "", "4;403;d;10"}));
    ASSERT_EQ(o.error, "");
    ASSERT_EQ(o.added.size(), 1u);
    const Spek_Type& s = *o.added[0];
    EXPECT_EQ(s.Typ, 34);
    EXPECT_EQ(s.Text4, "zeiss_dat");
    EXPECT_EQ(s.Text1, "zeiss sample");
    EXPECT_EQ(s.Text2, "comment one");
    EXPECT_EQ(s.Text3, "comment two");
    EXPECT_EQ(s.yachse, 12);
    EXPECT_EQ(s.Methode, 0);
    EXPECT_DOUBLE_EQ(s.StartX, 400);
    EXPECT_DOUBLE_EQ(s.dX, 1);
    // 50 %T gives 0.301, 100 gives 0 and 10 gives 1. Zero transmittance has no logarithm and is
    // stored as 5.
    const std::vector<double> expected = {lg2, 5.0, 0, 1};
    ASSERT_EQ(s.OrdinatenWerte.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(s.OrdinatenWerte[i], expected[i], 1e-12);

    // An empty legend line gives the file name; "GENERAL" in line 0 selects the layout too.
    const test::ReaderRun named = readDat(zeissFile("", "x", {"1;400;a;50", "2;401;b;50", "3;402;c;50", "4;403;d;50"}, "[GENERAL]"));
    ASSERT_EQ(named.added.size(), 1u);
    EXPECT_EQ(named.added[0]->Text1, "run");

    // A lower-case "ä" is no keyword: the file is taken for a plain table, which it is not.
    EXPECT_TRUE(readDat(zeissFile("z", "Wellenl\xE4nge", {"1;400;a;50", "2;401;b;50"})).added.empty());
}

// ---- WinASPECT -------------------------------------------------------------------------------

struct WinAspect {
    // The defaults describe a file that loads: 4 points in each of 3 cycles need the 12 floats of
    // y, and z holds one time per cycle. A test changes just the part it is about.
    std::vector<std::string> header = {"XUNITS=nm", "YUNITS=%T", "FIRSTX=800", "LASTX=797", "NPOINTS=4", "NCYCL=3",
                                       "ZEXIST=1"};
    // Cycle k owns the floats from 4k to 4k + 3, so the last one, 8, is the final point of the
    // third cycle.
    std::vector<float> y = {50, 25, 100, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<float> z = {0.5f, 1.5f, 2.5f};
    bool withY = true, withZ = true;

    // Text lines come first, then binary blocks: each block is a marker line followed directly by
    // little-endian 32-bit floats. Leaving out y or z drops the marker along with its floats.
    Bytes bytes() const
    {
        std::vector<std::string> l = {"[GENERAL]", "SPECORD S 600", "TIME=2024-05-06 10:11"};
        l.insert(l.end(), header.begin(), header.end());
        Bytes b = test::textFile(l);
        ByteWriter w;
        w.bytes("XDATA=\r\n");
        for (int i = 0; i < 4; ++i)
            w.f32le(800.0f - static_cast<float>(i));
        if (withY) {
            w.bytes("YDATA=\r\n");
            for (const float v : y)
                w.f32le(v);
        }
        if (withZ) {
            w.bytes("ZDATA=\r\n");
            for (const float v : z)
                w.f32le(v);
        }
        b.insert(b.end(), w.buffer().begin(), w.buffer().end());
        return b;
    }
};

TEST(DatWinAspect, OneSpectrumPerCycleWithItsTime)
{
    const test::ReaderRun o = readDat(WinAspect{}.bytes());
    ASSERT_EQ(o.error, "");
    ASSERT_EQ(o.added.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const Spek_Type& s = *o.added[static_cast<std::size_t>(k)];
        EXPECT_EQ(s.Typ, 56);
        EXPECT_EQ(s.Text4, "winaspect_dat");
        // Several cycles share one file name, so the number, counted from 1, tells the records
        // apart. The single cycle below keeps the bare name.
        EXPECT_EQ(s.Text1, "run - subfile " + std::to_string(k + 1));
        EXPECT_EQ(s.Datum, "2024-05-06 10:11");
        EXPECT_EQ(s.xachse, 1);
        EXPECT_EQ(s.yachse, 12);
        EXPECT_EQ(s.Methode, 0);
        EXPECT_DOUBLE_EQ(s.StartX, 797); // the smaller end, the values in file order
        EXPECT_DOUBLE_EQ(s.dX, 1);
        // The times are the z floats 0.5, 1.5 and 2.5, which are exact in binary, so they survive
        // the widening to double.
        EXPECT_DOUBLE_EQ(s.Zeit, 0.5 + k);
        EXPECT_EQ(s.AnzahlWerte, 4);
    }
    EXPECT_NEAR(o.added[0]->OrdinatenWerte[0], lg2, 1e-12);
    // The fourth float is 0 %T and is stored as 5, the same limit as in the Zeiss layout.
    EXPECT_DOUBLE_EQ(o.added[0]->OrdinatenWerte[3], 5.0);
    EXPECT_NEAR(o.added[2]->OrdinatenWerte[3], -std::log10(0.08), 1e-7);

    // One cycle in wavenumbers, absorbance as read.
    WinAspect one;
    // Without NCYCL the file counts as one cycle, and the eight floats left over in y are ignored.
    one.header = {"XUNITS=1/cm", "YUNITS=A", "FIRSTX=4000", "LASTX=4006", "NPOINTS=4"};
    one.withZ = false;
    const test::ReaderRun single = readDat(one.bytes());
    ASSERT_EQ(single.error, "");
    ASSERT_EQ(single.added.size(), 1u);
    EXPECT_EQ(single.added[0]->Text1, "run");
    EXPECT_EQ(single.added[0]->xachse, 2);
    EXPECT_EQ(single.added[0]->yachse, 2);
    // The axis comes from FIRSTX and LASTX, not from the XDATA block, which still holds 800 to 797
    // here. Wavenumbers start at the larger end, and 6 over three intervals makes the step -2.
    EXPECT_DOUBLE_EQ(single.added[0]->StartX, 4006);
    EXPECT_DOUBLE_EQ(single.added[0]->dX, -2);
    // Absorbance is stored as it stands, so the 50 that was a percentage above stays 50.
    EXPECT_DOUBLE_EQ(single.added[0]->OrdinatenWerte[0], 50);
}

// ---- damaged files ---------------------------------------------------------------------------

struct DamagedCase {
    const char* name;
    Bytes file;
    // An empty string means that no error is raised and the file simply yields what it can;
    // "convert" is a field that is no number, "read" is binary data that does not fit the header.
    const char* errorKind;
    std::size_t kept; // records of the file appended before the error
};

class DatDamaged : public ::testing::TestWithParam<DamagedCase> {};

// An empty y keeps the twelve default floats, so a case that needs a missing block must switch
// withY off instead.
WinAspect winAspectWith(std::vector<std::string> header, bool withY = true, bool withZ = true, std::vector<float> y = {})
{
    WinAspect w;
    w.header = std::move(header);
    w.withY = withY;
    w.withZ = withZ;
    if (!y.empty())
        w.y = std::move(y);
    return w;
}

// In PlainShortLinesGiveNoCells column A has values at 400, 403, 404 and 405, just enough for a
// record, while B has only two and is dropped. Four points times 2000000000 cycles is more than a
// 32-bit integer can hold, and still has to end in a read error with nothing appended.
// WinAspectWithoutZData keeps 3 records because the spectra are appended before the times are
// read.
const DamagedCase damagedCases[] = {
    {"PlainTitleTabsDiffer", test::textFile({"nm\t1/cm\tA", "400\t25000\t1\t2"}), "", 0},
    {"PlainFirstFieldNotANumber", test::textFile({"nm\t1/cm\tA", "x400\t25000\t1"}), "", 0},
    {"PlainNoSpectrumColumn", test::textFile({"nm\t1/cm", "400\t25000"}), "", 0},
    {"PlainCellNotANumber", test::textFile({"nm\t1/cm\tA", "400\t25000\t1", "401\t24937\tabc"}), "convert", 0},
    {"PlainShortLinesGiveNoCells",
     test::textFile({"nm\t1/cm\tA\tB", "400\t25000\t1\t1", "401", "402\t2", "403\t1\t3", "404\t1\t4\t4", "405\t1\t5"}), "",
     1},
    {"PlainOnePoint", test::textFile({"nm\t1/cm\tA", "400\t25000\t1"}), "", 0},
    {"PlainSampledLineWithoutWavenumber", [] {
         // Thirty data lines are more than 20, so the wavenumbers are tested for even steps. The
         // line for 401 has no such field and fails there, although the same kind of short line is
         // passed over in the shorter table above.
         std::vector<std::string> l = {"nm\t1/cm\tA"};
         for (int i = 0; i < 30; ++i)
             l.push_back(std::to_string(400 + i) + (i == 1 ? "" : "\t" + std::to_string(25000 - i) + "\t1"));
         return test::textFile(l);
     }(),
     "convert", 0},
    {"ZeissValueNotANumber", zeissFile("z", "WELLENZAHL", {"1;400;a;50", "2;401;b;fifty"}), "convert", 0},
    {"ZeissMissingField", zeissFile("z", "WELLENZAHL", {"1;400;a;50", "2;401"}), "convert", 0},
    {"ZeissOnePoint", zeissFile("z", "WELLENZAHL", {"1;400;a;50"}), "", 0},
    {"WinAspectWithoutDataLine", test::textFile({"[GENERAL]", "SPECORD", "NPOINTS=4", "YDATA="}), "", 0},
    {"WinAspectOnePoint", winAspectWith({"XUNITS=nm", "NPOINTS=1"}).bytes(), "read", 0},
    {"WinAspectNoPointsManyCycles", winAspectWith({"NPOINTS=0", "NCYCL=2000000000"}).bytes(), "read", 0},
    {"WinAspectCyclesBeyondTheFile", winAspectWith({"NPOINTS=4", "NCYCL=2000000000"}).bytes(), "read", 0},
    {"WinAspectPointsBeyondTheFile", winAspectWith({"NPOINTS=2000000000"}).bytes(), "read", 0},
    {"WinAspectWithoutYData", winAspectWith({"NPOINTS=4"}, false, false).bytes(), "read", 0},
    {"WinAspectFewerFloatsThanCycles",
     winAspectWith({"NPOINTS=4", "NCYCL=3"}, true, false, {1, 2, 3, 4, 5, 6, 7, 8}).bytes(), "read", 0},
    {"WinAspectWithoutZData", winAspectWith({"NPOINTS=4", "NCYCL=3", "ZEXIST=1"}, true, false).bytes(), "read",
     3},
};

TEST_P(DatDamaged, GiveTheirErrorKeepingWhatWasAppended)
{
    const DamagedCase& c = GetParam();
    const test::ReaderRun o = readDat(c.file);
    // The kind is compared, not the message, so that the wording may change; the message is
    // printed if the kinds differ.
    EXPECT_EQ(o.errorKind, c.errorKind) << o.error;
    EXPECT_TRUE(o.kept);
    EXPECT_EQ(o.added.size(), c.kept);
}

// The case name becomes part of the test name, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Files, DatDamaged, ::testing::ValuesIn(damagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
