/*
 * Lists, opens, sets up and reads a spectrometer over a three-interface USB bridge, and offers
 * this to the rest of the program through a DeviceDriver adapter. IbsenGetDeviceList has to run
 * first, because it fills the FTDeviceInfo list that IbsenConnect walks to find interfaces A, B
 * and C. The D2XX wrappers pass their results on through members: the handle in FTCurrentHandle,
 * the status in FTLastStatus, a text in FTDeviceString, so callers read these before the next
 * wrapper call. IbsenConnect leaves the pixel window, wavelengths and a table of IbsenPixelCount
 * values behind, and IbsenGetSpectrum relies on their sizes. A connect that is refused goes
 * through IbsenDisconnect, which empties these and closes the handles.
 */
#include "acquisition/IbsenDriver.h"

#include "acquisition/WavelengthTable.h"
#include "core/Axes.h"
#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "core/Utils.h"
#include "platform/VendorLibrary.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

namespace ardeno {

namespace {

using Status = std::uint32_t;
using CountFn = Status (*)(std::uint32_t*);
using InfoListFn = Status (*)(IbsenDriver::DeviceInfoNode*, std::uint32_t*);
using InfoDetailFn = Status (*)(std::uint32_t, std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*, char*,
                                char*, void**);
using ListDevicesFn = Status (*)(void*, void*, std::uint32_t);
using OpenExFn = Status (*)(void*, std::uint32_t, void**);
using HandleFn = Status (*)(void*);
using LatencyFn = Status (*)(void*, std::uint8_t);
using UsbParametersFn = Status (*)(void*, std::uint32_t, std::uint32_t);

using Ft4222Status = int;
using SetClockFn = Ft4222Status (*)(void*, int);
using SpiInitFn = Ft4222Status (*)(void*, int, int, int, int, std::uint8_t);
using SpiReadWriteFn = Ft4222Status (*)(void*, std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t*, int);
using GpioInitFn = Ft4222Status (*)(void*, const int*);

// The two list codes go to FT_ListDevices, whose first argument is then an index;
// OpenBySerialNumber goes to FT_OpenEx, whose first argument is then the text of a serial number.
constexpr std::uint32_t ListBySerialNumber = 0x40000001, ListByDescription = 0x40000002, OpenBySerialNumber = 1;
constexpr std::size_t FieldWidth = 14;
// More interfaces than a USB bus addresses: the count is not one.
constexpr std::uint32_t MaxDevices = 256;
// The SPI master's I/O mode (single), clock divider (system clock / 4), idle-low clock,
// trailing-edge phase; chip selects of the register and the pixel interface; GPIO inputs.
constexpr int SpiSingle = 1, SpiClockDiv4 = 2, SpiIdleLow = 0, SpiTrailing = 1;
constexpr std::uint8_t RegisterChipSelect = 2, PixelChipSelect = 3;
constexpr std::array<int, 4> GpioDirections = {1, 1, 1, 1};
constexpr const char* NotConnectedText = "Ibsen: the device is not connected";

// Stops at the first null or at capacity, whichever comes first, so a field filled to its end
// without a terminator is still read within bounds. The caller has to own capacity readable bytes
// at s.
std::string cString(const char* s, std::size_t capacity)
{
    return std::string(s, ::strnlen(s, capacity));
}

} // namespace

// The one driver instance, built on the first call; the adapter at the end of the file forwards to
// it, so handles and calibration are shared by all callers.
IbsenDriver& ibsenDriver()
{
    static IbsenDriver driver;
    return driver;
}

IbsenDriver::IbsenDriver()
    : d2xx_(std::make_unique<platform::VendorLibrary>("FTD2XX.DLL")),
      ft4222_(std::make_unique<platform::VendorLibrary>("LibFT4222.dll"))
{
}

// Defined here rather than in the header, where VendorLibrary is only declared: the unique_ptr
// members need the complete type to delete it.
IbsenDriver::~IbsenDriver() = default;

std::string IbsenDriver::statusText(std::uint32_t status)
{
    static const char* const texts[] = {
        " - Invalid handle...", " - Device not found...", " - Device not opened...", " - General IO error...",
        " - Insufficient resources...", " - Invalid parameter...", " - Invalid baud rate...",
        " Device not opened for erase...", " Device not opened for write...", " - Failed to write...",
        " - EEPROM read failed...", " - EEPROM write failed...", " - EEPROM erase failed...",
        " - EEPROM not present...", " - EEPROM not programmed...", " - Invalid arguments...", " - Other error ..."};
    // Status 1 takes the first text and 17 the last. Status 0 (success) and codes above 17 give an
    // empty text, so the caller's message then consists of the function name alone.
    return status >= 1 && status <= 17 ? texts[status - 1] : "";
}

std::vector<double> IbsenDriver::parseCalibration(const std::string& text)
{
    std::vector<double> c;
    // The subtraction cannot wrap, since at advances only when a whole field was left. A text of
    // 30 characters gives fields at 0 and 14; at 28 two characters remain and the loop ends.
    for (std::size_t at = 0; text.size() - at >= FieldWidth; at += FieldWidth) {
        std::string field = text.substr(at, FieldWidth);
        LocalizeDecimalSeparator(field);
        const double v = StrToFloat(field);
        // The first field that is zero (within 1e-15) ends the list, so a coefficient of zero
        // between others cuts off those behind it.
        if (std::fabs(v) <= 1e-15)
            break;
        c.push_back(v);
    }
    return c;
}

// ---- D2XX wrappers ------------------------------------------------------------------------

void IbsenDriver::FTReportStatus(const std::string& name, std::uint32_t status)
{
    // FTErrorReport silences the message only; callers still find the failure in FTLastStatus.
    if (status != 0 && FTErrorReport)
        prompts().showError(name + statusText(status));
}

void IbsenDriver::FTCreateDeviceInfoList()
{
    FTDeviceCount = 0;
    FTLastStatus = d2xx_->function<CountFn>("FT_CreateDeviceInfoList")(&FTDeviceCount);
    FTReportStatus("FT_CreateDeviceInfoList", FTLastStatus);
    // This count sizes the node list allocated in FTGetDeviceInfoList, so a failed call or an
    // implausible number must leave it at 0.
    if (FTLastStatus != 0 || FTDeviceCount > MaxDevices)
        FTDeviceCount = 0;
}

void IbsenDriver::FTGetDeviceInfoList()
{
    // Takes its size from FTDeviceCount, so FTCreateDeviceInfoList has to run just before.
    FTDeviceInfo.assign(FTDeviceCount, DeviceInfoNode{});
    std::uint32_t n = FTDeviceCount;
    FTLastStatus = d2xx_->function<InfoListFn>("FT_GetDeviceInfoList")(FTDeviceInfo.data(), &n);
    FTReportStatus("FT_GetDeviceInfoList", FTLastStatus);
    // The library fills no more nodes than it was given.
    FTDeviceInfo.resize(FTLastStatus == 0 ? std::min(n, FTDeviceCount) : 0);
    // Count and list are kept equal, because IbsenGetDeviceList loops over the count and
    // IbsenConnect over the list. A failed call leaves both empty.
    FTDeviceCount = static_cast<std::uint32_t>(FTDeviceInfo.size());
}

void IbsenDriver::FTGetDeviceInfoDetail(int index)
{
    std::uint32_t flags = 0, type = 0, id = 0, location = 0;
    char serial[16] = {}, description[64] = {};
    void* handle = nullptr;
    FTLastStatus = d2xx_->function<InfoDetailFn>("FT_GetDeviceInfoDetail")(static_cast<std::uint32_t>(index), &flags,
                                                                            &type, &id, &location, serial,
                                                                            description, &handle);
    FTReportStatus("FT_GetDeviceInfoListDetail", FTLastStatus);
}

// Leaves the serial number of the device at this position in FTDeviceString, or an empty text on
// failure, which matches none of the names A, B and C. The library takes the index by value in the
// place of a pointer, hence the cast.
void IbsenDriver::GetFTDeviceSerialNo(int index)
{
    char text[64] = {};
    FTLastStatus = d2xx_->function<ListDevicesFn>("FT_ListDevices")(
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)), text, ListBySerialNumber);
    FTReportStatus("GetFTDeviceSerialNo", FTLastStatus);
    FTDeviceString = FTLastStatus == 0 ? cString(text, 16) : std::string();
}

void IbsenDriver::GetFTDeviceDescription(int index)
{
    // One byte more than the 64 that are read, so the last one stays zero.
    char text[65] = {};
    FTLastStatus = d2xx_->function<ListDevicesFn>("FT_ListDevices")(
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)), text, ListByDescription);
    FTReportStatus("GetFTDeviceDescription", FTLastStatus);
    FTDeviceString = FTLastStatus == 0 ? cString(text, 64) : std::string();
}

void IbsenDriver::Open_USB_Device_By_Serial_Number(const std::string& serial)
{
    // A copy of its own, because the library takes a pointer to non-const characters.
    std::string s = serial.substr(0, 49);
    FTCurrentHandle = nullptr;
    FTLastStatus = d2xx_->function<OpenExFn>("FT_OpenEx")(s.data(), OpenBySerialNumber, &FTCurrentHandle);
    FTReportStatus("Open_USB_Device_By_Serial_Number", FTLastStatus);
    // Callers judge the open by the handle, so after a failure it must be null whatever the
    // library stored there.
    if (FTLastStatus != 0)
        FTCurrentHandle = nullptr;
}

// Closes FTCurrentHandle but leaves the member as it is; closeAll clears it and the interface's
// own handle.
void IbsenDriver::FTCloseDevice()
{
    FTLastStatus = d2xx_->function<HandleFn>("FT_Close")(FTCurrentHandle);
    FTReportStatus("FT_Close", FTLastStatus);
}

// Works on FTCurrentHandle, as FTSetUSBParameters does, so the caller has to select the interface
// first.
void IbsenDriver::FTSetLatencyTimer(std::uint8_t ms)
{
    FTLastStatus = d2xx_->function<LatencyFn>("FT_SetLatencyTimer")(FTCurrentHandle, ms);
    FTReportStatus("FT_SetLatencyTimer ", FTLastStatus);
}

void IbsenDriver::FTSetUSBParameters(std::uint32_t in, std::uint32_t out)
{
    FTLastStatus = d2xx_->function<UsbParametersFn>("FT_SetUSBParameters")(FTCurrentHandle, in, out);
    FTReportStatus("FT_SetUSBParameters ", FTLastStatus);
}

// ---- board access -------------------------------------------------------------------------

bool IbsenDriver::registerTransaction(const char* what, int r, std::uint8_t (&out)[3], std::uint8_t (&in)[3])
{
    // Success needs both a zero status and all three bytes moved; a shorter transfer would leave
    // part of the register value missing.
    std::uint16_t transferred = 0;
    const int status = ft4222_->function<SpiReadWriteFn>("FT4222_SPIMaster_SingleReadWrite")(IbsenHandleB, in, out, 3,
                                                                                          &transferred, 1);
    if (status == 0 && transferred == 3)
        return true;
    prompts().showError(std::string("FT4222_SPIMaster_SingleReadWrite: ") + what + " register " + std::to_string(r) +
                        " failed (status " + std::to_string(status) + ")");
    return false;
}

bool IbsenDriver::readRegister(int r, std::uint16_t& value)
{
    // The command byte is four times the register number, plus 2 for a read: register 12 is read
    // with 50. Two zero bytes follow to clock the answer in.
    std::uint8_t out[3] = {static_cast<std::uint8_t>(r * 4 + 2), 0, 0}, in[3] = {};
    if (!registerTransaction("reading", r, out, in))
        return false;
    // The byte received during the command carries no data; the value follows high byte first, so
    // 0x01, 0x02 gives 258. On failure value keeps what it had.
    value = static_cast<std::uint16_t>(in[1] * 256 + in[2]);
    return true;
}

bool IbsenDriver::writeRegister(int r, std::uint16_t value)
{
    // The register number times 4 without the 2 of a read, then the value high byte first: 0xA120
    // to register 9 goes out as 36, 0xA1, 0x20.
    std::uint8_t out[3] = {static_cast<std::uint8_t>(r * 4), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value & 0xFF)};
    std::uint8_t in[3] = {};
    return registerTransaction("writing", r, out, in);
}

std::uint32_t IbsenDriver::closeAll()
{
    std::uint32_t last = 0;
    // B comes last because connected() looks at its handle: the driver counts as connected until
    // the other two are closed.
    for (void** handle : {&IbsenHandleC, &IbsenHandleA, &IbsenHandleB}) {
        if (!*handle)
            continue;
        // The handle is dropped even if the close fails, so it is never used or closed again. With
        // nothing open the result stays 0.
        FTCurrentHandle = *handle;
        FTCloseDevice();
        last = FTLastStatus;
        *handle = nullptr;
    }
    FTCurrentHandle = nullptr;
    return last;
}

// ---- driver operations --------------------------------------------------------------------

void IbsenDriver::IbsenGetDeviceList(std::vector<std::string>& deviceList)
{
    FTCreateDeviceInfoList();
    FTGetDeviceInfoList();
    // FTDeviceString serves twice here: first the serial number to compare, then the description
    // that is listed. Entries are appended, so the caller's list keeps what it held.
    for (int i = 0; i < static_cast<int>(FTDeviceCount); ++i) {
        FTGetDeviceInfoDetail(i);
        GetFTDeviceSerialNo(i);
        // One entry per bridge: its interface A.
        if (FTDeviceString == "A") {
            GetFTDeviceDescription(i);
            deviceList.push_back(FTDeviceString);
        }
    }
}

bool IbsenDriver::IbsenConnect()
{
    // A second connect starts from closed interfaces; a refused one ends with them.
    IbsenDisconnect();
    // Shows a message if given one, closes everything and returns false, so a failing step can end
    // with a single return. An empty message stands for a failure that the step has already
    // reported.
    const auto refuse = [this](const std::string& message) {
        if (!message.empty())
            prompts().showError(message);
        IbsenDisconnect();
        return false;
    };

    for (std::size_t i = 0; i < FTDeviceInfo.size(); ++i) {
        FTGetDeviceInfoDetail(static_cast<int>(i));
        GetFTDeviceSerialNo(static_cast<int>(i));
        void** handle = FTDeviceString == "A"   ? &IbsenHandleA
                        : FTDeviceString == "B" ? &IbsenHandleB
                        : FTDeviceString == "C" ? &IbsenHandleC
                                                : nullptr;
        // The first interface that opens under a name is kept, and later ones of that name are
        // passed over. If an open fails the handle stays null, so a later device of the same name
        // is still tried.
        if (!handle || *handle)
            continue;
        Open_USB_Device_By_Serial_Number(cString(FTDeviceInfo[i].SerialNumber, sizeof FTDeviceInfo[i].SerialNumber));
        *handle = FTCurrentHandle;
    }
    const std::pair<const char*, void*> opened[] = {{"A", IbsenHandleA}, {"B", IbsenHandleB}, {"C", IbsenHandleC}};
    for (const auto& [name, handle] : opened)
        if (!handle)
            return refuse(std::string("Ibsen: interface ") + name + " of the USB bridge could not be opened");

    // FT4222 calls return their status directly and not through FTLastStatus, so their failures
    // are reported here.
    const auto ft4222 = [&](const char* call, int status) {
        if (status != 0)
            prompts().showError(std::string(call) + " failed (status " + std::to_string(status) + ")");
        return status == 0;
    };
    // The D2XX setters below act on the current handle, which after the loop is just the one
    // opened last.
    FTCurrentHandle = IbsenHandleA;
    FTSetLatencyTimer(20);
    if (FTLastStatus != 0)
        return refuse({});
    FTSetUSBParameters(65536, 4096);
    if (FTLastStatus != 0)
        return refuse({});
    if (!ft4222("FT4222_SetClock", ft4222_->function<SetClockFn>("FT4222_SetClock")(IbsenHandleA, 0)))
        return refuse({});
    auto spiInit = ft4222_->function<SpiInitFn>("FT4222_SPIMaster_Init");
    // B is set up before A, each with its own chip select, so register and pixel transfers address
    // different parts of the board. A failure on B skips the call for A.
    if (!ft4222("FT4222_SPIMaster_Init",
                spiInit(IbsenHandleB, SpiSingle, SpiClockDiv4, SpiIdleLow, SpiTrailing, RegisterChipSelect)) ||
        !ft4222("FT4222_SPIMaster_Init",
                spiInit(IbsenHandleA, SpiSingle, SpiClockDiv4, SpiIdleLow, SpiTrailing, PixelChipSelect)))
        return refuse({});
    // The same selection for C, which needs its latency timer set before the GPIO set-up.
    FTCurrentHandle = IbsenHandleC;
    FTSetLatencyTimer(20);
    if (FTLastStatus != 0)
        return refuse({});
    if (!ft4222("FT4222_GPIO_Init",
                ft4222_->function<GpioInitFn>("FT4222_GPIO_Init")(IbsenHandleC, GpioDirections.data())))
        return refuse({});

    // Indexed by register number, so slot 0 stays empty.
    std::uint16_t version[7] = {};
    for (int r = 1; r <= 6; ++r)
        if (!readRegister(r, version[r]))
            return refuse({});
    IbsenRegister1 = version[1];
    IbsenHardwareVersion = version[2];
    IbsenFirmwareVersion = version[3];
    IbsenRegister4 = version[4];
    IbsenPixelCount = version[5];
    IbsenCalibChars = version[6];
    IbsenCalibText.clear();
    if (IbsenCalibChars != 0) {
        std::string utf16;
        // Register 7 is read once per character, with register 6 giving the number of reads. Each
        // value is appended high byte first: 0x0031 adds the bytes 0x00 and 0x31.
        for (int k = 0; k < IbsenCalibChars; ++k) {
            std::uint16_t c = 0;
            if (!readRegister(7, c))
                return refuse({});
            utf16 += static_cast<char>(c >> 8);
            utf16 += static_cast<char>(c & 0xFF);
        }
        IbsenCalibText = utf16ToUtf8(utf16, true);
        // Caught here because the interfaces are open by now: an exception leaving the method
        // would skip the closing that refuse does.
        try {
            IbsenCoefficients = parseCalibration(IbsenCalibText);
        } catch (const Error& e) {
            return refuse(e.what());
        }
    }
    // A text without a single coefficient calibrates nothing either.
    if (IbsenCoefficients.empty())
        ShowMessage(NoCalibrationText);

    // The two arrays pair up by position, register 22 with IbsenSerialNumber for example, so an
    // entry added to one needs its partner in the other.
    std::uint16_t* further[] = {&IbsenRegister11, &IbsenRegister13, &IbsenRegister14, &IbsenRegister15,
                                &IbsenRegister16, &IbsenSerialNumber, &IbsenFirstPixel, &IbsenLastPixel};
    const int furtherRegisters[] = {11, 13, 14, 15, 16, 22, 23, 24};
    for (std::size_t k = 0; k < std::size(further); ++k)
        if (!readRegister(furtherRegisters[k], *further[k]))
            return refuse({});
    // A read fetches the window's words in one transfer of at most 65535 bytes and pairs each
    // with a pixel of the table: the window must lie inside the pixels and hold two of them.
    const int words = IbsenLastPixel - IbsenFirstPixel + 1;
    // For 1024 pixels and a window of 10 to 1023, words is 1014 and a read takes 2028 bytes. A
    // last pixel of 1024 is refused, as is a window of 10 to 10. A last pixel before the first
    // makes words zero or negative, which the same test catches.
    if (IbsenPixelCount < 2 || IbsenLastPixel >= IbsenPixelCount || words < 2 || 2 * words > 65535)
        return refuse("Ibsen: the board reports an unusable readout (" + std::to_string(IbsenPixelCount) +
                      " pixels, window " + std::to_string(IbsenFirstPixel) + " to " +
                      std::to_string(IbsenLastPixel) + ")");

    IbsenWavelengths.resize(IbsenPixelCount);
    // Evaluates the polynomial from its highest coefficient down. With coefficients 400, 0.5 and
    // 0.001, pixel 10 goes through 0.001 and 0.51 to 405.1. Without coefficients the pixel number
    // itself is the x value.
    for (std::size_t p = 0; p < IbsenWavelengths.size(); ++p) {
        double wl = 0;
        for (std::size_t k = IbsenCoefficients.size(); k-- > 0;)
            wl = wl * static_cast<double>(p) + IbsenCoefficients[k];
        IbsenWavelengths[p] = IbsenCoefficients.empty() ? static_cast<double>(p) : wl;
    }
    // Done last: IbsenGetSpectrum takes a table of IbsenPixelCount values as the sign of a
    // completed connect.
    IbsenTable.assign(IbsenPixelCount, 0.0);
    return true;
}

void IbsenDriver::IbsenSetExposure(int, int ms)
{
    if (!connected())
        return;
    // 0.2 µs ticks in 32 bits, high word in register 10, low word in register 9.
    const std::uint32_t ticks = static_cast<std::uint32_t>(std::max(ms, 0)) * 5000u;
    // For 100 ms the ticks are 500000, or 0x7A120: register 10 gets 7 and register 9 gets 0xA120.
    if (!writeRegister(10, static_cast<std::uint16_t>(ticks >> 16)) ||
        !writeRegister(9, static_cast<std::uint16_t>(ticks & 0xFFFF)))
        return;
    // The board's own values decide what IbsenExposure holds, since the wait limit and the stored
    // record use it: 7 and 0xA120 give 500000 x 0.0002 = 100 ms. If a read fails, the former value
    // stays.
    std::uint16_t high = 0, low = 0;
    if (readRegister(10, high) && readRegister(9, low))
        IbsenExposure = static_cast<int>(std::nearbyint((high * 65536.0 + low) * 0.0002));
}

bool IbsenDriver::IbsenGetSpectrum(Spek_Type& spek, const AcquisitionContext& context)
{
    if (!connected() || IbsenTable.size() != IbsenPixelCount || IbsenPixelCount < 2) {
        ShowMessage(NotConnectedText);
        return false;
    }
    const int n = IbsenPixelCount;
    const int first = IbsenFirstPixel;
    const int words = IbsenLastPixel - IbsenFirstPixel + 1;
    // Fits 16 bits because IbsenConnect refuses windows of more than 65535 bytes.
    const auto size = static_cast<std::uint16_t>(2 * words);

    if (!writeRegister(8, 16) || !writeRegister(8, 1))
        return false;
    // Taken once the start command is out; it sets the deadline and later becomes the record's
    // time.
    const double t0 = TickCountMs();
    // The board finishes within the exposure; a board that never does ends the wait.
    const double deadline = t0 + IbsenExposure + WaitMarginMs;
    for (;;) {
        std::uint16_t progress = 0;
        if (!readRegister(12, progress))
            return false;
        // Done when the progress value reaches the last pixel index, 255 for 256 pixels. This is
        // tested before the deadline, so a scan that has finished is accepted even if the wait ran
        // over.
        if (progress >= n - 1)
            break;
        if (TickCountMs() > deadline) {
            ShowMessage(TimeoutText);
            return false;
        }
        // Longer exposures wait in Delay, during which other commands can run, so the connection
        // is checked again afterwards. Up to 100 ms the thread simply sleeps.
        if (IbsenExposure > 100) {
            Delay(5);
            // A command run inside the wait may have disconnected the device.
            if (!connected() || IbsenTable.size() != static_cast<std::size_t>(n)) {
                ShowMessage(NotConnectedText);
                return false;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // SPI sends and receives at the same time, so zeros of the same length go out while the pixel
    // bytes come in.
    std::vector<std::uint8_t> in(size), out(size, 0);
    std::uint16_t transferred = 0;
    const int status = ft4222_->function<SpiReadWriteFn>("FT4222_SPIMaster_SingleReadWrite")(
        IbsenHandleA, in.data(), out.data(), size, &transferred, 1);
    if (status != 0 || transferred != size) {
        prompts().showError("FT4222_SPIMaster_SingleReadWrite: reading the pixels failed (status " +
                            std::to_string(status) + ")");
        return false;
    }

    // Word k is pixel first + k, with that pixel's wavelength.
    std::vector<double> xs(static_cast<std::size_t>(words)), ys(static_cast<std::size_t>(words));
    // High byte first: 0x12, 0x34 gives 18 x 256 + 52 = 4660. Pixels of IbsenTable outside the
    // window keep the 0 from connect.
    for (int k = 0; k < words; ++k) {
        const auto p = static_cast<std::size_t>(first + k);
        const double v = in[static_cast<std::size_t>(2 * k)] * 256.0 + in[static_cast<std::size_t>(2 * k + 1)];
        IbsenTable[p] = v;
        xs[static_cast<std::size_t>(k)] = IbsenWavelengths[p];
        ys[static_cast<std::size_t>(k)] = v;
    }
    // From here on spek is written; the failures above have all returned before touching it. Zeit
    // is in seconds: a start 2500 ms after FirstTickCount gives 2.5.
    spek.Zeit = (t0 - context.FirstTickCount) / 1000.0;
    spek.BelichtungsZeit = IbsenExposure;
    spek.Text4 = "ibsen_acquired";
    StoreResampled(spek, ResampleWavelengthTable(xs, ys));
    // Without coefficients the x values were pixel numbers. The code is set after StoreResampled
    // so that this one remains.
    if (IbsenCoefficients.empty())
        spek.xachse = xunit::Pixel;
    return true;
}

// Also the first step of a connect and the end of a refused one, so it has to work in any state;
// with nothing open it returns true. FTDeviceInfo is kept, which lets a later connect use the same
// list.
bool IbsenDriver::IbsenDisconnect()
{
    IbsenTable.clear();
    IbsenCoefficients.clear();
    IbsenWavelengths.clear();
    return closeAll() == 0;
}

namespace {

// Forwards the DeviceDriver calls to the shared driver and holds no state itself. Connect and read
// ignore the device index, so there is one connected spectrometer at a time.
class IbsenKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { ibsenDriver().IbsenGetDeviceList(list); }
    bool connect(int) override { return ibsenDriver().IbsenConnect(); }
    bool read(Spek_Type& spek, int, const AcquisitionContext& context) override
    {
        return ibsenDriver().IbsenGetSpectrum(spek, context);
    }
    bool disconnect() override { return ibsenDriver().IbsenDisconnect(); }
    void setExposure(int index, double ms) override
    {
        // The driver takes whole milliseconds, so the value is rounded: 0.6 becomes 1 and 0.4
        // becomes 0.
        ibsenDriver().IbsenSetExposure(index, static_cast<int>(std::nearbyint(ms)));
    }
    std::vector<std::string> identityLines() const override
    {
        // These come from the last connect that read them: zeros before it, and unchanged by a
        // disconnect.
        const IbsenDriver& d = ibsenDriver();
        return {"spectrometer SN = " + std::to_string(d.IbsenSerialNumber),
                "hardware version = " + std::to_string(d.IbsenHardwareVersion),
                "firmware version = " + std::to_string(d.IbsenFirmwareVersion)};
    }
};

} // namespace

DeviceDriver& ibsenDeviceDriver()
{
    static IbsenKind kind;
    return kind;
}

} // namespace ardeno
