// FOSS NIR files: the instrument's sample file, files written and read back, the common
// grid and identification fields of the writer, damaged files.

#include "formats/FossNirFile.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Utils.h"

#include "support/BinaryImage.h"
#include "support/DamagedInput.h"
#include "support/ReaderOutcome.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

using namespace ardeno;
using test::BinaryImage;

namespace {

// The pointers do not own the records: the list must outlive the view and must not drop records
// while the view is in use.
std::vector<const Spek_Type*> view(const SpekList& list)
{
    std::vector<const Spek_Type*> v;
    for (const SpekPtr& s : list)
        v.push_back(s.get());
    return v;
}

// The view of log(1/R) spectra shows their stored values.
Achsdata log1r() { return test::axes(xunit::Nanometer, yunit::Absorbance); }

// Runs the decoder on bytes in memory with a made-up path; nothing is opened on disk.
SpekList decode(std::span<const std::uint8_t> bytes)
{
    SpekList list;
    decodeFossNirFile(list, bytes, "/d/in.nir");
    return list;
}

// The key has to include its "=", since the value is whatever follows it. A line with an empty
// value gives "", while a missing line gives "(none)", so the two can be told apart in an
// expectation.
std::string logValue(const Spek_Type& s, std::string_view key)
{
    for (const std::string& line : s.LogText)
        if (line.starts_with(key))
            return line.substr(key.size());
    return "(none)";
}

// Low byte first: the bytes 03 00 give 3. The shift binds tighter than the |, so just the second
// byte is moved up.
std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
// Copies the four bytes before reading them as a float, because the offset in the vector need not
// be aligned. The bytes are taken in the order of the machine.
float f32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t u = 0;
    std::memcpy(&u, b.data() + at, 4);
    return std::bit_cast<float>(u);
}
// A field filled to its full length has no zero byte; find then gives npos and substr keeps all n
// characters.
std::string textAt(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n)
{
    std::string t(reinterpret_cast<const char*>(b.data() + at), n);
    return t.substr(0, t.find('\0'));
}

// A file of spectra of three points each on 1100 + 2 k nm.
BinaryImage smallFile(int count, std::size_t size = 0)
{
    // The file heading takes 896 bytes. Each block has 256 bytes of fields and then room for 128
    // floats, of which three are used, so blocks start 512 bytes apart: 896, 1408, 1920.
    BinaryImage f;
    f.u16(2, static_cast<std::uint16_t>(count)).u16(6, 3);
    f.text(18, "source").text(89, "M1").text(130, "XDS").text(151, "S42");
    f.f32(204, 1100).f32(232, 2);
    std::size_t s = 896;
    for (int k = 0; k < count; ++k) {
        // Entry numbers start at 7, not at 0 or 1, so a reader that counted the blocks itself
        // instead of reading this field would be noticed.
        f.text(s, "S" + std::to_string(k)).u16(s + 13, static_cast<std::uint16_t>(k + 7));
        f.text(s + 29, "id one").text(s + 79, "2").text(s + 180, "me").u8(s + 212, 1);
        // The date is in seconds: 90000 is one day and one hour, which reads as 02.01.1970
        // 01:00:00.
        f.i32(s + 214, 86400 + 3600);
        // The first value depends on the block, 0 in block 0 and 0.1 in block 1, so mixed-up
        // blocks would show.
        const float y[] = {0.1f * static_cast<float>(k), 0.2f, 0.3f};
        f.f32s(s + 256, y);
        s += 256 + 128 * 2;
    }
    // A size of 0 leaves the image as built; another size sets its length, which the tests use to
    // cut it inside a chosen block.
    if (size)
        f.size(size);
    return f;
}

} // namespace

TEST(FossNirFile, ReadsBlocksWithTheirIdentification)
{
    const BinaryImage f = smallFile(2);
    const SpekList list = decode(f);
    ASSERT_EQ(list.size(), 2u);
    // The second record is examined, so an error in the distance between blocks would show up in
    // its fields.
    const Spek_Type& s = *list[1];
    EXPECT_EQ(s.Text1.str(), "sample no: S1 ; sample id1: id one ; sample id2: 2");
    EXPECT_EQ(s.Text2.str(), "instrument model: XDS; serial no. S42");
    EXPECT_EQ(s.Text3.str(), "user name: me");
    EXPECT_EQ(s.Text4.str(), "foss_nir");
    EXPECT_EQ(s.Typ, FossNirFormatCode);
    EXPECT_EQ(s.Methode, method::Nir);
    EXPECT_EQ(s.yachse, yunit::Log1R);
    EXPECT_EQ(s.StartX, 1100);
    EXPECT_EQ(s.dX, 2);
    // The expected numbers are floats widened to double. Written as 0.1 instead of 0.1f they would
    // not be equal to what a four-byte value gives.
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(s.Datum.str(), DateTimeToStr(25570 + 1.0 / 24));
    EXPECT_EQ(s.LogText,
              (std::vector<std::string>{"FOSS NIR spectrum", "instrument model=XDS", "instrument serial no=S42",
                                        "master no=M1", "data source=source", "user name=me", "sample no=S1",
                                        "entry no=8", "sample ID #1=id one", "sample ID #2=2",
                                        "standardization=Yes"}));
}

TEST(FossNirFile, LegendTakesTheIdsOnlyWhenTheyMeanSomething)
{
    // A single character in both ids is left out of the legend, while one id of two characters is
    // shown by itself. The test above has the one-character id "2" shown beside the longer "id
    // one". With the file name as legend, both ids are left out whatever they hold.
    const struct {
        bool fileNameLegend;
        const char* id1;
        const char* id2;
        const char* legend;
    } cases[] = {
        {false, "AB", "", "sample no: S0 ; sample id1: AB"},
        {false, "", "CD", "sample no: S0 ; sample id2: CD"},
        {false, "A", "B", "sample no: S0"},
        {true, "AB", "CD", "sample no: S0"},
    };
    // The options are shared by the whole program, so the flag is put back at the end. The checks
    // in the loop are EXPECT, which carry on after a failure; an ASSERT would return early and
    // leave the flag changed for later tests.
    const bool saved = options().File_FilenameAsLegendtext;
    for (const auto& c : cases) {
        options().File_FilenameAsLegendtext = c.fileNameLegend;
        BinaryImage f = smallFile(1);
        // The fields already hold "id one" and "2". They are zeroed first, so that no old
        // characters remain behind a shorter id or an empty one.
        f.text(896 + 29, std::string(32, '\0')).text(896 + 79, std::string(32, '\0'));
        f.text(896 + 29, c.id1).text(896 + 79, c.id2);
        EXPECT_EQ(decode(f)[0]->Text1.str(), c.legend);
    }
    options().File_FilenameAsLegendtext = saved;
}

TEST(FossNirFile, CutValuesEndTheFileWithAMessage)
{
    // Collects the messages that would be shown, so that the test can count them and look for the
    // path in the text.
    test::ScopedPrompts prompts;
    // The second block's values end 4 bytes early: it stays without values, a third is not read.
    const BinaryImage f = smallFile(3, 896 + 512 + 256 + 8);
    SpekList list;
    decodeFossNirFile(list, f, "/d/cut.nir");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->AnzahlWerte, 3);
    EXPECT_EQ(list[1]->AnzahlWerte, 0);
    EXPECT_TRUE(list[1]->OrdinatenWerte.empty());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find("/d/cut.nir"), std::string::npos);
    // A count beyond the blocks: the header fields of the missing block pass the end.
    SpekList some;
    // Here the cut lies 100 bytes into the second block, before its fields are complete. That
    // throws, other than cut values, and the record read before it stays in the caller's list.
    EXPECT_THROW(decodeFossNirFile(some, smallFile(2, 896 + 512 + 100), "/d/x.nir"), ReadError);
    EXPECT_EQ(some.size(), 1u);
    test::expectDamagedCopiesHandled([](SpekList& l, std::span<const std::uint8_t> b) { decodeFossNirFile(l, b, "x"); },
                                     smallFile(2), {{2, 2}, {6, 2}}, 13);
}

// A file is read block by block from the disk: cut anywhere, it gives the records, the
// message and the error its bytes give in memory.
TEST(FossNirFile, AFileReadsAsItsBytesWhereverItIsCut)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/cut.nir";
    // One complete image is built and each case takes a prefix of it, so the cases differ in their
    // length alone.
    const std::vector<std::uint8_t> whole = smallFile(3).bytes;
    // Sizes all over the file, and those at the edges of every block's fields and values.
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= whole.size(); size += 29)
        sizes.push_back(size);
    // 217 and 218 lie on both sides of the end of the four-byte date at 214; 256 is where the
    // values start, and 267 and 268 lie on both sides of their end. min keeps a size within the
    // image, since the prefix is taken by iterator and must not run past its end.
    for (std::size_t block = 896; block < whole.size(); block += 512)
        for (const std::size_t at : {0, 1, 12, 217, 218, 256, 267, 268})
            sizes.push_back(std::min(block + at, whole.size()));
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        writeFileAtomically(path, bytes);
        // The same path goes to both readers, because messages may name it and are compared as
        // text.
        const auto [fromFile, fileError, fileShown] =
            test::readCatching([&](SpekList& l) { LoadFossNirFile(l, path); });
        const auto [fromBytes, bytesError, bytesShown] =
            test::readCatching([&](SpekList& l) { decodeFossNirFile(l, bytes, path); });
        EXPECT_EQ(fileError, bytesError);
        EXPECT_EQ(fileShown, bytesShown);
        // ASSERT, because the loop below indexes both lists with one counter.
        ASSERT_EQ(fromFile.size(), fromBytes.size());
        for (std::size_t r = 0; r < fromFile.size(); ++r) {
            EXPECT_EQ(fromFile[r]->Text1, fromBytes[r]->Text1);
            EXPECT_EQ(fromFile[r]->LogText, fromBytes[r]->LogText);
            EXPECT_EQ(fromFile[r]->AnzahlWerte, fromBytes[r]->AnzahlWerte);
            EXPECT_EQ(fromFile[r]->OrdinatenWerte, fromBytes[r]->OrdinatenWerte);
        }
    }
}

TEST(FossNirFile, WrittenFileReadsBackWithItsIdentification)
{
    // Starts from decoded records, whose log lines have a known order: index 1 is the model, 2 the
    // serial number and 7 the entry number. The assignments below replace lines by these
    // positions, so they have to follow a change in the reader's order.
    SpekList source = decode(smallFile(2));
    source[0]->Datum = "02.01.1970 01:00:00";
    source[1]->Datum = ""; // pasted spectra have no date: 0 is written
    source[1]->LogText[7] = "entry no=x7";
    // Long texts are cut to their fields: the grid numbers behind the serial number stay.
    source[0]->LogText[1] = "instrument model=" + std::string(30, 'm');
    source[0]->LogText[2] = "instrument serial no=0123456789ABCDEF";
    source[1]->LogText[1] = "instrument model=not the first";
    const std::vector<std::uint8_t> b = encodeFossNirFile(view(source), log1r(), 45000.5);
    // 896 + 1024 + 32 = 1952 bytes: the heading, two blocks filled up to 512 bytes each though
    // three floats need 12, and a directory entry of 16 bytes per spectrum.
    EXPECT_EQ(b.size(), 896u + 2 * 512 + 2 * 16);
    EXPECT_EQ(u16At(b, 6), 3);
    EXPECT_EQ(u16At(b, 160), 1);
    EXPECT_EQ(u16At(b, 162), 3);
    EXPECT_EQ(f32At(b, 260), 1104.0f); // the last point's x
    EXPECT_EQ(textAt(b, 18, 32), "Exported from Korvane");
    // The time 45000.5 counts as day 45001, so 21544 is stored.
    EXPECT_EQ(u16At(b, 10), static_cast<std::uint16_t>(45001 - 23457));

    const SpekList back = decode(b);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(back[k]->OrdinatenWerte, source[k]->OrdinatenWerte) << k;
        EXPECT_EQ(back[k]->StartX, 1100);
        EXPECT_EQ(logValue(*back[k], "sample no="), logValue(*source[k], "sample no="));
        EXPECT_EQ(logValue(*back[k], "sample ID #1="), "id one");
        EXPECT_EQ(logValue(*back[k], "user name="), "me");
        EXPECT_EQ(logValue(*back[k], "standardization="), "Yes");
        // The model is cut to 16 characters and taken from the first spectrum for the whole file;
        // the text set in the second one must not appear.
        EXPECT_EQ(logValue(*back[k], "instrument model="), std::string(16, 'm'));
        // The serial number starts at 151 and is cut to nine characters, ending before the number
        // 1 at 160. The reader takes ten bytes, so it returns the low byte of that number as a
        // last character.
        EXPECT_EQ(logValue(*back[k], "instrument serial no="), "012345678\x01");
        EXPECT_EQ(logValue(*back[k], "data source="), "Exported from Korvane");
    }
    EXPECT_EQ(logValue(*back[0], "entry no="), "7");
    EXPECT_EQ(logValue(*back[1], "entry no="), "1"); // not an integer: the position
    EXPECT_EQ(back[0]->Datum.str(), source[0]->Datum.str());
    // The date field of the second block, at offset 214 in the block, must be four zero bytes for
    // the empty date.
    EXPECT_EQ(std::memcmp(b.data() + 896 + 512 + 214, "\0\0\0\0", 4), 0);
}

TEST(FossNirFile, OtherSpectraGiveTheirFieldsFromLegendAndFileName)
{
    // Records of other origin have no FOSS log lines. A legend of four parts separated by
    // semicolons supplies sample number and ids from its first three; one of three parts is not
    // split. Otherwise the legend, cut to 12 characters, is the sample number and the file name
    // without its folder becomes the first id.
    const struct {
        const char* legend;
        const char* sample;
        const char* id1;
        const char* id2;
    } cases[] = {
        {"A12;B;C;D", "A12", "B", "C"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL", "µ file.spc", ""},
        {"a;b;c", "a;b;c", "µ file.spc", ""},
    };
    for (const auto& c : cases) {
        SpekPtr s = test::record(xunit::Nanometer, yunit::Log1R, 400, 2, {1, 2, 3, 4});
        s->Text1 = c.legend;
        // The name holds a character outside ASCII, which must come back unchanged after writing
        // and reading.
        s->DateiName = "/data/µ file.spc";
        s->Datum = "03.04.2020 05:06:07";
        const std::vector<const Spek_Type*> one{s.get()};
        const SpekList back = decode(encodeFossNirFile(one, log1r(), 45000));
        ASSERT_EQ(back.size(), 1u) << c.legend;
        EXPECT_EQ(logValue(*back[0], "sample no="), c.sample) << c.legend;
        EXPECT_EQ(logValue(*back[0], "sample ID #1="), c.id1) << c.legend;
        EXPECT_EQ(logValue(*back[0], "sample ID #2="), c.id2) << c.legend;
        // With no entry number in the log the position is written, and it counts from 0.
        EXPECT_EQ(logValue(*back[0], "entry no="), "0");
        EXPECT_EQ(back[0]->Datum.str(), "03.04.2020 05:06:07");
        EXPECT_EQ(back[0]->AnzahlWerte, 4);
    }
}

TEST(FossNirFile, CommonGridOfDifferentSpectraAndRefusedLists)
{
    // The ranges are 400 to 2500 at step 2 and 1100 to 2500 at step 0.5. The file takes the shared
    // range and the wider step.
    SpekPtr a = test::record(xunit::Nanometer, yunit::Log1R, 400, 2, std::vector<double>(1051, 1.0));
    SpekPtr b = test::record(xunit::Nanometer, yunit::Log1R, 1100, 0.5, std::vector<double>(2801, 2.0));
    const std::vector<const Spek_Type*> both{a.get(), b.get()};
    const std::vector<std::uint8_t> file = encodeFossNirFile(both, log1r(), 45000);
    // (2500 - 1100) / 2 = 700 points, so the last x is 2498 and the shared end at 2500 is not
    // written.
    EXPECT_EQ(u16At(file, 6), 700);
    EXPECT_EQ(f32At(file, 204), 1100.0f);
    EXPECT_EQ(f32At(file, 232), 2.0f);
    EXPECT_EQ(f32At(file, 260), 1100.0f + 699 * 2);
    const SpekList back = decode(file);
    ASSERT_EQ(back.size(), 2u);
    // The second spectrum has the value 2 throughout, so bringing it from step 0.5 to step 2 must
    // leave it at 2.
    EXPECT_EQ(back[1]->OrdinatenWerte[0], 2.0);

    // Starts at 3000, past the end of the first spectrum at 2500. The next record has 70000
    // points, more than the 16-bit point count can hold.
    SpekPtr apart = test::record(xunit::Nanometer, yunit::Log1R, 3000, 2, {1, 2, 3});
    SpekPtr wide = test::record(xunit::Nanometer, yunit::Log1R, 0, 1, std::vector<double>(70000, 1.0));
    SpekPtr none = test::record(xunit::Nanometer, yunit::Log1R, 400, 2, {});
    const struct {
        const char* name;
        std::vector<const Spek_Type*> list;
    } refused[] = {
        {"empty", {}},
        {"no common range", {a.get(), apart.get()}},
        {"too many points", {wide.get()}},
        {"no values", {none.get()}},
    };
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/old.nir";
    // An older file stands at the target path. A refused list must throw before that file is
    // touched, which its unchanged length of 4 bytes shows.
    writeFileAtomically(path, std::string_view("keep"));
    for (const auto& r : refused) {
        EXPECT_THROW(SaveFossNirFile(r.list, path, log1r()), Error) << r.name;
        EXPECT_EQ(readWholeFile(path).size(), 4u) << r.name;
    }
}

// The file's grid rises: spectra of falling x are written in rising order, over the x range
// they share.
TEST(FossNirFile, FallingSpectraAreWrittenInRisingOrder)
{
    // Both spectra fall and end at 1986, but the second starts four steps' width lower, so they
    // share 1996 to 1986.
    SpekPtr a = test::record(xunit::Nanometer, yunit::Log1R, 2000, -2, {1, 2, 3, 4, 5, 6, 7, 8});  // 2000 .. 1986
    SpekPtr b = test::record(xunit::Nanometer, yunit::Log1R, 1996, -2, {10, 20, 30, 40, 50, 60}); // 1996 .. 1986
    const std::vector<const Spek_Type*> one{a.get()}, both{a.get(), b.get()};
    const SpekList single = decode(encodeFossNirFile(one, log1r(), 45000));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0]->StartX, 1986);
    EXPECT_EQ(single[0]->dX, 2);
    EXPECT_EQ(single[0]->OrdinatenWerte, (std::vector<double>{8, 7, 6, 5, 4, 3, 2, 1}));

    // Six points lie from 1986 to 1996 with both ends counted. The first spectrum loses its values
    // 1 and 2, measured at 2000 and 1998, and the rest is written from 8 down to 3.
    const std::vector<std::uint8_t> file = encodeFossNirFile(both, log1r(), 45000);
    EXPECT_EQ(u16At(file, 6), 6);
    EXPECT_EQ(f32At(file, 204), 1986.0f);
    EXPECT_EQ(f32At(file, 232), 2.0f);
    const SpekList back = decode(file);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->OrdinatenWerte, (std::vector<double>{8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(back[1]->OrdinatenWerte, (std::vector<double>{60, 50, 40, 30, 20, 10}));
}

// The instrument's own file and its reference values; written again, it reads back the same.
TEST(FossNirSamples, Valk10ReadsAndWritesBack)
{
    // The folder is tested for being empty as well, since the path would otherwise start at the
    // root. Where the sample is missing the test is skipped and does not fail.
    const std::string dir = test::samplesDir();
    const std::string file = dir + "/foss_nir/VALK10.NIR";
    if (dir.empty() || !std::filesystem::exists(file))
        GTEST_SKIP() << "no sample folder";
    SpekList list;
    LoadFossNirFile(list, file);
    ASSERT_EQ(list.size(), 203u);
    for (std::size_t k = 0; k < list.size(); ++k) {
        ASSERT_EQ(list[k]->AnzahlWerte, 1050) << k;
        EXPECT_EQ(list[k]->StartX, 400);
        EXPECT_EQ(list[k]->dX, 2);
        EXPECT_EQ(logValue(*list[k], "entry no="), std::to_string(k + 1));
    }
    EXPECT_EQ(list[0]->Text1.str(), "sample no: T1D0AM");
    EXPECT_EQ(list[1]->Text1.str(), "sample no: T3D0AM");
    EXPECT_EQ(list[2]->Text1.str(), "sample no: T5D0AM");
    EXPECT_EQ(list[202]->Text1.str(), "sample no: T2V5");
    // 400 + 1049 * 2 = 2498, the last of the 1050 points.
    EXPECT_DOUBLE_EQ(list[0]->xAt(1049), 2498);
    // Reference values exist for some machines and not for others: a file that cannot be opened is
    // passed over without a failure.
    for (int r = 0; r < 3; ++r) {
        std::ifstream in(dir + "/_reference/wai-spectralio__nir_Reader_read-" + std::to_string(r) + ".specref");
        if (!in)
            continue;
        std::string line;
        std::size_t i = 0;
        while (std::getline(in, line)) {
            // Data lines have the form "d x,y"; x starts at index 2 and runs up to the comma, and
            // lines of another kind are ignored.
            if (!line.starts_with("d "))
                continue;
            const auto comma = line.find(',');
            // Checked before the index is used, because a reference file with surplus lines would
            // otherwise read past the values.
            ASSERT_LT(i, 1050u);
            EXPECT_DOUBLE_EQ(list[r]->xAt(i), std::stod(line.substr(2, comma - 2)));
            const double y = std::stod(line.substr(comma + 1));
            // The tolerance is relative, one millionth of the value, which leaves room for values
            // stored as four-byte floats.
            EXPECT_NEAR(list[r]->OrdinatenWerte[i], y, 1e-6 * std::abs(y)) << r << " " << i;
            ++i;
        }
        // Catches a reference file that ends early and would otherwise pass with fewer points
        // compared.
        EXPECT_EQ(i, 1050u);
    }

    const std::vector<std::uint8_t> saved = encodeFossNirFile(view(list), log1r(), 45000);
    EXPECT_EQ(saved.size(), readWholeFile(file).size()); // blocks and a directory of 203 entries
    const SpekList back = decode(saved);
    ASSERT_EQ(back.size(), 203u);
    for (std::size_t k = 0; k < back.size(); ++k) {
        EXPECT_EQ(back[k]->OrdinatenWerte, list[k]->OrdinatenWerte) << k;
        EXPECT_EQ(logValue(*back[k], "sample no="), logValue(*list[k], "sample no=")) << k;
        EXPECT_EQ(logValue(*back[k], "entry no="), logValue(*list[k], "entry no=")) << k;
    }
    // The directory is the last part of the file, so its start is found from the end.
    const std::size_t directory = saved.size() - 203 * 16;
    EXPECT_EQ(textAt(saved, directory, 12), "T1D0AM");
    // The number at offset 13 of a directory entry counts from 0: the last spectrum has 202 here,
    // while its entry number is 203.
    EXPECT_EQ(u16At(saved, directory + 16 * 202 + 13), 202);
}
