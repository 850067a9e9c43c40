// Bruker OPUS files (.0, .1, ...).
// fuzz-seeds: 0 1 2

#include "fuzz/FuzzSupport.h"
#include "formats/OpusReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        // The name is a constant, so seeds ending in 1 or 2 are decoded as input.0 too.
        decodeBrukerOpusFile(list, bytes, "input.0");
    });
    return 0;
}
