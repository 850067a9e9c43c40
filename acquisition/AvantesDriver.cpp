/*
 * Lists, configures and reads USB spectrometers through library functions looked up by name,
 * keeping a handle and two raw byte blocks per slot. AvantesGetDeviceList() fills the slots, then
 * AvantesConnect() activates one and loads its blocks and wavelength table. Changing the exposure
 * clears ParamsDone until AvantesPrepareMeasure() has sent the configuration. A sequential read
 * starts a measurement and polls for it in AvantesGetSpectrum(); a parallel one is started by
 * AvantesStartMeasure(), announced by a posted notice and fetched by AvantesReadFinished(). Both
 * end in readScope(). AvantesKind maps the general driver interface onto the one shared driver.
 */
#include "acquisition/AvantesDriver.h"

#include "acquisition/WavelengthTable.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "platform/VendorLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ardeno {

namespace {

// Configuration block fields.
constexpr int kSensorType = 68, kPixelCount = 69, kCalibrationTime = 259, kCalibrationFactors = 263,
              kStandAloneFlag = 49427, kStandAloneConfig = 49428;
// These are byte offsets into packed blocks, and wide values can sit at odd ones, such as the
// float at kCalibrationTime 259. The device configuration embeds a measurement configuration, so
// its integration time is at 49428 + 4 = 49432.
constexpr int kNonlinearityEnable = 91, kDefectPixels = 196, kTecEnable = 49531, kTecSetPoint = 49532;
// Measurement configuration fields.
constexpr int kStartPixel = 0, kStopPixel = 2, kIntegrationTime = 4, kAverages = 12, kDarkEnable = 16,
              kForget = 17, kSmoothPixels = 18, kSmoothModel = 20, kSaturation = 21, kTriggerMode = 22,
              kTriggerSource = 23, kTriggerType = 24, kStrobeControl = 25, kLaserDelay = 27, kLaserWidth = 31,
              kLaserWavelength = 35, kStoreToRam = 39;

using ReadyCallback = void (*)(int, int);
using RegisterFn = int (*)(void*);
using InitFn = int (*)(short);
using VoidFn = int (*)();
using GetListFn = int (*)(unsigned, unsigned*, char*);
using ActivateFn = int (*)(const char*);
using DeactivateFn = bool (*)(int);
using HandleByteFn = int (*)(int, unsigned char);
using HandleBoolFn = int (*)(int, bool);
using HandleUintFn = int (*)(int, unsigned);
using VersionFn = int (*)(int, char*, char*, char*);
using GetParameterFn = int (*)(int, unsigned, unsigned*, std::uint8_t*);
using LambdaFn = int (*)(int, double*);
using PwmFn = int (*)(int, unsigned char, unsigned, unsigned char);
using PrepareFn = int (*)(int, const std::uint8_t*);
using SetParameterFn = int (*)(int, const std::uint8_t*);
using MeasureFn = int (*)(int, ReadyCallback, short);
using HandleFn = int (*)(int);
using ScopeFn = int (*)(int, unsigned*, double*);

// Copying bytes avoids an unaligned or wrongly typed pointer access. The caller must make sure
// that at + sizeof(T) stays inside the block, as nothing is checked here.
template <class T>
T field(const std::uint8_t* block, int at)
{
    T v;
    std::memcpy(&v, block + at, sizeof v);
    return v;
}

// T decides how many bytes are written, so calls name it explicitly. A plain int written at
// kStartPixel 0 would cover four bytes and overwrite kStopPixel at 2 as well.
template <class T, class Block>
void setField(Block& block, int at, T value)
{
    std::memcpy(block.data() + at, &value, sizeof value);
}

// The library's thread announces a finished measurement.
void measurementReady(int wparam, int lparam)
{
    // This runs on the library's thread, so it hands over the two numbers and touches no driver
    // state, which has no lock.
    postReadyNotice(wparam, lparam);
}

// A code without an explanation leaves the first line alone, with no empty line after it.
std::string withReason(const std::string& first, int code)
{
    const std::string reason = avantesReason(code);
    return reason.empty() ? first : first + "\r\n" + reason;
}

} // namespace

// The search goes by code and not by position: 19 and 20 are absent and get the fallback, and
// codes 1 and 8 share one name and minimum.
std::pair<std::string, float> avantesSensor(int code)
{
    struct Sensor { int code; const char* name; float min; };
    static const Sensor table[] = {
        {1, "HAMS8378_256", 0.56f},       {2, "HAMS8378_1024", 2.2f},      {3, "ILX554", 1.05f},
        {4, "HAMS9201", 0.01f},           {5, "TCD1304", 0.01f},           {6, "TSL1301", 0.06f},
        {7, "TSL1401", 0.07f},            {8, "HAMS8378_256", 0.56f},      {9, "HAMS9840", 2.17f},
        {10, "ILX511", 1.05f},            {11, "HAMS10420_2048x64", 9.7f}, {12, "HAMS11071_2048x64", 2.4f},
        {13, "HAMS7031_1024x122", 6.24f}, {14, "HAMS7031_1024x58", 5.22f}, {15, "HAMS11071_2048x16", 1.82f},
        {16, "HAMS11155", 0.002f},        {17, "SU256LSB", 0.02f},         {18, "SU512LDB", 0.02f},
        {21, "HAMS11638", 0.03f},         {22, "HAMS11639", 0.03f},        {23, "HAMS12443", 0.03f},
        {24, "HAMG9208_512", 0.01f}};
    for (const Sensor& s : table)
        if (s.code == code)
            return {s.name, s.min};
    return {"", 2.0f};
}

// With raw 8000, calibration time 100 ms, exposure 50 ms and factor 20 the result is 0.25 × 2 ×
// 8000 / 20 = 200. The test for zero prevents a division by zero, so a pixel without a factor
// reads 0.
double avantesCalibrated(double raw, double calibrationTimeMs, double exposureMs, double factor)
{
    return factor != 0 && exposureMs != 0 ? 0.25 * (calibrationTimeMs / exposureMs) * raw / factor : 0.0;
}

std::string avantesReason(int code)
{
    switch (code) {
    case -1: return "Error Message: Function called with invalid parameter value";
    case -3: return "Error Message: Device not found";
    case -4: return "Error Message: Device ID not found";
    case -5: return "Error Message: Operation pending, Measure not ready";
    case -6: return "Error Message: Timeout, no answer received from device";
    case -9: return "Error Message: Allocated Buffer Size too small";
    case -10: return "Error Message: Invalid Pixel Range";
    case -12: return "Error Message: Invalid Combiation";
    case -16: return "Error Message: Communication Error";
    case -21: return "Error Message: Invalid State";
    default: return "";
    }
}

// The driver is created on first use and lives until the program ends, when its destructor closes
// the library.
AvantesDriver& avantesDriver()
{
    static AvantesDriver driver;
    return driver;
}

AvantesDriver::AvantesDriver() : lib_(std::make_unique<platform::VendorLibrary>("avaspec.dll")) {}

// The destructor is defined here because the header only declares VendorLibrary, and unique_ptr
// needs the full type to delete it.
AvantesDriver::~AvantesDriver()
{
    // No measurement may announce itself once the driver is gone.
    if (lib_->isLoaded())
        lib_->function<VoidFn>("AVS_Done")();
}

// A slot is usable when it is listed, activated and has a configuration. AvantesConnect() stores
// DeviceConfig only after checking the pixel range, and a failed connection or a disconnect
// empties it, so a filled block also means that the calibration factors of its pixels fit inside.
bool AvantesDriver::valid(int i) const
{
    return i >= 0 && i < AvantesDeviceCount && AvantesDevices[static_cast<std::size_t>(i)].Handle != NoHandle &&
           !AvantesDevices[static_cast<std::size_t>(i)].DeviceConfig.empty();
}

// This getter and the two below check no index: i must be from 0 to MaxDevices - 1. They need no
// connected slot, since MeasConfig has a fixed size, and AvantesConnect() relies on that before
// the slot is valid.
float AvantesDriver::integrationTime(int i) const
{
    return field<float>(AvantesDevices[static_cast<std::size_t>(i)].MeasConfig.data(), kIntegrationTime);
}

int AvantesDriver::startPixel(int i) const
{
    return field<std::uint16_t>(AvantesDevices[static_cast<std::size_t>(i)].MeasConfig.data(), kStartPixel);
}

int AvantesDriver::stopPixel(int i) const
{
    return field<std::uint16_t>(AvantesDevices[static_cast<std::size_t>(i)].MeasConfig.data(), kStopPixel);
}

int AvantesDriver::AvantesSlotOfHandle(int handle) const
{
    // Slots that are not activated hold NoHandle, so searching for it would return the first idle
    // slot as a match.
    if (handle == NoHandle)
        return -1;
    for (int i = 0; i < AvantesDeviceCount; ++i)
        if (AvantesDevices[static_cast<std::size_t>(i)].Handle == handle)
            return i;
    return -1;
}

void AvantesDriver::AvantesGetDeviceList(std::vector<std::string>& deviceList)
{
    // AVS_Done ends a session left from an earlier listing before AVS_Init opens a new one, so the
    // list can be requested repeatedly.
    lib_->function<RegisterFn>("AVS_Register")(nullptr);
    lib_->function<VoidFn>("AVS_Done")();
    if (lib_->function<InitFn>("AVS_Init")(0) < 1) {
        ShowMessage(NoModuleText);
        lib_->function<VoidFn>("AVS_Done")();
        return;
    }
    // Handles and configurations belong to the session just closed. Resetting the slots means that
    // devices must be connected again after a listing.
    for (AvantesDevice& d : AvantesDevices)
        d = AvantesDevice();
    AvantesDeviceCount = 0;
    // VoidFn stands for a call without arguments; the int it returns is the number of devices
    // found.
    const int found = lib_->function<VoidFn>("AVS_UpdateUSBDevices")();
    if (found > 0) {
        // Never more identities than the handles hold, nor more than the library wrote.
        const int asked = std::min(found, MaxDevices);
        // With 20 devices found, 16 are asked for and the buffer has 16 × 75 = 1200 bytes.
        std::vector<char> buffer(static_cast<std::size_t>(asked) * IdentityBytes, 0);
        unsigned required = 0;
        const int listed = lib_->function<GetListFn>("AVS_GetList")(static_cast<unsigned>(buffer.size()), &required,
                                                                     buffer.data());
        // A negative return value becomes 0 devices, and one above the number asked for is cut to
        // what the buffer holds.
        AvantesDeviceCount = std::clamp(listed, 0, asked);
        for (int k = 0; k < AvantesDeviceCount; ++k) {
            AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(k)];
            std::memcpy(d.Identity.data(), buffer.data() + static_cast<std::size_t>(k) * IdentityBytes, IdentityBytes);
            // The serial number is taken from the first 10 bytes of the identity, ending earlier
            // at a null byte. The full 75 bytes are kept because AVS_Activate needs them.
            d.SerialNumber.assign(d.Identity.data(), ::strnlen(d.Identity.data(), 10));
            deviceList.push_back(d.SerialNumber);
        }
    }
    AvantesWavelengthLists.clear();
}

// The new handle may differ from the old one, so callers must read d.Handle again afterwards. A
// failure leaves NoHandle in the slot, which makes it invalid. Both configuration blocks stay, so
// a successful reactivation only needs AvantesPrepareMeasure() before measuring.
int AvantesDriver::reactivate(int i)
{
    AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    lib_->function<DeactivateFn>("AVS_Deactivate")(d.Handle);
    d.Handle = lib_->function<ActivateFn>("AVS_Activate")(d.Identity.data());
    return d.Handle;
}

AvantesDriver::AvantesSettings AvantesDriver::AvantesReadSettings(int i) const
{
    AvantesSettings a;
    if (!valid(i))
        return a;
    const AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    const std::uint8_t* m = d.MeasConfig.data();
    a.startPixel = field<std::uint16_t>(m, kStartPixel);
    a.stopPixel = field<std::uint16_t>(m, kStopPixel);
    a.darkCorrection = m[kDarkEnable] != 0;
    a.triggerMode = m[kTriggerMode];
    a.triggerSource = m[kTriggerSource];
    a.triggerType = m[kTriggerType];
    a.flashesPerScan = field<std::uint16_t>(m, kStrobeControl);
    a.laserDelayTicks = static_cast<int>(field<std::uint32_t>(m, kLaserDelay));
    a.laserWidthTicks = static_cast<int>(field<std::uint32_t>(m, kLaserWidth));
    a.laserWavelength = field<float>(m, kLaserWavelength);
    const std::uint8_t* c = d.DeviceConfig.data();
    a.nonlinearity = c[kNonlinearityEnable] != 0;
    a.tecEnabled = c[kTecEnable] != 0;
    a.tecSetPoint = field<float>(c, kTecSetPoint);
    // The 30 entries take two bytes each, from offset 196 to 255.
    for (std::size_t p = 0; p < a.defectPixels.size(); ++p)
        a.defectPixels[p] = field<std::uint16_t>(c, kDefectPixels + 2 * static_cast<int>(p));
    return a;
}

void AvantesDriver::AvantesWriteSettings(int i, const AvantesSettings& a)
{
    if (!valid(i))
        return;
    AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    // Values out of range stop at the limit instead of wrapping round: 70000 becomes 65535, not
    // 4464, and -1 becomes 0.
    const auto u16 = [](int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); };
    const auto u8 = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    // Fields not written below keep their value; the integration time stays as
    // AvantesSetExposure() left it and is sent along.
    auto& m = d.MeasConfig;
    setField<std::uint16_t>(m, kStartPixel, u16(a.startPixel));
    setField<std::uint16_t>(m, kStopPixel, u16(a.stopPixel));
    // The averages, forget, smoothing and saturation fields are not part of AvantesSettings. They
    // get the same fixed values that AvantesConnect() gives them.
    setField<std::uint32_t>(m, kAverages, 1);
    m[kDarkEnable] = a.darkCorrection ? 1 : 0;
    m[kForget] = 100;
    setField<std::uint16_t>(m, kSmoothPixels, 0);
    m[kSmoothModel] = 0;
    m[kSaturation] = 0;
    m[kTriggerMode] = u8(a.triggerMode);
    m[kTriggerSource] = u8(a.triggerSource);
    m[kTriggerType] = u8(a.triggerType);
    setField<std::uint16_t>(m, kStrobeControl, u16(a.flashesPerScan));
    setField<std::uint32_t>(m, kLaserDelay, static_cast<std::uint32_t>(std::max(a.laserDelayTicks, 0)));
    setField<std::uint32_t>(m, kLaserWidth, static_cast<std::uint32_t>(std::max(a.laserWidthTicks, 0)));
    setField<float>(m, kLaserWavelength, a.laserWavelength);
    auto& c = d.DeviceConfig;
    c[kNonlinearityEnable] = a.nonlinearity ? 1 : 0;
    c[kTecEnable] = a.tecEnabled ? 1 : 0;
    setField<float>(c, kTecSetPoint, a.tecSetPoint);
    for (std::size_t p = 0; p < a.defectPixels.size(); ++p)
        setField<std::uint16_t>(c, kDefectPixels + 2 * static_cast<int>(p), u16(a.defectPixels[p]));
    lib_->function<SetParameterFn>("AVS_SetParameter")(d.Handle, c.data());
    if (lib_->function<HandleFn>("AVS_StopMeasure")(d.Handle) == 0)
        lib_->function<PrepareFn>("AVS_PrepareMeasure")(d.Handle, m.data());
}

// The order matters: activate, read the configuration, check it, store it, then prepare.
// AvantesPrepareMeasure() does nothing for an invalid slot, so it cannot run before DeviceConfig
// is stored.
bool AvantesDriver::AvantesConnect(int i, bool showMessages)
{
    // The flag is shared by all slots, so connecting one device returns the others to raw counts
    // too.
    AvantesIntensityCalibration = false;
    if (i < 0 || i >= AvantesDeviceCount) {
        ShowMessage("Avantes: device " + std::to_string(i) + " is not in the device list");
        return false;
    }
    // Trace steps go through trail; errors that call ShowMessage directly appear whatever
    // showMessages says.
    const auto trail = [showMessages](const std::string& text) {
        if (showMessages)
            ShowMessage(text);
    };
    AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    trail("connect to: " + d.SerialNumber);
    d.Handle = lib_->function<ActivateFn>("AVS_Activate")(d.Identity.data());
    if (d.Handle == NoHandle) {
        ShowMessage("Error opening device " + d.SerialNumber);
        return false;
    }
    trail("device " + d.SerialNumber + " activated");
    // This copy holds only until AvantesPrepareMeasure() below, which may reactivate the device
    // and change its handle. The library calls after that use d.Handle.
    const int h = d.Handle;
    // Returning false from here lets a failing step undo the activation and leave the function in
    // one statement.
    const auto release = [this, &d] {
        lib_->function<DeactivateFn>("AVS_Deactivate")(d.Handle);
        d.Handle = NoHandle;
        d.DeviceConfig.clear();
        return false;
    };
    lib_->function<HandleByteFn>("AVS_SetSyncMode")(h, 0);
    trail(" SyncMode set");
    lib_->function<HandleBoolFn>("AVS_UseHighResAdc")(h, true);
    // The zeroed buffers give empty version strings when the call writes nothing.
    char fpga[17] = {}, firmware[17] = {}, dll[17] = {};
    lib_->function<VersionFn>("AVS_GetVersionInfo")(h, fpga, firmware, dll);
    d.FPGAVersion = fpga;
    d.FirmwareVersion = firmware;
    d.DLLVersion = dll;
    std::vector<std::uint8_t> config(ConfigBytes, 0);
    unsigned size = ConfigBytes;
    const int r = lib_->function<GetParameterFn>("AVS_GetParameter")(h, ConfigBytes, &size, config.data());
    trail(" AVS_GetParameter finished");
    if (r != 0) {
        if (r == -9 || r == -4 || r == -3)
            ShowMessage(withReason("Error in AVS_GetParameter, code " + std::to_string(r), r));
        return release();
    }
    // These changes stay in memory; the device receives them when AvantesWriteSettings() sends the
    // block.
    config[kStandAloneFlag] = 1;
    setField<std::uint32_t>(config, kStandAloneConfig + kAverages, 1);
    setField<std::uint16_t>(config, kStandAloneConfig + kSmoothPixels, 0);
    config[kStandAloneConfig + kSmoothModel] = 0;
    // The measurement configuration starts as a copy of the 41 bytes embedded at 49428. This
    // brings in the device's pixel range and trigger fields, and must happen before startPixel()
    // and stopPixel() are read below.
    std::memcpy(d.MeasConfig.data(), config.data() + kStandAloneConfig, MeasConfigBytes);

    // The pixel range and the calibration table come from the device: they must fit.
    const int pixels = field<std::uint16_t>(config.data(), kPixelCount);
    const int start = startPixel(i), stop = stopPixel(i);
    // The stop pixel is inclusive, so 2048 pixels allow at most 2047, and start must lie below it
    // to give two points or more. The factors take four bytes per pixel from offset 263: 2048
    // pixels end at 8455, and up to 15805 pixels fit into the block.
    if (pixels < 2 || start >= stop || stop >= pixels || kCalibrationFactors + 4 * pixels > ConfigBytes) {
        ShowMessage("Avantes: device " + d.SerialNumber + " reports an unusable pixel range (pixels " +
                    std::to_string(start) + " to " + std::to_string(stop) + " of " + std::to_string(pixels) + ")");
        return release();
    }
    // From here on valid() accepts the slot.
    d.DeviceConfig = std::move(config);
    d.PixelCount = pixels;

    const int sensor = d.DeviceConfig[kSensorType];
    auto [name, minimum] = avantesSensor(sensor);
    d.SensorName = name;
    // Codes 4, 17 and 18 get a sensitivity mode, 0 for code 4 and 1 for the other two, and code 5
    // gets the prescan mode. Other sensors get neither call.
    if (sensor == 4 || sensor == 17 || sensor == 18) {
        AvantesSensitivityMode = sensor == 4 ? 0 : 1;
        lib_->function<HandleUintFn>("AVS_SetSensitivityMode")(h, static_cast<unsigned>(AvantesSensitivityMode));
    } else if (sensor == 5) {
        AvantesPrescanMode = true;
        lib_->function<HandleBoolFn>("AVS_SetPrescanMode")(h, true);
    }
    // These limits and the pixel count belong to the driver, not to the slot, so with several
    // devices they describe the one connected last.
    AvantesMinExposure = minimum;
    AvantesMaxExposure = 600000;
    AvantesPixelCount = pixels;

    // Every connection starts from 100 ms, one average and trigger mode 0, whatever the embedded
    // configuration held. The pixel range, trigger source and trigger type from the device remain.
    setField<float>(d.MeasConfig, kIntegrationTime, 100.0f);
    setField<std::uint32_t>(d.MeasConfig, kAverages, 1);
    d.MeasConfig[kForget] = 100;
    setField<std::uint16_t>(d.MeasConfig, kSmoothPixels, 0);
    d.MeasConfig[kSmoothModel] = 0;
    d.MeasConfig[kSaturation] = 0;
    d.MeasConfig[kTriggerMode] = 0;
    setField<std::uint16_t>(d.MeasConfig, kStoreToRam, 0);
    // Unlike the direct write above, this also puts the exposure into the embedded copy and clears
    // ParamsDone.
    AvantesSetExposure(i, 100.0f);
    AcquisitionContext prepare;
    prepare.ShowMessages = showMessages;
    AvantesPrepareMeasure(i, prepare);

    if (showMessages) {
        std::string handles = "Devicelist on Connect: " + std::to_string(MaxDevices) + " members";
        for (int k = 0; k < MaxDevices; ++k)
            handles += "\r\nhandle for no. " + std::to_string(k) + ": " +
                     std::to_string(AvantesDevices[static_cast<std::size_t>(k)].Handle);
        ShowMessage(handles);
    }
    // The outer list is indexed by slot. Growing it keeps the tables of devices connected earlier;
    // a new listing or a disconnect empties it.
    if (AvantesWavelengthLists.size() < static_cast<std::size_t>(AvantesDeviceCount)) {
        if (AvantesWavelengthLists.empty())
            trail("device " + d.SerialNumber + " creating AVS_SpeklistListe for " +
                  std::to_string(AvantesDeviceCount) + " spectromters");
        AvantesWavelengthLists.resize(static_cast<std::size_t>(AvantesDeviceCount));
    }
    trail("creating AVS_Spekliste for device " + d.SerialNumber + " with " + std::to_string(pixels) + " pixels");
    // The table covers the whole sensor, not just start to stop, so readScope() can index it by
    // absolute pixel number.
    std::vector<double> lambda(static_cast<std::size_t>(pixels), 0.0);
    lib_->function<LambdaFn>("AVS_GetLambda")(d.Handle, lambda.data());
    // A device connected again replaces its table.
    auto& table = AvantesWavelengthLists[static_cast<std::size_t>(i)];
    table.clear();
    for (double wl : lambda)
        table.emplace_back(wl, 0.0);
    lib_->function<PwmFn>("AVS_SetPwmOut")(d.Handle, 0, 500, 100);
    return true;
}

// The check is for the array's range and not valid(), as MeasConfig exists without a connection.
// An exposure set before AvantesConnect() is lost, because connecting sets 100 ms. The device gets
// the new value at the next prepare.
void AvantesDriver::AvantesSetExposure(int i, float ms)
{
    if (i < 0 || i >= MaxDevices)
        return;
    AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    if (!d.DeviceConfig.empty())
        setField<float>(d.DeviceConfig, kStandAloneConfig + kIntegrationTime, ms);
    setField<float>(d.MeasConfig, kIntegrationTime, ms);
    d.ParamsDone = false;
}

void AvantesDriver::AvantesPrepareMeasure(int i, const AcquisitionContext& context)
{
    if (!valid(i))
        return;
    AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    // Clearing the flag first means that every early return leaves the slot marked as not
    // prepared.
    d.ParamsDone = false;
    // In a parallel acquisition the device averages by itself: an AverageNumber of 8 gives 8,
    // while 0 or averaging switched off gives 1.
    if (context.ParallelAcquisition)
        setField<std::uint32_t>(d.MeasConfig, kAverages,
                                static_cast<std::uint32_t>(context.Averaging ? std::max(context.AverageNumber, 1) : 1));
    auto prepare = lib_->function<PrepareFn>("AVS_PrepareMeasure");
    int r = prepare(d.Handle, d.MeasConfig.data());
    if (context.ShowMessages)
        ShowMessage("SAvantesHW, SetParams, l_Res value: " + std::to_string(r) + " device: " + d.SerialNumber);
    // A refused configuration gets one more try on a fresh activation; a second refusal is
    // reported and ParamsDone stays false.
    if (r != 0) {
        if (reactivate(i) == NoHandle) {
            ShowMessage("Error opening device " + d.SerialNumber);
            return;
        }
        r = prepare(d.Handle, d.MeasConfig.data());
        if (r != 0) {
            ShowMessage(withReason("Error in AVS_PrepareMeasData, code " + std::to_string(r), r));
            return;
        }
    }
    d.ParamsDone = true;
}

bool AvantesDriver::AvantesStartMeasure(int i, const AcquisitionContext& context)
{
    if (!valid(i))
        return false;
    AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    // Changed parameters are sent here, just before the start. The second test catches a prepare
    // that failed.
    if (!d.ParamsDone)
        AvantesPrepareMeasure(i, context);
    if (!d.ParamsDone)
        return false;
    if (context.ShowMessages)
        ShowMessage("Start acquisition mit AVS_Measure\r\nSN: " + d.SerialNumber);
    auto measure = lib_->function<MeasureFn>("AVS_Measure");
    // The callback makes the library announce the end of this single measurement, so the method
    // returns without waiting.
    int r = measure(d.Handle, measurementReady, 1);
    if (r != 0) {
        if (reactivate(i) == NoHandle) {
            ShowMessage("Error opening device " + d.SerialNumber);
            return false;
        }
        // A fresh activation must be configured before it measures.
        AvantesPrepareMeasure(i, context);
        // d.Handle is read again, because reactivating may have replaced the handle used in the
        // first call.
        r = measure(d.Handle, measurementReady, 1);
        if (r != 0) {
            ShowMessage(r == -5 ? "Error in AVS_Measure, code " + std::to_string(r) + " device: " + d.SerialNumber +
                                      "\r\n" + avantesReason(r)
                                : withReason("Error in AVS_Measure, code " + std::to_string(r), r));
            return false;
        }
    }
    return true;
}

// The slot must already be prepared, or the method returns false at once; AvantesKind::read()
// takes care of that.
bool AvantesDriver::AvantesGetSpectrum(Spek_Type& spek, int i, const AcquisitionContext& context)
{
    if (!valid(i) || !AvantesDevices[static_cast<std::size_t>(i)].ParamsDone)
        return false;
    AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    const auto step = [&context, &d](const char* mark) {
        if (context.ShowMessages)
            ShowMessage(std::string("SAvantesHW: ") + mark + d.SerialNumber);
    };
    step("p 01 ");
    // The time is taken before a sequential measurement starts, so Zeit marks its beginning in
    // seconds: tick 12500 with a first tick of 10000 gives 2.5.
    const double zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;
    step("p 02 ");
    // In a parallel acquisition the measurement is not started here; the method goes straight to
    // polling.
    if (!context.ParallelAcquisition) {
        auto measure = lib_->function<MeasureFn>("AVS_Measure");
        step("p 03 ");
        // Without a callback no notice is posted, and the polling below finds the end.
        int r = measure(d.Handle, nullptr, 1);
        // Eleven retries after the first call make at most twelve attempts, with a reactivation
        // and a prepare before each retry.
        for (int retry = 0; r != 0 && retry < 11; ++retry) {
            const int old = d.Handle;
            if (reactivate(i) == NoHandle) {
                ShowMessage("Error opening device " + d.SerialNumber);
                // Putting the old handle back keeps the slot valid. With NoHandle, the prepare
                // below would return at once and the next retry would have no handle to
                // deactivate.
                d.Handle = old;
            }
            AvantesPrepareMeasure(i, context);
            r = measure(d.Handle, nullptr, 1);
        }
        if (r != 0) {
            step("p 05 inside error ");
            ShowMessage(withReason("Error in AVS_Measure, code " + std::to_string(r), r));
            return false;
        }
        step("p 04 ");
    }
    step("p 05 ");
    // Poll, bounded by the exposures the device was asked for and a margin.
    const float t = integrationTime(i);
    // The pause is a tenth of the exposure rounded up, plus 1 ms: 100 ms gives 11 ms and 5 ms
    // gives 2 ms, so short exposures do not poll without a pause.
    const int wait = static_cast<int>(std::ceil(t / 10.0f)) + 1;
    const double averages = std::max<std::uint32_t>(field<std::uint32_t>(d.MeasConfig.data(), kAverages), 1);
    // With 100 ms, 4 averages and the default margin, the limit is 400 + 3000 = 3400 ms from now.
    // The averages count because the device finishes all of them before it has data.
    const double deadline = TickCountMs() + static_cast<double>(t) * averages + WaitMarginMs;
    auto poll = lib_->function<HandleFn>("AVS_PollScan");
    for (;;) {
        // A result of 1 means that data is ready and 0 that the device is still measuring; other
        // values end the read with a message.
        const int r = poll(d.Handle);
        if (r == 1)
            break;
        if (r != 0) {
            ShowMessage(withReason("Error in AVS_PollScan, code " + std::to_string(r), r));
            return false;
        }
        if (TickCountMs() > deadline) {
            // Stopping ends the overdue measurement before the read is given up.
            lib_->function<HandleFn>("AVS_StopMeasure")(d.Handle);
            ShowMessage("Avantes: no spectrum from device " + d.SerialNumber + " within the expected time");
            return false;
        }
        Delay(wait);
        // Commands run inside the wait: one may have disconnected the device.
        if (!valid(i))
            return false;
        // Exposures below one second report no progress. Each pause adds its share of the total: a
        // wait of 101 with a TotalAcquTime of 10100 adds 0.01. The test for a positive total also
        // prevents a division by zero.
        if (t >= 1000 && context.advanceProgress && context.TotalAcquTime > 0)
            context.advanceProgress(static_cast<double>(wait) / context.TotalAcquTime);
    }
    step("p 06 ");
    if (!readScope(spek, i, context))
        return false;
    spek.Zeit = zeit;
    step("p 07 ");
    return true;
}

// No polling is needed, since the notice came after the measurement ended. ParamsDone is not
// tested, so a parameter change made meanwhile does not discard a finished scan. Zeit is the
// moment of reading here, not of the start.
bool AvantesDriver::AvantesReadFinished(Spek_Type& spek, int i, const AcquisitionContext& context)
{
    if (!valid(i))
        return false;
    if (!readScope(spek, i, context))
        return false;
    spek.Zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;
    return true;
}

bool AvantesDriver::readScope(Spek_Type& spek, int i, const AcquisitionContext& context)
{
    AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
    const int start = startPixel(i), stop = stopPixel(i);
    // Both ends are included: pixels 10 to 2047 give 2038 values.
    const int n = stop - start + 1;
    // AvantesConnect() checked the range once, but AvantesWriteSettings() can change it later, so
    // it is compared with the table again before anything is indexed.
    if (n < 2 || AvantesWavelengthLists.size() <= static_cast<std::size_t>(i) ||
        stop >= static_cast<int>(AvantesWavelengthLists[static_cast<std::size_t>(i)].size()))
        return false;
    std::vector<double> raw(static_cast<std::size_t>(n), 0.0);
    unsigned stamp = 0;
    if (lib_->function<ScopeFn>("AVS_GetScopeData")(d.Handle, &stamp, raw.data()) != 0) {
        ShowMessage(NoDataText);
        return false;
    }
    if (context.ShowMessages)
        ShowMessage("SAvantesHW: GetScan from device " + d.SerialNumber + "\r\nstart pixel: " +
                    std::to_string(start) + "\r\nstop pixel: " + std::to_string(stop) +
                    "\r\nnumber of values: " + std::to_string(n) + "\r\nbuffer element size: " +
                    std::to_string(sizeof(double)) + "\r\nfirst value: " + FloatToStr(raw.front()) +
                    "\r\nlast value: " + FloatToStr(raw.back()));
    // The spread is taken from the raw counts, before the calibration below changes the values.
    const auto [lo, hi] = std::minmax_element(raw.begin(), raw.end());
    MinMax = *hi - *lo;
    // The context gets the raw spread only while calibration is on, when the values stored in spek
    // are no longer counts.
    if (context.RawMinMax && AvantesIntensityCalibration)
        *context.RawMinMax = MinMax;
    const float t = integrationTime(i);
    const float calibrationTime = field<float>(d.DeviceConfig.data(), kCalibrationTime);
    std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    auto& pairs = AvantesWavelengthLists[static_cast<std::size_t>(i)];
    for (int k = 0; k < n; ++k) {
        // k counts within the scan and p is the absolute pixel. With start 10, the first value
        // belongs to table entry 10 and to the factor at offset 263 + 40 = 303.
        const int p = start + k;
        double v = raw[static_cast<std::size_t>(k)];
        if (AvantesIntensityCalibration) {
            const float factor = field<float>(d.DeviceConfig.data(), kCalibrationFactors + 4 * p);
            v = avantesCalibrated(v, calibrationTime, t, factor);
        }
        // Entries outside start to stop are not touched and keep their earlier value.
        pairs[static_cast<std::size_t>(p)].second = v;
        xs[static_cast<std::size_t>(k)] = pairs[static_cast<std::size_t>(p)].first;
        ys[static_cast<std::size_t>(k)] = v;
    }
    // spek is first written here, after the last possible failure return, so a failed read leaves
    // it as it was.
    spek.BelichtungsZeit = t;
    spek.Text4 = "avantes_acquired";
    StoreResampled(spek, ResampleWavelengthTable(xs, ys));
    return true;
}

bool AvantesDriver::AvantesDisconnect()
{
    // The loop covers the whole array and skips slots without a handle. An error from stopping is
    // shown, but the device is still deactivated and its slot released.
    if (lib_->isLoaded())
        for (int i = 0; i < MaxDevices; ++i) {
            AvantesDevice& d = AvantesDevices[static_cast<std::size_t>(i)];
            if (d.Handle == NoHandle)
                continue;
            const int r = lib_->function<HandleFn>("AVS_StopMeasure")(d.Handle);
            if (r != 0)
                ShowMessage(r == -1 || r == -3 || r == -4 || r == -6
                                ? withReason("Error in AVS_StopMeasure, code " + std::to_string(r), r)
                                : "Error in AVS_StopMeasure, code " + std::to_string(r));
            lib_->function<DeactivateFn>("AVS_Deactivate")(d.Handle);
            d.Handle = NoHandle;
            d.ParamsDone = false;
            // An empty configuration makes valid() false, which is how a read waiting in
            // AvantesGetSpectrum() notices the disconnect. Identity and device count stay, so the
            // device can be connected again without a new listing.
            d.DeviceConfig.clear();
        }
    AvantesWavelengthLists.clear();
    return true;
}

} // namespace ardeno

namespace ardeno {

namespace {

// Holds no data of its own; the methods forward to the shared driver, and so work on the same
// slots as code that calls avantesDriver() directly.
class AvantesKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { avantesDriver().AvantesGetDeviceList(list); }
    bool connect(int i) override { return avantesDriver().AvantesConnect(i, ShowMessages); }
    bool read(Spek_Type& spek, int i, const AcquisitionContext& context) override
    {
        AvantesDriver& d = avantesDriver();
        // The range is tested here because the array is indexed directly. Preparing first matters,
        // as AvantesGetSpectrum() refuses a slot whose parameters were not sent.
        if (i >= 0 && i < AvantesDriver::MaxDevices && !d.AvantesDevices[static_cast<std::size_t>(i)].ParamsDone)
            d.AvantesPrepareMeasure(i, context);
        return d.AvantesGetSpectrum(spek, i, context);
    }
    bool disconnect() override { return avantesDriver().AvantesDisconnect(); }
    void setExposure(int i, double ms) override { avantesDriver().AvantesSetExposure(i, static_cast<float>(ms)); }
    // Nothing is sent at this point: clearing the flag makes the next read or start send the
    // configuration, so several changes in a row cost one transfer.
    void parametersChanged(int i) override
    {
        if (i >= 0 && i < AvantesDriver::MaxDevices)
            avantesDriver().AvantesDevices[static_cast<std::size_t>(i)].ParamsDone = false;
    }
    bool startMeasurement(int i, const AcquisitionContext& context) override
    {
        return avantesDriver().AvantesStartMeasure(i, context);
    }
    int deviceOfReadyNotice(int handle) const override { return avantesDriver().AvantesSlotOfHandle(handle); }
    bool readFinished(Spek_Type& spek, int i, const AcquisitionContext& context) override
    {
        return avantesDriver().AvantesReadFinished(spek, i, context);
    }
};

} // namespace

DeviceDriver& avantesDeviceDriver()
{
    static AvantesKind kind;
    return kind;
}

} // namespace ardeno
