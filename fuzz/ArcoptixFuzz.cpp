// Arcoptix files (.arcspectro).
// fuzz-seeds: arcspectro

#include "fuzz/FuzzSupport.h"

#include "formats/CalvoroEpArcoptixEdinburghReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeArcoptixFile(list, {data, size}, "input.arcspectro");
    });
    return 0;
}
