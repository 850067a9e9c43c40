#pragma once
// Reading and writing the program options (core/Options.h) in the group "Options" of the
// settings store.
//
// Reading runs once at start-up, after the start-up defaults are set and the recent-files
// list exists; writing runs only from the options page's Write Registry. Nothing writes the
// options at shutdown. The group also holds the mixture-analysis values, which these
// routines leave alone.

#include "core/Options.h"

#include <string>
#include <vector>

namespace ardeno::platform {

class SettingsStore;

// What the reader leaves to its caller (the main window).
struct OptionsReadResult {
    bool found = false;          // the group exists and could be read
    bool appStyleRead = false;   // AppStyle was stored: apply AppStyle and AppColor to the styler
    bool appColorRead = false;
    // The correction files named by KorrSpekFilename / LampSpekFilename exist: the caller
    // loads the emission-sensitivity / excitation-lamp correction spectrum from them. A
    // named file that does not exist leaves the option as it was.
    bool korrSpekFileFound = false;
    bool lampSpekFileFound = false;
    // Stored values that were moved into their range (clamped) or ignored because they
    // were not of their kind or not a valid code; the options keep a sound value.
    std::vector<std::string> clamped;
    std::vector<std::string> ignored;
};

// Reads the options from `store`. Values guarded by another value are read only when
// that value is stored; a guarded group is read as a whole or not at all. An unguarded
// text that is missing reads as empty. Numbers are range-checked: a hand-edited file
// cannot put an undo step count of 0 or a smoothing interval of 1 into the options.
OptionsReadResult RegistryGetOptions(SettingsStore& store, ProgramOptions& o);
// The same for options() from the user's settings file.
OptionsReadResult RegistryGetOptions();

// AppStyle and AppColor alone, read by the same rules and without reports (the whole read
// reports): the look they give can be applied before the first widget exists.
void RegistryGetAppStyle(SettingsStore& store, ProgramOptions& o);
void RegistryGetAppStyle(ProgramOptions& o);

// What Write Registry takes from the current spectra view instead of the options: the
// legend (visible, floating = does not resize the chart, transparent), the axis titles
// shown (Achsen.XBeschriftungAn/YBeschriftungAn), the left axis grid, the chart colour,
// the bottom axis title font and the legend font (name, size), GlobalLineWidth,
// CustomAxesTitles = XandereBeschriftung or YandereBeschriftung, the custom titles
// (Achsen.XString/YString) and the view's DefaultPalette. GridType and the font colours
// are not written.
struct ViewLayoutValues {
    TPlotLayout layout;
    int DefaultPalette = -1;
};

// Writes all stored options. AppStyle, AppColor and File_MRUCount are written from the
// options, so the caller keeps them in step with the styler and the recent-files list.
// Without a view the plot layout comes from the options. Throws FileCreateError when the
// settings file cannot be written.
void RegistrySetOptions(SettingsStore& store, const ProgramOptions& o, const ViewLayoutValues* view = nullptr);
void RegistrySetOptions(const ViewLayoutValues* view = nullptr);

// The three mixture-analysis values of the group (MixtureAnalysisPureComponents,
// MixtureAnalysisRegressionMethod, MixtureAnalysisPercentageType): a missing value leaves
// the record's value; writing throws FileCreateError when the settings file cannot be written.
void ReadMixAnalysisSettings(TMixAnalysis& m);
void WriteMixAnalysisSettings(const TMixAnalysis& m);

} // namespace ardeno::platform
