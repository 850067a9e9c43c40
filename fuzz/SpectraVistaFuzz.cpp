// Spectra Vista .sig files from memory.
// Every record must hold as many values as it says.
// fuzz-seeds: sig

#include "fuzz/FuzzSupport.h"

#include "formats/FieldInstrumentReaders.h"

#include <cstdlib>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    SpekList list;
    fuzz::acceptOnlyOwnErrors([&] { LoadSpectraVistaText(list, fuzz::asText(data, size), "input.sig"); });
    for (const SpekPtr& s : list)
        if (static_cast<std::size_t>(s->AnzahlWerte) != s->OrdinatenWerte.size())
            std::abort();
    return 0;
}
