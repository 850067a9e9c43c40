#pragma once
// The program's single main window: ribbon with application menu and quick-access
// toolbar, the pager of view pages, the status bar and the timers. It works out the
// current view from the active page (by the page itself, never by its tab position),
// creates and closes pages, and runs the start-up work of the command line.

#include "shell/Startup.h"
#include "shell/ViewKinds.h"

#include "formats/MRUListing.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QComboBox;
class QTimer;

namespace ardeno {

class TMeasurement;

namespace platform {
class Backstage;
class PanelStatusBar;
class Ribbon;
class RibbonPage;
class ViewPage;
class ViewPager;
} // namespace platform

// What the main window needs of each view kind's frame. The frame classes live in the
// folders below; they fill these in when they are wired to the shell. A kind without
// `create` gets pages without a frame.
struct PageFrameHooks {
    // Creates the frame inside the page (parent page, filling it) with the given name.
    std::function<QWidget*(platform::ViewPage& page, const QString& frameName, int n)> create;
    // Frees the view's data (spectra, undo, database, measurement) when its page closes.
    std::function<void(QWidget* frame)> release;
    // Number of spectra of a spectra view.
    std::function<int(QWidget* frame)> spectraCount;
    // The measurement of an acquisition view.
    std::function<TMeasurement*(QWidget* frame)> measurement;
    // The nested spectra view that is current inside the frame (identity views choose
    // between their reference and sample views); default: the first nested view.
    std::function<QWidget*(QWidget* frame, int n)> currentNestedSpectra;
    // A spectra view from which a spectrum is being dragged; copying it into another view.
    std::function<bool(QWidget* frame)> isDraggingSpectrum;
    std::function<void(QWidget* source, QWidget* target)> copyDraggedSpectrum;
};

// Commands of the catalogue that the main window runs itself.
struct MainWinCommands {
    // File Open over TMainWin::path (consumes and clears it).
    std::function<void()> fileOpen;
    // Derives the ribbon states from the current view (after DetectCurrentview).
    std::function<void()> setRibbons;
    // Reads and writes the recent files and custom palettes.
    std::function<void()> readRegistryLists;
    std::function<void()> writeRegistryLists;
};

PageFrameHooks& pageFrameHooks(int kind);
MainWinCommands& mainWinCommands();

class TMainWin : public QMainWindow {
    Q_OBJECT
public:
    // Runs the creation steps; the command line's files are opened at its end.
    explicit TMainWin(const CommandLine& commandLine = {}, QWidget* parent = nullptr);
    ~TMainWin() override;

    // ---- state -------------------------------------------------------------------------
    bool EscapeGedrueckt = false;
    bool InFlipInterval = false;
    QStringList path;     // files for File Open
    QString savepath;     // target of a command-line acquisition
    int GlobalPageCount = 0;
    int CurrentPageindex = -1;
    int CurrentPageType = ViewKind::None;
    int CurrentFrameType = ViewKind::None;
    QPointer<platform::ViewPage> CurrentPage;
    QPointer<QWidget> old_frame;
    QPointer<QWidget> CurrentSpectraFrame, CurrentDataFrame, CurrentEEMFrame, CurrentIdentityFrame,
        CurrentAcquisitionFrame, CurrentAutomationFrame;
    TMRUList MRUList;     // recent files and folders
    bool AppStarting = false;
    bool AppClosing = false;

    // ---- components --------------------------------------------------------------------
    platform::Ribbon* AdvToolBarPager1 = nullptr;
    platform::Backstage* FileMenuFrame = nullptr;
    platform::ViewPager* AdvOfficePager1 = nullptr;
    platform::PanelStatusBar* AdvOfficeStatusBar1 = nullptr;
    QComboBox* aocb_AppStyle = nullptr;
    QTimer* StatusTimer = nullptr;
    QTimer* ScreeningTimer = nullptr;
    QTimer* AcquisitionTimer = nullptr;

    platform::RibbonPage* ribbonPage(const QString& name) const;
    // Shows a ribbon tab by its page's object name.
    void showRibbonTab(const QString& name);

    // ---- view pages --------------------------------------------------------------------
    // Creates a page of the kind (numbered, named, with its frame), makes it active and
    // derives the ribbon states. Null when refused (a new acquisition page while the
    // current one acquires).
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
    // Number of spectra of a spectra view (0 without one).
    int spectraCount(QWidget* spectraFrame) const;

    void SetRibbons();

    // ---- outside work ------------------------------------------------------------------
    // A command line handed over by a second start: switches and files as a list.
    void WMOpenCommandLine(const QStringList& arguments);
    // Whether closing is refused now (an acquisition that must not be interrupted runs).
    bool FormCloseQuery();
    void FormClose();

    // Applies a style selector item (0..19): light, or dark for the two black styles.
    void ChangeAppStyle(int styleIndex);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate(const CommandLine& commandLine);
    void FormShow();
    void buildRibbon();
    void applyEditionUserInterface();
    void openCommandLineFiles(const QStringList& files, bool newTab);
    void openAutomationCommandLine(const QStringList& files);
    bool acquiringUnsafely(QWidget* acquisitionFrame) const;
    TMeasurement* measurementOf(QWidget* acquisitionFrame) const;

    bool shown_ = false;
    bool autoConnectRan_ = false;
};

// The main window of the program, or null before it exists and after it is gone.
TMainWin* MainWin();

// Closing texts.
inline constexpr const char* ClosingNotSafeText =
    "Closing not safely possible while acquiring.\n Please stop acquisition first!";
inline constexpr const char* DisconnectUnsuccessfulText = "Disconnect unsuccessful: still connected";
inline constexpr const char* CannotOpenAcquisitionText = "Cannot open new acquisition window: stop acquisition first";

} // namespace ardeno
