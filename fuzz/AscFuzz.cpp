// .asc text of the Beckman DU, USGS and Milton Roy layouts, and the hand-overs to the
// PerkinElmer and JCAMP-DX readers, read from memory.
// fuzz-seeds: asc

#include "fuzz/FuzzSupport.h"

#include "formats/AscReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size,
                              [](SpekList& list, std::string_view text) { LoadAscBytes(list, text, "input.asc"); });
    return 0;
}
