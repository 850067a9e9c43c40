#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/Options.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QTest>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>

using namespace ardeno;

namespace {

// Spectra views as plain widgets with a series count by name.
struct CommandFixture : ::testing::Test {
    test::ScopedPrompts prompts;
    std::map<QString, int> series;
    std::unique_ptr<TMainWin> win;
    int ribbonsDerived = 0;

    void SetUp() override
    {
        initCoreSettings();
        initOptions();
        for (int k = 0; k < ViewKind::Count; ++k)
            pageFrameHooks(k) = {};
        mainWinCommands() = {};
        mainWinCommands().setRibbons = [this] { ++ribbonsDerived; };
        pageFrameHooks(ViewKind::Spectra).create = [](platform::ViewPage& p, const QString& name, int) {
            auto* w = new QWidget(&p);
            w->setObjectName(name);
            return w;
        };
        pageFrameHooks(ViewKind::Spectra).spectraCount = [this](QWidget* f) { return series[f->objectName()]; };
        spectraViewCommandHooks() = {};
        coreSettings().ShortcutsEnabled = false;
        win = std::make_unique<TMainWin>();
    }
    void TearDown() override
    {
        win.reset();
        for (int k = 0; k < ViewKind::Count; ++k)
            pageFrameHooks(k) = {};
        mainWinCommands() = {};
        spectraViewCommandHooks() = {};
        eventPump() = {};
        coreSettings().ShortcutsEnabled = false;
    }
    TActionDataModule1& module() { return *ActionDataModule1(); }
};

} // namespace

TEST(CommandCatalogue, EveryCommandOnceWithItsCategoryAndKeys)
{
    const auto& lines = commandCatalogue();
    ASSERT_EQ(lines.size(), 273u);
    std::set<std::string> ids;
    std::map<std::string, int> perCategory;
    int withKey = 0;
    for (const CatalogueLine& l : lines) {
        EXPECT_TRUE(ids.insert(l.id).second) << l.id;
        ++perCategory[l.category];
        if (*l.shortcut) {
            ++withKey;
            EXPECT_FALSE(QKeySequence(QString::fromLatin1(l.shortcut)).isEmpty()) << l.id << " " << l.shortcut;
        }
    }
    EXPECT_EQ(withKey, 79);
    const std::map<std::string, int> expected = {
        {"Plot", 80},    {"_Brimwell", 1}, {"Spectra", 12},  {"File", 12},   {"Process", 18},
        {"Transform", 17}, {"Analyze", 14}, {"Fluorescence/ EEM", 26}, {"Identify", 15},
        {"Acquire", 57}, {"Automate", 11}, {"_Marev", 6},    {"_Velquor", 4}};
    EXPECT_EQ(perCategory, expected);
}

TEST(CommandCatalogue, AKeyGivenTwiceGoesToTheEarlierCommand)
{
    const struct {
        const char* key;
        const char* owner;
    } cases[] = {
        {"Ctrl+I", "ActionIntegrateArea"},
        {"Ctrl+Alt+G", "ActionSmoothingOptions"},
        {"Ctrl+Shift+V", "ActionCreateSpectraPage"},
        {"Shift+Del", "ActionRemoveAllSpectra"},
        {"Ctrl+Return", "ActionAcqStartMarev"},
        {"PgDown", "ActionLinesThinner"},
        {"Ctrl+J", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutOwner(c.key), QString(c.owner)) << c.key;
}

TEST_F(CommandFixture, GuardsFollowThePageAndFrameKinds)
{
    QWidget view;
    series["v"] = 2;
    view.setObjectName("v");
    struct Case {
        const char* name;
        int page, frame;
        bool hasView;
        bool s, s3, p, a, n;
    } cases[] = {
        {"spectra page", 0, 0, true, true, false, true, false, true},
        {"identification page, embedded view", 6, 0, true, true, false, false, false, true},
        {"automation page, embedded view", 5, 0, true, true, false, true, true, true},
        {"acquisition page, embedded view", 7, 0, true, true, false, true, false, true},
        {"EEM page after a spectra view", 2, 2, true, false, false, false, false, true},
        {"automation frame itself", 5, 5, false, false, false, true, true, false},
        {"no page", -1, -1, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        win->CurrentPageType = c.page;
        win->CurrentFrameType = c.frame;
        win->CurrentSpectraFrame = c.hasView ? &view : nullptr;
        EXPECT_EQ(guardPasses(*win, Guard::S), c.s) << c.name;
        EXPECT_EQ(guardPasses(*win, Guard::S, 3), c.s3) << c.name;
        EXPECT_EQ(guardPasses(*win, Guard::P), c.p) << c.name;
        EXPECT_EQ(guardPasses(*win, Guard::A), c.a) << c.name;
        EXPECT_EQ(guardPasses(*win, Guard::N), c.n) << c.name;
        EXPECT_TRUE(guardPasses(*win, Guard::Free)) << c.name;
    }
    win->CurrentSpectraFrame = nullptr;
}

TEST_F(CommandFixture, OnlyCommandsWithWorkingHandlersAreOffered)
{
    ASSERT_NE(module().action("ActionCreateSpectraPage"), nullptr);
    EXPECT_EQ(module().action("ActionCreateSpectraPage")->text(), "new Spectra View");
    EXPECT_EQ(module().action("ActionCreateSpectraPage")->shortcut(), QKeySequence("Ctrl+Shift+V"));
    EXPECT_FALSE(module().action("ActionCreateEEMPage")->isVisible());
    EXPECT_FALSE(module().action("ActionCreateReportPage")->isEnabled());
    EXPECT_EQ(module().action("ActionIntegrateArea"), nullptr);
    EXPECT_FALSE(module().execute("ActionIntegrateArea"));
    EXPECT_FALSE(module().execute("NoSuchCommand"));

    const int before = win->AdvOfficePager1->pageCount();
    EXPECT_TRUE(module().execute("ActionCreateSpectraPage"));
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), before + 1);
    EXPECT_TRUE(module().execute("ActionCloseView"));
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), before);
}

TEST_F(CommandFixture, RegistrationErrorsAreCaught)
{
    const CommandRegistrar unknown = [](std::vector<CommandDef>& c) {
        CommandDef d;
        d.id = "ActionNotInTheCatalogue";
        d.run = [](TMainWin&) {};
        c.push_back(d);
    };
    const CommandRegistrar twice = [](std::vector<CommandDef>& c) {
        for (int i = 0; i < 2; ++i) {
            CommandDef d;
            d.id = "ActionUndoStep";
            d.run = [](TMainWin&) {};
            c.push_back(d);
        }
    };
    const CommandRegistrar noHandler = [](std::vector<CommandDef>& c) {
        CommandDef d;
        d.id = "ActionRedoStep";
        c.push_back(d);
    };
    for (CommandRegistrar r : {unknown, twice, noHandler})
        EXPECT_THROW(TActionDataModule1(*win, {r}), std::logic_error);
}

TEST_F(CommandFixture, KeysActOnlyWhileShortcutsAreEnabled)
{
    win->show();
    QApplication::setActiveWindow(win.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    const int start = win->AdvOfficePager1->pageCount();

    QTest::keyClick(win.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), start) << "gate closed at start";

    coreSettings().ShortcutsEnabled = true;
    QTest::keyClick(win.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), start + 1);

    coreSettings().ShortcutsEnabled = false;
    QTest::keyClick(win.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), start + 1) << "gate closed again";

    // Clicks are not gated.
    module().action("ActionCreateSpectraPage")->trigger();
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), start + 2);
}

namespace {
struct FailingDialog : QDialog {
    int exec() override { throw std::runtime_error("dialog failed"); }
};
} // namespace

TEST_F(CommandFixture, AFailingDialogIsFreedAndTheStatusStillWritten)
{
    win->DetectCurrentview();
    series[win->CurrentSpectraFrame->objectName()] = 4;
    auto* dialog = new FailingDialog;
    QPointer<QDialog> alive(dialog);
    const int before = ribbonsDerived;
    EXPECT_THROW(runModalDialog(*win, dialog, 300, 200), std::runtime_error);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(0), " 4 Spectra");
    EXPECT_EQ(ribbonsDerived, before + 1);
}

TEST_F(CommandFixture, InPlaceWorkRestoresCursorAndUpdateStateOnError)
{
    QWidget view;
    std::vector<std::string> calls;
    SpectraViewCommandHooks& h = spectraViewCommandHooks();
    h.addUndoItem = [&](QWidget*, const std::string& name) { calls.push_back("undo " + name); };
    h.beginUpdate = [&](QWidget*) { calls.push_back("begin"); };
    h.endUpdate = [&](QWidget*) { calls.push_back("end"); };
    h.redraw = [&](QWidget*) { calls.push_back("redraw"); };
    EXPECT_THROW(runInPlace(*win, &view, "Smoothing", [] { throw std::runtime_error("bad"); }, true),
                 std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"undo Smoothing", "begin", "end"}));

    calls.clear();
    runInPlace(*win, &view, "Offset", [&] { calls.push_back("compute"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"undo Offset", "compute", "redraw"}));
}

// A command waiting for a mouse-dragged range must never touch a view that was closed or
// emptied while it waited.
TEST_F(CommandFixture, WaitingForAMouseRangeSurvivesTheViewGoingAway)
{
    struct Case {
        const char* name;
        int stepsBeforeEvent;
        enum { MouseDone, Escape, CloseView, RemoveSpectra } event;
        RangeWait expected;
        bool zoomRestored;
    } cases[] = {
        {"range dragged", 2, Case::MouseDone, RangeWait::Done, true},
        {"escape", 1, Case::Escape, RangeWait::Escaped, true},
        {"view closed", 1, Case::CloseView, RangeWait::ViewGone, false},
        {"spectra removed", 3, Case::RemoveSpectra, RangeWait::ViewGone, true},
    };
    for (const Case& c : cases) {
        auto* view = new QWidget;
        view->setObjectName("w");
        series["w"] = 2;
        bool done = false;
        std::vector<bool> zoom;
        SpectraViewCommandHooks& h = spectraViewCommandHooks();
        h.clearMouseDone = [&](QWidget*) { done = false; };
        h.mouseDone = [&](QWidget*) { return done; };
        h.setHorizontalZoomOnly = [&](QWidget*, bool on) { zoom.push_back(on); };
        int steps = 0;
        eventPump().delay = [&](int) {
            if (++steps != c.stepsBeforeEvent)
                return;
            switch (c.event) {
            case Case::MouseDone: done = true; break;
            case Case::Escape: win->EscapeGedrueckt = true; break;
            case Case::CloseView: delete view; break;
            case Case::RemoveSpectra: series["w"] = 0; break;
            }
        };
        EXPECT_EQ(waitForMouseRange(*win, view, 1, 200), c.expected) << c.name;
        EXPECT_FALSE(win->EscapeGedrueckt) << c.name;
        EXPECT_EQ(zoom, (c.zoomRestored ? std::vector<bool>{true, false} : std::vector<bool>{true})) << c.name;
        if (c.event != Case::CloseView)
            delete view;
    }
}
