// EnSpectr Raman text (.esp) from memory.
// fuzz-seeds: esp

#include "fuzz/FuzzSupport.h"

#include "formats/FieldInstrumentReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadEnspectrText(list, text, "input.esp");
    });
    return 0;
}
