// Ascanis .dsp text files, read from memory.
// fuzz-seeds: dsp

#include "fuzz/FuzzSupport.h"

#include "formats/AscanisDsp.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        LoadAscanisDsp(list, bytes, "input.dsp");
    });
    return 0;
}
