/*
 * Draws overlays on a chart and lets the mouse move some of them: lines at axis values, a ring
 * round the nearest point, shifted mark labels and filled polygons under or between curves. Line
 * positions are kept in axis units; drawing and hit tests turn them into pixels with the axis, and
 * a drag turns the mouse pixel back into a value. Hovering stores the nearest point that the next
 * draw rings, while dragging a mark writes its offset into the series itself. Tools hold plain
 * pointers to series they do not own, so forgetSeries has to run before a series goes away.
 */
#include "platform/chart/ChartTools.h"

#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ardeno::platform::chart {

namespace {

constexpr double GrabPixels = 3;

// Percent 0 is opaque and 100 invisible: 25 gives alpha 0.75. Values outside that range are
// clamped, and any alpha the colour already had is replaced.
QColor withTransparency(QColor c, int percent)
{
    c.setAlphaF(std::clamp(1.0 - percent / 100.0, 0.0, 1.0));
    return c;
}

// With below set, the anchor lies under the box, whose bottom edge ends 2 pixels above it;
// otherwise the box starts 2 pixels under the anchor. The canvas is left with a black pen and no
// brush.
void drawAnnotation(Canvas& canvas, QPointF at, const QString& text, const QColor& frame, bool below)
{
    if (text.isEmpty())
        return;
    const QSizeF s = canvas.textSize(text);
    const QRectF r(at.x() + 3, below ? at.y() - s.height() - 4 : at.y() + 2, s.width() + 6, s.height() + 2);
    canvas.fillRect(r, Qt::white);
    canvas.setPen(QPen(frame));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(r);
    canvas.setPen(QPen(Qt::black));
    canvas.drawText(r, Qt::AlignCenter, text);
}

} // namespace

// ---------------------------------------------------------------- colour line

bool ColorLineTool::isUnderMouse(Chart& chart, QPointF p) const
{
    // Without an axis of its own the tool measures on the bottom axis; drawing and dragging use
    // the same fallback, so all three agree on where the line is.
    const ChartAxis& a = axis ? *axis : chart.bottomAxis();
    const QRectF plot = chart.plotRect();
    const double px = a.pixelOf(value);
    if (a.horizontal())
        return std::fabs(p.x() - px) <= GrabPixels + width / 2.0 && p.y() >= plot.top() && p.y() <= plot.bottom();
    return std::fabs(p.y() - px) <= GrabPixels + width / 2.0 && p.x() >= plot.left() && p.x() <= plot.right();
}

void ColorLineTool::draw(Canvas& canvas, Chart& chart)
{
    const ChartAxis& a = axis ? *axis : chart.bottomAxis();
    const QRectF plot = chart.plotRect();
    const double px = a.pixelOf(value);
    QPen pen(color);
    pen.setWidth(width);
    canvas.setPen(pen);
    canvas.setClipRect(plot);
    if (a.horizontal()) {
        canvas.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        // The plot clip is meant for the line alone; it is reset first so that the text box may
        // reach past the plot edge.
        canvas.setClipRect({});
        drawAnnotation(canvas, QPointF(px, plot.top()), annotation, color, false);
    } else {
        canvas.drawLine(QPointF(plot.left(), px), QPointF(plot.right(), px));
        canvas.setClipRect({});
        drawAnnotation(canvas, QPointF(plot.left(), px), annotation, color, true);
    }
}

bool ColorLineTool::mousePress(Chart& chart, QPointF p, Qt::MouseButton button)
{
    return draggable && button == Qt::LeftButton && isUnderMouse(chart, p);
}

void ColorLineTool::mouseDrag(Chart& chart, QPointF p)
{
    const ChartAxis& a = axis ? *axis : chart.bottomAxis();
    // Nothing limits the result here, so a pointer outside the plot can give a value beyond the
    // axis range.
    value = a.valueAt(a.horizontal() ? p.x() : p.y());
}

void ColorLineTool::mouseRelease(Chart& chart, QPointF p)
{
    mouseDrag(chart, p);
}

// ---------------------------------------------------------------- cursor

bool CursorTool::isUnderMouse(Chart& chart, QPointF p) const
{
    const QRectF plot = chart.plotRect();
    // The plot is widened by the grab distance so that a cursor line lying exactly on its edge can
    // be caught from either side.
    if (!plot.adjusted(-GrabPixels, -GrabPixels, GrabPixels, GrabPixels).contains(p))
        return false;
    const bool nearV = std::fabs(p.x() - chart.bottomAxis().pixelOf(x)) <= GrabPixels + width / 2.0;
    const bool nearH = std::fabs(p.y() - chart.leftAxis().pixelOf(y)) <= GrabPixels + width / 2.0;
    switch (style) {
    case Style::Vertical: return nearV;
    case Style::Horizontal: return nearH;
    case Style::Both: return nearV || nearH;
    }
    return false;
}

void CursorTool::draw(Canvas& canvas, Chart& chart)
{
    const QRectF plot = chart.plotRect();
    QPen pen(color);
    pen.setWidth(width);
    pen.setStyle(penStyle);
    canvas.setPen(pen);
    canvas.setClipRect(plot);
    const double px = chart.bottomAxis().pixelOf(x), py = chart.leftAxis().pixelOf(y);
    if (style != Style::Horizontal)
        canvas.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    if (style != Style::Vertical)
        canvas.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
    canvas.setClipRect({});
    if (annotationAtTop)
        drawAnnotation(canvas, QPointF(px, plot.top()), annotation, color, false);
    else
        drawAnnotation(canvas, QPointF(px, plot.bottom()), annotation, color, true);
}

bool CursorTool::mousePress(Chart& chart, QPointF p, Qt::MouseButton button)
{
    return draggable && button == Qt::LeftButton && isUnderMouse(chart, p);
}

void CursorTool::mouseDrag(Chart& chart, QPointF p)
{
    // Only the coordinate whose line is shown follows the mouse; a vertical cursor keeps its y.
    // onChange then runs on every drag step, even when the value came out the same.
    if (style != Style::Horizontal)
        x = chart.bottomAxis().valueAt(p.x());
    if (style != Style::Vertical)
        y = chart.leftAxis().valueAt(p.y());
    if (onChange)
        onChange();
}

// ---------------------------------------------------------------- nearest point

void NearestPointTool::forgetSeries(const LineSeries* s)
{
    // Only addresses are compared, so the series is not read. The point index is dropped together
    // with its series because it means nothing without it.
    if (series == s)
        series = nullptr;
    if (pointSeries_ == s) {
        pointSeries_ = nullptr;
        point_ = -1;
    }
}

// Searches afresh on each move and returns whether the picture changed. With drawLine it is true
// every time, since the line ends at the mouse even while the nearest point stays the same.
bool NearestPointTool::hover(Chart& chart, QPointF p)
{
    const int oldPoint = point_;
    LineSeries* oldSeries = pointSeries_;
    mouse_ = p;
    point_ = -1;
    pointSeries_ = nullptr;
    double best = 1e300;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        LineSeries* s = chart.series(i);
        if ((series && s != series) || !s->active)
            continue;
        double d = 0;
        const int idx = chart.nearestPoint(*s, p, &d);
        // The strict comparison lets the earlier series win when two points are equally far away.
        if (idx >= 0 && d < best) {
            best = d;
            point_ = idx;
            pointSeries_ = s;
        }
    }
    return drawLine || point_ != oldPoint || pointSeries_ != oldSeries;
}

void NearestPointTool::draw(Canvas& canvas, Chart& chart)
{
    if (!pointSeries_ || point_ < 0)
        return;
    const QPointF q = chart.pointPixel(*pointSeries_, point_);
    canvas.setPen(QPen(color));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(q, size, size);
    if (drawLine)
        canvas.drawLine(mouse_, q);
}

// ---------------------------------------------------------------- drag marks

void DragMarksTool::forgetSeries(const LineSeries* s)
{
    if (series == s)
        series = nullptr;
    if (dragged_ == s)
        dragged_ = nullptr;
}

bool DragMarksTool::mousePress(Chart& chart, QPointF p, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return false;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        LineSeries* s = chart.series(i);
        if ((series && s != series) || !s->active || !s->marks.visible)
            continue;
        for (const auto& [point, rect] : s->markRects()) {
            if (rect.contains(p)) {
                dragged_ = s;
                point_ = point;
                start_ = p;
                // Looked up with find because operator[] would add an entry for a mark that is
                // merely clicked.
                auto it = s->markOffsets.find(point);
                startOffset_ = it == s->markOffsets.end() ? QPointF() : it->second;
                return true;
            }
        }
    }
    return false;
}

void DragMarksTool::mouseDrag(Chart&, QPointF p)
{
    // The offset is worked out from the press position rather than added up step by step, so
    // repeated moves cannot accumulate error. Pressed at (100, 50) with offset (5, 0), a mouse at
    // (110, 45) gives (15, -5).
    if (dragged_)
        dragged_->markOffsets[point_] = startOffset_ + (p - start_);
}

// ---------------------------------------------------------------- region and band

void SeriesRegionTool::draw(Canvas& canvas, Chart& chart)
{
    if (!series || series->count() == 0)
        return;
    const double lo = std::min(lowerBound, upperBound), hi = std::max(lowerBound, upperBound);
    const ChartAxis& va = chart.verticalAxisOf(*series);
    const double y0 = va.pixelOf(origin);
    std::vector<QPointF> pts;
    // Closes the collected curve piece down to the origin level and fills it. A piece with fewer
    // than two points is dropped, and the list is emptied either way for the next piece.
    auto flush = [&] {
        if (pts.size() >= 2) {
            pts.emplace_back(pts.back().x(), y0);
            pts.emplace_back(pts.front().x(), y0);
            canvas.drawPolygon(pts.data(), static_cast<int>(pts.size()));
        }
        pts.clear();
    };
    canvas.setClipRect(chart.plotRect());
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(withTransparency(color, transparency));
    const auto& xs = series->xValues();
    const auto& ys = series->yValues();
    const ChartAxis& xa = chart.bottomAxis();
    // Each segment is cut to [lo, hi], so the region starts and ends exactly at its bounds.
    for (std::size_t i = 1; i < series->count(); ++i) {
        double x0 = xs[i - 1], y0 = ys[i - 1], x1 = xs[i], y1 = ys[i];
        // A gap in the data ends the current polygon, so the fill does not bridge it.
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
            flush();
            continue;
        }
        // The cut below needs x0 <= x1. Segments running right to left are swapped for it, and
        // their pixels are swapped back afterwards so the outline keeps the order of the points.
        const bool reversed = x1 < x0;
        if (reversed) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        if (x1 < lo || x0 > hi) {
            flush();
            continue;
        }
        // A vertical segment has no slope to interpolate, so y1 is used and the division by zero
        // avoided. Otherwise, with bounds 2 to 5, a segment from (0, 0) to (4, 8) is cut to run
        // from (2, 4) to (4, 8).
        auto yAt = [&](double x) { return x1 == x0 ? y1 : y0 + (y1 - y0) * (x - x0) / (x1 - x0); };
        const double a = std::max(x0, lo), b = std::min(x1, hi);
        QPointF pa(xa.pixelOf(a), va.pixelOf(yAt(a))), pb(xa.pixelOf(b), va.pixelOf(yAt(b)));
        if (reversed)
            std::swap(pa, pb);
        // Consecutive segments normally share a point, which is added once; a differing start, as
        // after a cut, is added too.
        if (pts.empty() || pts.back() != pa)
            pts.push_back(pa);
        pts.push_back(pb);
    }
    flush();
    canvas.setBrush(Qt::NoBrush);
    canvas.setClipRect({});
}

void SeriesBandTool::forgetSeries(const LineSeries* s)
{
    if (series == s)
        series = nullptr;
    if (series2 == s)
        series2 = nullptr;
}

void SeriesBandTool::draw(Canvas& canvas, Chart& chart)
{
    if (!series || !series2 || series->count() == 0 || series2->count() == 0)
        return;
    std::vector<QPointF> pts;
    // The first curve is added forwards and the second backwards, so the outline goes round the
    // band instead of crossing over itself between the curves. Each series uses its own vertical
    // axis but both share the bottom one. Non-finite points are skipped and their neighbours
    // joined, unlike in the region tool, where they split the fill.
    auto add = [&](const LineSeries& s, bool reverse) {
        const ChartAxis& va = chart.verticalAxisOf(s);
        const std::size_t n = s.count();
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = reverse ? n - 1 - k : k;
            const double x = s.xValues()[i], y = s.yValues()[i];
            if (std::isfinite(x) && std::isfinite(y))
                pts.emplace_back(chart.bottomAxis().pixelOf(x), va.pixelOf(y));
        }
    };
    add(*series, false);
    add(*series2, true);
    // Skipped points can leave too few corners to enclose an area.
    if (pts.size() < 3)
        return;
    canvas.setClipRect(chart.plotRect());
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(withTransparency(color, transparency));
    canvas.drawPolygon(pts.data(), static_cast<int>(pts.size()));
    canvas.setBrush(Qt::NoBrush);
    canvas.setClipRect({});
}

} // namespace ardeno::platform::chart
