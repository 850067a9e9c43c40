// The project's SIF decoder (behind the simulated SIF reader library) on in-memory input:
// every source it accepts is read back whole, as the reader library's calls read it.
// fuzz-seeds: sif
// fuzz-libraries: sifdecoder

#include "fuzz/FuzzSupport.h"

#include "platform/sim/sif/SifDecoder.h"

#include <algorithm>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::acceptOnlyOwnErrors([&] {
        const auto file = sif::decodeSif(std::vector<std::uint8_t>(data, data + size));
        if (!file)
            return;
        for (const auto& source : file->sources) {
            if (!source)
                continue;
            for (const char* name : {"ReadPattern", "XAxisType", "XAxisUnit", "YAxisType", "YAxisUnit",
                                     "ExposureTime", "KineticCycleTime", "FormattedTime"})
                (void)sif::propertyValue(*source, name);
            for (std::uint32_t p = 1; p <= std::min<std::uint32_t>(source->frameSize, 4096); ++p)
                (void)sif::pixelCalibration(*source, p);
            std::vector<float> values(source->frameSize);
            for (std::uint32_t f = 0; f < source->frames; ++f)
                sif::frameValues(*file, *source, f, values.data());
        }
    });
    return 0;
}
