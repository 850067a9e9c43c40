// LabCognition Spectacle files (.uvd, .irs).
// fuzz-seeds: uvd irs

#include "fuzz/FuzzSupport.h"
#include "formats/GramsSpectacleAnalectReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeSpectacleUvdIrsFile(list, bytes, "input.uvd");
    });
    return 0;
}
