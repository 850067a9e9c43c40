// ChemStation register files (.kd, .sd, .std); the extension, which decides the layout's
// details, comes from the input's first line.
// fuzz-seeds: kd sd std
// fuzz-seed-form: extension-line

#include "fuzz/FuzzSupport.h"

#include "formats/UvVisInstrumentReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::ExtensionAndContent input = fuzz::splitExtensionLine(data, size);
    const std::string name = "input." + (input.extension.empty() ? std::string("kd") : input.extension);
    fuzz::readRecordsFromBytes(input.data, input.size, [&name](SpekList& list, std::span<const std::uint8_t> bytes) {
        decodeAgilentChemstationFile(list, bytes, name);
    });
    return 0;
}
