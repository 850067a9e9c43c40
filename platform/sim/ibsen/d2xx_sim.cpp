// Simulated FTDI D2XX library ("FTD2XX.DLL") with the Ibsen detector board on its bridge.
//
// The bridge shows three interfaces with the serial numbers "A", "B" and "C". The board
// answers on interface B in 3-byte SPI transactions: r * 4 + 2, 0, 0 reads register r (the
// reply's second and third bytes, high byte first), r * 4, high, low writes it. On interface A
// one transaction of 2 bytes per pixel of the readout window delivers the pixel words of the
// last exposure, high byte first.
//
// Registers: 1 board id, 2 hardware version, 3 firmware version, 5 pixel count (1024),
// 6 length of the calibration text, 7 its next character (the text restarts when 6 is read),
// 8 control (16 resets, 1 starts an exposure), 9/10 exposure in 0.2 µs ticks (low/high word),
// 12 progress (pixel count - 1 when the exposure is complete), 22 serial number, 23/24 first
// and last pixel of the readout window. The calibration text holds 14-character fields with
// the coefficients of wavelength(p) = c0 + c1 p + c2 p², ended by a zero field.
//
// The detector sees a lamp with emission lines on a broad continuum above a dark level.
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_IBSEN         comma-separated switches:
//       no-calibration   register 6 reads 0
//       falling          the calibration makes the wavelength fall with the pixel
//       non-numeric      a calibration field is not a number
//       window           the readout window is pixels 8 to 1015
//       never-complete   the progress register never reaches the pixel count
//       no-pixels        register 5 reads 0
//       foreign          the interfaces carry the serial numbers "X1", "X2", "X3"
//       no-c             the bridge shows only interfaces A and B
//   ARDENO_SIM_IBSEN_STATUS  D2XX status that FT_SetLatencyTimer answers (default 0)

#include "platform/sim/SimSwitches.h"
#include "platform/sim/SimText.h"
#include "platform/sim/ibsen/Board.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Status = std::uint32_t;
constexpr Status kOk = 0, kInvalidHandle = 1, kDeviceNotFound = 2, kDeviceNotOpened = 3, kInvalidParameter = 6;
constexpr std::uint32_t kOpenBySerialNumber = 1, kOpenByDescription = 2, kListByIndex = 0x40000000;
constexpr int kPixels = 1024;

bool has(const char* flag)
{
    return ardeno::sim::switchSet("ARDENO_SIM_IBSEN", flag);
}

struct Interface {
    char name = 0;
    bool open = false;
    int chipSelectMap = -1; // SPI master set-up, -1 none
};

struct DeviceInfoNode { // FT_DEVICE_LIST_INFO_NODE
    std::uint32_t Flags, Type, ID, LocId;
    char SerialNumber[16];
    char Description[64];
    void* ftHandle;
};

Interface interfaces[3] = {{'A'}, {'B'}, {'C'}};

int interfaceCount()
{
    return has("no-c") ? 2 : 3;
}

std::string serialOf(int i)
{
    return has("foreign") ? "X" + std::to_string(i + 1) : std::string(1, interfaces[i].name);
}

std::string descriptionOf(int i)
{
    return "FT4222 simulated " + std::string(1, interfaces[i].name);
}

Interface* interfaceOf(void* handle)
{
    for (Interface& f : interfaces)
        if (handle == &f && f.open)
            return &f;
    return nullptr;
}

// ---- the detector board ----------------------------------------------------------------

struct Board {
    std::uint16_t exposureLow = 0x86A0, exposureHigh = 0x0007; // 500000 ticks: 100 ms
    std::size_t calibrationRead = 0;
    bool exposing = false;
    std::chrono::steady_clock::time_point started;
    double exposedMs = 100;
    std::mt19937 noise{4711};
};
Board board;

double exposureMs()
{
    return (board.exposureHigh * 65536.0 + board.exposureLow) * 0.0002;
}

std::uint16_t pixelCount()
{
    return has("no-pixels") ? 0 : kPixels;
}

std::uint16_t firstPixel()
{
    return has("window") ? 8 : 0;
}

std::uint16_t lastPixel()
{
    return has("window") ? kPixels - 9 : kPixels - 1;
}

void coefficients(double c[3])
{
    if (has("falling")) {
        c[0] = 800.0, c[1] = -0.42, c[2] = 2.0e-5;
    } else {
        c[0] = 380.0, c[1] = 0.42, c[2] = -2.0e-5;
    }
}

std::string calibrationText()
{
    if (has("no-calibration"))
        return {};
    double c[3];
    coefficients(c);
    std::string text;
    char field[32];
    for (double v : c) {
        std::snprintf(field, sizeof field, "%14.7E", v);
        text += field;
    }
    if (has("non-numeric"))
        text.replace(14, 14, "  0.42 nm/px  ");
    std::snprintf(field, sizeof field, "%14.7E", 0.0);
    text += field;
    text += "  9.9000000E+01"; // behind the end mark: never a coefficient
    return text;
}

double lamp(double wl)
{
    double s = 3000.0 * std::exp(-std::pow((wl - 600.0) / 180.0, 2));
    for (double line : {404.7, 435.8, 546.1, 696.5, 763.5})
        s += 20000.0 * std::exp(-0.5 * std::pow((wl - line) / 0.8, 2));
    return s;
}

double progress()
{
    if (!board.exposing || has("never-complete"))
        return 0;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - board.started).count();
    const double fraction = exposureMs() > 0 ? std::min(1.0, ms / exposureMs()) : 1.0;
    return std::floor(fraction * (pixelCount() > 0 ? pixelCount() - 1 : 0));
}

std::uint16_t readRegister(int r)
{
    switch (r) {
    case 1: return 0x4942;
    case 2: return 3;
    case 3: return 105;
    case 5: return pixelCount();
    case 6:
        board.calibrationRead = 0;
        return static_cast<std::uint16_t>(calibrationText().size());
    case 7: {
        const std::string text = calibrationText();
        return board.calibrationRead < text.size() ? static_cast<std::uint8_t>(text[board.calibrationRead++]) : 0;
    }
    case 9: return board.exposureLow;
    case 10: return board.exposureHigh;
    case 12: return static_cast<std::uint16_t>(progress());
    case 22: return 4711;
    case 23: return firstPixel();
    case 24: return lastPixel();
    default: return 0;
    }
}

void writeRegister(int r, std::uint16_t v)
{
    if (r == 8 && v == 16) {
        board.exposing = false;
    } else if (r == 8 && v == 1) {
        board.exposing = true;
        board.started = std::chrono::steady_clock::now();
        board.exposedMs = exposureMs();
    } else if (r == 9) {
        board.exposureLow = v;
    } else if (r == 10) {
        board.exposureHigh = v;
    }
}

// The pixel words of the readout window, high byte first.
void pixelData(std::uint8_t* read, std::uint16_t size)
{
    double c[3];
    coefficients(c);
    std::normal_distribution<double> gauss(0.0, 8.0);
    const bool complete = board.exposing && progress() >= pixelCount() - 1;
    for (std::uint16_t k = 0; k + 1 < size; k += 2) {
        const double p = firstPixel() + k / 2;
        const double wl = c[0] + c[1] * p + c[2] * p * p;
        const double light = complete ? lamp(wl) * board.exposedMs / 100.0 : 0.0;
        const auto v = static_cast<std::uint16_t>(std::clamp(std::round(900.0 + light + gauss(board.noise)), 0.0, 65535.0));
        read[k] = static_cast<std::uint8_t>(v >> 8);
        read[k + 1] = static_cast<std::uint8_t>(v & 0xFF);
    }
}

} // namespace

// ---- between the two simulated libraries ------------------------------------------------

SIM_EXPORT char ardeno_sim_ibsen_interface(void* handle)
{
    const Interface* f = interfaceOf(handle);
    return f ? f->name : 0;
}

SIM_EXPORT bool ardeno_sim_ibsen_spi_init(void* handle, int chipSelectMap)
{
    Interface* f = interfaceOf(handle);
    if (!f)
        return false;
    f->chipSelectMap = chipSelectMap;
    return true;
}

SIM_EXPORT bool ardeno_sim_ibsen_transfer(void* handle, std::uint8_t* read, const std::uint8_t* write,
                                          std::uint16_t size)
{
    const Interface* f = interfaceOf(handle);
    if (!f || f->chipSelectMap < 0 || !read || !write)
        return false;
    std::memset(read, 0, size);
    if (f->name == 'B') {
        if (size != 3)
            return false;
        const int r = write[0] / 4;
        if (write[0] % 4 == 2) {
            const std::uint16_t v = readRegister(r);
            read[1] = static_cast<std::uint8_t>(v >> 8);
            read[2] = static_cast<std::uint8_t>(v & 0xFF);
        } else if (write[0] % 4 == 0) {
            writeRegister(r, static_cast<std::uint16_t>(write[1] * 256 + write[2]));
        }
        return true;
    }
    if (f->name == 'A') {
        pixelData(read, size);
        return true;
    }
    return false;
}

// ---- D2XX ---------------------------------------------------------------------------------

SIM_EXPORT Status FT_CreateDeviceInfoList(std::uint32_t* count)
{
    if (!count)
        return kInvalidParameter;
    *count = static_cast<std::uint32_t>(interfaceCount());
    return kOk;
}

SIM_EXPORT Status FT_GetDeviceInfoList(DeviceInfoNode* nodes, std::uint32_t* count)
{
    if (!nodes || !count)
        return kInvalidParameter;
    const int n = std::min<int>(interfaceCount(), static_cast<int>(*count));
    for (int i = 0; i < n; ++i) {
        DeviceInfoNode& node = nodes[i];
        node.Flags = interfaces[i].open ? 1 : 0;
        node.Type = 10; // FT4222H
        node.ID = 0x0403601C;
        node.LocId = 0x211 + static_cast<std::uint32_t>(i);
        ardeno::sim::copyText(serialOf(i), node.SerialNumber, sizeof node.SerialNumber);
        ardeno::sim::copyText(descriptionOf(i), node.Description, sizeof node.Description);
        node.ftHandle = interfaces[i].open ? &interfaces[i] : nullptr;
    }
    *count = static_cast<std::uint32_t>(n);
    return kOk;
}

SIM_EXPORT Status FT_GetDeviceInfoDetail(std::uint32_t index, std::uint32_t* flags, std::uint32_t* type,
                                         std::uint32_t* id, std::uint32_t* locId, char* serial, char* description,
                                         void** handle)
{
    if (index >= static_cast<std::uint32_t>(interfaceCount()))
        return kDeviceNotFound;
    if (flags)
        *flags = interfaces[index].open ? 1 : 0;
    if (type)
        *type = 10;
    if (id)
        *id = 0x0403601C;
    if (locId)
        *locId = 0x211 + index;
    if (serial)
        ardeno::sim::copyText(serialOf(static_cast<int>(index)), serial, 16);
    if (description)
        ardeno::sim::copyText(descriptionOf(static_cast<int>(index)), description, 64);
    if (handle)
        *handle = interfaces[index].open ? &interfaces[index] : nullptr;
    return kOk;
}

// By index only: pvArg1 is the index, pvArg2 a buffer of 64 bytes.
SIM_EXPORT Status FT_ListDevices(void* arg1, void* arg2, std::uint32_t flags)
{
    if (!(flags & kListByIndex) || !arg2)
        return kInvalidParameter;
    const auto index = static_cast<int>(reinterpret_cast<std::uintptr_t>(arg1));
    if (index < 0 || index >= interfaceCount())
        return kDeviceNotFound;
    auto* out = static_cast<char*>(arg2);
    if (flags & kOpenBySerialNumber)
        ardeno::sim::copyText(serialOf(index), out, 16);
    else if (flags & kOpenByDescription)
        ardeno::sim::copyText(descriptionOf(index), out, 64);
    else
        return kInvalidParameter;
    return kOk;
}

SIM_EXPORT Status FT_OpenEx(void* arg, std::uint32_t flags, void** handle)
{
    if (!arg || !handle || flags != kOpenBySerialNumber)
        return kInvalidParameter;
    const std::string serial(static_cast<const char*>(arg));
    for (int i = 0; i < interfaceCount(); ++i)
        if (serialOf(i) == serial) {
            if (interfaces[i].open)
                return kDeviceNotOpened;
            interfaces[i].open = true;
            interfaces[i].chipSelectMap = -1;
            *handle = &interfaces[i];
            return kOk;
        }
    return kDeviceNotFound;
}

SIM_EXPORT Status FT_Close(void* handle)
{
    Interface* f = interfaceOf(handle);
    if (!f)
        return kInvalidHandle;
    f->open = false;
    f->chipSelectMap = -1;
    return kOk;
}

SIM_EXPORT Status FT_SetLatencyTimer(void* handle, std::uint8_t ms)
{
    if (!interfaceOf(handle))
        return kInvalidHandle;
    if (const char* status = std::getenv("ARDENO_SIM_IBSEN_STATUS"))
        return static_cast<Status>(std::atoi(status));
    return ms >= 2 ? kOk : kInvalidParameter;
}

SIM_EXPORT Status FT_SetUSBParameters(void* handle, std::uint32_t in, std::uint32_t out)
{
    if (!interfaceOf(handle))
        return kInvalidHandle;
    return in >= 64 && in <= 65536 && out >= 64 && out <= 65536 ? kOk : kInvalidParameter;
}
