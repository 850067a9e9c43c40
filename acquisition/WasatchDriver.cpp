/*
 * Drives a spectrometer through C functions looked up by name in a vendor library and turns
 * nonzero result codes into WasatchError. Calls work on integer handles: fetch makes one
 * spectrometer current, and the EEPROM, cooling and laser calls then use that handle. Connecting
 * reads the limits and features and sets connected_, without which spectra, laser and cooling
 * calls do nothing. A new exposure is only stored and clears ParamsDone; the next spectrum sends
 * it, then reads, corrects, resamples and stores the values. One shared driver object holds all
 * this state, and an adapter at the end passes the program's generic device calls to it.
 */
#include "acquisition/WasatchDriver.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Spectrometer.h"
#include "acquisition/WavelengthTable.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ardeno {

namespace {

using VoidFn = int (*)();
using CountFn = int (*)(int*);
using HandleFn = int (*)(int, int*);
using TextFn = int (*)(int, char*, int);
using IntInFn = int (*)(int, int);
using IntOutFn = int (*)(int, int*);
using BoolInFn = int (*)(int, std::int16_t);
using Int16OutFn = int (*)(int, std::int16_t*);
using FloatInFn = int (*)(int, float);
using FloatOutFn = int (*)(int, float*);
using LaserPowerFn = int (*)(int, float, int*);
using DoublesFn = int (*)(int, double*, int, int*);
using Int16sFn = int (*)(int, std::int16_t*, int, int*);

// More values than any detector of the kind delivers.
constexpr int kMaxValues = 1 << 16;
// True is a 16-bit value with all bits set. Flags coming back are compared with zero instead of
// kTrue, so another nonzero value also counts as true.
constexpr std::int16_t kTrue = -1, kFalse = 0;

// The cast to unsigned shows a negative code in its usual form: -2147467259 becomes 0x80004005.
// Ten characters and the terminating zero fit the buffer.
std::string hresultText(int hresult)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hresult));
    return text;
}

} // namespace

WasatchDriver& wasatchDriver()
{
    static WasatchDriver driver;
    return driver;
}

WasatchDriver::WasatchDriver() : lib_(std::make_unique<platform::VendorLibrary>("Wasatch.NET")) {}

WasatchDriver::~WasatchDriver() = default;

// Only zero counts as success. Since a failure throws, the statements after a checked call can
// rely on its output values.
void WasatchDriver::check(const char* call, int hresult) const
{
    if (hresult != 0)
        throw WasatchError(std::string("Wasatch.NET: ") + call + " failed (HRESULT " + hresultText(hresult) + ")");
}

void WasatchDriver::openAll()
{
    if (!wrapper_) {
        check("CreateDriver", lib_->function<VoidFn>("Wasatch_CreateDriver")());
        wrapper_ = true;
    }
    // Closing comes first so that the count and indices below describe a fresh opening. It also
    // ends a running connection: after listing devices, WasatchConnect must run again before a
    // spectrum can be read.
    check("CloseAllSpectrometers", lib_->function<VoidFn>("Wasatch_CloseAllSpectrometers")());
    connected_ = false;
    int n = 0;
    check("OpenAllSpectrometers", lib_->function<CountFn>("Wasatch_OpenAllSpectrometers")(&n));
    // A negative count becomes 0, so the listing loop doesn't run; a count above 127 is cut to
    // 127.
    WasatchDeviceCount = std::clamp(n, 0, 127);
}

// The current handle changes only after the call succeeded; if it throws, the spectrometer fetched
// before stays in use.
int WasatchDriver::fetch(int k)
{
    int handle = -1;
    check("GetSpectrometer", lib_->function<HandleFn>("Wasatch_GetSpectrometer")(k, &handle));
    spectrometer_ = handle;
    return handle;
}

// Asks for the EEPROM of the spectrometer in use, so fetch must have run first.
int WasatchDriver::eeprom()
{
    int handle = -1;
    check("GetEEPROM", lib_->function<HandleFn>("Wasatch_GetEEPROM")(spectrometer_, &handle));
    return handle;
}

void WasatchDriver::WasatchGetDeviceList(std::vector<std::string>& deviceList)
{
    openAll();
    for (int i = 0; i < WasatchDeviceCount; ++i) {
        // Needed before eeprom() and the serial number call, which read spectrometer_. The last
        // device listed stays current until the next fetch.
        fetch(i);
        char model[128] = {}, serial[128] = {};
        check("EEPROM.model", lib_->function<TextFn>("Wasatch_EEPROM_GetModel")(eeprom(), model, sizeof model));
        check("serialNumber", lib_->function<TextFn>("Wasatch_GetSerialNumber")(spectrometer_, serial, sizeof serial));
        // A text that fills its buffer has no terminating zero.
        deviceList.push_back(std::string(model, ::strnlen(model, sizeof model)) + "  s/n: " +
                             std::string(serial, ::strnlen(serial, sizeof serial)));
    }
}

bool WasatchDriver::WasatchConnect(int k)
{
    // After a listing the spectrometers are still open, so k is applied to that same opening.
    if (!wrapper_)
        openAll();
    fetch(k);
    // Back to defaults, so nothing of a previously connected model remains. With WasatchHasCooling
    // false, the WasatchSetParameters call below sends no cooling set point before the EEPROM's
    // range is known.
    WasatchHasCooling = WasatchTecOn = false;
    WasatchDetectorTemp = -1;
    WasatchTecTarget = WasatchTecMin = 10;
    WasatchTecMax = 20;
    WasatchLaserPower = 30;
    WasatchBadPixelCorrection = true;
    const int e = eeprom();
    // Reads one 16-bit EEPROM field: call is the name used in the error text, symbol the function
    // looked up in the library.
    const auto int16 = [this, e](const char* call, const char* symbol) {
        std::int16_t v = 0;
        check(call, lib_->function<Int16OutFn>(symbol)(e, &v));
        return v;
    };
    int minMs = 0, maxMs = 0;
    check("EEPROM.minIntegrationTimeMS", lib_->function<IntOutFn>("Wasatch_EEPROM_GetMinIntegrationTimeMS")(e, &minMs));
    check("EEPROM.maxIntegrationTimeMS", lib_->function<IntOutFn>("Wasatch_EEPROM_GetMaxIntegrationTimeMS")(e, &maxMs));
    acquisitionHost().setExposureLimits(minMs, maxMs);
    WasatchSetParameters(k);
    WasatchExcitation = int16("EEPROM.excitationNM", "Wasatch_EEPROM_GetExcitationNM");
    WasatchHasLaser = int16("EEPROM.hasLaser", "Wasatch_EEPROM_GetHasLaser") != 0;
    if (TSpectrometer* s = activeSpectrometer())
        s->Wasatch_Laser = WasatchHasLaser;
    // The EEPROM's list of bad pixels, read once per connect.
    std::vector<std::int16_t> bad(256);
    // The library is told the capacity of 256, and the count it reports is clamped to it before
    // the resize: 300 would keep 256 entries, -1 none.
    int count = 0;
    check("EEPROM.badPixels",
          lib_->function<Int16sFn>("Wasatch_EEPROM_GetBadPixels")(e, bad.data(), static_cast<int>(bad.size()), &count));
    bad.resize(static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(bad.size()))));
    WasatchBadPixels = std::move(bad);
    // Must be set before the lines below: WasatchGetLaserOn, WasatchSetTecTemperature and
    // WasatchUpdateStatus all treat an unconnected driver as having nothing to ask.
    connected_ = true;
    acquisitionHost().showWasatchLayout(true, WasatchHasLaser, WasatchHasLaser && WasatchGetLaserOn());
    WasatchHasCooling = int16("EEPROM.hasCooling", "Wasatch_EEPROM_GetHasCooling") != 0;
    if (WasatchHasCooling) {
        // WasatchSetTecTemperature refuses to send while this flag is false, so it is set before
        // the target goes out.
        WasatchTecOn = true;
        check("detectorTECEnabled", lib_->function<BoolInFn>("Wasatch_SetDetectorTECEnabled")(spectrometer_, kTrue));
        WasatchTecMin = int16("EEPROM.detectorTempMin", "Wasatch_EEPROM_GetDetectorTempMin");
        WasatchTecMax = int16("EEPROM.detectorTempMax", "Wasatch_EEPROM_GetDetectorTempMax");
        WasatchTecTarget = WasatchTecMin;
    }
    // On an uncooled model this returns false without a server call or a message.
    WasatchSetTecTemperature(WasatchTecTarget);
    WasatchUpdateStatus();
    return true;
}

// Runs on connect and again before a spectrum whenever ParamsDone is false. The cooling target
// goes along only while cooling is present and switched on.
void WasatchDriver::WasatchSetParameters(int k)
{
    const int s = fetch(k);
    check("boxcarHalfWidth", lib_->function<IntInFn>("Wasatch_SetBoxcarHalfWidth")(s, 0));
    check("triggerSource", lib_->function<IntInFn>("Wasatch_SetTriggerSource")(s, 0));
    check("integrationTimeMS", lib_->function<IntInFn>("Wasatch_SetIntegrationTimeMS")(s, WasatchExposure));
    if (WasatchHasCooling && WasatchTecOn)
        check("detectorTECSetpointDegC",
              lib_->function<FloatInFn>("Wasatch_SetDetectorTECSetpointDegC")(s, static_cast<float>(WasatchTecTarget)));
    // Reached only when every call above succeeded. If one throws while a spectrum is being
    // prepared, the flag stays false and the next spectrum sends everything again.
    ParamsDone = true;
}

// Both limits are allowed: with a range of 10 to 20, 20 is sent and 21 is refused with a message.
// The value isn't stored here; callers keep it in WasatchTecTarget, from which
// WasatchSetParameters sends it again.
bool WasatchDriver::WasatchSetTecTemperature(double celsius)
{
    if (!connected_ || !WasatchHasCooling || !WasatchTecOn)
        return false;
    if (celsius < WasatchTecMin || celsius > WasatchTecMax) {
        const auto whole = [](double v) { return std::to_string(static_cast<long long>(std::nearbyint(v))); };
        ShowMessage("Temperature cannot be set: target temp. out of available temperature range\r\n( " +
                    whole(celsius) + "°C is not in " + whole(WasatchTecMin) + " - " + whole(WasatchTecMax) +
                    "  °C )");
        return false;
    }
    check("detectorTECSetpointDegC",
          lib_->function<FloatInFn>("Wasatch_SetDetectorTECSetpointDegC")(spectrometer_, static_cast<float>(celsius)));
    return true;
}

void WasatchDriver::WasatchSetTecOn(bool on)
{
    // Stored even without a connection, but WasatchConnect overwrites it: true for a cooled model,
    // false otherwise.
    WasatchTecOn = on;
    if (connected_ && WasatchHasCooling)
        check("detectorTECEnabled",
              lib_->function<BoolInFn>("Wasatch_SetDetectorTECEnabled")(spectrometer_, on ? kTrue : kFalse));
}

void WasatchDriver::WasatchUpdateStatus()
{
    if (!connected_ || !WasatchHasCooling) {
        SetStatusPanel(1, "");
        return;
    }
    float t = 0;
    check("detectorTemperatureDegC", lib_->function<FloatOutFn>("Wasatch_GetDetectorTemperatureDegC")(spectrometer_, &t));
    WasatchDetectorTemp = t;
    SetStatusPanel(1, "TEC temp.: " + formatF(WasatchDetectorTemp, 15, 1) + "°C");
}

// Sends nothing to the device. Clearing ParamsDone makes the next WasatchGetSpectrum transmit the
// new time through WasatchSetParameters.
void WasatchDriver::WasatchSetExposure(int k, int ms)
{
    if (connected_)
        fetch(k);
    WasatchExposure = ms;
    ParamsDone = false;
}

void WasatchDriver::WasatchSetLaserPower(int k, int percent)
{
    if (!connected_)
        return;
    const int s = fetch(k);
    int ignored = 0;
    // The server takes a fraction, so 30 percent is sent as 0.3.
    check("setLaserPowerPercentage", lib_->function<LaserPowerFn>("Wasatch_SetLaserPowerPercentage")(
                                         s, static_cast<float>(percent / 100.0), &ignored));
    Delay(50);
    // Recorded only after the call succeeded, so a failed or unconnected attempt leaves the last
    // accepted power in place.
    WasatchLaserPower = percent;
}

void WasatchDriver::WasatchSetLaserOn(bool on)
{
    if (connected_)
        check("laserEnabled", lib_->function<BoolInFn>("Wasatch_SetLaserEnable")(spectrometer_, on ? kTrue : kFalse));
}

bool WasatchDriver::WasatchGetLaserOn()
{
    if (!connected_)
        return false;
    std::int16_t on = 0;
    check("laserEnabled", lib_->function<Int16OutFn>("Wasatch_GetLaserEnabled")(spectrometer_, &on));
    return on != 0;
}

// The name serves twice, as error text and, with the prefix, as library symbol: "GetSpectrum"
// looks up Wasatch_GetSpectrum. The buffer is allocated at full size, then cut to the reported
// count; a count of zero gives an empty vector, which WasatchGetSpectrum rejects.
std::vector<double> WasatchDriver::doubles(const char* call, int spectrometer)
{
    std::vector<double> v(kMaxValues);
    int count = 0;
    const std::string symbol = std::string("Wasatch_") + call;
    check(call, lib_->function<DoublesFn>(symbol)(spectrometer, v.data(), kMaxValues, &count));
    v.resize(static_cast<std::size_t>(std::clamp(count, 0, kMaxValues)));
    return v;
}

void WasatchDriver::correctBadPixels(std::vector<double>& values, const std::vector<std::int16_t>& badPixels)
{
    if (values.empty())
        return;
    // The last valid index. Testing b against 0 first and u - 1 next keeps b - 1 and b + 1 inside
    // the values in the branches that use them.
    const long u = static_cast<long>(values.size()) - 1;
    for (const std::int16_t index : badPixels) {
        const long b = index;
        if (b < 0 || b > u)
            continue; // not a pixel of this detector
        auto at = [&values](long i) -> double& { return values[static_cast<std::size_t>(i)]; };
        if (b == 0)
            at(b) = 0;
        else if (b >= u - 1)
            at(b) = at(b - 1);
        else
            at(b) = (at(b - 1) + at(b + 1)) / 2;
    }
}

bool WasatchDriver::WasatchGetSpectrum(Spek_Type& spek, int k, const AcquisitionContext& context)
{
    if (!connected_)
        return false;
    const int s = fetch(k);
    if (!ParamsDone)
        WasatchSetParameters(k);
    // Taken before the readout, so the exposure isn't included. It is in seconds since the
    // context's first tick: 2500 ticks later gives 2.5.
    const double zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;
    std::vector<double> y = doubles("GetSpectrum", s);
    // Works on pixel indices and therefore has to come before the resampling, after which
    // positions no longer match detector pixels.
    if (WasatchBadPixelCorrection)
        correctBadPixels(y, WasatchBadPixels);
    const std::vector<double> x = doubles(WasatchHasLaser ? "GetWavenumbers" : "GetWavelengths", s);
    // An axis of another length than the spectrum, or too short to span one step, pairs
    // nothing sensibly.
    if (x.size() != y.size() || y.size() < 2) {
        ShowMessage(InvalidSpectrumText);
        return false;
    }
    EquidistantSpectrum r = ResampleWavelengthTable(x, y);
    if (WasatchHasLaser) {
        // Raman shift falls from left to right.
        r.StartX += static_cast<double>(r.values.size() - 1) * r.dX;
        r.dX = -r.dX;
        std::reverse(r.values.begin(), r.values.end());
    }
    // Has to precede the Raman lines, because it sets the axis unit to nanometres, which they
    // replace.
    StoreResampled(spek, std::move(r));
    if (WasatchHasLaser) {
        spek.xachse = xunit::RamanShift;
        spek.Methode = method::Raman;
    }
    spek.BelichtungsZeit = WasatchExposure;
    spek.Wellenlaenge = WasatchExcitation;
    spek.Text4 = SourceTag;
    spek.Zeit = zeit;
    return true;
}

bool WasatchDriver::WasatchDisconnect()
{
    // The laser is switched off while the connection flag and handle are still valid;
    // WasatchSetLaserOn does nothing once connected_ is false.
    if (connected_ && WasatchHasLaser)
        WasatchSetLaserOn(false);
    acquisitionHost().setExposureLimits(1, 60000);
    acquisitionHost().showWasatchLayout(false, WasatchHasLaser, false);
    if (wrapper_) {
        check("CloseAllSpectrometers", lib_->function<VoidFn>("Wasatch_CloseAllSpectrometers")());
        lib_->function<VoidFn>("Wasatch_FreeDriver")();
        // Makes the next openAll create a new driver object.
        wrapper_ = false;
    }
    connected_ = false;
    spectrometer_ = -1;
    WasatchDeviceCount = 0;
    ParamsDone = false;
    return true;
}

namespace {

// The dispatcher's side. Server errors of the calls a command runs reach its message box;
// the status tick, which runs from a timer, shows its error in the status panel instead.
class WasatchKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { wasatchDriver().WasatchGetDeviceList(list); }
    // A WasatchError from listing, connecting or reading passes through to the caller, unlike in
    // disconnect, setExposure and updateStatus below.
    bool connect(int k) override { return wasatchDriver().WasatchConnect(k); }
    bool read(Spek_Type& spek, int k, const AcquisitionContext& context) override
    {
        return wasatchDriver().WasatchGetSpectrum(spek, k, context);
    }
    bool disconnect() override
    {
        try {
            return wasatchDriver().WasatchDisconnect();
        } catch (const WasatchError& e) {
            ShowMessage(e.what());
            return false;
        }
    }
    void setExposure(int k, double ms) override
    {
        try {
            // The driver takes whole milliseconds; halves round away from zero, so 12.5 becomes
            // 13.
            wasatchDriver().WasatchSetExposure(k, static_cast<int>(std::lround(ms)));
        } catch (const WasatchError& e) {
            ShowMessage(e.what());
        }
    }
    // Nothing is sent now; the next spectrum transmits the parameters.
    void parametersChanged(int) override { wasatchDriver().ParamsDone = false; }
    void updateStatus() override
    {
        try {
            wasatchDriver().WasatchUpdateStatus();
        } catch (const WasatchError& e) {
            SetStatusPanel(1, e.what());
        }
    }
};

} // namespace

DeviceDriver& wasatchDeviceDriver()
{
    static WasatchKind kind;
    return kind;
}

} // namespace ardeno
