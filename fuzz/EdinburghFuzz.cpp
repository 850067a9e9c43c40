// Edinburgh Instruments files (.fs).
// fuzz-seeds: fs

#include "fuzz/FuzzSupport.h"

#include "formats/CalvoroEpArcoptixEdinburghReaders.h"

using namespace ardeno;

// Runs the .fs decoder on the input in memory; an ardeno::Error ends quietly, while any other
// exception escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeEdinburghFsFile(list, bytes, "input.fs");
    });
    return 0;
}
