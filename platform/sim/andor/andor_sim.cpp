// Simulated Andor camera library ("atmcd32d").
//
// A cooled spectroscopic CCD of 1024 × 256 pixels behind a Raman spectrograph. The light
// falls on the middle rows (a Gaussian profile across the slit image, centre row 128); along
// each row it carries a Raman-like spectrum: sharp peaks on a broad fluorescence baseline,
// with shot noise. Every pixel adds a dark level, so the read modes (full vertical binning,
// single track, multi-track, random tracks) give clearly different counts.
//
// The cooler drifts towards its target a step per temperature query (20037 "not reached"),
// answers 20035 once there and 20036 from then on; the range is -75 to 20 °C. Two A/D
// channels with their horizontal speeds (three on the 16-bit channel, four on the fast one)
// and three pre-amplifier gains. GetAcquiredData
// answers 20072 until the exposure has passed.
//
// Failure injection for tests, read from the environment at each call:
//   ARDENO_SIM_ANDOR        comma-separated switches:
//       no-camera         Initialize answers 20990
//       never-idle        GetStatus never answers idle
//       acquiring-forever the data never arrive (20072)
//       error-20019       the data read answers 20019
//       no-shutter        SetShutter answers 20991
//       slow-readout      the shortest exposure is 20 ms instead of 1 ms
//   ARDENO_SIM_ANDOR_INIT   a code Initialize answers instead of success

#include "platform/sim/SimSwitches.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

// C linkage and default visibility keep these function names plain and exported, so that a program
// which loads the library at run time can look them up by name. The helpers in the unnamed
// namespaces stay internal.
#define ANDOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The P1, P2 and P3 codes give the position of the refused argument in the call, so a check of the
// second parameter has to answer DRV_P2INVALID, whatever the order of the checks.
constexpr unsigned DRV_SUCCESS = 20002, DRV_ACQUIRING = 20072, DRV_IDLE = 20073, DRV_NOT_INITIALIZED = 20075,
                   DRV_P1INVALID = 20066, DRV_P2INVALID = 20067, DRV_P3INVALID = 20068, DRV_NO_NEW_DATA = 20024,
                   DRV_TEMP_OFF = 20034, DRV_TEMP_NOT_STABILIZED = 20035, DRV_TEMP_STABILIZED = 20036,
                   DRV_TEMP_NOT_REACHED = 20037, DRV_NOT_SUPPORTED = 20991, DRV_NO_CAMERA = 20990;
constexpr int kX = 1024, kY = 256;
constexpr int kMinTemp = -75, kMaxTemp = 20;

bool has(const char* flag)
{
    return ardeno::sim::switchSet("ARDENO_SIM_ANDOR", flag);
}

using Clock = std::chrono::steady_clock;

// The whole state of the one simulated camera. Setters only store values here. StartAcquisition
// sets the time at which a frame is due, and the pixels are computed from the current settings
// when the frame is read. Nothing locks this state, so calls must not overlap between threads.
struct Camera {
    bool initialized = false;
    int acquisitionMode = 1, readMode = 4, triggerMode = 0;
    int singleCentre = 128, singleHeight = 20;
    int trackCount = 1;
    // Holds two entries per track, so its size must stay 2 * trackCount. SetMultiTrack and
    // SetRandomTracks change both together, and frame() indexes the list by that rule.
    std::vector<int> trackRows{1, kY}; // first and last row (1-based) of each track
    bool flipX = false;
    float exposure = 0.01f;
    int adChannel = 0, hsSpeed = 0, vsSpeed = 0, preAmpGain = 0;
    bool coolerOn = false;
    int target = 20;
    double temperature = 20;
    bool reachedOnce = false;
    bool acquiring = false;
    Clock::time_point readyAt;
    // Starts as true so that GetAcquiredData answers 20024 as long as no acquisition has been
    // started.
    bool frameTaken = true;
    // The fixed seed makes the noise repeatable: after a fresh start, the same sequence of reads
    // draws the same numbers.
    std::mt19937 noise{4711};
};

Camera cam;

// Photo-electrons per second at column x of a row that receives all the light.
double spectrum(int x)
{
    struct Peak { double centre, height, width; };
    static const Peak peaks[] = {{180, 9000, 2.5}, {412, 30000, 3.0}, {530, 6000, 2.0}, {611, 18000, 3.5},
                                 {797, 12000, 4.0}, {905, 5000, 2.5}};
    double s = 4000.0 * std::exp(-std::pow((x - 650.0) / 420.0, 2)); // fluorescence
    // Each peak is a Lorentzian whose width is the half width at half height. At column 412 the
    // sum is about 32900: 30000 from the peak, about 2900 from the fluorescence and a few counts
    // from the tails of the others.
    for (const Peak& p : peaks)
        s += p.height / (1.0 + std::pow((x - p.centre) / p.width, 2));
    return s;
}

// Share of the light on a row (1-based).
double rowProfile(int row)
{
    // Dividing by sigma times the root of 2 pi makes the shares of all 256 rows add up to about 1.
    // Full binning therefore collects nearly all the light, while rows 118 to 137 collect about 42
    // % of it.
    return std::exp(-0.5 * std::pow((row - 128.0) / 18.0, 2)) / (18.0 * std::sqrt(2.0 * 3.14159265));
}

// Counts of the rows first..last (1-based, inclusive) binned, column x.
double binned(int first, int last, int x, std::normal_distribution<double>& unit)
{
    double light = 0;
    // Rows outside the sensor are clipped here and in the row count below, so they add neither
    // light nor dark level.
    for (int r = std::max(first, 1); r <= std::min(last, kY); ++r)
        light += rowProfile(r);
    const int rows = std::max(0, std::min(last, kY) - std::max(first, 1) + 1);
    const double signal = spectrum(x) * light * cam.exposure;
    // The dark level grows with the number of binned rows but not with the exposure: 812 counts
    // for all 256 rows, 340 for a track of 20. At column 412, full binning with the default 0.01 s
    // gives about 812 + 329 = 1141 counts.
    const double dark = 300.0 + 2.0 * rows;
    // The noise approximates shot noise by a normal distribution with the root of the signal as
    // its width. The added 4 leaves a spread of 2 counts where no light falls, and the outer limit
    // keeps counts from going negative.
    return std::max(0.0, dark + signal + std::sqrt(signal + 4.0) * unit(cam.noise));
}

// Horizontal speeds of an A/D channel [MHz]: channel 0 (16 bit), channel 1 (fast).
const std::vector<float>& speedsOf(int channel)
{
    // The lists are static because a reference to them is returned. Their order defines the speed
    // index callers use and is not sorted by speed. Any channel other than 0 gets the second list,
    // so callers check the channel first.
    static const std::vector<float> speeds0{0.05f, 0.1f, 0.032f}, speeds1{2.5f, 1.0f, 0.5f, 0.25f};
    return channel == 0 ? speeds0 : speeds1;
}

int speedCount(int channel)
{
    return static_cast<int>(speedsOf(channel).size());
}

// The answer of the setters that take one index: refused before initialisation and, for
// those that must wait, during an acquisition; the index stored when it lies in [lo, hi].
unsigned setIndex(int& field, int value, int lo, int hi, bool refusedWhileAcquiring = false)
{
    if (!cam.initialized)
        return DRV_NOT_INITIALIZED;
    if (refusedWhileAcquiring && cam.acquiring)
        return DRV_ACQUIRING;
    if (value < lo || value > hi)
        return DRV_P1INVALID;
    field = value;
    return DRV_SUCCESS;
}

// Builds the counts from the settings in force at the time of the read, not at the start of the
// exposure. The tracks follow one another, so column x of track t lies at index t * 1024 + x.
std::vector<int> frame()
{
    std::normal_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<int, int>> tracks;
    switch (cam.readMode) {
    case 0: tracks.push_back({1, kY}); break;
    // For an even height the centre belongs to the upper half: centre 128 with height 20 covers
    // rows 118 to 137. SetSingleTrack checks its limits with the same arithmetic, so the two must
    // change together.
    case 3: tracks.push_back({cam.singleCentre - cam.singleHeight / 2, cam.singleCentre - cam.singleHeight / 2 +
                                                                          cam.singleHeight - 1});
        break;
    default:
        for (int t = 0; t < cam.trackCount; ++t)
            tracks.push_back({cam.trackRows[static_cast<std::size_t>(2 * t)],
                              cam.trackRows[static_cast<std::size_t>(2 * t + 1)]});
    }
    std::vector<int> out;
    for (const auto& [first, last] : tracks)
        for (int x = 0; x < kX; ++x) {
            // Mirrors the columns on output: with the flip on, the peak at column 180 appears at
            // index 843.
            const int column = cam.flipX ? kX - 1 - x : x;
            out.push_back(static_cast<int>(std::lround(binned(first, last, column, unit))));
        }
    return out;
}

// Number of values, not bytes, that a caller's buffer must have. readFrame demands exactly this
// size.
std::size_t frameSize()
{
    return static_cast<std::size_t>(kX) * static_cast<std::size_t>(cam.readMode == 1 || cam.readMode == 2 ? cam.trackCount : 1);
}

// Compares the clock only and does not look at cam.acquiring, so a finished frame still counts as
// ready after GetStatus has ended the acquisition.
bool frameReady()
{
    return !has("acquiring-forever") && Clock::now() >= cam.readyAt;
}

} // namespace

ANDOR_EXPORT unsigned Initialize(const char*)
{
    // An injected code is returned before any state changes and takes precedence over no-camera.
    if (const char* code = std::getenv("ARDENO_SIM_ANDOR_INIT"))
        return static_cast<unsigned>(std::atoi(code));
    if (has("no-camera"))
        return DRV_NO_CAMERA;
    // A repeated call keeps the current settings. Only the first call, or the first after
    // ShutDown, restores the defaults, including the noise seed.
    if (!cam.initialized) {
        cam = Camera();
        cam.initialized = true;
    }
    return DRV_SUCCESS;
}

// Returns from the function that uses it, so it fits only functions that return a status code. The
// final semicolon comes from the place of use.
#define NEEDS_INIT                                                                                                     \
    if (!cam.initialized)                                                                                              \
    return DRV_NOT_INITIALIZED

ANDOR_EXPORT unsigned GetCameraSerialNumber(int* serial)
{
    NEEDS_INIT;
    *serial = 12734;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned GetHeadModel(char* model)
{
    NEEDS_INIT;
    // The text takes 22 bytes with its terminating zero, and the caller's buffer must have room
    // for them.
    std::strcpy(model, "DU401A-BVF simulated ");
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned GetDetector(int* x, int* y)
{
    NEEDS_INIT;
    *x = kX;
    *y = kY;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned GetTemperatureRange(int* min, int* max)
{
    NEEDS_INIT;
    *min = kMinTemp;
    *max = kMaxTemp;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetTemperature(int t)
{
    NEEDS_INIT;
    if (t < kMinTemp || t > kMaxTemp)
        return DRV_P1INVALID;
    cam.target = t;
    cam.reachedOnce = false;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned CoolerON()
{
    NEEDS_INIT;
    cam.coolerOn = true;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned CoolerOFF()
{
    NEEDS_INIT;
    cam.coolerOn = false;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned GetTemperature(int* t)
{
    NEEDS_INIT;
    if (!cam.coolerOn) {
        *t = static_cast<int>(std::lround(cam.temperature));
        return DRV_TEMP_OFF;
    }
    const double diff = cam.target - cam.temperature;
    if (std::abs(diff) > 1e-9) {
        // Moves at most 25 degrees per query, so the temperature depends on the number of calls
        // and not on time. From 20 to -75 the queries give -5, -30 and -55 with 20037, then -75
        // with 20035, and 20036 after that. With the cooler off the value stays where it was.
        cam.temperature += std::clamp(diff, -25.0, 25.0);
        *t = static_cast<int>(std::lround(cam.temperature));
        if (std::abs(cam.target - cam.temperature) > 1e-9)
            return DRV_TEMP_NOT_REACHED;
        cam.reachedOnce = true;
        return DRV_TEMP_NOT_STABILIZED;
    }
    *t = static_cast<int>(std::lround(cam.temperature));
    return DRV_TEMP_STABILIZED;
}

ANDOR_EXPORT unsigned GetNumberADChannels(int* n)
{
    NEEDS_INIT;
    *n = 2;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetADChannel(int channel)
{
    return setIndex(cam.adChannel, channel, 0, 1);
}

ANDOR_EXPORT unsigned GetNumberHSSpeeds(int channel, int type, int* n)
{
    NEEDS_INIT;
    if (channel < 0 || channel > 1)
        return DRV_P1INVALID;
    if (type != 0)
        return DRV_P2INVALID;
    *n = speedCount(channel);
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned GetHSSpeed(int channel, int type, int index, float* speed)
{
    NEEDS_INIT;
    if (channel < 0 || channel > 1)
        return DRV_P1INVALID;
    if (type != 0)
        return DRV_P2INVALID;
    if (index < 0 || index >= speedCount(channel))
        return DRV_P3INVALID;
    *speed = speedsOf(channel)[static_cast<std::size_t>(index)];
    return DRV_SUCCESS;
}

// The index is checked against the speeds of the channel selected at that moment, so SetADChannel
// has to come first. Index 3 is accepted on channel 1 but refused on channel 0, which has three
// speeds.
ANDOR_EXPORT unsigned SetHSSpeed(int type, int index)
{
    NEEDS_INIT;
    if (type != 0)
        return DRV_P1INVALID;
    if (index < 0 || index >= speedCount(cam.adChannel))
        return DRV_P2INVALID;
    cam.hsSpeed = index;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned GetFastestRecommendedVSSpeed(int* index, float* speed)
{
    NEEDS_INIT;
    *index = 1;
    *speed = 16.25f;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetVSSpeed(int index)
{
    return setIndex(cam.vsSpeed, index, 0, 3);
}

ANDOR_EXPORT unsigned GetNumberPreAmpGains(int* n)
{
    NEEDS_INIT;
    *n = 3;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned GetPreAmpGain(int index, float* gain)
{
    NEEDS_INIT;
    static const float gains[] = {1.0f, 2.0f, 4.0f};
    if (index < 0 || index > 2)
        return DRV_P1INVALID;
    *gain = gains[index];
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetPreAmpGain(int index)
{
    return setIndex(cam.preAmpGain, index, 0, 2);
}

// Refused during an acquisition, because the mode decides whether reading a frame ends the
// acquisition or begins the next exposure.
ANDOR_EXPORT unsigned SetAcquisitionMode(int mode)
{
    return setIndex(cam.acquisitionMode, mode, 1, 5, true);
}

ANDOR_EXPORT unsigned SetReadMode(int mode)
{
    return setIndex(cam.readMode, mode, 0, 4, true);
}

ANDOR_EXPORT unsigned SetSingleTrack(int centre, int height)
{
    NEEDS_INIT;
    if (centre < 1 || centre > kY)
        return DRV_P1INVALID;
    if (height < 1 || centre - height / 2 < 1 || centre - height / 2 + height - 1 > kY)
        return DRV_P2INVALID;
    cam.singleCentre = centre;
    cam.singleHeight = height;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetMultiTrack(int number, int height, int offset, int* bottom, int* gap)
{
    NEEDS_INIT;
    if (number < 1 || number > kY)
        return DRV_P1INVALID;
    if (height < 1 || number * height > kY)
        return DRV_P2INVALID;
    // The rows left over are shared evenly between the gaps and the two edges. Three tracks of 20
    // rows leave 196, so the gap is 196 / 4 = 49 and the tracks cover 50 to 69, 119 to 138 and 188
    // to 207. A single track is centred instead, and offset shifts the whole group.
    const int spare = kY - number * height;
    const int g = number > 1 ? spare / (number + 1) : 0;
    const int first = (number > 1 ? g : spare / 2) + 1 + offset;
    if (first < 1 || first + number * height + (number - 1) * g - 1 > kY)
        return DRV_P3INVALID;
    // Stored only after all checks have passed, so a refused call leaves the previous tracks in
    // place.
    cam.trackCount = number;
    cam.trackRows.clear();
    for (int t = 0; t < number; ++t) {
        const int from = first + t * (height + g);
        cam.trackRows.push_back(from);
        cam.trackRows.push_back(from + height - 1);
    }
    *bottom = first;
    *gap = g;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetRandomTracks(int number, const int* rows)
{
    NEEDS_INIT;
    if (number < 1 || number > kY)
        return DRV_P1INVALID;
    // The list holds pairs of first and last row, 2 * number values in all. A last row may equal
    // its first row, but each further track must begin above the end of the one before: 10, 20,
    // 21, 30 is accepted and 10, 20, 20, 30 is refused.
    for (int i = 0; i < 2 * number; ++i)
        if (rows[i] < 1 || rows[i] > kY || (i % 2 == 1 && rows[i] < rows[i - 1]) ||
            (i % 2 == 0 && i > 0 && rows[i] <= rows[i - 1]))
            return DRV_P2INVALID;
    cam.trackCount = number;
    cam.trackRows.assign(rows, rows + 2 * number);
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetImageFlip(int horizontal, int vertical)
{
    NEEDS_INIT;
    if (horizontal < 0 || horizontal > 1)
        return DRV_P1INVALID;
    if (vertical < 0 || vertical > 1)
        return DRV_P2INVALID;
    cam.flipX = horizontal == 1;
    return DRV_SUCCESS;
}

// Checks its arguments without storing them, so the simulated light does not depend on the shutter
// setting.
ANDOR_EXPORT unsigned SetShutter(int type, int mode, int closing, int opening)
{
    NEEDS_INIT;
    if (has("no-shutter"))
        return DRV_NOT_SUPPORTED;
    if (type < 0 || type > 1)
        return DRV_P1INVALID;
    if (mode < 0 || mode > 5)
        return DRV_P2INVALID;
    if (closing < 0)
        return DRV_P3INVALID;
    if (opening < 0)
        return 20069;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetExposureTime(float seconds)
{
    NEEDS_INIT;
    if (seconds < 0)
        return DRV_P1INVALID;
    // An exposure that is too short is raised rather than refused: 0 becomes 1 ms. Callers learn
    // the value in force from GetAcquisitionTimings.
    cam.exposure = std::max(seconds, has("slow-readout") ? 0.02f : 0.001f);
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned GetAcquisitionTimings(float* exposure, float* accumulate, float* kinetic)
{
    NEEDS_INIT;
    *exposure = cam.exposure;
    *accumulate = cam.exposure + 0.01f;
    *kinetic = cam.exposure + 0.01f;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetKineticCycleTime(float seconds)
{
    NEEDS_INIT;
    return seconds < 0 ? DRV_P1INVALID : DRV_SUCCESS;
}

ANDOR_EXPORT unsigned SetTriggerMode(int mode)
{
    return setIndex(cam.triggerMode, mode, 0, 12);
}

ANDOR_EXPORT unsigned GetStatus(int* status)
{
    NEEDS_INIT;
    // Once the frame is due, a status query ends the acquisition, except in mode 5, which keeps
    // running. The frame stays unread and can still be fetched. The never-idle switch changes only
    // the answer, not this step.
    if (cam.acquiring && cam.acquisitionMode != 5 && frameReady())
        cam.acquiring = false;
    *status = has("never-idle") || cam.acquiring ? static_cast<int>(DRV_ACQUIRING) : static_cast<int>(DRV_IDLE);
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned StartAcquisition()
{
    NEEDS_INIT;
    if (cam.acquiring)
        return DRV_ACQUIRING;
    cam.acquiring = true;
    cam.frameTaken = false;
    cam.readyAt = Clock::now() + std::chrono::microseconds(static_cast<long long>(cam.exposure * 1e6));
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned AbortAcquisition()
{
    NEEDS_INIT;
    // Answering idle tells the caller that nothing was running. In mode 5 only this call or
    // ShutDown ends the acquisition.
    if (!cam.acquiring)
        return DRV_IDLE;
    cam.acquiring = false;
    return DRV_SUCCESS;
}

ANDOR_EXPORT unsigned WaitForAcquisition()
{
    NEEDS_INIT;
    if (!cam.acquiring)
        return DRV_NO_NEW_DATA;
    // Blocks for the next frame, at most a second.
    const auto until = std::min(cam.readyAt, Clock::now() + std::chrono::seconds(1));
    // Returns at once when the frame is already due. An exposure of 5 s gives 20024 after the
    // first second, so callers with long exposures have to wait repeatedly. The acquisition itself
    // is left running.
    std::this_thread::sleep_until(until);
    return frameReady() ? DRV_SUCCESS : DRV_NO_NEW_DATA;
}

namespace {
// Shared by both read functions. With newest set, a frame that was already taken may be read
// again, and it is then computed anew with fresh noise. Otherwise a second read answers 20024.
unsigned readFrame(int* buffer, unsigned long size, bool newest)
{
    NEEDS_INIT;
    if (has("error-20019"))
        return 20019;
    if (!buffer)
        return DRV_P1INVALID;
    // The size must match exactly; a larger buffer is refused too. It therefore has to be worked
    // out anew after a change of read mode or tracks.
    if (size != frameSize())
        return DRV_P2INVALID;
    if (!frameReady())
        return DRV_ACQUIRING;
    if (!newest && cam.frameTaken)
        return DRV_NO_NEW_DATA;
    const std::vector<int> f = frame();
    std::copy(f.begin(), f.end(), buffer);
    cam.frameTaken = true;
    // The next exposure is timed from this read, so frames do not pile up when the caller is slow.
    if (cam.acquisitionMode == 5) // free running: the next frame follows
        cam.readyAt = Clock::now() + std::chrono::microseconds(static_cast<long long>(cam.exposure * 1e6));
    else
        cam.acquiring = false;
    return DRV_SUCCESS;
}
} // namespace

ANDOR_EXPORT unsigned GetAcquiredData(int* buffer, unsigned long size)
{
    return readFrame(buffer, size, false);
}

ANDOR_EXPORT unsigned GetMostRecentImage(int* buffer, unsigned long size)
{
    return readFrame(buffer, size, true);
}

ANDOR_EXPORT unsigned ShutDown()
{
    NEEDS_INIT;
    // The settings stay in memory but cannot be reached: the calls guarded by NEEDS_INIT answer
    // 20075 until Initialize replaces the state.
    cam.initialized = false;
    cam.acquiring = false;
    return DRV_SUCCESS;
}
