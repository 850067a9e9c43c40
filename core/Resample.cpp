#include "core/Resample.h"

#include "core/Axes.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>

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

    // A table already on its grid (within the tolerance at every point) gives its own values:
    // they are taken over as they are.
    bool onGrid = true;
    for (std::size_t k = 0; k < n && onGrid; ++k) {
        const double xk = first + static_cast<double>(k) * step;
        onGrid = onPoint(xk, x[k]);
    }
    out.StartX = first;
    out.dX = step;
    if (onGrid) {
        out.values = std::move(y);
        y.clear();
        out.maxValue = maxAtLeastZero(out.values);
        return true;
    }

    // For x that never falls, the walk from point k ends at the whole table's lower bound
    // (searching forward) or upper bound (backward), and both move only forward as the grid
    // rises: two cursors find every bracket in linear time. Other tables walk.
    const bool ascending = std::is_sorted(x.begin(), x.end());
    const std::span<const double> xs(x), ys(y);
    const std::size_t last = n - 1;
    std::size_t lower = 0, upper = 0; // first x >= xk; first x > xk
    out.values.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double xk = first + static_cast<double>(k) * step;
        double v;
        if (!ascending || onPoint(xk, xs[k])) {
            v = interpolateFrom(xs, ys, k, xk);
        } else {
            while (lower < n && xs[lower] < xk)
                ++lower;
            while (upper < n && xs[upper] <= xk)
                ++upper;
            std::size_t j;
            if (xk > xs[k])
                j = lower == n ? last : lower - 1;
            else
                j = upper == 0 ? 0 : upper - 1;
            v = atBracket(xs, ys, std::min(j, last - 1), xk);
        }
        out.values[k] = v;
    }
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
