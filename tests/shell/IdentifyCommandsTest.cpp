/*
 * Runs the identification commands from building a reference database through searching samples to
 * saved results, workbooks and PDF reports. Most tests share a fixture that writes small files of
 * bands into the test folder, queues them as answers to file dialogs and executes commands by
 * name. The order matters: references and a search definition come first, then the save, the
 * samples and the search. Results are read back from the view's grids, the database object, the
 * recorded messages and the files written. Tests that need poppler or a folder of sample spectra
 * skip themselves when these are absent.
 */
#include "shell/Commands.h"
#include "shell/FileOpen.h"

#include "core/FileIO.h"
#include "database/DatabaseFiles.h"
#include "database/DatabaseOptionsDia.h"
#include "database/IdentityFrame.h"
#include "view/SpectraFrame.h"
#include "formats/OpenPipeline.h"
#include "platform/FolderEdit.h"
#include "platform/chart/Chart.h"
#include "platform/Spreadsheet.h"
#include "platform/grid/StringGrid.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"

#include "ShellFixture.h"
#include "support/Records.h"
#include "support/SpreadsheetRead.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QLineEdit>
#include <QSplitter>

#include <cmath>
#include <filesystem>

using namespace ardeno;
using namespace ardeno::test;

namespace {

using test::band;

// Holds the steps the identification tests repeat. The accessors for the view and its grids go
// through the window's current identification view, so one must be open before they are used. File
// answers are queued directly before the command that asks for them.
class IdentifyCommands : public ShellFixture {
protected:
    // An own list file of bands: (legend, centre) each.
    std::string bands(const std::string& name, const std::vector<std::pair<std::string, double>>& spectra,
                      double width = 8)
    {
        SpekList list;
        for (const auto& [legend, centre] : spectra)
            list.push_back(band(legend, centre, width));
        // Names such as refs/r.tqd contain a subfolder, which is made before the file is written
        // into it.
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        SaveTqdListFile(list, path(name));
        return path(name);
    }
    // The result tells whether the command was carried out, not whether it achieved anything: a
    // command that only shows a message also gives true.
    bool run(const char* id) { return ActionDataModule1()->execute(id); }
    void answer(std::vector<std::string> files) { prompts->fileAnswers.push_back({std::move(files), 0}); }
    TFrameIdentity& identity() { return *win->CurrentIdentityFrame; }
    platform::StringGrid& refs() { return *identity().asgRefspectraGrid; }
    platform::StringGrid& samples() { return *identity().asgSampleSpectraGrid; }
    QString panel(int i) const { return win->AdvOfficeStatusBar1->panelText(i); }
    // Finds the row of a sample spectrum below the two header rows, or -1. The legend alone is not
    // enough, because hit rows show a name in column 5 too; only sample rows have -- in column 4.
    int sampleRow(const QString& legend)
    {
        for (int r = 2; r < samples().rowCount(); ++r)
            if (samples().cell(5, r) == legend && samples().cell(4, r) == "--")
                return r;
        return -1;
    }
    // A database of three references, searched for two samples (three spectra); the second
    // sample is the last of the grid, its hit rows running to the end.
    void searchedDatabase()
    {
        create();
        searchDatabaseOf({"anatase", "barite", "calcite"});
    }
    // Builds, saves and searches a database of three references at 450, 480 and 520 in the
    // window created.
    void searchDatabaseOf(const std::vector<std::string>& names)
    {
        options().IdentifySettings.OpenXLS = false;
        run("ActionCreateIdentityPage");
        // One file with three references, 30 and 40 apart, so that a sample band close to one
        // centre has a clear best hit.
        answer({bands("refs/r.tqd", {{names[0], 450}, {names[1], 480}, {names[2], 520}})});
        run("ActionDatabaseImportSpectra");
        platform::StringGrid& s = *identity().asgSearchDefGrid;
        // Row 1 of the definition grid is one search: its name, its method and the range it
        // covers.
        s.setCell(1, 1, "sim");
        s.setCell(2, 1, "spectral similarity");
        s.setCell(3, 1, "of the whole spectrum");
        // The name is given without an ending; the save adds one for each of its three files.
        answer({path("lib")});
        run("ActionDatabaseSave");
        // The samples lie at 452, 519 and 481, next to the references at 450, 520 and 480. Their
        // width of 8.5 differs from the references' 8, so the shapes are alike but not equal.
        answer({bands("samples/s.tqd", {{"probe_1 a", 452}, {"probe_1 b", 519}, {"probe_2 a", 481}}, 8.5)});
        run("ActionSampleSpectraOpen");
        run("ActionDatabaseExecuteSearch");
    }
    // The number of hit rows below each sample spectrum row, in grid order.
    std::vector<int> hitRows()
    {
        // A row with -- in column 4 starts a new count, another row with text there adds to the
        // latest one, and rows with an empty cell are passed over. Three spectra with three hits
        // each give 3, 3, 3.
        std::vector<int> counts;
        for (int r = 2; r < samples().rowCount(); ++r) {
            if (samples().cell(4, r) == "--")
                counts.push_back(0);
            else if (!samples().cell(4, r).isEmpty() && !counts.empty())
                ++counts.back();
        }
        return counts;
    }
};

// Closing the options dialog must drop what was typed, while Apply must store it, redraw the grid
// and pass it on to the open database.
TEST_F(IdentifyCommands, DatabaseOptionsTakeEffectOnApplyOnly)
{
    searchedDatabase();
    ASSERT_EQ(hitRows(), (std::vector<int>{3, 3, 3}));
    TIdentify& id = options().IdentifySettings;
    id.logofilename = "/nowhere/logo.png"; // a missing file is shown as missing, not renamed
    // The "Reports" button opens the dialog on its page; Close keeps the record and grid.
    QTimer::singleShot(0, [] {
        // This runs inside the dialog's own event loop. The timer has to be set before the button
        // is clicked, because the click does not return until the dialog is closed.
        auto* dia = qobject_cast<TDatabaseOptionsDia*>(QApplication::activeModalWidget());
        ASSERT_NE(dia, nullptr);
        EXPECT_EQ(dia->AdvOfficePager11->currentIndex(), 2);
        dia->aeMaxHitsDisp->setValue(1);
        dia->aeCompanyName->setText("changed");
        dia->findChild<QPushButton*>("AdvMetroButton1")->click();
    });
    win->ribbonPage("atpIdentify")->findChild<QToolButton*>("agbReportOptions")->click();
    // The limit was 5 and stays 5. The grid still shows three hits per spectrum because the
    // database has only three references.
    EXPECT_EQ(id.MaxHitsDisp, 5);
    EXPECT_NE(id.name, "changed");
    EXPECT_EQ(id.logofilename, "/nowhere/logo.png");
    EXPECT_EQ(hitRows(), (std::vector<int>{3, 3, 3}));

    // Apply on the search page: two hit rows per spectrum; each ID rule stores its flags.
    const struct {
        // The three radio buttons are stored as two flags. The fixed length rule sets both of
        // them.
        const char* rule;
        bool fixed, fromBeginning;
    } rules[] = {{"aorbToEnd", false, false}, {"aorbFromBeginning", false, true}, {"aorbFixedLength", true, true}};
    for (const auto& r : rules) {
        QTimer::singleShot(0, [&] {
            // The function may refer to the loop's rule because the click below waits for the
            // dialog, so the rule still exists when the timer fires.
            auto* dia = qobject_cast<TDatabaseOptionsDia*>(QApplication::activeModalWidget());
            ASSERT_NE(dia, nullptr);
            dia->findChild<QRadioButton*>(r.rule)->click();
            dia->AdvOfficePager11->setCurrentIndex(1);
            dia->aeMaxHitsDisp->setValue(2);
            dia->aeMaxHitsSave->setValue(7);
            dia->findChild<QPushButton*>("OKBtn")->click();
        });
        win->ribbonPage("atpIdentify")->findChild<QToolButton*>("agbDatabaseOptions")->click();
        EXPECT_EQ(id.FixedLength, r.fixed) << r.rule;
        EXPECT_EQ(id.FromBeginning, r.fromBeginning) << r.rule;
        // The page that was open at Apply, index 1, is stored as well.
        EXPECT_EQ(id.Tabtype, 1) << r.rule;
    }
    EXPECT_EQ(hitRows(), (std::vector<int>{2, 2, 2}));
    // The number of hits to save reaches the database that is already open, not just the options.
    EXPECT_EQ(identity().SpecDB->MaxHitsSaved, 7);
}

// Follows one database through its whole life: import, descriptors, save, close, reopen, sample
// search, and results saved and loaded again. Later steps use the files written by earlier ones,
// so the order cannot be changed.
TEST_F(IdentifyCommands, ABuiltDatabaseIsSavedLoadedAndSearched)
{
    create();
    ASSERT_TRUE(run("ActionCreateIdentityPage"));
    EXPECT_EQ(win->CurrentPageType, ViewKind::Identity);
    ASSERT_TRUE(win->ribbonPage("atpIdentify")->findChild<QToolButton*>("btnActionDatabaseExecuteSearch"));

    // Three references, chosen in the order c, a, B and read as a, B, c.
    const std::string c = bands("refs/c.tqd", {{"calcite", 520}}), a = bands("refs/a.tqd", {{"anatase", 450}}),
                      b = bands("refs/B.tqd", {{"barite", 480}});
    // The expected order ignores case: by plain character codes B would come before a.
    answer({c, a, b});
    ASSERT_TRUE(run("ActionDatabaseImportSpectra"));
    EXPECT_EQ(identity().activePage(), TFrameIdentity::ContentPage);
    // On the content page the reference plot becomes the window's current spectra view.
    EXPECT_EQ(win->CurrentSpectraFrame.data(), identity().FrameRefSpectra);
    ASSERT_EQ(refs().rowCount(), 4);
    EXPECT_EQ(refs().cell(3, 1), "anatase");
    EXPECT_EQ(refs().cell(3, 2), "barite");
    EXPECT_EQ(refs().cell(3, 3), "calcite");

    // A descriptor, a value for one reference, a search.
    platform::StringGrid& d = *identity().sgDescriptorGrid;
    // Column 2 belongs to descriptor 1, since descriptor 0 is the built-in method. Row 0 takes its
    // name and the rows below take its values.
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
        // A second database object reads the files, so the check sees what is on disk and not what
        // the open view holds.
        TSpectralDataBase stored;
        stored.OpenStructureFromFile(path("lib.tqdd"));
        stored.OpenRefsFromFile(path("lib.tqdr"));
        EXPECT_EQ(stored.Descriptor(1)->values, (std::vector<std::string>{"oxide", "sulfate"}));
        // Entry 1 is barite. The value set in the grid after the save is missing here, and -1
        // stands for no value.
        EXPECT_EQ(stored.Entry(1)->DescriptorValues, (std::vector<std::int32_t>{method::Raman, -1}));
    }

    // Closed, then loaded into a new view.
    ASSERT_TRUE(run("ActionCloseView"));
    EXPECT_TRUE(win->CurrentIdentityFrame.isNull());
    // Only the structure file is chosen. The references and the search definition checked below
    // come from its companion files.
    answer({path("lib.tqdd")});
    ASSERT_TRUE(run("ActionDatabaseOpen"));
    ASSERT_TRUE(win->CurrentIdentityFrame);
    // Numbers are not used twice: the closed view's number is skipped and the new one is 3.
    EXPECT_EQ(identity().objectName(), "FrameIdentity3");
    EXPECT_EQ(identity().aeDataBaseName->text(), "minerals");
    EXPECT_EQ(refs().rowCount(), 4);
    EXPECT_EQ(identity().asgSearchDefGrid->cell(1, 1), "sim");
    EXPECT_EQ(options().Speicherordner, tmp.path().toStdString());

    // Two sample spectra of one sample; the sample folder becomes the first file's.
    const std::string sample = bands("samples/s.tqd", {{"probe_1 a", 452}, {"probe_1 b", 519}}, 8.5);
    answer({sample});
    ASSERT_TRUE(run("ActionSampleSpectraOpen"));
    // Opening the first sample file sets the sample folder, which later receives the results.
    EXPECT_EQ(identity().SpecDB->SamplePathRoot(), path("samples"));
    ASSERT_EQ(sampleRow("probe_1 a"), 2);
    // The new sample rows already name sim, the one search defined, so the search can run without
    // a choice in the grid.
    EXPECT_EQ(samples().cell(7, 2), "sim");

    ASSERT_TRUE(run("ActionDatabaseExecuteSearch"));
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    EXPECT_TRUE(panel(3).startsWith("  library search: ")) << panel(3).toStdString();
    EXPECT_TRUE(panel(3).endsWith(" sec\r\n"));
    const int ra = sampleRow("probe_1 a"), rb = sampleRow("probe_1 b");
    // The row directly below a sample is its best hit: 452 is nearest to anatase at 450 and 519 to
    // calcite at 520.
    EXPECT_EQ(samples().cell(5, ra + 1), "anatase");
    EXPECT_EQ(samples().cell(5, rb + 1), "calcite");
    // One sample row and three hit rows, so the next sample starts four rows further down.
    EXPECT_EQ(rb, ra + 4) << "three hits below each sample spectrum";
    // Its curves: the sample and its three hits.
    identity().asgSampleSpectraGrid->model()->setData(samples().viewIndex(2, rb), Qt::Checked, Qt::CheckStateRole);
    TFrameSpectra& plot = *identity().FrameSampleSpectra;
    // Checking the box in column 2 plots the sample first and then its three hits.
    ASSERT_EQ(plot.Spektren.size(), 4u);
    EXPECT_EQ(plot.Spektren[0]->Text1.str(), "Sample: probe_1 b");
    EXPECT_NE(plot.Spektren[1]->Text1.str().find("% Hit: calcite"), std::string::npos);
    EXPECT_EQ(panel(0).trimmed(), "4 Spectra");

    // Results saved into the sample folder and loaded again.
    ASSERT_TRUE(run("ActionDatabaseSaveResults"));
    // The blank before _results is part of the expected name; without it the file would not be
    // found.
    const std::string results = path("samples/SampleID_probe_1 _results.tqsr");
    ASSERT_TRUE(fileExists(results));
    ASSERT_TRUE(run("ActionSampleSpectraClose"));
    EXPECT_EQ(identity().SpecDB->SamplesCount(), 0);
    // Unloading the samples must also empty the plot, which was showing one of them.
    EXPECT_TRUE(plot.Spektren.empty());
    answer({results});
    ASSERT_TRUE(run("ActionDatabaseLoadResults"));
    EXPECT_EQ(identity().adeSampleFilesDirectory->text().toStdString(), path("samples"));
    // After loading, the hits are back below their spectrum without a new search.
    EXPECT_EQ(samples().cell(5, sampleRow("probe_1 b") + 1), "calcite");
    // A loaded result still names the database it was searched in.
    EXPECT_EQ(identity().SpecDB->Sample(0)->DbName, "minerals");
}

// A database whose references file is larger than what is read of it at once, opened with
// "Load Database...": every reference listed, every value as saved, bit for bit.
TEST_F(IdentifyCommands, ALargeDatabaseOpensWithEveryValueAsSaved)
{
    create();
    const std::size_t points = 2048;
    // One spectrum takes 2048 * 8 = 16384 bytes of values. The division gives the number that fits
    // in one read, and the 40 added spectra push the file past it.
    const int count = static_cast<int>(TSpectralDataBase::RefsWindowBytes / (points * sizeof(double))) + 40;
    {
        TSpectralDataBase db;
        db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
        for (int k = 0; k < count; ++k) {
            SpekPtr s = NewSpek();
            s->Text1 = "reference " + std::to_string(k);
            s->Methode = method::Ftir;
            s->StartX = 4000;
            // A negative step, so the axis runs downwards from 4000.
            s->dX = -1.7;
            s->OrdinatenWerte.resize(points);
            // The peak moves by one point from spectrum to spectrum, which shows a mix-up of
            // neighbours. Division by 3 leaves values without a short binary form, so a loss of
            // precision would show.
            for (std::size_t i = 0; i < points; ++i)
                s->OrdinatenWerte[i] = std::exp(-std::pow((static_cast<double>(i) - k % 2000) / 30.0, 2)) / 3;
            s->AnzahlWerte = static_cast<int>(points);
            db.AddRefEntry(std::move(s));
        }
        // The companion names are derived from the structure file as the program does it, so that
        // opening big.tqdd finds the other two files.
        const CompanionNames names = companionNames(path("big.tqdd"), false);
        db.SaveStructuretoFile(path("big.tqdd"));
        db.SaveRefstoFile(names.references);
        db.SaveSearchesToFile(names.searches);
    }
    answer({path("big.tqdd")});
    ASSERT_TRUE(run("ActionDatabaseOpen"));
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    ASSERT_EQ(identity().SpecDB->EntryCount(), count);
    ASSERT_EQ(refs().rowCount(), count + 1);
    EXPECT_EQ(refs().cell(3, count), QString("reference %1").arg(count - 1));
    // The loaded references are encoded again and compared with the file byte by byte, which
    // covers all values without a loop over them.
    EXPECT_TRUE(identity().SpecDB->encodeRefs() == readWholeFile(path("big.tqdr")));
}

// The search page as the user first sees it: the plot has its share of the height (a dragged
// share is kept for the next view), the grids show whole IDs and names (a text too long for
// any column shows whole in its tool tip), and a run tells its problems in one message.
TEST_F(IdentifyCommands, TheSearchPageShowsItsPlotWholeIdsAndOneMessageForTheRun)
{
    createShown();
    win->resize(1280, 820);
    // Ninety letters are wider than a column may become, so this name forces the tool tip case in
    // both grids.
    const std::string longName(90, 'n');
    searchDatabaseOf({"METHANE", "METHANOL", longName});
    // Lets the pending layout and paint events run before column widths and pane sizes are
    // measured.
    QApplication::processEvents();

    // Whole texts: every cell's text fits its column, except the long name, whose column
    // stops at a sensible width and whose tool tip holds it.
    for (platform::StringGrid* g : {&refs(), &samples()}) {
        // Text widths depend on the font, so they are measured with the grid's own and not with
        // fixed numbers.
        const QFontMetrics fm(g->font());
        int tipped = 0;
        for (int r = g->fixedRows(); r < g->rowCount(); ++r)
            for (int c = 2; c <= 5; ++c) {
                const QString text = g->cell(c, r);
                // Twenty letters are enough to recognise the long name. Such cells must offer
                // their text as a tool tip, empty cells are skipped, and the others must fit their
                // column.
                if (text.isEmpty() || text.startsWith(QString::fromStdString(std::string(20, 'n')))) {
                    if (!text.isEmpty()) {
                        EXPECT_EQ(g->model()->data(g->viewIndex(c, r), Qt::ToolTipRole).toString(), text);
                        ++tipped;
                    }
                    continue;
                }
                EXPECT_GT(g->columnWidth(c), fm.horizontalAdvance(text))
                    << g->objectName().toStdString() << " " << text.toStdString();
                // A text that fits must not have a tool tip.
                EXPECT_FALSE(g->model()->data(g->viewIndex(c, r), Qt::ToolTipRole).isValid()) << text.toStdString();
            }
        // Guards against a test that passes because the long name never appeared in the grid.
        EXPECT_GT(tipped, 0) << g->objectName().toStdString();
        EXPECT_LE(g->columnWidth(5), 400);
        EXPECT_LE(g->columnWidth(3), 400);
    }

    if (const QString dir = qEnvironmentVariable("ARDENO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(win->grab().save(dir + "/identify-search-page.png"));
    }

    // Two spectra without a search name: one message names both.
    const int a = sampleRow("probe_1 a"), b = sampleRow("probe_2 a");
    // Of the three sample spectra only these two lose their search name. probe_1 b keeps its own
    // and must not appear in the message.
    samples().setCell(7, a, "");
    samples().setCell(7, b, "");
    prompts->shown.clear();
    run("ActionDatabaseExecuteSearch");
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "spectrum: probe_1 a\r\nNothing to search: no search name selected!\r\n\r\n"
                                 "spectrum: probe_2 a\r\nNothing to search: no search name selected!");

    // The plot's share of the page, not a strip; a dragged share holds for the next view.
    QSplitter& split = *identity().AdvSplitterSamplePanel;
    // The upper pane's share in percent. It gives 0 when there are not two panes or they have no
    // height yet, which then fails the comparison with 40.
    const auto plotShare = [](const QSplitter& sp) {
        const QList<int> sizes = sp.sizes();
        return sizes.size() == 2 && sizes[0] + sizes[1] > 0 ? 100.0 * sizes[0] / (sizes[0] + sizes[1]) : 0.0;
    };
    ASSERT_GT(split.height(), 200);
    EXPECT_GT(plotShare(split), 40);
    // Handle 1 is the one between the two panes; Qt keeps a hidden handle 0 before the first pane.
    QSplitterHandle* handle = split.handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 1));
    // Positions are relative to the handle, so the negative value drags it up by a quarter of the
    // splitter's height and makes the plot smaller.
    QTest::mouseMove(handle, QPoint(5, 1 - split.height() / 4));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, 1 - split.height() / 4));
    const double dragged = plotShare(split);
    EXPECT_LT(dragged, 40);
    ASSERT_TRUE(run("ActionCreateIdentityPage"));
    identity().setActivePage(TFrameIdentity::SearchExecutionPage);
    QApplication::processEvents();
    // Compared with a tolerance of 3 percentage points, since pane sizes are whole pixels and need
    // not divide exactly as before.
    EXPECT_NEAR(plotShare(*identity().AdvSplitterSamplePanel), dragged, 3);
}

// Without an identification view, commands that need one show their message and stop. Only the
// import goes on, because it can create the view itself.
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
        {"ActionDatabaseExportAllResultsExcel", "Please load database and sample files first!"},
        {"ActionDatabaseExportSampleResultExcel", "Please load database and sample files first!"},
    };
    // The messages are cleared for each command so that the comparison sees just its own.
    for (const auto& c : cases) {
        prompts->shown.clear();
        EXPECT_TRUE(run(c.id));
        EXPECT_EQ(prompts->shown, std::vector<std::string>{c.text}) << c.id;
    }
    // None of these commands may ask for a file before noticing that there is no view.
    EXPECT_TRUE(prompts->fileDialogs.empty());
    // Importing finds or creates the view.
    answer({});
    run("ActionDatabaseImportSpectra");
    // The import was given no files, yet the view it created stays.
    EXPECT_TRUE(win->CurrentIdentityFrame);
    EXPECT_FALSE(ActionDataModule1()->action("ActionDatabaseImportFolder")->isEnabled());
    EXPECT_FALSE(ActionDataModule1()->action("ActionSearchDefinitionSave")->isVisible());
}

TEST_F(IdentifyCommands, ImportTakesEverySpectrumAndNamesAFileThatFails)
{
    create();
    const std::string many = bands("many.tqd", {{"one", 450}, {"two", 480}, {"three", 520}});
    const std::string broken = path("x_broken.tqd");
    // The length is given explicitly because the bytes contain zeros; taken as a plain C string
    // they would end at the first one.
    writeFileAtomically(broken, std::string_view("\x87\0\0\0\0\x30\x05\0\0\0", 10));
    // The broken file is chosen first but comes second by name, so the three spectra of the other
    // file are already in the database when it fails.
    answer({broken, many});
    run("ActionDatabaseImportSpectra");
    TSpectralDataBase& db = *identity().SpecDB;
    ASSERT_EQ(db.EntryCount(), 3) << "the file before the broken one was read";
    EXPECT_EQ(db.Entry(0)->Spektrum->Text1.str(), "one");
    EXPECT_EQ(db.Entry(2)->Spektrum->Text1.str(), "three");
    ASSERT_EQ(prompts->shown.size(), 1u);
    // A search from position 0 only, which makes this a test for the beginning of the message: the
    // failing file's path, then the reason.
    EXPECT_EQ(prompts->shown[0].rfind(broken + ":\n", 0), 0u) << prompts->shown[0];
    // The status panel must be blank again after the failure.
    EXPECT_EQ(panel(1), " ");
    EXPECT_EQ(options().Spektrenordner, tmp.path().toStdString());
}

// Opens samples from two folders one after the other. The first folder stays the sample folder
// although the second file is added too.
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

// The user types lib.db but the database is written as lib.tqdd, so the question about replacing
// must be asked for the name really used.
TEST_F(IdentifyCommands, SavingAsksBeforeReplacingTheForcedName)
{
    create();
    run("ActionCreateIdentityPage");
    writeFileAtomically(path("lib.tqdd"), std::string_view("old"));
    answer({path("lib.db")});
    prompts->yesNoAnswers = {false};
    run("ActionDatabaseSave");
    EXPECT_EQ(readWholeFile(path("lib.tqdd")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // A refusal stops the whole save: the old file keeps its content and no companion file appears
    // beside it.
    EXPECT_FALSE(fileExists(path("lib.tqdr")));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "lib.tqdd already exists.\r\nDo you want to replace it?");
    answer({path("lib.db")});
    prompts->yesNoAnswers = {true};
    run("ActionDatabaseSave");
    EXPECT_TRUE(fileExists(path("lib.tqdr")));
    // Even after the confirmed save nothing is written under the typed name.
    EXPECT_FALSE(fileExists(path("lib.db")));
    // "Save Search Definitions" only remembers the folder.
    answer({path("defs/d.tqds")});
    run("ActionSearchDefinitionSave");
    EXPECT_FALSE(fileExists(path("defs/d.tqds")));
}

// The grid's texts from the sample ID column on, for the header rows and rows first..last,
// each row without its trailing blanks and the list without trailing blank rows.
std::vector<std::vector<std::string>> gridTexts(const platform::StringGrid& g, int first, int last)
{
    std::vector<std::vector<std::string>> rows;
    // Takes one row from column 3 on and cuts off its blank cells at the end. Blanks between texts
    // stay, so the columns keep their places.
    const auto take = [&](int r) {
        std::vector<std::string> row;
        for (int c = 3; c < g.colCount(); ++c)
            row.push_back(g.cell(c, r).toStdString());
        while (!row.empty() && row.back().empty())
            row.pop_back();
        rows.push_back(std::move(row));
    };
    // The two header rows are taken for any range, so text row 2 is always the first row asked
    // for.
    take(0);
    take(1);
    for (int r = first; r <= last; ++r)
        take(r);
    // A blank row that closes a sample's block is dropped, while blank rows within the block
    // remain.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

// A workbook holds the texts, with every rating of the grid (column 5 from the sample ID on,
// below the two header rows) as a number cell of the same value.
void expectSheet(const std::string& file, const std::vector<std::vector<std::string>>& texts)
{
    std::vector<std::pair<std::size_t, std::size_t>> numbers;
    // Reads all cells back as texts and also collects the row and column of each number cell.
    std::vector<std::vector<std::string>> back = test::readSpreadsheet(file, &numbers);
    std::size_t ratings = 0, numericRatings = 0;
    // Counts the ratings the grid shows, starting below the two header rows. Rows shorter than six
    // texts have none.
    for (std::size_t r = 2; r < texts.size(); ++r)
        ratings += texts[r].size() > 5 && !texts[r][5].empty();
    for (const auto& [r, c] : numbers) {
        // The positions are checked before they are used as indices. A failed check leaves only
        // this function, not the calling test.
        ASSERT_LT(r, texts.size());
        ASSERT_LT(c, texts[r].size());
        const std::optional<double> want = platform::spreadsheetNumber(texts[r][c]);
        ASSERT_TRUE(want.has_value()) << texts[r][c] << " is no number";
        EXPECT_DOUBLE_EQ(QString::fromStdString(back[r][c]).toDouble(), *want);
        // The number was compared by value, so its text is replaced by the grid's. The final
        // comparison then does not fail on another way of writing the same number.
        back[r][c] = texts[r][c];
        numericRatings += c == 5;
    }
    // Without this, a sheet with no ratings at all would pass the comparison of the two counts.
    EXPECT_GT(ratings, 0u);
    EXPECT_EQ(numericRatings, ratings) << "every rating is a number cell";
    EXPECT_EQ(back, texts);
}

// The files of a folder whose names begin with prefix and end with suffix.
std::vector<std::string> filesLike(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    // Report and workbook names go on after the known beginning, so files are found by both ends
    // of the name. Subfolders are not searched.
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(suffix))
            found.push_back(e.path().string());
    }
    return found;
}

// Exports the same search twice: the whole grid as one workbook, then one workbook per sample,
// each compared with the grid rows it should hold.
TEST_F(IdentifyCommands, SearchResultsGoToSpreadsheets)
{
    searchedDatabase();
    ASSERT_EQ(identity().SpecDB->SamplesCount(), 2);
    const int second = sampleRow("probe_2 a");
    ASSERT_GT(second, sampleRow("probe_1 b"));
    // Walks down from the second sample's row while column 4 holds text, which ends on its last
    // hit.
    int last = second;
    while (!samples().cell(4, last + 1).isEmpty())
        ++last;
    ASSERT_GT(last, second) << "the last sample has hit rows";
    prompts->shown.clear();

    ASSERT_TRUE(run("ActionDatabaseExportAllResultsExcel"));
    // The per-sample files go on with SampleID at this point of the name, so this beginning finds
    // the whole grid's file alone.
    const auto whole = filesLike(path("samples"), "TQ_SearchResults_2", ".xlsx");
    ASSERT_EQ(whole.size(), 1u) << "the whole grid carries no sample ID in its name";
    expectSheet(whole[0], gridTexts(samples(), 2, samples().rowCount() - 1));

    ASSERT_TRUE(run("ActionDatabaseExportSampleResultExcel"));
    const struct {
        const char* prefix;
        // The first sample has two spectra, so its block runs from probe_1 a to the row before
        // probe_2 a and includes both with their hits.
        int first, last;
    } cases[] = {
        {"TQ_SearchResults_SampleID_probe_1", sampleRow("probe_1 a"), second - 1},
        {"TQ_SearchResults_SampleID_probe_2", second, last},
    };
    for (const auto& c : cases) {
        const auto files = filesLike(path("samples"), c.prefix, ".xlsx");
        ASSERT_EQ(files.size(), 1u) << c.prefix;
        // Adds the case's name to failures reported from inside expectSheet, which does not know
        // it.
        SCOPED_TRACE(c.prefix);
        expectSheet(files[0], gridTexts(samples(), c.first, c.last));
    }
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
}

// The standard output of a poppler tool run on a file ("" when it fails).
QString poppler(const char* tool, QStringList args)
{
    // A missing tool gives the same empty text as a failed run, so the callers' checks on the text
    // fail instead of the test stopping here.
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, args);
    // Waits up to 60 seconds. A run that times out or ends with an error code counts as failed.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page n of a PDF at 72 dots per inch (one pixel per point).
QImage pdfPage(const std::string& pdf, int n, const std::string& stem)
{
    // pdftoppm pads the page number with zeros depending on how many pages the document has, so
    // page 1 may be saved as -1 or as -01. Both names are tried.
    poppler("pdftoppm", {"-r", "72", "-png", "-f", QString::number(n), "-l", QString::number(n), QString::fromStdString(pdf),
                         QString::fromStdString(stem)});
    for (const QString& name : {QString("%1-%2.png"), QString("%1-0%2.png")}) {
        // A file that does not exist gives a null image, and the loop goes on to the next name.
        QImage img(name.arg(QString::fromStdString(stem)).arg(n));
        if (!img.isNull())
            return img;
    }
    return {};
}

// Pixels of a rectangle that are not white.
int ink(const QImage& img, QRect r, bool redOnly = false)
{
    int n = 0;
    // Cutting the rectangle to the image keeps all pixel reads inside it. For a null image nothing
    // is left and the count is 0.
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Grey values of 230 and above count as paper, which leaves out faint edges. With
            // redOnly just strong red counts, as in the test's logo.
            n += redOnly ? (c.red() > 200 && c.green() < 80 && c.blue() < 80) : qGray(c.rgb()) < 230;
        }
    return n;
}

// Creates one PDF per sample and checks it from outside with the poppler tools: page count and
// size, the printed text, and the logo, rating bars and plot as pixels.
TEST_F(IdentifyCommands, SearchResultsGoToPdfReports)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    // Without samples there is nothing to report.
    create();
    run("ActionCreateIdentityPage");
    answer({bands("refs/r.tqd", {{"anatase", 450}})});
    run("ActionDatabaseImportSpectra");
    prompts->shown.clear();
    run("ActionDatabaseCreateSearchReports");
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "Nothing to create: no samples loaded!");
    // The first window goes away before searchedDatabase creates the next one.
    win.reset();

    searchedDatabase();
    TIdentify& id = options().IdentifySettings;
    id.OpenPDF = false;
    id.pageformat = 1; // Letter
    id.name = "Acme Laboratories";
    id.address = "1 Main Street\r\nSpringfield";
    // A plain red logo can be told from the rest of the page by its colour alone.
    QImage logo(80, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QString::fromStdString(path("logo.png"))));
    id.logofilename = path("logo.png");
    // The first sample's second spectrum has no hits.
    identity().SpecDB->SamplesList()[0]->SpecResultsList[1]->HitList.clear();
    // A wide plot on screen: one plot fits below the grid image.
    identity().FrameSampleSpectra->SpectraChart->resize(900, 300);
    // Making the reports must leave the user's own choice in the sample plot alone, so it is kept
    // for comparison.
    const auto shownBefore = identity().ListSampleSpectraPlot;
    prompts->shown.clear();
    ASSERT_TRUE(run("ActionDatabaseCreateSearchReports"));
    // One message says where the reports went.
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].rfind("2 search reports written to " + path("samples") + ":\r\nTQ_SearchResults_", 0), 0u)
        << prompts->shown[0];
    EXPECT_EQ(identity().ListSampleSpectraPlot, shownBefore) << "the sample plot shows what it showed";

    const struct {
        const char* prefix;
        // probe_1 has two spectra and needs a second page for the plots, while probe_2 has one
        // spectrum and fits on a single page.
        int pages;
        const char* bestHit;
        QRect plot; // where the last page shows a plot
    } cases[] = {
        {"TQ_SearchResults_SampleID_probe_1", 2, "s.tqd : no hit", {25, 100, 560, 300}}, // the plots on page 2
        {"TQ_SearchResults_SampleID_probe_2", 1, "s.tqd : Reference ID ", {25, 440, 560, 140}},
    };
    for (const auto& c : cases) {
        const auto files = filesLike(path("samples"), c.prefix, ".pdf");
        ASSERT_EQ(files.size(), 1u) << c.prefix;
        const QString info = poppler("pdfinfo", {QString::fromStdString(files[0])});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+" + QString::number(c.pages) + "\\n"))) << c.prefix;
        // Letter is 8.5 by 11 inches, at 72 points per inch 612 by 792.
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << c.prefix;
        const QString text = poppler("pdftotext", {"-layout", QString::fromStdString(files[0]), "-"});
        EXPECT_TRUE(text.contains(QRegularExpression("--\\s+Spectral Database Search Report\\s+--"))) << c.prefix;
        // The sample ID is cut from the prefix: split at the underscores, parts 3 and 4 of
        // TQ_SearchResults_SampleID_probe_1 are probe and 1, which gives probe_1.
        for (const QString& expected :
             {QString("spectral database search report. Created: "), QString("issued by:"),
              QString("Acme Laboratories"), QString("1 Main Street"),
              QString("Sample ID: ") + QString(c.prefix).section('_', 3, 4), QString("Best hit:"), QString(c.bestHit)})
            EXPECT_TRUE(text.contains(expected)) << c.prefix << ": " << expected.toStdString();
        // The logo fills the right half beside the company block; the plot is drawn below.
        const QImage first = pdfPage(files[0], 1, path(std::string("page_") + c.prefix));
        ASSERT_FALSE(first.isNull()) << c.prefix;
        // The page is 612 pixels wide at this resolution, so x = 306 is its middle and the logo is
        // looked for to the right of it.
        EXPECT_GT(ink(first, QRect(306, 55, 280, 40), true), 200) << c.prefix << ": logo";
        EXPECT_EQ(ink(first, QRect(25, 55, 250, 40), true), 0) << c.prefix << ": no logo on the left";
        // The grid image shows the hits' ratings as the grid does: sky-blue bars.
        int bars = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x) {
                // Each colour channel may differ by less than 12 from the bar's colour, since
                // drawing and scaling the grid image can shift it slightly.
                const QColor px = first.pixelColor(x, y);
                bars += std::abs(px.red() - 166) < 12 && std::abs(px.green() - 202) < 12 && std::abs(px.blue() - 240) < 12;
            }
        EXPECT_GT(bars, 200) << c.prefix << ": rating bars";
        // The plot is looked for on the last page, which for probe_2 is the first page again.
        const QImage plots = pdfPage(files[0], c.pages, path(std::string("plots_") + c.prefix));
        EXPECT_GT(ink(plots, c.plot), 2000) << c.prefix << ": plot";
    }

    // A second report in the same second takes the next free name.
    run("ActionDatabaseCreateSearchReports");
    // Both reports exist, so the second run did not write over the first.
    EXPECT_EQ(filesLike(path("samples"), "TQ_SearchResults_SampleID_probe_2", ".pdf").size(), 2u);
}

TEST(SearchReports, LongSpectrumNamesAreShortened)
{
    const std::string fifty(50, 'a');
    // The folder is dropped in both cases. A name of 46 letters is printed whole; one of 50 keeps
    // its first and last 20 with three dots between, 43 characters in all.
    const struct {
        std::string name, printed;
    } cases[] = {
        {"/data/" + std::string(46, 'b'), std::string(46, 'b')},
        {"/data/" + std::string(20, 'c') + std::string(10, 'd') + std::string(20, 'e'),
         std::string(20, 'c') + "..." + std::string(20, 'e')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportSpectrumName(c.name), c.printed);
}

TEST(IdentifyProgress, ProgressTextIsWrittenForEveryFewFiles)
{
    // Collects the file numbers, counted from 1, at which a progress text appears in a run over n
    // files.
    const auto shown = [](int n) {
        std::vector<int> files;
        for (int i = 0; i < n; ++i)
            if (progressShown(i, n))
                files.push_back(i + 1);
        return files;
    };
    // For 30 files the text comes at each fifth file, for 3 at each one, and for 120 at each
    // twenty-fifth. The first file is shown in all three runs.
    EXPECT_EQ(shown(30), (std::vector<int>{1, 6, 11, 16, 21, 26}));
    EXPECT_EQ(shown(3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(shown(120), (std::vector<int>{1, 26, 51, 76, 101}));
}

// Every file of the infrared library, searched as a sample, finds itself first.
TEST_F(IdentifyCommands, EveryLibrarySpectrumFindsItselfFirst)
{
    // The folder name stays empty when there are no samples, so the check below skips the test
    // instead of looking in a wrong place.
    const std::string folder = samplesDir().empty() ? std::string() : samplesDir() + "/jcamp_dx_ir_library";
    if (folder.empty() || !std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no infrared library among the samples";
    const SpectrumFileType* jcamp = spectrumFileType(SpectrumFileTypeCode("x.jdx"));
    if (!jcamp || !jcamp->reader)
        GTEST_SKIP() << "the JCAMP-DX reader is not part of the program yet";
    // The same list serves as references and as samples, so the right best hit for each spectrum
    // is known beforehand.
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
    // Saved through the view directly, without the command and its file dialog.
    view.SaveDatabase(path("ir.tqdd"));
    answer(files);
    run("ActionSampleSpectraOpen");
    run("ActionDatabaseExecuteSearch");
    int searched = 0;
    for (const auto& s : view.SpecDB->SamplesList())
        for (const auto& r : s->SpecResultsList) {
            ASSERT_FALSE(r->HitList.empty()) << r->Spektrum->Text1.str();
            const THitEntry& best = r->HitList.front();
            // Compares legends, since the hit holds the reference's ID and not the spectrum
            // itself.
            EXPECT_EQ(view.SpecDB->ReferenceSpectrum(best.db_ID)->Text1.str(), r->Spektrum->Text1.str());
            // A spectrum compared with itself scores 100, apart from rounding.
            EXPECT_NEAR(best.score, 100.0, 1e-9) << r->Spektrum->Text1.str();
            ++searched;
        }
    // As many searched spectra as references, so none was left out on the way.
    EXPECT_EQ(searched, view.SpecDB->EntryCount());
}

} // namespace
