#pragma once
// The settings records of the processing dialogs that have no stored option values: they
// hold the values of a dialog's last application for the running program only. The records
// with stored values live in the program options (core/Options.h); the keep-legend flags
// that the core routines read themselves stay in the core's records (correctionSettings,
// smoothingSettings). Defaults are set when the main window is created.

#include "core/Spectrum.h"

namespace ardeno {

// x or y arithmetic with a constant.
struct ConstOpRecord {
    int CalculationType = 0; // 0 add, 1 subtract, 2 multiply, 3 divide
    double Constant = 0.0;
};

// "treat all spectra" and "remove original(s)" of a transform whose keep-legend flag the core
// routine reads from its own record.
struct TransformFlags {
    bool treatAll = true;
    bool removeSources = true;
};

struct RemovePeakRecord {
    bool treatAll = false;
    bool removeSources = true;
    bool keepLegend = false;
    double PeakPosition = 0.0;
    double PeakHalfWidth = 5.0;
};

struct ScaledSubtrRecord {
    bool treatAll = false;
    bool removeSources = false;
    bool keepLegend = false;
    int AdaptionMode = 0; // 0 manual, 1 area under peak (bounds shown only)
    double ScaleFactor = 1.1;
    double AdaptLeft = -1.0;
    double AdaptRight = -1.0;
};

// Averaging and merging: how groups are formed (see processing/SpectraGrouping.h).
struct AverageRecord {
    bool removeSources = true;
    bool keepLegend = false;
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

struct MergeRecord {
    bool removeSources = true;
    bool keepLegend = false;
    int SelectionType = 0; // 0 manual, 1 all together, 2 pattern-based, 3 associated subfiles
    int ShareType = 0;
    int Position = 1;
    int Characters = 4;
};

struct OperationRecords {
    ConstOpRecord XOffset, YOffset;
    TransformFlags Detrend, SNV, MSC, KubelkaMunk, Log1R;
    bool MSCReferenceFromData = true;
    RemovePeakRecord RemovePeak;
    ScaledSubtrRecord ScaledSubtr;
    AverageRecord Average;
    MergeRecord Merge;
};
OperationRecords& operationRecords();

// The MSC reference: loaded from a file or the mean of a view's spectra; it outlives the
// dialog and is freed when the main window closes.
struct MSCReferenceState {
    SpekPtr MSCReference;
    bool MSCReferenceLoaded = false;
};
MSCReferenceState& mscReference();

// Every record back to its defaults and the MSC reference freed (main window creation).
void resetOperationRecords();
void FreeMSCReference();

} // namespace ardeno
