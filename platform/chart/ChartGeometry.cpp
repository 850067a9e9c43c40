#include "platform/chart/ChartGeometry.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ardeno::platform::chart {

AxisMap AxisMap::horizontal(double min, double max, double left, double right, bool inverted)
{
    return inverted ? AxisMap{min, max, right, left} : AxisMap{min, max, left, right};
}

AxisMap AxisMap::vertical(double min, double max, double top, double bottom, bool inverted)
{
    return inverted ? AxisMap{min, max, top, bottom} : AxisMap{min, max, bottom, top};
}

double AxisMap::scale() const
{
    const double range = maximum - minimum;
    // A range of a few denormals gives an infinite scale, and infinities give NaN pixels.
    const double s = range == 0 ? 0 : (pixelEnd - pixelStart) / range;
    return std::isfinite(s) ? s : 0;
}

double AxisMap::toPixel(double value) const
{
    if (maximum == minimum)
        return (pixelStart + pixelEnd) / 2;
    return pixelStart + (value - minimum) * scale();
}

double AxisMap::toValue(double pixel) const
{
    if (pixelEnd == pixelStart)
        return minimum;
    return minimum + (pixel - pixelStart) * (maximum - minimum) / (pixelEnd - pixelStart);
}

Ticks computeTicks(double minimum, double maximum, double pixelLength, double minSpacing)
{
    Ticks t;
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(maximum - minimum))
        return t;
    if (maximum < minimum)
        std::swap(minimum, maximum);
    const double range = maximum - minimum;
    if (range <= 0) {
        t.values.push_back(minimum);
        return t;
    }
    const double maxTicks = std::max(1.0, std::floor(pixelLength / std::max(1.0, minSpacing)));
    const double raw = range / maxTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double inc = 10 * magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * magnitude >= raw * (1 - 1e-12)) {
            inc = m * magnitude;
            break;
        }
    }
    t.increment = inc;
    const double k0 = std::ceil(minimum / inc - 1e-9);
    for (int j = 0; j < 1000; ++j) {
        double v = (k0 + j) * inc;
        if (v > maximum + inc * 1e-9)
            break;
        if (std::fabs(v) < inc * 1e-9)
            v = 0;
        t.values.push_back(v);
    }
    return t;
}

namespace {

// Only the first value stays. erase rather than resize: resize's growing branch, inlined at
// -O3, makes GCC 12 warn about array bounds that are never reached.
void keepFirst(std::vector<double>& values)
{
    if (values.size() > 1)
        values.erase(values.begin() + 1, values.end());
}

} // namespace

Ticks fitTicks(double minimum, double maximum, double pixelLength, const std::function<double(double)>& labelExtent,
               double gap)
{
    if (!std::isfinite(maximum - minimum) || !std::isfinite(pixelLength))
        return {};
    const double range = std::fabs(maximum - minimum);
    double spacing = std::max({labelExtent(minimum), labelExtent(maximum), 1.0}) + gap;
    Ticks t;
    for (int round = 0; round < 64; ++round) {
        Ticks previous = std::move(t);
        t = computeTicks(minimum, maximum, pixelLength, spacing);
        if (t.values.empty() && !previous.values.empty()) {
            // A step wide enough holds no nice value inside the range: one label of the
            // finer steps instead.
            keepFirst(previous.values);
            return previous;
        }
        if (t.values.empty() && range > 0) {
            // Not even one nice value inside the range: its middle is labelled.
            t.increment = range;
            t.values.push_back(minimum + (maximum - minimum) / 2);
            return t;
        }
        if (t.values.size() < 2 || range <= 0)
            return t;
        // Pixels between neighbouring ticks, and what the widest neighbours need.
        const double step = t.increment * pixelLength / range;
        double needed = 0;
        double left = labelExtent(t.values.front());
        for (std::size_t i = 1; i < t.values.size(); ++i) {
            const double extent = labelExtent(t.values[i]);
            needed = std::max(needed, (left + extent) / 2 + gap);
            left = extent;
        }
        if (step >= needed)
            return t;
        if (spacing >= pixelLength) {
            // Even one step over the whole axis leaves no room for a second label.
            keepFirst(t.values);
            return t;
        }
        spacing = std::max(needed, spacing * 1.5);
    }
    keepFirst(t.values);
    return t;
}

std::string formatThousands(double value, int maxDecimals, char decimalSeparator, char thousandSeparator,
                            bool fixedDecimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, maxDecimals);
    std::string digits(buf, res.ptr);
    std::string frac;
    if (const auto dot = digits.find('.'); dot != std::string::npos) {
        frac = digits.substr(dot + 1);
        digits.resize(dot);
        while (!fixedDecimals && !frac.empty() && frac.back() == '0')
            frac.pop_back();
    }
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[i];
        const std::size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += thousandSeparator;
    }
    if (!frac.empty()) {
        out += decimalSeparator;
        out += frac;
    }
    const bool zero =
        digits.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero)
        out.insert(out.begin(), '-');
    return out;
}

namespace {

// Pixel values far outside any canvas are kept finite and small enough for int arithmetic.
double clampPixel(double p)
{
    return std::clamp(p, -1e7, 1e7);
}

// What both reductions share: the mapping of values to pixels (x counted from the plot's
// left edge), the column of an x pixel and the making of a run.
class RunMaker {
public:
    RunMaker(const AxisMap& xMap, const AxisMap& yMap, double plotLeft, int width)
        : sx_(xMap.scale()), bx_(xMap.pixelStart - xMap.minimum * sx_ - plotLeft), sy_(yMap.scale()),
          by_(yMap.pixelStart - yMap.minimum * sy_), plotLeft_(plotLeft), width_(width)
    {
    }

    double px(double x) const { return x * sx_ + bx_; }
    int column(double px) const { return px < 0 ? -1 : (px >= width_ ? width_ : static_cast<int>(px)); }

    // Appends a run; fx, lx are x pixels from px(); fy, ly, mn, mx are y values. The fields
    // are written in place: a run built aside and copied in is read back in wider pieces
    // than it was written in, which stalls the copy.
    void add(std::vector<ColumnRun>& runs, int column, double fx, double fy, double lx, double ly, double mn,
             double mx, bool breakBefore) const
    {
        ColumnRun& r = runs.emplace_back();
        r.column = column;
        r.xFirst = clampPixel(fx + plotLeft_);
        r.xLast = clampPixel(lx + plotLeft_);
        r.yFirst = clampPixel(fy * sy_ + by_);
        r.yLast = clampPixel(ly * sy_ + by_);
        const double a = clampPixel(mn * sy_ + by_), b = clampPixel(mx * sy_ + by_);
        r.yMin = std::min(a, b);
        r.yMax = std::max(a, b);
        r.breakBefore = breakBefore;
    }

private:
    double sx_, bx_, sy_, by_, plotLeft_;
    int width_;
};

// Empties out for a new reduction and returns the end of the points that exist.
std::size_t startReduction(ReducedLine& out, double plotLeft, int width, std::size_t last, std::size_t points)
{
    out.runs.clear();
    out.plotLeft = plotLeft;
    out.width = width;
    out.pointsVisited = 0;
    return std::min(last, points);
}

} // namespace

void reduceMinMax(std::span<const double> x, std::span<const double> y, std::size_t first, std::size_t last,
                  const AxisMap& xMap, const AxisMap& yMap, double plotLeft, int width, ReducedLine& out)
{
    last = startReduction(out, plotLeft, width, last, std::min(x.size(), y.size()));
    out.pointsVisited = last > first ? last - first : 0;
    const RunMaker m(xMap, yMap, plotLeft, width);

    int current = INT_MIN;
    bool pendingBreak = true;
    double fx = 0, fy = 0, lx = 0, ly = 0, vmin = 0, vmax = 0;
    auto flush = [&] {
        if (current == INT_MIN)
            return;
        m.add(out.runs, current, fx, fy, lx, ly, vmin, vmax, pendingBreak);
        pendingBreak = false;
    };
    for (std::size_t i = first; i < last; ++i) {
        const double xv = x[i], yv = y[i];
        if (!std::isfinite(xv) || !std::isfinite(yv)) {
            flush();
            current = INT_MIN;
            pendingBreak = true;
            continue;
        }
        const double px = m.px(xv);
        const int col = m.column(px);
        if (col == current) {
            lx = px;
            ly = yv;
            if (yv < vmin)
                vmin = yv;
            else if (yv > vmax)
                vmax = yv;
            continue;
        }
        flush();
        current = col;
        fx = lx = px;
        fy = ly = vmin = vmax = yv;
    }
    flush();
}

namespace {

// The least and greatest of y[0..n) folded into mn and mx (all values finite).
void foldMinMax(const double* y, std::size_t n, double& mn, double& mx)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    if (n >= 8) {
        __m128d lo0 = _mm_loadu_pd(y), hi0 = lo0, lo1 = _mm_loadu_pd(y + 2), hi1 = lo1;
        for (k = 4; k + 4 <= n; k += 4) {
            const __m128d a = _mm_loadu_pd(y + k), b = _mm_loadu_pd(y + k + 2);
            lo0 = _mm_min_pd(lo0, a);
            hi0 = _mm_max_pd(hi0, a);
            lo1 = _mm_min_pd(lo1, b);
            hi1 = _mm_max_pd(hi1, b);
        }
        const __m128d lo = _mm_min_pd(lo0, lo1), hi = _mm_max_pd(hi0, hi1);
        const double l = std::min(_mm_cvtsd_f64(lo), _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo)));
        const double h = std::max(_mm_cvtsd_f64(hi), _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi)));
        mn = l < mn ? l : mn;
        mx = h > mx ? h : mx;
    }
#endif
    for (; k < n; ++k) {
        const double v = y[k];
        mn = v < mn ? v : mn;
        mx = v > mx ? v : mx;
    }
}

} // namespace

void reduceMinMaxSorted(std::span<const double> x, std::span<const double> y, std::size_t first, std::size_t last,
                        const AxisMap& xMap, const AxisMap& yMap, double plotLeft, int width, ReducedLine& out)
{
    last = startReduction(out, plotLeft, width, last, std::min(x.size(), y.size()));
    if (last <= first)
        return;
    const RunMaker m(xMap, yMap, plotLeft, width);
    out.runs.reserve(std::min<std::size_t>(last - first, static_cast<std::size_t>(width) + 2));
    constexpr double inf = std::numeric_limits<double>::infinity();

    const double pFirst = m.px(x[first]);
    const bool up = m.px(x[last - 1]) >= pFirst; // pixels grow with the index
    // Points per pixel, from the last dense column (first: over the whole line).
    double perPixel = static_cast<double>(last - first) / std::max(1.0, std::fabs(m.px(x[last - 1]) - pFirst));
    std::size_t i = first;
    double pi = pFirst; // the pixel of point i, worked out once
    while (i < last) {
        const int c = m.column(pi);
        const double plo = c < 0 ? -inf : c;
        const double phi = c >= width ? inf : c + 1.0;
        const auto inColumn = [&](std::size_t k) {
            const double p = m.px(x[k]);
            return p >= plo && p < phi;
        };
        double mn = y[i], mx = y[i];
        // A few points per column are visited one by one; the column's points form one block
        // because the pixels are monotonic in the index.
        std::size_t j = i + 1;
        const std::size_t linearEnd = std::min(last, i + 16);
        double pLast = pi, pNext = 0;
        bool nextKnown = false;
        while (j < linearEnd) {
            const double p = m.px(x[j]);
            if (!(p >= plo && p < phi)) {
                pNext = p;
                nextKnown = true;
                break;
            }
            pLast = p;
            const double v = y[j];
            mn = v < mn ? v : mn;
            mx = v > mx ? v : mx;
            ++j;
        }
        if (j == linearEnd && j < last) {
            // A dense column: its end is predicted from the points per pixel of the one before
            // (spectra are evenly or smoothly spaced) and checked with two points; a search
            // finds it where the prediction fails. lo is in the column, hi is not.
            const double ahead = std::ceil(std::fabs((up ? phi : plo) - pi) * perPixel);
            std::size_t lo = j - 1, hi = last;
            if (ahead < static_cast<double>(last - i))
                hi = std::max(j, i + static_cast<std::size_t>(ahead));
            if (hi < last && inColumn(hi)) {
                std::size_t step = 1;
                for (lo = hi, hi = lo + 1; hi < last && inColumn(hi); hi = lo + step) {
                    lo = hi;
                    step <<= 1;
                }
                hi = std::min(hi, last);
            } else if (inColumn(hi - 1)) {
                lo = hi - 1;
            }
            while (hi - lo > 1) {
                const std::size_t mid = lo + (hi - lo) / 2;
                (inColumn(mid) ? lo : hi) = mid;
            }
            foldMinMax(y.data() + j, hi - j, mn, mx);
            j = hi;
            pLast = m.px(x[j - 1]);
            if (pLast != pi)
                perPixel = static_cast<double>(j - 1 - i) / std::fabs(pLast - pi);
        }
        out.pointsVisited += j - i;
        m.add(out.runs, c, pi, y[i], pLast, y[j - 1], mn, mx, i == first);
        i = j;
        if (i < last)
            pi = nextKnown ? pNext : m.px(x[i]);
    }
}

void sortedColumns(std::span<const double> x, std::size_t first, std::size_t last, const AxisMap& xMap,
                   double plotLeft, int width, std::vector<ColumnSlot>& out)
{
    out.clear();
    last = std::min(last, x.size());
    if (last <= first)
        return;
    const RunMaker m(xMap, AxisMap{}, plotLeft, width);
    out.reserve(std::min<std::size_t>(last - first, static_cast<std::size_t>(width) + 2));
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::size_t i = first;
    double pi = m.px(x[first]);
    while (i < last) {
        // The pixels are monotonic in the index: the column's points are one block, found by
        // stepping, then galloping and halving. lo is in the column, hi is not (or last).
        const int c = m.column(pi);
        const double plo = c < 0 ? -inf : c;
        const double phi = c >= width ? inf : c + 1.0;
        const auto inColumn = [&](std::size_t k) {
            const double p = m.px(x[k]);
            return p >= plo && p < phi;
        };
        std::size_t lo = i, hi = i + 1;
        while (hi < last && hi < i + 16 && inColumn(hi))
            lo = hi++;
        if (hi == i + 16 && hi < last && inColumn(hi)) {
            std::size_t step = 1;
            for (lo = hi, hi = lo + 1; hi < last && inColumn(hi); hi = lo + step) {
                lo = hi;
                step <<= 1;
            }
            hi = std::min(hi, last);
            while (hi - lo > 1) {
                const std::size_t mid = lo + (hi - lo) / 2;
                (inColumn(mid) ? lo : hi) = mid;
            }
        }
        out.push_back({c, i, hi, pi, hi - 1 == i ? pi : m.px(x[hi - 1])});
        i = hi;
        if (i < last)
            pi = m.px(x[i]);
    }
}

void reduceColumns(std::span<const double> y, std::span<const ColumnSlot> columns, const AxisMap& xMap,
                   const AxisMap& yMap, double plotLeft, int width, ReducedLine& out)
{
    startReduction(out, plotLeft, width, 0, 0);
    const RunMaker m(xMap, yMap, plotLeft, width);
    out.runs.reserve(columns.size());
    for (const ColumnSlot& s : columns) {
        // Folded as reduceMinMaxSorted folds: one by one up to 16 points, the rest in pairs.
        const std::size_t b = s.begin, e = s.end;
        double mn = y[b], mx = y[b];
        const std::size_t linearEnd = std::min(e, b + 16);
        for (std::size_t k = b + 1; k < linearEnd; ++k) {
            const double v = y[k];
            mn = v < mn ? v : mn;
            mx = v > mx ? v : mx;
        }
        if (e > linearEnd)
            foldMinMax(y.data() + linearEnd, e - linearEnd, mn, mx);
        out.pointsVisited += e - b;
        m.add(out.runs, s.column, s.pxFirst, y[b], s.pxLast, y[e - 1], mn, mx, &s == columns.data());
    }
}

IndexRange visibleRange(std::span<const double> x, bool ascending, double xmin, double xmax)
{
    const std::size_t n = x.size();
    if (n == 0)
        return {};
    std::size_t lo, hi;
    if (ascending) {
        lo = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), xmin) - x.begin());
        hi = static_cast<std::size_t>(std::upper_bound(x.begin(), x.end(), xmax) - x.begin());
    } else {
        lo = static_cast<std::size_t>(
            std::lower_bound(x.begin(), x.end(), xmax, [](double a, double b) { return a > b; }) - x.begin());
        hi = static_cast<std::size_t>(
            std::upper_bound(x.begin(), x.end(), xmin, [](double a, double b) { return a > b; }) - x.begin());
    }
    return {lo > 0 ? lo - 1 : 0, std::min(n, hi + 1)};
}

int sortOrder(std::span<const double> x)
{
    if (x.size() < 2)
        return 0;
    bool up = true, down = true;
    for (std::size_t i = 1; i < x.size() && (up || down); ++i) {
        if (!(x[i] >= x[i - 1]))
            up = false;
        if (!(x[i] <= x[i - 1]))
            down = false;
    }
    if (!std::isfinite(x.front()) || !std::isfinite(x.back()))
        return 0;
    return up ? 1 : (down ? -1 : 0);
}

Range zoomAbout(Range r, double p, double k)
{
    return {p - (p - r.minimum) * k, p + (r.maximum - p) * k};
}

Range scrollBy(Range r, double delta)
{
    return {r.minimum + delta, r.maximum + delta};
}

Span axisBand(double plotTop, double plotHeight, double startPercent, double endPercent)
{
    return {plotTop + plotHeight * startPercent / 100.0, plotTop + plotHeight * endPercent / 100.0};
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

} // namespace ardeno::platform::chart
