// AvaSoft 8 measurement and stored-to-RAM files built field by field from their layouts.

#include "formats/AvaSoft8Reader.h"

#include "formats/BinaryReaderChecks.h"
#include "support/BinaryImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ardeno;
using test::BinaryImage;

namespace {

// The four vectors must have the same length: measurement() takes the number of pixels from wl
// alone, but moves on by the size of each vector.
struct Channel {
    std::string label;
    std::vector<float> wl, sample, dark, reference;
    std::size_t pixels = 0; // the detector's pixels (0: as many as wavelengths)
    float integration = 100;
    int extra = 0;          // bytes behind the counts that belong to the block
};

// Builds the file front to back. The id fills bytes 0 to 4, byte 5 holds the number of channels,
// and the blocks follow from byte 6, each starting where the length of the one before it ends.
BinaryImage measurement(const std::vector<Channel>& channels, std::string_view id = "AVS84")
{
    BinaryImage f;
    f.text(0, id).u8(5, static_cast<std::uint8_t>(channels.size()));
    std::size_t block = 6;
    for (const Channel& c : channels) {
        const std::size_t n = c.wl.size();
        f.text(block + 8, c.label);
        // The field holds the number of pixels minus one, so 4 wavelengths give 3.
        f.u16(block + 85, static_cast<std::uint16_t>((c.pixels ? c.pixels : n) - 1));
        f.f32(block + 87, c.integration);
        std::size_t p = block + 322;
        for (const auto* v : {&c.wl, &c.sample, &c.dark, &c.reference}) {
            f.f32s(p, *v);
            p += 4 * v->size();
        }
        const std::size_t end = p + static_cast<std::size_t>(c.extra);
        // The length leaves out the first 10 bytes of the block. Four pixels without extra bytes
        // take 322 + 4 * 16 = 386 bytes, so 376 is stored.
        f.i32(block, static_cast<std::int32_t>(end - block - 10));
        block = end;
    }
    // Extra bytes are only counted, never written, so the size has to be set for the file to reach
    // the end of the last block.
    return f.size(block);
}

// Sample minus dark is 90, 50, 40, -5 and reference minus dark is 100, 100, 0, 100. The third
// pixel therefore tries the division by zero and the fourth a negative ratio.
const Channel Visible = {"1904090M1", {400, 401, 402, 403}, {100, 60, 50, 5}, {10, 10, 10, 10}, {110, 110, 10, 110}};

// The value expected for a ratio: 0.5 gives about 0.301, while zero and negative ratios, which
// have no logarithm, give 4.
double stored(double ratio)
{
    return ratio > 0 ? -std::log10(ratio) : 4.0;
}

TEST(AvaSoft8, TheExtensionNamesWhatIsComputed)
{
    struct Case {
        const char* extension;
        int yachse, methode;
        std::vector<double> values;
    };
    // The irr8 row divides by the reference as stored, without taking off the dark: 90 / 110 for
    // the first pixel and 40 / 10 for the third, where the other ratios hit their zero divisor.
    const std::vector<Case> cases = {
        {"raw8", 5, 8, {100, 60, 50, 5}},
        {"rwd8", 5, 8, {90, 50, 40, -5}},
        // (S - D) / (R - D); 4 where the reference equals the dark or the sample lies below it.
        {"trm8", 1, 0, {stored(0.9), stored(0.5), 4.0, 4.0}},
        {"rfl8x", 6, 0, {stored(0.9), stored(0.5), 4.0, 4.0}},
        {"abs8", 2, 0, {stored(0.9), stored(0.5), 4.0, 4.0}},
        {"irr8", 5, 7, {90.0 / 110, 50.0 / 110, 40.0 / 10, -5.0 / 110}},
        {"av8", 2, 0, {100, 60, 50, 5}}, // no keyword: the sample counts
    };
    for (const Case& c : cases) {
        // The bytes are the same in every case, so only the extension can make the results differ.
        const std::string name = std::string("/d/leaf.") + c.extension;
        const test::Decoded o = test::decodeWith(decodeAvantesAvaSoft8File, measurement({Visible}), name);
        ASSERT_EQ(o.records.size(), 1u) << c.extension << o.error;
        const Spek_Type& s = *o.records[0];
        EXPECT_EQ(s.Typ, 55);
        EXPECT_EQ(s.Text4, "Avantes Avasoft v8");
        EXPECT_EQ(s.Text1, "leaf") << "one channel: no label";
        EXPECT_EQ(s.Text3, "channel: 1904090M1");
        EXPECT_EQ(s.BelichtungsZeit, 100.0);
        EXPECT_EQ(s.xachse, 1);
        EXPECT_EQ(s.yachse, c.yachse) << c.extension;
        EXPECT_EQ(s.Methode, c.methode) << c.extension;
        EXPECT_EQ(s.StartX, 400.0);
        EXPECT_EQ(s.dX, 1.0);
        ASSERT_EQ(s.OrdinatenWerte.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(s.OrdinatenWerte[i], c.values[i]) << c.extension << i;
    }
    // Without the limit the first pixel would give 90 / 1e7, small but not 0. The negative
    // reference is expected to give 0 too. The name also tries an extension in capitals.
    Channel bright = Visible;
    bright.reference = {1e7f, -2e7f, 110, 110};
    const test::Decoded o = test::decodeWith(decodeAvantesAvaSoft8File, measurement({bright}), "x.IRR8");
    ASSERT_EQ(o.records.size(), 1u);
    EXPECT_EQ(o.records[0]->OrdinatenWerte[0], 0.0) << "a calibration of 1e7 or more gives 0";
    EXPECT_EQ(o.records[0]->OrdinatenWerte[1], 0.0);
}

TEST(AvaSoft8, ChannelsAreLabelledAndPartialDetectorsEndAtTheGap)
{
    // The second channel stores 5 of its 8 pixels, falling in wavelength: its sixth
    // "wavelength" is the first sample count.
    Channel nir = {"1511108U1", {1200, 1190, 1180, 1170, 1160}, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, {2, 4, 6, 8, 10}};
    // The header now announces 8 pixels while only five values per array are stored, so the count
    // alone would lead the reader past the wavelengths.
    nir.pixels = 8;
    nir.integration = 639.25f;
    nir.extra = 40;
    const test::Decoded o = test::decodeWith(decodeAvantesAvaSoft8File, measurement({Visible, nir}), "/d/f.rfl8");
    ASSERT_EQ(o.records.size(), 2u) << o.error;
    EXPECT_EQ(o.records[0]->Text1, "f ch: 1904090M1");
    const Spek_Type& b = *o.records[1];
    EXPECT_EQ(b.Text1, "f ch: 1511108U1");
    EXPECT_EQ(b.BelichtungsZeit, 639.25);
    EXPECT_EQ(b.AnzahlWerte, 5);
    // The wavelengths fall in the file, but the record rises: it starts at the last stored one,
    // 1160, with a step of +10. Each pixel has the ratio 0.5, so the values are the same in either
    // order.
    EXPECT_EQ(b.StartX, 1160.0);
    EXPECT_EQ(b.dX, 10.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(b.OrdinatenWerte[i], stored(0.5)) << i;
}

TEST(AvaSoft8, DamagedMeasurementFilesEndCleanly)
{
    // A foreign id is answered with a message to the user, which is why the text is looked for in
    // shown and not in error.
    const test::Decoded other = test::decodeWith(decodeAvantesAvaSoft8File, BinaryImage().text(0, "AVS7x").size(400), "/d/x.raw8");
    EXPECT_EQ(other.shown, std::vector<std::string>{"/d/x.raw8\n\nis no recognized Avantes AvaSoft v8.x file!!"});

    const BinaryImage two = measurement({Visible, Visible});
    // A block length that points back into the block just read, or before the file.
    for (const std::int64_t length : test::hostileCounts(4)) {
        // The patched field is the length of the first block. A length of 0 would put the second
        // block at 6 + 10 = 16 and -1 at 15, both inside the first; the largest value leads far
        // behind the end. The first channel is complete by then, so its record stays.
        const test::Decoded o = test::decodeWith(decodeAvantesAvaSoft8File, test::patched(two.bytes, 6, 4, length), "x.raw8");
        EXPECT_TRUE(o.threw) << length;
        EXPECT_EQ(o.records.size(), 1u) << length;
    }
    EXPECT_TRUE(test::decodeWith(decodeAvantesAvaSoft8File, test::patched(two.bytes, 5, 1, 3), "x.raw8").threw)
        << "more channels than stored";
    test::expectCutCopiesEndCleanly(decodeAvantesAvaSoft8File, two.bytes, "x.abs8");
}

// ---------------------------------------------------------------------------------------------
// Stored to RAM

BinaryImage storedToRam(const std::vector<double>& wl, const std::vector<double>& reference,
                        const std::vector<std::vector<double>>& scans, int count = -1)
{
    BinaryImage f;
    const std::size_t n = wl.size();
    // A count of -1 stands for the true number of scans; another value lets the header disagree
    // with the data.
    f.text(0, "STR8 ").u16(5, static_cast<std::uint16_t>(count < 0 ? scans.size() : count)).text(12, "2001162M1");
    f.u16(10000, static_cast<std::uint16_t>(n));
    // The wavelengths start one array of n doubles behind byte 10006, so six points put them at
    // 10054.
    std::size_t p = 10006 + 8 * n;
    // Writes at p and moves it on, so the order of the calls is the layout of the file.
    const auto put = [&](const std::vector<double>& v) {
        for (const double x : v) {
            f.f64(p, x);
            p += 8;
        }
    };
    put(wl);
    // If the dark were subtracted, the first value of the second scan would come from 7 / 97 and
    // not from 10 / 100, and the expected 1.0 would fail.
    put(std::vector<double>(n, 3.0)); // dark, not subtracted
    put(reference);
    p += 4;
    for (const auto& s : scans) {
        put(s);
        p += 4;
    }
    return f.size(p + 64);
}

TEST(AvaSoft8StoredToRam, EveryScanButTheFirstIsAnAbsorbanceSpectrum)
{
    const std::vector<double> wl = {500, 501, 502, 503, 504, 505};
    const std::vector<double> ref = {100, 0, 100, 100, 0, 0};
    // R = 0 gives 0, S / R <= 0 gives 4, S = R gives 0: the zeros inside the range stay, those
    // at its end (pixels without a reference) are cut off.
    const std::vector<std::vector<double>> scans = {
        {1, 1, 1, 1, 1, 1}, {10, 5, 100, -3, 7, 7}, {50, 5, 10, 20, 40, 80}};
    const test::Decoded o = test::decodeWith(decodeAvantesAvaSoft8File, storedToRam(wl, ref, scans), "/d/ram.str8");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 2u);
    const Spek_Type& a = *o.records[0];
    // Subfiles are counted from 1 and include the skipped first scan, so the first record is
    // number 2.
    EXPECT_EQ(a.Text1, "ram - subfile 2");
    EXPECT_EQ(a.Text3, "channel: 2001162M1");
    EXPECT_EQ(a.yachse, 2);
    EXPECT_EQ(a.StartX, 500.0);
    EXPECT_EQ(a.dX, 1.0);
    // The second scan gives 1, 0, 0, 4, 0, 0. Only the last two zeros go, which leaves four of the
    // six pixels.
    ASSERT_EQ(a.OrdinatenWerte.size(), 4u);
    EXPECT_DOUBLE_EQ(a.OrdinatenWerte[0], 1.0);
    EXPECT_EQ(a.OrdinatenWerte[1], 0.0);
    EXPECT_EQ(a.OrdinatenWerte[2], 0.0);
    EXPECT_EQ(a.OrdinatenWerte[3], 4.0);
    const Spek_Type& b = *o.records[1];
    EXPECT_EQ(b.Text1, "ram - subfile 3");
    ASSERT_EQ(b.OrdinatenWerte.size(), 4u);
    EXPECT_DOUBLE_EQ(b.OrdinatenWerte[3], -std::log10(0.2));

    // A file with just the first scan has nothing to turn into a spectrum and gives an empty list.
    EXPECT_TRUE(test::decodeWith(decodeAvantesAvaSoft8File, storedToRam(wl, ref, {scans[0]}), "r.str8").records.empty());
}

TEST(AvaSoft8StoredToRam, DamagedFilesEndCleanly)
{
    const std::vector<double> wl = {500, 501, 502, 503};
    const BinaryImage file = storedToRam(wl, {9, 9, 9, 9}, {{1, 2, 3, 4}, {1, 2, 3, 4}});
    // More scans announced than stored: reading stops within the last 64 bytes.
    const test::Decoded more = test::decodeWith(decodeAvantesAvaSoft8File, test::patched(file.bytes, 5, 2, 0xFFFF), "x.str8");
    EXPECT_FALSE(more.threw) << more.error;
    EXPECT_LE(more.records.size(), 3u);
    // 65535 points would need over 500000 bytes for each array, far more than the file has.
    EXPECT_TRUE(test::decodeWith(decodeAvantesAvaSoft8File, test::patched(file.bytes, 10000, 2, 0xFFFF), "x.str8").threw);
    // The file is over 10000 bytes long, so only every 37th length is tried to keep the test
    // quick.
    test::expectCutCopiesEndCleanly(decodeAvantesAvaSoft8File, file.bytes, "x.str8", 37);
}

} // namespace
