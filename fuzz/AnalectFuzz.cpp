// AIT Analect files (.asf).
// fuzz-seeds: asf

#include "fuzz/FuzzSupport.h"
#include "formats/GramsSpectacleAnalectReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeAnalectAsfFile(list, {data, size}, "input.asf");
    });
    return 0;
}
