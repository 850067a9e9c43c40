#pragma once
// Tables with an x value per point onto an equidistant grid. Readers use it for every table
// they read; the resampling operation uses the same bracket search, so a spectrum read from a
// file and one resampled later agree point for point.

#include "core/Spectrum.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ardeno {

// Values of a table on the grid StartX + k*dX, k = 0 .. n-1.
struct EquidistantValues {
    double StartX = 0;
    double dX = 0;
    std::vector<double> values;
    double maxValue = 0; // the largest value, but at least 0
};

// y at xk from the table (x, y), searching the bracket from point `start`: within 1e-10 of
// x[start] the point's own y; above it the search walks forward, below it backward, never past
// the first or the last pair, and y is the line through the bracket. x and y have the same
// size, at least 2; start < size.
double interpolateFrom(std::span<const double> x, std::span<const double> y, std::size_t start, double xk);

// Puts the pairs in ascending order by reversing both lists when the first x exceeds the
// last, then takes the values at n equidistant x from the first to the last x (the table's
// own end points and number of points). Returns false, leaving out untouched, when there are
// fewer than 2 pairs or the first and last x coincide: such a table has no grid. A table whose
// x already lie on the grid hands its y list over to out.values, leaving y empty.
bool resamplePairs(std::vector<double>& x, std::vector<double>& y, EquidistantValues& out);

// The equidistant grid of a table's x and, for each grid point, where its value comes from:
// worked out once for tables that share their x (the frames of a camera file) and applied to
// each table's y with the same results as resamplePairs.
class ResampleGrid {
public:
    // False when x has no grid (fewer than 2 points, or first and last x equal).
    bool plan(std::vector<double> x);
    double StartX() const { return startX_; }
    double dX() const { return dX_; }
    std::size_t size() const { return x_.size(); }
    // The values of y (in the order of the x planned, of the same size) on the grid. y is
    // left unspecified: a table already on its grid hands its list over.
    void values(std::vector<double>& y, EquidistantValues& out) const;

private:
    std::vector<double> x_;            // ascending
    std::vector<std::uint32_t> from_;  // grid point k: its own point, or the lower point of its bracket
    std::vector<std::uint8_t> own_;    // 1 where grid point k takes the y of point k
    bool reversed_ = false, onGrid_ = false;
    double startX_ = 0, dX_ = 0;
};

// Puts the (x, y) table on its equidistant grid (see resamplePairs) into StartX, dX,
// AnzahlWerte and OrdinatenWerte, and sets the default cd = log10(20) / (largest y, at
// least 0), 0 when that is 0. Returns false when the table has no grid (fewer than 2 points,
// or first and last x equal); the record is then to be dropped.
bool storeResampledPairs(Spek_Type& spek, std::vector<double>& x, std::vector<double>& y);
// The same for a table whose x were planned before (y in the order of the planned x).
void storeResampledPairs(Spek_Type& spek, const ResampleGrid& grid, std::vector<double>& y);

// Turns the axis round where its unit runs the other way: wavelength, micrometre and
// terahertz axes (and pixel axes, with pixelUpward; eV and keV axes, with electronVoltUpward)
// run upward, wavenumber and Raman-shift axes downward; the others keep their direction.
void applyAxisOrientation(Spek_Type& spek, bool pixelUpward = false, bool electronVoltUpward = false);

} // namespace ardeno
