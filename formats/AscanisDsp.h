#pragma once
// Ascanis instrument text files (.dsp): line 0 holds "SINACSA" and line 1 "SCAN"; fixed header
// lines name the sample, the x and y units, the first x and the step, the date, method,
// temperature, spectrometer and software; the values follow the first "#DATA" line from line
// 41 on, one "x<tab>y" line per point (only y is read). At most one spectrum.

#include <core/Spectrum.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int AscanisDspTyp = 43;
inline constexpr std::string_view AscanisDspTag = "ascanis_dsp";

// Appends at most one record; other content adds nothing. A file cut before its header or
// data ends throws the list's index error, a field that is not a number the conversion error.
void LoadAscanisDspFile(SpekList& list, const std::string& fileName);
void LoadAscanisDsp(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
