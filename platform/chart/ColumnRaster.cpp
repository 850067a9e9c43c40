#include "platform/chart/ColumnRaster.h"

#include "platform/chart/ChartGeometry.h"

#include "core/Parallel.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace ardeno::platform::chart {

namespace {

// floor() of a pixel coordinate (finite, within int range) as an int, without a branch.
int floorToInt(double v)
{
    const int t = static_cast<int>(v);
    return t - (v < t);
}

// Turns lines into vertical pixel spans inside the clip rectangle and hands each span to the
// sink. A pen wider than one pixel is a square nib: each span grows by the pen width across
// and along.
template <class Sink>
class SpanWriter {
public:
    SpanWriter(QRect clip, int penWidth, Sink& sink)
        : clip_(clip), before_(penWidth / 2), after_((penWidth - 1) / 2), sink_(sink)
    {
    }

    void span(int column, double y0, double y1)
    {
        const int c0 = std::max(clip_.left(), column - before_);
        const int c1 = std::min(clip_.right(), column + after_);
        const int r0 = std::max(clip_.top(), floorToInt(std::min(y0, y1)) - before_);
        const int r1 = std::min(clip_.bottom(), floorToInt(std::max(y0, y1)) + after_);
        if (c0 <= c1 && r0 <= r1)
            sink_(c0, c1, r0, r1);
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
    QRect clip_;
    int before_, after_; // rows and columns a span grows by above/left and below/right
    Sink& sink_;
};

template <class Sink>
void writeLine(const ReducedLine& line, const RasterFrame& f, Sink& sink)
{
    SpanWriter<Sink> w(f.clip, f.penWidth, sink);
    const double dx = f.dx, dy = f.dy;
    const int device0 = static_cast<int>(line.plotLeft + dx);
    const auto& runs = line.runs;
    auto onPlot = [&](const ColumnRun& r) { return r.column >= 0 && r.column < line.width; };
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

void fill(QRgb* bits, qsizetype stride, int c0, int c1, int r0, int r1, QRgb color)
{
    if (c0 == c1) { // a thin pen's column
        QRgb* p = bits + r0 * stride + c0;
        for (int r = r0; r <= r1; ++r, p += stride)
            *p = color;
        return;
    }
    for (int r = r0; r <= r1; ++r) {
        QRgb* row = bits + r * stride;
        std::fill(row + c0, row + c1 + 1, color);
    }
}

// The first of spans in column order that starts at column c or later. A line has about one
// span per column: the search starts where that puts it and widens from there, so that it
// touches a few neighbouring spans rather than a span in every part of the list.
std::size_t firstFrom(std::span<const PixelSpan> spans, int c)
{
    const std::size_t n = spans.size();
    if (n == 0 || spans[0].c0 >= c)
        return 0;
    // spans[lo].c0 < c; hi is n or spans[hi].c0 >= c.
    std::size_t lo = 0, hi = n;
    const std::size_t guess = std::min(n - 1, static_cast<std::size_t>(c - spans[0].c0));
    std::size_t step = 1;
    if (spans[guess].c0 < c) {
        lo = guess;
        while (lo + step < n && spans[lo + step].c0 < c) {
            lo += step;
            step <<= 1;
        }
        hi = std::min(n, lo + step);
    } else {
        hi = guess;
        while (hi - lo > step && spans[hi - step].c0 >= c) {
            hi -= step;
            step <<= 1;
        }
        lo = std::max(lo, hi > step ? hi - step : 0);
    }
    return static_cast<std::size_t>(std::lower_bound(spans.begin() + static_cast<std::ptrdiff_t>(lo) + 1,
                                                     spans.begin() + static_cast<std::ptrdiff_t>(hi), c,
                                                     [](const PixelSpan& s, int v) { return s.c0 < v; }) -
                                    spans.begin());
}

} // namespace

std::optional<RasterFrame> rasterFrame(const QRectF& clip, QSize image, double dx, double dy, int penWidth)
{
    QRect c = clip.translated(dx, dy).toAlignedRect().intersected(QRect(QPoint(0, 0), image));
    // The aligned rectangle may include a partly covered last row or column.
    c.setRight(std::min(c.right(), static_cast<int>(std::floor(clip.right() + dx - 1e-9))));
    c.setBottom(std::min(c.bottom(), static_cast<int>(std::floor(clip.bottom() + dy - 1e-9))));
    if (c.isEmpty())
        return std::nullopt;
    return RasterFrame{c, dx, dy, std::max(1, penWidth)};
}

bool spansCanAddress(QSize image)
{
    constexpr int limit = std::numeric_limits<std::int16_t>::max();
    return image.width() <= limit && image.height() <= limit;
}

bool planReducedLine(const ReducedLine& line, const RasterFrame& frame, std::vector<PixelSpan>& out)
{
    out.clear();
    out.reserve(line.runs.size() + line.runs.size() / 8);
    auto record = [&out](int c0, int c1, int r0, int r1) {
        out.push_back({static_cast<std::int16_t>(c0), static_cast<std::int16_t>(c1), static_cast<std::int16_t>(r0),
                       static_cast<std::int16_t>(r1)});
    };
    writeLine(line, frame, record);
    const auto byColumn = [](const PixelSpan& a, const PixelSpan& b) { return a.c0 < b.c0; };
    if (std::is_sorted(out.begin(), out.end(), byColumn))
        return true;
    if (!std::is_sorted(out.rbegin(), out.rend(), byColumn))
        return false;
    std::reverse(out.begin(), out.end());
    return true;
}

void fillSpans(QImage& image, std::span<const PixelSpan> spans, QRgb color)
{
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    for (const PixelSpan& s : spans)
        fill(bits, stride, s.c0, s.c1, s.r0, s.r1, color);
}

void fillSpanLayers(QImage& image, std::span<const SpanLayer> layers)
{
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    std::size_t spans = 0;
    for (const SpanLayer& l : layers)
        spans += l.spans.size();
    // Each band of columns fills its own columns of every layer, in layer order. Spans in
    // column order are found by searching; the others are all looked at.
    const auto band = [&](std::size_t left, std::size_t end) {
        const int b0 = static_cast<int>(left), b1 = static_cast<int>(end) - 1;
        for (const SpanLayer& l : layers) {
            auto it = l.spans.begin();
            if (l.columnOrder)
                it = l.spans.begin() + static_cast<std::ptrdiff_t>(firstFrom(l.spans, b0 - l.penWidth + 1));
            for (; it != l.spans.end(); ++it) {
                const PixelSpan& s = *it;
                if (l.columnOrder && s.c0 > b1)
                    break;
                if (s.c1 >= b0 && s.c0 <= b1)
                    fill(bits, stride, std::max<int>(s.c0, b0), std::min<int>(s.c1, b1), s.r0, s.r1, l.color);
            }
        }
    };
    // A band per thread at most: each band looks at every layer. The threads take the bands
    // one at a time, so that a thread that gets its core late holds up no one.
    const std::size_t columns = static_cast<std::size_t>(std::max(0, image.width()));
    const std::size_t bands = std::clamp<std::size_t>(std::min<std::size_t>(spans / 16384, parallelThreads()), 1,
                                                      std::max<std::size_t>(1, columns / 16));
    if (bands == 1) {
        band(0, columns);
        return;
    }
    const std::size_t width = (columns + bands - 1) / bands;
    std::atomic<std::size_t> next{0};
    parallelFor(bands, 1, [&](std::size_t, std::size_t) {
        for (std::size_t b = next++; b * width < columns; b = next++)
            band(b * width, std::min(columns, (b + 1) * width));
    });
}

void fillReducedLine(QImage& image, const ReducedLine& line, const RasterFrame& frame, QRgb color)
{
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    auto put = [&](int c0, int c1, int r0, int r1) { fill(bits, stride, c0, c1, r0, r1, color); };
    writeLine(line, frame, put);
}

} // namespace ardeno::platform::chart
