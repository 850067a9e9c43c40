// Hitachi UV-VIS files (.uds).
// fuzz-seeds: uds

#include "fuzz/FuzzSupport.h"

#include "formats/UvVisInstrumentReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeHitachiUdsFile(list, {data, size}, "input.uds");
    });
    return 0;
}
