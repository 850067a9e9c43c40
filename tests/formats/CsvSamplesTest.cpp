// The CSV files of the shared samples against values computed independently (numpy: the
// columns interpolated linearly onto n even points from the first to the last x).

#include "formats/OpenPipeline.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace ardeno;

namespace {

// One expected ordinate: record is the index in the loaded list and k the index of the point
// within that record.
struct Point {
    std::size_t record;
    int k;
    double y;
};

// The rows at the end of the file fill these fields by position, so a new field in the middle
// shifts the meaning of each row.
struct SampleCase {
    const char* name;
    const char* file;
    int columnOrderAnswer; // -1: the reader must not ask
    std::size_t records;
    int points;
    double firstX, lastX;
    int xachse, yachse;
    std::vector<Point> values;
};

class CsvSamples : public ::testing::TestWithParam<SampleCase> {};

} // namespace

TEST_P(CsvSamples, LoadWithTheExpectedValues)
{
    const SampleCase& c = GetParam();
    // The samples are not needed to run the suite: without the folder, or without one of its
    // files, the case is skipped and does not fail.
    const std::string dir = test::samplesDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    const std::string path = dir + "/" + c.file;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " absent";

    test::ScopedPrompts prompts;
    // An answer is prepared only where a question is expected. The count below then demands
    // exactly one question, or none.
    if (c.columnOrderAnswer >= 0)
        prompts->choiceAnswers = {c.columnOrderAnswer};
    const SpekList list = LoadSpectrumListFromFile(path);
    EXPECT_EQ(prompts->shown.size(), c.columnOrderAnswer >= 0 ? 1u : 0u);
    // Must stop the test on a mismatch, because the points below index the list by record number.
    ASSERT_EQ(list.size(), c.records);
    for (const auto& s : list) {
        EXPECT_EQ(s->Typ, 21);
        EXPECT_EQ(s->AnzahlWerte, c.points);
        ASSERT_EQ(s->OrdinatenWerte.size(), static_cast<std::size_t>(c.points));
        EXPECT_DOUBLE_EQ(s->StartX, c.firstX);
        // The start is compared as a double, the end with a tolerance relative to its size, about
        // 4e-6 at 3999.809. A wrong step adds up over all points and shows here.
        EXPECT_NEAR(s->xAt(static_cast<std::size_t>(c.points - 1)), c.lastX, 1e-9 * std::abs(c.lastX));
        EXPECT_EQ(s->xachse, c.xachse);
        EXPECT_EQ(s->yachse, c.yachse);
    }
    // The 1 in the tolerance keeps it from shrinking to nothing for ordinates near zero, while
    // values such as 51162.99 are allowed about 5e-5.
    for (const Point& p : c.values)
        EXPECT_NEAR(list[p.record]->OrdinatenWerte[static_cast<std::size_t>(p.k)], p.y, 1e-9 * (1 + std::abs(p.y)))
            << "record " << p.record << " point " << p.k;
}

// Points just inside both ends and one near the middle are used because they depend on the
// interpolation, where an end point only copies a value. The last argument turns the name field
// into the test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Samples, CsvSamples,
    ::testing::Values(
        SampleCase{"FtirWithoutHeader", "csv_text/ftir_pva_without_header.csv", -1, 1, 863, 674.9918, 3999.809, 1, 2,
                   {{0, 0, 1.356988e-02}, {0, 1, 0.013266390273840365}, {0, 431, 0.010375112452164907},
                    {0, 861, 0.011033871044961807}}},
        SampleCase{"Spec", "csv_text/spec.csv", -1, 1, 1994, 299.99, 700.03, 1, 2,
                   {{0, 0, 10.013}, {0, 1, 7.44948656010302}, {0, 997, 8.26028893627695},
                    {0, 1992, 15.490607098529026}}},
        SampleCase{"SifExport0", "sif/cli-0.csv", -1, 1, 1024, 586.58948, 1008.5771, 1, 9,
                   {{0, 0, 20}, {0, 1, -19.213833429383442}, {0, 512, 51162.989265461205},
                    {0, 1022, 101.22908991277149}}},
        SampleCase{"SifExport2", "sif/cli-2.csv", -1, 1, 1024, 586.58948, 1008.5771, 1, 9,
                   {{0, 1, 20.0}, {0, 512, 23527.888048343273}, {0, 1022, 129.07818256542137}}},
        // Twelve columns over one x column: the reader asks, and is told "x  y  y  y  y  y".
        SampleCase{"AvaSoftExport", "avasoft8/official.csv", 1, 12, 1898, 144.786, 1700.432, 1, 2,
                   {{0, 1, 56.49550170861207}, {0, 949, 15.128898048679462}, {0, 1896, 47.482514505843696},
                    {6, 1, 8.066762265139129}, {6, 949, 13.451231307808408}, {6, 1896, 37.113399688122435},
                    {11, 1, 9.515926151662391}, {11, 949, 29.430993587107142}, {11, 1896, 42.62524276876716}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvSamplesDefaultCd, FollowsTheLargestValue)
{
    const std::string dir = test::samplesDir();
    if (dir.empty() || !std::filesystem::exists(dir + "/csv_text/spec.csv"))
        GTEST_SKIP() << "no sample folder";
    const SpekPtr s = LoadSingleSpectrumFromFile(dir + "/csv_text/spec.csv");
    // 17.11153825230405 is the largest ordinate of the record after resampling, and the scale is
    // log10(20) divided by it, about 0.076.
    EXPECT_NEAR(s->cd, std::log10(20.0) / 17.11153825230405, 1e-12);
    EXPECT_EQ(s->Text1, "spec");
}
