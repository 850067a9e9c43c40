#pragma once
// One spectrometer or camera, and the dispatch of its operations to the driver of its kind.
// Thirteen device kinds (DeviceType 0..12); each driver keeps its own device state.

#include "acquisition/AseqDriver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ardeno {

// What every driver provides to the dispatcher.
class DeviceDriver {
public:
    virtual ~DeviceDriver() = default;
    // Appends one line per device found, in device-index order.
    virtual void getDeviceList(std::vector<std::string>& deviceList) = 0;
    // True on success; the driver reports its own failures.
    virtual bool connect(int deviceIndex) = 0;
    // Fills spek in place; false when no spectrum arrived (spek unchanged).
    virtual bool read(Spek_Type& spek, int deviceIndex, const AcquisitionContext& context) = 0;
    // True when the device is released.
    virtual bool disconnect() = 0;
    virtual void setExposure(int deviceIndex, double ms) = 0;
    virtual bool hasExposure() const { return true; }
    // Refreshes temperature or state texts; most kinds have none.
    virtual void updateStatus() {}
    // The driver averages inside the device: the acquisition loop reads once.
    virtual bool averagesInside() const { return false; }
};

// Device kinds.
namespace devicetype {
constexpr int None = -1, Webcam = 0, Brennix = 1, Avantes = 2, OceanOptics = 3, Andor = 4, Pyxo = 5, Rkv = 6,
              Wasatch = 7, GalvaneOptics = 8, Aseq = 9, Ibsen = 10, Spectryx = 11, Broadcom = 12;
constexpr int Count = 13;
}

// The driver of a kind (nullptr for unknown kinds). Kinds whose driver is not part of this
// build answer as a missing vendor library would.
DeviceDriver* driverFor(int deviceType);
// Name shown for a kind ("ASEQ spectrometer", ...).
std::string deviceKindName(int deviceType);

class TSpectrometer;

class TSpectrometerSettings {
public:
    TSpectrometerSettings();

    int exp_time = 100;
    int laser_power = 0;
    double float_exp_time = 100.0;
    bool Laser_On = false;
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
    TSpectrometer() = default;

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

    bool RunTillAbort() const { return DeviceType == devicetype::Andor && Run_Till_Abort; }
    void setRunTillAbort(bool value);

    // Lists the devices of DeviceType into DeviceList (errors of the driver propagate).
    void GetDeviceList();
    bool Connect(int deviceIndex);
    bool Disconnect(int deviceIndex);
    // Reads the raw spectrum of this device into spek through its driver.
    bool ReadSpectrum(Spek_Type& spek, const AcquisitionContext& context);
    void UpdateStatus();
};

// The current spectrometer of the active acquisition view (installed by the main window
// while it exists); the forwarding setters and the device list act on it. A missing
// provider fails in debug builds.
std::function<TSpectrometer*()>& activeSpectrometerProvider();
TSpectrometer* activeSpectrometer();

} // namespace ardeno
