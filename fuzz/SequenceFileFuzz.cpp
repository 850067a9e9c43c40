// Processing sequence files from memory, decoded into the steps' field tables. Whatever a
// file holds, what was decoded must encode and decode again to the same steps.
// fuzz-libraries: automation

#include "fuzz/FuzzSupport.h"

#include "automation/SequenceFile.h"

#include <cstdlib>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    SequenceData decoded;
    fuzz::acceptOnlyOwnErrors([&] { decodeSequence(std::span<const std::uint8_t>(data, size), decoded); });
    SequenceData again;
    try {
        decodeSequence(encodeSequence(decoded), again);
    } catch (const Error&) {
        std::abort(); // the program's own file must read back
    }
    if (again.steps.size() != decoded.steps.size())
        std::abort();
    for (std::size_t i = 0; i < again.steps.size(); ++i)
        if (again.steps[i].caption != decoded.steps[i].caption)
            std::abort();
    return 0;
}
