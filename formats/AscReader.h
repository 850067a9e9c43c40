#pragma once
// Text files with the extension .asc. Several instruments write it, so the first lines decide:
// a PerkinElmer text export ("PE" and "SPECTRUM" in line 0) goes to the PerkinElmer reader and
// a Spectacle JCAMP-DX export ("SPECTACLE-ASCII" in line 1) to the JCAMP-DX reader; the rest is
// read here as one of three layouts of "x y" lines:
//   Beckman DU ASCII export (line 0 with "Application" and "Scan Mode", or "Start Wavelength:"),
//     absorbance or %T by its "Read Mode" line;
//   USGS spectral library files (line 0 with "USGS"): reflectance over micrometres, data from
//     line 16, missing values marked "e34";
//   Milton Roy ASCII files, and any other "x y" text: data from line 12, absorbance or %T by
//     the decimals of the first values.
// The points are put on an equidistant wavelength axis; the file's last line and the last
// point are left out, as the instruments end their files with a closing entry.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int BeckmanDuFormatCode = 38;
inline constexpr int UsgsFormatCode = 58;
inline constexpr int MiltonRoyFormatCode = 1;
inline constexpr std::string_view BeckmanDuTag = "beckman_du";
inline constexpr std::string_view UsgsTag = "usgs_uvvis_nir";
inline constexpr std::string_view MiltonRoyTag = "milton_asc";

// Appends at most one record (or what the reader it hands the file to appends).
void LoadAscFile(SpekList& list, const std::string& fileName);
// The same over the file's bytes; fileName names the record.
void LoadAscBytes(SpekList& list, std::string_view bytes, const std::string& fileName);

} // namespace ardeno
