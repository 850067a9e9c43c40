#pragma once
// Text files with the extension .dat, in three unrelated layouts told apart by keywords:
// - plain: a tab-separated table whose title line names a wavelength column, a wavenumber
//   column and one column per spectrum ("-" marks a missing value); the x column that steps
//   more evenly is used;
// - Zeiss: six header lines (legend and comments in lines 1 to 3, "Wellenlänge" or
//   "Wellenzahl" in line 4, or "GENERAL" in line 0) and ";"-separated lines of x (field 2) and
//   percent transmittance (field 4);
// - WinASPECT (SPECORD instruments, named in lines 1 to 30): "KEY=value" header lines up to
//   "XDATA=", then blocks of 32-bit floats: the x values, the y values of each measuring
//   cycle after "YDATA", and optionally one time per cycle after "ZDATA".

#include <core/Spectrum.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int PlainDatTyp = 32, ZeissDatTyp = 34, WinAspectDatTyp = 56;
inline constexpr std::string_view PlainDatTag = "ascii_dat";
inline constexpr std::string_view ZeissDatTag = "zeiss_dat";
inline constexpr std::string_view WinAspectDatTag = "winaspect_dat";

// Appends the file's spectra. A number that does not convert throws the conversion error, a
// WinASPECT file without its markers or with fewer floats than announced the read error;
// records appended before stay in the list.
void LoadDatFile(SpekList& list, const std::string& fileName);
void LoadDat(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
