// The spectrum document of ProcSpec archives, as the reader scans it after extracting it.
// Damaged archives themselves (a wrong checksum, a 4 GB declaration) are fixtures of the
// reader's tests.

#include "fuzz/FuzzSupport.h"

#include "formats/ProcSpec.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadOceanOpticsProcSpecXml(list, text, "input.ProcSpec");
    });
    return 0;
}
