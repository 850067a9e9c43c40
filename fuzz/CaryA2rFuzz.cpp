// Cary 630 files (.a2r).
// fuzz-seeds: a2r

#include "fuzz/FuzzSupport.h"

#include "formats/CaryBinaryReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        // The content comes from the span; input.a2r is just the name handed to the decoder along
        // with it.
        decodeCaryA2rFile(list, bytes, "input.a2r");
    });
    return 0;
}
