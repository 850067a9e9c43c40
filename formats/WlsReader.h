#pragma once
// The quoted, comma-separated text spectra of VWR instrument software (".wls"): one spectrum
// per file, x in the second column and y in the third, the data ending at a line "END".

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>

namespace ardeno {

void LoadVwrWlsFile(SpekList& list, const std::string& fileName);
// The same from the file's bytes; fileName gives the legend and, without a date line, the date.
void decodeVwrWls(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
