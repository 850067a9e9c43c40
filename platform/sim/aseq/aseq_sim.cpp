// Simulated ASEQ spectrometer library ("spectrlib_shared").
//
// A 3648-pixel line camera behind a grating (about 200 to 1100 nm) that looks at a lamp with
// a few emission lines on a broad continuum. The first 16 pixels (the last 16 when the
// wavelengths fall) are covered and see only the dark signal, a level of 1500 counts with a
// fixed pattern of +-40 counts along the sensor. The flash memory holds an 18-byte identity and
// a text with one wavelength per pixel from line 12 and one sensitivity factor per pixel
// from line 3666. Frames are 16-bit words: 32 header words, then pixel p at word 32 + p.
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_ASEQ_DEVICES   number of devices (default 1)
//   ARDENO_SIM_ASEQ           comma-separated switches:
//       refuse-connect   connect returns an error code
//       reversed         the stored wavelengths fall with the pixel index
//       never-ready      the status never reports a ready frame
//       status-error     the status reports an error word (3)
//       bad-number       a stored wavelength is not a number
//       short-flash      the stored text ends after a few hundred wavelengths
//       bad-format       the frame format reports a last pixel beyond the frame buffer
//       silent-format    the frame format call fails without filling anything in
//   ARDENO_SIM_ASEQ_LATENCY_MS  extra time before a frame is ready (default 0)
//
// The scene in front of the slit, read at every frame:
//   ARDENO_SIM_ASEQ_SCENE     lamp (default): the lamp alone
//                             dark: the shutter closed, only the dark signal
//                             sample: the lamp through a filter of transmittance
//                                     T(wl) = 0.25 + 0.6 / (1 + exp(-(wl - 600) / 30))

#include "platform/sim/SimSwitches.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#define ASEQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kPixels = 3648;
constexpr int kFrameWords = 4001;
constexpr int kHeaderWords = 32;
constexpr int kFlashBytes = 16 * 6000;

struct Device {
    bool connected = false;
    std::uint16_t first = 0, last = kPixels - 1;
    std::uint8_t reduction = 0;
    std::uint16_t scans = 1, blankScans = 0;
    std::uint8_t scanMode = 0, triggerMode = 0, triggerFront = 0;
    std::uint32_t exposure10us = 10000; // 100 ms
    bool triggered = false;
    std::chrono::steady_clock::time_point readyAt;
    std::vector<std::uint16_t> frame = std::vector<std::uint16_t>(kFrameWords, 0);
    std::mt19937 noise{12345};
};

Device device;

bool has(const char* flag)
{
    return ardeno::sim::switchSet("ARDENO_SIM_ASEQ", flag);
}

int envInt(const char* name, int fallback)
{
    const char* env = std::getenv(name);
    return env ? std::atoi(env) : fallback;
}

double wavelengthOfPixel(int p, bool reversed)
{
    const double x = static_cast<double>(p) / (kPixels - 1);
    const double wl = 200.0 + 900.0 * x - 15.0 * x * x;
    return reversed ? 1085.0 + 200.0 - wl : wl;
}

double wavelengthOfPixel(int p)
{
    return wavelengthOfPixel(p, has("reversed"));
}

// Pixels under the sensor's cover.
bool coveredPixel(int p, bool reversed)
{
    return reversed ? p >= kPixels - 16 : p < 16;
}

double darkOfPixel(int p)
{
    return 1500.0 + 40.0 * std::sin(p * 0.013);
}

double filterTransmittance(double wl)
{
    return 0.25 + 0.6 / (1.0 + std::exp(-(wl - 600.0) / 30.0));
}

enum class Scene { Lamp, Dark, Sample };

Scene currentScene()
{
    const char* env = std::getenv("ARDENO_SIM_ASEQ_SCENE");
    const std::string scene = env ? env : "lamp";
    return scene == "dark" ? Scene::Dark : scene == "sample" ? Scene::Sample : Scene::Lamp;
}

// Light reaching a pixel relative to the lamp alone.
double sceneFactor(Scene scene, double wl)
{
    switch (scene) {
    case Scene::Dark: return 0.0;
    case Scene::Sample: return filterTransmittance(wl);
    case Scene::Lamp: break;
    }
    return 1.0;
}

double sensitivityOfPixel(int p)
{
    const double x = static_cast<double>(p) / (kPixels - 1);
    return 0.6 + 0.4 * std::sin(3.14159 * x);
}

// Counts per 100 ms of exposure for one pixel: a warm continuum plus emission lines.
double lampSignal(double wl)
{
    const double continuum = 9000.0 * std::exp(-std::pow((wl - 650.0) / 260.0, 2));
    struct Line { double centre, height, width; };
    static const Line lines[] = {{253.7, 6000, 0.9},  {435.8, 14000, 0.9}, {546.1, 22000, 0.9},
                                 {578.0, 9000, 1.1},  {656.3, 12000, 1.0}, {763.5, 7000, 1.2},
                                 {811.5, 5000, 1.2},  {1014.0, 6000, 1.3}};
    double s = continuum;
    for (const Line& l : lines)
        s += l.height * std::exp(-0.5 * std::pow((wl - l.centre) / l.width, 2));
    return s;
}

std::string flashText()
{
    std::string text;
    text += "ASEQ simulated spectrometer\r\n";
    for (int i = 1; i < 12; ++i)
        text += "header line " + std::to_string(i) + "\r\n";
    const int wavelengths = has("short-flash") ? 300 : kPixels;
    char buf[64];
    for (int p = 0; p < wavelengths; ++p) {
        std::snprintf(buf, sizeof buf, "%.4f\r\n", wavelengthOfPixel(p));
        text += (has("bad-number") && p == 17) ? std::string("n/a\r\n") : std::string(buf);
    }
    if (has("short-flash"))
        return text;
    for (int i = 12 + kPixels; i < 3666; ++i)
        text += "\r\n";
    for (int p = 0; p < kPixels; ++p) {
        std::snprintf(buf, sizeof buf, "%.6f\r\n", sensitivityOfPixel(p));
        text += buf;
    }
    return text;
}

std::vector<std::uint8_t> flashImage()
{
    // Identity (model in characters 1..3, serial number in 13..16), then the text; the
    // identity is the start of the text's line 0. The model "SIM" tells the simulation.
    const std::string identity = "SIM rev.B   7315  ";
    const std::string text = identity + flashText();
    std::vector<std::uint8_t> out(kFlashBytes, 0);
    std::memcpy(out.data(), text.data(), std::min<std::size_t>(text.size(), kFlashBytes));
    return out;
}

} // namespace

ASEQ_EXPORT int aseqDeviceCount()
{
    return envInt("ARDENO_SIM_ASEQ_DEVICES", 1);
}

ASEQ_EXPORT int aseqConnect(int deviceNumber)
{
    if (deviceNumber != 0 || has("refuse-connect") || aseqDeviceCount() < 1)
        return -1;
    device = Device();
    device.connected = true;
    return 0;
}

ASEQ_EXPORT int aseqDisconnect()
{
    device.connected = false;
    return 0;
}

ASEQ_EXPORT int aseqReadFlash(std::uint8_t* buffer, std::uint32_t offset, std::uint32_t count)
{
    if (!buffer)
        return -1;
    static thread_local std::vector<std::uint8_t> image;
    image = flashImage();
    for (std::uint32_t i = 0; i < count; ++i)
        buffer[i] = offset + i < image.size() ? image[offset + i] : 0;
    return 0;
}

ASEQ_EXPORT int aseqGetFrameFormat(std::uint16_t* first, std::uint16_t* last, std::uint8_t* reduction,
                                   std::uint16_t* pixelCount)
{
    if (!device.connected || has("silent-format"))
        return -1;
    *first = device.first;
    *last = has("bad-format") ? 5000 : device.last;
    *reduction = device.reduction;
    *pixelCount = static_cast<std::uint16_t>(*last - *first + 1);
    return 0;
}

ASEQ_EXPORT int aseqSetFrameFormat(std::uint16_t first, std::uint16_t last, std::uint8_t reduction,
                                   std::uint16_t* pixelCount)
{
    if (!device.connected || first > last || last >= kFrameWords - kHeaderWords)
        return -1;
    device.first = first;
    device.last = last;
    device.reduction = reduction;
    if (pixelCount)
        *pixelCount = static_cast<std::uint16_t>(last - first + 1);
    return 0;
}

ASEQ_EXPORT int aseqSetAcquisitionParameters(std::uint16_t scans, std::uint16_t blankScans, std::uint8_t scanMode,
                                             std::uint32_t exposure10us, std::uint8_t triggerMode,
                                             std::uint8_t triggerFront)
{
    if (!device.connected)
        return -1;
    device.scans = std::max<std::uint16_t>(scans, 1);
    device.blankScans = blankScans;
    device.scanMode = scanMode;
    device.exposure10us = std::max<std::uint32_t>(exposure10us, 1);
    device.triggerMode = triggerMode;
    device.triggerFront = triggerFront;
    return 0;
}

ASEQ_EXPORT int aseqTriggerAcquisition()
{
    if (!device.connected)
        return -1;
    device.triggered = true;
    const double exposureMs = device.exposure10us / 100.0;
    const int scans = device.scanMode == 3 ? device.scans : 1;
    const auto ms = static_cast<long>(exposureMs * scans) + envInt("ARDENO_SIM_ASEQ_LATENCY_MS", 0);
    device.readyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return 0;
}

ASEQ_EXPORT int aseqGetStatus(std::uint16_t* word1, std::uint16_t* word2)
{
    if (!word1 || !word2)
        return -1;
    *word1 = 0;
    if (has("status-error")) {
        *word2 = 3;
        return 0;
    }
    const bool ready = device.connected && device.triggered && !has("never-ready") &&
                       std::chrono::steady_clock::now() >= device.readyAt;
    *word2 = ready ? 1 : 0;
    return 0;
}

ASEQ_EXPORT int aseqGetFrame(std::uint16_t* buffer, std::uint16_t frameNumber)
{
    if (!device.connected || !buffer)
        return -1;
    const double exposureMs = device.exposure10us / 100.0;
    // Averaging in the device (frame 0xFFFF) lowers the noise by the square root of the scans.
    const int scans = frameNumber == 0xFFFF ? device.scans : 1;
    std::normal_distribution<double> gauss(0.0, 25.0 / std::sqrt(static_cast<double>(scans)));
    std::fill(device.frame.begin(), device.frame.end(), 0);
    const bool reversed = has("reversed");
    const Scene scene = currentScene();
    for (int p = 0; p < kPixels && kHeaderWords + p < kFrameWords; ++p) {
        const double wl = wavelengthOfPixel(p, reversed);
        const double light = coveredPixel(p, reversed) ? 0.0 : lampSignal(wl) * sceneFactor(scene, wl);
        const double signal = light * sensitivityOfPixel(p) * exposureMs / 100.0;
        const double v = std::clamp(darkOfPixel(p) + signal + gauss(device.noise), 0.0, 65535.0);
        device.frame[static_cast<std::size_t>(kHeaderWords + p)] = static_cast<std::uint16_t>(v);
    }
    std::copy(device.frame.begin(), device.frame.end(), buffer);
    device.triggered = false;
    return 0;
}

ASEQ_EXPORT int aseqClearMemory()
{
    return 0;
}
