// The text exports of the shared samples (.txt) against values computed independently
// (numpy: the two columns interpolated linearly onto n even points from the first to the last
// x, stored forms applied). Point counts, end points and raw first and last values agree with
// an independent R reader's snapshot where it read the same file (CRAIC, OO_comma,
// OceanView_nonEN: 3761, 2048, 2048 points).

#include "formats/AsciiTextReader.h"
#include "formats/OpenPipeline.h"

#include "core/Errors.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace ardeno;

namespace {

struct Point {
    int k;
    double y;
};

struct TextSampleCase {
    const char* name;
    const char* file;
    AxisTypeAnswer answer; // every file states no units the reader knows: it asks
    int points;
    double firstX, lastX;
    int xachse, yachse, methode;
    std::vector<Point> values; // stored values
};

class TextSamples : public ::testing::TestWithParam<TextSampleCase> {
protected:
    TextSamples() { resetTextReaderChoices(); }
    ~TextSamples() override { resetTextReaderChoices(); }
};

} // namespace

TEST_P(TextSamples, LoadWithTheExpectedValues)
{
    const TextSampleCase& c = GetParam();
    const std::string dir = test::samplesDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    const std::string path = dir + "/csv_text/" + c.file;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " absent";

    test::ScopedPrompts prompts;
    prompts->axisAnswers = {c.answer};
    const SpekList list = LoadSpectrumListFromFile(path);
    EXPECT_EQ(prompts->axisQueries.size(), 1u);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 95);
    EXPECT_EQ(s.Text4, "ascii_txt");
    EXPECT_EQ(s.Text1, std::filesystem::path(c.file).stem().string());
    EXPECT_EQ(s.AnzahlWerte, c.points);
    ASSERT_EQ(s.OrdinatenWerte.size(), static_cast<std::size_t>(c.points));
    EXPECT_DOUBLE_EQ(s.StartX, c.firstX);
    EXPECT_NEAR(s.xAt(static_cast<std::size_t>(c.points - 1)), c.lastX, 1e-9 * c.lastX);
    EXPECT_EQ(s.xachse, c.xachse);
    EXPECT_EQ(s.yachse, c.yachse);
    EXPECT_EQ(s.Methode, c.methode);
    for (const Point& p : c.values)
        EXPECT_NEAR(s.OrdinatenWerte[static_cast<std::size_t>(p.k)], p.y, 1e-9 * (1 + std::abs(p.y))) << p.k;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, TextSamples,
    ::testing::Values(
        // Reflectance in percent, stored as -log10(R/100).
        TextSampleCase{"CraicExport", "CRAIC_export.txt", {true, 1, 2, false}, 3761, 280.11, 949.93, 1, 13, 0,
                       {{0, -std::log10(0.133999)}, {1, 0.8770783256842163}, {7, 0.8606970780851512},
                        {1253, 0.197834824410617}, {1880, -0.4947189770032598}, {3759, -0.23023302415118163},
                        {3760, -std::log10(1.696574)}}},
        TextSampleCase{"SpectraSuiteDecimalComma", "OO_comma.txt", {true, 1, 8, false}, 2048, 178.23, 884.34, 1, 9, 4,
                       {{0, 401.471}, {7, -2023.803103514851}, {682, 6.100747435271134},
                        {1024, 9.630848754274547}, {2047, 25.222}}},
        TextSampleCase{"OceanView", "OceanView.txt", {true, 1, 7, false}, 2389, 187.92, 2116.5, 1, 5, 4,
                       {{0, 18.995}, {1, 45.692880359241926}, {7, 50.20806260023451}, {796, 10.508256410256413},
                        {1194, 8.531659583333333}, {2387, 4.689206739949748}, {2388, 4.6991}}},
        TextSampleCase{"SpectraSuiteSpanish", "OceanView_nonEN.txt", {true, 1, 10, false}, 2048, 190.74, 889.44, 1,
                       11, 4,
                       {{0, 133.333}, {7, -17.362465623627763}, {682, 1.4090248602290627},
                        {1024, 31.346979051122204}, {2046, 40.435523170997044}, {2047, 47.588}}},
        // Cancel: wavelength and absorbance.
        TextSampleCase{"SpectraSuite", "UK5.txt", {false, 4, 7, false}, 1044, 199.52, 1008.76, 1, 2, 0,
                       {{0, 34.783}, {1, 49.35895620420668}, {7, 46.5671555224131}, {348, 42.9354513999296},
                        {522, 89.66035329547411}, {1042, 91.49420745769825}, {1043, 94.118}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every sample whose extension routes it to a text reader (vendor dumps, multi-column exports,
// other formats' side files; the negative folder holds none) gives whole records, nothing, or
// one of the program's errors: never a crash or a stray exception.
TEST(TextSamplesAll, GiveRecordsNothingOrAnError)
{
    const std::string dir = test::samplesDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    resetTextReaderChoices();
    test::ScopedPrompts prompts; // every query cancelled
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string path = entry.path().string();
        const int code = SpectrumFileTypeCode(path);
        if (!entry.is_regular_file() || (code != 8 && code != 11))
            continue;
        try {
            const SpekList list = LoadSpectrumListFromFile(path);
            for (const auto& s : list)
                EXPECT_GE(s->OrdinatenWerte.size(), 4u) << path;
        } catch (const Error& e) {
            EXPECT_STRNE(e.what(), "") << path;
        }
    }
    resetTextReaderChoices();
}
