// GRAMS libraries, Spectacle and Analect files built field by field.

#include "formats/GramsSpectacleAnalectReaders.h"
#include "formats/OpenPipeline.h"

#include "core/Errors.h"
#include "core/FileIO.h"

#include "InstrumentFixtures.h"
#include "support/BinaryImage.h"
#include "support/DamagedInput.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <limits>

using namespace ardeno;
using test::BinaryImage;

namespace {

// ---- GRAMS libraries ----

struct IndexEntry {
    // Position of the name record in the names file; the text itself starts 4 bytes after it.
    std::int32_t nameOffset;
    // Written as -1 in the last four bytes of the index entry, and as 0 for an entry in use.
    bool deleted = false;
};

// Builds the index alone: entry count, x range and point count in the heading, then 16 bytes per
// entry from 512 on. The values and the names are in files of their own, so their sizes can be
// chosen independently of the counts written here.
BinaryImage gramsIndex(const std::vector<IndexEntry>& entries, int points, float firstX = 400, float lastX = 1000)
{
    BinaryImage f;
    f.u16(20, static_cast<std::uint16_t>(entries.size())).f32(428, firstX).f32(432, lastX);
    f.u16(436, static_cast<std::uint16_t>(points));
    for (std::size_t i = 0; i < entries.size(); ++i)
        f.i32(512 + 16 * i + 8, entries[i].nameOffset).i32(512 + 16 * i + 12, entries[i].deleted ? -1 : 0);
    return f.size(512 + 16 * entries.size());
}

// Words: entry k's value i is 1000 * (k + 1) + i.
BinaryImage gramsValues(int entries, int points)
{
    // The entries follow each other without gaps, so entry k starts at word k * points. A deleted
    // entry has its values here too.
    BinaryImage f;
    for (int k = 0; k < entries; ++k)
        for (int i = 0; i < points; ++i)
            f.u16(2 * static_cast<std::size_t>(k * points + i), static_cast<std::uint16_t>(1000 * (k + 1) + i));
    return f;
}

// Names at the given offsets, each 4 bytes after its offset and ended by CR LF.
BinaryImage gramsNames(const std::vector<std::pair<std::size_t, std::string>>& names, std::size_t size)
{
    BinaryImage f;
    // The "rest" behind the line end must not appear in a name; it shows that reading stops at CR
    // LF.
    for (const auto& [at, name] : names)
        f.text(at + 4, name + "\r\nrest");
    return f.size(size);
}

using OptionalBytes = std::optional<std::span<const std::uint8_t>>;

TEST(GramsLibrary, ReadsValuesAndNamesOfTheEntriesNotDeleted)
{
    // The deleted entry's name offset lies far beyond the names file: it is never read.
    const BinaryImage index = gramsIndex({{0}, {0x7FFFFFF0, true}, {200}}, 4);
    // Values are built for three entries although one is deleted, because the deleted one keeps
    // its place in the values file.
    const BinaryImage values = gramsValues(3, 4);
    const BinaryImage names = gramsNames({{0, "Benzene"}, {200, "Toluene"}}, 400);
    SpekList list;
    // The list is not empty at the start: decoding has to append and leave this record alone, even
    // though its name looks like something to remove.
    list.push_back(NewSpek());
    list[0]->Text1 = "deleted entry"; // a record of an earlier file keeps its place
    decodeGramsLibraryFile(list, index, OptionalBytes(values), OptionalBytes(names), "/data/lib.idx");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Text1, "deleted entry");
    EXPECT_TRUE(list[0]->OrdinatenWerte.empty());
    EXPECT_EQ(list[1]->Text1, "Benzene");
    EXPECT_EQ(list[2]->Text1, "Toluene");
    const Spek_Type& s = *list[2];
    EXPECT_EQ(s.Typ, 30);
    EXPECT_EQ(s.Text4, "grams_database");
    EXPECT_EQ(s.xachse, 2);
    EXPECT_EQ(s.yachse, 2);
    EXPECT_EQ(s.Methode, 2);
    EXPECT_DOUBLE_EQ(s.StartX, 400);
    // (1000 - 400) / 3 = 200, from the x range and four points.
    EXPECT_DOUBLE_EQ(s.dX, 200);
    // The third entry's values, 3000 to 3003, are expected in the second new record. If the
    // deleted entry were left out of the count, the values from 2000 on would be found here.
    ASSERT_EQ(s.OrdinatenWerte.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(s.OrdinatenWerte[i], (3000.0 + static_cast<double>(i)) / 65535) << i;
}

TEST(GramsLibrary, ValueWidthFollowsFromTheValuesFileSize)
{
    // Two entries of four points; byte b of the values file holds b + 1.
    struct Case {
        const char* name;
        // Length of the values file in bytes; the number of bytes per value is worked out from it.
        std::size_t size;
        // Number of ordinates expected per record, 0 where no usable width results.
        std::size_t values;
        double first; // entry 2's first value
    };
    // The width is the size divided by the 8 values. 17 / 8 = 2.125 and 20 / 8 = 2.5 both give 2,
    // and 24 / 8 = 3 is a width without a format. The second entry starts at value 4: byte 4 holds
    // 5, the word at byte 8 is 0x0A09 and the float at byte 16 has the bits 0x14131211. Bytes are
    // divided by 255, words by 65535 and floats are taken as they are.
    const Case cases[] = {
        {"bytes", 8, 4, 5 / 255.0},
        {"rounded to words", 17, 4, 0x0A09 / 65535.0},
        {"half rounded to even", 20, 4, 0x0A09 / 65535.0},
        {"Singles", 32, 4, std::bit_cast<float>(0x14131211u)},
        {"width three gives none", 24, 0, 0},
        {"empty", 0, 0, 0},
    };
    for (const Case& c : cases) {
        BinaryImage values;
        for (std::size_t b = 0; b < c.size; ++b)
            values.u8(b, static_cast<std::uint8_t>(b + 1));
        SpekList list;
        // No names file is passed, so the legend has to be made from the entry's number, counted
        // from 1.
        decodeGramsLibraryFile(list, gramsIndex({{0}, {0}}, 4), OptionalBytes(values), std::nullopt, "/data/lib.idx");
        ASSERT_EQ(list.size(), 2u) << c.name;
        EXPECT_EQ(list[1]->Text1, "GRAMS library spec. #2");
        ASSERT_EQ(list[1]->OrdinatenWerte.size(), c.values) << c.name;
        EXPECT_EQ(list[1]->AnzahlWerte, static_cast<int>(c.values)) << c.name;
        // Without values there is no first ordinate to index.
        if (c.values) {
            EXPECT_DOUBLE_EQ(list[1]->OrdinatenWerte[0], c.first) << c.name;
        }
    }
}

TEST(GramsLibrary, NamesNearTheEndAndMissingCompanions)
{
    // A name record within 104 bytes of the end is read up to 6 bytes before it.
    const BinaryImage names = gramsNames({{0, "Ethanol"}}, 330).text(304, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    SpekList list;
    decodeGramsLibraryFile(list, gramsIndex({{0}, {300}}, 4), std::nullopt, OptionalBytes(names), "/data/lib.idx");
    ASSERT_EQ(list.size(), 2u);
    // This record lies more than 104 bytes before the end and is ended by its CR LF.
    EXPECT_EQ(list[0]->Text1, "Ethanol");
    EXPECT_EQ(list[1]->Text1, "ABCDEFGHIJKLMNOPQRSTUVWX"); // 330 - 300 - 6 bytes
    EXPECT_TRUE(list[1]->OrdinatenWerte.empty());

    // Fewer than two points have no x step.
    list.clear();
    decodeGramsLibraryFile(list, gramsIndex({{0}}, 1), std::nullopt, std::nullopt, "/data/lib.idx");
    EXPECT_TRUE(list.empty());
    // 530 bytes hold the first entry, 512 to 527, and two bytes of the second, so the count in the
    // heading promises more than there is.
    EXPECT_THROW(decodeGramsLibraryFile(list, gramsIndex({{0}, {0}}, 4).size(530), std::nullopt, std::nullopt,
                                        "/data/lib.idx"),
                 ReadError);
}

TEST(GramsLibrary, CompanionFilesAreFoundBesideTheIndex)
{
    QTemporaryDir dir;
    // The companions are written with "isl" in small letters and "ITL" in capitals, so on a file
    // system that tells them apart the search must accept both.
    const std::string base = dir.path().toStdString() + "/LIB.";
    writeFileAtomically(base + "IDX", gramsIndex({{0}}, 4).bytes);
    writeFileAtomically(base + "isl", gramsValues(1, 4).bytes);
    writeFileAtomically(base + "ITL", gramsNames({{0, "Water"}}, 200).bytes);
    const SpekList list = LoadSpectrumListFromFile(base + "IDX");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Text1, "Water");
    EXPECT_EQ(list[0]->OrdinatenWerte.size(), 4u);
}

// ---- Spectacle ----

BinaryImage spectacleFile(std::string_view kind, double startX, double dX, const std::vector<std::int32_t>& values,
                          std::string_view xUnit = "", std::string_view yUnit = "")
{
    // Start and step are doubles, the values 32-bit integers from 512 on. The unit texts are empty
    // unless given, which leaves the choice of axes to the identifier.
    BinaryImage f;
    f.text(0, kind).f64(6, startX).f64(22, dX).text(118, "12.03.2019 10:11").text(136, "Holmium");
    f.text(250, xUnit).text(270, yUnit).i32(310, static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        f.i32(512 + 4 * i, values[i]);
    return f.size(512 + 4 * values.size());
}

// The value 1.0 in the file's fixed-point form with 24 bits behind the point: One / 2 stands for
// 0.5 and 100 * One for 100.
constexpr std::int32_t One = 1 << 24;

TEST(SpectacleReader, ReadsScaledValuesWithTheIdentifiersUnits)
{
    struct Case {
        const char* name;
        BinaryImage file;
        int typ;
        const char* tag;
        test::Grid grid; // axes, method, start, step and stored values
    };
    // In the infrared case 100, 10, 1 and 0 % become 0, 1, 2 and 10, and turning them gives 10, 2,
    // 1, 0 from 400 + 3 * 100 = 700 downward. Without a step, 300 to 0 over three intervals is
    // -100; the ultraviolet axis rises, so it is stored from 0 with step 100 and the values
    // reversed. The small letters of "wi" count like capitals, and an unknown identifier still
    // gives its values but no method.
    const Case cases[] = {
        {"ultraviolet", spectacleFile("WU", 200, 10, {One, 2 * One, One / 2, 0}), 86, "spectacle_uv",
         {1, 2, 0, 200, 10, {1, 2, 0.5, 0}}},
        // Transmittance % stored converted; a wavenumber run upward is turned round.
        {"infrared", spectacleFile("wi", 400, 100, {100 * One, 10 * One, One, 0}), 87, "spectacle_ir",
         {2, 12, 2, 700, -100, {10.0, 2, 1, 0}}},
        {"micrometres and absorbance", spectacleFile("WI", 2, 0.5, {One, One, One, One}, "um", "ABS"), 87,
         "spectacle_ir", {4, 2, 2, 2, 0.5, {1, 1, 1, 1}}},
        {"1/cm is not read", spectacleFile("WU", 200, 10, {One, One, One, One}, "1/cm", "AU"), 86, "spectacle_uv",
         {1, 11, 0, 200, 10, {1, 1, 1, 1}}},
        // Without a step the values run from the start to 0.
        {"no step", spectacleFile("WU", 300, 0, {0, One, 2 * One, 3 * One}), 86, "spectacle_uv",
         {1, 2, 0, 0, 100, {3, 2, 1, 0}}},
        {"other identifier", spectacleFile("XX", 200, 10, {One, One, One, One}), -1, "unknown",
         {1, 2, -1, 200, 10, {1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekList list;
        decodeSpectacleUvdIrsFile(list, c.file, "/data/holmium.uvd");
        ASSERT_EQ(list.size(), 1u);
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.Typ, c.typ);
        EXPECT_EQ(s.Text4, c.tag);
        EXPECT_EQ(s.Text1, "Holmium");
        EXPECT_EQ(s.Datum, "12.03.2019 10:11");
        test::expectGrid(s, c.grid);
    }
}

TEST(SpectacleReader, CountsWhoseValuesAreNotAllThereGiveNothing)
{
    // 5 is one more than the four values there are. Four times 1 << 30 is 2 to the power 32, which
    // is 0 in 32 bits, so a size check in that width would let it pass; the largest count
    // overflows in the same way.
    for (std::int32_t n : {5, 1 << 30, 0x7FFFFFFF, -1, 0}) {
        BinaryImage f = spectacleFile("WU", 200, 10, {One, One, One, One});
        // Overwrites the count after the image is built, so the four values stay in place.
        f.i32(310, n);
        SpekList list;
        decodeSpectacleUvdIrsFile(list, f, "/data/a.uvd");
        EXPECT_TRUE(list.empty()) << n;
    }
}

// ---- Analect ----

BinaryImage analectFile(std::int32_t header, std::int32_t distance, const std::vector<float>& values, float farX,
                        float startX, float yType)
{
    // The first number says where the header lies, and the fields are placed relative to it. The
    // values are found by a distance counted from the header, not from the start of the file: with
    // 100 and 500 they begin at 600.
    BinaryImage f;
    const auto h = static_cast<std::size_t>(header);
    f.i32(0, header).i32(h, distance).i32(h + 24, static_cast<std::int32_t>(values.size()));
    f.f32(h + 72, farX).f32(h + 76, startX).f32(h + 84, yType).text(h + 372, "FTIR-NIR 3000");
    f.f32s(h + static_cast<std::size_t>(distance), values);
    return f;
}

TEST(AnalectReader, ValuesRunFromTheStartAgainstTheirStoredOrder)
{
    struct Case {
        const char* name;
        BinaryImage file;
        int yachse;
        std::vector<double> stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A value block reaching past the end is read from the file's last bytes instead.
    BinaryImage pastEnd = analectFile(100, 500, {1, 2, 3, 4, 5}, 4000, 10000, 5);
    // With the distance 508 five floats would take the bytes 608 to 627, but the file ends at 620.
    // Its last 20 bytes start at 600, where the values really are, so the result is that of the
    // first case.
    pastEnd.i32(100, 508);
    // The last stored value belongs to the start x, so each expectation is the reverse of the
    // input. For transmittance 10, 100, 1, 10, 100 % become 1, 0, 2, 1, 0 before they are
    // reversed. A value that is not a number becomes 0 in its own place, and the others do not
    // move.
    const Case cases[] = {
        {"absorbance", analectFile(100, 500, {1, 2, 3, 4, 5}, 4000, 10000, 5), 2, {5, 4, 3, 2, 1}},
        {"transmittance", analectFile(100, 500, {10, 100, 1, 10, 100}, 4000, 10000, 120.2f), 12, {0, 1, 2, 0, 1}},
        {"not a number becomes 0", analectFile(100, 500, {1, nan, 3, 4, 5}, 4000, 10000, 7), 2, {5, 4, 3, 0, 1}},
        {"past the end", pastEnd, 2, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekList list;
        decodeAnalectAsfFile(list, c.file, "/data/wheat.asf");
        ASSERT_EQ(list.size(), 1u);
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.Typ, 71);
        EXPECT_EQ(s.Text4, "AIT Analect");
        EXPECT_EQ(s.Text1, "wheat");
        EXPECT_EQ(s.Text2, "spectrometer type: Analect FTIR-NIR 3000");
        // The step is (4000 - 10000) / 4 = -1500, from the start towards the far end.
        test::expectGrid(s, {2, c.yachse, 1, 10000, -1500, c.stored});
    }
}

TEST(AnalectReader, CountsAndOffsetsOutsideTheFileGiveNoValues)
{
    struct Case {
        const char* name;
        std::int32_t count, distance;
    };
    // 0x40000000 floats of four bytes make 2 to the power 32 bytes, which is 0 in 32-bit
    // arithmetic. The distance -200 from a header at 100 points to -100, before the first byte.
    for (const Case& c : {Case{"negative count", -1, 500}, Case{"count beyond the file", 0x40000000, 500},
                          Case{"largest count", 0x7FFFFFFF, 500}, Case{"start before the file", 5, -200}}) {
        BinaryImage f = analectFile(100, 500, {1, 2, 3, 4, 5}, 4000, 10000, 5);
        // 124 is the count at header + 24, and 100 the distance at the header itself.
        f.i32(124, c.count).i32(100, c.distance);
        SpekList list;
        decodeAnalectAsfFile(list, f, "/data/wheat.asf");
        EXPECT_TRUE(list.empty()) << c.name;
    }
    SpekList list;
    EXPECT_THROW(decodeAnalectAsfFile(list, BinaryImage().i32(0, -4).size(600), "/data/a.asf"), ReadError);
    // The file is long enough for a header at 300 to begin, but the text at 300 + 372 = 672 lies
    // past its 600 bytes. A bad header position throws, while bad counts or distances above give
    // an empty list.
    EXPECT_THROW(decodeAnalectAsfFile(list, BinaryImage().i32(0, 300).size(600), "/data/a.asf"), ReadError);
}

// ---- damaged files ----

TEST(GramsSpectacleAnalectReaders, DamagedCopiesGiveRecordsOrTheirErrors)
{
    // The same library as in the first GRAMS test, with a deleted entry whose name offset is out
    // of range: damage to its neighbours must not make that offset matter. The index alone is
    // damaged; values and names stay whole.
    const BinaryImage index = gramsIndex({{0}, {0x7FFFFFF0, true}, {200}}, 4);
    const BinaryImage values = gramsValues(3, 4);
    const BinaryImage names = gramsNames({{0, "Benzene"}, {200, "Toluene"}}, 400);
    // Entry count, points, the first entry's name offset and mark.
    test::expectDamagedCopiesHandled(
        [&](SpekList& l, std::span<const std::uint8_t> b) {
            decodeGramsLibraryFile(l, b, OptionalBytes(values), OptionalBytes(names), "/data/x.idx");
        },
        index, {{20, 2}, {436, 2}, {520}, {524}}, 7, values.bytes.size());

    // 310 is the value count, the number that decides how much is read.
    test::expectDamagedCopiesHandled(
        [](SpekList& l, std::span<const std::uint8_t> b) { decodeSpectacleUvdIrsFile(l, b, "/data/x.uvd"); },
        spectacleFile("WU", 200, 10, {One, 2 * One, One / 2, 0}), {{310}}, 7);

    // The three fields are the header position, the distance to the values and their count.
    // Together they fix where the values are read and how many, so each damaged one must end in a
    // record, an empty list or an expected error.
    test::expectDamagedCopiesHandled(
        [](SpekList& l, std::span<const std::uint8_t> b) { decodeAnalectAsfFile(l, b, "/data/x.asf"); },
        analectFile(100, 500, {1, 2, 3, 4, 5}, 4000, 10000, 5), {{0}, {100}, {124}}, 7);
}

} // namespace
