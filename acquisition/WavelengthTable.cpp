/*
 * Turns a table of unevenly spaced axis values into a spectrum with a constant step by linear
 * interpolation, and moves such a result into a Spek_Type.
 */
#include "acquisition/WavelengthTable.h"

#include "core/Axes.h"

#include <algorithm>

namespace ardeno {

EquidistantSpectrum ResampleWavelengthTable(const std::vector<double>& xs, const std::vector<double>& ys)
{
    EquidistantSpectrum r;
    const std::size_t n = std::min(xs.size(), ys.size());
    if (n < 2)
        return r;
    r.StartX = xs.front();
    r.dX = (xs[n - 1] - xs.front()) / static_cast<double>(n - 1);
    r.values.resize(n);
    const bool rising = xs[n - 1] >= xs.front();
    // Whether x lies beyond table entry k in the direction the table runs.
    const auto beyond = [rising](double x, double xk) { return rising ? x > xk + 1e-10 : x < xk - 1e-10; };
    const auto before = [rising](double x, double xk) { return rising ? x < xk - 1e-10 : x > xk + 1e-10; };
    std::size_t k = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double x = r.StartX + static_cast<double>(j) * r.dX;
        // Starts at entry j, near the target when spacing is almost even, then walks to the
        // enclosing pair; n - 2 keeps k + 1 valid. For x 0, 1, 4 and y 0, 10, 40 the step is 2,
        // and x = 2 between 1 and 4 gives 20.
        k = std::min(j, n - 2);
        while (k + 2 < n && beyond(x, xs[k + 1]))
            ++k;
        while (k > 0 && before(x, xs[k]))
            --k;
        r.values[j] = LinearInterpolate(xs[k], ys[k], xs[k + 1], ys[k + 1], x);
    }
    // A falling table is turned round, so the result ascends.
    if (r.dX < 0) {
        r.StartX += static_cast<double>(n - 1) * r.dX;
        r.dX = -r.dX;
        std::reverse(r.values.begin(), r.values.end());
    }
    return r;
}

void StoreResampled(Spek_Type& spek, EquidistantSpectrum&& r)
{
    // Callers with another axis unit must set it afterwards.
    spek.xachse = xunit::Nanometer;
    spek.StartX = r.StartX;
    spek.dX = r.dX;
    spek.AnzahlWerte = static_cast<int>(r.values.size());
    spek.OrdinatenWerte = std::move(r.values);
}

} // namespace ardeno
