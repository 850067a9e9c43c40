// PerkinElmer .sp files of every form (legacy binary, blocks, ASCII, scan type, BINARY text),
// read from memory.
// fuzz-seeds: sp

#include "fuzz/FuzzSupport.h"

#include "formats/PerkinElmerSp.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        LoadPerkinElmerSp(list, bytes, "input.sp");
    });
    return 0;
}
