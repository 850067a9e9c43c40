// JCAMP-DX text (.dx, .jdx), every data form and link files, read from memory.
// fuzz-seeds: dx jdx

#include "fuzz/FuzzSupport.h"

#include "formats/JcampReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size,
                              [](SpekList& list, std::string_view text) { LoadJcampBytes(list, text, "input.jdx"); });
    return 0;
}
