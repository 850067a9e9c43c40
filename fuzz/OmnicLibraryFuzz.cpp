// OMNIC spectral libraries: the .lbd, then its names file (.lbt) as a companion.
// fuzz-seeds: lbd

#include "fuzz/FuzzSupport.h"
#include "formats/OmnicReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        const auto parts = fuzz::splitCompanions(bytes.data(), bytes.size(), 2);
        decodeOmnicLibraryFile(list, parts[0], parts.size() > 1 ? std::optional(parts[1]) : std::nullopt, "input.lbd");
    });
    return 0;
}
