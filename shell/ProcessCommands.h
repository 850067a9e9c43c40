#pragma once
// The in-place commands of the Process page and the launchers of its dialogs.

#include <string>

namespace ardeno {

class TCutOffDia;
class TFrameSpectra;
class TMainWin;
struct OperationHost;

// What the processing dialogs need of the main window.
OperationHost operationHost(TMainWin& win);

// The one cut-off window, shown on view (one open on another view is closed first); the
// ribbon states derived. Null when it could not be made.
TCutOffDia* ShowCutOffWindow(TMainWin& win, TFrameSpectra& view);

// Wait for a dragged x range, then work on every spectrum of the current view in place.
void ActionSimpleBaselineExecute(TMainWin& win);
void ActionNormalizeAreaExecute(TMainWin& win);
// Every spectrum of the current view in place, or new smoothed or corrected copies.
void ActionNormalizePeakExecute(TMainWin& win);
void ActionSimpleSmoothExecute(TMainWin& win);
void ActionAdvancedSmoothingExecute(TMainWin& win);
void ActionAdvancedBaselineExecute(TMainWin& win);
// The modal dialogs.
void ActionBaselineOptionsExecute(TMainWin& win);
void ActionSmoothingOptionsExecute(TMainWin& win);
void ActionRemoveSpikesExecute(TMainWin& win);
void ActionXOffsetExecute(TMainWin& win);
void ActionYOffsetExecute(TMainWin& win);
void ActionNormalizeValueExecute(TMainWin& win);
void ActionRemovePeakExecute(TMainWin& win);
void ActionSNVExecute(TMainWin& win);
void ActionDetrendingExecute(TMainWin& win);
void ActionMSCExecute(TMainWin& win);
void ActionAddSpectraExecute(TMainWin& win);
void ActionSubtractSpectraExecute(TMainWin& win);
void ActionMultiplySpectraExecute(TMainWin& win);
void ActionDivideSpectraExecute(TMainWin& win);
// The sample/reference dialogs; Reflectance re-applies the view's axes afterwards.
void ActionTransmittanceExecute(TMainWin& win);
void ActionAbsorbanceExecute(TMainWin& win);
void ActionReflectanceExecute(TMainWin& win);
// Raman Shift switches the x display to wavenumbers when confirmed; Kubelka-Munk and
// Log(1/R) switch the y display to absorbance/intensity in any case.
void ActionRamanShiftExecute(TMainWin& win);
void ActionDerivativeExecute(TMainWin& win);
void ActionKubelkaMunkExecute(TMainWin& win);
void ActionLog1RExecute(TMainWin& win);
void ActionSpectrumResampleExecute(TMainWin& win);
// Averaging ends flipping when fewer spectra than the flip interval are left.
void ActionAverageSpectraExecute(TMainWin& win);
void ActionMergeExecute(TMainWin& win);
// A new scaled-subtraction window beside the main window; refused while the view flips.
void ActionScaledsubtractionExecute(TMainWin& win);
inline constexpr const char* ScaledSubtractionFlippingText = "scaled subtraction not available in \"Flip through\" mode!";

// The status text of an area normalisation: " area from " a unit " to " b unit, with
// wavenumber and Raman-shift ranges from the release to the press x with two decimals,
// other units from the press to the release x in whole numbers.
std::string areaRangeText(int xTyp, double pressX, double releaseX);
std::string areaRangeUnit(int xTyp);

} // namespace ardeno
