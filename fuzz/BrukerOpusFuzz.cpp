// Bruker OPUS files (.0, .1, ...).
// fuzz-seeds: 0 1 2

#include "fuzz/FuzzSupport.h"
#include "formats/OpusReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeBrukerOpusFile(list, {data, size}, "input.0");
    });
    return 0;
}
