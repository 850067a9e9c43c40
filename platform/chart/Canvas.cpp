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
    const QSizeF s = textSize(text);
    painter_.save();
    painter_.translate(rect.center());
    painter_.rotate(-angle);
    painter_.drawText(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()),
                      Qt::AlignCenter, text);
    painter_.restore();
}

QSizeF PainterCanvas::textSize(const QString& text) const
{
    return QFontMetricsF(painter_.font(), painter_.device()).size(0, text);
}

namespace {

// Writes lines as vertical pixel spans straight into a 32-bit image. A pen wider than one
// pixel is a square nib: each span grows by the pen width across and along.
class SpanWriter {
public:
    SpanWriter(QImage& image, QRect clip, QRgb color, int penWidth)
        : bits_(reinterpret_cast<QRgb*>(image.bits())), stride_(image.bytesPerLine() / 4), clip_(clip), color_(color),
          before_(penWidth / 2), after_((penWidth - 1) / 2)
    {
    }

    void span(int column, double y0, double y1)
    {
        const int c0 = std::max(clip_.left(), column - before_);
        const int c1 = std::min(clip_.right(), column + after_);
        if (c0 > c1)
            return;
        if (y0 > y1)
            std::swap(y0, y1);
        const int r0 = std::max(clip_.top(), static_cast<int>(std::floor(y0)) - before_);
        const int r1 = std::min(clip_.bottom(), static_cast<int>(std::floor(y1)) + after_);
        for (int r = r0; r <= r1; ++r) {
            QRgb* row = bits_ + r * stride_;
            std::fill(row + c0, row + c1 + 1, color_);
        }
    }

    void segment(double x0, double y0, double x1, double y1)
    {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int c0 = std::max(clip_.left() - after_, static_cast<int>(std::floor(x0)));
        const int c1 = std::min(clip_.right() + before_, static_cast<int>(std::floor(x1)));
        if (x1 - x0 < 1e-9) {
            span(static_cast<int>(std::floor(x0)), y0, y1);
            return;
        }
        const double slope = (y1 - y0) / (x1 - x0);
        for (int c = c0; c <= c1; ++c) {
            const double a = std::max(x0, static_cast<double>(c));
            const double b = std::min(x1, static_cast<double>(c) + 1);
            span(c, y0 + (a - x0) * slope, y0 + (b - x0) * slope);
        }
    }

private:
    QRgb* bits_;
    qsizetype stride_;
    QRect clip_;
    QRgb color_;
    int before_, after_; // rows and columns a span grows by above/left and below/right
};

} // namespace

void PainterCanvas::drawReducedLine(const ReducedLine& line, const QRectF& clip)
{
    const QTransform t = painter_.deviceTransform();
    const bool fast = raster_ && t.type() <= QTransform::TxTranslate && pen_.style() == Qt::SolidLine &&
                      pen_.widthF() == std::floor(pen_.widthF()) && pen_.color().alpha() == 255 &&
                      !painter_.testRenderHint(QPainter::Antialiasing) &&
                      (raster_->format() == QImage::Format_ARGB32_Premultiplied ||
                       raster_->format() == QImage::Format_RGB32 || raster_->format() == QImage::Format_ARGB32) &&
                      line.plotLeft == std::floor(line.plotLeft) && t.dx() == std::floor(t.dx());
    if (!fast) {
        Canvas::drawReducedLine(line, clip);
        return;
    }
    const double dx = t.dx(), dy = t.dy();
    QRect c = clip.translated(dx, dy).toAlignedRect().intersected(raster_->rect());
    // The aligned rectangle may include a partly covered last row or column.
    c.setRight(std::min(c.right(), static_cast<int>(std::floor(clip.right() + dx - 1e-9))));
    c.setBottom(std::min(c.bottom(), static_cast<int>(std::floor(clip.bottom() + dy - 1e-9))));
    if (c.isEmpty())
        return;
    SpanWriter w(*raster_, c, pen_.color().rgba(), std::max(1, static_cast<int>(pen_.widthF())));
    const int device0 = static_cast<int>(line.plotLeft + dx);
    const auto& runs = line.runs;
    auto onPlot = [&](const ColumnRun& r) { return r.column >= 0 && r.column < line.width; };
    // Neighbouring columns on the plot are joined halfway between them, so each column is one
    // span; runs further apart (or beyond the plot) are joined by a rasterised segment.
    auto adjacent = [&](const ColumnRun& a, const ColumnRun& b) {
        return !b.breakBefore && onPlot(a) && onPlot(b) && b.column - a.column == 1;
    };
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const ColumnRun& r = runs[k];
        double lo = r.yMin, hi = r.yMax;
        if (k > 0 && !r.breakBefore) {
            const ColumnRun& p = runs[k - 1];
            if (adjacent(p, r)) {
                const double m = (p.yLast + r.yFirst) / 2;
                lo = std::min(lo, m);
                hi = std::max(hi, m);
            } else if (p.column != r.column || !onPlot(r)) {
                w.segment(p.xLast + dx, p.yLast + dy, r.xFirst + dx, r.yFirst + dy);
            } else {
                // Back in the same column (x not ascending): the join is vertical.
                lo = std::min(lo, p.yLast);
                hi = std::max(hi, p.yLast);
            }
        }
        if (k + 1 < runs.size() && adjacent(r, runs[k + 1])) {
            const double m = (r.yLast + runs[k + 1].yFirst) / 2;
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
        if (onPlot(r))
            w.span(device0 + r.column, lo + dy, hi + dy);
        else
            w.segment(r.xFirst + dx, r.yFirst + dy, r.xLast + dx, r.yLast + dy);
    }
}

} // namespace ardeno::platform::chart
