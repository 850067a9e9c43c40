// Ascanis DSP, AvaSoft text exports, Beckman SCN and ColVisTec files: small fixtures built
// from their layouts, damaged ones, and the shared AvaSoft samples against an independent
// reader's values.

#include "formats/AscanisDsp.h"
#include "formats/AvantesText.h"
#include "formats/BeckmanScn.h"
#include "formats/ColVisTec.h"
#include "formats/OpenPipeline.h"

#include "core/FileIO.h"
#include "core/Options.h"

#include "InstrumentFixtures.h"
#include "ReferenceTables.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace ardeno;
using test::Bytes;

namespace {

// Absorbance of a sample that lets half the light through, about 0.301; the fixtures use 50 % or
// 0.5 where this is expected.
const double lg2 = -std::log10(0.5);

// ---- DSP -----------------------------------------------------------------------------------

Bytes dspFile(std::map<int, std::string> fields, std::vector<std::string> data, int dataAt = 45)
{
    // Default header, keyed by line number counted from zero. Entries in fields replace these or
    // add to them, so a case names just the lines it changes; lines not listed stay empty.
    std::map<int, std::string> lines = {{0, "SINACSA 2.1"}, {1, "scan"},        {3, "dsp sample"}, {4, "nm"},
                                        {5, "800"},         {7, "-1"},          {9, "%T"},         {15, "2024-01-02"},
                                        {20, "absorbance"}, {27, "22.5"},       {28, "ASC-1"},     {42, "soft 1.0"}};
    for (auto& [k, v] : fields)
        lines[k] = v;
    std::vector<std::string> l(static_cast<std::size_t>(dataAt));
    for (const auto& [k, v] : lines)
        if (k < dataAt)
            l[static_cast<std::size_t>(k)] = v;
    // The mark lands at index dataAt, 45 by default, because l has exactly that many lines. Header
    // entries at or beyond it were dropped above, so a smaller dataAt shortens the header, not the
    // data.
    l.push_back("#DATA");
    l.insert(l.end(), data.begin(), data.end());
    return test::textFile(l);
}

test::ReaderRun readDsp(const Bytes& b, const std::string& name = "/data/run.ref.dsp")
{
    return test::runReader([&](SpekList& list) { LoadAscanisDsp(list, b, name); });
}

TEST(AscanisDsp, ReadsItsHeaderAndTurnsADownwardScan)
{
    const test::ReaderRun o = readDsp(dspFile({}, {"800\t50", "799\t25", "798\t100", "797\t10"}));
    ASSERT_EQ(o.error, "");
    ASSERT_EQ(o.added.size(), 1u);
    const Spek_Type& s = *o.added[0];
    EXPECT_EQ(s.Typ, 43);
    EXPECT_EQ(s.Text4, "ascanis_dsp");
    EXPECT_EQ(s.Text1, "dsp sample");
    EXPECT_EQ(s.Text2, "method: absorbance| software: soft 1.0");
    EXPECT_EQ(s.Text3, "spectrometer: ASC-1");
    EXPECT_EQ(s.Datum, "2024-01-02");
    // 22.5 gives 22 and 23.5, further down, gives 24: halves go to the even neighbour.
    EXPECT_EQ(s.Temperatur, 22);
    EXPECT_EQ(s.xachse, 1);
    EXPECT_EQ(s.yachse, 12);
    EXPECT_EQ(s.Methode, -1); // percent transmittance in nm names no method
    // From 800 in steps of -1, four values end at 797. The record is turned to run upward, so it
    // starts there and its first value is the last of the file: 10 % gives -log10(0.1) = 1.
    EXPECT_DOUBLE_EQ(s.StartX, 797);
    EXPECT_DOUBLE_EQ(s.dX, 1);
    ASSERT_EQ(s.AnzahlWerte, 4);
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[0], 1);
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[3], lg2);

    // No sample name: the file name without its two extensions; a line without a tab is the
    // value; 23.5 degrees round to 24.
    const test::ReaderRun named = readDsp(dspFile({{3, ""}, {27, "23.5"}, {9, "A"}}, {"1", "2", "3", "4"}));
    ASSERT_EQ(named.added.size(), 1u);
    EXPECT_EQ(named.added[0]->Text1, "run");
    EXPECT_EQ(named.added[0]->Temperatur, 24);
    // Without an x column, start and step can come from the header alone. The header step is still
    // -1, so the plain values 1 to 4 come out reversed; unit "A" leaves them unconverted.
    EXPECT_EQ(named.added[0]->OrdinatenWerte, (std::vector<double>{4, 3, 2, 1}));
}

TEST(AscanisDsp, UnitLinesGiveAxesAndMethod)
{
    // The fallback y unit is a shared option. It is fixed here so that the expected 11 does not
    // depend on the settings, and put back after the loop for later tests.
    const int defaultY = options().UnknownYAxesType;
    options().UnknownYAxesType = yunit::ArbitraryUnits;
    // Both units together choose the method: in nm "a" gives 0 and "Intensity" 4, while "EGY" in
    // cm-1 has the same y unit 5 as "Intensity" but gives 3.
    const struct {
        const char* xUnit;
        const char* yUnit;
        int xachse, yachse, methode;
    } cases[] = {
        {"nm", "%T", 1, 12, -1},
        {"nm", "a", 1, 2, 0},
        {"nm", "Absorbance", 1, 11, 4}, // no short label: the default y unit
        {"nm", "Intensity", 1, 5, 4},
        {"cm-1", "EGY", 2, 5, 3},
        {"cm-1", "%R", 2, 13, 2},
        {"Raman shift (cm-1)", "Counts", 5, 11, 3},
        {"THz", "a", 7, 2, 10},
        {"pixel", "%RC", 1, 13, -1},
    };
    for (const auto& c : cases) {
        const test::ReaderRun o = readDsp(dspFile({{4, c.xUnit}, {9, c.yUnit}, {7, "1"}}, {"1", "2", "3", "4"}));
        ASSERT_EQ(o.added.size(), 1u) << c.xUnit << " " << c.yUnit;
        EXPECT_EQ(o.added[0]->xachse, c.xachse) << c.xUnit << " " << c.yUnit;
        EXPECT_EQ(o.added[0]->yachse, c.yachse) << c.xUnit << " " << c.yUnit;
        EXPECT_EQ(o.added[0]->Methode, c.methode) << c.xUnit << " " << c.yUnit;
    }
    options().UnknownYAxesType = defaultY;
}

// ---- Avantes -------------------------------------------------------------------------------

Bytes avantesFile(std::vector<std::string> data, std::string title = "Sample 7", std::string columns = "Wave   ;Sample",
                  std::string integration = "Integration time: 100 ms")
{
    // Seven header lines, with the column titles last, so the data starts at index 7. The first
    // two hold title and integration time, which some cases replace.
    std::vector<std::string> l = {std::move(title),  std::move(integration), "Average: 20 scans", "Smoothing: 0",
                                  "Spectrometer",     "Wave   ;Sample",       std::move(columns)};
    l.insert(l.end(), data.begin(), data.end());
    return test::textFile(l);
}

test::ReaderRun readAvantes(const Bytes& b, const std::string& name)
{
    return test::runReader([&](SpekList& list) { LoadAvantesText(list, b, name); });
}

struct AvantesCase {
    const char* name;
    const char* file;
    Bytes bytes;
    int yachse, methode;
    double startX, dX;
    std::vector<double> values; // stored
};

class AvantesFiles : public ::testing::TestWithParam<AvantesCase> {};

// Transmittance T is stored as -log10(T): 0.25 gives 0.602, and T = 0, which has no logarithm,
// gives 10. In the percent case 50 means T = 0.5, so it gives lg2 as well. In the uneven case the
// step is (404 - 400) / 3 = 1.333; at 401.333 the value lies between 3 at 401 and 9 at 403, which
// makes 3 + 6 * 0.333 / 2 = 4. With several columns the fifth field counts, with or without more
// fields behind it. A decimal comma is accepted in x and y.
const AvantesCase avantesCases[] = {
    {"TransmittanceUpToOneIsAFraction", "a.ttt", avantesFile({"400;0.5", "401;1.0", "402;0.25", "403;0"}), 1, 0, 400,
     1, {lg2, 0, -std::log10(0.25), 10}},
    {"TransmittanceAboveOnePointOneIsPercent", "a.TTT", avantesFile({"400;50", "401;95", "402;0", "403;100"}), 12, 0,
     400, 1, {lg2, -std::log10(0.95), 10, 0}},
    {"ScopeCounts", "a.trt", avantesFile({"400;5", "401;6", "402;7", "403;8"}), 5, 8, 400, 1, {5, 6, 7, 8}},
    {"Irradiance", "a.tit", avantesFile({"400;5", "401;6", "402;7", "403;8"}), 5, 7, 400, 1, {5, 6, 7, 8}},
    {"Absorbance", "a.tat", avantesFile({"400;5", "401;6", "402;7", "403;8"}), 2, 0, 400, 1, {5, 6, 7, 8}},
    {"SeveralColumnsGiveTheFifthField", "a.tat",
     avantesFile({"400;1;2;3;5", "401;1;2;3;6;", "402;1;2;3;7;9", "403;1;2;3;8"}, "t", "[nm];[a];[b];[c];[d];[e]"), 2,
     0, 400, 1, {5, 6, 7, 8}},
    {"UnevenPairsAreResampled", "a.tat", avantesFile({"400;0", "401;3", "403;9", "404;12"}), 2, 0, 400, 4.0 / 3,
     {0, 4, 8, 12}},
    {"UnitLinesBeforeTheDataArePassedOver", "a.trt",
     avantesFile({"Timestamp 12", "[nm] ;[counts]", "400,5;1,5", "401,5;2", "402,5;3", "403,5;4"}), 5, 8, 400.5, 1,
     {1.5, 2, 3, 4}},
};

TEST_P(AvantesFiles, GiveTheirSpectrum)
{
    const AvantesCase& c = GetParam();
    const test::ReaderRun o = readAvantes(c.bytes, std::string("/data/") + c.file);
    ASSERT_EQ(o.error, "");
    ASSERT_TRUE(o.kept);
    ASSERT_EQ(o.added.size(), 1u);
    const Spek_Type& s = *o.added[0];
    EXPECT_EQ(s.Typ, 31);
    EXPECT_EQ(s.Text4, "avantes");
    test::expectGrid(s, {1, c.yachse, c.methode, c.startX, c.dX, c.values});
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, AvantesFiles, ::testing::ValuesIn(avantesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AvantesText, TitleExposureAndComments)
{
    const test::ReaderRun o = readAvantes(avantesFile({"400;1", "401;2", "402;3", "403;4"}), "/data/run.trt");
    ASSERT_EQ(o.added.size(), 1u);
    EXPECT_EQ(o.added[0]->Text1, "Sample 7");
    EXPECT_EQ(o.added[0]->Text2, "Integration time: 100 ms | Average: 20 scans");
    EXPECT_EQ(o.added[0]->Text3, "Smoothing: 0");
    EXPECT_DOUBLE_EQ(o.added[0]->BelichtungsZeit, 100);

    // A title holding "M-" loses its first three characters; an empty one gives the file name.
    const test::ReaderRun m = readAvantes(avantesFile({"400;1", "401;2", "402;3", "403;4"}, "M- ", "[nm];[c]", "none"),
                                        "/data/run.trt");
    ASSERT_EQ(m.added.size(), 1u);
    EXPECT_EQ(m.added[0]->Text1, "run");
    EXPECT_DOUBLE_EQ(m.added[0]->BelichtungsZeit, -1);
    // The marker need not stand at the start: "ABM-7" holds "M-" further in, yet loses its first
    // three characters "ABM" and keeps "-7".
    const test::ReaderRun cut = readAvantes(avantesFile({"400;1", "401;2", "402;3", "403;4"}, "ABM-7"), "/data/run.trt");
    ASSERT_EQ(cut.added.size(), 1u);
    EXPECT_EQ(cut.added[0]->Text1, "-7");
}

// ---- SCN -----------------------------------------------------------------------------------

Bytes scnFile(std::string tag, float first, float last, std::uint8_t kind, float step, std::vector<float> values)
{
    // Header of 59 bytes, with the tag at 0 and a block at 38: two floats, one byte, a 32-bit word
    // and a float, 17 bytes in all, so it ends before offset 55. Numbers are big-endian, and the
    // values follow from 59. No value count is written; the reader has to derive it from range and
    // step.
    test::Image im(59);
    im.text(0, tag);
    im.write(38, [&](ByteWriter& w) {
        w.f32be(first);
        w.f32be(last);
        w.u8(kind);
        w.u32be(0);
        w.f32be(step);
    });
    im.write(59, [&](ByteWriter& w) {
        for (const float v : values)
            w.f32be(v);
    });
    return im.b;
}

// Gives 1 to n, so that each value tells its position and a turned scan is seen to start with n.
std::vector<float> rampValues(int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.push_back(static_cast<float>(i + 1));
    return v;
}

test::ReaderRun readScn(const Bytes& b)
{
    return test::runReader([&](SpekList& list) { LoadBeckmanScn(list, b, "/data/run.scn"); });
}

TEST(BeckmanScn, ReadsAbsorbancePercentAndDownwardScans)
{
    // The number of values follows from (last - first) / step + 1: (400 - 800) / -2 + 1 = 201. The
    // downward scan is stored from 400 up with a step of 2, so the ramp's last value 201 comes
    // first. Kind 1 marks percent, where 50 becomes lg2; kind 0 is stored as it is.
    const struct {
        const char* name;
        Bytes file;
        int n, yachse;
        double startX, dX, first, last;
    } cases[] = {
        {"absorbance as read", scnFile("S_SCAN", 400, 403, 0, 1, {0.5f, 1, 2, 3}), 4, 2, 400, 1, 0.5, 3},
        {"percent transmittance", scnFile("S_NSCN", 400, 403, 1, 1, {50, 100, 0, 50}), 4, 12, 400, 1, lg2, lg2},
        {"downward scan turned", scnFile("S_SCAN", 800, 400, 0, -2, rampValues(201)), 201, 2, 400, 2, 201, 1},
        {"short tag", scnFile("S_", 400, 403, 0, 1, {1, 2, 3, 4}), 4, 2, 400, 1, 1, 4},
    };
    for (const auto& c : cases) {
        const test::ReaderRun o = readScn(c.file);
        ASSERT_EQ(o.error, "") << c.name;
        ASSERT_EQ(o.added.size(), 1u) << c.name;
        const Spek_Type& s = *o.added[0];
        EXPECT_EQ(s.Typ, 38) << c.name;
        EXPECT_EQ(s.Text4, "beckman_coulter_du_binary") << c.name;
        EXPECT_EQ(s.Text1, "run") << c.name;
        EXPECT_EQ(s.Methode, 0) << c.name;
        EXPECT_EQ(s.AnzahlWerte, c.n) << c.name;
        EXPECT_EQ(s.yachse, c.yachse) << c.name;
        EXPECT_DOUBLE_EQ(s.StartX, c.startX) << c.name;
        EXPECT_DOUBLE_EQ(s.dX, c.dX) << c.name;
        EXPECT_NEAR(s.OrdinatenWerte.front(), c.first, 1e-7) << c.name;
        EXPECT_NEAR(s.OrdinatenWerte.back(), c.last, 1e-7) << c.name;
    }
}

// ---- damaged files of the three in-memory readers ------------------------------------------

struct DamagedCase {
    const char* name;
    // Building and reading the file are wrapped in a function, so nothing is read while the table
    // is set up and a failure is charged to its own test.
    std::function<test::ReaderRun()> read;
    const char* errorKind; // "" for nothing read without an error
};

class SmallReadersDamaged : public ::testing::TestWithParam<DamagedCase> {};

const std::vector<std::string> fourPoints = {"400;1", "401;2", "402;3", "403;4"};

// The empty kind covers a tag the reader does not know, fewer than four DSP values, and Avantes
// points that share one x. For the SCN cases the derived count decides: (400 - 800) / 2 + 1 = -199
// is negative, (410 - 400) / 1 + 1 = 11 exceeds the four values present, and a step of 1e-30 asks
// for about 4e32; all three are read errors. A zero step is a math error, with or without a range.
// One Avantes pair has no interval to take a step from.
const DamagedCase damagedCases[] = {
    {"DspNotRecognised", [] { return readDsp(test::textFile({"ASCANIS", "SCAN", "x"})); }, ""},
    {"DspOfOneLine", [] { return readDsp(test::textFile({"SINACSA"})); }, "index"},
    {"DspHeaderCutShort", [] { return readDsp(test::textFile({"SINACSA", "SCAN", "x"})); }, "index"},
    {"DspWithoutData",
     [] {
         std::vector<std::string> l(50, "1");
         l[0] = "SINACSA";
         l[1] = "SCAN";
         return readDsp(test::textFile(l));
     },
     "index"},
    {"DspDataMarkOnTheLastLine", [] { return readDsp(dspFile({}, {})); }, "index"},
    {"DspDataMarkBeforeLine41",
     [] {
         auto b = dspFile({{30, "#DATA"}}, {"1", "2", "3", "4"}, 40);
         return readDsp(b);
     },
     "index"},
    {"DspValueNotANumber", [] { return readDsp(dspFile({}, {"1", "2", "x3", "4"})); }, "convert"},
    {"DspStepNotANumber", [] { return readDsp(dspFile({{7, "step"}}, {"1", "2", "3", "4"})); }, "convert"},
    {"DspThreeValues", [] { return readDsp(dspFile({}, {"1", "2", "3"})); }, ""},
    {"AvantesFewerLinesThanTheHeader", [] { return readAvantes(test::textFile({"a", "b", "c"}), "/d/a.ttt"); }, "index"},
    {"AvantesWithoutData", [] { return readAvantes(avantesFile({"", "no data"}), "/d/a.ttt"); }, "index"},
    {"AvantesOfOnePair", [] { return readAvantes(avantesFile({"400;1"}), "/d/a.ttt"); }, "math"},
    {"AvantesIntegrationTimeWithoutMs",
     [] { return readAvantes(avantesFile(fourPoints, "t", "[nm];[c]", "Integration time: 100"), "/d/a.trt"); },
     "convert"},
    {"AvantesYNotANumber", [] { return readAvantes(avantesFile({"400;1", "401;x", "402;3", "403;4"}), "/d/a.trt"); },
     "convert"},
    {"AvantesTextAmongTheData",
     [] { return readAvantes(avantesFile({"400;1", "401;2", "[nm];[c]", "403;4"}), "/d/a.trt"); }, "convert"},
    {"AvantesOneXTwice", [] { return readAvantes(avantesFile({"400;1", "400;2"}), "/d/a.trt"); }, ""},
    {"ScnOtherTag", [] { return readScn(scnFile("HELLO!", 400, 403, 0, 1, {1, 2, 3, 4})); }, ""},
    {"ScnZeroByteFirst", [] { return readScn(scnFile(std::string("\0S_SCAN", 7), 400, 403, 0, 1, {1, 2, 3, 4})); },
     ""},
    {"ScnShorterThanItsTag", [] { return readScn(Bytes{'S', '_'}); }, "read"},
    {"ScnHeaderCutShort", [] { return readScn(test::textFile({"S_SCAN"})); }, "read"},
    {"ScnZeroStep", [] { return readScn(scnFile("S_SCAN", 400, 403, 0, 0, {1, 2, 3, 4})); }, "math"},
    {"ScnZeroStepNoRange", [] { return readScn(scnFile("S_SCAN", 400, 400, 0, 0, {1, 2, 3, 4})); }, "math"},
    {"ScnNegativeCount", [] { return readScn(scnFile("S_SCAN", 800, 400, 0, 2, {1, 2, 3, 4})); }, "read"},
    {"ScnCountBeyondTheFile", [] { return readScn(scnFile("S_SCAN", 400, 410, 0, 1, {1, 2, 3, 4})); }, "read"},
    {"ScnTinyStep", [] { return readScn(scnFile("S_SCAN", 400, 800, 0, 1e-30f, {1, 2, 3, 4})); }, "read"},
    {"ScnNaNRange",
     [] { return readScn(scnFile("S_SCAN", std::numeric_limits<float>::quiet_NaN(), 403, 0, 1, {1, 2, 3, 4})); },
     "read"},
};

TEST_P(SmallReadersDamaged, GiveTheirErrorAndAppendNothing)
{
    test::ScopedPrompts prompts;
    const DamagedCase& c = GetParam();
    const test::ReaderRun o = c.read();
    EXPECT_EQ(o.errorKind, c.errorKind) << o.error;
    EXPECT_TRUE(o.kept);
    EXPECT_TRUE(o.added.empty());
    EXPECT_TRUE(prompts->shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, SmallReadersDamaged, ::testing::ValuesIn(damagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- ColVisTec -----------------------------------------------------------------------------

class ColVisTecFiles : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Declared after tmp, because members are initialised in order of declaration and this one
    // calls tmp.path().
    std::string dir = tmp.path().toStdString() + "/";
    // Real files are needed, since this reader takes a path and looks for the numbered data files
    // beside it.
    void write(const std::string& name, const std::vector<std::string>& lines)
    {
        const Bytes b = test::textFile(lines);
        writeFileAtomically(dir + name, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    test::ReaderRun read(const std::string& name)
    {
        return test::runReader([&](SpekList& list) { LoadColVisTecFile(list, dir + name); });
    }
};

TEST_F(ColVisTecFiles, OneRecordPerNumberedDataFileUpToTheFirstGap)
{
    // Axis file and data files share a stem: run.wl goes with run_00001.dat, run_00002.dat and so
    // on. Number 3 is absent, so number 4 is not reached.
    write("run.wl", {"Wavelength [nm]", "400", "401", "402", "403"});
    write("run_00001.dat", {"#Sample A;", "50", "0", "10", ".5", "", "-.5"});
    write("run_00002.dat", {"no hash!"});
    write("run_00004.dat", {"#after the gap;", "1", "2"});
    const test::ReaderRun o = read("run.wl");
    ASSERT_EQ(o.error, "");
    ASSERT_EQ(o.added.size(), 2u);
    const Spek_Type& s = *o.added[0];
    EXPECT_EQ(s.Typ, 47);
    EXPECT_EQ(s.Text4, "colvistec_dat");
    EXPECT_EQ(s.DateiName, dir + "run.wl");
    EXPECT_EQ(s.Text1, "run_00001.dat");
    // The first line loses its "#" and its last character. In the second file there is no "#", but
    // the "!" still goes, giving "no hash".
    EXPECT_EQ(s.Text2, "Sample A");
    EXPECT_EQ(s.xachse, 1);
    EXPECT_EQ(s.yachse, 12);
    EXPECT_EQ(s.Methode, 0);
    EXPECT_DOUBLE_EQ(s.StartX, 400);
    // The wavelengths span 403 - 400 = 3, but the step is spread over the record's own five
    // values: 3 / (5 - 1) = 0.75.
    EXPECT_DOUBLE_EQ(s.dX, 3.0 / 4);
    // Percentages become absorbances: .5 % is T = 0.005. Zero and the negative value, which have
    // no logarithm, give 5, and the empty line adds no value, which is why six lines make five
    // entries.
    const std::vector<double> expected = {lg2, 5.0, 1.0, -std::log10(0.005), 5.0};
    ASSERT_EQ(s.OrdinatenWerte.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(s.OrdinatenWerte[i], expected[i], 1e-12) << i;

    // A header without values: a record all the same, its step over no interval.
    EXPECT_EQ(o.added[1]->Text2, "no hash");
    EXPECT_TRUE(o.added[1]->OrdinatenWerte.empty());
    // With no values the same formula gives 3 / (0 - 1) = -3.
    EXPECT_DOUBLE_EQ(o.added[1]->dX, -3);
}

TEST_F(ColVisTecFiles, DamagedFiles)
{
    // One value has no step: the error ends the call, the record before stays.
    write("one.wl", {"Wavelength", "400", "401", "402", "403"});
    // Two values give a step of 3 / (2 - 1); the single value of the second file would need 3 / (1
    // - 1), which ends in the math error.
    write("one_00001.dat", {"#a;", "1", "2"});
    write("one_00002.dat", {"#b;", "1"});
    const test::ReaderRun one = read("one.wl");
    EXPECT_EQ(one.errorKind, "math");
    EXPECT_TRUE(one.kept);

    // Without "Wavelength" the axis stays at 0.
    write("plain.wl", {"nm", "400", "401", "402", "403"});
    write("plain_00001.dat", {"#a;", "1", "2"});
    const test::ReaderRun plain = read("plain.wl");
    ASSERT_EQ(plain.added.size(), 1u);
    EXPECT_EQ(plain.added[0]->StartX, 0);
    EXPECT_EQ(plain.added[0]->dX, 0);

    write("short.wl", {"Wavelength", "400", "401"});
    EXPECT_EQ(read("short.wl").errorKind, "index");
    write("text.wl", {"Wavelength", "four hundred", "401", "402", "403"});
    EXPECT_EQ(read("text.wl").errorKind, "convert");
    write("bad.wl", {"Wavelength", "400", "401", "402", "403"});
    write("bad_00001.dat", {"#a;", "1", "x"});
    EXPECT_EQ(read("bad.wl").errorKind, "convert");
    EXPECT_EQ(read("missing.wl").errorKind, "open");
    write("none.wl", {"Wavelength", "400", "401", "402", "403"});
    // An axis file without a numbered data file is no error; it just gives no record.
    const test::ReaderRun none = read("none.wl");
    EXPECT_EQ(none.error, "");
    EXPECT_TRUE(none.added.empty());
}

// ---- AvaSoft samples against an independent reader -------------------------------------------

TEST(AvantesSamples, EqualTheIndependentReader)
{
    // Without the sample folder the test is skipped, not failed, so the suite still runs on a
    // machine that lacks the files.
    const std::string dir = test::samplesDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    const struct {
        const char* file;
        const char* call;
        const char* column;
        int referenceRows, points;
    } cases[] = {
        {"avantes_export.ttt", "test.file(\"avantes_export.ttt\")", "processed", 401, 401},
        {"avantes_export2.trt", "test.file(\"avantes_export2.trt\")", "scope", 1442, 1442},
        // The independent reader drops the line at 683.54 nm, whose dark value is written 5,000E-3.
        {"J_MUR_MARS_17_0001.ttt", "\"J_MUR_MARS_17_0001.ttt\")", "processed", 1452, 1453},
    };
    for (const auto& c : cases) {
        const test::ReferenceTable ref = test::lightrColumn(c.call, c.column);
        ASSERT_EQ(ref.x.size(), static_cast<std::size_t>(c.referenceRows)) << c.file;
        const SpekList list = LoadSpectrumListFromFile(dir + "/avantes_text/" + c.file);
        ASSERT_EQ(list.size(), 1u) << c.file;
        const Spek_Type& s = *list[0];
        ASSERT_EQ(s.AnzahlWerte, c.points) << c.file;
        EXPECT_NEAR(s.StartX, ref.x.front(), 1e-9) << c.file;
        EXPECT_NEAR(s.xAt(static_cast<std::size_t>(c.points - 1)), ref.x.back(), 1e-9) << c.file;
        std::vector<double> y = s.OrdinatenWerte;
        // The record stores absorbance and the reference percent, so the values are turned back:
        // lg2 gives 100 * 10^-0.301 = 50.
        if (s.yachse == yunit::TransmittancePercent)
            for (double& v : y)
                v = 100 * std::pow(10.0, -v);
        EXPECT_TRUE(test::matchesReference(s.StartX, s.dX, y, ref, 0)) << c.file;
    }
    // The Avantes export from another program version loads as well.
    const SpekList other = LoadSpectrumListFromFile(dir + "/avantes_text/J_PIR_AVRIL2016_0001.ttt");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_GT(other[0]->AnzahlWerte, 1000);
}

} // namespace
