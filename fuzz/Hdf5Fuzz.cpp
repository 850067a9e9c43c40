// IrisCC HDF5 exports (.h5) as File Open reads them: the library reads the file in a child
// process of its own, so that a file that crashes or exhausts it ends as the program's read
// error. Seeds: the sample HDF5 files and a small export of our own.
// fuzz-seeds: h5 hdf5

#include "fuzz/FuzzSupport.h"

#include "formats/Hdf5Reader.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        const fuzz::InputFile file(bytes.data(), bytes.size(), "h5");
        LoadHdf5File(list, file.path());
    });
    return 0;
}
