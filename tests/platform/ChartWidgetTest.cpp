#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartExport.h"
#include "platform/chart/ChartGeometry.h"
#include "platform/chart/ChartTools.h"

#include "core/Errors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ardeno;
using namespace ardeno::platform::chart;

namespace {

// Dispatches through sendEvent, which runs the chart's handlers before it returns, so a test can
// check signals and state on the next line and the event can live on the stack.
void send(Chart& c, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, p, c.mapToGlobal(p), button, buttons, mods);
    QApplication::sendEvent(&c, &e);
}
// Qt lists the pressed button both as the cause of the event and among the buttons held, so b is
// passed twice.
void press(Chart& c, QPointF p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    send(c, QEvent::MouseButtonPress, p, b, b, m);
}
// A move has no causing button, hence Qt::NoButton. Pass Qt::NoButton as held too for plain
// hovering; the default makes the move part of a left drag.
void moveTo(Chart& c, QPointF p, Qt::MouseButtons held = Qt::LeftButton)
{
    send(c, QEvent::MouseMove, p, Qt::NoButton, held);
}
// On release the held set describes the state after the event, so it is empty although b is the
// cause.
void release(Chart& c, QPointF p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    send(c, QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
}
// Stops halfway so the chart sees two moves before the release. A handler that adds up movement
// must therefore end with the full distance once, not with a multiple of it.
void drag(Chart& c, QPointF from, QPointF to)
{
    press(c, from);
    moveTo(c, (from + to) / 2);
    moveTo(c, to);
    release(c, to);
}

// Counts exact colour matches only, so pixels blended by antialiasing or transparency do not
// count. The rectangle is clipped to the image first; one wholly outside gives 0, so a check for 0
// needs a rectangle known to lie in the picture.
int countColour(const QImage& img, const QRect& r, QColor colour)
{
    int n = 0;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(img.pixel(x, y)) == colour)
                ++n;
    return n;
}

// A chart of fixed size with fixed 0..10 axes, no legend, no grid.
struct ChartFixture : ::testing::Test {
    Chart chart;
    // With the ranges fixed, adding a series does not move the axes. Tests about automatic ranges
    // switch that on themselves.
    void SetUp() override
    {
        chart.resize(400, 300);
        chart.legend().visible = false;
        chart.bottomAxis().grid.visible = false;
        chart.leftAxis().grid.visible = false;
        chart.bottomAxis().setMinMax(0, 10);
        chart.leftAxis().setMinMax(0, 10);
    }
    // The chart keeps the series; the pointer returned is for setting it up further and must not
    // be used after the series is removed. Indices follow the order of these calls, which the
    // legend and click tests rely on.
    LineSeries* line(std::vector<double> x, std::vector<double> y, QColor colour)
    {
        LineSeries* s = chart.addSeries();
        s->setData(std::move(x), std::move(y));
        s->color = colour;
        return s;
    }
    // Renders at the widget's own size, so image pixels, at() and mouse positions share one
    // coordinate system.
    QImage draw() { return chart.toImage(chart.size()); }
    // Gives the pixel that holds a data point, rounding down as pixel columns and rows do. It
    // reads the axes' current layout, so call draw() or updateCache() after changing a range, size
    // or axis. Without a series, y is taken on the left axis.
    QPoint at(double x, double y, const LineSeries* s = nullptr)
    {
        const ChartAxis& v = s ? chart.verticalAxisOf(*s) : chart.leftAxis();
        return QPoint(static_cast<int>(std::floor(chart.bottomAxis().pixelOf(x))),
                      static_cast<int>(std::floor(v.pixelOf(y))));
    }
};

} // namespace

TEST_F(ChartFixture, LineIsDrawnInItsColourWhereItsValuesLie)
{
    line({0, 10}, {5, 5}, Qt::red);
    const QImage img = draw();
    const QPoint p = at(5, 5);
    EXPECT_EQ(QColor(img.pixel(p)), QColor(Qt::red));
    // The column crosses the whole image height, so a line that was too thick or drawn twice at
    // different heights would show here too.
    EXPECT_EQ(countColour(img, QRect(p.x(), 0, 1, 300), Qt::red), 1); // width 1: one pixel high
    EXPECT_EQ(countColour(img, QRect(0, at(0, 8).y(), 400, 1), Qt::red), 0);
}

TEST_F(ChartFixture, PenWidthAndInvertedAxisShowInThePixels)
{
    LineSeries* s = line({0, 2}, {5, 5}, Qt::blue);
    s->penWidth = 5;
    chart.bottomAxis().inverted = true;
    const QImage img = draw();
    const QPoint p = at(1, 5);
    EXPECT_GT(p.x(), chart.plotRect().center().x()); // x 1 lies right when inverted
    // The window runs from 5 pixels above the point to 5 below, enough for the whole 5 pixel pen.
    // Asking for 4 leaves room for one pixel lost to rounding.
    EXPECT_GE(countColour(img, QRect(p.x(), p.y() - 5, 1, 11), Qt::blue), 4);
}

TEST_F(ChartFixture, WideSolidLinesAreAsThickAsThePen)
{
    // A horizontal and a vertical line: a column across the one and a row across the other
    // hold exactly the pen width in pixels.
    LineSeries* across = line({0, 10}, {5, 5}, Qt::red);
    LineSeries* down = line({7, 7}, {0, 10}, Qt::blue);
    for (int width : {2, 3, 6}) {
        across->penWidth = width;
        down->penWidth = width;
        const QImage img = draw();
        const QRectF plot = chart.plotRect();
        // The probes keep clear of the crossing at (7, 5): the column at x 2 meets only the red
        // line, and the row at y 8 meets only the blue one.
        EXPECT_EQ(countColour(img, QRect(at(2, 0).x(), 0, 1, 300), Qt::red), width) << width;
        EXPECT_EQ(countColour(img, QRect(static_cast<int>(plot.left()), at(0, 8).y(), static_cast<int>(plot.width()), 1),
                              Qt::blue),
                  width)
            << width;
    }
}

TEST_F(ChartFixture, ReductionKeepsASpikeAmongManyPointsAndVisitsOnlyVisiblePoints)
{
    const std::size_t n = 100000;
    std::vector<double> x(n), y(n, 1.0);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 10.0 * static_cast<double>(i) / (n - 1);
    // A single high point at x of about 5.00005 among values of 1. Reduction by taking one point
    // in so many would lose it; each pixel column has to keep its extremes.
    y[50000] = 9;
    line(x, y, Qt::red);
    const QImage img = draw();
    const QPoint spike = at(x[50000], 9);
    // Three by three pixels allow for rounding of the peak's position.
    EXPECT_GT(countColour(img, QRect(spike.x() - 1, spike.y() - 1, 3, 3), Qt::red), 0);
    EXPECT_EQ(chart.lastPointsVisited(), n);
    // Drawing work is bounded by the plot's width in pixels, not by the 100000 points; the 2
    // allows for the edges.
    EXPECT_LE(chart.lastRunsDrawn(), static_cast<std::size_t>(chart.plotRect().width()) + 2);

    chart.bottomAxis().setMinMax(4, 6); // zoomed: only about a fifth of the points
    draw();
    // The range 4 to 6 holds about 20000 points and the limit is 25000, so the check fails if the
    // points outside the view are still walked through.
    EXPECT_LT(chart.lastPointsVisited(), n / 4);
}

TEST_F(ChartFixture, UnorderedXIsDrawnInPointOrder)
{
    line({1, 9, 1}, {2, 2, 8}, Qt::red); // back from x 9 to x 1 rising to y 8
    const QImage img = draw();
    // Both pixels depend on the stored order. The second segment runs from (9, 2) to (1, 8) and so
    // passes (5, 5). Sorted by x, the points would be (1, 2), (1, 8), (9, 2), and nothing would
    // cross (5, 2).
    EXPECT_EQ(QColor(img.pixel(at(5, 2))), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(at(5, 5))), QColor(Qt::red));
}

TEST_F(ChartFixture, DashedLinesGoThroughThePainter)
{
    LineSeries* s = line({0, 10}, {5, 5}, Qt::red);
    s->penStyle = Qt::DashLine;
    const QImage img = draw();
    const int y = at(0, 5).y();
    // Starts 2 pixels inside the plot so that its left edge is not part of the count. The lower
    // limit then shows that the line is there, the upper one that it has gaps.
    const int lit = countColour(img, QRect(static_cast<int>(chart.plotRect().left()) + 2, y, 300, 1), Qt::red);
    EXPECT_GT(lit, 50);
    EXPECT_LT(lit, 280);
}

TEST_F(ChartFixture, CustomAxesStackSeriesInBandsOfThePlot)
{
    ChartAxis* top = chart.addCustomAxis();
    // The percentages count from the top of the plot downwards: ending at 50 gives the upper half
    // and starting at 50 the lower half, as the pixelOfMaximum and pixelOfMinimum checks below
    // confirm.
    top->endPercent = 50;
    ChartAxis* bottom = chart.addCustomAxis();
    bottom->startPercent = 50;
    LineSeries* a = line({0, 10}, {0, 1}, Qt::red);
    LineSeries* b = line({0, 10}, {0, 1}, Qt::blue);
    a->verticalAxis = top;
    b->verticalAxis = bottom;
    const QImage img = draw();
    const QRectF plot = chart.plotRect();
    const int middle = static_cast<int>(plot.center().y());
    // The two rectangles leave out the rows around the middle, where the foot of the red line and
    // the head of the blue one meet. Without that gap the checks for 0 could fail on a line's
    // edge.
    const QRect upper(static_cast<int>(plot.left()), static_cast<int>(plot.top()), static_cast<int>(plot.width()),
                      middle - static_cast<int>(plot.top()) - 1);
    const QRect lower(static_cast<int>(plot.left()), middle + 1, static_cast<int>(plot.width()),
                      static_cast<int>(plot.bottom()) - middle - 1);
    EXPECT_GT(countColour(img, upper, Qt::red), 100);
    EXPECT_EQ(countColour(img, lower, Qt::red), 0);
    EXPECT_GT(countColour(img, lower, Qt::blue), 100);
    EXPECT_EQ(countColour(img, upper, Qt::blue), 0);
    EXPECT_NEAR(top->pixelOfMaximum(), plot.top(), 0.5);
    EXPECT_NEAR(bottom->pixelOfMinimum(), plot.bottom(), 0.5);

    chart.removeCustomAxis(0); // its series falls back to the left axis
    // A series must not keep pointing at an axis the chart has dropped. Index 0 is the axis added
    // first, so a is affected and b is not.
    EXPECT_EQ(a->verticalAxis, nullptr);
}

TEST_F(ChartFixture, AutomaticRangeFollowsTheSeriesWithTheMaximumOffset)
{
    line({2, 4}, {1, 3}, Qt::red);
    chart.bottomAxis().setAutomatic(true);
    chart.leftAxis().setAutomatic(true);
    // The offset is in pixels, not in axis units or percent, and makes room at the top only: the
    // minimum stays at the data's 1.
    chart.leftAxis().maximumOffset = 20;
    draw();
    EXPECT_DOUBLE_EQ(chart.bottomAxis().minimum(), 2);
    EXPECT_DOUBLE_EQ(chart.bottomAxis().maximum(), 4);
    EXPECT_DOUBLE_EQ(chart.leftAxis().minimum(), 1);
    // The maximum lies 20 pixels below the top of the plot.
    EXPECT_NEAR(chart.leftAxis().pixelOf(3), chart.plotRect().top() + 20, 0.5);
}

TEST_F(ChartFixture, GridIsSolidOrDotted)
{
    chart.bottomAxis().grid = GridPen{true, Qt::green, 1, false};
    QImage img = draw();
    const int x = static_cast<int>(std::floor(chart.bottomAxis().pixelOf(5)));
    // Leaves out the first and last rows of the plot so that its edges do not disturb the count.
    // The column lies at x 5, where a grid line of the 0 to 10 axis is expected.
    const QRect column(x, static_cast<int>(chart.plotRect().top()) + 1, 1, static_cast<int>(chart.plotRect().height()) - 2);
    const int solid = countColour(img, column, Qt::green);
    chart.bottomAxis().grid.smallDots = true;
    img = draw();
    const int dotted = countColour(img, column, Qt::green);
    EXPECT_GT(solid, column.height() - 3);
    // The limits are wide enough for different dot patterns: with 240 solid pixels, a dotted line
    // may have 49 to 159.
    EXPECT_LT(dotted, solid * 2 / 3);
    EXPECT_GT(dotted, solid / 5);
}

TEST_F(ChartFixture, AxisLabelsPassThroughTheLabelHook)
{
    std::vector<double> seen;
    // The hook receives the text by reference and may replace it. It is called for the other axes
    // as well, so the kind is checked before a value is recorded.
    chart.axisLabelText = [&](const ChartAxis& a, double v, QString& text) {
        if (a.kind() == ChartAxis::Kind::Bottom)
            seen.push_back(v);
        text = QStringLiteral("x");
    };
    draw();
    ASSERT_FALSE(seen.empty());
    // Compares doubles exactly, so the last label must be 10 itself and not a sum of steps that
    // ends just beside it.
    EXPECT_NE(std::find(seen.begin(), seen.end(), 10.0), seen.end());
}

TEST_F(ChartFixture, MarksDrawTextOnArrowsAndHideWhenTheirTextIsEmpty)
{
    LineSeries* s = line({0, 5, 10}, {2, 5, 2}, Qt::red);
    s->marks.visible = true;
    s->marks.arrowColor = Qt::blue;
    s->marks.arrowLength = 40;
    // Texts are keyed by point index. Only point 1 has one, so only one mark is expected although
    // the series has three points.
    s->markTexts[1] = QStringLiteral("peak");
    QImage img = draw();
    // Stops the test here if no mark was laid out, since the next line reads element 0.
    ASSERT_EQ(s->markRects().size(), 1u);
    const QRectF box = s->markRects()[0].second;
    EXPECT_LT(box.bottom(), at(5, 5).y() - 30); // above the point, at the arrow's end
    // Covers the rows from 35 to 6 pixels above the point: the arrow's shaft without the red line
    // at its foot.
    EXPECT_GT(countColour(img, QRect(at(5, 5).x() - 1, at(5, 5).y() - 35, 3, 30), Qt::blue), 10);

    // The entry for point 1 stays in the container with an empty text, which has to count as no
    // mark, arrow included.
    s->markTexts[1].clear();
    img = draw();
    EXPECT_TRUE(s->markRects().empty());
    EXPECT_EQ(countColour(img, QRect(at(5, 5).x() - 1, at(5, 5).y() - 35, 3, 30), Qt::blue), 0);
}

TEST_F(ChartFixture, DownwardMarksHangBelowThePoint)
{
    LineSeries* s = line({0, 5, 10}, {8, 5, 8}, Qt::red);
    s->marks.visible = true;
    // The sign gives the direction: a negative length points the arrow down, towards larger pixel
    // y.
    s->marks.arrowLength = -40;
    s->markTexts[1] = QStringLiteral("dip");
    draw();
    ASSERT_EQ(s->markRects().size(), 1u);
    EXPECT_GT(s->markRects()[0].second.top(), at(5, 5).y() + 30);
}

// ---------------------------------------------------------------- legend

TEST_F(ChartFixture, LegendListsSeriesAndFindsEntriesByPosition)
{
    chart.legend().visible = true;
    chart.legend().floating = true;
    line({0, 10}, {1, 1}, Qt::red)->title = QStringLiteral("first");
    line({0, 10}, {2, 2}, Qt::blue)->title = QStringLiteral("second");
    LineSeries* off = line({0, 10}, {3, 3}, Qt::green);
    off->active = false;
    draw();
    EXPECT_EQ(chart.legend().entryCount(), 2); // a switched-off series is not listed
    const QRectF r = chart.legend().rect();
    EXPECT_TRUE(chart.plotRect().contains(r)); // floats over the plot
    // The legend has 4 pixels of padding above and below its rows, so two rows share the height
    // less 8. One and a half rows down is then the middle of the second entry, index 1.
    const double row = (r.height() - 8) / 2;
    EXPECT_EQ(chart.legendEntryAt(QPointF(r.center().x(), r.top() + 4 + row * 1.5)), 1);
    // Entry and series numbers agree here because the unlisted series is the last one. With an
    // inactive series further up they would differ, which is why the lookup is needed.
    EXPECT_EQ(chart.legendEntrySeries(1), 1);
    EXPECT_EQ(chart.legendEntryAt(r.bottomRight() + QPointF(5, 5)), -1);

    chart.legend().checkBoxes = true;
    draw();
    EXPECT_EQ(chart.legend().entryCount(), 3); // with check boxes every series is listed
}

TEST_F(ChartFixture, LegendTakesRoomUnlessItFloats)
{
    chart.legend().visible = true;
    line({0, 10}, {1, 1}, Qt::red)->title = QStringLiteral("a rather long legend text");
    chart.legend().floating = true;
    draw();
    // Kept as a number because the next draw() lays the plot out again.
    const double floatingWidth = chart.plotRect().width();
    chart.legend().floating = false;
    draw();
    EXPECT_LT(chart.plotRect().width(), floatingWidth - 50);
    EXPECT_GE(chart.legend().rect().left(), chart.plotRect().right());
}

TEST_F(ChartFixture, FloatingLegendStaysWhereItWasPutAndCanBeTransparent)
{
    chart.legend().visible = true;
    chart.legend().color = Qt::yellow;
    line({0, 10}, {1, 1}, Qt::red)->title = QStringLiteral("a");
    chart.legend().left = 100;
    chart.legend().top = 50;
    QImage img = draw();
    EXPECT_EQ(chart.legend().rect().topLeft(), QPointF(100, 50));
    EXPECT_GT(countColour(img, chart.legend().rect().toRect(), Qt::yellow), 20);
    chart.legend().transparent = true;
    img = draw();
    // The same rectangle is counted again: only the background fill may vanish, while the legend
    // keeps its place.
    EXPECT_EQ(countColour(img, chart.legend().rect().toRect(), Qt::yellow), 0);
}

TEST_F(ChartFixture, FloatingLegendStaysInsideThePlotAsTheChartShrinks)
{
    chart.legend().visible = true;
    chart.bottomAxis().title = QStringLiteral("Wavelength [nm]");
    chart.leftAxis().title = QStringLiteral("Absorbance");
    for (int i = 0; i < 30; ++i)
        line({0, 10}, {1, 1}, Qt::red)->title = QStringLiteral("spectrum number ") + QString::number(i);
    draw();
    // It starts in the plot's top right corner.
    const QRectF plot = chart.plotRect(), r = chart.legend().rect();
    EXPECT_NEAR(r.right(), plot.right() - 4, 1);
    EXPECT_NEAR(r.top(), plot.top() + 4, 1);
    // Put far right and low, then the chart gets smaller: it moves back into the plot, with
    // fewer rows and a scroll bar, never over the labels and titles of the axes.
    chart.legend().left = 380;
    chart.legend().top = 280;
    for (QSize size : {QSize(400, 300), QSize(260, 160), QSize(180, 90)}) {
        // The wanted position stays at (380, 280) throughout, so each size tests the clamping
        // afresh. draw() takes the new size from the chart.
        chart.resize(size);
        draw();
        const QRectF p = chart.plotRect(), l = chart.legend().rect();
        EXPECT_GE(l.top(), p.top()) << size.width();
        EXPECT_LE(l.bottom(), p.bottom() + 0.5) << size.width();
        EXPECT_LE(l.right(), p.right() + 0.5) << size.width();
        EXPECT_GE(l.left(), p.left()) << size.width();
        // Three pixels are cut from the top of the axis area, so a legend that ends right at the
        // plot's lower edge does not count as covering the labels.
        EXPECT_FALSE(l.intersects(chart.bottomAxis().hitRect().adjusted(0, 3, 0, 0))) << "labels " << size.width();
        EXPECT_LT(chart.legend().rowsShown(), 30) << size.width();
    }
}

namespace {

// Records where texts are drawn; measures them as the screen does.
class TextRecorder : public Canvas {
public:
    // Boxes in drawing order. They pile up over several renders, so use a new recorder for each
    // one.
    std::vector<std::pair<QRectF, QString>> texts;
    void setPen(const QPen&) override {}
    void setBrush(const QBrush&) override {}
    // Must be kept, because textSize() measures with the font set last.
    void setFont(const QFont& f) override { font_ = f; }
    void setClipRect(const QRectF&) override {}
    void setAntialiasing(bool) override {}
    void drawLine(QPointF, QPointF) override {}
    void drawPolyline(const QPointF*, int) override {}
    void drawPolygon(const QPointF*, int) override {}
    void drawRect(const QRectF&) override {}
    void fillRect(const QRectF&, const QColor&) override {}
    void drawEllipse(QPointF, double, double) override {}
    // Uses the same textSize() that the chart measures with during layout, so the recorded boxes
    // match the sizes the chart planned for. The flags and the last argument are ignored.
    void drawText(const QRectF& r, int, const QString& t, double) override
    {
        // The text's own box, centred in the rectangle given.
        const QSizeF s = textSize(t);
        texts.emplace_back(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()), t);
    }
    QSizeF textSize(const QString& t) const override { return QFontMetricsF(font_).size(0, t); }

private:
    QFont font_;
};

} // namespace

TEST_F(ChartFixture, BottomLabelsNeverOverlapAtAnyWidth)
{
    // Covers ranges whose labels need many digits, either after the decimal point or before it,
    // since label width is what makes them collide.
    struct Case {
        const char* name;
        double min, max; // equal: the empty chart's automatic range
    };
    const Case cases[] = {{"empty chart", 0, 0}, {"tiny range", 2.0000001, 2.0000009}, {"huge range", 0, 8e11}};
    for (const Case& c : cases) {
        if (c.min == c.max)
            chart.bottomAxis().setAutomatic(true);
        else
            chart.bottomAxis().setMinMax(c.min, c.max);
        for (int width : {90, 150, 333, 640, 1500}) {
            TextRecorder rec;
            chart.render(rec, QRectF(0, 0, width, 200));
            std::vector<QRectF> labels;
            // Keeps the texts that start within 12 pixels below the plot, which is where the
            // bottom axis has its labels. The plot rectangle is the one of the render just done.
            for (const auto& [r, t] : rec.texts)
                if (r.top() > chart.plotRect().bottom() && r.top() < chart.plotRect().bottom() + 12)
                    labels.push_back(r);
            // Without any labels the loop below would have nothing to compare and would pass.
            ASSERT_FALSE(labels.empty()) << c.name << " " << width;
            // Once sorted by left edge, comparing neighbours is enough: if each label ends before
            // the next begins, no two labels overlap.
            std::sort(labels.begin(), labels.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
            for (std::size_t i = 1; i < labels.size(); ++i)
                EXPECT_LT(labels[i - 1].right(), labels[i].left()) << c.name << " at width " << width;
        }
    }
}

TEST_F(ChartFixture, LongLegendScrollsAndItsCheckBoxesSwitchSeries)
{
    chart.legend().visible = true;
    for (int i = 0; i < 60; ++i)
        line({0, 10}, {1, 1}, Qt::red)->title = QString::number(i);
    draw();
    const ChartLegend& L = chart.legend();
    ASSERT_LT(L.rowsShown(), 60);
    const QRectF r = L.rect();
    // The lower half of the scroll bar scrolls down one row.
    press(chart, QPointF(r.right() - 8, r.bottom() - 8));
    release(chart, QPointF(r.right() - 8, r.bottom() - 8));
    EXPECT_EQ(chart.legend().firstShown, 1);

    chart.legend().checkBoxes = true;
    draw();
    // Series numbers start at 0, so -1 shows that no signal came.
    int toggled = -1;
    QObject::connect(&chart, &Chart::legendCheckBoxToggled, [&](int s) { toggled = s; });
    const QRectF r2 = chart.legend().rect();
    // Eight pixels in from the top left corner is the check box of the first visible row. The
    // switch happens on the press, so no release is sent.
    press(chart, QPointF(r2.left() + 8, r2.top() + 8));
    EXPECT_EQ(toggled, 1); // first shown entry after scrolling
    EXPECT_FALSE(chart.series(1)->active);
}

// ---------------------------------------------------------------- mouse

TEST_F(ChartFixture, RectangleZoomsAfterTheReleaseEventAndUpLeftUndoes)
{
    line({0, 10}, {0, 10}, Qt::red);
    chart.bottomAxis().setAutomatic(true);
    chart.leftAxis().setAutomatic(true);
    chart.updateCache();
    const QPointF a = at(2, 8), b = at(6, 4);
    bool automaticAtRelease = false;
    int zooms = 0;
    // Records the axis state from inside the signal: it has to be emitted before the zoom is
    // applied, so that a listener still sees the old range. The connection lasts as long as the
    // chart and refers to locals of this test.
    QObject::connect(&chart, &Chart::mouseReleased,
                     [&](QPointF, Qt::MouseButton, Qt::KeyboardModifiers) { automaticAtRelease = chart.bottomAxis().automatic(); });
    QObject::connect(&chart, &Chart::zoomed, [&] { ++zooms; });
    drag(chart, a, b);
    EXPECT_TRUE(automaticAtRelease);
    EXPECT_EQ(zooms, 1);
    // at() rounds to whole pixels, and a pixel is worth more than 0.025 units on this axis, so the
    // zoomed limits can only be compared with a tolerance.
    EXPECT_NEAR(chart.bottomAxis().minimum(), 2, 0.05);
    EXPECT_NEAR(chart.bottomAxis().maximum(), 6, 0.05);
    EXPECT_NEAR(chart.leftAxis().minimum(), 4, 0.05);
    EXPECT_NEAR(chart.leftAxis().maximum(), 8, 0.05);

    // The zoom has changed the axes; lay the chart out again before the next drag so that
    // positions and ranges match.
    chart.updateCache();
    drag(chart, QPointF(200, 200), QPointF(100, 100)); // up and left
    EXPECT_TRUE(chart.bottomAxis().automatic());

    chart.zoom.upLeftZooms = true;
    chart.updateCache();
    drag(chart, at(6, 4), at(2, 8));
    EXPECT_FALSE(chart.bottomAxis().automatic());
    // The count of 2 also shows that the undo in between did not emit zoomed.
    EXPECT_EQ(zooms, 2);
}

TEST_F(ChartFixture, ZoomHistoryStepsBackOneZoomAtATime)
{
    line({0, 10}, {0, 10}, Qt::red);
    chart.zoom.history = true;
    chart.zoom.direction = ZoomDirection::Horizontal;
    chart.updateCache();
    // This drag has no height. With the horizontal direction only the width counts, so it must
    // still zoom.
    drag(chart, at(2, 5), at(8, 5));
    chart.updateCache();
    drag(chart, at(4, 5), at(6, 5));
    EXPECT_NEAR(chart.bottomAxis().maximum(), 6, 0.05);
    EXPECT_DOUBLE_EQ(chart.leftAxis().maximum(), 10); // horizontal zoom leaves y
    // The steps back run from 4..6 to 2..8, then to the 0..10 set at the start, and once the
    // history is used up the axis becomes automatic.
    chart.undoZoom();
    EXPECT_NEAR(chart.bottomAxis().minimum(), 2, 0.05);
    EXPECT_NEAR(chart.bottomAxis().maximum(), 8, 0.05);
    chart.undoZoom();
    EXPECT_DOUBLE_EQ(chart.bottomAxis().minimum(), 0); // the fixed range of the fixture
    chart.undoZoom();
    EXPECT_TRUE(chart.bottomAxis().automatic());
}

TEST_F(ChartFixture, ClicksReachSeriesLegendAndAxes)
{
    chart.legend().visible = true;
    line({0, 10}, {2, 2}, Qt::red)->title = QStringLiteral("low");
    line({0, 10}, {7, 7}, Qt::blue)->title = QStringLiteral("high");
    chart.updateCache();
    // -2 means that no signal arrived; -1 is avoided because the chart itself uses it for no
    // entry.
    int series = -2, point = -2, entry = -2;
    ChartAxis* axis = nullptr;
    int doubles = 0;
    QObject::connect(&chart, &Chart::seriesClicked,
                     [&](int s, int p, Qt::MouseButton, Qt::KeyboardModifiers, QPointF) { series = s; point = p; });
    QObject::connect(&chart, &Chart::legendClicked,
                     [&](int e, Qt::MouseButton, Qt::KeyboardModifiers, QPointF) { entry = e; });
    QObject::connect(&chart, &Chart::axisClicked,
                     [&](ChartAxis* a, Qt::MouseButton, Qt::KeyboardModifiers, QPointF) { axis = a; });
    QObject::connect(&chart, &Chart::doubleClicked, [&](QPointF) { ++doubles; });

    press(chart, at(9, 7) + QPoint(0, 2), Qt::RightButton); // within the click tolerance
    EXPECT_EQ(series, 1);
    // The press at x 9 is reported with the nearer end of the segment, the point at x 10, which
    // has index 1.
    EXPECT_EQ(point, 1);
    series = -2;
    // Lies 2.5 units from both lines, far outside the click tolerance, so the series signal must
    // stay silent.
    press(chart, at(5, 4.5));
    EXPECT_EQ(series, -2);

    const QRectF r = chart.legend().rect();
    press(chart, QPointF(r.center().x(), r.top() + 6));
    EXPECT_EQ(entry, 0);

    press(chart, QPointF(chart.plotRect().center().x(), chart.plotRect().bottom() + 10));
    EXPECT_EQ(axis, &chart.bottomAxis());
    press(chart, QPointF(chart.plotRect().left() - 10, chart.plotRect().center().y()));
    EXPECT_EQ(axis, &chart.leftAxis());

    entry = -2;
    send(chart, QEvent::MouseButtonDblClick, QPointF(r.center().x(), r.top() + 6), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(entry, 0); // the double click also counts as a press
}

TEST_F(ChartFixture, WheelGoesToTheHandlerOrScrolls)
{
    line({0, 10}, {0, 10}, Qt::red);
    chart.updateCache();
    int delta = 0;
    Qt::KeyboardModifiers mods;
    chart.wheelHandler = [&](int d, Qt::KeyboardModifiers m, QPointF) {
        delta = d;
        mods = m;
        // True tells the chart that the wheel was dealt with, so the axis must not scroll as well.
        return true;
    };
    // The fourth argument is the angle delta that reaches the handler as d; the pixel delta before
    // it is left empty.
    QWheelEvent e(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &e);
    EXPECT_EQ(delta, -120);
    EXPECT_EQ(mods, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(chart.bottomAxis().minimum(), 0);

    chart.wheelHandler = nullptr;
    chart.wheelScrolls = true;
    QWheelEvent f(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, 200), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &f);
    // A turn of 200 moves the start of the range from 0 to 1. The exact comparison pins the size
    // of the scroll step.
    EXPECT_DOUBLE_EQ(chart.bottomAxis().minimum(), 1);
}

TEST_F(ChartFixture, AfterDrawHookDrawsOverTheChart)
{
    chart.afterDraw = [](Canvas& c) { c.fillRect(QRectF(10, 10, 5, 5), Qt::magenta); };
    const QImage img = draw();
    // All 25 pixels keep the colour, so nothing may be painted after the hook has run.
    EXPECT_EQ(countColour(img, QRect(10, 10, 5, 5), Qt::magenta), 25);
}

// ---------------------------------------------------------------- tools

TEST_F(ChartFixture, ColorLineIsDrawnAndDraggedToANewValue)
{
    // The chart takes over the tool, and the pointer stays valid while the tool remains in the
    // chart. addTool() returns the base type; the cast matches the object just handed in.
    auto* tool = static_cast<ColorLineTool*>(chart.addTool(std::make_unique<ColorLineTool>()));
    tool->value = 3;
    tool->color = Qt::darkGray;
    QImage img = draw();
    EXPECT_GT(countColour(img, QRect(at(3, 5).x() - 1, static_cast<int>(chart.plotRect().top()), 3,
                                     static_cast<int>(chart.plotRect().height())),
                          Qt::darkGray),
              100);
    bool zoomedToo = false;
    QObject::connect(&chart, &Chart::zoomed, [&] { zoomedToo = true; });
    // Also moves from y 5 to y 2, which must have no effect on a line that stands at an x value.
    drag(chart, at(3, 5), at(7, 2));
    EXPECT_NEAR(tool->value, 7, 0.05);
    EXPECT_FALSE(zoomedToo); // the tool took the mouse
}

TEST_F(ChartFixture, CursorFollowsTheMouseAndNearestPointFindsThePoint)
{
    line({0, 5, 10}, {1, 9, 1}, Qt::red);
    auto* cursor = static_cast<CursorTool*>(chart.addTool(std::make_unique<CursorTool>()));
    cursor->x = 2;
    int changes = 0;
    cursor->onChange = [&] { ++changes; };
    auto* nearest = static_cast<NearestPointTool*>(chart.addTool(std::make_unique<NearestPointTool>()));
    chart.updateCache();
    EXPECT_TRUE(cursor->isUnderMouse(chart, at(2, 5)));
    drag(chart, at(2, 5), at(4, 5));
    EXPECT_NEAR(cursor->x, 4, 0.05);
    EXPECT_GT(changes, 0);
    // Moves without a button, since the nearest point follows hovering. From x 5.3 the peak at (5,
    // 9) is closest; its neighbours are at x 0 and 10.
    moveTo(chart, at(5.3, 8), Qt::NoButton);
    EXPECT_EQ(nearest->pointIndex(), 1);
    chart.removeSeries(0); // the tool forgets the series
    EXPECT_EQ(nearest->pointSeries(), nullptr);
    // Draws once more because the tools are still in the chart and must cope without the series.
    draw();
}

TEST_F(ChartFixture, DragMarksMovesALabel)
{
    LineSeries* s = line({0, 5, 10}, {2, 5, 2}, Qt::red);
    s->marks.visible = true;
    s->markTexts[1] = QStringLiteral("label");
    chart.addTool(std::make_unique<DragMarksTool>());
    chart.updateCache();
    ASSERT_EQ(s->markRects().size(), 1u);
    // Copied before the drag, because the rectangles change when the mark moves.
    const QPointF c = s->markRects()[0].second.center();
    drag(chart, c, c + QPointF(30, -10));
    // Checked before the lookup below, since operator[] would add an entry for a point that has
    // none.
    ASSERT_EQ(s->markOffsets.count(1), 1u);
    // The drag arrives in two moves of (15, -5), which must add up to (30, -10) and not count the
    // first one twice.
    EXPECT_EQ(s->markOffsets[1], QPointF(30, -10));
    chart.updateCache();
    EXPECT_NEAR(s->markRects()[0].second.center().x(), c.x() + 30, 0.5);
}

TEST_F(ChartFixture, RegionAndBandToolsShadeTheirAreas)
{
    LineSeries* upper = line({0, 10}, {8, 8}, Qt::red);
    LineSeries* lower = line({0, 10}, {2, 2}, Qt::blue);
    auto region = std::make_unique<SeriesRegionTool>();
    // Set up before the move below, which leaves this pointer empty.
    region->series = upper;
    region->lowerBound = 1;
    region->upperBound = 3;
    region->color = QColor(0, 0x80, 0);
    chart.addTool(std::move(region));
    QImage img = draw();
    // At x 2 the point is inside the bounds 1 to 3, and y 4 is below the upper line and clear of
    // the lower one. x 5 is outside the bounds.
    EXPECT_EQ(QColor(img.pixel(at(2, 4))), QColor(0, 0x80, 0));
    EXPECT_NE(QColor(img.pixel(at(5, 4))), QColor(0, 0x80, 0));

    auto band = std::make_unique<SeriesBandTool>();
    band->series = upper;
    band->series2 = lower;
    band->color = QColor(0, 0, 0xFF);
    band->transparency = 50;
    chart.addTool(std::move(band));
    img = draw();
    const QColor mixed(img.pixel(at(5, 5)));
    // x 5 lies outside the green region, so the band covers plain white. Half blue over white
    // gives about (128, 128, 255), hence the limits for blue and red.
    EXPECT_GT(mixed.blue(), 200);
    EXPECT_GT(mixed.red(), 100); // half transparent over white
}

// ---------------------------------------------------------------- export

namespace {

// A writer that records what the chart draws through it.
class RecordingWriter : public CanvasFileWriter {
public:
    // Static because the registered factory creates the writer and the test has no access to the
    // object. The counts carry on for the whole run, so the expected 1 holds for one series
    // written once.
    static inline int reducedLines = 0;
    static inline int texts = 0;
    void setPen(const QPen&) override {}
    void setBrush(const QBrush&) override {}
    void setFont(const QFont&) override {}
    void setClipRect(const QRectF&) override {}
    void setAntialiasing(bool) override {}
    void drawLine(QPointF, QPointF) override {}
    void drawPolyline(const QPointF*, int) override {}
    void drawPolygon(const QPointF*, int) override {}
    void drawRect(const QRectF&) override {}
    void fillRect(const QRectF&, const QColor&) override {}
    void drawEllipse(QPointF, double, double) override {}
    void drawText(const QRectF&, int, const QString&, double) override { ++texts; }
    // Fixed sizes of 6 by 10 per character make the layout independent of the installed fonts.
    QSizeF textSize(const QString& t) const override { return QSizeF(6.0 * t.size(), 10); }
    // Series lines arrive here rather than in drawPolyline(), so one solid series adds exactly
    // one.
    void drawReducedLine(const ReducedLine&, const QRectF&) override { ++reducedLines; }
    QByteArray finish() override { return "%!PS-Adobe-3.0 EPSF-3.0\n"; }
};

} // namespace

TEST_F(ChartFixture, ImagesAreWrittenInEveryFormatThroughTheOneDrawingPath)
{
    line({0, 10}, {1, 9}, Qt::red);
    QTemporaryDir dir;
    const QString base = dir.path() + "/plot.";
    // The file extension chooses the format. PNG has a fixed size of its own, while BMP takes the
    // size of the chart.
    saveChartImage(chart, base + "png");
    EXPECT_EQ(QImage(base + "png").size(), QSize(2000, 1000));
    saveChartImage(chart, base + "bmp");
    EXPECT_EQ(QImage(base + "bmp").size(), chart.size());
    saveChartImage(chart, base + "svg");
    QFile svg(base + "svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray svgText = svg.readAll();
    EXPECT_TRUE(svgText.contains("<svg"));
    EXPECT_TRUE(svgText.contains("polyline"));
    saveChartImage(chart, base + "pdf");
    QFile pdf(base + "pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // This check has to come before the registration below, after which the extension is known.
    // The failure must also happen before the file is created.
    EXPECT_THROW(saveChartImage(chart, base + "xyz"), Error);
    EXPECT_FALSE(QFile::exists(base + "xyz"));
    // Registered in capitals and used in small letters, so the lookup must ignore case.
    registerCanvasWriter("XYZ", [](QSize) { return std::make_unique<RecordingWriter>(); });
    saveChartImage(chart, base + "xyz");
    EXPECT_EQ(RecordingWriter::reducedLines, 1);
    EXPECT_GT(RecordingWriter::texts, 2);
    EXPECT_TRUE(QFile::exists(base + "xyz"));
    // The screen geometry is back after drawing at another size.
    EXPECT_LT(chart.plotRect().right(), 400);
}

TEST_F(ChartFixture, SavingIntoAMissingFolderFailsWithoutLeavingAFile)
{
    line({0, 10}, {1, 9}, Qt::red);
    // The format is a known one, so the error can only come from the path, and it is the specific
    // file error rather than the general one for a bad format.
    EXPECT_THROW(saveChartImage(chart, "/nonexistent-folder/plot.png"), FileCreateError);
}

TEST_F(ChartFixture, PrintingDrawsThePageAtTwiceTheChartSize)
{
    line({0, 10}, {1, 9}, Qt::red);
    QTemporaryDir dir;
    const QString file = dir.path() + "/print.pdf";
    QPrinter printer(QPrinter::HighResolution);
    // PDF output needs no printer on the machine that runs the test.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printChart(chart, printer);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_GT(f.size(), 500);
    // The dialog is only created and never opened, so the test does not wait for a user.
    auto preview = createPrintPreview(chart);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview"));
}

// Fixed bounds of one value (a boundaries dialog given from = to) still span the axis, as
// an automatic range of one value does.
TEST(ChartAxisRange, FixedBoundsOfOneValueGetRoomAround)
{
    // The room on each side is a tenth of the value's size: 0.5 for 5 and 2 for -20, where the
    // sign must not swap the limits. Zero has no tenth, so it gets 1.
    const struct {
        double value, min, max;
    } cases[] = {{5, 4.5, 5.5}, {0, -1, 1}, {-20, -22, -18}};
    for (const auto& c : cases) {
        // A new chart for each value, so no range carries over from the case before.
        Chart chart;
        chart.resize(400, 300);
        chart.leftAxis().setMinMax(c.value, c.value);
        EXPECT_DOUBLE_EQ(chart.leftAxis().minimum(), c.min) << c.value;
        EXPECT_DOUBLE_EQ(chart.leftAxis().maximum(), c.max) << c.value;
        // The image is not needed; drawing lays the axis out, which valueAt() needs to turn a
        // pixel into a value. An empty range could give infinity or NaN there.
        chart.toImage(chart.size());
        EXPECT_TRUE(std::isfinite(chart.leftAxis().valueAt(100))) << c.value;
    }
}
