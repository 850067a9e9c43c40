#pragma once
// ColVisTec measurements: a wavelength file (.wl) whose line 0 holds "Wavelength", line 1 the
// first and its last line the last wavelength in nm (evenly spaced), beside numbered data
// files B_00001.dat, B_00002.dat, ... (B the wavelength file's name without ".wl"), each a
// header line and one percent transmittance per line. One spectrum per data file, up to the
// first missing number.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int ColVisTecTyp = 47;
inline constexpr std::string_view ColVisTecTag = "colvistec_dat";

// Appends one record per data file, whatever its number of values. A data file of exactly one
// value throws the floating-point error of its step; records appended before stay.
void LoadColVisTecFile(SpekList& list, const std::string& fileName);

} // namespace ardeno
