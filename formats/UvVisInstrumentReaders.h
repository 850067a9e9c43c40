#pragma once
// Files of three UV-VIS spectrophotometer programs. All three give wavelength spectra (nm) of
// the UV-VIS method.
//
// Ultrospec / SWIFT II (.wsd): the text "CDataStruct" at 14, the spectrum count (Int16) at 6
// and a big-endian title length at 30. With a title, a counted UTF-8 title at 31 and a skipped
// run follow, and the first block has no name of its own; without one the blocks start at 34.
// Each block: [counted name, 14 bytes,] Int16 n, n absorbance Doubles, start and step Doubles,
// 64 bytes.
//
// HP / Agilent 8453 ChemStation register files (.sd, .std, .kd): "REGISTER FILE" at 5, the
// spectrum count (UInt16) at 38, and either the tagged layout ("notused" at 25: tagged header
// items from 174, each spectrum behind the UTF-16 marker "(AU)" with its count at marker + 12
// and its Doubles from marker + 17, always 190 nm on a 1 nm step) or the plain layout (an
// 8-bit "(AU)" marker with the Doubles from marker + 5, and one axis record holding the Int32
// 1281 somewhere from 901 on). Items and markers are found by scanning.
//
// Hitachi UV-VIS (.uds): "IIHIITAG" at 0, the user name at 16, then zero-terminated texts up
// to the date and time (the first with two ':') and the spectrometer type; the value block
// starts at the first Double in (300, 400] behind them: step, last wavelength, then
// transmittance fractions in falling wavelength order up to an end mark.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr std::string_view UltrospecUnrecognized = "is no recognized Ultrospec/ SWIFT II file!";
inline constexpr std::string_view ChemstationUnrecognized = "is no recognized HP/ Agilent 8453 Chemstation file!!";
inline constexpr std::string_view HitachiUnrecognized = "is no recognized Hitachi UV-VIS file!!";

void LoadUltrospecWsdFile(SpekList& list, const std::string& fileName);
void decodeUltrospecWsdFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

// The file name's extension decides what follows the values (".sd" and ".std" skip a block) and
// whether the legends are numbered (".kd" always).
void LoadAgilentChemstationFile(SpekList& list, const std::string& fileName);
void decodeAgilentChemstationFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

void LoadHitachiUdsFile(SpekList& list, const std::string& fileName);
void decodeHitachiUdsFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
