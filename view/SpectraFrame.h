#pragma once
// The spectra view: a frame that owns a list of spectra and their display axes and draws
// every spectrum as one line series of its chart (SpectraChart).
//
// Series and spectra correspond one to one and in order: series k draws spectrum k, and
// while flipping through spectra series k draws spectrum FlipStart - 1 + k (see
// seriesOfSpectrum / spectrumOfSeries). Whatever changes the spectra does so in one order:
// undo snapshot, records, ChartAddSpectrum, CalcPlotKurve or ReCalcPlotSpectra, Setachsen,
// UpdateFlipping; bulk changes between BeginUpdate and EndUpdate.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QToolBar;
class QToolButton;

namespace ardeno {

namespace platform::chart {
class Chart;
class ChartAxis;
class DragMarksTool;
class NearestPointTool;
class CursorTool;
class LineSeries;
} // namespace platform::chart

class TFrameSpectra;
class TUndoContainer;

// What a spectra view asks of the main window. The main window installs its own; the
// default answers as a window without acquisition or identification pages would.
class SpectraViewHost {
public:
    virtual ~SpectraViewHost() = default;
    // The current page is an identification page, whose views set their own legends.
    virtual bool identificationPageIsCurrent() { return false; }
    // The current page acquires with a connected spectrometer and intensity calibration on.
    virtual bool intensityCalibrationActive() { return false; }
    // The stacked state of the current view changed (stacked button, "Stack Spectra").
    virtual void stackedChanged(TFrameSpectra&) {}
    // Peak labels of the view must be recomputed (after leaving stacked mode).
    virtual void updatePeakLabels(TFrameSpectra&) {}
};
void setSpectraViewHost(SpectraViewHost* host);
SpectraViewHost& spectraViewHost();

// The real-valued rectangle of a mouse drag in axis values.
struct TRealRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A command's visible and checked state as derived by the view.
struct ActionState {
    bool visible = true;
    bool checked = false;
};

// Command keys (coreSettings().ShortcutsEnabled) act while the mouse is over the chart or
// the chart has the focus; leaving the chart closes them again.
class TFrameSpectra : public QWidget {
    Q_OBJECT
public:
    explicit TFrameSpectra(QWidget* parent = nullptr);
    ~TFrameSpectra() override;

    // Fields of the view (names as in the design).
    int iDragged = -1;
    int xDisp = 0, yDisp = 0;
    int LegendClicked = 0;
    int SeriesClicked = -1;
    int MouseX = 0, MouseY = 0;
    int MouseY0 = 0, MouseY1 = 0;
    double xclickstart = 0, yclickstart = 0, yscalestart = 0;
    bool DoubleClicked = false;
    SpekList Spektren;
    Achsdata Achsen;
    int FlipStart = 0, FlipEnd = 0;
    int Frame_SpekNummer = -1;
    int GlobalLineWidth = 1;
    int DefaultPalette = 0;
    int MarkIndex = 0;
    int PlotGridType = 0;
    int DraggedSpectrum = -1;
    int ShiftMode = 2;
    bool ColorizeByProperties = false;
    bool SpreadMode = false;
    bool InactiveSpectra = false;
    bool MouseDone = true;
    bool Zoomed = false;
    bool Stacked = false;
    bool Shifted = false;
    bool AllowSpectrumDragging = false;
    bool SpectrumDragging = false;
    bool Flipping = false;
    bool SpectroscopeView_an = false;
    bool CursorTool_an = false;
    bool PeakLabels_an = false;
    bool ManualLabels = false;
    TRealRect MouseRect;
    platform::chart::CursorTool* MultiCursor = nullptr;
    platform::chart::CursorTool* MarevCursor = nullptr;
    std::unique_ptr<TUndoContainer> UndoContainer;
    std::vector<std::vector<TPeak>> AutomaticPeaks; // one list per series

    // Components.
    platform::chart::Chart* SpectraChart = nullptr;
    QListWidget* ChartListBox1 = nullptr;
    platform::chart::DragMarksTool* DragMarksTool = nullptr;
    platform::chart::NearestPointTool* NearestTool = nullptr;
    QWidget* AdvDockPanel1 = nullptr;
    QToolBar* AdvToolBar1 = nullptr;
    QToolButton* agbZoomBoth = nullptr;
    QToolButton* agbZoomHoriz = nullptr;
    QToolButton* agbZoomVert = nullptr;
    QToolButton* agbZoomHistory = nullptr;

    // Set-up after creation (the creator has made Spektren).
    void InitialConfigure();

    // Series of a record already appended to Spektren (or of the flip window).
    void ChartAddSpectrum(SpekPointer Spek, bool OwnProperties);
    // Series values of spectrum SpekNummer in the display units of Achsen.
    void CalcPlotKurve(int SpekNummer);
    void ReCalcPlotSpectra();
    void UpdateChartLegende(int SpekNummer);
    void ChangeChartLegende(int Index, const std::string& newtext);
    void BeginUpdate();
    void EndUpdate();

    // Removal: the record only, its peak list, its drawing only, both, or everything.
    void DeleteSpectrum(int Number);
    void RemovePlotPeaksList(int Kurvenummer);
    void RemovePlotSpectrum(int Number);
    void RemoveSpectrum(int Index);
    void RemoveAllSpectra();

    // Axis titles, x direction and the axis-type command states.
    void Setachsen();
    // Bands of the stacked custom axes, or leaving stacked mode when it no longer applies.
    void ArrangeStackedCustomAxes();
    // Switches stacked mode on (2..15 series, 1..15 while flipping; refused with a message
    // otherwise) or off. Returns whether the view is stacked afterwards as asked.
    bool SetStacked(bool on);
    void SetPlotGridType();
    void AdaptStyle();

    // Colours of series.
    TColor Farbskala(int Index) const;
    void SetPalette(int palette);

    // The series index of a spectrum (-1 when it is not drawn) and the reverse.
    int seriesOfSpectrum(int spectrum) const;
    int spectrumOfSeries(int series) const;
    // Pen width of a series for a record.
    int normalPenWidth(const Spek_Type& spek) const;

    // States of the axis-type and grid commands, as Setachsen and SetPlotGridType derive them.
    const std::map<std::string, ActionState>& actionStates() const { return actions_; }

    // The axis label text: thousands separators removed, then 0 for magnitudes up to 1e-15,
    // else five significant digits.
    static QString axisLabelText(const QString& text);

signals:
    // The hints of the next undo and redo step changed (empty: nothing to undo or redo).
    void undoHintsChanged(const QString& undoHint, const QString& redoHint);

protected:
    // The chart's focus opens the command keys as the mouse over it does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Series `series`, or series 0 when the chart holds one series for several spectra.
    platform::chart::LineSeries* drawnSeries(int series) const;
    void leaveStacked();
    platform::chart::ChartAxis* addStackAxis(int seriesIndex);
    void assignStackAxis(int seriesIndex, const Spek_Type& spek);
    void removeSeriesAt(int seriesIndex);

    std::map<std::string, ActionState> actions_;
    int updateDepth_ = 0;
};

// Chart colours by application style and the pens and fonts that follow the chart colour.
void SetSpectraChartColors(platform::chart::Chart& chart, int appStyle);
// The pens and texts that follow the chart colour (grid, axis lines, titles and labels,
// legend text); a chart colour outside the table keeps them.
void ApplyChartColourTable(platform::chart::Chart& chart);
bool isDarkStyle(int appStyle);

} // namespace ardeno
