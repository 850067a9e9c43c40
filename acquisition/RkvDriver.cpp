/*
 * Runs the instrument as a camera plus a laser: spectra, exposure, temperature and disconnecting
 * go to the camera driver, while the laser power goes out as one byte through the USB library.
 * Connecting does the camera first and then the laser control, which supplies the slope and
 * threshold that turn a power into its byte. The library is loaded during that set-up, and setting
 * a power does nothing until it is. One shared driver object holds this state for the device
 * interface at the end.
 */
#include "acquisition/RkvDriver.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/AndorDriver.h"

#include "core/Prompts.h"
#include "platform/VendorLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardeno {

namespace {

using NoArgFn = int (*)();
using ByteFn = int (*)(unsigned char, unsigned char);
using DirectionFn = int (*)(unsigned char, unsigned char, unsigned char);
using SpiFn = int (*)(unsigned char, unsigned char*, unsigned char*);

constexpr const char* SystemName = "RKV system #";

} // namespace

RkvDriver::RkvDriver() : usb_(std::make_unique<platform::VendorLibrary>("USBm.dll")) {}

RkvDriver::~RkvDriver() = default;

RkvDriver& rkvDriver()
{
    static RkvDriver driver;
    return driver;
}

// With the default calibration (256 - 102.66) / 0.5281 is 290.36, rounded down to 290, less 2 is
// 288 mW, whose byte is 255. The margin is needed because 290 mW itself would round to 256.
int RkvDriver::laserPowerMaximum(double slope, double threshold)
{
    // A calibration typed as garbage (a tiny slope, a huge threshold) holds it at the largest
    // whole number of either sign instead of overflowing.
    constexpr double Largest = std::numeric_limits<int>::max();
    const double maximum = std::floor((256.0 - threshold) / slope) - 2;
    // fmax and fmin pass over a NaN, as 0 / 0 gives at slope 0 and threshold 256, so the cast
    // still gets a number within int.
    return static_cast<int>(std::fmin(std::fmax(maximum, -Largest), Largest));
}

// With the default calibration 0 mW gives 103, and 100 mW gives 155.47 and so 155.
int RkvDriver::powerByte(int power, double slope, double threshold)
{
    // A power beyond the field's range would otherwise wrap round (300 mW to 5, -200 mW to 253).
    return static_cast<int>(std::clamp(std::nearbyint(power * slope + threshold), 0.0, 255.0));
}

// Loading is tried again on each call while the library is missing; only the message is held back
// after the first failure.
bool RkvDriver::usbAvailable()
{
    if (usb_->isLoaded())
        return true;
    try {
        usb_->load();
        return true;
    } catch (const platform::VendorLibraryError& e) {
        // Said once; the laser then keeps its power.
        if (!usbMissingShown_)
            ShowMessage(e.what());
        usbMissingShown_ = true;
        return false;
    }
}

void RkvDriver::RkvGetDeviceList(std::vector<std::string>& deviceList)
{
    andorDriver().listCameraSystem(SystemName, deviceList);
}

bool RkvDriver::RkvConnect(int)
{
    // Both are reset so that a library that cannot be loaded leaves them negative, and the power
    // step below is skipped.
    RkvLaserSlope = -1;
    RkvLaserThreshold = -1;
    AndorDriver& camera = andorDriver();
    camera.applySystemPresets();
    const bool result = camera.AndorConnect(devicetype::Rkv);
    RkvInitLaserControl();
    if (RkvLaserSlope > 0 && RkvLaserThreshold > 0) {
        const int maximum = laserPowerMaximum(RkvLaserSlope, RkvLaserThreshold);
        acquisitionHost().setLaserPowerField(maximum, maximum);
        RkvSetLaserPower(maximum);
    }
    return result;
}

void RkvDriver::RkvInitLaserControl()
{
    if (!usbAvailable())
        return;
    // The interface answers are not examined: a missing interface only leaves the power unset.
    usb_->function<NoArgFn>("USBm_FindDevices")();
    usb_->function<ByteFn>("USBm_WriteA")(UsbDevice, 0);
    usb_->function<ByteFn>("USBm_WriteB")(UsbDevice, 0);
    usb_->function<DirectionFn>("USBm_DirectionA")(UsbDevice, 255, 255);
    usb_->function<DirectionFn>("USBm_DirectionB")(UsbDevice, 255, 255);
    usb_->function<ByteFn>("USBm_InitSPI")(UsbDevice, 16);
    // The select bit rests high; RkvSetLaserPower pulls it low only for the length of a transfer.
    usb_->function<ByteFn>("USBm_SetBit")(UsbDevice, LaserSelectBit);
    // Each connect returns to the default calibration, so the user's own values have to be applied
    // after connecting.
    RkvLaserSlope = DefaultSlope;
    RkvLaserThreshold = DefaultThreshold;
    acquisitionHost().setLaserPowerField(laserPowerMaximum(RkvLaserSlope, RkvLaserThreshold), std::nullopt);
}

void RkvDriver::RkvSetLaserPower(int power)
{
    if (!usb_->isLoaded())
        return;
    // The power byte is the second element and is passed by its own pointer. The library takes
    // both pointers as writable, hence a local array.
    unsigned char buffer[2] = {1, static_cast<unsigned char>(powerByte(power, RkvLaserSlope, RkvLaserThreshold))};
    usb_->function<ByteFn>("USBm_ResetBit")(UsbDevice, LaserSelectBit);
    usb_->function<SpiFn>("USBm_SPIMaster")(UsbDevice, buffer, buffer + 1);
    usb_->function<ByteFn>("USBm_SetBit")(UsbDevice, LaserSelectBit);
}

void RkvDriver::applyLaserCalibration(double slope, double threshold)
{
    if (slope > 0)
        RkvLaserSlope = slope;
    if (threshold > 0)
        RkvLaserThreshold = threshold;
    // With just one positive value that value is stored, but the laser keeps its present power
    // until the next one is sent.
    if (slope > 0 && threshold > 0) {
        const int maximum = laserPowerMaximum(slope, threshold);
        acquisitionHost().setLaserPowerField(maximum, maximum);
        RkvSetLaserPower(maximum);
    }
}

bool RkvDriver::RkvGetSpectrum(Spek_Type& spek, const AcquisitionContext& context)
{
    if (!andorDriver().AndorGetSpectrum(spek, context))
        return false;
    spek.Text4 = "RKV_acquired";
    return true;
}

void RkvDriver::RkvSetExposure(int ms)
{
    andorDriver().AndorSetExposure(ms);
}

void RkvDriver::RkvUpdateStatus()
{
    andorDriver().AndorUpdateTemperature();
}

bool RkvDriver::RkvDisconnect()
{
    // The laser keeps the last power byte; the USB interface is left as it is.
    return andorDriver().AndorDisconnect();
}

namespace {

// Adapts the shared driver to the common device interface. Parameter changes and the track readout
// go straight to the camera's device object.
class RkvKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { rkvDriver().RkvGetDeviceList(list); }
    bool connect(int index) override { return rkvDriver().RkvConnect(index); }
    bool read(Spek_Type& spek, int, const AcquisitionContext& context) override
    {
        return rkvDriver().RkvGetSpectrum(spek, context);
    }
    bool disconnect() override { return rkvDriver().RkvDisconnect(); }
    // The camera takes whole milliseconds; halves are rounded away from zero, so 12.5 becomes 13.
    void setExposure(int, double ms) override { rkvDriver().RkvSetExposure(static_cast<int>(std::lround(ms))); }
    void parametersChanged(int index) override { andorDeviceDriver().parametersChanged(index); }
    void updateStatus() override { rkvDriver().RkvUpdateStatus(); }
    TrackReadout trackReadout() const override { return andorDeviceDriver().trackReadout(); }
};

} // namespace

DeviceDriver& rkvDeviceDriver()
{
    static RkvKind kind;
    return kind;
}

} // namespace ardeno
