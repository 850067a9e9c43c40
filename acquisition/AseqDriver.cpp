/*
 * Drives a spectrometer through a library bound at run time and turns its raw 16-bit frames into a
 * spectrum. AseqConnect takes the frame format and calibration from the device; AseqGetSpectrum
 * then triggers, polls, copies the frame and converts it. The calibration tables, indexed by
 * device and then by physical pixel, double as the sign of a connection: a spectrum is refused
 * until AseqConnect has filled them, and AseqDisconnect empties them. ParamsDone ties settings to
 * acquisition: connecting, disconnecting or changing the exposure clears it, and the next spectrum
 * sends the parameters again.
 */
#include "acquisition/AseqDriver.h"

#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "core/Utils.h"
#include "platform/VendorLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

namespace ardeno {

namespace {

// Pixel p sits at word 32 + p of a frame.
constexpr int kHeaderWords = 32;
constexpr int kFrameWords = 4001;
// Zero-based index, like the one below. The two starts leave room for 3666 - 12 = 3654
// wavelengths, so a format whose last pixel lies above 3653 ends as incomplete calibration.
constexpr int kFirstWavelengthLine = 12;
constexpr int kFirstCorrectionLine = 3666;
// More devices than a USB bus can address: the count is not a device count.
constexpr int kMaxDevices = 127;

// Ordinals of the vendor library and the symbols they are exported under here.
enum Ordinal {
    // Each value is the key for both ordinalSymbols and lib_->function, so a new call needs an
    // entry in both places.
    HousekeepingCall = 2, Connect = 4, Disconnect = 6, DeviceCount = 9, GetFrame = 11, GetFrameFormat = 12,
    Status = 13, ReadStoredData = 32, SetAcquisitionParameters = 35, SetFrameFormat = 38, Trigger = 40
};

const std::map<int, std::string>& ordinalSymbols()
{
    static const std::map<int, std::string> table = {
        {HousekeepingCall, "aseqClearMemory"}, {Connect, "aseqConnect"}, {Disconnect, "aseqDisconnect"},
        {DeviceCount, "aseqDeviceCount"}, {GetFrame, "aseqGetFrame"}, {GetFrameFormat, "aseqGetFrameFormat"},
        {Status, "aseqGetStatus"}, {ReadStoredData, "aseqReadFlash"},
        {SetAcquisitionParameters, "aseqSetAcquisitionParameters"}, {SetFrameFormat, "aseqSetFrameFormat"},
        {Trigger, "aseqTriggerAcquisition"}};
    return table;
}

using IntFn = int (*)();
using ConnectFn = int (*)(int);
using ReadFlashFn = int (*)(std::uint8_t*, std::uint32_t, std::uint32_t);
using GetFormatFn = int (*)(std::uint16_t*, std::uint16_t*, std::uint8_t*, std::uint16_t*);
using SetFormatFn = int (*)(std::uint16_t, std::uint16_t, std::uint8_t, std::uint16_t*);
using SetParamsFn = int (*)(std::uint16_t, std::uint16_t, std::uint8_t, std::uint32_t, std::uint8_t, std::uint8_t);
using StatusFn = int (*)(std::uint16_t*, std::uint16_t*);
using FrameFn = int (*)(std::uint16_t*, std::uint16_t);

// Up to `needed` wavelengths from line 12 and as many correction factors from line 3666 of
// the stored text. A value that is not a number throws the conversion error.
void readCalibration(std::string_view text, std::size_t needed, std::vector<double>& wavelengths,
                     std::vector<double>& corrections)
{
    const std::vector<std::string> lines = SplitTextLines(text);
    // Tabs go first and the decimal separator is adapted before StrToFloat, which would otherwise
    // see the text as the device wrote it.
    const auto number = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '\t'), s.end());
        LocalizeDecimalSeparator(s);
        return StrToFloat(s);
    };
    // Reading stops once `needed` values are in, so text after them is not parsed and cannot
    // throw. Short text gives short vectors; the caller checks the sizes.
    for (std::size_t i = kFirstWavelengthLine; i < lines.size() && wavelengths.size() < needed &&
                                               i < kFirstCorrectionLine; ++i)
        wavelengths.push_back(number(lines[i]));
    for (std::size_t i = kFirstCorrectionLine; i < lines.size() && corrections.size() < needed; ++i)
        corrections.push_back(number(lines[i]));
}

} // namespace

AseqDriver& aseqDriver()
{
    // Built on the first call, so the library object does not depend on the order of static
    // initialisation.
    static AseqDriver driver;
    return driver;
}

AseqDriver::AseqDriver()
    : lib_(std::make_unique<platform::VendorLibrary>("spectrlib_shared.dll", ordinalSymbols()))
{
}

// Defined here because the header only forward-declares VendorLibrary, and unique_ptr needs the
// complete type to delete it.
AseqDriver::~AseqDriver() = default;

// Restores the defaults of the header. Exposures, pixel counts, calibration and ParamsDone are
// left alone.
void AseqDriver::resetSettings()
{
    AseqInternalCalibration = true;
    AseqReversed = false;
    AseqFirstPixel = 0;
    AseqLastPixel = 3647;
    AseqFramePixels = 3648;
    AseqReduction = 0;
    AseqScans = 1;
    AseqBlankScans = 0;
    AseqScanMode = 0;
    AseqTriggerMode = 0;
    AseqTriggerFront = 0;
    AseqDarkSubtraction = true;
    AseqSensitivityCorrection = false;
}

// Reads 16 blocks of 6000 bytes, 96000 in all, and joins the text of each up to its first zero
// byte. Nothing is put between blocks, so a line that crosses a block boundary comes out whole.
std::string AseqDriver::readStoredText()
{
    auto readFlash = lib_->function<ReadFlashFn>(ReadStoredData);
    std::string text;
    std::vector<std::uint8_t> block(6000);
    for (std::uint32_t k = 0; k < 16; ++k) {
        // Without the clearing, a read that fills less than the block would leave text of the
        // previous block to be appended again.
        std::fill(block.begin(), block.end(), 0);
        readFlash(block.data(), k * 6000, 6000);
        const auto* begin = reinterpret_cast<const char*>(block.data());
        text.append(begin, ::strnlen(begin, block.size()));
    }
    return text;
}

void AseqDriver::AseqGetDeviceList(std::vector<std::string>& deviceList)
{
    const int count = lib_->function<IntFn>(DeviceCount)();
    // Checked before the count is stored or cast: a negative value would become a huge vector size
    // below.
    if (count < 0 || count > kMaxDevices)
        throw platform::VendorLibraryError("ASEQ: the library reports an unusable device count (" +
                                           std::to_string(count) + ")");
    AseqDeviceCount = count;
    auto readFlash = lib_->function<ReadFlashFn>(ReadStoredData);
    for (int d = 0; d < AseqDeviceCount; ++d) {
        std::uint8_t identity[18] = {};
        readFlash(identity, 0, sizeof identity);
        // Model in bytes 1..3, serial number in bytes 13..16; the device pads with zeros.
        const std::string raw(reinterpret_cast<const char*>(identity), sizeof identity);
        // Cuts at the first zero, so padding does not end up in the entry. Offsets here count from
        // 0, the byte numbers above from 1.
        const auto field = [&raw](std::size_t at, std::size_t n) {
            const std::string f = raw.substr(at, n);
            return cp1252ToUtf8(f.substr(0, f.find('\0')));
        };
        std::string entry = field(0, 3) + "  s/n: " + field(12, 4);
        if (coreSettings().EditionVariant != edition::Brimwell)
            entry = "ASEQ " + entry;
        deviceList.push_back(entry);
    }
    // Listing the devices discards exposures set earlier: each one starts again at 100 ms.
    AseqPixelCounts.assign(static_cast<std::size_t>(count), 0);
    AseqExposures.assign(static_cast<std::size_t>(count), 100);
}

bool AseqDriver::AseqConnect(int deviceIndex)
{
    if (lib_->function<ConnectFn>(Connect)(0) != 0)
        return false;
    // For rejections after a successful connect: the device is released before false goes back to
    // the caller.
    const auto refuse = [this](const std::string& message) {
        ShowMessage(message);
        lib_->function<IntFn>(Disconnect)();
        return false;
    };
    // Must come before the format is stored, or the defaults would overwrite the device's pixel
    // range and reduction.
    resetSettings();
    std::uint16_t first = 0, last = 0, pixels = 0;
    std::uint8_t reduction = 0;
    lib_->function<GetFormatFn>(GetFrameFormat)(&first, &last, &reduction, &pixels);
    // The frame format comes from the device: it must fit the frame buffer and give a
    // spectrum of at least two points (a read makes last - first of them).
    if (first + 2 > last || last >= kFrameWords - kHeaderWords)
        return refuse("ASEQ: the device reports an unusable frame format (pixels " + std::to_string(first) + " to " +
                      std::to_string(last) + ")");
    // Past the check above, last is at most 3968, so the highest word used is 32 + 3968 = 4000,
    // the final element of AseqFrame.
    AseqFirstPixel = first;
    AseqLastPixel = last;
    AseqReduction = reduction;
    // Zero means no reduction and must not reach the division. Pixels 0 to 3647 give 3648, or 1824
    // with a reduction of 2.
    const int pixelCount = reduction != 0 ? (last - first + 1) / reduction : last - first + 1;

    const auto k = static_cast<std::size_t>(std::max(deviceIndex, 0));
    // The tables only grow here, which keeps the entries of other devices and also covers an index
    // beyond the listed count.
    const auto devices = std::max<std::size_t>(static_cast<std::size_t>(AseqDeviceCount), k + 1);
    if (AseqWavelengths.size() < devices)
        AseqWavelengths.resize(devices);
    if (AseqCorrections.size() < devices)
        AseqCorrections.resize(devices);
    if (AseqPixelCounts.size() < devices)
        AseqPixelCounts.resize(devices, 0);
    if (AseqExposures.size() < devices)
        AseqExposures.resize(devices, 100);

    // Counted from pixel 0 and not from first, because the tables are indexed by physical pixel: a
    // range of 100 to 3647 still needs 3648 values.
    const std::size_t needed = static_cast<std::size_t>(last) + 1;
    std::vector<double> wavelengths, corrections;
    // A conversion error must not leave the device connected. The values are still in local
    // vectors, so the stored tables stay as they were.
    try {
        readCalibration(readStoredText(), needed, wavelengths, corrections);
    } catch (...) {
        lib_->function<IntFn>(Disconnect)();
        throw;
    }
    if (wavelengths.size() < needed || corrections.size() < needed)
        return refuse("ASEQ: the calibration stored in the device is incomplete (" +
                      std::to_string(wavelengths.size()) + " wavelengths, " + std::to_string(corrections.size()) +
                      " correction factors for " + std::to_string(needed) + " pixels)");
    // Neither vector is empty here: last is at least 2, so at least three values were required.
    AseqReversed = wavelengths.front() > wavelengths.back();
    AseqWavelengths[k] = std::move(wavelengths);
    AseqCorrections[k] = std::move(corrections);
    AseqPixelCounts[k] = pixelCount;
    lib_->function<IntFn>(HousekeepingCall)();
    ParamsDone = false;
    return true;
}

// Only stores the value; the device gets it when AseqSetParameters next runs.
void AseqDriver::AseqSetExposure(int deviceIndex, int ms)
{
    const auto k = static_cast<std::size_t>(std::max(deviceIndex, 0));
    if (AseqExposures.size() <= k)
        AseqExposures.resize(k + 1, 100);
    AseqExposures[k] = ms;
    ParamsDone = false;
}

void AseqDriver::AseqSetParameters(int deviceIndex, const AcquisitionContext& context)
{
    if (context.Averaging) {
        AseqScanMode = 3;
        // Clamped before narrowing to 16 bits: 70000 would wrap to 4464 scans, and now becomes
        // 65535.
        AseqScans = static_cast<std::uint16_t>(std::clamp(context.AverageNumber, 1, 65535));
    } else {
        AseqScanMode = 0;
        AseqScans = 1;
    }
    const auto k = static_cast<std::size_t>(std::max(deviceIndex, 0));
    if (AseqPixelCounts.size() <= k)
        AseqPixelCounts.resize(k + 1, 0);
    if (AseqExposures.size() <= k)
        AseqExposures.resize(k + 1, 100);
    AseqFramePixels = static_cast<std::uint16_t>(AseqLastPixel - AseqFirstPixel + 1);
    AseqPixelCounts[k] = AseqFramePixels;
    lib_->function<SetFormatFn>(SetFrameFormat)(AseqFirstPixel, AseqLastPixel, AseqReduction, &AseqFramePixels);
    // The exposure is passed in hundredths of a millisecond, so 100 ms goes out as 10000. A
    // negative value becomes 0 first, as the unsigned cast would make it enormous.
    lib_->function<SetParamsFn>(SetAcquisitionParameters)(
        AseqScans, AseqBlankScans, AseqScanMode, static_cast<std::uint32_t>(std::max(AseqExposures[k], 0)) * 100u,
        AseqTriggerMode, AseqTriggerFront);
    ParamsDone = true;
}

void AseqDriver::AseqClearFrameBuffer()
{
    std::fill(AseqFrame.begin(), AseqFrame.end(), 0);
}

// The comparison is strict because AseqLastPixel itself is used as an index: 3647 needs 3648
// entries. After AseqDisconnect the tables are empty and this is false for every k.
bool AseqDriver::calibrated(std::size_t k) const
{
    return k < AseqWavelengths.size() && k < AseqCorrections.size() && AseqWavelengths[k].size() > AseqLastPixel &&
           AseqCorrections[k].size() > AseqLastPixel;
}

bool AseqDriver::AseqGetSpectrum(Spek_Type& spek, int deviceIndex, const AcquisitionContext& context)
{
    const auto k = static_cast<std::size_t>(std::max(deviceIndex, 0));
    if (!calibrated(k)) {
        ShowMessage(NotConnectedText);
        return false;
    }
    if (!ParamsDone)
        AseqSetParameters(deviceIndex, context);
    const int e = AseqExposures[k];
    // About five polls per exposure: 1000 ms gives 201 ms, and an exposure of 0 still gives 1 ms.
    const int waitStep = static_cast<int>(std::ceil(e / 5.0)) + 1;
    const double zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;

    lib_->function<IntFn>(Trigger)();
    auto status = lib_->function<StatusFn>(Status);
    // Bounded wait: the exposure of every scan plus a generous margin.
    const int scans = context.Averaging ? std::max(context.AverageNumber, 1) : 1;
    // For 200 ms and 10 scans this allows 200 * 10 * 1.5 + 3000 = 6000 ms. Computed in double, so
    // long series do not overflow int.
    const double deadline = TickCountMs() + static_cast<double>(e) * scans * 1.5 + 3000.0;
    int errors = 0;
    bool ready = false;
    while (!ready) {
        std::uint16_t w1 = 0, w2 = 0;
        status(&w1, &w2);
        if (w2 == 1 || w2 == 2) {
            ready = true;
            break;
        }
        // Other states are polled again at once, without a pause. The count covers the whole wait
        // and is not reset by a good status; the 3001st gives up.
        if (w2 != 0) {
            if (++errors > 3000) {
                ShowMessage(FatalText);
                return false;
            }
            continue;
        }
        // Tested after the status, so a frame that is ready just as the time runs out is still
        // taken.
        if (TickCountMs() > deadline) {
            ShowMessage(TimeoutText);
            return false;
        }
        if (e > 100) {
            Delay(waitStep);
            // Commands run inside the wait: one may have disconnected the device.
            if (!calibrated(k)) {
                ShowMessage(NotConnectedText);
                return false;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(waitStep));
        }
        // Each step reports its share of the total: 201 of 10050 adds 0.02.
        if (e >= 1000 && context.advanceProgress && context.TotalAcquTime > 0)
            context.advanceProgress(static_cast<double>(waitStep) / context.TotalAcquTime);
    }
    lib_->function<FrameFn>(GetFrame)(AseqFrame.data(), context.Averaging ? 0xFFFF : 0);
    lib_->function<IntFn>(HousekeepingCall)();

    // The range and the table references below are taken after the wait, since commands run during
    // it can change the settings or replace the calibration.
    const int first = AseqFirstPixel, last = AseqLastPixel;
    const int n = last - first;
    // The wavelength step divides by n - 1, so a single point cannot be used.
    if (n < 2)
        return false;
    const auto& wl = AseqWavelengths[k];
    const auto& corr = AseqCorrections[k];
    const auto pixel = [&](int p) { return static_cast<double>(AseqFrame[static_cast<std::size_t>(kHeaderWords + p)]); };
    double dark = 0;
    if (AseqDarkSubtraction) {
        for (int j = 0; j < 10; ++j)
            dark += pixel(AseqReversed ? last - j : j);
        dark /= 10;
    }
    // Value, wavelength and sensitivity factor of output point t all belong to one
    // physical pixel, which runs backwards on a device with falling wavelengths.
    std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    // With first 0 and last 3647 there are 3647 points: pixels 0 to 3646 forwards, or 3647 down to
    // 1 when reversed.
    for (int t = 0; t < n; ++t) {
        const int p = AseqReversed ? last - t : first + t;
        double v = pixel(p);
        if (AseqDarkSubtraction)
            v -= dark;
        // Follows the dark subtraction, so that the offset is not scaled by the pixel's factor.
        if (AseqSensitivityCorrection)
            v = SafeDiv(v, corr[static_cast<std::size_t>(p)]);
        xs[static_cast<std::size_t>(t)] = wl[static_cast<std::size_t>(p)];
        ys[static_cast<std::size_t>(t)] = v;
    }

    // Every return of false lies above, which is what keeps spek unchanged on failure.
    spek.AnzahlWerte = n;
    spek.BelichtungsZeit = e;
    spek.Text4 = "ASEQ_acquired";
    spek.Zeit = zeit;
    spek.xtransformtype = -1;
    if (AseqInternalCalibration) {
        spek.xachse = xunit::Nanometer;
        // spek describes its axis by start and step only, so the unevenly spaced pixels are
        // resampled. Wavelengths 400, 401, 403 with values 10, 20, 40 give a step of 1.5; the
        // point at 401.5 lies a quarter of the way from 401 to 403 and becomes 25.
        double startX = xs.front();
        double dX = (xs.back() - startX) / (n - 1);
        std::vector<double> values(static_cast<std::size_t>(n));
        // Kept across the loop, as x moves in one direction and the search need not restart. The
        // bound seg + 2 keeps seg + 1 valid, and the tolerance stops rounding from skipping a
        // segment.
        std::size_t seg = 0;
        const bool ascending = xs.back() >= xs.front();
        for (int i = 0; i < n; ++i) {
            const double x = startX + i * dX;
            // Straight line between the enclosing calibration points.
            while (seg + 2 < xs.size() && (ascending ? xs[seg + 1] < x - 1e-10 : xs[seg + 1] > x + 1e-10))
                ++seg;
            values[static_cast<std::size_t>(i)] = LinearInterpolate(xs[seg], ys[seg], xs[seg + 1], ys[seg + 1], x);
        }
        // Wavelengths can still fall here if AseqReversed was changed after connecting. The axis
        // is turned round: start 403 with step -1.5 and three points becomes start 400 with step
        // 1.5.
        if (dX < 0) {
            startX = startX + (n - 1) * dX;
            dX = -dX;
            std::reverse(values.begin(), values.end());
        }
        spek.StartX = startX;
        spek.dX = dX;
        spek.OrdinatenWerte = std::move(values);
    } else {
        // The axis numbers the output points from 0, whatever the first physical pixel is.
        spek.xachse = xunit::Pixel;
        spek.StartX = 0;
        spek.dX = 1;
        spek.OrdinatenWerte = std::move(ys);
    }
    return true;
}

void AseqDriver::AseqDisconnect()
{
    if (lib_->isLoaded())
        lib_->function<IntFn>(Disconnect)();
    // Clears the calibration of all devices. Exposures stay, so a value set before is used again
    // after reconnecting.
    AseqWavelengths.clear();
    AseqCorrections.clear();
    ParamsDone = false;
}

} // namespace ardeno
