#pragma once
// What every device driver provides to the dispatcher TSpectrometer, and what the dispatcher
// hands it: the state of the running acquisition. One driver object per device kind
// (DeviceType 0..12); it keeps the state of its devices itself. A driver module installs its
// object with setDriver; kinds without a driver in the program answer as a missing vendor
// library would.

#include "core/Spectrum.h"

#include <functional>
#include <string>
#include <vector>

namespace ardeno {

// What a driver reads of the running acquisition.
struct AcquisitionContext {
    bool Averaging = false;        // average AverageNumber scans (in the device where it can)
    int AverageNumber = 1;
    bool RunTillAbort = false;     // the camera runs free (Andor)
    bool ParallelAcquisition = false; // several devices measure at once (Avantes)
    int AcquisitionMode = 0;       // 0 single shot, 1 continuous, 2 additive, 3 burst, 4 loop
    double FirstTickCount = 0;     // ms, when the running acquisition started
    int TotalAcquTime = 0;         // ms, expected duration (progress bar)
    bool ShowMessages = false;     // drivers that keep a diagnostic trail show its steps
    // Where a driver that measures it writes the raw count range (largest minus smallest raw
    // count) of its last scan for the screening's noise test; null when nothing screens.
    double* RawMinMax = nullptr;
    // Advances the progress display by a fraction of its range (long exposures only).
    std::function<void(double fraction)> advanceProgress;
};

// How a camera read is split into tracks: in multi-track (1) and random-track (2) read mode
// one read holds trackCount tracks of pointsPerTrack points each, one after the other.
struct TrackReadout {
    int readMode = 0;               // 0 full vertical binning, 1 multi-track, 2 random-track, 3 single track
    int pointsPerTrack = 0;
    int trackCount = 0;
    bool mergeTracks = false;       // the tracks' live spectra are merged into one
    bool individualCalibration = false; // each track has its own x calibration
    bool tracked() const { return readMode == 1 || readMode == 2; }
};

class DeviceDriver {
public:
    virtual ~DeviceDriver() = default;
    // The measurement's "show messages" option when the dispatcher connects: drivers that keep
    // a diagnostic trail of their connect show its steps.
    bool ShowMessages = false;
    // Appends one line per device found, in device-index order.
    virtual void getDeviceList(std::vector<std::string>& deviceList) = 0;
    // True on success; the driver reports its own failures.
    virtual bool connect(int deviceIndex) = 0;
    // One spectrum into spek in place: averaged over context.AverageNumber scans when the
    // driver averagesInside(), else one scan. False when no spectrum arrived (spek unchanged).
    virtual bool read(Spek_Type& spek, int deviceIndex, const AcquisitionContext& context) = 0;
    // True when the device is released.
    virtual bool disconnect() = 0;
    virtual void setExposure(int deviceIndex, double ms) = 0;
    // Settings the device must receive again changed (averaging): send them before the next read.
    virtual void parametersChanged(int /*deviceIndex*/) {}
    // Refreshes temperature or state texts; most kinds have none.
    virtual void updateStatus() {}
    // The driver averages inside the device: the acquisition reads once per spectrum.
    virtual bool averagesInside() const { return false; }
    // Lines of the acquisition log that identify the instrument beyond its maker's line
    // (serial number, versions); a kind whose maker's line comes from the device gives it here.
    virtual std::vector<std::string> identityLines() const { return {}; }
    // Lines of the acquisition log on a camera's read-out (read mode, tracks, temperature).
    virtual std::vector<std::string> readoutLines() const { return {}; }
    // The track layout of the reads (cameras).
    virtual TrackReadout trackReadout() const { return {}; }

    // Parallel measurement: starts a measurement whose end the vendor library announces with a
    // ready notice (postReadyNotice). False when the kind cannot or the start failed.
    virtual bool startMeasurement(int /*deviceIndex*/, const AcquisitionContext&) { return false; }
    // The device index a ready notice's handle belongs to, -1 when none.
    virtual int deviceOfReadyNotice(int /*handle*/) const { return -1; }
    // The data of a finished started measurement into spek; false leaves spek unchanged.
    virtual bool readFinished(Spek_Type&, int /*deviceIndex*/, const AcquisitionContext&) { return false; }
};

// Ready notices of vendor libraries: wparam 0 for success, lparam the library's handle of the
// device. They are posted from the library's thread and handled on the GUI thread by the
// handler the main window installs.
using ReadyNoticeHandler = std::function<void(int wparam, int lparam)>;
void setReadyNoticeHandler(ReadyNoticeHandler handler);
// Callable from any thread: queues the notice for the GUI thread.
void postReadyNotice(int wparam, int lparam);

// The message of a driver whose device delivers a spectrum it cannot use (flagged invalid,
// of the wrong length); the record is left as it was.
inline constexpr const char* InvalidSpectrumReceived = "Invalid spectrum received";

// Device kinds.
namespace devicetype {
constexpr int None = -1, Webcam = 0, Brennix = 1, Avantes = 2, OceanOptics = 3, Andor = 4, Pyxo = 5, Rkv = 6,
              Wasatch = 7, GalvaneOptics = 8, Aseq = 9, Ibsen = 10, Spectryx = 11, Broadcom = 12;
constexpr int Count = 13;
}

// The driver of a kind (nullptr for unknown kinds).
DeviceDriver* driverFor(int deviceType);
// Installs the driver of a kind; nullptr puts back the one the program was built with.
void setDriver(int deviceType, DeviceDriver* driver);
// Name shown for a kind ("ASEQ spectrometer", ...).
std::string deviceKindName(int deviceType);

} // namespace ardeno
