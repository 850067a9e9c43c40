#pragma once
// PerkinElmer spectrum files (.sp) in their four forms, told apart by their first bytes:
// - the legacy binary file: a fixed 512-byte header (file kind 502, 509, 510, 516 or 519 at
//   offset 80) followed by Int32 values;
// - the block file beginning "PEPE": from offset 44 a walk of blocks (Int16 identifier, Int32
//   length), with a nested history block holding the sample name and date;
// - the ASCII text export of the UV, fluorescence and IR programs ("PE UV", "PE FL", "PE IR"
//   in line 0, data after "#DATA"), including the older fluorescence scan layout whose line 0
//   is the point count and line 12 the scan type (EM, EX, SY);
// - the text header whose line 0 says "BINARY", followed by Int32 values at the file's end.
// Every form gives at most one spectrum. Nanometre spectra run from their smallest x,
// wavenumber and Raman-shift spectra from their largest.

#include <core/Spectrum.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int PerkinElmerSpTyp = 18;
inline constexpr std::string_view PerkinElmerSpTag = "perkinelmer_sp";
// Shown after the file name and an empty line for a "PE " text file of no known layout.
inline constexpr std::string_view PerkinElmerNotAsciiText = "is not the Perkin Elmer ASCII file format!!";

// Appends at most one record read from the file. A damaged file throws the read, list index,
// conversion or division error; nothing is appended then.
void LoadPerkinElmerSpFile(SpekList& list, const std::string& fileName);

// The same over the file's bytes in memory; fileName names the record and dates it.
void LoadPerkinElmerSp(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
