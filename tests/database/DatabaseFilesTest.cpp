/*
 * Checks that a spectral database survives the trip to disk and back, and that damaged, foreign or
 * older input is refused or read up to the fault. The usual path is to build a database with
 * fill() or by hand, encode it to bytes or save it, read the result into a fresh database and
 * compare the two. The failure tests cut, patch or hand-build those bytes instead, then check the
 * error and what the reading database still holds. encodedFiles() and readers() list the four file
 * kinds in the same order, and several tests pair them by index. Some tests change process-wide
 * options or the edition, so they put the old value back before they end.
 */
#include "database/DatabaseFiles.h"
#include "database/SpectralDataBase.h"

#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Utils.h"
#include "formats/SpectrumBlock.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <filesystem>
#include <set>
#include <functional>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The legend's length is added to the ordinates, so spectra with legends of different length
// differ in their values too: "calcite" gives 7.0, 7.1, 7.2 and so on, "quartz" starts at 6.0. The
// default of five values is what expectWholeItems() counts on.
SpekPtr spectrum(const std::string& legend, int typ = typ::NotSet, int n = 5)
{
    SpekPtr s = NewSpek();
    s->Text1 = legend;
    s->Methode = method::Raman;
    s->Typ = typ;
    s->StartX = 400;
    s->dX = 2;
    for (int i = 0; i < n; ++i)
        s->OrdinatenWerte.push_back(0.1 * i + legend.size());
    // AnzahlWerte has to agree with the size of OrdinatenWerte. It is set by hand here because the
    // values are pushed directly into the vector.
    s->AnzahlWerte = n;
    return s;
}

// A database with something in every part the files hold.
void fill(TSpectralDataBase& db)
{
    db.setDataBaseName("minerals");
    db.setDatabaseDescription("line 1\r\nline 2");
    db.setDataPathRoot("/data/refs");
    db.setSamplePathRoot("/data/samples");
    db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    // The non-ASCII letters check that descriptor texts pass through the file encoding unchanged.
    db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"class", {"oxide", "carbonate", "Größe µm"}}));
    // A descriptor without values puts a count of zero into the structure file, so the reader has
    // to cope with an empty list between other data.
    db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"empty", {}}));
    SpekPtr full = spectrum("calcite");
    full->LogText = {"a = 1", "b = ä"};
    // The second peak has an empty label, which must come back as a peak with empty text and not
    // be dropped.
    full->Peaks = {{2, "top"}, {4, ""}};
    full->PixelWerte = {1, 2, 3, 4, 5};
    full->WlWerte = {400, 401, 402, 403, 404};
    // One value per descriptor, in the order the descriptors were added: the method, then index 1
    // ("carbonate"), then -1 for the descriptor that has no values to choose from.
    db.AddRefEntry(std::move(full))->DescriptorValues = {method::Raman, 1, -1};
    db.AddRefEntry(spectrum("live", typ::AcqLive));
    db.AddRefEntry(spectrum("quartz"))->RefID = "Q-1";
    db.RemoveRefEntry(1); // a gap in the identifiers: 0, 2
    TSearchDefinition a;
    a.Name = "S1";
    a.SearchType = searchtype::PeakPosition;
    a.xarea_Type = xareatype::Position;
    a.xarea_1 = 500;
    a.xarea_2 = 5;
    a.xarea_xtype = 1;
    a.SpecType = spectype::FirstDerivative;
    a.Impact = 40;
    a.SearchDescriptorValues = {-1, 2, -1};
    db.AddSearch(std::make_unique<TSearchDefinition>(a));
    // make_unique copied the first definition, so changing the local object leaves it alone. Both
    // definitions carry the name S1 and differ in search type and impact, so a reader that mixed
    // them up or merged them by name would be noticed.
    a.Impact = 60;
    a.SearchType = searchtype::SpectralSimilarity;
    db.AddSearch(std::make_unique<TSearchDefinition>(a));
}

// QTemporaryDir deletes the directory with its content when the Folder goes out of scope, so files
// written through path() last as long as the test. An empty name stands for the folder itself.
struct Folder {
    QTemporaryDir dir;
    std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
};

// Compares with exact equality, since values are stored as they are and not rounded. Typ is left
// out on purpose: reading may give an acquisition spectrum another role, which
// AcquisitionSpectraAreReadBackInAnotherRole checks separately.
void expectSameSpectrum(const Spek_Type& a, const Spek_Type& b)
{
    EXPECT_EQ(a.Text1.str(), b.Text1.str());
    EXPECT_EQ(a.OrdinatenWerte, b.OrdinatenWerte);
    EXPECT_EQ(a.LogText, b.LogText);
    EXPECT_EQ(a.Peaks, b.Peaks);
    EXPECT_EQ(a.PixelWerte, b.PixelWerte);
    EXPECT_EQ(a.WlWerte, b.WlWerte);
    EXPECT_EQ(a.StartX, b.StartX);
    EXPECT_EQ(a.Methode, b.Methode);
}

TEST(DatabaseFiles, FourFilesGiveBackWhatWasSaved)
{
    test::ScopedPrompts prompts;
    Folder f;
    TSpectralDataBase db;
    fill(db);
    // The two legends share their first eight characters, "sample 1", and the spectra end up as
    // two results of one sample. That is why one result file is expected below.
    SpekPtr s1 = spectrum("sample 1"), s2 = spectrum("sample 1b");
    db.AddSampleSpec(s1);
    db.AddSampleSpec(s2);
    db.Sample(0)->DbName = "minerals";
    db.Sample(0)->SpecResultsList[0]->SearchName = "S1";
    // Hits are pairs of db_ID and score. The identifiers 2 and 0 are the two entries that fill()
    // leaves in the database.
    db.Sample(0)->SpecResultsList[0]->HitList = {{2, 99.5}, {0, 12.25}};

    const std::string structure = f.path("db.tqdd");
    const CompanionNames names = companionNames(structure, false);
    db.SaveStructuretoFile(structure);
    db.SaveRefstoFile(names.references);
    db.SaveSearchesToFile(names.searches);
    const std::vector<std::string> results = db.SaveSampleResultsToFile(f.path(""));
    ASSERT_EQ(results.size(), 1u);

    TSpectralDataBase back;
    // The structure is read first so that the database knows its three descriptors by the time
    // entries and definitions are fitted to one value per descriptor.
    ASSERT_TRUE(back.OpenStructureFromFile(structure));
    ASSERT_TRUE(back.OpenRefsFromFile(names.references));
    ASSERT_TRUE(back.OpenSearchesFromFile(names.searches));
    ASSERT_TRUE(back.OpenSampleResultFromFile(results[0]));
    // A successful read shows no message. The prompts object collects what would otherwise be
    // shown to the user.
    EXPECT_TRUE(prompts->shown.empty());

    EXPECT_EQ(back.DataBaseName(), "minerals");
    EXPECT_EQ(back.DatabaseDescription(), "line 1\r\nline 2");
    EXPECT_EQ(back.DataPathRoot(), "/data/refs");
    EXPECT_EQ(back.SamplePathRoot(), "/data/samples");
    ASSERT_EQ(back.DescriptorCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(back.Descriptor(k)->name, db.Descriptor(k)->name);
        EXPECT_EQ(back.Descriptor(k)->values, db.Descriptor(k)->values);
    }
    ASSERT_EQ(back.EntryCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // The identifiers 0 and 2 must come back with their gap. Renumbering on reading would
        // break the hits of stored results, which refer to entries by db_ID.
        EXPECT_EQ(back.Entry(i)->db_ID, db.Entry(i)->db_ID);
        EXPECT_EQ(back.Entry(i)->RefID, db.Entry(i)->RefID);
        EXPECT_EQ(back.Entry(i)->DescriptorValues, db.Entry(i)->DescriptorValues);
        expectSameSpectrum(*back.Entry(i)->Spektrum, *db.Entry(i)->Spektrum);
    }
    // Identifiers stay unique after reading: the next entry follows the last one read.
    EXPECT_EQ(back.AddRefEntry(spectrum("new"))->db_ID, 3);
    ASSERT_EQ(back.SearchesCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TSearchDefinition &a = *db.Search(i), &b = *back.Search(i);
        // Comparing tuples of references checks the whole definition at once. A field added to
        // TSearchDefinition has to be added to both ties, or its loss in the file goes unnoticed.
        EXPECT_EQ(std::tie(a.Name, a.SearchType, a.xarea_Type, a.xarea_1, a.xarea_2, a.xarea_3, a.xarea_4, a.xarea_xtype,
                           a.SpecType, a.Impact, a.SearchDescriptorValues),
                  std::tie(b.Name, b.SearchType, b.xarea_Type, b.xarea_1, b.xarea_2, b.xarea_3, b.xarea_4, b.xarea_xtype,
                           b.SpecType, b.Impact, b.SearchDescriptorValues));
    }
    ASSERT_EQ(back.SamplesCount(), 1);
    const TSampleEntry& sample = *back.Sample(0);
    EXPECT_EQ(sample.SampleID, db.Sample(0)->SampleID);
    EXPECT_EQ(sample.DbName, "minerals");
    ASSERT_EQ(sample.SpecResultsList.size(), 2u);
    EXPECT_EQ(sample.SpecResultsList[0]->SearchName, "S1");
    ASSERT_EQ(sample.SpecResultsList[0]->HitList.size(), 2u);
    EXPECT_EQ(sample.SpecResultsList[0]->HitList[0].db_ID, 2);
    EXPECT_EQ(sample.SpecResultsList[0]->HitList[1].score, 12.25);
    // The second spectrum was saved without hits, so a hit count of zero has to be followed
    // correctly by whatever comes next in the file.
    EXPECT_TRUE(sample.SpecResultsList[1]->HitList.empty());
    expectSameSpectrum(*sample.SpecResultsList[1]->Spektrum, *db.Sample(0)->SpecResultsList[1]->Spektrum);
}

// Five of the six acquisition types come back as type 69, while AcqDevice keeps its own. The
// change takes place on the way through the file; the spectra in the writing database are not
// looked at again.
TEST(DatabaseFiles, AcquisitionSpectraAreReadBackInAnotherRole)
{
    TSpectralDataBase db;
    db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    for (const int t : {typ::AcqLive, typ::AcqDark, typ::AcqReference, typ::AcqBlank, typ::AcqPlot, typ::AcqDevice})
        db.AddRefEntry(spectrum("t", t));
    TSpectralDataBase back;
    back.decodeRefs(db.encodeRefs(), "r.tqdr");
    std::vector<int> typs;
    for (const auto& e : back.EntryList())
        typs.push_back(e->Spektrum->Typ);
    EXPECT_EQ(typs, (std::vector<int>{69, 69, 69, 69, 69, typ::AcqDevice}));
}

// With a limit of 50, a list of 120 hits is cut to 50 and a list of 3 is written whole. The limit
// belongs to the writing database, and the reading one keeps its default.
TEST(DatabaseFiles, ResultFilesHoldAtMostMaxHitsSavedBestFirst)
{
    for (const int hits : {120, 3}) {
        TSpectralDataBase db;
        db.MaxHitsSaved = 50;
        SpekPtr s = spectrum("x");
        db.AddSampleSpec(s);
        // Hit k has identifier k and score 100 - k, so the list is already best first. The last
        // hit kept must then be number 49 for the long list and number 2 for the short one.
        for (int k = 0; k < hits; ++k)
            db.Sample(0)->SpecResultsList[0]->HitList.push_back({k, 100.0 - k});
        TSpectralDataBase back;
        back.decodeSampleResult(db.encodeSampleResult(*db.Sample(0)), "x.tqsr");
        const auto& list = back.Sample(0)->SpecResultsList[0]->HitList;
        ASSERT_EQ(list.size(), std::min<std::size_t>(hits, 50));
        EXPECT_EQ(list.front().db_ID, 0);
        EXPECT_EQ(list.back().db_ID, static_cast<int>(list.size()) - 1);
    }
}

// Sample IDs are no key: reading does not merge a sample with one of the same ID. The database
// starts with the sample it encoded, so two reads bring the count to three.
TEST(DatabaseFiles, ReadingAResultFileTwiceGivesTwoSamples)
{
    TSpectralDataBase db;
    SpekPtr s = spectrum("x");
    db.AddSampleSpec(s);
    const Bytes file = db.encodeSampleResult(*db.Sample(0));
    db.decodeSampleResult(file, "x.tqsr");
    db.decodeSampleResult(file, "x.tqsr");
    ASSERT_EQ(db.SamplesCount(), 3);
    EXPECT_EQ(db.Sample(1)->SampleID, db.Sample(2)->SampleID);
}

TEST(DatabaseFiles, FilterValuesOutsideTheValueRangeReadAsAllValues)
{
    TSpectralDataBase db;
    TSearchDefinition d;
    // Values from 0 to 249 are kept, and anything outside becomes -1, which means no restriction.
    // The list tests both edges: 249 stays and 250 does not, 0 stays and -7 does not.
    d.SearchDescriptorValues = {300, 249, -7, 0, 250};
    db.AddSearch(std::make_unique<TSearchDefinition>(d));
    // Five descriptors match the five filter values. The reading database has none at all and must
    // still return the five values from the file.
    for (int k = 0; k < 5; ++k)
        db.AddDescriptor(std::make_unique<TDescriptor>());
    TSpectralDataBase back;
    back.decodeSearches(db.encodeSearches(), "s.tqds");
    EXPECT_EQ(back.Search(0)->SearchDescriptorValues, (std::vector<std::int32_t>{-1, 249, -1, 0, -1}));
}

// Files written while the database knew one descriptor, read into one that knows three.
TEST(DatabaseFiles, EntriesAndDefinitionsOfOlderFilesGetAValuePerDescriptor)
{
    TSpectralDataBase old;
    old.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    old.AddRefEntry(spectrum("a"));
    TSearchDefinition d;
    d.SearchDescriptorValues = {method::Raman};
    old.AddSearch(std::make_unique<TSearchDefinition>(d));

    TSpectralDataBase db;
    fill(db);
    // Entries and definitions are removed while the three descriptors stay, so what is read next
    // meets a database that knows more descriptors than the file. Removing index 0 repeatedly
    // works because the remaining items move up.
    while (db.EntryCount() > 0)
        db.RemoveRefEntry(0);
    while (db.SearchesCount() > 0)
        db.RemoveSearches(0);
    db.decodeRefs(old.encodeRefs(), "old.tqdr");
    db.decodeSearches(old.encodeSearches(), "old.tqds");
    // The value from the file keeps its place, and the two descriptors the file did not know are
    // filled with -1.
    EXPECT_EQ(db.Entry(0)->DescriptorValues, (std::vector<std::int32_t>{method::Raman, -1, -1}));
    EXPECT_EQ(db.Search(0)->SearchDescriptorValues, (std::vector<std::int32_t>{method::Raman, -1, -1}));
    // Saved again, they hold the database's descriptor count.
    TSpectralDataBase again;
    // This database has no descriptors, so nothing would be filled up on reading. Three values
    // here prove that the file itself holds three.
    again.decodeRefs(db.encodeRefs(), "new.tqdr");
    again.decodeSearches(db.encodeSearches(), "new.tqds");
    EXPECT_EQ(again.Entry(0)->DescriptorValues, (std::vector<std::int32_t>{method::Raman, -1, -1}));
    EXPECT_EQ(again.Search(0)->SearchDescriptorValues, (std::vector<std::int32_t>{method::Raman, -1, -1}));
}

// One file kind with its decoder behind a common signature, and the complete text shown when the
// bytes are not of that kind.
struct ReaderCase {
    const char* name;
    std::function<bool(TSpectralDataBase&, const Bytes&)> read;
    const char* message;
};

// The order is structure, references, searches, result, the same as in encodedFiles(); changing
// one without the other would feed decoders the wrong files. The path passed in has a folder, but
// the messages contain just the file name f.tqdd. References and searches share one message.
std::vector<ReaderCase> readers()
{
    using DB = TSpectralDataBase;
    return {
        {"structure", [](DB& db, const Bytes& b) { return db.decodeStructure(b, "/x/f.tqdd"); },
         "the file: f.tqdd\r\nis no Ardeno database description"},
        {"references", [](DB& db, const Bytes& b) { return db.decodeRefs(b, "/x/f.tqdd"); },
         "the file: f.tqdd\r\nis not a Ardeno reference database"},
        {"searches", [](DB& db, const Bytes& b) { return db.decodeSearches(b, "/x/f.tqdd"); },
         "the file: f.tqdd\r\nis not a Ardeno reference database"},
        {"result", [](DB& db, const Bytes& b) { return db.decodeSampleResult(b, "/x/f.tqdd"); },
         "the file: f.tqdd\r\nis not a Ardeno search result"},
    };
}

TEST(DatabaseFiles, AnotherFileIsRefusedWithOneMessageAndNothingRead)
{
    // Another file of the family, a list file, and a file too short for a magic text.
    ByteWriter result;
    WriteUtf8String16(result, "TQSpecResult");
    result.f64le(64);
    ByteWriter database;
    WriteUtf8String16(database, "TQSpecDB");
    database.f64le(64);
    for (const ReaderCase& c : readers()) {
        // The result reader is given the database magic and the three database readers are given
        // the result magic, so the wrong text is well formed and just belongs to another kind.
        const Bytes& other = std::string(c.name) == "result" ? database.buffer() : result.buffer();
        for (const Bytes& bytes : {other, Bytes{0x87, 0, 0, 0, 0, 0x30}, Bytes{}}) {
            test::ScopedPrompts prompts;
            TSpectralDataBase db;
            // The database is filled beforehand, so the checks below show that a refused file
            // neither clears nor replaces what was there.
            fill(db);
            // A wrong kind of file is reported by a message and a false return, not by an
            // exception. Damage after the magic is handled the other way, by throwing ReadError.
            EXPECT_FALSE(c.read(db, bytes)) << c.name;
            EXPECT_EQ(prompts->shown, std::vector<std::string>{c.message}) << c.name;
            EXPECT_EQ(db.DataBaseName(), "minerals");
            EXPECT_EQ(db.DescriptorCount(), 3);
            EXPECT_EQ(db.EntryCount(), 2);
            EXPECT_EQ(db.SearchesCount(), 2);
            EXPECT_EQ(db.SamplesCount(), 0);
            // The searches file holds the sample folder ahead of its definitions, so this would
            // change if the reader went on past a wrong magic.
            EXPECT_EQ(db.SamplePathRoot(), "/data/samples");
        }
    }
}

// The four files of one filled database.
std::vector<Bytes> encodedFiles()
{
    TSpectralDataBase db;
    fill(db);
    SpekPtr s1 = spectrum("sample"), s2 = spectrum("sample 2");
    db.AddSampleSpec(s1);
    db.AddSampleSpec(s2);
    db.Sample(0)->SpecResultsList[0]->HitList = {{0, 90}, {2, 80}};
    // The order must match readers(), because the tests use one index for both lists. The result
    // file holds the first sample alone.
    return {db.encodeStructure(), db.encodeRefs(), db.encodeSearches(), db.encodeSampleResult(*db.Sample(0))};
}

// Every item a reader listed is whole: descriptors have their values, entries and results
// their spectra with every value.
void expectWholeItems(const TSpectralDataBase& db)
{
    // Meant for use after a failed read: an item cut off by the fault must not be in the lists at
    // all.
    for (const auto& e : db.EntryList()) {
        ASSERT_TRUE(e->Spektrum);
        EXPECT_EQ(e->Spektrum->OrdinatenWerte.size(), 5u);
        // At least, not exactly, one value per descriptor. The files come from a database with
        // three descriptors and are read into one with a single descriptor, so entries may carry
        // more values than the database knows.
        EXPECT_GE(e->DescriptorValues.size(), static_cast<std::size_t>(db.DescriptorCount()));
    }
    for (const auto& s : db.SamplesList())
        for (const auto& r : s->SpecResultsList) {
            ASSERT_TRUE(r->Spektrum);
            EXPECT_EQ(r->Spektrum->OrdinatenWerte.size(), 5u);
        }
    for (const auto& d : db.SearchesList())
        EXPECT_GE(d->SearchDescriptorValues.size(), static_cast<std::size_t>(db.DescriptorCount()));
}

TEST(DatabaseFiles, TruncatedFilesGiveStreamReadErrorAndKeepWholeItems)
{
    const std::vector<Bytes> files = encodedFiles();
    const std::vector<ReaderCase> cases = readers();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // 18 bytes are the magic and version of the database files: 2 for the text length, 8 for
        // the text, 8 for the version. The result file's header takes 2 + 12 + 8 = 22 bytes, so
        // its first four lengths end inside the version and must give the same error.
        const Bytes& full = files[k];
        // Past the magic and version: every shorter length fails with the stream error.
        for (std::size_t length = 18; length < full.size(); ++length) {
            test::ScopedPrompts prompts;
            TSpectralDataBase db;
            db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
            const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            try {
                cases[k].read(db, cut);
                ADD_FAILURE() << cases[k].name << " read " << length << " bytes without an error";
            } catch (const ReadError& e) {
                // The text is compared as a whole, so a cut has to surface as this one error
                // wherever it falls, and not as some other failure further down the reader.
                EXPECT_STREQ(e.what(), "Stream read error") << cases[k].name << " at " << length;
            }
            expectWholeItems(db);
        }
    }
}

// The count at a byte offset of a file made huge.
Bytes withCount(Bytes b, std::size_t offset, std::int32_t value)
{
    // Writes the value low byte first over four bytes: 0x10000000 becomes 00 00 00 10. The vector
    // is taken by value, so the caller's file stays intact for the next case.
    for (int k = 0; k < 4; ++k)
        b[offset + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * k));
    return b;
}

TEST(DatabaseFiles, HugeCountsGiveStreamReadErrorWithoutTakingMemory)
{
    const std::vector<Bytes> files = encodedFiles();
    const std::vector<ReaderCase> cases = readers();
    // Offsets after magic (2 + text) and version (8): the counts of each layout.
    struct Count {
        std::size_t file, offset;
    };
    // The counts start at byte 18 in the database files and at byte 22 in a result file.
    const std::size_t db = 2 + 8 + 8, result = 2 + 12 + 8;
    // Texts take two length bytes plus their characters. In the searches file the folder takes 2 +
    // 13 bytes, so the number of filter values is at 33 and the number of definitions at 37. In
    // the result file the ID and the empty database name end at 32, where the result count is; the
    // first result's empty search name follows at 36 and its hit count at 38.
    const std::vector<Count> counts = {
        {0, db},                 // descriptors
        {1, db}, {1, db + 4},    // descriptors per entry, entries
        {2, db + 2 + 13 + 4},    // definitions (after the sample folder "/data/samples" and n)
        {2, db + 2 + 13},        // filter values per definition
        {3, result + 2 + 6 + 2 + 0}, // results (ID "sample", empty database name)
        {3, result + 2 + 6 + 2 + 4 + 2 + 0}, // hits of the first result (empty search name)
    };
    for (const Count& c : counts) {
        // The first value is the largest positive 32-bit count. The second, multiplied by 16, is
        // 2^32, which a size check done in 32 bits would take for 0. Both must be found too large
        // for the bytes left before memory is reserved.
        for (const std::int32_t huge : {0x7fffffff, 0x10000000}) {
            test::ScopedPrompts prompts;
            TSpectralDataBase base;
            base.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
            EXPECT_THROW(cases[c.file].read(base, withCount(files[c.file], c.offset, huge)), ReadError)
                << cases[c.file].name << " count at " << c.offset;
            expectWholeItems(base);
        }
    }
}

TEST(DatabaseFiles, UnknownBlockVersionsAreRefusedBeforeAnythingIsRead)
{
    const std::vector<Bytes> files = encodedFiles();
    // Files 1 and 3, references and results, are the ones that contain spectrum blocks, whose
    // layout depends on the version.
    for (const std::size_t k : {std::size_t{1}, std::size_t{3}}) {
        // 40 lies between the layouts 32 and 48 that are readable, so a simple range check is not
        // enough. NaN compares false with everything, so a test of the form "smaller than this or
        // larger than that" would let it pass.
        for (const double version : {40.0, 0.0, 65.0, std::nan("")}) {
            Bytes b = files[k];
            // The version follows the magic text: 2 + 8 = 10 bytes into a references file, 2 + 12
            // = 14 into a result file.
            const std::size_t at = k == 1 ? 10 : 14;
            const auto u = std::bit_cast<std::uint64_t>(version);
            for (int j = 0; j < 8; ++j)
                b[at + j] = static_cast<std::uint8_t>(u >> (8 * j));
            TSpectralDataBase db;
            try {
                readers()[k].read(db, b);
                ADD_FAILURE() << "version " << version << " was read";
            } catch (const Error& e) {
                // The wording is left open, but the message has to name the file so that the user
                // knows which one was refused.
                EXPECT_NE(std::string(e.what()).find("f.tqdd"), std::string::npos) << e.what();
            }
            EXPECT_EQ(db.EntryCount() + db.SamplesCount(), 0);
        }
    }
}

TEST(DatabaseFiles, EntriesOutOfOrderAreRefused)
{
    TSpectralDataBase db;
    db.AddRefEntry(spectrum("a"));
    db.AddRefEntry(spectrum("b"));
    // Both entries now have identifier 0. Equal counts as out of order, so identifiers have to
    // rise strictly from entry to entry. The first entry is complete and stays in the reading
    // database.
    db.Entry(1)->db_ID = 0;
    TSpectralDataBase back;
    EXPECT_THROW(back.decodeRefs(db.encodeRefs(), "r.tqdr"), ReadError);
    EXPECT_EQ(back.EntryCount(), 1);
}

// A references file read through windows of several sizes (entries cut by the windows' ends,
// one entry larger than a whole window) gives back what it holds bit for bit; cut short or with
// an entry out of order it keeps the entries before the fault and throws, as the bytes read
// whole do.
TEST(DatabaseFiles, ReferencesReadThroughAWindowAreReadAsAWhole)
{
    // The databases that are compared need the same descriptors, because the number of values
    // written per entry depends on them.
    const auto describe = [](TSpectralDataBase& db) {
        db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
        db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"class", {"oxide", "carbonate"}}));
    };
    TSpectralDataBase db;
    describe(db);
    // The sizes include an empty spectrum and one of 9000 values. Those take 72,000 bytes, more
    // than the 65,536 of the third window size below.
    const int sizes[] = {5, 0, 700, 1, 9000, 2048, 3, 1500};
    for (int k = 0; k < 24; ++k) {
        SpekPtr s = spectrum("ref " + std::to_string(k), k % 5 == 0 ? typ::AcqDark : typ::NotSet, sizes[k % 8]);
        // Sine values fill the whole mantissa, so a shifted or rounded byte shows up, which round
        // numbers could hide.
        for (std::size_t i = 0; i < s->OrdinatenWerte.size(); ++i)
            s->OrdinatenWerte[i] = std::sin(0.37 * static_cast<double>(i + k)) * 1e-3;
        // Spectrum 4 has 9000 values, so these indices exist. A negative zero, a NaN with a
        // payload and the smallest subnormal number are values that comparing as numbers would
        // miss or misjudge; comparing encoded bytes does not.
        if (k == 4)
            s->OrdinatenWerte[3] = -0.0, s->OrdinatenWerte[4] = std::nan("7"), s->OrdinatenWerte[5] = 4.9e-324;
        if (k % 3 == 0) {
            s->LogText = {"k = " + std::to_string(k)};
            s->Peaks = {{1, "p"}};
            // The remainder by 300 makes these lists differ in length from the ordinates: 700
            // values give 100 pixels, 9000 give none. The reader must therefore use each list's
            // own count.
            s->PixelWerte.assign(s->OrdinatenWerte.size() % 300, 1.5);
            s->WlWerte = s->PixelWerte;
        }
        db.AddRefEntry(std::move(s))->DescriptorValues = {method::Raman, k % 3 - 1};
    }
    db.RemoveRefEntry(7); // a gap in the identifiers
    Folder f;
    const std::string file = f.path("r.tqdr");
    db.SaveRefstoFile(file);
    const Bytes whole = readWholeFile(file);
    // More than 128 KiB, so the three smaller windows each have to be refilled on the way through
    // the file.
    ASSERT_GT(whole.size(), std::size_t{1} << 17);
    TSpectralDataBase read;
    describe(read);
    ASSERT_TRUE(read.decodeRefs(whole, "r.tqdr"));
    const Bytes again = read.encodeRefs(); // the acquisition spectra in their other role

    for (const std::size_t window : {std::size_t{64}, std::size_t{4096}, std::size_t{1} << 16,
                                     TSpectralDataBase::RefsWindowBytes}) {
        TSpectralDataBase back;
        describe(back);
        ASSERT_TRUE(back.OpenRefsFromFile(file, window)) << window;
        // Compared with the file as it looks after one reading, not with the original bytes, since
        // dark spectra are written back in their new role. Testing a bool keeps a failure from
        // printing the whole file.
        EXPECT_TRUE(back.encodeRefs() == again) << window;
        // Identifier 7 was removed, so index 9 holds identifier 10. That is a multiple of 5 and
        // was therefore built as a dark spectrum.
        EXPECT_EQ(back.Entry(9)->Spektrum->Typ, 69);
        EXPECT_EQ(back.AddRefEntry(spectrum("next"))->db_ID, 24) << window;
    }

    // Cut at points spread over the file and at the end of each of the first entries' parts.
    std::vector<std::size_t> cuts;
    for (std::size_t at = 18; at < whole.size(); at += whole.size() / 37)
        cuts.push_back(at);
    // 26 is where the first entry starts: 18 bytes of magic and version, then the two 4-byte
    // counts. The fine step of 97 bytes puts cuts into various fields of the first entries.
    for (std::size_t at = 26; at < 26 + 1100; at += 97)
        cuts.push_back(at);
    cuts.push_back(whole.size() - 1);
    const std::string cutFile = f.path("cut.tqdr");
    for (const std::size_t length : cuts) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        writeFileAtomically(cutFile, cut);
        TSpectralDataBase fromFile, fromBytes;
        describe(fromFile);
        describe(fromBytes);
        EXPECT_THROW(fromFile.OpenRefsFromFile(cutFile, 4096), ReadError) << length;
        EXPECT_THROW(fromBytes.decodeRefs(cut, "cut.tqdr"), ReadError) << length;
        // Both ways must agree on how many entries were complete before the cut, not merely both
        // throw.
        EXPECT_TRUE(fromFile.encodeRefs() == fromBytes.encodeRefs()) << length;
    }

    // Index 20 gets the identifier of index 19. The entries at 0 to 19 come before the fault,
    // which is why 20 are expected to remain.
    db.Entry(20)->db_ID = db.Entry(19)->db_ID;
    db.SaveRefstoFile(file);
    TSpectralDataBase back;
    try {
        back.OpenRefsFromFile(file, 4096);
        ADD_FAILURE() << "an entry out of order was taken";
    } catch (const ReadError& e) {
        EXPECT_NE(std::string(e.what()).find("out of order"), std::string::npos) << e.what();
    }
    EXPECT_EQ(back.EntryCount(), 20);
}

// Hand-built files of the earlier layouts: a reference entry whose block is the 984-byte
// record and its values (version 48), or the 936-byte record of the earliest files (32).
Bytes referencesFile(double version, const Bytes& block)
{
    ByteWriter w;
    WriteUtf8String16(w, "TQSpecDB");
    w.f64le(version);
    w.i32le(1);  // descriptors
    w.i32le(1);  // entries
    w.i32le(7);  // db_ID
    WriteUtf8String16(w, "ref");
    w.i32le(2);  // method value
    // The block goes in without a length before it. A reader has to work out its size from the
    // version and from the value count inside the record.
    w.bytes(block.data(), block.size());
    return w.take();
}

// Overwrites four bytes in place, low byte first. The vector must already reach to off + 4, since
// it is not enlarged here.
void putI32(Bytes& b, std::size_t off, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[off + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
}
void putF64(Bytes& b, std::size_t off, double v)
{
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k)
        b[off + k] = static_cast<std::uint8_t>(u >> (8 * k));
}
// Stores a length byte followed by the characters, without a terminator: "legend 48" at 256 puts 9
// there and the letters at 257 to 265. The length has to fit into one byte.
void putText(Bytes& b, std::size_t off, std::string_view t)
{
    b[off] = static_cast<std::uint8_t>(t.size());
    std::copy(t.begin(), t.end(), b.begin() + static_cast<std::ptrdiff_t>(off) + 1);
}

TEST(DatabaseFiles, Version48BlocksHoldRecordAndValuesOnly)
{
    Bytes block(984, 0);
    putText(block, 256, "legend 48");
    putF64(block, 848, 500.0); // StartX
    putF64(block, 856, 0.5);   // dX
    putI32(block, 928, 2);     // AnzahlWerte
    putI32(block, 932, 3);     // Methode
    putI32(block, 936, typ::AcqDark);
    // Each value extends the block by 8 bytes behind the 984-byte record. Their number must equal
    // the AnzahlWerte set above, or the reader runs past the end or leaves bytes over.
    for (const double y : {1.5, 2.5}) {
        block.resize(block.size() + 8);
        putF64(block, block.size() - 8, y);
    }
    TSpectralDataBase db;
    // 48.2 is read with the layout of 48, so a fraction in the version does not make it unknown.
    ASSERT_TRUE(db.decodeRefs(referencesFile(48.2, block), "r.tqdr"));
    ASSERT_EQ(db.EntryCount(), 1);
    const Spek_Type& s = *db.Entry(0)->Spektrum;
    EXPECT_EQ(db.Entry(0)->db_ID, 7);
    EXPECT_EQ(s.Text1.str(), "legend 48");
    EXPECT_EQ(s.StartX, 500.0);
    EXPECT_EQ(s.Methode, 3);
    // The change of role also applies to this layout, unlike the version 32 record below, which
    // keeps its type.
    EXPECT_EQ(s.Typ, 69);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{1.5, 2.5}));
    EXPECT_TRUE(s.LogText.empty());
    EXPECT_TRUE(s.Peaks.empty());
}

TEST(DatabaseFiles, Version32BlocksTakeTheFieldsOfTheEarliestRecord)
{
    // The bytes marked as not taken get values other than zero, so that a reader picking them up
    // would give a visibly wrong field instead of a harmless zero.
    Bytes block(936, 0);
    putText(block, 0, "old.dat");
    putText(block, 256, "legend 32");
    putText(block, 665, "solvent");     // not taken
    putText(block, 716, "1.1.1999");
    putF64(block, 768, 0.25);           // Konzentration
    putF64(block, 824, 21.0);           // Temperatur
    putF64(block, 832, 100.0);          // BelichtungsZeit
    putF64(block, 840, 9.0);            // not taken
    putF64(block, 848, 200.0);          // StartX
    putF64(block, 856, 1.0);            // dX
    putI32(block, 888, 3);              // AnzahlWerte
    putI32(block, 892, 5);              // not taken
    putI32(block, 896, typ::AcqLive);   // Typ, kept as it stands
    putI32(block, 900, 2);              // xachse
    putI32(block, 904, 9);              // yachse
    putI32(block, 920, 0x123456);       // Farbe
    block[924] = 1;                     // LinienArt
    putI32(block, 928, 4);              // Liniendicke
    for (const double y : {1.0, 2.0, 3.0}) {
        block.resize(block.size() + 8);
        putF64(block, block.size() - 8, y);
    }
    TSpectralDataBase db;
    ASSERT_TRUE(db.decodeRefs(referencesFile(32, block), "r.tqdr"));
    const Spek_Type& s = *db.Entry(0)->Spektrum;
    EXPECT_EQ(s.DateiName.str(), "old.dat");
    EXPECT_EQ(s.Text1.str(), "legend 32");
    EXPECT_EQ(s.Loesungsmittel.str(), "");
    EXPECT_EQ(s.Datum.str(), "1.1.1999");
    EXPECT_EQ(s.Konzentration, 0.25);
    EXPECT_EQ(s.Temperatur, 21.0);
    EXPECT_EQ(s.BelichtungsZeit, 100.0);
    // The block holds 9.0 at 840 and 5 at 892, yet Zeit and Methode read -1, their value for
    // unknown here, and the solvent stays empty.
    EXPECT_EQ(s.Zeit, -1.0);
    EXPECT_EQ(s.StartX, 200.0);
    EXPECT_EQ(s.Methode, -1);
    EXPECT_EQ(s.Typ, typ::AcqLive);
    EXPECT_EQ(s.xachse, 2);
    EXPECT_EQ(s.yachse, 9);
    EXPECT_EQ(s.Farbe, 0x123456u);
    EXPECT_EQ(s.LinienArt, 1);
    EXPECT_EQ(s.Liniendicke, 4);
    EXPECT_EQ(s.yScalefactor, 1.0);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST(DatabaseFiles, ResultFileNamesStayInTheFolderAndApart)
{
    Folder f;
    TSpectralDataBase db;
    // The legends contain a parent folder step, path separators and a character that some file
    // systems forbid. Three of them turn into the same name, a_b.
    for (const char* legend : {"../up", "a:b", "a/b", "..", "a_b"}) {
        SpekPtr s = spectrum(legend);
        db.AddSampleSpec(s);
    }
    // IDs from the legend, whole (at most eight characters).
    const std::vector<std::string> written = db.SaveSampleResultsToFile(f.path(""));
    ASSERT_EQ(written.size(), 5u);
    // canonical() resolves symbolic links, so a temporary folder reached through a link still
    // compares equal. It also throws when a path does not exist, which makes the loop below check
    // that the files are there.
    const std::filesystem::path folder = std::filesystem::canonical(f.path(""));
    std::set<std::string> distinct;
    for (const std::string& name : written) {
        EXPECT_EQ(std::filesystem::canonical(name).parent_path(), folder) << name;
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(std::filesystem::path(written[1]).filename(), "SampleID_a_b_results.tqsr");
    // A name already taken gets a counter in the order of writing: "a:b" keeps the plain name,
    // "a/b" gets (1), and "a_b" gets (2) although it needed no replacement.
    EXPECT_EQ(std::filesystem::path(written[2]).filename(), "SampleID_a_b_results(1).tqsr");
    EXPECT_EQ(std::filesystem::path(written[4]).filename(), "SampleID_a_b_results(2).tqsr");
    // Each file holds its own sample.
    for (std::size_t k = 0; k < written.size(); ++k) {
        TSpectralDataBase back;
        back.OpenSampleResultFromFile(written[k]);
        // The changed characters affect the file name alone; the ID inside the file is still the
        // original one.
        EXPECT_EQ(back.Sample(0)->SampleID, db.Sample(static_cast<int>(k))->SampleID);
    }
}

TEST(DatabaseFiles, ResultsGoToTheSpectraFolderWhenTheFolderIsMissing)
{
    Folder f;
    const std::string saved = options().Spektrenordner;
    options().Spektrenordner = f.path("");
    TSpectralDataBase db;
    SpekPtr s = spectrum("x");
    db.AddSampleSpec(s);
    const std::vector<std::string> written = db.SaveSampleResultsToFile(f.path("missing"));
    // Restored before the first ASSERT, because a failing ASSERT leaves the function and would
    // pass the changed option on to later tests.
    options().Spektrenordner = saved;
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(fileExists(f.path("SampleID_x_results.tqsr")));
}

TEST(DatabaseFiles, CompanionNamesByEdition)
{
    // The dot in the folder "/d.x" must not be taken for the start of an extension. When Tamsorin
    // opens a file, the companions follow that file's extension whatever its case; when it saves,
    // they get its own extensions even if the structure is named .tqdd.
    struct Case {
        int edition;
        const char* structure;
        bool opening;
        const char* references;
        const char* searches;
    } const cases[] = {
        {edition::Brimwell, "/d/base.tqdd", true, "/d/base.tqdr", "/d/base.tqds"},
        {edition::Brimwell, "/d.x/base", false, "/d.x/base.tqdr", "/d.x/base.tqds"},
        {edition::Tamsorin, "/d/base.TQDD", true, "/d/base.tqdr", "/d/base.tqds"},
        {edition::Tamsorin, "/d/base.qeld", true, "/d/base.qele", "/d/base.qels"},
        {edition::Tamsorin, "/d/base.tqdd", false, "/d/base.qele", "/d/base.qels"},
    };
    const int saved = coreSettings().EditionVariant;
    for (const Case& c : cases) {
        coreSettings().EditionVariant = c.edition;
        const CompanionNames n = companionNames(c.structure, c.opening);
        EXPECT_EQ(n.references, c.references) << c.structure;
        EXPECT_EQ(n.searches, c.searches) << c.structure;
    }
    // The loop uses EXPECT and not ASSERT, so this line is reached after a mismatch too.
    coreSettings().EditionVariant = saved;
}

TEST(DatabaseFiles, ASaveThatCannotStoreASpectrumLeavesTheOldFile)
{
    Folder f;
    const std::string name = f.path("db.tqdr");
    writeFileAtomically(name, std::string_view("old"));
    TSpectralDataBase db;
    SpekPtr s = spectrum("x");
    // 40000 pixel values are more than the block can store, so encoding fails. The old bytes must
    // survive, which requires that the target is not touched before encoding has succeeded.
    s->PixelWerte.assign(40000, 1.0);
    db.AddRefEntry(std::move(s));
    EXPECT_THROW(db.SaveRefstoFile(name), Error);
    EXPECT_EQ(readWholeFile(name), (Bytes{'o', 'l', 'd'}));
}

} // namespace
