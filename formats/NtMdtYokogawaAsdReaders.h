#pragma once
// NT-MDT Raman frames, Yokogawa FT-NIR spectra and ASD reflectance spectra.
//
// NT-MDT (.mdt): the frame count less one (Int16) at 12 and a counted header text holding
// "NT-MDT" at 15; behind it at P the first frame's data offset D (Int32 at P + 91) and name
// (150 bytes at P + 99). Every frame holds its point count at D - 255 and its (Raman shift,
// counts) pairs of Singles at D. A later frame's header is found behind the previous frame's
// pairs by the Int32 311 that precedes its data offset.
//
// Yokogawa (.sp2): the point count (big-endian UInt16) at 594 and the absorbance values
// (big-endian Singles) from 608, on a fixed axis from 11138.866 to 3980.37 cm-1.
//
// ASD (.asd, .sco): "AS" in the first three bytes, the first x and step (Singles) at 191 and
// 195, the count (UInt16) at 204 and the values from 484: reflectance Singles where the text
// is "ASD"; otherwise sample and reference Doubles (20 bytes apart), whose ratio is corrected
// at the two detector splices given (Singles) at 444 and 448.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr std::string_view NtMdtUnrecognized = "is no recognized NT-MDT file!!";

void LoadNtMdtFile(SpekList& list, const std::string& fileName);
void decodeNtMdtFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

void LoadYokogawaFile(SpekList& list, const std::string& fileName);
void decodeYokogawaFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

void LoadAsdFile(SpekList& list, const std::string& fileName);
void decodeAsdFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
