/*
 * Runs an Andor camera through the vendor library atmcd32d.dll, whose functions are fetched by
 * name and cast to the pointer types below. Connecting initializes the library, reads what the
 * camera can do and sends the settings. A read then starts one exposure, or takes the newest frame
 * of a series already running, and fills the spectrum. The settings are plain members; clearing
 * ParamsDone makes the next read send them again. AndorBusy marks a read or a started series, and
 * AndorKind fits all this to the DeviceDriver interface.
 */
#include "acquisition/AndorDriver.h"

#include "acquisition/AcquisitionHost.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/EventPump.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "platform/VendorLibrary.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace ardeno {

namespace {

using IntPtrFn = unsigned (*)(int*);
using TwoIntPtrFn = unsigned (*)(int*, int*);
using IntFn = unsigned (*)(int);
using TwoIntFn = unsigned (*)(int, int);
using VoidFn = unsigned (*)();
using FloatFn = unsigned (*)(float);
using CharPtrFn = unsigned (*)(char*);
using InitFn = unsigned (*)(const char*);
using HSSpeedsFn = unsigned (*)(int, int, int*);
using HSSpeedFn = unsigned (*)(int, int, int, float*);
using IndexFloatFn = unsigned (*)(int, float*);
using IntFloatPtrFn = unsigned (*)(int*, float*);
using MultiTrackFn = unsigned (*)(int, int, int, int*, int*);
using RandomTracksFn = unsigned (*)(int, const int*);
using ShutterFn = unsigned (*)(int, int, int, int);
using TimingsFn = unsigned (*)(float*, float*, float*);
using DataFn = unsigned (*)(int*, unsigned long);

// The result codes of the acquisition errors.
bool acquisitionError(unsigned code)
{
    // These are the same six codes that the "acquisition" table in message() has texts for.
    // readFrame shows that text without testing it for empty, so a code added here needs an entry
    // there too.
    return code == 20013 || code == 20018 || code == 20019 || code == 20022 || code == 20023 || code == 20026;
}

std::string fixed(double v, int decimals)
{
    // snprintf limits the write to the buffer. A value of 3000 with 1 decimal becomes "3000.0".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

} // namespace

// Finds the text in two steps, first the table of the call, then the code in it. An empty result
// says only that there is no text, not that the call worked: SetADChannel with 20075 gives one.
std::string AndorDriver::message(const std::string& call, unsigned code)
{
    using Table = std::map<unsigned, std::string>;
    // The table comes in by value, so its texts can be changed in place and handed back. Under
    // SetShutter, " Invalid mode." becomes "Set shutter failed: Invalid mode."
    const auto prefixed = [](const std::string& prefix, Table t) {
        for (auto& [code, text] : t)
            text = prefix + text;
        return t;
    };
    // Built once, on the first call, and only read afterwards. The keys must match the names
    // passed to check letter for letter; "acquisition" is no library call but the key readFrame
    // uses for errors of the exposure itself.
    static const std::map<std::string, Table> messages = {
        {"Initialize",
         {{20003, "Initialization failed: VxD not loaded. "},
          {20006, "Initialization failed: Unable to load “*.COF” or “*.RBF” files."},
          {20010, "Initialization failed: Unable to acquire lock on requested memory."},
          {20013, "Initialization failed: Unable to communicate with card."},
          {20053, "Initialization failed: Unable to load “*.RBF”."},
          {20070, "Initialization failed: Unable to load “DETECTOR.INI”."},
          {20071, "Initialization failed: Unable to load “*.COF”."},
          {20089, "Initialization failed: Unable to detect USB device or not USB2.0."},
          {20990, "Initialization failed: No camera found"}}},
        {"GetCameraSerialNumber", {{20075, "Read serial number failed: System not initialized"}}},
        {"GetHeadModel", {{20075, "Andor Head model unknown: System not initialized"}}},
        {"GetDetector", {{20075, "Cannot get detector dimensions: System not initialized"}}},
        {"GetTemperatureRange",
         {{20075, "Reading temperature range failed: System not initialized"},
          {20072, "Reading temperature range failed: Acquisition in progress"}}},
        {"GetNumberHSSpeeds",
         {{20075, "Reading number of horiz. speeds failed: System not initialized"},
          {20066, "Reading number of horiz. speeds failed: Invalid channel"},
          {20067, "Reading number of horiz. speedse failed: Invalid horizontal read mode"}}},
        {"SetAcquisitionMode",
         {{20075, "Set acquisition mode failed: System not initialized."},
          {20072, "Set acquisition mode failed: Acquisition in progress."},
          {20066, "Set acquisition mode failed: Acquisition Mode invalid."}}},
        {"SetReadMode",
         {{20075, "Set read mode failed: System not initialized."},
          {20072, "Set read mode failed:  Acquisition in progress."},
          {20066, "Set read mode failed: Invalid readout mode passed."}}},
        {"SetSingleTrack", prefixed("Set single track dimensions failed:",
                                    {{20075, " System not initialized."}, {20072, " Acquisition in progress."},
                                     {20066, " Center row invalid."}, {20067, " Track height invalid."}})},
        {"SetMultiTrack", prefixed("Set multi track dimensions failed:",
                                   {{20075, " System not initialized."}, {20072, " Acquisition in progress."},
                                    {20066, " Number of tracks invalid."}, {20067, " Track height invalid."},
                                    {20068, " Offset invalid."}})},
        {"SetRandomTracks",
         prefixed("Set random tracks failed:",
                  {{20075, " System not initialized."}, {20072, " Acquisition in progress."},
                   {20066, " Number of tracks invalid."}, {20067, " Track positions invalid."},
                   {20094, " Invalid combination of tracks, out of memory or mode not available."}})},
        {"SetImageFlip",
         {{20075, "Set image flip failed: System not initialized."},
          {20066, "Set image flip failed: Horizontal Flip parameter invalid."},
          {20067, "Set image flip failed: Vertical Flip parameter invalid."}}},
        {"SetPreAmpGain",
         {{20075, "Set pre amplifier gain failed: System not initialized."},
          {20072, "Set pre amplifier gain failed: Acquisition in progress."},
          {20066, "Set pre amplifier gain failed: Index out of range."}}},
        {"GetFastestRecommendedVSSpeed",
         {{20075, "Get VS speed failed: System not initialized."},
          {20072, "Get VS speed  failed:  Acquisition in progress."}}},
        {"SetVSSpeed",
         {{20075, "Set VS speed failed: System not initialized. "},
          {20072, "Set VS speed failed: Acquisition in progress. "},
          {20066, "Set VS speed failed: Index out of range. "}}},
        {"SetADChannel", {{20066, "Set AD channel: Index is out off range"}}},
        {"SetHSSpeed",
         {{20075, "Set HS speed failed: System not initialized"},
          {20072, "Set HS speed failed: Acquisition in progress"},
          {20066, "Set HS speed failed: Mode is invalid"},
          {20067, "Set HS speed failed: Index is out off range"}}},
        {"SetShutter", prefixed("Set shutter failed:",
                                {{20075, " System not initialized."}, {20072, " Acquisition in progress."},
                                 {20013, " Unable to communicate with card."},
                                 {20991, " Camera does not support shutter control."}, {20066, " Invalid TTL type."},
                                 {20067, " Invalid mode."}, {20068, " Invalid time to open."},
                                 {20069, "  Invalid time to close."}})},
        {"SetTemperature",
         prefixed("Set temperature failed:",
                  {{20075, " System not initialized."}, {20072, " Acquisition in progress."},
                   {20013, " Unable to communicate with card."}, {20066, " Temperature invalid."},
                   {20991, " The camera does not support setting the temperature."}})},
        {"CoolerON",
         {{20075, "Cooler on failed: System not initialized."},
          {20072, "Cooler on failed: Acquisition in progress."},
          {20013, "Cooler on failed: Unable to communicate with card."}}},
        {"CoolerOFF",
         {{20075, "Cooler off failed: System not initialized."},
          {20072, "Cooler off failed: Acquisition in progress."},
          {20013, "Cooler off failed: Unable to communicate with card."},
          {20991, "Cooler off failed: Camera does not support switching cooler off."}}},
        {"GetTemperature",
         {{20075, "Get temperature failed: System not initialized."},
          {20013, "Get temperature failed: Unable to communicate with card."},
          {20034, "Get temperature failed: Temperature is OFF."}}},
        {"SetExposureTime",
         {{20075, "Set exposure time failed: System not initialized"},
          {20072, "Set exposure time  failed: Acquisition in progress"},
          {20066, "Set exposure time  failed:  Exposure Time invalid"}}},
        {"GetNumberPreAmpGains",
         {{20075, "Get number of PreaAmpGains failed: System not initialized. "},
          {20072, "Get number of PreaAmpGains failed: Acquisition in progress."}}},
        {"SetKineticCycleTime",
         {{20075, "Set Kinetic cycle time failed: System not initialized. "},
          {20072, "Set Kinetic cycle time failed: Acquisition in progress."},
          {20066, "Set Kinetic cycle time failed: Time invalid."}}},
        {"StartAcquisition",
         {{20075, "Start acquisition failed: System not initialized"},
          {20072, "Start acquisition failed: Acquisition in progress"},
          {20066, "Start acquisition failed: Trigger mode invalid"}}},
        {"GetAcquiredData",
         {{20075, "Get acquired data failed:  System not initialized"},
          {20072, "Get acquired data failed: Acquisition in progress"},
          {20013, "Get acquired data failed: Unable to communicate with card"},
          {20066, "Get acquired data failed: Invalid pointer (i.e. NULL)"},
          {20067, "Get acquired data failed: Array size is incorrect"},
          {20024, "Get acquired data failed: No acquisition has taken place"}}},
        {"acquisition",
         {{20023, "Acquisition failed: Unable to meet Accumulate cycle time"},
          {20022, "Acquisition failed: Unable to meet Kinetic cycle time"},
          {20013, "Acquisition failed: Unable to communicate with card"},
          {20018, "Acquisition failed: Computer unable to read the data via the ISA slot at the required rate"},
          {20019, "Acquisition failed: Computer unable to read data fast enough to stop camera memory going full"},
          {20026, "Acquisition failed: Overflow of the spool buffer"}}},
        {"AbortAcquisition",
         {{20075, "abort acquisition failed: System not initialized."},
          {20003, "abort acquisition failed: VxD not loaded."},
          {20013, "abort acquisition failed: Unable to communicate with card."}}},
    };
    // Both calls fetch a frame in readFrame, so they share one set of texts.
    const std::string key = call == "GetMostRecentImage" ? "GetAcquiredData" : call;
    const auto t = messages.find(key);
    if (t == messages.end())
        return "";
    const auto m = t->second.find(code);
    return m == t->second.end() ? "" : m->second;
}

AndorDriver& andorDriver()
{
    // Created on first use and kept until the program ends, so callers share one set of settings
    // and one camera state.
    static AndorDriver driver;
    return driver;
}

AndorDriver::AndorDriver() : lib_(std::make_unique<platform::VendorLibrary>("atmcd32d.dll")) {}

AndorDriver::~AndorDriver() = default;

// Turns a library result into true or false and shows the text of a failure. A failure without a
// text stays silent, for example any from GetAcquisitionTimings, so callers have to look at the
// return value or at AndorResult.
bool AndorDriver::check(const std::string& call, unsigned code)
{
    AndorResult = code;
    if (code == Success)
        return true;
    const std::string text = message(call, code);
    if (!text.empty())
        ShowMessage(text);
    return false;
}

// Changes members only and sends nothing. The value -1 stands for not set: with AndorHSSpeedChoice
// at -1 the speed found by AndorSetReadMode is used, and with AndorExposureSec at -1 beginRead
// sends the exposure time anew. AndorConnect works from these members, so a reset has to come
// before it.
void AndorDriver::AndorResetSettings()
{
    AndorReadMode = 0;
    AndorAcquisitionMode = 1;
    AndorSingleTrackCentre = AndorSingleTrackHeight = -1;
    AndorMultiTrackNumber = -1;
    AndorTrackGap = -1;
    AndorRandomTracks.clear();
    AndorMergeMultiTracks = AndorIndivCalibration = AndorFlipX = false;
    AndorShutterType = 1;
    AndorShutterMode = 5;
    AndorShutterOpeningTime = AndorShutterClosingTime = 0;
    AndorHSSpeedChoice = -1;
    AndorPreAmpGainChoice = 0;
    AndorCoolerOn = true;
    AndorTargetTemperature = -60;
    AndorTemperature = -1;
    AndorMinExposure = 0.001f;
    AndorExposureSec = -1.0f;
    AndorBusy = false;
}

bool AndorDriver::initialize()
{
    // The library looks for its detector files in the folder it is given, here the program's own.
    // The string must live until the call returns, since c_str() points into it.
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    return check("Initialize", lib_->function<InitFn>("Initialize")(folder.c_str()));
}

bool AndorDriver::initializeAndReadSerial()
{
    // The serial number can be read only from an initialized library. After a failed first call
    // the second is skipped, so there is no follow-up message.
    return initialize() &&
           check("GetCameraSerialNumber", lib_->function<IntPtrFn>("GetCameraSerialNumber")(&AndorSerialNumber));
}

void AndorDriver::AndorGetDeviceList(std::vector<std::string>& deviceList)
{
    // Without an answering camera the list stays as it was, and check has shown the reason if it
    // has a text for it.
    if (!initializeAndReadSerial())
        return;
    const bool zelta = coreSettings().EditionVariant == edition::Strovane;
    deviceList.push_back((zelta ? "ZELTA-Mora #" : "Andor cam #") + std::to_string(AndorSerialNumber));
}

void AndorDriver::listCameraSystem(const std::string& name, std::vector<std::string>& deviceList)
{
    // The numbered entry comes before the plain one, which is added in either case. With the name
    // "Cam " and serial number 1234 the list gets "Cam 1234" and "Cam ", without a camera only
    // "Cam ".
    if (initializeAndReadSerial())
        deviceList.push_back(name + std::to_string(AndorSerialNumber));
    deviceList.push_back(name);
}

// Changes members only. The temperature reaches the camera through AndorSetCooling, the other
// values through AndorSetReadMode, so the presets have to be in place before these run. Tracks,
// gain choice and speed choice keep their values.
void AndorDriver::applySystemPresets()
{
    AndorTargetTemperature = -60;
    AndorAcquisitionMode = 1;
    AndorReadMode = 0;
    AndorShutterMode = 5;
    AndorShutterType = 1;
    AndorShutterOpeningTime = 0;
    AndorShutterClosingTime = 0;
}

// The result is that of AndorSetReadMode; it stays false when the camera cannot be described or
// its speeds cannot be counted. Failures in cooling, exposure time or timings do not change it.
// The gain steps at the end run in either case.
bool AndorDriver::AndorConnect(int deviceType)
{
    if (!initialize())
        return false;
    AndorRandomTracks.clear();
    ParamsDone = false;
    bool result = false;
    // Filled with zeros, so the model name comes out empty when the chain below stops before
    // GetHeadModel.
    char model[33] = {};
    // The chain ends at the first failure, so one fault does not bring four messages. The
    // temperature range has to be read before cooling starts, because AndorSetCooling checks the
    // target against it.
    const bool described =
        check("GetCameraSerialNumber", lib_->function<IntPtrFn>("GetCameraSerialNumber")(&AndorSerialNumber)) &&
        check("GetHeadModel", lib_->function<CharPtrFn>("GetHeadModel")(model)) &&
        check("GetDetector", lib_->function<TwoIntPtrFn>("GetDetector")(&AndorXPixels, &AndorYPixels)) &&
        check("GetTemperatureRange",
              lib_->function<TwoIntPtrFn>("GetTemperatureRange")(&AndorMinTemperature, &AndorMaxTemperature));
    AndorHeadModel = model;
    // The empty test has to come first, since back() on an empty string is undefined.
    while (!AndorHeadModel.empty() && AndorHeadModel.back() == ' ')
        AndorHeadModel.pop_back();
    if (described) {
        // A refused target only leaves out the temperature display; connecting goes on.
        if (AndorCoolerOn && AndorSetCooling(AndorTargetTemperature))
            AndorUpdateTemperature();
        int speeds = 0;
        if (check("GetNumberHSSpeeds", lib_->function<HSSpeedsFn>("GetNumberHSSpeeds")(0, 0, &speeds))) {
            for (int i = 0; i < speeds; ++i) {
                float mhz = 0;
                lib_->function<HSSpeedFn>("GetHSSpeed")(0, 0, i, &mhz);
                // The library gives MHz and the list shows kHz: 0.05 becomes "50.0 kHz".
                AndorHSSpeedList.push_back(fixed(mhz * 1000.0, 1) + " kHz");
            }
            result = AndorSetReadMode();
            // Asked for 0, the library takes the shortest exposure it can do, and
            // GetAcquisitionTimings reads that back. The timings depend on the settings made
            // before, so they are asked for last. A camera that answers 0.012 s sets the field's
            // minimum to 12 ms.
            check("SetExposureTime", lib_->function<FloatFn>("SetExposureTime")(0));
            // The camera is left in full vertical binning until the settings are sent again.
            if (check("SetReadMode", lib_->function<IntFn>("SetReadMode")(0))) {
                appliedReadMode_ = 0;
                appliedTracks_ = 1;
            }
            float exposure = 0, accumulate = 0, kinetic = 0;
            if (check("GetAcquisitionTimings",
                      lib_->function<TimingsFn>("GetAcquisitionTimings")(&exposure, &accumulate, &kinetic)))
                AndorMinExposure = exposure;
            // A camera that cannot expose for 1 ms raises the exposure field's minimum.
            if (AndorMinExposure > 0.001f)
                acquisitionHost().setExposureMinimum(static_cast<int>(std::lround(AndorMinExposure * 1000.0f)));
            // The camera now holds the trial time and not the one the user wants. As -1 s matches
            // no exposure of 0 ms or more, beginRead sends the wanted time before the first read.
            AndorExposureSec = -1;
        }
    }
    // Has to follow AndorSetReadMode, which would otherwise replace this speed with the one it
    // finds.
    if (deviceType == devicetype::Rkv) {
        check("SetPreAmpGain", lib_->function<IntFn>("SetPreAmpGain")(0));
        AndorHSSpeedIndex = 3;
        check("SetHSSpeed", lib_->function<TwoIntFn>("SetHSSpeed")(0, AndorHSSpeedIndex));
    }
    if (coreSettings().EditionVariant == edition::Kwp)
        check("SetPreAmpGain", lib_->function<IntFn>("SetPreAmpGain")(0));
    // Comes last because the lines above may still change AndorHSSpeedIndex.
    AndorGetPreAmpGains(AndorHSSpeedIndex);
    return result;
}

// Sends the whole setup from the members, from the modes and tracks to the speeds and the shutter.
// Failed tracks, flip or gain do not end it. The other failures return before ParamsDone is set,
// so when beginRead made the call the next read tries again, and meanwhile no exposure is started.
bool AndorDriver::AndorSetReadMode()
{
    if (!check("SetAcquisitionMode", lib_->function<IntFn>("SetAcquisitionMode")(AndorAcquisitionMode)) ||
        !check("SetReadMode", lib_->function<IntFn>("SetReadMode")(AndorReadMode)))
        return false;
    // What the camera runs with is kept apart from what is asked for in AndorReadMode. One track
    // is assumed until the library has accepted several.
    appliedReadMode_ = AndorReadMode;
    appliedTracks_ = 1;
    bool tracksFailed = false;
    // These are the library's numbers: 0 full vertical binning, 1 multi track, 2 random track, 3
    // single track. AndorBlock::readoutMode of the settings file counts 1 single, 2 multi, 3
    // random, so its value must be converted before it is put into AndorReadMode.
    if (AndorReadMode == 3) {
        if (AndorSingleTrackCentre <= 0 || AndorSingleTrackHeight <= 0)
            ShowMessage("\"Single track\" read mode cannot be applied: no dimensions available!");
        // Called after the message as well. It is a refusal by the library, not the message, that
        // starts the fallback below.
        tracksFailed = !check("SetSingleTrack", lib_->function<TwoIntFn>("SetSingleTrack")(AndorSingleTrackCentre,
                                                                                           AndorSingleTrackHeight));
    } else if (AndorReadMode == 1) {
        const int n = AndorMultiTrackNumber;
        if (n <= 1) {
            ShowMessage("\"Multi track\" read mode cannot be applied: track number = 1 !");
        } else {
            // A gap of -1, not set, counts as 0 rows for the track height. The library receives
            // AndorTrackGap by pointer and can write the gap it really uses into it; the bottom
            // row it reports is not needed.
            const int height = multiTrackHeight(AndorYPixels, n, std::max(AndorTrackGap, 0));
            int bottom = 0;
            tracksFailed = !check("SetMultiTrack",
                                  lib_->function<MultiTrackFn>("SetMultiTrack")(n, height, 0, &bottom, &AndorTrackGap));
            if (!tracksFailed)
                appliedTracks_ = n;
        }
    } else if (AndorReadMode == 2) {
        // The list holds the rows of all tracks in one sequence: tracks over rows 1 to 20 and 41
        // to 60 are the four values 1, 20, 41, 60. The library gets a bare pointer and reads two
        // values per track, so a list that is too short must not reach it.
        const int n = AndorMultiTrackNumber;
        // Each track needs its first and last row.
        if (n < 1 || AndorRandomTracks.size() < static_cast<std::size_t>(2 * n)) {
            ShowMessage("\"Random track\" read mode cannot be applied: no tracks defined!");
        } else {
            tracksFailed = !check("SetRandomTracks",
                                  lib_->function<RandomTracksFn>("SetRandomTracks")(n, AndorRandomTracks.data()));
            if (!tracksFailed)
                appliedTracks_ = n;
        }
    }
    if (tracksFailed) {
        // The wish itself is changed, so a later setup asks for full vertical binning at once and
        // does not fail on the same tracks again. The two applied values have to follow, because
        // trackReadout reports them to the code that splits the data.
        AndorReadMode = 0;
        lib_->function<IntFn>("SetReadMode")(0);
        appliedReadMode_ = 0;
        appliedTracks_ = 1;
        ShowMessage("Reverting read mode to full vertical binning (FVB)");
    }
    check("SetImageFlip", lib_->function<TwoIntFn>("SetImageFlip")(AndorFlipX ? 1 : 0, 0));
    // Index 0 sends nothing, and the camera keeps the gain it has.
    if (AndorPreAmpGainChoice > 0)
        check("SetPreAmpGain", lib_->function<IntFn>("SetPreAmpGain")(AndorPreAmpGainChoice));
    // The call returns the index and the speed itself; only the index is used further on.
    float vs = 0;
    if (!check("GetFastestRecommendedVSSpeed",
               lib_->function<IntFloatPtrFn>("GetFastestRecommendedVSSpeed")(&AndorVSSpeedIndex, &vs)) ||
        !check("SetVSSpeed", lib_->function<IntFn>("SetVSSpeed")(AndorVSSpeedIndex)))
        return false;
    int channels = 0;
    if (lib_->function<IntPtrFn>("GetNumberADChannels")(&channels) != Success)
        return false;
    // Searches the speeds of all AD channels for the fastest, starting from 0 so that the last
    // setup's result does not count. If channel 0 offers 1 and 0.5 MHz and channel 1 offers 3 and
    // 1 MHz, channel 1, index 0 and channelSpeeds 2 remain. On equal speeds the one found first
    // stays.
    AndorFastestHSSpeed = 0;
    AndorHSSpeedIndex = AndorADChannel = 0;
    int channelSpeeds = 0;
    for (int c = 0; c < channels; ++c) {
        int speeds = 0;
        lib_->function<HSSpeedsFn>("GetNumberHSSpeeds")(c, 0, &speeds);
        for (int i = 0; i < speeds; ++i) {
            float mhz = 0;
            lib_->function<HSSpeedFn>("GetHSSpeed")(c, 0, i, &mhz);
            if (mhz > AndorFastestHSSpeed) {
                AndorFastestHSSpeed = mhz;
                AndorHSSpeedIndex = i;
                AndorADChannel = c;
                channelSpeeds = speeds;
            }
        }
    }
    // A speed index counts within its channel, so the channel is chosen before the speed.
    if (!check("SetADChannel", lib_->function<IntFn>("SetADChannel")(AndorADChannel)))
        return false;
    // This edition takes the last speed in the channel's list, not the fastest: with 4 speeds that
    // is index 3.
    if (coreSettings().EditionVariant == edition::Kwp)
        AndorHSSpeedIndex = channelSpeeds - 1;
    // A choice of 0 or more goes before the speed found. AndorHSSpeedIndex is not changed by it,
    // so AndorGetPreAmpGains has to make the same test.
    const int speed = AndorHSSpeedChoice >= 0 ? AndorHSSpeedChoice : AndorHSSpeedIndex;
    if (!check("SetHSSpeed", lib_->function<TwoIntFn>("SetHSSpeed")(0, speed)))
        return false;
    // The library takes the closing time before the opening time. Both are plain integers, so the
    // compiler would not notice them swapped.
    if (!check("SetShutter", lib_->function<ShutterFn>("SetShutter")(AndorShutterType, AndorShutterMode,
                                                                     AndorShutterClosingTime, AndorShutterOpeningTime)))
        return false;
    ParamsDone = true;
    return true;
}

// With the cooler switched off the target is ignored. Otherwise it must lie within the limits
// AndorConnect has read, both ends included: for -80 to 20 a target of -60 is sent and -90 is
// refused. The target is set before the cooler starts, so it does not cool towards an older one.
bool AndorDriver::AndorSetCooling(int target)
{
    if (AndorCoolerOn) {
        if (target < AndorMinTemperature || target > AndorMaxTemperature) {
            ShowMessage("Temperature cannot be set: target temp. out of available temperature range\r\n( " +
                        std::to_string(AndorMinTemperature) + " - " + std::to_string(AndorMaxTemperature) + "  °C )");
            return false;
        }
        return check("SetTemperature", lib_->function<IntFn>("SetTemperature")(target)) &&
               check("CoolerON", lib_->function<VoidFn>("CoolerON")());
    }
    return check("CoolerOFF", lib_->function<VoidFn>("CoolerOFF")());
}

void AndorDriver::AndorUpdateTemperature()
{
    // The read methods call this even when beginRead found no library, so the test is needed here.
    if (!lib_->isLoaded())
        return;
    if (!AndorCoolerOn) {
        SetStatusPanel(1, " CCD temp.: TEC cooling off");
        return;
    }
    // The library reports the state of cooling as the result code. The four codes below are states
    // and no errors, so they do not go through check; other codes do, and the panel then keeps its
    // old text. Code 20036 at -60 shows "-60°C - stable".
    const unsigned r = lib_->function<IntPtrFn>("GetTemperature")(&AndorTemperature);
    AndorResult = r;
    std::string state;
    switch (r) {
    case 20036: state = "°C - stable"; break;
    case 20037: state = "°C - target not reached"; break;
    case 20040: state = "°C - drifting"; break;
    case 20035: state = "°C - reached, not stable"; break;
    default: check("GetTemperature", r); break;
    }
    if (!state.empty())
        SetStatusPanel(1, " CCD temp.: " + std::to_string(AndorTemperature) + state);
    AndorTemperatureStable = r == 20036;
}

void AndorDriver::AndorSetExposure(int ms)
{
    // Kept even when the time cannot be sent now. If 250 ms arrive while a read runs at 100 ms,
    // AndorExposureSec stays at 0.1; the next beginRead compares 250 with 100 and sends the new
    // time.
    ExposureMs = ms;
    if (AndorBusy || !lib_->isLoaded())
        return;
    AndorExposureSec = static_cast<float>(ms) / 1000.0f;
    check("SetExposureTime", lib_->function<FloatFn>("SetExposureTime")(AndorExposureSec));
}

// Reads the gains with the given speed set and then puts back the speed in use, also when the
// gains cannot be counted; the list is empty then. The list position is the gain index, and a
// factor of 2 is shown as "2.00 x".
void AndorDriver::AndorGetPreAmpGains(int speedIndex)
{
    const int inUse = AndorHSSpeedChoice >= 0 ? AndorHSSpeedChoice : AndorHSSpeedIndex;
    auto setSpeed = lib_->function<TwoIntFn>("SetHSSpeed");
    setSpeed(0, speedIndex);
    int gains = 0;
    AndorPreAmpGainList.clear();
    if (check("GetNumberPreAmpGains", lib_->function<IntPtrFn>("GetNumberPreAmpGains")(&gains)))
        for (int i = 0; i < gains; ++i) {
            float factor = 0;
            lib_->function<IndexFloatFn>("GetPreAmpGain")(i, &factor);
            AndorPreAmpGainList.push_back(fixed(factor, 2) + " x");
        }
    setSpeed(0, inUse);
}

// Switches between single exposures (acquisition mode 1) and a series that runs until it is
// aborted (mode 5); true means the switch was made. Multi track and random track readout do not
// take part, and AndorKind::read sends these modes to the single exposure.
bool AndorDriver::AndorSetRunTillAbort(bool on)
{
    if (AndorReadMode == 1 || AndorReadMode == 2) {
        AndorBusy = false;
        return false;
    }
    // A started series leaves AndorBusy set, and each read clears it at its end. The series can
    // therefore be stopped between two reads but not from within one.
    if (AndorBusy) {
        ShowMessage("Changing acquisition mode not possible: system already acquiring");
        return false;
    }
    if (on) {
        AndorAcquisitionMode = 5;
        // A cycle time of 0 lets the frames follow each other as fast as exposure and readout
        // allow.
        check("SetKineticCycleTime", lib_->function<FloatFn>("SetKineticCycleTime")(0));
        check("SetAcquisitionMode", lib_->function<IntFn>("SetAcquisitionMode")(5));
        if (!check("StartAcquisition", lib_->function<VoidFn>("StartAcquisition")())) {
            // The camera still holds mode 5 here. With AndorAcquisitionMode back at 1 and
            // ParamsDone cleared, the next read sends the single exposure mode again.
            lib_->function<VoidFn>("AbortAcquisition")();
            AndorAcquisitionMode = 1;
            ParamsDone = false;
            return false;
        }
        AndorBusy = true;
        return true;
    }
    AndorAcquisitionMode = 1;
    // The library refuses a new acquisition mode while an acquisition runs, so the abort has to
    // come first.
    lib_->function<VoidFn>("AbortAcquisition")();
    if (!check("SetAcquisitionMode", lib_->function<IntFn>("SetAcquisitionMode")(1)))
        return false;
    AndorBusy = false;
    return true;
}

// Marks the steps of a read with messages when the context asks for them. Each message comes up in
// the middle of the read, so the timing is not the usual one then.
void AndorDriver::trail(const AcquisitionContext& context, const std::string& text)
{
    if (context.ShowMessages)
        ShowMessage(text);
}

// Asks for the data until the library no longer answers that it is acquiring. With newest set it
// takes the latest frame of a running series, otherwise the data of the single exposure. The
// spectrum is touched only after success, so a timeout or an error leaves its old content.
bool AndorDriver::readFrame(Spek_Type& spek, const AcquisitionContext& context, bool newest)
{
    const char* call = newest ? "GetMostRecentImage" : "GetAcquiredData";
    // The buffer holds what the camera's read mode actually delivers.
    std::vector<int> buffer(static_cast<std::size_t>(readValueCount()), 0);
    trail(context, "blobb5, AndorMultiTrackNumber: " + std::to_string(AndorMultiTrackNumber) +
                       "\r\narray size: " + std::to_string(buffer.size()));
    auto read = lib_->function<DataFn>(call);
    // Counted from here and not from the start of the exposure. AndorGetSpectrum has already
    // waited for the exposure, so at 500 ms another 500 ms and the margin remain for the readout.
    const double deadline = TickCountMs() + ExposureMs + WaitMarginMs;
    unsigned r = read(buffer.data(), buffer.size());
    while (r == Acquiring) {
        // Tested only while the library is still acquiring, so a late frame that has arrived is
        // taken all the same.
        if (TickCountMs() > deadline) {
            lib_->function<VoidFn>("AbortAcquisition")();
            ShowMessage(TimeoutText);
            return false;
        }
        Delay(14);
        // User commands can run inside this call. AndorBusy is set during a read, so a new
        // exposure time is then only noted and not sent.
        if (ExposureMs > 100)
            ProcessEvents();
        r = read(buffer.data(), buffer.size());
    }
    if (r != Success) {
        // check knows the texts of the data call alone. An error of the exposure such as 20018 has
        // none there and gets its text from the "acquisition" table.
        check(call, r);
        if (acquisitionError(r))
            ShowMessage(message("acquisition", r));
        return false;
    }
    trail(context, "blobb6");
    // std::copy does not enlarge its target, so the size has to be right beforehand.
    if (spek.OrdinatenWerte.size() != buffer.size())
        spek.OrdinatenWerte.resize(buffer.size());
    trail(context, "blobb8");
    std::copy(buffer.begin(), buffer.end(), spek.OrdinatenWerte.begin());
    trail(context, "blobb9");
    spek.AnzahlWerte = static_cast<int>(buffer.size());
    spek.Text4 = "andor_acquired";
    spek.BelichtungsZeit = ExposureMs;
    // Value i stands at StartX + i * dX, which is i. With several tracks the count runs on through
    // them: at 1024 pixels per track, value 1024 is the first of the second track.
    spek.xachse = xunit::Pixel;
    spek.StartX = 0;
    spek.dX = 1;
    return true;
}

// Brings the camera up to date and returns its state. AndorBusy is cleared first because
// AndorSetExposure sends nothing while it is set. AndorGetSpectrum goes on only with an idle
// camera, AndorGetSpectrumRunTillAbort only with an acquiring one; the 0 returned without a
// library is neither.
unsigned AndorDriver::beginRead()
{
    AndorBusy = false;
    if (!lib_->isLoaded())
        return 0;
    if (!ParamsDone)
        AndorSetReadMode();
    // Compared in whole milliseconds, so the rounding of the float does not matter: 100 ms are
    // held as 0.1 s and come back as 100.
    if (ExposureMs != static_cast<int>(std::lround(AndorExposureSec * 1000)))
        AndorSetExposure(ExposureMs);
    int status = 0;
    lib_->function<IntPtrFn>("GetStatus")(&status);
    return static_cast<unsigned>(status);
}

// Takes one exposure: start, wait for the exposure time, fetch the frame. A camera that is not
// idle or not fully set up gives false without a start. AndorBusy is cleared and the temperature
// shown however the read ended.
bool AndorDriver::AndorGetSpectrum(Spek_Type& spek, const AcquisitionContext& context)
{
    trail(context, "blobb3");
    const unsigned status = beginRead();
    trail(context, "blobb4");
    bool ok = false;
    if (status == Idle && ParamsDone) {
        AndorBusy = true;
        lib_->function<IntFn>("SetTriggerMode")(0);
        // Taken before the start, so the spectrum's time marks the beginning of its exposure, in
        // seconds since FirstTickCount.
        const double zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;
        if (!check("StartAcquisition", lib_->function<VoidFn>("StartAcquisition")())) {
            lib_->function<VoidFn>("AbortAcquisition")();
        } else {
            if (ExposureMs < 1000) {
                Delay(ExposureMs);
            } else {
                // Ten parts let the progress move during a long exposure. At 2500 ms a step is 250
                // ms, and with a TotalAcquTime of 5000 each adds 0.05, in all 0.5. The division
                // drops up to 9 ms, which the waiting in readFrame makes up for.
                const int step = ExposureMs / 10;
                for (int i = 0; i < 10; ++i) {
                    Delay(step);
                    // A total time of 0 would make the quotient below a division by zero.
                    if (context.advanceProgress && context.TotalAcquTime > 0)
                        context.advanceProgress(static_cast<double>(step) / context.TotalAcquTime);
                }
            }
            ok = readFrame(spek, context, false);
            if (ok)
                spek.Zeit = zeit;
        }
    }
    AndorBusy = false;
    AndorUpdateTemperature();
    return ok;
}

// Takes a frame from the series AndorSetRunTillAbort has started. Nothing is started here, so a
// camera that is not acquiring gives false.
bool AndorDriver::AndorGetSpectrumRunTillAbort(Spek_Type& spek, const AcquisitionContext& context)
{
    trail(context, "blobb3");
    const unsigned status = beginRead();
    trail(context, "blobb4");
    bool ok = false;
    if (status == Acquiring && ParamsDone) {
        AndorBusy = true;
        lib_->function<IntFn>("SetTriggerMode")(0);
        const double zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;
        const double deadline = TickCountMs() + ExposureMs + WaitMarginMs;
        auto wait = lib_->function<VoidFn>("WaitForAcquisition");
        bool arrived = false;
        // The wait comes before the look at the clock, so it is made at least once, and a frame
        // that arrives just past the limit still counts.
        while (!(arrived = wait() == Success) && TickCountMs() <= deadline)
            ProcessEvents();
        if (!arrived) {
            // The series has ended with this. Further reads give false until it is started again.
            lib_->function<VoidFn>("AbortAcquisition")();
            ShowMessage(TimeoutText);
        } else {
            ok = readFrame(spek, context, true);
            if (ok)
                spek.Zeit = zeit;
        }
    }
    AndorBusy = false;
    AndorUpdateTemperature();
    return ok;
}

// Stops the acquisition, switches the cooler off and shuts the library down, in this order; a
// failed step ends the method, so ShutDown is not called after it. Without a loaded library there
// is nothing to release, which counts as success.
bool AndorDriver::AndorDisconnect()
{
    if (!lib_->isLoaded())
        return true;
    // The exposure field gets back the minimum the camera raised.
    if (AndorMinExposure > 0.001f)
        acquisitionHost().setExposureMinimum(1);
    const unsigned r = lib_->function<VoidFn>("AbortAcquisition")();
    // Idle only says that there was no acquisition to abort.
    if (r != Success && r != Idle) {
        check("AbortAcquisition", r);
        return false;
    }
    AndorRandomTracks.clear();
    AndorBusy = false;
    // AndorConnect appends to this list, so the speeds of this camera have to go before the next
    // connection.
    AndorHSSpeedList.clear();
    AndorPreAmpGainList.clear();
    ParamsDone = false;
    if (!check("CoolerOFF", lib_->function<VoidFn>("CoolerOFF")()))
        return false;
    if (lib_->function<VoidFn>("ShutDown")() != Success) {
        ShowMessage("Shutdown failed: System not ready for shutting down.");
        return false;
    }
    return true;
}

namespace {

// Passes the calls of the general device interface on to the one driver object. The driver handles
// a single camera, so the device index arguments are ignored.
class AndorKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { andorDriver().AndorGetDeviceList(list); }
    bool connect(int) override
    {
        // AndorConnect sends the members as they stand, so without the reset the settings of an
        // earlier connection would go to the camera.
        andorDriver().AndorResetSettings();
        return andorDriver().AndorConnect();
    }
    bool read(Spek_Type& spek, int, const AcquisitionContext& context) override
    {
        AndorDriver& d = andorDriver();
        // These are the two read modes for which AndorSetRunTillAbort starts a series; the others
        // are read one exposure at a time even when the context asks for a running series.
        if (context.RunTillAbort && (d.AndorReadMode == 0 || d.AndorReadMode == 3))
            return d.AndorGetSpectrumRunTillAbort(spek, context);
        return d.AndorGetSpectrum(spek, context);
    }
    bool disconnect() override { return andorDriver().AndorDisconnect(); }
    // The driver counts in whole milliseconds: 99.6 becomes 100.
    void setExposure(int, double ms) override { andorDriver().AndorSetExposure(static_cast<int>(std::lround(ms))); }
    // Nothing is sent at once. beginRead repeats the setup before the next frame, so several
    // changes in a row cost only one setup.
    void parametersChanged(int) override { andorDriver().ParamsDone = false; }
    void updateStatus() override { andorDriver().AndorUpdateTemperature(); }
    TrackReadout trackReadout() const override
    {
        // Reports the mode the camera really runs in, which after a fallback or right after
        // connecting can differ from the one asked for. With 1024 pixels, 3072 values give 3
        // tracks. The inner max prevents a division by zero before a detector size is known, and
        // the outer one keeps the count at 1 or more.
        const AndorDriver& d = andorDriver();
        TrackReadout t;
        t.readMode = d.appliedReadMode();
        t.pointsPerTrack = d.AndorXPixels;
        t.trackCount = std::max(d.readValueCount() / std::max(d.AndorXPixels, 1), 1);
        t.mergeTracks = d.AndorMergeMultiTracks;
        t.individualCalibration = d.AndorIndivCalibration;
        return t;
    }
};

} // namespace

DeviceDriver& andorDeviceDriver()
{
    // The adapter has no data of its own, so one shared instance serves every caller.
    static AndorKind kind;
    return kind;
}

} // namespace ardeno
