// JASCO .jws files of both kinds, read from memory.
// fuzz-seeds: jws

#include "fuzz/FuzzSupport.h"

#include "formats/JascoJws.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        LoadJascoJws(list, bytes, "input.jws");
    });
    return 0;
}
