#pragma once
// The chart's vector file formats that Qt does not write: Encapsulated PostScript, the
// enhanced Windows metafile (EMF) and the Windows metafile (WMF, with the placeable header).
// Each is a canvas over the chart's one render path, in chart pixels: 1 pixel is 1/96 inch
// (0.75 point). Lines, polylines, rectangles, polygons and ellipses are drawn with the pen
// and brush set; text is kept as text (a font, a reference point on the baseline, an
// alignment and an angle), so that the files stay editable; clipping is a rectangle.

#include "platform/chart/ChartExport.h"

#include <QFont>
#include <QPen>

#include <algorithm>
#include <memory>

namespace ardeno::platform::chart {

std::unique_ptr<CanvasFileWriter> makeEpsWriter(QSize size);
std::unique_ptr<CanvasFileWriter> makeEmfWriter(QSize size);
std::unique_ptr<CanvasFileWriter> makeWmfWriter(QSize size);

// What the three writers share: pen, brush and font state, the text layout in the fonts'
// pixel metrics (the same metrics the screen's canvas lays the chart out with) and the
// rectangle as four corners.
class VectorCanvas : public CanvasFileWriter {
public:
    explicit VectorCanvas(QSize size) : size_(size) {}

    void setPen(const QPen& pen) override { pen_ = pen; }
    void setBrush(const QBrush& brush) override { brush_ = brush; }
    void setFont(const QFont& font) override;
    void setAntialiasing(bool) override {}
    void drawLine(QPointF a, QPointF b) override;
    void drawRect(const QRectF& rect) override;
    void drawText(const QRectF& rect, int flags, const QString& text, double angle = 0) override;
    QSizeF textSize(const QString& text) const override;

protected:
    enum class HAlign { Left, Centre, Right };
    // One line of text: anchor is on the baseline at the line's left end, centre or right end
    // (by align); angle in degrees counter-clockwise about the anchor.
    virtual void textLine(QPointF anchor, HAlign align, double angle, const QString& line) = 0;

    bool penVisible() const { return pen_.style() != Qt::NoPen && pen_.color().alpha() > 0; }
    bool brushVisible() const { return brush_.style() != Qt::NoBrush && brush_.color().alpha() > 0; }
    // Cosmetic pens (width 0) draw one pixel wide.
    double penWidth() const { return std::max(1.0, pen_.widthF()); }

    QSize size_;
    QPen pen_;
    QBrush brush_;
    QFont font_; // pixel-sized
};

} // namespace ardeno::platform::chart
