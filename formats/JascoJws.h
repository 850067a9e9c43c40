#pragma once
// JASCO spectrum files (.jws) of two kinds, told apart by their first four bytes:
// - the current kind, a compound document (D0 CF 11 E0). Its storage tree is not followed:
//   the parameter block (five Int32 3, 1, 0, 1..3, 1, then the point count, the x range and
//   step, the y and x type codes) is found by scanning 64-byte steps from four sectors into
//   the file, and the Single values by scanning on from there;
// - the legacy flat binary kind ("L~S "), in two layouts chosen by the characters at offset
//   32 ("R1" or other), with band width, speed and sample texts at fixed offsets.
// Either gives at most one spectrum; nanometre spectra run upward, wavenumber and Raman-shift
// spectra downward.

#include <core/Spectrum.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int JascoJwsTyp = 41;
inline constexpr std::string_view JascoJwsTag = "jasco_jws";
// Shown after the file name and an empty line for a file of neither kind.
inline constexpr std::string_view JascoNotRecognisedText = "is no recognized JASCO file!!";

// Appends at most one record read from the file. A damaged file throws the read error;
// nothing is appended then.
void LoadJascoJwsFile(SpekList& list, const std::string& fileName);

// The same over the file's bytes in memory; fileName names the record and dates it.
void LoadJascoJws(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
