#pragma once
// FOSS near-infrared analyser files (".nir"): any number of spectra on one x grid, each in a
// block with its sample identification. Header: spectrum count (UInt16 at 2), point count
// (UInt16 at 6), data source (text of 32 at 18), master number (8 at 89), instrument model
// (16 at 130) and serial number (16 at 151), first x and step (Singles at 204 and 232). The
// first block starts at 896: sample number (12 at 0), entry number (UInt16 at 13), sample IDs
// (32 at 29 and 79), user name (32 at 180), standardisation byte (212), time stamp (Int32
// seconds since 1970 at 214), the values as Singles from 256. The next block starts
// 128 * (value bytes div 128 + 2) bytes after the values' start. Texts are Windows-1252.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

struct Achsdata;

inline constexpr int FossNirFormatCode = 77;
inline constexpr std::string_view FossNirTag = "foss_nir";

// Appends one record per spectrum block. A header or block field past the end throws
// ReadError; the records appended before stay. A block whose values pass the end of the file
// is kept without values, and the blocks after it are not read (the user is told so).
void LoadFossNirFile(SpekList& list, const std::string& fileName);
void decodeFossNirFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

// The file's bytes for list: every spectrum on the common grid (the largest start, the
// smallest end, the largest step), y in the units of achsen. A list without a common grid,
// with more than 65535 points or spectra, or empty, throws Error before anything is built.
// now is the export date-time (days since 1899-12-30).
std::vector<std::uint8_t> encodeFossNirFile(std::span<const Spek_Type* const> list, const Achsdata& achsen,
                                            double now);
// Writes them; the file is replaced only when the new one is complete.
void SaveFossNirFile(std::span<const Spek_Type* const> list, const std::string& fileName, const Achsdata& achsen);

inline constexpr std::string_view FossNirDataSource = "Exported from Korvane";

} // namespace ardeno
