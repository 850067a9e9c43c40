// Cary 630 files (.a2r).
// fuzz-seeds: a2r

#include "fuzz/FuzzSupport.h"

#include "formats/CaryBinaryReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeCaryA2rFile(list, {data, size}, "input.a2r");
    });
    return 0;
}
