// Cary 630 ASCII files (.asp) from memory.
// fuzz-seeds: asp

#include "fuzz/FuzzSupport.h"

#include "formats/FieldInstrumentReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadCaryAspText(list, text, "input.asp");
    });
    return 0;
}
