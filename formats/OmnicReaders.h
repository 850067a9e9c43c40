#pragma once
// Thermo Nicolet files: OMNIC spectra (.spa, .spg), OMNIC spectral libraries (.lbd with the
// entry names in the companion .lbt) and Nicolet 5DX data files (.dr1 ... .dr9).
//
// OMNIC spectrum: the text "Spectral Data File" at 0, the title at 30 (64 bytes) and a
// directory of 16-byte entries from 304 whose Int32 at entry offset 2 is a block offset. The
// first entry's block holds the point count, the x and y unit codes and the first and last x
// (Singles); the values are the Singles of the first later block whose samples look like data.
//
// OMNIC library: text lines at the start of the .lbd (first value offset, entry count, bytes
// between entries, unit codes, value width 1, 2 or 4, point count, first and last x), the
// values of each entry in the binary part after them. The .lbt holds the entry names from
// offset 1024 when its text at 850 is blank.
//
// Nicolet 5DX: big-endian header (value offset at 4, point count at 20, unit codes at 24 and
// 28, a counted title at 71, a scale word at 200) and Int32 values divided by scale * 65536,
// on a wavenumber axis of 1.875 cm-1 steps from 0.

#include "core/Spectrum.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ardeno {

void LoadOmnicSpaFile(SpekList& list, const std::string& fileName);
void decodeOmnicSpaFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

// The names come from names (the .lbt's bytes) when given.
void LoadOmnicLibraryFile(SpekList& list, const std::string& fileName);
void decodeOmnicLibraryFile(SpekList& list, std::span<const std::uint8_t> bytes,
                            std::optional<std::span<const std::uint8_t>> names, const std::string& fileName);

void LoadNicoletDrFile(SpekList& list, const std::string& fileName);
void decodeNicoletDrFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
