#pragma once
// The peer of the chart benchmarks: Qt's own line drawing of the same lines, already reduced.
// Each series becomes the polyline through the first, lowest, highest and last point of each
// pixel column (what the chart draws, at that width), in pixels of the chart's last drawing;
// the peer draws them with a plain QPainter, thin solid pens, no antialiasing, onto an image
// of the chart's size. That is the least a chart drawing through QPainter would pay.

#include "platform/chart/Chart.h"
#include "platform/chart/ChartGeometry.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <vector>

namespace ardeno::bench {

struct ReducedPolylines {
    std::vector<QPolygonF> lines;
    std::vector<QColor> colors;
};

inline ReducedPolylines reducedPolylines(const platform::chart::Chart& chart)
{
    using namespace platform::chart;
    ReducedPolylines out;
    const QRectF plot = chart.plotRect();
    const ChartAxis& b = chart.bottomAxis();
    const AxisMap xm{b.minimum(), b.maximum(), b.pixelOfMinimum(), b.pixelOfMaximum()};
    ReducedLine line;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        const LineSeries& s = *chart.series(i);
        if (!s.active)
            continue;
        const ChartAxis& v = chart.verticalAxisOf(s);
        const AxisMap ym{v.minimum(), v.maximum(), v.pixelOfMinimum(), v.pixelOfMaximum()};
        const IndexRange r = visibleRange(s.xValues(), s.xOrder() >= 0, std::min(b.minimum(), b.maximum()),
                                          std::max(b.minimum(), b.maximum()));
        reduceMinMax(s.xValues(), s.yValues(), r.first, r.last, xm, ym, plot.left(), static_cast<int>(plot.width()),
                     line);
        QPolygonF poly;
        poly.reserve(static_cast<qsizetype>(line.runs.size() * 4));
        for (const ColumnRun& run : line.runs) {
            const double x = run.xFirst;
            poly << QPointF(x, run.yFirst) << QPointF(x, run.yMin) << QPointF(x, run.yMax)
                 << QPointF(run.xLast, run.yLast);
        }
        out.lines.push_back(std::move(poly));
        out.colors.push_back(s.color);
    }
    return out;
}

inline void drawPolylines(QImage& image, const ReducedPolylines& p, const QRectF& clip)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(clip);
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        painter.setPen(QPen(p.colors[i], 0));
        painter.drawPolyline(p.lines[i]);
    }
}

} // namespace ardeno::bench
