/*
 * Checks the command table and what runs commands against a real main window: key ownership, page
 * and frame guards, registration, the keyboard gate, and the helpers that run dialogs, in-place
 * work and waits for a mouse range. The two catalogue tests need no window; the others share a
 * fixture that builds a fresh TMainWin on its own settings root. The core settings and the event
 * pump outlive a window, so the fixture puts the parts the tests change back around each run. A
 * view built by a test itself has to be detached from the window or deleted there.
 */
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/Options.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "core/Undo.h"
#include "platform/chart/Chart.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"
#include "view/SpectraFrame.h"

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

// The main window as the program creates it.
struct CommandFixture : ::testing::Test {
    test::ScopedPrompts prompts;
    test::ScopedSettingsRoot settingsRoot; // each window starts as on a fresh machine
    // Held by pointer so that the window is built in SetUp, after the settings are initialised,
    // and destroyed in TearDown while the two scoped members above still exist.
    std::unique_ptr<TMainWin> win;

    void SetUp() override
    {
        initCoreSettings();
        initOptions();
        // The settings object is shared by all windows, so the keyboard gate is closed here
        // whatever an earlier test left in it.
        coreSettings().ShortcutsEnabled = false;
        win = std::make_unique<TMainWin>();
    }
    void TearDown() override
    {
        win.reset();
        // The delay callback a test installs captures its locals by reference. Replacing the pump
        // drops the callback, so nothing later can call into a frame that has ended.
        eventPump() = {};
        coreSettings().ShortcutsEnabled = false;
    }
    TActionDataModule1& module() { return *ActionDataModule1(); }
    // n spectra, each with its series.
    static void fill(TFrameSpectra& view, int n)
    {
        for (int i = 0; i < n; ++i) {
            // Each record covers 400, 401 and 402 nm with the values 1, 2 and 3. It goes into the
            // view's list first, because the series is then added for the pointer held there.
            view.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 2, 3}));
            view.ChartAddSpectrum(view.Spektren.back().get(), false);
        }
        view.ReCalcPlotSpectra();
    }
};

} // namespace

TEST(CommandCatalogue, EveryCommandOnceWithItsCategoryAndKeys)
{
    const auto& lines = commandCatalogue();
    // Adding or removing a command changes this total and its category's count below, and the
    // count of keys if it has one. The thirteen category counts add up to 273.
    ASSERT_EQ(lines.size(), 273u);
    std::set<std::string> ids;
    std::map<std::string, int> perCategory;
    int withKey = 0;
    for (const CatalogueLine& l : lines) {
        // insert reports false for an id already in the set, so a duplicate fails under its own
        // id.
        EXPECT_TRUE(ids.insert(l.id).second) << l.id;
        ++perCategory[l.category];
        // Reads the first character, so a command without a key needs an empty text here; a null
        // pointer would be dereferenced.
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
    // The expected owner depends on the order of the catalogue lines, so moving a line that shares
    // its key with another can change the answer here.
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
    TFrameSpectra view;
    view.InitialConfigure();
    fill(view, 2);
    struct Case {
        const char* name;
        int page, frame;
        bool hasView;
        // One expected result per guard: s for Guard::S alone, s3 for Guard::S with 3 as its
        // argument, then P, A and N. In these rows s is true exactly where frame is 0, a exactly
        // where page is 5, and n equals hasView.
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
    // view is a local that dies at the end of this test, before TearDown destroys the window, so
    // the window must not keep its address.
    win->CurrentSpectraFrame = nullptr;
}

TEST_F(CommandFixture, OnlyCommandsWithWorkingHandlersAreOffered)
{
    ASSERT_NE(module().action("ActionCreateSpectraPage"), nullptr);
    EXPECT_EQ(module().action("ActionCreateSpectraPage")->text(), "new Spectra View");
    EXPECT_EQ(module().action("ActionCreateSpectraPage")->shortcut(), QKeySequence("Ctrl+Shift+V"));
    // Three ways of not being offered: a hidden action, a disabled one, and no action at all. In
    // the last case execute returns false, just as it does for an id nobody knows.
    EXPECT_FALSE(module().action("ActionCreateEEMPage")->isVisible());
    EXPECT_FALSE(module().action("ActionCreateReportPage")->isEnabled());
    EXPECT_EQ(module().action("ActionEffAbs"), nullptr);
    EXPECT_FALSE(module().execute("ActionEffAbs"));
    EXPECT_FALSE(module().execute("NoSuchCommand"));

    // Pages are counted from the starting number, so the test does not depend on how many a new
    // window opens with.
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
    // Each registrar breaks one rule: an id outside the catalogue, an id given twice, a command
    // without run. The constructor itself has to throw, so no half-filled module is left behind.
    for (CommandRegistrar r : {unknown, twice, noHandler})
        EXPECT_THROW(TActionDataModule1(*win, {r}), std::logic_error);
}

TEST_F(CommandFixture, KeysActOnlyWhileShortcutsAreEnabled)
{
    win->show();
    QApplication::setActiveWindow(win.get());
    // Qt matches window shortcuts only in the active window. Without this wait, a key that does
    // nothing could be down to focus instead of the gate.
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    const int start = win->AdvOfficePager1->pageCount();

    QTest::keyClick(win.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), start) << "gate closed at start";

    // The same window sees the setting change twice, so a change has to take effect without
    // building the window anew.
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
// Throws from inside the modal run, without entering an event loop.
struct FailingDialog : QDialog {
    int exec() override { throw std::runtime_error("dialog failed"); }
};
} // namespace

TEST_F(CommandFixture, AFailingDialogIsFreedAndTheStatusStillWritten)
{
    win->DetectCurrentview();
    fill(*win->CurrentSpectraFrame, 4);
    auto* dialog = new FailingDialog;
    // runModalDialog takes over the dialog and has to delete it even when exec throws. QPointer
    // turns null when its object is destroyed, which makes that visible.
    QPointer<QDialog> alive(dialog);
    // Emptied first, so any text found in this panel afterwards was written during the run.
    win->AdvOfficeStatusBar1->setPanelText(4, {});
    EXPECT_THROW(runModalDialog(*win, dialog, 300, 200), std::runtime_error);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(0), " 4 Spectra");
    EXPECT_FALSE(win->AdvOfficeStatusBar1->panelText(4).isEmpty()) << "the ribbon states were derived";
}

TEST_F(CommandFixture, InPlaceWorkRestoresCursorAndUpdateStateOnError)
{
    TFrameSpectra& view = *win->CurrentSpectraFrame;
    fill(view, 1);
    EXPECT_THROW(runInPlace(*win, &view, "Smoothing", [] { throw std::runtime_error("bad"); }, true),
                 std::runtime_error);
    // Null means the cursor stack is empty: each override set during the work was taken back
    // although it threw.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(view.SpectraChart->autoRepaint()) << "updating ended";
    // The undo step is kept even though the work failed, so the count is 1 and not 0.
    ASSERT_EQ(view.UndoContainer->Steps(), 1);
    EXPECT_EQ(view.UndoContainer->Items().back().name, "Smoothing");

    bool computed = false;
    view.Spektren[0]->OrdinatenWerte[0] = 7; // as a computation would
    runInPlace(*win, &view, "Offset", [&] { computed = true; });
    EXPECT_TRUE(computed);
    EXPECT_EQ(view.UndoContainer->Items().back().name, "Offset");
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(0), " 1 Spectra");
}

// A command waiting for a mouse-dragged range must never touch a view that was closed or
// emptied while it waited.
TEST_F(CommandFixture, WaitingForAMouseRangeSurvivesTheViewGoingAway)
{
    using platform::chart::ZoomDirection;
    struct Case {
        const char* name;
        // The event happens in this call of delay, counted from 1: with 2, the first call passes
        // and the second sets MouseDone.
        int stepsBeforeEvent;
        enum { MouseDone, Escape, CloseView, RemoveSpectra } event;
        RangeWait expected;
    } cases[] = {
        {"range dragged", 2, Case::MouseDone, RangeWait::Done},
        {"escape", 1, Case::Escape, RangeWait::Cancelled},
        {"view closed", 1, Case::CloseView, RangeWait::ViewGone},
        {"spectra removed", 3, Case::RemoveSpectra, RangeWait::ViewGone},
    };
    for (const Case& c : cases) {
        // On the heap, because the CloseView case deletes it in the middle of the wait.
        auto* view = new TFrameSpectra;
        view->InitialConfigure();
        fill(*view, 2);
        // Differs from the Horizontal the wait switches to, so both the switch and the restoring
        // can be seen.
        view->SpectraChart->zoom.direction = ZoomDirection::Vertical;
        std::vector<ZoomDirection> during;
        int steps = 0;
        // Runs inside waitForMouseRange in place of a real pause. Its first line reads the view,
        // so after CloseView the wait has to notice the loss and return without calling delay
        // again.
        eventPump().delay = [&](int) {
            during.push_back(view->SpectraChart->zoom.direction);
            if (++steps != c.stepsBeforeEvent)
                return;
            switch (c.event) {
            case Case::MouseDone: view->MouseDone = true; break;
            case Case::Escape: win->EscapeGedrueckt = true; break;
            case Case::CloseView: delete view; break;
            case Case::RemoveSpectra: view->RemoveAllSpectra(); break;
            }
        };
        // The wait has to clear this flag before looking at it; otherwise it would end at once as
        // Done, without a single delay.
        view->MouseDone = true; // left from an earlier drag
        EXPECT_EQ(waitForMouseRange(*win, view, 1, " drag", 200), c.expected) << c.name;
        // A flag left set would cancel the next wait before it began.
        EXPECT_FALSE(win->EscapeGedrueckt) << c.name;
        ASSERT_FALSE(during.empty()) << c.name;
        EXPECT_EQ(during.front(), ZoomDirection::Horizontal) << c.name;
        if (c.event != Case::CloseView) {
            EXPECT_EQ(view->SpectraChart->zoom.direction, ZoomDirection::Vertical) << c.name << ": restored";
            delete view;
        }
    }
}
