#pragma once
// Drivers of the spectrometers on a serial (virtual COM) port: device type 8, the Galvane
// Optics 2048-pixel spectrometer with its delta-encoded frames, and device type 11, the
// Spectryx spectrometer whose frame carries 1600 intensities and the wavelengths of its
// pixels. Both wait through Delay and bound every read.

#include "acquisition/DeviceDriver.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

// The 2048 pixel values of a Galvane frame: from the first 0x80 among bytes 0 to 100 (byte 8
// when none is), each pixel either 0x80 H L (H·256 + L) or a signed difference byte from the
// pixel before (from 65535 for the first). nullopt when the bytes end before the last pixel,
// or when fewer than 101 bytes hold no start byte (the start cannot be told yet).
std::optional<std::vector<double>> decodeGalvaneFrame(std::string_view frame, int pixels = 2048);
// Whether decoded values can be a Galvane spectrum: counts of 0 to 65535 (65662 for the
// first pixel's difference from 65535 and the pixels that follow it). Bytes of anything else
// walk out of that range.
bool plausibleGalvaneFrame(const std::vector<double>& pixels);

class GalvaneDriver : public DeviceDriver {
public:
    static constexpr int PixelCount = 2048;
    static constexpr const char* ExposureLabel = "exposure (msec)";
    static constexpr const char* NotAFrameText = "Galvane Optics: the reply is not a spectrum frame, spectrum not updated";

    void getDeviceList(std::vector<std::string>& deviceList) override;
    bool connect(int deviceIndex) override;
    bool read(Spek_Type& spek, int deviceIndex, const AcquisitionContext& context) override;
    bool disconnect() override;
    void setExposure(int deviceIndex, double ms) override;
    void parametersChanged(int) override { ParamsDone = false; }

    int GalvaneExposure = 100;
    int GalvanePixelCount = 0;
    bool ParamsDone = false;
    std::string GalvaneRxBuffer;
    // The ports the last listing offered; connect opens the entry of its device index.
    std::vector<std::string> Ports;

private:
    void command(const char* text, int waitMs);
    void sendParameters();
    // Sends the probe; true when the reply holds "ACK".
    bool probe();
    platform::SerialPort port_;
};

class SpectryxDriver : public DeviceDriver {
public:
    static constexpr int PixelCount = 1600;
    static constexpr std::size_t FrameBytes = 2 * 3694;
    static constexpr const char* IncompleteFrameText = "Spectryx: incomplete frame received, spectrum not updated";
    static constexpr const char* UnusableTableText =
        "Spectryx: the wavelengths stored in the device are not usable (no wavelength range)";
    static constexpr const char* NotATableText =
        "Spectryx: the reply holds no wavelength table (the wavelengths neither rise nor fall), spectrum not updated";

    void getDeviceList(std::vector<std::string>& deviceList) override;
    bool connect(int deviceIndex) override;
    bool read(Spek_Type& spek, int deviceIndex, const AcquisitionContext& context) override;
    bool disconnect() override;
    void setExposure(int, double) override {}

    static constexpr int SpectryxExposure = 100;
    // The pixel table: wavelength [nm] and intensity of each pixel, built from the first
    // whole frame after connect.
    std::vector<std::pair<double, double>> SpectryxTable;
    std::string SpectryxRxBuffer;
    std::vector<std::string> Ports;

private:
    platform::SerialPort port_;
};

// The program's drivers of the two kinds.
GalvaneDriver& galvaneDriver();
SpectryxDriver& spectryxDriver();

} // namespace ardeno
