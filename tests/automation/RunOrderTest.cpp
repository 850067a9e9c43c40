// How a run orders its steps and which files folder mode takes.

#include "automation/AutomationFrame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace ardeno;

namespace {

// The tests check two decisions made before a run: the order in which its steps are executed and
// the files that a folder contributes. The ordering takes a list of captions and yields positions
// in it, which the test turns back into captions to compare with a table. The file filter is
// checked first on bare names and then on a real temporary folder. The captions below are shared
// by the ordering cases.
const std::string In = "Data Input:  Use Loaded Spectra";
const std::string Files = "Data Input:  From Files";
const std::string Snv = "Process:  SNV";
const std::string Msc = "Process:  MSC";
const std::string Show = "Data Output:  Show Final Spectra";
const std::string Save = "Data Output:  Save Data (Batch)";

struct OrderCase {
    // Becomes part of the gtest name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<std::string> captions;
    std::vector<std::string> ordered;
};

class RunOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RunOrder, MovesInputToTheFrontAndOutputToTheEnd)
{
    const OrderCase& c = GetParam();
    std::vector<std::string> got;
    // The captions within a case differ, so a position that is lost or returned twice shows in the
    // comparison.
    for (int k : orderedStepPositions(c.captions))
        got.push_back(c.captions[std::size_t(k)]);
    EXPECT_EQ(got, c.ordered);
}

// The reversals fit moving one step at a time: in {Snv, Files, In} Files goes to the front first,
// then In goes in front of it.
const OrderCase orderCases[] = {
    {"AlreadyInOrder", {In, Snv, Show}, {In, Snv, Show}},
    {"InputInTheMiddle", {Snv, In, Msc}, {In, Snv, Msc}},
    {"TwoOutputsInTheMiddleEndReversed", {In, Show, Save, Snv}, {In, Snv, Save, Show}},
    {"TwoInputsEndReversedInFront", {Snv, Files, In}, {In, Files, Snv}},
    {"OnlyOutputStaysWithoutInput", {Show, Save}, {Show, Save}},
    {"Empty", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Steps, RunOrder, ::testing::ValuesIn(orderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExtensionCase {
    const char* file;
    bool taken;
};

class FolderInput : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FolderInput, TakesFilesByTheirExtension)
{
    EXPECT_EQ(isSequenceInputFile(GetParam().file), GetParam().taken) << GetParam().file;
}

const ExtensionCase extensionCases[] = {
    {"data.txt", true},     {"scan.sp", true},    {"x.raw", true},  // .RAW is part of .RAW8
    {"curve.1", true},      {"SAMPLE.Tqd", true}, {"curve.12", false}, // .12 occurs nowhere
    {"noextension", false}, {"notes.doc", false}, {"a.r", true},       // .R is part of .RAS
};

// No name generator is given, since the dots in the file names are not allowed in gtest names.
INSTANTIATE_TEST_SUITE_P(Files, FolderInput, ::testing::ValuesIn(extensionCases));

TEST(FolderInput, ListsPlainFilesByNameWithoutRegardToCase)
{
    QTemporaryDir dir;
    // The hidden file has an accepted extension and is still expected to be left out, whereas
    // skip.doc fails by its extension.
    for (const char* name : {"b.tqd", "A.tqd", "c.TXT", ".hidden.tqd", "skip.doc"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder with a matching extension must not be listed as a file.
    QDir(dir.path()).mkdir("sub.tqd");
    std::vector<std::string> names;
    // Just the file names are compared, because the path of the temporary folder differs from run
    // to run.
    for (const std::string& f : sequenceInputFiles(dir.path().toStdString()))
        names.push_back(QFileInfo(QString::fromStdString(f)).fileName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"A.tqd", "b.tqd", "c.TXT"}));
}

} // namespace
