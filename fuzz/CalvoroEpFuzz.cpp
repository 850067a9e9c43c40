// Calvoro episodic files (.ep1 ... .ep9).
// fuzz-seeds: ep1 ep2 ep3 ep4 ep5 ep6 ep7 ep8 ep9

#include "fuzz/FuzzSupport.h"

#include "formats/CalvoroEpArcoptixEdinburghReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeCalvoroEpFile(list, bytes, "input.ep1");
    });
    return 0;
}
