// OPUS files built block by block: units, result types, traces and damaged directories.

#include "formats/OpenPipeline.h"
#include "formats/OpusReader.h"

#include "core/Errors.h"
#include "core/FileIO.h"

#include "support/BinaryImage.h"
#include "support/DamagedInput.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <variant>

using namespace ardeno;
using test::BinaryImage;

namespace {

// A parameter: three-letter key, a type word, a length word, the value 8 bytes after the key.
struct Param {
    std::string key;
    std::variant<std::int32_t, double, std::string> value;
};

std::vector<std::uint8_t> parameterBlock(const std::vector<Param>& params)
{
    BinaryImage f;
    std::size_t at = 0;
    for (const Param& p : params) {
        f.text(at, p.key);
        std::size_t bytes = 8;
        if (const auto* i = std::get_if<std::int32_t>(&p.value))
            f.u16(at + 4, 0).i32(at + 8, *i);
        else if (const auto* d = std::get_if<double>(&p.value))
            f.u16(at + 4, 1).f64(at + 8, *d);
        else {
            const std::string& t = std::get<std::string>(p.value);
            bytes = (t.size() / 4 + 1) * 4;
            f.u16(at + 4, 2).text(at + 8, t).size(at + 8 + bytes);
        }
        f.u16(at + 6, static_cast<std::uint16_t>(bytes / 4));
        at += 8 + bytes;
    }
    f.text(at, "END").size(at + 8);
    return f.bytes;
}

std::vector<std::uint8_t> singles(const std::vector<float>& v)
{
    BinaryImage f;
    f.f32s(0, v);
    return f.bytes;
}

struct Block {
    int type;
    std::vector<std::uint8_t> content;
};

// The identifier, the directory's own entry at 24 and one entry per block; blocks from 1024.
// extra: raw entries written after the directory's stated end.
BinaryImage opusFile(const std::vector<Block>& blocks, const std::vector<Block>& extra = {})
{
    BinaryImage f;
    f.u32(0, 0xFEFE0A0A);
    const auto entries = blocks.size() + 1;
    f.u16(24, 0x3400).i32(28, static_cast<std::int32_t>(3 * entries)).i32(32, 24);
    std::size_t at = 1024, entry = 36;
    for (const auto* list : {&blocks, &extra})
        for (const Block& b : *list) {
            f.u16(entry, static_cast<std::uint16_t>(b.type))
                .i32(entry + 4, static_cast<std::int32_t>((b.content.size() + 3) / 4))
                .i32(entry + 8, static_cast<std::int32_t>(at));
            f.raw(at, b.content.data(), b.content.size());
            at += (b.content.size() + 3) / 4 * 4;
            entry += 12;
        }
    return f.size(at);
}

// An absorbance spectrum of five points from 1234.5678 to 9876.54321 (values whose last four
// bytes hold no zero byte, so the next key is also found four bytes early).
std::vector<Block> spectrum(std::vector<Param> extra = {}, std::string resultType = "AB", int type = 4111)
{
    std::vector<Param> params = {{"NPT", 5}, {"FXV", 1234.5678}, {"LXV", 9876.54321}, {"CSF", 2.0}, {"DXU", "WN"}};
    params.insert(params.end(), extra.begin(), extra.end());
    return {{160, parameterBlock({{"SNM", "Sample A"}})},
            {48, parameterBlock({{"PLF", resultType}})},
            {type, singles({1, 2, 3, 4, 5})},
            {type + 16, parameterBlock(params)}};
}

SpekList read(const BinaryImage& f)
{
    SpekList list;
    decodeBrukerOpusFile(list, f, "/data/scan.0");
    return list;
}

TEST(OpusReader, ReadsTheResultBlockWithItsParameters)
{
    const SpekList list = read(opusFile(spectrum()));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Text1, "Sample A");
    EXPECT_EQ(s.xachse, 2);
    EXPECT_EQ(s.yachse, 2);
    EXPECT_EQ(s.Methode, 2);
    // Upward wavenumbers are turned round; CSF scales the values.
    EXPECT_DOUBLE_EQ(s.StartX, 9876.54321);
    EXPECT_DOUBLE_EQ(s.dX, -(9876.54321 - 1234.5678) / 4);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{10, 8, 6, 4, 2}));
}

TEST(OpusReader, UnitAndResultTypeTextsSetAxesAndMethod)
{
    struct Case {
        const char* unit;
        const char* result;
        double firstX, lastX;
        int xachse, yachse, methode;
    };
    const Case cases[] = {
        {"WN", "TR", 4000, 400, 2, 1, 2},    {"WN", "ATR", 4000, 400, 2, 2, 2}, // "TR" acts, then "ATR"
        {"WN", "AB", 12000, 4000, 2, 2, 1},  {"MI", "AB", 2, 20, 4, 2, -1},
        {"NM", "AB", 200, 800, 1, 2, 0},     {"NM", "EMI", 300, 700, 1, 5, 4},
        {"KEV", "AB", 1, 20, 6, 2, -1},      {"PNT", "AB", 0, 100, 1, 2, 0},
        {"THZ", "AB", 0.1, 3, 7, 2, 10},     {"XYZ", "RFL", 4000, 400, 2, 6, 2},
        {"WN", "RAM", 3500, 100, 5, 5, 3},   {"WN", "RAM", 3500, 7500, 2, 2, 1}, // far into the NIR
    };
    for (const Case& c : cases) {
        std::vector<Block> blocks = spectrum({}, c.result);
        blocks[3].content = parameterBlock({{"NPT", 5}, {"FXV", c.firstX}, {"LXV", c.lastX}, {"DXU", c.unit}});
        const SpekList list = read(opusFile(blocks));
        ASSERT_EQ(list.size(), 1u) << c.unit << " " << c.result;
        EXPECT_EQ(list[0]->xachse, c.xachse) << c.unit << " " << c.result;
        EXPECT_EQ(list[0]->yachse, c.yachse) << c.unit << " " << c.result;
        EXPECT_EQ(list[0]->Methode, c.methode) << c.unit << " " << c.result;
    }
}

TEST(OpusReader, ScansLegendsAndDerivativesOfOtherBlocks)
{
    // A Raman block, a sample scan and a reference scan, without result blocks.
    std::vector<Block> raman = spectrum({{"QS1", "2"}}, "AB", 10255);
    EXPECT_EQ(read(opusFile(raman))[0]->Text1, "Sample A (2. derivative)");
    EXPECT_EQ(read(opusFile(raman))[0]->xachse, 5);
    EXPECT_EQ(read(opusFile(spectrum({}, "AB", 1031)))[0]->Text1, "sample scan from:Sample A");
    std::vector<Block> reference = spectrum({}, "AB", 1035);
    reference[0].content = parameterBlock({{"SNM", ""}});
    EXPECT_EQ(read(opusFile(reference))[0]->Text1, "reference scan from:scan");
}

TEST(OpusReader, TracesFollowEachOtherAfterTheirGaps)
{
    // Three traces of five values: 32 bytes before the first, 152 between the others.
    BinaryImage traces;
    traces.f32s(32, std::vector<float>{1, 2, 3, 4, 5});
    traces.f32s(32 + 20 + 152, std::vector<float>{6, 7, 8, 9, 10});
    traces.f32s(32 + 2 * (20 + 152), std::vector<float>{11, 12, 13, 14, 15});
    std::vector<Block> blocks = spectrum();
    blocks[2].content = traces.bytes;
    blocks.push_back({7168, singles({0})});
    blocks.push_back({7184, parameterBlock({{"NPT", 3}})});
    const SpekList list = read(opusFile(blocks));
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t t = 0; t < 3; ++t) {
        EXPECT_EQ(list[t]->Text1, "Sample A, trace " + std::to_string(t + 1));
        EXPECT_DOUBLE_EQ(list[t]->OrdinatenWerte.back(), 2.0 * (1 + 5 * static_cast<double>(t)));
    }

    // Trace counts the data cannot hold are refused before any record is made.
    for (std::int32_t count : {0, -1, 10, 0x7FFFFFFF}) {
        blocks.back().content = parameterBlock({{"NPT", count}});
        SpekList none;
        EXPECT_THROW(decodeBrukerOpusFile(none, opusFile(blocks), "/data/scan.0"), ReadError) << count;
        EXPECT_TRUE(none.empty());
    }
}

TEST(OpusReader, MismatchedBlockBorrowsTheDataOfALaterBlockThatFits)
{
    std::vector<Block> blocks = spectrum();
    blocks[2].content = singles({1, 2}); // two values where five are announced
    blocks.push_back({4111, singles({5, 6, 7, 8, 9})});
    const SpekList list = read(opusFile(blocks));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>{18, 16, 14, 12, 10}));
}

TEST(OpusReader, TruncatedDataGivesItsWholeSingles)
{
    std::vector<Block> blocks = spectrum();
    std::swap(blocks[2], blocks[3]); // the data block last in the file
    BinaryImage f = opusFile(blocks);
    f.size(f.bytes.size() - 7); // three and a quarter values left
    const SpekList list = read(f);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>{6, 4, 2}));
}

TEST(OpusReader, EntriesBeyondTheDirectoryEndAreNotRead)
{
    // A parameter entry right after the stated end would pair with a new block at offset 0.
    const SpekList list = read(opusFile(spectrum(), {{4127, parameterBlock({{"NPT", 5}})}}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>{10, 8, 6, 4, 2}));
}

TEST(OpusReader, RefusesOtherFilesAndFilesWithoutSpectrum)
{
    test::ScopedPrompts prompts;
    SpekList list;
    decodeBrukerOpusFile(list, BinaryImage().u32(0, 0x0A0AFEFE).size(64), "/data/scan.0");
    decodeBrukerOpusFile(list, opusFile({{160, parameterBlock({{"SNM", "x"}})}}), "/data/scan.1");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(prompts->shown,
              (std::vector<std::string>{"/data/scan.0\n\nis no recognized Bruker OPUS file!!",
                                        "file not loaded: no spectrum found!"}));
    // Fewer than two points have no x step: nothing is appended.
    std::vector<Block> one = spectrum();
    one[3].content = parameterBlock({{"NPT", 1}, {"FXV", 1.0}, {"LXV", 1.0}});
    EXPECT_TRUE(read(opusFile(one)).empty());
}

TEST(OpusReader, DamagedCopiesGiveRecordsOrTheReadError)
{
    const auto opus = [](SpekList& l, std::span<const std::uint8_t> b) { decodeBrukerOpusFile(l, b, "/data/x.0"); };
    // Directory length and offset, the first block's length and offset.
    std::vector<Block> blocks = spectrum();
    blocks.push_back({7168, singles({0})});
    blocks.push_back({7184, parameterBlock({{"NPT", 1}})});
    test::expectDamagedCopiesHandled(opus, opusFile(blocks), {{28}, {32}, {40}, {44}, {64}, {68}}, 17);
    const std::string sample = test::samplesDir() + "/opus/ftir_ps.0";
    if (!test::samplesDir().empty() && std::filesystem::exists(sample))
        test::expectDamagedCopiesHandled(opus, readWholeFile(sample), {{28}, {32}, {124}, {128}, {136}, {140}}, 2003);
}

} // namespace
