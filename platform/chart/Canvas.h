#pragma once
// The one drawing interface of the chart kit. The chart draws everything through a Canvas,
// so the screen, printing, PNG, SVG and PDF share one code path; file formats that Qt does
// not write (EPS, EMF, WMF) become further Canvas implementations (see ChartExport.h).

#include "platform/chart/ColumnRaster.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

class QImage;
class QPainter;

namespace ardeno::platform::chart {

struct ReducedLine;

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setPen(const QPen& pen) = 0;
    virtual void setBrush(const QBrush& brush) = 0;
    virtual void setFont(const QFont& font) = 0;
    // Clipping to a rectangle; an empty rectangle switches clipping off.
    virtual void setClipRect(const QRectF& rect) = 0;
    virtual void setAntialiasing(bool on) = 0;

    virtual void drawLine(QPointF a, QPointF b) = 0;
    virtual void drawPolyline(const QPointF* points, int count) = 0;
    virtual void drawPolygon(const QPointF* points, int count) = 0;
    virtual void drawRect(const QRectF& rect) = 0;
    virtual void fillRect(const QRectF& rect, const QColor& color) = 0;
    virtual void drawEllipse(QPointF centre, double rx, double ry) = 0;
    // Text in rect with Qt alignment flags, rotated by angle degrees (counter-clockwise)
    // about the rectangle's centre.
    virtual void drawText(const QRectF& rect, int flags, const QString& text, double angle = 0) = 0;
    // Size of a text in the current font (lines separated by '\n').
    virtual QSizeF textSize(const QString& text) const = 0;

    // A min/max-reduced line (see ChartGeometry.h) in the current pen, clipped to clip.
    // The default joins the runs into polylines; raster canvases may draw it faster.
    virtual void drawReducedLine(const ReducedLine& line, const QRectF& clip);

    // Raster canvases: the frame in which a reduced line in this pen, clipped to clip, is
    // written into pixels (ColumnRaster.h), and the filling of lines planned for that frame
    // as spans, in order.
    // Empty for canvases whose lines go through the drawing calls.
    virtual std::optional<RasterFrame> rasterFrame(const QPen& pen, const QRectF& clip) const;
    virtual void fillSpans(std::span<const SpanLayer> layers);
};

// A Canvas over a QPainter: the screen, QImage, QSvgGenerator, QPdfWriter and QPrinter.
// Given the QImage the painter draws on (no transformation), solid lines of reduced series
// are written straight into its pixels (wide pens as a square nib, see ColumnRaster.h):
// stroking thousands of wide polylines through QPainter takes seconds.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPainter& painter, QImage* rasterTarget = nullptr);

    void setPen(const QPen& pen) override;
    void setBrush(const QBrush& brush) override;
    void setFont(const QFont& font) override;
    void setClipRect(const QRectF& rect) override;
    void setAntialiasing(bool on) override;
    void drawLine(QPointF a, QPointF b) override;
    void drawPolyline(const QPointF* points, int count) override;
    void drawPolygon(const QPointF* points, int count) override;
    void drawRect(const QRectF& rect) override;
    void fillRect(const QRectF& rect, const QColor& color) override;
    void drawEllipse(QPointF centre, double rx, double ry) override;
    void drawText(const QRectF& rect, int flags, const QString& text, double angle = 0) override;
    QSizeF textSize(const QString& text) const override;
    void drawReducedLine(const ReducedLine& line, const QRectF& clip) override;
    std::optional<RasterFrame> rasterFrame(const QPen& pen, const QRectF& clip) const override;
    void fillSpans(std::span<const SpanLayer> layers) override;

    QPainter& painter() { return painter_; }

private:
    // Lines in this pen are written straight into the raster target's pixels.
    bool writesPixels(const QPen& pen) const;

    QPainter& painter_;
    QImage* raster_;
    QPen pen_;
};

} // namespace ardeno::platform::chart
