// Small OMNIC, OMNIC library and Nicolet 5DX files built field by field.

#include "formats/OmnicReaders.h"
#include "formats/OpenPipeline.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"

#include "InstrumentFixtures.h"
#include "support/BinaryImage.h"
#include "support/DamagedInput.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace ardeno;
using test::BinaryImage;

namespace {

// ---- OMNIC spectra ----

// An OMNIC file: the header block at 400 (pointed to by directory entry 0), directory entry 1
// pointing at that header block again (its samples do not look like data) and entry 2 at the
// values, which start at 600.
BinaryImage omnicFile(int points, int xCode, int yCode, float firstX, float lastX, const std::vector<float>& values,
                      std::string_view title = "A title")
{
    // The point count and the values are separate arguments, so a caller can announce more or
    // fewer points than the file really holds. The cases for a cut file and for three points
    // depend on that.
    BinaryImage f;
    f.text(0, "Spectral Data File").text(30, title);
    // The three directory offsets stand 16 bytes apart, at 306, 322 and 338. Pointing the second
    // at the header makes the reader look past an entry that leads to no values before it reaches
    // 600.
    f.i32(306, 400).i32(322, 400).i32(338, 600);
    // These fields are relative to the header block at 400: points at +4, x code at +8, y code at
    // +12, first x at +16 and last x at +20. Moving the block means moving all five together with
    // the two offsets that point to it.
    f.i32(404, points).i32(408, xCode).i32(412, yCode).f32(416, firstX).f32(420, lastX);
    f.f32s(600, values);
    return f;
}

// With the defaults, 40 values run from 1.0 to 20.5 (1 + 39 * 0.5). Steps of one half are exact in
// a Single, so the tests can compare the stored doubles without a tolerance.
std::vector<float> ramp(int n, float from = 1.0f, float step = 0.5f)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = from + step * static_cast<float>(i);
    return v;
}

struct SpaFixtureCase {
    const char* name;
    BinaryImage file;
    // Zero points means that no record at all is expected, not a record without values; the other
    // expectations are then skipped.
    std::size_t points;
    double startX, dX;
    // A few telling indices are enough here: the two ends show the direction of the run, and inner
    // ones show how single values were treated.
    std::vector<std::pair<std::size_t, double>> values; // index, stored value
};

class OmnicFixtures : public ::testing::TestWithParam<SpaFixtureCase> {};

TEST_P(OmnicFixtures, GiveTheExpectedRecord)
{
    const SpaFixtureCase& c = GetParam();
    SpekList list;
    decodeOmnicSpaFile(list, c.file, "/data/omnic.spa");
    ASSERT_EQ(list.size(), c.points ? 1u : 0u);
    if (!c.points)
        return;
    const Spek_Type& s = *list[0];
    // The size is asserted before the loop below indexes into the values, so a short record ends
    // the test instead of reading past the end.
    ASSERT_EQ(s.OrdinatenWerte.size(), c.points);
    EXPECT_DOUBLE_EQ(s.StartX, c.startX);
    EXPECT_DOUBLE_EQ(s.dX, c.dX);
    for (const auto& [i, v] : c.values)
        EXPECT_DOUBLE_EQ(s.OrdinatenWerte[i], v) << i;
}

std::vector<float> withNaNs()
{
    std::vector<float> v = ramp(40);
    // One gap has no value before it and the other follows 10.5 at index 19, so both replacement
    // rules are met. Their neighbours at 1 and 21 must keep 1.5 and 11.5.
    v[0] = v[20] = std::numeric_limits<float>::quiet_NaN();
    return v;
}

// The values followed by three stray bytes: 40 whole Singles of the 50 announced.
BinaryImage truncated()
{
    // The header announces 50 points from 439 to 390, a step of -1, but 40 values are present. The
    // expected step is -49 / 39: the whole x range is spread over the values actually read.
    BinaryImage f = omnicFile(50, 1, 17, 439, 390, ramp(40));
    return f.size(f.bytes.size() + 3);
}

// The usual grid is 40 points between 439 and 400, so the step is (400 - 439) / 39 = -1. Turning
// an upward run reverses the values along with the x range, which is why 20.5 comes first there.
// In the transmittance case a constant 10 percent is the fraction 0.1, and -log10(0.1) gives 1.
INSTANTIATE_TEST_SUITE_P(
    Omnic, OmnicFixtures,
    ::testing::Values(
        // A wavenumber run going upward is turned round: the record starts at the last x.
        SpaFixtureCase{"UpwardWavenumbersAreTurned", omnicFile(40, 1, 17, 400, 439, ramp(40)), 40, 439, -1,
                       {{0, 20.5}, {39, 1.0}}},
        SpaFixtureCase{"DownwardWavenumbersKeepTheirOrder", omnicFile(40, 1, 17, 439, 400, ramp(40)), 40, 439, -1,
                       {{0, 1.0}, {39, 20.5}}},
        SpaFixtureCase{"TruncatedFileGivesItsWholeSingles", truncated(), 40, 439, -49.0 / 39, {{39, 20.5}}},
        // A value that is not a number repeats the one before; a leading one becomes 0.
        SpaFixtureCase{"NaNsRepeatThePreviousValue", omnicFile(40, 1, 17, 439, 400, withNaNs()), 40, 439, -1,
                       {{0, 0.0}, {1, 1.5}, {20, 10.5}, {21, 11.5}}},
        // Percent transmittance is stored as -log10 of the fraction.
        SpaFixtureCase{"TransmittanceIsStoredConverted", omnicFile(40, 1, 16, 439, 400, ramp(40, 10, 0)), 40, 439, -1,
                       {{0, 1.0}}},
        // Three values are fewer than a spectrum needs.
        SpaFixtureCase{"ThreeValuesGiveNothing", omnicFile(3, 1, 17, 439, 400, ramp(40)), 0, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OmnicReader, UnitCodesSetAxesAndMethod)
{
    struct Case {
        int xCode, yCode, xachse, yachse, methode;
    };
    // An unknown y code must leave the axis as a new record has it, so the expected value is taken
    // from such a record rather than written as a number.
    const int defaultY = NewSpek()->yachse;
    // The y code decides the method: 31 gives 3 with either x code, while the others give 2. An
    // unknown x code falls back to axis 2, the same as code 1, so 99 for both codes still yields a
    // usable record.
    for (const Case& c : {Case{32, 31, 5, 10, 3}, Case{1, 31, 2, 10, 3}, Case{1, 12, 2, 7, 2},
                          Case{1, 11, 2, 13, 2}, Case{99, 99, 2, defaultY, 2}}) {
        SpekList list;
        decodeOmnicSpaFile(list, omnicFile(40, c.xCode, c.yCode, 439, 400, ramp(40)), "/data/omnic.spa");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->xachse, c.xachse) << c.xCode;
        EXPECT_EQ(list[0]->yachse, c.yachse) << c.yCode;
        EXPECT_EQ(list[0]->Methode, c.methode) << c.xCode << " " << c.yCode;
    }
}

TEST(OmnicReader, LegendIsTheTitleUnlessTheOptionAsksForTheFileName)
{
    SpekList list;
    // An empty title falls back to the file name without folder and extension even while the
    // option is off, so "/data/untitled.spa" gives "untitled".
    decodeOmnicSpaFile(list, omnicFile(40, 1, 17, 439, 400, ramp(40), ""), "/data/untitled.spa");
    options().File_FilenameAsLegendtext = true;
    decodeOmnicSpaFile(list, omnicFile(40, 1, 17, 439, 400, ramp(40)), "/data/titled.spa");
    // The option is shared by the whole program. It is switched off again before the assertions,
    // so one that fails cannot leave it set for later tests.
    options().File_FilenameAsLegendtext = false;
    decodeOmnicSpaFile(list, omnicFile(40, 1, 17, 439, 400, ramp(40)), "/data/titled.spa");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Text1, "untitled");
    EXPECT_EQ(list[1]->Text1, "titled");
    EXPECT_EQ(list[2]->Text1, "A title");
}

TEST(OmnicReader, OtherContentIsRefusedWithAMessage)
{
    // The refusal is a message to the user and not an exception. The scoped prompts collect such
    // messages in `shown`, where their number and text can be checked.
    test::ScopedPrompts prompts;
    SpekList list;
    BinaryImage f;
    f.text(0, "Not a spectrum file at all");
    decodeOmnicSpaFile(list, f, "/data/other.spa");
    // Three bytes are fewer than the signature itself, so the check for it has to cope with a file
    // that ends early and give the same kind of refusal.
    decodeOmnicSpaFile(list, BinaryImage().text(0, "abc"), "/data/tiny.spa");
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(prompts->shown.size(), 2u);
    EXPECT_EQ(prompts->shown[0], "/data/other.spa\n\nis no recognized OMNIC file!!");
}

TEST(OmnicReader, FileWithoutValueBlockEndsInTheReadError)
{
    // The signature is right here, so the file is not refused with a message. The search through
    // the directory finds no block that looks like values, and that is reported as an error to the
    // caller.
    BinaryImage f = omnicFile(40, 1, 17, 439, 400, ramp(40, 0, 0)); // all values zero: never data
    SpekList list;
    EXPECT_THROW(decodeOmnicSpaFile(list, f, "/data/omnic.spa"), ReadError);
}

// ---- OMNIC libraries ----

struct LibraryHeader {
    // Five points of four bytes take 20 bytes. The stride starts at 0, so a test with more than
    // one entry has to set it, or the entries would lie on top of one another.
    int first = 512, count = 2, stride = 0, xCode = 1, yCode = 17, width = 4, points = 5;
    // One number has a decimal comma and the other a point, so both spellings have to be
    // understood. The five points from 3000.5 to 3004.5 are 1 apart.
    std::string firstX = "3000,5", lastX = "3004.5";
};

// The text header (lines 0..16), then each entry's values from `first`, `stride` apart.
BinaryImage libraryFile(const LibraryHeader& h, const std::vector<std::vector<double>>& entries)
{
    std::string text;
    for (int line = 0; line < 17; ++line) {
        // Lines without a case of their own hold "0", which keeps the later ones at their numbers;
        // the reader finds its fields by line number.
        std::string v = "0";
        switch (line) {
        case 0: v = std::to_string(h.first); break;
        case 6: v = std::to_string(h.count); break;
        case 7: v = std::to_string(h.stride); break;
        case 10: v = std::to_string(h.xCode); break;
        case 11: v = std::to_string(h.yCode); break;
        case 13: v = std::to_string(h.width); break;
        case 14: v = std::to_string(h.points); break;
        case 15: v = h.firstX; break;
        case 16: v = h.lastX; break;
        }
        // The leading blank and the alternating line ends are deliberate input: the numbers must
        // be read with either kind of line break and with space around them.
        text += " " + v + (line % 2 ? "\r\n" : "\n");
    }
    BinaryImage f;
    f.text(0, text);
    for (std::size_t k = 0; k < entries.size(); ++k)
        for (std::size_t i = 0; i < entries[k].size(); ++i) {
            // A negative `first` would wrap round in this unsigned sum. The test that uses one
            // passes no entries, so the loop does not run for it.
            const std::size_t at = static_cast<std::size_t>(h.first) + k * static_cast<std::size_t>(h.stride) +
                                   i * static_cast<std::size_t>(h.width);
            const double v = entries[k][i];
            // Widths other than 1 and 2 are written as Singles. The test for width 3 therefore
            // passes no entries and sets the file size itself.
            if (h.width == 1)
                f.u8(at, static_cast<std::uint8_t>(v));
            else if (h.width == 2)
                f.u16(at, static_cast<std::uint16_t>(v));
            else
                f.f32(at, static_cast<float>(v));
        }
    return f;
}

// Entry names from 1024: a length word, then the counted name.
BinaryImage libraryNames(const std::vector<std::string>& names, std::string_view mark = "")
{
    BinaryImage f;
    // The mark goes in first and the image is then brought to 1024 bytes, so the first length word
    // starts right after this header even when the mark is empty.
    f.text(850, mark).size(1024);
    std::size_t at = 1024;
    for (const std::string& n : names) {
        // The length word counts the name and its count byte. "Benzene" gives 8 and takes 2 + 8 =
        // 10 bytes, so the next word stands at 1034.
        f.i16(at, static_cast<std::int16_t>(n.size() + 1)).counted(at + 2, n);
        at += 2 + n.size() + 1;
    }
    return f;
}

struct LibraryWidthCase {
    int width;
    std::vector<double> raw;      // as written
    std::vector<double> expected; // as read, in file order
};

TEST(OmnicLibrary, ValuesOfEachWidthAreScaled)
{
    // One-byte values are divided by 255 and two-byte values by 65535, so 51 and 13107 both become
    // 0.2. Singles are taken as they are, including negative ones and those above 1.
    for (const LibraryWidthCase& c : {LibraryWidthCase{1, {0, 51, 102, 153, 255}, {0, 0.2, 0.4, 0.6, 1.0}},
                                      LibraryWidthCase{2, {0, 65535, 13107, 1, 2}, {0, 1, 0.2, 1 / 65535.0, 2 / 65535.0}},
                                      LibraryWidthCase{4, {0.5, -1, 2, 3, 4}, {0.5, -1, 2, 3, 4}}}) {
        LibraryHeader h;
        h.width = c.width;
        // The stride has room for eight values while an entry has five. A reader that went on by
        // the size of the values instead of the stride would find the second entry in the wrong
        // place.
        h.stride = 8 * c.width;
        SpekList list;
        decodeOmnicLibraryFile(list, libraryFile(h, {c.raw, c.raw}), std::nullopt, "/data/lib.lbd");
        ASSERT_EQ(list.size(), 2u) << c.width;
        // The second record is the one examined, since its values are right only if the stride was
        // applied. Without a names file its legend is a number counted from 1.
        const Spek_Type& s = *list[1];
        EXPECT_EQ(s.Text1, "Omnic DB spectrum #2");
        EXPECT_EQ(s.Text4, "nicolet_omnic_database");
        EXPECT_EQ(s.Typ, 48);
        EXPECT_EQ(s.xachse, 2);
        EXPECT_EQ(s.yachse, 2);
        EXPECT_EQ(s.Methode, 2);
        // 3000.5 up to 3004.5 on a wavenumber axis: turned to run downward.
        EXPECT_DOUBLE_EQ(s.StartX, 3004.5);
        EXPECT_DOUBLE_EQ(s.dX, -1.0);
        ASSERT_EQ(s.OrdinatenWerte.size(), 5u);
        // The run was turned, so value i of the file stands at 4 - i in the record. The small
        // tolerance allows for rounding in the divisions.
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(s.OrdinatenWerte[4 - i], c.expected[i], 1e-12) << c.width << " " << i;
    }
}

TEST(OmnicLibrary, WidthThreeGivesEntriesWithoutValuesAndUnknownCodesGiveZeroAxes)
{
    LibraryHeader h;
    h.width = 3;
    h.stride = 15;
    h.xCode = 7;
    h.yCode = 7;
    SpekList list;
    // Two entries of 15 bytes from 512 end at 542, so 600 bytes satisfy the size check. What
    // remains is the effect of the width: the records are made, but no values are read into them.
    decodeOmnicLibraryFile(list, libraryFile(h, {}).size(600), std::nullopt, "/data/lib.lbd");
    ASSERT_EQ(list.size(), 2u);
    for (const auto& s : list) {
        EXPECT_TRUE(s->OrdinatenWerte.empty());
        EXPECT_EQ(s->AnzahlWerte, 0);
        EXPECT_EQ(s->xachse, 0);
        EXPECT_EQ(s->yachse, 0);
    }
}

TEST(OmnicLibrary, NamesComeFromTheNamesFileWhenItsMarkIsBlank)
{
    LibraryHeader h;
    h.count = 3;
    h.stride = 20;
    const BinaryImage lbd = libraryFile(h, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
    // The image is passed by value and lives until the lambda returns, so the span made from it
    // stays valid during the decoding.
    const auto legends = [&](std::optional<BinaryImage> names) {
        SpekList list;
        decodeOmnicLibraryFile(list, lbd,
                               names ? std::optional<std::span<const std::uint8_t>>(*names) : std::nullopt,
                               "/data/lib.lbd");
        std::vector<std::string> out;
        for (const auto& s : list)
            out.push_back(s->Text1);
        return out;
    };
    using V = std::vector<std::string>;
    // Blanks around a name are removed, as the first entry shows. The calls below cover the other
    // outcomes: no names file or a filled mark at 850 gives numbered legends throughout.
    EXPECT_EQ(legends(libraryNames({" Benzene ", "Toluene", "Xylene"})), (V{"Benzene", "Toluene", "Xylene"}));
    EXPECT_EQ(legends(std::nullopt), (V{"Omnic DB spectrum #1", "Omnic DB spectrum #2", "Omnic DB spectrum #3"}));
    EXPECT_EQ(legends(libraryNames({"Benzene", "Toluene", "Xylene"}, "locked")),
              (V{"Omnic DB spectrum #1", "Omnic DB spectrum #2", "Omnic DB spectrum #3"}));
    // A length word below 1 ends the names.
    BinaryImage shortList = libraryNames({"Benzene"});
    // This is the second length word, ten bytes after the first. Names read before the stop are
    // kept, and the remaining entries get their numbered legends.
    shortList.i16(1024 + 10, 0);
    EXPECT_EQ(legends(shortList), (V{"Benzene", "Omnic DB spectrum #2", "Omnic DB spectrum #3"}));
}

TEST(OmnicLibrary, CompanionNamesFileIsFoundBesideTheLibrary)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/Lib.";
    LibraryHeader h;
    // With a single entry there is nothing to step over, so the stride of 0 is accepted here,
    // although it is refused for many entries.
    h.count = 1;
    writeFileAtomically(base + "LBD", libraryFile(h, {{1, 2, 3, 4, 5}}).bytes);
    // The two extensions differ in case on purpose: "Lib.LBD" must find "Lib.lbt" on file systems
    // that tell the cases apart.
    writeFileAtomically(base + "lbt", libraryNames({"Acetone"}).bytes);
    const SpekList list = LoadSpectrumListFromFile(base + "LBD");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Text1, "Acetone");
    EXPECT_EQ(list[0]->DateiName, base + "LBD");
}

TEST(OmnicLibrary, HeadersThatCannotHoldTheirEntriesAreRefused)
{
    struct Case {
        const char* name;
        LibraryHeader header;
        std::size_t size;
        int outcome; // records, or -1 for ReadError, -2 ConvertError, -3 ListIndexError
    };
    // The cases start from a header that is valid for 552 bytes: 512 + 2 * 20. Each then changes
    // at most one thing, so its outcome can be put down to that change.
    const auto with = [](auto change) {
        LibraryHeader h;
        h.stride = 20;
        change(h);
        return h;
    };
    // A count of zero or a single point gives an empty list without an error, whereas sizes that
    // cannot fit give ReadError. The largest 32-bit values are there because their products with
    // 20 or 4 do not fit into 32 bits; the check must not be fooled by a wrapped result.
    const Case cases[] = {
        {"fits", with([](LibraryHeader&) {}), 552, 2},
        {"last entry one byte short", with([](LibraryHeader&) {}), 551, -1},
        {"count zero", with([](LibraryHeader& h) { h.count = 0; }), 552, 0},
        {"count negative", with([](LibraryHeader& h) { h.count = -1; }), 552, -1},
        {"count too large", with([](LibraryHeader& h) { h.count = 0x7FFFFFFF; }), 552, -1},
        {"entries overlapping", with([](LibraryHeader& h) { h.stride = 0; h.count = 1000; }), 552, -1},
        {"offset negative", with([](LibraryHeader& h) { h.first = -1; }), 552, -1},
        {"one point has no step", with([](LibraryHeader& h) { h.points = 1; }), 552, 0},
        {"points too many", with([](LibraryHeader& h) { h.points = 0x7FFFFFFF; }), 552, -1},
        {"width too large", with([](LibraryHeader& h) { h.width = 0x7FFFFFFF; }), 552, -1},
        {"x not a number", with([](LibraryHeader& h) { h.firstX = "abc"; }), 552, -2},
    };
    for (const Case& c : cases) {
        SpekList list;
        const BinaryImage f = libraryFile(c.header, {}).size(c.size);
        try {
            decodeOmnicLibraryFile(list, f, std::nullopt, "/data/lib.lbd");
            // A call that returns although an error was expected fails here too, because a list
            // size cannot equal a negative outcome.
            EXPECT_EQ(static_cast<int>(list.size()), c.outcome) << c.name;
        } catch (const ReadError&) {
            EXPECT_EQ(c.outcome, -1) << c.name;
        } catch (const ConvertError&) {
            EXPECT_EQ(c.outcome, -2) << c.name;
        }
        // A refused library must leave the list empty: the caller gets either its entries or the
        // error, not some of both.
        EXPECT_TRUE(c.outcome < 0 ? list.empty() : true) << c.name;
    }
    SpekList list;
    EXPECT_THROW(decodeOmnicLibraryFile(list, BinaryImage().text(0, "512\n0\n0\n"), std::nullopt, "/data/lib.lbd"),
                 ListIndexError);
}

// ---- Nicolet 5DX ----

BinaryImage drFile(const std::vector<std::int32_t>& values, int scale, int xCode, int yCode, std::string_view title)
{
    BinaryImage f;
    // Numbers in this format are big-endian, unlike those in the OMNIC images above. The offset of
    // the values stands at 4 and their count at 20.
    f.i32be(4, 300).i32be(20, static_cast<std::int32_t>(values.size())).i32be(24, xCode).i32be(28, yCode);
    // The title's length is a two-byte word directly before its text, so an empty title is a 0
    // with nothing after it.
    f.u16be(71, static_cast<std::uint16_t>(title.size())).text(73, title);
    f.i32be(200, scale);
    for (std::size_t i = 0; i < values.size(); ++i)
        f.i32be(300 + 4 * i, values[i]);
    return f;
}

TEST(NicoletDr, ValuesAreScaledAndRunDownwardFromTheLastStep)
{
    struct Case {
        const char* name;
        int scale, xCode, yCode;
        int xachse, yachse, methode;
        std::vector<double> stored; // in record order
    };
    const std::vector<std::int32_t> raw = {65536, 131072, 98304, 32768, 100};
    // A value is the integer divided by 65536 and by the scale: 98304 gives 1.5 with scale 1 and
    // 0.75 with scale 2. Scale 0 gives zeros instead of a division by zero. The results stand in
    // reverse file order, so the 100 written last comes first. Code 11 gives axis 2 here, not the
    // 13 of the OMNIC reader.
    const Case cases[] = {
        {"absorbance", 1, 1, 17, 2, 2, 2, {100 / 65536.0, 0.5, 1.5, 2, 1}},
        {"scale halves", 2, 1, 17, 2, 2, 2, {100 / 131072.0, 0.25, 0.75, 1, 0.5}},
        {"scale zero gives zeros", 0, 1, 17, 2, 2, 2, {0, 0, 0, 0, 0}},
        {"code 11 keeps absorbance", 1, 1, 11, 2, 2, 2, {100 / 65536.0, 0.5, 1.5, 2, 1}},
        {"log(1/R) is infrared", 1, 32, 12, 5, 7, 2, {100 / 65536.0, 0.5, 1.5, 2, 1}},
        {"Raman shift", 1, 32, 31, 5, 10, 3, {100 / 65536.0, 0.5, 1.5, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekList list;
        decodeNicoletDrFile(list, drFile(raw, c.scale, c.xCode, c.yCode, "Polystyrene"), "/data/film.dr4");
        ASSERT_EQ(list.size(), 1u);
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.Typ, 82);
        EXPECT_EQ(s.Text4, "nicolet_dr");
        EXPECT_EQ(s.Text1, "Polystyrene");
        // The first value of the file belongs to x = 0 and the fifth to 4 * 1.875 = 7.5, so the
        // turned record starts at 7.5 and runs down to 0.
        test::expectGrid(s, {c.xachse, c.yachse, c.methode, 4 * 1.875, -1.875, c.stored});
    }
}

TEST(NicoletDr, EmptyTitleGivesAnEmptyLegendAndShortFilesTheReadError)
{
    SpekList list;
    // Unlike the OMNIC reader, this one does not put the file name in place of an empty title.
    decodeNicoletDrFile(list, drFile({1, 2, 3, 4}, 1, 1, 17, ""), "/data/film.dr1");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Text1, "");
    BinaryImage f = drFile({1, 2, 3, 4}, 1, 1, 17, "");
    // Four values from 300 end at 316, while five would need 320 bytes. The larger count below
    // asks for more than 32 bits can express in bytes and must end in the same error.
    f.i32be(20, 5); // one value more than the file holds
    EXPECT_THROW(decodeNicoletDrFile(list, f, "/data/film.dr1"), ReadError);
    f.i32be(20, 0x7FFFFFFF);
    EXPECT_THROW(decodeNicoletDrFile(list, f, "/data/film.dr1"), ReadError);
    // The one record is from the first call; neither failed call added anything to the list.
    EXPECT_EQ(list.size(), 1u);
}

// ---- damaged files ----

TEST(OmnicReaders, DamagedCopiesGiveRecordsOrTheirErrors)
{
    const auto spa = [](SpekList& l, std::span<const std::uint8_t> b) { decodeOmnicSpaFile(l, b, "/data/x.spa"); };
    // Header offset, point count and the value block's directory offset.
    test::expectDamagedCopiesHandled(spa, omnicFile(40, 1, 17, 439, 400, ramp(40)), {{306}, {404}, {338}}, 7);
    const std::string sample = test::samplesDir() + "/omnic_spa_spg/cylohex.spa";
    // The real sample is optional: without a samples folder, or without this file in it, the test
    // runs on the built images alone.
    if (!test::samplesDir().empty() && std::filesystem::exists(sample))
        test::expectDamagedCopiesHandled(spa, readWholeFile(sample), {{306}, {564}, {370}}, 97);

    LibraryHeader h;
    h.stride = 20;
    const BinaryImage lbd = libraryFile(h, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
    // The ten bytes of "Benzene" put the second length word at 1034. These two words are the
    // fields damaged below, because each decides where the reader looks next.
    const BinaryImage lbt = libraryNames({"Benzene", "Toluene"});
    test::expectDamagedCopiesHandled(
        [&](SpekList& l, std::span<const std::uint8_t> b) { decodeOmnicLibraryFile(l, b, lbt, "/data/x.lbd"); }, lbd,
        {}, 3);
    // The names file damaged: its name lengths.
    test::expectDamagedCopiesHandled(
        [&](SpekList& l, std::span<const std::uint8_t> b) { decodeOmnicLibraryFile(l, lbd, b, "/data/x.lbd"); }, lbt,
        {{1024, 2}, {1034, 2}}, 13, lbd.bytes.size());

    // The fields named here steer the reading: where the values start, how many there are, how
    // long the title is and what the values are divided by. The title length is two bytes wide and
    // the others four.
    test::expectDamagedCopiesHandled(
        [](SpekList& l, std::span<const std::uint8_t> b) { decodeNicoletDrFile(l, b, "/data/x.dr1"); },
        drFile({1, 2, 3, 4, 5}, 1, 1, 17, "Film"), {{4, 4, true}, {20, 4, true}, {71, 2, true}, {200, 4, true}}, 3);
}

} // namespace
