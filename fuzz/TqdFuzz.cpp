// The program's own list file: reading, then saving what was read and reading it again. The
// saved file must read back to records that save to the very same bytes.
// fuzz-seeds: tqd qel

#include "fuzz/FuzzSupport.h"

#include "formats/TqdFile.h"

#include <cstdlib>

using namespace ardeno;

namespace {

std::vector<const Spek_Type*> view(const SpekList& list)
{
    std::vector<const Spek_Type*> out;
    for (const SpekPtr& p : list)
        out.push_back(p.get());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    const std::string name = "fuzz.tqd";
    SpekList list;
    fuzz::acceptOnlyOwnErrors([&] { decodeTqdFile(list, {data, size}, name); });
    if (list.empty())
        return 0;
    fuzz::acceptOnlyOwnErrors([&] {
        const std::vector<std::uint8_t> saved = encodeTqdFile(view(list), name);
        SpekList reread;
        decodeTqdFile(reread, saved, name);
        if (reread.size() != list.size() || encodeTqdFile(view(reread), name) != saved)
            std::abort(); // the file does not read back as it was written
    });
    return 0;
}
