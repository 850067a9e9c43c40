#pragma once
// Beckman Coulter DU binary scan files (.scn): "S_SCAN" or "S_NSCN" at the start, big-endian
// Singles for the first and last wavelength and the step at offsets 38, 42 and 51, the y kind
// (absorbance or percent transmittance) in byte 46, and the values from offset 59. At most
// one spectrum, running upward.

#include <core/Spectrum.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int BeckmanScnTyp = 38;
inline constexpr std::string_view BeckmanScnTag = "beckman_coulter_du_binary";

// Appends at most one record; other content adds nothing. A step of 0 throws the
// floating-point error; a point count the file cannot hold, the read error.
void LoadBeckmanScnFile(SpekList& list, const std::string& fileName);
void LoadBeckmanScn(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
