// OMNIC spectral libraries: the .lbd, then its names file (.lbt) as a companion.
// fuzz-seeds: lbd

#include "fuzz/FuzzSupport.h"
#include "formats/OmnicReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    const auto parts = fuzz::splitCompanions(data, size, 2);
    fuzz::acceptOnlyOwnErrors([&] {
        SpekList list;
        decodeOmnicLibraryFile(list, parts[0], parts.size() > 1 ? std::optional(parts[1]) : std::nullopt, "input.lbd");
    });
    return 0;
}
