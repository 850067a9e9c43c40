// The binary instrument samples against values from independent sources: the files' own
// numbers where the reader only copies them (ChemStation, Cary, ASD), and the vendor's own
// exports of the same measurements for AvaSoft 8 (official.csv for the .Rfl8x files,
// feather_2.TXT, and an independent reader's dump of feather.RFL8's first channel).

#include "formats/AvaSoft8Reader.h"
#include "formats/CaryBinaryReaders.h"
#include "formats/NtMdtYokogawaAsdReaders.h"
#include "formats/OpenPipeline.h"
#include "formats/UvVisInstrumentReaders.h"

#include "core/Axes.h"
#include "core/FileIO.h"
#include "formats/BinaryReaderChecks.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ardeno;

namespace {

// Loads binary instrument samples and compares their records with known numbers. Paths come from
// sample(), which gives an empty string without a sample folder, and REQUIRE_SAMPLE then skips the
// test. The ChemStation, Cary and ASD tests compare counts, axis ends and a few ordinates
// directly. The AvaSoft 8 export tests parse text tables with lines, split and number into
// ExportRow lists, which expectMatchesExport interpolates at the record's grid points. The last
// test checks the type code of whole files and then hands their bytes to the decoders' cut-copy
// check.
std::string sample(const std::string& rel)
{
    const std::string dir = test::samplesDir();
    return dir.empty() ? std::string() : dir + "/" + rel;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body, not
// in a helper. Used inside a loop it ends the whole test, not just the current round.
#define REQUIRE_SAMPLE(path)                                                                                           \
    if ((path).empty() || !std::filesystem::exists(path))                                                              \
    GTEST_SKIP() << "sample absent"

// y of point i as a view in the record's own units shows it.
double shown(const Spek_Type& s, std::size_t i)
{
    Achsdata axes;
    axes.XTyp = static_cast<std::uint8_t>(s.xachse);
    axes.YTyp = static_cast<std::uint8_t>(s.yachse);
    return GetYWert(s, static_cast<int>(i), axes);
}

double lastX(const Spek_Type& s)
{
    // Needs a record with at least one value, since size() - 1 would wrap around on an empty one.
    return s.xAt(s.OrdinatenWerte.size() - 1);
}

TEST(InstrumentSamples, ChemstationKineticsFiles)
{
    struct Case {
        const char* file;
        std::size_t records;
    };
    // An absent file skips the rest of the test too, so the second load of test_data2.KD below is
    // reached only when that file is there.
    for (const Case c : {Case{"chemstation_kd/test_data2.KD", 96}, Case{"chemstation_kd/test_data3.KD", 124}}) {
        const std::string path = sample(c.file);
        REQUIRE_SAMPLE(path);
        // Set up before the load so that messages the load shows are collected in prompts->shown;
        // a fresh one for each file keeps their messages apart.
        test::ScopedPrompts prompts;
        const SpekList list = LoadSpectrumListFromFile(path);
        ASSERT_EQ(list.size(), c.records) << c.file;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Spek_Type& s = *list[i];
            // One point per nanometre from 190 to 1100, both ends included: 1100 - 190 + 1 = 911.
            // The ASSERT also stops the test before lastX could meet an empty record.
            ASSERT_EQ(s.AnzahlWerte, 911) << c.file << i;
            EXPECT_EQ(s.StartX, 190.0);
            EXPECT_EQ(lastX(s), 1100.0);
            EXPECT_EQ(s.yachse, 2);
            // Subfiles are numbered from 1 in the legend while the list counts from 0, so record 0
            // must end with " - subfile 1".
            EXPECT_TRUE(s.Text1.str().ends_with(" - subfile " + std::to_string(i + 1))) << s.Text1.str();
        }
        EXPECT_TRUE(prompts->shown.empty());
    }
    const SpekList list = LoadSpectrumListFromFile(sample("chemstation_kd/test_data2.KD"));
    // Compared exactly, because the reader is expected to hand the file's doubles on unchanged.
    EXPECT_EQ(list[0]->OrdinatenWerte.front(), 0.23772668838500977);
    EXPECT_EQ(list[0]->OrdinatenWerte.back(), 0.1705484390258789);
}

TEST(InstrumentSamples, CaryReflectanceBaselinesAndWhite)
{
    const std::string path = sample("cary_bsw/R_white_nm.BSW");
    REQUIRE_SAMPLE(path);
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 3u);
    struct Curve {
        const char* name;
        double at200, at1800; // the file's Singles
    };
    // In the order the records must have in the list: the two baselines first, then the measured
    // curve. Index k below pairs the two.
    const Curve curves[] = {{"Baseline 100%T", 19.049638748168945, 33.70344161987305},
                            {"Baseline 0%T", 5.785775661468506, 1.094281792640686},
                            {"white", 102.87425231933594, 99.74674987792969}};
    for (std::size_t k = 0; k < 3; ++k) {
        const Spek_Type& s = *list[k];
        EXPECT_EQ(s.Text1, curves[k].name);
        // 1800 - 200 + 1 points at 1 nm, which makes 1600 the index of the last one used below.
        ASSERT_EQ(s.AnzahlWerte, 1601);
        EXPECT_EQ(s.StartX, 200.0);
        EXPECT_EQ(lastX(s), 1800.0);
        EXPECT_EQ(s.xachse, 1);
        EXPECT_EQ(s.yachse, 13);
        // The record holds -log10 of the reflectance fraction, so the percent value has gone
        // through a logarithm and back. The relative bound of 1e-12 allows for that rounding,
        // where an exact comparison could fail.
        EXPECT_NEAR(shown(s, 0), curves[k].at200, 1e-12 * curves[k].at200);
        EXPECT_NEAR(shown(s, 1600), curves[k].at1800, 1e-12 * curves[k].at1800);
    }
}

TEST(InstrumentSamples, AsdSoilBetweenTheSplicesIsSampleOverReference)
{
    const std::string path = sample("asd/soil.asd");
    REQUIRE_SAMPLE(path);
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    // 2500 - 350 + 1 points at 1 nm, so index 1000 below lies at 1350 nm.
    ASSERT_EQ(s.AnzahlWerte, 2151);
    EXPECT_EQ(s.StartX, 350.0);
    EXPECT_EQ(lastX(s), 2500.0);
    EXPECT_NEAR(shown(s, 1000), 0.5137847081611266, 1e-12);
}

TEST(InstrumentSamples, ASpecsLabFileNamedLikeAYokogawaFileGivesNothing)
{
    const std::string path = sample("negative/SpecsLab2sp2.sp2");
    REQUIRE_SAMPLE(path);
    test::ScopedPrompts prompts;
    // The .sp2 extension leads this file to the Yokogawa reader, as its type code 44 in the last
    // test shows. The reader must turn it down quietly: no record, no exception and no message.
    EXPECT_TRUE(LoadSpectrumListFromFile(path).empty());
    EXPECT_TRUE(prompts->shown.empty());
}

// ---------------------------------------------------------------------------------------------
// AvaSoft 8 against the vendor's exports

struct ExportRow {
    double wl;
    double percent; // reflectance in percent
};

// Gives 0 for text that does not start with a number, because from_chars leaves v untouched on
// failure. Callers rely on this: heading lines fall below a wavelength limit, and rows of 0
// percent are left out of the comparison.
double number(std::string_view t)
{
    // from_chars does not skip leading blanks itself, and padded columns would otherwise read as
    // 0.
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// The pieces are views into line, so the text behind it must outlive them. Empty cells are kept:
// "a,,b" gives three pieces and an empty line gives one empty piece, so column numbers stay in
// step with the heading.
std::vector<std::string_view> split(std::string_view line, char sep)
{
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
        const std::size_t at = line.find(sep, from);
        // For the last piece at is npos, and the huge length that results is clipped by substr to
        // the end of the line.
        out.push_back(line.substr(from, at - from));
        if (at == std::string_view::npos)
            return out;
        from = at + 1;
    }
}

std::vector<std::string> lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    // A carriage return left by CR LF line ends is cut off; otherwise it would stick to the last
    // cell, such as the file name in the last heading column.
    for (std::string line; std::getline(in, line);)
        out.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    return out;
}

// Compares a record's interior grid points with the export rows of its channel, both put in
// the stored form -log10(R / 100) and interpolated linearly between the rows. Rows shown as
// 0 or below (no reference above the dark, or a sample below it) are left out. The export
// prints wavelengths to wlDecimals and values to valueDecimals; each bound widens the
// tolerance by what that rounding can move an interpolated value.
void expectMatchesExport(const Spek_Type& s, const std::vector<ExportRow>& rows, double from, double to,
                         int wlDecimals, int valueDecimals, const std::string& what)
{
    // Half a unit of the last printed digit: 3 decimals give 0.0005 nm.
    const double wlError = 0.5 * std::pow(10.0, -wlDecimals);
    const double valueError = 0.5 * std::pow(10.0, -valueDecimals);
    std::size_t compared = 0;
    // The first and last points are left out. Writing k + 1 < size rather than k < size - 1 keeps
    // the loop from running on an empty record.
    for (std::size_t k = 1; k + 1 < s.OrdinatenWerte.size(); ++k) {
        const double x = s.xAt(k);
        if (x <= from || x >= to)
            continue;
        // Needs rows in ascending wavelength. hi is the first row above x, so r0.wl <= x < r1.wl
        // and the span is above zero. Without a row on both sides there is nothing to interpolate.
        const auto hi = std::upper_bound(rows.begin(), rows.end(), x, [](double v, const ExportRow& r) { return v < r.wl; });
        if (hi == rows.begin() || hi == rows.end())
            continue;
        const ExportRow& r0 = *(hi - 1);
        const ExportRow& r1 = *hi;
        // Both rows must lie inside the window, not just x, so that a row from the blended range
        // cannot enter through interpolation. The percent test also keeps the logarithms below
        // finite.
        if (r0.percent <= 0 || r1.percent <= 0 || r0.wl < from || r1.wl > to)
            continue;
        const double a = -std::log10(r0.percent / 100), b = -std::log10(r1.percent / 100);
        const double span = r1.wl - r0.wl;
        const double expected = a + (b - a) * (x - r0.wl) / span;
        // The second term is the slope times the rounding of the two wavelengths. The third
        // follows from the derivative of -log10(p), which is 1 / (p ln 10), taken at the smaller
        // percent where it is largest: with 5 decimals and 50 percent it is 5e-6 / 115.13, about
        // 4.3e-8.
        const double tolerance = 1e-6 * std::abs(expected) + std::abs(b - a) * 2 * wlError / span +
                                 valueError / (std::min(r0.percent, r1.percent) * std::log(10.0));
        EXPECT_NEAR(s.OrdinatenWerte[k], expected, tolerance) << what << " at " << x << " nm";
        ++compared;
    }
    // Without this a window or filter that lets nothing through would pass unnoticed.
    EXPECT_GT(compared, 100u) << what;
}

TEST(InstrumentSamples, AvaSoft8ReflectanceAgainstTheVendorsMergedExport)
{
    const std::string csv = sample("avasoft8/official.csv");
    REQUIRE_SAMPLE(csv);
    const std::vector<std::string> text = lines(csv);
    // Column 0 holds the wavelengths; the other headings are sample file names without extension.
    // They are views into text[0], so text must stay unchanged while they are used.
    const std::vector<std::string_view> header = split(text[0], ',');
    int files = 0;
    for (std::size_t column = 1; column < header.size(); ++column) {
        const std::string path = sample("avasoft8/" + std::string(header[column]) + ".Rfl8x");
        // Columns without a sample file are passed over; the count checked at the end makes sure
        // at least one was compared.
        if (!std::filesystem::exists(path))
            continue;
        ++files;
        std::vector<ExportRow> rows;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const std::vector<std::string_view> cells = split(text[i], ',');
            rows.push_back({number(cells[0]), number(cells[column])});
        }
        const SpekList list = LoadSpectrumListFromFile(path);
        ASSERT_EQ(list.size(), 2u) << path;
        const Spek_Type& visible = *list[0];
        const Spek_Type& nir = *list[1];
        EXPECT_EQ(visible.yachse, 6);
        // The channels overlap from the second one's first pixel to the first one's last; there
        // the export blends them, elsewhere each row is one channel's pixel.
        const double overlapFrom = nir.StartX, overlapTo = lastX(visible);
        for (const auto& [s, first, last] : {std::tuple{&visible, 144.786, 1100.139}, std::tuple{&nir, 969.081, 1700.432}}) {
            EXPECT_NEAR(s->StartX, first, 1e-6 * first) << path;
            EXPECT_NEAR(lastX(*s), last, 1e-6 * last) << path;
        }
        // The last row belongs to the last NIR pixel. It is compared here because
        // expectMatchesExport leaves out the end points.
        const ExportRow& end = rows.back();
        ASSERT_GT(end.percent, 0);
        EXPECT_NEAR(nir.OrdinatenWerte.back(), -std::log10(end.percent / 100), 1e-6) << path;
        // The two windows stop on either side of the overlap. With the ends checked above, nothing
        // between about 969.081 and 1100.139 nm is compared for either channel.
        expectMatchesExport(visible, rows, visible.StartX, overlapFrom, 3, 8, path + " visible");
        expectMatchesExport(nir, rows, overlapTo, lastX(nir), 3, 8, path + " nir");
    }
    EXPECT_GT(files, 0);
}

TEST(InstrumentSamples, AvaSoft8FeatherChannelsAgainstTheirExports)
{
    const std::string path = sample("avasoft8/feather.RFL8");
    REQUIRE_SAMPLE(path);
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 2u);

    // The second channel against AvaSoft's own text export.
    std::vector<ExportRow> second;
    for (const std::string& line : lines(sample("avasoft8/feather_2.TXT"))) {
        const std::vector<std::string_view> cells = split(line, ';');
        // Heading lines are dropped by their cell count or because their first cell reads as 0.
        // The reflectance percent is the fifth column.
        if (cells.size() == 5 && number(cells[0]) > 100)
            second.push_back({number(cells[0]), number(cells[4])});
    }
    ASSERT_EQ(second.size(), 1610u);
    const Spek_Type& b = *list[1];
    EXPECT_EQ(b.AnzahlWerte, 1610);
    // Half a unit of the second decimal, the precision to which the export prints wavelengths.
    EXPECT_NEAR(b.StartX, 174.78, 0.005);
    EXPECT_NEAR(lastX(b), 1100.40, 0.005);
    expectMatchesExport(b, second, b.StartX, lastX(b), 2, 5, "feather channel 2");

    // The first channel stores 216 of its 256 pixels, as the independent reader found too.
    std::vector<ExportRow> first;
    const std::vector<std::string> dump = lines(sample("_reference/lightr__parsers.md"));
    const auto start = std::find_if(dump.begin(), dump.end(), [](const std::string& l) { return l.find("rfl8_1") != std::string::npos; });
    ASSERT_NE(start, dump.end());
    // Reads from the line naming the sample up to its metadata block, so tables of other samples
    // further down do not mix in.
    for (auto it = start; it != dump.end() && it->find("$metadata") == std::string::npos; ++it) {
        std::istringstream row(*it);
        int index;
        double wl, dark, white, scope, processed;
        // A table row has an index and five numbers. Heading and other text lines fail this
        // extraction and are passed over.
        if (row >> index >> wl >> dark >> white >> scope >> processed)
            first.push_back({wl, processed});
    }
    ASSERT_EQ(first.size(), 216u);
    const Spek_Type& a = *list[0];
    EXPECT_EQ(a.AnzahlWerte, 216);
    EXPECT_NEAR(a.StartX, 995.62, 0.005);
    EXPECT_NEAR(lastX(a), 2350.19, 0.005);
    expectMatchesExport(a, first, a.StartX, lastX(a), 2, 3, "feather channel 1");
}

TEST(InstrumentSamples, AvaSoft8RawCountsOfAPartialDetector)
{
    const std::string path = sample("avasoft8/1904090M1_0003.Raw8");
    REQUIRE_SAMPLE(path);
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.AnzahlWerte, 1019) << "of 1257 pixels";
    // The relative bound comes to about 0.0003 nm here and 0.0009 nm at the upper end.
    EXPECT_NEAR(s.StartX, 300.014, 1e-6 * 300.014);
    EXPECT_NEAR(lastX(s), 899.875, 1e-6 * 899.875);
    EXPECT_EQ(s.yachse, 5);
    EXPECT_EQ(s.Methode, 8);
}

// ---------------------------------------------------------------------------------------------
// Every sample of these formats: claimed by its own reader, and cut copies end cleanly.

TEST(InstrumentSamples, CutCopiesEndCleanly)
{
    struct Case {
        const char* file;
        int code;
        test::Decoder decode;
    };
    const Case cases[] = {
        {"chemstation_kd/test_data2.KD", 35, decodeAgilentChemstationFile},
        {"cary_bsw/R_white_nm.BSW", 42, decodeCaryBinaryFile},
        {"avasoft8/feather.RFL8", 37, decodeAvantesAvaSoft8File},
        {"avasoft8/d0001.Rfl8x", 37, decodeAvantesAvaSoft8File},
        {"avasoft8/eg.IRR8", 37, decodeAvantesAvaSoft8File},
        {"asd/soil.asd", 48, decodeAsdFile},
        {"negative/SpecsLab2sp2.sp2", 44, decodeYokogawaFile},
    };
    for (const Case& c : cases) {
        const std::string path = sample(c.file);
        REQUIRE_SAMPLE(path);
        // The whole file must be recognized under its own code before the decoder is tried
        // directly on its bytes.
        EXPECT_EQ(SpectrumFileTypeCode(path), c.code) << c.file;
        const std::vector<std::uint8_t> bytes = readWholeFile(path);
        // The last argument grows with the file, 251 for one of 10000 bytes, and the + 1 keeps it
        // above zero for files shorter than 40 bytes.
        test::expectCutCopiesEndCleanly(c.decode, bytes, path, bytes.size() / 40 + 1);
    }
}

} // namespace
