// Custom colour palette files (.tqcp): reading, then writing what was read and reading it
// again, which must give the same palette.
// fuzz-seeds: tqcp
// fuzz-libraries: view

#include "fuzz/FuzzSupport.h"

#include "view/Palettes.h"

#include <cstdlib>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        const TCustomPalette p = readCustomPalette({data, size});
        const TCustomPalette again = readCustomPalette(writeCustomPalette(p));
        if (again.name != p.name || again.colors != p.colors)
            std::abort(); // the file does not read back as it was written
    });
    return 0;
}
