// .spk files: text with a trailer, or the legacy header-and-pairs layout. The reader takes a
// file name.
// fuzz-seeds: spk txt

#include "fuzz/FuzzSupport.h"

#include "formats/AsciiTextReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    resetTextReaderChoices();
    const fuzz::InputFile file(data, size, "spk");
    SpekList list;
    fuzz::acceptOnlyOwnErrors([&] { LoadSpkFile(list, file.path()); });
    return 0;
}
