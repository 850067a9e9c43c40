#pragma once
// The program's single main window: ribbon with application menu and quick-access
// toolbar, the status-bar tools under the ribbon, the pager of view pages, the status bar
// and the timers. It works out the current view from the active page (by the page itself,
// never by its tab position), creates and closes pages, runs the start-up work of the
// command line and takes files handed over by a second start or dropped onto it.
//
// Its creation is the program's start-up as main() runs it: everything the views and
// commands need of the window is wired here, so a test that creates a TMainWin gets the
// program as the user does.

#include "shell/Startup.h"
#include "shell/ViewKinds.h"

#include "formats/MRUListing.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace ardeno {

// Ribbon tabs in their order: object name, caption.
inline constexpr std::array<std::pair<const char*, const char*>, 10> RibbonTabs = {{
    {"atpPlot", "Plot/Views"},
    {"atpSpectra", "Spectra"},
    {"atpProcess", "Process"},
    {"atpTransform", "Transform"},
    {"atpAnalyze", "Analyze"},
    {"atpEvaluate", "Evaluate/Report"},
    {"atpFluorescence", "Fluorescence/EEM"},
    {"atpAutomate", "Automate"},
    {"atpIdentify", "Identify"},
    {"atpAcquire", "Acquire"},
}};

class TAwSlider;
class TFrameAcquisition;
class TFrameAutomation;
class TFrameIdentity;
class TFrameSpectra;
class TMeasurement;
class TTMSFrame;
struct Spek_Type;

namespace platform {
class ColorSelector;
class GlowButton;
class PanelStatusBar;
class Ribbon;
class RibbonPage;
class SpinEdit;
class ViewPage;
class ViewPager;
} // namespace platform

// Window snapping: the top-left corner (x, y) of a window of size `size`, moved to the
// work area's top (left) edge when y (x) lies within `buffer` pixels of it, else to the
// bottom (right) edge when the window's bottom (right) side lies within `buffer` of that.
QPoint snapToWorkArea(const QRect& workArea, QPoint position, QSize size, int buffer);

class TMainWin : public QMainWindow {
    Q_OBJECT
public:
    // Runs the creation steps; the command line's files are opened once the window first
    // shows (OpenStartFiles, run from the message loop).
    explicit TMainWin(const CommandLine& commandLine = {}, QWidget* parent = nullptr);
    ~TMainWin() override;
    // Opens the command line's files now, when they are still waiting (once only).
    void OpenStartFiles();

    // ---- state -------------------------------------------------------------------------
    bool EscapeGedrueckt = false;
    bool InFlipInterval = false;
    QStringList path;     // files for File Open (entries: name, optionally " color=...")
    QString savepath;     // target of a command-line acquisition
    int GlobalPageCount = 0;
    int CurrentPageindex = -1;
    int CurrentPageType = ViewKind::None;
    int CurrentFrameType = ViewKind::None;
    QPointer<platform::ViewPage> CurrentPage;
    QPointer<TFrameSpectra> old_frame;
    QPointer<TFrameSpectra> CurrentSpectraFrame;
    QPointer<TFrameAcquisition> CurrentAcquisitionFrame;
    QPointer<TFrameIdentity> CurrentIdentityFrame;
    // The page's automation view, or the hidden one of the one-click sequence.
    QPointer<TFrameAutomation> CurrentAutomationFrame;
    // Kinds whose frame class is not part of this program yet: the page's frame widget.
    QPointer<QWidget> CurrentDataFrame, CurrentEEMFrame;
    TMRUList MRUList;     // recent files and folders
    bool AppStarting = false;
    bool AppClosing = false;

    // ---- components --------------------------------------------------------------------
    platform::Ribbon* AdvToolBarPager1 = nullptr;
    TTMSFrame* FileMenuFrame = nullptr;
    platform::ViewPager* AdvOfficePager1 = nullptr;
    platform::PanelStatusBar* AdvOfficeStatusBar1 = nullptr;
    QComboBox* aocb_AppStyle = nullptr;
    QTimer* StatusTimer = nullptr;
    QTimer* ScreeningTimer = nullptr;
    QTimer* AcquisitionTimer = nullptr;
    // The window snaps when it has stood still this long after a move ("SnapTimer").
    QTimer* SnapTimer = nullptr;
    int SnapBuffer = 10; // pixels

    // Peak-label bar, with its second row for manual labels.
    QWidget* aosbPeakLabels = nullptr;
    QComboBox* aocb_LabelType = nullptr;
    QCheckBox* aocb_PeakLabelTransp = nullptr;
    platform::SpinEdit* asePeakSchwelle = nullptr;
    platform::SpinEdit* ase_Peak_XDigits = nullptr;
    platform::SpinEdit* ase_Peak_YDigits = nullptr;
    platform::SpinEdit* ase_PeakProminenz = nullptr;
    platform::SpinEdit* ase_Peaklabel_Winkel = nullptr;
    QCheckBox* aocb_PeakAllSpectra = nullptr;
    QComboBox* aocbPeakSpectra_List = nullptr;
    platform::SpinEdit* asePosTolerance = nullptr;
    QLabel* lPosTolerance = nullptr;
    platform::GlowButton* agbManualPeakLabels = nullptr;
    QWidget* atbManualPeakLabels = nullptr;
    platform::GlowButton* agbAddCustomLabel = nullptr;
    platform::GlowButton* agbRemoveIndivLabel = nullptr;
    platform::GlowButton* agbMoveIndivLabel = nullptr;
    platform::GlowButton* agbAnnotateIndivLabel = nullptr;
    QLineEdit* aeManualLabelText = nullptr;
    // Spectroscope bars: settings, then the picture.
    QWidget* SpectroscopeBar = nullptr;
    QWidget* SpectroscopeImageBar = nullptr;
    QCheckBox* acb_Ticks = nullptr;
    platform::SpinEdit* ase_TickDistance = nullptr;
    QCheckBox* aocb_GrayScale = nullptr;
    QComboBox* acb_Alignment = nullptr;
    QCheckBox* aocb_Activate = nullptr;
    QComboBox* aocbSpectraListSV = nullptr;
    QToolButton* RainbowCopyButton = nullptr;
    QToolButton* RainbowSaveButton = nullptr;
    QLabel* SpectroscopeImage = nullptr;
    QImage SpectroscopeBitmap; // the program-wide picture
    // The multi cursor's values, beside the view pages while the cursor is shown.
    QWidget* MultiCursorPanel = nullptr;
    QLabel* MultiCursorLabel = nullptr;
    // The composition of the chosen spectrum, on the Acquire page while the live mixture
    // analysis is on.
    QLabel* lMixResult = nullptr;
    // Writes the composition of a spectrum into lMixResult (while the current acquisition
    // view's gas analysis runs: of the spectrum less the zero spectrum, storing the gas
    // results). False when the gas analysis has no zero spectrum (it says so, naming the file).
    bool UpdateMixAnalysisResult(const Spek_Type& spectrum);
    // Flip bar.
    QWidget* aosbFlipping = nullptr;
    QToolButton* agbJumpLeft = nullptr;
    TAwSlider* FlippingSlider = nullptr;
    QToolButton* agbJumpRight = nullptr;
    platform::SpinEdit* aseFlipInterval = nullptr;

    platform::RibbonPage* ribbonPage(const QString& name) const;
    // Shows a ribbon tab by its page's object name.
    void showRibbonTab(const QString& name);

    // ---- view pages --------------------------------------------------------------------
    // Creates a page of the kind (numbered, named, with its frame where the kind has one),
    // makes it active and derives the ribbon states. Null when refused (a new acquisition
    // page while the current one acquires).
    platform::ViewPage* CreateViewPage(int kind);
    void DetectCurrentview();
    void DetectViewFromActivePage();
    // The pager's page-closing event; clears allow to keep the page.
    void CloseAdvPage(platform::ViewPage* page, int index, bool& allow);
    void AdvOfficePager1ClosedPage(int index);
    void UpdateView();
    void AdvOfficePager1TabMouseEnter(int index);
    // Closes the active page (the Close View command).
    bool CloseActivePage();
    // Number of spectra of the current spectra view (0 without one).
    int spectraCount() const;
    // The measurement of an acquisition view, or null.
    static TMeasurement* measurementOf(const TFrameAcquisition* frame);

    void SetRibbons();

    // ---- the current view's display -------------------------------------------------------
    // Switches the display unit of the current spectra view: axis 0 x, 1 y; the axis type code.
    void ChangeAxis(int axis, int code);

    // ---- status-bar tools ----------------------------------------------------------------
    void FillPeaklabelStatusBar();
    void UpdatePeakLabelSettings();
    void UpdatePeakLabels();
    void PeakLabelStatusbarChange();
    void FillCustPeakList(int listNumber);
    void agbManualPeakLabelsClick();
    void aeManualLabelTextChange();
    void FillSpectroscopeStatusBar();
    void UpdateSpectroscopeViewSettings();
    void SpectroscopeViewChange();
    void SpectroscopeViewSpectraListChange();
    void RainbowCopyButtonClick();
    void RainbowSaveButtonClick();
    void FlippingSliderMouseUp();
    void agbJumpLeftClick();
    void agbJumpRightClick();
    void aseFlipIntervalChange();
    // Redraws the current spectra view's flip window (TFrameSpectra.UpdateFlipping with
    // this window's slider).
    void UpdateFlipping(TFrameSpectra& view);

    // ---- registry lists ------------------------------------------------------------------
    // Recent files and folders, custom palettes and the mixture-analysis values in their
    // groups of the settings store.
    void GetRegistryMRU();
    void SetRegistryMRU();
    void GetRegistryCustomPalettes();
    void SetRegistryCustomPalettes();
    void GetRegistryMixAnalysis();
    void SetRegistryMixAnalysis();

    // ---- outside work ------------------------------------------------------------------
    // A command line handed over by a second start: switches and files as a list.
    void WMOpenCommandLine(const QStringList& arguments);
    // Files dropped onto the window, in the order given.
    void WMDropFiles(const QStringList& files);
    // Whether closing may go on (no acquisition that must not be interrupted runs); shows
    // the message when not.
    bool FormCloseQuery();
    void FormClose();
    // The timers' events.
    void StatusTimerTimer();
    void AcquisitionTimerTimer();
    void ScreeningTimerTimer();
    // A vendor library's notice that a started measurement is ready (parallel acquisition).
    void WMMeasurementReady(int wparam, int lparam);

    // ---- styles, colours and fonts (MainWinStyle.cpp) ----------------------------------
    platform::ColorSelector* aocsAppColor = nullptr;
    platform::ColorSelector* aocsBackgroundColor = nullptr;
    platform::ColorSelector* aocsLineColor = nullptr;
    QComboBox* aosSpectrumLinewidth = nullptr;
    QComboBox* aosSpectrumLineType = nullptr;
    QComboBox* aofsAxesFont = nullptr;
    QComboBox* aofssAxesFontsize = nullptr;
    QComboBox* aofsLegendFont = nullptr;
    QComboBox* aofssLegendFontsize = nullptr;
    QWidget* OldStyleMenuPanel = nullptr; // the column menus shown instead of the ribbon
    // The style selector's choice: the accent colour selector only for the styles that
    // offer one, then ChangeAppStyle.
    void aocb_AppStyleChange(int index);
    // Applies a style selector item (0..19): light, or dark for the two black styles.
    void ChangeAppStyle(int styleIndex);
    void MainFormAdaptStyle();
    // The background colour of grids in the current style.
    QColor AppStyleDefaultColor() const;
    void aocsAppColorSelect(const QColor& colour);
    // The canvas colour selector's colour on the current spectra view's chart.
    void aocsBackgroundClick();
    // Line colour, width and type of the current view's selected spectrum.
    void aocsLineColorSelect(const QColor& colour);
    void aosSpectrumLinewidthChange();
    void aosSpectrumLineTypeChange();
    // Axis and legend fonts of the current spectra view.
    void AxesFontChange();
    void aofssAxesFontsizeChange();
    void aofsLegendFontChange();
    void aofssLegendFontsizeChange();
    // "Old style menu": column menus of the catalogue instead of the ribbon, and back.
    void AdvGlowButton12Click();
    void AdvToolBarButton8Click();

    // ---- spectrum selection (SpectrumSelection.cpp) ----------------------------------------
    QComboBox* aocbSpectraList = nullptr;
    QPlainTextEdit* amSpecInformation = nullptr;
    // The selector's choice becomes the view's selected spectrum, drawn wider, with its line
    // properties and its information.
    void SpectraListChange();
    // Selects spectrum n of the current view (a click on its curve or legend entry).
    void ChangeSpectrumSelection(int n);
    // The ribbon takes the focus: the selection is shown anew, its curve at normal width.
    void AdvToolBarPager1Enter();
    // "Copy Values": the multi-cursor panel's text on the clipboard, " - " as a blank.
    void AdvMetroButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A move ends in snapping the window to the edges of its screen's work area.
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate(const CommandLine& commandLine);
    void FormShow();
    void buildRibbon();
    void buildStatusTools();
    void buildStyleControls();
    // A new spectra view takes the layout's canvas colour when it is not white.
    void applyCanvasColourToNewView(TFrameSpectra& view);
    void buildMultiCursorPanel(QBoxLayout* beside);
    void applyEditionUserInterface();
    void openFileList(const QStringList& files);
    void openCommandLineFiles(const QStringList& files, bool newTab);
    void openAutomationCommandLine(const QStringList& files);
    void acquireForCommandLine(const QString& target);
    bool acquiringUnsafely(const TFrameAcquisition* frame) const;
    // An automation view whose run uses the frame (it is the view, holds it or is its run
    // view), or null.
    TFrameAutomation* runningAutomationUsing(const QWidget* frame) const;

    bool shown_ = false;
    bool autoConnectRan_ = false;
    std::function<void()> startWork_; // the command line's files, opened once the window shows
    QObject* statusToolEvents_ = nullptr; // focus and clicks of the status-bar tools
    struct Wiring;
    std::unique_ptr<Wiring> wiring_;
};

// The main window of the program, or null before it exists and after it is gone.
TMainWin* MainWin();

// Closing texts.
inline constexpr const char* ClosingNotSafeText =
    "Closing not safely possible while acquiring.\n Please stop acquisition first!";
inline constexpr const char* DisconnectUnsuccessfulText = "Disconnect unsuccessful: still connected";
inline constexpr const char* CannotOpenAcquisitionText = "Cannot open new acquisition window: stop acquisition first";

} // namespace ardeno
