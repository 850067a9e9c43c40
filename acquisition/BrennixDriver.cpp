/*
 * Lists the spectrometers, reads their calibration and turns raw scans into spectra.
 * BrennixGetDeviceList must run first: it sizes the per-device vectors that connecting, setting
 * the exposure and reading index into, and listed() turns away other indexes. Callers count
 * devices from 0, the library from 1, hence the i + 1 in the calls. Scans land in the one
 * BrennixScanBuffer, which flushing overwrites as well. BrennixKind at the end fits this driver to
 * the DeviceDriver interface and keeps the list texts for connecting.
 */
#include "acquisition/BrennixDriver.h"

#include "acquisition/WavelengthTable.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/Utils.h"
#include "platform/VendorLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace ardeno {

namespace {

// The values are the library's export ordinals and are passed to the lookup as they are, so they
// must not be renumbered.
enum Ordinal { Open = 1, SetIntegrationTime = 3, Close = 4, ScanSettings = 5, XTiming = 7, ReadScan = 8,
               DeviceCount = 9, ReadMemory = 10 };

const std::map<int, std::string>& ordinalSymbols()
{
    static const std::map<int, std::string> table = {
        {Open, "qzOpen"},       {SetIntegrationTime, "qzSetIntegrationTime"}, {Close, "qzClose"},
        {ScanSettings, "qzScanSettings"}, {XTiming, "qzSetXTiming"}, {ReadScan, "qzReadScan"},
        {DeviceCount, "qzDeviceCount"}, {ReadMemory, "qzReadMemory"}};
    return table;
}

using VoidFn = int (*)();
using IntFn = int (*)(int);
using SettingsFn = int (*)(int, int, int);
using ScanFn = int (*)(int, float*);
using MemoryFn = bool (*)(int, int, unsigned char*);

} // namespace

BrennixDriver& brennixDriver()
{
    static BrennixDriver driver;
    return driver;
}

BrennixDriver::BrennixDriver()
    : lib_(std::make_unique<platform::VendorLibrary>("qzdll.dll", ordinalSymbols()))
{
}

BrennixDriver::~BrennixDriver() = default;

// Only the text before the "#" counts: "A1024#512" gives 1024. The test for 1024 comes last and
// wins when both numbers occur.
int BrennixDriver::pixelCountOf(const std::string& deviceId)
{
    const auto hash = deviceId.find('#');
    if (hash == std::string::npos)
        return 2048;
    const std::string before = deviceId.substr(0, hash);
    int pixels = 2048;
    if (before.find("512") != std::string::npos)
        pixels = 512;
    if (before.find("1024") != std::string::npos)
        pixels = 1024;
    return pixels;
}

// A cubic polynomial in p / 2 whose constant term is c[2], not c[0]. With c = {1, 0.004, 200, 0}
// and p = 100 it gives 200 + 50 + 10 = 260.
double BrennixDriver::wavelength(const std::array<double, 4>& c, int p)
{
    const double x = p;
    return c[2] + c[0] * x / 2 + c[1] * x * x / 4 + c[3] * x * x * x / 8;
}

// Reads and discards until one scan succeeds, and gives up silently after 101 attempts. Callers
// first set the integration time to 10, so that the discarded scan is a short one.
void BrennixDriver::flushScan(int n)
{
    auto scan = lib_->function<ScanFn>(ReadScan);
    for (int attempt = 0; attempt < 101; ++attempt)
        if (scan(n, BrennixScanBuffer.data()) == 0)
            return;
}

void BrennixDriver::BrennixGetDeviceList(std::vector<std::string>& deviceList)
{
    lib_->function<VoidFn>(Open)();
    BrennixDeviceCount = std::clamp(lib_->function<VoidFn>(DeviceCount)(), 0, 127);
    if (BrennixDeviceCount > 0) {
        lib_->function<IntFn>(SetIntegrationTime)(10);
        auto memory = lib_->function<MemoryFn>(ReadMemory);
        // Each device adds an entry whatever the memory read answers, so positions stay in step
        // with device numbers. Entries are appended: the list has to arrive empty for index i to
        // mean device i + 1.
        for (int n = 1; n <= BrennixDeviceCount; ++n) {
            flushScan(n);
            unsigned char text[33] = {};
            memory(n, 0x20, text);
            deviceList.emplace_back(reinterpret_cast<const char*>(text), ::strnlen(reinterpret_cast<const char*>(text), 32));
        }
    }
    // A new listing drops earlier calibrations and sets every exposure back to 100.
    BrennixCoefficientLists.assign(static_cast<std::size_t>(BrennixDeviceCount), {});
    BrennixPixelCounts.assign(static_cast<std::size_t>(BrennixDeviceCount), 2048);
    BrennixExposures.assign(static_cast<std::size_t>(BrennixDeviceCount), 100);
}

// A coefficient that cannot be read or is not printable keeps the value the caller passed in c.
// The loop goes on after a failure, so a later one replaces the code: failed reads of 2 and 4
// return 4. Unprintable data changes the code only for the first coefficient.
int BrennixDriver::BrennixReadCoefficients(int n, std::array<double, 4>& c)
{
    lib_->function<IntFn>(SetIntegrationTime)(10);
    flushScan(n);
    int code = 0;
    auto memory = lib_->function<MemoryFn>(ReadMemory);
    for (int k = 1; k <= 4; ++k) {
        unsigned char text[33] = {};
        // The four texts lie 0x20 apart, at 0x80, 0xA0, 0xC0 and 0xE0.
        if (!memory(n, 0x80 + 0x20 * (k - 1), text)) {
            code = k;
            continue;
        }
        const bool printable = std::all_of(text, text + 15, [](unsigned char b) { return b >= 0x14 && b <= 0x7F; });
        if (!printable) {
            if (k == 1)
                code = 10;
            continue;
        }
        std::string s(reinterpret_cast<const char*>(text), 14);
        LocalizeDecimalSeparator(s);
        c[static_cast<std::size_t>(k - 1)] = StrToFloat(s);
    }
    const std::size_t d = static_cast<std::size_t>(n - 1);
    // Puts back the exposure that the short time above replaced. For n = 0 the index wraps to a
    // huge value and the fallback of 100 applies.
    lib_->function<IntFn>(SetIntegrationTime)(d < BrennixExposures.size() ? BrennixExposures[d] : 100);
    return code;
}

void BrennixDriver::BrennixSendSettings()
{
    if (!lib_->isLoaded())
        return;
    lib_->function<IntFn>(XTiming)(BrennixXTiming);
    lib_->function<SettingsFn>(ScanSettings)(1, 0, BrennixTemperatureCompensation);
}

bool BrennixDriver::BrennixConnect(int i, const std::string& deviceId)
{
    if (!listed(i)) {
        ShowMessage("Brennix: device " + std::to_string(i) + " is not in the device list");
        return false;
    }
    const auto k = static_cast<std::size_t>(i);
    BrennixPixelCount = 2048;
    BrennixTemperatureCompensation = 1;
    BrennixShowBlackPixels = false;
    lib_->function<VoidFn>(Open)();
    lib_->function<IntFn>(XTiming)(BrennixXTiming);
    BrennixExposure = BrennixExposures[k];
    lib_->function<IntFn>(SetIntegrationTime)(BrennixExposure);
    lib_->function<SettingsFn>(ScanSettings)(1, 0, BrennixTemperatureCompensation);
    // Starts from the stored values, so a coefficient that fails to read keeps its old one, or 0
    // after a listing or disconnect. The result is stored even when the method returns false.
    std::array<double, 4> c = BrennixCoefficientLists[k];
    const int code = BrennixReadCoefficients(i + 1, c);
    BrennixCoefficientLists[k] = c;
    BrennixPixelCounts[k] = pixelCountOf(deviceId);
    if (code >= 1 && code <= 4)
        ShowMessage("No calibration coefficients retrieved: error reading coeff" + std::to_string(code));
    else if (code == 10)
        ShowMessage("No calibration coefficients retrieved: invalid data");
    return code == 0;
}

void BrennixDriver::BrennixSetExposure(int i, int ms)
{
    if (!listed(i))
        return;
    // Stored before the library is tested, so an exposure set early is still sent by
    // BrennixConnect.
    BrennixExposures[static_cast<std::size_t>(i)] = ms;
    if (!lib_->isLoaded())
        return;
    lib_->function<IntFn>(SetIntegrationTime)(10);
    flushScan(i + 1);
    lib_->function<IntFn>(SetIntegrationTime)(ms);
}

bool BrennixDriver::BrennixGetSpectrum(Spek_Type& spek, int i, const AcquisitionContext& context)
{
    if (!listed(i) || !lib_->isLoaded())
        return false;
    const auto d = static_cast<std::size_t>(i);
    const int off = BrennixShowBlackPixels ? 0 : 13;
    BrennixExposure = BrennixExposures[d];
    // A fifth of the exposure plus one: 100 gives a pause of 21 ms, 1000 gives 201 ms.
    const int wait = static_cast<int>(std::ceil(BrennixExposure / 5.0)) + 1;
    const double zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;
    BrennixPixelCount = BrennixPixelCounts[d];
    auto scan = lib_->function<ScanFn>(ReadScan);
    // Answers 2 and 3 count as failed attempts; waiting answers are bounded by time.
    const double deadline = TickCountMs() + BrennixExposure + WaitMarginMs;
    int failed = 0, last = 0;
    for (;;) {
        last = scan(i + 1, BrennixScanBuffer.data());
        if (last == 0)
            break;
        if (last == 2 || last == 3) {
            // These answers are retried at once, without a pause or a look at the deadline; only
            // the count ends them, and last then selects the message.
            if (++failed >= 3001)
                break;
            continue;
        }
        if (TickCountMs() > deadline) {
            // Makes an expired wait end in the timeout message below.
            last = 2;
            break;
        }
        // 1: not ready yet; a code the library does not document is waited out the same way.
        {
            Delay(wait);
            if (BrennixExposure > 100)
                ProcessEvents();
            if (BrennixExposure >= 1000 && context.advanceProgress && context.TotalAcquTime > 0)
                context.advanceProgress(static_cast<double>(wait) / context.TotalAcquTime);
        }
    }
    if (last != 0) {
        ShowMessage(last == 3 ? FatalText : TimeoutText);
        return false;
    }
    BrennixCoefficients = BrennixCoefficientLists[d];
    const int n = BrennixPixelCount - off;
    if (n < 2)
        return false;
    std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    // With black pixels hidden, point 0 is pixel 13, and 2048 pixels give 2035 points. The offset
    // goes into the wavelength too, so hiding them does not shift the axis.
    for (int k = 0; k < n; ++k) {
        xs[static_cast<std::size_t>(k)] = wavelength(BrennixCoefficients, k + off);
        ys[static_cast<std::size_t>(k)] = BrennixScanBuffer[static_cast<std::size_t>(k + off)];
    }
    spek.BelichtungsZeit = BrennixExposure;
    spek.Text4 = "brennix_acquired";
    spek.Zeit = zeit;
    StoreResampled(spek, ResampleWavelengthTable(xs, ys));
    return true;
}

void BrennixDriver::BrennixDisconnect()
{
    if (lib_->isLoaded())
        lib_->function<VoidFn>(Close)();
    // Zeroes the coefficients but keeps the vector's length, so a device can be connected again
    // without a new listing.
    BrennixCoefficientLists.assign(BrennixCoefficientLists.size(), {});
}

namespace {

class BrennixKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override
    {
        brennixDriver().BrennixGetDeviceList(list);
        ids_ = list;
    }
    bool connect(int i) override
    {
        // An index without a text passes an empty id, which pixelCountOf would take as 2048
        // pixels; BrennixConnect itself refuses unlisted devices.
        const std::string id = i >= 0 && static_cast<std::size_t>(i) < ids_.size() ? ids_[static_cast<std::size_t>(i)] : "";
        return brennixDriver().BrennixConnect(i, id);
    }
    bool read(Spek_Type& spek, int i, const AcquisitionContext& context) override
    {
        return brennixDriver().BrennixGetSpectrum(spek, i, context);
    }
    bool disconnect() override
    {
        brennixDriver().BrennixDisconnect();
        return true;
    }
    void setExposure(int i, double ms) override { brennixDriver().BrennixSetExposure(i, static_cast<int>(std::lround(ms))); }

private:
    std::vector<std::string> ids_;
};

} // namespace

DeviceDriver& brennixDeviceDriver()
{
    static BrennixKind kind;
    return kind;
}

} // namespace ardeno
