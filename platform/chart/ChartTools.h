#pragma once
// Tools drawn over a chart and driven by its mouse: a line at an axis value (colour line),
// a cursor, the nearest point of a series, dragging of marks, and the shaded region under
// a series and band between two series.

#include <QColor>
#include <QPointF>
#include <QString>

#include <functional>

namespace ardeno::platform::chart {

class Canvas;
class Chart;
class ChartAxis;
class LineSeries;

class ChartTool {
public:
    virtual ~ChartTool() = default;
    bool active = true;
    bool drawBehind = false; // drawn before the series instead of over them

    virtual void draw(Canvas&, Chart&) {}
    // True when the tool takes the mouse until the release.
    virtual bool mousePress(Chart&, QPointF, Qt::MouseButton) { return false; }
    virtual void mouseDrag(Chart&, QPointF) {}
    virtual void mouseRelease(Chart&, QPointF) {}
    // Mouse moves that no tool has taken; true when the tool needs a redraw.
    virtual bool hover(Chart&, QPointF) { return false; }
    // A series or axis is about to be freed: drop every reference to it.
    virtual void forgetSeries(const LineSeries*) {}
    virtual void forgetAxis(const ChartAxis*) {}
    // Tools that show data of their own (grid series) give its extent on the bottom and
    // left axes, which the automatic ranges then include; false for none.
    virtual bool dataBounds(double& /*minX*/, double& /*maxX*/, double& /*minY*/, double& /*maxY*/) const
    {
        return false;
    }
};

// A line at a value of an axis (vertical for the bottom axis), optionally dragged by the mouse.
class ColorLineTool : public ChartTool {
public:
    ChartAxis* axis = nullptr; // nullptr: the bottom axis
    double value = 0;
    QColor color = QColor(0x80, 0x80, 0x80);
    int width = 2;
    bool draggable = true;
    QString annotation; // drawn beside the line's top end

    void forgetAxis(const ChartAxis* a) override { if (axis == a) axis = nullptr; }
    bool isUnderMouse(Chart& chart, QPointF p) const;
    void draw(Canvas& canvas, Chart& chart) override;
    bool mousePress(Chart& chart, QPointF p, Qt::MouseButton button) override;
    void mouseDrag(Chart& chart, QPointF p) override;
    void mouseRelease(Chart& chart, QPointF p) override;
};

// A cursor: a vertical and/or horizontal line at (x, y) in the bottom and left axes.
class CursorTool : public ChartTool {
public:
    enum class Style { Vertical, Horizontal, Both };
    Style style = Style::Vertical;
    double x = 0, y = 0;
    QColor color = Qt::black;
    int width = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool draggable = true;
    QString annotation; // axis annotation beside the vertical line
    bool annotationAtTop = false; // at the line's top end (right of it), else its bottom end
    std::function<void()> onChange;

    bool isUnderMouse(Chart& chart, QPointF p) const;
    void draw(Canvas& canvas, Chart& chart) override;
    bool mousePress(Chart& chart, QPointF p, Qt::MouseButton button) override;
    void mouseDrag(Chart& chart, QPointF p) override;
};

// Follows the mouse and marks the nearest point of a series (of every active series when
// none is set), optionally with a line from the mouse to it.
class NearestPointTool : public ChartTool {
public:
    LineSeries* series = nullptr;
    bool drawLine = true;
    QColor color = Qt::black;
    int size = 4;

    void forgetSeries(const LineSeries* s) override;
    int pointIndex() const { return point_; }
    LineSeries* pointSeries() const { return pointSeries_; }

    void draw(Canvas& canvas, Chart& chart) override;
    bool hover(Chart& chart, QPointF p) override;

private:
    QPointF mouse_;
    int point_ = -1;
    LineSeries* pointSeries_ = nullptr;
};

// Lets the user drag the marks of a series (of every series when none is set).
class DragMarksTool : public ChartTool {
public:
    LineSeries* series = nullptr;

    void forgetSeries(const LineSeries* s) override;
    bool mousePress(Chart& chart, QPointF p, Qt::MouseButton button) override;
    void mouseDrag(Chart& chart, QPointF p) override;

private:
    LineSeries* dragged_ = nullptr;
    int point_ = -1;
    QPointF start_, startOffset_;
};

// Shades the area between a series and a horizontal origin over an x range.
class SeriesRegionTool : public ChartTool {
public:
    LineSeries* series = nullptr;
    double lowerBound = 0, upperBound = 0; // bottom-axis values
    double origin = 0;
    QColor color = QColor(0, 0x80, 0);
    int transparency = 0; // percent

    void forgetSeries(const LineSeries* s) override { if (series == s) series = nullptr; }
    void draw(Canvas& canvas, Chart& chart) override;
};

// Shades the area between two series.
class SeriesBandTool : public ChartTool {
public:
    LineSeries* series = nullptr;
    LineSeries* series2 = nullptr;
    QColor color = QColor(0, 0, 0xFF);
    int transparency = 0; // percent

    void forgetSeries(const LineSeries* s) override;
    void draw(Canvas& canvas, Chart& chart) override;
};

} // namespace ardeno::platform::chart
