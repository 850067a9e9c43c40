// AvaSoft text exports, read from memory; the input's first line names the extension, whose
// second letter decides the kind of values.
// fuzz-seeds: trt tat ttt tit
// fuzz-seed-form: extension-line

#include "fuzz/FuzzSupport.h"

#include "formats/AvantesText.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    const fuzz::ExtensionAndContent input = fuzz::splitExtensionLine(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        LoadAvantesText(list, std::span<const std::uint8_t>(input.data, input.size), "input." + input.extension);
    });
    return 0;
}
