// Simulated Andor SIF reader library ("ATSIFIO").
//
// The calls of Andor's reader library with their return codes, behind the project's own SIF
// decoder: files are really read, one at a time. Every call returns 22002 on success.
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_SIF   comma-separated names of calls that fail (without the ATSIF_ prefix:
//                    SetFileAccessMode, ReadFromFile, IsDataSourcePresent, GetNumberFrames,
//                    GetFrameSize, GetPropertyValue, GetPixelCalibration, GetFrame, CloseFile),
//                    and "absent": the signal source is reported as not present.

#include "platform/sim/SimSwitches.h"
#include "platform/sim/sif/SifDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// C linkage keeps the plain function names in the symbol table, so callers can look them up by
// name; default visibility exports them even in a build that hides symbols.
#define ATSIF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr unsigned Success = 22002;
constexpr unsigned FormatError = 22003;
constexpr unsigned NoSifLoaded = 22004;
constexpr unsigned FileNotFound = 22005;
constexpr unsigned FileAccessError = 22006;
constexpr unsigned DataNotPresent = 22007;
// A null second argument, for example, is answered with 22100 + 2 = 22102.
constexpr unsigned ParameterInvalid = 22100; // + number of the parameter

constexpr int ReadAll = 0x40000000;
constexpr int ReadHeaderOnly = 0x20000000;
constexpr int CalibrationX = 0x40000000;
// The position of a code is its index in SifFile::sources: 0x40000000 is slot 0, the signal, and
// 0x04000000 slot 4. Both orders must stay the same.
constexpr int Sources[5] = {0x40000000, 0x20000000, 0x10000000, 0x08000000, 0x04000000};

std::optional<ardeno::sif::SifFile> loaded;
// Kept across reading and closing files. Only ATSIF_GetFrame looks at it; ATSIF_ReadFromFile reads
// and decodes the whole file in either mode.
int accessMode = ReadAll;

bool injected(const char* call)
{
    return ardeno::sim::switchSet("ARDENO_SIM_SIF", call);
}

// The loaded source for a source code, or the error to return.
const ardeno::sif::SifSource* source(int code, unsigned& status)
{
    // Checked before the code, so an unknown code without a file gives NoSifLoaded, not a
    // parameter error.
    if (!loaded) {
        status = NoSifLoaded;
        return nullptr;
    }
    for (int k = 0; k < 5; ++k) {
        if (Sources[k] != code)
            continue;
        // The switch "absent" hides slot 0 only; the other sources stay reachable.
        if (!loaded->sources[k] || (k == 0 && injected("absent"))) {
            status = DataNotPresent;
            return nullptr;
        }
        status = Success;
        // Points into `loaded`, so it holds only until the next ATSIF_ReadFromFile or
        // ATSIF_CloseFile.
        return &*loaded->sources[k];
    }
    status = ParameterInvalid + 1;
    return nullptr;
}

// A property text cut to fit the caller's buffer with its terminating zero. Numbers are
// written with fewer digits instead, so that they stay numbers.
std::string fitted(std::string text, std::size_t room)
{
    if (text.size() <= room)
        return text;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end && *end == '\0' && !text.empty()) {
        // Takes the most digits that fit. "1234567" with room 5 ends at one digit as "1e+06",
        // where a plain cut would give "12345", another number.
        for (int digits = 15; digits >= 1; --digits) {
            char buf[40];
            const int n = std::snprintf(buf, sizeof buf, "%.*g", digits, v);
            if (n > 0 && static_cast<std::size_t>(n) <= room)
                return std::string(buf, static_cast<std::size_t>(n));
        }
    }
    return text.substr(0, room);
}

} // namespace

ATSIF_EXPORT unsigned ATSIF_SetFileAccessMode(int mode)
{
    if (injected("SetFileAccessMode"))
        return FileAccessError;
    if (mode != ReadAll && mode != ReadHeaderOnly)
        return ParameterInvalid + 1;
    accessMode = mode;
    return Success;
}

ATSIF_EXPORT unsigned ATSIF_ReadFromFile(const char* fileName)
{
    // Dropped before anything can fail, so after an unsuccessful read the calls answer NoSifLoaded
    // instead of serving the previous file.
    loaded.reset();
    if (injected("ReadFromFile"))
        return FileAccessError;
    if (!fileName)
        return ParameterInvalid + 1;
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f)
        return FileNotFound;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart and has
    // to be asked before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return FileAccessError;
    loaded = ardeno::sif::decodeSif(std::move(bytes));
    return loaded ? Success : FormatError;
}

ATSIF_EXPORT unsigned ATSIF_CloseFile()
{
    // The file is released even when the injected failure is returned.
    loaded.reset();
    return injected("CloseFile") ? FileAccessError : Success;
}

ATSIF_EXPORT unsigned ATSIF_IsDataSourcePresent(int code, int* present)
{
    if (injected("IsDataSourcePresent"))
        return FileAccessError;
    if (!present)
        return ParameterInvalid + 2;
    unsigned status = Success;
    const auto* s = source(code, status);
    // A null source has three causes. Only DataNotPresent is a valid answer here and becomes 0 in
    // *present; the other two are returned as errors.
    if (status == NoSifLoaded || status == ParameterInvalid + 1)
        return status;
    *present = s ? 1 : 0;
    return Success;
}

ATSIF_EXPORT unsigned ATSIF_GetNumberFrames(int code, unsigned* frames)
{
    if (injected("GetNumberFrames"))
        return FileAccessError;
    unsigned status = Success;
    const auto* s = source(code, status);
    if (!s)
        return status;
    // Tested after the source, so a missing file or source is reported ahead of a null pointer.
    if (!frames)
        return ParameterInvalid + 2;
    *frames = s->frames;
    return Success;
}

ATSIF_EXPORT unsigned ATSIF_GetFrameSize(int code, unsigned* size)
{
    if (injected("GetFrameSize"))
        return FileAccessError;
    unsigned status = Success;
    const auto* s = source(code, status);
    if (!s)
        return status;
    if (!size)
        return ParameterInvalid + 2;
    *size = s->frameSize;
    return Success;
}

ATSIF_EXPORT unsigned ATSIF_GetPropertyValue(int code, const char* name, char* value, unsigned bufferSize)
{
    if (injected("GetPropertyValue"))
        return FileAccessError;
    unsigned status = Success;
    const auto* s = source(code, status);
    if (!s)
        return status;
    if (!name)
        return ParameterInvalid + 2;
    if (!value)
        return ParameterInvalid + 3;
    // Also keeps bufferSize - 1 below from wrapping round to a huge room.
    if (bufferSize == 0)
        return ParameterInvalid + 4;
    const auto text = ardeno::sif::propertyValue(*s, name);
    if (!text)
        return ParameterInvalid + 2;
    // One byte is set aside for the terminating zero: a buffer of 8 takes at most 7 characters.
    const std::string out = fitted(*text, bufferSize - 1);
    std::memcpy(value, out.data(), out.size());
    value[out.size()] = '\0';
    return Success;
}

ATSIF_EXPORT unsigned ATSIF_GetPixelCalibration(int code, int axis, int pixel, double* calibration)
{
    if (injected("GetPixelCalibration"))
        return FileAccessError;
    unsigned status = Success;
    const auto* s = source(code, status);
    if (!s)
        return status;
    if (axis != CalibrationX)
        return ParameterInvalid + 2;
    // Pixels count from 1, so a frame of 1024 values accepts 1 to 1024. Testing for less than 1
    // first keeps negative numbers out of the unsigned cast.
    if (pixel < 1 || static_cast<unsigned>(pixel) > s->frameSize)
        return ParameterInvalid + 3;
    if (!calibration)
        return ParameterInvalid + 4;
    *calibration = ardeno::sif::pixelCalibration(*s, pixel);
    return Success;
}

ATSIF_EXPORT unsigned ATSIF_GetFrame(int code, unsigned frame, float* values, unsigned bufferSize)
{
    if (injected("GetFrame"))
        return FileAccessError;
    unsigned status = Success;
    const auto* s = source(code, status);
    if (!s)
        return status;
    // The pixel values are in memory in header-only mode too; this test alone withholds them.
    if (accessMode != ReadAll)
        return DataNotPresent;
    // Frames count from 0, unlike pixels: with 10 frames the last is 9.
    if (frame >= s->frames)
        return ParameterInvalid + 2;
    if (!values)
        return ParameterInvalid + 3;
    // The buffer size is in floats, not bytes, as frameValues writes frameSize values.
    if (bufferSize < s->frameSize)
        return ParameterInvalid + 4;
    ardeno::sif::frameValues(*loaded, *s, frame, values);
    return Success;
}
