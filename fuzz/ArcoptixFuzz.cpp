// Arcoptix files (.arcspectro).
// fuzz-seeds: arcspectro

#include "fuzz/FuzzSupport.h"

#include "formats/CalvoroEpArcoptixEdinburghReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::decodeInput(data, size, decodeArcoptixFile, "input.arcspectro");
}
