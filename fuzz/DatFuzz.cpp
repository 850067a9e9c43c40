// .dat files of the plain, Zeiss and WinASPECT layouts, read from memory.
// fuzz-seeds: dat

#include "fuzz/FuzzSupport.h"

#include "formats/DatReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        LoadDat(list, bytes, "input.dat");
    });
    return 0;
}
