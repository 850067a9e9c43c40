// Ascanis .dsp text files, read from memory.
// fuzz-seeds: dsp

#include "fuzz/FuzzSupport.h"

#include "formats/AscanisDsp.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        LoadAscanisDsp(list, std::span<const std::uint8_t>(data, size), "input.dsp");
    });
    return 0;
}
