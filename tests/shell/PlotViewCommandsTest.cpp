// Undo and redo, the axis units and the plot appearance commands of the Plot/Views page,
// driven by their keys, ribbon buttons and menus in the main window as the program makes it.

#include "ShellFixture.h"

#include "core/FileIO.h"
#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/chart/ChartTools.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "shell/AxisUnits.h"
#include "shell/Commands.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace ardeno;
using platform::chart::Chart;
using platform::chart::ChartAxis;
using platform::chart::LineSeries;

namespace {

// Gives the tests short ways to the commands and to the chart of the current view. action(),
// chart() and the hints look up their object at each call, so they follow when a test creates
// another view page.
class PlotCommands : public test::ShellFixture {
protected:
    QAction* action(const char* id) { return ActionDataModule1()->action(id); }
    Chart& chart() { return *view().SpectraChart; }
    // The hints of the two buttons name the step that undo or redo would take next, so the tests
    // read the state of the undo list from them.
    QString undoHint() { return view().agbUndo->toolTip(); }
    QString redoHint() { return view().agbRedo->toolTip(); }
    // A command chosen from its ribbon menu.
    void fromMenu(const char* menuButton, const char* id)
    {
        auto* button = win->findChild<QToolButton*>(menuButton);
        ASSERT_NE(button, nullptr) << menuButton;
        // Checks that the menu offers the command, then triggers the action directly, so no popup
        // has to be opened. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(button->menu()->actions().contains(action(id))) << id;
        action(id)->trigger();
    }
    // An own list file of n spectra in the given x unit.
    std::string writeList(const std::string& name, int n, int xachse, double start, double step)
    {
        SpekList list;
        for (int i = 0; i < n; ++i) {
            list.push_back(test::record(xachse, yunit::Absorbance, start, step, {0.1, 0.5, 0.9, 0.4, 0.2}));
            // The name and a number from 0, as in "second.tqd 0", by which a test can tell which
            // file a spectrum came from.
            list.back()->Text1 = (name + " " + std::to_string(i)).c_str();
        }
        SaveTqdListFile(list, path(name));
        return path(name);
    }
    void open(const std::vector<std::string>& files)
    {
        // win->path is the main window's list of files to open, not the fixture's path() function.
        // The tests count on each call opening only the files just added: 2 spectra after the
        // first file, 2 + 1 = 3 after the second.
        for (const std::string& f : files)
            win->path.append(QString::fromStdString(f));
        ActionFileOpenExecute(*win);
    }
};

// ---- undo and redo ---------------------------------------------------------------------------

TEST_F(PlotCommands, CtrlZAndCtrlShiftZStepThroughTheOpenedFiles)
{
    TMainWin& w = createShown();
    // Before any step is stored the button has its general hint, which is a different text from
    // the "no current UnDo step" of an undo list that has reached its end.
    EXPECT_EQ(undoHint(), "reverse the last processing step(s)");
    EXPECT_EQ(action("ActionUndoStep")->toolTip(), "reverse the last processing step(s)");
    EXPECT_EQ(action("ActionRedoStep")->shortcut(), QKeySequence("Ctrl+Shift+Z"));
    open({writeList("first.tqd", 2, xunit::Nanometer, 400, 100)});
    open({writeList("second.tqd", 1, xunit::Wavenumber, 4000, -500)});
    ASSERT_EQ(view().Spektren.size(), 3u);
    // The file opened last decides the unit of the axis, so the undo below has to bring back nm
    // along with the spectra.
    ASSERT_EQ(view().Achsen.XTyp, xunit::Wavenumber);
    EXPECT_EQ(undoHint(), "Undo \"open file\" ");
    EXPECT_EQ(redoHint(), "no current ReDo step");

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view().Spektren.size(), 2u) << "the first file's spectra";
    EXPECT_EQ(chart().seriesCount(), 2);
    EXPECT_EQ(view().Achsen.XTyp, xunit::Nanometer) << "and its axes";
    EXPECT_EQ(chart().bottomAxis().title, "Wavelength [nm]");
    // One undo is enough to get here: the state after the first file is the oldest one kept, and
    // undo does not lead back to the empty view.
    EXPECT_EQ(undoHint(), "no current UnDo step");
    EXPECT_EQ(redoHint(), "Redo \"open file\" ");
    EXPECT_EQ(w.AdvOfficeStatusBar1->panelText(0).trimmed(), "2 Spectra");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view().Spektren.size(), 2u) << "nothing older to undo";

    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view().Spektren.size(), 3u) << "both files again";
    EXPECT_EQ(view().Achsen.XTyp, xunit::Wavenumber);
    EXPECT_EQ(view().Spektren[2]->Text1.str(), "second.tqd 0");
    EXPECT_EQ(undoHint(), "Undo \"open file\" ");
    EXPECT_EQ(redoHint(), "no current ReDo step");

    // The view's own buttons run the same commands.
    QTest::mouseClick(view().agbUndo, Qt::LeftButton);
    EXPECT_EQ(view().Spektren.size(), 2u);
    QTest::mouseClick(view().agbRedo, Qt::LeftButton);
    EXPECT_EQ(view().Spektren.size(), 3u);

    // A new step after an undo drops the way forward.
    key(Qt::Key_Z, Qt::ControlModifier);
    // Home runs the standard lines command, which stores a step of its own. The undone "open file"
    // can then no longer be redone.
    key(Qt::Key_Home);
    EXPECT_EQ(undoHint(), "Undo \"standard lines\" ");
    EXPECT_EQ(redoHint(), "no current ReDo step");
}

TEST_F(PlotCommands, WithUndoOffNothingIsStoredAndTheButtonsKeepTheirHints)
{
    create();
    // Has to be set before the first file is opened, since opening a file is itself a step that
    // would be stored.
    options().UseUndo = false;
    open({writeList("first.tqd", 2, xunit::Nanometer, 400, 100)});
    open({writeList("second.tqd", 1, xunit::Nanometer, 400, 100)});
    ActionDataModule1()->execute("ActionUndoStep");
    EXPECT_EQ(view().Spektren.size(), 3u);
    EXPECT_EQ(view().UndoContainer->Steps(), 0);
    // Both hints are still the general ones, because no step has ever been stored to change them.
    EXPECT_EQ(undoHint(), "reverse the last processing step(s)");
    EXPECT_EQ(redoHint(), "un-reverse the last processing step(s)");
}

TEST_F(PlotCommands, UndoLeavesStackingAndKeepsAFlipWindowInsideTheRestoredList)
{
    TMainWin& w = create();
    options().Plot_FlipThrough_Interval = 3;
    fill(view(), 3);
    // Only the state with three spectra is stored by hand, and the second fill() then brings the
    // view to six. The redo further down expects those six again, so undo must also keep the state
    // it leaves.
    view().UndoContainer->AddUndoItem(view().Spektren, view().Achsen, "three");
    fill(view(), 3);
    ASSERT_TRUE(view().SetStacked(true));
    ActionDataModule1()->execute("ActionUndoStep");
    EXPECT_FALSE(view().Stacked) << "the restored spectra are drawn unstacked";
    EXPECT_EQ(chart().customAxisCount(), 0);
    EXPECT_EQ(chart().seriesCount(), 3);

    ActionDataModule1()->execute("ActionRedoStep");
    ASSERT_EQ(view().Spektren.size(), 6u);
    ActionDataModule1()->execute("ActionFlipThroughSpectra");
    ASSERT_TRUE(view().Flipping);
    // The flip window shows three spectra at a time, counted from 1 with both ends included. One
    // jump to the right moves it from 1..3 to 4..6.
    w.agbJumpRightClick();
    ASSERT_EQ(view().FlipStart, 4);
    ASSERT_EQ(view().FlipEnd, 6);
    ActionDataModule1()->execute("ActionUndoStep");
    ASSERT_EQ(view().Spektren.size(), 3u);
    EXPECT_TRUE(view().Flipping);
    // The window 4..6 has no spectrum left in a list of three, so it must move back to 1..3 and
    // not merely have its end cut off.
    EXPECT_EQ(view().FlipEnd, 3) << "never past the restored list";
    EXPECT_EQ(view().FlipStart, 1);
    EXPECT_EQ(chart().seriesCount(), 3);
    // Each curve must have all its 9 points, as a series could exist and still be empty after the
    // window has moved.
    for (int i = 0; i < chart().seriesCount(); ++i)
        EXPECT_EQ(chart().series(i)->count(), 9u);
}

// ---- axis units ------------------------------------------------------------------------------

TEST(AxisUnitConversion, EveryPairConvertsThereAndBack)
{
    // Codes 5 and 8, Raman shift and pixels, are left out because nothing is converted from them;
    // the last checks of this test cover them.
    const int codes[] = {1, 2, 3, 4, 6, 7};
    for (int from : codes)
        for (int to : codes) {
            // Starts from 532 nm expressed in the unit to be tested, so that every pair works on a
            // realistic value.
            const double v = from == 1 ? 532.0 : convertXUnitValue(532.0, 1, from);
            const double back = convertXUnitValue(convertXUnitValue(v, from, to), to, from);
            // The tolerance is relative because the sizes differ widely: 532 nm is about 2.33 eV
            // but about 18797 1/cm.
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-6) << from << " -> " << to;
        }
    // Values the table gives directly.
    EXPECT_DOUBLE_EQ(convertXUnitValue(500, 1, 3), 1239.8424512359736 / 500);
    // 1 THz is a wavelength of 299792.458 nm, the speed of light in these units.
    EXPECT_DOUBLE_EQ(convertXUnitValue(1, 7, 1), 299792.458);
    EXPECT_DOUBLE_EQ(convertXUnitValue(2, 3, 2), 2 * 8065.5409);
    // Wavelength and wavenumber are reciprocal, so 0 nm would mean a division by zero. An axis
    // that starts at 0 depends on getting a finite number here.
    EXPECT_DOUBLE_EQ(convertXUnitValue(0, 1, 2), 0) << "a zero divisor gives 0";
    EXPECT_DOUBLE_EQ(convertXUnitValue(500, 1, 8), 500) << "pixels take the nm row";
    EXPECT_DOUBLE_EQ(convertXUnitValue(1500, 5, 1), 1500) << "Raman shift converts nothing";
    EXPECT_DOUBLE_EQ(convertXUnitValue(300, 8, 2), 300) << "nor do pixels";
}

TEST_F(PlotCommands, SwitchingTheXUnitKeepsTheVisibleRange)
{
    struct Case {
        const char* name;
        int xachse, fromTyp;
        // The visible range set on the axis before the switch; min and max below are the range
        // expected after it.
        double a, b;
        const char* command;
        int toTyp;
        double min, max;
    };
    // Wavenumbers are 1e7 / nm, so 400 to 800 nm becomes 25000 and 12500, and the limits must
    // change places to keep the minimum below the maximum. From 0 nm, the 0 stays 0 and 800 gives
    // 12500, so the range is 0 to 12500. Raman shift converts nothing, so 100 to 3000 stays as it
    // is.
    const Case cases[] = {
        {"nm to wavenumbers, limits swapped", xunit::Nanometer, 1, 400, 800, "ActionAxistypeX_Wavenumbers", 2, 12500,
         25000},
        {"from 0 nm", xunit::Nanometer, 1, 0, 800, "ActionAxistypeX_Wavenumbers", 2, 0, 12500},
        {"nm to eV", xunit::Nanometer, 1, 500, 600, "ActionAxistypeX_EVolt", 3, 1239.8424512359736 / 600,
         1239.8424512359736 / 500},
        {"THz to nm", xunit::Nanometer, 7, 1, 2, "ActionAxistypeX_Wavel_nm", 1, 299792.458 / 2, 299792.458},
        {"Raman shift to nm keeps the numbers", xunit::RamanShift, 5, 100, 3000, "ActionAxistypeX_Wavel_nm", 1, 100,
         3000},
    };
    create();
    for (const Case& c : cases) {
        // All cases use the same view, so each one begins by emptying it.
        view().RemoveAllSpectra();
        view().Spektren.push_back(test::record(c.xachse, yunit::Absorbance, 450, 10, {1, 2, 3, 2, 1}));
        if (c.xachse == xunit::RamanShift) {
            // Raman spectra that keep the wavelengths they were measured at can be shown in nm.
            view().Spektren.back()->xtransformtype = xtransform::WavelengthToRaman;
            // One wavelength for each of the five points of the record.
            view().Spektren.back()->WlWerte = {800, 810, 820, 830, 840};
        }
        view().ChartAddSpectrum(view().Spektren.back().get(), false);
        // The starting unit is set directly, which the chart does not notice by itself;
        // Setachsen() and ReCalcPlotSpectra() bring the axes and curves into line with it. The
        // range and the cursor are set only after that.
        view().Achsen.XTyp = static_cast<std::uint8_t>(c.fromTyp);
        view().Setachsen();
        view().ReCalcPlotSpectra();
        chart().bottomAxis().setMinMax(c.a, c.b);
        view().SetMultiCursor(true);
        // Puts the cursor on the first limit, so the check below shows that it keeps its place in
        // the spectrum when the unit changes.
        view().MultiCursor->x = c.a;
        fromMenu("agbXAxisUnits", c.command);
        EXPECT_EQ(view().Achsen.XTyp, c.toTyp) << c.name;
        // The tolerance is taken from the maximum for both limits, because one taken from a
        // minimum of 0 would be 0.
        EXPECT_NEAR(chart().bottomAxis().minimum(), c.min, 1e-9 * c.max) << c.name;
        EXPECT_NEAR(chart().bottomAxis().maximum(), c.max, 1e-9 * c.max) << c.name;
        EXPECT_DOUBLE_EQ(view().MultiCursor->x, convertXUnitValue(c.a, c.fromTyp, c.toTyp)) << c.name;
        EXPECT_TRUE(action(c.command)->isChecked()) << c.name;
        view().SetMultiCursor(false);
    }

    // An empty view keeps its unit.
    view().RemoveAllSpectra();
    view().Achsen.XTyp = xunit::Nanometer;
    // The command is still in the menu and can be triggered, but without spectra it must have no
    // effect.
    fromMenu("agbXAxisUnits", "ActionAxistypeX_Wavenumbers");
    EXPECT_EQ(view().Achsen.XTyp, xunit::Nanometer);
}

TEST_F(PlotCommands, NmAndWavenumberFilesBothFollowTheXUnitMenu)
{
    create();
    writeFileAtomically(path("visible.csv"), "400;0.1\n500;0.5\n600;0.9\n700;0.4\n800;0.2\n");
    writeFileAtomically(path("ftir.dpt"),
                        "Wavenumbers\tAbsorbance\r\n4000.0\t0.1\r\n3000.0\t0.2\r\n2000.0\t0.3\r\n1000.0\t0.4\r\n");
    // Opened one after the other, so that each file is added in a step of its own and the view
    // holds both units at once.
    open({path("visible.csv")});
    open({path("ftir.dpt")});
    ASSERT_EQ(view().Spektren.size(), 2u);
    ASSERT_EQ(view().Spektren[0]->xachse, xunit::Nanometer);
    ASSERT_EQ(view().Spektren[1]->xachse, xunit::Wavenumber);

    fromMenu("agbXAxisUnits", "ActionAxistypeX_Wavel_nm");
    chart().updateCache();
    // The highest wavenumber is the shortest wavelength: 1e7 / 4000 = 2500 nm.
    EXPECT_NEAR(chart().series(1)->minX(), 2500, 1e-6) << "the FTIR curve in nm";
    // Shows the full range of both files, 400 nm to 1e7 / 1000 = 10000 nm. The switch to
    // wavenumbers must turn this into 25000 and 1000 1/cm, which the limits below check.
    view().SpectraChart->resetZoom();
    chart().updateCache();
    fromMenu("agbXAxisUnits", "ActionAxistypeX_Wavenumbers");
    EXPECT_EQ(view().Achsen.XTyp, xunit::Wavenumber);
    EXPECT_EQ(chart().bottomAxis().title, "Wavenumbers [1/cm]");
    EXPECT_NEAR(chart().series(0)->minX(), 1e7 / 800, 1e-6) << "the visible curve in 1/cm";
    EXPECT_NEAR(chart().series(0)->maxX(), 1e7 / 400, 1e-6);
    EXPECT_NEAR(chart().series(1)->maxX(), 4000, 1e-6);
    EXPECT_NEAR(chart().bottomAxis().minimum(), 1000, 1e-6) << "the visible range in 1/cm";
    EXPECT_NEAR(chart().bottomAxis().maximum(), 25000, 1e-6);
    // Wavenumbers are drawn with the high values on the left, while the minimum and maximum of the
    // axis keep their normal order.
    EXPECT_TRUE(chart().bottomAxis().inverted);
    EXPECT_FALSE(action("ActionAxistypeX_Wavel_nm")->isChecked());
    EXPECT_TRUE(action("ActionAxistypeX_Wavenumbers")->isChecked());

    // y units the spectra can take are offered; switching recomputes the curves.
    EXPECT_TRUE(action("ActionAxistypeY_Trans_Refl")->isVisible());
    fromMenu("agbYAxisUnits", "ActionAxistypeY_Trans_Refl_Proz");
    EXPECT_EQ(view().Achsen.YTyp, 12);
    // Transmittance is 10 to the power of minus the absorbance, so 0.1 gives about 79.4 percent.
    EXPECT_NEAR(chart().series(0)->yValues()[0], 100 * std::pow(10, -0.1), 1e-9) << "absorbance 0.1 as percent transmittance";
}

// ---- appearance ------------------------------------------------------------------------------

TEST_F(PlotCommands, KeysOfTheAppearanceCommands)
{
    // One key press each: before prepares the fresh view, the key is sent, and check looks at the
    // result. An ASSERT inside check ends only that function, and the loop goes on with the next
    // case.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;
        std::function<void()> check;
    };
    const auto none = [] {};
    // The list is built before the window exists, so the functions may capture only this and must
    // call view() and chart() when they run. A reference to a chart taken here would have nothing
    // to refer to.
    const std::vector<Case> cases = {
        {"F8 hides the legend", Qt::Key_F8, Qt::NoModifier, none,
         [this] {
             EXPECT_FALSE(chart().legend().visible);
             EXPECT_FALSE(action("ActionShowLegend")->isChecked());
         }},
        {"F7 makes the legend take room", Qt::Key_F7, Qt::NoModifier, [this] { chart().legend().left = 30; },
         [this] {
             EXPECT_FALSE(chart().legend().floating);
             // -1 stands for no place of its own, in contrast to the 30 set before the key press.
             EXPECT_EQ(chart().legend().left, -1) << "its own place is forgotten";
             EXPECT_FALSE(action("ActionMovableLegend")->isChecked());
         }},
        {"F9 switches the grid", Qt::Key_F9, Qt::NoModifier, none,
         [this] {
             EXPECT_FALSE(chart().leftAxis().grid.visible);
             EXPECT_FALSE(chart().bottomAxis().grid.visible);
             EXPECT_FALSE(action("ActionShowGrid")->isChecked());
         }},
        {"PgUp widens every line", Qt::Key_PageUp, Qt::NoModifier, none,
         [this] {
             // The width belongs to the view and is passed on to the curves; the second curve is
             // checked to show that the change is not limited to the first.
             EXPECT_EQ(view().GlobalLineWidth, 2);
             EXPECT_EQ(chart().series(1)->penWidth, 2);
         }},
        {"PgUp stops at 8", Qt::Key_PageUp, Qt::NoModifier, [this] { view().GlobalLineWidth = 8; },
         [this] { EXPECT_EQ(view().GlobalLineWidth, 8); }},
        {"PgDown stops at 0", Qt::Key_PageDown, Qt::NoModifier, [this] { view().GlobalLineWidth = 0; },
         [this] {
             EXPECT_EQ(view().GlobalLineWidth, 0);
             // The width of the view may go down to 0, but the pen of a curve stays at 1.
             EXPECT_EQ(chart().series(0)->penWidth, 1);
         }},
        {"Home restores lines and colours undoably", Qt::Key_Home, Qt::NoModifier,
         [this] {
             // Changes colour, width and pen style away from the standard, so that each of the
             // three has something to restore.
             view().Spektren[1]->Farbe = 0x123456;
             view().Spektren[1]->Liniendicke = 4;
             chart().series(1)->penStyle = Qt::DotLine;
         },
         [this] {
             EXPECT_EQ(view().Spektren[1]->Farbe, view().Farbskala(1));
             EXPECT_EQ(view().Spektren[1]->Liniendicke, 1);
             EXPECT_EQ(chart().series(1)->penStyle, Qt::SolidLine);
             EXPECT_EQ(undoHint(), "Undo \"standard lines\" ");
         }},
        {"F11 shows the custom titles", Qt::Key_F11, Qt::NoModifier,
         [this] { view().Achsen.XString = "my x"; },
         [this] {
             EXPECT_EQ(chart().bottomAxis().title, "my x");
             // This flag has to go on together with the title, or the view would not know that its
             // own titles are in use.
             EXPECT_TRUE(view().Achsen.YandereBeschriftung);
             EXPECT_TRUE(action("ActionCustomAxisTitles")->isChecked());
         }},
        {"F3 applies the custom boundaries, x only", Qt::Key_F3, Qt::NoModifier,
         [] {
             options().AllViewsX = options().AllViewsY = true;
             // Start is deliberately greater than end: the limits are expected in order, 405 to
             // 410, whichever way round they were entered.
             options().Plot_LayOut_CustBoundXStart = 410;
             options().Plot_LayOut_CustBoundXEnd = 405;
         },
         [this] {
             EXPECT_TRUE(view().Achsen.Locked);
             EXPECT_FALSE(chart().bottomAxis().automatic());
             EXPECT_DOUBLE_EQ(chart().bottomAxis().minimum(), 405);
             EXPECT_DOUBLE_EQ(chart().bottomAxis().maximum(), 410);
             EXPECT_TRUE(chart().leftAxis().automatic()) << "y limits 0 and 0 scale by themselves";
             EXPECT_TRUE(action("ActionCustomBoundaries")->isChecked());
         }},
        {"F12 flips the x axis", Qt::Key_F12, Qt::NoModifier, none,
         [this] {
             EXPECT_TRUE(chart().bottomAxis().inverted);
             // The view remembers that the user flipped the axis, apart from the direction the
             // chart is drawn in.
             EXPECT_TRUE(view().Achsen.XAchse_userinverted);
         }},
        {"F2 shows the multi cursor", Qt::Key_F2, Qt::NoModifier, none,
         [this] {
             EXPECT_TRUE(view().CursorTool_an);
             ASSERT_NE(view().MultiCursor, nullptr);
             EXPECT_EQ(view().MultiCursor->penStyle, Qt::DashLine);
             EXPECT_TRUE(win->MultiCursorPanel->isVisibleTo(win.get()));
             EXPECT_TRUE(win->MultiCursorLabel->text().startsWith("X: \n")) << win->MultiCursorLabel->text().toStdString();
         }},
        {"F5 shows the spectroscope", Qt::Key_F5, Qt::NoModifier, none,
         [this] {
             EXPECT_TRUE(view().SpectroscopeView_an);
             EXPECT_TRUE(win->SpectroscopeImageBar->isVisibleTo(win.get()));
             EXPECT_TRUE(win->SpectroscopeBar->isVisibleTo(win.get()));
         }},
        {"F5 refuses a Raman shift axis", Qt::Key_F5, Qt::NoModifier,
         [this] { view().Achsen.XTyp = xunit::RamanShift; },
         [this] {
             EXPECT_FALSE(view().SpectroscopeView_an);
             // Exactly one message, which is why the loop clears the list before each case.
             ASSERT_EQ(prompts->shown.size(), 1u);
             EXPECT_EQ(prompts->shown[0], "  only possible for\r\n  x axis:   wavelength (nm)\r\n  y axis:   "
                                            "transmittance, absorbance, intensity, counts");
             EXPECT_FALSE(action("ActionSpectroscopeView")->isChecked());
         }},
        {"F5 refuses counts per second", Qt::Key_F5, Qt::NoModifier,
         [this] { view().Achsen.YTyp = ydisplay::PerSecond; },
         [this] { EXPECT_FALSE(view().SpectroscopeView_an); }},
        {"Ctrl+Shift+F sets the legend font", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier,
         [this] {
             FontChoice f;
             f.name = "Sans";
             f.size = 13;
             // The red part is in the low byte, so 0x0000FF is red and not blue, as the check
             // against Qt::red confirms.
             f.color = 0x0000FF;
             f.italic = true;
             // Queues the answer the simulated font dialog will give. It must be there before the
             // key is pressed, as the command asks for the font while it runs.
             prompts->fontAnswers.push_back(f);
         },
         [this] {
             ASSERT_EQ(prompts->fontDialogs.size(), 1u);
             // The dialog must open with the font the legend has now, so that the user starts from
             // the current choice.
             EXPECT_EQ(prompts->fontDialogs[0].name, "Verdana");
             EXPECT_EQ(chart().legend().font.pointSize(), 13);
             EXPECT_TRUE(chart().legend().font.italic());
             EXPECT_EQ(chart().legend().textColor, QColor(Qt::red));
         }},
        {"Ctrl+Alt+F sets the axes font, left axis shown", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier,
         [this] {
             // Gives the left axis a size of its own. The 11 in the dialog then proves that it was
             // offered the font of the left axis, although the answer goes to both axes.
             chart().leftAxis().titleFont.setPointSize(11);
             FontChoice f;
             f.name = "Serif";
             f.size = 10;
             f.bold = true;
             prompts->fontAnswers.push_back(f);
         },
         [this] {
             ASSERT_EQ(prompts->fontDialogs.size(), 1u);
             EXPECT_EQ(prompts->fontDialogs[0].size, 11);
             for (const ChartAxis* a : {&chart().bottomAxis(), &chart().leftAxis()}) {
                 EXPECT_EQ(a->titleFont.pointSize(), 10);
                 // The numbers along the axis take the chosen font as well, not only the title.
                 EXPECT_TRUE(a->labelFont.bold());
             }
         }},
        {"a cancelled font dialog changes nothing", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, none,
         [this] { EXPECT_EQ(chart().leftAxis().titleFont.pointSize(), 8); }},
    };
    createShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases change options or the view, so each one starts with default options and a
        // new view page. Without that, the custom boundaries of F3, for one, would carry over into
        // the cases after it.
        initOptions();
        win->CreateViewPage(ViewKind::Spectra);
        prompts->shown.clear();
        prompts->fontDialogs.clear();
        // Two spectra, because several checks look at the curve with index 1.
        fill(view(), 2);
        // Brings the ribbon in line with the new view before the key is pressed, so the checked
        // states seen afterwards come from the command.
        win->SetRibbons();
        c.before();
        key(c.key, c.modifiers);
        c.check();
    }
}

TEST_F(PlotCommands, RibbonButtonsOfTheLegendGridLinesAndTitles)
{
    TMainWin& w = createShown();
    fill(view(), 4);
    // A command's ribbon button, or its item in a ribbon menu.
    const auto click = [&](const char* id) {
        // The tab has to be in front, so that its buttons are shown and can take a mouse click.
        w.showRibbonTab("atpPlot");
        for (QToolButton* t : w.AdvToolBarPager1->findChildren<QToolButton*>()) {
            if (t->defaultAction() == action(id)) {
                QTest::mouseClick(t, Qt::LeftButton);
                return;
            }
            if (t->menu() && t->menu()->actions().contains(action(id))) {
                action(id)->trigger();
                return;
            }
        }
        ADD_FAILURE() << id << " is on no ribbon button or menu";
    };

    // Zoom direction: the view's own button goes down and a rectangle zooms that way only.
    click("ActionZoomHoriz");
    EXPECT_EQ(chart().zoom.direction, platform::chart::ZoomDirection::Horizontal);
    EXPECT_TRUE(view().agbZoomHoriz->isChecked());
    EXPECT_FALSE(view().agbZoomBoth->isChecked());
    // The second direction is chosen with the view's own button, to show that it and the ribbon
    // set the same zoom direction.
    QTest::mouseClick(view().agbZoomVert, Qt::LeftButton);
    EXPECT_EQ(chart().zoom.direction, platform::chart::ZoomDirection::Vertical);

    // A transparent legend on a black chart keeps its text readable.
    chart().backgroundColor = Qt::black;
    click("ActionTransparentLegend");
    EXPECT_TRUE(chart().legend().transparent);
    // A transparent legend lets the black background through, so black text would vanish and light
    // grey is used. Once the legend is opaque again, its text must go back to black.
    EXPECT_EQ(platform::fromQColor(chart().legend().textColor), 0xC0C0C0u);
    click("ActionTransparentLegend");
    EXPECT_EQ(chart().legend().textColor, QColor(Qt::black));

    // Hide spectra, Hide all, Show all.
    click("ActionLegendCheckBoxes");
    EXPECT_TRUE(chart().legend().checkBoxes);
    click("ActionLegendCheckBoxesCheckNone");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(chart().series(i)->active);
    EXPECT_TRUE(action("ActionLegendCheckBoxesCheckNone")->isChecked());
    click("ActionLegendCheckBoxesCheckAll");
    EXPECT_TRUE(chart().series(3)->active);
    EXPECT_FALSE(action("ActionLegendCheckBoxesCheckNone")->isChecked());
    // Hides one curve directly, so that switching the check boxes off has a hidden spectrum to
    // preserve. InactiveSpectra then records that the view still has one.
    chart().series(2)->active = false;
    click("ActionLegendCheckBoxes");
    EXPECT_FALSE(chart().legend().checkBoxes);
    EXPECT_TRUE(view().InactiveSpectra);
    EXPECT_FALSE(chart().series(2)->active) << "a hidden spectrum stays hidden";

    // The list of series, with a check box that switches a curve.
    click("ActionChartListBox");
    ASSERT_TRUE(view().ChartListBox1->isVisibleTo(&view()));
    ASSERT_EQ(view().ChartListBox1->count(), 4);
    // The list opened just now must show the state the curve already had, and not begin with
    // everything checked.
    EXPECT_EQ(view().ChartListBox1->item(2)->checkState(), Qt::Unchecked);
    view().ChartListBox1->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(chart().series(2)->active);
    click("ActionChartListBox");
    EXPECT_FALSE(view().ChartListBox1->isVisibleTo(&view()));

    // Grid pens.
    click("ActionGridDotted");
    EXPECT_TRUE(chart().leftAxis().grid.smallDots);
    EXPECT_TRUE(action("ActionGridDotted")->isChecked());
    EXPECT_FALSE(action("ActionGridSolid")->isChecked());
    click("ActionGridSolid");
    EXPECT_FALSE(chart().leftAxis().grid.smallDots);

    // Points cycle through three shapes; lines and points together; back to lines.
    click("ActionAllPoints");
    using Shape = LineSeries::Pointer::Shape;
    // Four curves for three shapes: the one with index 3 begins the cycle again with the
    // rectangle.
    const Shape expected[] = {Shape::Rectangle, Shape::Circle, Shape::Triangle, Shape::Rectangle};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chart().series(i)->style, LineSeries::Style::Points);
        EXPECT_EQ(chart().series(i)->pointer.shape, expected[i]) << i;
        // Points are one larger than the line width, so they stay visible at every width, even 0.
        EXPECT_EQ(chart().series(i)->pointer.horizSize, view().GlobalLineWidth + 1);
    }
    click("ActionAllPointLines");
    EXPECT_EQ(chart().series(0)->style, LineSeries::Style::LinesAndPoints);
    EXPECT_FALSE(action("ActionAllPoints")->isChecked());
    // Set just before the return to lines, so that one curve has a solid pen and one a dashed pen
    // when drawAllPoints is decided.
    chart().series(1)->penStyle = Qt::DashLine;
    click("ActionAllLines");
    EXPECT_EQ(chart().series(0)->style, LineSeries::Style::Lines);
    EXPECT_FALSE(chart().series(0)->drawAllPoints);
    EXPECT_TRUE(chart().series(1)->drawAllPoints) << "a patterned pen needs every point";

    // Axis titles from their menu: one checked at a time.
    for (const auto& [id, x, y] : {std::tuple{"ActionAxestitlesShowX", true, false},
                                   std::tuple{"ActionAxesTitlesNone", false, false},
                                   std::tuple{"ActionAxisTitlesShowY", false, true},
                                   std::tuple{"ActionAxesTitlesShowAll", true, true}}) {
        // The order puts "none" in the middle and "all" last, so each step has to change at least
        // one title, and the check after the loop shows that the mark on "none" was taken away
        // again.
        action(id)->trigger();
        EXPECT_EQ(chart().bottomAxis().titleVisible, x) << id;
        EXPECT_EQ(chart().leftAxis().titleVisible, y) << id;
        EXPECT_TRUE(action(id)->isChecked()) << id;
    }
    EXPECT_FALSE(action("ActionAxesTitlesNone")->isChecked());
}

TEST_F(PlotCommands, ZoomResetKeepsRoomForLabelsThatGrowsUntilTheNextZoom)
{
    create();
    fill(view(), 2);
    ASSERT_EQ(view().Achsen.YTyp, yunit::Absorbance);
    // Read from the chart instead of assumed, since the first two resets add to whatever room is
    // there at the start.
    const int start = chart().leftAxis().maximumOffset;
    ActionDataModule1()->execute("ActionZoomReset");
    EXPECT_EQ(chart().leftAxis().maximumOffset, start + 15) << "absorbance keeps room above";
    ActionDataModule1()->execute("ActionZoomReset");
    EXPECT_EQ(chart().leftAxis().maximumOffset, start + 30) << "pressed twice: twice the room";
    // Marks the view as zoomed, as a zoom would have done. The next reset then starts afresh: with
    // the labels on, the room is 50 and not start + 30 plus something more.
    view().Zoomed = true;
    view().PeakLabels_an = true;
    ActionDataModule1()->execute("ActionZoomReset");
    EXPECT_EQ(chart().leftAxis().maximumOffset, 50) << "after a zoom only the labels' room";
    EXPECT_FALSE(view().Zoomed);

    // Transmittance keeps its room below.
    view().Achsen.YTyp = yunit::Transmittance;
    // Set again because the reset has just cleared it. Without it the new room would be added to
    // the old, and the 50 above would not return to 0.
    view().Zoomed = true;
    view().PeakLabels_an = false;
    ActionDataModule1()->execute("ActionZoomReset");
    EXPECT_EQ(chart().leftAxis().minimumOffset, 15);
    EXPECT_EQ(chart().leftAxis().maximumOffset, 0);
}

} // namespace
