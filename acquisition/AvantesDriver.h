#pragma once
// Driver of device type 2, Avantes spectrometers, through the vendor library "avaspec.dll"
// (bound at run time, functions by name). Up to 16 spectrometers on USB are listed and
// activated one by one; each keeps a configuration block with its sensor, pixel range and
// intensity calibration, and a wavelength per pixel. A spectrum is read either by starting a
// measurement and polling for it, or - when several devices measure at once - the library
// announces each finished measurement from its own thread; that notice reaches the GUI
// thread as a queued call of the ready-notice handler (DeviceDriver.h).

#include "acquisition/DeviceDriver.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ardeno::platform {
class VendorLibrary;
}

namespace ardeno {

class AvantesDriver {
public:
    static constexpr int NoHandle = 1000;
    static constexpr int MaxDevices = 16;
    static constexpr int IdentityBytes = 75;
    static constexpr int ConfigBytes = 63484;
    static constexpr int MeasConfigBytes = 41;
    static constexpr const char* NoModuleText = "No Avantes module found: open communication failed.";
    static constexpr const char* NoDataText = "Error in Data retrieval: no data available";

    struct AvantesDevice {
        std::array<char, IdentityBytes> Identity{}; // as the library lists it
        std::string SerialNumber;
        int Handle = NoHandle;
        std::vector<std::uint8_t> DeviceConfig;
        std::array<std::uint8_t, MeasConfigBytes> MeasConfig{};
        std::string SensorName, FPGAVersion, FirmwareVersion, DLLVersion;
        int PixelCount = 0;
        bool ParamsDone = false;
    };

    // The values the settings dialog shows and sets of one device's configurations.
    struct AvantesSettings {
        int startPixel = 0, stopPixel = 0;
        bool darkCorrection = true;
        int triggerMode = 0, triggerSource = 0, triggerType = 0;
        int flashesPerScan = 0;
        int laserDelayTicks = 0, laserWidthTicks = 0; // clock ticks of 125/6 ns
        float laserWavelength = 0;
        bool nonlinearity = false, tecEnabled = false;
        float tecSetPoint = 5;
        std::array<int, 30> defectPixels{};
    };

    AvantesDriver();
    ~AvantesDriver();

    // A connected slot's settings; the defaults when it has no configuration.
    AvantesSettings AvantesReadSettings(int i) const;
    // Writes the settings into the slot's configurations and sends them: the device
    // configuration, then the measurement configuration when the device stopped measuring.
    void AvantesWriteSettings(int i, const AvantesSettings& settings);

    // Opens the library and appends the serial number of every listed device.
    void AvantesGetDeviceList(std::vector<std::string>& deviceList);
    // With showMessages, message boxes trace its steps.
    bool AvantesConnect(int i, bool showMessages = false);
    void AvantesSetExposure(int i, float ms);
    // Sends the measurement configuration; in a parallel acquisition with the measurement's averages.
    void AvantesPrepareMeasure(int i, const AcquisitionContext& context);
    // Starts one measurement that ends with a ready notice (parallel acquisition).
    bool AvantesStartMeasure(int i, const AcquisitionContext& context);
    // One measurement into spek (sequential acquisition); false leaves spek unchanged.
    bool AvantesGetSpectrum(Spek_Type& spek, int i, const AcquisitionContext& context);
    // The data of a finished started measurement into spek.
    bool AvantesReadFinished(Spek_Type& spek, int i, const AcquisitionContext& context);
    // The slot of a library handle, -1 when no activated slot has it.
    int AvantesSlotOfHandle(int handle) const;
    bool AvantesDisconnect();

    // Integration time [ms] of a slot's measurement configuration.
    float integrationTime(int i) const;
    // Start and stop pixel of a slot's measurement configuration.
    int startPixel(int i) const;
    int stopPixel(int i) const;

    std::array<AvantesDevice, MaxDevices> AvantesDevices;
    int AvantesDeviceCount = 0;
    int AvantesPixelCount = 0;
    float AvantesMinExposure = 2, AvantesMaxExposure = 600000;
    bool AvantesIntensityCalibration = false; // settings dialog
    // The settings dialog offers the device's settings (not in this program's editions).
    bool AvantesSettingsAvailable = false;
    bool AvantesPrescanMode = false;
    int AvantesSensitivityMode = 0;
    // Per listed device, its pixels as (wavelength, value) pairs.
    std::vector<std::vector<std::pair<double, double>>> AvantesWavelengthLists;
    // Largest minus smallest raw count of the last scan.
    double MinMax = 0;
    // Time [ms] a device may take beyond its exposures before a read is given up.
    double WaitMarginMs = 3000;

private:
    bool valid(int i) const;
    int reactivate(int i);
    bool readScope(Spek_Type& spek, int i, const AcquisitionContext& context);
    std::unique_ptr<platform::VendorLibrary> lib_;
};

// Sensor name and minimum exposure [ms] of a sensor type code (empty name and 2 ms for unknown codes).
std::pair<std::string, float> avantesSensor(int code);
// A raw count in the device's intensity calibration: 0.25 × (calibration time / exposure) ×
// raw / factor; 0 without a factor or exposure.
double avantesCalibrated(double raw, double calibrationTimeMs, double exposureMs, double factor);
// The message line that explains an error code of the library, empty when it has none.
std::string avantesReason(int code);

AvantesDriver& avantesDriver();

} // namespace ardeno

namespace ardeno {
// The Avantes driver as the dispatcher sees it.
DeviceDriver& avantesDeviceDriver();
} // namespace ardeno
