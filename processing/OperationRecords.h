#pragma once
// The settings records of the processing dialogs that have no stored option values and that
// only the dialogs use: they hold the values of a dialog's last application for the running
// program only. The records the automation shares with the dialogs (remove peak, offsets,
// averaging, merging) are in core/OperationSettings.h; the records with stored values live
// in the program options (core/Options.h); the keep-legend flags that the core routines read
// themselves stay in the core's records (correctionSettings, smoothingSettings). Defaults are
// set when the main window is created.

#include "core/Spectrum.h"

namespace ardeno {

// "treat all spectra" and "remove original(s)" of a transform whose keep-legend flag the core
// routine reads from its own record.
struct TransformFlags {
    bool treatAll = true;
    bool removeSources = true;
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

struct OperationRecords {
    TransformFlags Detrend, SNV, MSC, KubelkaMunk, Log1R;
    bool MSCReferenceFromData = true;
    ScaledSubtrRecord ScaledSubtr;
};
OperationRecords& operationRecords();

// The MSC reference: loaded from a file or the mean of a view's spectra; it outlives the
// dialog and is freed when the main window closes.
struct MSCReferenceState {
    SpekPtr MSCReference;
    bool MSCReferenceLoaded = false;
};
MSCReferenceState& mscReference();

// Every record back to its defaults (the shared ones of core/OperationSettings.h too) and
// the MSC reference freed (main window creation).
void resetOperationRecords();
void FreeMSCReference();

} // namespace ardeno
