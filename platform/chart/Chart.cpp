/*
 * Lays out and draws a line chart through a Canvas and turns mouse input into tool drags, clicks
 * and zooming. Adding or removing series, axes and tools ends in changed(), which marks the cached
 * picture stale; the next paint event then runs updateCache() and render(). render() works out
 * legend, ranges, plot rectangle and pixel positions in that order before it draws. Hit tests and
 * mouse handlers read the geometry the last render left behind. Lines reduced to pixel spans are
 * kept with their series and rebuilt when their key changes.
 */
#include "platform/chart/Chart.h"

#include "platform/chart/Canvas.h"
#include "platform/chart/ChartGeometry.h"
#include "platform/chart/ChartTools.h"

#include "core/Numbers.h"
#include "core/Parallel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace ardeno::platform::chart {

namespace {

// The width a series is drawn with: on screen its pen width, elsewhere without a highlight
// that only the screen shows.
int drawnWidth(const LineSeries& s, bool screen)
{
    // A negative exportPenWidth means none is set. With penWidth 5, an exportPenWidth of 1 exports
    // a line of width 1, while -1 exports it at 5.
    return !screen && s.exportPenWidth >= 0 ? s.exportPenWidth : s.penWidth;
}

QPen seriesPen(const LineSeries& s, bool screen)
{
    QPen p(s.color);
    // QPen does not accept negative widths; 0 is Qt's cosmetic pen, one pixel wide under any
    // transformation.
    p.setWidth(std::max(0, drawnWidth(s, screen)));
    p.setStyle(s.penStyle);
    p.setCapStyle(s.roundEnds ? Qt::RoundCap : Qt::FlatCap);
    p.setJoinStyle(s.roundEnds ? Qt::RoundJoin : Qt::MiterJoin);
    return p;
}

QPen gridPen(const GridPen& g)
{
    QPen p(g.color);
    p.setWidth(std::max(0, g.width));
    // Qt counts dash lengths in pen widths: at width 1 each dot is one pixel followed by two empty
    // ones.
    if (g.smallDots)
        p.setDashPattern({1, 2});
    return p;
}

AxisMap mapOf(const ChartAxis& a)
{
    // A snapshot: it pairs the axis' current range with the pixel ends set by render(), so a map
    // taken before a range change keeps converting with the old range.
    return AxisMap{a.minimum(), a.maximum(), a.pixelOfMinimum(), a.pixelOfMaximum()};
}

constexpr double TickLength = 4;
constexpr double LegendPad = 4;
constexpr double LegendSymbol = 20;
constexpr double ScrollBarWidth = 12;

} // namespace

// ---------------------------------------------------------------- parts

namespace {

// A range of one value gets room around it: an axis needs a span to map values onto pixels.
void widenSingleValue(double& lo, double& hi)
{
    if (lo != hi)
        return;
    // A single value of 50 becomes 45 to 55, -20 becomes -22 to -18. At 0 a tenth would still be
    // nothing, so the range becomes -1 to 1.
    const double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
    lo -= d;
    hi += d;
}

} // namespace

// Fixes the range by hand and switches automatic ranging off, so a caller restoring a saved state
// must set that flag afterwards. The limits may come in either order; zoomToRect() relies on this.
// The chart is not told: callers follow up with changed().
void ChartAxis::setMinMax(double min, double max)
{
    if (max < min)
        std::swap(min, max);
    widenSingleValue(min, max);
    automatic_ = false;
    min_ = min;
    max_ = max;
}

// Holds for the layout of the last render(): before one, or after a resize not yet drawn, the
// pixel ends are not those of the current plot.
double ChartAxis::valueAt(double pixel) const
{
    return mapOf(*this).toValue(pixel);
}

double ChartAxis::pixelOf(double value) const
{
    return mapOf(*this).toPixel(value);
}

// A series' spans and what they were made for: its values, the axes' mappings, the plot and
// the frame they were written in.
struct SpansKey {
    // Versions are unique over all series, so an equal version means equal values. The colour is
    // deliberately no part of the key, since it is applied when the spans are filled; anything new
    // that influences the reduction must be added here, or old spans would be reused.
    std::uint64_t version = 0;
    AxisMap x, y;
    double plotLeft = 0;
    int width = 0;
    bool visibleOnly = true;
    RasterFrame frame;
    friend bool operator==(const SpansKey&, const SpansKey&) = default;
};

// The two counts are kept with the spans, so that a redraw that reuses them still reports the same
// figures in lastVisited_ and lastRuns_.
struct SeriesSpans {
    SpansKey key;
    std::vector<PixelSpan> spans;
    bool columnOrder = false;
    std::size_t pointsVisited = 0, runs = 0;
};

// Defined here because SeriesSpans, which a series owns through spans_, is a complete type only in
// this source file.
LineSeries::LineSeries() = default;
LineSeries::~LineSeries() = default;

void LineSeries::setData(std::vector<double> x, std::vector<double> y)
{
    x_ = std::move(x);
    y_ = std::move(y);
    // The longer vector is cut, so that every index is valid in both: five x and three y values
    // make three points.
    const std::size_t n = std::min(x_.size(), y_.size());
    x_.resize(n);
    y_.resize(n);
    valuesChanged();
}

void LineSeries::clear()
{
    x_.clear();
    y_.clear();
    // Marks are stored by point index and would reappear on unrelated points added later.
    // setData() keeps them, and drawMarks() skips indices beyond the new end.
    markTexts.clear();
    markOffsets.clear();
    valuesChanged();
}

// Each call renews the version and so makes kept spans and bounds stale; between beginning an
// update and endUpdate() the chart is told only once.
void LineSeries::addXY(double x, double y)
{
    x_.push_back(x);
    y_.push_back(y);
    valuesChanged();
}

void LineSeries::valuesChanged()
{
    // Versions are counted over all series, so that a version names one set of values even
    // after a series is gone and another takes its address.
    static std::atomic<std::uint64_t> versions{0};
    // The first version handed out is 1, so the 0 of a default SpansKey matches no values set
    // here.
    version_ = ++versions;
    boundsValid_ = false;
    touch();
}

// Moves the points of another series here together with everything derived from them. Because
// version and spans travel along, the next redraw need not reduce the curve again if axes, plot
// and pen width are unchanged. Title, colours, marks and the vertical axis stay with their series.
void LineSeries::takeCurve(LineSeries& from)
{
    // Moving a series into itself would lose its points, as the source is emptied below.
    if (&from == this)
        return;
    x_ = std::move(from.x_);
    y_ = std::move(from.y_);
    version_ = from.version_;
    spans_ = std::move(from.spans_);
    boundsValid_ = from.boundsValid_;
    finite_ = from.finite_;
    minX_ = from.minX_;
    maxX_ = from.maxX_;
    minY_ = from.minY_;
    maxY_ = from.maxY_;
    order_ = from.order_;
    allFinite_ = from.allFinite_;
    // A moved-from vector may hold anything valid, so it is emptied explicitly.
    from.x_.clear();
    from.y_.clear();
    // The source needs a new version after giving its old one away; otherwise two series with
    // different points would share a version and the span and column caches could mix them up.
    from.valuesChanged();
    touch();
}

void LineSeries::endUpdate()
{
    // Updates nest: only the end of the outermost one tells the chart. A surplus call finds the
    // counter at 0 and does nothing.
    if (updating_ > 0 && --updating_ == 0)
        touch();
}

void LineSeries::touch()
{
    // chart_ is null until addSeries() takes the series, so one can be filled beforehand without
    // repaints.
    if (chart_ && updating_ == 0)
        chart_->changed();
}

// Computes extents, finiteness and sort order on first need and keeps them until valuesChanged().
// It writes cached members although it is const, so it must have run before several threads read
// the series.
void LineSeries::bounds() const
{
    if (boundsValid_)
        return;
    boundsValid_ = true;
    finite_ = false;
    allFinite_ = true;
    minX_ = maxX_ = minY_ = maxY_ = 0;
    // The limits start crossed, so the first finite point sets all four.
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    const std::size_t n = std::min(x_.size(), y_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = x_[i], y = y_[i];
        // A point counts only if both coordinates are finite: (1, 5), (2, NaN), (3, 900) give x
        // from 1 to 3 and y from 5 to 900, with allFinite_ false. If no point qualifies, the
        // extents stay 0 and finite_ false.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            allFinite_ = false;
            continue;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        finite_ = true;
    }
    if (finite_) {
        minX_ = x0;
        maxX_ = x1;
        minY_ = y0;
        maxY_ = y1;
    }
    // Positive means ascending, negative descending and 0 unsorted; with 0, visiblePoints() cannot
    // narrow the range and takes all points.
    order_ = sortOrder(x_);
}

// ---------------------------------------------------------------- chart

Chart::Chart(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is down, and the tools' hover
    // would see nothing.
    setMouseTracking(true);
    // Qt then skips erasing the widget, which works because paintEvent() covers all of it with the
    // cached picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    top_.visible = false;
    resize(640, 400);
}

Chart::~Chart() = default;

// The chart owns the series; null adds an empty one. The returned pointer survives later
// additions, as the vector moves only the owning pointers, and ends with removeSeries().
LineSeries* Chart::addSeries(std::unique_ptr<LineSeries> series)
{
    if (!series)
        series = std::make_unique<LineSeries>();
    series->chart_ = this;
    series_.push_back(std::move(series));
    changed();
    return series_.back().get();
}

void Chart::removeSeries(int index)
{
    if (index < 0 || index >= seriesCount())
        return;
    LineSeries* s = series_[static_cast<std::size_t>(index)].get();
    // The tools let go of the series while it still exists; after the erase their pointers would
    // dangle.
    for (auto& t : tools_)
        t->forgetSeries(s);
    // A tool that is inactive by now must not receive the rest of a drag.
    if (mouseTool_ && !mouseTool_->active)
        mouseTool_ = nullptr;
    series_.erase(series_.begin() + index);
    changed();
}

void Chart::clearSeries()
{
    // Removing from the end leaves the other indices unchanged, and going through removeSeries()
    // lets the tools forget each series.
    while (!series_.empty())
        removeSeries(seriesCount() - 1);
}

LineSeries* Chart::series(int index) const
{
    if (index < 0 || index >= seriesCount())
        return nullptr;
    return series_[static_cast<std::size_t>(index)].get();
}

int Chart::indexOf(const LineSeries* series) const
{
    for (int i = 0; i < seriesCount(); ++i)
        if (series_[static_cast<std::size_t>(i)].get() == series)
            return i;
    return -1;
}

ChartAxis* Chart::addCustomAxis()
{
    // New axes go to the end of allAxes(), so zoom states saved earlier still match the older axes
    // by position.
    custom_.push_back(std::make_unique<ChartAxis>(ChartAxis::Kind::Custom));
    changed();
    return custom_.back().get();
}

void Chart::removeCustomAxis(int index)
{
    if (index < 0 || index >= customAxisCount())
        return;
    ChartAxis* a = custom_[static_cast<std::size_t>(index)].get();
    // A null verticalAxis means the left axis, so the affected series move there. This has to
    // precede the erase, or they would keep a pointer to a destroyed axis.
    for (auto& s : series_)
        if (s->verticalAxis == a)
            s->verticalAxis = nullptr;
    for (auto& t : tools_)
        t->forgetAxis(a);
    custom_.erase(custom_.begin() + index);
    history_.clear(); // the stored states no longer match the axes
    changed();
}

void Chart::clearCustomAxes()
{
    while (!custom_.empty())
        removeCustomAxis(customAxisCount() - 1);
}

ChartAxis* Chart::customAxis(int index) const
{
    if (index < 0 || index >= customAxisCount())
        return nullptr;
    return custom_[static_cast<std::size_t>(index)].get();
}

ChartAxis& Chart::verticalAxisOf(const LineSeries& series)
{
    return series.verticalAxis ? *series.verticalAxis : left_;
}

const ChartAxis& Chart::verticalAxisOf(const LineSeries& series) const
{
    return series.verticalAxis ? *series.verticalAxis : left_;
}

ChartTool* Chart::addTool(std::unique_ptr<ChartTool> tool)
{
    // The order of adding matters: tools are drawn in it, and on a press the first one that
    // accepts takes the drag. Unlike addSeries(), null is not replaced, and the drawing loops
    // dereference every tool.
    tools_.push_back(std::move(tool));
    changed();
    return tools_.back().get();
}

void Chart::removeTool(ChartTool* tool)
{
    // Ends a drag in progress before the tool is destroyed, as the next mouse move would call it.
    if (mouseTool_ == tool)
        mouseTool_ = nullptr;
    std::erase_if(tools_, [tool](const auto& t) { return t.get() == tool; });
    changed();
}

std::vector<ChartAxis*> Chart::allAxes()
{
    // Saved zoom states are matched to axes by position in this list, so the order must be the
    // same in pushHistory() and undoZoom().
    std::vector<ChartAxis*> v{&bottom_, &top_, &left_};
    for (auto& a : custom_)
        v.push_back(a.get());
    return v;
}

std::vector<ChartAxis*> Chart::verticalAxes()
{
    std::vector<ChartAxis*> v{&left_};
    for (auto& a : custom_)
        v.push_back(a.get());
    return v;
}

void Chart::setAutoRepaint(bool on)
{
    // Switching on repaints at once, which shows whatever changed in the meantime.
    autoRepaint_ = on;
    if (on)
        refresh();
}

void Chart::refresh()
{
    dirty_ = true;
    update();
}

void Chart::changed()
{
    dirty_ = true;
    // update() only queues a paint event, so many changes in a row cost one rendering.
    if (autoRepaint_)
        update();
}

// ---------------------------------------------------------------- zoom

void Chart::pushHistory()
{
    // Saves range and automatic flag of every axis, not only those the zoom will change. Must run
    // before the zoom alters them.
    if (!zoom.history)
        return;
    std::vector<AxisState> state;
    for (ChartAxis* a : allAxes())
        state.push_back({a->automatic(), a->minimum(), a->maximum()});
    history_.push_back(std::move(state));
}

void Chart::zoomToRect(const QRectF& pixels)
{
    pushHistory();
    // The drag may have gone in any direction; normalising puts left before right and top before
    // bottom.
    const QRectF r = pixels.normalized();
    if (zoom.direction != ZoomDirection::Vertical)
        for (ChartAxis* a : {&bottom_, &top_})
            a->setMinMax(a->valueAt(r.left()), a->valueAt(r.right()));
    if (zoom.direction != ZoomDirection::Horizontal)
        for (ChartAxis* a : verticalAxes())
            a->setMinMax(a->valueAt(r.top()), a->valueAt(r.bottom()));
    changed();
}

void Chart::cancelZoomDrag()
{
    zooming_ = false;
    // Remembered beyond the drag itself: a slot called during mousePressEvent() can cancel a zoom
    // that has not started yet. The next press clears the flag.
    zoomCancelled_ = true;
    update();
}

void Chart::undoZoom()
{
    if (zoom.history && !history_.empty()) {
        const auto state = std::move(history_.back());
        history_.pop_back();
        const auto axes = allAxes();
        // Both sizes are checked because axes may have been added since the state was saved; these
        // keep their ranges.
        for (std::size_t i = 0; i < axes.size() && i < state.size(); ++i) {
            // The flag is restored second, since setMinMax() always switches it off.
            axes[i]->setMinMax(state[i].min, state[i].max);
            axes[i]->setAutomatic(state[i].automatic);
        }
        changed();
        return;
    }
    // With nothing saved, undoing means showing all data.
    resetZoom();
}

void Chart::resetZoom()
{
    for (ChartAxis* a : allAxes())
        a->setAutomatic(true);
    // The saved states belong to zooms that no longer apply.
    history_.clear();
    changed();
}

// ---------------------------------------------------------------- drawing

void Chart::autoRange(ChartAxis& axis, double pixelLength)
{
    if (!axis.automatic_)
        return;
    // Crossed limits mark "no data yet". If no series or tool contributes, lo stays above hi and
    // the axis shows 0 to 1.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& s : series_) {
        if (!s->active || !s->hasFinitePoints())
            continue;
        // The horizontal axes cover the x values of every active series, a vertical axis only the
        // series assigned to it.
        if (axis.horizontal()) {
            lo = std::min(lo, s->minX());
            hi = std::max(hi, s->maxX());
        } else if (&verticalAxisOf(*s) == &axis) {
            lo = std::min(lo, s->minY());
            hi = std::max(hi, s->maxY());
        }
    }
    for (const auto& t : tools_) {
        double x0, x1, y0, y1;
        if (!t->active || !t->dataBounds(x0, x1, y0, y1))
            continue;
        if (axis.horizontal()) {
            lo = std::min(lo, x0);
            // Tools have no axis of their own here: their y extent counts for the left axis alone.
            hi = std::max(hi, x1);
        } else if (&axis == &left_) {
            lo = std::min(lo, y0);
            hi = std::max(hi, y1);
        }
    }
    if (lo > hi) {
        lo = 0;
        hi = 1;
    } else {
        widenSingleValue(lo, hi);
    }
    // The offsets keep pixels free beyond the data: the data span the rest of the axis.
    const double offsets = std::max(0, axis.minimumOffset) + std::max(0, axis.maximumOffset);
    // A pixelLength of 0, as in render()'s first pass, skips the offsets. The condition also keeps
    // the divisor below above 1 pixel.
    if (offsets > 0 && pixelLength > offsets + 1) {
        // For data from 0 to 100 on 220 pixels with offsets of 10 at both ends, 200 pixels remain:
        // 0.5 per pixel, so the axis runs from -5 to 105.
        const double perPixel = (hi - lo) / (pixelLength - offsets);
        lo -= perPixel * std::max(0, axis.minimumOffset);
        hi += perPixel * std::max(0, axis.maximumOffset);
    }
    axis.min_ = lo;
    axis.max_ = hi;
}

namespace {

QString labelText(const Chart& chart, const ChartAxis& axis, double v)
{
    const NumberSettings& ns = numberSettings();
    QString text = QString::fromStdString(formatThousands(v, axis.maxDecimals, ns.DecimalSeparator, ns.ThousandSeparator));
    // The hook may replace the text. Measuring and drawing both come through here, so the room
    // reserved fits what is shown.
    if (chart.axisLabelText)
        chart.axisLabelText(axis, v, text);
    return text;
}

// The height of an axis' labels (0 when hidden); leaves the label font set.
double labelTextHeight(Canvas& canvas, const ChartAxis& axis)
{
    if (!axis.labelsVisible)
        return 0;
    canvas.setFont(axis.labelFont);
    // One digit stands for all labels, since only the line height is wanted.
    return canvas.textSize(QStringLiteral("0")).height();
}

} // namespace

void Chart::layoutLegend(Canvas& canvas, QRectF& area)
{
    ChartLegend& L = legend_;
    L.entries_.clear();
    L.rect_ = {};
    L.scrollRect_ = {};
    L.rowsShown_ = 0;
    // With check boxes, inactive series are listed too, as their box is the way to switch them on
    // again. An entry's position therefore differs from its series index when others are left out.
    for (int i = 0; i < seriesCount(); ++i)
        if (L.checkBoxes || series_[static_cast<std::size_t>(i)]->active)
            L.entries_.push_back(i);
    if (!L.visible || L.entries_.empty())
        return;
    canvas.setFont(L.font);
    L.rowHeight_ = canvas.textSize(QStringLiteral("Xg")).height() + 2;
    // Widths are remembered per title and dropped when the font changes or old titles pile up:
    // with 100 entries, beyond 1224 texts.
    if (legendTextFont_ != L.font ||
        legendTextWidths_.size() > 2 * static_cast<qsizetype>(L.entries_.size()) + 1024) {
        legendTextWidths_.clear();
        legendTextFont_ = L.font;
    }
    const auto textWidth = [&](const QString& text) {
        // Only screen widths are kept; another canvas may measure the same font differently.
        if (!screenPass_)
            return canvas.textSize(text).width();
        const auto known = legendTextWidths_.constFind(text);
        if (known != legendTextWidths_.constEnd())
            return *known;
        const double w = canvas.textSize(text).width();
        legendTextWidths_.insert(text, w);
        return w;
    };
    double textW = 0;
    for (int i : L.entries_)
        textW = std::max(textW, textWidth(series_[static_cast<std::size_t>(i)]->title));
    const double boxW = L.checkBoxes ? L.rowHeight_ : 0;
    const int entries = static_cast<int>(L.entries_.size());
    // An area 200 high with rows of 16 holds (200 - 8) / 16 = 12 rows. At least one is shown,
    // however low the area.
    const int maxRows = std::max(1, static_cast<int>((area.height() - 2 * LegendPad) / L.rowHeight_));
    L.rowsShown_ = std::min(entries, maxRows);
    const bool scroll = L.scrollBar && entries > L.rowsShown_;
    // The scroll position may be too far down after series were removed or the chart grew.
    L.firstShown = std::clamp(L.firstShown, 0, entries - L.rowsShown_);
    const double w = LegendPad + boxW + LegendSymbol + 4 + textW + LegendPad + (scroll ? ScrollBarWidth : 0);
    const double h = L.rowsShown_ * L.rowHeight_ + 2 * LegendPad;
    if (!L.floating) {
        // A docked legend takes its width and a gap of 6 from the area, so the plot ends before
        // it. A floating one takes nothing.
        L.rect_ = QRectF(area.right() - w, area.top(), w, h);
        area.setRight(area.right() - w - 6);
    } else {
        L.rect_ = QRectF(0, 0, w, h); // placed once the plot is known
    }
    if (scroll)
        L.scrollRect_ = QRectF(w - LegendPad - ScrollBarWidth, LegendPad, ScrollBarWidth, h - 2 * LegendPad);
}

std::vector<double> Chart::axisTicks(Canvas& canvas, const ChartAxis& a) const
{
    const double len = std::fabs(a.pixMax_ - a.pixMin_);
    // Spacing for stacked labels follows their height: labels 14 high ask for 32 pixels. Hidden
    // labels have height 0, and the floor of 8 applies.
    if (!a.horizontal() || !a.labelsVisible)
        return computeTicks(a.min_, a.max_, len, std::max(2 * labelTextHeight(canvas, a) + 4, 8.0)).values;
    // Labels side by side: the spacing follows their widths, so that none overlap.
    canvas.setFont(a.labelFont);
    const auto width = [&](double v) { return canvas.textSize(labelText(*this, a, v)).width(); };
    // Passes the measuring itself, since the label texts, and so their widths, depend on the ticks
    // chosen.
    return fitTicks(a.min_, a.max_, len, width, 12).values;
}

void Chart::placeLegend(const QRectF& rect)
{
    ChartLegend& L = legend_;
    if (L.rect_.isEmpty())
        return;
    if (!L.floating) {
        // The docked rectangle is already final; only the scroll bar still has relative
        // coordinates.
        L.scrollRect_.translate(L.rect_.topLeft());
        return;
    }
    // A floating legend lies inside the plot, never over the axes' labels and titles: as
    // many rows as the plot's height holds, at the place the user gave it or the plot's top
    // right corner, moved back inside when the chart got smaller.
    const int entries = L.entryCount();
    // The plot is lower than the area layoutLegend() counted with, so fewer rows may fit: a plot
    // 208 high with rows of 16 holds (208 - 8 - 8) / 16 = 12.
    const int maxRows = std::max(1, static_cast<int>((plot_.height() - 8 - 2 * LegendPad) / L.rowHeight_));
    double w = std::min(L.rect_.width(), plot_.width());
    if (L.rowsShown_ > maxRows) {
        // The earlier pass planned no scroll bar if all rows fitted then, so its width is added
        // now.
        if (L.scrollBar && L.scrollRect_.isEmpty())
            w = std::min(w + ScrollBarWidth, plot_.width());
        L.rowsShown_ = maxRows;
        L.firstShown = std::clamp(L.firstShown, 0, entries - L.rowsShown_);
    }
    const double h = L.rowsShown_ * L.rowHeight_ + 2 * LegendPad;
    const bool scroll = L.scrollBar && entries > L.rowsShown_;
    // A negative left or top means the user has not placed the legend.
    const QPointF wanted = L.left < 0 || L.top < 0 ? QPointF(plot_.right() - w - 4, plot_.top() + 4)
                                                   : QPointF(rect.left() + L.left, rect.top() + L.top);
    // std::clamp needs its lower bound not above the upper one. The inner std::max ensures this
    // when the legend is larger than the plot; it then starts at the plot's left or top edge.
    const QPointF at(std::clamp(wanted.x(), plot_.left(), std::max(plot_.left(), plot_.right() - w)),
                     std::clamp(wanted.y(), plot_.top(), std::max(plot_.top(), plot_.bottom() - h)));
    L.rect_ = QRectF(at, QSizeF(w, h));
    L.scrollRect_ = scroll ? QRectF(at.x() + w - LegendPad - ScrollBarWidth, at.y() + LegendPad, ScrollBarWidth,
                                    h - 2 * LegendPad)
                           : QRectF();
}

// Ranges and plot size depend on each other: pixel offsets need the plot's width, which depends on
// the labels' widths, which depend on the ranges. Ranging twice breaks the circle, first with
// length 0 to measure labels, then with the real lengths.
void Chart::render(Canvas& canvas, const QRectF& rect)
{
    lastVisited_ = lastRuns_ = 0;
    canvas.setClipRect({});
    canvas.setAntialiasing(false);
    canvas.fillRect(rect, backgroundColor);

    // Margins are percentages of the full size: a marginLeft of 3 on 600 pixels leaves 18 free.
    QRectF area(rect.left() + rect.width() * marginLeft / 100, rect.top() + rect.height() * marginTop / 100,
                rect.width() * (100 - marginLeft - marginRight) / 100,
                rect.height() * (100 - marginTop - marginBottom) / 100);
    layoutLegend(canvas, area);

    // Room for labels and titles, from ranges without the pixel offsets.
    for (ChartAxis* a : allAxes())
        autoRange(*a, 0);
    // An automatic top axis copies the bottom one, even if that was fixed by hand or by a zoom.
    if (top_.automatic_) {
        top_.min_ = bottom_.min_;
        top_.max_ = bottom_.max_;
    }
    auto titleHeight = [&](const ChartAxis& a) {
        if (!a.titleVisible || a.title.isEmpty())
            return 0.0;
        canvas.setFont(a.titleFont);
        return canvas.textSize(a.title).height() + 4;
    };
    double leftW = 0;
    for (ChartAxis* a : verticalAxes()) {
        if (!a->visible)
            continue;
        double labelW = 0;
        if (a->labelsVisible) {
            canvas.setFont(a->labelFont);
            const Ticks t = computeTicks(a->min_, a->max_, area.height(), 2 * labelTextHeight(canvas, *a));
            for (double v : t.values)
                labelW = std::max(labelW, canvas.textSize(labelText(*this, *a, v)).width());
        }
        a->labelExtent_ = labelW;
        // The widest axis decides, not the sum: all vertical axes stand at the plot's left edge.
        leftW = std::max(leftW, TickLength + 2 + labelW + 4 + titleHeight(*a));
    }
    auto horizontalExtent = [&](const ChartAxis& a) {
        return a.visible ? TickLength + 2 + labelTextHeight(canvas, a) + 2 + titleHeight(a) : 0.0;
    };
    const double bottomH = horizontalExtent(bottom_);
    const double topH = horizontalExtent(top_);
    // Whole pixels, so that reduced columns are device columns.
    QRectF plot = area.adjusted(leftW, topH, 0, -bottomH);
    // Two pixels at least keep the mappings' spans above 0 in a tiny widget. The whole left edge
    // is also what the span drawing requires.
    plot = QRectF(std::floor(plot.left()), std::floor(plot.top()), std::max(2.0, std::floor(plot.width())),
                  std::max(2.0, std::floor(plot.height())));
    plot_ = plot;

    // Final ranges and pixel spans.
    autoRange(bottom_, plot.width());
    if (top_.automatic_) {
        top_.min_ = bottom_.min_;
        top_.max_ = bottom_.max_;
    }
    for (ChartAxis* a : {&bottom_, &top_}) {
        // Inverting swaps the pixel ends, not the values, so code that maps through mapOf() needs
        // no special case.
        a->pixMin_ = a->inverted ? plot.right() : plot.left();
        a->pixMax_ = a->inverted ? plot.left() : plot.right();
    }
    for (ChartAxis* a : verticalAxes()) {
        // The left axis uses the full height, a custom axis the band given by its percentages.
        // Pixel y grows downwards, so the minimum normally lies at the bottom.
        const Span band = a == &left_ ? Span{plot.top(), plot.bottom()}
                                      : axisBand(plot.top(), plot.height(), a->startPercent, a->endPercent);
        autoRange(*a, band.bottom - band.top);
        a->pixMin_ = a->inverted ? band.top : band.bottom;
        a->pixMax_ = a->inverted ? band.bottom : band.top;
    }
    // Needs the final ranges and pixel ends, from which axisTicks() takes the length.
    for (ChartAxis* a : allAxes())
        a->ticks_ = axisTicks(canvas, *a);
    placeLegend(rect);

    // Grid, tools behind, series, marks, axes, tools in front, legend.
    canvas.setClipRect(plot);
    if (bottom_.visible)
        drawGrid(canvas, bottom_);
    for (ChartAxis* a : verticalAxes())
        if (a->visible)
            drawGrid(canvas, *a);
    canvas.setClipRect({});
    for (auto& t : tools_)
        if (t->active && t->drawBehind)
            t->draw(canvas, *this);
    canvas.setClipRect(clipPoints ? plot : QRectF());
    drawAllSeries(canvas);
    // Markers follow in a second pass, so that no line of a later series covers them.
    for (auto& s : series_)
        if (s->active && s->style != LineSeries::Style::Lines)
            drawPointers(canvas, *s);
    canvas.setClipRect({});
    for (auto& s : series_) {
        // Cleared for hidden series as well, or the rectangles of marks no longer shown would
        // remain.
        s->markRects_.clear();
        if (s->active && s->marks.visible)
            drawMarks(canvas, *s);
    }
    if (bottom_.visible)
        drawAxis(canvas, bottom_, plot.bottom());
    if (top_.visible)
        drawAxis(canvas, top_, plot.top());
    for (ChartAxis* a : verticalAxes()) {
        // Both rectangles are rewritten by drawAxis(); a hidden axis keeps none from an earlier
        // drawing.
        a->hitRect_ = a->titleRect_ = {};
        if (a->visible)
            drawAxis(canvas, *a, plot.left());
    }
    for (auto& t : tools_)
        if (t->active && !t->drawBehind)
            t->draw(canvas, *this);
    drawLegend(canvas);
    canvas.setClipRect({});
    if (afterDraw)
        afterDraw(canvas);
}

void Chart::drawGrid(Canvas& canvas, ChartAxis& axis)
{
    if (!axis.grid.visible)
        return;
    canvas.setPen(gridPen(axis.grid));
    for (double v : axis.ticks_) {
        // The middle of a pixel: a tick at 123.7 is drawn at 123.5, which fills one pixel column
        // instead of touching two.
        const double p = std::floor(axis.pixelOf(v)) + 0.5;
        if (axis.horizontal())
            canvas.drawLine(QPointF(p, plot_.top()), QPointF(p, plot_.bottom()));
        else
            canvas.drawLine(QPointF(plot_.left(), p), QPointF(plot_.right(), p));
    }
}

// Draws line, ticks, labels and title, and records the rectangles axisAt() and axisTitleAt()
// search. position is a y for horizontal axes and an x for vertical ones.
void Chart::drawAxis(Canvas& canvas, ChartAxis& axis, double position)
{
    QPen line(axis.lineColor);
    line.setWidth(axis.lineWidth);
    canvas.setPen(line);
    const double lh = labelTextHeight(canvas, axis);
    if (axis.horizontal()) {
        // Ticks, labels and title go outwards from the plot: up for the top axis, down otherwise.
        const double dir = axis.kind() == ChartAxis::Kind::Top ? -1 : 1;
        canvas.drawLine(QPointF(plot_.left(), position), QPointF(plot_.right(), position));
        canvas.setFont(axis.labelFont);
        for (double v : axis.ticks_) {
            const double p = axis.pixelOf(v);
            // Set again for each tick, because the label before it changed the pen.
            canvas.setPen(line);
            canvas.drawLine(QPointF(p, position), QPointF(p, position + dir * TickLength));
            if (!axis.labelsVisible)
                continue;
            const QString t = labelText(*this, axis, v);
            const double w = canvas.textSize(t).width();
            const double y = dir > 0 ? position + TickLength + 2 : position - TickLength - 2 - lh;
            canvas.setPen(QPen(axis.labelColor));
            // Centred on the tick, with a pixel to spare on each side so that rounding does not
            // cut the text.
            canvas.drawText(QRectF(p - w / 2 - 1, y, w + 2, lh), Qt::AlignCenter, t);
        }
        double extent = TickLength + 2 + lh + 2;
        if (axis.titleVisible && !axis.title.isEmpty()) {
            canvas.setFont(axis.titleFont);
            const QSizeF s = canvas.textSize(axis.title);
            const double y = dir > 0 ? position + extent : position - extent - s.height();
            axis.titleRect_ = QRectF(plot_.center().x() - s.width() / 2, y, s.width(), s.height());
            canvas.setPen(QPen(axis.titleColor));
            canvas.drawText(axis.titleRect_, Qt::AlignCenter, axis.title);
            extent += s.height() + 4;
        } else {
            axis.titleRect_ = {};
        }
        // The clickable strip reaches 2 pixels into the plot, which makes the thin axis line
        // easier to hit.
        axis.hitRect_ = dir > 0 ? QRectF(plot_.left(), position - 2, plot_.width(), extent + 2)
                                : QRectF(plot_.left(), position - extent, plot_.width(), extent + 2);
        return;
    }
    // The smaller pixel is the top whether or not the axis is inverted; the line covers only the
    // axis' own band.
    const double top = std::min(axis.pixMin_, axis.pixMax_), bottom = std::max(axis.pixMin_, axis.pixMax_);
    canvas.drawLine(QPointF(position, top), QPointF(position, bottom));
    canvas.setFont(axis.labelFont);
    for (double v : axis.ticks_) {
        const double p = axis.pixelOf(v);
        canvas.setPen(line);
        canvas.drawLine(QPointF(position - TickLength, p), QPointF(position, p));
        if (!axis.labelsVisible)
            continue;
        const QString t = labelText(*this, axis, v);
        canvas.setPen(QPen(axis.labelColor));
        // Labels end 2 pixels left of the tick, aligned right within the widest label's width that
        // render() stored.
        canvas.drawText(QRectF(position - TickLength - 2 - axis.labelExtent_ - 2, p - lh / 2, axis.labelExtent_ + 2, lh),
                        Qt::AlignRight | Qt::AlignVCenter, t);
    }
    double extent = TickLength + 2 + axis.labelExtent_ + 4;
    if (axis.titleVisible && !axis.title.isEmpty()) {
        canvas.setFont(axis.titleFont);
        const QSizeF s = canvas.textSize(axis.title);
        const double cx = position - extent - s.height() / 2;
        const double cy = (top + bottom) / 2;
        // The text is turned by 90 degrees, so its rectangle has width and height exchanged;
        // drawText() turns it about the centre.
        axis.titleRect_ = QRectF(cx - s.height() / 2, cy - s.width() / 2, s.height(), s.width());
        canvas.setPen(QPen(axis.titleColor));
        canvas.drawText(axis.titleRect_, Qt::AlignCenter, axis.title, 90);
        extent += s.height();
    } else {
        axis.titleRect_ = {};
    }
    axis.hitRect_ = QRectF(position - extent, top, extent + 2, bottom - top);
}

IndexRange Chart::visiblePoints(const LineSeries& s) const
{
    // Sorted x values let the search cut the series to the bottom axis' range. The result is half
    // open: last is not included.
    if (s.calcVisiblePoints && s.xOrder() != 0)
        return visibleRange(s.xValues(), s.xOrder() > 0, std::min(bottom_.min_, bottom_.max_),
                            std::max(bottom_.min_, bottom_.max_));
    return {0, s.count()};
}

void Chart::reduceSeries(const LineSeries& s, ReducedLine& out) const
{
    const IndexRange r = visiblePoints(s);
    const AxisMap xm = mapOf(bottom_), ym = mapOf(verticalAxisOf(s));
    const int width = static_cast<int>(std::ceil(plot_.width()));
    // The faster reduction relies on order and on every value being finite; one NaN in y is enough
    // to take the general one.
    if (s.xOrder() != 0 && s.allFinite())
        reduceMinMaxSorted(s.xValues(), s.yValues(), r.first, r.last, xm, ym, plot_.left(), width, out);
    else
        reduceMinMax(s.xValues(), s.yValues(), r.first, r.last, xm, ym, plot_.left(), width, out);
}

// Returns, for each series passed in, the index of its shared set in columns, or -1 when it is to
// be reduced alone. A set is made only where at least two series have identical x values.
std::vector<int> Chart::sharedColumns(const std::vector<LineSeries*>& series,
                                      std::vector<std::vector<ColumnSlot>>& columns) const
{
    // Candidates for sharing: lines reduced from sorted, finite x values, told apart by their
    // length, order and a few values; each is then compared with the first of its kind, once
    // per version of the two.
    std::vector<int> of(series.size(), -1);
    struct Candidate {
        std::size_t count;
        int order;
        bool visibleOnly;
        double front, middle, back;
        std::size_t index;
        // A cheap fingerprint: only series that agree in it are compared value by value.
        auto key() const { return std::tie(count, order, visibleOnly, front, middle, back); }
    };
    std::vector<Candidate> candidates;
    for (std::size_t k = 0; k < series.size(); ++k) {
        const LineSeries& s = *series[k];
        if (s.xOrder() == 0 || !s.allFinite())
            continue;
        const std::vector<double>& x = s.xValues();
        // front() and back() need a point: drawAllSeries() passes on only series with count()
        // above 0.
        candidates.push_back({x.size(), s.xOrder(), s.calcVisiblePoints, x.front(), x[x.size() / 2], x.back(), k});
    }
    // Stable, so that among equal keys the earlier series comes first and the remembered
    // comparisons keep referring to the same one.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.key() < b.key(); });
    std::vector<const LineSeries*> firsts;
    for (std::size_t a = 0, b = 0; a < candidates.size(); a = b) {
        b = a + 1;
        while (b < candidates.size() && candidates[b].key() == candidates[a].key())
            ++b;
        if (b - a < 2)
            continue;
        // All others are compared with this one alone. Two that match each other but not the first
        // are reduced separately, which is slower but gives the same picture.
        const LineSeries& first = *series[candidates[a].index];
        int group = -1;
        for (std::size_t k = a + 1; k < b; ++k) {
            LineSeries& s = *series[candidates[k].index];
            LineSeries::SameX& same = s.sameX_;
            // The stored answer holds while both versions do. Since versions never repeat, a new
            // series at the address of a deleted one is not mistaken for it. The lengths are
            // equal, being part of the key.
            if (same.other != &first || same.otherVersion != first.version_ || same.version != s.version_)
                same = {&first, first.version_, s.version_,
                        std::memcmp(s.xValues().data(), first.xValues().data(), s.count() * sizeof(double)) == 0};
            if (!same.same)
                continue;
            // The set is created at the first match. If series 0, 1 and 2 share their x values and
            // 3 merely has the same key, the result is 0, 0, 0, -1.
            if (group < 0) {
                group = static_cast<int>(firsts.size());
                firsts.push_back(&first);
                of[candidates[a].index] = group;
            }
            of[candidates[k].index] = group;
        }
    }
    // Sized before the threads start: each then writes only its own element, and the vector does
    // not move.
    columns.resize(firsts.size());
    const int width = static_cast<int>(std::ceil(plot_.width()));
    parallelFor(firsts.size(), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            // The first series' visible range holds for the whole group, as order and
            // calcVisiblePoints are part of the key.
            const IndexRange r = visiblePoints(*firsts[g]);
            sortedColumns(firsts[g]->xValues(), r.first, r.last, mapOf(bottom_), plot_.left(), width, columns[g]);
        }
    });
    return of;
}

void Chart::drawAllSeries(Canvas& canvas)
{
    // Lines a raster canvas writes into pixels are reduced to spans once per change of their
    // values, the ranges or the plot, in parallel; a redraw that changes none of these only
    // fills pixels. The rest are reduced and drawn one by one.
    const QRectF clip = clipPoints ? plot_ : QRectF(-1e7, -1e7, 2e7, 2e7);
    const int width = static_cast<int>(std::ceil(plot_.width()));
    std::vector<char> fromSpans(series_.size(), 0);
    std::vector<LineSeries*> stale;
    std::size_t stalePoints = 0;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        LineSeries& s = *series_[i];
        // Left to drawSeries(): lines wanted with all their points, and plots not starting on a
        // whole pixel. Empty series and those with markers only have no line to plan.
        if (!s.active || s.style == LineSeries::Style::Points || s.drawAllPoints || s.count() == 0 ||
            plot_.left() != std::floor(plot_.left()))
            continue;
        const std::optional<RasterFrame> frame = canvas.rasterFrame(seriesPen(s, screenPass_), clip);
        // No frame means the canvas does not write this pen as pixels; a frame too large for the
        // spans' coordinates also takes the slower way.
        if (!frame || !spansCanAddress(QSize(frame->clip.right() + 1, frame->clip.bottom() + 1)))
            continue;
        fromSpans[i] = 1;
        const SpansKey key{s.version_, mapOf(bottom_), mapOf(verticalAxisOf(s)), plot_.left(), width,
                           s.calcVisiblePoints, *frame};
        // Same values, mappings, plot and frame: the spans of the last drawing are filled again as
        // they are.
        if (s.spans_ && s.spans_->key == key)
            continue;
        if (!s.spans_)
            s.spans_ = std::make_unique<SeriesSpans>();
        s.spans_->key = key;
        s.bounds(); // before the threads share the series
        stale.push_back(&s);
        stalePoints += s.count();
    }
    if (!stale.empty()) {
        // Series with the same x values are cut into columns once (sharedColumns).
        std::vector<std::vector<ColumnSlot>> columns;
        const std::vector<int> columnsOf = sharedColumns(stale, columns);
        // A thread per quarter of a million points at most: fewer are not worth one. The
        // threads take the series one at a time, so that a thread that gets its core late (a
        // busy machine) or series longer than the others' hold up no one.
        const std::size_t threads = std::min<std::size_t>(stale.size(), std::max<std::size_t>(1, stalePoints >> 18));
        std::atomic<std::size_t> next{0};
        // The range passed in is ignored: each body fetches indices from next until none are left,
        // so all series are done even if one body runs alone.
        parallelFor(threads, 1, [&](std::size_t, std::size_t) {
            ReducedLine line;
            for (std::size_t k = next++; k < stale.size(); k = next++) {
                // Written without a lock, because next hands each index to one thread only.
                SeriesSpans& out = *stale[k]->spans_;
                if (columnsOf[k] >= 0)
                    reduceColumns(stale[k]->yValues(), columns[static_cast<std::size_t>(columnsOf[k])], mapOf(bottom_),
                                  mapOf(verticalAxisOf(*stale[k])), plot_.left(), width, line);
                else
                    reduceSeries(*stale[k], line);
                out.columnOrder = planReducedLine(line, out.key.frame, out.spans);
                out.pointsVisited = line.pointsVisited;
                out.runs = line.runs.size();
            }
        });
    }

    // Consecutive series kept as spans are filled together; the others are drawn between them
    // in their order.
    ReducedLine scratch;
    std::vector<SpanLayer> layers;
    // Ends the current batch. If series 0, 1 and 3 have spans and 2 does not, 0 and 1 are filled,
    // 2 is drawn and 3 is filled, so later series still lie on top.
    const auto fillLayers = [&] {
        if (!layers.empty())
            canvas.fillSpans(layers);
        layers.clear();
    };
    for (std::size_t i = 0; i < series_.size(); ++i) {
        LineSeries& s = *series_[i];
        if (!s.active || s.style == LineSeries::Style::Points)
            continue;
        if (!fromSpans[i]) {
            fillLayers();
            drawSeries(canvas, s, scratch);
            continue;
        }
        // The colour is read now, so a recoloured line needs no new reduction.
        layers.push_back({s.spans_->spans, s.color.rgba(), s.spans_->columnOrder, s.spans_->key.frame.penWidth});
        lastVisited_ += s.spans_->pointsVisited;
        lastRuns_ += s.spans_->runs;
    }
    fillLayers();
}

void Chart::drawSeries(Canvas& canvas, LineSeries& s, ReducedLine& scratch)
{
    const std::size_t n = s.count();
    if (n == 0)
        return;
    canvas.setPen(seriesPen(s, screenPass_));
    if (s.drawAllPoints) {
        const AxisMap xm = mapOf(bottom_), ym = mapOf(verticalAxisOf(s));
        const IndexRange r = visiblePoints(s);
        std::vector<QPointF> pts;
        auto flush = [&] {
            // A single point between two gaps draws nothing here, unlike in
            // Canvas::drawReducedLine(), which lengthens it.
            if (pts.size() >= 2)
                canvas.drawPolyline(pts.data(), static_cast<int>(pts.size()));
            pts.clear();
        };
        for (std::size_t i = r.first; i < r.last; ++i) {
            const double x = s.xValues()[i], y = s.yValues()[i];
            if (!std::isfinite(x) || !std::isfinite(y)) {
                // A value that is not finite ends the polyline, leaving a gap instead of a
                // connection across it.
                flush();
                continue;
            }
            // Zoomed in far, distant points map to enormous pixels; the clamp keeps the
            // coordinates within what a canvas can handle.
            pts.emplace_back(std::clamp(xm.toPixel(x), -1e7, 1e7), std::clamp(ym.toPixel(y), -1e7, 1e7));
        }
        flush();
        lastVisited_ += r.last - r.first;
        return;
    }
    reduceSeries(s, scratch);
    // The huge rectangle stands for "no clipping" when clipPoints is off.
    canvas.drawReducedLine(scratch, clipPoints ? plot_ : QRectF(-1e7, -1e7, 2e7, 2e7));
    lastVisited_ += scratch.pointsVisited;
    lastRuns_ += scratch.runs.size();
}

QPointF Chart::pointPixel(const LineSeries& series, int index) const
{
    // An invalid index yields (0, 0), which can also be a real position; callers that must tell
    // them apart check the index first.
    if (index < 0 || static_cast<std::size_t>(index) >= series.count())
        return {};
    return {mapOf(bottom_).toPixel(series.xValues()[static_cast<std::size_t>(index)]),
            mapOf(verticalAxisOf(series)).toPixel(series.yValues()[static_cast<std::size_t>(index)])};
}

namespace {

void drawPointer(Canvas& canvas, const LineSeries::Pointer& p, QPointF at, double w, double h)
{
    using Shape = LineSeries::Pointer::Shape;
    switch (p.shape) {
    // w and h are half sizes: w = 4 makes a marker 8 wide.
    case Shape::Rectangle: canvas.drawRect(QRectF(at.x() - w, at.y() - h, 2 * w, 2 * h)); break;
    case Shape::Circle: canvas.drawEllipse(at, w, h); break;
    case Shape::Triangle: {
        const QPointF corners[3] = {QPointF(at.x(), at.y() - h), QPointF(at.x() + w, at.y() + h),
                                    QPointF(at.x() - w, at.y() + h)};
        canvas.drawPolygon(corners, 3);
        break;
    }
    }
}

void setPointerPens(Canvas& canvas, const LineSeries& s)
{
    canvas.setPen(s.pointer.outline ? QPen(s.color.darker(150)) : QPen(Qt::NoPen));
    canvas.setBrush(QBrush(s.color));
}

} // namespace

void Chart::drawPointers(Canvas& canvas, const LineSeries& s)
{
    const std::size_t n = s.count();
    if (n == 0)
        return;
    const AxisMap xm = mapOf(bottom_), ym = mapOf(verticalAxisOf(s));
    const auto [first, last] = visiblePoints(s);
    setPointerPens(canvas, s);
    const double w = std::max(1, s.pointer.horizSize), h = std::max(1, s.pointer.vertSize);
    // Markers on the same pixel are drawn once.
    QPoint previous(INT_MIN, INT_MIN);
    for (std::size_t i = first; i < last; ++i) {
        const double x = s.xValues()[i], y = s.yValues()[i];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const QPointF at(std::clamp(xm.toPixel(x), -1e7, 1e7), std::clamp(ym.toPixel(y), -1e7, 1e7));
        // The plot is enlarged by the marker's half size, so a marker centred just outside still
        // shows the part that reaches in.
        if (clipPoints && !plot_.adjusted(-w, -h, w, h).contains(at))
            continue;
        const QPoint pixel = at.toPoint();
        if (pixel == previous)
            continue;
        previous = pixel;
        drawPointer(canvas, s.pointer, at, w, h);
    }
    // Leaves no fill behind for shapes drawn next.
    canvas.setBrush(Qt::NoBrush);
    lastVisited_ += last - first;
}

void Chart::drawMarks(Canvas& canvas, LineSeries& s)
{
    const MarkStyle& m = s.marks;
    canvas.setClipRect(m.clipped ? plot_ : QRectF());
    QFont f = bottom_.labelFont;
    f.setPointSize(std::max(1, m.fontSize));
    for (const auto& [i, stored] : s.markTexts) {
        // Texts may refer to points that no longer exist after setData() with fewer values.
        if (i < 0 || static_cast<std::size_t>(i) >= s.count())
            continue;
        if (stored.isEmpty())
            continue;
        QString text = stored;
        const QPointF p = pointPixel(s, i);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        if (m.clipped && !plot_.contains(p))
            continue;
        // Pairs first: replacing single returns before them would turn each "\r\n" into two line
        // breaks.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QChar('\r'), QChar('\n'));
        // A positive length points up, a negative one down. A stored offset then moves the arrow's
        // end, and the text box with it.
        QPointF end = p - QPointF(0, m.arrowLength);
        if (auto it = s.markOffsets.find(i); it != s.markOffsets.end())
            end += it->second;
        QPen arrow(m.arrowColor);
        arrow.setWidth(m.arrowWidth);
        canvas.setPen(arrow);
        canvas.drawLine(p, end);
        canvas.setFont(f);
        QSizeF ts = canvas.textSize(text);
        // Angles near 90 or 270 degrees make the text stand upright, so the box swaps width and
        // height: 60 does, 30 and 180 do not.
        const bool upright = std::fmod(std::fabs(m.angle), 180.0) > 45 && std::fmod(std::fabs(m.angle), 180.0) < 135;
        QSizeF box = upright ? QSizeF(ts.height() + 2, ts.width() + 4) : QSizeF(ts.width() + 4, ts.height() + 2);
        const double dist = std::fabs(m.calloutDistance);
        // The box lies beyond the arrow's end. With length 10, distance 2 and a box 16 high, its
        // centre is 10 + 2 + 8 = 20 pixels above the point.
        const QPointF centre = m.arrowLength >= 0 ? end - QPointF(0, dist + box.height() / 2)
                                                  : end + QPointF(0, dist + box.height() / 2);
        const QRectF r(centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(), box.height());
        if (!m.transparent)
            canvas.fillRect(r, m.background);
        if (m.frame) {
            canvas.setPen(QPen(m.textColor));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(r);
        }
        canvas.setPen(QPen(m.textColor));
        canvas.drawText(r, Qt::AlignCenter, text, m.angle);
        s.markRects_.emplace_back(i, r);
    }
    canvas.setClipRect({});
}

void Chart::drawLegend(Canvas& canvas)
{
    ChartLegend& L = legend_;
    if (L.rect_.isEmpty())
        return;
    canvas.setClipRect({});
    if (!L.transparent) {
        canvas.fillRect(L.rect_, L.color);
        canvas.setPen(QPen(L.frameColor));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(L.rect_);
    }
    canvas.setFont(L.font);
    const double rh = L.rowHeight_;
    const double boxW = L.checkBoxes ? rh : 0;
    for (int r = 0; r < L.rowsShown_; ++r) {
        const int entry = L.firstShown + r;
        if (entry >= L.entryCount())
            break;
        // Two steps: the row gives an entry, and the entry gives the index of its series.
        const LineSeries& s = *series_[static_cast<std::size_t>(L.entries_[static_cast<std::size_t>(entry)])];
        const double y = L.rect_.top() + LegendPad + r * rh;
        double x = L.rect_.left() + LegendPad;
        if (L.checkBoxes) {
            const QRectF box(x + 2, y + 2, rh - 5, rh - 5);
            canvas.setPen(QPen(L.textColor));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(box);
            if (s.active) {
                // The check mark: a short stroke down to the middle of the lower edge, then a long
                // one up to the right.
                canvas.drawLine(QPointF(box.left() + 2, box.center().y()), QPointF(box.center().x(), box.bottom() - 2));
                canvas.drawLine(QPointF(box.center().x(), box.bottom() - 2), QPointF(box.right() - 2, box.top() + 2));
            }
            x += boxW;
        }
        if (s.style != LineSeries::Style::Points) {
            QPen sp = seriesPen(s, screenPass_);
            // The sample's width stays within 1 to 3, so a wide pen does not fill the row.
            sp.setWidth(std::clamp(drawnWidth(s, screenPass_), 1, 3));
            canvas.setPen(sp);
            canvas.drawLine(QPointF(x + 2, y + rh / 2), QPointF(x + LegendSymbol - 2, y + rh / 2));
        }
        if (s.style != LineSeries::Style::Lines) {
            setPointerPens(canvas, s);
            const double half = std::clamp(rh / 2 - 3, 1.0, 4.0);
            drawPointer(canvas, s.pointer, QPointF(x + LegendSymbol / 2, y + rh / 2), half, half);
            canvas.setBrush(Qt::NoBrush);
        }
        canvas.setPen(QPen(L.textColor));
        canvas.drawText(QRectF(x + LegendSymbol + 4, y, L.rect_.right() - x - LegendSymbol - 4, rh),
                        Qt::AlignLeft | Qt::AlignVCenter, s.title);
    }
    if (!L.scrollRect_.isEmpty()) {
        canvas.fillRect(L.scrollRect_, QColor(0xE0, 0xE0, 0xE0));
        const double total = L.entryCount();
        const double h = L.scrollRect_.height();
        // With 40 entries, 10 shown from the 20th on and a bar 200 high, the thumb starts at 100
        // and is 50 long. It never gets shorter than 4 pixels.
        const QRectF thumb(L.scrollRect_.left() + 2, L.scrollRect_.top() + h * L.firstShown / total,
                           L.scrollRect_.width() - 4, std::max(4.0, h * L.rowsShown_ / total));
        canvas.fillRect(thumb, QColor(0x80, 0x80, 0x80));
    }
}

QImage Chart::toImage(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the image is handed on.
        QPainter p(&img);
        PainterCanvas c(p, &img);
        render(c, QRectF(0, 0, size.width(), size.height()));
    }
    // Rendering at another size has overwritten the layout that hit tests use, so the screen
    // picture is rendered again to restore it.
    if (size != this->size())
        updateCache();
    return img;
}

void Chart::updateCache()
{
    // The last picture is drawn over (an opaque background covers it): a new image for each
    // redraw would have its memory mapped and cleared anew.
    const QSize wanted = size().expandedTo(QSize(1, 1));
    // A background that is not opaque would blend with the last picture, so a kept image is then
    // cleared first.
    if (cache_.size() != wanted)
        cache_ = QImage(wanted, QImage::Format_ARGB32_Premultiplied);
    else if (backgroundColor.alpha() != 255)
        cache_.fill(Qt::transparent);
    QPainter p(&cache_);
    PainterCanvas c(p, &cache_);
    // Set only around this rendering: it selects the on-screen pen widths and the remembered
    // legend widths, neither of which an export may use.
    screenPass_ = true;
    render(c, QRectF(0, 0, cache_.width(), cache_.height()));
    screenPass_ = false;
    dirty_ = false;
}

void Chart::paintEvent(QPaintEvent*)
{
    // With automatic repainting off, the last picture stays until the widget's size differs from
    // it.
    if ((dirty_ && autoRepaint_) || cache_.size() != size().expandedTo(QSize(1, 1)))
        updateCache();
    QPainter p(this);
    p.drawImage(0, 0, cache_);
    // The zoom frame is drawn over the cached picture, so dragging it renders no series anew.
    if (zooming_) {
        p.setPen(QPen(Qt::black, 0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(zoomStart_, zoomEnd_).normalized());
    }
}

void Chart::resizeEvent(QResizeEvent*)
{
    dirty_ = true;
}

// ---------------------------------------------------------------- hit tests

int Chart::seriesAt(QPointF p, int* pointIndex) const
{
    // Series are tried in index order and the first within reach wins, even if a later one is
    // nearer.
    const AxisMap xm = mapOf(bottom_);
    for (int si = 0; si < seriesCount(); ++si) {
        const LineSeries& s = *series_[static_cast<std::size_t>(si)];
        if (!s.active || s.count() == 0)
            continue;
        // The reach grows with the line: a tolerance of 3 and a pen of width 2 give 3 + 1 + 0.5 =
        // 4.5 pixels.
        const double tol = s.clickTolerance + std::max(1, s.penWidth) / 2.0 + 0.5;
        const AxisMap ym = mapOf(verticalAxisOf(s));
        std::size_t first = 0, last = s.count();
        if (s.xOrder() != 0) {
            // For sorted series only points around the mouse are tested. An inverted axis returns
            // a and b exchanged, hence the minimum and maximum below.
            const double a = xm.toValue(p.x() - tol - 1), b = xm.toValue(p.x() + tol + 1);
            const IndexRange r = visibleRange(s.xValues(), s.xOrder() > 0, std::min(a, b), std::max(a, b));
            first = r.first;
            last = r.last;
        }
        double best = std::numeric_limits<double>::infinity();
        int bestPoint = -1;
        QPointF prev;
        bool havePrev = false;
        for (std::size_t i = first; i < last; ++i) {
            const double x = s.xValues()[i], y = s.yValues()[i];
            if (!std::isfinite(x) || !std::isfinite(y)) {
                // The next point starts a new piece, so a click inside a gap does not hit a
                // connection that is not drawn.
                havePrev = false;
                continue;
            }
            const QPointF q(xm.toPixel(x), ym.toPixel(y));
            // Distance to the segment from the previous point; the first point of a piece is
            // measured by itself.
            const double d = havePrev ? distanceToSegment(p.x(), p.y(), prev.x(), prev.y(), q.x(), q.y())
                                      : std::hypot(p.x() - q.x(), p.y() - q.y());
            if (d < best) {
                best = d;
                // A hit on a segment reports its nearer end. The previous point is surely i - 1,
                // since a gap resets havePrev.
                const bool nearerPrev = havePrev && std::hypot(p.x() - prev.x(), p.y() - prev.y()) <
                                                        std::hypot(p.x() - q.x(), p.y() - q.y());
                bestPoint = nearerPrev ? static_cast<int>(i) - 1 : static_cast<int>(i);
            }
            prev = q;
            havePrev = true;
        }
        if (best <= tol) {
            if (pointIndex)
                *pointIndex = bestPoint;
            return si;
        }
    }
    if (pointIndex)
        *pointIndex = -1;
    return -1;
}

int Chart::nearestPoint(const LineSeries& s, QPointF p, double* distance) const
{
    const AxisMap xm = mapOf(bottom_), ym = mapOf(verticalAxisOf(s));
    double best = std::numeric_limits<double>::infinity();
    int bi = -1;
    // Looks at all points, visible or not. Without a finite one the result is -1 and the distance
    // infinite; of equally near points the first is returned.
    for (std::size_t i = 0; i < s.count(); ++i) {
        const double x = s.xValues()[i], y = s.yValues()[i];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const double d = std::hypot(xm.toPixel(x) - p.x(), ym.toPixel(y) - p.y());
        if (d < best) {
            best = d;
            bi = static_cast<int>(i);
        }
    }
    if (distance)
        *distance = best;
    return bi;
}

int Chart::legendEntryAt(QPointF p) const
{
    const ChartLegend& L = legend_;
    if (L.rect_.isEmpty() || !L.rect_.contains(p) || L.rowHeight_ <= 0)
        return -1;
    if (!L.scrollRect_.isEmpty() && L.scrollRect_.contains(p))
        return -1;
    // With the top at 10, rows of 16 and y = 50, (50 - 10 - 4) / 16 = 2.25 is row 2. std::floor
    // makes the upper padding row -1, where a plain cast would give 0.
    const int row = static_cast<int>(std::floor((p.y() - L.rect_.top() - LegendPad) / L.rowHeight_));
    if (row < 0 || row >= L.rowsShown_)
        return -1;
    const int entry = L.firstShown + row;
    return entry < L.entryCount() ? entry : -1;
}

int Chart::legendEntrySeries(int entry) const
{
    if (entry < 0 || entry >= legend_.entryCount())
        return -1;
    return legend_.entries_[static_cast<std::size_t>(entry)];
}

ChartAxis* Chart::axisAt(QPointF p)
{
    // The title is not part of the axis for clicks: it has a hit test of its own.
    const auto hit = [p](const ChartAxis& a) {
        return a.visible && a.hitRect_.contains(p) && !a.titleRect_.contains(p);
    };
    // Custom axes come first: they stand at the same edge as the left axis, whose strip covers the
    // full height and would hide them.
    for (auto& a : custom_)
        if (hit(*a))
            return a.get();
    for (ChartAxis* a : {&left_, &bottom_, &top_})
        if (hit(*a))
            return a;
    return nullptr;
}

ChartAxis* Chart::axisTitleAt(QPointF p)
{
    for (ChartAxis* a : allAxes())
        if (a->visible && a->titleVisible && a->titleRect_.contains(p))
            return a;
    return nullptr;
}

// ---------------------------------------------------------------- mouse

bool Chart::pressLegend(QPointF p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    ChartLegend& L = legend_;
    // True means the press is used up. That includes the padding, so nothing under the legend gets
    // clicked or zoomed.
    if (L.rect_.isEmpty() || !L.rect_.contains(p))
        return false;
    if (!L.scrollRect_.isEmpty() && L.scrollRect_.contains(p)) {
        // Clicks in the upper half of the bar scroll up by one row, those in the lower half down.
        const int step = p.y() < L.scrollRect_.center().y() ? -1 : 1;
        L.firstShown = std::clamp(L.firstShown + step, 0, std::max(0, L.entryCount() - L.rowsShown_));
        changed();
        return true;
    }
    const int entry = legendEntryAt(p);
    if (entry < 0)
        return true;
    if (L.checkBoxes && p.x() < L.rect_.left() + LegendPad + L.rowHeight_) {
        const int si = legendEntrySeries(entry);
        series_[static_cast<std::size_t>(si)]->active = !series_[static_cast<std::size_t>(si)]->active;
        changed();
        // Carries a series index, while legendClicked carries an entry. It is emitted last, as a
        // slot may delete the chart.
        emit legendCheckBoxToggled(si);
        return true;
    }
    emit legendClicked(entry, button, modifiers, p);
    return true;
}

void Chart::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Becomes null if a slot deletes the chart, which is checked after signals before members are
    // used again.
    QPointer<Chart> self(this);
    zoomCancelled_ = false;
    for (auto& t : tools_) {
        if (t->active && t->mousePress(*this, p, button)) {
            // The accepting tool receives all moves until the release, and neither legend, axes,
            // series nor zoom see this press.
            mouseTool_ = t.get();
            changed();
            emit mousePressed(p, button, mods);
            return;
        }
    }
    emit mousePressed(p, button, mods);
    if (!self || pressLegend(p, button, mods))
        return;
    if (ChartAxis* a = axisAt(p)) {
        emit axisClicked(a, button, mods, p);
        return;
    }
    int point = -1;
    const int si = seriesAt(p, &point);
    // A hit on a series does not end the handling: a zoom may start on top of a curve unless a
    // slot called cancelZoomDrag().
    if (si >= 0) {
        emit seriesClicked(si, point, button, mods, p);
        if (!self)
            return;
    }
    if (zoom.enabled && !zoomCancelled_ && button == zoom.button && plot_.contains(p)) {
        zooming_ = true;
        zoomStart_ = zoomEnd_ = p;
    }
}

void Chart::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // A tool's drag goes before the zoom frame, and hovering happens only when neither is active.
    if (mouseTool_) {
        mouseTool_->mouseDrag(*this, p);
        changed();
    } else if (zooming_) {
        zoomEnd_ = p;
        // Only the frame over the cached picture moves, so changed() and a new rendering are not
        // needed.
        update();
    } else {
        bool redraw = false;
        // hover() stands before the ||, so every active tool is called even when an earlier one
        // already wants a redraw.
        for (auto& t : tools_)
            if (t->active)
                redraw = t->hover(*this, p) || redraw;
        if (redraw)
            changed();
    }
    emit mouseMoved(p, event->buttons(), event->modifiers());
}

void Chart::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    const Qt::MouseButton button = event->button();
    QPointer<Chart> self(this);
    if (ChartTool* t = mouseTool_) {
        // Cleared first, so that code run by the tool or a slot finds no drag in progress.
        mouseTool_ = nullptr;
        t->mouseRelease(*this, p);
        changed();
        emit mouseReleased(p, button, event->modifiers());
        return;
    }
    // Releasing another button leaves the zoom drag running. The state is copied because zooming_
    // is reset before the signal goes out.
    const bool wasZooming = zooming_ && button == zoom.button;
    if (wasZooming)
        zooming_ = false;
    emit mouseReleased(p, button, event->modifiers());
    if (!self || !wasZooming)
        return;
    const double dx = p.x() - zoomStart_.x(), dy = p.y() - zoomStart_.y();
    const double m = zoom.minimumPixels;
    // Short drags count as clicks. One direction looks only at its own distance; otherwise both
    // must reach minimumPixels.
    const bool big = zoom.direction == ZoomDirection::Horizontal ? std::fabs(dx) >= m
                     : zoom.direction == ZoomDirection::Vertical ? std::fabs(dy) >= m
                                                                  : std::fabs(dx) >= m && std::fabs(dy) >= m;
    if (big) {
        // A drag from (100, 100) to (50, 160) has dx = -50, so without upLeftZooms it undoes a
        // zoom in both directions but zooms in a vertical one, where only dy = 60 counts.
        const bool forward = zoom.direction == ZoomDirection::Horizontal ? dx > 0
                             : zoom.direction == ZoomDirection::Vertical ? dy > 0
                                                                          : dx > 0 && dy > 0;
        if (zoom.upLeftZooms || forward) {
            zoomToRect(QRectF(zoomStart_, p));
            emit zoomed();
        } else {
            undoZoom();
            emit zoomUndone();
        }
    }
    if (self)
        update();
}

void Chart::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPointer<Chart> self(this);
    emit doubleClicked(event->position());
    // Qt sends the second press of a double click as this event instead of a press, so it is
    // passed on to let tools, legend and zoom react.
    if (self)
        mousePressEvent(event);
}

void Chart::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    event->accept();
    // A handler returning true replaces the built-in scrolling.
    if (wheelHandler && wheelHandler(delta, event->modifiers(), event->position()))
        return;
    if (wheelScrolls) {
        // A usual wheel step of 120 moves the range by 120 / 2000 = 6 percent: 0 to 100 becomes 6
        // to 106. setMinMax() also ends automatic ranging of the bottom axis, and no zoom state is
        // saved.
        const double d = delta * (bottom_.max_ - bottom_.min_) / 2000.0;
        bottom_.setMinMax(bottom_.min_ + d, bottom_.max_ + d);
        changed();
    }
}

void Chart::enterEvent(QEnterEvent*)
{
    emit mouseEntered();
}

void Chart::leaveEvent(QEvent*)
{
    emit mouseLeft();
}

} // namespace ardeno::platform::chart
