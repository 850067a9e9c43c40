#pragma once
// Driver of device type 10, Ibsen spectrometers whose detector board hangs on an FTDI FT4222
// USB bridge. The bridge shows three interfaces named by their serial numbers: "B" is the SPI
// master for the board's 16-bit registers, "A" the SPI master for the pixel data, "C" a GPIO
// port. FTDI's D2XX library ("FTD2XX.DLL") enumerates, opens and sets up the interfaces, its
// "LibFT4222.dll" drives SPI and GPIO; both are bound at run time. At connect the driver reads
// the board's identity, pixel count, readout window and wavelength calibration; each read
// starts an exposure, waits for the progress register, fetches the window's pixel words and
// resamples them onto an equidistant wavelength axis.

#include "acquisition/DeviceDriver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ardeno {

namespace platform {
class VendorLibrary;
}

class IbsenDriver {
public:
    static constexpr const char* NoCalibrationText = "No calibration data found: showing x axis as pixels!";
    static constexpr const char* TimeoutText = "No new scan data retrieved: device scan timeout";

    // A D2XX library's node of its device list (FT_DEVICE_LIST_INFO_NODE).
    struct DeviceInfoNode {
        std::uint32_t Flags = 0, Type = 0, ID = 0, LocId = 0;
        char SerialNumber[16] = {};
        char Description[64] = {};
        void* ftHandle = nullptr;
    };

    IbsenDriver();
    ~IbsenDriver();

    // The text of a failing D2XX status (statuses 1 to 17; others have none).
    static std::string statusText(std::uint32_t status);
    // The coefficients in a calibration text of 14-character fields, up to the first zero field
    // or a remainder shorter than a field. A field that is not a number throws ConvertError.
    static std::vector<double> parseCalibration(const std::string& text);

    // Appends the description of each bridge's interface A. Throws VendorLibraryError when the
    // library is not available.
    void IbsenGetDeviceList(std::vector<std::string>& deviceList);
    // Opens and sets up the interfaces of the bridge last listed and reads the board. False,
    // with its message and every interface closed again, when one is missing, a set-up call
    // fails or the board reports an unusable pixel count, window or calibration.
    bool IbsenConnect();
    void IbsenSetExposure(int deviceIndex, int ms);
    // One exposure into spek; false (spek unchanged) when it does not complete in time or the
    // transfer fails.
    bool IbsenGetSpectrum(Spek_Type& spek, const AcquisitionContext& context);
    bool IbsenDisconnect();
    bool connected() const { return IbsenHandleB != nullptr; }

    // The D2XX wrappers: each stores its status in FTLastStatus and reports a failure.
    void FTReportStatus(const std::string& name, std::uint32_t status);
    void FTCreateDeviceInfoList();
    void FTGetDeviceInfoList();
    void FTGetDeviceInfoDetail(int index);
    void GetFTDeviceSerialNo(int index);
    void GetFTDeviceDescription(int index);
    void Open_USB_Device_By_Serial_Number(const std::string& serial);
    void FTCloseDevice();
    void FTSetLatencyTimer(std::uint8_t ms);
    void FTSetUSBParameters(std::uint32_t in, std::uint32_t out);

    void* IbsenHandleA = nullptr;
    void* IbsenHandleB = nullptr;
    void* IbsenHandleC = nullptr;
    void* FTCurrentHandle = nullptr;
    std::uint32_t FTDeviceCount = 0;
    std::vector<DeviceInfoNode> FTDeviceInfo;
    std::string FTDeviceString;
    std::uint32_t FTLastStatus = 0;
    bool FTErrorReport = true;

    int IbsenExposure = 100;
    std::uint16_t IbsenPixelCount = 0;
    std::uint16_t IbsenCalibChars = 0;
    std::string IbsenCalibText;
    std::vector<double> IbsenCoefficients;
    std::vector<double> IbsenWavelengths;
    std::vector<double> IbsenTable; // intensity of each pixel, filled by each read
    std::uint16_t IbsenHardwareVersion = 0, IbsenFirmwareVersion = 0, IbsenSerialNumber = 0;
    std::uint16_t IbsenFirstPixel = 0, IbsenLastPixel = 0;
    std::uint16_t IbsenRegister1 = 0, IbsenRegister4 = 0, IbsenRegister11 = 0, IbsenRegister13 = 0,
                  IbsenRegister14 = 0, IbsenRegister15 = 0, IbsenRegister16 = 0;
    // How long a read waits beyond the exposure for the board to finish.
    int WaitMarginMs = 2000;

private:
    // Register access over interface B; false when the transaction failed.
    bool readRegister(int r, std::uint16_t& value);
    bool writeRegister(int r, std::uint16_t value);
    // One 3-byte SPI transaction on interface B; a failure is shown.
    bool registerTransaction(const char* what, int r, std::uint8_t (&out)[3], std::uint8_t (&in)[3]);
    // Closes the interfaces that are open (C, A, B); the status of the last close.
    std::uint32_t closeAll();
    std::unique_ptr<platform::VendorLibrary> d2xx_;
    std::unique_ptr<platform::VendorLibrary> ft4222_;
};

IbsenDriver& ibsenDriver();
DeviceDriver& ibsenDeviceDriver();

} // namespace ardeno
