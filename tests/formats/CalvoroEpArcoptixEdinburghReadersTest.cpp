// Calvoro episodic, Arcoptix and Edinburgh files built field by field from their layouts.

#include "formats/CalvoroEpArcoptixEdinburghReaders.h"

#include "core/Options.h"
#include "formats/BinaryReaderChecks.h"
#include "support/BinaryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ardeno;
using test::BinaryImage;

namespace {

// ---------------------------------------------------------------------------------------------
// Calvoro episodic

// Pixel p at 300 + 0.5 p nm; every subfile's value at position k is k (positions above 2035
// hold zeros, except where nonZeroTail is set). tailBytes are appended after the subfiles.
BinaryImage calvoroEp(float count, float kind, int subfiles, std::size_t tailBytes = 0, bool nonZeroTail = false)
{
    BinaryImage f;
    // The floats at 24 and 32 give 0.5 nm per pixel and a 300 nm offset, so pixel 10 lies at 305
    // nm, the start the first test expects.
    f.f32(4, count).f32(12, kind).f32(24, 0.5f).f32(28, 0.0f).f32(32, 300.0f);
    std::size_t p = 36;
    for (int j = 0; j < subfiles; ++j) {
        // A subfile opens with its time, stored a thousand times larger than the expected Zeit:
        // 1000 is to come out as 1.0 and 2000 as 2.0.
        f.f32(p, 1000.0f * static_cast<float>(j + 1));
        // The first subfile begins at pixel 10 and so has nine positions fewer; 2041 positions
        // from pixel 10 and 2050 from pixel 1 both end at pixel 2050.
        const std::size_t m = j == 0 ? 2041 : 2050;
        for (std::size_t k = 1; k <= m; ++k)
            f.f32(p + 4 * k, k <= 2035 || nonZeroTail ? static_cast<float>(k) : 0.0f);
        // The time and the m values take 8168 bytes in the first subfile and 8204 in a later one,
        // so one fixed stride would miss the block starts.
        p += 4 + 4 * m;
    }
    return f.size(p + tailBytes);
}

TEST(CalvoroEp, SubfilesFromTheCalibrationPolynomial)
{
    const test::Decoded o = test::decodeWith(decodeCalvoroEpFile, calvoroEp(3, 1, 3), "/d/run.ep2");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 3u);
    const Spek_Type& a = *o.records[0];
    EXPECT_EQ(a.Typ, 45);
    EXPECT_EQ(a.Text4, "calvoro");
    EXPECT_EQ(a.Text1, "run subfile 1");
    EXPECT_EQ(a.Text3, "extracted from Calvoro episodic file");
    EXPECT_EQ(a.xachse, 1);
    EXPECT_EQ(a.yachse, 9);
    EXPECT_EQ(a.Methode, 0);
    EXPECT_EQ(a.Zeit, 1.0);
    // The first subfile starts at pixel 10, the zeros past position 2035 are dropped.
    EXPECT_EQ(a.StartX, 305.0);
    // Positions 2036 to 2041 are the six zeros that go, leaving 2041 - 6 = 2035 values.
    EXPECT_EQ(a.AnzahlWerte, 2035);
    EXPECT_EQ(a.dX, 0.5);
    EXPECT_EQ(a.OrdinatenWerte.front(), 1.0);
    const Spek_Type& b = *o.records[1];
    EXPECT_EQ(b.Text1, "run subfile 2");
    EXPECT_EQ(b.Zeit, 2.0);
    EXPECT_EQ(b.StartX, 300.5) << "later subfiles start at pixel 1";
    EXPECT_EQ(o.records[2]->Text1, "run subfile 3");
    // Zeros up to position 2035 stay: none here, but non-zero values past it stay too.
    const test::Decoded tail = test::decodeWith(decodeCalvoroEpFile, calvoroEp(1, 1, 1, 0, true), "run.ep1");
    ASSERT_EQ(tail.records.size(), 1u);
    EXPECT_EQ(tail.records[0]->AnzahlWerte, 2041);
}

TEST(CalvoroEp, YKindsAndHeaderFieldsThatAreNoNumbers)
{
    // One kind code from the header, with the y axis code and the stored value it must lead to.
    struct Case {
        float kind;
        int yachse;
        double stored; // of the value 50 at position 50
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Kind 3 is a percentage, so 50 becomes -log10(50 / 100). NaN and 1e30 fit no integer and must
    // end up like the unlisted kind 7: axis code 5, value unchanged.
    for (const Case c : {Case{2, 2, 50.0}, Case{3, 12, -std::log10(0.5)}, Case{7, 5, 50.0}, Case{nan, 5, 50.0},
                         Case{1e30f, 5, 50.0}}) {
        const test::Decoded o = test::decodeWith(decodeCalvoroEpFile, calvoroEp(1, c.kind, 1), "run.ep1");
        ASSERT_EQ(o.records.size(), 1u) << c.kind << o.error;
        EXPECT_EQ(o.records[0]->yachse, c.yachse) << c.kind;
        // Position k lies at index k - 1, so index 49 holds the value 50.
        EXPECT_DOUBLE_EQ(o.records[0]->OrdinatenWerte[49], c.stored) << c.kind;
    }
}

TEST(CalvoroEp, WithoutACountWholeSubfilesAreReadToTheEnd)
{
    // A tail of 8150 bytes (more than 8144, less than a subfile) is not read.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float count : {0.0f, -2.0f, nan}) {
        const test::Decoded o = test::decodeWith(decodeCalvoroEpFile, calvoroEp(count, 1, 3, 8150), "run.ep1");
        EXPECT_FALSE(o.threw) << count << o.error;
        EXPECT_EQ(o.records.size(), 3u) << count;
    }
    // The count promises one subfile, which needs 36 + 8168 = 8204 bytes. With only 5000 present
    // the read must fail, whereas the incomplete tail above, without a usable count, is passed
    // over.
    const test::Decoded cut = test::decodeWith(decodeCalvoroEpFile, calvoroEp(1, 1, 1).size(5000), "run.ep1");
    EXPECT_TRUE(cut.threw);
    test::expectCutCopiesEndCleanly(decodeCalvoroEpFile, calvoroEp(2, 3, 2).bytes, "run.ep1", 97);
}

// ---------------------------------------------------------------------------------------------
// Arcoptix

// Rows every 2 cm-1 from first to last (in 0.01 cm-1), col1 = 1, col2 = ratio(row).
template <class Ratio>
BinaryImage arcoptix(std::uint8_t mode, int first, int last, Ratio ratio)
{
    BinaryImage f;
    const std::size_t table = 64;
    int rows = 0;
    for (int w = first; w <= last; w += 200, ++rows) {
        const std::size_t p = table + 24 * static_cast<std::size_t>(rows);
        // Both columns carry the factor 2, so the tests can tell the ratio col2 / col1 from col2
        // alone. A ratio of 50 gives 100 in col2, whose log10 is 2, while log10(50) would be about
        // 1.7.
        f.f64(p, w).f64(p + 8, 2.0).f64(p + 16, 2.0 * ratio(rows));
    }
    // The row count is known only after the loop, so the header fields are written last: table
    // offset at 2, rows at 12, mode at 26.
    f.i32(2, static_cast<std::int32_t>(table)).i32(12, rows).u8(26, mode);
    return f;
}

TEST(Arcoptix, FourThousandToElevenThousandWavenumbersRunningDown)
{
    // Row 10 holds 400000; the values of rows 15 .. are the ratio row / 10.
    const BinaryImage file = arcoptix(1, 398000, 1114000, [](int row) { return row == 20 ? -1.0 : row / 10.0; });
    const test::Decoded o = test::decodeWith(decodeArcoptixFile, file, "/d/scan.arcspectro");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 1u);
    const Spek_Type& s = *o.records[0];
    EXPECT_EQ(s.Typ, 88);
    EXPECT_EQ(s.Text4, "arcoptix");
    EXPECT_EQ(s.Text1, "scan");
    EXPECT_EQ(s.xachse, 2);
    EXPECT_EQ(s.yachse, 2);
    EXPECT_EQ(s.Methode, 1);
    // The count spans the rows from 400000 to 1112000, that is 3561, but the values are taken five
    // rows further on. They therefore run from row 15 at 4010 cm-1 to row 3575 at 11130 cm-1.
    const int count = (1112000 - 400000) / 200 + 1;
    ASSERT_EQ(s.AnzahlWerte, count);
    EXPECT_DOUBLE_EQ(s.StartX, 4010.0 + (count - 1) * 2.0);
    EXPECT_DOUBLE_EQ(s.dX, -2.0);
    // The value at 4000 + 10 cm-1 comes from row 15 (ratio 1.5); a ratio of 10 is 1; row 20's
    // negative ratio is 4.
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte.back(), std::log10(1.5));
    // The output runs downward, so row 15 + i sits i places before the last value. Row 100, with
    // ratio 10, is 85 places before it, and row 20 is 5.
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[static_cast<std::size_t>(count - 1 - 85)], 1.0);
    EXPECT_EQ(s.OrdinatenWerte[static_cast<std::size_t>(count - 1 - 5)], 4.0);
}

TEST(Arcoptix, OtherModesAreIntensityAndShortTablesGiveNothing)
{
    const test::Decoded o = test::decodeWith(decodeArcoptixFile, arcoptix(0, 398000, 1114000, [](int) { return 50.0; }), "s.arcspectro");
    ASSERT_EQ(o.records.size(), 1u);
    EXPECT_EQ(o.records[0]->yachse, 5);
    EXPECT_DOUBLE_EQ(o.records[0]->OrdinatenWerte[0], 2.0) << "log10 of col2 = 100";
    // No row reaching 11120 cm-1, or one too few rows behind it.
    for (const int last : {1110000, 1112800}) {
        const test::Decoded none = test::decodeWith(decodeArcoptixFile, arcoptix(1, 398000, last, [](int) { return 1.0; }), "s.arcspectro");
        EXPECT_FALSE(none.threw) << last;
        EXPECT_TRUE(none.records.empty()) << last;
    }
}

TEST(Arcoptix, TableOffsetsAndRowCountsBeyondTheFile)
{
    const BinaryImage file = arcoptix(1, 398000, 1114000, [](int) { return 1.0; });
    // The file really holds 3581 rows. The largest count times 24 bytes does not fit in 32 bits,
    // so a wrapped product must not pass for a small table; -1 and 100000 must fail as well.
    for (const std::int64_t rows : {std::int64_t{0x7FFFFFFF}, std::int64_t{-1}, std::int64_t{100000}})
        EXPECT_TRUE(test::decodeWith(decodeArcoptixFile, test::patched(file.bytes, 12, 4, rows), "s.arcspectro").threw) << rows;
    EXPECT_TRUE(test::decodeWith(decodeArcoptixFile, test::patched(file.bytes, 12, 4, 0), "s.arcspectro").records.empty());
    for (const std::int64_t at : {std::int64_t{-1}, std::int64_t{0x7FFFFFFF}})
        EXPECT_TRUE(test::decodeWith(decodeArcoptixFile, test::patched(file.bytes, 2, 4, at), "s.arcspectro").threw) << at;
    test::expectCutCopiesEndCleanly(decodeArcoptixFile, file.bytes, "s.arcspectro", 101);
}

// ---------------------------------------------------------------------------------------------
// Edinburgh Instruments

std::size_t zText(BinaryImage& f, std::size_t p, std::string_view text)
{
    f.text(p, text).u8(p + text.size(), 0);
    // Returns the position just behind the closing zero, so that calls can be chained.
    return p + text.size() + 1;
}

BinaryImage edinburgh(std::string_view title, float first, float last, const std::vector<float>& values)
{
    BinaryImage f;
    f.f32(33, first).f32(37, last);
    std::size_t p = zText(f, 164, title);
    // The count lies four bytes behind the title's closing zero, so its place moves with the title
    // length.
    f.u16(p + 4, static_cast<std::uint16_t>(values.size()));
    p += 6;
    // Skipped runs and texts, each text a different length.
    const std::pair<std::size_t, std::string_view> chain[] = {{48, "a"},  {11, "bb"},    {14, "ccc"}, {0, "dddd"},
                                                              {21, "e"},  {1, "ffffff"}, {16, "g"}};
    // Each pass leaves a gap of skip bytes and then writes a text. With all lengths different, a
    // reader that miscounts one gap or text lands in the wrong place for everything behind it.
    for (const auto& [skip, text] : chain)
        p = zText(f, p + skip, text);
    f.f32(p, 350.0f);
    p += 4;
    p = zText(f, p + 10, "hh");
    // An empty text still takes its zero byte, and one more byte follows before the values.
    p = zText(f, p, "");
    p += 1;
    f.f32s(p, values);
    return f.size(p + 4 * values.size());
}

TEST(Edinburgh, FluorescenceEmissionWithItsExcitation)
{
    const test::Decoded o = test::decodeWith(decodeEdinburghFsFile, edinburgh("Em scan", 500, 400, {1, 2, 3, 4, 5}), "/d/em.fs");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 1u);
    const Spek_Type& s = *o.records[0];
    EXPECT_EQ(s.Typ, 83);
    EXPECT_EQ(s.Text4, "edinburgh_instruments");
    EXPECT_EQ(s.Text1, "Em scan");
    EXPECT_EQ(s.Wellenlaenge, 350.0);
    EXPECT_EQ(s.xachse, 1);
    EXPECT_EQ(s.yachse, 5);
    EXPECT_EQ(s.Methode, 4);
    // The falling run is turned upward.
    EXPECT_EQ(s.StartX, 400.0);
    // Five values from 500 to 400 have four steps, so the step is 100 / 4 = 25, positive once the
    // run is turned.
    EXPECT_EQ(s.dX, 25.0);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{5, 4, 3, 2, 1}));
}

TEST(Edinburgh, LegendsFewValuesAndDamage)
{
    const test::Decoded untitled = test::decodeWith(decodeEdinburghFsFile, edinburgh("", 400, 500, {1, 2, 3, 4}), "/d/em.fs");
    ASSERT_EQ(untitled.records.size(), 1u);
    EXPECT_EQ(untitled.records[0]->Text1, "");
    // The options are shared by all tests, so the flag is reset right after the decode, before any
    // check can leave the test.
    options().File_FilenameAsLegendtext = true;
    const test::Decoded named = test::decodeWith(decodeEdinburghFsFile, edinburgh("Em", 400, 500, {1, 2, 3, 4}), "/d/em.fs");
    options().File_FilenameAsLegendtext = false;
    // The title "Em" and the file name "em" differ in case, which shows where the legend came
    // from; at() turns a missing record into a test failure.
    EXPECT_EQ(named.records.at(0)->Text1, "em");

    const BinaryImage three = edinburgh("Em", 400, 500, {1, 2, 3});
    // Three values are too few and give no record without counting as damage here; the same layout
    // with four is accepted above.
    EXPECT_TRUE(test::decodeWith(decodeEdinburghFsFile, three, "em.fs").records.empty());
    // The title starts at 164, "Em" and its zero take 3 bytes, and the count follows 4 bytes
    // later, at 171.
    const std::size_t countAt = 164 + 3 + 4;
    // 65535 floats would need 262140 bytes, far more than the file has, so this must be a read
    // error and not an empty result.
    EXPECT_TRUE(test::decodeWith(decodeEdinburghFsFile, test::patched(three.bytes, countAt, 2, 0xFFFF), "em.fs").threw);
    test::expectCutCopiesEndCleanly(decodeEdinburghFsFile, edinburgh("Em", 400, 500, {1, 2, 3, 4}).bytes, "em.fs");
}

} // namespace
