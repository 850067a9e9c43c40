#pragma once
// File Open: the one road by which spectrum files reach a spectra view interactively (the
// open dialog, the main window's file list from the command line, a second start's hand-over,
// dropped files and the recent-files list). Each file is read through the open pipeline, its
// records are appended to the current spectra view with their series, and the file goes into
// the recent-files list.
//
// A file list inside the program is a list of entries of a file name and an optional colour,
// never one joined text: file names may contain any character but '/' and NUL.

#include "core/Spectrum.h"
#include "platform/FileDialogFilter.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

class TFrameSpectra;
class TMainWin;

// One file to open and the colour its records get (none: the reader's or the palette's).
struct OpenFileEntry {
    std::string fileName;
    std::optional<TColor> colour;
    friend bool operator==(const OpenFileEntry&, const OpenFileEntry&) = default;
};

// An entry of the main window's file list: a file name, optionally followed by "color=" and
// either a palette number n (the view's palette colour n-1) or "#RRGGBB". Blanks around the
// name are trimmed. An entry that names an existing file as a whole is taken as that file
// (names may contain "color="). A number below 1 or a colour text that is neither gives no
// colour. `palette` maps a palette index to its colour.
OpenFileEntry parseOpenFileEntry(const std::string& entry, const std::function<TColor(int)>& palette);

// The names to load: entries whose file exists, ascending without regard to case (names that
// differ only in case both stay, in a fixed order), each file name once.
std::vector<OpenFileEntry> sortedExistingEntries(std::vector<OpenFileEntry> entries);

// Whether a file's records carry their own colours (the own and Morlix32 list files).
bool fileKeepsOwnColours(const std::string& fileName);

// Whether the progress text " Spectrum file i of n" is written for file i (from 0) of n:
// every file up to 20 files, every fifth up to 100, every 25th beyond.
bool progressShown(int i, int n);

// What one load into a view did.
struct OpenIntoViewResult {
    int filesRead = 0;     // files read to their end
    int spectraAdded = 0;  // records appended to the view
    bool failed = false;   // a reader raised an error
    // One line per file that gave nothing or failed: the file's name and why.
    std::vector<std::string> problems;
};

// Loads the entries in order into the view (records appended, colours set, series added or
// flip-through started, display axis types from the last record) and records each file read
// in win's recent-files list. A reader's error ends the load: the records read before it keep
// their place and get their series, and later files are not read. Every file that gave no
// spectrum or failed is named in the result's problems (the caller shows them). The view's
// updating, line width and the cursor are restored whatever happens. With win (the view is
// then its current one) status panels, flip-through, the ribbon and the recent lists follow.
OpenIntoViewResult openFilesIntoView(TFrameSpectra& view, const std::vector<OpenFileEntry>& entries, TMainWin* win);

// The File Open command (ActionFileOpen, "Open..."): works on the main window's current
// spectra view (creating a spectra page when there is none), takes the names from
// TMainWin::path (and empties it) or else from the open dialog. Names that do not exist and
// files that give no spectrum are named in one message; a page that cannot take spectra
// says so.
void ActionFileOpenExecute(TMainWin& win);

// Texts of File Open's messages.
inline constexpr const char* CannotTakeSpectraText = "This view cannot take spectra.";
inline constexpr const char* NotOpenedText = "Not opened:";
inline constexpr const char* FileNotFoundText = "file not found";
inline constexpr const char* FolderNotFileText = "this is a folder, not a file";
inline constexpr const char* UnknownFileTypeText = "this file type cannot be opened";
inline constexpr const char* NoSpectrumText = "no spectrum found in the file";

} // namespace ardeno
