// The shared samples of the data point table, EMSA/MAS, PMCA, Spectra Vista and Cary 630
// readers against values read independently: the x/y snapshots of two other readers (a Java
// and an R one) for the data point tables, the sample manifest and the files' own numbers for
// the rest.

#include "formats/OpenPipeline.h"

#include "core/Errors.h"
#include "core/StatusFeedback.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Loads samples of text-based instrument formats and checks the records. samplePath gives an empty
// string when the folder or file is absent, on which the tests skip. A parameterized test covers
// type, axes, point count and both ends of one record per file; the tests after it compare whole
// curves with reference tables or with the sample's own columns, which they parse themselves from
// fileText. A last test walks the whole sample folder and checks that loading ends in consistent
// records or an error with a text.
std::string samplePath(const std::string& relative)
{
    const std::string dir = test::samplesDir();
    if (dir.empty() || !std::filesystem::exists(dir + "/" + relative))
        return {};
    return dir + "/" + relative;
}

std::string fileText(const std::string& path)
{
    // Binary mode leaves CR LF as it is, so lines taken from this text can still end in a carriage
    // return, and the parsing below has to put up with that.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reflectance percent as stored: -log10 of the fraction.
double storedPercent(double percent)
{
    // For example 8.55 percent is stored as -log10(0.0855), about 1.068. The argument must be
    // above zero.
    return -std::log10(percent / 100);
}

struct SampleCase {
    const char* name;
    const char* file;
    int typ;
    int points;
    double firstX, lastX;
    int xachse, yachse;
    double firstY, lastY; // stored values
};

class InstrumentTextSamples : public ::testing::TestWithParam<SampleCase> {};

} // namespace

TEST_P(InstrumentTextSamples, LoadWithTheExpectedAxisAndEnds)
{
    const SampleCase& c = GetParam();
    const std::string path = samplePath(c.file);
    if (path.empty())
        GTEST_SKIP() << c.file << " absent";
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, c.typ);
    EXPECT_EQ(s.AnzahlWerte, c.points);
    ASSERT_EQ(s.OrdinatenWerte.size(), static_cast<std::size_t>(c.points));
    // The added 1e-15 leaves some room where the expected start is 0, as for the interferogram; a
    // purely relative bound would then be zero.
    EXPECT_NEAR(s.StartX, c.firstX, 1e-12 * std::abs(c.firstX) + 1e-15);
    // The last x is worked out from the record's grid, so it gets a wider bound than the start.
    EXPECT_NEAR(s.xAt(s.OrdinatenWerte.size() - 1), c.lastX, 1e-9 * std::abs(c.lastX));
    EXPECT_EQ(s.xachse, c.xachse);
    EXPECT_EQ(s.yachse, c.yachse);
    // The 1 + keeps the bound at 1e-12 or more for ordinates near 0, such as both ends of the Mca
    // row.
    EXPECT_NEAR(s.OrdinatenWerte.front(), c.firstY, 1e-12 * (1 + std::abs(c.firstY)));
    EXPECT_NEAR(s.OrdinatenWerte.back(), c.lastY, 1e-12 * (1 + std::abs(c.lastY)));
}

// Six Msa rows expect the same 21 points and ends: variants in columns, title, date or an empty
// field must not change the curve. The Sig rows give percent as in the file and convert it to the
// stored form. The Mca row's last x is 1/6 + 2047 * 0.05, about 102.517, because 2048 channels
// counted from 0 end at 2047.
INSTANTIATE_TEST_SUITE_P(
    Samples, InstrumentTextSamples,
    ::testing::Values(
        SampleCase{"DptNir", "bruker_dpt/RS-1.dpt", 49, 3439, 800.44463, 2500.13516, 1, 2, 1.11622, 2.20339},
        SampleCase{"DptInterferogram", "bruker_dpt/IFG_single.dpt", 49, 3682, 0, 3681, 1, 2, -0.0000523010,
                   0.0001017162},
        // eV read as keV; #NPOINTS says 20 where there are 21.
        SampleCase{"MsaCompliance", "emsa_msa/ISO_22029_2022_compliance.msa", 68, 21, 0.52013, 0.5805, 6, 5, 4066,
                   4217},
        SampleCase{"MsaTwoPairsALine", "emsa_msa/ISO_22029_2022_compliance_XY_NCOLUMNS2.msa", 68, 21, 0.52013,
                   0.5805, 6, 5, 4066, 4217},
        SampleCase{"MsaTitleOfThreeLines", "emsa_msa/ISO_22029_2022_compliance_title_multiple_line.msa", 68, 21,
                   0.52013, 0.5805, 6, 5, 4066, 4217},
        SampleCase{"MsaExample1", "emsa_msa/example1.msa", 68, 21, 0.52013, 0.5805, 6, 5, 4066, 4217},
        SampleCase{"MsaWrongDate", "emsa_msa/example1_wrong_date.msa", 68, 21, 0.52013, 0.5805, 6, 5, 4066, 4217},
        SampleCase{"MsaEmptyField", "emsa_msa/example1_wrong_date_empty_field.msa", 68, 21, 0.52013, 0.5805, 6, 5,
                   4066, 4217},
        SampleCase{"MsaFiveColumns", "emsa_msa/example2_NCOLUMNS5.msa", 68, 80, 0.2, 0.99, 6, 5, 65.820, 49.442},
        // Channel 0 at 1/6 keV, 0.05 keV a channel.
        SampleCase{"Mca", "amptek_mca/demo.mca", 90, 2048, 1.0 / 6, 1.0 / 6 + 2047 * 0.05, 6, 9, 0, 0},
        SampleCase{"SigOverlapRemoved", "spectravista_sig/BNL13001_000_moc.sig", 91, 982, 338.2, 2517.2, 1, 13,
                   storedPercent(8.55), storedPercent(2.55)},
        SampleCase{"SigBad", "spectravista_sig/3_6_PANVI_2_T_1_001_BAD.sig", 91, 1024, 340.5, 2522.8, 1, 13,
                   storedPercent(10.32), storedPercent(6.49)},
        SampleCase{"SigAcer", "spectravista_sig/ACPL_D2_P1_B_1_001.sig", 91, 1024, 340.5, 2522.8, 1, 13,
                   storedPercent(6.13), storedPercent(10.28)},
        SampleCase{"Sig", "spectravista_sig/BNL13001_000.sig", 91, 1024, 338.2, 2517.2, 1, 13, storedPercent(8.56),
                   storedPercent(2.55)},
        SampleCase{"SigLinesRemoved", "spectravista_sig/data_svc_removed_lines.sig", 91, 1024, 340.5, 2522.8, 1, 13,
                   storedPercent(9.63), storedPercent(9.68)},
        SampleCase{"Cary630", "cary_asp/ftir_ldpe_soil.asp", 78, 1798, 3999.43349933624, 650.420452594757, 2, 2,
                   0.00569463047851728, 0.0270560187493057}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InstrumentTextSampleValues, SmallDataPointTableEqualsTheOtherReadersValues)
{
    const std::string path = samplePath("bruker_dpt/sample.dpt");
    const std::string ref = samplePath("_reference/wai-spectralio__dpt_Reader_read-0.specref");
    if (path.empty() || ref.empty())
        GTEST_SKIP() << "samples absent";
    std::vector<double> x, y;
    std::istringstream in(fileText(ref));
    // The points of the reference stand on lines such as "d 1.5,2.5"; other lines are passed over.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("d ")) {
            // stod stops at the comma, so this gives the x value alone; the next line starts
            // behind the comma for y.
            x.push_back(std::stod(line.substr(2)));
            y.push_back(std::stod(line.substr(line.find(',') + 1)));
        }
    // Makes sure the reference itself was parsed in full before it is used as the measure.
    ASSERT_EQ(x.size(), 10u);
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0]->OrdinatenWerte.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Exact comparison: the record's grid must give back the very doubles parsed from the
        // reference text, not just close ones.
        EXPECT_EQ(list[0]->xAt(i), x[i]) << i;
        EXPECT_EQ(list[0]->OrdinatenWerte[i], y[i]) << i;
    }
}

TEST(InstrumentTextSampleValues, NirDataPointTableMatchesTheRReadersTableToItsDigits)
{
    const std::string path = samplePath("bruker_dpt/RS-1.dpt");
    const std::string ref = samplePath("_reference/lightr__parsers.md");
    if (path.empty() || ref.empty())
        GTEST_SKIP() << "samples absent";
    const std::string md = fileText(ref);
    // The reference file holds the tables of several samples, so the search starts at the call
    // that read this one and ends at the next metadata heading.
    const auto from = md.find("lr_parse_generic(test.file(\"RS-1.dpt\")");
    ASSERT_NE(from, std::string::npos);
    const auto to = md.find("$metadata", from);
    std::istringstream in(md.substr(from, to - from));
    // A row is an index, the wavelength, three NA columns and the processed value. The trailing
    // \s* also takes a carriage return at the line end.
    const std::regex row(R"(^\s+(\d+)\s+([\d.]+)\s+NA\s+NA\s+NA\s+([-\d.]+)\s*$)");
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    // Half a unit of the last printed digit (the grid lies within 1e-5 of the file's x).
    const auto half = [](const std::string& printed) {
        const auto dot = printed.find('.');
        // Counts the digits behind the point: "800.445" has three and gives 0.0005, while "12"
        // without a point gives 0.5.
        return 0.5 * std::pow(10.0, -static_cast<double>(dot == std::string::npos ? 0 : printed.size() - dot - 1));
    };
    std::size_t rows = 0;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_match(line, m, row))
            continue;
        // The table counts rows from 1. An index of 0 would wrap to a huge value, which the next
        // line catches before it is used.
        const auto i = static_cast<std::size_t>(std::stoul(m[1])) - 1;
        ASSERT_LT(i, s.OrdinatenWerte.size());
        // The bound is the rounding of the print plus the 1e-5 by which the even grid may differ
        // from the file's x.
        EXPECT_NEAR(s.xAt(i), std::stod(m[2]), half(m[2]) + 1e-5) << "row " << i + 1;
        EXPECT_NEAR(s.OrdinatenWerte[i], std::stod(m[3]), half(m[3]) + 1e-9) << "row " << i + 1;
        ++rows;
    }
    // As many as the record has points, so rows the pattern failed to match cannot go unnoticed.
    EXPECT_EQ(rows, 3439u);
}

TEST(InstrumentTextSampleValues, SpectraVistaGridValuesLieBetweenTheFileValuesAroundThem)
{
    const std::string path = samplePath("spectravista_sig/BNL13001_000_moc.sig");
    if (path.empty())
        GTEST_SKIP() << "sample absent";
    std::vector<double> fx, fy;
    std::istringstream in(fileText(path));
    bool data = false;
    for (std::string line; std::getline(in, line);) {
        // The line with "data=" itself holds no point; reading starts on the line after it.
        if (line.starts_with("data="))
            data = true;
        else if (data && !line.empty()) {
            std::istringstream cols(line);
            double x, a, b, r;
            // The fourth column is the reflectance in percent. A line without four numbers, such
            // as a lone carriage return, adds nothing.
            if (cols >> x >> a >> b >> r)
                fx.push_back(x), fy.push_back(r);
        }
    }
    ASSERT_EQ(fx.size(), 982u);
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    // Both the grid and the file's x ascend, so j only moves forward and is kept from one grid
    // point to the next.
    std::size_t j = 0;
    for (std::size_t k = 0; k < s.OrdinatenWerte.size(); ++k) {
        const double x = s.xAt(k);
        // Stops at the pair with fx[j] <= x <= fx[j + 1]. The limit j + 2 < size keeps j + 1 a
        // valid index when x reaches the end of the file's range.
        while (j + 2 < fx.size() && fx[j + 1] < x)
            ++j;
        const double percent = 100 * std::pow(10.0, -s.OrdinatenWerte[k]);
        // A value interpolated between two neighbours lies between them whether the reader works
        // on percent or on the logarithm, so the check does not depend on which it uses. The 1e-9
        // covers rounding in the conversion back to percent.
        EXPECT_GE(percent, std::min(fy[j], fy[j + 1]) - 1e-9) << "at " << x;
        EXPECT_LE(percent, std::max(fy[j], fy[j + 1]) + 1e-9) << "at " << x;
    }
}

TEST(InstrumentTextSampleValues, PmcaFilesKeepDateStatusAndCounts)
{
    const std::string demo = samplePath("amptek_mca/demo.mca");
    const std::string demo2 = samplePath("amptek_mca/demo2.mca");
    if (demo.empty() || demo2.empty())
        GTEST_SKIP() << "samples absent";
    const SpekList a = LoadSpectrumListFromFile(demo);
    const SpekList b = LoadSpectrumListFromFile(demo2);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0]->Datum, "11/11/2011 11:11:11");
    EXPECT_EQ(a[0]->Text2, "DESCRIPTION - fake mca file for demo purpose");
    const auto& log = a[0]->LogText;
    EXPECT_EQ(log.front(), "<<DP5 CONFIGURATION>>");
    EXPECT_NE(std::find(log.begin(), log.end(), "Device Type: PX5"), log.end());
    // The two files differ in what surrounds the counts, if at all; the counts must come out
    // identical.
    EXPECT_EQ(a[0]->OrdinatenWerte, b[0]->OrdinatenWerte);
    // The Mca row above expects 0 at both ends, which an all-zero spectrum would satisfy too. This
    // rules that out.
    EXPECT_GT(*std::max_element(a[0]->OrdinatenWerte.begin(), a[0]->OrdinatenWerte.end()), 0);
}

TEST(InstrumentTextSampleValues, EmsaFileWithATwoFieldYLineYieldsNoRecord)
{
    const std::string path = samplePath("emsa_msa/minimum_metadata.msa");
    if (path.empty())
        GTEST_SKIP() << "sample absent";
    // The error must leave the load as a ConvertError; a partly read record is not accepted.
    EXPECT_THROW(LoadSpectrumListFromFile(path), ConvertError);
}

// Every sample routed to one of these readers (other formats' files of the same extension
// included) gives whole records, nothing, or one of the program's errors.
TEST(InstrumentTextSampleValues, EverySampleGivesRecordsNothingOrAnError)
{
    const std::string dir = test::samplesDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    test::ScopedPrompts prompts;
    // Empty callbacks stand in for the cursor and status panel while many files are loaded. They
    // sit in shared state and are cleared again after the loop.
    statusFeedback().busyCursor = [](bool) {};
    statusFeedback().statusPanel = [](int, const std::string&) {};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string path = entry.path().string();
        const int code = SpectrumFileTypeCode(path);
        // The type codes of the readers under test. The choice goes by code and not by folder,
        // which is how files of other formats with the same extension get in.
        if (!entry.is_regular_file() || !(code == 16 || code == 23 || code == 31 || code == 43 || code == 49 ||
                                          code == 51 || code == 61 || code == 62 || code == 63))
            continue;
        try {
            for (const auto& s : LoadSpectrumListFromFile(path))
                EXPECT_EQ(s->OrdinatenWerte.size(), static_cast<std::size_t>(s->AnzahlWerte)) << path;
        } catch (const Error& e) {
            // An error is an accepted outcome, but it must carry a text. Exceptions not derived
            // from Error are not caught and fail the test.
            EXPECT_STRNE(e.what(), "") << path;
        }
    }
    statusFeedback() = {};
}
