// JCAMP-DX text (.dx, .jdx), every data form and link files, read from memory; read from a
// file, they must give what their bytes give.
// fuzz-seeds: dx jdx

#include "fuzz/FuzzSupport.h"

#include "formats/JcampReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size,
                              [](SpekList& list, std::string_view text) { LoadJcampBytes(list, text, "input.jdx"); });
    // Files are read through a buffer as the lines are taken, and must read as their bytes do.
    fuzz::compareFileWithBytes(
        data, size, "jdx",
        [](SpekList& list, std::span<const std::uint8_t> bytes, const std::string& name) {
            LoadJcampBytes(list, fuzz::asText(bytes.data(), bytes.size()), name);
        },
        [](SpekList& list, const std::string& name) { LoadJcampFile(list, name); });
    return 0;
}
