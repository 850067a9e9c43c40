#pragma once
// Bruker OPUS binary files (.0, .1, ...: every all-digit extension). The identifier 0A 0A FE FE
// at 0, a directory of 12-byte entries (block type, length in 4-byte words, offset) whose own
// entry sits at 24, data blocks paired with their parameter blocks (type + 16) in directory
// order, the sample name ("SNM") in block 160 and the result type ("PLF") in block 48.
// Parameters are three-letter keys in 4 bytes with their value 8 bytes after the key; the
// reader scans for them in 4-byte steps. One record per trace (usually one).

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>

namespace ardeno {

void LoadBrukerOpusFile(SpekList& list, const std::string& fileName);
void decodeBrukerOpusFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
