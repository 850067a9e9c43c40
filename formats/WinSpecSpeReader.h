#pragma once
// The SPE camera files of WinSpec and LightField (".spe"): a 4100-byte header, the pixel data
// as frames of stripes, and in LightField files an XML footer with the exposure time and the
// wavelength of every pixel. Every stripe of every frame becomes one spectrum.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr std::string_view SpeWrongFormat = "Wrong File Format!";

void LoadWinSpecSpeFile(SpekList& list, const std::string& fileName);
// The same from the file's bytes; fileName gives the legends and the date. A file that ends
// inside the pixel data throws the read error after the spectra read before it.
void decodeWinSpecSpe(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
