// PerkinElmer .sp files of every form (legacy binary, blocks, ASCII, scan type, BINARY text),
// read from memory.
// fuzz-seeds: sp

#include "fuzz/FuzzSupport.h"

#include "formats/PerkinElmerSp.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::decodeInput(data, size, LoadPerkinElmerSp, "input.sp");
}
