#pragma once
// Fluorescence spectra that a CCD detector program exported as text (.prn). The excitation
// wavelength is the last three characters of the file name ("sample_450.prn": 450 nm). Line 0
// tells the layout: exactly "576.00000" (ascii_1: "x, 1.00000 y" lines from line 1), an
// x with a comma (ascii_xy) or a plain x (csma). Only the first two lines give x values; the
// axis steps by their difference. Counts above 10 are scaled by 1/15000.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int CcdPrnFormatCode = 10;
inline constexpr std::string_view CcdPrnTag = "ccd_flasche";

// Appends at most one record.
void LoadCcdPrnFile(SpekList& list, const std::string& fileName);
// The same over the file's bytes; fileName names the record and gives its excitation.
void LoadCcdPrnBytes(SpekList& list, std::string_view bytes, const std::string& fileName);

} // namespace ardeno
