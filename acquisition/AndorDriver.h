#pragma once
// Driver of device type 4, a spectroscopic CCD camera, through the camera SDK "atmcd32d.dll"
// (bound at run time, functions by name). One camera at a time; it reads a full-vertical-
// binning spectrum or one or more tracks of the sensor, controls cooling, shutter, readout
// speeds and gain, and reports every SDK failure in a message. Spectra have a pixel axis.

#include "acquisition/DeviceDriver.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ardeno::platform {
class VendorLibrary;
}

namespace ardeno {

class AndorDriver {
public:
    static constexpr unsigned Success = 20002, Acquiring = 20072, Idle = 20073;
    static constexpr const char* TimeoutText = "Andor: no data from the camera within the expected time";

    AndorDriver();
    ~AndorDriver();

    // Initialises the SDK and appends "Andor cam #" + serial (or the edition's name).
    void AndorGetDeviceList(std::vector<std::string>& deviceList);
    void AndorResetSettings();
    // The camera of a system that contains one (Pyxo, RKV): initialises the SDK, appends
    // name + serial for a camera found, then always the bare name.
    void listCameraSystem(const std::string& name, std::vector<std::string>& deviceList);
    // The fixed camera settings of those systems (the other settings keep their values).
    void applySystemPresets();
    // Connects the camera of a device kind (the RKV system's camera has its own gain and speed).
    bool AndorConnect(int deviceType = devicetype::Andor);
    bool AndorSetReadMode();
    bool AndorSetCooling(int target);
    // Reads the sensor temperature into status panel 1.
    void AndorUpdateTemperature();
    void AndorSetExposure(int ms);
    void AndorGetPreAmpGains(int speedIndex);
    bool AndorSetRunTillAbort(bool on);
    bool AndorGetSpectrum(Spek_Type& spek, const AcquisitionContext& context);
    bool AndorGetSpectrumRunTillAbort(Spek_Type& spek, const AcquisitionContext& context);
    bool AndorDisconnect();

    // The message an SDK call's result code has, empty when none.
    static std::string message(const std::string& call, unsigned code);
    // Rows of each multi-track track for n tracks with the gap.
    static int multiTrackHeight(int rows, int n, int gap) { return (rows - 8 - (n - 1) * gap) / n; }
    // Values in one read of the read mode the camera actually has.
    int readValueCount() const { return AndorXPixels * std::max(appliedTracks_, 1); }
    int appliedReadMode() const { return appliedReadMode_; }

    unsigned AndorResult = 0;
    int AndorSerialNumber = 0;
    std::string AndorHeadModel;
    int AndorXPixels = 0, AndorYPixels = 0;
    int AndorReadMode = 0;
    int AndorAcquisitionMode = 1;
    int AndorSingleTrackCentre = -1, AndorSingleTrackHeight = -1;
    int AndorMultiTrackNumber = -1;
    int AndorTrackGap = -1;
    std::vector<int> AndorRandomTracks;
    bool AndorMergeMultiTracks = false, AndorIndivCalibration = false, AndorFlipX = false;
    int AndorShutterType = 1, AndorShutterMode = 5, AndorShutterOpeningTime = 0, AndorShutterClosingTime = 0;
    int AndorHSSpeedChoice = -1, AndorPreAmpGainChoice = 0;
    int AndorHSSpeedIndex = 0, AndorADChannel = 0;
    float AndorFastestHSSpeed = 0;
    int AndorVSSpeedIndex = 0;
    std::vector<std::string> AndorHSSpeedList, AndorPreAmpGainList;
    bool AndorCoolerOn = true;
    int AndorTargetTemperature = -60;
    int AndorMinTemperature = 0, AndorMaxTemperature = 0;
    int AndorTemperature = -1;
    bool AndorTemperatureStable = false;
    float AndorMinExposure = 0.001f;
    float AndorExposureSec = -1.0f;
    bool AndorBusy = false;
    bool ParamsDone = false;
    // The exposure [ms] the acquisition asks for.
    int ExposureMs = 100;
    // Time [ms] the camera may take beyond the exposure before a read is given up.
    double WaitMarginMs = 3000;

private:
    // Calls by name; shows the call's message on failure. True on success.
    bool check(const std::string& call, unsigned code);
    // Initialises the SDK from the program's folder; with the camera's serial into
    // AndorSerialNumber. True when every call succeeded.
    bool initialize();
    bool initializeAndReadSerial();
    bool readFrame(Spek_Type& spek, const AcquisitionContext& context, bool newest);
    // A step of a read's diagnostic trail, shown where the measurement's "show messages" is on.
    static void trail(const AcquisitionContext& context, const std::string& text);
    // The start of both reads: settings and exposure sent when due; the camera's status (0
    // without the library).
    unsigned beginRead();
    std::unique_ptr<platform::VendorLibrary> lib_;
    int appliedReadMode_ = 0;
    int appliedTracks_ = 1;
};

AndorDriver& andorDriver();
// The camera as the dispatcher sees it.
DeviceDriver& andorDeviceDriver();

} // namespace ardeno
