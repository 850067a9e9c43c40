// JASCO .jws files of both kinds, built from their layout tables, and damaged ones.

#include "formats/JascoJws.h"

#include "InstrumentFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ardeno;
using test::Bytes;

namespace {

// A compound document with 512-byte sectors: the parameter block on the 64-byte step `step`
// from 2048, the values (after `zeros` empty steps) on the steps after it, zero padding behind.
struct Compound {
    // The cases below fill these fields by position, as in Compound{9, 2, 1, 4, 800, 797, -1}, so
    // adding or moving a field changes their meaning. A sector has 1 << shift bytes, 512 for 9.
    std::uint16_t shift = 9;
    int step = 2;
    // Written as the fourth integer of the block. The cases expect blocks with 1, 2 and 3 to be
    // found and one with 7 not to be.
    std::int32_t fourth = 1;
    // The count the block claims. It is independent of values.size(), so cases can make the two
    // disagree.
    std::int32_t n = 4;
    double first = 400, last = 403, dX = 1;
    // In the cases below yType 3 comes out as yachse 2, 14 as 5 and 8 as 12; xType 0 comes out as
    // xachse 1, 2 as 2 and 14 as 5.
    std::int32_t yType = 3, xType = 0;
    int zeros = 1;
    std::vector<float> values = {1, 2, 3, 4};
    std::size_t padding = 64;

    Bytes bytes() const
    {
        // The block is placed relative to four sectors: 4 << 9 = 2048 and 4 << 12 = 16384. Shifts
        // outside 9 to 12 are there to be refused, so they use 2048 rather than an image of an
        // absurd size; 20 would ask for 4 MB.
        const std::size_t base = shift >= 9 && shift <= 12 ? 4u << shift : 2048;
        test::Image im(base);
        im.b[0] = 0xD0;
        im.b[1] = 0xCF;
        im.b[2] = 0x11;
        im.b[3] = 0xE0;
        im.write(30, [&](ByteWriter& w) { w.u16le(shift); });
        const std::size_t block = base + 64 * static_cast<std::size_t>(step);
        // Six integers, three doubles and four more 32-bit fields make exactly 64 bytes, one step.
        // The start, end and step values lie at 24, 32 and 40, yType at 52 and xType at 60.
        im.write(block, [&](ByteWriter& w) {
            for (const std::int32_t v : {3, 1, 0, fourth, 1, n})
                w.i32le(v);
            w.f64le(first);
            w.f64le(last);
            w.f64le(dX);
            w.u32le(0);
            w.i32le(yType);
            w.u32le(0);
            w.i32le(xType);
        });
        // With the defaults the block is at 2176 and the values start at 2176 + 128 + 64 = 2368.
        const std::size_t data = block + 128 + 64 * static_cast<std::size_t>(zeros);
        im.write(data, [&](ByteWriter& w) {
            for (const float v : values)
                w.f32le(v);
            w.fill(padding);
        });
        return im.b;
    }
};

// The legacy "R1" layout.
Bytes legacyR1(std::uint16_t n, std::vector<float> values)
{
    test::Image im(640);
    im.text(0, "L~S ");
    im.text(32, "R1");
    im.text(152, "2.0 nm");
    im.text(160, "High");
    im.text(200, "100 ");
    // The length 9 is needed: built from the bare literal, the string would end at the zero byte
    // after "sample".
    im.text(320, std::string("sample\0r1", 9)); // zero bytes are left out
    im.text(376, "water");
    // 500 is a step of 0.5 in the record, so it counts in thousandths.
    im.write(192, [](ByteWriter& w) { w.i32le(500); });
    im.write(212, [&](ByteWriter& w) {
        w.u16le(n);
        w.u16le(3);
    });
    // The upper end comes first, then the lower one, at which the record starts: four points from
    // 400 in steps of 0.5 reach 401.5.
    im.write(252, [](ByteWriter& w) {
        w.f64le(401.5);
        w.f64le(400);
    });
    im.write(640, [&](ByteWriter& w) {
        for (const float v : values)
            w.f32le(v);
    });
    return im.b;
}

// The other legacy layout: values after empty Singles from 1720.
Bytes legacyOther(std::int32_t n, float xType, std::vector<float> values)
{
    test::Image im(1720);
    im.text(0, "L~S ");
    im.text(32, "XX");
    im.text(852, "1.0");
    im.text(916, "fast");
    // The step is stored as a positive 2 although the range runs down from 4000 to 3994; the
    // record is expected to get -2, which gives the four points.
    im.write(132, [&](ByteWriter& w) {
        w.i32le(n);
        w.f64le(4000);
        w.f64le(3994);
        w.f64le(2);
        w.u32le(0);
        w.i32le(3);
    });
    im.write(840, [&](ByteWriter& w) { w.f32le(xType); });
    // The 16 bytes skipped are four zero Singles the reader has to pass over. With an empty value
    // list the image is still extended to 1736 bytes, so it ends in zeros without a value.
    im.write(1720 + 16, [&](ByteWriter& w) {
        for (const float v : values)
            w.f32le(v);
    });
    return im.b;
}

test::ReaderRun readJws(const Bytes& bytes)
{
    // The bytes come from memory. The made-up path shows up in the results, as the legend "run"
    // and in the message for unrecognized files.
    return test::runReader([&](SpekList& list) { LoadJascoJws(list, bytes, "/data/run.jws"); });
}

struct JwsCase {
    const char* name;
    Bytes file;
    double startX, dX;
    int xachse, yachse, methode;
    std::vector<double> values; // stored
};

class JwsFiles : public ::testing::TestWithParam<JwsCase> {};

const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Expected results of the reader's rules. Wavelengths running down, 800 to 797, are turned to
// start at 797 with the values reversed; wavenumbers running up are turned to start at 406. Zero
// percent is stored as 10, not infinity. A single 0 stays, but the pair in 1, 0, 2, 0, 0, 3, 4
// goes entirely, giving 1, 0, 2, 3, 4. With a NaN the value before it goes too: 1, 2, NaN, 3, 4, 5
// gives 1, 3, 4, 5.
const JwsCase jwsCases[] = {
    {"CompoundNanometresRunningDownAreTurned", Compound{9, 2, 1, 4, 800, 797, -1}.bytes(), 797, 1, 1, 2, 0, {4, 3, 2, 1}},
    {"CompoundFourthValueTwoAndWavenumbersUp", Compound{9, 0, 2, 4, 400, 406, 2, 3, 2}.bytes(), 406, -2, 2, 2, 2,
     {4, 3, 2, 1}},
    {"CompoundRamanShiftWithFourthValueThree", Compound{10, 5, 3, 4, 200, 194, -2, 14, 14, 3}.bytes(), 200, -2, 5, 5, 3,
     {1, 2, 3, 4}},
    {"CompoundPercentTransmittance",
     Compound{12, 1, 1, 4, 400, 403, 1, 8, 0, 0, {50, 0, 100, 25}}.bytes(), 400, 1, 1, 12, 0,
     {-std::log10(0.5), 10, 0, -std::log10(0.25)}},
    {"CompoundTwoZerosStopKeepingUntilARegularValue",
     Compound{9, 2, 1, 7, 400, 406, 1, 3, 0, 1, {1, 0, 2, 0, 0, 3, 4}}.bytes(), 400, 1, 1, 2, 0, {1, 0, 2, 3, 4}},
    {"CompoundNaNsAreLeftOut",
     Compound{9, 2, 1, 6, 400, 405, 1, 3, 0, 1, {1, 2, notANumber, 3, 4, 5}}.bytes(), 400, 1, 1, 2, 0, {1, 3, 4, 5}},
    {"CompoundValuesEndAtTheCount", Compound{9, 2, 1, 4, 400, 403, 1, 3, 0, 1, {1, 2, 3, 4, 5, 6}}.bytes(), 400, 1, 1,
     2, 0, {1, 2, 3, 4}},
    {"CompoundValuesRunToTheFileEnd",
     Compound{9, 2, 1, 10, 400, 403, 1, 3, 0, 0, {1, 2, 3, 4}, 0}.bytes(), 400, 1, 1, 2, 0, {1, 2, 3, 4}},
    {"LegacyR1", legacyR1(4, {1, 2, 3, 4}), 400, 0.5, 1, 5, 4, {1, 2, 3, 4}},
    {"LegacyOtherInWavenumbers", legacyOther(4, 4.0f, {1, 2, 3, 4}), 4000, -2, 2, 2, 2, {1, 2, 3, 4}},
};

TEST_P(JwsFiles, GiveTheirSpectrum)
{
    test::ScopedPrompts prompts;
    const JwsCase& c = GetParam();
    const test::ReaderRun o = readJws(c.file);
    // Comparing the text instead of the kind makes a failure print what the reader complained
    // about.
    ASSERT_EQ(o.error, "");
    ASSERT_TRUE(o.kept);
    ASSERT_EQ(o.added.size(), 1u);
    const Spek_Type& s = *o.added[0];
    EXPECT_EQ(s.Typ, 41);
    EXPECT_EQ(s.Text4, "jasco_jws");
    test::expectGrid(s, {c.xachse, c.yachse, c.methode, c.startX, c.dX, c.values});
    EXPECT_TRUE(prompts->shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, JwsFiles, ::testing::ValuesIn(jwsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JascoJws, LegacyTextsAndNames)
{
    const test::ReaderRun o = readJws(legacyR1(4, {1, 2, 3, 4}));
    ASSERT_EQ(o.added.size(), 1u);
    const Spek_Type& s = *o.added[0];
    // The zero byte inside "sample\0r1" is dropped and the text behind it is kept.
    EXPECT_EQ(s.Text1, "sampler1");
    EXPECT_EQ(s.Text2, "Bandwidth: 2.0 nm; Sensitivity: High; ");
    EXPECT_EQ(s.Text3, "Speed: 100 nm/min; Accumulations: 3; ");
    EXPECT_EQ(s.Loesungsmittel, "water");
    EXPECT_DOUBLE_EQ(s.Bandbreite, 2);

    const test::ReaderRun other = readJws(legacyOther(4, 0.0f, {1, 2, 3, 4}));
    ASSERT_EQ(other.added.size(), 1u);
    // This image has no sample name, so the legend is the file name without folder and extension.
    EXPECT_EQ(other.added[0]->Text1, "run");
    EXPECT_EQ(other.added[0]->Text2, "Bandwidth: 1.0; ");
    EXPECT_EQ(other.added[0]->Text3, "Speed: fast");
    EXPECT_EQ(other.added[0]->xachse, 1);
}

struct JwsDamaged {
    const char* name;
    Bytes file;
    // An empty kind means the reader returned normally without adding a record. Together with
    // message this tells a file refused with a message from one that quietly gives nothing.
    const char* errorKind;
    bool message;
};

class JwsDamagedFiles : public ::testing::TestWithParam<JwsDamaged> {};

Bytes cut(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

// A count above what the file holds is treated differently by layout: the legacy one raises a read
// error, 60000 values needing 240000 bytes where 16 are there, while the compound case above with
// a count of 10 keeps its four values. Negative counts give nothing in either. The block cut short
// ends 40 bytes into its 64, just before the step.
const JwsDamaged jwsDamaged[] = {
    {"OtherMagic", test::textFile({"hello JASCO"}), "", true},
    {"ShorterThanItsMagic", Bytes{0xD0, 0xCF}, "", true},
    {"SectorShiftOutOfRange", Compound{20}.bytes(), "read", false},
    {"SectorShiftZero", Compound{0}.bytes(), "read", false},
    {"NoParameterBlock", Compound{9, 2, 7}.bytes(), "", false},
    {"ParameterBlockCutShort", cut(Compound{}.bytes(), 2048 + 128 + 40), "read", false},
    {"NegativeCount", Compound{9, 2, 1, -4}.bytes(), "", false},
    {"NoValueAfterTheBlock", Compound{9, 2, 1, 4, 400, 403, 1, 3, 0, 1, {0, 0, 0, 0}}.bytes(), "", false},
    {"LegacyR1CountBeyondTheFile", legacyR1(60000, {1, 2, 3, 4}), "read", false},
    {"LegacyR1CutInItsHeader", cut(legacyR1(4, {1, 2, 3, 4}), 300), "read", false},
    {"LegacyOtherNegativeCount", legacyOther(-5, 0.0f, {1, 2, 3, 4}), "", false},
    {"LegacyOtherHugeCount", legacyOther(0x7fffffff, 0.0f, {1, 2, 3, 4}), "read", false},
    {"LegacyOtherWithoutValues", legacyOther(4, 0.0f, {}), "read", false},
};

TEST_P(JwsDamagedFiles, GiveTheirErrorAndAppendNothing)
{
    test::ScopedPrompts prompts;
    const JwsDamaged& c = GetParam();
    const test::ReaderRun o = readJws(c.file);
    EXPECT_EQ(o.errorKind, c.errorKind) << o.error;
    // Also checked after an error: the record loaded earlier must still be first, and nothing may
    // follow it.
    EXPECT_TRUE(o.kept);
    EXPECT_TRUE(o.added.empty());
    if (c.message) {
        // Must be an ASSERT, since the next line reads shown[0].
        ASSERT_EQ(prompts->shown.size(), 1u);
        EXPECT_EQ(prompts->shown[0], "/data/run.jws\n\nis no recognized JASCO file!!");
    } else {
        EXPECT_TRUE(prompts->shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, JwsDamagedFiles, ::testing::ValuesIn(jwsDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
