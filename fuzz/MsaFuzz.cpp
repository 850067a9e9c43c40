// EMSA/MAS spectral data files from memory.
// fuzz-seeds: msa

#include "fuzz/FuzzSupport.h"

#include "formats/XrfTextReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadMsaText(list, text, "input.msa");
    });
    return 0;
}
