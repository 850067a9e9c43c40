// The acquisition settings file: the whole reader and the calibration window's coefficient
// reader on the same bytes; a file that reads is written again and must read back the same.
// fuzz-libraries: acquisition

#include "fuzz/FuzzSupport.h"

#include "acquisition/AcqSettingsFile.h"
#include "acquisition/DeviceDriver.h"

#include <cstdlib>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    const std::span<const std::uint8_t> bytes(data, size);
    AcqSettings coefficients;
    fuzz::acceptOnlyOwnErrors([&] { decodeAcqCoefficients(coefficients, bytes); });
    AcqSettings s;
    bool read = false;
    fuzz::acceptOnlyOwnErrors([&] { read = decodeAcqSettings(s, bytes, {true, true}); });
    if (!read)
        return 0;
    AcqSettingsWriteOptions o;
    o.deviceType = devicetype::Andor;
    o.laserBlock = true;
    o.madSpikeRemoval = true;
    const std::vector<std::uint8_t> saved = encodeAcqSettings(s, o);
    AcqSettings reread;
    fuzz::acceptOnlyOwnErrors([&] { decodeAcqSettings(reread, saved, {true, true}); });
    if (encodeAcqSettings(reread, o) != saved)
        std::abort(); // the file does not read back as it was written
    return 0;
}
