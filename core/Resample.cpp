#include "core/Resample.h"

#include "core/Axes.h"
#include "core/Parallel.h"
#include "core/Utils.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ardeno {

namespace {

constexpr double Tolerance = 1e-10;

// Whether xk lies on the table point xp (within the tolerance).
bool onPoint(double xk, double xp)
{
    return xk >= xp - Tolerance && xk <= xp + Tolerance;
}

// Long tables are looked through in parts of this many points on several threads.
constexpr std::size_t ParallelPoints = std::size_t{1} << 20;

// The largest value, but at least 0 (NaN never counts, so the parts' results combine alike).
double maxAtLeastZero(const std::vector<double>& values)
{
    const auto maxOf = [&](std::size_t begin, std::size_t end) {
        double m = 0;
        for (std::size_t i = begin; i < end; ++i)
            if (values[i] > m)
                m = values[i];
        return m;
    };
    if (values.size() < 2 * ParallelPoints)
        return maxOf(0, values.size());
    std::vector<double> parts((values.size() + ParallelPoints - 1) / ParallelPoints, 0.0);
    parallelFor(parts.size(), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            parts[i] = maxOf(i * ParallelPoints, std::min(values.size(), (i + 1) * ParallelPoints));
    });
    double m = 0;
    for (const double v : parts)
        if (v > m)
            m = v;
    return m;
}

// The walking search; the result is the lower index of the bracket, inside [0, n-2].
std::size_t walkBracket(std::span<const double> x, std::size_t j, double xk)
{
    const std::size_t last = x.size() - 1;
    if (xk > x[j] + Tolerance) {
        while (j < last && xk > x[j + 1])
            ++j;
    } else {
        while (j > 0 && xk < x[j])
            --j;
    }
    return std::min(j, last - 1);
}

// LinearInterpolate inlined for the grids' inner loops: the same operations, the same results.
inline double interpolate(double x1, double y1, double x2, double y2, double x)
{
    if (x1 == x2)
        return y2;
    const double d = x1 - x2;
    const double m = d == 0 ? 0.0 : (y1 - y2) / d;
    return m * x + (y1 - x1 * m);
}

double atBracket(std::span<const double> x, std::span<const double> y, std::size_t j, double xk)
{
    return LinearInterpolate(x[j], y[j], x[j + 1], y[j + 1], xk);
}

// The grid of an ascending table x (n >= 2, first and last x apart) and the source of each grid
// point: found(k, xk, j, onPoint) with the table point j whose value point k takes (onPoint) or
// the lower point j of its bracket, as the walk from point k finds it (see interpolateFrom).
// Every grid point is reported once, not necessarily in order. Linear time for x in any order.
template <class Found>
void forEachGridPoint(std::span<const double> xs, double first, double step, Found&& found)
{
    const std::size_t n = xs.size();
    const std::size_t last = n - 1;
    const auto gridX = [&](std::size_t k) { return first + static_cast<double>(k) * step; };

    // Rising x on a finite grid (nearly every table): the walk from point k ends at the whole
    // table's lower bound (searching forward) or upper bound (backward), and both move only
    // forward as the grid rises, so two cursors find every bracket.
    const bool rising =
        std::adjacent_find(xs.begin(), xs.end(), [](double a, double b) { return !(a <= b); }) == xs.end();
    if (rising && std::isfinite(step)) {
        std::size_t lower = 0, upper = 0; // first x >= xk; first x > xk
        for (std::size_t k = 0; k < n; ++k) {
            const double xk = gridX(k);
            if (onPoint(xk, xs[k])) {
                found(k, xk, k, true);
                continue;
            }
            while (lower < n && xs[lower] < xk)
                ++lower;
            while (upper < n && xs[upper] <= xk)
                ++upper;
            std::size_t j;
            if (xk > xs[k])
                j = lower == n ? last : lower - 1;
            else
                j = upper == 0 ? 0 : upper - 1;
            found(k, xk, std::min(j, last - 1), false);
        }
        return;
    }

    // Other tables, without walking. Above x[k] the walk stops at the first later point whose x
    // is not below xk, below x[k] at the last point up to k whose x is not above it (a NaN x
    // stops either walk). Those points are found on two monotone stacks, one pass per
    // direction: the points up to k that lie below every later point up to k, and the points
    // after k that lie above every point between (both rising in x). As the grid rises, the
    // answer moves one way along its stack, so a cursor that only falls back when the stack
    // pops finds it.
    std::vector<std::size_t> stack;
    stack.reserve(n);

    // Backward brackets and points on the table, k rising; a NaN x counts as -infinity.
    const auto low = [&](std::size_t i) { return std::isnan(xs[i]) ? -HUGE_VAL : xs[i]; };
    std::ptrdiff_t cursor = -1; // last stack entry not above the previous xk, -1 for none
    for (std::size_t k = 0; k < n; ++k) {
        while (!stack.empty() && low(stack.back()) >= low(k))
            stack.pop_back();
        cursor = std::min(cursor, static_cast<std::ptrdiff_t>(stack.size()) - 1);
        stack.push_back(k);
        const double xk = gridX(k);
        if (onPoint(xk, xs[k])) {
            found(k, xk, k, true);
            continue;
        }
        if (xk > xs[k] + Tolerance)
            continue; // forward: second pass
        std::size_t j = k; // a NaN grid point stops the walk at once
        if (!std::isnan(xk)) {
            while (cursor + 1 < static_cast<std::ptrdiff_t>(stack.size()) &&
                   low(stack[static_cast<std::size_t>(cursor + 1)]) <= xk)
                ++cursor;
            j = cursor < 0 ? 0 : stack[static_cast<std::size_t>(cursor)];
        }
        found(k, xk, std::min(j, last - 1), false);
    }

    // Forward brackets, k falling; the stack holds the points after k, a NaN x as +infinity.
    const auto high = [&](std::size_t i) { return std::isnan(xs[i]) ? HUGE_VAL : xs[i]; };
    stack.clear();
    cursor = -1; // last stack entry not below the previous xk
    for (std::size_t k = n; k-- > 0;) {
        const double xk = gridX(k);
        if (!onPoint(xk, xs[k]) && xk > xs[k] + Tolerance) {
            while (cursor + 1 < static_cast<std::ptrdiff_t>(stack.size()) &&
                   high(stack[static_cast<std::size_t>(cursor + 1)]) >= xk)
                ++cursor;
            const std::size_t j = cursor < 0 ? last : stack[static_cast<std::size_t>(cursor)] - 1;
            found(k, xk, std::min(j, last - 1), false);
        }
        while (!stack.empty() && high(stack.back()) <= high(k))
            stack.pop_back();
        cursor = std::min(cursor, static_cast<std::ptrdiff_t>(stack.size()) - 1);
        stack.push_back(k);
    }
}

// The step of the grid over an ascending table, or nothing when it has none.
bool gridStep(std::span<const double> xs, double& step)
{
    if (xs.size() < 2)
        return false;
    step = (xs.back() - xs.front()) / static_cast<double>(xs.size() - 1);
    return step != 0;
}

// Whether every grid point lies on its table point (within the tolerance).
bool tableOnGrid(std::span<const double> xs, double step)
{
    const auto onGrid = [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            if (!onPoint(xs.front() + static_cast<double>(k) * step, xs[k]))
                return false;
        return true;
    };
    if (xs.size() < 2 * ParallelPoints)
        return onGrid(0, xs.size());
    std::atomic<bool> off{false};
    parallelFor((xs.size() + ParallelPoints - 1) / ParallelPoints, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end && !off.load(std::memory_order_relaxed); ++i)
            if (!onGrid(i * ParallelPoints, std::min(xs.size(), (i + 1) * ParallelPoints)))
                off.store(true, std::memory_order_relaxed);
    });
    return !off.load();
}

} // namespace

double interpolateFrom(std::span<const double> x, std::span<const double> y, std::size_t start, double xk)
{
    if (onPoint(xk, x[start]))
        return y[start];
    return atBracket(x, y, walkBracket(x, start, xk), xk);
}

bool PairGrid::build(std::span<const double> x)
{
    reversed_ = !x.empty() && x.front() > x.back();
    x_.assign(x.begin(), x.end());
    if (reversed_)
        std::reverse(x_.begin(), x_.end());
    source_.clear();
    onPoint_.clear();
    if (!gridStep(x_, dX_))
        return false;
    startX_ = x_.front();
    onGrid_ = tableOnGrid(x_, dX_);
    if (onGrid_)
        return true;
    source_.resize(x_.size());
    onPoint_.resize(x_.size());
    forEachGridPoint(x_, startX_, dX_, [&](std::size_t k, double, std::size_t j, bool on) {
        source_[k] = static_cast<std::uint32_t>(j);
        onPoint_[k] = on;
    });
    return true;
}

double PairGrid::apply(std::span<const double> y, std::vector<double>& out) const
{
    const std::size_t n = x_.size();
    out.resize(n);
    const double* ys = y.data();
    const bool reversed = reversed_;
    // The table's point i in ascending order.
    const auto at = [&](std::size_t i) { return ys[reversed ? n - 1 - i : i]; };
    double* o = out.data();
    double m = 0;
    if (onGrid_) {
        for (std::size_t k = 0; k < n; ++k) {
            o[k] = at(k);
            if (o[k] > m)
                m = o[k];
        }
        return m;
    }
    const double* xs = x_.data();
    const std::uint32_t* source = source_.data();
    const std::uint8_t* onPoint = onPoint_.data();
    const double start = startX_, step = dX_;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = source[k];
        o[k] = onPoint[k] ? at(k) : interpolate(xs[j], at(j), xs[j + 1], at(j + 1), start + static_cast<double>(k) * step);
        if (o[k] > m)
            m = o[k];
    }
    return m;
}

bool resamplePairs(std::vector<double>& x, std::vector<double>& y, EquidistantValues& out)
{
    const std::size_t n = x.size();
    if (n < 2 || y.size() != n)
        return false;
    if (x.front() > x.back()) {
        std::reverse(x.begin(), x.end());
        std::reverse(y.begin(), y.end());
    }
    double step;
    if (!gridStep(x, step))
        return false;
    out.StartX = x.front();
    out.dX = step;
    if (tableOnGrid(x, step)) {
        // The values are taken over as they are.
        out.values = std::move(y);
        y.clear();
        out.maxValue = maxAtLeastZero(out.values);
        return true;
    }
    const std::span<const double> xs(x), ys(y);
    // Rising tables (nearly all) meet their grid points in order: those values are appended
    // to room not filled first; grid points met out of order fill the rest in place.
    std::vector<double>& values = out.values;
    values.clear();
    values.reserve(n);
    forEachGridPoint(xs, out.StartX, step, [&](std::size_t k, double xk, std::size_t j, bool on) {
        const double v = on ? ys[k] : atBracket(xs, ys, j, xk);
        if (k == values.size()) {
            values.push_back(v);
        } else {
            if (values.size() < n)
                values.resize(n);
            values[k] = v;
        }
    });
    values.resize(n);
    out.maxValue = maxAtLeastZero(out.values);
    return true;
}

bool storeResampledPairs(Spek_Type& spek, std::vector<double>& x, std::vector<double>& y)
{
    EquidistantValues grid;
    if (!resamplePairs(x, y, grid))
        return false;
    spek.StartX = grid.StartX;
    spek.dX = grid.dX;
    spek.AnzahlWerte = static_cast<std::int32_t>(grid.values.size());
    spek.OrdinatenWerte = std::move(grid.values);
    spek.cd = SafeDiv(std::log10(20.0), grid.maxValue);
    return true;
}

void applyAxisOrientation(Spek_Type& spek, bool pixelUpward, bool electronVoltUpward)
{
    const int x = spek.xachse;
    const bool upward = x == xunit::Nanometer || x == xunit::Micrometer || x == xunit::TeraHertz ||
                        (pixelUpward && x == xunit::Pixel) ||
                        (electronVoltUpward && (x == xunit::ElectronVolt || x == xunit::KiloElectronVolt));
    const bool downward = x == xunit::Wavenumber || x == xunit::RamanShift;
    if ((spek.dX < 0 && upward) || (spek.dX > 0 && downward)) {
        const auto n = static_cast<double>(spek.OrdinatenWerte.size());
        spek.StartX += (n - 1) * spek.dX;
        spek.dX = -spek.dX;
        std::reverse(spek.OrdinatenWerte.begin(), spek.OrdinatenWerte.end());
    }
}

} // namespace ardeno
