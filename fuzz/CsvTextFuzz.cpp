// Delimited text from memory, as a file and as pasted text (chosen by the first byte), with
// either decimal separator.
// fuzz-seeds: csv txt dpt tsv

#include "fuzz/FuzzSupport.h"

#include "formats/CsvReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    const std::uint8_t control = size ? data[0] : 0;
    const bool pasted = control & 0x80;
    numberSettings() = control & 0x40 ? NumberSettings{',', '.', ';'} : NumberSettings{'.', ',', ','};
    SpekList list;
    fuzz::acceptOnlyOwnErrors([&] {
        LoadCsvText(list, fuzz::asText(data, size), pasted ? std::string(CsvClipboardFileName) : "fuzz.csv", pasted);
    });
    return 0;
}
