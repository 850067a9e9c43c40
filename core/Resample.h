#pragma once
// Tables with an x value per point onto an equidistant grid. Readers use it for every table
// they read; the resampling operation uses the same bracket search, so a spectrum read from a
// file and one resampled later agree point for point.

#include "core/Spectrum.h"

#include <cstddef>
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

// Puts the (x, y) table on its equidistant grid (see resamplePairs) into StartX, dX,
// AnzahlWerte and OrdinatenWerte, and sets the default cd = log10(20) / (largest y, at
// least 0), 0 when that is 0. Returns false when the table has no grid (fewer than 2 points,
// or first and last x equal); the record is then to be dropped.
bool storeResampledPairs(Spek_Type& spek, std::vector<double>& x, std::vector<double>& y);

// Turns the axis round where its unit runs the other way: wavelength, micrometre and
// terahertz axes (and pixel axes, with pixelUpward; eV and keV axes, with electronVoltUpward)
// run upward, wavenumber and Raman-shift axes downward; the others keep their direction.
void applyAxisOrientation(Spek_Type& spek, bool pixelUpward = false, bool electronVoltUpward = false);

} // namespace ardeno
