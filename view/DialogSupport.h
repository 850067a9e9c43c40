#pragma once
// What the dialogs acting on a spectra view share: their look under the application styles
// and the highlight of the spectrum they work on.

class QDoubleSpinBox;
class QWidget;

namespace ardeno {
class TFrameSpectra;
}

namespace ardeno {

// The two dark application styles paint a dialog dark grey with silver text; the light ones
// give it the application's own colours back.
void applyDialogStyle(QWidget& dialog);
// The view's current spectrum (Frame_SpekNummer) becomes `index`: the series of the previous
// one gets back its own pen width, the new one the highlight width (while flipping only
// series inside the flip window are touched).
void HighlightSpectrum(TFrameSpectra& view, int index);
// An edit of an x bound (any value, two decimals) named `name`.
QDoubleSpinBox* boundEdit(QWidget* parent, const char* name);

} // namespace ardeno
