#pragma once
// Driver of device type 9, ASEQ spectrometers, through the vendor library "spectrlib_shared.dll"
// (bound at run time; its functions are addressed by ordinal). The device keeps an identity and
// a text with the wavelength and a sensitivity factor of every pixel in its flash memory;
// averaging happens inside the device.

#include "acquisition/DeviceDriver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ardeno::platform {
class VendorLibrary;
}

namespace ardeno {

class AseqDriver {
public:
    // Texts of failed frames.
    static constexpr const char* TimeoutText = "No new scan data retrieved: device scan timeout";
    static constexpr const char* FatalText = "No new scan data retrieved: fatal error.\r\nPlug device out and in again";
    static constexpr const char* NotConnectedText = "ASEQ: the device is not connected";

    AseqDriver();
    ~AseqDriver();

    // Appends one line per device ("SIM  s/n: 7315") to deviceList. Throws VendorLibraryError
    // when the library is not available or reports a device count that cannot be one.
    void AseqGetDeviceList(std::vector<std::string>& deviceList);
    // True when the library connects and the stored calibration is complete; failures are
    // shown through Prompts.
    bool AseqConnect(int deviceIndex);
    void AseqSetExposure(int deviceIndex, int ms);
    void AseqSetParameters(int deviceIndex, const AcquisitionContext& context);
    void AseqClearFrameBuffer();
    // Triggers a frame, waits for it (bounded by the exposure plus a margin) and fills spek.
    // Returns false and leaves spek unchanged when no frame arrives.
    bool AseqGetSpectrum(Spek_Type& spek, int deviceIndex, const AcquisitionContext& context);
    void AseqDisconnect();

    // Settings (the acquisition settings dialog shows and changes those marked so).
    int AseqDeviceCount = 0;
    std::vector<int> AseqExposures;
    std::vector<int> AseqPixelCounts;
    bool AseqInternalCalibration = true;   // dialog
    bool AseqReversed = false;             // dialog; set at connect when the wavelengths fall
    std::uint16_t AseqFirstPixel = 0;
    std::uint16_t AseqLastPixel = 3647;
    std::uint16_t AseqFramePixels = 3648;
    std::uint8_t AseqReduction = 0;
    std::uint16_t AseqScans = 1;
    std::uint16_t AseqBlankScans = 0;
    std::uint8_t AseqScanMode = 0;
    std::uint8_t AseqTriggerMode = 0;      // dialog
    std::uint8_t AseqTriggerFront = 0;     // dialog
    bool AseqDarkSubtraction = true;       // dialog
    bool AseqSensitivityCorrection = false; // dialog
    bool ParamsDone = false;

    // Stored calibration of each device, in physical pixel order.
    std::vector<std::vector<double>> AseqWavelengths;
    std::vector<std::vector<double>> AseqCorrections;
    std::vector<std::uint16_t> AseqFrame = std::vector<std::uint16_t>(4001, 0);

private:
    void resetSettings();
    // Whether device k holds the stored calibration of every pixel up to AseqLastPixel.
    bool calibrated(std::size_t k) const;
    std::string readStoredText();
    std::unique_ptr<platform::VendorLibrary> lib_;
};

// The program's one ASEQ driver.
AseqDriver& aseqDriver();

} // namespace ardeno
