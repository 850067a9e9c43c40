#pragma once
// The save dispatcher: one list of spectra, or the plot of the current spectra view, saved as
// one file in the format of the file name's extension (upper-cased, from the last dot of the
// file part). Spectrum formats are written from the list; image formats are drawings of the
// view's chart, whatever the list holds. Every writer builds the whole file before it
// replaces the target, so a failed save leaves an existing file as it was.
//
// A format is one row of saveFormats(); a new writer is one row there. An extension without
// a row, or a row whose writer is not built, saves nothing and raises an Error naming the
// file, so that no caller believes a file was written.

#include "core/Spectrum.h"

#include <span>
#include <string>
#include <string_view>

namespace ardeno {

struct Achsdata;
class TMRUList;

namespace platform::chart {
class Chart;
}

// What the writers use of the current spectra view: its chart (images, and the x range of
// the DAT table), its display axes and its spectra (the choice of one spectrum for the
// single-spectrum formats). All null when there is no current spectra view.
struct SaveView {
    platform::chart::Chart* chart = nullptr;
    const Achsdata* achsen = nullptr;
    const SpekList* spektren = nullptr;
};

// One save: the spectra (the records may be updated by the writers, as the own list file
// does), the complete file name and the current view.
struct SaveRequest {
    SpekList& list;
    const std::string& fileName;
    const SaveView& view;
};

using SpectrumWriter = void (*)(const SaveRequest& request);

struct SaveFormat {
    std::string_view extension; // upper case, without the dot
    SpectrumWriter writer;      // null while the format has no writer in this build
    bool needsView;             // uses the current spectra view (display units, chart, choice)
    bool needsSpectra;          // refuses an empty list
    bool recentFile;            // the file goes into the recent-files list once written
};
std::span<const SaveFormat> saveFormats();
// The row of a file name's extension, or null.
const SaveFormat* saveFormatOf(std::string_view fileName);
// The file name's extension as the dispatcher compares it: upper-cased, without the dot,
// from the last dot of the file part ("" when there is none).
std::string saveExtension(std::string_view fileName);

// Writes fileName in the format of its extension. After the own list file (TQD, QEL) and the
// Morlix32 list file (SPV) the name goes into recentFiles when it is given. Errors of the
// writers pass to the caller; so do a name whose format cannot be written, a format that
// needs the current view when view has none, and an empty list for a spectrum format.
void SaveSpectrumListToFile(SpekList& list, const std::string& fileName, const SaveView& view,
                            TMRUList* recentFiles);

// Texts of the dispatcher's refusals.
inline constexpr std::string_view NotSavedText = "was not saved:";
inline constexpr std::string_view UnknownSaveFormatText = "files of this type cannot be written";
inline constexpr std::string_view NoWriterText = "this file type cannot be written yet";
inline constexpr std::string_view NoSpectraViewText = "there is no spectra view to save from";
inline constexpr std::string_view NoSpectraToSaveText = "there are no spectra to save";

} // namespace ardeno
