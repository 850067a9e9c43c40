// AvaSoft 8 files; the extension, which names what is computed, comes from the input's first
// line.
// fuzz-seeds: raw8 rwd8 trm8 rfl8 abs8 irr8 str8 raw8x rwd8x trm8x rfl8x abs8x irr8x
// fuzz-seed-form: extension-line

#include "fuzz/FuzzSupport.h"

#include "formats/AvaSoft8Reader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::ExtensionAndContent input = fuzz::splitExtensionLine(data, size);
    const std::string name = "input." + (input.extension.empty() ? std::string("rfl8") : input.extension);
    fuzz::readRecordsFromBytes(input.data, input.size, [&name](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeAvantesAvaSoft8File(list, bytes, name);
    });
    return 0;
}
