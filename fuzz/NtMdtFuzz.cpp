// NT-MDT files (.mdt).
// fuzz-seeds: mdt

#include "fuzz/FuzzSupport.h"

#include "formats/NtMdtYokogawaAsdReaders.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::decodeInput(data, size, decodeNtMdtFile, "input.mdt");
}
