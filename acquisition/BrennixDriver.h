#pragma once
// Driver of device type 1, Brennix USB spectrometers, through the vendor library "qzdll.dll",
// whose functions are reached by ordinal only. Each listed device keeps its exposure, pixel
// count and four wavelength coefficients, read as text from its memory at connect; spectra
// are resampled from the cubic pixel-to-wavelength polynomial onto an equidistant nm axis.

#include "acquisition/DeviceDriver.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ardeno::platform {
class VendorLibrary;
}

namespace ardeno {

class BrennixDriver {
public:
    static constexpr const char* TimeoutText = "No new scan data retrieved: device scan timeout";
    static constexpr const char* FatalText = "No new scan data retrieved: fatal error.\r\nPlug device out and in again";

    BrennixDriver();
    ~BrennixDriver();

    void BrennixGetDeviceList(std::vector<std::string>& deviceList);
    // deviceId: the device's list text (its pixel count is read from it).
    bool BrennixConnect(int i, const std::string& deviceId);
    // 0, or the code of the last failure: 1..4 the memory read of that coefficient, 10 an
    // unusable first coefficient. A printable text that is no number throws the conversion error.
    int BrennixReadCoefficients(int n, std::array<double, 4>& c);
    void BrennixSetExposure(int i, int ms);
    // Sends the X timing and the temperature compensation to the open library.
    void BrennixSendSettings();
    bool BrennixGetSpectrum(Spek_Type& spek, int i, const AcquisitionContext& context);
    void BrennixDisconnect();

    // Pixel count of a device from its list text: "512" or "1024" before the "#", else 2048.
    static int pixelCountOf(const std::string& deviceId);
    // Wavelength of pixel p under the coefficients c1..c4.
    static double wavelength(const std::array<double, 4>& c, int p);

    int BrennixDeviceCount = 0;
    std::vector<int> BrennixExposures;
    std::vector<int> BrennixPixelCounts;
    std::vector<std::array<double, 4>> BrennixCoefficientLists;
    std::array<double, 4> BrennixCoefficients{};
    int BrennixPixelCount = 2048;
    int BrennixExposure = 100;
    int BrennixXTiming = 2;                  // settings dialog
    int BrennixTemperatureCompensation = 1;  // settings dialog
    bool BrennixShowBlackPixels = false;     // settings dialog
    std::array<float, 2048> BrennixScanBuffer{};
    // Time [ms] a device may take beyond the exposure before a read is given up.
    double WaitMarginMs = 3000;

private:
    bool listed(int i) const { return i >= 0 && i < BrennixDeviceCount; }
    void flushScan(int n);
    std::unique_ptr<platform::VendorLibrary> lib_;
};

BrennixDriver& brennixDriver();
DeviceDriver& brennixDeviceDriver();

} // namespace ardeno
