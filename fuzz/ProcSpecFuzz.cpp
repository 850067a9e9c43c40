// The spectrum document of ProcSpec archives, as the reader scans it after extracting it.
// Damaged archives themselves (a wrong checksum, a 4 GB declaration) are fixtures of the
// reader's tests.

#include "fuzz/FuzzSupport.h"

#include "formats/ProcSpec.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        LoadOceanOpticsProcSpecXml(list, fuzz::asText(data, size), "input.ProcSpec");
    });
    return 0;
}
