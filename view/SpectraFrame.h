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

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QListWidget;
class QPrinter;
class QToolBar;
class QToolButton;

namespace ardeno {

namespace platform::chart {
class Canvas;
class Chart;
class ChartAxis;
class DragMarksTool;
class NearestPointTool;
class CursorTool;
class LineSeries;
} // namespace platform::chart

class TFrameSpectra;
class TUndoContainer;

// What a spectra view asks of the main window. The main window installs its own. Without
// it the questions are answered as a window without acquisition or identification pages
// would; what the mouse and the view's buttons ask the main window to do is a wiring
// fault there and throws std::logic_error.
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

    // Runs a catalogue command as its button does ("ActionZoomReset" on a right click, the
    // view's undo buttons, "ActionEditLegende" on a double click into the legend). False
    // when the command is not offered or its guard refuses.
    virtual bool runCommand(const char* id);
    // A click on a curve or a legend entry selects that spectrum in the main window.
    virtual void changeSpectrumSelection(int spectrum);
    // A spectrum of source is dragged with the mouse at globalPos: over the tab of another
    // page the main window shows that page and copies the spectrum into its view.
    virtual void spectrumDraggedTo(TFrameSpectra& source, QPoint globalPos);
    // The view's spectra or states changed outside a command: derive the ribbon states.
    virtual void ribbonsChanged();
    // The text of the main window's multi-cursor label.
    virtual void setMultiCursorText(const QString& text);
    // The visible x range changed while the spectroscope strip is shown.
    virtual void spectroscopeRangeChanged();
    // A label was picked for annotation: its text goes to the main window's label field.
    virtual void labelTextPicked(const QString& text);
    // The number of the view's spectra changed while it flips through them: its flip window
    // and the main window's flip controls follow.
    virtual void updateFlipping(TFrameSpectra& view);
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

// What the mouse does with peak labels (one mode at a time).
enum class LabelMode { None, Add, Remove, Move, Annotate };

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
    LabelMode ManualLabelMode = LabelMode::None;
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
    QToolButton* AdvGlowButton10 = nullptr; // "Zoom Info"
    // The undo and redo buttons: their tool tips tell the step they would undo or redo.
    QToolButton* agbUndo = nullptr;
    QToolButton* agbRedo = nullptr;
    // Down while a spectrum may be dragged from the chart to another page.
    QToolButton* agbSpectrumDragDrop = nullptr;

    // Set-up after creation (the creator has made Spektren).
    void InitialConfigure();

    // Series of a record already appended to Spektren (or of the flip window). With curve
    // (a series of the same record's curve, left empty), the new series takes its values and
    // their drawing instead of the record's own values.
    void ChartAddSpectrum(SpekPointer Spek, bool OwnProperties, platform::chart::LineSeries* curve = nullptr);
    // Series values of spectrum SpekNummer in the display units of Achsen. Values that come
    // out the same to the last bit leave the series' drawing as it was.
    void CalcPlotKurve(int SpekNummer);
    // CalcPlotKurve of every spectrum shown (while flipping, those of the flip window).
    void ReCalcPlotSpectra();
    void UpdateChartLegende(int SpekNummer);
    void ChangeChartLegende(int Index, const std::string& newtext);
    void BeginUpdate();
    void EndUpdate();
    // Prints the chart over the whole page as the next numbered print job of the program.
    // Prints the chart as a numbered job on printer, whose printing-system queue is queue
    // (empty: a PDF file).
    void Print(QPrinter& printer, const QString& queue = {});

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

    // Screens a spectrum of the view (in its display units) and shows the verdict in the
    // screening panel. False, after saying so, when no criteria are defined; true otherwise
    // and for no spectrum.
    bool UpdateScreeningResult(const Spek_Type* spek, std::optional<double> acquisitionMinMax = std::nullopt);
    // Sends the output value of the selected spectrum (Frame_SpekNummer) in the view's units
    // while the output is switched on; nothing without a selected spectrum.
    void SendOutputValue();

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

    // ---- the mouse (SpectraMouse.cpp) -----------------------------------------------------
    // Handlers of the chart's events (pixel positions of the chart).
    void ChartMouseDown(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ChartMouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void ChartMouseUp(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ChartSeriesClick(int series, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pos);
    void ChartLegendClick(int entry, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pos);
    void ChartZoom();
    bool MouseWheelUsed(int delta, Qt::KeyboardModifiers modifiers);
    void SpectraChartClickAxis(platform::chart::ChartAxis* axis, Qt::MouseButton button);
    void SpectraChartDblClick();
    void SpectraChartAfterDraw(platform::chart::Canvas& canvas);
    // The toolbar: "Zoom Info", "Zoom History" and the three zoom directions.
    void AdvGlowButton10Click();
    void agbZoomHistoryClick();
    // The chart's zoom direction (0 both, 1 horizontal, 2 vertical) with its button down.
    void SetZoomDirection(int direction);

    // Copies the spectrum dragged out of from_frame into this view (the page just shown),
    // whose display types follow it; ends the drag in from_frame.
    void CopyDraggedSpectrum(TFrameSpectra& from_frame);

    // The multi cursor: shown or not, its label text and the dots drawn after each paint.
    void SetMultiCursor(bool on);
    void SetMultiCursorValues();
    QString multiCursorText() const;

    // ---- peak-label modes (SpectraLabelModes.cpp) -----------------------------------------
    // Switches the label mode: Add follows the current spectrum with the nearest-point tool
    // (a double click adds a manual label there), Remove sets the removal cursor on the view
    // and the screen (a click on a label removes it), Move lets label texts be dragged,
    // Annotate hands a clicked label's text to the main window's field. Each mode's tools
    // and cursor go when it is left.
    void SetLabelMode(LabelMode mode);
    // The label (series and point index) whose box holds pos, or {-1, -1}.
    std::pair<int, int> labelAt(QPointF pos) const;
    // Adds a manual label at the nearest-point tool's point; false when there is none.
    bool AddLabelAtNearestPoint();
    // Removes the label of a series at a point, with its manual entry.
    void RemoveLabel(int series, int pointIndex);
    // Label positions moved by hand return to their default places (every drawn spectrum).
    void ResetLabelPositions();

    // Zoom Reset and Zoom Reset Y of the view's chart.
    void ZoomReset();
    void ZoomResetY();

protected:
    // The chart's focus opens the command keys as the mouse over it does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The values a stacked rectangle zoom needs from before the zoom: the vertical ranges.
    std::vector<std::pair<double, double>> stackRangesBeforeZoom_;
    int stackBandBeforeZoom_ = -1;
    QPointF wheelAt_; // where the mouse was when the wheel turned
    void wireMouse();
    void wireLabelModes();
    bool removalCursorOnScreen_ = false;
    void verticalHeadroom();
    // The common start of both zoom resets; true when custom boundaries set the ranges.
    bool startZoomReset(bool withX);

    // Series `series`, or series 0 when the chart holds one series for several spectra.
    platform::chart::LineSeries* drawnSeries(int series) const;
    void leaveStacked();
    platform::chart::ChartAxis* addStackAxis(int seriesIndex);
    void assignStackAxis(int seriesIndex, const Spek_Type& spek);
    void removeSeriesAt(int seriesIndex);
    // The series that draws spectrum SpekNummer; null when none does.
    platform::chart::LineSeries* curveSeries(int SpekNummer) const;
    // What follows new values of spectrum SpekNummer's curve in series s: its legend text, and
    // its drawing worked out anew when the values changed.
    void finishCurve(int SpekNummer, platform::chart::LineSeries& s, bool valuesChanged);

    std::map<std::string, ActionState> actions_;
    int updateDepth_ = 0;
    // Room for a curve worked out before it is compared with its series' values.
    std::vector<double> curveX_, curveY_;
};

// Chart colours by application style and the pens and fonts that follow the chart colour.
void SetSpectraChartColors(platform::chart::Chart& chart, int appStyle);
// The pens and texts that follow the chart colour (grid, axis lines, titles and labels,
// legend text); a chart colour outside the table keeps them.
void ApplyChartColourTable(platform::chart::Chart& chart);
bool isDarkStyle(int appStyle);
// The print jobs started so far (their titles number them from 1).
int& PrintJobCounter();
inline constexpr const char* PrinterBusyText = "printer busy";
// A view's print job: waits while the printing-system queue the printer prints on is busy
// (nine checks 300 ms apart; an empty queue is a file), then says "printer busy" and gives
// false; otherwise the chart is printed as the job `product` + " print job No.. " + the next
// job number. A PDF file that cannot be written throws FileCreateError and leaves any old
// file intact.
bool PrintChartJob(platform::chart::Chart& chart, QPrinter& printer, const QString& queue, const std::string& product);

} // namespace ardeno
