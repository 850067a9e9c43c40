// The open pipeline as File Open uses it: the input "<extension>\n<content>" becomes a file of
// that extension, read by whichever reader the extension selects.
// fuzz-seeds: *
// fuzz-seed-form: extension-line

#include "fuzz/FuzzSupport.h"

#include "formats/AsciiTextReader.h"
#include "formats/OpenPipeline.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    resetTextReaderChoices();
    const fuzz::ExtensionAndContent input = fuzz::splitExtensionLine(data, size);
    const fuzz::InputFile file(input.data, input.size, input.extension);
    SpekList list;
    fuzz::acceptOnlyOwnErrors([&] { LoadSpectrumListInto(list, file.path()); });
    fuzz::acceptOnlyOwnErrors([&] { LoadSingleSpectrumFromFile(file.path()); });
    return 0;
}
