#pragma once
// Driver of device type 7, Wasatch Photonics spectrometers, through the vendor's component
// server, reached here as a library named after it ("Wasatch.NET") whose objects' operations
// are plain C functions on integer handles. The driver opens every spectrometer at once and
// fetches the one in use by its index; each spectrometer's EEPROM says what it is. Raman
// models carry a laser and a cooled detector: the driver keeps the detector at the EEPROM's
// lowest temperature, switches the Acquire tab to laser control and delivers spectra on a
// descending Raman-shift axis; other models deliver ascending wavelengths. A failing server
// call throws WasatchError, which ends the operation in progress.

#include "acquisition/DeviceDriver.h"
#include "platform/VendorLibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ardeno {

class WasatchError : public platform::VendorLibraryError {
public:
    using VendorLibraryError::VendorLibraryError;
};

class WasatchDriver {
public:
    static constexpr const char* InvalidSpectrumText = InvalidSpectrumReceived;
    static constexpr const char* SourceTag = "wasatch_acquired";

    WasatchDriver();
    ~WasatchDriver();

    // Appends model + "  s/n: " + serial per spectrometer.
    void WasatchGetDeviceList(std::vector<std::string>& deviceList);
    bool WasatchConnect(int k);
    void WasatchSetParameters(int k);
    // Sends a cooling target within the EEPROM's range; outside it says so and returns false.
    bool WasatchSetTecTemperature(double celsius);
    // Switches the detector cooling of the spectrometer in use (cooled models).
    void WasatchSetTecOn(bool on);
    // The detector temperature into status panel 1 (cleared for uncooled models).
    void WasatchUpdateStatus();
    void WasatchSetExposure(int k, int ms);
    void WasatchSetLaserPower(int k, int percent);
    int WasatchGetLaserPower() const { return WasatchLaserPower; }
    void WasatchSetLaserOn(bool on);
    bool WasatchGetLaserOn();
    // One spectrum into spek; false with spek unchanged when the spectrum is unusable.
    bool WasatchGetSpectrum(Spek_Type& spek, int k, const AcquisitionContext& context);
    bool WasatchDisconnect();

    // Corrects the EEPROM's bad pixels in place, in list order (later ones see earlier
    // corrections): the mean of both neighbours inside, the left neighbour's value at the last
    // two pixels, 0 at pixel 0. Indices outside the values are not pixels of the detector.
    static void correctBadPixels(std::vector<double>& values, const std::vector<std::int16_t>& badPixels);

    // A spectrometer is connected (between connect and disconnect).
    bool connected() const { return connected_; }

    int WasatchDeviceCount = 0;
    int WasatchExposure = 100;     // ms, sent with the next parameters
    int WasatchLaserPower = 30;    // %
    std::int16_t WasatchExcitation = 0; // nm
    bool WasatchHasLaser = false;
    bool WasatchHasCooling = false;
    bool WasatchTecOn = false;     // settings dialog
    double WasatchTecTarget = 10;  // °C, settings dialog
    double WasatchTecMin = 10, WasatchTecMax = 20;
    double WasatchDetectorTemp = -1;
    bool WasatchBadPixelCorrection = true; // settings dialog
    std::vector<std::int16_t> WasatchBadPixels;
    bool ParamsDone = false;

private:
    // Throws WasatchError when a server call failed.
    void check(const char* call, int hresult) const;
    // Creates the server's driver object once, then (re)opens every spectrometer.
    void openAll();
    // The spectrometer of index k becomes the one in use (WasatchSpectrometer).
    int fetch(int k);
    int eeprom();
    std::vector<double> doubles(const char* call, int spectrometer);
    std::unique_ptr<platform::VendorLibrary> lib_;
    bool wrapper_ = false;
    int spectrometer_ = -1; // handle of the spectrometer last fetched
    bool connected_ = false;
};

WasatchDriver& wasatchDriver();
DeviceDriver& wasatchDeviceDriver();

} // namespace ardeno
