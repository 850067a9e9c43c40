// Tagged fluorescence text (.ggg) from memory, with the busy cursor and status panel stubbed.
// Every record must hold as many values as it says.
// fuzz-seeds: ggg

#include "fuzz/FuzzSupport.h"

#include "core/StatusFeedback.h"
#include "formats/RruffGggReaders.h"

#include <cstdlib>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    statusFeedback().busyCursor = [](bool) {};
    statusFeedback().statusPanel = [](int, const std::string&) {};
    fuzz::InputPrompts prompts(data, size);
    SpekList list;
    fuzz::acceptOnlyOwnErrors([&] { LoadGggText(list, fuzz::asText(data, size), "input.ggg"); });
    for (const SpekPtr& s : list)
        if (static_cast<std::size_t>(s->AnzahlWerte) != s->OrdinatenWerte.size())
            std::abort();
    return 0;
}
