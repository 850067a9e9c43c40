// PerkinElmer .sp files of every form, built from their layout tables, the shared sample, and
// damaged files.

#include "formats/OpenPipeline.h"
#include "formats/PerkinElmerSp.h"

#include "core/Options.h"

#include "InstrumentFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace ardeno;
using test::Bytes;

namespace {

// The legacy binary file: header fields by offset, Int32 values from 512.
struct Legacy {
    // Cases fill this aggregate by position, so reordering the fields silently changes what the
    // table rows mean. Omitted fields keep these defaults. The x values are in hundredths: 20000
    // to 20300 in steps of 100 is 200 to 203 in steps of 1, which needs exactly four values.
    // Legacy{5} therefore announces one value more than is written.
    std::int32_t n = 4, first100 = 20000, last100 = 20300;
    std::uint16_t step100 = 100;
    std::uint8_t yType = 1;
    // The stored integers are divided by this, so 6000 with a divisor of 10 reads as 600. Zero is
    // a case of its own in the damaged files and expects the "math" error.
    std::int32_t divisor = 1;
    std::string yUnit = "A", xUnit = "NM";
    std::vector<std::int32_t> values = {1, 2, 3, 4};
    std::uint16_t kind = 502;

    Bytes bytes() const
    {
        test::Image im(512);
        im.text(0, "SAMPLE");
        // The last x is written before the first, the reverse of the field order above. The four
        // numbers fill offsets 10 to 23, and the y type follows at 25 after a gap of one byte.
        im.write(10, [&](ByteWriter& w) {
            w.i32le(n);
            w.i32le(last100);
            w.i32le(first100);
            w.u16le(step100);
        });
        im.write(25, [&](ByteWriter& w) { w.u8(yType); });
        im.write(28, [&](ByteWriter& w) { w.i32le(divisor); });
        im.write(80, [&](ByteWriter& w) { w.u16le(kind); });
        im.text(146, yUnit);
        im.text(150, xUnit);
        im.text(156, "01/02/99");
        im.text(164, "12:30");
        im.text(176, "a comment");
        // The values are written as they are, whatever n says, so a case can announce more values
        // than the file holds.
        im.write(512, [&](ByteWriter& w) {
            for (const std::int32_t v : values)
                w.i32le(v);
        });
        return im.b;
    }
};

// The block file: "PEPE", a header to offset 44, then blocks of identifier, length, payload.
struct Blocks {
    // Left accessible so that a test can append the raw blocks of another file behind its own.
    ByteWriter w;
    Blocks()
    {
        w.bytes("PEPE");
        w.fill(40);
    }
    // A negative length stands for the payload's real size. A length from zero upwards is written
    // as given, even when it disagrees with the payload, which is how oversized and undersized
    // blocks are made. Returning the object lets calls be chained in file order.
    Blocks& block(std::int16_t id, const ByteWriter& payload, std::int32_t length = -1)
    {
        w.i16le(id);
        w.i32le(length >= 0 ? length : static_cast<std::int32_t>(payload.size()));
        w.bytes(payload.buffer().data(), payload.size());
        return *this;
    }
    // The type word and the size word put four bytes before the characters, so a block holding
    // "nm" has a length of 6. A text block shorter than four bytes cannot hold its own header.
    static ByteWriter text(std::string_view s)
    {
        ByteWriter p;
        p.u16le(29987);
        p.u16le(static_cast<std::uint16_t>(s.size()));
        p.bytes(s);
        return p;
    }
    // Without a count the values follow the type word directly, as in the x range and step blocks.
    // A count of zero or more puts four bytes between them, which is the layout of the data block:
    // the first value then starts 6 bytes into the payload.
    static ByteWriter doubles(std::vector<double> v, std::int32_t count = -1)
    {
        ByteWriter p;
        p.u16le(29980);
        if (count >= 0)
            p.i32le(count);
        for (const double d : v)
            p.f64le(d);
        return p;
    }
    // A whole file: x range, step, count, units and values.
    static Blocks spectrum(double first, double last, double step, std::string_view xUnit, std::string_view yUnit,
                           const std::vector<double>& values)
    {
        // The announced count is taken from the values, but the range and step are written as
        // passed, so the caller must keep them consistent: 4000 to 3994 in steps of -2 needs four
        // values. The data block comes last, so cutting bytes off the end of the file shortens the
        // values and leaves the other blocks whole.
        Blocks b;
        ByteWriter count;
        count.u16le(29980);
        count.i32le(static_cast<std::int32_t>(values.size()));
        ByteWriter data;
        data.u16le(29980);
        data.u32le(0);
        for (const double v : values)
            data.f64le(v);
        b.block(-29838, doubles({first, last}))
            .block(-29836, doubles({step}))
            .block(-29835, count)
            .block(-29833, text(xUnit))
            .block(-29832, text(yUnit))
            .block(-29828, data);
        return b;
    }
    Bytes bytes() const { return w.buffer(); }
};

std::string dataLine(double x, double y)
{
    // Two numbers in %g form take at most 13 characters each, so 64 bytes are ample. The format
    // keeps six significant digits; test values with more would be rounded before the reader sees
    // them.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g\t%g", x, y);
    return buf;
}

// An ASCII export: line 0, filler to the sample name in line 8, header lines, the "#GR" block
// with its units, "#DATA" and the points, and a trailer line.
Bytes peAscii(std::string line0, std::vector<std::string> header, std::string xUnit, std::string yUnit,
              const std::vector<std::pair<double, double>>& points, bool trailer = true)
{
    std::vector<std::string> l = {std::move(line0), "1", "2", "01/02/03", "10:20", "5", "6", "7", "ascii sample"};
    l.insert(l.end(), header.begin(), header.end());
    l.insert(l.end(), {"#GR", std::move(xUnit), std::move(yUnit), "1.0", "0.0"});
    while (l.size() < 42)
        l.push_back("filler");
    l.push_back("#DATA");
    for (const auto& [x, y] : points)
        l.push_back(dataLine(x, y));
    // The last line of the file is not read as a point. Without the trailer the final point takes
    // that place and is lost: six points written give five values.
    if (trailer)
        l.push_back("#END");
    return test::textFile(l);
}

std::vector<std::pair<double, double>> ramp(double x0, double step, std::vector<double> y)
{
    // x is computed from the index instead of being summed up, so rounding errors do not build up
    // along the ramp. ramp(207, -1, ...) with eight values ends at 200.
    std::vector<std::pair<double, double>> p;
    for (std::size_t i = 0; i < y.size(); ++i)
        p.emplace_back(x0 + step * static_cast<double>(i), y[i]);
    return p;
}

// The older fluorescence scan: point count, x range in lines 7 and 8, the fixed wavelength in
// line 9, the scan type in line 12, "x y" points from line 14 and a trailer.
Bytes scanFile(std::string count, std::string fixed, std::string type, double x0, double step, std::vector<double> y)
{
    // The count is passed as text and is independent of y, so it can be wrong or no number. The
    // expected step is the x range divided by count - 1: 250 to 261 with a count of 12 gives 1,
    // with a count of 40 it gives 11/39.
    std::vector<std::string> l = {std::move(count), "1", "2", "3", "4", "5", "6"};
    l.push_back(std::to_string(x0));
    // y must not be empty: size() - 1 is unsigned and would wrap round to a huge number.
    l.push_back(std::to_string(x0 + step * static_cast<double>(y.size() - 1)));
    l.insert(l.end(), {std::move(fixed), "10", "11", std::move(type), "13"});
    for (std::size_t i = 0; i < y.size(); ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g %g", x0 + step * static_cast<double>(i), y[i]);
        l.push_back(buf);
    }
    l.push_back("-1");
    return test::textFile(l);
}

// A "BINARY" text header with its Int32 values at the end of the file.
Bytes peBinary(std::string line0, std::string count, std::vector<std::int32_t> values)
{
    std::vector<std::string> l = {std::move(line0)};
    while (l.size() < 8)
        l.push_back("header");
    l.insert(l.end(), {"binary sample", "206.0"});
    while (l.size() < 22)
        l.push_back("header");
    l.insert(l.end(), {"#GR", "NM", "A", "0.5", "unused", "200.0", "2.0", std::move(count)});
    Bytes b = test::textFile(l);
    // No offset to the values is written in the header; they simply follow the last text line and
    // run to the end of the file.
    ByteWriter w;
    for (const std::int32_t v : values)
        w.i32le(v);
    b.insert(b.end(), w.buffer().begin(), w.buffer().end());
    return b;
}

std::vector<std::int32_t> counts(int n, std::int32_t from, std::int32_t step)
{
    std::vector<std::int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + step * i);
    return v;
}

// Calls the reader on bytes in memory, so nothing has to exist under the name. The name still
// matters: it is expected in DateiName and in messages, and its stem can become the legend text.
test::ReaderRun readSp(const Bytes& bytes, const std::string& name = "/data/run.sp")
{
    return test::runReader([&](SpekList& list) { LoadPerkinElmerSp(list, bytes, name); });
}

// Rows are filled by position. startX, dX, first and last describe the record after the reader has
// turned and converted it, not the order or scale in the file.
struct LayoutCase {
    const char* name;
    Bytes file;
    int n;
    double startX, dX;
    int xachse, yachse, methode;
    double first, last; // stored values
};

class SpLayouts : public ::testing::TestWithParam<LayoutCase> {};

// lg2 is the value expected for half transmittance: 50 %T is stored as -log10(50 / 100), about
// 0.301. These constants are computed at start-up in order of definition, so they must stay above
// the table that uses them.
const double lg2 = -std::log10(0.5), lg4 = -std::log10(0.25);

// Some rows traced: 601 values from 800 down to 200 are turned, so the stored 6000 / 10 = 600
// comes first. A Raman shift is turned the other way, 100 to 106 becoming 106 with a step of -2.
// The fraction 2 / 400 is multiplied by 100 to 0.5 and stored as lg2. Zero %T has no finite
// logarithm and is expected as 10. Intensities of 250 to 1000 become 1 to 4 after division by 250,
// but the older scans keep their values.
const LayoutCase layoutCases[] = {
    {"LegacyNanometresRunningDownAreTurned",
     Legacy{601, 80000, 20000, 100, 1, 10, "A", "NM", counts(601, 0, 10)}.bytes(), 601, 200, 1, 1, 2, 0, 600, 0},
    {"LegacyIntensityInNanometresIsFluorescence",
     Legacy{4, 30000, 30300, 100, 3, 1, "INT", "NM", {250, 500, 750, 1000}}.bytes(), 4, 300, 1, 1, 5, 4, 1, 4},
    {"LegacyPercentTransmittanceInWavenumbers",
     Legacy{4, 400000, 399400, 200, 2, 2, "%T", "CM-1", {100, 50, 200, 100}}.bytes(), 4, 4000, -2, 2, 12, 2, lg2, lg2},
    {"LegacyFractionIsScaledToPercentFirst",
     Legacy{4, 20000, 20300, 100, 2, 400, "", "NM", {2, 1, 4, 2}}.bytes(), 4, 200, 1, 1, 1, 0, lg2, lg2},
    {"BlocksPercentTransmittance",
     Blocks::spectrum(4000, 3994, -2, "cm-1", "%T", {50, 25, 100, 0}).bytes(), 4, 4000, -2, 2, 12, 2, lg2, 10},
    {"BlocksLongYLabelKeepsTheDefault",
     Blocks::spectrum(4000, 3994, -2, "cm-1", "Transmittance %T", {50, 25, 100, 0}).bytes(), 4, 4000, -2, 2, 2, 2, 50,
     0},
    {"BlocksRamanShiftRunsDown",
     Blocks::spectrum(100, 106, 2, "Raman shift", "INT", {1, 2, 3, 4}).bytes(), 4, 106, -2, 5, 5, 3, 4, 1},
    {"AsciiUvRunningDownIsTurned",
     peAscii("PE UV       ASCII", {}, "NM", "A", ramp(207, -1, {1, 2, 3, 4, 5, 6, 7, 8})), 8, 200, 1, 1, 2, 0, 8, 1},
    {"AsciiIrKeepsItsOrder",
     peAscii("PE IR       ASCII", {}, "CM-1", "%T", ramp(4000, -2, {50, 25, 50, 25, 50})), 5, 4000, -2, 2, 12, 2, lg2,
     lg2},
    {"AsciiLastLineIsNotData",
     peAscii("PE UV       ASCII", {}, "NM", "A", ramp(200, 1, {1, 2, 3, 4, 5, 6}), false), 5, 200, 1, 1, 2, 0, 1, 5},
    {"AsciiFluorescenceIsDividedBy250",
     peAscii("PE FL       ASCII", {"LS 55", "350.5"}, "NM", "INT", ramp(400, 1, {250, 500, 750, 1000})), 4, 400, 1,
     1, 5, 4, 1, 4},
    {"AsciiRamanNamedInTheHeader",
     peAscii("PE IR       ASCII", {"9", "10", "11", "12", "13", "14", "15", "RAMAN"}, "CM-1", "INT", ramp(100, 2, {1, 2, 3, 4})), 4, 106, -2, 5, 5, 3, 4, 1},
    {"ScanTypeKeepsItsValues", scanFile("6", "350", "EX", 250, 1, {1, 2, 3, 4, 5, 6}), 6, 250, 1, 1, 5, 4, 1, 6},
    {"ScanTypeRunningDownIsTurned", scanFile("5", "0", "em", 300, -1, {1, 2, 3, 4, 5}), 5, 296, 1, 1, 5, -1, 5, 1},
    {"ScanTypeTailJumpIsCut",
     scanFile("12", "350", "SY", 250, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 900}), 11, 250, 1, 1, 5, 4, 1, 11},
    {"ScanTypeCountBeyondTheValuesSkipsTheCut",
     scanFile("40", "350", "EX", 250, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 900}), 12, 250, 11.0 / 39, 1, 5, 4, 1, 900},
    {"BinaryTextValuesAtTheEnd", peBinary("PE UV BINARY", "4", {2, 4, 6, 8}), 4, 200, 2, 1, 2, 0, 1, 4},
};

TEST_P(SpLayouts, GiveTheirSpectrum)
{
    test::ScopedPrompts prompts;
    const LayoutCase& c = GetParam();
    test::ReaderRun o = readSp(c.file);
    ASSERT_EQ(o.error, "");
    ASSERT_TRUE(o.kept);
    // The fatal checks here and on the value count below stop the test before added[0], front() or
    // back() could touch an empty container.
    ASSERT_EQ(o.added.size(), 1u);
    const Spek_Type& s = *o.added[0];
    EXPECT_EQ(s.Typ, 18);
    EXPECT_EQ(s.Text4, "perkinelmer_sp");
    EXPECT_EQ(s.DateiName, "/data/run.sp");
    EXPECT_EQ(s.AnzahlWerte, c.n);
    ASSERT_EQ(s.OrdinatenWerte.size(), static_cast<std::size_t>(c.n));
    EXPECT_NEAR(s.StartX, c.startX, 1e-9);
    EXPECT_NEAR(s.dX, c.dX, 1e-9);
    EXPECT_EQ(s.xachse, c.xachse);
    EXPECT_EQ(s.yachse, c.yachse);
    EXPECT_EQ(s.Methode, c.methode);
    EXPECT_NEAR(s.OrdinatenWerte.front(), c.first, 1e-12);
    EXPECT_NEAR(s.OrdinatenWerte.back(), c.last, 1e-12);
    EXPECT_TRUE(prompts->shown.empty());
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, SpLayouts, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PerkinElmerSp, HeaderTextsAndTheHistoryBlock)
{
    test::ScopedPrompts prompts;
    {
        const test::ReaderRun o = readSp(Legacy{}.bytes());
        ASSERT_EQ(o.added.size(), 1u);
        EXPECT_EQ(o.added[0]->Text1, "SAMPLE");
        EXPECT_EQ(o.added[0]->Text2, "a comment");
        EXPECT_EQ(o.added[0]->Datum, "01/02/99 12:30");
    }
    {
        // History: an entry holding entries (type word outside the data range), a data entry
        // skipped by its length, then the date and the sample name.
        ByteWriter h;
        h.i16le(122);
        h.i32le(60);
        h.i16le(121); // not a data type: the entries inside follow
        // The length of a data entry counts from its type word: 4 covers the two words that
        // follow, and the next entry starts directly behind them.
        h.i16le(-29839);
        h.i32le(4);
        h.u16le(29999);
        h.u16le(0);
        const auto entry = [&](std::int16_t id, std::string_view text) {
            h.i16le(id);
            // The length includes the type word and the size word, so the date of 24 characters is
            // announced as 28.
            h.i32le(static_cast<std::int32_t>(text.size()) + 4);
            h.u16le(29987);
            h.u16le(static_cast<std::uint16_t>(text.size()));
            h.bytes(text);
        };
        // Inside the history this identifier carries the date, while at file level the same number
        // marks the x step block. The two levels must be kept apart when identifiers are looked
        // up.
        entry(-29836, "Mon Oct 28 16:08:45 2024");
        entry(-29834, "history sample");
        Blocks b;
        ByteWriter container;
        // Block 120 has an empty payload but states 9999 bytes, far more than the file holds. The
        // blocks behind it are still expected to be read, so its length must not be used to skip
        // ahead.
        b.block(120, container, 9999).block(-29825, h).block(-29827, Blocks::text("block comment"));
        const Blocks rest = Blocks::spectrum(400, 403, 1, "nm", "A", {1, 2, 3, 4});
        // Appends the blocks of a complete file without its 44 header bytes, so the history and
        // the comment precede the spectrum in one file.
        b.w.bytes(rest.w.buffer().data() + 44, rest.w.size() - 44);
        const test::ReaderRun o = readSp(b.bytes());
        ASSERT_EQ(o.error, "");
        ASSERT_EQ(o.added.size(), 1u);
        EXPECT_EQ(o.added[0]->Text1, "history sample");
        EXPECT_EQ(o.added[0]->Text2, "block comment");
        EXPECT_EQ(o.added[0]->Datum, "Mon Oct 28 16:08:45 2024");

        // The option is global, so it is set back straight after the read. Doing this before the
        // ASSERT matters, because a failing ASSERT leaves the function and would carry the setting
        // into later tests. The file name's stem then wins over the name from the history.
        options().File_FilenameAsLegendtext = true;
        const test::ReaderRun named = readSp(b.bytes());
        options().File_FilenameAsLegendtext = false;
        ASSERT_EQ(named.added.size(), 1u);
        EXPECT_EQ(named.added[0]->Text1, "run");
    }
    {
        // "LS 55" is followed by the fixed wavelength on the next line. The date is written with
        // slashes and expected with dots.
        const test::ReaderRun o = readSp(peAscii("PE FL       ASCII", {"LS 55", "350.5"}, "NM", "INT",
                                               ramp(400, 1, {250, 500, 750, 1000})));
        ASSERT_EQ(o.added.size(), 1u);
        EXPECT_EQ(o.added[0]->Text1, "ascii sample");
        EXPECT_EQ(o.added[0]->Datum, "01.02.03 10:20");
        EXPECT_DOUBLE_EQ(o.added[0]->Wellenlaenge, 350.5);
    }
    {
        const test::ReaderRun o = readSp(scanFile("6", "350", "EX", 250, 1, {1, 2, 3, 4, 5, 6}));
        ASSERT_EQ(o.added.size(), 1u);
        EXPECT_EQ(o.added[0]->Text2, "excitation scan, detection at 350 nm");
        EXPECT_DOUBLE_EQ(o.added[0]->Wellenlaenge, 350);
    }
}

TEST(PerkinElmerSp, BlockValuesCutShortKeepAllButOneWholeValue)
{
    Blocks b = Blocks::spectrum(400, 409, 1, "nm", "A", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Bytes file = b.bytes();
    // The count block still says 10 and the data block still states its full length of 86 bytes.
    // For the data block this is no error: the values are cut to what is there, and the last whole
    // one is dropped too, leaving five.
    file.resize(file.size() - 3 * 8 - 3); // 6 whole values and 5 bytes of the 7th remain
    const test::ReaderRun o = readSp(file);
    ASSERT_EQ(o.error, "");
    ASSERT_EQ(o.added.size(), 1u);
    EXPECT_EQ(o.added[0]->OrdinatenWerte, (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(PerkinElmerSp, UnknownTextLayoutsAreNamedAndOtherFilesIgnored)
{
    test::ScopedPrompts prompts;
    // The start marks a text export, but neither ASCII nor BINARY follows. This is reported by a
    // message and not by an error.
    const test::ReaderRun named = readSp(test::textFile({"PE UV  something", "1", "2"}));
    EXPECT_TRUE(named.added.empty());
    EXPECT_EQ(named.error, "");
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "/data/run.sp\n\nis not the Perkin Elmer ASCII file format!!");

    // Files without a known start are passed over silently, including an empty one and one too
    // short for the four letters of "PEPE".
    for (const Bytes& other : {test::textFile({"hello"}), Bytes{}, Bytes{'P', 'E'}}) {
        const test::ReaderRun o = readSp(other);
        EXPECT_TRUE(o.added.empty());
        EXPECT_EQ(o.error, "");
    }
    // The prompts object lives for the whole test, so the one message still counted is the earlier
    // one and the loop has added none.
    EXPECT_EQ(prompts->shown.size(), 1u);
}

struct DamagedCase {
    const char* name;
    Bytes file;
    const char* errorKind; // "" when the file just yields nothing
};

class SpDamaged : public ::testing::TestWithParam<DamagedCase> {};

// Meant for sizes below the current one; a larger size would pad the file with zeros.
Bytes truncated(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

// The odd block is placed behind a complete spectrum. The reader has met valid values by then, so
// these cases also show that an error at the end leaves nothing appended.
Bytes blocksWith(std::int16_t id, std::int32_t length, std::size_t payload)
{
    Blocks b = Blocks::spectrum(400, 403, 1, "nm", "A", {1, 2, 3, 4});
    ByteWriter p;
    p.fill(payload);
    b.block(id, p, length);
    return b.bytes();
}

// The history block consists of a single entry of 8 bytes and is the last thing in the file. A
// length of 1 is less than the type word itself, 5000 runs past the block, and a type of 121 sends
// the walk on into entries that are not there.
Bytes historyWith(std::int16_t type, std::int32_t length)
{
    ByteWriter h;
    h.i16le(1);
    h.i32le(length);
    h.i16le(type);
    Blocks b;
    b.block(-29825, h);
    return b.bytes();
}

// Counts are compared with the bytes present: Legacy{5} needs 20 bytes of values where 16 exist,
// and a binary count of 100000 needs 400000. A scan count of 1 leaves no interval to divide the x
// range by. The "" rows raise no error but still give no record, such as an export of only two
// points.
const DamagedCase damagedCases[] = {
    {"LegacyHugeCount", Legacy{0x7fffffff}.bytes(), "read"},
    {"LegacyCountBeyondTheValues", Legacy{5}.bytes(), "read"},
    {"LegacyNegativeCountReadsNone", Legacy{-4}.bytes(), ""},
    {"LegacyZeroDivisor", Legacy{4, 20000, 20300, 100, 1, 0}.bytes(), "math"},
    {"LegacyCutInTheHeader", truncated(Legacy{}.bytes(), 100), "read"},
    {"BlockNegativeLength", blocksWith(-29827, -8, 0), "read"},
    {"BlockLengthPastTheEnd", blocksWith(-29827, 1000, 10), "read"},
    {"BlockTextShorterThanItsHeader", blocksWith(-29833, 2, 2), "read"},
    {"BlockHeaderCutShort", truncated(Blocks::spectrum(400, 403, 1, "nm", "A", {1, 2, 3, 4}).bytes(), 44 + 4), "read"},
    {"HistoryDataEntryTooShort", historyWith(29980, 1), "read"},
    {"HistoryDataEntryPastTheBlock", historyWith(29980, 5000), "read"},
    {"HistoryWalkRunningOutOfTheFile", historyWith(121, 0), "read"},
    {"BlockNegativeCountReadsNone",
     [] {
         // Built by hand because spectrum() takes its count from the values and cannot announce a
         // negative one. Four values are present, yet the count of -5 means none are read.
         Blocks b;
         ByteWriter c;
         c.u16le(0);
         c.i32le(-5);
         b.block(-29835, c).block(-29828, Blocks::doubles({1, 2, 3, 4}, 0));
         return b.bytes();
     }(),
     ""},
    {"AsciiWithoutData", test::textFile({"PE UV ASCII", "1", "2", "3", "4", "5", "6", "7", "8", "#GR", "NM", "A"}),
     "index"},
    {"AsciiWithoutUnits", test::textFile({"PE UV ASCII", "1", "2", "3", "4", "5", "6", "7", "8", "9"}), "index"},
    {"AsciiFluorescenceWithoutLs", peAscii("PE FL ASCII", {}, "NM", "INT", ramp(400, 1, {1, 2, 3, 4})), "index"},
    {"AsciiDataMarkOnTheLastLine", peAscii("PE UV ASCII", {}, "NM", "A", {}, false), "index"},
    {"AsciiOfTwoPointsIsTooShort", peAscii("PE UV ASCII", {}, "NM", "A", ramp(400, 1, {1, 2})), ""},
    {"AsciiTextWhereANumberBelongs", test::textFile({"PE UV ASCII", "1", "2", "3", "4", "5", "6", "7", "8", "#GR", "NM",
                                                     "A", "#DATA", "400\t1", "401\tabc", "402\t3", "#END"}),
     "convert"},
    {"ScanTypeOfOnePoint", scanFile("1", "350", "EX", 250, 1, {1, 2, 3, 4, 5}), "read"},
    {"ScanTypeCountNotANumber", scanFile("many", "350", "EX", 250, 1, {1, 2, 3, 4, 5}), ""},
    {"BinaryCountBeyondTheFile", peBinary("PE UV BINARY", "100000", {1, 2, 3, 4}), "read"},
    {"BinaryWithoutCount", peBinary("PE UV BINARY", "none", {1, 2, 3, 4}), "read"},
    {"BinaryCutBeforeItsHeader", test::textFile({"PE UV BINARY", "1", "2"}), "index"},
};

TEST_P(SpDamaged, GiveTheirErrorAndAppendNothing)
{
    test::ScopedPrompts prompts;
    const DamagedCase& c = GetParam();
    const test::ReaderRun o = readSp(c.file);
    // The kind is compared, not the wording, so messages can change freely; the text is printed on
    // a mismatch.
    EXPECT_EQ(o.errorKind, c.errorKind) << o.error;
    EXPECT_TRUE(o.kept);
    EXPECT_TRUE(o.added.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, SpDamaged, ::testing::ValuesIn(damagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The block sample: one record whose point count and x ends are those of its count and x
// range blocks (1626 points, 4000 to 750 cm-1 in steps of -2, %T).
TEST(PerkinElmerSpSample, BlockFileGivesItsCountAndRange)
{
    const std::string dir = test::samplesDir();
    const std::string path = dir + "/perkinelmer_sp/single_PE_spectrum.sp";
    // The empty directory is tested first, since the path would otherwise point to the root of the
    // file system.
    if (dir.empty() || !std::filesystem::exists(path))
        GTEST_SKIP() << "sample absent";
    // Loads by path through the general entry point, so recognition of the format is exercised
    // along with the reader that the other tests call directly.
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.AnzahlWerte, 1626);
    EXPECT_EQ(s.OrdinatenWerte.size(), 1626u);
    EXPECT_DOUBLE_EQ(s.StartX, 4000);
    EXPECT_DOUBLE_EQ(s.dX, -2);
    // Ties count, start and step together: 4000 - 2 * 1625 = 750.
    EXPECT_DOUBLE_EQ(s.xAt(1625), 750);
    EXPECT_EQ(s.xachse, 2);
    EXPECT_EQ(s.yachse, 12);
    EXPECT_EQ(s.Methode, 2);
    EXPECT_EQ(s.Text1, "Spectrum 6 at 17530, 2799 (Image)");
    EXPECT_EQ(s.Datum, "Mon Oct 28 16:08:45 2024");
    // The first point lies slightly above 100 %T, so its stored value is negative, about -0.0031.
    // It must not be clipped to zero.
    EXPECT_NEAR(s.OrdinatenWerte.front(), -std::log10(100.71570587158203 / 100), 1e-12);
}

} // namespace
