// CCD fluorescence text exports (.prn) of all three layouts, read from memory.
// fuzz-seeds: prn

#include "fuzz/FuzzSupport.h"

#include "formats/PrnReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadCcdPrnBytes(list, text, "input_450.prn");
    });
    return 0;
}
