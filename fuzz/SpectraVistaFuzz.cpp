// Spectra Vista .sig files from memory.
// fuzz-seeds: sig

#include "fuzz/FuzzSupport.h"

#include "formats/FieldInstrumentReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadSpectraVistaText(list, text, "input.sig");
    });
    return 0;
}
