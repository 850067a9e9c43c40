// AvaSoft text exports, read from memory; the input's first line names the extension, whose
// second letter decides the kind of values.
// fuzz-seeds: trt tat ttt tit
// fuzz-seed-form: extension-line

#include "fuzz/FuzzSupport.h"

#include "formats/AvantesText.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::ExtensionAndContent input = fuzz::splitExtensionLine(data, size);
    fuzz::readRecordsFromBytes(input.data, input.size, [&](SpekList& list, std::span<const std::uint8_t> bytes) {
        LoadAvantesText(list, bytes, "input." + input.extension);
    });
    return 0;
}
