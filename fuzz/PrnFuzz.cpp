// CCD fluorescence text exports (.prn) of all three layouts, read from memory.
// fuzz-seeds: prn

#include "fuzz/FuzzSupport.h"

#include "formats/PrnReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        LoadCcdPrnBytes(list, fuzz::asText(data, size), "input_450.prn");
    });
    return 0;
}
