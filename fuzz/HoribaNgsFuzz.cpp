// Horiba LabSpec files (.ngs).
// fuzz-seeds: ngs

#include "fuzz/FuzzSupport.h"
#include "formats/LabSpecWireReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeHoribaNgsFile(list, {data, size}, "input.ngs");
    });
    return 0;
}
