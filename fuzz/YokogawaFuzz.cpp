// Yokogawa files (.sp2).
// fuzz-seeds: sp2

#include "fuzz/FuzzSupport.h"

#include "formats/NtMdtYokogawaAsdReaders.h"

using namespace ardeno;

// Decodes the input inside the error guard with a list local to it, so no records carry over
// between inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeYokogawaFile(list, {data, size}, "input.sp2");
    });
    return 0;
}
