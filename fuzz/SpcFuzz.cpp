// .spc files of every kind (Thermo Noran, both Shimadzu kinds, GRAMS) read from memory, and
// the GRAMS layout object asked for every property of every subfile; read from a file, they
// must give what their bytes give.
// fuzz-seeds: spc

#include "fuzz/FuzzSupport.h"

#include "formats/SpcIo.h"
#include "formats/SpcReader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromText(data, size,
                              [](SpekList& list, std::string_view text) { LoadSpcBytes(list, text, "input.spc"); });
    fuzz::acceptOnlyOwnErrors([&] {
        SpcIo io;
        io.openBytes(std::span<const std::uint8_t>(data, size), "input.spc");
        (void)io.Comment();
        (void)io.TechniqueLabel();
        (void)io.Date();
        (void)io.XLabel();
        (void)io.LogText(true);
        (void)io.ZIncrement();
        for (int i = 0; i < io.NumSubfiles(); ++i) {
            io.SetSubFileIndex(i);
            (void)io.ZStart();
            (void)io.NumPoints();
            (void)io.YPoints();
            (void)io.XPoints();
            (void)io.FirstPoint();
            (void)io.LastPoint();
        }
    });
    // Files are read piece by piece, and must read as their bytes do.
    fuzz::compareFileWithBytes(
        data, size, "spc",
        [](SpekList& list, std::span<const std::uint8_t> bytes, const std::string& name) {
            LoadSpcBytes(list, fuzz::asText(bytes.data(), bytes.size()), name);
        },
        [](SpekList& list, const std::string& name) { LoadSpcFile(list, name); });
    return 0;
}
