// Morlix32 list files of every version read from memory; what reads is saved as version 64,
// which must read back to the same bytes.
// fuzz-seeds: spv

#include "fuzz/FuzzSupport.h"

#include "formats/Morlix32File.h"

#include <cstdlib>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const SpvPaletteColour palette = [](int position) -> std::optional<TColor> {
        return position % 2 ? std::optional<TColor>(0x0000FF) : std::nullopt;
    };
    SpekList list;
    fuzz::readRecordsFromBytes(data, size, [&](SpekList& read, std::span<const std::uint8_t> bytes) {
        decodeMorlix32File(read, bytes, 45000.5, palette);
        for (SpekPtr& s : read)
            list.push_back(CopySpek(*s, true));
    });
    if (list.empty())
        return 0;
    std::vector<const Spek_Type*> records;
    for (const SpekPtr& s : list)
        records.push_back(s.get());
    const std::vector<std::uint8_t> saved = encodeMorlix32File(records);
    SpekList reread;
    decodeMorlix32File(reread, saved, 0, palette);
    std::vector<const Spek_Type*> again;
    for (const SpekPtr& s : reread)
        again.push_back(s.get());
    if (encodeMorlix32File(again) != saved)
        std::abort(); // version 64 does not read back as written
    return 0;
}
