// LabCognition Spectacle files (.uvd, .irs).
// fuzz-seeds: uvd irs

#include "fuzz/FuzzSupport.h"
#include "formats/GramsSpectacleAnalectReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::readInput(data, size, [](std::span<const std::uint8_t> bytes) {
        SpekList list;
        decodeSpectacleUvdIrsFile(list, bytes, "input.uvd");
    });
}
