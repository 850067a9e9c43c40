// Calvoro text spectra (and the Mattson files they hand on) read from memory.
// fuzz-seeds: abs trm ssm irr lib

#include "fuzz/FuzzSupport.h"

#include "formats/MattsonCalvoroReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeCalvoro(list, std::span<const std::uint8_t>(data, size), "input.irr");
    });
    return 0;
}
