#pragma once
// A 2-D chart of line series on QPainter: bottom, left and top axes plus custom vertical
// axes stacked by percent of the plot height, a legend with optional check boxes that can
// float over the plot, zoom by mouse rectangle with a history, tools (ChartTools.h) and the
// mouse events a spectra view needs. All drawing goes through render(Canvas&), which the
// screen, images, vector files and printers share.
//
// Events: on a press, tools may take the mouse first (dragging a line or a mark); then
// mousePressed, then one of legendClicked (or a check box toggle), axisClicked or
// seriesClicked. On a release, mouseReleased comes before the zoom is applied, so a handler
// still sees the axis ranges the rectangle was drawn in; zoomed/zoomUndone follow.

#include "platform/chart/ChartParts.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace ardeno::platform::chart {

class Canvas;
class ChartTool;
struct ColumnSlot;
struct IndexRange;
struct ReducedLine;

enum class ZoomDirection { Both, Horizontal, Vertical };

struct ZoomSettings {
    bool enabled = true;
    ZoomDirection direction = ZoomDirection::Both;
    Qt::MouseButton button = Qt::LeftButton;
    bool upLeftZooms = false; // false: a rectangle dragged up and left undoes the zoom
    bool history = false;     // undoZoom steps back through earlier zooms
    int minimumPixels = 4;    // smaller rectangles are clicks, not zooms
};

class Chart : public QWidget {
    Q_OBJECT
public:
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    // Series, in drawing and legend order. The chart owns them.
    LineSeries* addSeries(std::unique_ptr<LineSeries> series = nullptr);
    void removeSeries(int index);
    void clearSeries();
    int seriesCount() const { return static_cast<int>(series_.size()); }
    LineSeries* series(int index) const;
    int indexOf(const LineSeries* series) const;

    ChartAxis& bottomAxis() { return bottom_; }
    ChartAxis& leftAxis() { return left_; }
    ChartAxis& topAxis() { return top_; }
    const ChartAxis& bottomAxis() const { return bottom_; }
    const ChartAxis& leftAxis() const { return left_; }
    ChartAxis* addCustomAxis();
    // Removing a custom axis moves its series back to the left axis.
    void removeCustomAxis(int index);
    void clearCustomAxes();
    int customAxisCount() const { return static_cast<int>(custom_.size()); }
    ChartAxis* customAxis(int index) const;
    ChartAxis& verticalAxisOf(const LineSeries& series);
    const ChartAxis& verticalAxisOf(const LineSeries& series) const;

    ChartLegend& legend() { return legend_; }
    const ChartLegend& legend() const { return legend_; }

    ChartTool* addTool(std::unique_ptr<ChartTool> tool);
    void removeTool(ChartTool* tool);
    const std::vector<std::unique_ptr<ChartTool>>& tools() const { return tools_; }

    QColor backgroundColor = Qt::white;
    // Margins in percent of the chart's width (left, right) or height (top, bottom).
    double marginLeft = 2, marginRight = 3, marginTop = 3, marginBottom = 2;
    bool clipPoints = true;
    bool wheelScrolls = false; // the wheel scrolls the bottom axis when no handler took it
    ZoomSettings zoom;

    // Zoom: to a rectangle in pixels, one step back, or everything automatic.
    void zoomToRect(const QRectF& pixels);
    // The press now being handled draws no zoom rectangle (a handler took the drag).
    void cancelZoomDrag();
    void undoZoom();
    void resetZoom();
    int zoomHistoryDepth() const { return static_cast<int>(history_.size()); }

    // Repainting: off while many changes are made; refresh() redraws.
    void setAutoRepaint(bool on);
    bool autoRepaint() const { return autoRepaint_; }
    void refresh();
    // Called by the parts when they change.
    void changed();

    // Draws the whole chart into rect of canvas. Sets the axes' ranges and pixel spans,
    // the legend's geometry and the plot rectangle used by the hit tests.
    void render(Canvas& canvas, const QRectF& rect);
    QImage toImage(QSize size);
    // Redraws the screen image now; restores the screen geometry after drawing elsewhere.
    void updateCache();
    QRectF plotRect() const { return plot_; }

    // Hit tests in pixels of the last drawing.
    int seriesAt(QPointF p, int* pointIndex = nullptr) const;
    int legendEntryAt(QPointF p) const;
    // Series index of a legend entry (-1 when out of range).
    int legendEntrySeries(int entry) const;
    // The axis (line, ticks and labels) under p; its title does not count.
    ChartAxis* axisAt(QPointF p);
    // The axis whose title lies under p.
    ChartAxis* axisTitleAt(QPointF p);
    int nearestPoint(const LineSeries& series, QPointF p, double* distance = nullptr) const;
    QPointF pointPixel(const LineSeries& series, int index) const;

    // Hooks.
    std::function<void(Canvas&)> afterDraw;
    std::function<void(const ChartAxis&, double value, QString& text)> axisLabelText;
    // Returns true when it handled the wheel step.
    std::function<bool(int delta, Qt::KeyboardModifiers, QPointF)> wheelHandler;

    // The last reduced lines drawn, for tests and statistics.
    std::size_t lastPointsVisited() const { return lastVisited_; }
    std::size_t lastRunsDrawn() const { return lastRuns_; }

signals:
    void mousePressed(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouseMoved(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseReleased(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void seriesClicked(int series, int pointIndex, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       QPointF pos);
    void legendClicked(int entry, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pos);
    void legendCheckBoxToggled(int series);
    void axisClicked(ChartAxis* axis, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pos);
    void doubleClicked(QPointF pos);
    void zoomed();
    void zoomUndone();
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct AxisState {
        bool automatic;
        double min, max;
    };
    std::vector<ChartAxis*> allAxes();
    std::vector<ChartAxis*> verticalAxes();
    void autoRange(ChartAxis& axis, double pixelLength);
    void layoutLegend(Canvas& canvas, QRectF& area);
    void placeLegend(const QRectF& rect);
    std::vector<double> axisTicks(Canvas& canvas, const ChartAxis& axis) const;
    void drawAxis(Canvas& canvas, ChartAxis& axis, double position);
    void drawGrid(Canvas& canvas, ChartAxis& axis);
    IndexRange visiblePoints(const LineSeries& series) const;
    void reduceSeries(const LineSeries& series, ReducedLine& out) const;
    // Cuts the x values that several of the series share into columns once, each list into
    // columns; returns for each series the index of its list, or -1 (reduced on its own).
    std::vector<int> sharedColumns(const std::vector<LineSeries*>& series,
                                   std::vector<std::vector<ColumnSlot>>& columns) const;
    void drawAllSeries(Canvas& canvas);
    void drawSeries(Canvas& canvas, LineSeries& series, ReducedLine& scratch);
    void drawMarks(Canvas& canvas, LineSeries& series);
    void drawPointers(Canvas& canvas, const LineSeries& series);
    void drawLegend(Canvas& canvas);
    void pushHistory();
    bool pressLegend(QPointF p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    std::vector<std::unique_ptr<LineSeries>> series_;
    ChartAxis bottom_{ChartAxis::Kind::Bottom};
    ChartAxis left_{ChartAxis::Kind::Left};
    ChartAxis top_{ChartAxis::Kind::Top};
    std::vector<std::unique_ptr<ChartAxis>> custom_;
    ChartLegend legend_;
    std::vector<std::unique_ptr<ChartTool>> tools_;
    std::vector<std::vector<AxisState>> history_;

    bool autoRepaint_ = true;
    bool dirty_ = true;
    bool screenPass_ = false; // rendering the screen's picture (not an image, file or printer)
    QImage cache_;
    // Widths of legend texts on the screen's picture in legendTextFont_: the legend of
    // thousands of series is laid out without measuring every text on every redraw.
    QHash<QString, double> legendTextWidths_;
    QFont legendTextFont_;
    QRectF plot_;
    std::size_t lastVisited_ = 0, lastRuns_ = 0;

    // Mouse state.
    ChartTool* mouseTool_ = nullptr;
    bool zooming_ = false;
    bool zoomCancelled_ = false;
    QPointF zoomStart_, zoomEnd_;
};

} // namespace ardeno::platform::chart
