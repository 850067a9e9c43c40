/*
 * Runs Ocean Optics spectrometers through a vendor library whose functions are looked up by name
 * at each call. One shared driver object holds the settings, the device count and the calibration
 * of each spectrometer, and a thin DeviceDriver adapter at the end forwards to it. Opening covers
 * all devices at once; connecting then resets the settings, sends them and reads the calibration,
 * which a spectrum needs for its wavelength axis. Changed settings are only marked through
 * ParamsDone and reach the device before the next spectrum. Apart from Dispose, a nonzero result
 * from a library call becomes an exception.
 */
#include "acquisition/OceanOpticsDriver.h"

#include "acquisition/WavelengthTable.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

using VoidFn = int (*)();
using CountFn = int (*)(int*);
using TextFn = int (*)(int, char*, int);
using SetFn = int (*)(int, int);
using CoefficientsFn = int (*)(int, double*);
using IntOutFn = int (*)(int, int*);
using DoubleOutFn = int (*)(int, double*);
using DoubleInFn = int (*)(int, double);
using SpectrumFn = int (*)(int, double*, int, int*, int*);

// More values than any detector of the kind delivers.
constexpr int kMaxValues = 1 << 16;

} // namespace

// The adapter below and the settings panel both work on this one object, so a value the panel
// writes is the one the next spectrum uses.
OceanOpticsDriver& oceanOpticsDriver()
{
    static OceanOpticsDriver driver;
    return driver;
}

OceanOpticsDriver::OceanOpticsDriver() : lib_(std::make_unique<platform::VendorLibrary>("NETOmniDriver_NET40")) {}

OceanOpticsDriver::~OceanOpticsDriver() = default;

// Zero means success. Any other result throws with the method and the code in the text, for
// example "Ocean Optics driver: getName failed (code 5)", so the lines after a check can rely on
// the call's outputs.
void OceanOpticsDriver::check(const char* method, int result) const
{
    if (result != 0)
        throw OceanOpticsError(std::string("Ocean Optics driver: ") + method + " failed (code " +
                               std::to_string(result) + ")");
}

void OceanOpticsDriver::openAll()
{
    // The wrapper is created once and kept until OceanOpticsDisconnect, so listing the devices
    // again reuses it.
    if (!wrapper_) {
        check("CreateWrapper", lib_->function<VoidFn>("CreateWrapper")());
        wrapper_ = true;
    }
    // Closing first lets a repeated call start from closed devices and count them afresh.
    check("closeAllSpectrometers", lib_->function<VoidFn>("closeAllSpectrometers")());
    int n = 0;
    check("openAllSpectrometers", lib_->function<CountFn>("openAllSpectrometers")(&n));
    // This count bounds the index checks in connect and read, and the clamp keeps a negative or
    // oversized report out of them.
    OceanOpticsDeviceCount = std::clamp(n, 0, 127);
}

void OceanOpticsDriver::OceanOpticsGetDeviceList(std::vector<std::string>& deviceList)
{
    openAll();
    for (int i = 0; i < OceanOpticsDeviceCount; ++i) {
        // The buffers start zeroed and their size goes along with the call, as the text is read
        // back up to its terminating zero.
        char name[128] = {}, serial[128] = {};
        check("getName", lib_->function<TextFn>("getName")(i, name, sizeof name));
        check("getSerialNumber", lib_->function<TextFn>("getSerialNumber")(i, serial, sizeof serial));
        deviceList.push_back(std::string(name) + "  s/n: " + serial);
    }
    // One entry of zeros per device; OceanOpticsConnect fills the entry of the device it connects.
    OceanOpticsCoefficientLists.assign(static_cast<std::size_t>(OceanOpticsDeviceCount), {});
}

bool OceanOpticsDriver::OceanOpticsConnect(int i)
{
    if (!wrapper_)
        openAll();
    if (i < 0 || i >= OceanOpticsDeviceCount) {
        ShowMessage("Ocean Optics: spectrometer " + std::to_string(i) + " is not open");
        return false;
    }
    // Settings of an earlier connection are put back to their defaults here. The integration time
    // is left alone, so the value set last is sent below. With cooler support at 0 until it is
    // queried further down, OceanOpticsApplyParameters sends no set point during connect.
    OceanOpticsCoefficients = {};
    OceanOpticsDarkPixels = 0;
    OceanOpticsCorrectNonlinearity = OceanOpticsCorrectElectricalDark = OceanOpticsSkipDarkPixels = 1;
    OceanOpticsStrobe = 0;
    OceanOpticsTECSupported = OceanOpticsTECEnabled = 0;
    OceanOpticsFanEnabled = true;
    OceanOpticsTemperature = -1.0;
    OceanOpticsTECSetPoint = -15.0;
    OceanOpticsTriggerMode = 0;
    connected_ = i;
    OceanOpticsApplyParameters(i);
    // The values go into a local array first, so a failed call throws before the stored
    // coefficients are touched.
    double c[4] = {};
    check("getCalibrationCoefficientsFromEEProm_2",
          lib_->function<CoefficientsFn>("getCalibrationCoefficientsFromEEProm_2")(i, c));
    std::copy(c, c + 4, OceanOpticsCoefficients.begin());
    // A connect without a preceding device list opens the devices itself, and openAll does not
    // size this list.
    if (OceanOpticsCoefficientLists.size() < static_cast<std::size_t>(OceanOpticsDeviceCount))
        OceanOpticsCoefficientLists.resize(static_cast<std::size_t>(OceanOpticsDeviceCount));
    OceanOpticsCoefficientLists[static_cast<std::size_t>(i)] = OceanOpticsCoefficients;
    check("getNumberOfDarkPixels_2", lib_->function<IntOutFn>("getNumberOfDarkPixels_2")(i, &OceanOpticsDarkPixels));
    check("isFeatureSupportedThermoElectric",
          lib_->function<IntOutFn>("isFeatureSupportedThermoElectric")(i, &OceanOpticsTECSupported));
    OceanOpticsUpdateStatus();
    return true;
}

void OceanOpticsDriver::OceanOpticsApplyParameters(int i)
{
    // The name serves both for the lookup and for the error text. The first failing setting
    // throws, leaving the later ones unsent and ParamsDone as it was.
    const auto set = [this, i](const char* method, int value) {
        check(method, lib_->function<SetFn>(method)(i, value));
    };
    set("setBoxcarWidth_2", 0);
    set("setScansToAverage_2", 1);
    set("setCorrectForDetectorNonlinearity_2", OceanOpticsCorrectNonlinearity);
    set("setCorrectForElectricalDark_2", OceanOpticsCorrectElectricalDark);
    if (OceanOpticsStrobe == 1)
        set("setStrobeEnable_2", 1);
    set("setAutoToggleStrobeLampEnable_2", OceanOpticsStrobe);
    set("setExternalTriggerMode_2", OceanOpticsTriggerMode);
    set("setIntegrationTime_2", OceanOpticsIntegrationTime);
    OceanOpticsSetTECSetPoint(OceanOpticsTECSetPoint);
    ParamsDone = true;
}

void OceanOpticsDriver::OceanOpticsSetTECSetPoint(double celsius)
{
    // Nothing is sent unless the device has a cooler and it is switched on. The target is the
    // connected device, not an index from the caller.
    if (OceanOpticsTECSupported == 1 && OceanOpticsTECEnabled == 1)
        check("setDetectorSetPointCelsius",
              lib_->function<DoubleInFn>("setDetectorSetPointCelsius")(connected_, celsius));
}

void OceanOpticsDriver::OceanOpticsSetCooling(bool tecOn, bool fanOn)
{
    if (OceanOpticsTECSupported != 1)
        return;
    check("setTECEnable", lib_->function<SetFn>("setTECEnable")(connected_, tecOn ? 1 : 0));
    check("setFanEnable", lib_->function<SetFn>("setFanEnable")(connected_, fanOn ? 1 : 0));
}

int OceanOpticsDriver::OceanOpticsQueryDarkPixels(int i)
{
    // The count is only returned; storing it in OceanOpticsDarkPixels is left to the caller, as
    // the panel does.
    int n = 0;
    check("getNumberOfDarkPixels_2", lib_->function<IntOutFn>("getNumberOfDarkPixels_2")(i, &n));
    return n;
}

void OceanOpticsDriver::OceanOpticsUpdateStatus()
{
    // The device is asked for its temperature only while the cooler is on; a device without a
    // cooler gets an empty panel.
    if (OceanOpticsTECSupported != 1) {
        SetStatusPanel(1, "");
    } else if (OceanOpticsTECEnabled == 1) {
        check("getDetectorTemperatureCelsius",
              lib_->function<DoubleOutFn>("getDetectorTemperatureCelsius")(connected_, &OceanOpticsTemperature));
        SetStatusPanel(1, "TEC temp.: " + FloatToStr(OceanOpticsTemperature) + "°C");
    } else {
        SetStatusPanel(1, "TEC temp.: uncooled");
    }
}

void OceanOpticsDriver::OceanOpticsSetExposure(int, int ms)
{
    // The device takes microseconds: 100 ms is stored as 100000. It is sent with the next spectrum
    // because ParamsDone is cleared.
    OceanOpticsIntegrationTime = ms * 1000;
    ParamsDone = false;
}

bool OceanOpticsDriver::OceanOpticsGetSpectrum(Spek_Type& spek, int i, const AcquisitionContext& context)
{
    if (!wrapper_ || i < 0 || i >= OceanOpticsDeviceCount)
        return false;
    if (!ParamsDone)
        OceanOpticsApplyParameters(i);
    if (!ParamsDone)
        return false;
    // Seconds since the run's first tick, taken before the read so that the read's own duration is
    // not included.
    const double zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;
    std::vector<double> a(kMaxValues);
    int lower = 0, count = 0;
    check("getSpectrum_2", lib_->function<SpectrumFn>("getSpectrum_2")(i, a.data(), kMaxValues, &lower, &count));
    int validSpectrum = 0;
    check("isSpectrumValid_2", lib_->function<IntOutFn>("isSpectrumValid_2")(i, &validSpectrum));
    if (validSpectrum == 0) {
        ShowMessage(InvalidSpectrumText);
        return false;
    }
    OceanOpticsCoefficients = OceanOpticsCoefficientLists.at(static_cast<std::size_t>(i));
    if (OceanOpticsSkipDarkPixels == 0)
        OceanOpticsDarkPixels = 0;
    // Counts from the device: the array's own elements, at least two of them after the dark ones.
    count = std::clamp(count, 0, kMaxValues);
    // With 2048 values and 24 dark pixels, 2024 remain. A dark count above the number of values is
    // cut to it, which leaves n at 0 and ends in the message below.
    const int dark = std::clamp(OceanOpticsDarkPixels, 0, count);
    const int n = count - dark;
    if (n < 2) {
        ShowMessage("Ocean Optics: the spectrum holds too few values (" + std::to_string(count) + ", " +
                    std::to_string(dark) + " of them dark pixels)");
        return false;
    }
    const auto& c = OceanOpticsCoefficients;
    std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        // The polynomial takes the detector's pixel number, so the dropped pixels still count.
        // With 20 dark pixels and coefficients 200, 0.5, 0, 0, the first kept value has p = 20 and
        // lies at 210 nm.
        const double p = k + dark;
        xs[static_cast<std::size_t>(k)] = c[0] + c[1] * p + c[2] * p * p + c[3] * p * p * p;
        // Element p counted from the array's lower bound.
        ys[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(k + dark)];
    }
    spek.BelichtungsZeit = OceanOpticsIntegrationTime / 1000.0;
    spek.Text4 = "oceanoptics_acquired";
    spek.Zeit = zeit;
    StoreResampled(spek, ResampleWavelengthTable(xs, ys));
    return true;
}

bool OceanOpticsDriver::OceanOpticsDisconnect()
{
    // All spectrometers are closed, not just the connected one. With the flag cleared, a second
    // call merely resets the fields, and the next openAll creates a new wrapper.
    if (wrapper_) {
        check("closeAllSpectrometers", lib_->function<VoidFn>("closeAllSpectrometers")());
        lib_->function<VoidFn>("Dispose")();
        wrapper_ = false;
    }
    OceanOpticsCoefficientLists.clear();
    OceanOpticsDeviceCount = 0;
    connected_ = -1;
    ParamsDone = false;
    return true;
}

namespace {

class OceanOpticsKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { oceanOpticsDriver().OceanOpticsGetDeviceList(list); }
    bool connect(int i) override { return oceanOpticsDriver().OceanOpticsConnect(i); }
    bool read(Spek_Type& spek, int i, const AcquisitionContext& context) override
    {
        return oceanOpticsDriver().OceanOpticsGetSpectrum(spek, i, context);
    }
    bool disconnect() override { return oceanOpticsDriver().OceanOpticsDisconnect(); }
    void setExposure(int i, double ms) override
    {
        // The driver keeps whole milliseconds, so 99.6 becomes 100.
        oceanOpticsDriver().OceanOpticsSetExposure(i, static_cast<int>(std::lround(ms)));
    }
    void parametersChanged(int) override { oceanOpticsDriver().ParamsDone = false; }
    void updateStatus() override { oceanOpticsDriver().OceanOpticsUpdateStatus(); }
};

} // namespace

DeviceDriver& oceanOpticsDeviceDriver()
{
    static OceanOpticsKind kind;
    return kind;
}

} // namespace ardeno
