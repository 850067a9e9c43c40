// OMNIC and OPUS samples of the shared folder against values read by an independent reader
// (seven significant digits).

#include "formats/OpenPipeline.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace ardeno;

namespace {

// Runs one test over a table of sample files, where a row names a file and the type code, texts,
// axis codes, point count, axis ends and first ordinate that its single record must have. The test
// loads the file through LoadSpectrumListFromFile, so picking the right reader is checked along
// with the values. A row whose file is absent is skipped, not failed.
struct SampleCase {
    const char* name;
    const char* file; // below the sample folder
    const char* legend;
    int typ;
    const char* tag;
    int xachse, yachse, methode, points;
    double firstX, lastX, firstY; // firstY as shown: percent for the percent units
    double exposure;
};

class InfraredSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(InfraredSamples, LoadWithTheExpectedValues)
{
    const SampleCase& c = GetParam();
    const std::string dir = test::samplesDir();
    const std::string path = dir + "/" + c.file;
    // The folder is tested as well because an empty one would turn the path into "/" plus the file
    // name.
    if (dir.empty() || !std::filesystem::exists(path))
        GTEST_SKIP() << "no sample " << c.file;
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, c.typ);
    EXPECT_EQ(s.Text4, c.tag);
    EXPECT_EQ(s.Text1, c.legend);
    EXPECT_EQ(s.xachse, c.xachse);
    EXPECT_EQ(s.yachse, c.yachse);
    EXPECT_EQ(s.Methode, c.methode);
    EXPECT_EQ(s.BelichtungsZeit, c.exposure);
    ASSERT_EQ(s.OrdinatenWerte.size(), static_cast<std::size_t>(c.points));
    EXPECT_EQ(s.AnzahlWerte, c.points);
    // Relative bound for seven printed digits: half a unit of the last digit of 1.000000 is 5e-7,
    // and a larger leading digit makes the bound wider still.
    EXPECT_NEAR(s.StartX, c.firstX, 5e-7 * std::abs(c.firstX));
    EXPECT_NEAR(s.xAt(s.OrdinatenWerte.size() - 1), c.lastX, 5e-7 * std::abs(c.lastX));
    const double stored = s.OrdinatenWerte[0];
    // Percent units are stored as -log10 of the fraction: 100.4965 percent is held as about
    // -0.00215 and is turned back here before comparing.
    const double shown = isPercentUnit(s.yachse) ? 100 * std::pow(10.0, -stored) : stored;
    EXPECT_NEAR(shown, c.firstY, 5e-7 * std::abs(c.firstY));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, InfraredSamples,
    ::testing::Values(
        SampleCase{"OmnicRamanCountsPerSecond", "omnic_spa_spg/cylohex.spa", "Cyclohexane Sample", 48, "nicolet_omnic",
                   5, 10, 3, 3632, 3996.823, -3005.956, 0.01710218, 1000.0},
        SampleCase{"OmnicReflectancePercent", "omnic_spa_spg/ftir_polyethylene_reflectance_adjustment_not_working.spa",
                   "Parafilm Test", 48, "nicolet_omnic", 2, 13, 2, 1738, 3999.809, 649.9207, 100.4965, -1.0},
        SampleCase{"OpusPolystyreneFtir", "opus/ftir_ps.0", "sample1_PSnew", 50, "bruker_binary", 2, 2, 2, 2126,
                   4497.537, 399.2239, 0.02361715, -1.0},
        SampleCase{"OpusNir", "opus/141009_001-01_0-6.0", "Test", 50, "bruker_binary", 2, 2, 1, 1154, 12489.60,
                   3594.907, 0.7199727, -1.0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
