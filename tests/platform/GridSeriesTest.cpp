/*
 * Draws small grids of values into images and compares single pixels with the colour the grid
 * series gives for a level. A helper builds a chart of fixed size with one series in it. Its image
 * call has to come before data points are turned into pixels, because the positions belong to the
 * last drawing. Further tests cover the mapping from value to level, turning the landscape with
 * the mouse and the SVG export.
 */
#include "platform/chart/Chart.h"
#include "platform/chart/ChartExport.h"
#include "platform/chart/GridSeries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSet>

#include <cmath>
#include <vector>

using namespace ardeno::platform::chart;

namespace {

// A chart holding one grid series, sized for drawing.
struct GridChart {
    Chart chart;
    // Borrowed: the series is moved into the chart, so this pointer must not be deleted.
    GridSeries* grid = nullptr;
    explicit GridChart(std::vector<double> x, std::vector<double> z, std::vector<double> v)
    {
        // A fixed size keeps the pixel positions the same from run to run.
        chart.resize(400, 300);
        chart.legend().visible = false;
        chart.marginRight = 20;
        auto g = std::make_unique<GridSeries>();
        g->setGrid(std::move(x), std::move(z), std::move(v));
        g->colorStops = gridColorScheme(2);
        grid = static_cast<GridSeries*>(chart.addTool(std::move(g)));
    }
    QImage image() { return chart.toImage(chart.size()); }
    // The pixel of a data point in a flat plot of the last drawing.
    QPoint pixel(double x, double z) const
    {
        return QPoint(static_cast<int>(std::floor(chart.bottomAxis().pixelOf(x))),
                      static_cast<int>(std::floor(chart.leftAxis().pixelOf(z))));
    }
};

// Delivers the event at once, without the event queue. The button is the one that changed and held
// is the state after the event, so a move passes NoButton with the left button held.
void mouse(Chart& c, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, p, c.mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(&c, &e);
}

} // namespace

TEST(GridSeries, LevelsSpreadEvenlyAndTakeTheSchemeColours)
{
    GridSeries g;
    g.setGrid({0, 1}, {0, 1}, {0, 2.5, 5, 10});
    g.steps = 4;
    g.colorStops = gridColorScheme(2); // yellow, green, blue
    // The range 0 to 10 in 4 steps gives levels 2.5 wide: 7.4 / 2.5 is 2.96, so level 2. The
    // maximum 10 would come out as 4 and is held at 3, and values outside the range go to the
    // nearest end level.
    const struct {
        double v;
        int level;
    } cases[] = {{0, 0}, {2.49, 0}, {2.5, 1}, {7.4, 2}, {9.99, 3}, {10, 3}, {-5, 0}, {50, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(g.levelOf(c.v), c.level) << c.v;
    // NaN belongs to no level, which -1 stands for.
    EXPECT_EQ(g.levelOf(std::nan("")), -1);
    EXPECT_DOUBLE_EQ(g.levelValue(2), 5.0);
    EXPECT_EQ(g.levelColor(0), QColor(255, 255, 0));
    EXPECT_EQ(g.levelColor(3), QColor(0, 0, 255));
    // Level 1 of 4 lies two thirds of the way from yellow to green.
    EXPECT_EQ(g.levelColor(1), QColor(85, 170, 0));

    // Schemes 0 to 7 need two colours or more to blend between; a number outside that range gives
    // an empty list.
    for (int scheme = 0; scheme < 8; ++scheme)
        EXPECT_GE(gridColorScheme(scheme).size(), 2u) << scheme;
    EXPECT_TRUE(gridColorScheme(8).empty());
    EXPECT_TRUE(gridColorScheme(-1).empty());

    // A grid of one value: every point at level 0, no division by a zero range.
    GridSeries flat;
    flat.setGrid({1}, {1}, {3});
    EXPECT_EQ(flat.levelOf(3), 0);
}

TEST(GridSeries, FlatPlotsColourThePlotByGridValue)
{
    // The top value at (x 1, z 1); the contour interpolates, the colour grid takes the
    // nearest grid point.
    const struct {
        GridKind kind;
        double x, z;
        int level;
    } cases[] = {
        {GridKind::Contour, 0.98, 0.98, 19},     {GridKind::Contour, 0.6, 0.6, 7},
        {GridKind::Contour, 0.02, 0.02, 0},      {GridKind::ColorGrid, 0.7, 0.7, 19},
        {GridKind::ColorGrid, 0.3, 0.7, 0},      {GridKind::ColorGrid, 0.3, 0.3, 0},
    };
    // The expected levels fit 20 steps of 0.5. The contour at (0.6, 0.6) interpolates to 0.6 * 0.6
    // * 10 = 3.6, which is level 7. The colour grid at (0.7, 0.7) takes the corner value 10, which
    // is level 19.
    for (const auto& c : cases) {
        GridChart gc({0, 1}, {0, 1}, {0, 0, 0, 10});
        gc.grid->kind = c.kind;
        // Drawn before the pixel lookup below, which uses the axes as this drawing left them.
        const QImage img = gc.image();
        EXPECT_DOUBLE_EQ(gc.chart.bottomAxis().minimum(), 0.0);
        EXPECT_DOUBLE_EQ(gc.chart.leftAxis().maximum(), 1.0);
        EXPECT_EQ(QColor(img.pixel(gc.pixel(c.x, c.z))), gc.grid->levelColor(c.level))
            << static_cast<int>(c.kind) << " at " << c.x << ", " << c.z;
    }
}

TEST(GridSeries, UnsortedPositionsDrawAsSorted)
{
    // Values run through z fastest: the first two belong to x 1 at z 10 and 20. In the shuffled
    // grid the first value, 5, belongs to x 3 and z 20, the same point as the last value here.
    GridChart sorted({1, 2, 3}, {10, 20}, {0, 1, 2, 3, 4, 5});
    GridChart shuffled({3, 1, 2}, {20, 10}, {5, 4, 1, 0, 3, 2});
    for (GridChart* gc : {&sorted, &shuffled})
        gc->grid->kind = GridKind::Contour;
    EXPECT_EQ(sorted.image(), shuffled.image());
}

TEST(GridSeries, GridLinesAreDrawnOnlyWhenAsked)
{
    // Equal values give the cells one colour, so a red pixel can come only from the lines.
    GridChart gc({0, 1, 2, 3}, {0, 1, 2, 3}, std::vector<double>(16, 1.0));
    gc.grid->kind = GridKind::ColorGrid;
    const QImage plain = gc.image();
    gc.grid->lines = true;
    gc.grid->lineColor = Qt::red;
    const QImage lined = gc.image();
    // The cell edge halfway between x 1 and x 2.
    const QPoint edge((gc.pixel(1, 1).x() + gc.pixel(2, 1).x()) / 2, gc.pixel(1, 1.5).y());
    bool redFound = false;
    // Rounding can put the line one pixel to either side of the computed edge.
    for (int dx = -1; dx <= 1; ++dx)
        redFound = redFound || QColor(lined.pixel(edge + QPoint(dx, 0))) == QColor(Qt::red);
    EXPECT_TRUE(redFound);
    EXPECT_NE(QColor(plain.pixel(edge)), QColor(Qt::red));
}

TEST(GridSeries, TheLandscapePeakTakesTheTopColourAndDraggingTurnsIt)
{
    // A plateau of the largest value in the middle of a 21 x 40 grid.
    std::vector<double> x, z, v;
    for (int i = 0; i < 21; ++i)
        x.push_back(250 + 10 * i);
    for (int j = 0; j < 40; ++j)
        z.push_back(300 + 5 * j);
    // The plateau is 5 by 7 points of 100, while the ridge around it stays at 10 or below.
    // Rounding the peak to a whole pixel therefore still hits the top colour.
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 40; ++j)
            v.push_back(std::abs(i - 10) <= 2 && std::abs(j - 20) <= 3 ? 100.0 : 10.0 * std::exp(-0.01 * (j - 20) * (j - 20)));
    for (GridKind kind : {GridKind::Surface, GridKind::IsoSurface}) {
        GridChart gc(x, z, v);
        gc.chart.bottomAxis().visible = gc.chart.leftAxis().visible = false;
        gc.grid->view3D = true;
        gc.grid->kind = kind;
        gc.grid->rotation = 40;
        gc.grid->elevation = 30;
        const QImage img = gc.image();
        const QPointF peak = gc.grid->projectedPoint(10, 20);
        EXPECT_TRUE(gc.chart.plotRect().contains(peak));
        EXPECT_EQ(QColor(img.pixel(peak.toPoint())), gc.grid->levelColor(gc.grid->steps - 1)) << static_cast<int>(kind);
        // A grid of 21 by 40 points has 20 by 39 cells, and none may be left out.
        EXPECT_EQ(gc.grid->lastCellsDrawn(), 20 * 39);

        // A drag turns it; the chart does not zoom meanwhile.
        const QPointF start = gc.chart.plotRect().center();
        mouse(gc.chart, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        mouse(gc.chart, QEvent::MouseMove, start + QPointF(40, 20), Qt::NoButton, Qt::LeftButton);
        mouse(gc.chart, QEvent::MouseButtonRelease, start + QPointF(40, 20), Qt::LeftButton, Qt::NoButton);
        // Half a degree per pixel: 40 pixels across turn 40 into 60, and 20 pixels down raise 30
        // to 40.
        EXPECT_DOUBLE_EQ(gc.grid->rotation, 60);
        EXPECT_DOUBLE_EQ(gc.grid->elevation, 40);
        EXPECT_TRUE(gc.chart.bottomAxis().automatic());
        // Drawn again so that the projected point is taken from the new angles.
        gc.image();
        EXPECT_NE(gc.grid->projectedPoint(10, 20), peak);
    }
}

TEST(GridSeries, TheIsoSurfaceCutsCellsAlongTheLevels)
{
    // One cell rising from 0 to 10 across x: the surface fills it with one colour, the
    // iso-surface with a band per level.
    auto colours = [](GridKind kind) {
        GridChart gc({0, 1}, {0, 1}, {0, 0, 10, 10});
        gc.chart.bottomAxis().visible = gc.chart.leftAxis().visible = false;
        gc.grid->view3D = true;
        gc.grid->kind = kind;
        gc.grid->steps = 6;
        const QImage img = gc.image();
        QSet<QRgb> found;
        const QRect plot = gc.chart.plotRect().toRect();
        // Counts the distinct level colours in the plot; pixels of other colours, such as the
        // background, are skipped.
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                for (int level = 0; level < 6; ++level)
                    if (QColor(img.pixel(x, y)) == gc.grid->levelColor(level))
                        found.insert(img.pixel(x, y));
        return found.size();
    };
    EXPECT_EQ(colours(GridKind::Surface), 1);
    EXPECT_EQ(colours(GridKind::IsoSurface), 6);
}

TEST(GridSeries, ExportsGoThroughTheChartCanvas)
{
    GridChart gc({0, 1, 2}, {0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    gc.grid->kind = GridKind::Contour;
    // The colour is looked up as text because name() gives the #rrggbb form found in the SVG.
    const QByteArray svg = chartFileBytes(gc.chart, "SVG", QSize(300, 200));
    EXPECT_TRUE(svg.contains("<svg"));
    // The top level's colour is among the fills.
    EXPECT_TRUE(svg.contains(gc.grid->levelColor(gc.grid->steps - 1).name().toLatin1()));
}
