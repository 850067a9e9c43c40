#include "shell/MainWin.h"

#include "database/IdentityFrame.h"

#include "acquisition/Measurement.h"
#include "automation/AutomationFrame.h"
#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/SettingsStore.h"
#include "shell/AppMenu.h"
#include "platform/ribbon/AppStyle.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "ShellFixture.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"
#include "acquisition/AcquisitionFrame.h"
#include "view/SpectraFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

using namespace ardeno;
using platform::ViewPage;

namespace {

// The main window as the program creates it: spectra and acquisition pages hold their real
// views; kinds whose view is not part of the program yet get pages without a frame.
class MainWinTest : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    test::ScopedSettingsRoot settingsRoot; // each window starts as on a fresh machine
    std::unique_ptr<TMainWin> win;

    void SetUp() override
    {
        initCoreSettings();
        initOptions();
    }
    void TearDown() override { win.reset(); }
    TMainWin& create(const QStringList& args = {})
    {
        win = std::make_unique<TMainWin>(parseCommandLine(args));
        win->OpenStartFiles();
        return *win;
    }
    platform::ViewPager& pager() { return *win->AdvOfficePager1; }
    QString currentSpectraName() const
    {
        return win->CurrentSpectraFrame ? win->CurrentSpectraFrame->objectName() : QString();
    }
    QString ribbonTab() const { return win->AdvToolBarPager1->activePage()->objectName(); }
    static TFrameAcquisition* acquisitionOf(ViewPage* page)
    {
        return page->findChild<TFrameAcquisition*>(
            "FrameAcquisition" + QString::number(pageNumberOfName(page->objectName())));
    }
    static TMeasurement& measurementOfPage(ViewPage* page) { return *acquisitionOf(page)->Measurement; }
    // A stand-in for a view whose frame class the program does not have yet, holding a
    // nested spectra view: the main window finds both by name.
    static void addStandInFrame(ViewPage* page, const QString& frame, const QString& nested = {})
    {
        auto* f = new QWidget(page);
        f->setObjectName(frame);
        if (!nested.isEmpty())
            (new TFrameSpectra(f))->setObjectName(nested);
    }
    static void startAcquiring(TMeasurement& m, int mode) { test::startAcquiring(m, mode); }
    void addSpectrum(TFrameSpectra& view)
    {
        view.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 2, 3}));
        view.ChartAddSpectrum(view.Spektren.back().get(), false);
        view.ReCalcPlotSpectra();
    }
};

TEST_F(MainWinTest, FirstStartMakesTheFoldersAndOneEmptySpectraView)
{
    TMainWin& w = create();
    const QString root = QString::fromStdString(coreSettings().DataFolder);
    for (const char* sub : {"Data", "Data/Calibrations", "Settings", "Logs"})
        EXPECT_TRUE(QDir(root + sub).exists()) << sub;
    EXPECT_EQ(w.windowTitle(), "Ardeno   v1.2.15");
    EXPECT_EQ(w.AdvToolBarPager1->caption(), "Ardeno   v1.2.15");
    ASSERT_EQ(pager().pageCount(), 1);
    EXPECT_EQ(pager().page(0)->objectName(), "Spectra_1");
    EXPECT_EQ(pager().page(0)->caption(), "Spectra1");
    EXPECT_EQ(w.GlobalPageCount, 1);
    EXPECT_EQ(w.CurrentPageType, ViewKind::Spectra);
    EXPECT_EQ(w.CurrentFrameType, ViewKind::Spectra);
    EXPECT_EQ(currentSpectraName(), "FrameSpectra1");
    EXPECT_TRUE(w.AppStarting);
    EXPECT_TRUE(w.CurrentSpectraFrame->Spektren.empty());
    EXPECT_TRUE(prompts->shown.empty());
    // Found by name: the components the commands use.
    EXPECT_NE(w.findChild<platform::PanelStatusBar*>("AdvOfficeStatusBar1"), nullptr);
    EXPECT_NE(w.findChild<platform::Backstage*>("FileMenuFrame"), nullptr);
    EXPECT_NE(w.findChild<QComboBox*>("aocb_AppStyle"), nullptr);
    EXPECT_FALSE(w.AdvToolBarPager1->isPageVisible(w.ribbonPage("atpEvaluate")));
    EXPECT_FALSE(w.StatusTimer->isActive());
}

TEST_F(MainWinTest, ShowingEndsTheStartAndAppliesTheStoredStyle)
{
    test::ScopedSettingsRoot root;
    {
        platform::SettingsStore store(platform::SettingsStore::OptionsGroup);
        store.writeInt("AppStyle", 9); // Office 2016 Black
    }
    TMainWin& w = create();
    w.show();
    EXPECT_FALSE(w.AppStarting);
    EXPECT_EQ(w.aocb_AppStyle->currentText(), "Office 2016 Black");
    EXPECT_EQ(ribbonTab(), "atpPlot");
    w.ChangeAppStyle(8); // the Office 2013 styles write the tabs in capitals
    EXPECT_EQ(w.ribbonPage("atpPlot")->caption(), "PLOT/VIEWS");
    w.ChangeAppStyle(11);
    EXPECT_EQ(w.ribbonPage("atpPlot")->caption(), "Plot/Views");
}

namespace {
// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type, int& count) : type_(type), count_(count)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count_ += event->type() == type_ ? 1 : 0;
        return false;
    }

private:
    QEvent::Type type_;
    int& count_;
};
} // namespace

// The stored look is applied while the window is built, so that showing it does not style
// every widget a second time: the widget style and the style sheet stay what they were.
TEST_F(MainWinTest, TheStoredLookIsAppliedOnceBeforeTheWindowShows)
{
    test::ScopedSettingsRoot root;
    {
        platform::SettingsStore store(platform::SettingsStore::OptionsGroup);
        store.writeInt("AppStyle", 9); // Office 2016 Black: the dark look
    }
    platform::applyAppLook({});
    TMainWin& w = create();
    EXPECT_TRUE(platform::currentAppLook().dark);
    const QStyle* style = QApplication::style();
    const QString sheet = qApp->styleSheet();
    int styleChanges = 0;
    EventCounter counter(w.AdvToolBarPager1, QEvent::StyleChange, styleChanges);
    w.show();
    EXPECT_FALSE(w.AppStarting);
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(qApp->styleSheet(), sheet);
    EXPECT_EQ(styleChanges, 0);
    // Another style is applied at once.
    w.ChangeAppStyle(11);
    EXPECT_FALSE(platform::currentAppLook().dark);
    EXPECT_NE(qApp->styleSheet(), sheet);
}

namespace {
// Counts the application-wide palette changes (the look being applied) that reach any widget
// but the main window itself, which exists while it builds its widgets.
class WidgetRestyleCounter : public QObject {
public:
    explicit WidgetRestyleCounter(int& count) : count_(count) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched->isWidgetType() &&
            !qobject_cast<TMainWin*>(watched))
            ++count_;
        return false;
    }

private:
    int& count_;
};
} // namespace

// The stored look (here another accent colour than the application starts with) is applied
// before the first widget is built: no widget is styled twice on the way to the first paint,
// and every widget looks as it would after the whole look was applied to the finished window
// (buttons whose pop-up mode was set after they joined their group included).
TEST_F(MainWinTest, StartUpStylesEveryWidgetOnceAndAsTheWholeLookWould)
{
    test::ScopedSettingsRoot root;
    {
        platform::SettingsStore store(platform::SettingsStore::OptionsGroup);
        store.writeInt("AppStyle", 10);
        store.writeInt("AppColor", 0x00A000);
    }
    platform::applyAppLook({});
    int restyled = 0;
    TMainWin* w = nullptr;
    {
        WidgetRestyleCounter counter(restyled);
        w = &create();
        w->show();
        QApplication::processEvents();
    }
    EXPECT_EQ(restyled, 0);
    EXPECT_EQ(platform::currentAppLook().accent, QColor(0, 0xA0, 0));

    std::vector<std::pair<QPointer<QToolButton>, QSize>> buttons;
    for (QToolButton* b : w->AdvToolBarPager1->findChildren<QToolButton*>())
        buttons.emplace_back(b, b->sizeHint());
    ASSERT_NE(w->findChild<QToolButton*>("agbAcqDark"), nullptr);
    const platform::AppLook look = platform::currentAppLook();
    platform::applyAppLook({!look.dark, look.accent});
    platform::applyAppLook(look);
    for (const auto& [b, size] : buttons) {
        ASSERT_TRUE(b);
        EXPECT_EQ(b->sizeHint(), size) << b->objectName().toStdString();
    }
}

TEST_F(MainWinTest, AFolderThatCannotBeCreatedIsReported)
{
    QTemporaryDir dir;
    const QString blocker = dir.path() + "/blocker";
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const CoreSettings saved = coreSettings();
    coreSettings().DataFolder = (blocker + "/Ardeno/").toStdString();
    coreSettings().SettingsFolder = (blocker + "/Ardeno/Settings/").toStdString();
    create();
    coreSettings() = saved;
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_EQ(prompts->shown.front(), "Could not create the folder " + (blocker + "/Ardeno").toStdString());
    EXPECT_EQ(pager().pageCount(), 1) << "the program still starts";
}

TEST_F(MainWinTest, PageNumbersAreNeverReused)
{
    TMainWin& w = create();
    ViewPage* second = w.CreateViewPage(ViewKind::EEM);
    w.CreateViewPage(ViewKind::Spectra);
    ASSERT_TRUE(pager().closePage(second));
    ViewPage* next = w.CreateViewPage(ViewKind::Identity);
    EXPECT_EQ(next->objectName(), "Identity_4");
    EXPECT_EQ(next->caption(), "Database4");
    EXPECT_EQ(w.CurrentPageType, ViewKind::Identity);
    EXPECT_EQ(w.CurrentFrameType, ViewKind::Identity) << "the view opens on its structure page";
    EXPECT_EQ(ribbonTab(), "atpIdentify");
    const QStringList names = {"Spectra_1", "Spectra_3", "Identity_4"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(pager().page(i)->objectName(), names[i]);
}

TEST_F(MainWinTest, TheCurrentViewIsThePageShownAfterTabsMoveOrClose)
{
    TMainWin& w = create();
    ViewPage* first = pager().page(0);
    ViewPage* eem = w.CreateViewPage(ViewKind::EEM);
    addStandInFrame(eem, "FrameEEM2");
    w.CreateViewPage(ViewKind::Spectra); // Spectra_3, active at index 2
    EXPECT_EQ(currentSpectraName(), "FrameSpectra3");

    // Dragging the active tab to the front keeps the same view current.
    pager().moveTab(2, 0);
    w.DetectCurrentview();
    EXPECT_EQ(currentSpectraName(), "FrameSpectra3");
    EXPECT_EQ(w.CurrentPageindex, 0);

    // An EEM page leaves the last spectra view named.
    pager().setActivePage(eem);
    EXPECT_EQ(w.CurrentPageType, ViewKind::EEM);
    EXPECT_EQ(w.CurrentEEMFrame->objectName(), "FrameEEM2");
    EXPECT_EQ(currentSpectraName(), "FrameSpectra3");

    // Closing the page at index 0 puts another page there; it is worked out again.
    pager().setActivePage(pager().page(0));
    ASSERT_TRUE(pager().closePage(pager().page(0)));
    pager().setActivePage(first);
    w.DetectCurrentview();
    EXPECT_EQ(currentSpectraName(), "FrameSpectra1");
    EXPECT_EQ(w.CurrentPageType, ViewKind::Spectra);
}

TEST_F(MainWinTest, APageNameInAnotherCaseIsStillRecognised)
{
    TMainWin& w = create();
    auto* page = new ViewPage("spectra_7", "mine");
    (new TFrameSpectra(page))->setObjectName("FrameSpectra7");
    pager().addPage(page);
    pager().setActivePage(page);
    EXPECT_EQ(w.CurrentPageType, ViewKind::Spectra);
    EXPECT_EQ(currentSpectraName(), "FrameSpectra7");
}

TEST_F(MainWinTest, ClosingTheLastPageLeavesNoCurrentView)
{
    TMainWin& w = create();
    const QPointer<TFrameSpectra> view = w.CurrentSpectraFrame.data();
    addSpectrum(*view);
    ASSERT_TRUE(w.CloseActivePage());
    EXPECT_EQ(pager().pageCount(), 0);
    EXPECT_EQ(w.CurrentPageindex, -1);
    EXPECT_EQ(w.CurrentPageType, -1);
    EXPECT_EQ(w.CurrentFrameType, -1);
    EXPECT_TRUE(w.CurrentSpectraFrame.isNull());
    EXPECT_TRUE(view.isNull()) << "the page took its view along";
}

TEST_F(MainWinTest, IdentityAndAutomationViewsAddressTheirNestedSpectraView)
{
    TMainWin& w = create();
    ViewPage* identity = w.CreateViewPage(ViewKind::Identity);
    ASSERT_TRUE(w.CurrentIdentityFrame);
    EXPECT_EQ(w.CurrentIdentityFrame->objectName(), "FrameIdentity2");
    // The identification view's pages with a plot make it a spectra view; the others do not.
    EXPECT_EQ(w.CurrentFrameType, ViewKind::Identity);
    w.CurrentIdentityFrame->setActivePage(TFrameIdentity::ContentPage);
    EXPECT_EQ(w.CurrentPageType, ViewKind::Identity);
    EXPECT_EQ(w.CurrentFrameType, ViewKind::Spectra);
    EXPECT_EQ(currentSpectraName(), "FrameRefSpectra2");
    w.CurrentIdentityFrame->setActivePage(TFrameIdentity::SearchExecutionPage);
    EXPECT_EQ(currentSpectraName(), "FrameSampleSpectra2");
    w.CurrentIdentityFrame->setActivePage(TFrameIdentity::SearchDefinitionPage);
    EXPECT_EQ(w.CurrentFrameType, ViewKind::Identity);
    EXPECT_EQ(currentSpectraName(), "FrameSampleSpectra2") << "the plot shown last";
    ViewPage* automation = w.CreateViewPage(ViewKind::Automation);
    pager().setActivePage(identity);
    pager().setActivePage(automation);
    EXPECT_EQ(currentSpectraName(), "FrameSequenceSpectra3");
    EXPECT_EQ(w.CurrentAutomationFrame->objectName(), "FrameAutomation3");
    EXPECT_EQ(ribbonTab(), "atpAutomate");
    ASSERT_TRUE(pager().closePage(automation));
    EXPECT_TRUE(w.CurrentAutomationFrame.isNull());
}

TEST_F(MainWinTest, AnIdleAcquisitionPageShowsItsTabAndRunsTheStatusTimer)
{
    TMainWin& w = create();
    ViewPage* acq = w.CreateViewPage(ViewKind::Acquisition);
    EXPECT_EQ(ribbonTab(), "atpAcquire");
    EXPECT_TRUE(w.StatusTimer->isActive());
    EXPECT_EQ(currentSpectraName(), "FrameLiveSpectra2");

    pager().setActivePage(pager().page(0));
    EXPECT_FALSE(w.StatusTimer->isActive());
    w.showRibbonTab("atpSpectra");
    measurementOfPage(acq).Acquiring = true;
    pager().setActivePage(acq);
    EXPECT_EQ(ribbonTab(), "atpSpectra") << "an acquiring view keeps the ribbon tab";
    EXPECT_FALSE(w.StatusTimer->isActive());
}

struct CloseCase {
    const char* name;
    int mode;
    bool acquiring;
    bool closes;
    const char* message; // nullptr: none
};

class AcquisitionClosing : public MainWinTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AcquisitionClosing, RefusesOnlyWhileAnUninterruptibleAcquisitionRuns)
{
    const CloseCase& c = GetParam();
    TMainWin& w = create();
    ViewPage* acq = w.CreateViewPage(ViewKind::Acquisition);
    TMeasurement& m = measurementOfPage(acq);
    startAcquiring(m, c.mode);
    m.Acquiring = c.acquiring;
    EXPECT_EQ(pager().closePage(acq), c.closes);
    EXPECT_EQ(pager().pageCount(), c.closes ? 1 : 2);
    if (c.message) {
        ASSERT_EQ(prompts->shown.size(), 1u);
        EXPECT_EQ(prompts->shown[0], c.message);
    } else {
        EXPECT_TRUE(prompts->shown.empty());
    }
}

// The test device has no driver, so its disconnect fails: reported, and the page closes.
const CloseCase closeCases[] = {
    {"Continuous", 1, true, false, ClosingNotSafeText},
    {"Burst", 3, true, false, ClosingNotSafeText},
    {"TimedLoop", 4, true, false, ClosingNotSafeText},
    {"SingleShot", 0, true, true, DisconnectUnsuccessfulText},
    {"Additive", 2, true, true, DisconnectUnsuccessfulText},
    {"ContinuousStopped", 1, false, true, DisconnectUnsuccessfulText},
};
INSTANTIATE_TEST_SUITE_P(Modes, AcquisitionClosing, ::testing::ValuesIn(closeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWinTest, TheWindowDoesNotCloseWhileAnyAcquisitionPageAcquires)
{
    TMainWin& w = create();
    ViewPage* acq = w.CreateViewPage(ViewKind::Acquisition);
    startAcquiring(measurementOfPage(acq), 1);
    pager().setActivePage(pager().page(0)); // not the current page
    QCloseEvent refused;
    QApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(w.AppClosing);
    EXPECT_EQ(pager().pageCount(), 2);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], ClosingNotSafeText);

    // A second acquisition page cannot be opened from the acquiring one.
    pager().setActivePage(acq);
    EXPECT_EQ(w.CreateViewPage(ViewKind::Acquisition), nullptr);
    EXPECT_EQ(prompts->shown.back(), CannotOpenAcquisitionText);
    EXPECT_EQ(pager().pageCount(), 2);

    measurementOfPage(acq).Acquiring = false;
    QCloseEvent accepted;
    QApplication::sendEvent(&w, &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_TRUE(w.AppClosing);
    EXPECT_EQ(pager().pageCount(), 0);
}

TEST_F(MainWinTest, FilesOfTheCommandLineGoToFileOpenAsAList)
{
    // The files do not exist: File Open names both in one message and opens nothing.
    create({"-multipleinstances", "/data/a b.csv", "c;d.spc", "/newtab"});
    EXPECT_TRUE(win->path.isEmpty());
    EXPECT_EQ(pager().pageCount(), 1) << "the first view is empty, so no new tab";
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find("/data/a b.csv"), std::string::npos);
    EXPECT_NE(prompts->shown[0].find("c;d.spc"), std::string::npos);
}

TEST_F(MainWinTest, AHandedOverCommandLineOpensThroughTheSamePath)
{
    TMainWin& w = create();
    addSpectrum(*w.CurrentSpectraFrame);
    w.WMOpenCommandLine({"-newtab", "/data/x.csv"});
    EXPECT_EQ(pager().pageCount(), 2) << "newtab on a view with spectra opens a new view";
    EXPECT_EQ(currentSpectraName(), "FrameSpectra2");
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown.back().find("/data/x.csv"), std::string::npos);

    // newtab on an empty view uses it.
    w.WMOpenCommandLine({"/NEWTAB", "/data/y.csv"});
    EXPECT_EQ(pager().pageCount(), 2);

    // acquire opens nothing; without a connected spectrometer nothing happens at all.
    prompts->shown.clear();
    w.WMOpenCommandLine({"-acquire", "/data/out.tqd"});
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_TRUE(w.savepath.isEmpty());
    EXPECT_TRUE(w.path.isEmpty());

    // automationtab on files that are not there: an automation view opens, both files are
    // named and no stale names stay behind.
    w.WMOpenCommandLine({"-automationtab", "/data/in.csv", "/data/run.tqps"});
    EXPECT_EQ(w.CurrentPageType, ViewKind::Automation);
    ASSERT_EQ(prompts->shown.size(), 2u);
    EXPECT_NE(prompts->shown[0].find("/data/in.csv"), std::string::npos);
    EXPECT_NE(prompts->shown[1].find("/data/run.tqps"), std::string::npos);
    EXPECT_TRUE(w.path.isEmpty());
}

TEST_F(MainWinTest, EscapeSetsTheFlagThatLoopsPoll)
{
    TMainWin& w = create();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    EXPECT_TRUE(w.EscapeGedrueckt);
}

TEST_F(MainWinTest, TheExitItemOfTheBackstageClosesTheWindow)
{
    TMainWin& w = create();
    w.show();
    w.AdvToolBarPager1->applicationButton()->click();
    EXPECT_TRUE(w.FileMenuFrame->isOpen());
    w.FileMenuFrame->item(0)->click();
    EXPECT_FALSE(w.FileMenuFrame->isOpen());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(pager().pageCount(), 0);
}

} // namespace

namespace {
// Pictures of the window in the light and the dark style for a look by eye; runs only when
// ARDENO_SCREENSHOT_DIR names a folder (under a real display, e.g. xvfb-run).
TEST_F(MainWinTest, ScreenshotsInLightAndDarkStyle)
{
    const QString dir = qEnvironmentVariable("ARDENO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    TMainWin& w = create();
    w.CreateViewPage(ViewKind::EEM);
    w.CreateViewPage(ViewKind::Acquisition);
    pager().setActivePage(pager().page(0));
    w.resize(1280, 800);
    w.show();
    for (auto [style, name] : {std::pair{11, "light"}, std::pair{9, "dark"}}) {
        w.ChangeAppStyle(style);
        QTest::qWait(300);
        EXPECT_TRUE(w.grab().save(dir + "/mainwin-" + name + ".png"));
        w.AdvToolBarPager1->applicationButton()->click();
        QTest::qWait(200);
        EXPECT_TRUE(w.grab().save(dir + "/backstage-" + name + ".png"));
        w.FileMenuFrame->closeBackstage();
    }
}
} // namespace

namespace {
struct EditionStartCase {
    const char* name;
    int edition;
    bool autoConnect;
    bool acquisitionPage; // an acquisition page is current after the start
};

class EditionStart : public MainWinTest, public ::testing::WithParamInterface<EditionStartCase> {};

TEST_P(EditionStart, OpensAnAcquisitionViewWhereTheEditionAsks)
{
    const EditionStartCase& c = GetParam();
    test::ScopedSettingsRoot root;
    {
        platform::SettingsStore store(platform::SettingsStore::OptionsGroup);
        store.writeBool("Acquire_AutoConnect", c.autoConnect);
    }
    initCoreSettings(c.edition);
    TMainWin& w = create();
    w.show();
    EXPECT_EQ(pager().pageCount(), c.acquisitionPage ? 2 : 1);
    EXPECT_EQ(w.CurrentPageType, c.acquisitionPage ? ViewKind::Acquisition : ViewKind::Spectra);
    EXPECT_EQ(ribbonTab(), c.acquisitionPage && c.edition == edition::Brimwell ? "atpAcquire" : "atpPlot");
    initCoreSettings();
}

const EditionStartCase editionCases[] = {
    {"BrimwellPlain", edition::Brimwell, false, false},
    {"BrimwellAutoConnect", edition::Brimwell, true, true},
    {"TamsorinStartsAcquiring", edition::Tamsorin, false, true},
    {"KwpIgnoresAutoConnect", edition::Kwp, true, false},
};
INSTANTIATE_TEST_SUITE_P(Editions, EditionStart, ::testing::ValuesIn(editionCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
