// The range tools of the Analyze page through the main window as the program creates it: a
// command waits for a range dragged on the chart, then its window appears on the view with
// that range; dragging a line recomputes the table.

#include "ShellFixture.h"

#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "platform/chart/ChartTools.h"
#include "core/Options.h"
#include "core/Undo.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "shell/ViewKinds.h"
#include "view/AxisDialogs.h"
#include "view/CutOffDialog.h"
#include "view/ExtractDataDialog.h"
#include "view/RangeDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

using namespace ardeno;

namespace {

// Drives the integration, centre of gravity, extraction, cut-off and axis dialogs through
// commands, keys and mouse events sent to a real main window. A test adds spectra, pins the axes
// so that pixels stand for known x values, queues a drag with a timer and then runs the command,
// whose wait lets that timer fire. After that it looks up the tool window by object name and
// compares its table, its lines and the view's data. The remembered integration range, the event
// pump and the options live outside the fixture, so a test has to set the ones it depends on.
class RangeTools : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The commands wait inside execute(), on the same thread as the test. QTest::qWait runs
        // the event loop while it waits, so timers queued beforehand can deliver the drag or the
        // Escape key during that wait.
        eventPump().delay = [](int ms) { QTest::qWait(ms); };
        // The range outlives a window and would outlive a test: with one left over, an integration
        // opens at once instead of waiting, and a queued drag would then come too late.
        IntegrationRange() = {};
    }
    void TearDown() override
    {
        // A test may end, or fail early, with its tool window still open. These windows are closed
        // here, ahead of the base class's teardown, so that none is found by name in the next
        // test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TRangeDialog*>(w) || qobject_cast<TCutOffDia*>(w))
                w->close();
        eventPump() = {};
        ShellFixture::TearDown();
    }
    // The view takes ownership first. The chart then gets the raw pointer from the stored element,
    // because s is empty after the move.
    void add(SpekPtr s)
    {
        view().Spektren.push_back(std::move(s));
        view().ChartAddSpectrum(view().Spektren.back().get(), false);
        view().ReCalcPlotSpectra();
    }
    // Fixed axes, so that pixels map to known values.
    void fixAxes()
    {
        // The x bounds match the 13 points that line() makes, 399 to 411. The y bounds leave room
        // for the heights the tests press at: 1, 5 and -5. The cache is refreshed last, after both
        // ranges are set and before a test asks for pixel positions.
        platform::chart::Chart& c = *view().SpectraChart;
        c.bottomAxis().setMinMax(399, 411);
        c.leftAxis().setMinMax(-10, 10);
        c.updateCache();
    }
    // As in Qt's own events, `button` is the one that changed and `held` is the state afterwards:
    // a move has no changed button, and a release no longer holds the left one. sendEvent delivers
    // at once, so the effects can be checked as soon as this returns.
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        platform::chart::Chart& c = *view().SpectraChart;
        QMouseEvent e(type, p, c.mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(&c, &e);
    }
    // Drags level at the height of y = 1, with one stop halfway: 401 to 405 passes the pixel of
    // 403. Both ends are turned into pixels before the press, so a change of the axes during the
    // drag would not shift the target.
    void drag(double from, double to)
    {
        platform::chart::Chart& c = *view().SpectraChart;
        const double y = c.leftAxis().pixelOf(1);
        const QPointF a(c.bottomAxis().pixelOf(from), y), b(c.bottomAxis().pixelOf(to), y);
        mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }
    // The user drags the range while the command waits.
    void dragLater(double from, double to)
    {
        // Has to be called before execute(), which does not return until the wait is over. The
        // window is the timer's context object, so the drag is dropped if the window is destroyed
        // first.
        QTimer::singleShot(30, win.get(), [this, from, to] { drag(from, to); });
    }
    template <class W>
    W* window(const char* name)
    {
        // Hidden windows are passed over, so a closed dialog that still exists does not count. The
        // result is also null when the name matches but the type does not.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return qobject_cast<W*>(w);
        return nullptr;
    }
    static std::vector<std::string> row(const QTableWidget& t, int r)
    {
        std::vector<std::string> out;
        // A cell without an item reads as an empty string, so the result has one entry per column
        // and a comparison of whole rows also checks the number of columns.
        for (int c = 0; c < t.columnCount(); ++c)
            out.push_back(t.item(r, c) ? t.item(r, c)->text().toStdString() : "");
        return out;
    }
    // The first pixel along a line from `from` in steps of `step` where `hit` holds.
    template <class Hit>
    QPointF findPixel(QPointF from, QPointF step, Hit hit)
    {
        // The walk ends at the edge of the chart, so `step` must not be zero. A miss is recorded
        // as a failure but does not stop the test, which goes on with the starting point.
        for (QPointF p = from; view().SpectraChart->rect().contains(p.toPoint()); p += step)
            if (hit(p))
                return p;
        ADD_FAILURE() << "nothing found";
        return from;
    }
    // Thirteen points, 1 nm apart from 399 nm, with the value a + b * i: line("s0", 1, 0.5) runs
    // from 1 at 399 nm to 7 at 411 nm.
    static SpekPtr line(const char* legend, double a, double b)
    {
        std::vector<double> y;
        for (int i = 0; i < 13; ++i)
            y.push_back(a + b * i);
        SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 399, 1, std::move(y));
        s->Text1 = legend;
        return s;
    }
};

TEST_F(RangeTools, FirstIntegrationWaitsTheSecondOpensAtOnceAndEscapeChangesNothing)
{
    createShown();
    add(line("s0", 1, 0.5));
    fixAxes();
    // Escape during the wait: no window, the axis as it was.
    QTimer::singleShot(30, win.get(), [this] { QTest::keyClick(win.get(), Qt::Key_Escape); });
    // A cancelled wait still counts as an executed command, so the return value is true here too.
    // What shows the cancelling is that no window opens and the remembered start is still -1.
    ASSERT_TRUE(ActionDataModule1()->execute("ActionIntegrateArea"));
    EXPECT_EQ(window<TAreaUnderCurveDia>("AreaUnderCurveDia"), nullptr);
    EXPECT_EQ(view().SpectraChart->bottomAxis().minimum(), 399);
    EXPECT_EQ(IntegrationRange().start, -1);

    dragLater(401, 405);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionIntegrateArea"));
    auto* area = window<TAreaUnderCurveDia>("AreaUnderCurveDia");
    ASSERT_NE(area, nullptr);
    // The bounds come from pixel positions, so they are compared with a tolerance. The remembered
    // range further down is taken over unchanged and can be compared exactly.
    EXPECT_NEAR(area->rangeStart(), 401, 0.1);
    EXPECT_NEAR(area->rangeEnd(), 405, 0.1);
    EXPECT_EQ(view().SpectraChart->bottomAxis().minimum(), 399) << "the drag does not zoom";
    EXPECT_EQ(view().SpectraChart->bottomAxis().maximum(), 411);
    EXPECT_EQ(row(*area->sgResults, 0), (std::vector<std::string>{"#", "name", "integral", "average"}));
    EXPECT_EQ(row(*area->sgResults, 1)[1], "s0");
    EXPECT_FALSE(area->withBaseline());

    // The second integration takes the remembered range at once, with the baseline.
    const double start = area->rangeStart();
    // No drag is queued this time, so the command has to manage with the remembered range. It
    // reuses the open window: the lookup returns the same pointer, now with the baseline switched
    // on.
    ASSERT_TRUE(ActionDataModule1()->execute("ActionIntegrateBaseline"));
    EXPECT_EQ(window<TAreaUnderCurveDia>("AreaUnderCurveDia"), area);
    EXPECT_EQ(area->rangeStart(), start);
    EXPECT_TRUE(area->withBaseline());
    // A straight line above its own straight baseline has no area, whichever way the range runs.
    EXPECT_EQ(row(*area->sgResults, 1)[2], "0");
    // Swapping the ends turns the sign of an integral. The cell is compared as text, so a small
    // rounding remainder or "-0" would fail as well.
    area->setRange(area->rangeEnd(), area->rangeStart());
    EXPECT_EQ(row(*area->sgResults, 1)[2], "0");
}

// A command waiting for its range says so in the status bar and with the cursor; Escape,
// another command or another view calls it off, and a drag that follows changes no data.
TEST_F(RangeTools, AWaitingRangeCommandIsCalledOffByEscapeAnotherCommandOrAnotherView)
{
    createShown();
    add(line("s0", 1, 0.5));
    fixAxes();
    platform::ViewPage* first = win->CurrentPage;
    platform::ViewPage* second = win->CreateViewPage(ViewKind::Spectra);
    // The first page must be in front before view() is read. The pointer is then kept, so that the
    // checks still look at this view while the second page is active.
    win->AdvOfficePager1->setActivePage(first);
    ASSERT_EQ(win->CurrentPage, first);
    TFrameSpectra* frame = &view();
    struct Case {
        const char* name;
        std::function<void()> callOff;
        std::vector<std::string> undoSteps; // what the case itself changes
    } cases[] = {
        {"escape", [frame] { QTest::keyClick(frame->SpectraChart, Qt::Key_Escape); }, {}},
        {"another command", [] { ActionDataModule1()->action("ActionAdvancedBaseline")->trigger(); }, {"adv. baseline"}},
        {"another view", [this, second] { win->AdvOfficePager1->setActivePage(second); }, {}},
    };
    for (const Case& c : cases) {
        for (const char* command : {"ActionSimpleBaseline", "ActionNormalizeArea", "ActionIntegrateArea"}) {
            const std::string name = std::string(c.name) + " / " + command;
            // Without this reset the integration could take a remembered range and skip the wait
            // that this test is about.
            IntegrationRange() = {};
            win->AdvOfficePager1->setActivePage(first);
            // The same view serves all nine combinations and its undo list keeps growing.
            // Remembering its length lets the check below look at just the steps this round has
            // added.
            const std::size_t steps = frame->UndoContainer->Items().size();
            std::vector<double> before = frame->Spektren[0]->OrdinatenWerte;
            QString prompt;
            Qt::CursorShape shape = Qt::ArrowCursor;
            // The user reads the prompt, goes on to something else, then drags.
            QTimer::singleShot(30, win.get(), [&] {
                // The order matters. The prompt and the cursor are read while the command still
                // waits, then the wait is called off. The data is read again after that, since the
                // other command changes it by itself, and the first page comes back to the front
                // so that the drag lands on its chart.
                prompt = win->AdvOfficeStatusBar1->panelText(1);
                shape = frame->SpectraChart->cursor().shape();
                c.callOff();
                before = frame->Spektren[0]->OrdinatenWerte;
                win->AdvOfficePager1->setActivePage(first);
                // This still runs inside the waiting command's event loop, before execute() gets
                // control back. The calling off must therefore already hold when the drag arrives,
                // or the command would accept the range.
                drag(401, 405);
            });
            ActionDataModule1()->execute(command);
            EXPECT_TRUE(prompt.contains(": drag the x range on the chart (Esc cancels)"))
                << name << ": " << prompt.toStdString();
            EXPECT_EQ(shape, Qt::SizeHorCursor) << name;
            EXPECT_EQ(frame->SpectraChart->cursor().shape(), Qt::ArrowCursor) << name;
            EXPECT_TRUE(win->AdvOfficeStatusBar1->panelText(1).trimmed().isEmpty()) << name;
            EXPECT_EQ(frame->Spektren[0]->OrdinatenWerte, before) << name << ": the drag changed the data";
            std::vector<std::string> added;
            // Steps from index `steps` onwards belong to this round. For "another command" that is
            // the one advanced baseline; for the other two cases the list must stay empty.
            for (std::size_t k = steps; k < frame->UndoContainer->Items().size(); ++k)
                added.push_back(frame->UndoContainer->Items()[k].name);
            EXPECT_EQ(added, c.undoSteps) << name;
            EXPECT_EQ(window<TAreaUnderCurveDia>("AreaUnderCurveDia"), nullptr) << name;
        }
    }
    EXPECT_TRUE(win->AdvOfficePager1->closePage(second));
}

TEST_F(RangeTools, ARememberedRangeOfAnotherUnitAsksForANewOne)
{
    createShown();
    add(line("s0", 1, 0.5));
    fixAxes();
    // In wavelengths this range is 400 to 500 nm (1e7 / 25000 and 1e7 / 20000), which overlaps the
    // chart. A command that converted it would start near 400, so a start of 402 shows that the
    // new drag was used.
    IntegrationRange() = {20000, 25000, xunit::Wavenumber};
    dragLater(402, 404);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionIntegrateArea"));
    auto* area = window<TAreaUnderCurveDia>("AreaUnderCurveDia");
    ASSERT_NE(area, nullptr);
    EXPECT_NEAR(area->rangeStart(), 402, 0.1);
    EXPECT_EQ(IntegrationRange().xTyp, xunit::Nanometer);
}

TEST_F(RangeTools, CenterOfGravityRefusesWhileFlippingAndFollowsADraggedLine)
{
    createShown();
    // A band centred at 405 nm.
    std::vector<double> y;
    // The maximum of 1 falls on i = 6, which is 405 nm. The range dragged below, 401 to 409,
    // reaches 4 nm to either side, so by symmetry the centre is 405 as well.
    for (int i = 0; i < 13; ++i)
        y.push_back(std::exp(-std::pow((399 + i - 405) / 1.5, 2)));
    SpekPtr band = test::record(xunit::Nanometer, yunit::Absorbance, 399, 1, std::move(y));
    band->Text1 = "band";
    add(std::move(band));
    add(line("zero", 0, 0));
    fixAxes();

    // No drag is queued, so the refusal has to come before any wait for a range. It shows one
    // message, and execute() still returns true.
    view().Flipping = true;
    ASSERT_TRUE(ActionDataModule1()->execute("ActionCenterOfGravity"));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{GravityFlippingText});
    view().Flipping = false;

    dragLater(401, 409);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionCenterOfGravity"));
    auto* cog = window<TCenterofGravityDia>("CenterofGravityDia");
    ASSERT_NE(cog, nullptr);
    EXPECT_NEAR(std::stod(row(*cog->sgResults, 1)[2]), 405, 0.05);
    // A centre of gravity divides by the sum of the values, which is 0 for this spectrum. The cell
    // has to show "0" and not the result of that division.
    EXPECT_EQ(row(*cog->sgResults, 2)[2], "0");
    ASSERT_NE(cog->centreLine(), nullptr);
    EXPECT_TRUE(cog->centreLine()->active);
    EXPECT_NEAR(cog->centreLine()->value, 405, 0.05);

    // The end line dragged from 409 to 406: the range and the table follow.
    platform::chart::Chart& c = *view().SpectraChart;
    c.updateCache();
    const double y0 = c.leftAxis().pixelOf(5);
    // The press starts from the line's own value and not from 409, because the range was dragged
    // in pixels and its end may lie slightly beside the round number.
    const QPointF from(c.bottomAxis().pixelOf(cog->endLine()->value), y0), to(c.bottomAxis().pixelOf(406), y0);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(cog->rangeEnd(), 406, 0.1);
    // With the end at 406 the range keeps 4 nm of the band to the left of its maximum but just 1
    // nm to the right, so the centre moves below 405.
    EXPECT_LT(std::stod(row(*cog->sgResults, 1)[2]), 405);

    // The chosen spectrum's value 0 hides the line.
    cog->aocbSpectra_List->setCurrentIndex(1);
    EXPECT_FALSE(cog->centreLine()->active);
    cog->close();
    EXPECT_EQ(view().Spektren.size(), 2u) << "the baseline spectrum goes with the window";
}

TEST_F(RangeTools, ExtractDataColumnsAndCopiedText)
{
    createShown();
    // Two transmittance dips: the deepest at 405 nm in the first spectrum.
    std::vector<double> a, b;
    // The stored values are absorbances, with peaks of 0.8 at 405 nm and 0.3 at 401 nm. Shown as
    // transmittance they become dips to about 0.16 and 0.5, so the peak position has to follow the
    // lowest shown value to give 405.
    for (int i = 0; i < 13; ++i) {
        const double x = 399 + i;
        a.push_back(0.8 * std::exp(-std::pow((x - 405) / 1.2, 2)) + 0.3 * std::exp(-std::pow((x - 401) / 1.2, 2)));
        b.push_back(0.1 + 0.01 * i);
    }
    add(test::record(xunit::Nanometer, yunit::Absorbance, 399, 1, a));
    add(test::record(xunit::Nanometer, yunit::Absorbance, 399, 1, b));
    view().Spektren[1]->Text1 = "flat";
    view().Achsen.YTyp = yunit::Transmittance;
    fixAxes();
    dragLater(400, 410);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionExtractData"));
    auto* x = window<TExtractDataDia>("ExtractDataDia");
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(coreSettings().ShortcutsEnabled) << "typing goes to the window";
    QTableWidget& t = *x->sgResults;
    EXPECT_EQ(row(t, 0), (std::vector<std::string>{"#", "legend text"}));

    x->property("peak position")->setChecked(true);
    x->property("concentration")->setChecked(true);
    x->property(extracttext::ValueAt)->setChecked(true);
    EXPECT_EQ(row(t, 0), (std::vector<std::string>{"#", "legend text", "peak position", "concentration", "value at:"}));
    // This table has a row of units under the headings, so the first spectrum is in row 2, not in
    // row 1 as in the integration table. The unit of the value column follows the view's axis and
    // not the stored absorbance.
    EXPECT_EQ(row(t, 1)[2], "nm");
    EXPECT_EQ(row(t, 2)[2], "405");
    EXPECT_EQ(row(t, 1)[4], "Transmittance 0-1");
    EXPECT_EQ(row(t, 2)[4], "") << "value at 0 leaves the cells";
    x->aeValueAt->setValue(405);
    const std::string at405 = row(t, 2)[4];
    EXPECT_FALSE(at405.empty());

    // Unticking removes exactly its column; the others keep their values and order.
    x->property("concentration")->setChecked(false);
    EXPECT_EQ(row(t, 0), (std::vector<std::string>{"#", "legend text", "peak position", "value at:"}));
    EXPECT_EQ(row(t, 2)[3], at405);

    x->property("peak position")->setChecked(false);
    x->property(extracttext::ValueAt)->setChecked(false);
    x->aocbUseRange->setChecked(false);
    x->findChild<QPushButton*>("CopyButton")->click();
    // In the copied text a tab follows each cell, the last one included, and each row ends with a
    // carriage return and a line feed. The row of units is copied even when both its cells are
    // empty, which gives the line of two tabs.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "#\tlegend text\t\r\n\t\t\r\n1\tsample\t\r\n2\tflat\t\r\n");
    x->close();
    EXPECT_TRUE(coreSettings().ShortcutsEnabled);
    EXPECT_EQ(view().Spektren.size(), 2u);
}

TEST_F(RangeTools, CutOffTakesTheLastSpectrumsEndsWhenNoRangeIsSet)
{
    createShown();
    struct Case {
        int xTyp;
        double from, to;
    };
    // 399.4 .. 411.4 nm, rounded; wavenumbers ascending.
    const Case cases[] = {{xunit::Nanometer, 399, 411},
                          {xunit::Wavenumber, std::round(1e7 / 411.4), std::round(1e7 / 399.4)}};
    add(test::record(xunit::Nanometer, yunit::Absorbance, 399.4, 1, std::vector<double>(13, 1)));
    for (const Case& c : cases) {
        // -1 in both options means that no range is set. This has to be repeated for each case,
        // because opening the dialog writes the spectrum's ends into them.
        options().Process_Cutoff_XAnf = options().Process_Cutoff_XEnd = -1;
        view().Achsen.XTyp = c.xTyp;
        view().ReCalcPlotSpectra();
        view().SpectraChart->updateCache();
        ASSERT_TRUE(ActionDataModule1()->execute("ActionCutOffSpectrum"));
        auto* dia = window<TCutOffDia>("CutOffDia");
        ASSERT_NE(dia, nullptr);
        EXPECT_TRUE(coreSettings().CutOffDiaActive);
        EXPECT_EQ(options().Process_Cutoff_XAnf, c.from) << c.xTyp;
        EXPECT_EQ(options().Process_Cutoff_XEnd, c.to) << c.xTyp;
        EXPECT_EQ(dia->aeFrom->value(), c.from);
        EXPECT_EQ(dia->StartLinieX()->value, c.from);
        EXPECT_FALSE(dia->Starting);
        // Closing here lets the next case find a newly opened window and not this one, which still
        // shows the bounds in the other unit.
        dia->close();
        EXPECT_FALSE(coreSettings().CutOffDiaActive);
    }
}

TEST_F(RangeTools, CutOffOfAllKeepsOrderAndColoursInOneUndoStep)
{
    createShown();
    add(line("a", 1, 0.5));
    // No point in the kept range: it stays.
    SpekPtr away = test::record(xunit::Nanometer, yunit::Absorbance, 500, 1, std::vector<double>(13, 2));
    away->Text1 = "away";
    add(std::move(away));
    add(line("c", 3, 0));
    // The first and the last spectrum get different colours, so a mix-up of the parts would show
    // even if their number were right.
    view().Spektren[0]->Farbe = 0x123456;
    view().Spektren[2]->Farbe = 0x654321;
    view().ReCalcPlotSpectra();
    fixAxes();
    options().Process_Cutoff_XAnf = 401;
    options().Process_Cutoff_XEnd = 405;
    options().Process_Cutoff_treatall = true;
    options().Process_Cutoff_RemoveOriginal = true;
    options().Process_Cutoff_KeepLegend = false;
    // The command's key.
    hover(view());
    QTest::keySequence(view().SpectraChart, QKeySequence("Ctrl+Shift+C"));
    auto* dia = window<TCutOffDia>("CutOffDia");
    ASSERT_NE(dia, nullptr);
    EXPECT_EQ(dia->aocbSpectra_List->count(), 3);
    EXPECT_EQ(view().Frame_SpekNummer, 0) << "the chosen spectrum is highlighted";
    EXPECT_EQ(view().SpectraChart->series(0)->penWidth, view().GlobalLineWidth + 2);

    // The end line dragged from 405 to 407 moves the bound.
    platform::chart::Chart& c = *view().SpectraChart;
    c.updateCache();
    // At y = -5 the press meets no curve: "a" runs from 1 to 7, "c" stays at 3 and "away" lies
    // outside the x range.
    const double y0 = c.leftAxis().pixelOf(-5);
    const QPointF from(c.bottomAxis().pixelOf(405), y0), to(c.bottomAxis().pixelOf(407), y0);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(dia->aeTo->value(), 407, 0.1);
    // The drag is accurate to a pixel at best. Typing the bound puts it back to exactly 405, which
    // the count of points below relies on.
    dia->aeTo->setValue(405);

    dia->ApplyButton->click();
    std::vector<std::string> legends;
    for (const SpekPtr& s : view().Spektren)
        legends.push_back(s->Text1.str());
    // The originals of "a" and "c" are gone, "away" moves up to the front, and the parts follow in
    // the order of their originals. Both bounds belong to the range: 401, 402, 403, 404 and 405
    // make five points.
    EXPECT_EQ(legends, (std::vector<std::string>{"away", "Part of: a", "Part of: c"}));
    EXPECT_EQ(view().Spektren[1]->AnzahlWerte, 5);
    EXPECT_EQ(view().Spektren[1]->Farbe, TColor(0x123456));
    EXPECT_EQ(view().Spektren[2]->Farbe, TColor(0x654321));
    EXPECT_EQ(platform::fromQColor(view().SpectraChart->series(2)->color), TColor(0x654321));
    EXPECT_EQ(view().UndoContainer->Steps(), 1);
    EXPECT_EQ(view().UndoContainer->LastUndoStepName(), cutofftext::UndoName);
    EXPECT_EQ(dia->aocbSpectra_List->count(), 3) << "the list follows the view";
    ASSERT_TRUE(ActionDataModule1()->execute("ActionUndoStep"));
    EXPECT_EQ(view().Spektren.size(), 3u);
    EXPECT_EQ(view().Spektren[0]->Text1.str(), "a");
}

TEST_F(RangeTools, AxisDoubleClicksOpenTheTitleAndBoundaryDialogs)
{
    createShown();
    add(line("a", 1, 0.5));
    fixAxes();
    view().Achsen.XandereBeschriftung = true;
    view().Achsen.XBeschriftungAn = view().Achsen.YBeschriftungAn = true;
    view().Setachsen();
    platform::chart::Chart& c = *view().SpectraChart;
    c.updateCache();
    // Sends what Qt delivers for a double click: press, release, double click and, if asked for,
    // the closing release. The axis cases leave that last one out, so there the dialog has to open
    // on the double click itself.
    const auto doubleClick = [this](QPointF p, bool release) {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        if (release)
            mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    };
    const double midX = c.width() / 2.0, midY = c.plotRect().center().y();

    // The bottom axis title: typed titles are kept also when the dialog is left by "Close".
    auto found = onDialog("CustomAxisTitlesDia", [](QDialog& d) {
        auto& dia = static_cast<TCustomAxisTitlesDia&>(d);
        // An empty title is shown as a placeholder text. YString is checked to be empty
        // afterwards, so closing must not store the placeholder as a title.
        EXPECT_EQ(dia.aeYTitle->text(), axistext::Unset);
        dia.aeXTitle->setText("Energy");
        dia.CloseButton->click();
    });
    const QPointF title = findPixel(QPointF(midX, c.height() - 1), QPointF(0, -1),
                                    [&c](QPointF p) { return c.axisTitleAt(p) == &c.bottomAxis(); });
    doubleClick(title, true);
    ASSERT_TRUE(*found);
    EXPECT_EQ(view().Achsen.XString, "Energy");
    EXPECT_EQ(view().Achsen.YString, "");
    EXPECT_EQ(c.bottomAxis().title, "Energy");

    // The bottom axis: bounds stored ascending; "Close" alone stores nothing.
    struct Case {
        double from, to;
        bool apply;
        double minX, maxX;
    };
    // The cases build on each other: 500 and 400 are applied and stored as 400 and 500, then 100
    // and 200 are typed but not applied, so the bounds of the first case must still be there.
    const Case cases[] = {{500, 400, true, 400, 500}, {100, 200, false, 400, 500}};
    const QPointF axis = findPixel(QPointF(midX, c.plotRect().bottom() + 1), QPointF(0, 1),
                                   [&c](QPointF p) { return c.axisAt(p) == &c.bottomAxis(); });
    for (const Case& k : cases) {
        found = onDialog("CustomAxisBoundariesDia", [k](QDialog& d) {
            auto& dia = static_cast<TCustomAxisBoundariesDia&>(d);
            EXPECT_EQ(dia.Achse, 0);
            EXPECT_EQ(dia.agbRange->title(), "x axis range");
            EXPECT_EQ(dia.aeFrom->suffix(), " nm");
            dia.aeFrom->setValue(k.from);
            dia.aeTo->setValue(k.to);
            if (k.apply)
                dia.ApplyButton->click();
            dia.CloseButton->click();
        });
        doubleClick(axis, false);
        ASSERT_TRUE(*found);
        EXPECT_EQ(view().Achsen.MinX, k.minX);
        EXPECT_EQ(view().Achsen.MaxX, k.maxX);
        EXPECT_EQ(options().Plot_LayOut_CustBoundXStart, k.minX);
    }

    // The left axis opens the y bounds, which show a stored value in place of the view's.
    options().Plot_LayOut_CustBoundYEnd = 7;
    found = onDialog("CustomAxisBoundariesDia", [](QDialog& d) {
        auto& dia = static_cast<TCustomAxisBoundariesDia&>(d);
        EXPECT_EQ(dia.Achse, 1);
        EXPECT_EQ(dia.agbRange->title(), "y axis range");
        EXPECT_EQ(dia.aeTo->value(), 7);
        EXPECT_EQ(dia.aeFrom->value(), 0);
        dia.CloseButton->click();
    });
    const QPointF left = findPixel(QPointF(c.plotRect().left() - 1, midY), QPointF(-1, 0),
                                   [&c](QPointF p) { return c.axisAt(p) == &c.leftAxis(); });
    doubleClick(left, false);
    ASSERT_TRUE(*found);
}

} // namespace
