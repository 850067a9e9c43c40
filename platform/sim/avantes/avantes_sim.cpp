// Simulated Avantes spectrometer library ("avaspec").
//
// Several USB spectrometers, each a 2048-pixel line sensor behind a grating, looking at a
// halogen lamp with a few emission lines. Every device keeps a 63484-byte configuration block:
// sensor type at byte 68, pixel count at 69, the calibration's integration time at 259 and one
// intensity calibration factor per pixel from 263 on, the stand-alone flag at 49427 and the
// stand-alone measurement configuration (41 bytes) at 49428. Counts are 16-bit, with a dark
// level of about 1200 counts.
//
// A measurement started with a ready callback runs on its own thread: after integration time
// × averages the callback is called with (0, handle) from that thread. Without a callback the
// caller polls (AVS_PollScan).
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_AVANTES_DEVICES  number of devices on the bus (default 2)
//   ARDENO_SIM_AVANTES          comma-separated switches:
//       no-device        AVS_Init finds nothing
//       activate         AVS_Activate fails (1000)
//       falling          the wavelengths fall with the pixel index
//       bad-range        the stand-alone block's stop pixel lies beyond the sensor
//       big-sensor       the block reports more pixels than its calibration table can hold
//       never-ready      measurements never finish
//       overcount        AVS_GetList reports more devices than it wrote
//   ARDENO_SIM_AVANTES_FAIL     "call=code" pairs (calls: getparameter, prepare, measure, stop,
//                               scope, poll) making that call answer the error code

#include "platform/sim/SimSwitches.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#define AVS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kIdentityBytes = 75;
constexpr int kConfigBytes = 63484;
constexpr int kMeasConfigBytes = 41;
// Byte 49427, the stand-alone flag, stays 0 (off) in every device configuration given out.
constexpr int kStandAloneConfig = 49428;
constexpr int kInvalidHandle = 1000;
constexpr int kMaxDevices = 127;

using ReadyCallback = void (*)(int wparam, int lparam);

bool has(const char* flag)
{
    return ardeno::sim::switchSet("ARDENO_SIM_AVANTES", flag);
}

// The code an injected failure gives a call, 0 when it has none.
int injected(const char* call)
{
    const char* env = std::getenv("ARDENO_SIM_AVANTES_FAIL");
    if (!env)
        return 0;
    const std::string all = std::string(",") + env;
    const std::string key = std::string(",") + call + "=";
    const auto at = all.find(key);
    return at == std::string::npos ? 0 : std::atoi(all.c_str() + at + key.size());
}

int deviceCount()
{
    if (has("no-device"))
        return 0;
    const char* env = std::getenv("ARDENO_SIM_AVANTES_DEVICES");
    return std::clamp(env ? std::atoi(env) : 2, 0, kMaxDevices);
}

template <class T>
void put(std::vector<std::uint8_t>& block, int at, T value)
{
    std::memcpy(block.data() + at, &value, sizeof value);
}

template <class T>
T get(const std::uint8_t* block, int at)
{
    T v;
    std::memcpy(&v, block + at, sizeof v);
    return v;
}

struct Device {
    int index = 0;
    int handle = kInvalidHandle;
    std::vector<std::uint8_t> measConfig = std::vector<std::uint8_t>(kMeasConfigBytes, 0);
    bool prepared = false;
    // A running measurement.
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    bool cancel = false;
    bool pending = false;
    std::chrono::steady_clock::time_point readyAt;
    std::vector<double> data;
    std::mt19937 noise;

    Device() = default;
    Device(const Device&) = delete;
    ~Device() { stop(); }

    int pixels() const { return 2048; }
    // Device 0 covers 200..1100 nm, the others 350..1000 nm.
    double wavelength(int p) const
    {
        const double x = static_cast<double>(p) / (pixels() - 1);
        const double wl = index == 0 ? 200.0 + 900.0 * x - 12.0 * x * x : 350.0 + 650.0 * x - 8.0 * x * x;
        return has("falling") ? (index == 0 ? 1300.0 : 1350.0) - wl : wl;
    }
    float calibrationFactor(int p) const { return static_cast<float>(2.0 + 0.5 * std::sin(p * 0.003)); }
    float integrationTime() const { return get<float>(measConfig.data(), 4); }
    std::uint32_t averages() const { return std::max<std::uint32_t>(get<std::uint32_t>(measConfig.data(), 12), 1); }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            cancel = true;
        }
        wake.notify_all();
        if (worker.joinable())
            worker.join();
        std::lock_guard<std::mutex> lock(mutex);
        cancel = false;
        pending = false;
    }
};

// Set once the device table is gone (the process ends before its callers' own static objects).
bool libraryGone = false;

struct DeviceTable {
    std::vector<Device> list = std::vector<Device>(kMaxDevices);
    DeviceTable()
    {
        for (int i = 0; i < kMaxDevices; ++i) {
            list[static_cast<std::size_t>(i)].index = i;
            list[static_cast<std::size_t>(i)].noise.seed(static_cast<unsigned>(1000 + i));
        }
    }
    ~DeviceTable() { libraryGone = true; }
};

std::vector<Device>& devices()
{
    static DeviceTable table;
    return table.list;
}

Device* byHandle(int handle)
{
    if (handle == kInvalidHandle || libraryGone)
        return nullptr;
    for (Device& d : devices())
        if (d.handle == handle)
            return &d;
    return nullptr;
}

std::string serialOf(int i)
{
    // Nine characters, as the device's field holds them.
    return "SIM-" + std::to_string(10001 + i).substr(0, 5);
}

// Counts per 100 ms: a halogen continuum and a few lines.
double lampSignal(double wl)
{
    const double continuum = 12000.0 * std::exp(-std::pow((wl - 680.0) / 240.0, 2));
    struct Line { double centre, height, width; };
    static const Line lines[] = {{404.7, 8000, 1.2}, {435.8, 16000, 1.2}, {546.1, 24000, 1.2},
                                 {696.5, 9000, 1.4}, {763.5, 11000, 1.4}, {912.3, 6000, 1.6}};
    double s = continuum;
    for (const Line& l : lines)
        s += l.height * std::exp(-0.5 * std::pow((wl - l.centre) / l.width, 2));
    return s;
}

void measureInto(Device& d)
{
    const int n = d.pixels();
    const double t = d.integrationTime();
    const double avg = d.averages();
    std::normal_distribution<double> gauss(0.0, 12.0 / std::sqrt(avg));
    d.data.assign(static_cast<std::size_t>(n), 0.0);
    for (int p = 0; p < n; ++p) {
        const double dark = 1200.0 + 30.0 * std::sin(p * 0.021);
        const double v = dark + lampSignal(d.wavelength(p)) * t / 100.0 + gauss(d.noise);
        d.data[static_cast<std::size_t>(p)] = std::clamp(std::round(v), 0.0, 65535.0);
    }
}

} // namespace

extern "C" {

struct AvsIdentity {
    char SerialNumber[10];
    char UserFriendlyName[64];
    unsigned char Status;
};
static_assert(sizeof(AvsIdentity) == kIdentityBytes);

AVS_EXPORT int AVS_Register(void*)
{
    return 1;
}

AVS_EXPORT int AVS_Init(short port)
{
    if (port != 0)
        return -1;
    return deviceCount();
}

AVS_EXPORT int AVS_Done()
{
    if (libraryGone)
        return 0;
    for (Device& d : devices()) {
        d.stop();
        d.handle = kInvalidHandle;
        d.prepared = false;
    }
    return 0;
}

AVS_EXPORT int AVS_UpdateUSBDevices()
{
    return deviceCount();
}

AVS_EXPORT int AVS_GetList(unsigned int listBytes, unsigned int* requiredBytes, AvsIdentity* list)
{
    const int n = deviceCount();
    if (requiredBytes)
        *requiredBytes = static_cast<unsigned>(n * kIdentityBytes);
    if (!list)
        return -1;
    const int room = static_cast<int>(listBytes / kIdentityBytes);
    const int written = std::min(n, room);
    for (int i = 0; i < written; ++i) {
        AvsIdentity id{};
        const std::string serial = serialOf(i);
        std::memcpy(id.SerialNumber, serial.data(), std::min<std::size_t>(serial.size(), 9));
        const std::string name = i == 0 ? "AvaSpec-ULS2048 simulated" : "AvaSpec-2048L simulated";
        std::memcpy(id.UserFriendlyName, name.data(), name.size());
        id.Status = 1;
        list[i] = id;
    }
    return has("overcount") ? n + 5 : written;
}

AVS_EXPORT int AVS_Activate(const AvsIdentity* identity)
{
    if (!identity || has("activate") || libraryGone)
        return kInvalidHandle;
    const std::string serial(identity->SerialNumber, ::strnlen(identity->SerialNumber, 10));
    for (int i = 0; i < deviceCount(); ++i)
        if (serialOf(i) == serial) {
            Device& d = devices()[static_cast<std::size_t>(i)];
            d.stop();
            static int nextHandle = 1;
            d.handle = nextHandle++;
            if (nextHandle == kInvalidHandle)
                ++nextHandle;
            d.prepared = false;
            return d.handle;
        }
    return kInvalidHandle;
}

AVS_EXPORT bool AVS_Deactivate(int handle)
{
    Device* d = byHandle(handle);
    if (!d)
        return false;
    d->stop();
    d->handle = kInvalidHandle;
    d->prepared = false;
    return true;
}

AVS_EXPORT int AVS_SetSyncMode(int handle, unsigned char)
{
    return byHandle(handle) ? 0 : -4;
}

AVS_EXPORT int AVS_UseHighResAdc(int handle, bool)
{
    return byHandle(handle) ? 0 : -4;
}

AVS_EXPORT int AVS_GetVersionInfo(int handle, char* fpga, char* firmware, char* dll)
{
    if (!byHandle(handle))
        return -4;
    std::strncpy(fpga, "004.000.0.0", 16);
    std::strncpy(firmware, "001.011.000.000", 16);
    std::strncpy(dll, "9.14.0.0 sim", 16);
    return 0;
}

AVS_EXPORT int AVS_GetParameter(int handle, unsigned int size, unsigned int* required, std::uint8_t* config)
{
    Device* d = byHandle(handle);
    if (!d)
        return -4;
    if (required)
        *required = kConfigBytes;
    if (const int code = injected("getparameter"))
        return code;
    if (size < kConfigBytes || !config)
        return -9;
    std::vector<std::uint8_t> block(kConfigBytes, 0);
    const bool big = has("big-sensor");
    const int pixels = big ? 20000 : d->pixels();
    block[68] = d->index == 0 ? 10 : 15; // ILX511, HAMS11071_2048x16
    put<std::uint16_t>(block, 69, static_cast<std::uint16_t>(pixels));
    put<float>(block, 259, 100.0f);
    for (int p = 0; p < d->pixels(); ++p)
        put<float>(block, 263 + 4 * p, d->calibrationFactor(p));
    put<std::uint16_t>(block, kStandAloneConfig + 0, 0);
    put<std::uint16_t>(block, kStandAloneConfig + 2,
                       static_cast<std::uint16_t>(has("bad-range") ? pixels : pixels - 1));
    put<float>(block, kStandAloneConfig + 4, 50.0f);
    put<std::uint32_t>(block, kStandAloneConfig + 12, 10);
    block[kStandAloneConfig + 18] = 3; // smoothing the driver switches off
    std::memcpy(config, block.data(), kConfigBytes);
    return 0;
}

AVS_EXPORT int AVS_SetParameter(int handle, const std::uint8_t* config)
{
    if (!byHandle(handle))
        return -4;
    return config ? 0 : -1;
}

AVS_EXPORT int AVS_SetSensitivityMode(int handle, unsigned int)
{
    return byHandle(handle) ? 0 : -4;
}

AVS_EXPORT int AVS_SetPrescanMode(int handle, bool)
{
    return byHandle(handle) ? 0 : -4;
}

AVS_EXPORT int AVS_GetLambda(int handle, double* wavelengths)
{
    Device* d = byHandle(handle);
    if (!d || !wavelengths)
        return -4;
    for (int p = 0; p < d->pixels(); ++p)
        wavelengths[p] = d->wavelength(p);
    return 0;
}

AVS_EXPORT int AVS_SetPwmOut(int handle, unsigned char, unsigned int, unsigned char)
{
    return byHandle(handle) ? 0 : -4;
}

AVS_EXPORT int AVS_PrepareMeasure(int handle, const std::uint8_t* measConfig)
{
    Device* d = byHandle(handle);
    if (!d)
        return -4;
    if (const int code = injected("prepare"))
        return code;
    if (!measConfig)
        return -1;
    const auto start = get<std::uint16_t>(measConfig, 0);
    const auto stop = get<std::uint16_t>(measConfig, 2);
    if (start > stop || stop >= d->pixels())
        return -10;
    if (get<float>(measConfig, 4) <= 0)
        return -1;
    d->stop();
    std::memcpy(d->measConfig.data(), measConfig, kMeasConfigBytes);
    d->prepared = true;
    return 0;
}

AVS_EXPORT int AVS_Measure(int handle, ReadyCallback ready, short count)
{
    Device* d = byHandle(handle);
    if (!d)
        return -4;
    if (const int code = injected("measure"))
        return code;
    if (!d->prepared || count != 1)
        return d->prepared ? -1 : -21;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->pending)
            return -5;
    }
    if (d->worker.joinable())
        d->worker.join();
    const auto duration = std::chrono::microseconds(
        static_cast<long long>(d->integrationTime() * 1000.0 * static_cast<double>(d->averages())));
    std::lock_guard<std::mutex> lock(d->mutex);
    d->pending = true;
    d->readyAt = std::chrono::steady_clock::now() + duration;
    if (has("never-ready"))
        d->readyAt += std::chrono::hours(24);
    if (ready)
        d->worker = std::thread([d, ready] {
            std::unique_lock<std::mutex> lock(d->mutex);
            if (d->wake.wait_until(lock, d->readyAt, [d] { return d->cancel; }))
                return;
            measureInto(*d);
            d->pending = false;
            const int h = d->handle;
            lock.unlock();
            ready(0, h);
        });
    return 0;
}

AVS_EXPORT int AVS_PollScan(int handle)
{
    Device* d = byHandle(handle);
    if (!d)
        return -4;
    if (const int code = injected("poll"))
        return code;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->pending)
        return d->data.empty() ? 0 : 1;
    if (std::chrono::steady_clock::now() < d->readyAt)
        return 0;
    measureInto(*d);
    d->pending = false;
    return 1;
}

AVS_EXPORT int AVS_GetScopeData(int handle, unsigned int* timeStamp, double* values)
{
    Device* d = byHandle(handle);
    if (!d)
        return -4;
    if (const int code = injected("scope"))
        return code;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->pending || d->data.empty() || !values)
        return -5;
    if (timeStamp)
        *timeStamp = 0;
    const auto start = get<std::uint16_t>(d->measConfig.data(), 0);
    const auto stop = get<std::uint16_t>(d->measConfig.data(), 2);
    for (int p = start; p <= stop; ++p)
        values[p - start] = d->data[static_cast<std::size_t>(p)];
    d->data.clear();
    return 0;
}

AVS_EXPORT int AVS_StopMeasure(int handle)
{
    Device* d = byHandle(handle);
    if (!d)
        return -4;
    if (const int code = injected("stop"))
        return code;
    d->stop();
    return 0;
}

} // extern "C"
