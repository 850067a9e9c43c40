/*
 * Implements the chart's drawing calls on top of QPainter, with a shortcut that writes reduced
 * lines straight into an image. drawReducedLine() asks writesPixels() whether pen, transform and
 * image format allow the shortcut; if not, the base class turns the column runs into ordinary
 * polylines. rasterFrame() and fillSpans() offer the same shortcut in two steps, so that a caller
 * can plan spans for a frame once and fill them repeatedly. The pen is kept in a copy beside the
 * painter's, because these decisions depend on it.
 */
#include "platform/chart/Canvas.h"

#include "platform/chart/ChartGeometry.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ardeno::platform::chart {

void Canvas::drawReducedLine(const ReducedLine& line, const QRectF&)
{
    std::vector<QPointF> pts;
    pts.reserve(line.runs.size() * 4);
    // Repeated points are dropped, so a column holding a single value adds one point instead of up
    // to four.
    auto push = [&](double x, double y) {
        const QPointF p(x, y);
        if (pts.empty() || pts.back() != p)
            pts.push_back(p);
    };
    auto flush = [&] {
        if (pts.size() == 1)
            pts.push_back(pts.front() + QPointF(0.5, 0)); // a lone point stays visible
        if (pts.size() >= 2)
            drawPolyline(pts.data(), static_cast<int>(pts.size()));
        pts.clear();
    };
    for (const ColumnRun& r : line.runs) {
        if (r.breakBefore)
            flush();
        push(r.xFirst, r.yFirst);
        // Extra points are needed only when the column reaches beyond its ends. First 10, last 20,
        // minimum 5 and maximum 30 give 10, 5, 30, 20; a minimum of 10 and maximum of 20 give just
        // 10, 20.
        if (r.yMin < std::min(r.yFirst, r.yLast) || r.yMax > std::max(r.yFirst, r.yLast)) {
            // The extremes are drawn in the order they lie between first and last.
            if (r.yFirst <= r.yLast) {
                push(r.xFirst, r.yMin);
                push(r.xFirst, r.yMax);
            } else {
                push(r.xFirst, r.yMax);
                push(r.xFirst, r.yMin);
            }
        }
        push(r.xLast, r.yLast);
    }
    flush();
}

PainterCanvas::PainterCanvas(QPainter& painter, QImage* rasterTarget) : painter_(painter), raster_(rasterTarget)
{
    pen_ = painter_.pen();
}

void PainterCanvas::setPen(const QPen& pen)
{
    pen_ = pen;
    painter_.setPen(pen);
}

void PainterCanvas::setBrush(const QBrush& brush)
{
    painter_.setBrush(brush);
}

void PainterCanvas::setFont(const QFont& font)
{
    // Layout is in logical pixels on every device: point sizes become pixels at 96 dpi, so
    // that printers and PDF pages, drawn through a scaling transform, keep the proportions.
    QFont f = font;
    // A 9 point font becomes 12 pixels. A font already sized in pixels reports a point size of -1
    // and is left alone.
    if (f.pointSizeF() > 0)
        f.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(f.pointSizeF() * 96.0 / 72.0))));
    painter_.setFont(f);
}

void PainterCanvas::setClipRect(const QRectF& rect)
{
    if (rect.isEmpty())
        painter_.setClipping(false);
    else
        painter_.setClipRect(rect);
}

void PainterCanvas::setAntialiasing(bool on)
{
    painter_.setRenderHint(QPainter::Antialiasing, on);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

void PainterCanvas::drawLine(QPointF a, QPointF b)
{
    painter_.drawLine(a, b);
}

void PainterCanvas::drawPolyline(const QPointF* points, int count)
{
    painter_.drawPolyline(points, count);
}

void PainterCanvas::drawPolygon(const QPointF* points, int count)
{
    painter_.drawPolygon(points, count);
}

void PainterCanvas::drawRect(const QRectF& rect)
{
    painter_.drawRect(rect);
}

void PainterCanvas::fillRect(const QRectF& rect, const QColor& color)
{
    painter_.fillRect(rect, color);
}

void PainterCanvas::drawEllipse(QPointF centre, double rx, double ry)
{
    painter_.drawEllipse(centre, rx, ry);
}

void PainterCanvas::drawText(const QRectF& rect, int flags, const QString& text, double angle)
{
    if (angle == 0) {
        painter_.drawText(rect, flags, text);
        return;
    }
    // The text is laid out around the origin after the painter has moved to the rectangle's
    // centre, so it turns about that centre. rect's own size does not limit the turned text.
    const QSizeF s = textSize(text);
    painter_.save();
    painter_.translate(rect.center());
    // QPainter turns clockwise for positive angles, the Canvas interface counter-clockwise.
    painter_.rotate(-angle);
    painter_.drawText(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()),
                      Qt::AlignCenter, text);
    painter_.restore();
}

QSizeF PainterCanvas::textSize(const QString& text) const
{
    return QFontMetricsF(painter_.font(), painter_.device()).size(0, text);
}

std::optional<RasterFrame> Canvas::rasterFrame(const QPen&, const QRectF&) const
{
    return std::nullopt;
}

void Canvas::fillSpans(std::span<const SpanLayer>) {}

bool PainterCanvas::writesPixels(const QPen& pen) const
{
    // Pixels are written directly only where that needs no blending, scaling or dashes: an opaque
    // solid pen of whole width, no antialiasing, at most a translation by whole pixels in x, and a
    // 32-bit image format.
    const QTransform t = painter_.deviceTransform();
    return raster_ && t.type() <= QTransform::TxTranslate && pen.style() == Qt::SolidLine &&
           pen.widthF() == std::floor(pen.widthF()) && pen.color().alpha() == 255 &&
           !painter_.testRenderHint(QPainter::Antialiasing) &&
           (raster_->format() == QImage::Format_ARGB32_Premultiplied || raster_->format() == QImage::Format_RGB32 ||
            raster_->format() == QImage::Format_ARGB32) &&
           t.dx() == std::floor(t.dx());
}

std::optional<RasterFrame> PainterCanvas::rasterFrame(const QPen& pen, const QRectF& clip) const
{
    if (!writesPixels(pen))
        return std::nullopt;
    const QTransform t = painter_.deviceTransform();
    return chart::rasterFrame(clip, raster_->size(), t.dx(), t.dy(), static_cast<int>(pen.widthF()));
}

void PainterCanvas::fillSpans(std::span<const SpanLayer> layers)
{
    if (raster_)
        chart::fillSpanLayers(*raster_, layers);
}

void PainterCanvas::drawReducedLine(const ReducedLine& line, const QRectF& clip)
{
    // A run's column matches a device column only when the plot starts on a whole pixel.
    if (!writesPixels(pen_) || line.plotLeft != std::floor(line.plotLeft)) {
        Canvas::drawReducedLine(line, clip);
        return;
    }
    // Without a frame nothing is drawn. The qualified call skips virtual dispatch, so the frame
    // comes from this class's own rules.
    if (const auto frame = PainterCanvas::rasterFrame(pen_, clip))
        fillReducedLine(*raster_, line, *frame, pen_.color().rgba());
}

} // namespace ardeno::platform::chart
