#include "core/Resample.h"

#include "core/Axes.h"

#include <algorithm>

namespace ardeno {

namespace {

constexpr double Tolerance = 1e-10;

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

// The same bracket found by bisection; valid only for non-decreasing x.
std::size_t bisectBracket(std::span<const double> x, std::size_t k, double xk)
{
    const std::size_t last = x.size() - 1;
    std::size_t j;
    if (xk > x[k] + Tolerance) {
        // First index after k whose x is not below xk; the bracket ends there.
        const auto m = std::lower_bound(x.begin() + static_cast<std::ptrdiff_t>(k) + 1, x.end(), xk);
        j = m == x.end() ? last : static_cast<std::size_t>(m - x.begin()) - 1;
    } else {
        // Last index up to k whose x is not above xk, or 0.
        const auto m = std::upper_bound(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(k) + 1, xk);
        j = m == x.begin() ? 0 : static_cast<std::size_t>(m - x.begin()) - 1;
    }
    return std::min(j, last - 1);
}

double atBracket(std::span<const double> x, std::span<const double> y, std::size_t j, double xk)
{
    return LinearInterpolate(x[j], y[j], x[j + 1], y[j + 1], xk);
}

} // namespace

double interpolateFrom(std::span<const double> x, std::span<const double> y, std::size_t start, double xk)
{
    if (xk >= x[start] - Tolerance && xk <= x[start] + Tolerance)
        return y[start];
    return atBracket(x, y, walkBracket(x, start, xk), xk);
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
    const double first = x.front(), lastX = x.back();
    const double step = (lastX - first) / static_cast<double>(n - 1);
    if (!(step != 0))
        return false;

    // A walk that starts at point k ends where bisection does when x never falls; bisection
    // keeps tables whose points crowd at one end from taking quadratic time.
    const bool ascending = std::is_sorted(x.begin(), x.end());
    const std::span<const double> xs(x), ys(y);
    out.StartX = first;
    out.dX = step;
    out.values.resize(n);
    out.maxValue = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double xk = first + static_cast<double>(k) * step;
        double v;
        if (xk >= xs[k] - Tolerance && xk <= xs[k] + Tolerance)
            v = ys[k];
        else
            v = atBracket(xs, ys, ascending ? bisectBracket(xs, k, xk) : walkBracket(xs, k, xk), xk);
        out.values[k] = v;
        if (v > out.maxValue)
            out.maxValue = v;
    }
    return true;
}

} // namespace ardeno
