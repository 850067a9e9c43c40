// Beckman Coulter .scn scan files, read from memory.
// fuzz-seeds: scn

#include "fuzz/FuzzSupport.h"

#include "formats/BeckmanScn.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        LoadBeckmanScn(list, bytes, "input.scn");
    });
    return 0;
}
