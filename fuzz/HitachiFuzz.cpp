// Hitachi UV-VIS files (.uds).
// fuzz-seeds: uds

#include "fuzz/FuzzSupport.h"

#include "formats/UvVisInstrumentReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::decodeInput(data, size, decodeHitachiUdsFile, "input.uds");
}
