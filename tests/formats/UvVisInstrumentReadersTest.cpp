// Ultrospec, ChemStation and Hitachi files built field by field from their layouts.

#include "formats/UvVisInstrumentReaders.h"

#include "core/Options.h"
#include "formats/BinaryReaderChecks.h"
#include "support/BinaryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ardeno;
using test::BinaryImage;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Turns ASCII into UTF-16 with the low byte first by putting a zero byte behind each character:
// "Date" becomes 8 bytes. Other characters would come out wrong, as no conversion takes place.
std::string wide(std::string_view ascii)
{
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Changes a global option for the length of a scope. The destructor puts the old value back even
// when a failed ASSERT leaves the test early, so the tests that follow see the setting they
// expect.
struct LegendOption {
    // The old value is taken in the initialiser, before the body overwrites the option.
    explicit LegendOption(bool on) : saved(options().File_FilenameAsLegendtext)
    {
        options().File_FilenameAsLegendtext = on;
    }
    ~LegendOption() { options().File_FilenameAsLegendtext = saved; }
    bool saved;
};

// ---------------------------------------------------------------------------------------------
// Ultrospec

struct UltrospecBlock {
    std::string name; // written only where the block has a name field
    std::vector<double> values;
    double start, step;
};

// title empty: length word 0 and blocks from 34, each named.
BinaryImage ultrospec(const std::string& title, const std::vector<UltrospecBlock>& blocks, int count = -1)
{
    // Writes the blocks one behind the other, with p as the running offset. A negative count
    // stands for the true number of blocks; another value lets a test announce a number that does
    // not match.
    BinaryImage f;
    f.i16(6, static_cast<std::int16_t>(count < 0 ? blocks.size() : count));
    f.text(14, "CDataStruct");
    std::size_t p = 34;
    if (!title.empty()) {
        f.u16be(30, static_cast<std::uint16_t>(title.size())); // its low byte counts the title at 31
        f.text(32, title);
        // With "Kinetics" the title runs from 32 to 39 and p becomes 41. There a counted field of
        // 5 bytes and 14 more are stepped over, so the first block starts at 62.
        p = 32 + title.size() + 1;
        f.u16be(p, 5);
        p += 2 + 5 + 14;
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // The first block has no name of its own if the title has more than two characters. From
        // the second block on, the name is there in any case.
        if (title.size() <= 2 || b > 0) {
            f.counted(p, blocks[b].name);
            p += 1 + blocks[b].name.size() + 14;
        }
        // A block is a 16-bit count, the values, the start and step of the axis, and 64 bytes that
        // are left unset.
        f.i16(p, static_cast<std::int16_t>(blocks[b].values.size()));
        p += 2;
        for (const double v : blocks[b].values) {
            f.f64(p, v);
            p += 8;
        }
        f.f64(p, blocks[b].start).f64(p + 8, blocks[b].step);
        p += 16 + 64;
    }
    return f.size(p);
}

// Lengths, axes and names all differ, so a mix-up of the two blocks shows. The offset of the
// second count in the damage test is worked out from these sizes.
const std::vector<UltrospecBlock> TwoBlocks = {{"first", {0.5, 0.25, 0.125}, 200.0, 2.0},
                                               {"second run", {1.5, 1.25, 1.0, 0.75, 0.5}, 300.0, 0.5}};

// The title serves as the legend of the first spectrum, and the second takes the name in front of
// its own values.
TEST(Ultrospec, TitledFirstBlockAndNamedLaterBlocks)
{
    const test::Decoded o = test::decodeWith(decodeUltrospecWsdFile, ultrospec("Kinetics", TwoBlocks), "/d/run.wsd");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 2u);
    const Spek_Type& a = *o.records[0];
    EXPECT_EQ(a.Text1, "Kinetics");
    EXPECT_EQ(a.Typ, 51);
    EXPECT_EQ(a.Text4, "ge_ultrospec");
    EXPECT_EQ(a.DateiName, "/d/run.wsd");
    EXPECT_EQ(a.xachse, 1);
    EXPECT_EQ(a.yachse, 2);
    EXPECT_EQ(a.Methode, 0);
    EXPECT_EQ(a.OrdinatenWerte, TwoBlocks[0].values); // absorbance, stored as read
    EXPECT_EQ(a.AnzahlWerte, 3);                        // no four-value minimum
    EXPECT_EQ(a.StartX, 200.0);
    EXPECT_EQ(a.dX, 2.0);
    EXPECT_EQ(o.records[1]->Text1, "second run");
    EXPECT_EQ(o.records[1]->OrdinatenWerte, TwoBlocks[1].values);
    EXPECT_EQ(o.records[1]->StartX, 300.0);
}

TEST(Ultrospec, WithoutATitleOrWithAShortOneEveryBlockIsNamed)
{
    // The short title is still written to the file with the field behind it. The reader has to
    // step over it and then take the name of the block instead.
    for (const std::string title : {"", "ab"}) {
        const test::Decoded o = test::decodeWith(decodeUltrospecWsdFile, ultrospec(title, TwoBlocks), "run.wsd");
        ASSERT_EQ(o.records.size(), 2u) << title << o.error;
        EXPECT_EQ(o.records[0]->Text1, "first") << title;
        EXPECT_EQ(o.records[1]->Text1, "second run") << title;
    }
    // From here to the end of the test the legend comes from the file name, without folder and
    // extension, even for blocks that have a title or a name.
    const LegendOption fileNames(true);
    const test::Decoded o = test::decodeWith(decodeUltrospecWsdFile, ultrospec("Kinetics", TwoBlocks), "/d/run.wsd");
    ASSERT_EQ(o.records.size(), 2u);
    EXPECT_EQ(o.records[0]->Text1, "run");
    EXPECT_EQ(o.records[1]->Text1, "run");
}

TEST(Ultrospec, DamageIsAReadErrorAndOtherFilesAreRefusedByName)
{
    // The mark at 14 differs only in its ending. The file is turned away with a message that
    // starts with its path, and not with an exception.
    const test::Decoded other = test::decodeWith(decodeUltrospecWsdFile, BinaryImage().text(14, "CDataThing").size(80),
                                                 "/d/x.wsd");
    EXPECT_TRUE(other.records.empty());
    EXPECT_EQ(other.shown, std::vector<std::string>{"/d/x.wsd\n\nis no recognized Ultrospec/ SWIFT II file!"});

    // A block whose values pass the end of the file, a negative count, more blocks than stored.
    const BinaryImage good = ultrospec("", TwoBlocks);
    // The second block starts at 160: 34, the name part of 20, the count of 2, 24 for the values,
    // 16 for the axis and 64 behind it. Its own name part takes 25 more, which puts its count at
    // 185.
    const std::size_t secondCount = 34 + 1 + 5 + 14 + 2 + 3 * 8 + 16 + 64 + 1 + 10 + 14;
    // 32767 values would need 262136 bytes, far more than the file has, and -1 must not be taken
    // for an empty list.
    for (const std::int64_t n : {std::int64_t{0x7FFF}, std::int64_t{-1}}) {
        const test::Decoded o = test::decodeWith(decodeUltrospecWsdFile, test::patched(good.bytes, secondCount, 2, n), "x.wsd");
        EXPECT_TRUE(o.threw) << n;
        EXPECT_EQ(o.error, "Stream read error");
    }
    // A count of 0 is valid, in contrast to the two above: the spectrum is kept with no values.
    const test::Decoded empty =
        test::decodeWith(decodeUltrospecWsdFile, test::patched(good.bytes, secondCount, 2, 0), "x.wsd");
    ASSERT_EQ(empty.records.size(), 2u) << empty.error;
    EXPECT_TRUE(empty.records[1]->OrdinatenWerte.empty());
    // The word at 6 now announces three blocks and the file holds two, so the search for the third
    // runs into the end.
    EXPECT_TRUE(test::decodeWith(decodeUltrospecWsdFile, test::patched(good.bytes, 6, 2, 3), "x.wsd").threw);
    test::expectCutCopiesEndCleanly(decodeUltrospecWsdFile, good.bytes, "x.wsd");
}

// ---------------------------------------------------------------------------------------------
// ChemStation, tagged layout

struct TaggedItems {
    // An empty text means that the item is not written at all, which is different from an item
    // with an empty value.
    std::string time, date, sample, fileName;
    double relTime = -1; // < 0: no item
};

// Writes one text item and returns the offset behind it. Lengths are counted in characters, while
// the offsets advance by two bytes for each: "Date" with "1/2/23" takes 4 + 8 + 6 + 2 + 12 = 32
// bytes. The 6 bytes between name and value stay unset.
std::size_t putText(BinaryImage& f, std::size_t p, std::string_view tagName, const std::string& value)
{
    f.u16(p, 0x800B);
    f.u16(p + 2, static_cast<std::uint16_t>(tagName.size())).text(p + 4, wide(tagName));
    p += 4 + 2 * tagName.size() + 6;
    f.u16(p, static_cast<std::uint16_t>(value.size())).text(p + 2, wide(value));
    return p + 2 + 2 * value.size();
}

// The items of one section and its end word.
std::size_t putItems(BinaryImage& f, std::size_t p, const TaggedItems& items)
{
    if (!items.time.empty())
        p = putText(f, p, "TimeOfDay", items.time);
    if (!items.date.empty())
        p = putText(f, p, "Date", items.date);
    // Written for each section, so the reader always meets an item it does not use and must step
    // over it by its lengths.
    p = putText(f, p, "Comment", "not read");
    if (!items.sample.empty())
        p = putText(f, p, "SampleName", items.sample);
    if (!items.fileName.empty())
        p = putText(f, p, "FileName", items.fileName);
    if (items.relTime >= 0) {
        // Numbers have another type word than texts and hold a double where a text has its length
        // and characters. The name takes 14 bytes, 7 characters of two bytes.
        f.u16(p, 0x8009).u16(p + 2, 7).text(p + 4, wide("RelTime"));
        f.f64(p + 4 + 14 + 6, items.relTime);
        p += 4 + 14 + 6 + 8;
    }
    // The end word closes the section. The returned offset lies behind it.
    f.u16(p, 0x0FFF);
    return p + 2;
}

struct TaggedSpectrum {
    TaggedItems items;
    std::vector<double> values;
    bool stdBlockBefore = false; // a "Std." block holding a decoy marker before this spectrum's marker
};

// A tagged register file: the header, then per spectrum its section, the marker (at an odd
// offset) with the count at + 12 and the values at + 17; behind the values (and, for ".sd",
// the standard deviations) two words and the end word.
BinaryImage chemstationTagged(const std::vector<TaggedSpectrum>& spectra, int countWord, bool sd)
{
    BinaryImage f;
    f.text(5, "REGISTER FILE").text(25, "notused").u16(38, static_cast<std::uint16_t>(countWord));
    // The items have even lengths and start at 174, so the 3 bytes added below bring the first
    // marker to an odd offset. A search that looks only at even positions would miss it.
    std::size_t p = putItems(f, 174, spectra[0].items);
    for (std::size_t k = 0; k < spectra.size(); ++k) {
        const std::size_t n = spectra[k].values.size();
        if (k > 0)
            p = putItems(f, p, spectra[k].items);
        p += 3;
        if (spectra[k].stdBlockBefore) {
            // The length of this block follows from the number of values: for three it is 1 + 24 +
            // 4 = 29 bytes. The decoy fills bytes 21 to 28, directly in front of the true marker,
            // so a reader that does not skip the block takes the wrong one.
            f.text(p, wide("Std."));
            f.text(p + 1 + 20, wide("(AU)")); // inside the skipped block
            p += 1 + 8 * n + 4;
        }
        f.text(p, wide("(AU)"));
        f.u16(p + 12, static_cast<std::uint16_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            f.f64(p + 17 + 8 * i, spectra[k].values[i]);
        p += 17 + 8 * n;
        // Files with standard deviations have as many doubles again behind the values, and 80
        // further bytes.
        if (sd)
            p += 8 * n + 80;
        // The reader looks for this end word to find the next section, which starts 2 bytes behind
        // it.
        f.u16(p + 4, 0x0FFF);
        p += 6;
    }
    // The 64 bytes at the end belong to no spectrum. One of the damage tests takes them off again.
    return f.size(p + 64);
}

TEST(Chemstation, TaggedKineticsFileNumbersItsSpectraFrom190nm)
{
    const std::vector<TaggedSpectrum> spectra = {
        {{"12:34:56", "1/2/23", "Buffer", "C:\\data\\run.KD", 1.5}, {0.1, NaN, 0.3, 2e6, Inf}},
        {{"12:35:56", "1/2/23", "", "", 61.5}, {NaN, 0.2, 0.4, 0.6}},
    };
    // In a .kd file the word holds the number of spectra plus 7, so 9 stands for two. The files
    // with other extensions in these tests store the plain number.
    const BinaryImage file = chemstationTagged(spectra, 2 + 7, false);
    const test::Decoded o = test::decodeWith(decodeAgilentChemstationFile, file, "/d/run.kd");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 2u);
    const Spek_Type& a = *o.records[0];
    EXPECT_EQ(a.Typ, 53);
    EXPECT_EQ(a.Text4, "HP/ Agilent 8453 Chemstation");
    // The sample name alone would not tell the spectra of a series apart, so a running number is
    // added.
    EXPECT_EQ(a.Text1, "Buffer - subfile 1");
    EXPECT_EQ(a.Text2, "orig. filepath: C:\\data\\run.KD");
    EXPECT_EQ(a.Datum, "1/2/23 12:34:56");
    EXPECT_EQ(a.Zeit, 1.5);
    EXPECT_EQ(a.StartX, 190.0);
    EXPECT_EQ(a.dX, 1.0);
    EXPECT_EQ(a.yachse, 2);
    // Values that are not numbers, infinite or beyond 1e6 repeat the one before them.
    EXPECT_EQ(a.OrdinatenWerte, (std::vector<double>{0.1, 0.1, 0.3, 0.3, 0.3}));
    const Spek_Type& b = *o.records[1];
    EXPECT_EQ(b.Text1, "Buffer - subfile 2") << "an empty sample name keeps the one before";
    EXPECT_EQ(b.Zeit, 61.5);
    EXPECT_EQ(b.Datum, "1/2/23 12:35:56");
    EXPECT_EQ(b.OrdinatenWerte, (std::vector<double>{0.0, 0.2, 0.4, 0.6})) << "a leading one becomes 0";
}

TEST(Chemstation, StandardDeviationBlocksAreSteppedOverAndSampleNamesKept)
{
    std::vector<TaggedSpectrum> spectra;
    // Only the third spectrum has the block in front of its marker, so the reader has to cope with
    // both forms in one file.
    for (int k = 0; k < 3; ++k)
        spectra.push_back({{"10:00:0" + std::to_string(k), "3/4/23", "Sample " + std::to_string(k), "", double(k)},
                           {1.0 + k, 2.0 + k, 3.0 + k},
                           k == 2});
    spectra[0].items.time = "10:00"; // not 8 characters: the file's date
    const test::Decoded o = test::decodeWith(decodeAgilentChemstationFile, chemstationTagged(spectra, 3, true), "/d/s.std");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(o.records[k]->Text1, "Sample " + std::to_string(k)) << "with a sample name, no numbers";
        EXPECT_EQ(o.records[k]->OrdinatenWerte, spectra[k].values) << k;
    }
    // The date used instead is not fixed here. The test only makes sure that the short time was
    // not joined to the date of the section.
    EXPECT_NE(o.records[0]->Datum, "3/4/23 10:00");
    EXPECT_EQ(o.records[1]->Datum, "3/4/23 10:00:01");
}

TEST(Chemstation, ACountOfOneKdSpectrumEndsAfterItAndAMissingMarkerGivesNothing)
{
    // With no sample name the legend falls back to the file name, and with no time item the time
    // is 0. The extension is in capitals and must still be recognised as .kd.
    const std::vector<TaggedSpectrum> one = {{{"", "", "", "", -1}, {0.5, 0.6}}};
    const test::Decoded o = test::decodeWith(decodeAgilentChemstationFile, chemstationTagged(one, 1 + 7, false), "/d/one.KD");
    ASSERT_EQ(o.records.size(), 1u) << o.error;
    EXPECT_EQ(o.records[0]->Text1, "one - subfile 1");
    EXPECT_EQ(o.records[0]->Zeit, 0.0);

    BinaryImage noMarker;
    // The mark is in mixed case and is accepted. Without a marker the file gives no spectrum, no
    // message and no error, in contrast to the file below, whose mark is incomplete and which is
    // refused by name.
    noMarker.text(5, "Register File").text(25, "notused").u16(38, 3).u16(174, 0x0FFF).size(400);
    const test::Decoded none = test::decodeWith(decodeAgilentChemstationFile, noMarker, "x.sd");
    EXPECT_FALSE(none.threw);
    EXPECT_TRUE(none.records.empty());
    EXPECT_TRUE(none.shown.empty());

    const test::Decoded other =
        test::decodeWith(decodeAgilentChemstationFile, BinaryImage().text(5, "REGISTER").size(400), "/d/x.kd");
    EXPECT_EQ(other.shown, std::vector<std::string>{"/d/x.kd\n\nis no recognized HP/ Agilent 8453 Chemstation file!!"});
}

TEST(Chemstation, DamagedTaggedFilesEndCleanly)
{
    std::vector<TaggedSpectrum> spectra;
    for (int k = 0; k < 2; ++k)
        spectra.push_back({{"10:00:00", "3/4/23", "S", "", 1}, {1.0, 2.0, 3.0, 4.0}, k == 1});
    const BinaryImage file = chemstationTagged(spectra, 9, false);
    // The same bytes are cut under both extensions, because the extension decides how the count
    // word is read.
    test::expectCutCopiesEndCleanly(decodeAgilentChemstationFile, file.bytes, "x.kd");
    test::expectCutCopiesEndCleanly(decodeAgilentChemstationFile, file.bytes, "x.sd");
    // No particular result is asked for here, as some counts may still give spectra. The calls
    // only have to come back.
    for (const std::int64_t c : test::hostileCounts(2))
        test::decodeWith(decodeAgilentChemstationFile, test::patched(file.bytes, 38, 2, c), "x.kd");
    // A third spectrum announced, but no end word behind the second: the word walk runs into
    // the end of the file.
    std::vector<std::uint8_t> cut = test::patched(file.bytes, 38, 2, 3 + 7);
    cut.resize(cut.size() - 64);
    // The last 40 bytes are the four values of the second spectrum (32), the two words and the end
    // word (6) and 2 bytes in front of the values. The count stays intact, so the second spectrum
    // is still read and only the search for the third fails.
    for (std::size_t i = cut.size() - 40; i < cut.size(); ++i)
        cut[i] = 0;
    const test::Decoded o = test::decodeWith(decodeAgilentChemstationFile, cut, "x.kd");
    EXPECT_TRUE(o.threw);
    EXPECT_EQ(o.records.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// ChemStation, plain layout

std::vector<double> plainValues(double scale)
{
    // 101 values, rising from scale to 101 times scale. A shift by one value or a mix-up of the
    // two spectra shows at once.
    std::vector<double> v(101);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = scale * static_cast<double>(i + 1);
    return v;
}

// The first marker at 200 (101 values from 205), the axis record at 2000, then the second
// spectrum behind a decoy marker, a "Std." block and a "DataType" name. Its values start one
// byte into the Int32 0 behind its marker, so the first of them has three zero low bytes.
BinaryImage chemstationPlain(std::uint16_t pointWord, int countWord)
{
    BinaryImage f;
    // The tagged files have "notused" at 25. This one has another text there and characters of one
    // byte throughout.
    f.text(5, "REGISTER FILE").text(25, "plain  ").u16(38, static_cast<std::uint16_t>(countWord));
    const auto put = [&f](std::size_t at, const std::vector<double>& v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            f.f64(at + 8 * i, v[i]);
    };
    // Here the values start 5 bytes behind the marker's first byte, against 17 in the tagged
    // layout, and no count stands in between. The number of values comes from the axis record.
    f.text(200, "(AU)");
    put(205, plainValues(1.0));
    // The axis record is found by its leading number. The point count lies 9 bytes into it, the
    // start of the axis 31 and the step 39.
    f.i32(2000, 1281).u16(2009, pointWord).f64(2031, 400.0).f64(2039, 2.5);
    std::size_t p = 2100;
    f.text(p, "(AU)").i32(p + 4, 7); // not followed by a zero: no marker
    p += 20;
    f.text(p, "Std.");
    // A decoy as in the tagged files. The reader must jump over the whole block, whose length it
    // works out from the number of points.
    f.text(p + 1 + 10, "(AU)"); // inside the block stepped over
    p += 1 + 8 * 101 + 3;
    f.text(p, "DataType");
    // The name starts 23 bytes behind the word "DataType". It comes before the second marker, so
    // it is read while the first spectrum is still the latest one.
    f.text(p + 8 + 23, "second name");
    p += 8 + 23 + 40 + 5;
    f.text(p, "(AU)");
    put(p + 5, plainValues(2.0));
    return f.size(p + 5 + 8 * 101 + 200);
}

TEST(Chemstation, PlainFilesTakeTheirAxisFromTheRecordAndNamesFromDataType)
{
    // The count word is 1 and two spectra come out; with 0, as in the next test, there is one. So
    // in this layout the word counts the spectra behind the first.
    const test::Decoded o = test::decodeWith(decodeAgilentChemstationFile, chemstationPlain(101, 1), "/d/p.sd");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 2u);
    const Spek_Type& a = *o.records[0];
    EXPECT_EQ(a.Text1, "second name") << "the name behind the values names the spectrum before it";
    EXPECT_EQ(a.StartX, 400.0);
    EXPECT_EQ(a.dX, 2.5);
    EXPECT_EQ(a.OrdinatenWerte, plainValues(1.0));
    EXPECT_EQ(o.records[1]->OrdinatenWerte, plainValues(2.0));
    EXPECT_EQ(o.records[1]->StartX, 400.0);
}

TEST(Chemstation, PlainCountWordsOutsideTheRangeGiveSpectraWithoutValues)
{
    // 100 and 1000 lie outside the accepted range, while the 101 used elsewhere lies inside. The
    // spectrum is still made, but stays empty, and no error is raised.
    for (const std::uint16_t w : {std::uint16_t{100}, std::uint16_t{1000}}) {
        const test::Decoded o = test::decodeWith(decodeAgilentChemstationFile, chemstationPlain(w, 0), "p.std");
        ASSERT_EQ(o.records.size(), 1u) << w << o.error;
        EXPECT_TRUE(o.records[0]->OrdinatenWerte.empty());
        EXPECT_EQ(o.records[0]->AnzahlWerte, 0);
    }
    test::expectCutCopiesEndCleanly(decodeAgilentChemstationFile, chemstationPlain(101, 1).bytes, "p.sd", 7);
}

// ---------------------------------------------------------------------------------------------
// Hitachi

// A Hitachi file whose value block (marker 350 at an odd offset, step 2, last wavelength 410)
// holds the given Doubles.
BinaryImage hitachi(const std::vector<double>& block)
{
    BinaryImage f;
    // The operator's name fills bytes 16 to 23 and is closed by the zero at 24. The texts behind
    // it are closed in the same way and follow without gaps.
    f.text(0, "IIHIITAG").text(16, "operator").u8(24, 0);
    std::size_t p = 17 + 8;
    // The first text takes a place the expectations never mention. The second must be recognised
    // as the date and the third as the type of the instrument.
    for (const std::string_view t : {std::string_view("no colon"), std::string_view("2023/01/02 10:11:12"),
                                     std::string_view("U-3900")}) {
        f.text(p, t).u8(p + t.size(), 0);
        p += t.size() + 1;
    }
    p += 5;
    // The block opens with three doubles, and the values follow directly. There is no count: the
    // reader goes on until a value ends the block.
    f.f64(p, 350.0).f64(p + 8, 2.0).f64(p + 16, 410.0);
    p += 24;
    for (const double v : block) {
        f.f64(p, v);
        p += 8;
    }
    return f.size(p);
}

TEST(Hitachi, ValuesComeOutUpwardAsStoredTransmittance)
{
    // Infinite, huge and undefined values neither end the block nor count as values.
    const std::vector<double> block = {0.5, Inf, 0.25, 3e10 + 7, NaN, 0.125, 0.1, 120.0, 0.7};
    const test::Decoded o = test::decodeWith(decodeHitachiUdsFile, hitachi(block), "/d/h.uds");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 1u);
    const Spek_Type& s = *o.records[0];
    EXPECT_EQ(s.Typ, 70);
    EXPECT_EQ(s.Text4, "hitachi");
    EXPECT_EQ(s.Text1, "h");
    EXPECT_EQ(s.Text2, "spectrometer type: U-3900");
    EXPECT_EQ(s.Text3, "user: operator");
    EXPECT_EQ(s.Datum, "2023/01/02 10:11:12");
    EXPECT_EQ(s.yachse, 1);
    EXPECT_EQ(s.dX, 2.0);
    // The values are stored from the last wavelength downward. Four values with a step of 2 reach
    // from 410 down to 404, which becomes the start after turning them round.
    EXPECT_EQ(s.StartX, 410.0 - 3 * 2.0);
    ASSERT_EQ(s.OrdinatenWerte.size(), 4u);
    // The stored transmittances in reverse order. Each comes out as its negative decimal
    // logarithm, so 0.1 gives 1.
    const double expected[] = {0.1, 0.125, 0.25, 0.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(s.OrdinatenWerte[i], -std::log10(expected[i]));
}

TEST(Hitachi, AValueJustBelowSixtyIsKeptAndEndsTheBlock)
{
    // 59.5 counts as the fourth value and closes the block, so 0.2 is not read. After turning
    // round it stands first, with a negative result of about -1.77.
    const test::Decoded o = test::decodeWith(decodeHitachiUdsFile, hitachi({0.5, 0.4, 0.3, 59.5, 0.2}), "h.uds");
    ASSERT_EQ(o.records.size(), 1u);
    EXPECT_EQ(o.records[0]->OrdinatenWerte.size(), 4u);
    EXPECT_DOUBLE_EQ(o.records[0]->OrdinatenWerte[0], -std::log10(59.5));
}

TEST(Hitachi, FewValuesNoBlockAndOtherFiles)
{
    // Three values in front of the end are too few. The file gives nothing, without a message,
    // while the test above shows that four are enough.
    const test::Decoded few = test::decodeWith(decodeHitachiUdsFile, hitachi({0.5, 0.4, 0.3, 120.0}), "h.uds");
    EXPECT_FALSE(few.threw);
    EXPECT_TRUE(few.records.empty());
    EXPECT_TRUE(few.shown.empty());

    BinaryImage noBlock = hitachi({});
    // Takes off the marker, the step and the last wavelength, so the search for the block reaches
    // the end of the file and raises an error.
    noBlock.bytes.resize(noBlock.bytes.size() - 24); // the marker value goes
    EXPECT_TRUE(test::decodeWith(decodeHitachiUdsFile, noBlock, "h.uds").threw);

    // Differs from the true mark only in its last letter, so the comparison has to cover all
    // eight.
    const test::Decoded other = test::decodeWith(decodeHitachiUdsFile, BinaryImage().text(0, "IIHIITAX").size(60), "/d/h.uds");
    EXPECT_EQ(other.shown, std::vector<std::string>{"/d/h.uds\n\nis no recognized Hitachi UV-VIS file!!"});
    test::expectCutCopiesEndCleanly(decodeHitachiUdsFile, hitachi({0.5, 0.4, 0.3, 0.2, 120.0}).bytes, "h.uds");
}

} // namespace
