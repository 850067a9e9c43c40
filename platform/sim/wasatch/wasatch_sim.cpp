// Simulated Wasatch Photonics driver ("Wasatch.NET"): the operations of the vendor's component
// server as plain C functions. The server's objects become integer handles: the driver hands
// out spectrometer handles by index, each spectrometer the handle of its EEPROM. Every
// function answers 0 on success and an HRESULT (E_FAIL, E_INVALIDARG) when the call fails.
//
// Two spectrometers of 1024 pixels:
//   0  "WP-785"  a Raman spectrometer with a 785 nm laser and a cooled detector (EEPROM range
//      -15 to 10 °C), three bad pixels (0, 301 and the last one, which read as hot pixels).
//      Its Raman bands of polystyrene stand on a fluorescence background and grow with the
//      laser power; with the laser off it sees only the dark level and noise.
//   1  "WP-VIS"  a spectrometer without laser and cooling looking at a lamp with lines,
//      400 to about 800 nm.
// Counts grow with the integration time. The cooled detector moves at most 10 °C per
// temperature query towards the set point while its cooling is on.
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_WASATCH   comma-separated switches:
//       failing-call        the spectrum call fails
//       failing-laser-power the laser-power call fails
//       bad-pixel-beyond    the EEPROM's bad-pixel list also holds -1, 1024 and 30000
//       length-mismatch     the wavelength and Raman-shift arrays hold one value less than
//                           the spectrum

#include "platform/sim/SimSwitches.h"
#include "platform/sim/SimText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#define WASATCH_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFail = static_cast<int>(0x80004005u);       // E_FAIL
constexpr int kInvalidArg = static_cast<int>(0x80070057u); // E_INVALIDARG
constexpr int kPixels = 1024, kDevices = 2;
constexpr int kEepromBase = 100; // EEPROM handles: 100 + spectrometer handle

bool has(const char* flag)
{
    return ardeno::sim::switchSet("ARDENO_SIM_WASATCH", flag);
}

struct Device {
    const char* model;
    const char* serial;
    bool laser, cooling;
    int minMs, maxMs;
    std::int16_t excitation, tempMin, tempMax;
    int integrationMs = 100;
    bool tecOn = false;
    float setPoint = 20.0f, temperature = 20.0f;
    bool laserOn = false;
    float laserFraction = 0.0f;
};

Device devices[kDevices] = {
    {"WP-785 simulated", "SIM-00517", true, true, 10, 20000, 785, -15, 10},
    {"WP-VIS simulated", "SIM-00312", false, false, 1, 60000, 0, 0, 0},
};
bool created = false;
int opened = 0;
std::mt19937 noise(11);

Device* device(int handle)
{
    return created && handle >= 0 && handle < opened ? &devices[handle] : nullptr;
}

Device* eeprom(int handle)
{
    return device(handle - kEepromBase);
}

double wavelength(const Device& d, int p)
{
    return d.laser ? 790.0 + 0.21 * p - 1.0e-5 * p * p : 400.0 + 0.4 * p - 1.0e-5 * p * p;
}

double ramanShift(const Device& d, int p)
{
    return 1.0e7 / d.excitation - 1.0e7 / wavelength(d, p);
}

double gauss(double x, double centre, double width)
{
    return std::exp(-0.5 * std::pow((x - centre) / width, 2));
}

// Light on the detector per 100 ms of integration.
double light(const Device& d, int p)
{
    if (!d.laser) {
        const double wl = wavelength(d, p);
        double s = 4000.0 * gauss(wl, 600.0, 120.0);
        for (double line : {435.8, 546.1, 696.5, 763.5})
            s += 12000.0 * gauss(wl, line, 1.0);
        return s;
    }
    if (!d.laserOn)
        return 0.0;
    const double shift = ramanShift(d, p);
    double s = 1500.0 * gauss(shift, 1800.0, 900.0); // fluorescence
    const double bands[][2] = {{620, 0.25}, {1001, 1.0}, {1031, 0.3}, {1155, 0.2}, {1450, 0.15}, {1602, 0.45}};
    for (const auto& b : bands)
        s += 20000.0 * b[1] * gauss(shift, b[0], 4.0);
    return s * d.laserFraction;
}

int copyText(const char* value, char* text, int capacity)
{
    return ardeno::sim::copyText(value, text, capacity) ? 0 : kInvalidArg;
}

// A safe array handed out: count values, of which at most capacity are copied.
template <class T>
int copyArray(const std::vector<T>& values, T* out, int capacity, int* count)
{
    if (!out || !count || capacity < 0)
        return kInvalidArg;
    *count = static_cast<int>(values.size());
    if (*count > capacity)
        return kInvalidArg;
    std::copy(values.begin(), values.end(), out);
    return 0;
}

std::vector<double> axis(const Device& d, bool shifts)
{
    std::vector<double> x(has("length-mismatch") ? kPixels - 1 : kPixels);
    for (int p = 0; p < static_cast<int>(x.size()); ++p)
        x[static_cast<std::size_t>(p)] = shifts ? ramanShift(d, p) : wavelength(d, p);
    return x;
}

std::vector<std::int16_t> badPixels(const Device& d)
{
    std::vector<std::int16_t> list;
    if (d.laser)
        list = {0, 301, kPixels - 1};
    if (has("bad-pixel-beyond"))
        list.insert(list.end(), {-1, kPixels, 30000});
    return list;
}

} // namespace

// ---- driver ------------------------------------------------------------------------------

// The component's wrapper and its driver instance.
WASATCH_EXPORT int Wasatch_CreateDriver()
{
    created = true;
    return 0;
}

WASATCH_EXPORT int Wasatch_FreeDriver()
{
    created = false;
    opened = 0;
    return 0;
}

// Closes every spectrometer; the next open enumerates afresh.
WASATCH_EXPORT int Wasatch_CloseAllSpectrometers()
{
    if (!created)
        return kFail;
    for (Device& d : devices)
        d.laserOn = false;
    opened = 0;
    return 0;
}

WASATCH_EXPORT int Wasatch_OpenAllSpectrometers(int* count)
{
    if (!created || !count)
        return kFail;
    opened = kDevices;
    *count = opened;
    return 0;
}

WASATCH_EXPORT int Wasatch_GetSpectrometer(int index, int* spectrometer)
{
    if (!device(index) || !spectrometer)
        return kInvalidArg;
    *spectrometer = index;
    return 0;
}

// ---- spectrometer ------------------------------------------------------------------------

WASATCH_EXPORT int Wasatch_GetEEPROM(int spectrometer, int* handle)
{
    if (!device(spectrometer) || !handle)
        return kInvalidArg;
    *handle = kEepromBase + spectrometer;
    return 0;
}

WASATCH_EXPORT int Wasatch_GetSerialNumber(int spectrometer, char* text, int capacity)
{
    const Device* d = device(spectrometer);
    return d ? copyText(d->serial, text, capacity) : kInvalidArg;
}

WASATCH_EXPORT int Wasatch_SetIntegrationTimeMS(int spectrometer, int ms)
{
    Device* d = device(spectrometer);
    if (!d || ms < d->minMs || ms > d->maxMs)
        return kInvalidArg;
    d->integrationMs = ms;
    return 0;
}

WASATCH_EXPORT int Wasatch_SetBoxcarHalfWidth(int spectrometer, int pixels)
{
    return device(spectrometer) && pixels >= 0 ? 0 : kInvalidArg;
}

WASATCH_EXPORT int Wasatch_SetTriggerSource(int spectrometer, int source)
{
    return device(spectrometer) && (source == 0 || source == 1) ? 0 : kInvalidArg;
}

WASATCH_EXPORT int Wasatch_SetDetectorTECEnabled(int spectrometer, std::int16_t on)
{
    Device* d = device(spectrometer);
    if (!d || !d->cooling)
        return kFail;
    d->tecOn = on != 0;
    return 0;
}

WASATCH_EXPORT int Wasatch_SetDetectorTECSetpointDegC(int spectrometer, float celsius)
{
    Device* d = device(spectrometer);
    if (!d || !d->cooling)
        return kFail;
    d->setPoint = celsius;
    return 0;
}

WASATCH_EXPORT int Wasatch_GetDetectorTemperatureDegC(int spectrometer, float* celsius)
{
    Device* d = device(spectrometer);
    if (!d || !celsius)
        return kInvalidArg;
    const float target = d->tecOn ? d->setPoint : 20.0f;
    d->temperature += std::clamp(target - d->temperature, -10.0f, 10.0f);
    *celsius = d->temperature;
    return 0;
}

WASATCH_EXPORT int Wasatch_SetLaserPowerPercentage(int spectrometer, float fraction, int* result)
{
    Device* d = device(spectrometer);
    if (!d || !d->laser || !(fraction >= 0.0f && fraction <= 1.0f))
        return kInvalidArg;
    if (has("failing-laser-power"))
        return kFail;
    d->laserFraction = fraction;
    if (result)
        *result = 1;
    return 0;
}

WASATCH_EXPORT int Wasatch_SetLaserEnable(int spectrometer, std::int16_t on)
{
    Device* d = device(spectrometer);
    if (!d || !d->laser)
        return kFail;
    d->laserOn = on != 0;
    return 0;
}

WASATCH_EXPORT int Wasatch_GetLaserEnabled(int spectrometer, std::int16_t* on)
{
    const Device* d = device(spectrometer);
    if (!d || !on)
        return kInvalidArg;
    *on = d->laserOn ? -1 : 0;
    return 0;
}

WASATCH_EXPORT int Wasatch_GetSpectrum(int spectrometer, double* values, int capacity, int* count)
{
    const Device* d = device(spectrometer);
    if (!d || has("failing-call"))
        return kFail;
    std::vector<double> y(kPixels);
    std::normal_distribution<double> n(0.0, 5.0);
    const double scale = d->integrationMs / 100.0;
    for (int p = 0; p < kPixels; ++p)
        y[static_cast<std::size_t>(p)] = std::clamp(std::round(800.0 + light(*d, p) * scale + n(noise)), 0.0, 65535.0);
    for (std::int16_t b : badPixels(*d))
        if (b >= 0 && b < kPixels)
            y[static_cast<std::size_t>(b)] = 60000.0;
    return copyArray(y, values, capacity, count);
}

WASATCH_EXPORT int Wasatch_GetWavelengths(int spectrometer, double* values, int capacity, int* count)
{
    const Device* d = device(spectrometer);
    return d ? copyArray(axis(*d, false), values, capacity, count) : kInvalidArg;
}

WASATCH_EXPORT int Wasatch_GetWavenumbers(int spectrometer, double* values, int capacity, int* count)
{
    const Device* d = device(spectrometer);
    if (!d || !d->laser)
        return kFail;
    return copyArray(axis(*d, true), values, capacity, count);
}

// ---- EEPROM ------------------------------------------------------------------------------

WASATCH_EXPORT int Wasatch_EEPROM_GetModel(int handle, char* text, int capacity)
{
    const Device* d = eeprom(handle);
    return d ? copyText(d->model, text, capacity) : kInvalidArg;
}

WASATCH_EXPORT int Wasatch_EEPROM_GetMinIntegrationTimeMS(int handle, int* ms)
{
    const Device* d = eeprom(handle);
    if (!d || !ms)
        return kInvalidArg;
    *ms = d->minMs;
    return 0;
}

WASATCH_EXPORT int Wasatch_EEPROM_GetMaxIntegrationTimeMS(int handle, int* ms)
{
    const Device* d = eeprom(handle);
    if (!d || !ms)
        return kInvalidArg;
    *ms = d->maxMs;
    return 0;
}

#define EEPROM_INT16(name, expression)                                                                                \
    WASATCH_EXPORT int name(int handle, std::int16_t* value)                                                          \
    {                                                                                                                  \
        const Device* d = eeprom(handle);                                                                              \
        if (!d || !value)                                                                                              \
            return kInvalidArg;                                                                                        \
        *value = static_cast<std::int16_t>(expression);                                                                \
        return 0;                                                                                                      \
    }
EEPROM_INT16(Wasatch_EEPROM_GetExcitationNM, d->excitation)
EEPROM_INT16(Wasatch_EEPROM_GetHasLaser, d->laser ? 1 : 0)
EEPROM_INT16(Wasatch_EEPROM_GetHasCooling, d->cooling ? 1 : 0)
EEPROM_INT16(Wasatch_EEPROM_GetDetectorTempMin, d->tempMin)
EEPROM_INT16(Wasatch_EEPROM_GetDetectorTempMax, d->tempMax)

WASATCH_EXPORT int Wasatch_EEPROM_GetBadPixels(int handle, std::int16_t* indices, int capacity, int* count)
{
    const Device* d = eeprom(handle);
    return d ? copyArray(badPixels(*d), indices, capacity, count) : kInvalidArg;
}
