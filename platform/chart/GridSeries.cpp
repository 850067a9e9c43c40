/*
 * Turns values on an irregular x/z grid into coloured levels and paints them as a flat plot or as
 * a turned 3-D landscape with a legend. setGrid and setValue store the data and mark the cached
 * value range stale; maxValue rebuilds it on demand, and levelOf, levelValue and levelColor derive
 * the levels from it, so plot and legend agree. draw picks drawFlat, which gives each pixel a
 * level, or draw3D, which fills proj_, reduces the grid and paints its cells from back to front.
 * drawBox and project read proj_ and so depend on an earlier draw3D. Mouse drags only change the
 * two angles, which the next draw3D reads.
 */
#include "platform/chart/GridSeries.h"

#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartGeometry.h"

#include "core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <numeric>

namespace ardeno::platform::chart {

namespace {

// Indices of positions in ascending order of position, and the sorted positions.
void sortedOrder(const std::vector<double>& pos, std::vector<int>& order, std::vector<double>& sorted)
{
    order.resize(pos.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal positions keep the order of their indices and repeated drawings treat
    // duplicates alike.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return pos[static_cast<std::size_t>(a)] < pos[static_cast<std::size_t>(b)]; });
    sorted.resize(pos.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        sorted[k] = pos[static_cast<std::size_t>(order[k])];
}

// Where a value lies on a sorted axis: between grid indices a and b at fraction f (a < 0:
// outside). With nearest, a = b is the nearest grid position. A single position stands for
// the range of half a unit on either side.
struct AxisPos {
    // These are indices into the unsorted grid, already passed through the sort order, so they can
    // address v_ directly.
    int a = -1, b = -1;
    double f = 0;
};

// Binary search in the sorted positions s; order translates the place found back to a grid index.
// An empty axis or a non-finite value counts as outside.
AxisPos locate(const std::vector<double>& s, const std::vector<int>& order, double v, bool nearest)
{
    const std::size_t n = s.size();
    if (n == 0 || !std::isfinite(v))
        return {};
    if (n == 1)
        return std::fabs(v - s[0]) <= 0.5 ? AxisPos{order[0], order[0], 0} : AxisPos{};
    if (nearest) {
        // The outer cells reach half a spacing beyond the end positions. Positions 0, 10, 30 cover
        // -5 to 40.
        const double lo = s.front() - (s[1] - s[0]) / 2, hi = s.back() + (s[n - 1] - s[n - 2]) / 2;
        if (v < lo || v > hi)
            return {};
        // upper_bound gives the first position above v, so the candidates are k - 1 and k. A tie
        // goes to the lower one: with 0, 10, 30 the value 5 belongs to 0.
        std::size_t k = static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), v) - s.begin());
        if (k == n)
            k = n - 1;
        else if (k > 0 && v - s[k - 1] <= s[k] - v)
            k = k - 1;
        return {order[k], order[k], 0};
    }
    if (v < s.front() || v > s.back())
        return {};
    std::size_t k = static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), v) - s.begin());
    // The clamp keeps both k and k + 1 valid. A value on the last position would otherwise start
    // an interval past the end; now it falls in the last interval with f = 1. With 0, 10, 30 the
    // value 15 gives k = 1 and f = 0.25.
    k = std::clamp<std::size_t>(k, 1, n - 1) - 1;
    const double span = s[k + 1] - s[k];
    // Duplicate positions make an interval of no width; f = 0 then avoids dividing by zero.
    return {order[k], order[k + 1], span > 0 ? (v - s[k]) / span : 0.0};
}

// Clips a polygon with a value at each corner to the corners whose value v satisfies
// sign * (v - limit) >= 0, interpolating along the edges.
struct ValuedPoint {
    QPointF p;
    double v;
};

// One pass around the polygon: a corner that satisfies the limit is kept, and an edge that crosses
// the limit adds its crossing point. sign 1 keeps the values from limit up, -1 those down to it.
// out is cleared first, so it must be a different vector from in.
void clipByValue(const std::vector<ValuedPoint>& in, double limit, double sign, std::vector<ValuedPoint>& out)
{
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t k = 0; k < n; ++k) {
        const ValuedPoint& a = in[k];
        const ValuedPoint& b = in[(k + 1) % n];
        const bool ina = sign * (a.v - limit) >= 0, inb = sign * (b.v - limit) >= 0;
        if (ina)
            out.push_back(a);
        if (ina != inb) {
            // The ends lie on different sides of the limit, so a.v and b.v differ and the division
            // is defined. From 2 to 6 with limit 3, t is 0.25. The new corner gets the limit
            // itself as its value, free of rounding, for the next clip.
            const double t = (limit - a.v) / (b.v - a.v);
            out.push_back({a.p + (b.p - a.p) * t, limit});
        }
    }
}

QString numberText(double v)
{
    return QString::fromStdString(formatG(v, 4));
}

} // namespace

// The stops are meant for colorStops, between which levelColor interpolates. An unknown scheme
// gives an empty list, for which levelColor answers gray.
std::vector<QColor> gridColorScheme(int scheme)
{
    switch (scheme) {
    case 0: return {QColor(0, 0, 139), QColor(255, 255, 255)};
    case 1: return {QColor(166, 202, 240), QColor(0, 128, 0)};
    case 2: return {QColor(255, 255, 0), QColor(0, 128, 0), QColor(0, 0, 255)};
    case 3: return {QColor(196, 212, 244), QColor(198, 234, 208), QColor(246, 240, 196), QColor(246, 214, 192), QColor(238, 192, 204)};
    case 4: return {QColor(0, 0, 200), QColor(0, 150, 255), QColor(0, 190, 0), QColor(255, 220, 0), QColor(255, 110, 0), QColor(210, 0, 0)};
    case 5: return {QColor(32, 32, 32), QColor(236, 236, 236)};
    case 6: return {QColor(236, 236, 236), QColor(32, 32, 32)};
    case 7: return {QColor(120, 0, 200), QColor(0, 0, 255), QColor(0, 200, 255), QColor(0, 200, 0), QColor(255, 255, 0), QColor(255, 128, 0), QColor(255, 0, 0)};
    default: return {};
    }
}

GridSeries::GridSeries() { drawBehind = true; }

// Positions stay in the caller's order, since value indices refer to it; the drawing code sorts
// copies. A value list that is too long is cut to nx * nz.
void GridSeries::setGrid(std::vector<double> x, std::vector<double> z, std::vector<double> values)
{
    x_ = std::move(x);
    z_ = std::move(z);
    v_ = std::move(values);
    v_.resize(x_.size() * z_.size(), 0.0);
    updateExtents();
}

// i and j must lie inside the grid, as the index is used unchecked. The position extents don't
// depend on values, so only the value range becomes stale.
void GridSeries::setValue(int i, int j, double v)
{
    v_[static_cast<std::size_t>(i) * z_.size() + static_cast<std::size_t>(j)] = v;
    valueRangeValid_ = false;
}

// Non-finite positions are skipped. With none left, lo stays above hi, which is how the empty case
// is recognised and set to 0.
void GridSeries::updateExtents()
{
    auto extent = [](const std::vector<double>& p, double& lo, double& hi) {
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (double v : p)
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        if (lo > hi)
            lo = hi = 0;
    };
    extent(x_, minX_, maxX_);
    extent(z_, minZ_, maxZ_);
    valueRangeValid_ = false;
}

double GridSeries::minValue() const
{
    // Called for its side effect: it refreshes minV_ together with maxV_ if the cache is stale.
    maxValue();
    return minV_;
}

// Rescans the values only after a change, so the per-pixel calls through levelOf stay cheap. The
// cache is mutable because reading the range is logically const. Without a finite value the range
// is 0 to 0.
double GridSeries::maxValue() const
{
    if (!valueRangeValid_) {
        minV_ = std::numeric_limits<double>::infinity();
        maxV_ = -minV_;
        for (double v : v_)
            if (std::isfinite(v)) {
                minV_ = std::min(minV_, v);
                maxV_ = std::max(maxV_, v);
            }
        if (minV_ > maxV_)
            minV_ = maxV_ = 0;
        valueRangeValid_ = true;
    }
    return maxV_;
}

// At least two levels, so that levelColor can divide by n - 1.
int GridSeries::levelCount() const { return std::max(2, steps); }

int GridSeries::levelOf(double v) const
{
    // The order matters: maxValue must run before minV_ is read, since it may rebuild both.
    // Declarators are evaluated from left to right.
    const double hi = maxValue(), lo = minV_;
    const int n = levelCount();
    // -1 means no level; drawFlat leaves such pixels unpainted.
    if (!std::isfinite(v))
        return -1;
    if (hi <= lo)
        return 0;
    // With values from 0 to 100 and 20 levels, 37 gives 7.4 and so level 7. The maximum gives 20,
    // which the clamp brings back to the top level, 19.
    const double k = std::floor((v - lo) / (hi - lo) * n);
    return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(n - 1)));
}

// Inverse of levelOf for the lower bound of a level: with 0 to 100 and 20 levels, level 7 starts
// at 35. Passing level + 1 gives the upper bound, as draw3D does when it cuts bands.
double GridSeries::levelValue(int level) const
{
    const double hi = maxValue(), lo = minV_;
    return lo + (hi - lo) * level / levelCount();
}

QColor GridSeries::levelColor(int level) const
{
    if (colorStops.empty())
        return Qt::gray;
    if (colorStops.size() == 1)
        return colorStops.front();
    const int n = levelCount();
    // Levels outside the range take the colour of the nearest end. With 5 levels and 3 stops,
    // level 1 gives t = 0.25 and pos = 0.5, halfway between the first two stops.
    const double t = std::clamp(static_cast<double>(level) / (n - 1), 0.0, 1.0);
    const double pos = t * static_cast<double>(colorStops.size() - 1);
    // Limited to the last pair of stops: the top level lands on the last stop, where k + 1 would
    // run past the end. It then gets f = 1 and that stop's exact colour.
    const std::size_t k = std::min(static_cast<std::size_t>(pos), colorStops.size() - 2);
    const double f = pos - static_cast<double>(k);
    const QColor& a = colorStops[k];
    const QColor& b = colorStops[k + 1];
    auto mix = [f](int u, int w) { return static_cast<int>(std::lround(u + (w - u) * f)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// The z extent is reported as the y range, because flat plots lay z along the left axis. An empty
// grid returns false and leaves the outputs untouched.
bool GridSeries::dataBounds(double& minX, double& maxX, double& minY, double& maxY) const
{
    if (x_.empty() || z_.empty())
        return false;
    minX = minX_;
    maxX = maxX_;
    minY = minZ_;
    maxY = maxZ_;
    return true;
}

void GridSeries::draw(Canvas& canvas, Chart& chart)
{
    // Reset before the early return, so that an empty grid or a hidden legend leaves no old
    // rectangle for mousePress to test and no old cell count.
    legendRect_ = {};
    projected_ = false;
    cellsDrawn_ = 0;
    if (x_.empty() || z_.empty())
        return;
    if (view3D)
        draw3D(canvas, chart);
    else
        drawFlat(canvas, chart);
    // The clip is reset because drawFlat confines drawing to the plot, while the legend stands to
    // the right of it by default.
    canvas.setClipRect({});
    if (legendVisible)
        drawLegend(canvas, chart.plotRect());
}

// ---------------------------------------------------------------- flat plots

void GridSeries::drawFlat(Canvas& canvas, Chart& chart)
{
    const QRectF plot = chart.plotRect();
    const int W = static_cast<int>(plot.width()), H = static_cast<int>(plot.height());
    if (W <= 0 || H <= 0)
        return;
    std::vector<int> ox, oz;
    std::vector<double> xs, zs;
    sortedOrder(x_, ox, xs);
    sortedOrder(z_, oz, zs);
    // The contour interpolates between grid points; the colour grid shows each point's cell.
    const bool nearest = kind != GridKind::Contour;
    std::vector<AxisPos> cols(static_cast<std::size_t>(W)), rows(static_cast<std::size_t>(H));
    // Sampled at pixel centres, hence the half pixel.
    for (int c = 0; c < W; ++c)
        cols[static_cast<std::size_t>(c)] = locate(xs, ox, chart.bottomAxis().valueAt(plot.left() + c + 0.5), nearest);
    for (int r = 0; r < H; ++r)
        rows[static_cast<std::size_t>(r)] = locate(zs, oz, chart.leftAxis().valueAt(plot.top() + r + 0.5), nearest);

    const int n = levelCount();
    std::vector<QColor> colors(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        colors[static_cast<std::size_t>(k)] = levelColor(k);

    const std::size_t nz = z_.size();
    auto at = [&](int i, int j) { return v_[static_cast<std::size_t>(i) * nz + static_cast<std::size_t>(j)]; };
    // -1 marks pixels outside the grid or without a finite value; both stay unpainted.
    std::vector<int> levels(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), -1);
    for (int r = 0; r < H; ++r) {
        const AxisPos& zr = rows[static_cast<std::size_t>(r)];
        if (zr.a < 0)
            continue;
        int* row = levels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(W);
        for (int c = 0; c < W; ++c) {
            const AxisPos& xc = cols[static_cast<std::size_t>(c)];
            if (xc.a < 0)
                continue;
            // Bilinear interpolation, first along z at both x neighbours, then along x. In nearest
            // mode a equals b and f is 0, so the result is the point's own value. A non-finite
            // corner spoils the sum even at weight 0, so a contour shows a gap across the whole
            // cell around it.
            const double lowX = (1 - zr.f) * at(xc.a, zr.a) + zr.f * at(xc.a, zr.b);
            const double highX = (1 - zr.f) * at(xc.b, zr.a) + zr.f * at(xc.b, zr.b);
            row[c] = levelOf((1 - xc.f) * lowX + xc.f * highX);
        }
    }

    canvas.setClipRect(plot);
    canvas.setAntialiasing(false);
    // Runs of one level along a row; neighbouring rows that are alike are drawn as one band.
    auto fillRows = [&](const std::vector<int>& cells, const std::function<QColor(int)>& colorOf) {
        int r = 0;
        while (r < H) {
            const int* row = cells.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(W);
            int h = 1;
            // Compares whole rows with the first one of the band. If two rows both hold levels 3 3
            // 3 5 5 -1, they become two rectangles, 3 by 2 and 2 by 2 pixels, and the last column
            // is skipped.
            while (r + h < H && std::memcmp(row, row + static_cast<std::size_t>(h) * static_cast<std::size_t>(W), sizeof(int) * static_cast<std::size_t>(W)) == 0)
                ++h;
            for (int c = 0; c < W;) {
                const int level = row[c];
                int e = c + 1;
                while (e < W && row[e] == level)
                    ++e;
                if (level >= 0)
                    canvas.fillRect(QRectF(plot.left() + c, plot.top() + r, e - c, h), colorOf(level));
                c = e;
            }
            r += h;
        }
    };
    fillRows(levels, [&](int level) { return colors[static_cast<std::size_t>(level)]; });
    if (!lines)
        return;
    if (kind == GridKind::Contour) {
        // The level boundaries, one pixel wide.
        std::vector<int> edge(levels.size(), -1);
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c) {
                const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(W) + static_cast<std::size_t>(c);
                const int l = levels[k];
                if (l < 0)
                    continue;
                // Only the left and upper neighbours are compared, so a boundary marks the pixel
                // on one side of it and stays one pixel wide. Neighbours without a level don't
                // count, so no line runs around gaps or along the rim of the data.
                const bool left = c > 0 && levels[k - 1] >= 0 && levels[k - 1] != l;
                const bool up = r > 0 && levels[k - static_cast<std::size_t>(W)] >= 0 && levels[k - static_cast<std::size_t>(W)] != l;
                if (left || up)
                    edge[k] = 0;
            }
        fillRows(edge, [&](int) { return lineColor; });
        return;
    }
    // Cell edges where the cell changes, no closer than 3 pixels.
    QPen pen(lineColor);
    // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
    pen.setWidth(0);
    canvas.setPen(pen);
    // The first and last covered pixels, so that the grid lines end where the data ends and not at
    // the plot's border. -1 means nothing is covered.
    int firstRow = -1, lastRow = -1, firstCol = -1, lastCol = -1;
    for (int r = 0; r < H; ++r)
        if (rows[static_cast<std::size_t>(r)].a >= 0) {
            firstRow = firstRow < 0 ? r : firstRow;
            lastRow = r;
        }
    for (int c = 0; c < W; ++c)
        if (cols[static_cast<std::size_t>(c)].a >= 0) {
            firstCol = firstCol < 0 ? c : firstCol;
            lastCol = c;
        }
    if (firstRow < 0 || firstCol < 0)
        return;
    // Far enough below 0 for the first edge to pass the distance test. Distance counts from the
    // last edge drawn, not the last one found: of edges at 10, 12 and 14, the one at 12 is left
    // out and 14 is drawn.
    int last = -10;
    for (int c = firstCol + 1; c <= lastCol; ++c)
        if (cols[static_cast<std::size_t>(c)].a != cols[static_cast<std::size_t>(c - 1)].a && c - last >= 3) {
            canvas.drawLine(QPointF(plot.left() + c + 0.5, plot.top() + firstRow), QPointF(plot.left() + c + 0.5, plot.top() + lastRow + 1));
            last = c;
        }
    last = -10;
    for (int r = firstRow + 1; r <= lastRow; ++r)
        if (rows[static_cast<std::size_t>(r)].a != rows[static_cast<std::size_t>(r - 1)].a && r - last >= 3) {
            canvas.drawLine(QPointF(plot.left() + firstCol, plot.top() + r + 0.5), QPointF(plot.left() + lastCol + 1, plot.top() + r + 0.5));
            last = r;
        }
}

// ---------------------------------------------------------------- 3-D plots

namespace {
// Values span -0.45 to 0.45 while x spans -1 to 1, so the box is 0.9 high for a width of 2.
constexpr double BoxHalfHeight = 0.45;
} // namespace

// Parallel projection: turn about the vertical axis by angle A, then tilt by E. Screen y grows
// downwards, hence the minus. At 90 degrees elevation cosE is practically 0, so heights vanish and
// the box is seen from above.
QPointF GridSeries::Projection::screen(double bx, double by, double bz) const
{
    const double rx = bx * cosA - bz * sinA;
    const double rz = bx * sinA + bz * cosA;
    const double up = by * cosE + rz * sinE;
    return {cx + scale * rx, cy - scale * up};
}

// Greater means farther from the viewer. It uses the same turn and tilt as screen, so the two must
// change together.
double GridSeries::Projection::depth(double bx, double by, double bz) const
{
    const double rz = bx * sinA + bz * cosA;
    return rz * cosE - by * sinE;
}

// Needs the proj_ of an earlier draw3D. The mapping to box coordinates repeats the one in draw3D's
// node loop; if they differ, projected points drift off the drawn surface.
QPointF GridSeries::project(double x, double z, double v) const
{
    const Projection& p = proj_;
    return p.screen((x - p.x0) * p.xk - 1, (v - p.v0) * p.vk - BoxHalfHeight, ((z - p.z0) * p.zk - 1) * p.depthHalf);
}

void GridSeries::draw3D(Canvas& canvas, Chart& chart)
{
    const QRectF plot = chart.plotRect();
    const std::size_t nx = x_.size(), nz = z_.size();
    std::vector<int> ox, oz;
    std::vector<double> xs, zs;
    sortedOrder(x_, ox, xs);
    sortedOrder(z_, oz, zs);

    // Box coordinates: x across -1..1, z into the depth, values up.
    Projection& p = proj_;
    // elevation is a public field that can be set without mouseDrag, so its limits are applied
    // here again.
    const double a = rotation * std::numbers::pi / 180, e = std::clamp(elevation, 5.0, 90.0) * std::numbers::pi / 180;
    p.cosA = std::cos(a);
    p.sinA = std::sin(a);
    p.cosE = std::cos(e);
    p.sinE = std::sin(e);
    p.depthHalf = std::clamp(depthPercent, 1.0, 200.0) / 100;
    p.x0 = minX_;
    // The factor maps the extent to 0..2, and the callers subtract 1. For x from 10 to 30 it is
    // 0.1, which puts 20 at 0.
    p.xk = maxX_ > minX_ ? 2 / (maxX_ - minX_) : 0;
    if (p.xk == 0)
        p.x0 = minX_ - 1; // a single column stands in the middle
    p.z0 = minZ_;
    p.zk = maxZ_ > minZ_ ? 2 / (maxZ_ - minZ_) : 0;
    if (p.zk == 0)
        p.z0 = minZ_ - 1;
    const double vmax = maxValue(), vmin = minV_;
    p.v0 = vmin;
    // With equal values the factor is 0 and the surface lies flat on the floor.
    p.vk = vmax > vmin ? 2 * BoxHalfHeight / (vmax - vmin) : 0;
    // screen uses scale and centre, and proj_ still holds those of the last drawing. They must be
    // neutral while the box is measured below.
    p.scale = 1;
    p.cx = p.cy = 0;
    double l = 1e300, r = -1e300, t = 1e300, b = -1e300;
    for (double bx : {-1.0, 1.0})
        for (double by : {-BoxHalfHeight, BoxHalfHeight})
            for (double bz : {-p.depthHalf, p.depthHalf}) {
                const QPointF q = p.screen(bx, by, bz);
                l = std::min(l, q.x());
                r = std::max(r, q.x());
                t = std::min(t, q.y());
                b = std::max(b, q.y());
            }
    const double margin = 45;
    const double aw = std::max(10.0, plot.width() - 2 * margin), ah = std::max(10.0, plot.height() - 2 * margin);
    // The larger of the two fits would overflow the other direction. With 400 by 300 pixels
    // available and a projected box of 2 by 1.2, the candidates are 200 and 250, and 200 is taken.
    p.scale = std::min(aw / std::max(1e-9, r - l), ah / std::max(1e-9, b - t));
    // Moves the middle of the projected box, not the box's origin, to the plot's centre.
    p.cx = plot.center().x() - p.scale * (l + r) / 2;
    p.cy = plot.center().y() - p.scale * (t + b) / 2;
    projected_ = true;

    // The grid reduced to a few thousand cells; each node keeps the largest value of the
    // points it stands for.
    const int budgetX = std::clamp(static_cast<int>(plot.width() / 6), 2, 80);
    // Together the budgets allow at most 12000 nodes. A plot 600 pixels wide gives 80 across and
    // min(200, 150) = 150 into the depth.
    const int budgetZ = std::clamp(std::min(static_cast<int>(plot.width() / 3), 12000 / budgetX), 2, 400);
    // Points per node, rounded up, so that the node count stays within the budget. 200 positions
    // with a budget of 80 give a step of 3 and 67 nodes, the last of which stands for 2 points.
    const std::size_t sx = (nx + static_cast<std::size_t>(budgetX) - 1) / static_cast<std::size_t>(budgetX);
    const std::size_t sz = (nz + static_cast<std::size_t>(budgetZ) - 1) / static_cast<std::size_t>(budgetZ);
    const std::size_t mx = (nx + sx - 1) / sx, mz = (nz + sz - 1) / sz;
    // The end nodes take the outermost positions so that the surface reaches the box's edges;
    // inner nodes take the middle point of their group. With step 3, node 5 covers points 15 to 17
    // and stands at 16.
    auto nodePos = [](const std::vector<double>& s, std::size_t step, std::size_t node, std::size_t nodes) {
        if (node == 0)
            return s.front();
        if (node + 1 == nodes)
            return s.back();
        return s[std::min(s.size() - 1, node * step + (step - 1) / 2)];
    };
    std::vector<QPointF> pts(mx * mz);
    std::vector<double> vals(mx * mz), depths(mx * mz);
    for (std::size_t i = 0; i < mx; ++i) {
        const double xpos = nodePos(xs, sx, i, mx);
        for (std::size_t j = 0; j < mz; ++j) {
            const double zpos = nodePos(zs, sz, j, mz);
            double v = -std::numeric_limits<double>::infinity();
            for (std::size_t ii = i * sx; ii < std::min(nx, (i + 1) * sx); ++ii)
                for (std::size_t jj = j * sz; jj < std::min(nz, (j + 1) * sz); ++jj) {
                    // Nodes follow the sorted positions while v_ keeps the caller's order, so both
                    // indices go through the sort orders.
                    const double w = v_[static_cast<std::size_t>(ox[ii]) * nz + static_cast<std::size_t>(oz[jj])];
                    if (std::isfinite(w))
                        v = std::max(v, w);
                }
            // A node without any finite value is put on the floor. This keeps the stored values
            // finite, so levelOf never returns -1 for a corner below.
            if (!std::isfinite(v))
                v = vmin;
            const double bx = (xpos - p.x0) * p.xk - 1, bz = ((zpos - p.z0) * p.zk - 1) * p.depthHalf;
            const double by = (v - p.v0) * p.vk - BoxHalfHeight;
            pts[i * mz + j] = p.screen(bx, by, bz);
            depths[i * mz + j] = p.depth(bx, by, bz);
            vals[i * mz + j] = v;
        }
    }

    // Floor first, so the landscape covers it. The axes follow after the cells so that their texts
    // stay on top.
    drawBox(canvas, false);

    // Cells from the back to the front.
    struct Cell {
        double depth;
        std::uint32_t i, j;
    };
    std::vector<Cell> cells;
    // A single row or column of nodes encloses no cell, so only the box and its axes appear.
    if (mx > 1 && mz > 1) {
        cells.reserve((mx - 1) * (mz - 1));
        for (std::size_t i = 0; i + 1 < mx; ++i)
            for (std::size_t j = 0; j + 1 < mz; ++j) {
                const std::size_t k = i * mz + j;
                // The sum of the corner depths orders cells just as their mean would.
                const double d = depths[k] + depths[k + 1] + depths[k + mz] + depths[k + mz + 1];
                cells.push_back({d, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
            }
        // There is no depth buffer: nearer cells simply paint over farther ones, so this order
        // decides what is hidden.
        std::sort(cells.begin(), cells.end(), [](const Cell& u, const Cell& w) { return u.depth > w.depth; });
    }
    cellsDrawn_ = static_cast<int>(cells.size());
    canvas.setClipRect({});
    canvas.setAntialiasing(false);
    QPen edgePen(lineColor);
    edgePen.setWidth(0);
    const int n = levelCount();
    std::vector<ValuedPoint> poly, tmp, band;
    for (const Cell& c : cells) {
        const std::size_t k = c.i * mz + c.j;
        // Corners in order around the cell. Going row by row instead would make the outline cross
        // itself.
        const std::size_t idx[4] = {k, k + mz, k + mz + 1, k + 1};
        QPointF q[4];
        double mean = 0;
        // Start values beyond both ends, so the first corner sets both.
        int lo = n, hi = -1;
        for (int m = 0; m < 4; ++m) {
            q[m] = pts[idx[m]];
            mean += vals[idx[m]] / 4;
            const int lv = levelOf(vals[idx[m]]);
            lo = std::min(lo, lv);
            hi = std::max(hi, lv);
        }
        // Wire frame takes precedence over kind and lines. Without a fill, cells behind remain
        // visible.
        if (wireFrame) {
            canvas.setPen(QPen(levelColor(levelOf(mean)), 0));
            canvas.setBrush(Qt::NoBrush);
            const QPointF closed[5] = {q[0], q[1], q[2], q[3], q[0]};
            canvas.drawPolyline(closed, 5);
            continue;
        }
        // The plain case: one colour for the whole cell, from the mean of its corners or, for an
        // iso-surface, from the one level they share. Without lines the outline takes the fill
        // colour, which covers seams between neighbours.
        if (kind != GridKind::IsoSurface || lo == hi) {
            const QColor col = levelColor(kind == GridKind::IsoSurface ? lo : levelOf(mean));
            canvas.setPen(lines ? edgePen : QPen(col, 0));
            canvas.setBrush(col);
            canvas.drawPolygon(q, 4);
            continue;
        }
        // A cell across several levels is cut into one polygon per level band.
        poly.clear();
        for (int m = 0; m < 4; ++m)
            poly.push_back({q[m], vals[idx[m]]});
        // Each pass clips the whole cell to one level. With levels 5 wide from 0 and corners 3, 8,
        // 12 and 7, levels 0 to 2 are visited, and level 1 keeps the part from 5 to 10. The lowest
        // level has no lower clip and the top one no upper clip, so rounding at the ends of the
        // range can't cut anything off.
        for (int level = lo; level <= hi; ++level) {
            band = poly;
            if (level > 0) {
                clipByValue(band, levelValue(level), 1, tmp);
                band.swap(tmp);
            }
            if (level < n - 1 && band.size() >= 3) {
                clipByValue(band, levelValue(level + 1), -1, tmp);
                band.swap(tmp);
            }
            // The cell only touches this level at a point or along an edge, so there is no area to
            // fill.
            if (band.size() < 3)
                continue;
            std::vector<QPointF> shape;
            shape.reserve(band.size());
            for (const ValuedPoint& vp : band)
                shape.push_back(vp.p);
            const QColor col = levelColor(level);
            canvas.setPen(QPen(col, 0));
            canvas.setBrush(col);
            canvas.drawPolygon(shape.data(), static_cast<int>(shape.size()));
        }
        // Drawn after the bands, which would otherwise paint over the outline.
        if (lines) {
            canvas.setPen(edgePen);
            canvas.setBrush(Qt::NoBrush);
            const QPointF closed[5] = {q[0], q[1], q[2], q[3], q[0]};
            canvas.drawPolyline(closed, 5);
        }
    }
    canvas.setBrush(Qt::NoBrush);
    drawBox(canvas, true);
}

// The floor of the box and its edges (behind the landscape), or the axes' ticks, labels and
// titles (in front).
void GridSeries::drawBox(Canvas& canvas, bool front)
{
    const Projection& p = proj_;
    const double fy = -BoxHalfHeight, dh = p.depthHalf;
    const QPointF c00 = p.screen(-1, fy, -dh), c10 = p.screen(1, fy, -dh), c11 = p.screen(1, fy, dh), c01 = p.screen(-1, fy, dh);
    if (!front) {
        QPen pen(QColor(128, 128, 128));
        pen.setWidth(0);
        canvas.setPen(pen);
        const QPointF floor[5] = {c00, c10, c11, c01, c00};
        canvas.drawPolyline(floor, 5);
        return;
    }
    // The order of the axis calls below sets priority: x first, then values, then depth. A later
    // tick label gives way to texts already placed.
    canvas.setFont(font);
    QPen axisPen(textColor);
    axisPen.setWidth(0);
    const QPointF centre = p.screen(0, fy, 0);
    // The texts drawn so far: a label that would cover one is left out (where two axes meet).
    std::vector<QRectF> drawn;
    // An axis along a box edge from a to b (box coordinates), its values lo..hi, labels
    // pushed away from the box's centre; the rectangles of its texts go into texts.
    auto axis = [&](double ax, double ay, double az, double bx, double by, double bz, double lo, double hi,
                    const QString& title, std::vector<QRectF>* texts) {
        const QPointF a = p.screen(ax, ay, az), b = p.screen(bx, by, bz);
        canvas.setPen(axisPen);
        canvas.drawLine(a, b);
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        // An axis seen end-on, such as the upright one at 90 degrees elevation, or one without a
        // range gets its line but no ticks, labels or title. This also keeps the division by hi -
        // lo below defined.
        if (len < 2 || !(hi > lo))
            return;
        QPointF out = (a + b) / 2 - centre;
        if (ay != by) // the upright axis: labels to its left
            out = QPointF(-1, 0);
        const double ol = std::hypot(out.x(), out.y());
        // Unit vector away from the box's centre; straight down if the axis runs through the
        // centre and gives no direction.
        out = ol > 0 ? out / ol : QPointF(0, 1);
        const QSizeF digits = canvas.textSize(QStringLiteral("00000"));
        const Ticks ticks = computeTicks(lo, hi, len, digits.width() + 10);
        double reach = 0;
        const auto place = [&](const QRectF& r, const QString& text, double angle) {
            for (const QRectF& d : drawn)
                if (d.intersects(r))
                    return;
            canvas.drawText(r, Qt::AlignCenter, text, angle);
            drawn.push_back(r);
            if (texts)
                texts->push_back(r);
        };
        for (double v : ticks.values) {
            const double f = (v - lo) / (hi - lo);
            const QPointF at = a + (b - a) * f;
            canvas.setPen(axisPen);
            canvas.drawLine(at, at + out * 4);
            const QString text = numberText(v);
            const QSizeF ts = canvas.textSize(text);
            // Moves the label's centre out by half its size in that direction, so the gap to the
            // axis is the same for any text. For the upright axis a text 30 pixels wide is centred
            // 23 pixels to the left, and its right edge is 8 pixels away.
            const QPointF mid = at + out * (8 + std::fabs(out.x()) * ts.width() / 2 + std::fabs(out.y()) * ts.height() / 2);
            // The farthest any label extends, including those left out; the title is set beyond
            // it.
            reach = std::max(reach, 8 + std::fabs(out.x()) * ts.width() + std::fabs(out.y()) * ts.height());
            place(QRectF(mid.x() - ts.width() / 2 - 1, mid.y() - ts.height() / 2, ts.width() + 2, ts.height()), text, 0);
        }
        if (title.isEmpty())
            return;
        const QSizeF ts = canvas.textSize(title);
        const QPointF mid = (a + b) / 2 + out * (reach + 4 + std::fabs(out.x()) * ts.height() / 2 + std::fabs(out.y()) * ts.height() / 2);
        const double angle = ay != by ? 90 : 0;
        // A title turned upright takes the room of its height across.
        const QSizeF room = angle == 90 ? QSizeF(ts.height(), ts.width() + 2) : QSizeF(ts.width() + 2, ts.height());
        canvas.drawText(QRectF(mid.x() - ts.width() / 2 - 1, mid.y() - ts.height() / 2, ts.width() + 2, ts.height()), Qt::AlignCenter, title, angle);
        // The text above is given its unturned rectangle plus the angle; r is the room it really
        // covers once turned. Titles are drawn without an overlap test, but later labels must
        // still avoid them.
        const QRectF r(mid.x() - room.width() / 2, mid.y() - room.height() / 2, room.width(), room.height());
        drawn.push_back(r);
        if (texts)
            texts->push_back(r);
    };
    // Seen from above, the floor edges nearest the viewer bound the landscape from below:
    // x along the nearer of the edges across, values up the leftmost corner, z along the
    // nearer of the edges into the depth, so that their labels lie beside the landscape,
    // never across it.
    const bool lowZFront = p.depth(0, fy, -dh) <= p.depth(0, fy, dh);
    // At rotation 0 the edge at -dh is the nearer one, at 180 the edge at dh.
    const double zFront = lowZFront ? -dh : dh;
    axis(-1, fy, zFront, 1, fy, zFront, minX_, maxX_, xTitle, nullptr);
    QPointF corners[4] = {c00, c10, c11, c01};
    const double cornerX[4] = {-1, 1, 1, -1}, cornerZ[4] = {-dh, -dh, dh, dh};
    // With the default rotation of 40 and depth of 40 the leftmost corner is (-1, dh), at about
    // -1.02 before scaling.
    int left = 0;
    for (int k = 1; k < 4; ++k)
        if (corners[k].x() < corners[left].x())
            left = k;
    axis(cornerX[left], fy, cornerZ[left], cornerX[left], BoxHalfHeight, cornerZ[left], minValue(), maxValue(), yTitle,
         nullptr);
    const bool lowXFront = p.depth(-1, fy, 0) <= p.depth(1, fy, 0);
    const double xFront = lowXFront ? -1 : 1;
    // Cleared even if the axis is hidden, so no rectangles of an earlier drawing remain.
    depthTexts_.clear();
    if (depthAxisVisible)
        axis(xFront, fy, -dh, xFront, fy, dh, minZ_, maxZ_, zTitle, &depthTexts_);
}

// ---------------------------------------------------------------- legend and mouse

void GridSeries::drawLegend(Canvas& canvas, const QRectF& plot)
{
    const int n = levelCount();
    canvas.setFont(font);
    const double rowH = canvas.textSize(QStringLiteral("Xg")).height() + 2;
    double textW = 0;
    for (int k = 0; k < n; ++k)
        textW = std::max(textW, canvas.textSize(numberText(levelValue(k))).width());
    // If the levels don't all fit the plot's height, only every few are listed. With 20 levels and
    // room for 13 rows, every is 2 and 10 rows remain: levels 19, 17 and so on down to 1.
    const int fit = std::max(1, static_cast<int>((plot.height() - 8) / rowH));
    const int every = (n + fit - 1) / fit;
    const int rows = (n + every - 1) / every;
    const double w = 4 + 16 + 4 + textW + 4, h = rows * rowH + 8;
    // One negative coordinate is enough to select the default place.
    const QPointF at = legendPosition.x() >= 0 && legendPosition.y() >= 0 ? legendPosition : QPointF(plot.right() + 8, plot.top());
    legendRect_ = QRectF(at, QSizeF(w, h));
    canvas.fillRect(legendRect_, Qt::white);
    canvas.setPen(QPen(textColor, 0));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(legendRect_);
    int row = 0;
    // Counts down so that the highest level stands on top; the top level is listed whatever the
    // step.
    for (int k = n - 1; k >= 0; k -= every, ++row) {
        const double y = legendRect_.top() + 4 + row * rowH;
        canvas.fillRect(QRectF(legendRect_.left() + 4, y + 2, 16, rowH - 4), levelColor(k));
        canvas.setPen(QPen(textColor, 0));
        canvas.drawText(QRectF(legendRect_.left() + 24, y, textW + 2, rowH), Qt::AlignLeft | Qt::AlignVCenter, numberText(levelValue(k)));
    }
}

// Takes only left presses inside the plot and off the legend, and records the pointer and both
// angles as the base for mouseDrag.
bool GridSeries::mousePress(Chart& chart, QPointF p, Qt::MouseButton button)
{
    if (!view3D || !rotatable || button != Qt::LeftButton || legendRect_.contains(p) || !chart.plotRect().contains(p))
        return false;
    dragStart_ = p;
    dragRotation_ = rotation;
    dragElevation_ = elevation;
    return true;
}

void GridSeries::mouseDrag(Chart&, QPointF p)
{
    // Computed from the state at the press rather than step by step, so no error builds up and
    // moving the pointer back restores the view. Half a degree per pixel: 100 pixels to the right
    // turn 40 into 90. fmod keeps the sign, which the sine and cosine in draw3D handle.
    rotation = std::fmod(dragRotation_ + (p.x() - dragStart_.x()) * 0.5, 360.0);
    elevation = std::clamp(dragElevation_ + (p.y() - dragStart_.y()) * 0.5, 5.0, 90.0);
}

} // namespace ardeno::platform::chart
