// Mattson WinFirst binary files, Calvoro text files and WLS files: small fixtures made here,
// the Calvoro sample against an independent reader's values, and binary files that only share
// an extension with the Calvoro texts.

#include "formats/MattsonCalvoroReader.h"
#include "formats/OpenPipeline.h"
#include "formats/WlsReader.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ardeno;

// Fixtures name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The defaults describe a consistent five-point file, 4000 + 4 * -2 = 3992, which the decoder
// accepts. A test case overrides just the field it wants to break or vary.
struct MattsonFile {
    std::uint32_t signature = MattsonSignature;
    double firstX = 4000, lastX = 3992, dX = -2;
    std::int32_t n = 5;
    std::vector<float> values = {0.5f, 0.25f, 1.0f, 0.0f, 0.1f};
    std::int64_t cut = 0; // bytes taken off the end

    std::vector<std::uint8_t> bytes() const
    {
        ByteWriter w;
        w.u32le(signature);
        // The gaps put the fields at fixed offsets: signature at 0, first x at 6, last x at 14,
        // step at 292, count at 300 and the values from 512. The fill lengths are taken from the
        // size written so far, so a field added before a gap must fit inside it.
        w.fill(2);
        w.f64le(firstX);
        w.f64le(lastX);
        w.fill(292 - w.size());
        w.f64le(dX);
        w.i32le(n);
        w.fill(512 - w.size());
        for (const float v : values)
            w.f32le(v);
        std::vector<std::uint8_t> out = w.take();
        // Cutting happens after the whole file is built, so the header still promises the full
        // number of values while the data ends early.
        out.resize(static_cast<std::size_t>(static_cast<std::int64_t>(out.size()) - cut));
        return out;
    }
};

} // namespace

TEST(MattsonWinFirst, ReadsValuesAxesAndStoredForms)
{
    // The file name is part of the input because its extension selects yachse: ras gives 1, abs in
    // either case gives 2 and anything else gives 5. With a zero first x the start is counted back
    // from the last one, 500 - 4 * -2 = 508. Three values are too few for a record even though all
    // of them are present, and with one byte cut off only 19 of the 20 value bytes remain.
    const struct {
        const char* name;
        const char* file;
        MattsonFile content;
        int yachse;
        double startX;
        std::vector<double> stored; // empty: nothing appended
    } cases[] = {
        // Transmittance is stored as -log10(T); at or below 1e-10 as 10.
        {"ras", "s.ras", {}, 1, 4000, {0.3010299956639812, 0.6020599913279624, 0, 10, 1}},
        {"abs", "s.ABS", {}, 2, 4000, {0.5, 0.25, 1, 0, 0.1}},
        {"other", "s.xyz", {}, 5, 4000, {0.5, 0.25, 1, 0, 0.1}},
        // A first x of 0 takes the start from the last x.
        {"zeroStart", "s.abs", {.firstX = 0, .lastX = 500}, 2, 508, {0.5, 0.25, 1, 0, 0.1}},
        {"threeValues", "s.abs", {.n = 3, .values = {1, 2, 3}}, 2, 4000, {}},
        {"valuesMissing", "s.abs", {.cut = 1}, 2, 4000, {}},
        {"negativeCount", "s.abs", {.n = -7}, 2, 4000, {}},
        {"hugeCount", "s.abs", {.n = 0x7FFFFFFF}, 2, 4000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedPrompts prompts;
        SpekList list;
        decodeMattsonWinFirst(list, c.content.bytes(), c.file);
        // Unusable counts and missing values are dropped quietly. Neither a message nor an
        // exception is expected, so the caller learns of them only from the empty list.
        EXPECT_TRUE(prompts->shown.empty());
        if (c.stored.empty()) {
            EXPECT_TRUE(list.empty());
            continue;
        }
        ASSERT_EQ(list.size(), 1u);
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.Typ, 52);
        EXPECT_EQ(s.Text4, "thermo_mattson");
        EXPECT_EQ(s.Text1, "s");
        EXPECT_EQ(s.Methode, 2);
        EXPECT_EQ(s.xachse, 2);
        EXPECT_EQ(s.yachse, c.yachse);
        EXPECT_DOUBLE_EQ(s.StartX, c.startX);
        EXPECT_DOUBLE_EQ(s.dX, -2);
        EXPECT_EQ(s.AnzahlWerte, 5);
        ASSERT_EQ(s.OrdinatenWerte.size(), c.stored.size());
        // The tolerance is needed because the file holds single precision: 0.1f read back as a
        // double is about 0.1000000015, and its logarithm is off by a similar amount.
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_NEAR(s.OrdinatenWerte[i], c.stored[i], 1e-7) << i;
    }
}

TEST(MattsonWinFirst, RefusesOtherFilesAndReportsShortHeaders)
{
    test::ScopedPrompts prompts;
    SpekList list;
    MattsonFile other;
    other.signature = 0x12345678;
    // A foreign signature is answered with one message that carries the path as it was passed in,
    // and with no exception.
    decodeMattsonWinFirst(list, other.bytes(), "/data/x.ras");
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "/data/x.ras\r\n\r\nis no recognized THERMO Mattson WinFirst file!");

    std::vector<std::uint8_t> header = MattsonFile{}.bytes();
    // 300 bytes end right after the step and before the count at offset 300. The signature is
    // intact, so the file is recognized and the failure comes from reading the header, which
    // throws instead of showing a message.
    header.resize(300);
    EXPECT_THROW(decodeMattsonWinFirst(list, header, "x.ras"), ReadError);
    EXPECT_TRUE(list.empty());
}

namespace {

// A Calvoro text: a comment line, the header with the kind and the time, then the data lines.
std::string calvoro(const std::string& header, const std::vector<std::string>& data)
{
    // The leading quote marks a comment or header line. The decoder strips it, so this line comes
    // back as "comment line" in Text2.
    std::string text = "\"comment line\r\n" + header + "\r\n";
    for (const std::string& d : data)
        text += d + "\r\n";
    return text;
}

// The y values are passed as text so that a case controls their exact spelling. The comma option
// changes only the x column; the caller has to supply y values that already use commas.
std::vector<std::string> pairs(double x0, double step, const std::vector<std::string>& ys, const char* sep,
                               bool commaDecimals = false)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        std::ostringstream s;
        // The default stream precision of six significant digits is enough for the x values used
        // here, such as 400.5.
        s << x0 + step * static_cast<double>(i);
        std::string x = s.str();
        if (commaDecimals)
            std::replace(x.begin(), x.end(), '.', ',');
        out.push_back(x + sep + ys[i]);
    }
    return out;
}

// The largest value is 1 and stands last. That fixes cd for the cases below and makes a reversed
// series easy to tell, because its first value is then 1 instead of 0.1.
const std::vector<std::string> TenValues = {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"};

} // namespace

TEST(Calvoro, KindsSeparatorsAndDirections)
{
    const std::vector<std::string> commaDecimals = {"0,1", "0,2", "0,3", "0,4", "0,5",
                                                    "0,6", "0,7", "0,8", "0,9", "1"};
    // A time of -1 means the header names none. For transmittance the first value 0.1 is a per
    // cent figure, so -log10(0.1 / 100) = 3. The falling case runs from 409 down to 409 - 9 = 400,
    // which makes 400 the start, +1 the step and the last value read the first one stored.
    const struct {
        const char* name;
        std::string text;
        int methode, yachse;
        double time;
        double startX, dX;
        double first; // stored first value
    } cases[] = {
        {"absorbance", calvoro("\" ABS Time:250ms", pairs(400.5, 0.5, TenValues, ",")), 0, 2, 250, 400.5, 0.5, 0.1},
        {"irradiance", calvoro("\" RAD Time:7ms", pairs(400, 1, TenValues, ";")), 7, 5, 7, 400, 1, 0.1},
        {"scope", calvoro("\"S", pairs(400, 1, TenValues, " ")), 8, 5, -1, 400, 1, 0.1},
        // Per-cent transmittance is stored as -log10(T/100).
        {"transmittance", calvoro("\"   T Time: 10ms", pairs(400, 1, TenValues, "\t")), -1, 12, 10, 400, 1,
         3.0},
        {"unknownKind", calvoro("\" X", pairs(400, 1, TenValues, ",")), -1, 5, -1, 400, 1, 0.1},
        // Comma decimals in tab-separated columns read in either separator setting (below).
        {"commaDecimals", calvoro("\"A", pairs(400.5, 0.5, commaDecimals, "\t", true)), 0, 2, -1, 400.5, 0.5, 0.1},
        // Falling x are read in ascending order.
        {"falling", calvoro("\"A", pairs(409, -1, TenValues, ",")), 0, 2, -1, 400, 1, 1},
    };
    // Each text is decoded under both program-wide decimal separators, because the result must
    // depend on the file's own spelling and not on the setting of the user.
    for (const char decimal : {'.', ','}) {
        test::ScopedSeparators separators(decimal);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with " + decimal);
            test::ScopedPrompts prompts;
            SpekList list;
            decodeCalvoro(list, bytesOf(c.text), "/data/sample.abs");
            EXPECT_TRUE(prompts->shown.empty());
            ASSERT_EQ(list.size(), 1u);
            const Spek_Type& s = *list[0];
            EXPECT_EQ(s.Typ, 45);
            EXPECT_EQ(s.Text4, "calvoro");
            EXPECT_EQ(s.Text1, "sample");
            EXPECT_EQ(s.Text2, "comment line");
            EXPECT_EQ(s.Methode, c.methode);
            EXPECT_EQ(s.xachse, 1);
            EXPECT_EQ(s.yachse, c.yachse);
            EXPECT_DOUBLE_EQ(s.BelichtungsZeit, c.time);
            EXPECT_EQ(s.AnzahlWerte, 10);
            EXPECT_NEAR(s.StartX, c.startX, 1e-12);
            EXPECT_NEAR(s.dX, c.dX, 1e-12);
            EXPECT_NEAR(s.OrdinatenWerte.at(0), c.first, 1e-12);
            // The expected cd is the same for the transmittance case, whose stored values run from
            // 3 down to 2. It therefore comes from the values as read, before they are converted.
            EXPECT_NEAR(s.cd, std::log10(20.0), 1e-12); // the largest value read is 1
        }
    }
}

TEST(Calvoro, ShortFilesBadNumbersAndMattsonContent)
{
    // One prompt recorder covers the whole test, so the check at the end proves that none of the
    // decodes that returned normally showed a message. The list is shared too and has to be
    // cleared between the parts that fill it.
    test::ScopedPrompts prompts;
    SpekList list;
    // Three data points: nothing, and no message.
    decodeCalvoro(list, bytesOf(calvoro("\"A", pairs(400, 1, {"1", "2", "3"}, ","))), "s.abs");
    EXPECT_TRUE(list.empty());
    // A short file judges its separator on its last line.
    decodeCalvoro(list, bytesOf(calvoro("\"A", pairs(400, 1, {"1", "2", "3", "4", "5"}, " "))), "s.abs");
    EXPECT_EQ(list.size(), 1u);
    list.clear();
    // A value that is no number.
    std::vector<std::string> bad = pairs(400, 1, TenValues, ",");
    // The fifth row gets the bad number, so four good pairs have been read by then. The list must
    // still be empty after the exception, which means a record is not added before all its values
    // are converted.
    bad[4] = "404.0,abc";
    EXPECT_THROW(decodeCalvoro(list, bytesOf(calvoro("\"A", bad)), "s.abs"), ConvertError);
    EXPECT_TRUE(list.empty());
    // A line whose x has a single character ends nothing but is no pair; reading stops at a
    // line without the separator.
    std::vector<std::string> tail = pairs(400, 1, TenValues, " ");
    // The first extra line has the separator but a one-character x and is skipped. The second has
    // no blank and ends the reading, so the well-formed third line is not reached and the count
    // stays at 10.
    tail.push_back(": 5");
    tail.push_back("end-of-data");
    tail.push_back("500 7");
    decodeCalvoro(list, bytesOf(calvoro("\"A", tail)), "s.abs");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->AnzahlWerte, 10);
    list.clear();
    // The Mattson signature in a Calvoro extension.
    decodeCalvoro(list, MattsonFile{}.bytes(), "s.abs");
    // The content wins over the extension: the binary signature sends the bytes to the other
    // decoder, which sets Typ 52. The extension still counts there and gives yachse 2 for abs.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Typ, 52);
    EXPECT_EQ(list[0]->yachse, 2);
    EXPECT_TRUE(prompts->shown.empty());
}

TEST(Calvoro, IrradianceSampleMatchesAnIndependentReader)
{
    const std::string dir = test::samplesDir();
    const std::string file = dir + "/calvoro_text/irr_820_1941.IRR";
    const std::string reference = dir + "/_reference/lightr__parsers.md";
    // An empty samples directory has to be tested on its own, since the joined paths would then
    // start at the file system root.
    if (dir.empty() || !std::filesystem::exists(file) || !std::filesystem::exists(reference))
        GTEST_SKIP() << "no samples";
    // The reference table: row, wl, dark, white, scope, processed.
    std::ifstream in(reference);
    std::string line;
    // The empty loop leaves the stream just behind the line that names the sample. If the name is
    // not found the stream is at its end, no rows are collected and the size check below fails.
    while (std::getline(in, line) && line.find("irr_820_1941.IRR") == std::string::npos) {
    }
    std::vector<std::pair<double, double>> expected;
    while (std::getline(in, line) && line.find("$metadata") == std::string::npos) {
        std::istringstream row(line);
        std::string index, wl, dark, white, scope, processed;
        // A line counts as data only when it has six fields and NA as the third. This keeps
        // headings and rulers away from the number conversion, which would throw on them.
        if (row >> index >> wl >> dark >> white >> scope >> processed && dark == "NA")
            expected.emplace_back(std::stod(wl), std::stod(processed));
    }
    // Without this check a reference in a changed layout could leave too few rows, and the failure
    // would look like a wrong count from the decoder.
    ASSERT_GT(expected.size(), 1000u);

    test::ScopedPrompts prompts;
    // Loading goes through the general entry point, so the choice of the decoder for this file is
    // tested along with the decoding.
    const SpekList list = LoadSpectrumListFromFile(file);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Methode, 7);
    EXPECT_DOUBLE_EQ(s.BelichtungsZeit, 100);
    EXPECT_DOUBLE_EQ(s.StartX, 173);
    EXPECT_DOUBLE_EQ(s.dX, 0.5);
    ASSERT_EQ(static_cast<std::size_t>(s.AnzahlWerte), expected.size());
    // Half a unit in the fifth digit is at most 5e-5 of the value, as for 1.0000 with an error of
    // 0.00005; the small constant covers expected zeros. ASSERT stops at the first wrong row
    // instead of reporting more than a thousand.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_DOUBLE_EQ(s.xAt(i), expected[i].first) << i;
        // Printed with five significant digits.
        ASSERT_NEAR(s.OrdinatenWerte[i], expected[i].second, 5e-5 * std::abs(expected[i].second) + 1e-12) << i;
    }
}

TEST(Calvoro, BinaryFilesWithACalvoroExtensionYieldNothing)
{
    const std::string dir = test::samplesDir() + "/avasoft_legacy_binary";
    if (test::samplesDir().empty() || !std::filesystem::exists(dir))
        GTEST_SKIP() << "no samples";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".TRM")
            continue;
        test::ScopedPrompts prompts;
        SpekList list;
        // Both a refusal by exception and a quiet return are accepted. What counts is that no
        // record is left in the list, and that a message built from binary content carries no zero
        // byte, which would cut it short when shown as a C string.
        try {
            LoadSpectrumListInto(list, entry.path().string());
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).find('\0'), std::string::npos);
        }
        EXPECT_TRUE(list.empty()) << entry.path();
    }
}

namespace {

// A WLS file: every field quoted, separated by commas; data from line 10.
std::string wls(const std::vector<std::string>& data, const std::string& date = "2024-05-01 10:00")
{
    std::string text = "\"Sample A\"\r\n\"\"\r\n\"-second part\"\r\n";
    for (int i = 3; i < 7; ++i)
        text += "\"header " + std::to_string(i) + "\"\r\n";
    text += "\"" + date + "\"\r\n\"\"\r\n\"\"\r\n";
    for (const std::string& d : data)
        text += d + "\r\n";
    return text;
}

// A row holds a running number, x from 450 in steps of 1, and y. The fourth column exists so that
// y is followed by a separator, without which the decoder does not take the row as a pair.
std::vector<std::string> wlsRows(const std::vector<double>& ys, int columns = 4)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        std::ostringstream s;
        s << "\"" << i + 1 << "\",\"" << 450.0 + static_cast<double>(i) << "\",\"" << ys[i] << "\"";
        if (columns > 3)
            s << ",\"x\"";
        rows.push_back(s.str());
    }
    return rows;
}

} // namespace

TEST(Wls, ColumnsHeaderAndEnd)
{
    test::ScopedPrompts prompts;
    std::vector<std::string> rows = wlsRows({0.123, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7});
    // The marker goes in behind six rows and before the seventh, so a decoder that ignored it
    // would return seven values. Both extensions must disappear from the name, leaving "sample".
    rows.insert(rows.begin() + 6, "\"END\"");
    SpekList list;
    decodeVwrWls(list, bytesOf(wls(rows)), "/data/sample.abs.wls");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 40);
    EXPECT_EQ(s.Text4, "vwr_wls");
    EXPECT_EQ(s.Text1, "sample");
    EXPECT_EQ(s.Text2, "Sample A-second part");
    EXPECT_EQ(s.Datum, "2024-05-01 10:00");
    EXPECT_EQ(s.Methode, 0);
    // The row before "END" is the last one read.
    EXPECT_EQ(s.AnzahlWerte, 6);
    EXPECT_DOUBLE_EQ(s.StartX, 450);
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte.at(0), 0.123);

    // Three columns: the y is not followed by a separator, so no pairs.
    list.clear();
    decodeVwrWls(list, bytesOf(wls(wlsRows({1, 2, 3, 4, 5, 6, 7}, 3))), "/data/s.wls");
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(prompts->shown.empty());
}

TEST(Wls, TransmittanceAsFractionOrPercentByTheLargestValue)
{
    // options() is shared by the whole program, so the old value is kept and put back at the end.
    // The value 1 makes the decoder treat these files as transmittance, which the yachse check
    // confirms.
    const int previous = options().UnknownYAxesType;
    options().UnknownYAxesType = 1;
    // A largest value of 85 is taken as per cent and divided by 100, so the first two cases store
    // the same number. 1.2 is still read as a fraction and gives a negative result, about -0.079,
    // so the limit lies above 1.2 and not simply at 1.
    const struct {
        std::vector<double> values;
        double firstStored;
    } cases[] = {{{0.85, 0.5, 0.5, 0.5, 0.5, 0.5}, -std::log10(0.85)}, {{85, 50, 50, 50, 50, 50}, -std::log10(0.85)},
                 {{1.2, 0.5, 0.5, 0.5, 0.5, 0.5}, -std::log10(1.2)}};
    for (const auto& c : cases) {
        SpekList list;
        decodeVwrWls(list, bytesOf(wls(wlsRows(c.values))), "/data/s.wls");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->yachse, 1);
        EXPECT_NEAR(list[0]->OrdinatenWerte.at(0), c.firstStored, 1e-12);
    }
    options().UnknownYAxesType = previous;
}
