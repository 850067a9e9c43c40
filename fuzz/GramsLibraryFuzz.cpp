// GRAMS spectral libraries: the index (.idx), then its values (.isl) and names (.itl) as
// companions.
// fuzz-seeds: idx

#include "fuzz/FuzzSupport.h"
#include "formats/GramsSpectacleAnalectReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        const auto parts = fuzz::splitCompanions(bytes.data(), bytes.size(), 3);
        const auto part = [&](std::size_t i) { return i < parts.size() ? std::optional(parts[i]) : std::nullopt; };
        decodeGramsLibraryFile(list, parts[0], part(1), part(2), "input.idx");
    });
    return 0;
}
