/*
 * Checks the way from a file name to its records: the extension is normalised, looked up as a code
 * in the format table, and the code's reader fills a list. The same files are loaded as a whole
 * list, as a single spectrum and record by record, and the three ways have to agree. Formats
 * without a code or a reader end quietly in an empty list, while files that cannot be opened or
 * decoded raise an error for the caller. Files that are read are written to a temporary folder of
 * the test first.
 */
#include "formats/OpenPipeline.h"
#include "formats/TqdFile.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <set>

#include <sys/stat.h>

using namespace ardeno;

namespace {

struct ExtensionCase {
    const char* file;
    const char* normalized;
    // Code 0 stands for an extension that no format claims. A code above 0 does not promise a
    // reader: "ispd" has 56, yet loading such a file gives an empty list.
    int code;
};

class ExtensionTable : public ::testing::TestWithParam<ExtensionCase> {};

// Returns the full path, since the error messages and the `DateiName` of records are compared with
// it.
std::string writeFile(const QTemporaryDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    writeFileAtomically(path, text);
    return path;
}

} // namespace

TEST_P(ExtensionTable, NormalisesAndDispatches)
{
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(normalizedExtension(c.file), c.normalized) << c.file;
    EXPECT_EQ(SpectrumFileTypeCode(c.file), c.code) << c.file;
}

// A whole number as extension becomes NUM, with leading zeros or a minus sign as well. An "8"
// makes the difference between "trm8x", which joins AV8, and plain "trm", which keeps a code of
// its own. In "/d.v2/noextension" the dot belongs to the folder, so the extension is empty.
INSTANTIATE_TEST_SUITE_P(
    OpenPipeline, ExtensionTable,
    ::testing::Values(ExtensionCase{"/d/sample.SPC", "SPC", 19}, ExtensionCase{"/d/sample.spc", "SPC", 19},
                      ExtensionCase{"/d/sample.Spc", "SPC", 19}, ExtensionCase{"scan.0", "NUM", 32},
                      ExtensionCase{"scan.17", "NUM", 32}, ExtensionCase{"scan.001", "NUM", 32},
                      ExtensionCase{"scan.-3", "NUM", 32}, ExtensionCase{"a.dr4", "DRX", 53},
                      ExtensionCase{"a.ep7", "EP1", 54}, ExtensionCase{"a.trm8x", "AV8", 37},
                      ExtensionCase{"a.str8", "AV8", 37}, ExtensionCase{"a.trm", "TRM", 28},
                      // Fragments of a family list fold into the family.
                      ExtensionCase{"a.r", "DRX", 53}, ExtensionCase{"a.d", "DRX", 53},
                      ExtensionCase{"a.p", "EP1", 54}, ExtensionCase{"a.e", "EP1", 54},
                      // "A" is in the AvaSoft list but has no "8".
                      ExtensionCase{"a.a", "A", 0}, ExtensionCase{"a.txt", "TXT", 11},
                      ExtensionCase{"a.FAK", "FAK", 11}, ExtensionCase{"a.spz", "SPZ", 11},
                      ExtensionCase{"a.csv", "CSV", 15}, ExtensionCase{"a.tqd", "TQD", 39},
                      ExtensionCase{"a.qel", "QEL", 39}, ExtensionCase{"a.ispd", "ISPD", 56},
                      ExtensionCase{"a.xyz", "XYZ", 0}, ExtensionCase{"/d.v2/noextension", "", 0},
                      ExtensionCase{"a.arcspectro", "ARCSPECTRO", 58}, ExtensionCase{"a.h5", "H5", 60}));

TEST(OpenPipeline, TableHasOneRowPerCodeAndEachExtensionOnce)
{
    const auto types = spectrumFileTypes();
    ASSERT_EQ(types.size(), 64u);
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // A row's position is its code, so a row inserted in the middle would shift the codes of
        // those after it and fail here. Row 0 is the one for unknown extensions.
        EXPECT_EQ(types[i].code, static_cast<int>(i));
        for (const auto e : types[i].extensions) {
            // Inserting into the set fails for a second occurrence, which would leave it open
            // which format an extension means.
            EXPECT_TRUE(seen.insert(e).second) << e << " stands under two codes";
            // Normalised extensions are in capitals, so a table entry with a small letter could
            // not match one.
            EXPECT_EQ(std::string(e), asciiUpper(e));
        }
        // Every format with a reader can be reached by an extension.
        if (types[i].reader) {
            EXPECT_FALSE(types[i].extensions.empty()) << types[i].code;
        }
    }
}

TEST(OpenPipeline, EveryExtensionTheOpenDialogOffersHasACode)
{
    for (const std::string& pattern : filterPatterns(openDialogFilter().front().patterns)) {
        // The search starts at 2 to pass over the leading "*.". A pattern with a further wildcard
        // names no single extension that could be looked up, so it is left out.
        if (!pattern.starts_with("*.") || pattern.find_first_of("*?", 2) != std::string::npos)
            continue;
        const std::string ext = pattern.substr(2);
        if (ext == "USD") // the dialog's own spelling of UDS, kept as the filter text is
            continue;
        EXPECT_NE(SpectrumFileTypeCode("f." + ext), 0) << pattern;
    }
}

TEST(OpenPipeline, UnknownOrUnreadFormatsGiveAnEmptyListWithoutMessage)
{
    test::ScopedPrompts prompts;
    QTemporaryDir dir;
    // This text is a valid table, as the last check shows by reading it as .csv. The empty lists
    // therefore come from the file name and not from the content.
    const std::string table = "400,1\n401,2\n402,3\n403,4\n404,5\n";
    for (const char* name : {"table.xyz", "table.ispd", "table"})
        EXPECT_TRUE(LoadSpectrumListFromFile(writeFile(dir, name, table)).empty()) << name;
    EXPECT_TRUE(prompts->shown.empty());
    // The same content under its own extension is read.
    EXPECT_EQ(LoadSpectrumListFromFile(writeFile(dir, "table.csv", table)).size(), 1u);
}

TEST(OpenPipeline, SingleSpectrumIsTheLastOneOfTheFile)
{
    test::ScopedPrompts prompts;
    // The reader asks how the columns belong together; the answer is supplied in advance because
    // nobody is there to give it.
    prompts->choiceAnswers = {1}; // one shared x column, three spectra
    QTemporaryDir dir;
    const std::string path =
        writeFile(dir, "three.csv", "x,a,b,c\n\nnm,A,A,A\n1,1,2,3\n2,1,2,3\n3,1,2,3\n4,1,2,3\n");
    const SpekPtr last = LoadSingleSpectrumFromFile(path);
    // Asserted before the record is used, since the checks below would otherwise follow a null
    // pointer.
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Text1, "c");
    // The third y column holds 3 in all its rows, so this value together with the legend "c" shows
    // that the last spectrum was returned.
    EXPECT_EQ(last->OrdinatenWerte.front(), 3);
}

TEST(OpenPipeline, SingleSpectrumOfAnEmptyFileIsAClearError)
{
    QTemporaryDir dir;
    const std::string path = writeFile(dir, "nothing.xyz", "1,2\n");
    // Caught by hand instead of with EXPECT_THROW, because the message must be checked as well: it
    // has to name the full path.
    try {
        LoadSingleSpectrumFromFile(path);
        FAIL() << "no error";
    } catch (const ReadError& e) {
        EXPECT_EQ(std::string(e.what()), "No spectrum in file " + path);
    }
}

TEST(OpenPipeline, ReadErrorsPassToTheCaller)
{
    QTemporaryDir dir;
    EXPECT_THROW(LoadSpectrumListFromFile(dir.path().toStdString() + "/missing.csv"), FileOpenError);
    // The "zz" stands in the second data row. It makes the whole read fail; the row is not skipped
    // and the rows around it are not returned.
    const std::string bad = writeFile(dir, "bad.csv", "x,y\n1,2\n2,zz\n3,4\n4,5\n");
    EXPECT_THROW(LoadSpectrumListFromFile(bad), ConvertError);
}

// A name of a readable extension that leads to a device or a pipe is refused at once: a link
// to /dev/zero was once read until memory ran out, and a pipe would block the open.
TEST(OpenPipeline, DevicesAndPipesAreRefusedWhateverTheirExtension)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Several extensions are tried because the check has to come before any reader is chosen, not
    // inside one of them.
    for (const char* ext : {"tqd", "csv", "txt", "spk"}) {
        const std::string device = folder + "/zero." + ext, pipe = folder + "/pipe." + ext;
        // The link itself is an ordinary directory entry, so the check has to look at what it
        // leads to. The message still names the link, the path the caller passed.
        std::filesystem::create_symlink("/dev/zero", device);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        for (const std::string& path : {device, pipe}) {
            try {
                LoadSpectrumListFromFile(path);
                // This records the failure without leaving the test, so the remaining paths are
                // tried too.
                ADD_FAILURE() << path << " was read";
            } catch (const FileOpenError& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". Not a regular file");
            }
        }
    }
}

TEST(OpenPipeline, OwnListFilesOfEitherExtensionAreRead)
{
    QTemporaryDir dir;
    SpekList saved;
    for (int i = 0; i < 2; ++i) {
        SpekPtr s = NewSpek();
        s->Text1 = "s" + std::to_string(i);
        s->StartX = 400;
        s->dX = 1;
        s->OrdinatenWerte = {1, 2, 3, 4};
        // The count is a field of its own beside the vector and has to be set to the vector's size
        // by hand before the record is saved.
        s->AnzahlWerte = 4;
        saved.push_back(std::move(s));
    }
    // One extension is in small letters and the other in capitals; both lead to code 39 and so to
    // the same reader.
    for (const char* name : {"list.tqd", "list.QEL"}) {
        const std::string path = dir.path().toStdString() + "/" + name;
        SaveTqdListFile(saved, path);
        const SpekList read = LoadSpectrumListFromFile(path);
        ASSERT_EQ(read.size(), 2u) << name;
        EXPECT_EQ(read[1]->Text1, "s1");
        EXPECT_EQ(LoadSingleSpectrumFromFile(path)->Text1, "s1");
    }
}

// Records handed over one at a time are those a list read by File Open keeps, in the same
// order, whether the reader completes them one by one (own list files) or the whole file at
// once; a file cut short hands over the records before the cut, then the same error passes on.
TEST(OpenPipeline, RecordsHandedOverAreThoseTheListKeeps)
{
    test::ScopedPrompts prompts;
    QTemporaryDir dir;
    SpekList saved;
    for (int i = 0; i < 3; ++i) {
        SpekPtr s = NewSpek();
        s->Text1 = "s" + std::to_string(i);
        s->StartX = 400;
        s->dX = 1;
        // The first and last values depend on i, so records that were swapped or handed over twice
        // would show in the comparison below.
        s->OrdinatenWerte = {1.0 + i, 2, 3, 4.5 * i};
        s->AnzahlWerte = 4;
        saved.push_back(std::move(s));
    }
    const std::string list = dir.path().toStdString() + "/list.tqd";
    SaveTqdListFile(saved, list);
    const FileBytes whole(list);
    const std::string bytes(reinterpret_cast<const char*>(whole.bytes().data()), whole.bytes().size());
    // Without its last ten bytes the third record is incomplete, while the first two are
    // untouched. That is why the case for this file expects two records and an error.
    const std::string cut = writeFile(dir, "cut.tqd", bytes.substr(0, bytes.size() - 10));
    const std::string table = writeFile(dir, "table.csv", "400,1\n401,2\n402,3\n403,4\n404,5\n");
    const std::string bad = writeFile(dir, "bad.csv", "x,y\n1,2\n2,zz\n3,4\n4,5\n");
    const std::string other = writeFile(dir, "table.xyz", "400,1\n401,2\n");
    const std::string missing = dir.path().toStdString() + "/missing.tqd";
    struct Case {
        std::string path;
        std::size_t records;
        bool error;
    };
    // The broken table gives no records, unlike the cut list file, because its reader delivers the
    // whole file at once and fails before that. The unknown extension gives neither records nor an
    // error.
    for (const Case& c : {Case{list, 3, false}, Case{cut, 2, true}, Case{table, 1, false}, Case{bad, 0, true},
                          Case{other, 0, false}, Case{missing, 0, true}}) {
        // Declared outside the try block, so the records added before an error can still be
        // counted after it.
        SpekList kept;
        std::string keptError;
        try {
            LoadSpectrumListInto(kept, c.path);
        } catch (const Error& e) {
            keptError = e.what();
        }
        SpekList handed;
        std::string handedError;
        try {
            // The callback receives ownership of each record and moves it into the list, so the
            // records outlive the call even when it ends in an error.
            ForEachSpectrumInFile(c.path, [&](SpekPtr s) { handed.push_back(std::move(s)); });
        } catch (const Error& e) {
            handedError = e.what();
        }
        EXPECT_EQ(kept.size(), c.records) << c.path;
        EXPECT_EQ(!keptError.empty(), c.error) << c.path;
        // An empty text means no error, so this one comparison covers both whether a call failed
        // and with which message.
        EXPECT_EQ(handedError, keptError) << c.path;
        ASSERT_EQ(handed.size(), kept.size()) << c.path;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(handed[i]->Text1, kept[i]->Text1) << c.path;
            EXPECT_EQ(handed[i]->DateiName, kept[i]->DateiName) << c.path;
            EXPECT_EQ(handed[i]->StartX, kept[i]->StartX) << c.path;
            // Exact equality is right here: both lists come from the same bytes, so even rounding
            // has to agree.
            EXPECT_EQ(handed[i]->OrdinatenWerte, kept[i]->OrdinatenWerte) << c.path;
        }
    }
}
