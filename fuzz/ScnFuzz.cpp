// Beckman Coulter .scn scan files, read from memory.
// fuzz-seeds: scn

#include "fuzz/FuzzSupport.h"

#include "formats/BeckmanScn.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        LoadBeckmanScn(list, std::span<const std::uint8_t>(data, size), "input.scn");
    });
    return 0;
}
