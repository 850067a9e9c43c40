#pragma once
// Driver of device type 5, the Pyxo system: a spectroscopic CCD camera, run through the
// camera driver (AndorDriver), and an accessory on a serial (virtual COM) port that is
// switched on for each exposure and off afterwards. The port is chosen at connect in the
// serial-port chooser (TComPortDia). Commands are ASCII text ending in CR; the accessory's
// replies are not read, except that connect drops whatever answers its first bare CR.

#include "acquisition/DeviceDriver.h"

#include <memory>
#include <string>
#include <vector>

namespace ardeno::platform {
class SerialPort;
}

namespace ardeno {

class PyxoDriver {
public:
    static constexpr int BaudRate = 9600;
    // Pause after each command of the set-up, and the accessory's settling time before an
    // exposure [ms].
    static constexpr int CommandPauseMs = 25, SettleMs = 300;

    PyxoDriver();
    ~PyxoDriver();

    // Initialises the camera SDK; appends "Pyxo system #" + serial for a camera found, then
    // always the bare "Pyxo system #".
    void PyxoGetDeviceList(std::vector<std::string>& deviceList);
    // Camera connect with the system's presets, then the port chosen in TComPortDia and the
    // accessory set up (also when the camera failed); the camera's result. A port that does
    // not open throws platform::SerialPortError.
    bool PyxoConnect(int deviceIndex);
    // One camera read bracketed by the accessory: on and off around it in single-shot and
    // additive mode, on once (until the run ends) in continuous, burst and loop mode.
    bool PyxoGetSpectrum(Spek_Type& spek, const AcquisitionContext& context);
    bool PyxoDisconnect();
    void PyxoSetExposure(int ms);
    void PyxoUpdateStatus();
    void PyxoAccessoryOn();
    void PyxoAccessoryOff();
    // The off command at the end of a run or a connection: a port that no longer takes it is
    // said, not thrown, so that the ending goes on.
    void PyxoEndAccessory();

    bool PyxoAccessoryActive = false;
    // The accessory's port while connected (null before the first connect and after disconnect).
    std::unique_ptr<platform::SerialPort> PyxoComPort;

private:
    // Sends a command when the port is open.
    void send(const char* command);
};

PyxoDriver& pyxoDriver();
DeviceDriver& pyxoDeviceDriver();

} // namespace ardeno
