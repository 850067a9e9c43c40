// The application menu as the user opens it with the "File" button.

#include "ShellFixture.h"

#include "core/Edition.h"
#include "platform/PrintJobs.h"
#include "platform/SettingsStore.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/ViewPager.h"
#include "shell/AppMenu.h"
#include "shell/Commands.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <unistd.h>

using namespace ardeno;

namespace {

// The menu belongs to the main window, so its helpers may be used only after createShown(). menu()
// asks the window anew each time and therefore stays right when a test replaces the window.
class AppMenu : public test::ShellFixture {
protected:
    TTMSFrame& menu() { return *win->FileMenuFrame; }
    // Opens the backstage with the "File" button and shows a page by its menu item.
    void openPage(int tag)
    {
        win->AdvToolBarPager1->applicationButton()->click();
        // A failed ASSERT here leaves only openPage(), not the test that called it.
        ASSERT_TRUE(menu().isOpen());
        menu().item(tag)->click();
        ASSERT_EQ(menu().PageID, tag);
    }
    QToolButton* item(const char* commandId)
    {
        // The button of a command is named "bs" followed by the command's id. The result is null
        // when no such button exists.
        return menu().findChild<QToolButton*>(QString("bs") + commandId);
    }
};

TEST_F(AppMenu, EightPagesAndExitInTheirOrderWithTheirTexts)
{
    createShown();
    win->AdvToolBarPager1->applicationButton()->click();
    // Lets the layout run first; before that the positions compared below would not yet be the
    // final ones.
    QApplication::processEvents();
    const std::pair<int, const char*> items[] = {
        {1, "Open/ Import Data"}, {2, "Save/ Export Data"}, {3, "Save/ Export Plot"}, {4, "Recent Files"},
        {5, "New View"},          {6, "Print"},             {7, "Options"},           {8, "About"},
        {0, "Exit"}};
    int previousY = -1;
    for (const auto& [tag, caption] : items) {
        QPushButton* b = menu().item(tag);
        ASSERT_NE(b, nullptr) << caption;
        EXPECT_EQ(b->text(), caption);
        // Strictly growing positions prove the order from top to bottom. The start value of -1
        // allows the first item to be at 0.
        EXPECT_GT(b->y(), previousY) << caption << " comes after the item before it";
        previousY = b->y();
    }
    const std::pair<int, const char*> headers[] = {{1, "Get your spectral data into the software"},
                                                   {2, "Get your spectral data out of the software"},
                                                   {3, "Get your spectrum plot out of the software"},
                                                   {6, "Print"}};
    for (const auto& [tag, text] : headers)
        EXPECT_EQ(menu().findChild<QLabel*>("FileMenuHeader" + QString::number(tag))->text(), text);

    // Items run their commands; those the program does not offer yet are disabled.
    openPage(backstage::OpenPage);
    EXPECT_TRUE(item("ActionFileOpen")->isEnabled());
    EXPECT_TRUE(item("ActionPasteData")->isEnabled());
    openPage(backstage::SaveDataPage);
    EXPECT_EQ(item("ActionSaveRRUFF")->text(), "Save Data as RRUFF...");
    EXPECT_TRUE(item("ActionBatchExport")->isEnabled()); // two spectra in the view
    openPage(backstage::NewViewPage);
    // isVisibleTo() tells whether the button itself is hidden within the menu, whichever window
    // covers it.
    EXPECT_FALSE(item("ActionCreateEEMPage")->isVisibleTo(&menu()));
    EXPECT_FALSE(item("ActionCreateTimeseriesPage")->isVisibleTo(&menu()));
    EXPECT_TRUE(item("ActionCreateIdentityPage")->isEnabled());
    item("ActionCreateAcquisitionPage")->click();
    EXPECT_FALSE(menu().isOpen()) << "the command ran, then the backstage closed";
    EXPECT_EQ(win->CurrentPageType, ViewKind::Acquisition);

    openPage(backstage::AboutPage);
    EXPECT_EQ(menu().findChild<QLabel*>("lAboutProduct")->text(), "Ardeno");
    EXPECT_EQ(menu().findChild<QLabel*>("lAboutText")->text(),
              "Brimwell Software for optical spectroscopy\nVersion 1.2.15");
    EXPECT_TRUE(menu().findChild<QLabel*>("lAboutLinks")->text().contains("mailto:"));
    // The page is kept between openings.
    menu().closeBackstage();
    win->AdvToolBarPager1->applicationButton()->click();
    EXPECT_EQ(menu().PageID, backstage::AboutPage);
}

TEST_F(AppMenu, RecentFilesAndFoldersOpenFromTheirLists)
{
    createShown();
    // The files hold one, two and three spectra, so the number of spectra in the view later tells
    // which file was opened.
    const std::string a = writeTqd("a.tqd", 1), b = writeTqd("b.tqd", 2), c = writeTqd("c.tqd", 3);
    for (const std::string& f : {a, b, c}) {
        // The command takes the file names from win->path, so it opens them without asking in a
        // dialog.
        win->path = {QString::fromStdString(f)};
        ActionFileOpenExecute(*win);
    }
    // A new view is made current, so that the two spectra counted below can only come from the
    // chosen file.
    win->CreateViewPage(ViewKind::Spectra);
    openPage(backstage::RecentPage);
    QListWidget* files = menu().recentFiles();
    ASSERT_EQ(files->count(), 4) << "the header and three files";
    EXPECT_EQ(files->item(0)->text(), "Recent files");
    // Row 0 is the header, so row 2 is the middle one of the three files, whether the list runs
    // from the newest or from the oldest.
    EXPECT_EQ(files->item(2)->text(), "b.tqd\n" + tmp.path());
    EXPECT_EQ(files->item(2)->toolTip().toStdString(), b);
    QWidget* strip = files->itemWidget(files->item(2));
    ASSERT_NE(strip, nullptr);
    auto* pin = strip->findChild<QToolButton*>("abPin");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->toolTip(), "Pin this document to the Recent Documents list");
    pin->click();
    EXPECT_TRUE(pin->isChecked()) << "the pin shows its state and does nothing else";
    // The pin must keep its click to itself. Passed on to the strip, it would open the file and
    // close the menu.
    EXPECT_TRUE(menu().isOpen());
    // A click beside the pin opens the entry.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(10, strip->height() / 2));
    EXPECT_FALSE(menu().isOpen());
    ASSERT_EQ(view().Spektren.size(), 2u) << "exactly that file, into the current view";
    EXPECT_EQ(view().Spektren[0]->Text1.str(), "b.tqd 0");

    // A recent folder: the open dialog starts there.
    openPage(backstage::RecentPage);
    QListWidget* folders = menu().recentFolders();
    // All three files lie in the same folder, which is listed once below the header.
    ASSERT_EQ(folders->count(), 2);
    EXPECT_EQ(folders->itemWidget(folders->item(1))->findChild<QToolButton*>("abPin")->toolTip(),
              "Pin this folder to the Recent Folders list");
    emit folders->itemClicked(folders->item(1));
    ASSERT_EQ(prompts->fileDialogs.size(), 1u);
    EXPECT_EQ(prompts->fileDialogs[0].folder, path(""));
    EXPECT_EQ(options().Spektrenordner, path(""));
}

TEST_F(AppMenu, PrintWritesThePlotOfASpectraViewOnly)
{
    createShown();
    fill(view(), 2);
    openPage(backstage::PrintPage);
    auto* printers = menu().findChild<QComboBox*>("aocbPrinters");
    ASSERT_NE(printers, nullptr);
    EXPECT_EQ(printers->itemText(printers->count() - 1), PrintToPdfEntry);
    // The PDF entry is the last one, after the printers of the machine, whose number varies.
    // setCurrentIndex() does not send activated(), which Qt sends only for a choice by the user,
    // so the test sends it itself.
    printers->setCurrentIndex(printers->count() - 1);
    emit printers->activated(printers->count() - 1);
    const std::string pdf = path("plot");
    prompts->fileAnswers = {{{pdf}, 0}};
    // The counter runs on through the whole program, so the test compares it with its value at the
    // start and not with a fixed number.
    const int jobs = PrintJobCounter();
    menu().findChild<QToolButton*>("agbPrint")->click();
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(PrintJobCounter(), jobs + 1) << "each print is the next numbered job";
    QFile written(QString::fromStdString(pdf + ".pdf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the name gets its extension";
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // "/Type /Page" is also the beginning of "/Type /Pages", the node that holds the pages. The
    // character after it is therefore included in the search, so that only real pages are counted.
    EXPECT_GT(bytes.size(), 1000);
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << "one page";

    // The job titles count up from one job to the next.
    for (int k = 1; k <= 2; ++k) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path("job" + std::to_string(k) + ".pdf")));
        view().Print(printer);
        EXPECT_EQ(printer.docName().toStdString(),
                  editionConstants().ProductName + " print job No.. " + std::to_string(jobs + 1 + k));
    }

    // Another kind of page prints nothing.
    win->CreateViewPage(ViewKind::Identity);
    openPage(backstage::PrintPage);
    // A file name is ready in case the command asks for one; if it printed this page after all,
    // the file would appear.
    prompts->fileAnswers = {{{path("other")}, 0}};
    menu().findChild<QToolButton*>("agbPrint")->click();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("other.pdf"))));
}

// A queue with jobs in it is asked again every 300 ms, nine times at most; then "printer busy"
// and nothing is printed. A free queue prints the next numbered job.
TEST_F(AppMenu, PrintWaitsWhileTheChosenQueueHasJobs)
{
    int checks = 0;
    int busyChecks = 0;
    platform::PrintQueueScript script;
    script.names = {"Scripted"};
    script.activeJobs = [&](const QString& queue) {
        EXPECT_EQ(queue, "Scripted");
        // The first busyChecks questions are answered with one waiting job, the later ones with
        // none. With 2 the third question finds the queue free, so checks ends at 3.
        return ++checks <= busyChecks ? 1 : 0;
    };
    // The script is handed over by pointer and lives in this test. The guard is declared after it
    // and so is destroyed first, which takes the pointer back while the script still exists, even
    // when an ASSERT ends the test early.
    struct Restore {
        ~Restore() { platform::setPrintQueueScript(nullptr); }
    } restore;

    createShown();
    fill(view(), 2);
    const auto printOn = [&](int busy, int pauseMs) {
        checks = 0;
        busyChecks = busy;
        script.pauseMs = pauseMs;
        platform::setPrintQueueScript(&script);
        openPage(backstage::PrintPage);
        auto* printers = menu().findChild<QComboBox*>("aocbPrinters");
        ASSERT_EQ(printers->itemText(0), "Scripted");
        printers->setCurrentIndex(0);
        emit printers->activated(0);
        // Without a printing system Qt draws the job as a PDF: that file stands for the queue.
        menu().printer().setOutputFormat(QPrinter::PdfFormat);
        menu().printer().setOutputFileName(QString::fromStdString(path("queued.pdf")));
        // Removes what an earlier round may have left, so that the file's existence afterwards
        // speaks for this round alone.
        QFile::remove(QString::fromStdString(path("queued.pdf")));
        menu().findChild<QToolButton*>("agbPrint")->click();
        EXPECT_FALSE(menu().isOpen());
    };

    const int jobs = PrintJobCounter();
    // 100 busy answers are more than the command ever asks for, so it has to give up. The pause of
    // 1 ms keeps the nine questions short.
    printOn(100, 1);
    EXPECT_EQ(checks, 9);
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"printer busy"});
    EXPECT_EQ(PrintJobCounter(), jobs) << "no job was started";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("queued.pdf"))));
    EXPECT_TRUE(prompts->fileDialogs.empty()) << "a queue asks for no file";

    prompts->shown.clear();
    QElapsedTimer clock;
    clock.start();
    // Two busy answers cost two full pauses before the third question, which is the lower limit
    // checked for the elapsed time.
    printOn(2, platform::PrinterBusyPauseMs);
    EXPECT_GE(clock.elapsed(), 2 * platform::PrinterBusyPauseMs);
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_EQ(PrintJobCounter(), jobs + 1);
    EXPECT_EQ(menu().printer().docName().toStdString(),
              editionConstants().ProductName + " print job No.. " + std::to_string(jobs + 1));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("queued.pdf"))));
}

// Print to PDF names a file it cannot create with the reason and goes on; the file is written
// beside the target and renamed over it, so a refused job leaves an old file as it was.
TEST_F(AppMenu, PrintToPdfThatCannotBeWrittenSaysWhyAndKeepsTheOldFile)
{
    createShown();
    fill(view(), 2);
    const std::string readOnlyFile = path("kept.pdf");
    {
        // The inner block closes the file before its write permission is taken away, so the old
        // text is on disk by then.
        QFile f(QString::fromStdString(readOnlyFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old pdf");
    }
    QFile::setPermissions(QString::fromStdString(readOnlyFile), QFileDevice::ReadOwner);
    const std::string readOnlyFolder = path("locked");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(readOnlyFolder)));
    // Read and execute permission let the owner look into the folder but not create files in it.
    QFile::setPermissions(QString::fromStdString(readOnlyFolder), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // For root the case of the locked folder gets no reason and is skipped. The read-only file
    // stays in for everyone: its folder is writable, so a rename over it would succeed, and the
    // refusal has to come from the file's own permissions.
    const bool root = ::geteuid() == 0; // root writes into any folder
    struct Case {
        std::string file;
        const char* reason;
    } const cases[] = {
        {path("missing/sub/plot.pdf"), "No such file or directory"},
        {readOnlyFile, "Permission denied"},
        {readOnlyFolder + "/plot.pdf", root ? nullptr : "Permission denied"},
    };
    for (const Case& c : cases) {
        if (!c.reason)
            continue;
        SCOPED_TRACE(c.file);
        // Emptied for each case, so that exactly one message per attempt can be demanded.
        prompts->shown.clear();
        openPage(backstage::PrintPage);
        auto* printers = menu().findChild<QComboBox*>("aocbPrinters");
        printers->setCurrentIndex(printers->count() - 1);
        emit printers->activated(printers->count() - 1);
        prompts->fileAnswers = {{{c.file}, 0}};
        menu().findChild<QToolButton*>("agbPrint")->click();
        EXPECT_FALSE(menu().isOpen());
        ASSERT_EQ(prompts->shown.size(), 1u);
        EXPECT_EQ(prompts->shown[0], "Cannot create file \"" + c.file + "\". " + c.reason);
    }
    QFile kept(QString::fromStdString(readOnlyFile));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old pdf");
    // Hidden files are listed as well, because a scratch file may have a name that begins with a
    // dot.
    EXPECT_EQ(QDir(QString::fromStdString(path(""))).entryList({"*kept*"}, QDir::Files | QDir::Hidden),
              QStringList{"kept.pdf"})
        << "no scratch file is left beside the target";
    // Write permission is given back so that the temporary folder can be removed after the test.
    QFile::setPermissions(QString::fromStdString(readOnlyFolder), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);

    // A PDF that exists is replaced whole.
    const std::string again = path("again.pdf");
    // The second round meets the file of the first. The PDF entry chosen in the loop above is
    // still in force, so only the file name is supplied.
    for (int k = 0; k < 2; ++k) {
        openPage(backstage::PrintPage);
        prompts->fileAnswers = {{{again}, 0}};
        menu().findChild<QToolButton*>("agbPrint")->click();
    }
    QFile written(QString::fromStdString(again));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The end mark must be the last thing in the file, so no rest of the earlier PDF may follow
    // the new one.
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
}

TEST_F(AppMenu, AStyleKeptPermanentlyIsTheStyleOfTheNextStart)
{
    createShown();
    QComboBox* style = win->aocb_AppStyle;
    const int black2019 = style->findText("Office 2019 Black");
    ASSERT_EQ(black2019, 12);
    style->setCurrentIndex(black2019);
    emit style->activated(black2019);
    openPage(backstage::OptionsPage);
    // Applying comes before storing. After that the window is destroyed and the options are set up
    // anew, which stands for the next start: the style can then only come from what was stored.
    menu().findChild<QToolButton*>("agbOptionsApply")->click();
    menu().findChild<QToolButton*>("agbOptionsWriteRegistry")->click();
    win.reset();

    initOptions();
    createShown();
    EXPECT_EQ(options().AppStyle, 12);
    EXPECT_EQ(win->aocb_AppStyle->currentText(), "Office 2019 Black");
    // Captions stay readable on the dark pages.
    EXPECT_EQ(menu().findChild<QLabel*>("FileMenuHeader1")->palette().color(QPalette::WindowText),
              QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(AppMenu, RestoreDefaultsTakesTheOptionsBack)
{
    createShown();
    // Both values differ from the defaults 15 and 10, so the checks below fail if the button does
    // nothing.
    options().Plot_FlipThrough_Interval = 40;
    options().UndoSteps = 3;
    openPage(backstage::OptionsPage);
    menu().findChild<QToolButton*>("agbOptionsReset")->click();
    EXPECT_EQ(options().Plot_FlipThrough_Interval, 15);
    EXPECT_EQ(options().UndoSteps, 10);
}

TEST_F(AppMenu, ExitClosesTheProgramAndStoresTheRecentFiles)
{
    createShown();
    const std::string a = writeTqd("a.tqd", 1);
    win->path = {QString::fromStdString(a)};
    ActionFileOpenExecute(*win);
    win->AdvToolBarPager1->applicationButton()->click();
    // The list of recent files is read from a store opened after the window has closed, under the
    // name of the first entry, so it must have been written on the way out.
    menu().item(backstage::Exit)->click();
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(platform::SettingsStore(platform::SettingsStore::RecentGroup).readText("filename0"), a);
}

} // namespace
