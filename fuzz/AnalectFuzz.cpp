// AIT Analect files (.asf).
// fuzz-seeds: asf

#include "fuzz/FuzzSupport.h"
#include "formats/GramsSpectacleAnalectReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeAnalectAsfFile(list, bytes, "input.asf");
    });
    // libFuzzer gives other return values a meaning of their own, so 0 is returned whatever the
    // decoder made of the input.
    return 0;
}
