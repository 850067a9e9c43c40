// OLIS SpectralWorks files and Ocean Optics LIBS exports (.ols) from memory.
// fuzz-seeds: ols

#include "fuzz/FuzzSupport.h"

#include "formats/BrukerDptOlisReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadOlisBytes(list, text, "input.ols");
    });
    return 0;
}
