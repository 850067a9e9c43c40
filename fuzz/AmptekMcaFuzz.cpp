// Amptek PMCA files from memory.
// fuzz-seeds: mca

#include "fuzz/FuzzSupport.h"

#include "formats/XrfTextReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadAmptekMcaText(list, text, "input.mca");
    });
    return 0;
}
