// Horiba LabSpec files (.ngs).
// fuzz-seeds: ngs

#include "fuzz/FuzzSupport.h"
#include "formats/LabSpecWireReaders.h"

using namespace ardeno;

// Decodes the input into a fresh list, then aborts if a record's AnzahlWerte differs from its
// value count, even after an ardeno::Error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeHoribaNgsFile(list, bytes, "input.ngs");
    });
    return 0;
}
