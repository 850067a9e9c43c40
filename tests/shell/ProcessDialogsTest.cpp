// The processing dialogs and the in-place commands of the Process page, driven through the
// main window as the program creates it: opened by key or action, controls set, "Apply" or
// "Cancel" pressed, the view's spectra, series and undo steps checked afterwards.

#include "ShellFixture.h"

#include "core/Arithmetic.h"
#include "core/EventPump.h"
#include "core/Random.h"
#include "core/Smoothing.h"
#include "core/Spikes.h"
#include "core/Statistics.h"
#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/OptionsStore.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "platform/ribbon/StatusBar.h"
#include "processing/BaselineDialog.h"
#include "processing/RemoveSpikesDialog.h"
#include "processing/SmoothDialog.h"
#include "shell/Commands.h"
#include "shell/ProcessCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace ardeno;

namespace {

// Puts each test on default smoothing and spike settings, then offers helpers that arm a dialog
// handler, run a command and compare the view with its chart. A test calls createShown first,
// since the other helpers work on the window and its current view, and then fills the view with
// add. For a modal dialog onDialog must come before run, because run returns only once the dialog
// has closed and the armed timer is what operates it. The results are read back from the view's
// spectra, its chart series and its undo container. The returned flag has to be checked too, or a
// dialog that never opened would leave its handler's expectations unrun.
class ProcessDialogs : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Code that waits through the pump now spins the Qt event loop, so timers armed by a test,
        // such as those in dragRange, can fire during a command's wait.
        eventPump().delay = [](int ms) { QTest::qWait(ms); };
        // These settings outlive a single test, so both are put back to their defaults here;
        // otherwise a value stored by one Apply would show up in the next test's dialog.
        smoothingSettings() = SmoothingSettings{};
        spikeSettings() = SpikeSettings{};
    }
    void TearDown() override
    {
        // Drops the delay function set in SetUp, so it does not stay installed once this test is
        // over.
        eventPump() = {};
        ShellFixture::TearDown();
    }

    // Acts on the dialog named `name` as soon as it is shown (the modal loop runs the timer).
    // Returns a flag that tells whether it was ever found.
    std::shared_ptr<bool> onDialog(const char* name, std::function<void(QDialog&)> act)
    {
        // Shared between the caller and the timer's handler, as the caller reads the flag after
        // the handler has run and the timer may be gone by then.
        auto found = std::make_shared<bool>(false);
        // The window owns the timer, so one whose dialog never appears ends with the window
        // instead of polling on.
        auto* timer = new QTimer(win.get());
        timer->setInterval(5);
        // The handler copies the pointer `name`, not its text, so the characters must live as long
        // as the timer; the callers pass string literals.
        QObject::connect(timer, &QTimer::timeout, [timer, name, act, found] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == name && d->isVisible()) {
                    // Stopped before the action runs, since a click in `act` may spin an event
                    // loop of its own and the timer would then act on the same dialog twice.
                    timer->stop();
                    // Deleting the timer at once would destroy the handler that is still running,
                    // together with the `act` it is about to call.
                    timer->deleteLater();
                    *found = true;
                    act(*d);
                    // Leaves the loop at once: `act` may have closed windows, so the remaining
                    // pointers in the copied list may no longer be valid.
                    return;
                }
        });
        timer->start();
        return found;
    }
    // The name must belong to an existing child of that widget type; findChild gives null
    // otherwise and the call goes through it unchecked. The same holds for the two helpers below.
    static void press(QDialog& d, const char* button) { d.findChild<QPushButton*>(button)->click(); }
    static void check(QDialog& d, const char* box, bool on) { d.findChild<QCheckBox*>(box)->setChecked(on); }
    // Rows of the list follow the order of the view's spectra, so index 1 selects the second one.
    // Choosing the row that is already current emits no change signal.
    static void choose(QDialog& d, int index) { d.findChild<QComboBox*>("aocbSpectra_List")->setCurrentIndex(index); }

    // Runs a command through its action.
    void run(const char* id) { ASSERT_TRUE(ActionDataModule1()->execute(id)) << id; }
    void undo()
    {
        // A failed assertion inside run leaves only run, so the series check below still takes
        // place.
        run("ActionUndoStep");
        expectSeriesMatchSpectra();
    }

    // Keeps the view's order, so comparing with an expected list checks the order and the number
    // of spectra along with their texts.
    std::vector<std::string> legends() const
    {
        std::vector<std::string> out;
        for (const SpekPtr& s : win->CurrentSpectraFrame->Spektren)
            out.push_back(s->Text1.str());
        return out;
    }
    // Every series draws the spectrum the view maps it to, under that spectrum's legend.
    void expectSeriesMatchSpectra()
    {
        TFrameSpectra& v = view();
        const int series = v.SpectraChart->seriesCount();
        // The flip window includes both ends, hence the plus one: from 1 to 2 gives two series.
        // Without flipping there is one series for each spectrum.
        const int expected = v.Flipping ? v.FlipEnd - v.FlipStart + 1 : static_cast<int>(v.Spektren.size());
        // Must hold before the loop, which looks up a spectrum for each series index.
        ASSERT_EQ(series, expected);
        for (int k = 0; k < series; ++k) {
            // While flipping, a series index is not a spectrum index, so the view's own mapping is
            // asked.
            const Spek_Type& s = *v.Spektren[static_cast<std::size_t>(v.spectrumOfSeries(k))];
            EXPECT_EQ(v.SpectraChart->series(k)->title.toStdString(), s.Text1.str()) << "series " << k;
            EXPECT_EQ(v.SpectraChart->series(k)->color, platform::toQColor(s.Farbe)) << "series " << k;
        }
    }

    // A noisy band with one spike, n points from 400 nm.
    static SpekPtr spiky(const char* legend, int n = 60, int spikeAt = 30)
    {
        std::vector<double> y(static_cast<std::size_t>(n));
        // A bell centred on the middle point over an offset of 0.2, plus a ripple that repeats 0,
        // 0.02, 0.04, 0.01, 0.03. With n = 60 point 30 gets 0.2 + 0.5 + 0 = 0.7, and the spike
        // lifts it to 3.7. Nothing is random, so a second call with the same arguments gives
        // identical values, which the smoothing test relies on.
        for (int i = 0; i < n; ++i)
            y[static_cast<std::size_t>(i)] = 0.2 + 0.5 * std::exp(-std::pow((i - n / 2.0) / 10.0, 2)) + 0.01 * ((i * 7) % 5);
        // A position outside the points means no spike: callers pass -1 for that, and a record of
        // two points gets none with the default of 30.
        if (spikeAt >= 0 && spikeAt < n)
            y[static_cast<std::size_t>(spikeAt)] += 3;
        // The step is 1 nm, so 60 points run from 400 to 459 nm.
        SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, std::move(y));
        s->Text1 = legend;
        return s;
    }
    void add(SpekPtr s)
    {
        // The view owns the spectrum from here on. The chart is given a plain pointer to it, so
        // the push has to come first; `s` is empty after the move.
        view().Spektren.push_back(std::move(s));
        view().ChartAddSpectrum(view().Spektren.back().get(), false);
        // Brings the plot up to date with the added spectrum before a test reads or drives the
        // chart.
        view().ReCalcPlotSpectra();
    }
};

// ---- the apply sequence -------------------------------------------------------------------

struct PatternCase {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // The first three are set on the dialog's check boxes; the last one starts flipping before the
    // dialog is opened.
    bool treatAll, removeSources, keepLegend, flipping;
    std::vector<std::string> legends;   // the view afterwards
    std::vector<int> colourOfSource;    // per spectrum: the source whose colour it carries, -1 unchecked
};

// Joins the dialog fixture with a table row, so the test below runs once for each PatternCase with
// a new window each time.
class ApplyPattern : public ProcessDialogs, public ::testing::WithParamInterface<PatternCase> {};

// Checks one combination of the dialog's options from start to end: legends and their order,
// colours, chart series, exactly one new undo step under the right name, and that undoing it
// restores the three sources.
TEST_P(ApplyPattern, ResultsOrderColoursLegendsAndOneUndo)
{
    const PatternCase& c = GetParam();
    createShown();
    // Makes the flip window two spectra wide, narrower than the three in the view, so the flipping
    // rows also cover a spectrum that is not drawn.
    options().Plot_FlipThrough_Interval = 2;
    for (const char* name : {"s0", "s1", "s2"})
        add(spiky(name));
    // Copied before the command runs, because the rows that remove the sources take those spectra
    // out of the view.
    std::vector<TColor> colours;
    for (const SpekPtr& s : view().Spektren)
        colours.push_back(s->Farbe);
    if (c.flipping) {
        run("ActionFlipThroughSpectra");
        ASSERT_TRUE(view().Flipping);
    }
    // Counted after flipping has started, so the comparison below covers the dialog's own step
    // alone.
    const int undoSteps = view().UndoContainer->Steps();

    // Capturing `c` by reference works because run does not return before the dialog has closed.
    auto found = onDialog("RemoveSpikesDia", [&c](QDialog& d) {
        check(d, "aocb_AlleRechnen", c.treatAll);
        check(d, "aocb_OrgLoeschen", c.removeSources);
        check(d, "aocb_KeepLegend", c.keepLegend);
        // Decides the source only in the rows without "treat all", where s1 is the one processed;
        // the other rows expect results for all three.
        choose(d, 1);
        press(d, "ApplyButton");
    });
    run("ActionRemoveSpikes");
    ASSERT_TRUE(*found);

    EXPECT_EQ(legends(), c.legends);
    // A row may check fewer colours by using -1. The kept rows do so for the results, as these are
    // new spectra beside their sources.
    for (std::size_t k = 0; k < c.colourOfSource.size(); ++k)
        if (c.colourOfSource[k] >= 0) {
            EXPECT_EQ(view().Spektren[k]->Farbe, colours[static_cast<std::size_t>(c.colourOfSource[k])]) << "spectrum " << k;
        }
    expectSeriesMatchSpectra();
    EXPECT_EQ(view().UndoContainer->Steps(), undoSteps + 1) << "one snapshot per apply";
    EXPECT_EQ(view().UndoContainer->Items().back().name, "remove spikes");

    undo();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "s1", "s2"}));
}

// A std::string, so that "s0" + R in the table joins texts; two plain literals could not be added.
const std::string R = " - Spikes removed";

// In the single rows s1 is the source. With removal it leaves its place and the result goes to the
// end: s0, s1, s2 becomes s0, s2, result, and the colours {0, 2, 1} say that the result took over
// s1's colour. When all are removed the order stays as it was. The flipping rows expect the same
// lists as the whole view, not just its window.
INSTANTIATE_TEST_SUITE_P(
    TreatAllRemoveKeepFlip, ApplyPattern,
    ::testing::Values(
        PatternCase{"all_kept", true, false, false, false, {"s0", "s1", "s2", "s0" + R, "s1" + R, "s2" + R}, {0, 1, 2, -1, -1, -1}},
        PatternCase{"all_removed_keep_legend", true, true, true, false, {"s0", "s1", "s2"}, {0, 1, 2}},
        PatternCase{"all_removed", true, true, false, false, {"s0" + R, "s1" + R, "s2" + R}, {0, 1, 2}},
        PatternCase{"single_kept", false, false, false, false, {"s0", "s1", "s2", "s1" + R}, {0, 1, 2, -1}},
        PatternCase{"single_removed_goes_to_the_end", false, true, false, false, {"s0", "s2", "s1" + R}, {0, 2, 1}},
        PatternCase{"single_removed_keep_legend", false, true, true, false, {"s0", "s2", "s1"}, {0, 2, 1}},
        PatternCase{"flipping_all_removed", true, true, false, true, {"s0" + R, "s1" + R, "s2" + R}, {0, 1, 2}},
        PatternCase{"flipping_all_kept", true, false, true, true, {"s0", "s1", "s2", "s0", "s1", "s2"}, {0, 1, 2, -1, -1, -1}},
        PatternCase{"flipping_single_removed", false, true, false, true, {"s0", "s2", "s1" + R}, {0, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessDialogs, CancelAppliesNothingAndPushesNoUndoStep)
{
    createShown();
    for (const char* name : {"s0", "s1"})
        add(spiky(name));
    auto found = onDialog("RemoveSpikesDia", [](QDialog& d) {
        // Ticked only to be thrown away: the setting checked at the end must still be false
        // although the box was on when Cancel was pressed.
        check(d, "aocb_OrgLoeschen", true);
        press(d, "CancelButton");
    });
    run("ActionRemoveSpikes");
    ASSERT_TRUE(*found);
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_EQ(view().UndoContainer->Steps(), 0);
    EXPECT_FALSE(options().Process_Spike_RemoveOriginal) << "a cancelled dialog keeps the settings";
}

TEST_F(ProcessDialogs, ARefusedResultIsNotAppendedAndItsSourceStays)
{
    createShown();
    for (const char* name : {"s0", "s1"})
        add(spiky(name));
    // A Savitzky-Golay fit of order 5 over three points has no solution: the routine refuses.
    options().Process_Smooth_SmoothType = smoothkind::SavitzkyGolay;
    // A polynomial of order 5 has six coefficients, while three points give only three equations.
    options().Process_Smooth_SavitskySize = 2;
    options().Process_Smooth_SavitskyOrder = 5;
    auto found = onDialog("AdvSmoothDia", [](QDialog& d) {
        check(d, "aocb_AlleRechnen", true);
        // With removal on, a source would go once its result is there; here there is no result, so
        // both must stay.
        check(d, "aocb_OrgLoeschen", true);
        press(d, "ApplyButton");
    });
    run("ActionSmoothingOptions");
    ASSERT_TRUE(*found);
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_FALSE(prompts->shown.empty()) << "the routine's message is shown";
    for (const SpekPtr& s : view().Spektren)
        EXPECT_GT(s->AnzahlWerte, 0);
}

TEST_F(ProcessDialogs, TheDialogDoesNothingWhenItsViewWentAwayMeanwhile)
{
    createShown();
    add(spiky("other"));
    // The new page becomes the current view, so s0 goes into it while "other" stays on the first
    // page.
    win->CreateViewPage(ViewKind::Spectra);
    add(spiky("s0"));
    // A QPointer turns null when its object is destroyed, which lets the test prove that the view
    // is really gone.
    QPointer<TFrameSpectra> closing = &view();
    auto found = onDialog("RemoveSpikesDia", [this](QDialog& d) {
        // Another command closes the view while the dialog waits for the user.
        win->CloseActivePage();
        // The press is delayed so that the page can be destroyed while the dialog is still open.
        // The dialog is the timer's context, so nothing is pressed if it closes earlier.
        QTimer::singleShot(50, &d, [&d] { press(d, "ApplyButton"); });
    });
    run("ActionRemoveSpikes");
    ASSERT_TRUE(*found);
    // Gives events still pending after the dialog a chance to run before the pointer is checked.
    QTest::qWait(20);
    EXPECT_TRUE(closing.isNull());
    ASSERT_TRUE(win->CurrentSpectraFrame);
    EXPECT_EQ(legends(), std::vector<std::string>{"other"});
    EXPECT_EQ(view().UndoContainer->Steps(), 0);
}

// ---- values -------------------------------------------------------------------------------

TEST_F(ProcessDialogs, SpikeRemovalGivesTheRoutinesResultForwardAndBackward)
{
    createShown();
    add(spiky("s0"));
    const Achsdata a = view().Achsen;
    // The second pass finds the first result in the view as well, but the source is still spectrum
    // 0 and the newest result is the last one.
    for (bool backward : {false, true}) {
        auto found = onDialog("RemoveSpikesDia", [backward](QDialog& d) {
            check(d, "aocb_AlleRechnen", false);
            check(d, "aoc_BackwardRemoval", backward);
            d.findChild<QSpinBox*>("ase_SpikeWidth")->setValue(3);
            choose(d, 0);
            press(d, "ApplyButton");
        });
        SeedRandom(7); // the replaced points carry noise
        run("ActionRemoveSpikes");
        ASSERT_TRUE(*found);
        // Seeding again with 7 makes the direct call draw the same noise as the command did, so
        // the values can be compared exactly.
        SeedRandom(7);
        SpekPtr expected;
        if (backward)
            RemoveSpikesBackward(expected, *view().Spektren[0], 3, false, a);
        else
            RemoveSpikes(expected, *view().Spektren[0], 3, false, a);
        EXPECT_EQ(view().Spektren.back()->OrdinatenWerte, expected->OrdinatenWerte) << "backward " << backward;
        // Guards against an empty success, where the command and the routine both return the
        // source unchanged.
        EXPECT_NE(view().Spektren.back()->OrdinatenWerte, view().Spektren[0]->OrdinatenWerte);
    }
}

TEST_F(ProcessDialogs, SmoothingResultEqualsTheRoutineAndCarriesTheSourcesTexts)
{
    createShown();
    add(spiky("s0"));
    add(spiky("s1"));
    view().Spektren[1]->Text3 = "run 7";
    auto found = onDialog("AdvSmoothDia", [](QDialog& d) {
        // The page that is open selects the method, so the kind serves as the tab index.
        d.findChild<QTabWidget*>("AdvOfficePager11")->setCurrentIndex(smoothkind::MovingAverage);
        d.findChild<QSpinBox*>("ase_MovAveSize")->setValue(6);
        check(d, "aocb_AlleRechnen", false);
        check(d, "aocb_OrgLoeschen", true);
        choose(d, 1);
        press(d, "ApplyButton");
    });
    run("ActionSmoothingOptions");
    ASSERT_TRUE(*found);

    // The source s1 is removed and its result appended; s1 was last, so the result stands at index
    // 1 again.
    ASSERT_EQ(legends(), (std::vector<std::string>{"s0", "s1" + std::string(smoothtext::Smoothed)}));
    const Spek_Type& result = *view().Spektren[1];
    EXPECT_EQ(result.Text3, "run 7") << "not the preview's marker";
    // The source has left the view, so an identical one is built again.
    SpekPtr source = spiky("s1");
    // No method or size is passed: the routine works from the stored settings, which Apply has to
    // have written by now.
    SpekPtr expected = SmoothedCopy(*source, view().Achsen);
    EXPECT_EQ(result.OrdinatenWerte, expected->OrdinatenWerte);
    EXPECT_EQ(options().Process_Smooth_MovAveSize, 6);

    // One undo returns the view as it was before the dialog, without a preview.
    undo();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_EQ(view().Spektren[1]->Text3, "run 7");
}

TEST_F(ProcessDialogs, BaselineWithOneCommonBaselineCorrectsEverySpectrumByIt)
{
    createShown();
    for (const char* name : {"s0", "s1", "s2"})
        add(spiky(name, 60, -1));
    // Without this the three spectra would be identical, and a baseline taken from the wrong one
    // would pass unnoticed.
    view().Spektren[2]->OrdinatenWerte[10] += 0.3; // the chosen one differs
    auto found = onDialog("AdvBaseline", [](QDialog& d) {
        d.findChild<QTabWidget*>("AdvOfficePager11")->setCurrentIndex(baselinekind::Linear);
        check(d, "aocb_AlleRechnen", true);
        check(d, "aocb_IndividualBaselines", false);
        check(d, "aocb_CreateBaseline", true);
        press(d, "ApplyButton");
    });
    run("ActionBaselineOptions");
    ASSERT_TRUE(*found);

    const std::string B(smoothtext::BaselineFor), C(baselinetext::Corrected);
    // The baselines and the corrected spectra alternate; the common one is the chosen (last)
    // spectrum's.
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "s1", "s2", B + "s2", "s0" + C, B + "s2", "s1" + C, B + "s2",
                                                   "s2" + C}));
    SpekPtr baseline;
    // s2 is still at index 2, as its source was not removed, so the common baseline can be worked
    // out again from it.
    ApplyBaselineOf(baseline, *view().Spektren[2], view().Achsen);
    for (int k = 0; k < 3; ++k) {
        SpekPtr expected = BaselineCorrectedSpek(*view().Spektren[static_cast<std::size_t>(k)], *baseline, view().Achsen, false);
        // Three sources come first, then the pairs of baseline and result, so the results are at
        // 4, 6 and 8 and the baselines at 3, 5 and 7.
        EXPECT_EQ(view().Spektren[static_cast<std::size_t>(4 + 2 * k)]->OrdinatenWerte, expected->OrdinatenWerte) << k;
    }
    EXPECT_EQ(view().Spektren[3]->OrdinatenWerte, baseline->OrdinatenWerte);
    EXPECT_EQ(view().UndoContainer->Items().back().name, "adv. baseline");
    expectSeriesMatchSpectra();
}

// ---- previews -----------------------------------------------------------------------------

TEST_F(ProcessDialogs, PreviewsFollowTheSelectionAndLeaveWithCancel)
{
    createShown();
    add(spiky("long a", 60));
    add(spiky("short", 40));
    add(spiky("long b", 60));
    for (const char* dialog : {"AdvBaseline", "AdvSmoothDia"}) {
        SCOPED_TRACE(dialog);
        auto found = onDialog(dialog, [this](QDialog& d) {
            auto& dia = static_cast<TOperationDialog&>(d);
            auto& v = view();
            choose(d, 0);
            ASSERT_EQ(v.Spektren.size(), 4u) << "the preview is the last spectrum";
            // Kept to compare identity: after another selection the same address means that the
            // preview was refilled, not replaced.
            SpekPointer first = v.Spektren.back().get();
            // The preview's Text3 carries a marker with the index of the chosen spectrum, so it
            // tells whose preview this is.
            EXPECT_EQ(first->Text3, "dontstack 0");
            EXPECT_EQ(first->AnzahlWerte, 60);
            choose(d, 2);
            EXPECT_EQ(v.Spektren.back().get(), first) << "the same grid reuses the preview";
            EXPECT_EQ(first->Text3, "dontstack 2");
            choose(d, 1);
            ASSERT_EQ(v.Spektren.size(), 4u);
            // The short spectrum has 40 points and the preview had 60, so its values cannot be
            // refilled in place.
            EXPECT_EQ(v.Spektren.back()->AnzahlWerte, 40) << "another grid replaces it";
            EXPECT_EQ(v.SpectraChart->seriesCount(), 4);
            (void)dia;
            press(d, "CancelButton");
        });
        run(dialog == std::string("AdvBaseline") ? "ActionBaselineOptions" : "ActionSmoothingOptions");
        ASSERT_TRUE(*found);
        EXPECT_EQ(legends(), (std::vector<std::string>{"long a", "short", "long b"}));
        EXPECT_EQ(view().SpectraChart->seriesCount(), 3);
        // Neither adding, refilling nor removing a preview may leave an undo step behind.
        EXPECT_EQ(view().UndoContainer->Steps(), 0);
    }
}

TEST_F(ProcessDialogs, WithoutAPreviewNoUserSpectrumIsRemoved)
{
    createShown();
    add(spiky("long", 60));
    // With no preview the last spectrum in the view is the user's own. A clean-up that simply
    // dropped the last entry would delete "two points".
    add(spiky("two points", 2));
    // The baseline dialog starts on the last spectrum, too short for a preview.
    for (const char* button : {"CancelButton", "ApplyButton"}) {
        auto found = onDialog("AdvBaseline", [button](QDialog& d) {
            check(d, "aocb_AlleRechnen", false);
            press(d, button);
        });
        run("ActionBaselineOptions");
        ASSERT_TRUE(*found);
        // Apply also leaves the list as it was, since two points give no result to append.
        EXPECT_EQ(legends(), (std::vector<std::string>{"long", "two points"})) << button;
    }
}

TEST_F(ProcessDialogs, TheHighlightFollowsTheSelectionInsideTheFlipWindowOnly)
{
    createShown();
    options().Plot_FlipThrough_Interval = 2;
    for (const char* name : {"s0", "s1", "s2"})
        add(spiky(name));
    run("ActionFlipThroughSpectra");
    ASSERT_TRUE(view().Flipping);
    // The window counts from 1: start 1 and end 2 mean spectra 0 and 1, so s2 at index 2 lies
    // outside.
    ASSERT_EQ(view().FlipStart, 1);
    ASSERT_EQ(view().FlipEnd, 2);
    auto found = onDialog("RemoveSpikesDia", [this](QDialog& d) {
        TFrameSpectra& v = view();
        const int wide = v.GlobalLineWidth + 2;
        const int normal = v.normalPenWidth(*v.Spektren[0]);
        // If both widths were equal, the comparisons below could not tell a highlighted series
        // from a normal one.
        ASSERT_NE(wide, normal);
        // Reads the pens anew at each call, in series order, which here is the order of s0 and s1.
        auto widths = [&v] {
            std::vector<int> w;
            for (int k = 0; k < v.SpectraChart->seriesCount(); ++k)
                w.push_back(v.SpectraChart->series(k)->penWidth);
            return w;
        };
        choose(d, 1);
        EXPECT_EQ(widths(), (std::vector<int>{normal, wide}));
        choose(d, 2); // outside the window: nothing is highlighted
        EXPECT_EQ(widths(), (std::vector<int>{normal, normal}));
        choose(d, 0);
        EXPECT_EQ(widths(), (std::vector<int>{wide, normal}));
        press(d, "CancelButton");
    });
    run("ActionRemoveSpikes");
    ASSERT_TRUE(*found);
}

// A dialog of the apply-without-closing shape: each "Apply" is one undo step and the list
// shows the view's spectra again afterwards.
class CopyAllDialog : public TOperationDialog {
public:
    // The base receives only the addresses of the three flags. Members are initialised after the
    // base class, so their values are not set until its constructor has finished.
    CopyAllDialog(TFrameSpectra* v, OperationHost host)
        : TOperationDialog(v, std::move(host), {&all_, &remove_, &keep_}, Shape{.buttons = Buttons::ApplyClose})
    {
    }

protected:
    std::string undoText() const override { return "copy"; }
    SpekPtr compute(const Spek_Type& source, const Achsdata&) override
    {
        // Works on a copy, as the source is const and remains in the view beside the result.
        SpekPtr r = CopySpek(source, true);
        r->Text1 = source.Text1 + " copy";
        return r;
    }

private:
    // "Treat all" is on and removal is off, so each press doubles the number of spectra.
    bool all_ = true, remove_ = false, keep_ = false;
};

TEST_F(ProcessDialogs, AnApplyThatKeepsTheDialogOpenIsOneUndoStepPerPress)
{
    createShown();
    add(spiky("s0"));
    OperationHost host;
    // The only callback of the host that is filled in; it passes on to the window, as no command
    // stands between the dialog and the window here.
    host.updateFlipping = [this](TFrameSpectra& v, bool) { win->UpdateFlipping(v); };
    CopyAllDialog d(&view(), host);
    // Shown without a modal loop, so the test can press the buttons directly and needs no
    // onDialog.
    d.show();
    press(d, "ApplyButton");
    press(d, "ApplyButton");
    EXPECT_TRUE(d.isVisible());
    // The first press turns one spectrum into two. The second takes both as sources, which gives
    // another "s0 copy" and an "s0 copy copy".
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "s0 copy", "s0 copy", "s0 copy copy"}));
    EXPECT_EQ(view().UndoContainer->Steps(), 2);
    EXPECT_EQ(d.aocbSpectra_List->count(), 4) << "the list shows the view again";
    EXPECT_EQ(d.findChild<QPushButton*>("CloseButton")->text(), "Close");
    press(d, "CloseButton");
    EXPECT_EQ(legends().size(), 4u) << "closing applies nothing";
    expectSeriesMatchSpectra();
}

// ---- the dialogs remember -----------------------------------------------------------------

TEST_F(ProcessDialogs, ReopeningShowsTheLastValuesAndStoredOnesSurviveARestart)
{
    createShown();
    add(spiky("s0"));
    auto applied = onDialog("AdvSmoothDia", [](QDialog& d) {
        d.findChild<QTabWidget*>("AdvOfficePager11")->setCurrentIndex(smoothkind::Percentile);
        d.findChild<QSpinBox*>("ase_PercentileSize")->setValue(12);
        d.findChild<QSpinBox*>("ase_PercentilValue")->setValue(30);
        check(d, "aocb_KeepLegend", true);
        press(d, "ApplyButton");
    });
    run("ActionSmoothingOptions");
    ASSERT_TRUE(*applied);

    // Opens the dialog once more and only reads it; Cancel keeps this look from storing anything
    // itself.
    auto shows = [this](const char* when) {
        auto found = onDialog("AdvSmoothDia", [when](QDialog& d) {
            EXPECT_EQ(d.findChild<QTabWidget*>("AdvOfficePager11")->currentIndex(), smoothkind::Percentile) << when;
            EXPECT_EQ(d.findChild<QSpinBox*>("ase_PercentileSize")->value(), 12) << when;
            EXPECT_EQ(d.findChild<QSpinBox*>("ase_PercentilValue")->value(), 30) << when;
            EXPECT_TRUE(d.findChild<QCheckBox*>("aocb_KeepLegend")->isChecked()) << when;
            press(d, "CancelButton");
        });
        run("ActionSmoothingOptions");
        ASSERT_TRUE(*found) << when;
    };
    shows("reopened");

    // The options page's Write Registry, then a new start.
    platform::RegistrySetOptions();
    // The old window goes before the options are reset, as at a real program end.
    win.reset();
    initOptions();
    // Proves that the reset took effect, so the 12 seen after the restart can only come from the
    // stored options.
    EXPECT_NE(options().Process_Smooth_PercentileSize, 12);
    createShown();
    add(spiky("s0"));
    shows("after a restart");
}

// ---- the commands -------------------------------------------------------------------------

struct KeyCase {
    // Used for three things: the action's id, the ribbon button's name after "btn", and the test's
    // name.
    const char* id;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* dialog; // null: works in place
};

// Joins the dialog fixture with a KeyCase, so each command is tested in a window of its own.
class ProcessKeys : public ProcessDialogs, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ProcessKeys, EachCommandRunsByItsActionAndByItsKey)
{
    const KeyCase& c = GetParam();
    createShown();
    for (const char* name : {"s0", "s1"})
        add(spiky(name));
    QAction* action = ActionDataModule1()->action(c.id);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->shortcut(), QKeySequence(QKeyCombination(c.modifiers, c.key)));
    EXPECT_TRUE(win->findChild<QToolButton*>(QString("btn") + c.id)) << "a ribbon button";

    // The key first: a closed modal dialog leaves the offscreen window inactive.
    for (bool byKey : {true, false}) {
        // Read again in each pass, because the first run has already changed the view and added an
        // undo step.
        const std::size_t before = view().Spektren.size();
        const int steps = view().UndoContainer->Steps();
        // Stays null for commands that work in place, so the dialog check further down is skipped
        // for them.
        std::shared_ptr<bool> found;
        if (c.dialog)
            found = onDialog(c.dialog, [](QDialog& d) { press(d, "ApplyButton"); });
        if (byKey)
            key(c.key, c.modifiers);
        else
            action->trigger();
        if (found) {
            EXPECT_TRUE(*found) << "by key " << byKey;
        }
        EXPECT_EQ(view().UndoContainer->Steps(), steps + 1) << "by key " << byKey;
        // Not strictly greater, since a command such as peak normalization changes the values in
        // place and adds no spectrum.
        EXPECT_GE(view().Spektren.size(), before);
        expectSeriesMatchSpectra();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProcessPage, ProcessKeys,
    ::testing::Values(KeyCase{"ActionBaselineOptions", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, "AdvBaseline"},
                      KeyCase{"ActionSmoothingOptions", Qt::Key_G, Qt::ControlModifier | Qt::AltModifier, "AdvSmoothDia"},
                      KeyCase{"ActionRemoveSpikes", Qt::Key_R, Qt::ControlModifier, "RemoveSpikesDia"},
                      KeyCase{"ActionNormalizePeak", Qt::Key_N, Qt::ControlModifier, nullptr},
                      KeyCase{"ActionSimpleSmooth", Qt::Key_G, Qt::ControlModifier, nullptr},
                      KeyCase{"ActionAdvancedSmoothing", Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
                      KeyCase{"ActionAdvancedBaseline", Qt::Key_B, Qt::ControlModifier, nullptr}),
    [](const auto& info) { return std::string(info.param.id); });

TEST_F(ProcessDialogs, InPlaceCommandsGiveTheirResults)
{
    createShown();
    add(spiky("s0"));
    add(spiky("s1"));
    options().Process_Smooth_KeepLegend = false;
    run("ActionAdvancedSmoothing");
    // All results are appended after all sources, so the result of spectrum k among n sources is
    // at n + k.
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "s1", "s0 smoothed", "s1 smoothed"}));
    SpekPtr expected = SmoothedCopy(*view().Spektren[0], view().Achsen);
    EXPECT_EQ(view().Spektren[2]->OrdinatenWerte, expected->OrdinatenWerte);
    EXPECT_EQ(view().UndoContainer->Items().back().name, "adv. smoothing");

    run("ActionSimpleSmooth");
    // The four spectra, earlier results included, are all sources now, which makes eight; the
    // result of s0 is at index 4.
    EXPECT_EQ(legends().size(), 8u);
    EXPECT_EQ(legends()[4], "s0 smoothed");
    EXPECT_DOUBLE_EQ(view().Spektren[4]->OrdinatenWerte[20], QuadraticFitValueAt(*view().Spektren[0], 20, view().Achsen));

    run("ActionNormalizePeak");
    // Normalization works in place: the count stays at eight, and each spectrum is scaled to its
    // own maximum.
    for (const SpekPtr& s : view().Spektren)
        EXPECT_DOUBLE_EQ(*std::max_element(s->OrdinatenWerte.begin(), s->OrdinatenWerte.end()), 1.0);

    // Advanced Baseline needs both "treat all" and "individual baselines".
    const int steps = view().UndoContainer->Steps();
    options().Process_Baseline_treatall = false;
    run("ActionAdvancedBaseline");
    // With "treat all" off the command leaves before it takes a snapshot.
    EXPECT_EQ(view().UndoContainer->Steps(), steps);
    options().Process_Baseline_treatall = true;
    options().Process_Baseline_RemoveOriginal = true;
    run("ActionAdvancedBaseline");
    EXPECT_EQ(legends()[0], "s0" + std::string(baselinetext::Corrected));
    EXPECT_EQ(legends().size(), 8u) << "the sources replaced by their results";
    EXPECT_TRUE(win->AdvOfficeStatusBar1->panelText(3).startsWith("  adv. baseline: "));
}

TEST_F(ProcessDialogs, AdvancedBaselineDoesNothingWhenASpectrumIsTooShort)
{
    createShown();
    add(spiky("s0"));
    add(spiky("short", 2));
    // One spectrum that is too short stops the whole command: s0 has enough points but is not
    // corrected either.
    run("ActionAdvancedBaseline");
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "short"}));
    EXPECT_EQ(view().UndoContainer->Steps(), 0);
}

// The user drags across an x range of the chart while a command waits for it. The chart is
// drawn on fixed axes first, so that pixels map to known values.
void dragRange(TFrameSpectra& v, double press, double release)
{
    platform::chart::Chart& c = *v.SpectraChart;
    c.bottomAxis().setMinMax(399, 407);
    c.leftAxis().setMinMax(-10, 10);
    // The new limits have to reach the chart's cached scale before pixelOf is used below.
    c.updateCache();
    // Only arms the drag; it happens while the command that is run next waits. The two x values
    // are copied, as this function has returned by then, and the view as context drops the drag if
    // the view is gone.
    QTimer::singleShot(20, &v, [&c, press, release] {
        const double y = c.leftAxis().pixelOf(1);
        // Qt reports the button that caused an event apart from those held: a press names the left
        // button in both, a move has none as its cause, and a release no longer counts it as held.
        auto send = [&c](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, p, c.mapToGlobal(p), button, held, Qt::NoModifier);
            QApplication::sendEvent(&c, &e);
        };
        const QPointF from(c.bottomAxis().pixelOf(press), y), to(c.bottomAxis().pixelOf(release), y);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A stop halfway makes this a drag with movement instead of a jump to the end.
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    });
}

TEST_F(ProcessDialogs, NormalizeAreaOverARangeWithoutPositiveValuesKeepsTheSpectra)
{
    createShown();
    // Nothing but zeros in the range: no area to scale by, and no peak to make 1.
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0, 0, 0, 0, 0, 5, 6}));
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0, 0, 0, 0, 0, 1, 2}));
    // The points lie at 400 to 406 nm, so 401, 402 and 403 are inside the range and the values
    // above zero begin only at 405.
    dragRange(view(), 400.2, 403.8);
    run("ActionNormalizeArea");
    EXPECT_EQ(view().Spektren[0]->OrdinatenWerte, (std::vector<double>{0, 0, 0, 0, 0, 5, 6})) << "not wiped";
    EXPECT_EQ(view().Spektren[1]->OrdinatenWerte, (std::vector<double>{0, 0, 0, 0, 0, 1, 2}));
    // The command still counts as one undo step although no value changed.
    EXPECT_EQ(view().UndoContainer->Items().back().name, "normalize (area)");
    // The status text cuts the decimals off: 400.2 is shown as 400 and 403.8 as 403.
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(1).toStdString(), " area from 400nm to 403nm");
}

TEST_F(ProcessDialogs, NormalizeAreaMakesTheAreasEqualAndTheTallestPeakOne)
{
    createShown();
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0, 1, 4, 1, 0}));
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0, 2, 2, 2, 0}));
    dragRange(view(), 400.2, 403.8);
    run("ActionNormalizeArea");
    const auto& a = view().Spektren[0]->OrdinatenWerte;
    // Only the first spectrum, with its peak of 4, has to end at 1; the second is tied to it by
    // the equal areas below.
    EXPECT_DOUBLE_EQ(*std::max_element(a.begin(), a.end()), 1.0);
    // The dragged range in axis units, so the areas are measured between the limits that the
    // command was given.
    const TRealRect& r = view().MouseRect;
    EXPECT_NEAR(AreaUnderCurve(*view().Spektren[0], 100, view().Achsen, r.Left, r.Right),
                AreaUnderCurve(*view().Spektren[1], 100, view().Achsen, r.Left, r.Right), 1e-12);
}

TEST_F(ProcessDialogs, SimpleBaselineSubtractsTheRangeMeanAndEscapeEndsTheWait)
{
    createShown();
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 1, 3, 5}));
    // Covers the points at 400 and 401, both 1. Their mean of 1 is taken from every point, so 1,
    // 1, 3, 5 becomes 0, 0, 2, 4.
    dragRange(view(), 399.8, 401.2);
    run("ActionSimpleBaseline");
    EXPECT_EQ(view().Spektren[0]->OrdinatenWerte, (std::vector<double>{0, 0, 2, 4}));
    EXPECT_EQ(view().UndoContainer->Items().back().name, "simple baseline");

    const int steps = view().UndoContainer->Steps();
    // Sent from a timer because run does not return while the command waits for a range; the key
    // reaches the window during that wait.
    QTimer::singleShot(20, win.get(), [this] { QTest::keyClick(win.get(), Qt::Key_Escape); });
    run("ActionSimpleBaseline");
    EXPECT_EQ(view().UndoContainer->Steps(), steps) << "Escape: no snapshot";
    EXPECT_EQ(view().Spektren[0]->OrdinatenWerte, (std::vector<double>{0, 0, 2, 4}));
}

TEST(AreaRangeText, WavenumbersRunFromReleaseToPressWithTwoDecimals)
{
    // The limits are swapped, so the smaller wavenumber comes first, and they are rounded:
    // 1500.456 becomes 1500.46.
    EXPECT_EQ(areaRangeText(xunit::Wavenumber, 1500.456, 1000.5), " area from 1000.50cm^-1 to 1500.46cm^-1");
    // Wavelengths lose their decimals without rounding, so 400.9 gives 400; pixels are treated
    // alike and carry no unit.
    EXPECT_EQ(areaRangeText(xunit::Nanometer, 400.9, 500.2), " area from 400nm to 500nm");
    EXPECT_EQ(areaRangeText(xunit::Pixel, 10.7, 20.2), " area from 10 to 20");
}

} // namespace
