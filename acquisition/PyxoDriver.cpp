#include "acquisition/PyxoDriver.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/AndorDriver.h"
#include "acquisition/ComPortDialog.h"
#include "acquisition/Measurement.h"
#include "acquisition/Spectrometer.h"

#include "core/EventPump.h"
#include "core/Prompts.h"
#include "platform/SerialPort.h"

#include <cmath>

namespace ardeno {

namespace {

constexpr const char* SystemName = "Pyxo system #";

// The accessory's port of the spectrometer being connected (the current one of the active
// acquisition view).
std::string chosenPort()
{
    TMeasurement* m = acquisitionHost().currentMeasurement();
    return m && m->Spectrometer ? m->Spectrometer->Parameters.ComPort : std::string();
}

} // namespace

PyxoDriver::PyxoDriver() = default;

PyxoDriver::~PyxoDriver() = default;

PyxoDriver& pyxoDriver()
{
    static PyxoDriver driver;
    return driver;
}

void PyxoDriver::PyxoGetDeviceList(std::vector<std::string>& deviceList)
{
    andorDriver().listCameraSystem(SystemName, deviceList);
}

void PyxoDriver::send(const char* command)
{
    // Only through an open port: a connect whose port failed leaves none.
    if (PyxoComPort && PyxoComPort->isOpen())
        PyxoComPort->write(command);
}

bool PyxoDriver::PyxoConnect(int)
{
    AndorDriver& camera = andorDriver();
    camera.applySystemPresets();
    const bool result = camera.AndorConnect(devicetype::Pyxo);

    {
        TComPortDia dialog(acquisitionHost().dialogParent());
        dialog.resize(300, 150);
        dialog.exec();
    }
    // A second connect takes the port over from the first instead of opening it twice.
    if (!PyxoComPort)
        PyxoComPort = std::make_unique<platform::SerialPort>();
    PyxoComPort->close();
    PyxoComPort->setPortName(chosenPort());
    PyxoComPort->openOrThrow(BaudRate);

    send("\r");
    Delay(CommandPauseMs);
    PyxoComPort->readAvailable();
    Delay(CommandPauseMs);
    send("SAPC\r");
    Delay(CommandPauseMs);
    send("SALS\r");
    Delay(CommandPauseMs);
    PyxoAccessoryActive = false;
    return result;
}

void PyxoDriver::PyxoAccessoryOn()
{
    send("SALO\r");
    PyxoAccessoryActive = true;
}

void PyxoDriver::PyxoAccessoryOff()
{
    send("SALS\r");
    PyxoAccessoryActive = false;
}

void PyxoDriver::PyxoEndAccessory()
{
    try {
        PyxoAccessoryOff();
    } catch (const platform::SerialPortError& e) {
        ShowMessage(e.what());
    }
}

bool PyxoDriver::PyxoGetSpectrum(Spek_Type& spek, const AcquisitionContext& context)
{
    AndorDriver& camera = andorDriver();
    bool ok = false;
    const int mode = context.AcquisitionMode;
    if (mode == 1 || mode == 3 || mode == 4) {
        // The accessory stays on between the reads of a run; the end of the run switches it off.
        if (!PyxoAccessoryActive) {
            PyxoAccessoryOn();
            Delay(SettleMs);
        }
        ok = camera.AndorGetSpectrum(spek, context);
    } else {
        PyxoAccessoryOn();
        Delay(SettleMs);
        ok = camera.AndorGetSpectrum(spek, context);
        PyxoAccessoryOff();
    }
    if (ok)
        spek.Text4 = "Pyxo_acquired";
    return ok;
}

void PyxoDriver::PyxoSetExposure(int ms)
{
    andorDriver().AndorSetExposure(ms);
}

void PyxoDriver::PyxoUpdateStatus()
{
    andorDriver().AndorUpdateTemperature();
}

bool PyxoDriver::PyxoDisconnect()
{
    // The off command is sent whatever the flag says; a port that no longer takes it does not
    // keep the camera connected.
    PyxoEndAccessory();
    PyxoComPort.reset();
    return andorDriver().AndorDisconnect();
}

namespace {

class PyxoKind : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { pyxoDriver().PyxoGetDeviceList(list); }
    bool connect(int index) override { return pyxoDriver().PyxoConnect(index); }
    bool read(Spek_Type& spek, int, const AcquisitionContext& context) override
    {
        return pyxoDriver().PyxoGetSpectrum(spek, context);
    }
    bool disconnect() override { return pyxoDriver().PyxoDisconnect(); }
    void setExposure(int, double ms) override { pyxoDriver().PyxoSetExposure(static_cast<int>(std::lround(ms))); }
    void parametersChanged(int index) override { andorDeviceDriver().parametersChanged(index); }
    void updateStatus() override { pyxoDriver().PyxoUpdateStatus(); }
    TrackReadout trackReadout() const override { return andorDeviceDriver().trackReadout(); }
};

} // namespace

DeviceDriver& pyxoDeviceDriver()
{
    static PyxoKind kind;
    return kind;
}

} // namespace ardeno
