// Cary UV-VIS-NIR files (.dsw, .bsw).
// fuzz-seeds: dsw bsw

#include "fuzz/FuzzSupport.h"

#include "formats/CaryBinaryReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeCaryBinaryFile(list, bytes, "input.dsw");
    });
    return 0;
}
