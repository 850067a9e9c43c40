#pragma once
// Three small binary formats.
//
// GRAMS spectral library: the index (.idx) holds the entry count at 20, the x range (Singles at
// 428 and 432), the points per entry at 436 and 16-byte entries from 512 (the entry's name
// offset in the .itl at 8, -1 at 12 for a deleted entry). The values are in the companion .isl
// (entry after entry, 1, 2 or 4 bytes a value, the width following from the file size), the
// names in the companion .itl.
//
// LabCognition Spectacle (.uvd, .irs): "WU" or "WI" at 0, start and step (Doubles at 6 and 22),
// date, name and unit texts, the point count at 310 and Int32 values scaled by 2^-24 from 512.
//
// AIT Analect (.asf): a header at the offset stored at 0 with the values' distance from it,
// the point count, the x range, the y type and the instrument's name; Single values stored
// from the far end of the x range.

#include "core/Spectrum.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ardeno {

// The values and names come from values (the .isl's bytes) and names (the .itl's) when given.
void LoadGramsLibraryFile(SpekList& list, const std::string& fileName);
void decodeGramsLibraryFile(SpekList& list, std::span<const std::uint8_t> index,
                            std::optional<std::span<const std::uint8_t>> values,
                            std::optional<std::span<const std::uint8_t>> names, const std::string& fileName);

void LoadSpectacleUvdIrsFile(SpekList& list, const std::string& fileName);
void decodeSpectacleUvdIrsFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

void LoadAnalectAsfFile(SpekList& list, const std::string& fileName);
void decodeAnalectAsfFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
