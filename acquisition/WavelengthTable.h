#pragma once
// Spectrometers that store a wavelength per pixel deliver their spectra on an equidistant
// axis: from the first to the last pixel's wavelength in n - 1 equal steps, each point
// interpolated between the two table entries around it. The table may rise or fall; the
// result always ascends.

#include "core/Spectrum.h"

#include <vector>

namespace ardeno {

struct EquidistantSpectrum {
    double StartX = 0;
    double dX = 0;
    std::vector<double> values;
};

// xs and ys of equal length n >= 2 (else the result is empty). Every search stays inside the
// table, also on a table that is short or not monotonic.
EquidistantSpectrum ResampleWavelengthTable(const std::vector<double>& xs, const std::vector<double>& ys);

// Writes a resampled spectrum into spek (nm axis, n points).
void StoreResampled(Spek_Type& spek, EquidistantSpectrum&& r);

} // namespace ardeno
