#include "shell/Commands.h"
#include "shell/FileOpen.h"

#include "core/FileIO.h"
#include "database/DatabaseFiles.h"
#include "database/IdentityFrame.h"
#include "formats/OpenPipeline.h"
#include "platform/FolderEdit.h"
#include "platform/grid/StringGrid.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"

#include "ShellFixture.h"
#include "support/Records.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>

#include <cmath>
#include <filesystem>

using namespace ardeno;
using namespace ardeno::test;

namespace {

using test::band;

class IdentifyCommands : public ShellFixture {
protected:
    // An own list file of bands: (legend, centre) each.
    std::string bands(const std::string& name, const std::vector<std::pair<std::string, double>>& spectra,
                      double width = 8)
    {
        SpekList list;
        for (const auto& [legend, centre] : spectra)
            list.push_back(band(legend, centre, width));
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        SaveTqdListFile(list, path(name));
        return path(name);
    }
    bool run(const char* id) { return ActionDataModule1()->execute(id); }
    void answer(std::vector<std::string> files) { prompts->fileAnswers.push_back({std::move(files), 0}); }
    TFrameIdentity& identity() { return *win->CurrentIdentityFrame; }
    platform::StringGrid& refs() { return *identity().asgRefspectraGrid; }
    platform::StringGrid& samples() { return *identity().asgSampleSpectraGrid; }
    QString panel(int i) const { return win->AdvOfficeStatusBar1->panelText(i); }
    int sampleRow(const QString& legend)
    {
        for (int r = 2; r < samples().rowCount(); ++r)
            if (samples().cell(5, r) == legend && samples().cell(4, r) == "--")
                return r;
        return -1;
    }
};

TEST_F(IdentifyCommands, ABuiltDatabaseIsSavedLoadedAndSearched)
{
    create();
    ASSERT_TRUE(run("ActionCreateIdentityPage"));
    EXPECT_EQ(win->CurrentPageType, ViewKind::Identity);
    ASSERT_TRUE(win->ribbonPage("atpIdentify")->findChild<QToolButton*>("btnActionDatabaseExecuteSearch"));

    // Three references, chosen in the order c, a, B and read as a, B, c.
    const std::string c = bands("refs/c.tqd", {{"calcite", 520}}), a = bands("refs/a.tqd", {{"anatase", 450}}),
                      b = bands("refs/B.tqd", {{"barite", 480}});
    answer({c, a, b});
    ASSERT_TRUE(run("ActionDatabaseImportSpectra"));
    EXPECT_EQ(identity().activePage(), TFrameIdentity::ContentPage);
    EXPECT_EQ(win->CurrentSpectraFrame.data(), identity().FrameRefSpectra);
    ASSERT_EQ(refs().rowCount(), 4);
    EXPECT_EQ(refs().cell(3, 1), "anatase");
    EXPECT_EQ(refs().cell(3, 2), "barite");
    EXPECT_EQ(refs().cell(3, 3), "calcite");

    // A descriptor, a value for one reference, a search.
    platform::StringGrid& d = *identity().sgDescriptorGrid;
    d.setCell(2, 0, "class");
    d.setCell(2, 1, "oxide");
    d.setCell(2, 2, "sulfate");
    identity().aeDataBaseName->setText("minerals");
    platform::StringGrid& s = *identity().asgSearchDefGrid;
    s.setCell(1, 1, "sim");
    s.setCell(2, 1, "spectral similarity");
    s.setCell(3, 1, "of the whole spectrum");
    answer({path("lib")});
    ASSERT_TRUE(run("ActionDatabaseSave"));
    for (const char* f : {"lib.tqdd", "lib.tqdr", "lib.tqds"})
        EXPECT_TRUE(fileExists(path(f))) << f;
    refs().setCell(5, 2, "sulfate"); // after the save: not stored
    {
        TSpectralDataBase stored;
        stored.OpenStructureFromFile(path("lib.tqdd"));
        stored.OpenRefsFromFile(path("lib.tqdr"));
        EXPECT_EQ(stored.Descriptor(1)->values, (std::vector<std::string>{"oxide", "sulfate"}));
        EXPECT_EQ(stored.Entry(1)->DescriptorValues, (std::vector<std::int32_t>{method::Raman, -1}));
    }

    // Closed, then loaded into a new view.
    ASSERT_TRUE(run("ActionCloseView"));
    EXPECT_TRUE(win->CurrentIdentityFrame.isNull());
    answer({path("lib.tqdd")});
    ASSERT_TRUE(run("ActionDatabaseOpen"));
    ASSERT_TRUE(win->CurrentIdentityFrame);
    EXPECT_EQ(identity().objectName(), "FrameIdentity3");
    EXPECT_EQ(identity().aeDataBaseName->text(), "minerals");
    EXPECT_EQ(refs().rowCount(), 4);
    EXPECT_EQ(identity().asgSearchDefGrid->cell(1, 1), "sim");
    EXPECT_EQ(options().Speicherordner, tmp.path().toStdString());

    // Two sample spectra of one sample; the sample folder becomes the first file's.
    const std::string sample = bands("samples/s.tqd", {{"probe_1 a", 452}, {"probe_1 b", 519}}, 8.5);
    answer({sample});
    ASSERT_TRUE(run("ActionSampleSpectraOpen"));
    EXPECT_EQ(identity().SpecDB->SamplePathRoot(), path("samples"));
    ASSERT_EQ(sampleRow("probe_1 a"), 2);
    EXPECT_EQ(samples().cell(7, 2), "sim");

    ASSERT_TRUE(run("ActionDatabaseExecuteSearch"));
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    EXPECT_TRUE(panel(3).startsWith("  library search: ")) << panel(3).toStdString();
    EXPECT_TRUE(panel(3).endsWith(" sec\r\n"));
    const int ra = sampleRow("probe_1 a"), rb = sampleRow("probe_1 b");
    EXPECT_EQ(samples().cell(5, ra + 1), "anatase");
    EXPECT_EQ(samples().cell(5, rb + 1), "calcite");
    EXPECT_EQ(rb, ra + 4) << "three hits below each sample spectrum";
    // Its curves: the sample and its three hits.
    identity().asgSampleSpectraGrid->model()->setData(samples().viewIndex(2, rb), Qt::Checked, Qt::CheckStateRole);
    TFrameSpectra& plot = *identity().FrameSampleSpectra;
    ASSERT_EQ(plot.Spektren.size(), 4u);
    EXPECT_EQ(plot.Spektren[0]->Text1.str(), "Sample: probe_1 b");
    EXPECT_NE(plot.Spektren[1]->Text1.str().find("% Hit: calcite"), std::string::npos);
    EXPECT_EQ(panel(0).trimmed(), "4 Spectra");

    // Results saved into the sample folder and loaded again.
    ASSERT_TRUE(run("ActionDatabaseSaveResults"));
    const std::string results = path("samples/SampleID_probe_1 _results.tqsr");
    ASSERT_TRUE(fileExists(results));
    ASSERT_TRUE(run("ActionSampleSpectraClose"));
    EXPECT_EQ(identity().SpecDB->SamplesCount(), 0);
    EXPECT_TRUE(plot.Spektren.empty());
    answer({results});
    ASSERT_TRUE(run("ActionDatabaseLoadResults"));
    EXPECT_EQ(identity().adeSampleFilesDirectory->text().toStdString(), path("samples"));
    EXPECT_EQ(samples().cell(5, sampleRow("probe_1 b") + 1), "calcite");
    EXPECT_EQ(identity().SpecDB->Sample(0)->DbName, "minerals");
}

TEST_F(IdentifyCommands, CommandsWithoutAnIdentificationViewSaySo)
{
    create();
    const struct {
        const char* id;
        const char* text;
    } cases[] = {
        {"ActionDatabaseSave", "Please load database and sample files first!"},
        {"ActionDatabaseExecuteSearch", "Please load database and sample files first!"},
        {"ActionDatabaseSaveResults", "Please load database and sample files first!"},
        {"ActionDatabaseLoadResults", "Please load database first!"},
        {"ActionSampleSpectraOpen", "Please load database first!"},
        {"ActionSampleSpectraClose", "Nothing to unload. No Identification View open!"},
        {"ActionSearchDefinitionOpen", "Please open Database first!"},
    };
    for (const auto& c : cases) {
        prompts->shown.clear();
        EXPECT_TRUE(run(c.id));
        EXPECT_EQ(prompts->shown, std::vector<std::string>{c.text}) << c.id;
    }
    EXPECT_TRUE(prompts->fileDialogs.empty());
    // Importing finds or creates the view.
    answer({});
    run("ActionDatabaseImportSpectra");
    EXPECT_TRUE(win->CurrentIdentityFrame);
    EXPECT_FALSE(ActionDataModule1()->action("ActionDatabaseImportFolder")->isEnabled());
    EXPECT_FALSE(ActionDataModule1()->action("ActionSearchDefinitionSave")->isVisible());
}

TEST_F(IdentifyCommands, ImportTakesEverySpectrumAndNamesAFileThatFails)
{
    create();
    const std::string many = bands("many.tqd", {{"one", 450}, {"two", 480}, {"three", 520}});
    const std::string broken = path("x_broken.tqd");
    writeFileAtomically(broken, std::string_view("\x87\0\0\0\0\x30\x05\0\0\0", 10));
    answer({broken, many});
    run("ActionDatabaseImportSpectra");
    TSpectralDataBase& db = *identity().SpecDB;
    ASSERT_EQ(db.EntryCount(), 3) << "the file before the broken one was read";
    EXPECT_EQ(db.Entry(0)->Spektrum->Text1.str(), "one");
    EXPECT_EQ(db.Entry(2)->Spektrum->Text1.str(), "three");
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].rfind(broken + ":\n", 0), 0u) << prompts->shown[0];
    EXPECT_EQ(panel(1), " ");
    EXPECT_EQ(options().Spektrenordner, tmp.path().toStdString());
}

TEST_F(IdentifyCommands, TheSampleFolderComesFromTheFirstFileOnly)
{
    create();
    run("ActionCreateIdentityPage");
    const std::string first = bands("one/s1.tqd", {{"sampleA x", 450}}), second = bands("two/s2.tqd", {{"sampleB y", 480}});
    answer({first});
    run("ActionSampleSpectraOpen");
    answer({second});
    run("ActionSampleSpectraOpen");
    EXPECT_EQ(identity().SpecDB->SamplePathRoot(), path("one"));
    EXPECT_EQ(identity().SpecDB->SamplesCount(), 2);
    ASSERT_EQ(prompts->fileDialogs.size(), 2u);
    EXPECT_EQ(prompts->fileDialogs[1].folder, path("one")) << "the dialog starts in the sample folder";
    EXPECT_EQ(prompts->fileDialogs[1].filter.find("Spectral ID library"), std::string::npos) << "no library formats";
}

TEST_F(IdentifyCommands, SavingAsksBeforeReplacingTheForcedName)
{
    create();
    run("ActionCreateIdentityPage");
    writeFileAtomically(path("lib.tqdd"), std::string_view("old"));
    answer({path("lib.db")});
    prompts->yesNoAnswers = {false};
    run("ActionDatabaseSave");
    EXPECT_EQ(readWholeFile(path("lib.tqdd")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(fileExists(path("lib.tqdr")));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "lib.tqdd already exists.\r\nDo you want to replace it?");
    answer({path("lib.db")});
    prompts->yesNoAnswers = {true};
    run("ActionDatabaseSave");
    EXPECT_TRUE(fileExists(path("lib.tqdr")));
    EXPECT_FALSE(fileExists(path("lib.db")));
    // "Save Search Definitions" only remembers the folder.
    answer({path("defs/d.tqds")});
    run("ActionSearchDefinitionSave");
    EXPECT_FALSE(fileExists(path("defs/d.tqds")));
}

TEST(IdentifyProgress, ProgressTextIsWrittenForEveryFewFiles)
{
    const auto shown = [](int n) {
        std::vector<int> files;
        for (int i = 0; i < n; ++i)
            if (progressShown(i, n))
                files.push_back(i + 1);
        return files;
    };
    EXPECT_EQ(shown(30), (std::vector<int>{1, 6, 11, 16, 21, 26}));
    EXPECT_EQ(shown(3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(shown(120), (std::vector<int>{1, 26, 51, 76, 101}));
}

// Every file of the infrared library, searched as a sample, finds itself first.
TEST_F(IdentifyCommands, EveryLibrarySpectrumFindsItselfFirst)
{
    const std::string folder = samplesDir().empty() ? std::string() : samplesDir() + "/jcamp_dx_ir_library";
    if (folder.empty() || !std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no infrared library among the samples";
    const SpectrumFileType* jcamp = spectrumFileType(SpectrumFileTypeCode("x.jdx"));
    if (!jcamp || !jcamp->reader)
        GTEST_SKIP() << "the JCAMP-DX reader is not part of the program yet";
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".jdx")
            files.push_back(e.path().string());
    create();
    answer(files);
    run("ActionDatabaseImportSpectra");
    TFrameIdentity& view = identity();
    // A file may hold several spectra: each becomes an entry and is searched on its own.
    ASSERT_GE(view.SpecDB->EntryCount(), static_cast<int>(files.size()));
    view.asgSearchDefGrid->setCell(1, 1, "sim");
    view.asgSearchDefGrid->setCell(3, 1, "of the whole spectrum");
    view.SaveDatabase(path("ir.tqdd"));
    answer(files);
    run("ActionSampleSpectraOpen");
    run("ActionDatabaseExecuteSearch");
    int searched = 0;
    for (const auto& s : view.SpecDB->SamplesList())
        for (const auto& r : s->SpecResultsList) {
            ASSERT_FALSE(r->HitList.empty()) << r->Spektrum->Text1.str();
            const THitEntry& best = r->HitList.front();
            EXPECT_EQ(view.SpecDB->ReferenceSpectrum(best.db_ID)->Text1.str(), r->Spektrum->Text1.str());
            EXPECT_NEAR(best.score, 100.0, 1e-9) << r->Spektrum->Text1.str();
            ++searched;
        }
    EXPECT_EQ(searched, view.SpecDB->EntryCount());
}

} // namespace
