// FOSS NIR files read from memory and from a file (both must give the same); what reads is
// written again on its own grid and must read back with as many spectra.
// fuzz-seeds: nir

#include "fuzz/FuzzSupport.h"

#include "formats/FossNirFile.h"

#include "core/Axes.h"

#include <cstdlib>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SpekList list;
    fuzz::readRecordsFromBytes(data, size, [&](SpekList& read, std::span<const std::uint8_t> bytes) {
        decodeFossNirFile(read, bytes, "input.nir");
        for (SpekPtr& s : read)
            list.push_back(CopySpek(*s, true));
    });
    // Files are read block by block, and must read as their bytes do.
    fuzz::compareFileWithBytes(
        data, size, "nir",
        [](SpekList& read, std::span<const std::uint8_t> bytes, const std::string& name) {
            decodeFossNirFile(read, bytes, name);
        },
        [](SpekList& read, const std::string& name) { LoadFossNirFile(read, name); });
    std::vector<const Spek_Type*> records;
    for (const SpekPtr& s : list)
        records.push_back(s.get());
    Achsdata axes;
    axes.YTyp = static_cast<std::uint8_t>(yunit::Absorbance); // stored values of log(1/R)
    std::vector<std::uint8_t> saved;
    fuzz::acceptOnlyOwnErrors([&] { saved = encodeFossNirFile(records, axes, 45000.5); });
    if (saved.empty())
        return 0;
    SpekList reread;
    decodeFossNirFile(reread, saved, "again.nir");
    if (reread.size() != list.size())
        std::abort(); // a written file does not read back whole
    return 0;
}
