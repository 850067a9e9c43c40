// Horiba LabSpec files (.ngs).
// fuzz-seeds: ngs

#include "fuzz/FuzzSupport.h"
#include "formats/LabSpecWireReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::readInput(data, size, [](std::span<const std::uint8_t> bytes) {
        SpekList list;
        decodeHoribaNgsFile(list, bytes, "input.ngs");
    });
}
