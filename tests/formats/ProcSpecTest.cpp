// ProcSpec archives: spectrum documents built inline, archives written byte by byte (stored
// entries, a wrong checksum, a 4 GB declaration), and the shared samples against the vendor's
// export and an independent reader.

#include "formats/OpenPipeline.h"
#include "formats/ProcSpec.h"

#include "core/Options.h"
#include "platform/Zip.h"

#include "InstrumentFixtures.h"
#include "ReferenceTables.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace ardeno;
using test::Bytes;

namespace {

// ---- archives --------------------------------------------------------------------------------

std::uint32_t crc32(std::string_view data)
{
    // Standard CRC-32, one bit at a time: the register starts as all ones, takes each byte at its
    // low end, and is inverted at the end. An empty text therefore gives 0, which is the checksum
    // of an entry without data.
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : data) {
        // The cast matters where char is signed: a byte such as 0xB5 would otherwise be
        // sign-extended and flip the upper 24 bits of the register as well.
        c ^= static_cast<std::uint8_t>(ch);
        // The term 0u - (c & 1u) is all ones when the lowest bit is set and 0 otherwise, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Tests fill this by position, so the order of the members matters: {"ps_1.xml", first, true} sets
// wrongChecksum, and the 4 GB flag needs an explicit false before it. With declare4GB set, data
// supplies just the checksum and not the bytes written.
struct ZipEntryFixture {
    std::string name;
    std::string data;         // stored as it is (method 0), unless deflated is set
    bool wrongChecksum = false;
    bool declare4GB = false;  // deflate method, an empty stream, 4 GB declared in a zip64 field
};

// A zip archive written field by field after the format's layout: local headers with their
// data, the central directory, its end record.
Bytes zipArchive(const std::vector<ZipEntryFixture>& entries)
{
    ByteWriter w;
    // Where each local header starts. The central directory is written after the entries and has
    // to point back at them.
    std::vector<std::uint32_t> offsets;
    // The run of fields from the needed version to the extra field length is laid out alike in the
    // local header and the central record. Writing both through one lambda keeps the two
    // descriptions of an entry in agreement.
    const auto fields = [](ByteWriter& out, const ZipEntryFixture& e) {
        // The length is given explicitly because the second byte is zero; built from the bare
        // literal, the string would end after one byte and the compressed size would be wrong.
        const std::string data = e.declare4GB ? std::string("\x03\x00", 2) : e.data;
        out.u16le(e.declare4GB ? 45 : 20);                      // version needed
        out.u16le(0);                                           // flags
        out.u16le(e.declare4GB ? 8 : 0);                        // method
        out.u16le(0);                                           // time
        out.u16le(0x21);                                        // date: 1980-01-01
        // Flipping the lowest bit gives a value that differs from the true checksum whatever the
        // data is.
        out.u32le(crc32(e.data) ^ (e.wrongChecksum ? 1u : 0u)); // checksum
        out.u32le(static_cast<std::uint32_t>(data.size()));     // compressed size
        // All ones in this 32-bit field tells a reader to take the uncompressed size from the
        // zip64 extra field. The compressed size above stays an ordinary value, so it needs no
        // zip64 counterpart.
        out.u32le(e.declare4GB ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.data.size()));
        out.u16le(static_cast<std::uint16_t>(e.name.size()));
        // Twelve bytes are what the zip64 lambda writes: two for the id, two for the payload
        // length and eight for the size. Both places must change together, or a reader loses its
        // position after the name.
        out.u16le(e.declare4GB ? 12 : 0); // extra field length
    };
    const auto zip64 = [](ByteWriter& out, const ZipEntryFixture& e) {
        if (!e.declare4GB)
            return;
        // Id 1 marks the zip64 field. Its payload is the uncompressed size alone, as that is the
        // one field filled with all ones. 4ull << 30 is 4294967296, one more than 32 bits can
        // hold.
        out.u16le(0x0001);
        out.u16le(8);
        out.u64le(4ull << 30);
    };
    for (const auto& e : entries) {
        // Taken before the signature is written, since a directory record points at the signature
        // and not at the data behind it.
        offsets.push_back(static_cast<std::uint32_t>(w.size()));
        w.u32le(0x04034b50);
        fields(w, e);
        w.bytes(e.name);
        zip64(w, e);
        w.bytes(e.declare4GB ? std::string_view("\x03\x00", 2) : std::string_view(e.data));
    }
    const auto directory = static_cast<std::uint32_t>(w.size());
    // The directory repeats the entries in the order given, so a record's index equals its index
    // in the fixture list; the archive layer test relies on this.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        w.u32le(0x02014b50);
        w.u16le(e.declare4GB ? 45 : 20); // version made by
        fields(w, e);
        w.u16le(0); // comment
        w.u16le(0); // disk
        w.u16le(0); // internal attributes
        w.u32le(0); // external attributes
        w.u32le(offsets[i]);
        w.bytes(e.name);
        zip64(w, e);
    }
    // Must be computed before the end record is begun, or its signature would count as part of the
    // directory.
    const auto directorySize = static_cast<std::uint32_t>(w.size()) - directory;
    // For an empty list the offset and size of the directory are both 0 and these 22 bytes are the
    // whole archive, which is still valid.
    w.u32le(0x06054b50);
    w.u16le(0);
    w.u16le(0);
    // The count appears twice by the format: the entries on this disk and those in the whole
    // archive, equal for a single file.
    w.u16le(static_cast<std::uint16_t>(entries.size()));
    w.u16le(static_cast<std::uint16_t>(entries.size()));
    w.u32le(directorySize);
    w.u32le(directory);
    w.u16le(0);
    return w.take();
}

// ---- spectrum documents -------------------------------------------------------------------------

std::string number(double v)
{
    // Ten significant digits without trailing zeros, so 20 becomes "20" and not "20.000000". Tests
    // that search for texts such as "<double>20</double>" depend on this form.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A document as the vendor's program writes it, one element per line: raw pixels, the
// wavelengths, the kind of the processed values and the processed values.
std::string procSpecXml(const std::vector<double>& wavelengths, const std::vector<double>& pixels,
                        const std::vector<double>& processed, std::string_view kind)
{
    // The pixels come before the wavelengths and the processed values, so a search for a value
    // text meets the pixel list first. The lists may differ in length, which the cases on missing
    // values use.
    std::string x = "<com.oceanoptics.spectrasuite.processors.ProcessedSpectrum>\n  <sourceSpectra>\n    <pixelValues>\n";
    for (const double v : pixels)
        x += "      <double>" + number(v) + "</double>\n";
    x += "    </pixelValues>\n    <channelWavelengths>\n";
    for (const double v : wavelengths)
        x += "      <double>" + number(v) + "</double>\n";
    x += "    </channelWavelengths>\n  </sourceSpectra>\n";
    x += "  <yUnits class=\"com.oceanoptics.spectrasuite.unitdescriptors.CountsIntensityDescriptor\">\n  </yUnits>\n";
    x += "  <processedPixels>\n";
    for (const double v : processed)
        x += "    <double>" + number(v) + "</double>\n";
    x += "  </processedPixels>\n";
    // The second yUnits line carries the kind under test, while the first one names counts in
    // every document. The reference attribute tells them apart, and a document without it must
    // yield nothing.
    x += "  <yUnits class=\"com.oceanoptics.spectrasuite.unitdescriptors." + std::string(kind) +
         "Descriptor\" reference=\"../../yUnits\"/>\n";
    return x + "</com.oceanoptics.spectrasuite.processors.ProcessedSpectrum>\n";
}

test::ReaderRun readXml(const std::string& xml)
{
    // This path has two extensions and the expected record name is still "run". The path in
    // readArchive has one and leads to the same name.
    return test::runReader([&](SpekList& list) { LoadOceanOpticsProcSpecXml(list, xml, "/data/run.x.ProcSpec"); });
}

test::ReaderRun readArchive(const Bytes& zip)
{
    return test::runReader([&](SpekList& list) { LoadOceanOpticsProcSpec(list, zip, "/data/run.ProcSpec"); });
}

// These lists, and lg2 below, are initialised at run time in the order of their definition, and
// xmlCases copies from them. They have to stay above it.
const std::vector<double> nm4 = {400, 401, 402, 403};
const std::vector<double> counts4 = {10, 20, 30, 40};

// An empty values list is the switch for "nothing is appended": the test then returns before it
// looks at the axis numbers, which are zeros in those rows.
struct XmlCase {
    const char* name;
    std::string xml;
    int xachse, yachse, methode;
    double startX, dX;
    std::vector<double> values; // stored; empty when nothing is appended
};

class ProcSpecDocuments : public ::testing::TestWithParam<XmlCase> {};

// The stored form of 50 %, about 0.30103.
const double lg2 = -std::log10(0.5);

// Transmission and reflection are stored as -log10 of the fraction, so 0.5 and 50 % both give
// 0.30103, and values of 0 or less give 10. Counts come from the pixels, not from the processed
// values 1 to 4. In the uneven case the counts are 3 * (x - 400); four points over 4 nm make a
// step of 4/3, so the grid holds 0, 4, 8 and 12.
const XmlCase xmlCases[] = {
    {"TransmissionFractions", procSpecXml(nm4, counts4, {0.5, 1.0, 0, 0.25}, "TransmissionIntensity"), 1, 1, 0, 400, 1,
     {lg2, 0, 10, -std::log10(0.25)}},
    {"TransmissionPercent", procSpecXml(nm4, counts4, {50, 100, -3, 25}, "TransmissionIntensity"), 1, 1, 0, 400, 1,
     {lg2, 0, 10, -std::log10(0.25)}},
    {"ReflectionPercent", procSpecXml(nm4, counts4, {50, 100, 50, 25}, "ReflectionIntensity"), 1, 6, 0, 400, 1,
     {lg2, 0, lg2, -std::log10(0.25)}},
    {"AbsorbanceAsRead", procSpecXml(nm4, counts4, {0.1, 0.2, 0.3, 0.4}, "AbsorbanceIntensity"), 1, 2, 0, 400, 1,
     {0.1, 0.2, 0.3, 0.4}},
    {"CountsFromThePixels", procSpecXml(nm4, counts4, {1, 2, 3, 4}, "CountsIntensity"), 1, 5, 4, 400, 1,
     {10, 20, 30, 40}},
    {"LongToShortWavelengthsGiveTheSameSpectrum",
     procSpecXml({403, 402, 401, 400}, {40, 30, 20, 10}, {1, 2, 3, 4}, "CountsIntensity"), 1, 5, 4, 400, 1,
     {10, 20, 30, 40}},
    {"UnevenWavelengthsAreResampled", procSpecXml({400, 401, 403, 404}, {0, 3, 9, 12}, {1, 2, 3, 4}, "CountsIntensity"),
     1, 5, 4, 400, 4.0 / 3, {0, 4, 8, 12}},
    {"FewerValueLinesDropThePointsWithoutY",
     procSpecXml({400, 401, 402, 403, 404, 405}, {10, 20, 30, 40}, {1}, "CountsIntensity"), 1, 5, 4, 400, 1,
     {10, 20, 30, 40}},
    {"ThreeValuesAddNothing", procSpecXml({400, 401, 402}, {1, 2, 3}, {1, 2, 3}, "CountsIntensity"), 0, 0, 0, 0, 0, {}},
    {"MoreValueLinesThanWavelengthsAddNothing",
     procSpecXml({400, 401, 402, 403}, {1, 2, 3, 4, 5}, {1}, "CountsIntensity"), 0, 0, 0, 0, 0, {}},
    {"WithoutKindLineNothing", [] {
         // Nine characters cover the word but not its equals sign, so the attribute is renamed and
         // the line stays well formed.
         std::string x = procSpecXml(nm4, counts4, counts4, "CountsIntensity");
         x.replace(x.find("reference="), 9, "elsewhere");
         return x;
     }(),
     0, 0, 0, 0, 0, {}},
    {"UnclosedWavelengthListNothing", [] {
         // The 21 characters are the whole closing tag. The wavelength values themselves remain
         // intact, so the missing end alone decides this case.
         std::string x = procSpecXml(nm4, counts4, {0.5, 1.0, 0, 0.25}, "TransmissionIntensity");
         x.replace(x.find("</channelWavelengths>"), 21, "<saturated>false</saturated>");
         return x;
     }(),
     0, 0, 0, 0, 0, {}},
    {"WithoutWavelengthsNothing", "<a>\n<pixelValues>\n<double>1</double>\n</pixelValues>\n", 0, 0, 0, 0, 0, {}},
    {"WithoutProcessedValuesNothing", [] {
         std::string x = procSpecXml(nm4, counts4, counts4, "AbsorbanceIntensity");
         x.replace(x.find("<processedPixels>"), 17, "<processed>");
         return x;
     }(),
     0, 0, 0, 0, 0, {}},
    {"EmptyValueTextsLeaveOutTheirPoints", [] {
         // The first match is the fifth pixel. Its point at 404 drops out and four points remain,
         // just enough for a record to be kept.
         std::string x = procSpecXml({400, 401, 402, 403, 404}, {10, 20, 30, 40, 50}, {1}, "CountsIntensity");
         x.replace(x.find("<double>50</double>"), 19, "<double></double>");
         return x;
     }(),
     1, 5, 4, 400, 1, {10, 20, 30, 40}},
};

TEST_P(ProcSpecDocuments, GiveTheirSpectrum)
{
    const XmlCase& c = GetParam();
    const test::ReaderRun o = readXml(c.xml);
    // A document that yields no spectrum must not raise an error either, so these two checks stand
    // before the branch on empty values.
    ASSERT_EQ(o.error, "");
    ASSERT_TRUE(o.kept);
    if (c.values.empty()) {
        EXPECT_TRUE(o.added.empty());
        return;
    }
    ASSERT_EQ(o.added.size(), 1u);
    const Spek_Type& s = *o.added[0];
    EXPECT_EQ(s.Typ, 42);
    EXPECT_EQ(s.Text4, "oo_procspec");
    EXPECT_EQ(s.Text1, "run");
    test::expectGrid(s, {c.xachse, c.yachse, c.methode, c.startX, c.dX, c.values});
}

// The suffix becomes part of the test name, so case names have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, ProcSpecDocuments, ::testing::ValuesIn(xmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcSpec, DefaultWavenumberAxisRunsDownWithRamanForCounts)
{
    // The option is shared by the whole process. It is put back before the first ASSERT, because a
    // failing ASSERT leaves the function and would pass the changed axis on to later tests.
    const int defaultX = options().UnknownXAxesType;
    options().UnknownXAxesType = xunit::Wavenumber;
    const test::ReaderRun counts = readXml(procSpecXml(nm4, counts4, counts4, "CountsIntensity"));
    const test::ReaderRun absorbance = readXml(procSpecXml(nm4, counts4, counts4, "AbsorbanceIntensity"));
    options().UnknownXAxesType = defaultX;
    ASSERT_EQ(counts.added.size(), 1u);
    ASSERT_EQ(absorbance.added.size(), 1u);
    EXPECT_EQ(counts.added[0]->Methode, 3);
    EXPECT_EQ(absorbance.added[0]->Methode, 2);
    // The numbers are not converted, just turned round: 400 + 3 * 1 = 403 becomes the start, the
    // step becomes -1 and the values are reversed with them.
    EXPECT_DOUBLE_EQ(counts.added[0]->StartX, 403);
    EXPECT_DOUBLE_EQ(counts.added[0]->dX, -1);
    EXPECT_EQ(counts.added[0]->OrdinatenWerte, (std::vector<double>{40, 30, 20, 10}));
}

TEST(ProcSpec, ValueThatIsNoNumberIsAConversionError)
{
    std::string x = procSpecXml(nm4, counts4, counts4, "CountsIntensity");
    // The replacement has the letter O in place of the zero. Such a text stops the reading,
    // whereas an empty one merely leaves out its point.
    x.replace(x.find("<double>20</double>"), 19, "<double>2O</double>");
    EXPECT_EQ(readXml(x).errorKind, "convert");
}

TEST(ProcSpec, ArchivesGiveTheLaterSpectrumEntryOrTheirError)
{
    // The two documents differ in their pixels alone, so the stored values show which entry was
    // read.
    const std::string first = procSpecXml(nm4, counts4, counts4, "CountsIntensity");
    const std::string later = procSpecXml(nm4, {5, 6, 7, 8}, counts4, "CountsIntensity");
    {
        // The signature entry stands last and also ends in .xml, so neither the position nor the
        // extension is enough to pick the spectrum.
        const test::ReaderRun o = readArchive(zipArchive({{"ps_1.xml", first}, {"OOIVersion.txt", "1"}, {"ps_2.xml", later},
                                                       {"OOISignatures.xml", "<signatures/>"}}));
        ASSERT_EQ(o.error, "");
        ASSERT_EQ(o.added.size(), 1u);
        EXPECT_EQ(o.added[0]->OrdinatenWerte, (std::vector<double>{5, 6, 7, 8}));
        EXPECT_EQ(o.added[0]->Text1, "run");
    }
    // An intact archive without a spectrum entry is no error and adds nothing. Damaged input must
    // report a read error, and it may not leave a partly read record behind.
    const struct {
        const char* name;
        Bytes file;
        const char* errorKind;
    } cases[] = {
        {"no spectrum entry", zipArchive({{"OOIVersion.txt", "1"}}), ""},
        {"empty archive", zipArchive({}), ""},
        {"wrong checksum", zipArchive({{"ps_1.xml", first, true}}), "read"},
        {"4 GB declared", zipArchive({{"ps_1.xml", "", false, true}}), "read"},
        {"not an archive", test::textFile({"<xml>"}), "read"},
        {"cut short", [&] {
             // The directory and the end record lie at the end of an archive, so half of the bytes
             // holds neither.
             Bytes b = zipArchive({{"ps_1.xml", first}});
             b.resize(b.size() / 2);
             return b;
         }(),
         "read"},
    };
    for (const auto& c : cases) {
        const test::ReaderRun o = readArchive(c.file);
        EXPECT_EQ(o.errorKind, c.errorKind) << c.name << ": " << o.error;
        EXPECT_TRUE(o.added.empty()) << c.name;
        EXPECT_TRUE(o.kept) << c.name;
    }
}

TEST(ProcSpec, ArchiveLayerListsEntriesInOrderAndBoundsWhatItInflates)
{
    const Bytes zip = zipArchive({{"b.txt", "bee"}, {"a/ps_9.xml", "0123456789"}, {"big", "", false, true}});
    const platform::ZipArchive archive(zip);
    ASSERT_EQ(archive.entries().size(), 3u);
    EXPECT_EQ(archive.entries()[0].name, "b.txt");
    EXPECT_EQ(archive.entries()[1].name, "a/ps_9.xml");
    EXPECT_EQ(archive.entries()[1].size, 10u);
    // This size does not fit into 32 bits, so it can only have come from the zip64 field.
    EXPECT_EQ(archive.entries()[2].size, 4ull << 30);
    // The limit is inclusive: ten bytes pass with a limit of 10 and throw with 9.
    EXPECT_EQ(archive.extract(1, 10), "0123456789");
    EXPECT_THROW(archive.extract(1, 9), ReadError);
    EXPECT_THROW(archive.extract(2, ProcSpecMaxEntrySize), ReadError);
}

// ---- samples ---------------------------------------------------------------------------------

// The display form of the stored transmittance or reflectance, in percent.
std::vector<double> percent(const Spek_Type& s)
{
    // Undoes the stored form: 0.30103 gives 50. The stored 10 gives 1e-8, small enough for
    // matchesReference to treat it as zero.
    std::vector<double> v;
    for (const double y : s.OrdinatenWerte)
        v.push_back(100 * std::pow(10.0, -y));
    return v;
}

TEST(ProcSpecSamples, EqualTheVendorsExportAndAnIndependentReader)
{
    const std::string dir = test::samplesDir();
    if (dir.empty())
        GTEST_SKIP() << "no sample folder";
    {
        // Transmission in percent against the program's own text export of the same spectrum.
        const SpekList list = LoadSpectrumListFromFile(dir + "/procspec/BB_PF21_4.ProcSpec");
        // Checked with ASSERT because the next line takes element 0; the same order is kept in the
        // loop below.
        ASSERT_EQ(list.size(), 1u);
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.Text1, "BB_PF21_4");
        EXPECT_EQ(s.yachse, 1);
        EXPECT_EQ(s.Methode, 0);
        EXPECT_EQ(s.AnzahlWerte, 3648);
        const test::ReferenceTable ref = test::twoColumnText(dir + "/procspec/BB_PF21_4.txt");
        ASSERT_EQ(ref.x.size(), 3648u);
        // The last argument is the largest rounding error of a printed x, here half a unit of the
        // second decimal. It widens the tolerance where the curve is steep.
        EXPECT_TRUE(test::matchesReference(s.StartX, s.dX, percent(s), ref, 0.005));
    }
    const struct {
        const char* file;
        int yachse;
    } cases[] = {{"OceanOptics_Windows", 1}, {"OceanOptics_badencode", 6}};
    // Axis 1 is transmission and 6 is reflection, the same numbers as in the document cases above.
    for (const auto& c : cases) {
        const SpekList list = LoadSpectrumListFromFile(dir + "/procspec/" + c.file + ".ProcSpec");
        ASSERT_EQ(list.size(), 1u) << c.file;
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.yachse, c.yachse) << c.file;
        EXPECT_EQ(s.AnzahlWerte, 2048) << c.file;
        // The quotes are part of the search text, so the line found is one that holds the complete
        // file name.
        const test::ReferenceTable ref = test::lightrColumn("\"" + std::string(c.file) + ".ProcSpec\"", "processed");
        ASSERT_EQ(ref.x.size(), 2048u) << c.file;
        EXPECT_TRUE(test::matchesReference(s.StartX, s.dX, percent(s), ref, 0.005)) << c.file;
    }

    // A zip that is no ProcSpec by its name opens nothing; read as one it gives a spectrum or
    // a clear error, its signature unchecked.
    const std::string tampered = dir + "/negative/tampered_procspec.zip";
    EXPECT_TRUE(LoadSpectrumListFromFile(tampered).empty());
    const test::ReaderRun direct = test::runReader([&](SpekList& l) { LoadOceanOpticsProcSpecFile(l, tampered); });
    EXPECT_TRUE(direct.kept);
    // Either outcome is accepted, but an error kind must come with a message.
    EXPECT_TRUE(direct.errorKind.empty() || !direct.error.empty());
}

} // namespace
