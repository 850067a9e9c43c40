#pragma once
// A grid series: values over an irregular grid of x positions (bottom axis) and z positions,
// shown flat on the chart's bottom and left axes (filled contour, colour grid) or in 3-D
// (surface, banded iso-surface) as a projected, depth-sorted landscape in a box with its own
// axes. It is a chart tool drawn behind the line series, so the chart's one Canvas path
// (screen, images, vector files, printing), its zoom and its cursor serve it as well.
//
// Colours: `steps` levels evenly spread over the value range; level k takes the colour at
// k / (steps - 1) along `colorStops`. Flat plots are computed at screen resolution; 3-D plots
// reduce the grid to at most a few thousand cells (each keeping the largest value of the
// points it stands for, so peaks survive).

#include "platform/chart/ChartTools.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace ardeno::platform::chart {

enum class GridKind { Surface, IsoSurface, Contour, ColorGrid };

class GridSeries : public ChartTool {
public:
    GridSeries();

    // x: nx positions, z: nz positions, values: nx * nz, row i (x index) holding nz values.
    // Positions need not be sorted. Shorter value lists are padded with zeros.
    void setGrid(std::vector<double> x, std::vector<double> z, std::vector<double> values);
    int xCount() const { return static_cast<int>(x_.size()); }
    int zCount() const { return static_cast<int>(z_.size()); }
    const std::vector<double>& xPositions() const { return x_; }
    const std::vector<double>& zPositions() const { return z_; }
    double value(int i, int j) const { return v_[static_cast<std::size_t>(i) * z_.size() + static_cast<std::size_t>(j)]; }
    void setValue(int i, int j, double v);
    // Finite extents (0 for an empty grid).
    double minX() const { return minX_; }
    double maxX() const { return maxX_; }
    double minZ() const { return minZ_; }
    double maxZ() const { return maxZ_; }
    double minValue() const;
    double maxValue() const;

    GridKind kind = GridKind::ColorGrid;
    bool view3D = false;
    int steps = 20;             // colour levels and contour levels; at least 2 are used
    bool lines = false;         // cell edges, contour lines and band edges
    QColor lineColor = QColor(192, 192, 192);
    bool wireFrame = false;     // 3-D surface as lines only
    std::vector<QColor> colorStops{QColor(0, 0, 139), QColor(255, 255, 255)};
    double rotation = 40;       // degrees about the vertical axis
    double elevation = 30;      // degrees above the floor, 5 to 90
    bool rotatable = true;      // dragging a 3-D plot turns it
    double depthPercent = 40;   // depth of the 3-D box relative to its width
    QString xTitle, yTitle, zTitle; // 3-D box: x across, y (values) up, z into the depth
    bool depthAxisVisible = true;
    QFont font = QFont(QStringLiteral("Verdana"), 8);
    QColor textColor = Qt::black;

    // The level legend, with the lower value of each level.
    bool legendVisible = true;
    QPointF legendPosition{-1, -1}; // top left in pixels; -1: at the right of the chart
    QRectF legendRect() const { return legendRect_; }

    int levelOf(double v) const;
    QColor levelColor(int level) const;
    double levelValue(int level) const; // the lowest value of a level
    // Pixel of a point (x, z, value) in the last 3-D drawing.
    QPointF project(double x, double z, double v) const;
    QPointF projectedPoint(int i, int j) const { return project(x_[static_cast<std::size_t>(i)], z_[static_cast<std::size_t>(j)], value(i, j)); }
    // Cells drawn at the last 3-D drawing (after the grid was reduced).
    int lastCellsDrawn() const { return cellsDrawn_; }
    // Where the last 3-D drawing put the depth axis's labels and title.
    const std::vector<QRectF>& depthAxisTextRects() const { return depthTexts_; }

    void draw(Canvas& canvas, Chart& chart) override;
    bool mousePress(Chart& chart, QPointF p, Qt::MouseButton button) override;
    void mouseDrag(Chart& chart, QPointF p) override;
    bool dataBounds(double& minX, double& maxX, double& minY, double& maxY) const override;

private:
    struct Projection {
        double cosA = 1, sinA = 0, cosE = 1, sinE = 0;
        double scale = 1, cx = 0, cy = 0;
        double x0 = 0, xk = 0, z0 = 0, zk = 0, v0 = 0, vk = 0; // data to box coordinates
        double depthHalf = 0.4;
        QPointF screen(double bx, double by, double bz) const;
        double depth(double bx, double by, double bz) const;
    };
    void updateExtents();
    void drawFlat(Canvas& canvas, Chart& chart);
    void draw3D(Canvas& canvas, Chart& chart);
    void drawBox(Canvas& canvas, bool front);
    void drawLegend(Canvas& canvas, const QRectF& chartRect);
    int levelCount() const;

    std::vector<double> x_, z_, v_;
    double minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0;
    mutable double minV_ = 0, maxV_ = 0;
    mutable bool valueRangeValid_ = false;
    Projection proj_;
    bool projected_ = false;
    int cellsDrawn_ = 0;
    QRectF legendRect_;
    std::vector<QRectF> depthTexts_;
    QPointF dragStart_;
    double dragRotation_ = 0, dragElevation_ = 0;
};

// The colour stops of the colour schemes of grid plots: 0 dark blue to white, 1 sky blue to
// green, 2 yellow through green to blue, 3 pale, 4 strong, 5 gray, 6 inverted gray, 7 rainbow.
// Other values give no stops.
std::vector<QColor> gridColorScheme(int scheme);

} // namespace ardeno::platform::chart
