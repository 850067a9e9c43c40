// OMNIC spectra (.spa, .spg).
// fuzz-seeds: spa spg

#include "fuzz/FuzzSupport.h"
#include "formats/OmnicReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::readInput(data, size, [](std::span<const std::uint8_t> bytes) {
        SpekList list;
        decodeOmnicSpaFile(list, bytes, "input.spa");
    });
}
