/*
 * Drives a TFrameIdentity through its grids, check boxes, keys and database files, and checks what
 * then stands in the grids, the plots and the saved files. The base fixture sets up a frame with a
 * counting host, recorded prompts and a temporary folder, where writeDatabase stores a small
 * database through TSpectralDataBase without using the frame. The derived fixture opens such a
 * database, and its tests add sample spectra, list them with AddSamplesToGrid and then search.
 * Hits are inserted as rows below their sample, so row numbers must be looked up again after a
 * search.
 */
#include "database/DatabaseFiles.h"
#include "database/IdentityFrame.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/StatusFeedback.h"
#include "platform/FolderEdit.h"
#include "platform/grid/StringGrid.h"
#include "view/SpectraFrame.h"

#include "support/Records.h"
#include "support/SimilarityDefinition.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QComboBox>
#include <QGroupBox>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

using test::band;

// View host, status feedback and options are global, so SetUp installs them for each test and
// TearDown undoes that. A test that changes further global state has to restore it itself.
class IdentityFrameTest : public ::testing::Test {
protected:
    struct Host : IdentityViewHost {
        int pageChanges = 0, plotChanges = 0;
        void identityPageChanged(TFrameIdentity&) override { ++pageChanges; }
        void identityPlotChanged(TFrameIdentity&) override { ++plotChanges; }
    };

    void SetUp() override
    {
        // The host is installed before the frame exists, so that notifications raised during
        // construction or configuration already reach it.
        setIdentityViewHost(&host);
        // The lambda captures this fixture, so it must not stay installed beyond the test;
        // TearDown replaces the whole feedback object.
        statusFeedback().statusPanel = [this](int panel, const std::string& text) { panels[panel] = text; };
        statusFeedback().busyCursor = [](bool) {};
        // Saved because the plot test switches NormalizeResultSpectraPlot on, which would
        // otherwise carry over into later tests.
        savedIdentify = options().IdentifySettings;
        frame = std::make_unique<TFrameIdentity>();
        frame->InitialConfigure(3);
    }
    void TearDown() override
    {
        // The frame goes first, while the host and the status lambdas it may still call are in
        // place.
        frame.reset();
        options().IdentifySettings = savedIdentify;
        setIdentityViewHost(nullptr);
        statusFeedback() = {};
    }

    TSpectralDataBase& db() { return *frame->SpecDB; }
    platform::StringGrid& refs() { return *frame->asgRefspectraGrid; }
    platform::StringGrid& searches() { return *frame->asgSearchDefGrid; }
    platform::StringGrid& samples() { return *frame->asgSampleSpectraGrid; }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Clicks a check box as the user does (the grid reports the click).
    static void click(platform::StringGrid& g, int col, int row)
    {
        // Writing the check state through the model makes the grid report a click, and the frame
        // reacts to it. Tests that want to change a box without that reaction use setCheckBoxState
        // instead.
        g.model()->setData(g.viewIndex(col, row), g.checkBoxState(col, row) ? Qt::Unchecked : Qt::Checked,
                           Qt::CheckStateRole);
    }

    // A database saved by the API: descriptors "method" and "class" (oxide, carbonate), five
    // references at 440, 470, 500, 530 and 560 nm, and the given definitions.
    std::string writeDatabase(const std::string& name, std::vector<TSearchDefinition> defs = {})
    {
        TSpectralDataBase d;
        d.setDataBaseName(name);
        d.setDataPathRoot("/refs");
        d.setSamplePathRoot("/samples");
        d.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
        d.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"class", {"oxide", "carbonate"}}));
        const double centres[] = {440, 470, 500, 530, 560};
        // The class index is k % 2: ref0, ref2 and ref4 are oxides (0), ref1 and ref3 are
        // carbonates (1). The filter and descriptor tests count on this alternation.
        for (int k = 0; k < 5; ++k)
            d.AddRefEntry(band("ref" + std::to_string(k), centres[k]))->DescriptorValues = {method::Raman, k % 2};
        for (TSearchDefinition& def : defs) {
            // Gives each definition one value per descriptor. Values already set are kept, and
            // added ones become -1, which the grid shows as "all values".
            def.SearchDescriptorValues.resize(2, -1);
            d.AddSearch(std::make_unique<TSearchDefinition>(def));
        }
        const std::string structure = path("db.tqdd");
        // The references and searches files get names derived from the structure path, so
        // returning that one path is enough for OpenDatabase to find all three.
        const CompanionNames n = companionNames(structure, false);
        d.SaveStructuretoFile(structure);
        d.SaveRefstoFile(n.references);
        d.SaveSearchesToFile(n.searches);
        return structure;
    }

    // A "peak" definition: the highest peak's position within a window.
    static TSearchDefinition peak(int xareaType, double x1, double x2)
    {
        // Fields not set here, such as the impact, keep the values of the similarity definition.
        TSearchDefinition d = test::similarity(xareaType, x1, x2);
        d.Name = "peak";
        d.SearchType = searchtype::PeakPosition;
        return d;
    }

    // Declared before frame, as members are destroyed in reverse order and the host has to outlive
    // the frame that reports to it.
    Host host;
    // Holds the last text sent to each status panel, by panel number.
    std::map<int, std::string> panels;
    test::ScopedPrompts prompts;
    QTemporaryDir dir;
    TIdentify savedIdentify;
    std::unique_ptr<TFrameIdentity> frame;
};

TEST_F(IdentityFrameTest, ANewViewHoldsTheMethodDescriptorAndItsPages)
{
    ASSERT_EQ(db().DescriptorCount(), 1);
    EXPECT_EQ(db().Descriptor(0)->name, "method");
    EXPECT_EQ(db().Descriptor(0)->values.size(), 11u);
    EXPECT_EQ(db().Descriptor(0)->values[10], "THz");
    EXPECT_EQ(frame->AdvOfficePager1->count(), 4);
    // The doubled ampersand is Qt's way of writing a literal one in a tab text; a single one would
    // mark a shortcut key.
    EXPECT_EQ(frame->AdvOfficePager1->tabText(3), "Search\nExecution\n&& Results");
    EXPECT_EQ(frame->activePage(), TFrameIdentity::StructurePage);
    // The number given to InitialConfigure is appended to the object names, which keeps several
    // frames apart.
    EXPECT_EQ(frame->FrameRefSpectra->objectName(), "FrameRefSpectra3");
    EXPECT_EQ(frame->FrameSampleSpectra->objectName(), "FrameSampleSpectra3");
    // Grid columns: the method has its own column in the sample grid.
    EXPECT_EQ(refs().colCount(), 5);
    EXPECT_EQ(refs().cell(4, 0), "method");
    EXPECT_EQ(searches().colCount(), 15);
    // The method sits in column 6 here, so further descriptors start at column 9; with "class"
    // loaded the grid has ten columns.
    EXPECT_EQ(samples().colCount(), 9);
    EXPECT_EQ(frame->sgDescriptorGrid->cell(0, 3), "value 3:");
    // The page change tells the main window; the plot follows the page.
    frame->setActivePage(TFrameIdentity::SearchExecutionPage);
    // Exactly one also means that configuring the frame reported no page change.
    EXPECT_EQ(host.pageChanges, 1);
    EXPECT_EQ(frame->currentPlot(), frame->FrameSampleSpectra);
    EXPECT_TRUE(frame->plotPageActive());
    frame->setActivePage(TFrameIdentity::SearchDefinitionPage);
    EXPECT_FALSE(frame->plotPageActive());
    // The definition page has no plot of its own, so currentPlot keeps the one from the execution
    // page.
    EXPECT_EQ(frame->currentPlot(), frame->FrameSampleSpectra) << "the plot shown last";
}

TEST_F(IdentityFrameTest, OpeningShowsTheDatabaseInItsGrids)
{
    TSearchDefinition pos = peak(xareatype::Position, 500, 20);
    pos.xarea_xtype = 1;
    pos.Impact = 40;
    // One entry per descriptor: -1 leaves the method open and 1 picks "carbonate". They appear as
    // the last two cells of the row compared below.
    pos.SearchDescriptorValues = {-1, 1};
    frame->OpenDatabase(writeDatabase("", {test::similarity(), pos}));
    // The database was saved with an empty name, for which the frame shows this text.
    EXPECT_EQ(frame->aeDataBaseName->text(), "undefined");
    EXPECT_EQ(frame->adeDataBaseContent->text(), "/refs");
    // This field shows the folder of the structure file, not the file itself.
    EXPECT_EQ(frame->adeDataBaseDefinition->text(), dir.path());
    EXPECT_EQ(frame->sgDescriptorGrid->cell(2, 0), "class");
    EXPECT_EQ(frame->sgDescriptorGrid->cell(2, 2), "carbonate");
    // One header row and five references. Row r holds db ID r - 1 until rows are deleted, so row 5
    // shows "4" and row 2 shows ref1, a carbonate.
    ASSERT_EQ(refs().rowCount(), 6);
    EXPECT_EQ(refs().cell(0, 5), "4");
    EXPECT_EQ(refs().cell(3, 2), "ref1");
    EXPECT_EQ(refs().cell(4, 2), "Raman");
    EXPECT_EQ(refs().cell(5, 2), "carbonate");
    EXPECT_TRUE(refs().hasCheckBox(1, 3));
    // Collects columns 1 to 15 of the second definition, so entry i of the list is column i + 1:
    // the x area fills columns 4 to 10, the impact is column 13 and the descriptors start at 14.
    const QStringList row2 = [&] {
        QStringList r;
        for (int c = 1; c < searches().colCount(); ++c)
            r << searches().cell(c, 2);
        return r;
    }();
    EXPECT_EQ(row2, (QStringList{"peak", "single peak position (highest)", "at the position", "500", "±", "20", "--",
                                 "--", "--", "--", "nm", "original", "40", "all values", "carbonate"}));
    EXPECT_TRUE(searches().hasProgress(13, 2));
    EXPECT_EQ(searches().cell(3, 1), "of the whole spectrum");
    EXPECT_EQ(frame->adeSampleFilesDirectory->text(), "/samples");
    EXPECT_EQ(frame->activePage(), TFrameIdentity::SearchDefinitionPage);
    EXPECT_EQ(samples().colCount(), 10);
    // The sample grid has two header rows, with descriptor names in the second; sample rows start
    // at row 2.
    EXPECT_EQ(samples().cell(9, 1), "class");
    EXPECT_EQ(samples().cell(9, 0), "descriptor rating");
}

TEST_F(IdentityFrameTest, SavingTakesTheGridsAsTheyStand)
{
    frame->OpenDatabase(writeDatabase("minerals", {test::similarity()}));
    // Rows 3 and 4 (db IDs 2 and 3) deleted; one descriptor cleared; a filter hides its row.
    refs().removeRows(3, 2);
    // After the deletion rows 1, 2 and 3 hold the db IDs 0, 1 and 4, so this clears the class of
    // db ID 1. Its cell no longer matches "oxide", and the filter set below hides the row.
    refs().setCell(5, 2, " ");
    refs().setCell(2, 1, "first");
    refs().setColumnFilter(5, "oxide");
    ASSERT_TRUE(refs().rowFilteredOut(2));
    // The placeholder description leaves the description as it was.
    frame->mDatabaseDescription->setPlainText(DescriptionPlaceholder);
    // A row "of the whole spectrum" and an empty impact.
    searches().setCell(1, 2, "whole");
    // Neither the limits nor the impact are filled in, so the save has to supply values for them.
    searches().setCell(3, 2, "of the whole spectrum");
    const std::string target = path("saved.tqdd");
    frame->SaveDatabase(target);

    // A fresh database reads the files back, so the checks see what was written and not what the
    // frame still holds in memory.
    TSpectralDataBase back;
    back.OpenStructureFromFile(target);
    const CompanionNames n = companionNames(target, true);
    back.OpenRefsFromFile(n.references);
    back.OpenSearchesFromFile(n.searches);
    EXPECT_EQ(back.DataBaseName(), "minerals");
    EXPECT_EQ(back.DatabaseDescription(), "");
    // Five references less the two deleted; the row hidden by the filter is saved too.
    ASSERT_EQ(back.EntryCount(), 3);
    EXPECT_EQ(back.Entry(0)->db_ID, 0);
    EXPECT_EQ(back.Entry(0)->RefID, "first");
    EXPECT_EQ(back.Entry(0)->DescriptorValues, (std::vector<std::int32_t>{method::Raman, 0}));
    EXPECT_EQ(back.Entry(1)->db_ID, 1);
    // A blank descriptor cell is stored as -1, while the method of the same row is kept.
    EXPECT_EQ(back.Entry(1)->DescriptorValues, (std::vector<std::int32_t>{method::Raman, -1}));
    // References keep their db IDs when others are deleted. Renumbering would turn this 4 into a
    // 2.
    EXPECT_EQ(back.Entry(2)->db_ID, 4);
    ASSERT_EQ(back.SearchesCount(), 2);
    const TSearchDefinition& whole = *back.Search(1);
    EXPECT_EQ(whole.Name, "whole");
    EXPECT_EQ(whole.xarea_Type, xareatype::WholeSpectrum);
    // A whole-spectrum search has no limits, and all four are stored as -1.
    EXPECT_EQ(std::vector<double>({whole.xarea_1, whole.xarea_2, whole.xarea_3, whole.xarea_4}),
              std::vector<double>(4, -1.0));
    // An empty impact cell counts as the full 100.
    EXPECT_EQ(whole.Impact, 100);
    EXPECT_EQ(whole.SearchType, searchtype::SpectralSimilarity);
}

TEST_F(IdentityFrameTest, ACellThatCannotBeReadStopsTheSaveBeforeAnyFile)
{
    frame->OpenDatabase(writeDatabase("x", {test::similarity()}));
    // Each case spoils one cell of an otherwise valid row: the impact in column 13, or the range
    // start in column 4, where "start" is the placeholder the area choice puts there.
    const struct {
        int col;
        const char* text;
    } cases[] = {{13, "abc"}, {4, "start"}};
    for (const auto& c : cases) {
        // The row is rewritten for each case, as the bad text of the case before would otherwise
        // cause the error again.
        searches().setCell(13, 2, "");
        searches().setCell(1, 2, "bad");
        searches().setCell(3, 2, "in the range from");
        searches().setCell(4, 2, "400");
        searches().setCell(6, 2, "500");
        searches().setCell(c.col, 2, c.text);
        const std::string target = path("never.tqdd");
        // The conversion error must come before the first file is created, so none of the three
        // names may exist afterwards.
        EXPECT_THROW(frame->SaveDatabase(target), ConvertError) << c.text;
        for (const std::string& f : {target, companionNames(target, false).references, companionNames(target, false).searches})
            EXPECT_FALSE(fileExists(f)) << f;
    }
    // A comma as the decimal separator reads too.
    searches().setCell(4, 2, "400,5");
    searches().setCell(13, 2, "");
    frame->SaveDatabase(path("ok.tqdd"));
    // Saving also takes the grid values over into the frame's own database; row 2 is its
    // definition 1.
    EXPECT_EQ(db().Search(1)->xarea_1, 400.5);
    EXPECT_EQ(db().Search(1)->xarea_2, 500.0);
}

TEST_F(IdentityFrameTest, TheThreeDatabaseFilesAreSavedTogetherOrNotAtAll)
{
    frame->OpenDatabase(writeDatabase("minerals", {test::similarity()}));
    const std::string target = path("kept.tqdd");
    frame->SaveDatabase(target);
    const CompanionNames n = companionNames(target, false);
    // The order matters for the checks below: before[0] is the structure file and before[2] the
    // searches file.
    const std::vector<std::string> files = {target, n.references, n.searches};
    std::vector<std::vector<std::uint8_t>> before;
    for (const std::string& f : files)
        before.push_back(readWholeFile(f));

    // A changed database whose references file cannot be replaced (a folder took its name).
    frame->aeDataBaseName->setText("changed");
    // With the new name and one reference fewer, a structure file written in spite of the failure
    // would differ from the old one.
    refs().removeRows(2, 1);
    std::filesystem::remove(n.references);
    // A file cannot replace a folder of the same name, which makes the save fail at the references
    // file.
    std::filesystem::create_directory(n.references);
    try {
        frame->SaveDatabase(target);
        ADD_FAILURE() << "the save did not fail";
    } catch (const Error& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with(DatabaseNotSavedText)) << text;
        EXPECT_NE(text.find(n.references), std::string::npos) << "names the file that failed: " << text;
    }
    EXPECT_EQ(readWholeFile(target), before[0]) << "the structure file stays the old one";
    EXPECT_EQ(readWholeFile(n.searches), before[2]);
    int kept = 0;
    // Counts the folder entries with "kept" in their names: the structure file, the searches file
    // and the folder in place of the references. A leftover temporary file with that name part
    // would make it four. The files of "db.tqdd" do not count.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
        kept += entry.path().filename().string().find("kept") != std::string::npos;
    EXPECT_EQ(kept, 3) << "no temporary file stays behind";

    // Opening again with a references file that cannot be read says so.
    for (const bool brokenLink : {false, true}) {
        SCOPED_TRACE(brokenLink ? "a broken link" : "a folder");
        if (brokenLink) {
            std::filesystem::remove(n.references);
            // The link points to a file that does not exist. An existence test follows the link
            // and reports nothing there, so the frame must not take this for a database without
            // references.
            std::filesystem::create_symlink(path("nowhere.tqdr"), n.references);
        }
        try {
            frame->OpenDatabase(target);
            ADD_FAILURE() << "the unreadable references file was passed over";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(n.references), std::string::npos) << e.what();
        }
    }
}

TEST_F(IdentityFrameTest, SearchRowsOfOneNameFormOneGroup)
{
    for (int r : {1, 2})
        searches().setCell(1, r, "Search1");
    searches().setCell(1, 3, "Other");
    // The box in the header of column 0 switches grouping: the first click groups the rows by
    // name, the second undoes it. The number in a group header is its count of rows.
    click(searches(), 0, 0);
    EXPECT_EQ(searches().groupHeaders(), (QStringList{"Search1 (2)", "Other (1)"}));
    // Grouped, only the group column is edited.
    EXPECT_FALSE(searches().viewIndex(2, 1).flags() & Qt::ItemIsEditable);
    click(searches(), 0, 0);
    EXPECT_EQ(searches().groupedColumn(), -1);
}

TEST_F(IdentityFrameTest, SearchGridChoicesFillTheirCells)
{
    // The values are the cells of columns 4 to 10 after the choice: placeholders where the user
    // types a number, "--" where the area type needs nothing.
    struct Case {
        const char* area;
        QStringList values;
    } const cases[] = {
        {"of the whole spectrum", {"--", "--", "--", "--", "--", "--", "--"}},
        {"in the range from", {"start", "to", "end", "--", "--", "--", "--"}},
        {"in the ranges from", {"start1", "to", "end1", "and", "start2", "to", "end2"}},
        {"at the position", {"pos", "±", "tol.", "--", "...", "--", "--"}},
        {"at the positions", {"pos1", "±", "tol1", "and", "pos2", "±", "tol2"}},
    };
    for (const Case& c : cases) {
        searches().setCell(3, 4, c.area);
        // Setting the cell alone reports no choice, so the signal of the combo box is sent by
        // hand. All cases use row 4, so each must also overwrite the cells of the one before.
        emit searches().comboChange(3, 4, c.area);
        QStringList got;
        for (int col = 4; col <= 10; ++col)
            got << searches().cell(col, 4);
        EXPECT_EQ(got, c.values) << c.area;
    }
    // Opening the type list gives the row a name and the full impact.
    frame->asgSearchDefGridComboDropDown(2, 5);
    EXPECT_EQ(searches().cell(1, 5), "Search5");
    EXPECT_EQ(searches().cell(13, 5), "100");
    EXPECT_TRUE(searches().hasProgress(13, 5));
    // The x area list follows the row's type.
    searches().setCell(2, 5, "ratio of 2 average values");
    frame->show();
    frame->setActivePage(TFrameIdentity::SearchDefinitionPage);
    ASSERT_TRUE(searches().editCell(3, 5));
    // The editor is a child of the grid and is found by its object name, which is part of what
    // this test relies on.
    auto* combo = searches().findChild<QComboBox*>("GridComboEditor");
    ASSERT_TRUE(combo);
    // A ratio needs two areas, so the choices with a single area or the whole spectrum are not
    // offered.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "in the ranges from");
}

TEST_F(IdentityFrameTest, DescriptorGridGrowsByKeys)
{
    platform::StringGrid& g = *frame->sgDescriptorGrid;
    frame->show();
    // The keys are sent with the current cell at the edge of the grid: Ctrl+Down in the last row
    // adds a row with its numbered label, Ctrl+Right in the last column adds a column.
    g.setCurrentCell(3, g.rowCount() - 1);
    QTest::keyClick(&g, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(g.rowCount(), 21);
    EXPECT_EQ(g.cell(0, 20), "value 20:");
    g.setCurrentCell(g.colCount() - 1, 2);
    QTest::keyClick(&g, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(g.colCount(), 11);
    // Only descriptor columns from 2 on are edited.
    EXPECT_FALSE(g.viewIndex(1, 1).flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(g.viewIndex(2, 1).flags() & Qt::ItemIsEditable);
}

TEST_F(IdentityFrameTest, ReferenceBoxesShowAndHideTheirSpectra)
{
    // Without references, the header box says so.
    click(refs(), 1, 0);
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NoReferenceEntriesText});
    // The click ticked the box, and the frame takes the tick back because nothing is shown.
    EXPECT_FALSE(refs().checkBoxState(1, 0));

    frame->OpenDatabase(writeDatabase("x"));
    TFrameSpectra& plot = *frame->FrameRefSpectra;
    click(refs(), 1, 2);
    click(refs(), 1, 4);
    // The header box is ticked as soon as references are shown, not only when all of them are.
    EXPECT_TRUE(refs().checkBoxState(1, 0));
    // The list holds db IDs as text, in the order of the plotted spectra: rows 2 and 4 are the IDs
    // 1 and 3. Both lists must change together.
    EXPECT_EQ(frame->ListRefSpectraPlot, (std::vector<std::string>{"1", "3"}));
    ASSERT_EQ(plot.Spektren.size(), 2u);
    EXPECT_EQ(plot.Spektren[1]->Text1.str(), "ref3");
    click(refs(), 1, 2);
    EXPECT_EQ(frame->ListRefSpectraPlot, (std::vector<std::string>{"3"}));
    EXPECT_EQ(plot.Spektren[0]->Text1.str(), "ref3");
    // All visible rows: the filter leaves the oxides (0, 2, 4).
    refs().setColumnFilter(5, "oxide");
    click(refs(), 1, 0); // off: every shown reference goes
    // The one spectrum still shown was ref3, a carbonate whose row the filter hides, and it is
    // removed all the same.
    EXPECT_TRUE(plot.Spektren.empty());
    click(refs(), 1, 0);
    EXPECT_EQ(frame->ListRefSpectraPlot, (std::vector<std::string>{"0", "2", "4"}));
    EXPECT_EQ(plot.SpectraChart != nullptr, true);
    // A deleted row takes its spectrum out of the plot.
    refs().clearFilters();
    // Row 3 is db ID 2, so the IDs 0 and 4 remain.
    refs().setCurrentCell(2, 3);
    refs().deleteSelectedRows();
    EXPECT_EQ(frame->ListRefSpectraPlot, (std::vector<std::string>{"0", "4"}));
    EXPECT_EQ(plot.Spektren.size(), 2u);
}

// ---- search execution ---------------------------------------------------------------------

class SearchExecutionTest : public IdentityFrameTest {
protected:
    void SetUp() override
    {
        IdentityFrameTest::SetUp();
        // Row 1 becomes "sim" and row 2 "peak". The peak window from 400 to 600 covers the centres
        // of all five references.
        frame->OpenDatabase(writeDatabase("minerals", {test::similarity(), peak(xareatype::Range, 400, 600)}));
    }
    // A sample spectrum: the legend's first 8 characters are its sample ID.
    void load(const std::string& legend, double centre, int methode = method::Raman)
    {
        SpekPtr s = band(legend, centre, 8.5, methode);
        db().AddSampleSpec(s);
    }
    // Finds the row of a sample by its legend, or gives -1 if it is not listed. Hit rows also have
    // a text in column 5, but carry a db ID in column 4 where sample rows have "--".
    int sampleRow(const QString& legend) const
    {
        const platform::StringGrid& g = *frame->asgSampleSpectraGrid;
        for (int r = 2; r < g.rowCount(); ++r)
            if (g.cell(5, r) == legend && g.cell(4, r) == "--")
                return r;
        return -1;
    }
};

TEST_F(SearchExecutionTest, EachSpectrumIsSearchedWithItsOwnSearchAndListsItsHits)
{
    load("sampleA1 x", 500);
    load("sampleA1 y", 530);
    load("sampleB1 z", 440);
    frame->AddSamplesToGrid();
    EXPECT_EQ(frame->activePage(), TFrameIdentity::SearchExecutionPage);
    ASSERT_EQ(sampleRow("sampleA1 y"), 3);
    EXPECT_EQ(samples().cell(3, 3), "sampleA1");
    EXPECT_EQ(samples().cell(6, 3), "Raman");
    EXPECT_EQ(samples().cell(7, 3), "sim") << "the first definition's name";
    EXPECT_TRUE(samples().checkBoxState(1, 3));
    // Only this row changes its search; the other two keep "sim", which shows that the name is
    // read per row.
    samples().setCell(7, 3, "peak");
    db().MaxHitsDisplayed = 3;

    frame->ExecuteDatabaseSearch();
    // The text after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    const int x = sampleRow("sampleA1 x"), y = sampleRow("sampleA1 y"), z = sampleRow("sampleB1 z");
    // Each sample row is followed by its three listed hits, so the next sample starts four rows
    // further down.
    EXPECT_EQ(y, x + 4);
    EXPECT_EQ(z, y + 4);
    // The best hit comes first: the samples at 500, 530 and 440 nm match ref2, ref3 and ref0,
    // which have the same centres.
    EXPECT_EQ(samples().cell(5, x + 1), "ref2");
    EXPECT_EQ(samples().cell(5, y + 1), "ref3");
    EXPECT_EQ(samples().cell(5, z + 1), "ref0");
    EXPECT_EQ(samples().cell(6, x + 1), "Raman");
    EXPECT_EQ(samples().cell(9, x + 1), "oxide");
    const PSpecResult rx = db().SampleSpecResult("sampleA1", "sampleA1 x");
    const PSpecResult ry = db().SampleSpecResult("sampleA1", "sampleA1 y");
    EXPECT_EQ(rx->SearchName, "sim");
    EXPECT_EQ(ry->SearchName, "peak");
    // MaxHitsDisplayed limits the rows of the grid, not the result: all five references are in the
    // hit list.
    EXPECT_EQ(rx->HitList.size(), 5u) << "the result keeps every hit";
    EXPECT_GT(rx->HitList[0].score, 99.0);
    // The sample row repeats the score of its best hit.
    EXPECT_EQ(samples().cell(8, x), samples().cell(8, x + 1));
    EXPECT_EQ(db().Sample(0)->DbName, "minerals");

    // Searching again replaces the hit rows of the searched row only.
    for (const int r : {x, z})
        samples().setCheckBoxState(1, r, false);
    // Only y is still ticked for searching. Its three hit rows shrink to one, so z moves up by two
    // rows and its sample row is now y + 2.
    db().MaxHitsDisplayed = 1;
    frame->ExecuteDatabaseSearch();
    EXPECT_EQ(sampleRow("sampleA1 y"), y);
    EXPECT_EQ(sampleRow("sampleB1 z"), z - 2);
    EXPECT_EQ(samples().cell(4, y + 2), "--");
}

TEST_F(SearchExecutionTest, MethodTextsAndMissingNamesAreTheRowsOwn)
{
    load("sampleA1 x", 500, method::None);
    load("sampleA1 y", 530, method::None);
    frame->AddSamplesToGrid();
    const int x = sampleRow("sampleA1 x"), y = sampleRow("sampleA1 y");
    samples().setCell(6, x, "Irradiance");
    samples().setCell(6, y, "");
    // With no search name the row cannot be searched, but x must still be, and y only gives a
    // prompt.
    samples().setCell(7, y, "");
    frame->ExecuteDatabaseSearch();
    EXPECT_EQ(db().SampleSpecResult("sampleA1", "sampleA1 x")->Spektrum->Methode, method::Irradiance);
    EXPECT_EQ(db().SampleSpecResult("sampleA1", "sampleA1 y")->Spektrum->Methode, method::None)
        << "the other row's method text is not applied";
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"spectrum: sampleA1 y\r\nNothing to search: no search name selected!"});
    // XRF: code 9 (x's hits moved the row).
    const int y2 = sampleRow("sampleA1 y");
    samples().setCell(6, y2, "XRF");
    samples().setCell(7, y2, "peak");
    frame->ExecuteDatabaseSearch();
    EXPECT_EQ(db().SampleSpecResult("sampleA1", "sampleA1 y")->Spektrum->Methode, method::Xrf);
}

TEST_F(SearchExecutionTest, PlotShowsAndHidesExactlyOneSampleWithItsHits)
{
    load("sampleA1 x", 500);
    load("sampleB1 z", 440);
    frame->AddSamplesToGrid();
    frame->ExecuteDatabaseSearch();
    const int x = sampleRow("sampleA1 x"), z = sampleRow("sampleB1 z");
    TFrameSpectra& plot = *frame->FrameSampleSpectra;
    click(samples(), 2, x);
    click(samples(), 2, z);
    // The curve of the sample plus one per displayed hit. This holds while the limit does not
    // exceed the five references.
    const std::size_t perSample = 1 + static_cast<std::size_t>(db().MaxHitsDisplayed);
    ASSERT_EQ(plot.Spektren.size(), 2 * perSample);
    EXPECT_EQ(plot.Spektren[0]->Text1.str(), "Sample: sampleA1 x");
    EXPECT_EQ(plot.Spektren[0]->Liniendicke, plot.GlobalLineWidth + 2);
    // The hits follow their sample, best first, so entry 1 is the hit of x on ref2.
    EXPECT_NE(plot.Spektren[1]->Text1.str().find("% Hit: ref2"), std::string::npos) << plot.Spektren[1]->Text1.str();
    EXPECT_TRUE(samples().checkBoxState(2, 1));
    EXPECT_EQ(panels[0], " " + std::to_string(2 * perSample) + " Spectra");
    // Hiding x removes its hits with it, and the curves of z move to the front.
    click(samples(), 2, x);
    ASSERT_EQ(plot.Spektren.size(), perSample);
    EXPECT_EQ(plot.Spektren[0]->Text1.str(), "Sample: sampleB1 z");
    EXPECT_EQ(frame->ListSampleSpectraPlot.size(), perSample);

    // Normalised, every curve peaks at 1.
    options().IdentifySettings.NormalizeResultSpectraPlot = true;
    click(samples(), 2, x);
    for (const SpekPtr& s : plot.Spektren)
        EXPECT_NEAR(*std::max_element(s->OrdinatenWerte.begin(), s->OrdinatenWerte.end()), 1.0, 1e-12);
}

TEST_F(SearchExecutionTest, SearchingActsOnTheSamplePlotWhateverPageIsActive)
{
    load("sampleA1 x", 500);
    load("sampleB1 z", 440);
    frame->AddSamplesToGrid();
    // Ticks both plot boxes without a click, so nothing is drawn yet. Only x stays marked for
    // searching.
    samples().setCheckBoxState(2, sampleRow("sampleA1 x"), true);
    samples().setCheckBoxState(2, sampleRow("sampleB1 z"), true);
    samples().setCheckBoxState(1, sampleRow("sampleB1 z"), false);
    // The references are shown and the content page is active while searching.
    frame->setActivePage(TFrameIdentity::ContentPage);
    click(refs(), 1, 1);
    frame->ExecuteDatabaseSearch();
    const int x = sampleRow("sampleA1 x"), z = sampleRow("sampleB1 z");
    // The one reference shown before the search, db ID 0 from row 1, must stay alone in its plot
    // although the content page is active.
    EXPECT_EQ(frame->FrameRefSpectra->Spektren.size(), 1u);
    EXPECT_EQ(frame->ListRefSpectraPlot, std::vector<std::string>{"0"});
    // Only the searched row is shown again; hiding the other finds nothing to remove.
    const std::size_t shown = frame->FrameSampleSpectra->Spektren.size();
    EXPECT_EQ(shown, 1u + static_cast<std::size_t>(db().MaxHitsDisplayed));
    click(samples(), 2, z);
    EXPECT_EQ(frame->FrameSampleSpectra->Spektren.size(), shown);
    // Nor does a row whose ID was edited.
    samples().setCell(3, x, "edited");
    click(samples(), 2, x);
    EXPECT_EQ(frame->FrameSampleSpectra->Spektren.size(), shown);
}

TEST_F(SearchExecutionTest, HitsOfMissingReferencesAreListedAsMissingAndNotDrawn)
{
    load("sampleA1 x", 500);
    TSpecResult& r = *db().Sample(0)->SpecResultsList[0];
    // The result is filled in by hand, without a search: pairs of db ID and score. The database
    // has the IDs 0 to 4, so 77 has no entry.
    r.HitList = {{2, 99.0}, {77, 50.0}, {3, 10.0}};
    r.SearchName = "sim";
    frame->AddSamplesToGrid();
    const int x = sampleRow("sampleA1 x");
    // The missing hit keeps its place as the second row below the sample.
    EXPECT_EQ(samples().cell(4, x + 2), "db ID 77");
    EXPECT_EQ(samples().cell(5, x + 2), "reference entry missing");
    EXPECT_EQ(samples().cell(6, x + 1), "") << "listed hits show no method";
    click(samples(), 2, x);
    // The sample and the two hits that were found; the missing one adds no curve.
    EXPECT_EQ(frame->FrameSampleSpectra->Spektren.size(), 3u);
    click(samples(), 2, x);
    EXPECT_TRUE(frame->FrameSampleSpectra->Spektren.empty());
}

TEST_F(SearchExecutionTest, GuardsAndUnloading)
{
    frame->UnloadSearchResults();
    frame->ExecuteDatabaseSearch();
    // Each guard gives one prompt, in the order of the calls: first nothing to unload, then no
    // samples to search.
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{NothingToUnloadText, NoSampleSpectraText}));
    load("sampleA1 x", 500);
    frame->AddSamplesToGrid();
    // Plots the sample in row 2, so that unloading has a curve to remove.
    click(samples(), 2, 2);
    frame->UnloadSearchResults();
    EXPECT_EQ(db().SamplesCount(), 0);
    EXPECT_EQ(samples().rowCount(), 10);
    EXPECT_EQ(samples().cell(5, 2), "");
    EXPECT_TRUE(frame->FrameSampleSpectra->Spektren.empty());
    // Without references there is nothing to search against.
    TFrameIdentity empty;
    empty.InitialConfigure(9);
    prompts->shown.clear();
    empty.ExecuteDatabaseSearch();
    // This frame has neither references nor samples, and only the missing references are reported,
    // so that check comes first.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NothingToSearchAgainstText});
}

TEST_F(SearchExecutionTest, SamplesWithoutDefinitionsAskForOne)
{
    TFrameIdentity bare;
    bare.InitialConfigure(8);
    SpekPtr s = band("sampleQ1", 500);
    bare.SpecDB->AddSampleSpec(s);
    bare.AddSamplesToGrid();
    // The prompt comes while listing, not at the search; the sample is listed all the same.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NoSearchDefinedText});
    // Listed once: adding again lists nothing new.
    bare.AddSamplesToGrid();
    // Row 2 holds the sample; a second listing would have filled row 3.
    EXPECT_EQ(bare.asgSampleSpectraGrid->cell(5, 3), "");
}

TEST_F(SearchExecutionTest, GroupingBySampleKeepsHitRowsWithTheirSample)
{
    load("sampleA1 x", 500);
    load("sampleA1 y", 530);
    load("sampleB1 z", 440);
    frame->AddSamplesToGrid();
    frame->ExecuteDatabaseSearch();
    click(samples(), 0, 1);
    // The counts are those of sample rows only. The hit rows belong to their sample and are not
    // counted.
    EXPECT_EQ(samples().groupHeaders(), (QStringList{"sampleA1 (2)", "sampleB1 (1)"}));
    // The header spans columns 3 to 6 while ungrouped; the second click joins them again.
    EXPECT_EQ(samples().columnSpan(0, 3), 1) << "the spectrum info header is split";
    click(samples(), 0, 1);
    EXPECT_EQ(samples().columnSpan(0, 3), 4);
    EXPECT_EQ(samples().cell(3, 1), "sample ID");
}

TEST_F(SearchExecutionTest, SplitterDoubleClickMovesThePlotBesideTheGrid)
{
    QSplitter& s = *frame->AdvSplitterSamplePanel;
    frame->AdvSplitterSamplePanelDblClick();
    EXPECT_EQ(s.orientation(), Qt::Horizontal);
    // The plot pane changes places as well as direction: it stands above the grid when stacked,
    // but comes second when side by side. A second double click restores both.
    EXPECT_EQ(s.widget(1), static_cast<QWidget*>(frame->apSampleSpectraPlot));
    frame->AdvSplitterSamplePanelDblClick();
    EXPECT_EQ(s.orientation(), Qt::Vertical);
    EXPECT_EQ(s.widget(0), static_cast<QWidget*>(frame->apSampleSpectraPlot));
}

} // namespace
