// Mattson WinFirst binary files read from memory, as transmittance (".ras") or absorbance
// (".abs") by the input's first byte.
// fuzz-seeds: ras

#include "fuzz/FuzzSupport.h"

#include "formats/MattsonCalvoroReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    const std::string name = size > 0 && (data[0] & 1) ? "input.abs" : "input.ras";
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeMattsonWinFirst(list, std::span<const std::uint8_t>(data, size), name);
    });
    return 0;
}
