#pragma once
// Flipping through spectra: the window of consecutive spectra a view draws, kept equal to
// the main window's flipping slider (a TAwSlider without filter grips whose data range is
// the window's first and last spectrum number, 1-based).
//
// planFlipWindow is the window part of TFrameSpectra::UpdateFlipping: it moves the slider
// and says which series to drop and add so that series k draws spectrum FlipStart - 1 + k.
// The flipSlider* helpers are the main window's reactions to its flip controls.

#include "core/Spectrum.h"

#include <vector>

namespace ardeno {

class TAwSlider;

struct FlipWindowPlan {
    int FlipStart = 0, FlipEnd = 0; // the new window (1-based spectrum numbers)
    bool rebuild = false;           // free every series, then draw the new window
    // Without rebuild: spectra (0-based) whose series are removed, and spectra whose series
    // are added before the first kept series (in this order) and after the last one.
    std::vector<int> remove;
    std::vector<int> addFront;
    std::vector<int> addBack;
};

// count: spectra of the view (> 0); interval: Plot_FlipThrough_Interval; flipStart and
// flipEnd: the view's window before (0 and 0 when flipping has just started).
// The old window is first clamped to the list, so after removals or an undo no series of a
// spectrum that is no longer there is kept or removed twice.
FlipWindowPlan planFlipWindow(TAwSlider& slider, int count, int interval, int flipStart, int flipEnd);

// The window size after the slider was released: round(MaxData) - round(MinData) + 1.
int flipSliderInterval(const TAwSlider& slider);
// "jump right" / "jump left" by the interval, and a new interval typed into its field.
void flipJumpRight(TAwSlider& slider, int interval);
void flipJumpLeft(TAwSlider& slider, int interval);
void flipIntervalChanged(TAwSlider& slider, int interval);
// Sets up a slider as the main window's flipping slider: MinValue 1, no filter grips,
// integer values.
void configureFlippingSlider(TAwSlider& slider);

} // namespace ardeno

namespace ardeno {

class TFrameSpectra;

// Keeps the view's series equal to its flip window and FlipStart/FlipEnd equal to the
// slider: after the flip command, the slider, the jump and interval controls, file open,
// sorting, removals and anything else that changes the number of spectra. Turning flipping
// off draws every spectrum again. The interval is Plot_FlipThrough_Interval.
void UpdateFlipping(TFrameSpectra& view, TAwSlider& slider);
// Draws the flip window anew after spectra inside it were removed or replaced: every
// series freed, then each spectrum of the window (cut to the list) added with its own
// colour and line. The caller brings the flip controls in step afterwards (UpdateFlipping).
void RedrawFlipWindow(TFrameSpectra& view);

// The display axis types that follow a record's units (XTyp from xachse, YTyp from yachse);
// codes without a display type leave the present one.
int displayXTypeOf(int xachse, int currentXTyp);
int displayYTypeOf(int yachse, int currentYTyp);
// The display axis codes that follow a spectrum (as for a dropped or opened spectrum).
void followSpectrumAxes(TFrameSpectra& view, const Spek_Type& spek);

} // namespace ardeno
