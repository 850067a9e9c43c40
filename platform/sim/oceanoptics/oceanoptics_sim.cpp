// Simulated Ocean Optics driver ("NETOmniDriver_NET40"): the methods of the vendor's
// component server as plain C functions. Every function answers 0 on success and a non-zero
// code when the server call fails.
//
// One spectrometer (more with ARDENO_SIM_OCEANOPTICS_DEVICES) of 2068 values, the first 20
// of them dark pixels, behind a grating of about 340 to 1020 nm, looking at a lamp with
// lines. The calibration is a third-order polynomial over the pixel index. An optional
// thermo-electric cooler moves its detector a few degrees towards the set point per query.
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_OCEANOPTICS   comma-separated switches:
//       cooler          the device has a thermo-electric cooler
//       falling         the coefficients make the wavelength fall with the pixel index
//       invalid         every spectrum is reported invalid
//       failing-call    getSpectrum_2 fails

#include "platform/sim/SimSwitches.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#define OMNI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kValues = 2068, kDark = 20;
constexpr int kFailed = 1;

bool has(const char* flag)
{
    return ardeno::sim::switchSet("ARDENO_SIM_OCEANOPTICS", flag);
}

int deviceCount()
{
    const char* env = std::getenv("ARDENO_SIM_OCEANOPTICS_DEVICES");
    return env ? std::clamp(std::atoi(env), 0, 16) : 1;
}

bool created = false;
int opened = 0;
int integrationUs = 100000;
double temperature = 22.0, setPoint = -15.0;
std::mt19937 noise(7);

bool valid(int index)
{
    return created && index >= 0 && index < opened;
}

void coefficients(double c[4])
{
    if (has("falling")) {
        c[0] = 1020.0, c[1] = -0.33, c[2] = 0, c[3] = 0;
    } else {
        c[0] = 340.0, c[1] = 0.34, c[2] = -1.0e-5, c[3] = 1.0e-9;
    }
}

double lamp(double wl)
{
    double s = 5000.0 * std::exp(-std::pow((wl - 640.0) / 230.0, 2));
    for (double line : {404.7, 435.8, 546.1, 763.5, 912.3})
        s += 15000.0 * std::exp(-0.5 * std::pow((wl - line) / 1.2, 2));
    return s;
}

} // namespace

OMNI_EXPORT int CreateWrapper()
{
    created = true;
    return 0;
}

OMNI_EXPORT int Dispose()
{
    created = false;
    opened = 0;
    return 0;
}

OMNI_EXPORT int openAllSpectrometers(int* count)
{
    if (!created || !count)
        return kFailed;
    opened = deviceCount();
    *count = opened;
    return 0;
}

OMNI_EXPORT int closeAllSpectrometers()
{
    if (!created)
        return kFailed;
    opened = 0;
    return 0;
}

OMNI_EXPORT int getName(int index, char* text, int capacity)
{
    if (!valid(index) || !text || capacity < 1)
        return kFailed;
    std::strncpy(text, index == 0 ? "QE65000 simulated" : "USB4000 simulated", static_cast<std::size_t>(capacity - 1));
    text[capacity - 1] = 0;
    return 0;
}

OMNI_EXPORT int getSerialNumber(int index, char* text, int capacity)
{
    if (!valid(index) || !text || capacity < 1)
        return kFailed;
    std::strncpy(text, ("SIM-QEB" + std::to_string(1187 + index)).c_str(), static_cast<std::size_t>(capacity - 1));
    text[capacity - 1] = 0;
    return 0;
}

#define SETTER(name)                                                                                                   \
    OMNI_EXPORT int name(int index, int)                                                                               \
    {                                                                                                                  \
        return valid(index) ? 0 : kFailed;                                                                             \
    }
SETTER(setBoxcarWidth_2)
SETTER(setScansToAverage_2)
SETTER(setCorrectForDetectorNonlinearity_2)
SETTER(setCorrectForElectricalDark_2)
SETTER(setStrobeEnable_2)
SETTER(setAutoToggleStrobeLampEnable_2)
SETTER(setExternalTriggerMode_2)

OMNI_EXPORT int setIntegrationTime_2(int index, int microseconds)
{
    if (!valid(index) || microseconds <= 0)
        return kFailed;
    integrationUs = microseconds;
    return 0;
}

OMNI_EXPORT int getCalibrationCoefficientsFromEEProm_2(int index, double* c)
{
    if (!valid(index) || !c)
        return kFailed;
    coefficients(c);
    return 0;
}

OMNI_EXPORT int getNumberOfDarkPixels_2(int index, int* n)
{
    if (!valid(index) || !n)
        return kFailed;
    *n = kDark;
    return 0;
}

OMNI_EXPORT int isFeatureSupportedThermoElectric(int index, int* supported)
{
    if (!valid(index) || !supported)
        return kFailed;
    *supported = has("cooler") ? 1 : 0;
    return 0;
}

OMNI_EXPORT int getDetectorTemperatureCelsius(int index, double* celsius)
{
    if (!valid(index) || !has("cooler") || !celsius)
        return kFailed;
    temperature += std::clamp(setPoint - temperature, -10.0, 10.0);
    *celsius = temperature;
    return 0;
}

OMNI_EXPORT int setDetectorSetPointCelsius(int index, double celsius)
{
    if (!valid(index) || !has("cooler"))
        return kFailed;
    setPoint = celsius;
    return 0;
}

// The cooler's thermo-electric element and its fan.
OMNI_EXPORT int setTECEnable(int index, int)
{
    return valid(index) && has("cooler") ? 0 : kFailed;
}

OMNI_EXPORT int setFanEnable(int index, int)
{
    return valid(index) && has("cooler") ? 0 : kFailed;
}

// The values of one spectrum: elements lowerBound .. lowerBound + count - 1 into values.
OMNI_EXPORT int getSpectrum_2(int index, double* values, int capacity, int* lowerBound, int* count)
{
    if (!valid(index) || !values || !lowerBound || !count || has("failing-call"))
        return kFailed;
    if (capacity < kValues)
        return kFailed;
    double c[4];
    coefficients(c);
    std::normal_distribution<double> gauss(0.0, 6.0);
    for (int p = 0; p < kValues; ++p) {
        const double wl = c[0] + c[1] * p + c[2] * p * p + c[3] * p * p * p;
        const double light = p < kDark ? 0.0 : lamp(wl) * integrationUs / 100000.0;
        values[p] = std::clamp(std::round(1000.0 + light + gauss(noise)), 0.0, 65535.0);
    }
    *lowerBound = 0;
    *count = kValues;
    return 0;
}

OMNI_EXPORT int isSpectrumValid_2(int index, int* validSpectrum)
{
    if (!valid(index) || !validSpectrum)
        return kFailed;
    *validSpectrum = has("invalid") ? 0 : 1;
    return 0;
}
