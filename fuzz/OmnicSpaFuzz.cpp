// OMNIC spectra (.spa, .spg).
// fuzz-seeds: spa spg

#include "fuzz/FuzzSupport.h"
#include "formats/OmnicReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeOmnicSpaFile(list, {data, size}, "input.spa");
    });
    return 0;
}
