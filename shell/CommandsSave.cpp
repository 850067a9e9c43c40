// Commands of the File menu that save, export, paste and print.

#include "shell/SaveCommands.h"

#include "shell/AppMenu.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/BatchExportDialog.h"
#include "shell/RruffDialog.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "core/Undo.h"
#include "core/Utils.h"
#include "formats/ClipboardTable.h"
#include "formats/CsvReader.h"
#include "formats/SaveDispatcher.h"
#include "platform/Platform.h"
#include "platform/Shell.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartExport.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "view/FlipThrough.h"
#include "view/SpectraFrame.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace ardeno {

// The last save name and its filter index, shared by the data and plot commands. The index may
// therefore refer to either type table, and the name may be a picture's.
FileDialogMemory& SaveSpec()
{
    static FileDialogMemory m;
    return m;
}

// Kept apart from SaveSpec, so opening a file does not change the name that Save Data writes to
// again.
FileDialogMemory& OpenSpek()
{
    static FileDialogMemory m;
    return m;
}

// Returned by reference, so a change made through it holds for later dumps;
// ActionOpenUnknownBinaryExecute reads the offset, length and record size from here.
TBinaryDumpSettings& BinaryDumpSettings()
{
    static TBinaryDumpSettings s;
    return s;
}

// The position in the list is the filter index, so filter texts and extensions must be taken from
// the same list in the same order. Entry 0 is the fallback for an index that does not fit.
// Extensions must be lower case with their dot, because ActionSaveDataExecute compares them with a
// lower-cased name.
std::vector<SaveFileType> saveDataTypes(int editionVariant)
{
    const SaveFileType spc{"THERMO Galactic  GRAMS  (*.spc)", ".spc"};
    const SaveFileType dx{"JCAMP-DX 4.24/5.0  (*.dx)", ".dx"};
    const SaveFileType csv{"Excel compatible ASCII [xy..xy..xy..xy]  (*.csv)", ".csv"};
    switch (editionVariant) {
    case edition::None:
        return {{"Korvane binary file  (*.tqd)", ".tqd"},
                {"Morlix32  binary file  (*.spv)", ".spv"},
                spc,
                dx,
                {"Morlix32  ASCII [x..yyyy]  (*.dat)", ".dat"},
                csv,
                {"FOSS WinISI/ ISIScan NIR spectra  (*.nir)", ".nir"}};
    case edition::Tamsorin:
        return {{"Tamsorin binary file  (*.qel)", ".qel"}, spc, dx, csv};
    default:
        return {{editionConstants(editionVariant).ProductName + "  binary file  (*.tqd)", ".tqd"}, spc, dx, csv};
    }
}

// No extension here occurs in saveDataTypes. Save Data depends on that to tell a picture's name
// from a data name, so a format added to both tables would break the distinction.
const std::vector<SaveFileType>& savePlotTypes()
{
    static const std::vector<SaveFileType> types = {
        {" Windows Bitmap  (*.bmp)", ".bmp"},
        {"Windows Enhanced Metafile (*.emf)", ".emf"},
        {"Encapsulated Postscript  (*.eps)", ".eps"},
        {"Portable Document Format  (*.pdf)", ".pdf"},
        {"Portable Network Graphics  (*.png)", ".png"},
        {"Scalable vector graphics  (*.svg)", ".svg"},
        {"Windows Metafile  (*.wmf)", ".wmf"},
    };
    return types;
}

namespace {

// The name without its extension (the part after the last dot of the file part).
std::string withoutExtension(const std::string& name)
{
    // A dot before the last slash belongs to a folder: "run.1/sample" stays whole, while
    // "run.1/a.b.csv" becomes "run.1/a.b".
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(0, dot) : name;
}

std::string twoDigits(int k)
{
    // Pads to at least two digits and never cuts: 7 gives "07", 100 stays "100".
    std::string s = std::to_string(k);
    return s.size() < 2 ? "0" + s : s;
}

std::string filterText(const std::vector<SaveFileType>& types)
{
    // Qt's file dialogs separate filter entries with ";;", so it goes before each entry but the
    // first.
    std::string f;
    for (const SaveFileType& t : types)
        f += (f.empty() ? "" : ";;") + t.filter;
    return f;
}

// The extension a filter entry gives; empty for an entry the table does not have.
std::string extensionOf(const std::vector<SaveFileType>& types, int index)
{
    // The index can come from the other table: 5, left by saving a plot as .svg, is outside a
    // four-entry data list and gives an empty extension.
    return index >= 0 && index < static_cast<int>(types.size()) ? types[static_cast<std::size_t>(index)].extension
                                                                 : std::string();
}

std::vector<std::string> extensionsOf(const std::vector<SaveFileType>& types)
{
    std::vector<std::string> e;
    for (const SaveFileType& t : types)
        e.push_back(t.extension);
    return e;
}

// The current spectra view when it holds a spectrum.
TFrameSpectra* viewWithSpectra(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    // Covers both a missing view and an empty one, so callers need only one null test.
    return view && !view->Spektren.empty() ? view : nullptr;
}

// Writes the view's spectra or plot; an error is shown. True when the file was written.
bool saveView(TMainWin& win, TFrameSpectra& view, const std::string& fileName)
{
    // Holds pointers into the view rather than copies, so the view must outlive the call. Chart,
    // axes and spectra all go along because the name may ask for data or for a picture.
    const SaveView target{view.SpectraChart, &view.Achsen, &view.Spektren};
    try {
        SaveSpectrumListToFile(view.Spektren, fileName, target, &win.MRUList);
    } catch (const std::exception& e) {
        prompts().showError(e.what());
        return false;
    }
    // Reached only after a successful write, so the menu's recent files and folders are not
    // refreshed for a failed one. The menu frame may not exist yet.
    if (win.FileMenuFrame) {
        win.FileMenuFrame->UpdateMRUPolyList();
        win.FileMenuFrame->UpdateMRUFolderPolyList();
    }
    return true;
}

// The folder of a chosen name, as the save folder option keeps it (no trailing '/').
std::string folderOfName(const std::string& name)
{
    return QFileInfo(QString::fromStdString(name)).absolutePath().toStdString();
}

} // namespace

std::string proposeNumberedName(const std::string& lastName, const std::string& extension)
{
    // A whole number after the last underscore is counted on; anything else starts a new count at
    // 1. "scan_07.csv" with ".spc" gives n = "scan", k = 8 and so "scan_08.spc", while
    // "scan_a.csv" gives "scan_a_01.spc".
    std::string n = withoutExtension(lastName);
    int k = 1;
    const std::size_t underscore = n.rfind('_');
    if (underscore != std::string::npos && IsIntegerText(n.substr(underscore + 1))) {
        k = StrToInt(n.substr(underscore + 1)) + 1;
        n.resize(underscore);
    }
    // Skips names already on disk, but only those with the wanted extension: an existing
    // "scan_08.csv" does not block "scan_08.spc". Free numbers below the starting one are not
    // used.
    while (fileExists(n + "_" + twoDigits(k) + extension))
        ++k;
    return n + "_" + twoDigits(k) + extension;
}

void ActionSaveDataAsExecute(TMainWin& win)
{
    TFrameSpectra* view = viewWithSpectra(win);
    if (!view)
        return;
    const int editionVariant = coreSettings().EditionVariant;
    const std::vector<SaveFileType> types = saveDataTypes(editionVariant);
    FileDialogMemory& memory = SaveSpec();
    FileDialogQuery q;
    q.objectName = "SaveSpec";
    q.caption = "Save As";
    q.folder = options().Speicherordner;
    q.filter = filterText(types);
    q.filterIndex = memory.filterIndex;
    if (!memory.fileName.empty())
        q.fileName = proposeNumberedName(memory.fileName, extensionOf(types, memory.filterIndex));
    if (editionVariant == edition::Marev)
        q.filterIndex = 1;
    // After a plot was saved, the remembered index can lie past the end of the data types; the
    // first type is then selected.
    if (q.filterIndex >= static_cast<int>(types.size()))
        q.filterIndex = 0;
    // Goes in as the preselected filter and comes back as the user's choice, which is what gets
    // remembered.
    int filterIndex = q.filterIndex;
    const std::string name = askSaveFileName(q, extensionsOf(types), &filterIndex);
    // An empty name means no choice was made; leaving here keeps the remembered folder and name
    // unchanged.
    if (name.empty())
        return;
    // Started after the dialog has closed, so the time shown covers the saving and not the user's
    // choosing.
    QElapsedTimer timer;
    timer.start();
    // Folder and name are stored before the write, so they are offered again even when saving
    // fails.
    options().Speicherordner = folderOfName(name);
    memory = FileDialogMemory{name, filterIndex};
    if (!saveView(win, *view, name))
        return;
    // The timer counts milliseconds: 1250 becomes 1.25 seconds.
    const double seconds = static_cast<double>(timer.elapsed()) / 1000;
    win.AdvOfficeStatusBar1->setPanelText(3, "  save file(s): " + QString::fromStdString(FloatToStr(seconds)) + " sec\r\n");
}

void ActionSaveDataExecute(TMainWin& win)
{
    TFrameSpectra* view = viewWithSpectra(win);
    if (!view)
        return;
    // Only a name of a data format is saved to again: after Save Plot as the dialog's name
    // is a picture.
    const std::string name = SaveSpec().fileName;
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole name is kept.
    const std::string fileName = name.substr(name.rfind('/') + 1);
    bool dataName = false;
    // A usable name has something before the extension and no leading '*'. "Scan.SPC" passes
    // through the lower-casing; "*.spc", a bare ".spc" and "scan.png" do not.
    for (const SaveFileType& t : saveDataTypes(coreSettings().EditionVariant))
        dataName = dataName || (fileName.size() > t.extension.size() && !fileName.starts_with('*') &&
                                asciiLower(fileName).ends_with(t.extension));
    // The question is asked only for a data name. Answering no does not cancel the command but
    // leads to the Save As dialog, as does having no name yet.
    if (!dataName || !prompts().askYesNo(DataWillBeSavedText + name, true)) {
        ActionSaveDataAsExecute(win);
        return;
    }
    saveView(win, *view, name);
}

void ActionSavePlotExecute(TMainWin& win)
{
    TFrameSpectra* view = viewWithSpectra(win);
    if (!view)
        return;
    const std::vector<SaveFileType>& types = savePlotTypes();
    FileDialogQuery q;
    q.objectName = "SaveSpec";
    q.caption = "Save Plot as";
    q.folder = options().Speicherordner;
    q.filter = filterText(types);
    q.filterIndex = SavePlotDefaultFilter;
    // Only the extension is dropped and no number is counted up, so a plot is offered the name of
    // its data: "scan_07.csv" proposes "scan_07".
    if (!SaveSpec().fileName.empty())
        q.fileName = withoutExtension(SaveSpec().fileName);
    int filterIndex = q.filterIndex;
    const std::string name = askSaveFileName(q, extensionsOf(types), &filterIndex);
    if (name.empty())
        return;
    options().Speicherordner = folderOfName(name);
    // Replaces the data name as well, which is why the next Save Data asks for a name again.
    SaveSpec() = FileDialogMemory{name, filterIndex};
    saveView(win, *view, name);
}

void ActionCopyPlotToClipboardExecute(TMainWin& win)
{
    // An EEM chart takes precedence; the spectra view is considered only when there is none.
    if (platform::chart::Chart* eem = currentEEMChart(win)) {
        // The clipboard takes ownership of the mime data, so the smart pointer must let go of it
        // or it would be deleted twice.
        QGuiApplication::clipboard()->setMimeData(platform::chart::chartMimeData(*eem).release());
        return;
    }
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (win.CurrentFrameType != ViewKind::Spectra || !view || view->SpectraChart->seriesCount() < 1)
        return;
    QGuiApplication::clipboard()->setMimeData(platform::chart::chartMimeData(*view->SpectraChart).release());
}

void ActionCopyDataClipboardExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view || view->Spektren.empty())
        return;
    // While flipping, the spectra of the flip window.
    std::size_t first = 0, last = view->Spektren.size();
    if (view->Flipping) {
        // FlipStart counts from 1 and FlipEnd is inclusive; the loop needs a zero-based half-open
        // range. With 10 spectra, 3 to 5 becomes first = 2, last = 5, which copies indices 2, 3
        // and 4. The clamps keep both ends inside the list and last from falling below first.
        first = static_cast<std::size_t>(std::clamp(view->FlipStart - 1, 0, static_cast<int>(last)));
        last = static_cast<std::size_t>(std::clamp(view->FlipEnd, static_cast<int>(first), static_cast<int>(last)));
    }
    // Borrowed pointers; the view keeps ownership, so they must not be kept beyond this call.
    std::vector<const Spek_Type*> range;
    for (std::size_t i = first; i < last; ++i)
        range.push_back(view->Spektren[i].get());
    try {
        QGuiApplication::clipboard()->setText(QString::fromStdString(buildClipboardTable(range, view->Achsen)));
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
}

void ActionPasteDataExecute(TMainWin& win)
{
    win.DetectCurrentview();
    // With no page open, a spectra page is created first, so the paste has a view to go to.
    if (win.AdvOfficePager1->pageCount() == 0)
        win.CreateViewPage(ViewKind::Spectra);
    if (win.CurrentPageType != ViewKind::Spectra && win.CurrentPageType != ViewKind::Automation &&
        win.CurrentPageType != ViewKind::Acquisition)
        return;
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    // Must come before the list grows, so that the step holds the spectra as they were before the
    // paste.
    view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, PasteUndoName);
    // The count before pasting; from this index on, the spectra are the new ones.
    const std::size_t c = view->Spektren.size();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    SpekList list;
    std::string error;
    try {
        LoadCsvFile(list, QGuiApplication::clipboard()->text().toStdString(), 1);
    } catch (const std::exception& e) {
        error = e.what(); // the records read before the error are kept
    }
    // Ownership moves to the view, so the entries of list must not be used after this loop.
    for (SpekPtr& s : list)
        view->Spektren.push_back(std::move(s));
    for (std::size_t p = c; p < view->Spektren.size(); ++p) {
        // The number in the default legend is the position in the whole list: pasted after three
        // spectra, the first unnamed one becomes "from clipboard (4)".
        Spek_Type& s = *view->Spektren[p];
        if (s.Text1.empty())
            s.Text1 = "from clipboard (" + std::to_string(p + 1) + ")";
        if (!view->Flipping)
            view->ChartAddSpectrum(&s, false);
    }
    // While flipping, the loop adds no curves itself; the flip display is brought up to date once,
    // after all spectra are in.
    if (view->Flipping)
        win.UpdateFlipping(*view);
    if (!view->Spektren.empty()) {
        // The last spectrum decides the axes, so this comes before the axes are set and the plot
        // is recalculated.
        followSpectrumAxes(*view, *view->Spektren.back());
        view->Setachsen();
        view->ReCalcPlotSpectra();
    }
    win.AdvOfficeStatusBar1->setPanelText(0, " " + QString::number(view->Spektren.size()) + " Spectra");
    win.AdvOfficeStatusBar1->setPanelText(1, " ");
    win.SetRibbons();
    // Shown last, when the records that could be read are already in the view and drawn.
    if (!error.empty())
        prompts().showError(error);
}

void ActionPrintPreviewExecute(TMainWin& win)
{
    // The chart of the current spectra or EEM view.
    TFrameSpectra* view = win.CurrentSpectraFrame;
    platform::chart::Chart* chart = currentEEMChart(win);
    if (!chart && win.CurrentFrameType == ViewKind::Spectra && view)
        chart = view->SpectraChart;
    if (!chart)
        return;
    auto preview = platform::chart::createPrintPreview(*chart, &win);
    preview->setObjectName("PrintPreviewDialog");
    // Landscape, as the application menu prints: the chart is wider than high.
    preview->printer()->setPageOrientation(QPageLayout::Landscape);
    preview->resize(1000, 760);
    preview->exec();
}

void ActionOpenUnknownBinaryExecute(TMainWin& win)
{
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = "Open";
    // A folder that no longer exists is not passed on; the query then keeps its default.
    if (QDir(QString::fromStdString(options().Spektrenordner)).exists())
        q.folder = options().Spektrenordner;
    q.filter = "all spectral file types (*)";
    const FileDialogAnswer answer = prompts().askOpenFileNames(q);
    if (answer.fileNames.empty())
        return;
    // Only the first chosen file is dumped.
    const std::string file = answer.fileNames.front();
    OpenSpek() = FileDialogMemory{file, 0};
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out, including the return after an error. Qt
    // stacks override cursors, so each set needs exactly one restore.
    struct RestoreCursor {
        ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    const TBinaryDumpSettings& d = BinaryDumpSettings();
    try {
        platform::DumpBinaryFileToClipboard(QString::fromStdString(file), d.StartOffset, d.Length, d.RecordSize);
    } catch (const std::exception& e) {
        prompts().showError(e.what());
        return;
    }
    // The spreadsheet template the table is pasted into, where one is installed.
    const QString spreadsheet = platform::resourcePath(BinaryTemplateFile);
    // The dump is already on the clipboard at this point, so it can still be pasted by hand when
    // the template is absent or does not open.
    if (!QFileInfo::exists(spreadsheet) || !platform::ShellOpen(spreadsheet))
        ShowMessage(TemplateNotOpenedText);
    (void)win;
}

void registerSaveCommands(std::vector<CommandDef>& c)
{
    // Entries go to the data group of the plot page unless ribbon is false, which leaves page and
    // group unset.
    const auto add = [&c](const char* id, const char* caption, Guard guard, void (*run)(TMainWin&),
                          bool ribbon = true, bool large = false) {
        CommandDef d;
        d.id = id;
        d.caption = caption;
        d.guard = guard;
        d.run = run;
        if (ribbon) {
            d.ribbonPage = "atpPlot";
            d.ribbonGroup = "atbData";
        }
        d.large = large;
        c.push_back(std::move(d));
    };
    // Free of a view guard because the paste can create its own page.
    add("ActionPasteData", "Paste Data from Clipboard", Guard::Free, &ActionPasteDataExecute, true, true);
    add("ActionSaveData", "Save Data", Guard::N, &ActionSaveDataExecute);
    add("ActionSaveDataAs", "Save Data as...", Guard::N, &ActionSaveDataAsExecute);
    add("ActionSaveRRUFF", "Save Data as RRUFF...", Guard::N, &ActionSaveRRUFFExecute);
    add("ActionBatchExport", "Batch Export Data...", Guard::S, &ActionBatchExportExecute);
    // Changes the entry added just before, so it must stay directly behind the batch export line.
    c.back().minSeries = 2;
    add("ActionSavePlot", "Save Plot as...", Guard::N, &ActionSavePlotExecute);
    add("ActionCopyDataClipboard", "Copy Data to Clipboard", Guard::N, &ActionCopyDataClipboardExecute);
    add("ActionCopyPlotToClipboard", "Copy Plot to Clipboard", Guard::N, &ActionCopyPlotToClipboardExecute);
    add("ActionPrintPreview", "Print Preview...", Guard::N, &ActionPrintPreviewExecute);
    add("ActionOpenUnknownBinary", "Open unknown binary...", Guard::Free, &ActionOpenUnknownBinaryExecute, false);
}

} // namespace ardeno
