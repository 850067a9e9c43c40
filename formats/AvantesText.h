#pragma once
// AvaSoft text exports (.trt scope, .tat absorbance, .ttt transmittance, .tit irradiance):
// four header lines (title, integration time, ...), a column header and data lines of fields
// separated by ";". With four or more ";" in line 6 the file holds several columns (dark,
// reference, sample, result) and the fifth field is read, otherwise the second. The points
// are put on an even grid; the second letter of the extension decides the y kind. Newer
// AvaSoft versions write a time stamp line before the column header: unit lines before the
// first number pair are passed over.

#include <core/Spectrum.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int AvantesTextTyp = 31;
inline constexpr std::string_view AvantesTextTag = "avantes";

// Appends at most one record. A file without number pairs throws the list's index error, one
// of a single pair the floating-point error, a field that is not a number the conversion error.
void LoadAvantesTextFile(SpekList& list, const std::string& fileName);
void LoadAvantesText(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
