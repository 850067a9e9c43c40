#pragma once
// Driver of device type 12, Broadcom / rgb photonics spectrometers, through the RGB driver
// kit's wrapper object, reached here as a library named after its type library
// ("RgbDriverKitWrapper") whose methods are plain C functions: one creation call, then the
// wrapper's methods, each returning a result code and its value through an output argument.
// The device averages inside; spectra are resampled from its wavelength table onto an
// equidistant nm axis. A failing wrapper call throws BroadcomError, which ends the operation.

#include "acquisition/DeviceDriver.h"
#include "platform/VendorLibrary.h"

#include <memory>
#include <string>
#include <vector>

namespace ardeno {

class BroadcomError : public platform::VendorLibraryError {
public:
    using VendorLibraryError::VendorLibraryError;
};

class BroadcomDriver {
public:
    static constexpr const char* CreateResultText = "hresult from CoCreateInstance:";
    static constexpr const char* CannotConnectText = "Cant connect to device. Error code: ";
    static constexpr const char* TimeoutText = "No new scan data retrieved: device scan timeout";
    static constexpr const char* FatalText = "No new scan data retrieved: fatal error.\r\nPlug device out and in again";
    static constexpr const char* InvalidSpectrumText = InvalidSpectrumReceived;

    BroadcomDriver();
    ~BroadcomDriver();

    void BroadcomGetDeviceList(std::vector<std::string>& deviceList);
    bool BroadcomConnect(int k);
    void BroadcomSetExposure(int k, double ms);
    void BroadcomSetParameters(int k, const AcquisitionContext& context);
    // One spectrum averaged in the device over context.AverageNumber scans; false (spek
    // unchanged) when the measurement fails, does not end in time or has another length.
    bool BroadcomGetSpectrum(Spek_Type& spek, int k, const AcquisitionContext& context);
    bool BroadcomDisconnect();

    int BroadcomDeviceCount = 0;
    std::vector<int> BroadcomPixelCounts;
    std::vector<float> BroadcomExposures; // s
    std::string BroadcomManufacturer, BroadcomModel, BroadcomSerial;
    int BroadcomAverages = 1;
    // Exposure range of the device connected last, ms.
    double BroadcomMinExposure = 0, BroadcomMaxExposure = 0;
    // Wavelength of each pixel of each device, in pixel order.
    std::vector<std::vector<double>> BroadcomWavelengths;
    bool ParamsDone = false;
    // How long a read waits beyond averages x exposure for the device to finish.
    int WaitMarginMs = 3000;

private:
    void check(const char* method, int result) const;
    bool isOpen();
    // The wrapper's open; its code (0 success, negative error).
    int open();
    // The wrapper's close; its code (0 success).
    int close();
    std::string text(const char* method);
    std::unique_ptr<platform::VendorLibrary> lib_;
    void* device_ = nullptr;
};

BroadcomDriver& broadcomDriver();
DeviceDriver& broadcomDeviceDriver();

} // namespace ardeno
