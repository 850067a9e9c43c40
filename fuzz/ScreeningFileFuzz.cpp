// The screening settings file, read from memory: whatever the bytes, the reader ends with its
// own error or a content whose criteria were all read whole.
// fuzz-seeds: tqss
// fuzz-libraries: core

#include "fuzz/FuzzSupport.h"

#include "core/Bytes.h"
#include "core/Screening.h"

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    ScreeningFile file;
    fuzz::acceptOnlyOwnErrors([&] {
        ByteReader in(data, size);
        if (ReadScreeningSettings(in, file) && !file.rowsRead)
            std::abort();
    });
    for (const TScreeningPeak& k : file.rows)
        if (!(k.Position > 0) && !(k == TScreeningPeak{}))
            std::abort(); // an empty row carries nothing
    return 0;
}
