// LabCognition Spectacle files (.uvd, .irs).
// fuzz-seeds: uvd irs

#include "fuzz/FuzzSupport.h"
#include "formats/GramsSpectacleAnalectReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeSpectacleUvdIrsFile(list, {data, size}, "input.uvd");
    });
    return 0;
}
