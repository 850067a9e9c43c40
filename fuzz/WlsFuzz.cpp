// Quoted, comma-separated WLS text spectra read from memory.
// fuzz-seeds: wls

#include "fuzz/FuzzSupport.h"

#include "formats/WlsReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeVwrWls(list, std::span<const std::uint8_t>(data, size), "input.wls");
    });
    return 0;
}
