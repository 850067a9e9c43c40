// Tagged fluorescence text (.ggg) from memory, with the busy cursor and status panel stubbed.
// fuzz-seeds: ggg

#include "fuzz/FuzzSupport.h"

#include "core/StatusFeedback.h"
#include "formats/RruffGggReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    statusFeedback().busyCursor = [](bool) {};
    statusFeedback().statusPanel = [](int, const std::string&) {};
    fuzz::readRecordsFromText(data, size, [](SpekList& list, std::string_view text) {
        LoadGggText(list, text, "input.ggg");
    });
    return 0;
}
