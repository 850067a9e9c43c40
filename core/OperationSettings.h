#pragma once
// Run-time settings of the operations that have no stored values of their own: the
// interactive dialogs show and keep them, the automation panels start from them and the
// sequence steps write them. They keep their values while the program runs. The stored
// settings of the same operations are the Process_... fields of core/Options.h; the
// smoothing, baseline, spike, correction and deconvolution dialogs keep their own records
// (core/Smoothing.h, core/Spikes.h, core/Corrections.h, core/Gauss.h).

#include "core/Spectrum.h"

#include <string>

namespace ardeno {

// Remove a peak: the range position ± half width is bridged by a straight line.
struct RemovePeakSettings {
    bool RemoveOriginal = true;
    bool TreatAll = false;
    bool KeepLegend = false;
    double PeakPosition = 0;
    double PeakHalfWidth = 5;
};
RemovePeakSettings& removePeakSettings();

// x and y offset/stretch by a constant (the three flags are stored options).
struct OffsetSettings {
    int CalculationType = 0; // 0 add, 1 subtract, 2 multiply, 3 divide
    double Constant = 0;
};
OffsetSettings& xOffsetSettings();
OffsetSettings& yOffsetSettings();

// Peak finding; Inverted and Threshold are the options Process_Peakfind_inverted and
// Process_Peakfind_threshold.
struct PeakFindSettings {
    bool IntervalOn = false;
    bool TextLabels = false;
    int IntervalSize = 40;    // half width in points of the local-maximum window
    int LabelType = 0;        // index of the label list
    double Tolerance = 0.004; // position tolerance of an assignment, fraction of the position
};
PeakFindSettings& peakFindSettings();

// Averaging of groups of spectra.
struct AverageSettings {
    bool RemoveOriginal = true;
    bool KeepLegend = false;
    bool PatternOmit = false;
    bool NumberOmit = false;
    int CalculationType = 0; // 0 mean, 1 median
    int SelectionType = 0;   // 0 manual, 1 all together, 2 pattern-based, 3 numbering-based
    int ShareType = 0;       // 0 share the same, 1 differ only in the
    int PatternPosition = 1; // 0 first, 1 last
    int PatternCharacters = 4;
    int PatternOmitPosition = 0;
    int PatternOmitCount = 3;
    int NumberGroupSize = 10;
    int NumberPosition = 1;
    int NumberCharacters = 2;
    int NumberOmitPosition = 0;
    int NumberOmitCount = 3;
};
AverageSettings& averageSettings();

// Merging of groups of spectra.
struct MergeSettings {
    bool RemoveOriginal = true;
    bool KeepLegend = false;
    int SelectionType = 0; // 0 manual, 1 all together, 2 pattern-based, 3 associated subfiles
    int ShareType = 0;
    int Position = 1;
    int Characters = 4;
};
MergeSettings& mergeSettings();

// Detection range of the excitation spectra calculated from a fluorescence series, in nm.
struct ExcitationRange {
    int From = 250;
    int To = 700;
    int Step = 10;
};
ExcitationRange& ExcitationSpectraRange();

// The batch export's choices, shared by its dialog and the sequence's batch export step.
struct TMultiSave {
    int SaveType = 0;     // 0 SPC, 1 JCAMP-DX, 2 CSV, 3 own list file, 4 FOSS NIR
    int SaveOutput = 0;   // 0 single files, 1 one multi-spectrum file
    int SaveLocation = 0; // 0 beside each source, 1 a new folder
    std::string SaveFilename;
    bool NewFilename = false;
    bool UseLegends = false;
};
TMultiSave& multiSaveSettings();

// Every record above back to its start values, and the mixture analysis's pure-component
// spectra (core/MultiFit.h) freed.
void resetOperationSettings();

} // namespace ardeno
