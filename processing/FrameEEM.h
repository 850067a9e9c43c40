#pragma once
// The EEM view: the frame of an EEM page. It copies the emission spectra of a spectra view
// (one per excitation wavelength) into a grid and shows it as a 3-D surface, a banded
// iso-surface, a filled contour or a colour grid, with two cross-section charts (the emission
// spectrum at the cursor's excitation wavelength and the excitation spectrum at the cursor's
// emission wavelength). It keeps only its own copy of the values; the spectra are not changed.
//
// Grid SpectralData of m spectra whose first has n points: (m + 1) rows of (n + 1) values;
// [0][0] = m, [0][j] the emission x of point j - 1 of the first spectrum (its own x unit),
// [i][0] the excitation wavelength of spectrum i - 1 (its list position i when it has none),
// [i][j] the display y of point j - 1 of spectrum i - 1. A shorter spectrum leaves zeros,
// the extra points of a longer one are ignored.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace ardeno {

namespace platform {
class PanelStatusBar;
namespace chart {
class Chart;
class CursorTool;
class GridSeries;
} // namespace chart
} // namespace platform

// The commands that the frame's drop-down buttons hold and whose checked states follow it
// (null entries are skipped).
struct EEMCommandActions {
    std::array<QAction*, 3> layout{};   // only EEM, EEM at right, EEM above
    std::array<QAction*, 4> plotType{}; // surface, iso-surface, contour, colour grid
    std::array<QAction*, 8> colors{};   // colour schemes 0..7
    QAction* gridLines = nullptr;
    QAction* copyPlot = nullptr;
    QAction* printPreview = nullptr;
};

class TFrameEEM : public QWidget {
    Q_OBJECT
public:
    explicit TFrameEEM(QWidget* parent = nullptr);
    ~TFrameEEM() override;

    // Fields (names as in the design).
    std::vector<std::vector<double>> SpectralData;
    double MaxIntensity = -1.0;
    bool LogScale = false;
    int EEMLayout = 0;  // 0 EEM only, 1 cross sections at the left, 2 below
    int Plottype = 0;   // 0 surface, 1 iso-surface, 2 contour, 3 colour grid
    int ColorSteps = 20;
    bool Grid_Lines = false;
    bool DoubleClick = false;
    int iDragged = -1;
    int xDisp = 0, yDisp = 0;
    bool Zoomed = false;

    // Components.
    platform::chart::Chart* EEMChart = nullptr;
    platform::chart::CursorTool* CursorTool = nullptr;
    QWidget* apSpectraPanel = nullptr;
    platform::chart::Chart* EEM_ExChart = nullptr;
    platform::chart::Chart* EEM_EmChart = nullptr;
    QWidget* AdvDockPanel2 = nullptr;
    QToolBar* AdvToolBar1 = nullptr;
    QToolButton* agbZoomBoth = nullptr;
    QToolButton* agbZoomHoriz = nullptr;
    QToolButton* agbZoomVert = nullptr;
    QToolButton* agbZoomHistory = nullptr;
    QToolButton* agbEEMLayout = nullptr;
    QToolButton* agbEEMPlotType = nullptr;
    QToolButton* agbEEMColors = nullptr;
    QToolButton* agbCopyPlot = nullptr;
    QToolButton* agbPrintPreview = nullptr;
    QToolButton* agb_EEMGridLines = nullptr;
    QSpinBox* ase_EEMSteps = nullptr;
    QCheckBox* aocbEEMlogScale = nullptr;

    // The grid series of the EEM chart (null before ChartAddEEMSet and after RemoveEEMSeries).
    platform::chart::GridSeries* gridSeries() const { return grid_; }

    // One-time set-up after creation.
    void InitialConfigure();
    // The commands of the drop-down buttons and the grid-lines button; also where the frame
    // shows its checked states. The status bar receives the mouse position (panel 2).
    void setCommandActions(const EEMCommandActions& actions);
    void setStatusBar(platform::PanelStatusBar* statusBar);

    // Builds the grid from a spectra list in the view's display units and adds the series.
    void ChartAddEEMSet(const SpekList& Spektren, const Achsdata& Achsen);
    // 3-D on or off for the plot type, then SetPlotType (the plot-type commands).
    void ChoosePlotType(int type);
    void SetPlotType();
    bool chart3D() const;
    // Colour scheme 0..7; other values change nothing.
    void setColorType(int type);
    int colorType() const { return colorType_; }
    void SetEEMLayout();
    void SetGridVisibility();
    void SetEEMSteps(int steps);
    void RemoveEEMSeries();
    // Undoes the zoom of the three charts.
    void ZoomReset();
    // 0 both directions, 1 horizontal, 2 vertical; the view's own button follows.
    void SetZoomDirection(int direction);
    // As the spectra view prints (PrintChartJob), in landscape.
    void Print(QPrinter& printer, const QString& queue = {});
    void AdaptStyle();
    // Checked states of the commands and the grid-lines button as the view stands.
    void MirrorCommandStates() const;

    void UpdateEmissionCrossSection(double x);
    void UpdateExcitationCrossSection(double y);
    QString emissionTitle() const { return emTitle_; }
    QString excitationTitle() const { return exTitle_; }

    // Handlers.
    void aocbEEMlogScaleClick();
    void CursorToolChange();
    void EEMStepsChange(int value);

    // Refused log scale: the grid holds no positive value.
    static constexpr const char* LogScaleNotPossibleText =
        "Logarithmic scale not possible: the EEM holds no intensity above 0.";

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void EEMMouseDown(QPointF pos, Qt::MouseButton button);
    void EEMChartMouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void EEMChartMouseUp(QPointF pos, Qt::MouseButton button);
    // Grid index by rank of position (0 = smallest) and the evenly spaced position of a rank.
    double xPositionOfRank(int b) const;
    double zPositionOfRank(int c) const;
    double valueAtRanks(int b, int c) const;
    void setTitleDrawer(platform::chart::Chart& chart, const QString* title);

    platform::chart::GridSeries* grid_ = nullptr;
    std::vector<int> xRank_, zRank_; // grid index of each rank
    QBoxLayout* body_ = nullptr;
    QBoxLayout* panelLayout_ = nullptr;
    QLabel* stepsLabel_ = nullptr;
    EEMCommandActions actions_;
    QPointer<platform::PanelStatusBar> statusBar_;
    int colorType_ = 0;
    QString emTitle_ = QStringLiteral("Emission spectrum"), exTitle_ = QStringLiteral("Excitation spectrum");
};

} // namespace ardeno
