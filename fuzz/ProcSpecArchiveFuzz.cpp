// ProcSpec archives as a whole: the zip container (its directory, entry sizes, methods and
// checksums) and the spectrum document inside it. The document alone is ProcSpecFuzz.
// fuzz-seeds: procspec

#include "fuzz/FuzzSupport.h"

#include "formats/ProcSpec.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        LoadOceanOpticsProcSpec(list, bytes, "input.ProcSpec");
    });
    return 0;
}
