// Ultrospec / SWIFT II files (.wsd).
// fuzz-seeds: wsd

#include "fuzz/FuzzSupport.h"

#include "formats/UvVisInstrumentReaders.h"

using namespace ardeno;

// Feeds the input bytes to decodeUltrospecWsdFile through the shared byte helper, with a .wsd name
// that does not change.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeUltrospecWsdFile(list, bytes, "input.wsd");
    });
    return 0;
}
