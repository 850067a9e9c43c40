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

// The equidistant grid of one x list and, for each grid point, the table point or bracket its
// value comes from: found once for any number of y lists over the same x (the spectra of a map
// share one x list). Values come out exactly as resamplePairs gives them.
class PairGrid {
public:
    // The grid from the first to the last x with as many points as x has, x taken in either
    // direction. False when x has no grid (fewer than 2 points, or first and last x equal).
    bool build(std::span<const double> x);
    double startX() const { return startX_; }
    double dX() const { return dX_; }
    std::size_t size() const { return x_.size(); }
    // The values of y (in the order of the x list given to build) on the grid into out;
    // returns the largest of them, but at least 0.
    double apply(std::span<const double> y, std::vector<double>& out) const;

private:
    std::vector<double> x_;              // ascending
    std::vector<std::uint32_t> source_;  // per grid point: its table point, or its bracket's lower point
    std::vector<std::uint8_t> onPoint_;  // per grid point: whether it takes its table point's value
    double startX_ = 0, dX_ = 0;
    bool reversed_ = false;              // x was given running downward
    bool onGrid_ = false;                // every grid point lies on its table point
};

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
