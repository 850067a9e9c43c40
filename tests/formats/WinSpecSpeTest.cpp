// SPE camera files: fixtures made here for the header's variants and damaged files, and the
// shared samples (WinSpec files and a LightField footer).

#include "formats/OpenPipeline.h"
#include "formats/WinSpecSpeReader.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ardeno;

// Fixtures name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Builds SPE camera files in memory, decodes them with decodeWinSpecSpe and compares the resulting
// records with values worked out by hand. A SpeFile holds the header fields, and bytes() turns
// them into a 4100-byte header, the frame data and an optional XML footer, which decode() passes
// to the reader. The pixel values come from value(), so a test can tell from an ordinate which
// frame, stripe and pixel it came from. The sample tests instead read real files from the samples
// directory, through LoadSpectrumListFromFile or by reusing a real footer on a built file, and are
// skipped when the samples are absent.
struct SpeFile {
    // In seconds, while the records hold milliseconds: 0.1 is expected back as 100. The tests set
    // fields with designated initializers, which must follow the declaration order, so moving a
    // field here breaks them.
    float exposure = 0.1f;
    std::uint16_t xdim = 5, ydim = 1, frames = 1;
    std::int16_t dataType = 3;
    std::uint16_t startx = 1, groupx = 1;
    std::string unit;
    // Written as given and not derived from the number of coefficients, so a test can let the two
    // disagree.
    std::uint8_t order = 1;
    // At most six: they start at byte 3263 and take 8 bytes each, so a seventh would land on 3311,
    // where the laser is written afterwards.
    std::vector<double> coefficients = {0, 1};
    double laser = 0;
    std::string footer; // appended after the data; its offset goes into the header
    std::int32_t signature = 0x01234567;
    // Must not exceed the file's size, since the subtraction in bytes() is unsigned.
    std::size_t cut = 0; // bytes taken off the end

    // Value k of stripe s of frame f.
    static double value(int f, int s, int k) { return 100 * f + 10 * s + k + 1; }

    // Lays out the header first, then the values, then the footer, and shortens the result last.
    // The header fields are patched in at fixed offsets, so whatever no field covers keeps the
    // fill value.
    std::vector<std::uint8_t> bytes() const
    {
        ByteWriter w;
        w.fill(4100);
        // A reference to the writer's own buffer, so it stays valid while the data is appended and
        // put can still patch the header afterwards.
        auto& b = w.buffer();
        // Overwrites bytes in place and never grows the buffer: the target range must already
        // exist. Each field goes through a small writer of its own to get its little-endian form.
        const auto put = [&](std::size_t at, auto writeOne) {
            ByteWriter one;
            writeOne(one);
            std::copy(one.buffer().begin(), one.buffer().end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        };
        put(10, [&](ByteWriter& o) { o.f32le(exposure); });
        put(42, [&](ByteWriter& o) { o.u16le(xdim); });
        put(108, [&](ByteWriter& o) { o.i16le(dataType); });
        put(656, [&](ByteWriter& o) { o.u16le(ydim); });
        put(1446, [&](ByteWriter& o) { o.u16le(frames); });
        put(1512, [&](ByteWriter& o) { o.u16le(startx); });
        put(1516, [&](ByteWriter& o) { o.u16le(groupx); });
        put(2996, [&](ByteWriter& o) { o.i32le(signature); });
        // Written before the order at 3101, so a unit has 83 bytes before it would run into that
        // field.
        put(3018, [&](ByteWriter& o) { o.bytes(unit); });
        put(3101, [&](ByteWriter& o) { o.u8(order); });
        put(3263, [&](ByteWriter& o) {
            for (const double c : coefficients)
                o.f64le(c);
        });
        put(3311, [&](ByteWriter& o) { o.f64le(laser); });
        // Pixels vary fastest, then stripes, then frames; the expected legends and the offsets of
        // the cut file depend on this nesting.
        for (int f = 0; f < frames; ++f)
            for (int s = 0; s < ydim; ++s)
                for (int k = 0; k < xdim; ++k) {
                    const double v = value(f, s, k);
                    switch (dataType) {
                    case 0:
                        w.f32le(static_cast<float>(v));
                        break;
                    case 1:
                        w.i32le(static_cast<std::int32_t>(v));
                        break;
                    case 2:
                        w.i16le(static_cast<std::int16_t>(v));
                        break;
                    // Takes 3 and also unknown codes, so a file with type 8 still carries complete
                    // data and only its type code is wrong.
                    default:
                        w.u16le(static_cast<std::uint16_t>(v));
                        break;
                    }
                }
        if (!footer.empty()) {
            // Taken before the footer is appended, so it is the footer's first byte: 4110 for the
            // default five UInt16 values. Without a footer the offset field is left alone.
            const std::uint64_t at = w.size();
            put(678, [&](ByteWriter& o) { o.u64le(at); });
            w.bytes(footer);
        }
        std::vector<std::uint8_t> out = w.take();
        // Cuts from the very end, so a footer goes first, then the data, then the header; the
        // header fields still describe the uncut file.
        out.resize(out.size() - cut);
        return out;
    }
};

// The default name supplies the "cam" that the legends start with.
SpekList decode(const SpeFile& file, const std::string& name = "/data/cam.spe")
{
    SpekList list;
    decodeWinSpecSpe(list, file.bytes(), name);
    return list;
}

// Joins the wavelengths with commas; std::to_string writes six decimals, so 702.5 becomes
// 702.500000. The exposure is a string of milliseconds so that a test can also pass text that is
// no number.
std::string footerWith(const std::vector<double>& wavelengths, const std::string& exposure = "4000")
{
    std::string list;
    for (std::size_t i = 0; i < wavelengths.size(); ++i)
        list += (i ? "," : "") + std::to_string(wavelengths[i]);
    return "<SpeFormat><Calibrations><WavelengthMapping><Wavelength xml:space=\"preserve\">" + list +
           "</Wavelength></WavelengthMapping></Calibrations><Experiment><ExposureTime type=\"Double\">" + exposure +
           "</ExposureTime></Experiment></SpeFormat>";
}

} // namespace

// Three frames of two stripes give six records, with the stripe varying fastest. A single frame
// with a single stripe gets the bare file name as its legend.
TEST(WinSpecSpe, FramesStripesLegendsAndFields)
{
    SpeFile f;
    f.frames = 3;
    f.ydim = 2;
    f.dataType = 1;
    const SpekList list = decode(f);
    ASSERT_EQ(list.size(), 6u);
    const char* legends[] = {"cam Frame 1; Stripe 1", "cam Frame 1; Stripe 2", "cam Frame 2; Stripe 1",
                             "cam Frame 2; Stripe 2", "cam Frame 3; Stripe 1", "cam Frame 3; Stripe 2"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Spek_Type& s = *list[i];
        EXPECT_EQ(s.Text1, legends[i]);
        EXPECT_EQ(s.Typ, 33);
        EXPECT_EQ(s.Text4, "winspec_spe");
        EXPECT_EQ(s.Text2, "Exposure Time: 0.1 sec");
        // 0.1f widened to double is about 0.1000000015, and a thousand times that misses 100 by
        // far more than EXPECT_DOUBLE_EQ allows, so the reader must not carry the float's error
        // into the record.
        EXPECT_DOUBLE_EQ(s.BelichtungsZeit, 100);
        EXPECT_EQ(s.Methode, 4);
        EXPECT_EQ(s.yachse, 9);
        EXPECT_DOUBLE_EQ(s.Wellenlaenge, -1);
        // Without calibration: pixels from 1 in steps of 1.
        EXPECT_EQ(s.xachse, 8);
        EXPECT_DOUBLE_EQ(s.StartX, 1);
        EXPECT_DOUBLE_EQ(s.dX, 1);
        ASSERT_EQ(s.AnzahlWerte, 5);
        // Undoes the record order: i = 3 is frame 1, stripe 1, counted from 0, whose last value is
        // 100 + 10 + 4 + 1 = 115.
        const int frame = static_cast<int>(i / 2), stripe = static_cast<int>(i % 2);
        EXPECT_DOUBLE_EQ(s.OrdinatenWerte[4], SpeFile::value(frame, stripe, 4));
    }
    SpeFile one;
    EXPECT_EQ(decode(one).at(0)->Text1, "cam");
}

// The axis kind follows from the unit text, and the end points from the polynomial at pixels 1 and
// 5.
TEST(WinSpecSpe, CalibrationsAndUnits)
{
    // Pixel p of a region starting at pixel 3 with binning 2: X = 2p - 0.5 + 2.
    const auto X = [](int p) { return 2.0 * p - 0.5 + 2; };
    // startX and lastX are the ends of the stored grid, not of the pixel row. Raman {790, 1} gives
    // 791 nm at pixel 1 and 795 nm at pixel 5; the larger shift, about 160.2, belongs to pixel 5
    // and comes first. In the wavenumber case pixel 1 already has the largest value, 1e7 / 600, so
    // the order stays.
    const struct {
        const char* name;
        SpeFile file;
        int xachse, methode;
        double startX, lastX;
        const char* text3;
    } cases[] = {
        {"pixelPolynomial", {.unit = "Pixel", .coefficients = {0, 2}}, 8, 4, 2, 10, ""},
        {"pixelBinned", {.startx = 3, .groupx = 2, .unit = "PIXEL", .coefficients = {1, 2}}, 8, 4, 1 + 2 * X(1),
         1 + 2 * X(5), ""},
        // A polynomial with c0 above 1 is paired with the values and put on a grid.
        {"wavelength", {.unit = "Wavelength [nm]", .order = 2, .coefficients = {500, 2, 0.01}}, 1, 4, 502.01,
         510.25, ""},
        {"wavenumber", {.unit = "Wavenumber", .coefficients = {500, 100}}, 2, 4, 1e7 / 600, 1e7 / 1000, ""},
        {"raman",
         {.unit = "Raman shift [cm -1]", .coefficients = {790, 1}, .laser = 785},
         5,
         3,
         1e7 / 785 - 1e7 / 795,
         1e7 / 785 - 1e7 / 791,
         "Raman Shift [1/cm]"},
        // Only c0 given: c1 is 1.
        {"onlyC0", {.unit = "nm", .order = 0, .coefficients = {600}}, 1, 4, 601, 605, ""},
        // A binning of 0 counts as 1.
        {"noBinning", {.groupx = 0, .unit = "nm", .coefficients = {600, 1}}, 1, 4, 601, 605, ""},
        // A unit but no usable polynomial: the pixel axis.
        {"noPixelX", {.unit = "nm", .coefficients = {0.5, 1}}, 8, 4, 1, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpekList list = decode(c.file);
        ASSERT_EQ(list.size(), 1u);
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.xachse, c.xachse);
        EXPECT_EQ(s.Methode, c.methode);
        EXPECT_EQ(s.Text3, c.text3);
        ASSERT_EQ(s.AnzahlWerte, 5);
        EXPECT_NEAR(s.StartX, c.startX, 1e-9);
        // xAt counts from 0, so 4 is the last of the five points.
        EXPECT_NEAR(s.xAt(4), c.lastX, 1e-9);
    }
}

// The header still says 0.1 s and has no unit, so the wavelength axis and the 4000 ms can only
// come from the footer. Four points from 700 to 703 give a step of 1.
TEST(WinSpecSpe, FooterWavelengthsAndExposure)
{
    SpeFile f;
    f.xdim = 4;
    f.frames = 2;
    f.footer = footerWith({700, 701, 702.5, 703});
    const SpekList list = decode(f);
    ASSERT_EQ(list.size(), 2u);
    for (const SpekPtr& s : list) {
        EXPECT_EQ(s->xachse, 1);
        EXPECT_DOUBLE_EQ(s->StartX, 700);
        EXPECT_DOUBLE_EQ(s->dX, 1);
        EXPECT_DOUBLE_EQ(s->BelichtungsZeit, 4000);
        EXPECT_EQ(s->Text2, "Exposure Time: 4 sec");
    }
    // The grid point 702 lies two thirds of the way from 701 to 702.5.
    EXPECT_NEAR(list[0]->OrdinatenWerte[2], 2 + 1 / 1.5, 1e-12);
    EXPECT_NEAR(list[1]->OrdinatenWerte[2], 102 + 1 / 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(list[0]->cd, 0); // the grid does not set cd
}

// Damage must surface as an Error and not as a prompt, and records finished before the damage stay
// in the list.
TEST(WinSpecSpe, DamagedFiles)
{
    SpeFile wrongCount;
    // Two wavelengths for five pixels.
    wrongCount.footer = footerWith({700, 701});
    SpeFile footerOutside;
    footerOutside.footer = footerWith({1, 2, 3, 4, 5});
    SpeFile badNumber;
    badNumber.footer = footerWith({1, 2, 3, 4, 5}, "four");
    SpeFile noPixels;
    noPixels.xdim = 0;
    // With no pixels the file has no data at all, however many frames it claims; the reader must
    // refuse it instead of returning 60000 empty records.
    noPixels.frames = 60000;
    SpeFile noStripes;
    noStripes.ydim = 0;
    SpeFile newType;
    newType.dataType = 8;
    SpeFile ramanWithoutLaser;
    ramanWithoutLaser.unit = "Raman shift";
    ramanWithoutLaser.coefficients = {790, 1};
    SpeFile negativeWavelengths;
    negativeWavelengths.unit = "Wavenumber";
    // The polynomial gives 1, 0, -1, -2 and -3 nm for the five pixels, and 1e7 / 0 has no
    // wavenumber.
    negativeWavelengths.coefficients = {2, -1};
    SpeFile bigOrder;
    bigOrder.unit = "nm";
    // Far more than the six coefficients there is room for. Reading on would take in the 1e300
    // below and ruin the axis.
    bigOrder.order = 255;
    bigOrder.coefficients = {600, 1, 0, 0, 0, 0};
    bigOrder.laser = 1e300; // would be the seventh coefficient
    SpeFile shortHeader;
    // Removes the ten data bytes and 100 header bytes, leaving 4000. The signature at 2996
    // survives, so the file is still recognised and fails for its length, unlike the 100-byte file
    // at the end of this test.
    shortHeader.cut = 5 * 2 + 100;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool throws;
        std::size_t records;
    };
    std::vector<std::uint8_t> outside = footerOutside.bytes();
    // The highest byte of the little-endian 64-bit offset, which adds 2^62 to it.
    outside[678 + 7] = 0x40; // the offset far beyond the end
    std::vector<Case> cases = {
        {"wrongCount", wrongCount.bytes(), true, 0},
        {"footerOutside", outside, true, 0},
        {"badNumber", badNumber.bytes(), true, 0},
        {"noPixels", noPixels.bytes(), true, 0},
        {"noStripes", noStripes.bytes(), true, 0},
        {"newType", newType.bytes(), true, 0},
        {"ramanWithoutLaser", ramanWithoutLaser.bytes(), true, 0},
        {"negativeWavelengths", negativeWavelengths.bytes(), true, 0},
        {"bigOrder", bigOrder.bytes(), false, 1},
        {"shortHeader", shortHeader.bytes(), true, 0},
    };
    // A file cut inside its third frame keeps the first two.
    SpeFile cutData;
    cutData.frames = 3;
    // Of the 30 data bytes 27 remain, so the third frame has only 7 of its 10.
    cutData.cut = 3;
    cases.push_back({"cutData", cutData.bytes(), true, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new one for each case, so a prompt is blamed on the case that caused it.
        test::ScopedPrompts prompts;
        SpekList list;
        if (c.throws)
            EXPECT_THROW(decodeWinSpecSpe(list, c.bytes, "/data/x.spe"), Error);
        else
            EXPECT_NO_THROW(decodeWinSpecSpe(list, c.bytes, "/data/x.spe"));
        EXPECT_EQ(list.size(), c.records);
        EXPECT_TRUE(prompts->shown.empty());
    }
    // Only c0 .. c5 are coefficients: the Double after them is the laser.
    EXPECT_DOUBLE_EQ(decode(bigOrder).at(0)->StartX, 601);
    // Another format under the extension: the message, nothing else.
    test::ScopedPrompts prompts;
    SpeFile other;
    other.signature = 7;
    SpekList list;
    decodeWinSpecSpe(list, other.bytes(), "/data/x.spe");
    // Too short to hold a signature at 2996; it gets the same prompt as a wrong signature, which
    // is why the message is expected twice.
    decodeWinSpecSpe(list, std::vector<std::uint8_t>(100, 0), "/data/x.spe");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{"Wrong File Format!", "Wrong File Format!"}));
}

namespace {

// Expected results for one sample file. points is the pixel count of a frame and also the distance
// between frames in the raw data, in values.
struct SpeSample {
    const char* file;
    std::size_t records;
    int points, xachse, methode;
    double laser, exposureMs;
    std::vector<double> coefficients; // c0 .. ; pixel X = p + startx - 1
    int startx;
    std::size_t valueBytes; // Int32 or UInt16
};

} // namespace

TEST(WinSpecSpe, Samples)
{
    const std::string dir = test::samplesDir();
    if (dir.empty() || !std::filesystem::exists(dir + "/winspec_spe"))
        GTEST_SKIP() << "no samples";
    // Horner's scheme from the highest coefficient down: {1, 2} at X = 3 gives 2, then 2 * 3 + 1 =
    // 7. The test k-- > 0 lets the unsigned index stop after 0.
    const auto poly = [](const std::vector<double>& c, double X) {
        double v = 0;
        for (std::size_t k = c.size(); k-- > 0;)
            v = v * X + c[k];
        return v;
    };
    const SpeSample cases[] = {
                {"HeNe.SPE", 1, 1340, 8, 4, 785, 4000,
         {780.8769491001926, 0.22908087033248578, -1.2323117110075473e-06, -9.425894833895933e-10}, 1, 4},
        {"blut2.SPE", 250, 1023, 5, 3, 784.068, 10000,
         {805.3970247667676, 0.3180204630272863, -4.2273047286305724e-05}, 2, 2},
        {"kuvette.SPE", 10, 1023, 5, 3, 784.068, 3000,
         {805.3970247667676, 0.3180204630272863, -4.2273047286305724e-05}, 2, 2},
        {"noise.spe", 5, 1020, 1, 4, -1, 5000, {255.96952890909589, 0.580758244461512, -9.383615694587387e-06}, 1, 2},
    };
    for (const SpeSample& c : cases) {
        SCOPED_TRACE(c.file);
        test::ScopedPrompts prompts;
        const std::string path = dir + "/winspec_spe/" + c.file;
        const SpekList list = LoadSpectrumListFromFile(path);
        ASSERT_EQ(list.size(), c.records);
        // Pixel p of a region sits at p + startx - 1: with startx 2 and 1023 points, X runs from 2
        // to 1024.
        double first = poly(c.coefficients, 1 + c.startx - 1), last = poly(c.coefficients, c.points + c.startx - 1);
        if (c.xachse == 5) {
            // Coefficients give nanometres; the shift is the laser's wavenumber minus the pixel's,
            // in 1/cm.
            first = 1e7 / c.laser - 1e7 / first;
            last = 1e7 / c.laser - 1e7 / last;
        }
        // The raw values at both ends of the table are the grid's end values.
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
        const auto rawValue = [&](std::size_t frame, std::size_t k) {
            // Works for one stripe per frame and data directly after the header: frame 1, pixel 0
            // of 1023 UInt16 values is at 4100 + 2046 = 6146.
            const std::size_t at = 4100 + (frame * static_cast<std::size_t>(c.points) + k) * c.valueBytes;
            if (c.valueBytes == 4) { // Int32
                std::int32_t v;
                std::memcpy(&v, raw.data() + at, 4);
                return static_cast<double>(v);
            }
            std::uint16_t v;
            std::memcpy(&v, raw.data() + at, 2);
            return static_cast<double>(v);
        };
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Spek_Type& s = *list[i];
            // A file with a single record has no frame number in its legend, so that one is not
            // compared here.
            if (c.records > 1) {
                EXPECT_EQ(s.Text1, std::filesystem::path(c.file).stem().string() + " Frame " + std::to_string(i + 1));
            }
            EXPECT_EQ(s.AnzahlWerte, c.points);
            EXPECT_EQ(s.xachse, c.xachse);
            EXPECT_EQ(s.Methode, c.methode);
            EXPECT_DOUBLE_EQ(s.Wellenlaenge, c.laser);
            EXPECT_DOUBLE_EQ(s.BelichtungsZeit, c.exposureMs);
            // Wavelength and pixel axes rise, Raman-shift axes fall: their grid starts at the
            // last pixel.
            const bool falling = c.xachse == 5;
            const double start = falling ? last : first, end = falling ? first : last;
            const auto n = static_cast<std::size_t>(c.points - 1);
            EXPECT_NEAR(s.StartX, start, 1e-9 * std::abs(start));
            EXPECT_NEAR(s.xAt(n), end, 1e-9 * std::abs(end));
            EXPECT_EQ(s.dX < 0, falling);
            // Interpolation leaves the end points untouched, so they can be compared exactly; on a
            // falling axis the first ordinate is the last pixel's value.
            EXPECT_DOUBLE_EQ(s.OrdinatenWerte.front(), rawValue(i, falling ? n : 0));
            EXPECT_DOUBLE_EQ(s.OrdinatenWerte.back(), rawValue(i, falling ? 0 : n));
        }
    }
    // Another maker's ".spe": the reader's message, with the file's name in front.
    test::ScopedPrompts prompts;
    // This sample is optional: without it the check is passed over and the test still counts.
    if (const std::string other = dir + "/negative/PHIMultiPak.SPE"; std::filesystem::exists(other)) {
        EXPECT_TRUE(LoadSpectrumListFromFile(other).empty());
        EXPECT_EQ(prompts->shown, (std::vector<std::string>{other + "\r\n\r\nWrong File Format!"}));
    }
}

// Puts a real footer behind made-up data, so the footer is parsed as written while the header
// stays under the test's control.
TEST(WinSpecSpe, LightFieldFooterSample)
{
    const std::string xml = test::samplesDir() + "/winspec_spe/spe_format_3.0.SPE_metadata.xml";
    if (test::samplesDir().empty() || !std::filesystem::exists(xml))
        GTEST_SKIP() << "no samples";
    std::ifstream in(xml, std::ios::binary);
    SpeFile f;
    f.footer.assign(std::istreambuf_iterator<char>(in), {});
    // Must equal the number of wavelengths in the footer, because a differing count is an error.
    f.xdim = 1340;
    f.dataType = 0;
    const SpekList list = decode(f);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.AnzahlWerte, 1340);
    EXPECT_EQ(s.xachse, 1);
    // From the footer; the header's 0.1 s would give 100.
    EXPECT_DOUBLE_EQ(s.BelichtungsZeit, 4000);
    EXPECT_NEAR(s.StartX, 782.17025070933232, 1e-9);
    EXPECT_GT(s.dX, 0);
}
