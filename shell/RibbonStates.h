#pragma once
// The ribbon keeps no state: after every command, page change and view creation the
// states of its buttons, of the catalogue's actions and of the status-bar tools are
// derived again from the current view. The derivation is split into tables that give,
// for a view's state, what each named item shows; applying them only sets controls.

#include <QColor>
#include <QString>

#include <vector>

class QWidget;

namespace ardeno {

class TFrameSpectra;
class TMainWin;
class TMeasurement;

// What the ribbon reads of a spectra view.
struct SpectraViewState {
    bool legendVisible = true;
    bool legendResizesChart = true;
    bool legendTransparent = false;
    bool legendCheckBoxes = false;
    bool leftGridVisible = false;
    int PlotGridType = 0;
    bool XandereBeschriftung = false; // custom axis titles
    bool Locked = false;              // custom boundaries
    bool XAchse_userinverted = false;
    bool Stacked = false;
    bool Shifted = false;
    int ShiftMode = 0;
    bool SpreadMode = false;
    QColor backgroundColor = Qt::white;
    QString axesFontName, legendFontName;
    int axesFontSize = 0, legendFontSize = 0;
    bool PeakLabels_an = false;
    bool ManualLabels = false;
    bool SpectroscopeView_an = false;
    bool CursorTool_an = false;
    bool Flipping = false;
    int FlipStart = 1, FlipEnd = 1;
    bool ColorizeByProperties = false;
    int XTyp = 1, YTyp = 5;
    int spectraCount = 0;
    int GlobalLineWidth = 1;
    int selectedLineWidth = 1; // Liniendicke of the selected spectrum
    int Frame_SpekNummer = -1; // selected spectrum, 0-based
};

// The state of a spectra view as the ribbon reads it.
SpectraViewState readSpectraViewState(const TFrameSpectra& view);

// The program-wide output-value switch (acquisition post-processing).
extern bool& OutputValueOn;
// The output-value settings' "output device ready": an output device is configured.
extern bool& OutputDeviceReady;

// One derived state of a named item (an action id or a widget's object name).
struct ItemState {
    enum Kind { Enabled, Down, Checked, Visible };
    const char* name;
    Kind kind;
    bool value;
};

// Spectra-view states. `flippingAfter` is the view's flipping after the rule that a view
// with fewer than two spectra stops flipping.
std::vector<ItemState> spectraViewItemStates(const SpectraViewState& s);
bool flippingAfter(const SpectraViewState& s);
// Axis-unit commands: every x item unchecked, then the one for xTyp checked; same for y.
std::vector<ItemState> axisUnitItemStates(int xTyp, int yTyp);
// The commands checked for an axis code, null for none.
const char* xAxisCommand(int xTyp);
const char* yAxisCommand(int yTyp);

// Acquisition states of a measurement.
struct AcquisitionStates {
    std::vector<ItemState> items;
    int modeSelection = 0;        // aocbAcquisitionmode
    int measurementModeItem = -1; // aorgMeasurementMode, -1 leaves it
    QString deviceTypeText;       // lAcqSelectedDeviceType, empty leaves it
    int connectImage = 123, acquireImage = 187;
    int averageNumber = 1;
};
AcquisitionStates acquisitionStates(const TMeasurement& m);

// "   memory use: 12,345.6 K" for a working set in bytes.
QString memoryUseText(long long bytes);

// The whole derivation for the main window (after DetectCurrentview).
void SetRibbonStates(TMainWin& win);

} // namespace ardeno
