/*
 * Reads spectra from a spectrometer by calling vendor library functions, looked up by name, on one
 * opaque device pointer that the calls share. Listing creates that pointer, connecting opens the
 * device and caches its identity, exposure and wavelength table, and a read starts a measurement,
 * polls its status and resamples the pixel values over the cached table. Listing must therefore
 * come before connecting, and connecting before reading. ParamsDone tells a read whether averages
 * and exposure still have to be sent. Negative result codes throw, while refusals the code
 * foresees show a message and return false.
 */
#include "acquisition/BroadcomDriver.h"

#include "acquisition/WavelengthTable.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace ardeno {

namespace {

using CreateFn = std::int32_t (*)(void**);
using CodeFn = std::int32_t (*)(void*, std::int32_t*);
using FlagFn = std::int32_t (*)(void*, std::int16_t*);
using TextFn = std::int32_t (*)(void*, char*, std::int32_t);
using FloatOutFn = std::int32_t (*)(void*, float*);
using FloatInFn = std::int32_t (*)(void*, float);
using IntInFn = std::int32_t (*)(void*, std::int32_t);
using VoidFn = std::int32_t (*)(void*);
using ArrayFn = std::int32_t (*)(void*, double*, std::int32_t, std::int32_t*);

// More pixels than any detector of the kind has.
constexpr int MaxPixels = 1 << 16;
constexpr const char* NotConnectedText = "Broadcom: the device is not connected";

} // namespace

BroadcomDriver& broadcomDriver()
{
    static BroadcomDriver driver;
    return driver;
}

BroadcomDriver::BroadcomDriver() : lib_(std::make_unique<platform::VendorLibrary>("RgbDriverKitWrapper")) {}

BroadcomDriver::~BroadcomDriver() = default;

// Only negative codes count as failures; zero and positive ones pass. The code is printed as eight
// hexadecimal digits of its unsigned value, so -1 reads FFFFFFFF.
void BroadcomDriver::check(const char* method, int result) const
{
    if (result < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(result));
        throw BroadcomError(std::string("Broadcom driver kit: ") + method + " failed (0x" + code + ")");
    }
}

bool BroadcomDriver::isOpen()
{
    std::int16_t flag = 0;
    check("IsOpen", lib_->function<FlagFn>("RgbIsOpen")(device_, &flag));
    return flag != 0;
}

// Two codes come back: the call's own result, which throws when negative, and the device's code,
// which is returned for the caller to judge.
int BroadcomDriver::open()
{
    std::int32_t code = 0;
    check("Open", lib_->function<CodeFn>("RgbOpen")(device_, &code));
    return code;
}

int BroadcomDriver::close()
{
    std::int32_t code = 0;
    check("Close", lib_->function<CodeFn>("RgbClose")(device_, &code));
    return code;
}

// The method name is both the function looked up and the name in the error text. The length is
// bounded by the buffer, so a reply that fills all 256 bytes without a terminator is not read past
// its end.
std::string BroadcomDriver::text(const char* method)
{
    char buffer[256] = {};
    check(method, lib_->function<TextFn>(method)(device_, buffer, sizeof buffer));
    return std::string(buffer, ::strnlen(buffer, sizeof buffer));
}

// Finds at most one device, so index 0 is the only one BroadcomConnect accepts. The device is
// opened just to ask its name and closed again, while the pointer is kept for connecting.
void BroadcomDriver::BroadcomGetDeviceList(std::vector<std::string>& deviceList)
{
    BroadcomDeviceCount = 0;
    // A fresh wrapper object for every listing; without one nothing is listed.
    if (device_)
        lib_->function<VoidFn>("RgbRelease")(device_);
    // Cleared before the creation call, so a failing call cannot leave the released pointer in
    // place.
    device_ = nullptr;
    const std::int32_t result = lib_->function<CreateFn>("RgbCreateInstance")(&device_);
    ShowMessage(CreateResultText + std::to_string(result));
    if (result < 0 || !device_) {
        device_ = nullptr;
        return;
    }
    if (!isOpen())
        open();
    const std::string name = text("RgbGetDeviceName");
    if (!name.empty()) {
        BroadcomDeviceCount = 1;
        deviceList.push_back(name);
        // Placeholders for one device until BroadcomConnect fills them. The empty wavelength table
        // makes a read refuse, and the exposure of 0.1 is in seconds.
        BroadcomPixelCounts.assign(1, 0);
        BroadcomExposures.assign(1, 0.1f);
        BroadcomWavelengths.assign(1, {});
    }
    close();
}

// The wavelength table is stored only after the exposure and the pixel count have passed their
// checks, because a read takes a filled table as the sign of a connected device.
bool BroadcomDriver::BroadcomConnect(int k)
{
    if (!device_ || k < 0 || k >= BroadcomDeviceCount) {
        ShowMessage(NotConnectedText);
        return false;
    }
    if (!isOpen()) {
        if (const int code = open(); code < 0) {
            ShowMessage(CannotConnectText + std::to_string(code));
            return false;
        }
    }
    // The device is open by now, so a refusal has to close it again before returning false.
    const auto refuse = [this](const std::string& message) {
        ShowMessage(message);
        close();
        return false;
    };
    const auto i = static_cast<std::size_t>(k);
    BroadcomManufacturer = text("RgbGetManufacturer");
    BroadcomModel = text("RgbGetModel");
    BroadcomSerial = text("RgbGetSerialNumber");
    std::int32_t pixels = 0;
    check("PixelCount", lib_->function<CodeFn>("RgbGetPixelCount")(device_, &pixels));
    float exposure = 0, maxExposure = 0, minExposure = 0;
    check("ExposureTime", lib_->function<FloatOutFn>("RgbGetExposureTime")(device_, &exposure));
    check("MaxExposureTime", lib_->function<FloatOutFn>("RgbGetMaxExposureTime")(device_, &maxExposure));
    check("MinExposureTime", lib_->function<FloatOutFn>("RgbGetMinExposureTime")(device_, &minExposure));
    // A read waits as long as the exposure: one that is no number up to the device's own
    // finite maximum would leave that wait without an end.
    if (!(std::isfinite(maxExposure) && exposure >= 0 && exposure <= maxExposure))
        return refuse("Broadcom: the device reports an unusable exposure time (" + FloatToStr(exposure) +
                      " s, at most " + FloatToStr(maxExposure) + " s)");
    BroadcomExposures[i] = exposure;
    std::int32_t averages = 0;
    check("Averages", lib_->function<CodeFn>("RgbGetAverages")(device_, &averages));
    BroadcomAverages = averages;
    // The device reports seconds, the range is kept in milliseconds: 0.5 becomes 500.
    // BroadcomExposures stays in seconds.
    BroadcomMaxExposure = maxExposure * 1000.0f;
    BroadcomMinExposure = minExposure * 1000.0f;

    // One wavelength per pixel, at least two of them.
    std::vector<double> wl(MaxPixels);
    std::int32_t count = 0;
    check("Wavelengths", lib_->function<ArrayFn>("RgbGetWavelengths")(device_, wl.data(), MaxPixels, &count));
    // Once this passes, count lies between 2 and MaxPixels, so the resize below only cuts off the
    // unused end of the buffer.
    if (pixels < 2 || pixels > MaxPixels || count != pixels)
        return refuse("Broadcom: the device reports " + std::to_string(count) + " wavelengths for " +
                      std::to_string(pixels) + " pixels");
    wl.resize(static_cast<std::size_t>(count));
    BroadcomWavelengths[i] = std::move(wl);
    BroadcomPixelCounts[i] = pixels;
    ParamsDone = false;
    return true;
}

// Takes milliseconds and stores seconds, 250 becoming 0.25; an index without an entry is ignored.
// Nothing is sent here: clearing ParamsDone makes the next read send the value.
void BroadcomDriver::BroadcomSetExposure(int k, double ms)
{
    if (k < 0 || static_cast<std::size_t>(k) >= BroadcomExposures.size())
        return;
    BroadcomExposures[static_cast<std::size_t>(k)] = static_cast<float>(ms / 1000.0);
    ParamsDone = false;
}

void BroadcomDriver::BroadcomSetParameters(int k, const AcquisitionContext& context)
{
    // Without averaging the device makes one scan, and an average number below 1 counts as 1.
    BroadcomAverages = context.Averaging ? std::max(context.AverageNumber, 1) : 1;
    check("SetAverages", lib_->function<IntInFn>("RgbSetAverages")(device_, BroadcomAverages));
    check("SetExposureTime", lib_->function<FloatInFn>("RgbSetExposureTime")(
                                 device_, BroadcomExposures.at(static_cast<std::size_t>(k))));
    // Set last, so that a call that throws leaves it false and the next read sends both values
    // again.
    ParamsDone = true;
}

bool BroadcomDriver::BroadcomGetSpectrum(Spek_Type& spek, int k, const AcquisitionContext& context)
{
    const auto i = static_cast<std::size_t>(k);
    // BroadcomDisconnect empties the tables, so an empty one means not connected. A negative k is
    // refused before i is used as an index.
    if (!device_ || k < 0 || i >= BroadcomWavelengths.size() || BroadcomWavelengths[i].size() < 2) {
        ShowMessage(NotConnectedText);
        return false;
    }
    if (!ParamsDone)
        BroadcomSetParameters(k, context);
    const int a = std::max(context.AverageNumber, 1);
    const double e = BroadcomExposures[i];
    const double total = a * e * 1000.0; // ms
    // The pause between two polls is about a fifth of the measuring time: 4 averages of 0.25 s
    // give a total of 1000 ms and a pause of 201 ms. The added 1 keeps it above zero for a zero
    // exposure.
    const int w = static_cast<int>(std::ceil(total / 5.0)) + 1;
    // Taken before the start, so the spectrum's time marks the beginning of its measurement, in
    // seconds since the first tick.
    const double zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;

    check("StartMeasurement", lib_->function<VoidFn>("RgbStartMeasurement")(device_));
    // The device measures for averages x exposure; one that stays busy ends the wait.
    const double deadline = TickCountMs() + total + WaitMarginMs;
    auto status = lib_->function<CodeFn>("RgbGetStatus");
    for (;;) {
        std::int32_t s = 0;
        check("Status", status(device_, &s));
        // Status 0 ends the wait, 2 means poll again, and any other value gives up with the fatal
        // message.
        if (s == 0)
            break;
        if (s != 2) {
            ShowMessage(FatalText);
            return false;
        }
        if (TickCountMs() > deadline) {
            ShowMessage(TimeoutText);
            return false;
        }
        // Longer measurements wait through Delay, inside which other commands can run, hence the
        // second check of the table. Up to 100 ms the thread just sleeps, at most 21 ms a turn.
        if (total > 100) {
            Delay(w);
            // A command run inside the wait may have disconnected the device.
            if (!device_ || i >= BroadcomWavelengths.size() || BroadcomWavelengths[i].size() < 2) {
                ShowMessage(NotConnectedText);
                return false;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(w));
        }
        if (total >= 1000 && context.advanceProgress && context.TotalAcquTime > 0)
            context.advanceProgress(static_cast<double>(w) / context.TotalAcquTime);
    }

    const std::vector<double>& wl = BroadcomWavelengths[i];
    // One slot more than the table has pixels, so a device that delivers one value too many shows
    // it in count and is refused. The spare slot is dropped after the check.
    std::vector<double> values(wl.size() + 1);
    std::int32_t count = 0;
    check("Spectrum", lib_->function<ArrayFn>("RgbGetSpectrum")(device_, values.data(),
                                                              static_cast<std::int32_t>(values.size()), &count));
    if (count != static_cast<std::int32_t>(wl.size()) || count != BroadcomPixelCounts[i]) {
        ShowMessage(InvalidSpectrumText);
        return false;
    }
    values.resize(wl.size());
    spek.BelichtungsZeit = BroadcomExposures[i] * 1000.0f; // the device's exposure in ms, as it holds it
    spek.Text4 = "BroadCom_acquired";
    spek.Zeit = zeit;
    // Each pixel's value with its own wavelength; a falling table still gives a rising axis.
    StoreResampled(spek, ResampleWavelengthTable(wl, values));
    return true;
}

// The tables are emptied first, so reads refuse from here on whatever close returns. A device that
// is already closed counts as success, and the pointer stays for a later connect.
bool BroadcomDriver::BroadcomDisconnect()
{
    for (auto& table : BroadcomWavelengths)
        table.clear();
    ParamsDone = false;
    if (!device_ || !isOpen())
        return true;
    return close() == 0;
}

namespace {

// Fits the general device interface onto the shared driver object and holds no state of its own.
class BroadcomKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { broadcomDriver().BroadcomGetDeviceList(list); }
    bool connect(int k) override { return broadcomDriver().BroadcomConnect(k); }
    bool read(Spek_Type& spek, int k, const AcquisitionContext& context) override
    {
        return broadcomDriver().BroadcomGetSpectrum(spek, k, context);
    }
    bool disconnect() override { return broadcomDriver().BroadcomDisconnect(); }
    void setExposure(int k, double ms) override { broadcomDriver().BroadcomSetExposure(k, ms); }
    void parametersChanged(int) override { broadcomDriver().ParamsDone = false; }
    bool averagesInside() const override { return true; }
    std::vector<std::string> identityLines() const override
    {
        const BroadcomDriver& d = broadcomDriver();
        return {"spectrometer manufacturer = " + d.BroadcomManufacturer,
                "spectrometer model name = " + d.BroadcomModel, "spectrometer SN = " + d.BroadcomSerial};
    }
};

} // namespace

DeviceDriver& broadcomDeviceDriver()
{
    static BroadcomKind kind;
    return kind;
}

} // namespace ardeno
