#pragma once
// One spectrometer or camera, and the dispatch of its operations to the driver of its kind.
// Thirteen device kinds (DeviceType 0..12); each driver keeps its own device state.

#include "acquisition/AseqDriver.h"
#include "acquisition/DeviceDriver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ardeno {

class TMeasurement;
class TSpectrometer;
class TVelquorLaser;
class TCoherentLaser;
class TOxxiusLaser;

class TSpectrometerSettings {
public:
    TSpectrometerSettings();

    int exp_time = 100;
    mutable int laser_power = 0; // a device with a laser of its own refreshes it on reading
    double float_exp_time = 100.0;
    mutable bool Laser_On = false;
    int XDim = 0;
    int YDim = 0;
    int TargetXAxisType = -1;
    bool ParamsDone = false;
    std::string ComPort;
    std::vector<double> x_coefficients;

    int ExposureTime() const { return exp_time; }
    // Stores, then forwards to the connected current device of the active acquisition view.
    void setExposureTime(int ms);
    double FloatExposureTime() const { return float_exp_time; }
    void setFloatExposureTime(double ms);
    int LaserPower() const;
    void setLaserPower(int value);
    bool LaserOn() const;
    void setLaserOn(bool on);
};

class TSpectrometer {
public:
    TSpectrometer();
    ~TSpectrometer();
    TSpectrometer(const TSpectrometer&) = delete;
    TSpectrometer& operator=(const TSpectrometer&) = delete;

    bool Run_Till_Abort = false;
    int DeviceType = devicetype::None;
    int DeviceIndex = 0;
    std::string DeviceID;
    std::vector<std::string> DeviceList;
    bool Connected = false;
    bool Use_Laser = false;
    int Laser_Type = 0;
    TSpectrometerSettings Parameters;
    bool Wasatch_Laser = false;
    // The excitation lasers the edition drives (null where it has none).
    std::unique_ptr<TVelquorLaser> Velquor_Laser;
    std::unique_ptr<TCoherentLaser> Coherent_Laser;
    std::unique_ptr<TOxxiusLaser> Oxxius_Laser;
    // Whether the edition drives a serial laser of its own for this spectrometer: edition 4
    // with the laser in use and a device other than Wasatch (laser 1 Velquor, 2 Coherent).
    bool kwpLaser() const;

    bool RunTillAbort() const { return DeviceType == devicetype::Andor && Run_Till_Abort; }
    void setRunTillAbort(bool value);

    // Lists the devices of DeviceType into DeviceList (errors of the driver propagate).
    void GetDeviceList();
    bool Connect(int deviceIndex);
    bool Disconnect(int deviceIndex);
    // Reads one spectrum of this device into spek through its driver (one scan, or the
    // device's own average of context.AverageNumber scans).
    bool ReadSpectrum(Spek_Type& spek, const AcquisitionContext& context);
    // Device status, then the status of the laser in use.
    void UpdateStatus();

    // Acquires m's current raw record (m.RawSpec) as the average of `averages` scans, dates
    // it and writes its acquisition log. False when no scan arrived: the record is unchanged.
    bool GetRawSpec(TMeasurement& m, int averages);
    // Date, device tag and acquisition log of the current raw record after a read.
    void StampRawSpec(TMeasurement& m);
    // The settings dialog of the device kind (only on an acquisition page).
    void SetParameters();
    // Loads an acquisition settings file and applies it, then shows the measurement's
    // settings in the ribbon (only on an acquisition page and when the file exists).
    void SetLoadedParameters(const std::string& fileName);
};

// The current spectrometer of the active acquisition view (installed by the main window
// while it exists); the forwarding setters and the device list act on it. A missing
// provider fails in debug builds.
std::function<TSpectrometer*()>& activeSpectrometerProvider();
TSpectrometer* activeSpectrometer();

} // namespace ardeno
