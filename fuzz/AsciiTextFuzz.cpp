// Two-column text from memory under each of its extensions (chosen by the first byte), with
// and without the axis-type query.
// fuzz-seeds: txt fak spz spk csv asc

#include "fuzz/FuzzSupport.h"

#include "formats/AsciiTextReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    // The choices kept for a run would make an input's path depend on the ones before it.
    resetTextReaderChoices();
    const std::uint8_t control = size ? data[0] : 0;
    static const char* const names[] = {"fuzz.txt", "fuzz.fak", "fuzz.spz", "fuzz.spk"};
    numberSettings() = control & 0x40 ? NumberSettings{',', '.', ';'} : NumberSettings{'.', ',', ','};
    SpekList list;
    fuzz::acceptOnlyOwnErrors([&] {
        LoadAsciiText(list, std::string(fuzz::asText(data, size)), names[control & 3], control & 0x80);
    });
    return 0;
}
