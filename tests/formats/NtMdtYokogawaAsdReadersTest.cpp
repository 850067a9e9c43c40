// NT-MDT, Yokogawa and ASD files built field by field from their layouts.

#include "formats/NtMdtYokogawaAsdReaders.h"

#include "formats/BinaryReaderChecks.h"
#include "support/BinaryImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace ardeno;
using test::BinaryImage;

namespace {

// ---------------------------------------------------------------------------------------------
// NT-MDT

struct Frame {
    std::string name; // as stored, with the character the reader drops
    std::vector<std::pair<float, float>> pairs;
};

// The length byte at 15 is followed by 15 characters, so the fields addressed from here start at
// offset 31.
constexpr std::size_t NtMdtHeaderEnd = 16 + 15; // behind "NT-MDT Spectrum" at 15

BinaryImage ntMdt(const std::vector<Frame>& frames, int frameWord = -1)
{
    BinaryImage f;
    // The file stores the number of frames behind the first, so three frames are written as 2. A
    // frameWord of 0 or more replaces this value, and -1 derives it from the list.
    f.i16(12, static_cast<std::int16_t>(frameWord < 0 ? frames.size() - 1 : frameWord));
    f.counted(15, "NT-MDT Spectrum");
    const std::size_t p = NtMdtHeaderEnd;
    // The first data block must start at 255 or later, because its pair count is stored 255 bytes
    // before it.
    std::size_t data = 600;
    f.i32(p + 91, static_cast<std::int32_t>(data)).text(p + 99, frames[0].name);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        if (k > 0) {
            // 80 bytes behind the pairs and a few more, then the frame header.
            const std::size_t mark = data + 80 + 7;
            // The 7 extra bytes put the mark at no fixed distance, so a reader has to search for
            // it. The 400 bytes behind it leave room for the name at mark + 12 and for the pair
            // count at data - 255, which is mark + 145.
            data = mark + 400;
            f.i32(mark, 311).i32(mark + 4, static_cast<std::int32_t>(data)).text(mark + 12, frames[k].name);
        }
        f.i32(data - 255, static_cast<std::int32_t>(frames[k].pairs.size()));
        for (const auto& [x, y] : frames[k].pairs) {
            f.f32(data, x).f32(data + 4, y);
            data += 8;
        }
    }
    // The space behind the last pairs is longer than the 80 bytes that follow each block of pairs.
    return f.size(data + 100);
}

// The first frame has rising x and must be reversed, the second already falls and must stay as it
// is, and the third has only two pairs and no name. The different lengths reveal a count carried
// over from another frame.
const std::vector<Frame> ThreeFrames = {
    {"Map 1 ", {{100, 1}, {200, 2}, {300, 3}}},
    {"Line", {{500, 5}, {400, 4}, {300, 3}, {200, 2}}},
    {"", {{1000, 7}, {1010, 8}}},
};

TEST(NtMdt, OneRecordPerFrameWithItsOwnNameAndCount)
{
    const test::Decoded o = test::decodeWith(decodeNtMdtFile, ntMdt(ThreeFrames), "/d/map.mdt");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 3u);
    const Spek_Type& a = *o.records[0];
    EXPECT_EQ(a.Typ, 61);
    EXPECT_EQ(a.Text4, "NT-DTM SI");
    EXPECT_EQ(a.Text1, "Map 1") << "the trailing blank is the character dropped";
    EXPECT_EQ(a.xachse, 5);
    EXPECT_EQ(a.yachse, 9);
    EXPECT_EQ(a.Methode, 3);
    // Raman shift runs downward.
    EXPECT_EQ(a.StartX, 300.0);
    EXPECT_EQ(a.dX, -100.0);
    EXPECT_EQ(a.OrdinatenWerte, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(o.records[1]->Text1, "Lin") << "a name without a trailing blank loses a letter";
    EXPECT_EQ(o.records[1]->OrdinatenWerte, (std::vector<double>{5, 4, 3, 2}));
    EXPECT_EQ(o.records[2]->Text1, "") << "an empty name stays empty";
    EXPECT_EQ(o.records[2]->AnzahlWerte, 2);
}

TEST(NtMdt, AShortFirstNameGivesTheFileName)
{
    std::vector<Frame> frames = {ThreeFrames[0]};
    // Dropping the last character leaves "ab", which is too short for a title. The three letters
    // of "Lin" above were enough, and an empty name in a later frame is not replaced by the file
    // name.
    frames[0].name = "ab ";
    const test::Decoded o = test::decodeWith(decodeNtMdtFile, ntMdt(frames), "/d/map.mdt");
    ASSERT_EQ(o.records.size(), 1u);
    EXPECT_EQ(o.records[0]->Text1, "map");
}

TEST(NtMdt, DamagedFilesEndCleanly)
{
    const test::Decoded other = test::decodeWith(decodeNtMdtFile, BinaryImage().counted(15, "MDT file").size(300), "/d/x.mdt");
    // An unrecognized file is reported through a message that starts with the path as given.
    EXPECT_EQ(other.shown, std::vector<std::string>{"/d/x.mdt\n\nis no recognized NT-MDT file!!"});

    const BinaryImage file = ntMdt(ThreeFrames);
    // More frames than stored: the search for the next header runs to the end.
    const test::Decoded more = test::decodeWith(decodeNtMdtFile, test::patched(file.bytes, 12, 2, 5), "x.mdt");
    // The word 5 asks for six frames. The three present are kept in the list although the search
    // for the fourth ends in an exception.
    EXPECT_TRUE(more.threw);
    EXPECT_EQ(more.records.size(), 3u);
    // A data offset below 255 has no count before it; counts beyond the file.
    EXPECT_TRUE(test::decodeWith(decodeNtMdtFile, test::patched(file.bytes, NtMdtHeaderEnd + 91, 4, 200), "x.mdt").threw);
    for (const std::int64_t n : {std::int64_t{-1}, std::int64_t{0x7FFFFFFF}})
        EXPECT_TRUE(test::decodeWith(decodeNtMdtFile, test::patched(file.bytes, 600 - 255, 4, n), "x.mdt").threw) << n;
    // A frame whose data offset points back before its header would be found again and again.
    const std::size_t secondMark = 600 + 3 * 8 + 87;
    const std::vector<std::uint8_t> loop = test::patched(test::patched(file.bytes, secondMark + 4, 4, 600), 12, 2, 30000);
    EXPECT_TRUE(test::decodeWith(decodeNtMdtFile, loop, "x.mdt").threw);
    test::expectCutCopiesEndCleanly(decodeNtMdtFile, file.bytes, "x.mdt", 3);
}

// ---------------------------------------------------------------------------------------------
// Yokogawa

BinaryImage yokogawa(const std::vector<float>& values, std::size_t count)
{
    BinaryImage f;
    f.u16be(594, static_cast<std::uint16_t>(count));
    // The float is written through its bit pattern because the bytes must be big-endian. A numeric
    // conversion would lose the fraction and could not carry a NaN.
    for (std::size_t i = 0; i < values.size(); ++i)
        f.i32be(608 + 4 * i, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(values[i])));
    return f.size(608 + 4 * values.size());
}

TEST(Yokogawa, BigEndianValuesOnTheFixedAxis)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values(1000, 0.25f);
    // A NaN takes the value before it, and the two placements cover both situations: one has no
    // predecessor and one follows 0.5.
    values[0] = nan; // nothing before it: 0
    values[1] = 0.5f;
    values[2] = nan; // repeats 0.5
    const test::Decoded o = test::decodeWith(decodeYokogawaFile, yokogawa(values, 1000), "/d/oil.sp2");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 1u);
    const Spek_Type& s = *o.records[0];
    EXPECT_EQ(s.Typ, 72);
    EXPECT_EQ(s.Text4, "Yokogawa FT-NIR");
    EXPECT_EQ(s.Text1, "oil");
    EXPECT_EQ(s.xachse, 2);
    EXPECT_EQ(s.yachse, 2);
    EXPECT_EQ(s.Methode, 1);
    EXPECT_EQ(s.AnzahlWerte, 1000);
    EXPECT_EQ(s.StartX, 11138.866);
    // Start and end of the axis are fixed, so the step follows from the count alone: 1000 points
    // have 999 intervals of about -7.166.
    EXPECT_DOUBLE_EQ(s.dX, (3980.37 - 11138.866) / 999);
    EXPECT_EQ(s.OrdinatenWerte[0], 0.0);
    EXPECT_EQ(s.OrdinatenWerte[1], 0.5);
    EXPECT_EQ(s.OrdinatenWerte[2], 0.5);
    EXPECT_EQ(s.OrdinatenWerte[999], 0.25);
}

TEST(Yokogawa, CountsTheFileCannotHoldGiveNothing)
{
    const std::vector<float> four = {1, 2, 3, 4};
    // Four values are present. A count of 5 needs 20 bytes where there are 16, and 3 gives nothing
    // although the data would cover it. These counts are dropped without exception or message,
    // unlike the short file below, which ends before the count at 594.
    for (const std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{5}, std::size_t{0xFFFF}}) {
        const test::Decoded o = test::decodeWith(decodeYokogawaFile, yokogawa(four, count), "x.sp2");
        EXPECT_FALSE(o.threw) << count;
        EXPECT_TRUE(o.records.empty()) << count;
        EXPECT_TRUE(o.shown.empty());
    }
    EXPECT_TRUE(test::decodeWith(decodeYokogawaFile, BinaryImage().size(500), "x.sp2").threw) << "no count field";
}

// ---------------------------------------------------------------------------------------------
// ASD

BinaryImage asdSingles(const std::vector<float>& values, float start = 350, float step = 1)
{
    BinaryImage f;
    // The axis comes from the header, start at 191 and step at 195, and the Int16 count at 204
    // tells how many singles follow from 484.
    f.text(0, "ASD").f32(191, start).f32(195, step).u16(204, static_cast<std::uint16_t>(values.size()));
    f.f32s(484, values);
    return f.size(484 + 4 * values.size());
}

BinaryImage asdDoubles(const std::vector<double>& sample, const std::vector<double>& reference, float s1, float s2)
{
    BinaryImage f;
    // The reference follows the sample after a gap of 20 bytes, so its offset depends on n. The
    // function takes n from the sample alone, and both vectors must have that length.
    const std::size_t n = sample.size();
    f.text(0, "as8").f32(191, 350).f32(195, 1).u16(204, static_cast<std::uint16_t>(n));
    f.f32(444, s1).f32(448, s2);
    for (std::size_t i = 0; i < n; ++i)
        f.f64(484 + 8 * i, sample[i]).f64(484 + 8 * n + 20 + 8 * i, reference[i]);
    return f.size(484 + 16 * n + 20);
}

TEST(Asd, SinglePrecisionReflectance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const test::Decoded o = test::decodeWith(decodeAsdFile, asdSingles({0.5f, nan, 0.25f, 0.1f}), "/d/leaf.asd");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 1u);
    const Spek_Type& s = *o.records[0];
    EXPECT_EQ(s.Typ, 74);
    EXPECT_EQ(s.Text4, "asd_terraspec");
    EXPECT_EQ(s.xachse, 1);
    EXPECT_EQ(s.yachse, 6);
    EXPECT_EQ(s.Methode, 1);
    EXPECT_EQ(s.StartX, 350.0);
    EXPECT_EQ(s.dX, 1.0);
    // Reflectance is stored as its negative decimal logarithm, so 0.5 becomes about 0.301.
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[0], -std::log10(0.5));
    EXPECT_EQ(s.OrdinatenWerte[1], 10.0) << "not a number: 0, stored as 10";
}

// Three detector segments at 0.2, 0.4 and 0.8 of the reference, split at 360 and 370 nm.
std::vector<double> segments(std::size_t n, double low, double mid, double high)
{
    std::vector<double> v(n);
    // With a start of 350 and a step of 1, the split at 360 nm is index 10 and the one at 370 nm
    // is index 20. Each split point still belongs to the segment on its left.
    for (std::size_t i = 0; i < n; ++i)
        v[i] = i <= 10 ? low : i <= 20 ? mid : high;
    return v;
}

TEST(Asd, TheOuterSegmentsAreScaledToMeetTheMiddleOne)
{
    const std::size_t n = 30;
    std::vector<double> reference(n, 100.0);
    // The zero is inside the last segment and must affect its own point only, not the scale found
    // for that segment.
    reference[25] = 0; // no reference: 0, stored as 10
    const test::Decoded o =
        test::decodeWith(decodeAsdFile, asdDoubles(segments(n, 20, 40, 80), reference, 360, 370), "/d/soil.asd");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 1u);
    const std::vector<double>& v = o.records[0]->OrdinatenWerte;
    ASSERT_EQ(v.size(), n);
    // The low part is doubled from 0.2 to 0.4 and the high part halved from 0.8 to 0.4, so the
    // whole curve becomes flat at the middle level.
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(v[i], i == 25 ? 10.0 : -std::log10(0.4), 1e-12) << i;
}

TEST(Asd, SplicesOutsideTheAxisOrWithEqualMeansScaleNothing)
{
    const std::size_t n = 30;
    const std::vector<double> reference(n, 100.0);
    struct Case {
        float s1, s2;
        std::vector<double> expected; // fractions
    };
    // The axis runs from 350 to 379. Each split is judged on its own: with 360 and 400 the low
    // part is still raised to 0.4 while the high part keeps 0.8, and with 330 and 370 it is the
    // other way round.
    const std::vector<Case> cases = {
        {300, 500, segments(n, 0.2, 0.4, 0.8)}, // both outside
        {360, 400, segments(n, 0.4, 0.4, 0.8)}, // the second one past the end
        {330, 370, segments(n, 0.2, 0.4, 0.4)}, // the first one before the start
    };
    for (const Case& c : cases) {
        const test::Decoded o =
            test::decodeWith(decodeAsdFile, asdDoubles(segments(n, 20, 40, 80), reference, c.s1, c.s2), "soil.asd");
        ASSERT_EQ(o.records.size(), 1u) << c.s1 << " " << c.s2;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(o.records[0]->OrdinatenWerte[i], -std::log10(c.expected[i]), 1e-12) << c.s1 << " " << i;
    }
    // Sample and reference give 0.5 everywhere, so both splits are valid but there is no step to
    // remove and the values must pass through unchanged.
    const test::Decoded flat =
        test::decodeWith(decodeAsdFile, asdDoubles(std::vector<double>(n, 50), reference, 360, 370), "soil.asd");
    for (const double v : flat.records.at(0)->OrdinatenWerte)
        EXPECT_NEAR(v, -std::log10(0.5), 1e-12);
}

TEST(Asd, OtherFilesMissingValuesAndAxesWithoutAStep)
{
    // The three files have a wrong signature, four singles cut at 490 where 500 bytes are needed,
    // and a step of 0. All of them give an empty list without any message, so such files pass
    // unnoticed by the user.
    for (const test::Decoded& o : {test::decodeWith(decodeAsdFile, BinaryImage().text(0, "A5D").size(600), "x.asd"),
                                   test::decodeWith(decodeAsdFile, asdSingles({0.1f, 0.2f, 0.3f, 0.4f}).size(490), "x.asd"),
                                   test::decodeWith(decodeAsdFile, asdSingles({0.1f, 0.2f, 0.3f, 0.4f}, 350, 0), "x.asd")}) {
        EXPECT_FALSE(o.threw) << o.error;
        EXPECT_TRUE(o.records.empty());
        EXPECT_TRUE(o.shown.empty());
    }
    EXPECT_TRUE(test::decodeWith(decodeAsdFile, BinaryImage().text(0, "as").size(2), "x.sco").threw) << "no header";
    const BinaryImage file = asdDoubles(segments(30, 20, 40, 80), std::vector<double>(30, 100), 360, 370);
    // Only the absence of an exception is required here. Whether a patched count still yields a
    // record is left open, because some counts may fit the data.
    for (const std::int64_t n : test::hostileCounts(2))
        EXPECT_FALSE(test::decodeWith(decodeAsdFile, test::patched(file.bytes, 204, 2, n), "x.asd").threw) << n;
    test::expectCutCopiesEndCleanly(decodeAsdFile, file.bytes, "x.asd", 5);
}

} // namespace
