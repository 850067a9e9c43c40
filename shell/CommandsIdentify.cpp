// Commands of the Identify ribbon page: open and save spectral databases, import reference
// spectra, load search definitions, load, search and unload sample spectra, save and load
// search results. They find (or create) the identification view and call it.

#include "shell/Commands.h"
#include "shell/FileOpen.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Text.h"
#include "database/DatabaseFiles.h"
#include "database/DatabaseOptionsDia.h"
#include "database/IdentityFrame.h"
#include "formats/OpenPipeline.h"
#include "platform/FolderEdit.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>

namespace ardeno {

namespace {

// Each command here follows one path: find the identification view, ask for files, let the view or
// its SpecDB do the work, then refresh the grid, the ribbons and the status text. The helpers at
// the top supply the edition's file filters, the start folders and the lookup of the view. The
// commands share the remembered folders in options() and the last database name, so one dialog
// influences where the next one starts. Busy cursors are ended before a message is shown.
// identify() wraps each command so that an error that escapes it becomes a message, and
// buildIdentifyOptionButtons needs the registered catalogue to exist first.
bool tamsorin() { return coreSettings().EditionVariant == edition::Tamsorin; }

// The folder of a file, without a trailing '/'.
std::string folderName(const std::string& fileName)
{
    // "/data/refs/a.tqdd" gives "/data/refs"; a bare file name gives an empty string, which
    // folderExists rejects.
    return std::filesystem::path(fileName).parent_path().string();
}

bool folderExists(const std::string& folder)
{
    // The error_code form makes an unreadable or malformed path count as "no folder" instead of
    // throwing.
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

// The dialogs' filters, F1 to F5 (the Tamsorin edition has its own).
enum class Filter { OpenDatabase, SaveDatabase, OpenSearches, SaveSearches, OpenResults };

std::string filterText(Filter f)
{
    const std::string product = coreSettings().ProductNameText;
    const auto entry = [](const std::string& description, const char* patterns) {
        return fileDialogFilterEntry(description, patterns);
    };
    // Each entry is one line of the dialog's file type list, and ";;" is the separator Qt expects
    // between them. In this edition's branch, the first entry of an open filter accepts two
    // extensions and the second only its own.
    QStringList entries;
    if (tamsorin()) {
        switch (f) {
        case Filter::OpenDatabase:
            entries << entry("all spectral database file types", "*.TQDD;*.QELD")
                    << entry("Tamsorin spectral database", "*.qeld");
            break;
        case Filter::SaveDatabase: entries << entry("Tamsorin spectral database", "*.qeld"); break;
        case Filter::OpenSearches:
            entries << entry("all search definition file types", "*.TQDS;*.QELS")
                    << entry("Tamsorin spectral search definition", "*.qels");
            break;
        case Filter::SaveSearches: entries << entry("Tamsorin spectral search definition", "*.qels"); break;
        case Filter::OpenResults:
            entries << entry("all search result file types", "*.TQSR;*.QELR") << entry("Tamsorin search result", "*.qelr");
            break;
        }
    } else {
        switch (f) {
        // Opening and saving share one entry here, because this branch knows a single extension
        // for each kind of file.
        case Filter::OpenDatabase:
        case Filter::SaveDatabase: entries << entry(product + " spectral database", "*.tqdd"); break;
        case Filter::OpenSearches:
        case Filter::SaveSearches: entries << entry(product + " spectral search definition", "*.tqds"); break;
        case Filter::OpenResults: entries << entry(product + " search result", "*.tqsr"); break;
        }
    }
    return entries.join(";;").toStdString();
}

// The name a database dialog proposes: the last one chosen, without its extension.
std::string& previousDatabaseName()
{
    // A function-local static, so the name lasts until the program ends and is shared by the open
    // and save dialogs. It holds the full name with its extension; callers strip that when they
    // propose it.
    static std::string name;
    return name;
}

std::string withoutExtension(const std::string& fileName)
{
    // Only the last extension goes: "/db/a.b.tqdd" becomes "/db/a.b". The folder stays in the
    // result, and an empty name stays empty.
    return std::filesystem::path(fileName).replace_extension().string();
}

// Where a database dialog starts: the name field when it names a folder, else the save folder.
std::string databaseFolder(const TFrameIdentity& view)
{
    // The field may hold a file name or plain text as well. Only an existing folder is used from
    // it.
    const std::string named = view.aeDataBaseName->text().toStdString();
    return folderExists(named) ? named : options().Speicherordner;
}

// The current identification view; with create, a new one when there is none.
TFrameIdentity* findIdentityView(TMainWin& win, bool create)
{
    // Refreshes the current page index and view pointers, which the tests below read.
    win.DetectCurrentview();
    // Creates a page when none is open and also when pages are open but none has given an
    // identification view.
    if ((win.CurrentPageindex == -1 || !win.CurrentIdentityFrame) && create) {
        win.CreateViewPage(ViewKind::Identity);
        // The new page has to be detected before the pointer is read. Creation can still fail,
        // which shows as a null result, so callers test even with create set.
        win.DetectCurrentview();
    }
    return win.CurrentPageindex == -1 ? nullptr : win.CurrentIdentityFrame.data();
}

// Brings the view's page to the front.
void activate(TMainWin& win, TFrameIdentity& view)
{
    // Climbs from the view through its parents to the first ViewPage. If there is none, the pager
    // is left as it is.
    for (QWidget* w = view.parentWidget(); w; w = w->parentWidget())
        if (auto* page = qobject_cast<platform::ViewPage*>(w)) {
            win.AdvOfficePager1->setActivePage(page);
            break;
        }
    // Switching pages changes what is current, so the state is read again before a caller tests
    // CurrentPageType.
    win.DetectCurrentview();
}

// The view of a command that needs one on the front page: null (after the message) when
// there is none.
TFrameIdentity* frontView(TMainWin& win, const char* missingText)
{
    // Does not create a view: the commands that come here need data that a new, empty view would
    // not have.
    TFrameIdentity* view = findIdentityView(win, false);
    if (!view) {
        ShowMessage(missingText);
        return nullptr;
    }
    activate(win, *view);
    // Null can also mean that the page did not come to the front; in that case no message has been
    // shown.
    return win.CurrentPageType == ViewKind::Identity ? view : nullptr;
}

void setPanel(TMainWin& win, int panel, const QString& text)
{
    // The status bar may be absent; the text is then dropped.
    if (win.AdvOfficeStatusBar1)
        win.AdvOfficeStatusBar1->setPanelText(panel, text);
}

// The names chosen, in ascending order without regard to case, each once.
std::vector<std::string> sortedNames(std::vector<std::string> names)
{
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The upper-case forms decide the order and the names as written break ties, which puts
        // identical names side by side as unique needs. "b", "A", "a", "A" becomes "A", "a", "b":
        // names that differ only in case both stay.
        const std::string ua = asciiUpper(a), ub = asciiUpper(b);
        return ua != ub ? ua < ub : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> askOpen(const char* caption, const std::string& folder, const std::string& filter,
                                 const std::string& fileName = {})
{
    // Callers take an empty list to mean that nothing was chosen and end without a message. The
    // list may hold several names; ActionDatabaseOpenExecute uses only the first.
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = caption;
    q.folder = folder;
    q.filter = filter;
    q.fileName = fileName;
    return prompts().askOpenFileNames(q).fileNames;
}

// What a reader's error becomes: the file's name, then the reason.
std::string fileProblem(const std::string& fileName, const std::exception& e)
{
    return fileReadProblem(fileName, e);
}

// Reads the spectrum files in order, each record handed to take; the progress text is
// written as files are read. A file that fails ends the reading: the records it gave before
// are taken, and its error comes back with its name.
std::string readSpectrumFiles(TMainWin& win, const std::vector<std::string>& names,
                              const std::function<void(const std::string&)>& beforeFile,
                              const std::function<void(SpekPtr)>& take)
{
    const int n = static_cast<int>(names.size());
    for (int i = 0; i < n; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        // progressShown decides for which files the text is renewed, so a long list does not
        // repaint the window for each one.
        if (progressShown(i, n)) {
            setPanel(win, 1, QString(" Spectrum file %1 of %2").arg(i + 1).arg(n));
            // The loop does not return to the event loop, so the window is painted at once to make
            // the new text visible.
            win.repaint();
        }
        // Set before reading, so the folder is remembered even when this file fails.
        options().Spektrenordner = folderName(name);
        beforeFile(name);
        // Declared outside the try block so that records read before an error survive it and can
        // still be handed on.
        SpekList list;
        std::string problem;
        // Only the loading is covered. An error thrown by beforeFile or take passes through to the
        // command's caller.
        try {
            LoadSpectrumListInto(list, name);
        } catch (const std::exception& e) {
            problem = fileProblem(name, e);
        }
        // Null records are skipped. Ownership of the others moves to take, and the list is not
        // used afterwards.
        for (SpekPtr& s : list)
            if (s)
                take(std::move(s));
        // Files after the failed one are not opened: if the second of five fails, three to five
        // are left out.
        if (!problem.empty())
            return problem;
    }
    return {};
}

// ---- the commands ----------------------------------------------------------------------------

void ActionDatabaseOpenExecute(TMainWin& win)
{
    // Loading a database is a way to start, so a missing view is created here instead of being
    // reported.
    TFrameIdentity* view = findIdentityView(win, true);
    if (!view)
        return;
    activate(win, *view);
    const std::vector<std::string> chosen = askOpen("Load Database", databaseFolder(*view),
                                                    filterText(Filter::OpenDatabase),
                                                    withoutExtension(previousDatabaseName()));
    if (chosen.empty())
        return;
    const std::string& file = chosen.front();
    // Name and folder are stored before the load, so after a failure the next dialog still starts
    // at the same file.
    previousDatabaseName() = file;
    options().Speicherordner = folderName(file);
    BusyCursor busy;
    try {
        view->OpenDatabase(file);
    } catch (const std::exception& e) {
        // Ends the busy state first, because the error dialog waits for the user.
        busy.done();
        win.SetRibbons();
        prompts().showError(e.what()); // names the file that failed
        return;
    }
    busy.done();
    win.SetRibbons();
}

void ActionDatabaseSaveExecute(TMainWin& win)
{
    TFrameIdentity* view = frontView(win, "Please load database and sample files first!");
    if (!view)
        return;
    FileDialogQuery q;
    q.objectName = "SaveSpec";
    q.caption = "Save Database";
    q.folder = databaseFolder(*view);
    q.filter = filterText(Filter::SaveDatabase);
    // With no earlier name in this session, the text of the name field is proposed.
    q.fileName = previousDatabaseName().empty() ? view->aeDataBaseName->text().toStdString()
                                                : withoutExtension(previousDatabaseName());
    const FileDialogAnswer answer = prompts().askSaveFileName(q);
    if (answer.fileNames.empty())
        return;
    const std::string& typed = answer.fileNames.front();
    options().Speicherordner = folderName(typed);
    // The companion files and the load filter rely on the structure extension. The dialog
    // asked about the name typed; a name that only now exists is asked about here.
    const std::string file = withExtension(typed, databaseExtension(DatabaseFile::Structure));
    if (file != typed && fileExists(file) &&
        !prompts().askYesNo(std::filesystem::path(file).filename().string() +
                                " already exists.\r\nDo you want to replace it?",
                            false))
        return;
    // Reached only when the name is final, so declining to replace the file keeps the earlier
    // proposal, though the folder has already been remembered.
    previousDatabaseName() = file;
    BusyCursor busy;
    try {
        view->SaveDatabase(file);
    } catch (const std::exception& e) {
        busy.done();
        win.SetRibbons();
        prompts().showError(e.what());
        return;
    }
    busy.done();
    win.SetRibbons();
}

void ActionDatabaseImportSpectraExecute(TMainWin& win)
{
    TFrameIdentity* view = findIdentityView(win, true);
    if (!view) {
        ShowMessage("Please load database first!");
        return;
    }
    activate(win, *view);
    std::string folder = folderExists(options().Spektrenordner) ? options().Spektrenordner : std::string();
    // A root of more than two characters wins over the last spectrum folder: "C:" is too short,
    // "C:/" is long enough.
    if (utf8Length(view->SpecDB->DataPathRoot()) > 2)
        folder = view->SpecDB->DataPathRoot();
    const std::vector<std::string> names =
        sortedNames(askOpen("Import Reference Spectra", folder, spectrumOpenFilter(true).toStdString()));
    if (names.empty())
        return;
    std::string problem;
    {
        BusyCursor busy;
        TSpectralDataBase& db = *view->SpecDB;
        // Nothing has to be prepared per file, so beforeFile is empty. Each record goes straight
        // into the database of the view.
        problem = readSpectrumFiles(
            win, names, [](const std::string&) {}, [&db](SpekPtr s) { db.AddRefEntry(std::move(s)); });
        // Runs also when a file failed, so that the records taken before the error appear in the
        // grid.
        view->AddRefEntriesToGrid();
    }
    // Replaces the progress text left by the last file. The error itself is shown last, after the
    // busy cursor's scope has closed.
    setPanel(win, 1, " ");
    win.SetRibbons();
    if (!problem.empty())
        prompts().showError(problem);
}

void ActionSearchDefinitionOpenExecute(TMainWin& win)
{
    win.DetectCurrentview();
    // Takes the current view as it is and does not bring its page to the front.
    TFrameIdentity* view = win.CurrentIdentityFrame;
    if (!view) {
        ShowMessage("Please open Database first!");
        return;
    }
    const std::vector<std::string> chosen =
        askOpen("Load Search Definitions", databaseFolder(*view), filterText(Filter::OpenSearches));
    // Files are opened in the order the dialog gave them. The first failure ends the loop, and the
    // definitions opened before it are not taken back.
    for (const std::string& file : chosen) {
        options().Speicherordner = folderName(file);
        try {
            view->OpenSearchDefinition(file);
        } catch (const std::exception& e) {
            prompts().showError(e.what()); // names the file
            break;
        }
    }
    win.SetRibbons();
}

void ActionSearchDefinitionSaveExecute(TMainWin& win)
{
    // The definitions are written with the database; the command only remembers the folder.
    win.DetectCurrentview();
    TFrameIdentity* view = win.CurrentIdentityFrame;
    if (!view || win.CurrentPageType != ViewKind::Identity)
        return;
    FileDialogQuery q;
    q.objectName = "SaveSpec";
    q.caption = "Save Search Definitions";
    q.folder = databaseFolder(*view);
    q.filter = filterText(Filter::SaveSearches);
    const FileDialogAnswer answer = prompts().askSaveFileName(q);
    if (!answer.fileNames.empty())
        options().Speicherordner = folderName(answer.fileNames.front());
}

void ActionSampleSpectraOpenExecute(TMainWin& win)
{
    win.DetectCurrentview();
    if (win.CurrentPageindex == -1)
        win.CreateViewPage(ViewKind::Spectra);
    // No view is created here: samples are loaded into an identification view that already exists.
    TFrameIdentity* view = findIdentityView(win, false);
    if (!view) {
        ShowMessage("Please load database first!");
        return;
    }
    activate(win, *view);
    TSpectralDataBase& db = *view->SpecDB;
    std::string folder = folderExists(options().Spektrenordner) ? options().Spektrenordner : std::string();
    // An existing sample root takes precedence over the folder last used for spectra.
    if (folderExists(db.SamplePathRoot()))
        folder = db.SamplePathRoot();
    const std::vector<std::string> names =
        sortedNames(askOpen("Load Sample Spectra", folder, spectrumOpenFilter(false).toStdString()));
    if (names.empty())
        return;
    std::string problem;
    {
        BusyCursor busy;
        problem = readSpectrumFiles(
            win, names,
            [&db](const std::string& name) {
                // The first file gives the database its sample root if it has none of at least two
                // characters. Once such a root is set, files from other folders do not change it.
                if (utf8Length(db.SamplePathRoot()) < 2)
                    db.setSamplePathRoot(folderName(name));
            },
            [&db](SpekPtr s) {
                // Sets the line style before the spectrum is handed over, whatever style the file
                // gave it.
                s->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
                db.AddSampleSpec(s); // a spectrum already listed under its sample is released
            });
        // As with the reference import, the samples taken before a failed file are still listed.
        view->AddSamplesToGrid();
    }
    setPanel(win, 1, " ");
    win.SetRibbons();
    if (!problem.empty())
        prompts().showError(problem);
}

void ActionSampleSpectraCloseExecute(TMainWin& win)
{
    TFrameIdentity* view = findIdentityView(win, false);
    if (!view) {
        ShowMessage("Nothing to unload. No Identification View open!");
        return;
    }
    // Works on the view without activating its page, so samples can be unloaded while another page
    // is in front.
    view->UnloadSearchResults();
    win.SetRibbons();
}

void ActionDatabaseExecuteSearchExecute(TMainWin& win)
{
    TFrameIdentity* view = findIdentityView(win, false);
    if (!view) {
        ShowMessage("Please load database and sample files first!");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    {
        // The inner scope ends the busy cursor as soon as the search is over, before the time is
        // written.
        BusyCursor busy;
        view->ExecuteDatabaseSearch();
    }
    // The clock counts whole milliseconds, so 1250 becomes 1.25 seconds.
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    setPanel(win, 3, "  library search: " + QString::fromStdString(FloatToStr(seconds)) + " sec\r\n");
    win.SetRibbons();
}

void ActionDatabaseSaveResultsExecute(TMainWin& win)
{
    TFrameIdentity* view = frontView(win, "Please load database and sample files first!");
    if (!view)
        return;
    try {
        // The results go to the sample root without asking for a place. An error is shown here and
        // does not reach the wrapper in identify().
        view->SpecDB->SaveSampleResultsToFile(view->SpecDB->SamplePathRoot());
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
}

void ActionDatabaseLoadResultsExecute(TMainWin& win)
{
    TFrameIdentity* view = frontView(win, "Please load database first!");
    if (!view)
        return;
    const std::string root = view->SpecDB->DataPathRoot();
    // The data root is used only if it has three characters or more and exists; otherwise the
    // dialog starts in the save folder. "C:" therefore falls back.
    const std::string folder = utf8Length(root) >= 3 && folderExists(root) ? root : options().Speicherordner;
    const std::vector<std::string> chosen = askOpen("Load Search Results", folder, filterText(Filter::OpenResults));
    if (chosen.empty())
        return;
    // The field shows the folder of the first chosen file and is set before loading, so it changes
    // even if a file fails.
    view->adeSampleFilesDirectory->setText(QString::fromStdString(folderName(chosen.front())));
    std::string problem;
    {
        BusyCursor busy;
        // Stops at the first file that fails. The results read up to then are kept and appear in
        // the grid below.
        for (const std::string& file : chosen) {
            try {
                view->SpecDB->OpenSampleResultFromFile(file);
            } catch (const std::exception& e) {
                problem = fileProblem(file, e);
                break;
            }
        }
        view->AddSamplesToGrid();
    }
    win.SetRibbons();
    if (!problem.empty())
        prompts().showError(problem);
}

void ActionDatabaseExportAllResultsExcelExecute(TMainWin& win)
{
    TFrameIdentity* view = frontView(win, "Please load database and sample files first!");
    if (!view)
        return;
    // If the export throws, this object is destroyed while the stack unwinds, before the wrapper
    // in identify() shows the message.
    BusyCursor busy;
    view->SaveSampleGridToExcelFile();
}

void ActionDatabaseExportSampleResultExcelExecute(TMainWin& win)
{
    TFrameIdentity* view = frontView(win, "Please load database and sample files first!");
    if (!view)
        return;
    // Stops before the export when there are no samples, since this command writes results sample
    // by sample.
    if (view->SpecDB->SamplesCount() == 0) {
        ShowMessage("Nothing to create: no samples loaded!");
        return;
    }
    BusyCursor busy;
    view->SaveSingleSamplesGridToExcelFiles();
}

// Where the search reports went: the file, or the folder and the files in it.
std::string reportsWrittenText(const std::vector<std::string>& files)
{
    // The list must not be empty, because front() is read below; the caller tests that. A single
    // report is named with its full path.
    if (files.size() == 1)
        return "Search report written to " + files.front();
    // The folder comes from the first file, so the reports are taken to lie together. "/r/a.pdf"
    // and "/r/b.pdf" give "2 search reports written to /r:" and then the two names on their own
    // lines.
    std::string text = std::to_string(files.size()) + " search reports written to " +
                       std::filesystem::path(files.front()).parent_path().string() + ":";
    for (const std::string& f : files)
        text += "\r\n" + std::filesystem::path(f).filename().string();
    return text;
}

void ActionDatabaseCreatePDFReportsExecute(TMainWin& win)
{
    TFrameIdentity* view = frontView(win, "Please load database and sample files first!");
    if (!view)
        return;
    // Declared outside the scope so the names outlive the busy cursor and the message appears with
    // the normal pointer.
    std::vector<std::string> written;
    {
        BusyCursor busy;
        written = view->SaveSingleSamplesGridToPDFFiles();
    }
    // An empty list means no report was written, and the command then ends without a message.
    if (!written.empty())
        ShowMessage(reportsWrittenText(written));
}

void ActionDatabaseOptionsExecute(TMainWin& win)
{
    win.DetectCurrentview();
    // The dialog also opens without a view; it then gets null and only the settings to work on.
    TFrameIdentity* view = win.CurrentPageindex == -1 ? nullptr : win.CurrentIdentityFrame.data();
    runModalDialog(win, new TDatabaseOptionsDia(options().IdentifySettings, view, &win), 400, 475);
}

// Builds an entry whose run function catches standard exceptions, so the commands need their own
// handlers only where they must add a file name or finish something first.
CommandDef identify(const char* id, const char* caption, const char* group, void (*run)(TMainWin&), bool large = false)
{
    CommandDef d;
    d.id = id;
    d.caption = caption;
    d.guard = Guard::Free; // each finds its view and says what is missing
    // An error of the database or the view ends the command with its message; the cursor
    // and the ribbon states come back first.
    d.run = [run](TMainWin& win) {
        try {
            run(win);
        } catch (const std::exception& e) {
            win.SetRibbons();
            prompts().showError(e.what());
        }
    };
    d.ribbonPage = "atpIdentify";
    d.ribbonGroup = group;
    d.large = large;
    return d;
}

} // namespace

// The ids are the keys by which commands are executed, so renaming one here also means changing
// the places that run it by name.
void registerIdentifyCommands(std::vector<CommandDef>& c)
{
    c.push_back(identify("ActionDatabaseOpen", "Load Database...", "atbDatabase", &ActionDatabaseOpenExecute, true));
    c.push_back(identify("ActionDatabaseSave", "Save Database...", "atbDatabase", &ActionDatabaseSaveExecute));
    c.push_back(identify("ActionDatabaseImportSpectra", "Import Reference Spectra...", "atbDatabase",
                         &ActionDatabaseImportSpectraExecute));
    CommandDef folders = identify("ActionDatabaseImportFolder", "Import Reference Data Folders...", "atbDatabase",
                                  [](TMainWin&) {});
    folders.enabled = false;
    c.push_back(std::move(folders));
    c.push_back(identify("ActionSearchDefinitionOpen", "Load Search Definitions...", "atbDatabase",
                         &ActionSearchDefinitionOpenExecute));
    CommandDef saveSearches = identify("ActionSearchDefinitionSave", "Save Search Definitions...", "atbDatabase",
                                       &ActionSearchDefinitionSaveExecute);
    saveSearches.enabled = false;
    saveSearches.visible = false;
    c.push_back(std::move(saveSearches));
    c.push_back(identify("ActionSampleSpectraOpen", "Load Sample Spectra...", "atbSamples",
                         &ActionSampleSpectraOpenExecute, true));
    c.push_back(identify("ActionDatabaseExecuteSearch", "Execute Database Search", "atbSamples",
                         &ActionDatabaseExecuteSearchExecute, true));
    c.push_back(identify("ActionSampleSpectraClose", "Unload Sample Spectra", "atbSamples",
                         &ActionSampleSpectraCloseExecute));
    c.push_back(identify("ActionDatabaseSaveResults", "Save Search Results", "atbResults",
                         &ActionDatabaseSaveResultsExecute));
    c.push_back(identify("ActionDatabaseLoadResults", "Load Search Results...", "atbResults",
                         &ActionDatabaseLoadResultsExecute));
    c.push_back(identify("ActionDatabaseExportSampleResultExcel", "Result to Excel", "atbResults",
                         &ActionDatabaseExportSampleResultExcelExecute));
    c.push_back(identify("ActionDatabaseExportAllResultsExcel", "All Results to Excel", "atbResults",
                         &ActionDatabaseExportAllResultsExcelExecute));
    // The id and the function differ in name; callers use the id.
    c.push_back(identify("ActionDatabaseCreateSearchReports", "Create PDF Search Report(s)", "atbResults",
                         &ActionDatabaseCreatePDFReportsExecute));
    // The option buttons built below execute this command by its id.
    c.push_back(identify("ActionDatabaseOptions", "Database Options...", "atbOptions", &ActionDatabaseOptionsExecute));
}

void buildIdentifyOptionButtons(TMainWin& win)
{
    // Page and group are looked up by name. Both must exist already, so this has to be called
    // after the ribbon has been built from the commands.
    platform::RibbonPage* page = win.ribbonPage("atpIdentify");
    platform::RibbonGroup* group = page ? page->group("atbOptions") : nullptr;
    if (!group)
        throw std::logic_error("the Identify options group is built with the command catalogue");
    // Each opens the options dialog on its page.
    const struct {
        const char* name;
        const char* caption;
        int page;
    } buttons[] = {{"agbDatabaseOptions", "Database", 0}, {"agbSearchOptions", "Search", 1}, {"agbReportOptions", "Reports", 2}};
    for (const auto& b : buttons) {
        platform::GlowButton* button = group->addGlowButton(b.name, b.caption, QIcon::fromTheme("configure"), false);
        // The tab number is copied into the closure because the array is gone once this function
        // returns. With win as the context object, Qt drops the connection when the window is
        // destroyed.
        QObject::connect(button, &QToolButton::clicked, &win, [tab = b.page] {
            // Stored before the command runs, since the dialog is constructed from these settings.
            // A click on "Reports" stores 2, and the value stays there afterwards unless something
            // else changes it.
            options().IdentifySettings.Tabtype = tab;
            ActionDataModule1()->execute("ActionDatabaseOptions");
        });
    }
}

} // namespace ardeno
