// Cary UV-VIS-NIR files (.dsw, .bsw).
// fuzz-seeds: dsw bsw

#include "fuzz/FuzzSupport.h"

#include "formats/CaryBinaryReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeCaryBinaryFile(list, {data, size}, "input.dsw");
    });
    return 0;
}
