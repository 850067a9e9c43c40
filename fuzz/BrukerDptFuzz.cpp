// OPUS data point tables from memory.
// fuzz-seeds: dpt

#include "fuzz/FuzzSupport.h"

#include "formats/BrukerDptOlisReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadBrukerDptText(list, text, "input.dpt");
    });
    return 0;
}
