#pragma once
// Driver of device type 3, Ocean Optics spectrometers, through the vendor's driver component,
// reached here as a library named after its type library ("NETOmniDriver_NET40") whose
// methods are plain C functions. All spectrometers are opened together; the one in use is
// configured, its cubic wavelength calibration read from the device, its dark pixels dropped
// if wanted, and spectra resampled onto an equidistant nm axis. A failing server call throws
// OceanOpticsError, which ends the operation in progress.

#include "acquisition/DeviceDriver.h"
#include "platform/VendorLibrary.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ardeno {

class OceanOpticsError : public platform::VendorLibraryError {
public:
    using VendorLibraryError::VendorLibraryError;
};

class OceanOpticsDriver {
public:
    static constexpr const char* InvalidSpectrumText = InvalidSpectrumReceived;

    OceanOpticsDriver();
    ~OceanOpticsDriver();

    void OceanOpticsGetDeviceList(std::vector<std::string>& deviceList);
    bool OceanOpticsConnect(int i);
    void OceanOpticsApplyParameters(int i);
    void OceanOpticsSetTECSetPoint(double celsius);
    // Switches the cooler's element and its fan (devices with a cooler).
    void OceanOpticsSetCooling(bool tecOn, bool fanOn);
    // The server's count of the spectrometer's dark pixels.
    int OceanOpticsQueryDarkPixels(int i);
    // Detector temperature into status panel 1.
    void OceanOpticsUpdateStatus();
    void OceanOpticsSetExposure(int i, int ms);
    bool OceanOpticsGetSpectrum(Spek_Type& spek, int i, const AcquisitionContext& context);
    bool OceanOpticsDisconnect();

    int OceanOpticsDeviceCount = 0;
    std::vector<std::array<double, 4>> OceanOpticsCoefficientLists;
    std::array<double, 4> OceanOpticsCoefficients{};
    int OceanOpticsDarkPixels = 0;
    int OceanOpticsCorrectNonlinearity = 1;   // settings dialog
    int OceanOpticsCorrectElectricalDark = 1; // settings dialog
    int OceanOpticsSkipDarkPixels = 1;        // settings dialog
    int OceanOpticsStrobe = 0;                // settings dialog
    int OceanOpticsTriggerMode = 0;           // settings dialog
    int OceanOpticsTECSupported = 0;
    int OceanOpticsTECEnabled = 0;            // settings dialog
    bool OceanOpticsFanEnabled = true;        // settings dialog
    double OceanOpticsTemperature = -1.0;
    double OceanOpticsTECSetPoint = -15.0;    // settings dialog
    int OceanOpticsIntegrationTime = 100000;  // µs
    bool ParamsDone = false;

private:
    // The server's wrapper exists and every spectrometer is open.
    void openAll();
    // Throws OceanOpticsError when a call failed.
    void check(const char* method, int result) const;
    std::unique_ptr<platform::VendorLibrary> lib_;
    bool wrapper_ = false;
    int connected_ = -1; // the spectrometer in use
};

OceanOpticsDriver& oceanOpticsDriver();
DeviceDriver& oceanOpticsDeviceDriver();

} // namespace ardeno
