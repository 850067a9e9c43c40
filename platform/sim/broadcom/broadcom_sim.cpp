// Simulated RGB driver kit ("RgbDriverKitWrapper"): the wrapper object's methods as plain C
// functions. RgbCreateInstance stands for creating the in-process server object and returns
// the creation's result (0 success, negative failure); every method returns 0 or a negative
// error result and passes its value through an output argument.
//
// One spectrometer of 2048 pixels, about 350 to 1000 nm, looking at a lamp with lines above a
// dark level. After a start the status is 2 (running) for averages x exposure, then 0; the
// spectrum is the mean of the averaged scans.
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_BROADCOM      comma-separated switches:
//       create-fails     the creation fails (class not registered)
//       open-error       opening answers the code -3
//       stuck            the status stays 2
//       status-error     the status answers 5 once the measurement ends
//       falling          the wavelengths fall with the pixel index
//       short            the spectrum holds fewer values than the device has pixels
//       exposure-nan     the exposure time reads as not a number

#include "platform/sim/SimSwitches.h"
#include "platform/sim/SimText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#define RGB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using HResult = std::int32_t;
constexpr HResult kOk = 0;
constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154);
constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057);
constexpr HResult kNotOpen = static_cast<HResult>(0x80004005);
constexpr int kPixels = 2048;

bool has(const char* flag)
{
    return ardeno::sim::switchSet("ARDENO_SIM_BROADCOM", flag);
}

struct Device {
    bool open = false;
    float exposure = 0.05f; // s
    int averages = 1;
    bool running = false;
    std::chrono::steady_clock::time_point started;
    std::mt19937 noise{99};
};
Device device;

Device* deviceOf(void* object)
{
    return object == &device ? &device : nullptr;
}

double wavelength(int p)
{
    const double x = has("falling") ? kPixels - 1 - p : p;
    return 350.0 + 0.3174 * x + 1.0e-6 * x * x;
}

double lamp(double wl)
{
    double s = 4000.0 * std::exp(-std::pow((wl - 650.0) / 200.0, 2));
    for (double line : {435.8, 546.1, 763.5, 811.5, 912.3})
        s += 12000.0 * std::exp(-0.5 * std::pow((wl - line) / 1.0, 2));
    return s;
}

HResult copyText(const std::string& text, char* out, int capacity)
{
    return ardeno::sim::copyText(text, out, capacity) ? kOk : kInvalidArgument;
}

} // namespace

RGB_EXPORT HResult RgbCreateInstance(void** object)
{
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    if (has("create-fails"))
        return kClassNotRegistered;
    *object = &device;
    return kOk;
}

RGB_EXPORT HResult RgbRelease(void* object)
{
    Device* d = deviceOf(object);
    if (!d)
        return kInvalidArgument;
    d->open = false;
    return kOk;
}

RGB_EXPORT HResult RgbOpen(void* object, std::int32_t* code)
{
    Device* d = deviceOf(object);
    if (!d || !code)
        return kInvalidArgument;
    if (has("open-error")) {
        *code = -3;
        return kOk;
    }
    d->open = true;
    *code = 0;
    return kOk;
}

RGB_EXPORT HResult RgbClose(void* object, std::int32_t* code)
{
    Device* d = deviceOf(object);
    if (!d || !code)
        return kInvalidArgument;
    *code = d->open ? 0 : -1;
    d->open = false;
    d->running = false;
    return kOk;
}

RGB_EXPORT HResult RgbIsOpen(void* object, std::int16_t* open)
{
    Device* d = deviceOf(object);
    if (!d || !open)
        return kInvalidArgument;
    *open = d->open ? -1 : 0;
    return kOk;
}

#define TEXT_METHOD(name, value)                                                                                       \
    RGB_EXPORT HResult name(void* object, char* text, std::int32_t capacity)                                          \
    {                                                                                                                  \
        Device* d = deviceOf(object);                                                                                  \
        if (!d)                                                                                                        \
            return kInvalidArgument;                                                                                   \
        return copyText(d->open ? std::string(value) : std::string(), text, capacity);                                 \
    }
TEXT_METHOD(RgbGetManufacturer, "Broadcom Inc.")
TEXT_METHOD(RgbGetModel, "Mini VIS simulated")
TEXT_METHOD(RgbGetSerialNumber, "SIM-BC23A0815")
TEXT_METHOD(RgbGetDeviceName, "Mini VIS simulated (SIM-BC23A0815)")

#define FLOAT_GETTER(name, expression)                                                                                 \
    RGB_EXPORT HResult name(void* object, float* value)                                                                \
    {                                                                                                                  \
        Device* d = deviceOf(object);                                                                                  \
        if (!d || !value)                                                                                              \
            return kInvalidArgument;                                                                                   \
        if (!d->open)                                                                                                  \
            return kNotOpen;                                                                                           \
        *value = (expression);                                                                                         \
        return kOk;                                                                                                    \
    }
FLOAT_GETTER(RgbGetExposureTime, has("exposure-nan") ? std::nanf("") : d->exposure)
FLOAT_GETTER(RgbGetMinExposureTime, 0.002f)
FLOAT_GETTER(RgbGetMaxExposureTime, 60.0f)

RGB_EXPORT HResult RgbSetExposureTime(void* object, float seconds)
{
    Device* d = deviceOf(object);
    if (!d || !(seconds > 0))
        return kInvalidArgument;
    if (!d->open)
        return kNotOpen;
    d->exposure = std::clamp(seconds, 0.002f, 60.0f);
    return kOk;
}

RGB_EXPORT HResult RgbGetAverages(void* object, std::int32_t* averages)
{
    Device* d = deviceOf(object);
    if (!d || !averages)
        return kInvalidArgument;
    if (!d->open)
        return kNotOpen;
    *averages = d->averages;
    return kOk;
}

RGB_EXPORT HResult RgbSetAverages(void* object, std::int32_t averages)
{
    Device* d = deviceOf(object);
    if (!d || averages < 1)
        return kInvalidArgument;
    if (!d->open)
        return kNotOpen;
    d->averages = averages;
    return kOk;
}

RGB_EXPORT HResult RgbStartMeasurement(void* object)
{
    Device* d = deviceOf(object);
    if (!d)
        return kInvalidArgument;
    if (!d->open)
        return kNotOpen;
    d->running = true;
    d->started = std::chrono::steady_clock::now();
    return kOk;
}

RGB_EXPORT HResult RgbGetStatus(void* object, std::int32_t* status)
{
    Device* d = deviceOf(object);
    if (!d || !status)
        return kInvalidArgument;
    if (!d->open)
        return kNotOpen;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - d->started).count();
    const bool done = !d->running || ms >= 1000.0 * d->exposure * d->averages;
    if (!done || has("stuck"))
        *status = 2;
    else
        *status = has("status-error") ? 5 : 0;
    return kOk;
}

RGB_EXPORT HResult RgbGetPixelCount(void* object, std::int32_t* count)
{
    Device* d = deviceOf(object);
    if (!d || !count)
        return kInvalidArgument;
    if (!d->open)
        return kNotOpen;
    *count = kPixels;
    return kOk;
}

// The values of an array into values (at most capacity), their number into count.
RGB_EXPORT HResult RgbGetWavelengths(void* object, double* values, std::int32_t capacity, std::int32_t* count)
{
    Device* d = deviceOf(object);
    if (!d || !values || !count || capacity < kPixels)
        return kInvalidArgument;
    if (!d->open)
        return kNotOpen;
    for (int p = 0; p < kPixels; ++p)
        values[p] = wavelength(p);
    *count = kPixels;
    return kOk;
}

RGB_EXPORT HResult RgbGetSpectrum(void* object, double* values, std::int32_t capacity, std::int32_t* count)
{
    Device* d = deviceOf(object);
    if (!d || !values || !count || capacity < kPixels)
        return kInvalidArgument;
    if (!d->open)
        return kNotOpen;
    const int n = has("short") ? kPixels - 48 : kPixels;
    std::normal_distribution<double> gauss(0.0, 5.0 / std::sqrt(d->averages));
    for (int p = 0; p < n; ++p)
        values[p] = 700.0 + lamp(wavelength(p)) * d->exposure / 0.1 + gauss(d->noise);
    *count = n;
    d->running = false;
    return kOk;
}
