#pragma once
// Driver of device type 6, the RKV system: a Raman instrument made of a spectroscopic CCD
// camera, run through the camera driver (AndorDriver), and a laser whose power is set as one
// byte over SPI through the USB digital I/O interface library "USBm.dll" (bound at run time,
// loaded on first use). The power is entered in mW in the ribbon's laser-power field.

#include "acquisition/DeviceDriver.h"

#include <memory>
#include <string>
#include <vector>

namespace ardeno::platform {
class VendorLibrary;
}

namespace ardeno {

class RkvDriver {
public:
    static constexpr double DefaultSlope = 0.5281, DefaultThreshold = 102.66;
    // The USB interface's device number; bit 4 selects the laser on the SPI.
    static constexpr int UsbDevice = 0, LaserSelectBit = 4;

    RkvDriver();
    ~RkvDriver();

    // Initialises the camera SDK; appends "RKV system #" + serial for a camera found, then
    // always the bare "RKV system #".
    void RkvGetDeviceList(std::vector<std::string>& deviceList);
    // Camera connect with the system's presets, then laser control set-up and the laser at
    // its maximum power (also when the camera failed); the camera's result.
    bool RkvConnect(int deviceIndex);
    bool RkvGetSpectrum(Spek_Type& spek, const AcquisitionContext& context);
    bool RkvDisconnect();
    void RkvSetExposure(int ms);
    void RkvUpdateStatus();
    // Sets up the USB interface, the slope and threshold and the power field's maximum.
    void RkvInitLaserControl();
    // Sends the power byte of a power in mW to the laser.
    void RkvSetLaserPower(int power);
    // The settings dialog's calibration: positive values replace slope and threshold; with
    // both positive the power field goes to the new maximum and the laser with it.
    void applyLaserCalibration(double slope, double threshold);

    // The largest power [mW] whose byte stays below 256, held within int.
    static int laserPowerMaximum(double slope, double threshold);
    // The byte that sets a power: round(power × slope + threshold), held to 0..255.
    static int powerByte(int power, double slope, double threshold);

    double RkvLaserSlope = -1;
    double RkvLaserThreshold = -1;

private:
    // Loads the interface library on first use; false (after its message) when it is missing.
    bool usbAvailable();
    std::unique_ptr<platform::VendorLibrary> usb_;
    bool usbMissingShown_ = false;
};

RkvDriver& rkvDriver();
DeviceDriver& rkvDeviceDriver();

} // namespace ardeno
