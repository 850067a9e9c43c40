// WiRE files of the shared samples, checked against their own Singles read here (the grid's end
// values are file values, every value lies between the file values around its x), and small
// LabSpec files built field by field.

#include "formats/LabSpecWireReaders.h"
#include "formats/OpenPipeline.h"

#include "core/Errors.h"
#include "core/FileIO.h"

#include "support/BinaryImage.h"
#include "support/DamagedInput.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>

using namespace ardeno;
using test::BinaryImage;

namespace {

// ---- WiRE ----

struct WdfSampleCase {
    // The name becomes part of the test name, so it must be unique and purely alphanumeric. startX
    // and lastX follow the stored order, and startX is the larger one where the record runs
    // downward.
    const char* name;
    const char* file;
    std::size_t spectra, points;
    int xachse;
    double startX, lastX;
};

class WdfSamples : public ::testing::TestWithParam<WdfSampleCase> {};

// Builds the little-endian word from its highest byte down, so neither the byte order of the
// machine nor the alignment of the offset matters: 00 00 80 3F becomes 0x3F800000, which is 1.0.
// All four bytes from the offset on must lie inside the vector.
float singleAt(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t u = 0;
    for (int k = 3; k >= 0; --k)
        u = (u << 8) | b[at + static_cast<std::size_t>(k)];
    return std::bit_cast<float>(u);
}

TEST_P(WdfSamples, GiveEverySpectrumOnTheSharedGrid)
{
    const WdfSampleCase& c = GetParam();
    const std::string dir = test::samplesDir();
    const std::string path = dir + "/wdf/" + c.file;
    if (dir.empty() || !std::filesystem::exists(path))
        GTEST_SKIP() << "no sample " << c.file;
    const SpekList list = LoadSpectrumListFromFile(path);
    // Stops here on a wrong count, as the offsets and list indices below rely on it.
    ASSERT_EQ(list.size(), c.spectra);

    // The file's own x list, in ascending order with each point's index.
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    const std::size_t n = c.points, m = c.spectra;
    std::vector<double> x(n);
    // The spectra start at byte 528 with four bytes per value, and the x list follows 52 bytes
    // after their end, hence 580. In sp.wdf, with one spectrum of 1015 points, it starts at 580 +
    // 4060 = 4640.
    for (std::size_t j = 0; j < n; ++j)
        x[j] = singleAt(bytes, 580 + 4 * m * n + 4 * j);
    // Sorts indices instead of the x values, so that each entry still leads to its ordinate in the
    // file's own order.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });

    const std::string stem = std::filesystem::path(c.file).stem().string();
    // Of large maps a sample of spectra, the last among them.
    const std::size_t every = std::max<std::size_t>(1, m / 20);
    // Counts down from the last spectrum. As i is unsigned it cannot go below 0, so a step that
    // would do so sets i to m and ends the loop. With 2205 spectra the stride is 110, and the
    // indices run 2204, 2094 and so on down to 4.
    for (std::size_t i = m - 1; i < m; i = i >= every ? i - every : m) {
        const Spek_Type& s = *list[i];
        // The subfile number counts from 1 and appears only when the file holds more than one
        // spectrum.
        EXPECT_EQ(s.Text1, m > 1 ? stem + "; subfile #" + std::to_string(i + 1) : stem);
        EXPECT_EQ(s.xachse, c.xachse);
        EXPECT_EQ(s.yachse, 5);
        EXPECT_EQ(s.Methode, 3);
        ASSERT_EQ(s.OrdinatenWerte.size(), n);
        EXPECT_NEAR(s.StartX, c.startX, 0.01);
        EXPECT_NEAR(s.xAt(n - 1), c.lastX, 0.01);
        // Reads value j of spectrum i straight from the file; the spectra lie one after another, n
        // values each.
        const auto y = [&](std::size_t j) { return static_cast<double>(singleAt(bytes, 528 + 4 * (i * n + j))); };
        // The grid's ends are the file's end points.
        const bool upward = s.dX > 0;
        // Exact equality is intended: the end points of the grid coincide with file points, so
        // nothing may be interpolated there.
        EXPECT_EQ(s.OrdinatenWerte.front(), y(upward ? order.front() : order.back()));
        EXPECT_EQ(s.OrdinatenWerte.back(), y(upward ? order.back() : order.front()));
        double largest = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double xk = s.xAt(k);
            // Finds the two file points around the grid x: b is the first one not below it, a the
            // one before. Beyond either end both become the same end point, and the value must
            // then equal that point's ordinate.
            const auto hi = std::lower_bound(order.begin(), order.end(), xk,
                                             [&](std::size_t a, double v) { return x[a] < v; });
            const std::size_t b = hi == order.end() ? order.back() : *hi;
            const std::size_t a = hi == order.begin() ? b : *(hi - 1);
            const double v = s.OrdinatenWerte[k];
            // A linear interpolation cannot leave the range of its two neighbours; the slack only
            // absorbs rounding.
            EXPECT_GE(v, std::min(y(a), y(b)) - 1e-9) << i << " " << k;
            EXPECT_LE(v, std::max(y(a), y(b)) + 1e-9) << i << " " << k;
            largest = std::max(largest, v);
        }
        // The scale follows the largest ordinate: a maximum of 5 gives 1.301 / 5 = 0.26. Since
        // largest starts at 0, a spectrum with no positive value is expected to have 0, which also
        // avoids a division by zero.
        EXPECT_DOUBLE_EQ(s.cd, largest > 0 ? std::log10(20.0) / largest : 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, WdfSamples,
    ::testing::Values(WdfSampleCase{"Single", "sp.wdf", 1, 1015, 5, 2787.51, 1226.28},
                      // Its x list runs upward: the record starts at the largest shift.
                      WdfSampleCase{"Streamline", "renishaw_test_streamline.wdf", 2205, 394, 5, 1667.69, 924.20},
                      // The x lists of these three hold nm.
                      WdfSampleCase{"MapInNanometres", "renishaw_test_map.wdf", 9, 47, 1, 346.77, 350.68},
                      WdfSampleCase{"LineInNanometres", "renishaw_test_linescan.wdf", 5, 40, 1, 361.31, 364.64},
                      WdfSampleCase{"SpectrumInNanometres", "renishaw_test_spectrum.wdf", 1, 36, 1, 326.02, 328.98},
                      WdfSampleCase{"UndefinedUnit", "renishaw_test_undefined.wdf", 2, 1015, 5, 2742.59, 1170.95},
                      WdfSampleCase{"Interrupted", "interrupted_acquisition.wdf", 16, 1010, 5, 1128.63, -163.69}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WdfReader, InterruptedAcquisitionEndsInEmptySpectra)
{
    const std::string path = test::samplesDir() + "/wdf/interrupted_acquisition.wdf";
    if (test::samplesDir().empty() || !std::filesystem::exists(path))
        GTEST_SKIP() << "no sample";
    const SpekList list = LoadSpectrumListFromFile(path);
    ASSERT_EQ(list.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        const auto& v = list[i]->OrdinatenWerte;
        const bool allZero = std::all_of(v.begin(), v.end(), [](double y) { return y == 0; });
        // The last four spectra hold only zeros, yet they are still returned, so that the list
        // keeps the count stated in the file. The first twelve must each hold some non-zero value.
        EXPECT_EQ(allZero, i >= 12) << i;
    }
}

// points x spectra Singles from 528, the unit word and the x list after them.
BinaryImage wdfFile(int points, int spectra, int unit, const std::vector<float>& x, const std::vector<float>& y)
{
    BinaryImage f;
    f.text(0, "WDF1").i32(60, points).i32(64, spectra);
    f.f32s(528, y);
    // Taken from the counts, not from the size of y, so y must hold exactly points times spectra
    // values. For 4 points and 2 spectra the values end at 560, the unit stands at 608 and the x
    // list fills 612 to 627.
    const std::size_t after = 528 + 4 * static_cast<std::size_t>(points) * static_cast<std::size_t>(spectra);
    f.i32(after + 48, unit).f32s(after + 52, x);
    return f;
}

TEST(WdfReader, ResamplesEachSpectrumOntoTheSharedGrid)
{
    // x unevenly spaced and running downward, unit nm: the records run upward.
    const std::vector<float> x = {500, 450, 300, 100};
    SpekList list;
    // Unit word 3 has to come out as x axis code 1. The path is only a name here, from which the
    // titles below are formed.
    decodeRenishawWdfFile(list, wdfFile(4, 2, 3, x, {5, 4.5f, 3, 1, 10, 20, 30, 40}), "/data/map.wdf");
    ASSERT_EQ(list.size(), 2u);
    for (const auto& s : list) {
        EXPECT_EQ(s->xachse, 1);
        EXPECT_DOUBLE_EQ(s->StartX, 100);
        // Four points span three steps, from 100 to 500.
        EXPECT_DOUBLE_EQ(s->dX, 400.0 / 3);
        EXPECT_EQ(s->Text4, "Renishaw Wire *.wdf binary file");
        EXPECT_EQ(s->Typ, 73);
    }
    // y = x / 100 for the first spectrum: the grid's own x / 100.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(list[0]->OrdinatenWerte[k], list[0]->xAt(k) / 100, 1e-12) << k;
    // The second grid x is 233.33, between the file points 100 (y 40) and 300 (y 30), so the
    // expected value is 40 - 10 * 133.33 / 200 = 33.33.
    EXPECT_NEAR(list[1]->OrdinatenWerte[1], 40 + (100 + 400.0 / 3 - 100) / 200 * (30 - 40), 1e-12);
    EXPECT_EQ(list[0]->Text1, "map; subfile #1");
    EXPECT_EQ(list[1]->Text1, "map; subfile #2");
}

TEST(WdfReader, CountsTheFileCannotHoldAreRefused)
{
    struct Case {
        const char* name;
        int points, spectra;
        std::size_t cut; // bytes taken off the end
        int records;     // -1: ReadError
    };
    // Zero or negative counts, and a single point, give an empty list without an error; counts
    // larger than the file give ReadError. The largest ones also test the size arithmetic:
    // 0x40000000 squared would wrap to 0 in 32 bits and seem to fit.
    const Case cases[] = {
        {"whole", 4, 2, 0, 2},
        {"x list one byte short", 4, 2, 1, -1},
        {"no spectra", 4, 0, 0, 0},
        {"negative spectra", 4, -1, 0, 0},
        {"spectra too many", 4, 0x7FFFFFFF, 0, -1},
        {"one point has no step", 1, 2, 0, 0},
        {"points negative", -1, 2, 0, 0},
        {"points too many", 0x7FFFFFFF, 2, 0, -1},
        {"both large", 0x40000000, 0x40000000, 0, -1},
    };
    for (const Case& c : cases) {
        BinaryImage f = wdfFile(4, 2, 1, {400, 300, 200, 100}, {1, 2, 3, 4, 5, 6, 7, 8});
        // Each case starts from the same complete file and only overwrites the two counts, so the
        // count or the cut alone decides the outcome.
        f.i32(60, c.points).i32(64, c.spectra).size(f.bytes.size() - c.cut);
        SpekList list;
        if (c.records < 0) {
            EXPECT_THROW(decodeRenishawWdfFile(list, f, "/data/map.wdf"), ReadError) << c.name;
            // A refused file must leave no partial records behind.
            EXPECT_TRUE(list.empty()) << c.name;
        } else {
            decodeRenishawWdfFile(list, f, "/data/map.wdf");
            EXPECT_EQ(list.size(), static_cast<std::size_t>(c.records)) << c.name;
        }
    }
    test::ScopedPrompts prompts;
    SpekList list;
    // A wrong mark at the start is reported to the user by a prompt with the path, not by an
    // exception.
    decodeRenishawWdfFile(list, BinaryImage().text(0, "WDF2").size(700), "/data/other.wdf");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{"/data/other.wdf\n\nis no recognized Renishaw *.wdf file!!"}));
}

// ---- LabSpec ----

// A LabSpec file written field after field.
class NgsWriter {
public:
    // The image and the write position go together: every method writes at the position and moves
    // it past the field. Setting the position directly jumps to a field with a fixed offset.
    BinaryImage f;
    std::size_t at = 0;

    // One length byte comes before the text, so "Quartz" moves the position by 7.
    NgsWriter& counted(std::string_view s)
    {
        f.counted(at, s);
        at += 1 + s.size();
        return *this;
    }
    // Also sets the image size, so that a gap at the very end of the file exists even though
    // nothing is written after it.
    NgsWriter& skip(std::size_t n)
    {
        at += n;
        f.size(at);
        return *this;
    }
    NgsWriter& u8(std::uint8_t v)
    {
        f.u8(at++, v);
        return *this;
    }
    NgsWriter& i32(std::int32_t v)
    {
        f.i32(at, v);
        at += 4;
        return *this;
    }
    // Writes the bare values; where a count belongs before them, the caller writes it as a field
    // of its own.
    NgsWriter& singles(const std::vector<float>& v)
    {
        f.f32s(at, v);
        at += 4 * v.size();
        return *this;
    }
};

// Values and units belong to the keys by position. The units have no count of their own in the
// file, so there should be as many of them as values.
struct Acquisition {
    std::vector<std::string> keys, values, units;
};

// The header, the values, the fields up to the x range (or list), then `tables` counted "Table"
// marks with the acquisition table after the last one, named `tableName`.
NgsWriter ngsFile(const std::vector<float>& y, float x1, float x2, const std::vector<float>& xList,
                  const Acquisition& acq, int tables = 2, std::string_view tableName = "ACQ", bool zeroRun = false)
{
    NgsWriter w;
    w.f.text(0, "NGSNEXTGEN");
    // The format name has a fixed place at 18 and the title at 38; the fields after the title
    // follow one another without fixed offsets.
    w.at = 18;
    w.counted("DataMatrix");
    w.at = 38;
    // The title takes 38 to 44 and the gap ends at 60, so the point count stands at 61 and the
    // values begin at 73. The test with damaged copies relies on 61, and a title of another length
    // would move it.
    w.counted("Quartz").skip(16).i32(static_cast<std::int32_t>(y.size())).skip(8).singles(y).skip(2);
    if (zeroRun)
        w.u8(0).u8(0).u8(0).u8(7).skip(1); // zeros up to a non-zero byte, one byte skipped
    w.u8(3).skip(3).u8(2).skip(2).skip(2).u8(1).skip(1).u8(0).skip(16);
    // The range is written even when a list follows. The list then stands 20 bytes after it.
    w.singles({x1, x2});
    if (!xList.empty())
        w.skip(20).singles(xList);
    w.skip(9);
    for (int t = 0; t < tables; ++t)
        w.skip(5).counted("Table");
    w.counted(tableName).counted("acquisition").skip(4);
    // Keys and values each carry their own count byte, which lets a test write fewer values than
    // keys.
    w.u8(static_cast<std::uint8_t>(acq.keys.size())).skip(1);
    for (const auto& k : acq.keys)
        w.counted(k);
    w.skip(2).counted("a").counted("b").skip(10);
    w.u8(static_cast<std::uint8_t>(acq.values.size())).skip(1);
    for (const auto& v : acq.values)
        w.counted(v);
    w.skip(2);
    for (const auto& u : acq.units)
        w.counted(u);
    return w.skip(4);
}

// "1,5" has a decimal comma and the other numbers a point, so the tests cover both ways of
// writing.
const Acquisition Parameters = {{"Exposition", "Laser", "X", "Y", "Z", "Grating"},
                                {"0.5", "532.1", "1,5", "-2", "3", "600"},
                                {"s", "nm", "µm", "µm", "µm", "gr/mm"}};

// The bytes come from the writer and the path is not a real file; the title is expected from the
// field inside the data.
SpekList readNgs(const NgsWriter& w)
{
    SpekList list;
    decodeHoribaNgsFile(list, w.f, "/data/quartz.ngs");
    return list;
}

TEST(LabSpecReader, RangeFilesKeepTheValuesReversedFromTheSecondX)
{
    // Five values over 100 to 500 give steps of 100. The record is turned round to start at 500,
    // so the last value of the file becomes the first one stored.
    const SpekList list = readNgs(ngsFile({1, 2, 3, 4, 5}, 100, 500, {}, {}, 0));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 54);
    EXPECT_EQ(s.Text4, "horiba_labspec");
    EXPECT_EQ(s.Text1, "Quartz");
    EXPECT_EQ(s.xachse, 5);
    EXPECT_EQ(s.yachse, 9);
    EXPECT_EQ(s.Methode, 3);
    EXPECT_DOUBLE_EQ(s.StartX, 500);
    EXPECT_DOUBLE_EQ(s.dX, -100);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{5, 4, 3, 2, 1}));
    // Without the acquisition table the spectrum stays as counts.
    EXPECT_TRUE(s.LogText.empty());
    // The exposure stays at -1 when no acquisition table supplies one.
    EXPECT_EQ(s.BelichtungsZeit, -1.0);
}

TEST(LabSpecReader, ListFilesAreResampledToRunDownward)
{
    // The optional run of zeros after the values must not change the result, so both forms have to
    // meet the same expectations.
    for (bool zeroRun : {false, true}) {
        const SpekList list = readNgs(ngsFile({1, 2, 4, 5}, 0, 4, {100, 200, 400, 500}, {}, 1, "ACQ", zeroRun));
        ASSERT_EQ(list.size(), 1u) << zeroRun;
        const Spek_Type& s = *list[0];
        EXPECT_DOUBLE_EQ(s.StartX, 500);
        EXPECT_NEAR(s.dX, -400.0 / 3, 1e-12);
        // The file values equal x / 100. The second grid x is 500 - 133.33 = 366.67, so 3.6667 is
        // expected, interpolated between the points at 200 and 400.
        EXPECT_NEAR(s.OrdinatenWerte[1], 1 + (500 - 400.0 / 3 - 100) / 100, 1e-12);
        EXPECT_DOUBLE_EQ(s.cd, std::log10(20.0) / 5);
        EXPECT_TRUE(s.LogText.empty()); // one "Table" mark only
    }
}

TEST(LabSpecReader, AcquisitionTableGivesLogLinesExposureAndPositions)
{
    // With a decimal comma set, the log lines must show "0,5" for the file's "0.5", while "1,5"
    // stays as it is.
    test::ScopedSeparators comma(',');
    const SpekList list = readNgs(ngsFile({10, 20, 30, 40}, 100, 400, {}, Parameters));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    // One line per key that has a value: six keys, six values.
    EXPECT_EQ(s.LogText, (std::vector<std::string>{"Exposition = 0,5 s", "Laser = 532,1 nm", "X = 1,5 µm",
                                                   "Y = -2 µm", "Z = 3 µm", "Grating = 600 gr/mm"}));
    // The file states 0.5 s and the field holds 500, the same time in milliseconds.
    EXPECT_DOUBLE_EQ(s.BelichtungsZeit, 500);
    EXPECT_DOUBLE_EQ(s.Wellenlaenge, 532.1);
    EXPECT_DOUBLE_EQ(s.xPosition, 1.5);
    EXPECT_DOUBLE_EQ(s.yPosition, -2);
    EXPECT_DOUBLE_EQ(s.zPosition, 3);
    // Counts per second with their exposure: the stored values stay the counts read.
    EXPECT_EQ(s.yachse, 10);
    // The values are reversed but not divided by the exposure: the first is 40, not 40 / 0.5 = 80.
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{40, 30, 20, 10}));
}

TEST(LabSpecReader, MoreKeysThanValuesGiveOneLinePerValue)
{
    // Values and units are cut together so that the units still match, while all six keys stay in
    // the file.
    Acquisition acq = Parameters;
    acq.values.resize(2);
    acq.units.resize(2);
    const SpekList list = readNgs(ngsFile({10, 20, 30, 40}, 100, 400, {}, acq));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->LogText, (std::vector<std::string>{"Exposition = 0.5 s", "Laser = 532.1 nm"}));
}

TEST(LabSpecReader, OtherTableNamesAndBadValues)
{
    // A table under another name is passed over: no log lines, and the y axis keeps code 9 for
    // counts instead of 10.
    const SpekList other = readNgs(ngsFile({10, 20, 30, 40}, 100, 400, {}, Parameters, 2, "DATA"));
    ASSERT_EQ(other.size(), 1u);
    EXPECT_TRUE(other[0]->LogText.empty());
    EXPECT_EQ(other[0]->yachse, 9);

    Acquisition bad = Parameters;
    // Index 2 is the value of X, which has to be a number. The failed conversion must reach the
    // caller and leave the list empty, although the spectrum itself was complete.
    bad.values[2] = "left";
    SpekList list;
    EXPECT_THROW(decodeHoribaNgsFile(list, ngsFile({10, 20, 30, 40}, 100, 400, {}, bad).f, "/data/q.ngs"),
                 ConvertError);
    EXPECT_TRUE(list.empty());
}

TEST(LabSpecReader, OtherFilesAreRefusedWithTheirMessages)
{
    test::ScopedPrompts prompts;
    SpekList list;
    decodeHoribaNgsFile(list, BinaryImage().text(0, "NGSOLD").size(64), "/data/a.ngs");
    NgsWriter flavour = ngsFile({1, 2, 3, 4}, 1, 4, {}, {});
    // The replacement is padded to ten characters, the length of "DataMatrix", so that it
    // overwrites the name in place and the other fields keep their offsets.
    flavour.f.counted(18, "Spectrum  ");
    decodeHoribaNgsFile(list, flavour.f, "/data/b.ngs");
    EXPECT_TRUE(list.empty());
    // Two checks with separate messages: first the mark at the start of the file, then the format
    // name at 18.
    EXPECT_EQ(prompts->shown,
              (std::vector<std::string>{"/data/a.ngs\n\nis no recognized Horiba LabSpec file!!",
                                        "/data/b.ngs\n\nis no recognized flavor of Horiba LabSpec *.ngs file!!"}));
    // One point has no x step.
    EXPECT_TRUE(readNgs(ngsFile({1}, 100, 400, {}, {})).empty());
}

// ---- damaged files ----

TEST(LabSpecWireReaders, DamagedCopiesGiveRecordsOrTheirErrors)
{
    const auto wdf = [](SpekList& l, std::span<const std::uint8_t> b) { decodeRenishawWdfFile(l, b, "/data/x.wdf"); };
    // The offsets 60 and 64 are the point count and the spectrum count, from which the reader
    // works out the extent of the data.
    test::expectDamagedCopiesHandled(wdf, wdfFile(4, 2, 1, {400, 300, 200, 100}, {1, 2, 3, 4, 5, 6, 7, 8}),
                                     {{60}, {64}}, 5);
    const std::string sample = test::samplesDir() + "/wdf/sp.wdf";
    // The real file is an extra: without the samples the test does not skip, since the files built
    // here still run.
    if (!test::samplesDir().empty() && std::filesystem::exists(sample))
        test::expectDamagedCopiesHandled(wdf, readWholeFile(sample), {{60}, {64}}, 997);

    // The point count, and the count bytes of the title and the format name.
    test::expectDamagedCopiesHandled(
        [](SpekList& l, std::span<const std::uint8_t> b) { decodeHoribaNgsFile(l, b, "/data/x.ngs"); },
        ngsFile({10, 20, 30, 40}, 100, 400, {}, Parameters).f, {{61}, {38, 1}, {18, 1}}, 3);
}

} // namespace
