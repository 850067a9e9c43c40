// ChemStation register files (.kd, .sd, .std); the extension, which decides the layout's
// details, comes from the input's first line.
// fuzz-seeds: kd sd std
// fuzz-seed-form: extension-line

#include "fuzz/FuzzSupport.h"

#include "formats/UvVisInstrumentReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::decodeInputWithExtension(data, size, decodeAgilentChemstationFile, "kd");
}
