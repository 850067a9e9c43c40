/*
 * Brings spectrum files into a spectra view and reports in one message what could not be opened.
 * ActionFileOpenExecute settles the target view and takes the names from the main window's list or
 * the dialog. It turns them into sorted entries whose files exist and passes these to
 * openFilesIntoView. That function appends every record first and adds the series afterwards,
 * because the total decides between flip-through and ordinary series. Both ends share the folder
 * option: each load stores the folder that the next dialog starts in.
 */
#include "shell/FileOpen.h"

#include "shell/Acquire.h"
#include "shell/AppMenu.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/ViewKinds.h"

#include "core/CoreSettings.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/PromptLayer.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Undo.h"
#include "core/Utils.h"
#include "formats/MRUListing.h"
#include "formats/OpenPipeline.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/chart/Chart.h"
#include "view/FlipThrough.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cctype>

namespace ardeno {

namespace {

constexpr std::string_view ColorTag = "color=";

// Takes exactly six hex digits without the '#'. The cast to unsigned char is needed because
// isxdigit is undefined for negative char values, which bytes above 127 can give.
bool isHexColour(std::string_view s)
{
    return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

} // namespace

// Thins out the repaints of long loads. With 250 files the text is written for i = 0, 25, ... 225,
// so ten times; with 21 files for i = 0, 5, 10, 15 and 20. File 0 qualifies at any count, so the
// text appears at once.
bool progressShown(int i, int n)
{
    if (n <= 20)
        return true;
    if (n <= 100)
        return i % 5 == 0;
    return i % 25 == 0;
}

namespace {

// Starts in the folder of the file last loaded, since openFilesIntoView writes the same option.
std::vector<std::string> chooseFilesByDialog()
{
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = "Open";
    q.folder = options().Spektrenordner;
    q.filter = spectrumOpenFilter().toStdString();
    return prompts().askOpenFileNames(q).fileNames;
}

// Does nothing without a window or status bar, so openFilesIntoView can call it unchecked when win
// is null.
void setPanel(TMainWin* win, int panel, const QString& text)
{
    if (win && win->AdvOfficeStatusBar1)
        win->AdvOfficeStatusBar1->setPanelText(panel, text);
}

// Restores the view's updating, its line width and the cursor at the end of a load,
// whichever way it ends.
class LoadScope {
public:
    // The line width is saved on entry because openFilesIntoView may set it to 0 during the load.
    // Qt stacks override cursors, so this one needs exactly one restore, which the destructor
    // gives.
    explicit LoadScope(TFrameSpectra& view) : view_(view), lineWidth_(view.GlobalLineWidth)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        view_.BeginUpdate();
    }
    // Updating ends while the load's line width still applies; the saved width comes back after
    // that.
    ~LoadScope()
    {
        view_.EndUpdate();
        view_.GlobalLineWidth = lineWidth_;
        QApplication::restoreOverrideCursor();
    }
    // A copy would end the updating and restore the cursor a second time.
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    TFrameSpectra& view_;
    int lineWidth_;
};

} // namespace

OpenFileEntry parseOpenFileEntry(const std::string& entry, const std::function<TColor(int)>& palette)
{
    OpenFileEntry result;
    const std::string whole{trimBlanks(entry)};
    const std::size_t tag = entry.find(ColorTag);
    // The whole text is tested on disk before it is split; otherwise an existing file with
    // "color=" in its name would be cut short.
    if (tag == std::string::npos || fileExists(whole)) {
        result.fileName = whole;
        return result;
    }
    result.fileName = std::string(trimBlanks(std::string_view(entry).substr(0, tag)));
    const std::string colourText{trimBlanks(std::string_view(entry).substr(tag + ColorTag.size()))};
    if (colourText.find('#') != std::string::npos) {
        // Text before the '#' is ignored. A '#' at the very end leaves an empty string, which
        // isHexColour refuses.
        const std::string hex = colourText.substr(colourText.find('#') + 1);
        if (isHexColour(hex))
            result.colour = HexToColor(hex);
    } else if (IsIntegerText(colourText)) {
        const long long n = std::strtoll(colourText.c_str(), nullptr, 10);
        // The upper bound keeps n - 1 within int. strtoll returns its largest value on overflow,
        // so an overlong number fails here too and leaves the colour unset. An empty palette
        // function also gives no colour.
        if (n >= 1 && n <= 1'000'000 && palette)
            result.colour = palette(static_cast<int>(n - 1));
    }
    return result;
}

// "b.spc", "a.spc", "A.spc", "b.spc" become "A.spc", "a.spc", "b.spc" if all exist.
std::vector<OpenFileEntry> sortedExistingEntries(std::vector<OpenFileEntry> entries)
{
    std::erase_if(entries, [](const OpenFileEntry& e) { return !fileExists(e.fileName); });
    // The exact name breaks ties between names equal in upper case. This puts identical names side
    // by side, which the duplicate test below relies on. The sort is stable, so of two entries for
    // one file the earlier one stays, with its colour.
    std::stable_sort(entries.begin(), entries.end(), [](const OpenFileEntry& a, const OpenFileEntry& b) {
        const std::string ua = asciiUpper(a.fileName), ub = asciiUpper(b.fileName);
        return ua != ub ? ua < ub : a.fileName < b.fileName;
    });
    std::vector<OpenFileEntry> unique;
    for (OpenFileEntry& e : entries)
        if (unique.empty() || unique.back().fileName != e.fileName)
            unique.push_back(std::move(e));
    return unique;
}

// Goes by the last extension alone, in either case; the file is not read.
bool fileKeepsOwnColours(const std::string& fileName)
{
    const std::string ext = asciiUpper(QFileInfo(QString::fromStdString(fileName)).suffix().toStdString());
    return ext == "TQD" || ext == "QEL" || ext == "SPV";
}

OpenIntoViewResult openFilesIntoView(TFrameSpectra& view, const std::vector<OpenFileEntry>& entries, TMainWin* win)
{
    OpenIntoViewResult result;
    if (entries.empty())
        return result;
    // Index of the first new record. Everything from here to the end of view.Spektren belongs to
    // this load.
    const int c0 = static_cast<int>(view.Spektren.size());
    // Whether each new record keeps its own colour, by index from c0.
    std::vector<bool> ownColours;
    std::string error;
    {
        LoadScope scope(view);
        const int n = static_cast<int>(entries.size());
        for (int i = 0; i < n; ++i) {
            const OpenFileEntry& entry = entries[static_cast<std::size_t>(i)];
            if (win && progressShown(i, n)) {
                setPanel(win, 1, QString(" Spectrum file %1 of %2").arg(i + 1).arg(n));
                win->repaint();
            }
            // Stored before reading, so a file that fails to read still moves the dialog's
            // starting folder.
            options().Spektrenordner = folderOf(entry.fileName);
            SpekList list;
            bool readToEnd = true;
            int readerMessages = 0;
            {
                // The inner block limits the counting to this one file's reading.
                MessageCounter counting;
                try {
                    LoadSpectrumListInto(list, entry.fileName);
                } catch (const std::exception& e) {
                    error = fileReadProblem(entry.fileName, e);
                    readToEnd = false;
                }
                readerMessages = counting.messages;
            }
            if (!readToEnd) {
                // An empty list is reported only when the reader showed no message of its own, so
                // the user is not told twice. The text depends on whether the file type has a
                // reader.
                result.problems.push_back(error);
            } else if (list.empty() && readerMessages == 0) {
                const SpectrumFileType* type = spectrumFileType(SpectrumFileTypeCode(entry.fileName));
                result.problems.push_back(entry.fileName + ": " +
                                          (type && type->reader ? NoSpectrumText : UnknownFileTypeText));
            }
            // The records read before an error stay: they are whole records of the file.
            const bool own = entry.colour.has_value() || fileKeepsOwnColours(entry.fileName);
            // Null records are skipped before both push_backs. That keeps ownColours in step with
            // view.Spektren, so that record k finds its flag at k - c0.
            for (SpekPtr& spek : list) {
                if (!spek)
                    continue;
                if (entry.colour)
                    spek->Farbe = *entry.colour;
                view.Spektren.push_back(std::move(spek));
                ownColours.push_back(own);
            }
            // Leaving here keeps a partly read file out of filesRead and the recent-files list.
            if (!readToEnd)
                break;
            ++result.filesRead;
            if (win)
                win->MRUList.Add(entry.fileName);
        }
        const int total = static_cast<int>(view.Spektren.size());
        result.spectraAdded = total - c0;
        const ProgramOptions& o = options();
        // Flip-through needs the main window's slider, and more spectra than the window
        // shows at once; otherwise every new spectrum gets its series.
        if (win && o.Plot_FlipThrough_Automatic && total > o.Plot_FlipThrough_Threshold &&
            total > o.Plot_FlipThrough_Interval) {
            for (int k = c0; k < total; ++k)
                view.Spektren[static_cast<std::size_t>(k)]->Farbe = view.Farbskala(k);
            if (view.Flipping)
                win->UpdateFlipping(view);
            else
                ActionFlipThroughSpectraExecute(*win);
        } else {
            // The total includes spectra that were there before: 95 old and 10 new ones give 105
            // and thin pens. LoadScope puts the old width back.
            if (total > 100)
                view.GlobalLineWidth = 0; // thin pens for the series added now
            for (int k = c0; k < total; ++k)
                view.ChartAddSpectrum(view.Spektren[static_cast<std::size_t>(k)].get(),
                                      ownColours[static_cast<std::size_t>(k - c0)]);
            // back() needs a non-empty list, and the view can still be empty if no file gave a
            // record.
            if (total > 0) {
                followSpectrumAxes(view, *view.Spektren.back());
            }
            view.ReCalcPlotSpectra();
            view.Frame_SpekNummer = total - 1;
        }
    }
    // After the scope: updating ended, line width restored, cursor normal.
    const int total = static_cast<int>(view.Spektren.size());
    setPanel(win, 0, QString(" %1 Spectra").arg(total));
    setPanel(win, 1, " ");
    view.Setachsen();
    if (win)
        win->SetRibbons();
    // A zoom the user set survives when spectra are added to a filled view; a first load shows the
    // full range.
    if (c0 == 0 || !view.Zoomed) {
        view.SpectraChart->resetZoom();
        view.Zoomed = false;
    }
    if (win && win->FileMenuFrame) {
        win->FileMenuFrame->UpdateMRUPolyList();
        win->FileMenuFrame->UpdateMRUFolderPolyList();
    }
    result.failed = !error.empty();
    return result;
}

namespace {

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    return text;
}

} // namespace

// An empty win.path means asking through the dialog. The list is emptied on every way that uses or
// refuses its names, so none is left for the next call.
void ActionFileOpenExecute(TMainWin& win)
{
    win.DetectCurrentview();
    // The new page has to be detected before CurrentPageType and CurrentSpectraFrame are read
    // below.
    if (win.CurrentPageindex == -1) {
        win.CreateViewPage(ViewKind::Spectra);
        win.DetectCurrentview();
    }
    // Only spectra, automation and acquisition pages take spectra, through their spectra
    // view. Elsewhere the names are consumed all the same, so that a later File Open does
    // not open them instead of asking, and the user learns that nothing was opened.
    const int kind = win.CurrentPageType;
    TFrameSpectra* view = win.CurrentSpectraFrame;
    const bool takesSpectra = kind == ViewKind::Spectra || kind == ViewKind::Automation || kind == ViewKind::Acquisition;
    if (!takesSpectra || !view) {
        std::string text = CannotTakeSpectraText;
        if (!win.path.isEmpty()) {
            text += std::string("\n") + NotOpenedText;
            for (const QString& item : win.path)
                text += "\n" + item.toStdString();
        }
        win.path.clear();
        ShowMessage(text);
        return;
    }
    // Recorded before any record is appended, so the item stands for the view as it was.
    if (!view->Spektren.empty()) {
        if (view->UndoContainer)
            view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, "open file");
    }

    // The Velquor edition started with an acquisition settings file: the camera takes it. The
    // file holds no spectra, so it is not opened as one.
    if (coreSettings().EditionVariant == edition::Kwp && !win.path.isEmpty() &&
        win.path.join(";").toUpper().contains(".TQAS")) {
        const auto isSettings = [](const QString& item) { return item.toUpper().contains(".TQAS"); };
        // The search cannot fail: ".TQAS" contains no ';', so a match in the joined text lies
        // within a single item. The name is copied out before removeIf deletes the item.
        const QString file = std::find_if(win.path.begin(), win.path.end(), isSettings)->section(';', 0, 0).trimmed();
        win.path.removeIf(isSettings);
        OpenAcquisitionSettingsFile(win, file.toStdString());
        if (win.path.isEmpty())
            return;
        // Opening the settings may change the current page, so the view is fetched again before
        // the remaining names are loaded.
        win.DetectCurrentview();
        view = win.CurrentSpectraFrame;
        if (!view)
            return;
    }

    // The names: the main window's list, else the dialog.
    std::vector<OpenFileEntry> entries;
    // Holds the view pointer by value, so it must be made after the last change of view above.
    const auto palette = [view](int index) { return view->Farbskala(index); };
    if (win.path.isEmpty()) {
        // Names from the dialog are not parsed, so "color=" in one is plain text and the entry has
        // no colour.
        for (const std::string& name : chooseFilesByDialog())
            entries.push_back({name, std::nullopt});
    } else {
        for (const QString& item : win.path)
            entries.push_back(parseOpenFileEntry(item.toStdString(), palette));
        win.path.clear();
    }
    // Collected before sortedExistingEntries drops the missing names without a word.
    std::vector<std::string> problems;
    for (const OpenFileEntry& e : entries)
        if (!fileExists(e.fileName))
            problems.push_back(e.fileName + ": " + (QFileInfo(QString::fromStdString(e.fileName)).isDir() ? FolderNotFileText : FileNotFoundText));
    entries = sortedExistingEntries(std::move(entries));

    // The time of opening, without the time the questions and messages waited for the user.
    QElapsedTimer clock;
    clock.start();
    const double waitedBefore = userWaitSeconds();
    const OpenIntoViewResult result = openFilesIntoView(*view, entries, &win);
    // With 5.0 s on the clock and 3.5 s of waiting for the user, 1.5 s is shown. The lower bound
    // prevents a negative time when the two measurements differ slightly.
    const double seconds =
        std::max(0.0, static_cast<double>(clock.elapsed()) / 1000.0 - (userWaitSeconds() - waitedBefore));
    // Missing files come first in the message, then those that failed or gave nothing.
    problems.insert(problems.end(), result.problems.begin(), result.problems.end());
    if (!problems.empty()) {
        if (result.failed)
            prompts().showError(joinedLines(problems));
        else
            ShowMessage(joinedLines(problems));
    }
    // After a reader's error the time panel keeps its previous text.
    if (result.failed)
        return;
    setPanel(&win, 3, "  open file(s): " + QString::fromStdString(FloatToStr(seconds)) + " sec\r\n");
}

} // namespace ardeno
