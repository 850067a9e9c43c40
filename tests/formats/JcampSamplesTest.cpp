// The JCAMP-DX reader on the shared samples, against what the files say of themselves
// (NPOINTS, FIRSTX, LASTX, FIRSTY, MAXY), against an independent reader's values (lightr's
// snapshot of the Ocean Optics exports) and, for the compressed test files, against their
// uncompressed twins.

#include "formats/JcampAsdf.h"
#include "formats/JcampReader.h"
#include "formats/OpenPipeline.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

// An empty result means that the samples are not set up or lack this subfolder. The tests take it
// as their sign to skip, so a machine without samples reports no failures.
std::string sampleDir(const std::string& folder)
{
    const std::string dir = test::samplesDir();
    return dir.empty() || !fs::exists(dir + "/" + folder) ? std::string() : dir + "/" + folder;
}

// Each byte becomes one char with no translation of line ends, so callers that split the text into
// lines may still find a carriage return at the end of each.
std::string fileText(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    return {bytes.begin(), bytes.end()};
}

// The numeric value of every "##LABEL=" of a text, in order (labels compared without blanks).
std::vector<double> labelValues(const std::string& text, const std::string& label)
{
    std::vector<double> out;
    // The label enters the pattern unescaped, so it must hold no regex characters. Blanks may
    // stand around the equals sign, and the number ends at the first character outside the class:
    // "##NPOINTS= 1801" gives 1801. A label without a number adds no entry, so the results of two
    // labels need not have the same length.
    const std::regex re("##" + label + "\\s*=\\s*([-+0-9.Ee]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1].str()));
    return out;
}


// The point whose x is nearest to x.
std::size_t nearest(const Spek_Type& s, double x)
{
    // Dividing by the signed step serves both directions: with StartX 4000 and dX -2, x 3990 gives
    // index 5. An x outside the record is clamped to its nearer end. The record needs a non-zero
    // step and at least one value, since size() - 1 would wrap on an empty one.
    const double k = std::nearbyint((x - s.StartX) / s.dX);
    return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(s.OrdinatenWerte.size() - 1)));
}

TEST(JcampIrLibrary, CountsEndsAndUnitsAsTheFilesState)
{
    const std::string dir = sampleDir("jcamp_dx_ir_library");
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    // Collects what the program would show the user while the files load; the last check of the
    // test requires that nothing was shown.
    test::ScopedPrompts prompts;
    std::size_t records = 0, files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        const std::string text = fileText(path);
        const SpekList list = LoadSpectrumListFromFile(path);
        ++files;
        records += list.size();
        // The labels of each block: the last of each kind before its data label.
        std::vector<double> npoints, firstX, lastX;
        // Each head runs from just after the previous data label to the next one. It can therefore
        // hold the link header or the previous block's values as well as its own labels, which is
        // why the last match of each label is taken.
        std::size_t from = 0;
        for (std::size_t at = text.find("##XY"); at != std::string::npos; at = text.find("##XY", at + 1)) {
            const std::string head = text.substr(from, at - from);
            // back() needs a match, so every block must state NPOINTS, FIRSTX and LASTX with a
            // number before its data label.
            npoints.push_back(labelValues(head, "NPOINTS").back());
            firstX.push_back(labelValues(head, "FIRSTX").back());
            lastX.push_back(labelValues(head, "LASTX").back());
            from = at + 1;
        }
        const auto deltaX = labelValues(text, "DELTAX");
        // Has to stop the test on a mismatch, because the loop below uses one index for the
        // records and for the label vectors.
        ASSERT_EQ(list.size(), npoints.size()) << path;
        for (std::size_t b = 0; b < list.size(); ++b) {
            const Spek_Type& s = *list[b];
            SCOPED_TRACE(path + " block " + std::to_string(b));
            EXPECT_EQ(s.AnzahlWerte, static_cast<int>(npoints[b]));
            EXPECT_EQ(s.xachse, xunit::Wavenumber);
            // The record may run the other way than the file, so the ends are compared as lower
            // and higher x rather than as first and last. Half a step is the most they may be off.
            const double a = s.xAt(0), z = s.xAt(s.OrdinatenWerte.size() - 1);
            const double low = std::min(a, z), high = std::max(a, z), half = std::abs(s.dX) / 2;
            EXPECT_NEAR(low, std::min(firstX[b], lastX[b]), half);
            // Some files give a LASTX one step beyond their own last abscissa (their last line's
            // x plus DELTAX for every further value on it); the lines hold.
            const double highEnd = std::max(firstX[b], lastX[b]);
            if (std::abs(high - highEnd) > half && !deltaX.empty()) {
                // Starts at the last data block, whose final line before "##END" carries the
                // highest x when the lines ascend.
                const std::string data = text.substr(text.rfind("##XYDATA"));
                std::istringstream lines(data);
                std::string line, lastLine;
                while (std::getline(lines, line) && line.rfind("##END", 0) != 0)
                    lastLine = line;
                std::istringstream tokens(lastLine);
                double x, v;
                // Starts at -1 because n values on a line span n - 1 steps: x 450 followed by
                // three values with DELTAX 1 ends at 450 + 2 = 452.
                int count = -1;
                tokens >> x;
                while (tokens >> v)
                    ++count;
                // The tolerance here is one whole step, twice that of the ordinary case.
                EXPECT_NEAR(high, x + count * std::abs(deltaX[0]), 2 * half);
            } else {
                EXPECT_NEAR(high, highEnd, half);
            }
            if (text.find("micromol/mol") != std::string::npos) {
                // The first ordinate of the first line times YFACTOR, times 100.
                EXPECT_EQ(s.yachse, yunit::Absorbance);
                // Skips the rest of the label line, so that the first two tokens are the x and the
                // first ordinate of the first data line.
                const std::string data = text.substr(text.find('\n', text.find("##XYDATA")) + 1);
                std::istringstream tokens(data);
                double x, y;
                tokens >> x >> y;
                const double expected = y * labelValues(text, "YFACTOR")[0] * 100;
                // The value is looked up by x since it may sit at either end of the record. The
                // small absolute term keeps the tolerance above zero when the expected value is 0.
                EXPECT_NEAR(s.OrdinatenWerte[nearest(s, x)], expected, 1e-9 * std::abs(expected) + 1e-15);
            }
        }
    }
    // Both totals describe the sample folder as it stands; adding or removing a file there means
    // changing them.
    EXPECT_EQ(files, 46u);
    EXPECT_EQ(records, 47u) << "one file is a link of two spectra";
    EXPECT_TRUE(prompts->shown.empty());
}

// All vectors run in parallel: index i of row, wl and each column belongs to the same printed
// line.
struct Snapshot {
    std::vector<int> row;
    std::vector<double> wl;
    std::vector<std::vector<double>> columns; // dark, white, scope
};

// lightr's printed head and tail of one parse of the Ocean Optics JCAMP exports.
Snapshot lightrRows(const std::string& reference, const std::string& call)
{
    Snapshot snap;
    // Done before the search so that callers can index the three columns even when the call is not
    // found and every vector stays empty.
    snap.columns.resize(3);
    const std::string text = fileText(reference);
    std::size_t at = text.find(call);
    if (at == std::string::npos)
        return snap;
    std::istringstream lines(text.substr(at));
    std::string line;
    std::getline(lines, line);
    // Takes row number, wavelength and the three columns; a fifth value must be present but is not
    // captured. Headings and blank lines fail the match and are passed over. A line "  7 301.5 1.2
    // 99.8 45.0 NA" gives row 7, wl 301.5 and the columns 1.2, 99.8 and 45.0.
    const std::regex row(R"(^\s+(\d+)\s+([0-9.]+)\s+([0-9.]+)\s+([0-9.]+)\s+([0-9.]+)\s+\S+\s*$)");
    // Stops at the metadata heading, so that rows of a later call in the same text are not mixed
    // in.
    while (std::getline(lines, line) && line.find("$metadata") == std::string::npos) {
        std::smatch m;
        if (!std::regex_match(line, m, row))
            continue;
        snap.row.push_back(std::stoi(m[1]));
        snap.wl.push_back(std::stod(m[2]));
        for (int c = 0; c < 3; ++c)
            snap.columns[static_cast<std::size_t>(c)].push_back(std::stod(m[3 + c]));
    }
    return snap;
}

class OceanOpticsExports : public ::testing::TestWithParam<const char*> {};

// Sample, dark and reference blocks against lightr's columns, interpolated to the grid x
// between two consecutive printed rows; lightr prints one decimal.
TEST_P(OceanOpticsExports, BlocksEqualTheIndependentReadersColumns)
{
    const std::string dir = sampleDir("jcamp_dx");
    const std::string ref = test::samplesDir() + "/_reference/lightr__parsers.md";
    if (dir.empty() || !fs::exists(ref))
        GTEST_SKIP() << "no sample folder";
    const std::string file = GetParam();
    const Snapshot snap = lightrRows(ref, "lr_parse_oceanoptics_jdx(test.file(");
    // The key is the quoted file name with its two closing brackets, which picks the printout of
    // this very file among the others.
    const Snapshot mine = lightrRows(ref, std::string("\"") + file + "\"))");
    // Also catches a key that was not found, which would leave no rows and nothing to compare.
    ASSERT_GT(mine.row.size(), 20u);
    test::ScopedPrompts prompts;
    const SpekList list = LoadSpectrumListFromFile(dir + "/" + file);
    ASSERT_EQ(list.size(), 3u);
    // The file holds its blocks as sample, dark, reference, while the printed columns are dark,
    // white, scope.
    const int blockOfColumn[3] = {1, 2, 0}; // dark, white (reference), scope (sample)
    std::size_t compared = 0;
    for (int c = 0; c < 3; ++c) {
        const Spek_Type& s = *list[static_cast<std::size_t>(blockOfColumn[c])];
        EXPECT_EQ(s.yachse, yunit::TransmittancePercent);
        EXPECT_EQ(s.AnzahlWerte, 3648);
        const auto& column = mine.columns[static_cast<std::size_t>(c)];
        for (std::size_t i = 0; i + 1 < mine.row.size(); ++i) {
            // Only neighbouring rows are used. Between the printed head and tail the row number
            // jumps, and a straight line across that gap would say nothing about the values in it.
            if (mine.row[i + 1] != mine.row[i] + 1)
                continue;
            for (std::size_t k = 0; k < s.OrdinatenWerte.size(); ++k) {
                const double x = s.xAt(k);
                if (x < mine.wl[i] || x > mine.wl[i + 1])
                    continue;
                const double expected = LinearInterpolate(mine.wl[i], column[i], mine.wl[i + 1], column[i + 1], x);
                // One printed decimal can be off by 0.05 through rounding; the extra 0.0001 covers
                // floating-point noise.
                EXPECT_NEAR(test::shownY(s, k), expected, 0.0501) << file << " column " << c << " x " << x;
                ++compared;
            }
        }
    }
    // Keeps the test from passing on nothing if no grid x should fall between two printed rows.
    EXPECT_GT(compared, 60u);
    (void)snap;
}

INSTANTIATE_TEST_SUITE_P(Samples, OceanOpticsExports, ::testing::Values("OceanOptics_period.jdx", "OceanOptics_comma.jdx"));

// The ends are given in stored order, so first is larger than last for a record that runs
// downward.
struct EndsCase {
    const char* file;
    int points;
    double first, last; // x of the first and last stored value
};

class JcampEnds : public ::testing::TestWithParam<EndsCase> {};

TEST_P(JcampEnds, PointsAndAxisEnds)
{
    const std::string dir = sampleDir("jcamp_dx");
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    const EndsCase& c = GetParam();
    const SpekList list = LoadSpectrumListFromFile(dir + "/" + c.file);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.AnzahlWerte, c.points);
    EXPECT_NEAR(s.xAt(0), c.first, 0.5);
    // Half an x unit is allowed at each end. With the count checked as well, this also bounds the
    // step: SPECFILE.DX has 1800 steps from 4000 to 400, thus about -2 each.
    EXPECT_NEAR(s.xAt(static_cast<std::size_t>(c.points - 1)), c.last, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Samples, JcampEnds,
                         ::testing::Values(EndsCase{"fitr_nitrocellulose.jdx", 7154, 7499, 600},
                                           EndsCase{"fixdec1.jdx", 3951, 4400, 450},
                                           EndsCase{"dupdec2.jdx", 3951, 4400, 450},
                                           EndsCase{"sqzdupd1.jdx", 18669, 5000, 500},
                                           EndsCase{"SPECFILE.DX", 1801, 4000, 400},
                                           EndsCase{"toluene.jdx", 335, 233.8172, 274.9571}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "fixdec1.jdx" becomes "fixdec1_jdx".
                             std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return n;
                         });

// Every readable block of the sample folder holds NPOINTS values whose first one (at FIRSTX)
// is FIRSTY, compressed or not.
TEST(JcampSamples, ValuesMatchTheirOwnFirstyAndCount)
{
    const std::string dir = sampleDir("jcamp_dx");
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    test::ScopedPrompts prompts;
    std::size_t checked = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        // Files of another type are left out here; the last test of this suite gives every entry
        // to the JCAMP reader.
        if (SpectrumFileTypeCode(path) != 7)
            continue;
        SpekList list;
        // An unreadable file is no failure in this test. What the list holds afterwards decides
        // below whether the file is compared.
        try {
            LoadSpectrumListInto(list, path);
        } catch (const Error&) {
        }
        const std::string text = fileText(path);
        const auto firstY = labelValues(text, "FIRSTY"), firstX = labelValues(text, "FIRSTX");
        const auto npoints = labelValues(text, "NPOINTS");
        // Compares only where the labels clearly belong to the record: one record with values, one
        // FIRSTY, one NPOINTS and an XYDATA table. With several blocks it would be open which
        // label goes with which record.
        if (list.size() != 1 || list[0]->OrdinatenWerte.empty() || firstY.size() != 1 || npoints.size() != 1 ||
            text.find("##XYDATA") == std::string::npos)
            continue;
        const Spek_Type& s = *list[0];
        SCOPED_TRACE(path);
        EXPECT_EQ(s.AnzahlWerte, static_cast<int>(npoints[0]));
        const double y = test::shownY(s, nearest(s, firstX[0]));
        // FIRSTY is written with a few digits; transmittance at or below 0 is stored as 1e-10.
        if (!(s.yachse == yunit::Transmittance && firstY[0] <= 0)) {
            EXPECT_NEAR(y, firstY[0], 1e-4 * std::abs(firstY[0]) + 1e-6);
        }
        ++checked;
    }
    // Without a lower limit, a reader that failed on every file would pass, as each one would
    // simply be skipped.
    EXPECT_GE(checked, 10u);
}

// The decoder against the test set's twins: one table written plainly, packed, squeezed,
// as differences and with duplicates.
std::vector<double> firstTable(const std::string& path)
{
    const std::string text = fileText(path);
    std::size_t at = text.find("##XYDATA");
    if (at == std::string::npos)
        at = text.find("##DATA TABLE");
    std::istringstream lines(text.substr(text.find('\n', at) + 1));
    std::vector<double> out;
    // Lives outside the loop because a line can depend on the one before it: in the difference
    // form, a line opens by repeating the last ordinate of the previous line as a check.
    AsdfState state;
    AsdfLine line;
    std::string raw;
    // The next label ends the table, so only the first table of a file is decoded.
    while (std::getline(lines, raw) && raw.find("##") == std::string::npos) {
        std::string_view data = raw;
        // Cuts off a "$$" comment. Without one, find gives npos and the whole line stays. The view
        // points into raw and holds only until the next getline.
        data = data.substr(0, data.find("$$"));
        if (!data.empty() && data.back() == '\r')
            data.remove_suffix(1);
        const AsdfStatus status = decodeAsdfLine(data, 1.0, state, out, line, 100'000'000);
        // Blank and comment-only lines may report Empty. A failed check does not stop the loop, so
        // every bad line is listed with its file.
        EXPECT_TRUE(status == AsdfStatus::Ok || status == AsdfStatus::Empty) << path << ": " << raw;
    }
    return out;
}

struct TwinCase {
    const char* plain;
    std::vector<const char*> compressed;
};

class JcampTwins : public ::testing::TestWithParam<TwinCase> {};

TEST_P(JcampTwins, DecodeToTheSameValues)
{
    const std::string dir = sampleDir("jcamp_dx");
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    const std::vector<double> plain = firstTable(dir + "/" + GetParam().plain);
    // Two empty tables would agree as well, so the plain one must first prove to hold data.
    ASSERT_GT(plain.size(), 100u);
    for (const char* name : GetParam().compressed) {
        const std::vector<double> other = firstTable(dir + "/" + name);
        ASSERT_EQ(other.size(), plain.size()) << name;
        // Counts the deviations instead of checking each value, which keeps a failure to one
        // message. The tolerance is relative, so where the plain value is 0 the other must be
        // exactly 0.
        std::size_t differ = 0;
        for (std::size_t k = 0; k < plain.size(); ++k)
            differ += std::abs(other[k] - plain[k]) > 1e-9 * std::abs(plain[k]);
        EXPECT_EQ(differ, 0u) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, JcampTwins,
                         ::testing::Values(TwinCase{"o01.jdx", {"o02.jdx", "o04.jdx", "o05.jdx", "o08.jdx", "o07.jdx", "o10.jdx"}},
                                           // (sqzdec1.jdx holds the same table but writes its second value with the other sign.)
                                           TwinCase{"BRUKPAC.DX", {"TEST32.DX"}},
                                           TwinCase{"ofid1.jdx", {"ofid3.jdx", "ofid4.jdx"}}));

// Every file of the folder gives records, nothing, or one of the program's errors.
TEST(JcampSamples, NoFileCrashesOrInventsValues)
{
    const std::string dir = sampleDir("jcamp_dx");
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    test::ScopedPrompts prompts;
    for (const auto& entry : fs::directory_iterator(dir)) {
        SpekList list;
        // Only the program's own error type is caught; any other exception escapes and fails the
        // test.
        try {
            LoadJcampFile(list, entry.path().string());
        } catch (const Error& e) {
            EXPECT_STRNE(e.what(), "");
        }
        // Runs after an error too, so records added before the throw must also be consistent.
        for (const SpekPtr& s : list) {
            EXPECT_EQ(static_cast<std::size_t>(s->AnzahlWerte), s->OrdinatenWerte.size()) << entry.path();
            // An empty record is accepted, but a single value is not, since one point defines no x
            // step.
            EXPECT_NE(s->OrdinatenWerte.size(), 1u) << entry.path();
        }
    }
}

} // namespace
