// SPE camera files (header, frames of stripes, XML footer) read from memory.
// fuzz-seeds: spe

#include "fuzz/FuzzSupport.h"

#include "formats/WinSpecSpeReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeWinSpecSpe(list, std::span<const std::uint8_t>(data, size), "input.spe");
    });
    return 0;
}
