#pragma once
// Min/max-reduced lines (ChartGeometry.h) written as pixel spans into a 32-bit image. A line
// becomes a list of rectangles of one colour, each one pixel column wide for a thin pen;
// charts keep that list per series until the data, the ranges or the plot change, so that a
// redraw only fills pixels. Filling a line's list gives exactly the pixels that drawing the
// line straight into the image gives.

#include <QColor>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QImage;

namespace ardeno::platform::chart {

struct ReducedLine;

// Where a line lands on the image: the device clip rectangle (inside the image), the
// integral x translation and the y translation of the painter, and the pen width in pixels
// (a wider pen is a square nib).
struct RasterFrame {
    QRect clip;
    double dx = 0, dy = 0;
    int penWidth = 1;
    friend bool operator==(const RasterFrame&, const RasterFrame&) = default;
};

// A frame for drawing the line inside clip (logical coordinates), on an image of that size,
// with a painter translated by (dx, dy); empty when nothing of the clip rectangle is on it.
std::optional<RasterFrame> rasterFrame(const QRectF& clip, QSize image, double dx, double dy, int penWidth);

// Columns c0..c1 of rows r0..r1, all inside the frame's clip rectangle.
struct PixelSpan {
    std::int16_t c0, c1, r0, r1;
};

// Images whose pixels a PixelSpan can address.
bool spansCanAddress(QSize image);

// The spans of a line. Neighbouring columns on the plot are joined halfway between them, so
// each column is one span; runs further apart (or beyond the plot) are joined by a
// rasterised segment. The spans of a line whose columns only grow or only shrink are put in
// the order of their first columns (they all have one colour: their order changes no
// pixel); returns whether they are.
bool planReducedLine(const ReducedLine& line, const RasterFrame& frame, std::vector<PixelSpan>& out);
// Fills the spans in one colour.
void fillSpans(QImage& image, std::span<const PixelSpan> spans, QRgb color);
// Lines kept as spans, each in its colour.
struct SpanLayer {
    std::span<const PixelSpan> spans;
    QRgb color;
    bool columnOrder = false; // in the order of their first columns (planReducedLine)
    int penWidth = 1;         // no span is wider
};
// Fills the layers in order, a later one over an earlier one: the same pixels as filling
// each in turn. Many spans are filled in bands of columns at once, on the program's threads.
void fillSpanLayers(QImage& image, std::span<const SpanLayer> layers);
// Draws a line straight into the image, with no size limit.
void fillReducedLine(QImage& image, const ReducedLine& line, const RasterFrame& frame, QRgb color);

} // namespace ardeno::platform::chart
