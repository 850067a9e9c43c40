#pragma once
// The parts a Chart owns: line series, axes and the legend. They are plain objects; a
// change that should show at once is followed by Chart::refresh() (setters that move data
// do it themselves unless the series or chart is inside begin/end update).

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ardeno::platform::chart {

class Chart;
struct SeriesSpans;

struct GridPen {
    bool visible = true;
    QColor color = QColor(0xC0, 0xC0, 0xC0);
    int width = 1;
    bool smallDots = false; // drawn as sparse single dots
};

class ChartAxis {
public:
    enum class Kind { Bottom, Left, Top, Custom };
    explicit ChartAxis(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    bool horizontal() const { return kind_ == Kind::Bottom || kind_ == Kind::Top; }

    bool visible = true;
    QString title;
    bool titleVisible = true;
    QFont titleFont = QFont(QStringLiteral("Verdana"), 8);
    QColor titleColor = Qt::black;
    QFont labelFont = QFont(QStringLiteral("Verdana"), 8);
    QColor labelColor = Qt::black;
    bool labelsVisible = true;
    int maxDecimals = 7; // label format "#,##0.#######"
    QColor lineColor = Qt::black;
    int lineWidth = 1;
    GridPen grid;
    bool inverted = false;
    // Extra room beyond the automatic maximum and below the automatic minimum, in pixels.
    int maximumOffset = 0;
    int minimumOffset = 0;
    // Vertical axes: where the axis lies, in percent of the plot height from the top.
    double startPercent = 0;
    double endPercent = 100;

    // Range: automatic (from the series that use the axis) or fixed.
    bool automatic() const { return automatic_; }
    void setAutomatic(bool on) { automatic_ = on; }
    void setMinMax(double min, double max);
    // The range used at the last drawing (automatic or fixed).
    double minimum() const { return min_; }
    double maximum() const { return max_; }

    // Pixel span of the last drawing: the axis' start (minimum) and end (maximum) pixels.
    double pixelOfMinimum() const { return pixMin_; }
    double pixelOfMaximum() const { return pixMax_; }
    double valueAt(double pixel) const;
    double pixelOf(double value) const;
    // The axis' region at the last drawing (labels and title included), for click tests.
    QRectF hitRect() const { return hitRect_; }
    QRectF titleRect() const { return titleRect_; }

private:
    friend class Chart;
    Kind kind_;
    bool automatic_ = true;
    double min_ = 0, max_ = 1;
    double pixMin_ = 0, pixMax_ = 1;
    QRectF hitRect_, titleRect_;
    std::vector<double> ticks_;
    double labelExtent_ = 0; // widest label (vertical axes) or label height (horizontal)
};

// How the marks (point labels with arrows) of a series look.
struct MarkStyle {
    bool visible = false;
    QColor background = Qt::white;
    bool transparent = false;
    bool frame = false;
    QColor textColor = Qt::black;
    QColor arrowColor = Qt::black;
    int arrowWidth = 2;
    int arrowLength = 20; // pixels upwards; negative points down
    int calloutDistance = 0;
    double angle = 0;     // degrees
    int fontSize = 8;
    bool clipped = true;  // to the plot area
};

class LineSeries {
public:
    LineSeries();
    ~LineSeries();
    LineSeries(const LineSeries&) = delete;
    LineSeries& operator=(const LineSeries&) = delete;

    // Points: x values need not be sorted.
    void setData(std::vector<double> x, std::vector<double> y);
    void clear();
    void addXY(double x, double y);
    std::size_t count() const { return y_.size(); }
    const std::vector<double>& xValues() const { return x_; }
    const std::vector<double>& yValues() const { return y_; }
    // In-place access for rewriting values; call valuesChanged() afterwards.
    std::vector<double>& xValuesMutable() { return x_; }
    std::vector<double>& yValuesMutable() { return y_; }
    void valuesChanged();
    // Takes the values of `from` with what the chart worked out from them (their bounds and
    // the pixels of its last drawing): a series made anew for the same curve draws without
    // working it out again. `from` is left without values.
    void takeCurve(LineSeries& from);
    // Redraws the chart (once a batch of changes ends) for a change that leaves the values
    // as they were: their bounds and the pixels of the last drawing still hold.
    void touch();

    // Pen.
    QColor color = Qt::red;
    int penWidth = 1; // 0 is the thinnest line
    // A highlight that only the screen shows (a dialog's chosen spectrum): images, files,
    // the clipboard and printers draw this width instead of penWidth; -1 when none.
    int exportPenWidth = -1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool roundEnds = true;

    // How the points show: a line through them, a marker at each point, or both.
    enum class Style { Lines, Points, LinesAndPoints };
    Style style = Style::Lines;
    struct Pointer {
        enum class Shape { Rectangle, Circle, Triangle };
        Shape shape = Shape::Rectangle;
        int horizSize = 2, vertSize = 2; // half sizes in pixels: 2 draws 5 x 5
        bool outline = false;           // a darker frame round the marker
    } pointer;

    QString title;            // legend text
    bool active = true;       // drawn and, without legend check boxes, listed in the legend
    int clickTolerance = 2;   // pixels
    bool drawAllPoints = false; // false: min/max per pixel column
    bool calcVisiblePoints = true;
    ChartAxis* verticalAxis = nullptr; // nullptr: the left axis

    // Marks: a point with a text gets a label on an arrow (an empty text: no mark).
    MarkStyle marks;
    std::map<int, QString> markTexts;
    std::map<int, QPointF> markOffsets; // moved by the drag-marks tool, pixels

    // Batch changes: no repaint until the matching endUpdate.
    void beginUpdate() { ++updating_; }
    void endUpdate();
    bool updating() const { return updating_ > 0; }

    // Finite bounds of the points (empty series: all 0).
    double minX() const { bounds(); return minX_; }
    double maxX() const { bounds(); return maxX_; }
    double minY() const { bounds(); return minY_; }
    double maxY() const { bounds(); return maxY_; }
    bool hasFinitePoints() const { bounds(); return finite_; }
    // 1 ascending x, -1 descending, 0 unordered.
    int xOrder() const { bounds(); return order_; }
    // No point has a non-finite coordinate.
    bool allFinite() const { bounds(); return allFinite_; }

    Chart* chart() const { return chart_; }
    // Boxes of the marks drawn at the last drawing: point index and rectangle.
    const std::vector<std::pair<int, QRectF>>& markRects() const { return markRects_; }

private:
    friend class Chart;
    void bounds() const;

    std::vector<double> x_, y_;
    std::uint64_t version_ = 0; // changes with the values; no two series' values share one
    // Whether the x values were the same as another series' at the versions compared.
    struct SameX {
        const LineSeries* other = nullptr;
        std::uint64_t otherVersion = 0, version = 0;
        bool same = false;
    };
    SameX sameX_;
    std::unique_ptr<SeriesSpans> spans_; // the pixels of the last drawing, while they hold
    std::vector<std::pair<int, QRectF>> markRects_;
    int updating_ = 0;
    Chart* chart_ = nullptr;
    mutable bool boundsValid_ = false;
    mutable bool finite_ = false;
    mutable double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    mutable int order_ = 0;
    mutable bool allFinite_ = true;
};

struct ChartLegend {
    bool visible = true;
    bool floating = true;  // drawn over the plot at (left, top); else it takes room at the right
    double left = -1, top = -1; // floating position in pixels; -1: top right corner of the plot
    bool transparent = false;
    bool checkBoxes = false;
    QFont font = QFont(QStringLiteral("Verdana"), 8);
    QColor textColor = Qt::black;
    QColor color = Qt::white;
    QColor frameColor = Qt::black;
    int firstShown = 0; // first entry shown (scrolling)
    bool scrollBar = true; // drawn when entries do not fit

    // From the last drawing.
    QRectF rect() const { return rect_; }
    int rowsShown() const { return rowsShown_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }

private:
    friend class Chart;
    QRectF rect_;
    QRectF scrollRect_;
    int rowsShown_ = 0;
    double rowHeight_ = 0;
    std::vector<int> entries_; // series index of each entry
};

} // namespace ardeno::platform::chart
