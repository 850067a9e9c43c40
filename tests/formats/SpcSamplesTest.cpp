// The SPC reader on the shared samples against values read independently: the text dumps of
// spc.py in spc/ref_txt (x and one column per subfile, or x y blocks per subfile) and lightr's
// printed parse of two Ocean Optics and CRAIC files.

#include "formats/OpenPipeline.h"
#include "formats/SpcIo.h"
#include "formats/SpcReader.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

std::string spcDir()
{
    const std::string dir = test::samplesDir();
    return dir.empty() || !fs::exists(dir + "/spc/ref_txt") ? std::string() : dir + "/spc";
}

// Rows of numbers; a blank line starts a new block; lines of text are left out.
std::vector<std::vector<std::vector<double>>> numberBlocks(const std::string& path)
{
    std::vector<std::vector<std::vector<double>>> blocks(1);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> row;
        std::string f;
        bool numbers = true;
        while (fields >> f) {
            try {
                row.push_back(std::stod(f));
            } catch (const std::exception&) {
                numbers = false;
            }
        }
        if (!numbers)
            continue;
        if (row.empty()) {
            if (!blocks.back().empty())
                blocks.emplace_back();
            continue;
        }
        blocks.back().push_back(row);
    }
    if (blocks.back().empty())
        blocks.pop_back();
    return blocks;
}

struct Pair {
    double x, y;
};

bool byX(const Pair& a, const Pair& b)
{
    return a.x < b.x;
}

// y at x on the line through the two pairs (ascending in x) that bracket it.
double interpolated(const std::vector<Pair>& pairs, double x)
{
    std::size_t j = 0;
    while (j + 2 < pairs.size() && pairs[j + 1].x < x)
        ++j;
    return LinearInterpolate(pairs[j].x, pairs[j].y, pairs[j + 1].x, pairs[j + 1].y, x);
}

// Every grid value of the record equals the reference pairs' line at its x, within 1e-6 of
// the larger of the value and a thousandth of the record's range; the grid spans the pairs.
void expectOnTheLineThrough(const Spek_Type& s, std::vector<Pair> ref, const std::string& what, bool percent = false)
{
    std::stable_sort(ref.begin(), ref.end(), byX);
    ASSERT_EQ(s.OrdinatenWerte.size(), ref.size()) << what;
    const double xScale = std::max(std::abs(ref.front().x), std::abs(ref.back().x));
    const double a = s.xAt(0), z = s.xAt(ref.size() - 1);
    EXPECT_NEAR(std::min(a, z), ref.front().x, 1e-6 * xScale) << what;
    EXPECT_NEAR(std::max(a, z), ref.back().x, 1e-6 * xScale) << what;
    double yScale = 0;
    for (const Pair& p : ref)
        yScale = std::max(yScale, std::abs(p.y));
    for (std::size_t i = 0; i < ref.size(); ++i) {
        double expected = interpolated(ref, s.xAt(i));
        if (percent && expected <= 1e-10)
            expected = 1e-8; // no logarithm for zero or less: stored as a transmittance of 1e-10
        ASSERT_NEAR(test::shownY(s, i), expected, 1e-6 * std::max(std::abs(expected), 1e-3 * yScale))
            << what << " point " << i << " x " << s.xAt(i);
    }
}

// The exponent byte of every subfile: its header after the file header and any shared x.
std::vector<int> subfileExponents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (b[1] == 0x4D) { // the old format: one exponent word in the header
        std::int16_t e;
        std::memcpy(&e, b.data() + 2, 2);
        return {e};
    }
    const auto flags = static_cast<std::uint8_t>(b[0]);
    std::uint32_t points;
    std::memcpy(&points, b.data() + 4, 4);
    const bool pairs = flags & 0x40, sixteenBit = flags & 0x01;
    std::uint32_t subfiles;
    std::memcpy(&subfiles, b.data() + 24, 4);
    if (!(flags & 0x04))
        subfiles = 1;
    std::vector<int> out;
    std::size_t at = 512 + ((flags & 0x80) && !pairs ? 4 * std::size_t{points} : 0);
    while (at + 32 <= b.size() && out.size() < subfiles) {
        std::uint32_t n = points;
        if (pairs)
            std::memcpy(&n, b.data() + at + 16, 4);
        out.push_back(static_cast<std::int8_t>(b[at + 1]));
        at += 32 + (pairs ? 4 * std::size_t{n} : 0) + (sixteenBit ? 2 : 4) * std::size_t{n};
    }
    return out;
}

class SpcReferenceColumns : public ::testing::TestWithParam<std::pair<const char*, std::size_t>> {};

// One record per column, its points (put on an even grid where the file's x are not) on the
// line through the dump's pairs; transmittance in percent, as the view shows it. The dump
// scales integer values of a negative exponent as if it were 0; they are scaled back here.
TEST_P(SpcReferenceColumns, MatchTheIndependentDump)
{
    const std::string dir = spcDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    const auto [file, records] = GetParam();
    const auto blocks = numberBlocks(dir + "/ref_txt/" + file + ".txt");
    ASSERT_EQ(blocks.size(), 1u);
    const std::vector<int> exponents = subfileExponents(dir + "/" + file);
    const SpekList list = LoadSpectrumListFromFile(dir + "/" + file);
    ASSERT_EQ(list.size(), records);
    ASSERT_EQ(exponents.size(), records);
    for (std::size_t r = 0; r < list.size(); ++r) {
        std::vector<Pair> ref;
        for (const auto& row : blocks[0])
            ref.push_back({row[0], row.at(r + 1) * (exponents[r] == -128 ? 1 : std::ldexp(1.0, std::min(exponents[r], 0)))});
        expectOnTheLineThrough(*list[r], ref, std::string(file) + " record " + std::to_string(r));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SpcReferenceColumns,
    ::testing::Values(std::pair{"4d_map.spc", std::size_t{121}}, std::pair{"CAthickyellow_try4_18.spc", std::size_t{1}},
                      std::pair{"DOERNER.spc", std::size_t{1}}, std::pair{"Ft-ir.spc", std::size_t{1}},
                      std::pair{"HENE27.SPC", std::size_t{1}}, std::pair{"KRY3.SPC", std::size_t{1}},
                      std::pair{"KRY5.SPC", std::size_t{1}}, std::pair{"MERC.SPC", std::size_t{1}},
                      std::pair{"NMR_SPC.SPC", std::size_t{1}}, std::pair{"RUBY18.SPC", std::size_t{1}},
                      std::pair{"TS01.SPC", std::size_t{1}}, std::pair{"kry2.spc", std::size_t{1}},
                      std::pair{"s_evenx.spc", std::size_t{1}}, std::pair{"m_evenz.spc", std::size_t{32}}),
    [](const auto& info) {
        std::string n = info.param.first;
        std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        return n;
    });

class SpcReferencePairs : public ::testing::TestWithParam<std::pair<const char*, std::size_t>> {};

// Files with x values per subfile, one block of pairs per record. The dump printed the x
// floats read as fixed-point numbers (the float's bits as an integer over 2^(32 - exponent));
// the bits are recovered for the x.
TEST_P(SpcReferencePairs, GridValuesInterpolateTheReferencePairs)
{
    const std::string dir = spcDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    const auto [file, records] = GetParam();
    const auto blocks = numberBlocks(dir + "/ref_txt/" + file + ".txt");
    const std::vector<int> exponents = subfileExponents(dir + "/" + file);
    const SpekList list = LoadSpectrumListFromFile(dir + "/" + file);
    ASSERT_EQ(list.size(), records);
    ASSERT_EQ(blocks.size(), records);
    for (std::size_t r = 0; r < records; ++r) {
        std::vector<Pair> ref;
        for (const auto& row : blocks[r]) {
            const auto bits = static_cast<std::int32_t>(std::llround(std::ldexp(row[0], 32 - exponents[r])));
            ref.push_back({std::bit_cast<float>(bits), row[1]});
        }
        expectOnTheLineThrough(*list[r], ref, std::string(file) + " record " + std::to_string(r));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SpcReferencePairs,
                         ::testing::Values(std::pair{"m_xyxy.spc", std::size_t{512}}, std::pair{"ms.spc", std::size_t{1}}));

// lightr's printed head and tail of a parse: row number, wavelength and the processed value
// as printed.
struct PrintedRow {
    int row;
    double wl;
    std::string value;
};

std::vector<PrintedRow> lightrRows(const std::string& call)
{
    std::ifstream in(test::samplesDir() + "/_reference/lightr__parsers.md");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<PrintedRow> out;
    const auto at = text.find(call);
    if (at == std::string::npos)
        return out;
    std::istringstream lines(text.substr(at));
    std::string line;
    std::getline(lines, line);
    const std::regex row(R"(^\s+(\d+)\s+([0-9.]+)\s+NA\s+NA\s+NA\s+(-?[0-9.]+)\s*$)");
    while (std::getline(lines, line) && line.find("$metadata") == std::string::npos) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            out.push_back({std::stoi(m[1]), std::stod(m[2]), m[3]});
    }
    return out;
}

class SpcLightr : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// The files' own (x, y) pairs equal the independent reader's to its printed digits, and the
// record holds them put on an even grid. Transmittance at or below zero cannot be stored in
// its logarithmic form (it is kept as 1e-10), so those rows are left out.
TEST_P(SpcLightr, EqualTheIndependentReaderToItsPrintedDigits)
{
    const std::string dir = spcDir();
    if (dir.empty() || !fs::exists(test::samplesDir() + "/_reference/lightr__parsers.md"))
        GTEST_SKIP() << "no sample folder";
    const auto [file, call] = GetParam();
    const std::vector<PrintedRow> rows = lightrRows(call);
    ASSERT_GT(rows.size(), 20u);
    SpcIo io;
    io.OpenFile(dir + "/" + file);
    const std::vector<float> xs = io.XPoints(), ys = io.YPoints();
    for (const PrintedRow& r : rows) {
        const auto i = static_cast<std::size_t>(r.row - 1);
        ASSERT_LT(i, xs.size());
        EXPECT_NEAR(xs[i], r.wl, 0.005 + 1e-5) << r.row;
        const auto dot = r.value.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(r.value.size() - dot - 1);
        EXPECT_NEAR(ys[i], std::stod(r.value), 0.5 * std::pow(10.0, -decimals) + 1e-9) << r.row;
    }
    const SpekList list = LoadSpectrumListFromFile(dir + "/" + file);
    ASSERT_EQ(list.size(), 1u);
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < xs.size(); ++i)
        pairs.push_back({xs[i], ys[i]});
    expectOnTheLineThrough(*list[0], pairs, file, true);
}

INSTANTIATE_TEST_SUITE_P(Samples, SpcLightr,
                         ::testing::Values(std::pair{"CRAIC.spc", "lr_parse_craic_spc(test.file(\"compare\", \"CRAIC\", \"CRAIC.spc\"))"},
                                           std::pair{"OceanOptics.spc", "lr_parse_oceanoptics_spc(test.file(\"OceanOptics.spc\"))"}));

// Every .spc sample gives records with a step, or one of the program's errors.
TEST(SpcSamples, GiveRecordsWithAStepOrTheProgramsError)
{
    const std::string dir = spcDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        SpekList list;
        try {
            LoadSpcFile(list, entry.path().string());
        } catch (const Error& e) {
            ADD_FAILURE() << entry.path() << ": " << e.what();
        }
        for (const SpekPtr& s : list) {
            EXPECT_GE(s->OrdinatenWerte.size(), 2u) << entry.path();
            EXPECT_TRUE(std::isfinite(s->dX) && s->dX != 0) << entry.path();
        }
    }
}

} // namespace
