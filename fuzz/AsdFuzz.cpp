// ASD files (.asd, .sco).
// fuzz-seeds: asd sco

#include "fuzz/FuzzSupport.h"

#include "formats/NtMdtYokogawaAsdReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        // The list is local to the lambda, so records already appended are freed even when the
        // decoder leaves by an exception.
        SpekList list;
        decodeAsdFile(list, {data, size}, "input.asd");
    });
    return 0;
}
