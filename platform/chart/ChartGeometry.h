#pragma once
// The chart's arithmetic without a window: value <-> pixel mapping, axis ticks and label
// texts, the min/max-per-pixel-column reduction of line series, wheel zoom and scroll,
// and the bands of stacked vertical axes. Everything here is plain data in, plain data out.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ardeno::platform::chart {

// Linear mapping of an axis range onto a pixel span. pixelStart is where minimum lies
// (left for horizontal, bottom for vertical axes; an inverted axis swaps the ends).
struct AxisMap {
    double minimum = 0;
    double maximum = 1;
    double pixelStart = 0; // pixel of minimum
    double pixelEnd = 1;   // pixel of maximum

    static AxisMap horizontal(double min, double max, double left, double right, bool inverted);
    static AxisMap vertical(double min, double max, double top, double bottom, bool inverted);

    double toPixel(double value) const;
    double toValue(double pixel) const;
    double scale() const; // pixels per unit (negative where values grow against pixels)

    friend bool operator==(const AxisMap&, const AxisMap&) = default;
};

// Ticks at multiples of a "nice" increment (1, 2 or 5 times a power of ten) so that
// neighbouring labels lie at least minSpacing pixels apart. The first tick is the first
// multiple of the increment at or above minimum ("round first label").
struct Ticks {
    double increment = 0;
    std::vector<double> values;
};
Ticks computeTicks(double minimum, double maximum, double pixelLength, double minSpacing);

// Ticks whose labels never overlap: labelExtent gives the extent in pixels of the label of a
// value along the axis (its width on a horizontal axis), and neighbouring labels keep at
// least gap pixels between them. The increment grows until every pair fits; when even a
// single step over the whole range does not fit, only the first tick is kept.
Ticks fitTicks(double minimum, double maximum, double pixelLength, const std::function<double(double)>& labelExtent,
               double gap);

// A number in the format "#,##0.#######": thousands separated, at least one integer digit,
// up to seven decimals without trailing zeros; with fixedDecimals exactly maxDecimals
// decimals ("#,##0.00").
std::string formatThousands(double value, int maxDecimals, char decimalSeparator, char thousandSeparator,
                            bool fixedDecimals = false);

// One run of consecutive points that fall on the same pixel column: drawn as the vertical
// line from ymin to ymax joined to its neighbours through its first and last point. Off-plot
// runs (column -1 left of the plot, width right of it) keep their true pixel x so lines
// leave the plot at the right slope. y values are pixels.
struct ColumnRun {
    int column = 0;
    double xFirst = 0, yFirst = 0;
    double xLast = 0, yLast = 0;
    double yMin = 0, yMax = 0;
    bool breakBefore = false; // not joined to the run before (a gap of non-finite values)
};

struct ReducedLine {
    std::vector<ColumnRun> runs;
    std::size_t pointsVisited = 0;
    double plotLeft = 0; // pixel of column 0
    int width = 0;       // columns on the plot
};

// Reduces the points [first, last) of a line (x unordered allowed) to column runs.
// Columns are counted from plotLeft; width is the plot width in pixels. Points with a
// non-finite coordinate break the line.
void reduceMinMax(std::span<const double> x, std::span<const double> y, std::size_t first, std::size_t last,
                  const AxisMap& xMap, const AxisMap& yMap, double plotLeft, int width, ReducedLine& out);

// The same for x values that are ascending or descending and all finite (x and y): each
// column's points are found by searching instead of visiting every x value.
void reduceMinMaxSorted(std::span<const double> x, std::span<const double> y, std::size_t first, std::size_t last,
                        const AxisMap& xMap, const AxisMap& yMap, double plotLeft, int width, ReducedLine& out);

// The columns of x values that are ascending or descending and all finite, as
// reduceMinMaxSorted finds them from x alone: lines that share their x values (spectra
// measured on one axis) are cut into columns once, and reduceColumns gives each of them
// exactly the runs of reduceMinMaxSorted.
struct ColumnSlot {
    int column = 0;
    std::size_t begin = 0, end = 0; // the points [begin, end)
    double pxFirst = 0, pxLast = 0; // x pixels of the first and last point, from plotLeft
};
void sortedColumns(std::span<const double> x, std::size_t first, std::size_t last, const AxisMap& xMap,
                   double plotLeft, int width, std::vector<ColumnSlot>& out);
void reduceColumns(std::span<const double> y, std::span<const ColumnSlot> columns, const AxisMap& xMap,
                   const AxisMap& yMap, double plotLeft, int width, ReducedLine& out);

// The point range [first, last) of ascending or descending x values that can reach the
// range [xmin, xmax], one point beyond each side included so the line runs to the edge.
struct IndexRange {
    std::size_t first = 0, last = 0;
};
IndexRange visibleRange(std::span<const double> x, bool ascending, double xmin, double xmax);

// 1 ascending, -1 descending, 0 neither (or fewer than two points); non-finite values count
// as unordered.
int sortOrder(std::span<const double> x);

// Wheel zoom about p: the range becomes p - (p - min) * k .. p + (max - p) * k.
struct Range {
    double minimum = 0, maximum = 0;
    friend bool operator==(const Range&, const Range&) = default;
};
Range zoomAbout(Range r, double p, double k);
Range scrollBy(Range r, double delta);

// The pixel span [top, bottom] of a vertical axis placed from startPercent to endPercent of
// the plot height (0 % at the top).
struct Span {
    double top = 0, bottom = 0;
};
Span axisBand(double plotTop, double plotHeight, double startPercent, double endPercent);

// The distance of p from the segment a-b, in pixels.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by);

} // namespace ardeno::platform::chart
