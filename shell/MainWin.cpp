#include "shell/MainWin.h"

#include "platform/McDaq.h"
#include "platform/SoundEffects.h"

#include "shell/Acquire.h"
#include "shell/AppMenu.h"
#include "shell/Commands.h"
#include "shell/CommandsAutomate.h"
#include "shell/FileOpen.h"
#include "shell/ModbusWiring.h"
#include "shell/RibbonStates.h"
#include "shell/SpectrumSelection.h"
#include "shell/StatusFeedbackHooks.h"
#include "shell/Webcam.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "automation/AutomationFrame.h"
#include "automation/AutomationHost.h"
#include "automation/SeqSettingsDia.h"
#include "core/CoreSettings.h"
#include "core/CorrectionSpectra.h"
#include "core/Edition.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "core/StatusFeedback.h"
#include "core/Undo.h"
#include "database/IdentityFrame.h"
#include "formats/Morlix32File.h"
#include "formats/OpenPipeline.h"
#include "formats/SaveDispatcher.h"
#include "platform/Colors.h"
#include "platform/OptionsStore.h"
#include "platform/Platform.h"
#include "platform/ribbon/AppStyle.h"
#include "shell/StyleLook.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "processing/Fluorescence.h"
#include "processing/FrameEEM.h"
#include "processing/OperationRecords.h"
#include "view/Palettes.h"
#include "view/ScreeningDisplay.h"
#include "view/SpectraFrame.h"
#include "view/SpectraPropertiesDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace ardeno {

using platform::ViewPage;

namespace {

// The stored style, or the default style where the stored number names none.
int validAppStyle(int style) { return style >= 0 && style < 20 ? style : AppStyleOffice2016White; }

QPointer<TMainWin>& mainWinPointer()
{
    static QPointer<TMainWin> w;
    return w;
}

bool isUnsafeAcquisitionMode(int mode)
{
    return mode == 1 || mode == 3 || mode == 4;
}

QWidget* findNamed(QWidget* root, const QString& name)
{
    return root ? root->findChild<QWidget*>(name) : nullptr;
}

// The frame of a view page: the frame name of its kind followed by its page number.
QWidget* frameOfPage(ViewPage* page)
{
    const QString name = page->objectName();
    const char* frameName = viewKindInfo(viewKindOfPageName(name)).frameName;
    return frameName ? findNamed(page, QLatin1String(frameName) + QString::number(pageNumberOfName(name))) : nullptr;
}

// Creates the frame of a new page where the kind's frame class is part of the program.
QWidget* createFrame(int kind, ViewPage& page, const QString& frameName, int n)
{
    switch (kind) {
    case ViewKind::Spectra: {
        auto* f = new TFrameSpectra(&page);
        f->setObjectName(frameName);
        f->Spektren.clear();
        f->InitialConfigure();
        f->AdaptStyle();
        return f;
    }
    case ViewKind::Acquisition: {
        auto* f = new TFrameAcquisition(&page);
        f->setObjectName(frameName);
        f->InitialConfigure(n);
        return f;
    }
    case ViewKind::Automation: {
        auto* f = new TFrameAutomation(&page);
        f->setObjectName(frameName);
        f->InitialConfigure(n);
        bindAutomationToolbar(*f);
        f->AdaptStyle();
        return f;
    }
    case ViewKind::EEM:
        return createEEMFrame(page, frameName);
    case ViewKind::Identity: {
        auto* f = new TFrameIdentity(&page);
        f->setObjectName(frameName);
        f->InitialConfigure(n);
        f->AdaptStyle();
        return f;
    }
    default:
        return nullptr; // data views come with their parts
    }
}

// Frees what a closing page's view holds (spectra, undo, measurement).
void releaseFrame(QWidget* frame)
{
    if (auto* s = qobject_cast<TFrameSpectra*>(frame)) {
        if (!s->Spektren.empty())
            s->RemoveAllSpectra();
    } else if (auto* a = qobject_cast<TFrameAcquisition*>(frame)) {
        a->Release();
    } else if (auto* automation = qobject_cast<TFrameAutomation*>(frame)) {
        automation->Release();
    } else if (auto* e = qobject_cast<TFrameEEM*>(frame)) {
        e->RemoveEEMSeries();
    } else if (auto* i = qobject_cast<TFrameIdentity*>(frame)) {
        i->Release();
    }
}

} // namespace

// What the views and devices below ask of the main window; installed while it exists.
struct TMainWin::Wiring : SpectraViewHost, AutomationHost, IdentityViewHost {
    TMainWin& win;
    std::unique_ptr<AcquisitionHost> acquisition;
    std::unique_ptr<ScreeningDisplay> screening;
    platform::SoundEffectPlayer sounds;
    // The Modbus server where the edition offers it (after the acquisition host it answers through).
    std::unique_ptr<MainWinModbus> modbus;
    explicit Wiring(TMainWin& w)
        : win(w), acquisition(makeAcquisitionHost(w)), screening(makeScreeningDisplay(w)),
          modbus(makeMainWinModbus(w, *acquisition))
    {
        setSoundPlayer(&sounds);
        setScreeningDisplay(screening.get());
        setSpectraViewHost(this);
        setAutomationHost(this);
        setIdentityViewHost(this);
        setAcquisitionHost(acquisition.get());
        activeSpectrometerProvider() = [this]() -> TSpectrometer* {
            TMeasurement* m = measurementOf(win.CurrentAcquisitionFrame);
            return m ? m->Spectrometer : nullptr;
        };
        setReadyNoticeHandler([this](int wparam, int lparam) { win.WMMeasurementReady(wparam, lparam); });
        // Oldest Morlix32 list files take the palette colour of their position.
        setSpvPaletteColour([this](int position) -> std::optional<TColor> {
            TFrameSpectra* view = win.CurrentSpectraFrame;
            return view ? std::optional<TColor>(view->Farbskala(position)) : std::nullopt;
        });
    }
    ~Wiring() override
    {
        modbus.reset();
        setSpectraViewHost(nullptr);
        setAutomationHost(nullptr);
        setIdentityViewHost(nullptr);
        setAcquisitionHost(nullptr);
        setScreeningDisplay(nullptr);
        setSoundPlayer(nullptr);
        activeSpectrometerProvider() = nullptr;
        // Notices of measurements still under way when the window closes find no view.
        setReadyNoticeHandler([](int, int) {});
        setSpvPaletteColour({});
    }
    bool identificationPageIsCurrent() override { return win.CurrentPageType == ViewKind::Identity; }
    bool intensityCalibrationActive() override
    {
        if (win.CurrentPageType != ViewKind::Acquisition)
            return false;
        const TMeasurement* m = measurementOf(win.CurrentAcquisitionFrame);
        return m && m->UseCalibration && m->Spectrometer && m->Spectrometer->Connected;
    }
    void stackedChanged(TFrameSpectra&) override { win.SetRibbons(); }
    void updatePeakLabels(TFrameSpectra&) override { win.UpdatePeakLabels(); }
    TFrameSpectra* currentSpectraFrame() override { return win.CurrentSpectraFrame; }
    void setRibbons() override { win.SetRibbons(); }
    void changeAxis(int axis, int code) override { win.ChangeAxis(axis, code); }
    void showEEM(TFrameSpectra& view, int plotType) override { showEEMOf(win, &view, plotType); }
    // An identification view's page decides its current spectra view (SetRibbons derives
    // the current view first).
    void identityPageChanged(TFrameIdentity&) override { win.SetRibbons(); }
    void identityPlotChanged(TFrameIdentity&) override { win.SetRibbons(); }
    bool runCommand(const char* id) override
    {
        TActionDataModule1* module = ActionDataModule1();
        return module && module->execute(QString::fromUtf8(id));
    }
    void changeSpectrumSelection(int spectrum) override { win.ChangeSpectrumSelection(spectrum); }
    void spectrumDraggedTo(TFrameSpectra& source, QPoint globalPos) override
    {
        // The tab under the mouse, while the chart it was dragged from holds the mouse.
        QTabBar* tabs = win.AdvOfficePager1->tabWidget()->tabBar();
        const int index = tabs->tabAt(tabs->mapFromGlobal(globalPos));
        if (index >= 0 && win.CurrentSpectraFrame == &source)
            win.AdvOfficePager1TabMouseEnter(index);
    }
    void ribbonsChanged() override { win.SetRibbons(); }
    void updateFlipping(TFrameSpectra& view) override { win.UpdateFlipping(view); }
    void setMultiCursorText(const QString& text) override
    {
        QString shown = text;
        win.MultiCursorLabel->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    void labelTextPicked(const QString& text) override { win.aeManualLabelText->setText(text); }
    void spectroscopeRangeChanged() override
    {
        if (win.SpectroscopeImageBar->isVisible())
            win.SpectroscopeViewChange();
    }
};

TMainWin* MainWin()
{
    return mainWinPointer().data();
}

TMainWin::TMainWin(const CommandLine& commandLine, QWidget* parent) : QMainWindow(parent)
{
    setObjectName("MainWin");
    mainWinPointer() = this;
    wiring_ = std::make_unique<Wiring>(*this);
    FormCreate(commandLine);
}

TMainWin::~TMainWin()
{
    // The tools' event filter refers to this window: it goes before the widgets do.
    delete statusToolEvents_;
    // Pages free their views' data before the widgets go.
    if (AdvOfficePager1 && AdvOfficePager1->pageCount() > 0 && !AppClosing)
        FormClose();
    wiring_.reset();
    if (mainWinPointer() == this)
        mainWinPointer() = nullptr;
}

platform::RibbonPage* TMainWin::ribbonPage(const QString& name) const
{
    return AdvToolBarPager1->page(name);
}

void TMainWin::showRibbonTab(const QString& name)
{
    if (platform::RibbonPage* p = ribbonPage(name))
        AdvToolBarPager1->setActivePage(p);
}

void TMainWin::buildRibbon()
{
    AdvToolBarPager1 = new platform::Ribbon("AdvToolBarPager1", this);
    for (const auto& [name, caption] : RibbonTabs)
        AdvToolBarPager1->addPage(name, caption);
    setMenuWidget(AdvToolBarPager1);

    // The application style and the look of the current view.
    buildStyleControls();
}

void TMainWin::FormCreate(const CommandLine& commandLine)
{
    const EditionConstants& ed = editionConstants();
    // Starting; caption of the window and of the ribbon.
    AppStarting = true;
    InFlipInterval = false;
    // The processing dialogs' records start from their defaults with the window.
    resetOperationRecords();
    const QString caption = QString::fromStdString(ed.ProductName) + "   v" + QString::fromUtf8(ProgramVersionText);
    setWindowTitle(caption);
    resize(1280, 820);
    // The look of the stored style before the first widget exists: applied to the built
    // window it would style every widget anew (more than half of the start-up). The options
    // read below give the same look, which is then not applied again.
    {
        ProgramOptions stored;
        platform::RegistryGetAppStyle(stored);
        platform::applyAppLook(appLookOfStyle(validAppStyle(stored.AppStyle), stored));
    }
    buildRibbon();
    AdvToolBarPager1->setCaption(caption);

    // The work area: the status-bar tools under the ribbon, then the pager.
    auto* centre = new QWidget(this);
    centre->setObjectName("MainClientArea");
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(centre);
    buildStatusTools();
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    column->addLayout(pages, 1);
    AdvOfficePager1 = new platform::ViewPager("AdvOfficePager1", centre);
    pages->addWidget(AdvOfficePager1, 1);
    buildMultiCursorPanel(pages);
    AdvOfficeStatusBar1 = new platform::PanelStatusBar("AdvOfficeStatusBar1", this);
    for (int width : {110, 260, 110, 150, 0})
        AdvOfficeStatusBar1->addPanel(width);
    setStatusBar(AdvOfficeStatusBar1);
    installStatusFeedback();

    // The command catalogue (its actions, keys and ribbon buttons) and the application menu.
    setActionDataModule1(new TActionDataModule1(*this));
    wireLabelModeButtons(*this);
    buildAcquireTab(*this);
    installScreenshotForm(*this);
    buildIdentifyOptionButtons(*this);
    FileMenuFrame = new TTMSFrame(*this);
    wireQuickAccessAndGroupOptions(*this);
    connect(AdvToolBarPager1, &platform::Ribbon::applicationButtonClicked, FileMenuFrame, [this] {
        FileMenuFrame->ChangePage();
        FileMenuFrame->openOver();
    });

    StatusTimer = new QTimer(this);
    StatusTimer->setObjectName("StatusTimer");
    StatusTimer->setInterval(2500);
    connect(StatusTimer, &QTimer::timeout, this, [this] { StatusTimerTimer(); });
    // The live screening of a continuous run.
    ScreeningTimer = new QTimer(this);
    ScreeningTimer->setObjectName("ScreeningTimer");
    ScreeningTimer->setInterval(500);
    connect(ScreeningTimer, &QTimer::timeout, this, [this] { ScreeningTimerTimer(); });
    AcquisitionTimer = new QTimer(this);
    AcquisitionTimer->setObjectName("AcquisitionTimer");
    connect(AcquisitionTimer, &QTimer::timeout, this, [this] { AcquisitionTimerTimer(); });
    // Snapping after a move, where the platform lets a program place its window (X11, not
    // Wayland): the window manager moves it while the user drags, the program when it rests.
    SnapTimer = new QTimer(this);
    SnapTimer->setObjectName("SnapTimer");
    SnapTimer->setSingleShot(true);
    SnapTimer->setInterval(200);
    connect(SnapTimer, &QTimer::timeout, this, [this] {
        if (isMaximized() || isFullScreen() || !isVisible())
            return;
        const QScreen* s = screen();
        if (!s)
            return;
        const QRect frame = frameGeometry();
        const QPoint to = snapToWorkArea(s->availableGeometry(), frame.topLeft(), frame.size(), SnapBuffer);
        if (to != frame.topLeft())
            move(to);
    });

    // Values read from the store later; pages are numbered from 1.
    options().StartMaximised = false;
    options().General_FontScaling = false;
    options().Plot_Layout_ColorPalette = -1;
    GlobalPageCount = 0;
    CurrentPageindex = -1;

    // The pager starts empty; tabs can be renamed and moved; files may be dropped.
    AdvOfficePager1->removeAllPages();
    AdvOfficePager1->setTabsRenamable(true);
    AdvOfficePager1->setTabsMovable(true);
    atbManualPeakLabels->hide();
    setAcceptDrops(true);
    connect(AdvOfficePager1, &platform::ViewPager::pageClosing, this,
            [this](ViewPage* page, int index, bool* allow) { CloseAdvPage(page, index, *allow); });
    connect(AdvOfficePager1, &platform::ViewPager::pageClosed, this,
            [this](int index) { AdvOfficePager1ClosedPage(index); });
    connect(AdvOfficePager1, &platform::ViewPager::currentPageChanged, this, [this] { UpdateView(); });
    connect(AdvOfficePager1, &platform::ViewPager::tabMouseEnter, this,
            [this](int index) { AdvOfficePager1TabMouseEnter(index); });

    // The program's folders. A folder that cannot be created is reported: saving and
    // settings would fail later without a word otherwise.
    const QStringList failed = platform::makeProgramFolders();
    for (const QString& folder : failed)
        ShowMessage("Could not create the folder " + folder.toStdString());

    // The program-wide palette list and the mixture settings start empty and at their
    // defaults; the multi-cursor count at 0.
    customPalettes().clear();
    mixAnalysis() = TMixAnalysis{};
    sequenceSettings() = TSequenceSettings{};

    // Edition and device user interface (the device controls follow with their tab).
    applyEditionUserInterface();

    // Option defaults, then the stored options; the recent list's length follows them.
    initOptions();
    ResetOutputValueSettings();
    MRUList.MaxItems = 10;
    const platform::OptionsReadResult stored = platform::RegistryGetOptions();
    for (const std::string& name : stored.ignored)
        qWarning("Stored option %s is not valid and was ignored", name.c_str());
    MRUList.MaxItems = options().File_MRUCount;
    // The look of the stored style (applied before the widgets were built: this costs
    // nothing unless the settings changed meanwhile).
    platform::applyAppLook(appLookOfStyle(validAppStyle(options().AppStyle)));
    // The fluorescence correction spectra the options name.
    RayleighExclusionWidth() = 8;
    loadCorrectionSpectraAtStart(stored.korrSpekFileFound, stored.lampSpekFileFound);

    // The first view page.
    CreateViewPage(ViewKind::Spectra);

    // Recent files and custom palettes.
    GetRegistryMRU();
    GetRegistryCustomPalettes();

    // The stored palette of new spectra views.
    if (TFrameSpectra* view = CurrentSpectraFrame) {
        const int palette = options().Plot_Layout_ColorPalette;
        if (palette >= 0 && palette != 13)
            view->DefaultPalette = palette;
    }

    // The spectroscope picture exists from now on; its bars stay hidden until asked for.
    SpectroscopeBitmap = QImage(1, 1, QImage::Format_RGB32);
    SpectroscopeBar->hide();
    SpectroscopeImageBar->hide();

    // Window state.
    if (options().StartMaximised)
        setWindowState(windowState() | Qt::WindowMaximized);

    // Command-line work waits for the window to show: the files' questions and messages
    // belong to it. They open into the view that is current now.
    if (commandLine.flags.CmdAutomationTab || !commandLine.files.isEmpty()) {
        const QPointer<platform::ViewPage> page = AdvOfficePager1->activePage();
        startWork_ = [this, page, files = commandLine.files, automation = commandLine.flags.CmdAutomationTab,
                      newTab = commandLine.flags.CmdNewTab] {
            if (automation) {
                openAutomationCommandLine(files);
                return;
            }
            const QPointer<platform::ViewPage> now = AdvOfficePager1->activePage();
            if (page && page != now)
                AdvOfficePager1->setActivePage(page);
            openCommandLineFiles(files, newTab);
            if (now && now != page)
                AdvOfficePager1->setActivePage(now);
            SetRibbons();
        };
    }

    // The Tamsorin edition starts with an acquisition view.
    if (coreSettings().EditionVariant == edition::Tamsorin && CreateViewPage(ViewKind::Acquisition))
        showRibbonTab("atpAcquire");

    // The peak-label bar shows the stored settings.
    FillPeaklabelStatusBar();

    // The KWP edition runs its one-click sequence through a hidden automation view.
    if (coreSettings().EditionVariant == edition::Kwp) {
        auto* hidden = new TFrameAutomation(this);
        hidden->setObjectName(HiddenAutomationName);
        hidden->hide();
        hidden->InitialConfigure(0);
        hidden->AdaptStyle();
        const std::string file = sequenceSettings().sequencefile;
        if (fileExists(file) && file.find(".tqps") != std::string::npos) {
            if (hidden->stepCount() > 0)
                hidden->ClearSequence();
            coreSettings().SettingsFolder = QFileInfo(QString::fromStdString(file)).absolutePath().toStdString() + "/";
            BusyCursor busy;
            hidden->LoadSequence(file);
        }
    }

    // Auto-connect of this edition's spectrometer.
    if (options().Acquire_AutoConnect && coreSettings().EditionVariant == edition::Brimwell) {
        autoConnectRan_ = true;
        AutoConnectSpectrometer(*this);
    }

    // The ribbon states of the first current view.
    SetRibbons();
}

void TMainWin::applyEditionUserInterface()
{
    // Every edition hides the Evaluate tab; the device commands follow the edition's flags
    // where their controls are built.
    AdvToolBarPager1->setPageVisible(ribbonPage("atpEvaluate"), false);
    const int edition = coreSettings().EditionVariant;
    if (edition == edition::Kwp || edition == edition::Tamsorin) {
        // The fluorescence commands go with their tab (menus and keys included).
        AdvToolBarPager1->setPageVisible(ribbonPage("atpFluorescence"), false);
        if (TActionDataModule1* module = ActionDataModule1())
            for (QAction* a : module->actions())
                if (const CatalogueLine* line = catalogueLine(a->objectName());
                    line && std::string_view(line->category) == "Fluorescence/ EEM")
                    a->setVisible(false);
    }
    // The multi-process group holds the one-click sequence, which only the KWP edition shows.
    if (platform::RibbonGroup* multi = ribbonPage("atpProcess")->group("atbMultiProcess")) {
        multi->setCaption("multi process");
        multi->setVisible(edition == edition::Kwp);
    }
}

void TMainWin::FormShow()
{
    FileMenuFrame->UpdateMRUPolyList();
    FileMenuFrame->UpdateMRUFolderPolyList();
    showRibbonTab(autoConnectRan_ ? "atpAcquire" : "atpPlot");
    const int style = validAppStyle(options().AppStyle);
    aocb_AppStyle->setCurrentIndex(style);
    ChangeAppStyle(style);
    AppStarting = false;
    // The files of the command line open once the window is on the screen.
    if (startWork_)
        QTimer::singleShot(0, this, [this] { OpenStartFiles(); });
}

void TMainWin::OpenStartFiles()
{
    if (!startWork_)
        return;
    const std::function<void()> work = std::move(startWork_);
    startWork_ = nullptr;
    work();
}

void TMainWin::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

QPoint snapToWorkArea(const QRect& workArea, QPoint position, QSize size, int buffer)
{
    // QRect's right() and bottom() are the last pixels inside; the edges lie one further.
    const int right = workArea.left() + workArea.width();
    const int bottom = workArea.top() + workArea.height();
    if (std::abs(position.y() - workArea.top()) <= buffer)
        position.setY(workArea.top());
    else if (std::abs(position.y() + size.height() - bottom) <= buffer)
        position.setY(bottom - size.height());
    if (std::abs(position.x() - workArea.left()) <= buffer)
        position.setX(workArea.left());
    else if (std::abs(position.x() + size.width() - right) <= buffer)
        position.setX(right - size.width());
    return position;
}

void TMainWin::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (SnapTimer && QGuiApplication::platformName() != QLatin1String("wayland"))
        SnapTimer->start();
}

void TMainWin::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Labels are placed in pixels: a new size places them anew.
    const TFrameSpectra* view = CurrentSpectraFrame;
    if (CurrentPage && view && !view->Spektren.empty() && view->PeakLabels_an)
        UpdatePeakLabels();
}

// ---- view pages ----------------------------------------------------------------------

TMeasurement* TMainWin::measurementOf(const TFrameAcquisition* frame)
{
    return frame ? frame->Measurement.get() : nullptr;
}

bool TMainWin::acquiringUnsafely(const TFrameAcquisition* frame) const
{
    TMeasurement* m = measurementOf(frame);
    if (m && m->PassRunning)
        return true;
    if (!m || !m->Acquiring || !isUnsafeAcquisitionMode(m->AcquisitionMode))
        return false;
    TSpectrometer* s = !m->SelectedDevices.empty() ? m->SelectedDevices.front().get() : m->Spectrometer;
    return s && s->Connected;
}

int TMainWin::spectraCount() const
{
    const TFrameSpectra* view = CurrentSpectraFrame;
    return view ? static_cast<int>(view->Spektren.size()) : 0;
}

ViewPage* TMainWin::CreateViewPage(int kind)
{
    const ViewKindInfo& info = viewKindInfo(kind);
    if (!*info.namePrefix)
        return nullptr;
    if (kind == ViewKind::Acquisition) {
        DetectCurrentview();
        if (CurrentPageType == ViewKind::Acquisition) {
            TMeasurement* m = measurementOf(CurrentAcquisitionFrame);
            if (m && m->Acquiring) {
                ShowMessage(CannotOpenAcquisitionText);
                return nullptr;
            }
        }
    }
    // Numbers are never reused, also after pages were closed.
    const int n = ++GlobalPageCount;
    auto* page = new ViewPage(QString::fromLatin1(info.namePrefix) + "_" + QString::number(n),
                              QString::fromLatin1(info.captionPrefix) + QString::number(n));
    page->setImageIndex(info.imageIndex);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (info.frameName) {
        try {
            if (QWidget* frame = createFrame(kind, *page, QString::fromLatin1(info.frameName) + QString::number(n), n))
                layout->addWidget(frame);
        } catch (const std::exception& e) {
            delete page;
            ShowMessage(e.what());
            return nullptr;
        }
    }
    AdvOfficePager1->addPage(page);
    AdvOfficePager1->setActivePage(page);
    if (auto* view = qobject_cast<TFrameSpectra*>(frameOfPage(page)))
        applyCanvasColourToNewView(*view);
    if (auto* automation = qobject_cast<TFrameAutomation*>(frameOfPage(page))) {
        // The gas-analyser data of the current acquisition view when a step asks (the view
        // may close meanwhile; the frame goes before the window).
        automation->pendrixSource = [this]() -> const TPendrix* {
            TMeasurement* m = measurementOf(CurrentAcquisitionFrame);
            return m ? &m->PendrixData : nullptr;
        };
    }
    if (info.ribbonTab)
        showRibbonTab(QString::fromLatin1(info.ribbonTab));
    SetRibbons();
    return page;
}

void TMainWin::DetectCurrentview()
{
    if (AdvOfficePager1->pageCount() == 0) {
        CurrentPageindex = CurrentPageType = CurrentFrameType = -1;
        CurrentPage = nullptr;
        return;
    }
    DetectViewFromActivePage();
}

void TMainWin::DetectViewFromActivePage()
{
    ViewPage* active = AdvOfficePager1->activePage();
    if (!active) {
        CurrentPageindex = CurrentPageType = CurrentFrameType = -1;
        CurrentPage = nullptr;
        return;
    }
    // The page itself tells whether the view changed: its position may have moved by
    // dragging or closing without the view changing, and the other way round.
    const bool changed = active != CurrentPage.data();
    CurrentPageindex = AdvOfficePager1->activePageIndex();
    if (changed) {
        CurrentPage = active;
        StatusTimer->stop();
    }
    const int kind = viewKindOfPageName(active->objectName());
    if (kind < 0)
        return;
    const ViewKindInfo& info = viewKindInfo(kind);
    QWidget* frame = frameOfPage(active);
    CurrentPageType = kind;
    // Automation, identity and acquisition views address their nested spectra view.
    CurrentFrameType = info.nestedFrames[0] ? ViewKind::Spectra : kind;
    switch (kind) {
    case ViewKind::Spectra: CurrentSpectraFrame = qobject_cast<TFrameSpectra*>(frame); break;
    case ViewKind::EEM: CurrentEEMFrame = frame; break;
    case ViewKind::Automation: CurrentAutomationFrame = qobject_cast<TFrameAutomation*>(frame); break;
    case ViewKind::Identity: CurrentIdentityFrame = qobject_cast<TFrameIdentity*>(frame); break;
    case ViewKind::Acquisition: CurrentAcquisitionFrame = qobject_cast<TFrameAcquisition*>(frame); break;
    default: break; // data, time-series and report frames are not looked up
    }
    // An acquiring view keeps the ribbon tab and the status timer as they are.
    TMeasurement* m = kind == ViewKind::Acquisition ? measurementOf(CurrentAcquisitionFrame) : nullptr;
    const bool acquiring = m && m->Acquiring;
    if (changed && info.ribbonTab && !acquiring)
        showRibbonTab(QString::fromLatin1(info.ribbonTab));
    if (info.nestedFrames[0]) {
        // The acquisition view knows its live view; the others are found by name.
        const int n = pageNumberOfName(active->objectName());
        if (kind == ViewKind::Acquisition)
            CurrentSpectraFrame = CurrentAcquisitionFrame ? CurrentAcquisitionFrame->acqu_frame : nullptr;
        else if (kind == ViewKind::Identity && CurrentIdentityFrame) {
            // The reference plot on the content page, the sample plot on the execution page;
            // the other pages count as the identification view itself.
            CurrentSpectraFrame = CurrentIdentityFrame->currentPlot();
            if (!CurrentIdentityFrame->plotPageActive())
                CurrentFrameType = ViewKind::Identity;
        } else
            CurrentSpectraFrame =
                qobject_cast<TFrameSpectra*>(findNamed(frame, QLatin1String(info.nestedFrames[0]) + QString::number(n)));
    }
    if (kind == ViewKind::Acquisition && changed && !acquiring)
        StatusTimer->start();
}

void TMainWin::CloseAdvPage(ViewPage* page, int, bool& allow)
{
    DetectCurrentview();
    // The page that closes decides what is freed, whatever its tab position.
    const int kind = viewKindOfPageName(page->objectName());
    QWidget* frame = frameOfPage(page);

    // A sequence run uses its view and its run view until it has stopped.
    if (TFrameAutomation* running = runningAutomationUsing(frame); running && !running->CanClose()) {
        allow = false;
        return;
    }

    if (auto* acquisition = qobject_cast<TFrameAcquisition*>(frame)) {
        if (TMeasurement* m = measurementOf(acquisition)) {
            if (!m->SelectedDevices.empty())
                m->SelectDevice(0);
            TSpectrometer* s = m->Spectrometer;
            // A live update that waits for its devices holds the page's records.
            if (m->PassRunning) {
                ShowMessage(ClosingNotSafeText);
                allow = false;
                return;
            }
            if (s && s->Connected) {
                if (m->Acquiring && isUnsafeAcquisitionMode(m->AcquisitionMode)) {
                    ShowMessage(ClosingNotSafeText);
                    allow = false;
                    return;
                }
                if (s->Disconnect(s->DeviceIndex))
                    s->Connected = false;
                if (s->Connected)
                    ShowMessage(DisconnectUnsuccessfulText);
                else
                    m->ClearSelectedDevicesList();
            }
        }
    }
    if (kind != ViewKind::Data && kind != ViewKind::TimeSeries && kind != ViewKind::Report)
        releaseFrame(frame);
    if (frame) {
        const auto gone = [frame](QWidget* current) {
            return current && (current == frame || frame->isAncestorOf(current));
        };
        if (gone(CurrentSpectraFrame))
            CurrentSpectraFrame = nullptr;
        if (gone(CurrentAcquisitionFrame))
            CurrentAcquisitionFrame = nullptr;
        if (gone(CurrentAutomationFrame))
            CurrentAutomationFrame = nullptr;
        if (gone(CurrentIdentityFrame))
            CurrentIdentityFrame = nullptr;
        for (QPointer<QWidget>* current : {&CurrentEEMFrame, &CurrentDataFrame})
            if (gone(*current))
                *current = nullptr;
    }
    DetectCurrentview();
}

void TMainWin::AdvOfficePager1ClosedPage(int)
{
    CurrentPageindex = -1;
    CurrentPage = nullptr;
    DetectCurrentview();
}

void TMainWin::UpdateView()
{
    if (AdvOfficePager1->pageCount() > 0)
        SetRibbons();
    else
        DetectCurrentview();
}

void TMainWin::AdvOfficePager1TabMouseEnter(int index)
{
    // Dragging a spectrum onto another tab shows that page and copies the spectrum into it.
    if (!CurrentSpectraFrame || index < 0 || !CurrentSpectraFrame->SpectrumDragging)
        return;
    ViewPage* target = AdvOfficePager1->page(index);
    if (!target || target == AdvOfficePager1->activePage())
        return;
    old_frame = CurrentSpectraFrame;
    AdvOfficePager1->setActivePage(target);
    DetectCurrentview();
    TFrameSpectra* source = old_frame;
    if (!source)
        return;
    if (TFrameSpectra* view = CurrentSpectraFrame; view && view != source)
        view->CopyDraggedSpectrum(*source);
    else
        source->SpectrumDragging = false; // a page without a spectra view takes nothing
    SetRibbons();
}

bool TMainWin::CloseActivePage()
{
    DetectCurrentview();
    ViewPage* page = AdvOfficePager1->activePage();
    const bool closed = page && AdvOfficePager1->closePage(page);
    DetectCurrentview();
    return closed;
}

void TMainWin::SetRibbons()
{
    DetectCurrentview();
    SetRibbonStates(*this);
    if (auto* eem = qobject_cast<TFrameEEM*>(CurrentEEMFrame.data()))
        eem->MirrorCommandStates();
}

// ---- outside work --------------------------------------------------------------------

void TMainWin::openFileList(const QStringList& files)
{
    path = files;
    ActionFileOpenExecute(*this);
    path.clear();
}

void TMainWin::openCommandLineFiles(const QStringList& files, bool newTab)
{
    DetectCurrentview();
    if (newTab && spectraCount() > 0)
        CreateViewPage(ViewKind::Spectra);
    if (!files.isEmpty())
        openFileList(files);
    path.clear();
}

void TMainWin::openAutomationCommandLine(const QStringList& files)
{
    // The data file and the sequence file are the last two arguments.
    path.clear();
    QString names;
    for (const QString& f : files)
        names += "\n" + f;
    // A run in progress would lose its sequence and spectra: the hand-over waits for no one.
    for (TFrameAutomation* a : findChildren<TFrameAutomation*>())
        if (a->Running) {
            ShowMessage((QString(AlreadyRunningText) + "\nNot started:" + names).toStdString());
            return;
        }
    if (files.size() < 2) {
        ShowMessage(("A processing sequence run needs a data file and a sequence file." + names).toStdString());
        return;
    }
    DetectCurrentview();
    TFrameAutomation* frame = CurrentAutomationFrame;
    if (!frame || frame->objectName() == HiddenAutomationName) {
        CreateViewPage(ViewKind::Automation);
        frame = CurrentAutomationFrame;
        if (!frame)
            return;
    }
    for (QWidget* p = frame; p; p = p->parentWidget())
        if (auto* page = qobject_cast<ViewPage*>(p)) {
            AdvOfficePager1->setActivePage(page);
            break;
        }
    DetectCurrentview();
    if (TFrameSpectra* view = CurrentSpectraFrame; view && !view->Spektren.empty()) {
        view->RemoveAllSpectra();
        view->Setachsen();
    }
    frame->ClearSequence();
    openFileList({files[files.size() - 2]});
    if (frame->LoadSequence(files.back().toStdString()))
        frame->RunSequence();
    path.clear();
}

void TMainWin::acquireForCommandLine(const QString& target)
{
    // One single-shot acquisition with the spectrometer of the acquisition view, saved to
    // the named file. Without a connected spectrometer nothing happens.
    QPointer<TFrameAcquisition> frame = CurrentAcquisitionFrame;
    TMeasurement* m = measurementOf(frame);
    if (!m || !m->Spectrometer || !m->Spectrometer->Connected)
        return;
    savepath = target;
    if (!AcquireSingleShot(*this) || !frame || savepath.isEmpty())
        return;
    // In the format of the name's extension, as Save Data as would write it.
    TFrameSpectra& view = *frame->acqu_frame;
    try {
        SaveSpectrumListToFile(view.Spektren, savepath.toStdString(), SaveView{view.SpectraChart, &view.Achsen, &view.Spektren},
                               &MRUList);
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
}

void TMainWin::WMOpenCommandLine(const QStringList& arguments)
{
    const CommandLine c = parseCommandLine(arguments);
    StartupFlags& flags = startupFlags();
    flags.CmdNewTab = c.flags.CmdNewTab;
    flags.CmdAcquire = c.flags.CmdAcquire;
    flags.CmdAutomationTab = c.flags.CmdAutomationTab;
    path.clear();
    if (flags.CmdNewTab) {
        DetectCurrentview();
        if (spectraCount() > 0)
            CreateViewPage(ViewKind::Spectra);
    }
    if (flags.CmdAcquire) {
        // The files are never opened.
        acquireForCommandLine(c.files.isEmpty() ? QString() : c.files.front());
        path.clear();
        return;
    }
    if (flags.CmdAutomationTab) {
        openAutomationCommandLine(c.files);
        return;
    }
    if (!c.files.isEmpty())
        openFileList(c.files);
    raise();
    activateWindow();
}

void TMainWin::WMDropFiles(const QStringList& files)
{
    QStringList names;
    for (const QString& f : files)
        if (!f.trimmed().isEmpty())
            names.append(f.trimmed());
    if (!names.isEmpty())
        openFileList(names);
}

void TMainWin::StatusTimerTimer()
{
    // Device status of an idle acquisition view (detector temperature, cooling, laser).
    if (CurrentPageType != ViewKind::Acquisition && CurrentFrameType != ViewKind::Acquisition)
        return;
    TMeasurement* m = measurementOf(CurrentAcquisitionFrame);
    if (m && !m->Acquiring)
        m->UpdateStatus();
}

void TMainWin::WMMeasurementReady(int wparam, int lparam)
{
    if (TMeasurement* m = measurementOf(CurrentAcquisitionFrame))
        m->MeasurementReady(wparam, lparam);
}

void TMainWin::AcquisitionTimerTimer()
{
    // The next live spectrum of a loop-mode acquisition; a tick while the last one still
    // waits for its devices is skipped.
    if (CurrentPageType != ViewKind::Acquisition && CurrentFrameType != ViewKind::Acquisition)
        return;
    TMeasurement* m = measurementOf(CurrentAcquisitionFrame);
    if (!m || m->PassRunning || m->DeviceFault)
        return;
    try {
        m->PlotUpdateLiveSpec(true);
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
}

TFrameAutomation* TMainWin::runningAutomationUsing(const QWidget* frame) const
{
    if (!frame)
        return nullptr;
    for (TFrameAutomation* a : findChildren<TFrameAutomation*>()) {
        if (!a->Running)
            continue;
        const QWidget* run = a->runView();
        if (frame == a || frame->isAncestorOf(a) || (run && (frame == run || frame->isAncestorOf(run))))
            return a;
    }
    return nullptr;
}

bool TMainWin::FormCloseQuery()
{
    // A sequence run frees nothing it uses: it must stop first.
    for (TFrameAutomation* a : findChildren<TFrameAutomation*>()) {
        if (a->Running && !a->CanClose()) {
            AppClosing = false;
            return false;
        }
    }
    // Every acquisition page counts, not only the current one: closing pages one by one
    // would otherwise meet a page that refuses to close.
    for (ViewPage* page : AdvOfficePager1->pages()) {
        if (acquiringUnsafely(qobject_cast<TFrameAcquisition*>(frameOfPage(page)))) {
            ShowMessage(ClosingNotSafeText);
            AppClosing = false;
            return false;
        }
    }
    return true;
}

void TMainWin::FormClose()
{
    AppClosing = true;
    SetRegistryMRU();
    SetRegistryCustomPalettes();
    customPeakList().clear();
    FreeCorrectionSpectra();
    FreeMSCReference();
    // Close the active page until none is left; a page that still refuses ends the loop.
    while (AdvOfficePager1->pageCount() > 0)
        if (!CloseActivePage())
            break;
}

void TMainWin::closeEvent(QCloseEvent* event)
{
    AppClosing = true;
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainWin::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainWin::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    event->acceptProposedAction();
    WMDropFiles(files);
}

void TMainWin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        EscapeGedrueckt = true;
    QMainWindow::keyPressEvent(event);
}

} // namespace ardeno
