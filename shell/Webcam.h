#pragma once
// The webcam and picture form of the main window, and "Spectrum from image...".

namespace ardeno {

class TMainWin;

// Creates the program's one webcam and picture form for the main window (after the Acquire
// tab exists: the form sets up its exposure field for cameras).
void installScreenshotForm(TMainWin& win);

// Shows the form in image mode (the current view holds a series).
void ActionSpectrumFromImageExecute(TMainWin& win);

} // namespace ardeno
