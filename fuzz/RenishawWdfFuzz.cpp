// Renishaw WiRE files (.wdf).
// fuzz-seeds: wdf

#include "fuzz/FuzzSupport.h"
#include "formats/LabSpecWireReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeRenishawWdfFile(list, {data, size}, "input.wdf");
    });
    return 0;
}
