// Nicolet 5DX data files (.dr1 ... .dr9).

#include "fuzz/FuzzSupport.h"
#include "formats/OmnicReaders.h"

using namespace ardeno;

// Decodes each input under the one name "input.dr1", with prompts answered from a sequence seeded
// by its first byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeNicoletDrFile(list, bytes, "input.dr1");
    });
    return 0;
}
