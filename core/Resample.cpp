#include "core/Resample.h"

#include "core/Axes.h"
#include "core/Utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace ardeno {

namespace {

constexpr double Tolerance = 1e-10;

// Whether xk lies on the table point xp (within the tolerance).
bool onPoint(double xk, double xp)
{
    return xk >= xp - Tolerance && xk <= xp + Tolerance;
}

// The largest value, but at least 0.
double maxAtLeastZero(const std::vector<double>& values)
{
    double m = 0;
    for (const double v : values)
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

// LinearInterpolate, inlined for the grid's inner loop (the same operations, the same results).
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

} // namespace

double interpolateFrom(std::span<const double> x, std::span<const double> y, std::size_t start, double xk)
{
    if (onPoint(xk, x[start]))
        return y[start];
    return atBracket(x, y, walkBracket(x, start, xk), xk);
}

bool ResampleGrid::plan(std::vector<double> x)
{
    const std::size_t n = x.size();
    x_.clear();
    if (n < 2 || n > UINT32_MAX)
        return false;
    reversed_ = x.front() > x.back();
    if (reversed_)
        std::reverse(x.begin(), x.end());
    const double first = x.front(), lastX = x.back();
    const double step = (lastX - first) / static_cast<double>(n - 1);
    if (!(step != 0))
        return false;
    startX_ = first;
    dX_ = step;
    x_ = std::move(x);
    const std::span<const double> xs(x_);

    // A table already on its grid (within the tolerance at every point) gives its own values.
    onGrid_ = true;
    for (std::size_t k = 0; k < n && onGrid_; ++k)
        onGrid_ = onPoint(first + static_cast<double>(k) * step, xs[k]);
    from_.clear();
    own_.clear();
    if (onGrid_)
        return true;

    // For x that never falls, the walk from point k ends at the whole table's lower bound
    // (searching forward) or upper bound (backward), and both move only forward as the grid
    // rises: two cursors find every bracket in linear time. Other tables walk.
    const bool ascending = std::is_sorted(xs.begin(), xs.end());
    const std::size_t last = n - 1;
    std::size_t lower = 0, upper = 0; // first x >= xk; first x > xk
    from_.resize(n);
    own_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double xk = first + static_cast<double>(k) * step;
        std::size_t j;
        if (onPoint(xk, xs[k])) {
            own_[k] = 1;
            j = k;
        } else if (!ascending) {
            j = walkBracket(xs, k, xk);
        } else {
            while (lower < n && xs[lower] < xk)
                ++lower;
            while (upper < n && xs[upper] <= xk)
                ++upper;
            if (xk > xs[k])
                j = lower == n ? last : lower - 1;
            else
                j = upper == 0 ? 0 : upper - 1;
            j = std::min(j, last - 1);
        }
        from_[k] = static_cast<std::uint32_t>(j);
    }
    return true;
}

void ResampleGrid::values(std::vector<double>& y, EquidistantValues& out) const
{
    const std::size_t n = x_.size();
    out.StartX = startX_;
    out.dX = dX_;
    if (reversed_)
        std::reverse(y.begin(), y.end());
    if (onGrid_) {
        out.values = std::move(y);
        y.clear();
        out.maxValue = maxAtLeastZero(out.values);
        return;
    }
    out.values.resize(n);
    const double* xs = x_.data();
    const double* ys = y.data();
    const std::uint32_t* from = from_.data();
    const std::uint8_t* own = own_.data();
    const double start = startX_, step = dX_;
    double* v = out.values.data();
    double m = 0; // the largest value, but at least 0
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = from[k];
        v[k] = own[k] ? ys[k] : interpolate(xs[j], ys[j], xs[j + 1], ys[j + 1], start + static_cast<double>(k) * step);
        if (v[k] > m)
            m = v[k];
    }
    out.maxValue = m;
}

bool resamplePairs(std::vector<double>& x, std::vector<double>& y, EquidistantValues& out)
{
    if (x.size() < 2 || y.size() != x.size())
        return false;
    if (x.front() > x.back()) {
        std::reverse(x.begin(), x.end());
        std::reverse(y.begin(), y.end());
    }
    ResampleGrid grid;
    if (!grid.plan(x))
        return false;
    grid.values(y, out);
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

void storeResampledPairs(Spek_Type& spek, const ResampleGrid& grid, std::vector<double>& y)
{
    EquidistantValues values;
    grid.values(y, values);
    spek.StartX = values.StartX;
    spek.dX = values.dX;
    spek.AnzahlWerte = static_cast<std::int32_t>(values.values.size());
    spek.OrdinatenWerte = std::move(values.values);
    spek.cd = SafeDiv(std::log10(20.0), values.maxValue);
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
