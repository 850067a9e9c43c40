// The mouse in a spectra view of the main window as the program makes it: the position on
// the status bar, zooming and getting out of a zoom, the wheel, clicks on curves and legend
// entries, shift and spread drags, dragging a spectrum onto another page and the multi
// cursor.

#include "ShellFixture.h"

#include "core/Numbers.h"
#include "core/Undo.h"
#include "platform/chart/ChartTools.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "shell/Commands.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

using namespace ardeno;
using platform::chart::Chart;
using platform::chart::ZoomDirection;

namespace {

// Each helper builds a Qt event and delivers it synchronously with sendEvent, so a test can check
// the view on the very next line. Points are chart pixels worked out from the axes as last drawn.
// After any change of range or data, updateCache has to run before the next at(), or the event
// lands at the old place.
class SpectraMouse : public test::ShellFixture {
protected:
    // Looked up anew on every call, so it can mean another chart once a different page is shown; a
    // test that changes pages mid-drag sets grabbed to stay with the chart that got the press.
    Chart& chart() { return *view().SpectraChart; }
    // The chart holding the mouse while a button is down (the current view's by default).
    Chart* grabbed = nullptr;
    // button is the one that changed and held is the state after the event, as Qt defines them: a
    // press lists its own button in both, a move has no changed button, and a release here holds
    // nothing.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Chart& c = grabbed ? *grabbed : chart();
        QMouseEvent e(type, p, c.mapToGlobal(p), button, held, m);
        QApplication::sendEvent(&c, &e);
    }
    void press(QPointF p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, p, b, b, m);
    }
    // The left button counts as held by default, so plain hovering has to pass Qt::NoButton or it
    // acts as part of a drag.
    void move(QPointF p, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    void release(QPointF p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
    }
    void click(QPointF p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(p, b, m);
        release(p, b, m);
    }
    // Both end points are computed by the caller before the press, so they refer to the axes
    // before the drag. The stop halfway gives the chart two moves, one to start on and one to
    // finish. The cache is refreshed afterwards because the drag may have changed the axes;
    // click() does not do this, so callers do it themselves where they need it.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from, Qt::LeftButton, m);
        move((from + to) / 2, Qt::LeftButton, m);
        move(to, Qt::LeftButton, m);
        release(to, Qt::LeftButton, m);
        chart().updateCache();
    }
    // The event sits at the view's MouseX and MouseY instead of a given point, so a test that
    // zooms about a place hovers there first. delta is the vertical angle in Qt's eighths of a
    // degree, where 120 is one notch of a usual wheel.
    void wheel(int delta, Qt::KeyboardModifiers m)
    {
        const QPointF p(view().MouseX, view().MouseY);
        QWheelEvent e(p, chart().mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, m, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart(), &e);
    }
    // The pixel of a value pair on the bottom and left axes as last drawn.
    QPointF at(double x, double y)
    {
        return {chart().bottomAxis().pixelOf(x), chart().leftAxis().pixelOf(y)};
    }
    // A view of n spectra on 400..408 nm with fixed axes 400..408 and 0..10, drawn.
    TFrameSpectra& ready(int n)
    {
        // The window has to exist before view() and chart() can be used. The axes are fixed after
        // filling so that the tests can name exact values, and the final updateCache makes at()
        // valid for them.
        createShown();
        fill(view(), n);
        chart().bottomAxis().setMinMax(400, 408);
        chart().leftAxis().setMinMax(0, 10);
        chart().updateCache();
        return view();
    }
    QString panel(int i) { return win->AdvOfficeStatusBar1->panelText(i); }
};

TEST_F(SpectraMouse, MovingShowsThePositionAndDraggingReportsTheRange)
{
    TFrameSpectra& v = ready(2);
    // The point keeps its fractions of a pixel, so turning 405.5 into a pixel and back gives the
    // same value on the status bar.
    move(at(405.5, 0.12341), Qt::NoButton);
    EXPECT_EQ(panel(2), " Position: 405.5  |  0.1234");
    // The new unit reaches the status bar with the next mouse move, hence the second move to the
    // same point.
    v.Achsen.YTyp = yunit::Epsilon;
    move(at(405.5, 0.12341), Qt::NoButton);
    EXPECT_EQ(panel(2), " Position: 405.5  |  0.12341") << "epsilon with six digits";

    // A waiting command learns the x range of the drag, before the chart zooms to it.
    v.MouseDone = false;
    drag(at(401, 8), at(403, 2));
    EXPECT_TRUE(v.MouseDone);
    EXPECT_NEAR(v.MouseRect.Left, 401, 1e-9);
    EXPECT_NEAR(v.MouseRect.Right, 403, 1e-9);
    EXPECT_TRUE(v.Zoomed);
    EXPECT_NEAR(chart().bottomAxis().maximum(), 403, 1e-9);
}

TEST_F(SpectraMouse, TheWaysOutOfAZoom)
{
    TFrameSpectra& v = ready(2);
    // With fixed axes there would be no full range to return to. The cache update lets the
    // automatic axis work out its limits before fullMax is read as the reference.
    chart().bottomAxis().setAutomatic(true);
    chart().leftAxis().setAutomatic(true);
    chart().updateCache();
    const double fullMax = chart().bottomAxis().maximum();

    // Up and left zooms in too; a right click shows everything again.
    drag(at(404, 3), at(402, 7));
    EXPECT_NEAR(chart().bottomAxis().maximum(), 404, 0.05);
    click(at(403, 3), Qt::RightButton);
    // Going back to automatic leaves the limits to be computed from the data at the next update,
    // so the maximum is compared only after this.
    chart().updateCache();
    EXPECT_TRUE(chart().bottomAxis().automatic());
    EXPECT_DOUBLE_EQ(chart().bottomAxis().maximum(), fullMax);
    EXPECT_FALSE(v.Zoomed);

    // Shift + right click: only y; x keeps the zoom.
    drag(at(401, 6), at(403, 1));
    // The y range is refitted to the points within the zoomed x range of 401 to 403. The room is 5
    // % of each limit itself, not of the span: the highest value 5 gives 5.25 and the lowest value
    // 1 gives 0.95.
    click(at(402, 3), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_NEAR(chart().bottomAxis().maximum(), 403, 0.05);
    EXPECT_DOUBLE_EQ(chart().leftAxis().maximum(), 5 * 1.05) << "the highest value inside, with 5 % room";
    EXPECT_DOUBLE_EQ(chart().leftAxis().minimum(), 1 - 0.05);

    // With the zoom history on, each right click goes one zoom back.
    click(at(402, 3), Qt::RightButton);
    chart().updateCache();
    QTest::mouseClick(v.agbZoomHistory, Qt::LeftButton);
    ASSERT_TRUE(chart().zoom.history);
    drag(at(401, 9), at(407, 1));
    drag(at(403, 9), at(405, 1));
    // Two zooms are stacked here, 401 to 407 and inside it 403 to 405. The first right click
    // returns to 401 to 407, which still counts as zoomed; only the second reaches the automatic
    // axes and clears Zoomed.
    click(at(404, 3), Qt::RightButton);
    EXPECT_NEAR(chart().bottomAxis().minimum(), 401, 0.05);
    EXPECT_NEAR(chart().bottomAxis().maximum(), 407, 0.05);
    EXPECT_TRUE(v.Zoomed);
    click(at(404, 3), Qt::RightButton);
    EXPECT_TRUE(chart().bottomAxis().automatic());
    EXPECT_FALSE(v.Zoomed);

    // The ribbon's Zoom Reset does the same.
    drag(at(401, 9), at(407, 1));
    ASSERT_TRUE(ActionDataModule1()->execute("ActionZoomReset"));
    EXPECT_TRUE(chart().bottomAxis().automatic());
}

TEST_F(SpectraMouse, TheWheelScrollsAndWithCtrlZoomsAboutTheMouse)
{
    TFrameSpectra& v = ready(1);
    chart().bottomAxis().setMinMax(0, 100);
    chart().updateCache();
    v.SetZoomDirection(1);
    move(at(50, 5), Qt::NoButton);
    // One notch takes 5 % of the current span off each side when the mouse is in the middle: 0 to
    // 100 becomes 5 to 95. The notch back adds 5 % of the now smaller span, 4.5 per side, and ends
    // at 0.5 to 99.5, so the two do not cancel out exactly.
    wheel(120, Qt::ControlModifier);
    EXPECT_NEAR(chart().bottomAxis().minimum(), 5, 1e-9);
    EXPECT_NEAR(chart().bottomAxis().maximum(), 95, 1e-9);
    EXPECT_DOUBLE_EQ(chart().leftAxis().maximum(), 10) << "horizontal zoom leaves y";
    chart().updateCache();
    wheel(-120, Qt::ControlModifier);
    EXPECT_NEAR(chart().bottomAxis().minimum(), 0.5, 1e-9);
    EXPECT_NEAR(chart().bottomAxis().maximum(), 99.5, 1e-9);

    chart().bottomAxis().setMinMax(0, 100);
    // A delta of 200 scrolls by a tenth of the span: 10 on the x axis of 0 to 100 and, with Shift,
    // 1 on the y axis of 0 to 10. The last check makes sure that Shift leaves x where the first
    // scroll put it.
    wheel(200, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(chart().bottomAxis().minimum(), 10);
    wheel(200, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(chart().leftAxis().minimum(), 1);
    EXPECT_DOUBLE_EQ(chart().bottomAxis().minimum(), 10);
}

TEST_F(SpectraMouse, CtrlClickRemovesTheSpectrumUndoablyOrOnlyHidesIt)
{
    TFrameSpectra& v = ready(3);
    // The curves: s0 at the bottom, all with the same values; shift them apart.
    for (int i = 0; i < 3; ++i)
        for (double& y : v.Spektren[static_cast<std::size_t>(i)]->OrdinatenWerte)
            y = i + 1;
    // The values were changed in the spectra only; this carries them into the plotted series, so
    // that s0, s1 and s2 lie at heights 1, 2 and 3 and the click at height 2 can hit only s1.
    v.ReCalcPlotSpectra();
    chart().updateCache();
    click(at(404, 2), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(v.Spektren.size(), 2u);
    EXPECT_EQ(v.Spektren[1]->Text1.str(), "s2");
    EXPECT_EQ(panel(0).trimmed(), "2 Spectra");
    EXPECT_EQ(v.agbUndo->toolTip(), "Undo \"remove spectrum\" ");
    EXPECT_FALSE(v.Zoomed) << "the click drew no zoom rectangle";
    ActionDataModule1()->execute("ActionUndoStep");
    ASSERT_EQ(v.Spektren.size(), 3u);
    // Undo has to put the spectrum back at its old place in the list, not at the end.
    EXPECT_EQ(v.Spektren[1]->Text1.str(), "s1");

    // With the legend's check boxes the curve is only switched off.
    chart().updateCache();
    ActionDataModule1()->execute("ActionLegendCheckBoxes");
    chart().updateCache();
    // The curve at height 3 is the third spectrum, so series 2 goes inactive while the list keeps
    // all three.
    click(at(404, 3), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(v.Spektren.size(), 3u);
    EXPECT_FALSE(chart().series(2)->active);
}

TEST_F(SpectraMouse, CtrlClickWhileFlippingRemovesTheSpectrumOfTheWindow)
{
    TMainWin& w = createShown();
    options().Plot_FlipThrough_Interval = 2;
    fill(view(), 5);
    for (int i = 0; i < 5; ++i)
        view().Spektren[static_cast<std::size_t>(i)]->OrdinatenWerte.assign(9, i + 1.0);
    ActionDataModule1()->execute("ActionFlipThroughSpectra");
    w.agbJumpRightClick(); // spectra 3 and 4
    // FlipStart counts from 1, so the window holds list indexes 2 and 3, drawn as series 0 and 1.
    // The clicked series 1 therefore stands for index 1 + 3 - 1 = 3. Taking the series number as
    // the index would remove s1 instead.
    ASSERT_EQ(view().FlipStart, 3);
    view().ReCalcPlotSpectra();
    chart().bottomAxis().setMinMax(400, 408);
    chart().leftAxis().setMinMax(0, 10);
    chart().updateCache();
    click(at(404, 4), Qt::LeftButton, Qt::ControlModifier); // series 1: spectrum "s3"
    ASSERT_EQ(view().Spektren.size(), 4u);
    // The count alone would also be right if the wrong spectrum had gone, so the names are checked
    // too.
    for (const SpekPtr& s : view().Spektren)
        EXPECT_NE(s->Text1.str(), "s3");
}

TEST_F(SpectraMouse, ClicksOnCurvesAndLegendEntriesSelectTheSpectrum)
{
    TFrameSpectra& v = ready(4);
    for (int i = 0; i < 4; ++i)
        v.Spektren[static_cast<std::size_t>(i)]->OrdinatenWerte.assign(9, i + 1.0);
    v.ReCalcPlotSpectra();
    chart().updateCache();
    // Press and release are sent separately because the wider pen exists only between them. The
    // constant curves lie at 1 to 4, so height 3 is index 2.
    press(at(402, 3));
    EXPECT_EQ(v.Frame_SpekNummer, 2);
    EXPECT_EQ(v.SeriesClicked, 2);
    EXPECT_EQ(chart().series(2)->penWidth, v.GlobalLineWidth + 2) << "highlighted while held";
    release(at(402, 3));
    EXPECT_EQ(chart().series(2)->penWidth, v.normalPenWidth(*v.Spektren[2]));
    EXPECT_EQ(v.SeriesClicked, -1);

    // The third entry shown, with the first series switched off, is series 3.
    chart().series(0)->active = false;
    // The legend is laid out again without the inactive series; its rectangle and row count are
    // valid for the three remaining entries only after this.
    chart().updateCache();
    const QRectF legend = chart().legend().rect();
    // The rows share the height left after 4 pixels of margin at top and bottom. The middle of the
    // third row is 2.5 rows down: with a height of 68 and three rows, each is 20 high and the
    // point is 54 below the top.
    const double row = (legend.height() - 8) / chart().legend().rowsShown();
    const QPointF third(legend.center().x(), legend.top() + 4 + row * 2.5);
    press(third);
    EXPECT_EQ(v.LegendClicked, 3);
    EXPECT_EQ(v.Frame_SpekNummer, 3);
    EXPECT_EQ(chart().series(3)->penWidth, v.GlobalLineWidth + 2);
    release(third);
    EXPECT_EQ(chart().series(3)->penWidth, v.normalPenWidth(*v.Spektren[3]));
}

TEST_F(SpectraMouse, TheFloatingLegendFollowsADragAndStaysInThePlot)
{
    ready(2);
    chart().updateCache();
    const QRectF r = chart().legend().rect();
    // The grip is 30 right and 6 below the legend's corner. That distance has to stay the same
    // during the drag, so moving the mouse by -100 and 40 moves the corner by the same amount.
    const QPointF grip(r.left() + 30, r.top() + 6);
    press(grip);
    move(grip + QPointF(-100, 40));
    release(grip + QPointF(-100, 40));
    chart().updateCache();
    EXPECT_NEAR(chart().legend().rect().left(), r.left() - 100, 1);
    EXPECT_NEAR(chart().legend().rect().top(), r.top() + 40, 1);
    EXPECT_EQ(view().iDragged, -1);
    // Dragged beyond the chart's corner it stops at the plot's edge.
    const QRectF now = chart().legend().rect();
    press(now.topLeft() + QPointF(30, 6));
    // Keeping the grip distance would put the corner at 2 - 30 = -28 and 2 - 6 = -4, outside the
    // chart, so the position has to be limited to the plot's top left corner.
    move(QPointF(2, 2));
    release(QPointF(2, 2));
    chart().updateCache();
    EXPECT_NEAR(chart().legend().rect().left(), chart().plotRect().left(), 0.5);
    EXPECT_NEAR(chart().legend().rect().top(), chart().plotRect().top(), 0.5);
}

TEST_F(SpectraMouse, ASpreadDragOffsetsEachSpectrumByItsPlace)
{
    TFrameSpectra& v = ready(3);
    v.Shifted = true;
    v.SpreadMode = true;
    v.ShiftMode = 1; // x only
    // The drag is 10 long on the x axis and each spectrum moves by its index times that: 0, 10 and
    // 20. The end at 415 is beyond the axis, which does no harm because the event goes straight to
    // the chart and the pixel is extrapolated.
    drag(at(405, 2), at(415, 2)); // from a point of the curves
    EXPECT_NEAR(v.Spektren[0]->xOffset, 0, 1e-9);
    EXPECT_NEAR(v.Spektren[1]->xOffset, 10, 1e-9);
    EXPECT_NEAR(v.Spektren[2]->xOffset, 20, 1e-9);
    EXPECT_DOUBLE_EQ(v.Spektren[2]->yOffset, 0);
}

TEST_F(SpectraMouse, ASpectrumDraggedOntoAnotherTabIsCopiedThere)
{
    createShown();
    TFrameSpectra* target = nullptr;
    win->CreateViewPage(ViewKind::Spectra);
    target = win->CurrentSpectraFrame;
    target->Spektren.push_back(test::record(xunit::Wavenumber, yunit::Absorbance, 4000, -10, {1, 2, 3}));
    target->ChartAddSpectrum(target->Spektren.back().get(), false);
    // Set apart from the nanometer spectra of the source, so the later check can tell that the
    // drop changed the unit of the view.
    target->Achsen.XTyp = xunit::Wavenumber;
    win->AdvOfficePager1->setActivePage(win->AdvOfficePager1->page(0));
    win->SetRibbons();
    TFrameSpectra& source = view();
    fill(source, 2);
    chart().bottomAxis().setMinMax(400, 408);
    chart().leftAxis().setMinMax(0, 10);
    chart().updateCache();
    source.AllowSpectrumDragging = true;

    QTabBar* tabs = win->AdvOfficePager1->tabWidget()->tabBar();
    // The tab lies outside the chart, but the mouse events carry chart coordinates, so its centre
    // goes through global coordinates into the chart's own system.
    const QPointF overTab = chart().mapFromGlobal(tabs->mapToGlobal(tabs->tabRect(1).center()));
    // The move over the tab switches pages, after which chart() would return the target's chart.
    // Qt keeps sending moves to the widget that got the press, and this does the same.
    grabbed = &chart();
    press(at(406, 9)); // the peak of s0 (and of s1 under it)
    move(at(406, 8));
    EXPECT_TRUE(source.SpectrumDragging);
    // The copy is made during this move, not on release. The drag state of the source is cleared
    // at once, so the further move and the release below find nothing left to drop.
    move(overTab);
    EXPECT_EQ(win->CurrentSpectraFrame.data(), target) << "the page under the mouse shows";
    ASSERT_EQ(target->Spektren.size(), 2u);
    EXPECT_EQ(target->Spektren[1]->Text1.str(), "s0");
    EXPECT_EQ(target->SpectraChart->seriesCount(), 2);
    EXPECT_EQ(target->Achsen.XTyp, xunit::Nanometer) << "the view follows the spectrum dropped";
    EXPECT_EQ(source.Spektren.size(), 2u) << "a copy";
    EXPECT_FALSE(source.SpectrumDragging);
    EXPECT_EQ(source.DraggedSpectrum, -1);
    move(overTab + QPointF(5, 0));
    release(overTab + QPointF(5, 0));
    EXPECT_EQ(target->Spektren.size(), 2u) << "one copy per drag";
}

TEST_F(SpectraMouse, TheMultiCursorShowsEveryValueAndADashOutsideASpectrum)
{
    TFrameSpectra& v = ready(2);
    // Its points run from 420 to 422, outside the axis of 400 to 408, so the cursor never meets it
    // and its line shows a dash. The zeros of the first spectrum make sure that a value of 0 is
    // not taken for a missing one.
    v.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 420, 1, {5, 5, 5}));
    v.ChartAddSpectrum(v.Spektren.back().get(), false);
    v.Spektren[0]->OrdinatenWerte.assign(9, 0.0); // a true zero
    v.Spektren[1]->OrdinatenWerte = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    v.ReCalcPlotSpectra();
    chart().updateCache();
    ActionDataModule1()->execute("ActionMultiCursor");
    ASSERT_TRUE(v.CursorTool_an);
    EXPECT_DOUBLE_EQ(v.MultiCursor->x, 404) << "in the middle of the range";
    // The second spectrum rises by 1 per nanometer from 0 at 400, so it reads 4 at 404 and 2 at
    // 402. The label holds the same text with plain line feeds.
    EXPECT_EQ(v.multiCursorText(), "X: \r\n404\r\nY:  \r\n 0\r\n 4\r\n - \r\n");
    EXPECT_EQ(win->MultiCursorLabel->text(), "X: \n404\nY:  \n 0\n 4\n - \n");

    // Dragged by its line to 402.
    drag(at(404, 5), at(402, 5));
    EXPECT_NEAR(v.MultiCursor->x, 402, 1e-9);
    EXPECT_EQ(v.multiCursorText(), "X: \r\n402\r\nY:  \r\n 0\r\n 2\r\n - \r\n");
    EXPECT_FALSE(v.Zoomed) << "the cursor took the drag";

    // A dot in the curve's colour where it meets the cursor.
    const QImage img = chart().toImage(chart().size());
    // Two pixels above the crossing is still on the cursor's vertical line, so the curve's colour
    // there shows that a dot was painted over it.
    const QPoint dot = at(402, 2).toPoint() + QPoint(0, -2);
    EXPECT_EQ(QColor(img.pixel(dot)), chart().series(1)->color);

    // Off again: the panel goes.
    key(Qt::Key_F2);
    EXPECT_FALSE(v.CursorTool_an);
    EXPECT_EQ(v.MultiCursor, nullptr);
    EXPECT_FALSE(win->MultiCursorPanel->isVisibleTo(win.get()));
}

TEST_F(SpectraMouse, ZoomInfoExplainsTheMouse)
{
    TFrameSpectra& v = ready(1);
    QTest::mouseClick(v.AdvGlowButton10, Qt::LeftButton);
    ASSERT_EQ(prompts->shown.size(), 1u);
    // rfind with start 0 matches only at the very beginning, so this tests how the text starts;
    // the find below accepts any place.
    EXPECT_EQ(prompts->shown[0].rfind("ZOOMING & other plot interactions with MOUSE BUTTONS\r\n\r\n", 0), 0u);
    EXPECT_NE(prompts->shown[0].find("- left mouse button: double click on axis to set custom boundaries"),
              std::string::npos);
}

TEST_F(SpectraMouse, AStackedZoomSpreadsOverEveryBand)
{
    TFrameSpectra& v = ready(2);
    ASSERT_TRUE(v.SetStacked(true));
    for (int i = 0; i < 2; ++i)
        chart().customAxis(i)->setMinMax(0, 10);
    chart().updateCache();
    // Over the lower band, from 8 to 4 on its axis.
    const platform::chart::ChartAxis& lower = *chart().customAxis(1);
    const double x = chart().bottomAxis().pixelOf(401);
    // at() measures on the left axis, but each stacked band has its own, so the pixels come from
    // the lower band's axis.
    drag(QPointF(x, lower.pixelOf(8)), QPointF(chart().bottomAxis().pixelOf(405), lower.pixelOf(4)));
    // Every band scales by the rectangle's height about its middle, 6: to 3.6 .. 7.6.
    for (int i = 0; i < 2; ++i) {
        // The rectangle covers 4 of the band's 10 units, a factor of 0.4. The distances from the
        // middle to the old limits, 6 down and 4 up, shrink by it. The upper band gets the same
        // limits although the mouse was never over it.
        EXPECT_NEAR(chart().customAxis(i)->minimum(), 6 - 6 * 0.4, 0.15) << i;
        EXPECT_NEAR(chart().customAxis(i)->maximum(), 6 + 4 * 0.4, 0.15) << i;
    }
}

} // namespace
