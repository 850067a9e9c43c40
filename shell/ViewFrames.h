#pragma once
// Wires the view frames of the folders below to the main window's page kinds.

namespace ardeno {

class TFrameSpectra;

// Installs the frame hooks of every page kind whose frame class exists, and the main
// window's answers to the spectra views. The program calls it before the main window.
void installViewFrames();

// What the command catalogue and the ribbon states read of and do to spectra views
// (installViewFrames calls it).
void installSpectraViewHooks();

// The current spectra view of the main window, or null.
TFrameSpectra* CurrentSpectraView();

} // namespace ardeno
