// Saving, exporting, pasting and printing through the main window as the program creates
// it; the file dialogs are answered by the scripted prompts.

#include "shell/SaveCommands.h"

#include "ShellFixture.h"

#include "shell/Commands.h"

#include "core/Edition.h"
#include "core/FileIO.h"
#include "core/Undo.h"
#include "formats/OpenPipeline.h"
#include "platform/chart/ChartParts.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <filesystem>

using namespace ardeno;

namespace {

// spekinfo's records of a file: one JSON object per line.
std::vector<QJsonObject> spekinfo(const std::string& file)
{
    QProcess p;
    p.start(ARDENO_SPEKINFO, {QString::fromStdString(file)});
    // A failed wait is recorded but does not end the function; the caller's check of the record
    // count then stops the test.
    EXPECT_TRUE(p.waitForFinished(60000));
    std::vector<QJsonObject> records;
    // The output ends in a line break, which leaves an empty last piece; blank lines are skipped
    // so that they do not count as records.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            records.push_back(QJsonDocument::fromJson(line).object());
    return records;
}

FileDialogAnswer answer(const std::string& name, int filterIndex)
{
    return FileDialogAnswer{{name}, filterIndex};
}

class SaveCommandsTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        // The two dialog memories are reached without a window and would carry a name and filter
        // from one test into the next, so each test starts with empty ones.
        ShellFixture::SetUp();
        SaveSpec() = {};
        OpenSpek() = {};
    }
    // The window with a spectra view of n spectra on a 2 nm grid.
    void withSpectra(int n = 2)
    {
        create();
        fill(view(), n);
        win->DetectCurrentview();
    }
    bool run(const char* id) { return ActionDataModule1()->execute(id); }
    std::string clipboardText() const { return QGuiApplication::clipboard()->text().toStdString(); }
};

// ---- Save Data as -----------------------------------------------------------------------

struct SaveAsCase {
    const char* name;
    // The edition decides what a filter index means: index 1 is SPC in the Brimwell rows and
    // Morlix32 in the plain edition.
    int edition;
    int filterIndex;        // 0-based, as the dialog reports it
    const char* typed;      // what the user typed
    // The chosen filter decides the extension, not the typed name: "out.txt" with the CSV filter
    // becomes "out.csv", and "a" with the first filter becomes "a.tqd".
    const char* written;    // the file that results
    int points;             // spekinfo reads it back with this many points per spectrum (0: not read)
    const char* refusal;    // part of the message when the format cannot be written here
    const char* legend = "s0"; // the first record's legend read back
};

class SaveDataAs : public SaveCommandsTest, public ::testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveDataAs, WritesTheFormatOfTheChosenFilter)
{
    const SaveAsCase& c = GetParam();
    // The edition is set before withSpectra() creates the window, so the window starts in it.
    initCoreSettings(c.edition);
    withSpectra(2);
    // The answer has to be waiting before the command runs, because the dialog is answered inside
    // run().
    prompts->fileAnswers.push_back(answer(path(c.typed), c.filterIndex));
    EXPECT_TRUE(run("ActionSaveDataAs"));
    ASSERT_EQ(prompts->fileDialogs.size(), 1u);
    EXPECT_EQ(prompts->fileDialogs[0].objectName, "SaveSpec");
    EXPECT_EQ(prompts->fileDialogs[0].filterIndex, c.edition == edition::Marev ? 1 : 0) << "SPC first in Marev";
    // A refused format gives one message and no file, so the checks of a written file below do not
    // apply.
    if (c.refusal) {
        ASSERT_EQ(prompts->shown.size(), 1u);
        EXPECT_NE(prompts->shown[0].find(c.refusal), std::string::npos) << prompts->shown[0];
        EXPECT_FALSE(fileExists(path(c.written)));
        return;
    }
    // The message after << is built only when the check fails, and then there is at least one
    // prompt, so front() has an element.
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    ASSERT_TRUE(fileExists(path(c.written)));
    // What is remembered is the final name with its corrected extension, not the typed one.
    EXPECT_EQ(SaveSpec().fileName, path(c.written));
    EXPECT_EQ(options().Speicherordner, tmp.path().toStdString());
    EXPECT_TRUE(win->AdvOfficeStatusBar1->panelText(3).startsWith("  save file(s): "));
    if (c.points > 0) {
        const auto records = spekinfo(path(c.written));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0]["Text1"].toString(), c.legend);
        EXPECT_EQ(records[1]["x"].toArray().size(), c.points);
        // Index 6 exists in the 8-point file as well as in the 9-point ones, so one check serves
        // each row that is read back. A shorter array would give 0 here and fail.
        EXPECT_EQ(records[1]["y"].toArray()[6].toDouble(), 9);
    }
}

// The rows with 0 points are checked for the file's existence and the remembered name, but their
// contents are not read. The NIR row reads its legend back with a prefix, so it names the expected
// text itself.
const SaveAsCase saveAsCases[] = {
    {"OwnListFile", edition::Brimwell, 0, "a", "a.tqd", 9, nullptr},
    {"CsvReplacesTheTypedExtension", edition::Brimwell, 3, "out.txt", "out.csv", 9, nullptr},
    // One spectrum of the two, the first (the choice's default).
    {"SpcReplacesTheTypedExtension", edition::Brimwell, 1, "out.txt", "out.spc", 0, nullptr},
    {"Jcamp", edition::Brimwell, 2, "b", "b.dx", 0, nullptr},
    {"TamsorinOwnListFile", edition::Tamsorin, 0, "q", "q.qel", 9, nullptr},
    {"MarevOwnListFile", edition::Marev, 0, "m", "m.tqd", 9, nullptr},
    // The table's grid ends one step before the axis maximum.
    {"PlainEditionDat", edition::None, 4, "t", "t.dat", 8, nullptr},
    {"PlainEditionCsv", edition::None, 5, "t", "t.csv", 9, nullptr},
    {"PlainEditionMorlix32", edition::None, 1, "m", "m.spv", 9, nullptr},
    {"PlainEditionNir", edition::None, 6, "n.txt", "n.nir", 9, nullptr, "sample no: s0"},
};
// The name field becomes part of the test name, so it has to be unique and hold only characters
// that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Editions, SaveDataAs, ::testing::ValuesIn(saveAsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveCommandsTest, SaveDataAsProposesTheNextFreeNumberedName)
{
    withSpectra(1);
    // A number after the last underscore is raised and keeps its width: 07 becomes 08, 9 becomes
    // 10. Without such a number _01 is added, also to "x_y", where the part after the underscore
    // is no number. Names already in the folder are passed over: after run_9, with run_10 and
    // run_11 present, comes run_12.
    struct Case {
        const char* last;
        int filter;
        std::vector<const char*> existing;
        const char* proposed;
    } cases[] = {
        {"probe_07.tqd", 0, {}, "probe_08.tqd"},
        {"probe_07.tqd", 0, {"probe_08.tqd"}, "probe_09.tqd"},
        {"probe.csv", 3, {}, "probe_01.csv"},
        {"run_9.csv", 3, {"run_10.csv", "run_11.csv"}, "run_12.csv"},
        {"x_y.tqd", 0, {}, "x_y_01.tqd"},
    };
    for (const Case& c : cases) {
        for (const char* e : c.existing)
            writeFileAtomically(path(e), std::string_view("x"));
        // Set directly, as if the last save had used this name and filter.
        SaveSpec() = FileDialogMemory{path(c.last), c.filter};
        // Cleared for each row, so that entry 0 below is the dialog of this row.
        prompts->fileDialogs.clear();
        run("ActionSaveDataAs"); // cancelled
        ASSERT_EQ(prompts->fileDialogs.size(), 1u);
        EXPECT_EQ(prompts->fileDialogs[0].fileName, path(c.proposed)) << c.last;
        EXPECT_EQ(prompts->fileDialogs[0].filterIndex, c.filter);
        // Removed again so that no row finds the files of an earlier one.
        for (const char* e : c.existing)
            std::filesystem::remove(path(e));
    }
}

TEST_F(SaveCommandsTest, AFinalNameThatExistsIsAskedAboutBeforeItIsReplaced)
{
    withSpectra(1);
    writeFileAtomically(path("out.csv"), std::string_view("keep me"));
    // The dialog confirmed out.txt; the filter makes it out.csv, which exists: No shows the
    // dialog again with that name, and the second choice is written.
    prompts->fileAnswers.push_back(answer(path("out.txt"), 3));
    // File answers and yes/no answers are kept in separate lists; within the file answers, the
    // first one pushed serves the first dialog.
    prompts->yesNoAnswers.push_back(false);
    prompts->fileAnswers.push_back(answer(path("other.csv"), 3));
    run("ActionSaveDataAs");
    ASSERT_EQ(prompts->fileDialogs.size(), 2u);
    EXPECT_EQ(prompts->fileDialogs[1].fileName, path("out.csv"));
    // "keep me" is 7 bytes, so a size of 7 shows that the file was left alone. The table written
    // after Yes is longer.
    EXPECT_EQ(readWholeFile(path("out.csv")).size(), 7u);
    EXPECT_TRUE(fileExists(path("other.csv")));
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_NE(prompts->shown[0].find(path("out.csv")), std::string::npos);
    // Yes replaces it.
    prompts->fileAnswers.push_back(answer(path("out.txt"), 3));
    prompts->yesNoAnswers.push_back(true);
    run("ActionSaveDataAs");
    EXPECT_GT(readWholeFile(path("out.csv")).size(), 7u);
}

TEST_F(SaveCommandsTest, CommandsThatNeedSpectraDoNothingWithoutThem)
{
    create();
    for (const char* id : {"ActionSaveDataAs", "ActionSaveData", "ActionSavePlot", "ActionCopyDataClipboard"})
        run(id);
    // Neither a dialog nor a message may appear: the commands return silently when the view is
    // empty.
    EXPECT_TRUE(prompts->fileDialogs.empty());
    EXPECT_TRUE(prompts->shown.empty());
}

// ---- Save Data ---------------------------------------------------------------------------

TEST_F(SaveCommandsTest, SaveDataAsksBeforeWritingTheLastDataNameAgain)
{
    withSpectra(2);
    // Never used: it is Save Data as.
    prompts->fileAnswers.push_back(answer(path("a.csv"), 3));
    run("ActionSaveData");
    ASSERT_EQ(prompts->fileDialogs.size(), 1u);
    ASSERT_TRUE(fileExists(path("a.csv")));
    // Deleted so that its presence after the next command proves that it was written again.
    std::filesystem::remove(path("a.csv"));
    // Yes: written again without a dialog.
    prompts->yesNoAnswers.push_back(true);
    run("ActionSaveData");
    // Still the one dialog from the first save; the question took the place of a second.
    EXPECT_EQ(prompts->fileDialogs.size(), 1u);
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_EQ(prompts->shown.back(), DataWillBeSavedText + path("a.csv"));
    EXPECT_TRUE(fileExists(path("a.csv")));
    // No: the dialog instead.
    prompts->yesNoAnswers.push_back(false);
    run("ActionSaveData");
    // No file answer is left, so this second dialog counts as cancelled and nothing more is
    // written.
    EXPECT_EQ(prompts->fileDialogs.size(), 2u);
}

TEST_F(SaveCommandsTest, SaveDataAfterSavePlotAsDoesNotWriteSpectraIntoThePicture)
{
    withSpectra(2);
    // Filter 4 is PNG in the plot dialog, which completes "plot" to "plot.png".
    prompts->fileAnswers.push_back(answer(path("plot"), 4));
    run("ActionSavePlot");
    ASSERT_TRUE(fileExists(path("plot.png")));
    const auto before = readWholeFile(path("plot.png"));
    run("ActionSaveData"); // the dialog, cancelled
    // One dialog for the plot and one for the data: the picture's name is not taken as the last
    // data name, so there is no offer to write to it again.
    EXPECT_EQ(prompts->fileDialogs.size(), 2u);
    EXPECT_EQ(prompts->fileDialogs[1].objectName, "SaveSpec");
    EXPECT_EQ(readWholeFile(path("plot.png")), before);
}

// ---- Save Plot as ------------------------------------------------------------------------

TEST_F(SaveCommandsTest, SavePlotAsWritesEachImageFormat)
{
    withSpectra(2);
    // The position in this list is the filter index of the dialog, so the order matters. The
    // second value is how a file of that format begins.
    const std::vector<std::pair<const char*, QByteArray>> formats = {
        {"p.bmp", "BM"}, {"p.emf", QByteArray::fromHex("01000000")}, {"p.eps", "%!PS"}, {"p.pdf", "%PDF"},
        {"p.png", "\x89PNG"}, {"p.svg", "<?xml"}, {"p.wmf", QByteArray::fromHex("d7cdc69a")}};
    for (int i = 0; i < static_cast<int>(formats.size()); ++i) {
        // The typed name is "p" each time; the extension that tells the files apart comes from the
        // filter.
        prompts->fileAnswers.push_back(answer(path("p"), i));
        run("ActionSavePlot");
        const auto bytes = readWholeFile(path(formats[i].first));
        ASSERT_FALSE(bytes.empty()) << formats[i].first;
        EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                        .startsWith(formats[i].second))
            << formats[i].first;
    }
    // Entry 0 is the first plot dialog of this test, before any filter had been chosen in it.
    EXPECT_EQ(prompts->fileDialogs[0].filterIndex, SavePlotDefaultFilter);
    EXPECT_EQ(QImage(QString::fromStdString(path("p.png"))).size(), QSize(2000, 1000));
    EXPECT_TRUE(prompts->shown.empty());
    // Saved pictures do not enter the list of recent files.
    EXPECT_EQ(win->MRUList.Count(), 0);
}

// ---- clipboard ---------------------------------------------------------------------------

TEST_F(SaveCommandsTest, CopyDataPutsTheTableOfTheShownSpectraOnTheClipboard)
{
    withSpectra(3);
    run("ActionCopyDataClipboard");
    // The heading row starts with a tab for the x column, then has each name followed by a tab,
    // and ends in a carriage return and line feed: 12 characters for three names.
    EXPECT_EQ(clipboardText().substr(0, 12), "\ts0\ts1\ts2\t\r\n");
    // While flipping: the spectra of the flip window only.
    view().Flipping = true;
    // Counted from 1 with both ends included: 2 to 3 covers the second and third spectra, "s1" and
    // "s2".
    view().FlipStart = 2;
    view().FlipEnd = 3;
    run("ActionCopyDataClipboard");
    EXPECT_EQ(clipboardText().substr(0, 9), "\ts1\ts2\t\r\n");
}

TEST_F(SaveCommandsTest, CopyPlotOffersTheImageAndVectorForms)
{
    withSpectra(1);
    // Emptied first, so that an image left there by another test cannot satisfy the checks.
    QGuiApplication::clipboard()->clear();
    run("ActionCopyPlotToClipboard");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    // The same opening bytes as the .wmf file that the plot command writes.
    EXPECT_TRUE(data->data("image/x-wmf").startsWith(QByteArray::fromHex("d7cdc69a")));
}

TEST_F(SaveCommandsTest, PasteNamesUnnamedSpectraByTheirPlaceInTheView)
{
    withSpectra(3);
    // The first column is x and each further one a spectrum, so these five rows give two spectra
    // of five points.
    QGuiApplication::clipboard()->setText("400\t1\t2\r\n401\t2\t3\r\n402\t3\t4\r\n403\t4\t5\r\n404\t5\t6\r\n");
    run("ActionPasteData");
    ASSERT_EQ(view().Spektren.size(), 5u);
    // The number is the place in the whole view, counted from 1: after three existing spectra the
    // pasted ones are 4 and 5.
    EXPECT_EQ(view().Spektren[3]->Text1, "from clipboard (4)");
    EXPECT_EQ(view().Spektren[4]->Text1, "from clipboard (5)");
    EXPECT_EQ(view().SpectraChart->seriesCount(), 5);
    EXPECT_EQ(view().UndoContainer->Items().back().name, PasteUndoName);
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(0).trimmed(), "5 Spectra");
}

TEST_F(SaveCommandsTest, PasteWithoutTextKeepsTheSnapshotAndAddsNothing)
{
    withSpectra(1);
    QGuiApplication::clipboard()->clear();
    const std::size_t before = view().UndoContainer->Items().size();
    run("ActionPasteData");
    EXPECT_EQ(view().Spektren.size(), 1u);
    // The undo snapshot is taken even though the clipboard has no text, so the list grows by one
    // while the spectra stay the same.
    EXPECT_EQ(view().UndoContainer->Items().size(), before + 1);
}

TEST_F(SaveCommandsTest, PasteCreatesASpectraViewWhenThereIsNoPageAndIgnoresOtherPages)
{
    create();
    // A new window already has a page, so the pages are closed until none is left.
    while (win->AdvOfficePager1->pageCount() > 0)
        win->CloseActivePage();
    QGuiApplication::clipboard()->setText("1\t5\r\n2\t6\r\n3\t7\r\n4\t8\r\n5\t9\r\n");
    run("ActionPasteData");
    ASSERT_EQ(win->AdvOfficePager1->pageCount(), 1);
    EXPECT_EQ(view().Spektren.size(), 1u);
    win->CreateViewPage(ViewKind::Identity);
    run("ActionPasteData");
    // The spectra page and the Identity page: with the latter current, pasting neither adds a page
    // nor goes back to the first one.
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), 2);
}

// ---- printing and the binary dump --------------------------------------------------------

TEST_F(SaveCommandsTest, PrintPreviewPrintsOnePageOfTheChart)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    withSpectra(2);
    const QString pdf = QString::fromStdString(path("print.pdf"));
    // The preview is modal: print it to a PDF file from inside and close it.
    QTimer::singleShot(0, [&] {
        // The timer is started before the command and fires in the preview's own event loop. The
        // captured pdf stays valid because run() does not return until the dialog is closed.
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->findChild<QPrintPreviewWidget*>()->print();
        // Ends the modal loop; without it run() below would not return.
        dialog->reject();
    });
    run("ActionPrintPreview");
    QProcess p;
    // The PDF is turned into pictures, because a blank page could not be told from the file alone.
    // A low resolution is enough for counting dark pixels.
    p.start(pdftoppm, {"-r", "20", "-png", pdf, QString::fromStdString(path("page"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(fileExists(path("page-2.png")));
    // pdftoppm may pad the page number with zeros, so both spellings are tried.
    QImage page(QString::fromStdString(path("page-1.png")));
    if (page.isNull())
        page = QImage(QString::fromStdString(path("page-01.png")));
    ASSERT_FALSE(page.isNull());
    // A pixel counts as dark when its grey value is below 128 on the scale from 0 to 255.
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 50) << "the page is blank";
}

TEST_F(SaveCommandsTest, OpenUnknownBinaryPutsTheDumpOnTheClipboard)
{
    create();
    // The length 8 is given because the text contains zero bytes; without it the view would end
    // after the first byte.
    writeFileAtomically(path("blob.bin"), std::string_view("\x01\x00\x00\x00\x02\x00\x00\x00", 8));
    prompts->fileAnswers.push_back(FileDialogAnswer{{path("blob.bin")}, 0});
    run("ActionOpenUnknownBinary");
    ASSERT_EQ(prompts->fileDialogs.size(), 1u);
    EXPECT_EQ(prompts->fileDialogs[0].objectName, "OpenSpek");
    EXPECT_NE(clipboardText().find("blob.bin"), std::string::npos);
    ASSERT_EQ(prompts->shown.size(), 1u);
    // The dump is on the clipboard even though the command ends with this message.
    EXPECT_EQ(prompts->shown[0], TemplateNotOpenedText);
}

// ---- keys --------------------------------------------------------------------------------

TEST_F(SaveCommandsTest, KeysOverTheChartRunTheCommands)
{
    // Keys need a shown window, so the view is filled here by hand; withSpectra() would create the
    // window without showing it.
    createShown();
    fill(view(), 2);
    win->DetectCurrentview();
    key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(clipboardText().substr(0, 9), "\ts0\ts1\t\r\n");
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // No answers are waiting, so each save key opens a dialog that is cancelled, and the count
    // shows that the key arrived.
    EXPECT_EQ(prompts->fileDialogs.size(), 1u);
    key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(prompts->fileDialogs.size(), 2u);
    // The default plot filter shows that this key opened the plot dialog and not the data dialog
    // once more.
    EXPECT_EQ(prompts->fileDialogs[1].filterIndex, SavePlotDefaultFilter);
}

} // namespace
