#include "shell/MainWin.h"

#include "shell/Commands.h"
#include "shell/RibbonStates.h"
#include "shell/StatusFeedbackHooks.h"

#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "platform/Colors.h"
#include "platform/OptionsStore.h"
#include "platform/Platform.h"
#include "platform/ribbon/AppStyle.h"
#include "platform/ribbon/Backstage.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <exception>

namespace ardeno {

using platform::ViewPage;

namespace {
QPointer<TMainWin>& mainWinPointer()
{
    static QPointer<TMainWin> w;
    return w;
}

// Ribbon tabs in their order: object name, caption.
constexpr std::array<std::pair<const char*, const char*>, 10> RibbonTabs = {{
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
} // namespace

PageFrameHooks& pageFrameHooks(int kind)
{
    static std::array<PageFrameHooks, ViewKind::Count> hooks;
    static PageFrameHooks none;
    return kind >= 0 && kind < ViewKind::Count ? hooks[std::size_t(kind)] : none;
}

MainWinCommands& mainWinCommands()
{
    static MainWinCommands commands;
    return commands;
}

TMainWin* MainWin()
{
    return mainWinPointer().data();
}

TMainWin::TMainWin(const CommandLine& commandLine, QWidget* parent) : QMainWindow(parent)
{
    setObjectName("MainWin");
    mainWinPointer() = this;
    FormCreate(commandLine);
}

TMainWin::~TMainWin()
{
    // Pages free their views' data through the hooks before the widgets go.
    if (AdvOfficePager1 && AdvOfficePager1->pageCount() > 0 && !AppClosing)
        FormClose();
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

    // The application style of the whole program.
    platform::RibbonGroup* style = ribbonPage("atpPlot")->addGroup("atbAppStyle", "Style");
    aocb_AppStyle = style->addDropDown("aocb_AppStyle", {}, 170);
    for (std::string_view s : AppStyleNames)
        aocb_AppStyle->addItem(QString::fromUtf8(s.data(), qsizetype(s.size())));
    connect(aocb_AppStyle, &QComboBox::activated, this, [this](int index) { ChangeAppStyle(index); });

    FileMenuFrame = new platform::Backstage("FileMenuFrame", this);
    FileMenuFrame->addItem(1, "Open spectral file");
    FileMenuFrame->addItem(0, "Exit");
    connect(AdvToolBarPager1, &platform::Ribbon::applicationButtonClicked, FileMenuFrame,
            &platform::Backstage::openOver);
    connect(FileMenuFrame, &platform::Backstage::itemTriggered, this, [this](int tag) {
        if (tag == 0) {
            FileMenuFrame->closeBackstage();
            close();
        } else if (tag == 1) {
            FileMenuFrame->closeBackstage();
            if (auto* open = findChild<QAction*>("ActionFileOpen"))
                open->trigger();
        }
    });
}

void TMainWin::FormCreate(const CommandLine& commandLine)
{
    const EditionConstants& ed = editionConstants();
    // Starting; caption of the window and of the ribbon.
    AppStarting = true;
    InFlipInterval = false;
    const QString caption = QString::fromStdString(ed.ProductName) + "   v" + QString::fromUtf8(ProgramVersionText);
    setWindowTitle(caption);
    resize(1280, 820);
    buildRibbon();
    AdvToolBarPager1->setCaption(caption);
    // The command catalogue: its actions, keys and ribbon buttons.
    setActionDataModule1(new TActionDataModule1(*this));

    AdvOfficePager1 = new platform::ViewPager("AdvOfficePager1", this);
    setCentralWidget(AdvOfficePager1);
    AdvOfficeStatusBar1 = new platform::PanelStatusBar("AdvOfficeStatusBar1", this);
    for (int width : {110, 260, 110, 150, 0})
        AdvOfficeStatusBar1->addPanel(width);
    setStatusBar(AdvOfficeStatusBar1);
    installStatusFeedback();

    StatusTimer = new QTimer(this);
    StatusTimer->setObjectName("StatusTimer");
    StatusTimer->setInterval(2500);
    ScreeningTimer = new QTimer(this);
    ScreeningTimer->setObjectName("ScreeningTimer");
    ScreeningTimer->setInterval(500);
    AcquisitionTimer = new QTimer(this);
    AcquisitionTimer->setObjectName("AcquisitionTimer");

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

    // Edition and device user interface (the device controls follow with their tab).
    applyEditionUserInterface();

    // Option defaults, then the stored options.
    initOptions();
    MRUList.MaxItems = 10;
    const platform::OptionsReadResult stored = platform::RegistryGetOptions();
    for (const std::string& name : stored.ignored)
        qWarning("Stored option %s is not valid and was ignored", name.c_str());

    // The first view page.
    CreateViewPage(ViewKind::Spectra);

    // Recent files and custom palettes.
    if (mainWinCommands().readRegistryLists)
        mainWinCommands().readRegistryLists();

    // The stored palette of new spectra views.
    if (auto* view = qobject_cast<TFrameSpectra*>(CurrentSpectraFrame.data())) {
        const int palette = options().Plot_Layout_ColorPalette;
        if (palette >= 0 && palette != 13)
            view->DefaultPalette = palette;
    }

    // Window state.
    if (options().StartMaximised)
        setWindowState(windowState() | Qt::WindowMaximized);

    // Command-line work.
    if (commandLine.flags.CmdAutomationTab) {
        openAutomationCommandLine(commandLine.files);
    } else if (!commandLine.files.isEmpty()) {
        openCommandLineFiles(commandLine.files, commandLine.flags.CmdNewTab);
    }

    // The Tamsorin edition starts with an acquisition view.
    if (coreSettings().EditionVariant == edition::Tamsorin && CreateViewPage(ViewKind::Acquisition))
        showRibbonTab("atpAcquire");

    // Auto-connect of this edition's spectrometer.
    if (options().Acquire_AutoConnect && coreSettings().EditionVariant == edition::Brimwell) {
        if (CreateViewPage(ViewKind::Acquisition)) {
            showRibbonTab("atpAcquire");
            autoConnectRan_ = true;
        }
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
    if (edition == edition::Kwp || edition == edition::Tamsorin)
        AdvToolBarPager1->setPageVisible(ribbonPage("atpFluorescence"), false);
}

void TMainWin::FormShow()
{
    showRibbonTab(autoConnectRan_ ? "atpAcquire" : "atpPlot");
    const int style = options().AppStyle >= 0 && options().AppStyle < 20 ? options().AppStyle : AppStyleOffice2016White;
    aocb_AppStyle->setCurrentIndex(style);
    ChangeAppStyle(style);
    AppStarting = false;
}

void TMainWin::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainWin::ChangeAppStyle(int styleIndex)
{
    if (styleIndex < 0 || styleIndex >= 20)
        return;
    options().AppStyle = styleIndex; // the options follow the styler
    platform::AppLook look;
    look.dark = styleIndex == 9 || styleIndex == 12;
    // The application colour applies to the styles that offer it.
    const bool ownColour = (styleIndex >= 7 && styleIndex <= 15) || styleIndex == 18 || styleIndex == 19;
    if (ownColour && !look.dark)
        look.accent = platform::toQColor(TColor(options().AppColor));
    platform::applyAppLook(look);
    AdvToolBarPager1->applicationButton()->setColor(look.dark ? QColor(0x44, 0x44, 0x44) : look.accent);
    FileMenuFrame->setAccentColor(look.dark ? QColor(0x3A, 0x3A, 0x3A) : look.accent);
    const bool upper = styleIndex == 7 || styleIndex == 8;
    AdvToolBarPager1->applicationButton()->setText(upper ? "FILE" : "File");
    for (const auto& [name, caption] : RibbonTabs) {
        const QString text = QString::fromLatin1(caption);
        AdvToolBarPager1->setPageCaption(ribbonPage(name), upper ? text.toUpper() : text);
    }
    // The current spectra view takes the style's chart colours.
    if (auto* view = qobject_cast<TFrameSpectra*>(CurrentSpectraFrame.data())) {
        view->AdaptStyle();
        if (view->SpectraChart)
            SetSpectraChartColors(*view->SpectraChart, styleIndex);
    }
    if (aocb_AppStyle->currentIndex() != styleIndex)
        aocb_AppStyle->setCurrentIndex(styleIndex);
    AdvOfficePager1->update();
}

// ---- view pages ----------------------------------------------------------------------

TMeasurement* TMainWin::measurementOf(QWidget* acquisitionFrame) const
{
    const PageFrameHooks& h = pageFrameHooks(ViewKind::Acquisition);
    return acquisitionFrame && h.measurement ? h.measurement(acquisitionFrame) : nullptr;
}

bool TMainWin::acquiringUnsafely(QWidget* acquisitionFrame) const
{
    TMeasurement* m = measurementOf(acquisitionFrame);
    if (!m || !m->Acquiring || !isUnsafeAcquisitionMode(m->AcquisitionMode))
        return false;
    TSpectrometer* s = !m->SelectedDevices.empty() ? m->SelectedDevices.front().get() : m->Spectrometer;
    return s && s->Connected;
}

int TMainWin::spectraCount(QWidget* spectraFrame) const
{
    const PageFrameHooks& h = pageFrameHooks(ViewKind::Spectra);
    return spectraFrame && h.spectraCount ? h.spectraCount(spectraFrame) : 0;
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
    const PageFrameHooks& hooks = pageFrameHooks(kind);
    if (info.frameName && hooks.create) {
        try {
            if (QWidget* frame = hooks.create(*page, QString::fromLatin1(info.frameName) + QString::number(n), n))
                layout->addWidget(frame);
        } catch (const std::exception& e) {
            delete page;
            ShowMessage(e.what());
            return nullptr;
        }
    }
    AdvOfficePager1->addPage(page);
    AdvOfficePager1->setActivePage(page);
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
    case ViewKind::Spectra: CurrentSpectraFrame = frame; break;
    case ViewKind::EEM: CurrentEEMFrame = frame; break;
    case ViewKind::Automation: CurrentAutomationFrame = frame; break;
    case ViewKind::Identity: CurrentIdentityFrame = frame; break;
    case ViewKind::Acquisition: CurrentAcquisitionFrame = frame; break;
    default: break; // data, time-series and report frames are not looked up
    }
    // An acquiring view keeps the ribbon tab and the status timer as they are.
    TMeasurement* m = kind == ViewKind::Acquisition ? measurementOf(frame) : nullptr;
    const bool acquiring = m && m->Acquiring;
    if (changed && info.ribbonTab && !acquiring)
        showRibbonTab(QString::fromLatin1(info.ribbonTab));
    if (info.nestedFrames[0]) {
        // The frame may choose among its nested views; else the first one is current.
        const int n = pageNumberOfName(active->objectName());
        const PageFrameHooks& h = pageFrameHooks(kind);
        CurrentSpectraFrame = frame && h.currentNestedSpectra
                                  ? h.currentNestedSpectra(frame, n)
                                  : findNamed(frame, QLatin1String(info.nestedFrames[0]) + QString::number(n));
    }
    if (kind == ViewKind::Acquisition && changed && !acquiring)
        StatusTimer->start();
}

void TMainWin::CloseAdvPage(ViewPage* page, int, bool& allow)
{
    DetectCurrentview();
    // The page that closes decides what is freed, whatever its tab position.
    const int kind = viewKindOfPageName(page->objectName());
    const PageFrameHooks& hooks = pageFrameHooks(kind);
    QWidget* frame = frameOfPage(page);

    if (kind == ViewKind::Acquisition && frame) {
        if (TMeasurement* m = measurementOf(frame)) {
            if (!m->SelectedDevices.empty())
                m->SelectDevice(0);
            TSpectrometer* s = m->Spectrometer;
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
    switch (kind) {
    case ViewKind::Spectra:
    case ViewKind::EEM:
    case ViewKind::Automation:
    case ViewKind::Identity:
    case ViewKind::Acquisition:
        if (frame && hooks.release)
            hooks.release(frame);
        break;
    default:
        break; // data, time-series and report pages hold nothing to free
    }
    if (frame) {
        for (QPointer<QWidget>* current : {&CurrentSpectraFrame, &CurrentEEMFrame, &CurrentAutomationFrame,
                                          &CurrentIdentityFrame, &CurrentAcquisitionFrame, &CurrentDataFrame})
            if (*current && (current->data() == frame || frame->isAncestorOf(current->data())))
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
    // Dragging a spectrum onto another tab activates it; the spectra view then copies the
    // dragged spectrum into the new current view.
    const PageFrameHooks& h = pageFrameHooks(ViewKind::Spectra);
    if (!CurrentSpectraFrame || index < 0 || !h.isDraggingSpectrum || !h.isDraggingSpectrum(CurrentSpectraFrame))
        return;
    old_frame = CurrentSpectraFrame;
    AdvOfficePager1->setActivePage(AdvOfficePager1->page(index));
    DetectCurrentview();
    if (old_frame && CurrentSpectraFrame && old_frame != CurrentSpectraFrame && h.copyDraggedSpectrum)
        h.copyDraggedSpectrum(old_frame, CurrentSpectraFrame);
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
    if (mainWinCommands().setRibbons)
        mainWinCommands().setRibbons();
}

// ---- outside work --------------------------------------------------------------------

void TMainWin::openCommandLineFiles(const QStringList& files, bool newTab)
{
    path = files;
    DetectCurrentview();
    if (newTab && spectraCount(CurrentSpectraFrame) > 0)
        CreateViewPage(ViewKind::Spectra);
    if (!path.isEmpty() && mainWinCommands().fileOpen)
        mainWinCommands().fileOpen();
    path.clear();
}

void TMainWin::openAutomationCommandLine(const QStringList& files)
{
    // An automation view becomes current (a new one when there is none); the data file and
    // the sequence file are the last two arguments.
    DetectCurrentview();
    if (!CurrentAutomationFrame)
        CreateViewPage(ViewKind::Automation);
    else
        AdvOfficePager1->setActivePage(qobject_cast<ViewPage*>(CurrentAutomationFrame->parentWidget()));
    DetectCurrentview();
    if (files.size() >= 2) {
        path = QStringList{files[files.size() - 2]};
        if (mainWinCommands().fileOpen)
            mainWinCommands().fileOpen();
    }
    path.clear();
}

void TMainWin::WMOpenCommandLine(const QStringList& arguments)
{
    const CommandLine c = parseCommandLine(arguments);
    StartupFlags& flags = startupFlags();
    flags.CmdNewTab = c.flags.CmdNewTab;
    flags.CmdAcquire = c.flags.CmdAcquire;
    flags.CmdAutomationTab = c.flags.CmdAutomationTab;
    if (flags.CmdAcquire) {
        // A single acquisition saved to the named file needs a connected spectrometer of
        // an acquisition view; the files are never opened.
        savepath = c.files.isEmpty() ? QString() : c.files.front();
        path.clear();
        return;
    }
    if (flags.CmdAutomationTab) {
        openAutomationCommandLine(c.files);
        return;
    }
    openCommandLineFiles(c.files, flags.CmdNewTab);
    raise();
    activateWindow();
}

bool TMainWin::FormCloseQuery()
{
    // Every acquisition page counts, not only the current one: closing pages one by one
    // would otherwise meet a page that refuses to close.
    for (ViewPage* page : AdvOfficePager1->pages()) {
        if (viewKindOfPageName(page->objectName()) != ViewKind::Acquisition)
            continue;
        if (acquiringUnsafely(frameOfPage(page))) {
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
    if (mainWinCommands().writeRegistryLists)
        mainWinCommands().writeRegistryLists();
    // Close the active page until none is left; a page that still refuses ends the loop.
    while (AdvOfficePager1->pageCount() > 0)
        if (!CloseActivePage())
            break;
}

void TMainWin::closeEvent(QCloseEvent* event)
{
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
            files.append(url.toLocalFile().trimmed());
    event->acceptProposedAction();
    if (files.isEmpty())
        return;
    path = files;
    if (mainWinCommands().fileOpen)
        mainWinCommands().fileOpen();
    path.clear();
}

void TMainWin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        EscapeGedrueckt = true;
    QMainWindow::keyPressEvent(event);
}

} // namespace ardeno
