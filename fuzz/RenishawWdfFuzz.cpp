// Renishaw WiRE files (.wdf).
// fuzz-seeds: wdf

#include "fuzz/FuzzSupport.h"
#include "formats/LabSpecWireReaders.h"

using namespace ardeno;

// Runs decodeRenishawWdfFile on the input as a byte span with a constant name, collecting records
// in the supplied list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeRenishawWdfFile(list, bytes, "input.wdf");
    });
    return 0;
}
