// Cary 630 files (.a2r).
// fuzz-seeds: a2r

#include "fuzz/FuzzSupport.h"

#include "formats/CaryBinaryReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::decodeInput(data, size, decodeCaryA2rFile, "input.a2r");
}
