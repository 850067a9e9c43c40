// Arcoptix files (.arcspectro).
// fuzz-seeds: arcspectro

#include "fuzz/FuzzSupport.h"

#include "formats/CalvoroEpArcoptixEdinburghReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The lambda supplies the name argument, so the decoder gets the same one for every input and
    // just the bytes differ.
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeArcoptixFile(list, bytes, "input.arcspectro");
    });
    return 0;
}
