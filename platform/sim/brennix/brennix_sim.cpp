// Simulated Brennix spectrometer library ("qzdll"). The vendor's library is reached by
// ordinal; here each ordinal is exported under a name (see the driver's ordinal table).
//
// A 1024-pixel spectrometer (about 350 to 1000 nm) looking at a lamp with a few lines. Its
// memory holds the identification text at 0x20 ("BRX1024#..."), and the four wavelength
// coefficients as 32-byte decimal texts at 0x80, 0xA0, 0xC0 and 0xE0; the wavelength of pixel
// p is c3 + c1 p / 2 + c2 p² / 4 + c4 p³ / 8. The first 13 pixels are black. A scan read
// answers 1 until the exposure since the last delivered scan has passed.
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_BRENNIX_DEVICES  number of devices (default 1)
//   ARDENO_SIM_BRENNIX          comma-separated switches:
//       unprintable     coefficient 1 holds an unprintable byte
//       non-numeric     coefficient 2 is printable but no number
//       answer-2        scan reads answer 2 (time-out)
//       answer-3        scan reads answer 3 (fatal error)
//       always-1        scan reads always answer 1 (not ready)
//       answer-7        scan reads answer 7 (a code the library does not document)

#include "platform/sim/SimSwitches.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#define QZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPixels = 1024;
const double kCoefficients[4] = {1.27, -0.0004, 350.0, 0.0};

bool has(const char* flag)
{
    return ardeno::sim::switchSet("ARDENO_SIM_BRENNIX", flag);
}

int deviceCount()
{
    const char* env = std::getenv("ARDENO_SIM_BRENNIX_DEVICES");
    return env ? std::clamp(std::atoi(env), 0, 16) : 1;
}

bool open = false;
int exposureMs = 100;
Clock::time_point readyAt;
std::mt19937 noise(99);

double wavelength(int p)
{
    const double c1 = kCoefficients[0], c2 = kCoefficients[1], c3 = kCoefficients[2], c4 = kCoefficients[3];
    return c3 + c1 * p / 2 + c2 * p * p / 4 + c4 * p * p * p / 8;
}

double lamp(double wl)
{
    double s = 6000.0 * std::exp(-std::pow((wl - 620.0) / 200.0, 2));
    for (double line : {435.8, 546.1, 706.5, 811.5})
        s += 20000.0 * std::exp(-0.5 * std::pow((wl - line) / 1.5, 2));
    return s;
}

} // namespace

QZ_EXPORT int qzOpen()
{
    open = true;
    readyAt = Clock::now();
    return 0;
}

QZ_EXPORT int qzClose()
{
    open = false;
    return 0;
}

QZ_EXPORT int qzSetIntegrationTime(int ms)
{
    exposureMs = std::max(ms, 1);
    readyAt = Clock::now() + std::chrono::milliseconds(exposureMs);
    return 0;
}

QZ_EXPORT int qzScanSettings(int, int, int)
{
    return 0;
}

QZ_EXPORT int qzSetXTiming(int)
{
    return 0;
}

QZ_EXPORT int qzDeviceCount()
{
    return open ? deviceCount() : 0;
}

QZ_EXPORT int qzReadScan(int device, float* buffer)
{
    if (!open || device < 1 || device > deviceCount() || !buffer)
        return 3;
    if (has("answer-2"))
        return 2;
    if (has("answer-3"))
        return 3;
    if (has("answer-7"))
        return 7;
    if (has("always-1") || Clock::now() < readyAt) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        return 1;
    }
    std::normal_distribution<double> gauss(0.0, 8.0);
    for (int p = 0; p < 2048; ++p) {
        const double light = p < 13 || p >= kPixels ? 0.0 : lamp(wavelength(p)) * exposureMs / 100.0;
        buffer[p] = static_cast<float>(std::clamp(800.0 + light + gauss(noise), 0.0, 65535.0));
    }
    readyAt = Clock::now() + std::chrono::milliseconds(exposureMs);
    return 0;
}

QZ_EXPORT bool qzReadMemory(int device, int address, unsigned char* buffer)
{
    if (!open || device < 1 || device > deviceCount() || !buffer)
        return false;
    std::memset(buffer, 0, 32);
    std::string text;
    if (address == 0x20) {
        text = "BRX1024 simulated#SIM-" + std::to_string(40 + device);
    } else if (address >= 0x80 && address <= 0xE0 && (address - 0x80) % 0x20 == 0) {
        const int k = (address - 0x80) / 0x20;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.13f", kCoefficients[k]);
        text = buf;
        if (k == 1 && has("non-numeric"))
            text = "not a number, sorry";
        if (k == 0 && has("unprintable"))
            text[2] = '\x01';
    } else {
        return false;
    }
    std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), 32));
    return true;
}
