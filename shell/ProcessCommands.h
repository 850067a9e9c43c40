#pragma once
// The in-place commands of the Process page and the launchers of its dialogs.

#include <string>

namespace ardeno {

class TMainWin;
struct OperationHost;

// What the processing dialogs need of the main window.
OperationHost operationHost(TMainWin& win);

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

// The status text of an area normalisation: " area from " a unit " to " b unit, with
// wavenumber and Raman-shift ranges from the release to the press x with two decimals,
// other units from the press to the release x in whole numbers.
std::string areaRangeText(int xTyp, double pressX, double releaseX);
std::string areaRangeUnit(int xTyp);

} // namespace ardeno
