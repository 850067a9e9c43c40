#pragma once
// Binary files of the Varian / Agilent Cary programs.
//
// Cary UV-VIS-NIR (.dsw, .bsw): a counted header text holding "VARIAN UV-VIS-NIR", then one
// block per stored curve, each found by its text "TCONTINUUMSTORE" (any case) at B: the point
// count (Int32) at B + 43, the curve name at B + 791 (150 bytes), (x, y) pairs of Singles from
// B + 1047, then Int32-counted texts up to one holding "<CURRENT WAVELENGTH>" (or a zero
// character) whose "X Mode" and "Y Mode" lines name the units. A text "TGRAPHSTORE", or the end
// of the file, ends the curves.
//
// Cary 630 (.a2r): after 0/1 bytes from 12 the counted user and sample names, a skipped run,
// then the marker word 00 00 01 01, the point count, the transmittance Doubles (placed by the
// count and the file size), the first and last wavenumber and the x and y unit codes.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr std::string_view CaryBinaryUnrecognized = "is no recognized Varian Cary binary file!!";

void LoadCaryBinaryFile(SpekList& list, const std::string& fileName);
void decodeCaryBinaryFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

void LoadCaryA2rFile(SpekList& list, const std::string& fileName);
void decodeCaryA2rFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
