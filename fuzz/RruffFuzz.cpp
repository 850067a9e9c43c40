// RRUFF mineral-database text from memory.
// fuzz-seeds: rruff

#include "fuzz/FuzzSupport.h"

#include "formats/RruffGggReaders.h"

using namespace ardeno;

// Gives LoadRruffText the input as a text view instead of a byte span, under a name that stays
// constant.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadRruffText(list, text, "input.rruff");
    });
    return 0;
}
