#pragma once
// Files with the extension .spc. Four binary formats share it; a few header bytes tell them
// apart:
//   Thermo Noran X-ray spectra ("CSpectrum" at offset 6): up to 1004 counts from 0.41 keV on;
//   Shimadzu UV binary files (two x bounds between 100 and 5000 at offsets 10 and 14);
//   Shimadzu UV compound files (the D0 CF 11 E0 signature), whose settings are found by their
//     keywords and whose values by a search for a block of plausible doubles;
//   everything else as a Thermo Galactic (GRAMS) SPC file through formats/SpcIo, one record
//     per subfile, evenly spaced x as stored and explicit x resampled onto an even grid.
// Transmittance and reflectance are stored the program's way (fractions or percent by the
// largest value), extinction coefficients as absorbance.
//
// A damaged file ends with a ReadError naming it; subfiles read before stay in the list.

#include <core/Spectrum.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int NoranFormatCode = 59;
inline constexpr int ShimadzuSpcFormatCode = 46;
inline constexpr int GramsSpcFormatCode = 30;
inline constexpr std::string_view NoranTag = "thermo_noran";
inline constexpr std::string_view ShimadzuSpcTag = "shimadzu_spc";
inline constexpr std::string_view GramsSpcTag = "grams_spc";

void LoadSpcFile(SpekList& list, const std::string& fileName);
// The same over the file's bytes; fileName names the records.
void LoadSpcBytes(SpekList& list, std::string_view bytes, const std::string& fileName);

} // namespace ardeno
