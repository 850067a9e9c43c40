// NT-MDT files (.mdt).
// fuzz-seeds: mdt

#include "fuzz/FuzzSupport.h"

#include "formats/NtMdtYokogawaAsdReaders.h"

using namespace ardeno;

// Passes the whole input to the decoder as a span, without a file; an empty input still reaches
// it, as zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeNtMdtFile(list, bytes, "input.mdt");
    });
    return 0;
}
