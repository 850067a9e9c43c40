// OMNIC spectra (.spa, .spg).
// fuzz-seeds: spa spg

#include "fuzz/FuzzSupport.h"
#include "formats/OmnicReaders.h"

using namespace ardeno;

// Hands the fuzzer's bytes to decodeOmnicSpaFile under a fixed .spa name, so only the content
// varies between runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeOmnicSpaFile(list, bytes, "input.spa");
    });
    return 0;
}
