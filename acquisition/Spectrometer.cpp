/*
 * Passes the operations of one spectrometer to the driver of its device kind, and looks after the
 * lasers and the settings dialogs that go with it. Each operation finds its driver by DeviceType;
 * a driver installed through setDriver takes precedence over the built-in one. The settings
 * setters store their value first and then reach hardware through the active spectrometer, which a
 * provider function supplies. Clearing Parameters.ParamsDone makes the next ReadSpectrum tell the
 * driver about changed parameters before it reads. GetDeviceList has to come before Connect,
 * because Connect takes the DeviceID from the list it filled.
 */
#include "acquisition/Spectrometer.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/AndorDriver.h"
#include "acquisition/AvantesDriver.h"
#include "acquisition/BrennixDriver.h"
#include "acquisition/BroadcomDriver.h"
#include "acquisition/IbsenDriver.h"
#include "acquisition/Measurement.h"
#include "acquisition/SerialLasers.h"
#include "acquisition/SerialSpectrometers.h"
#include "acquisition/WebcamSnapshot.h"
#include "acquisition/OceanOpticsDriver.h"
#include "acquisition/PyxoDriver.h"
#include "acquisition/RkvDriver.h"
#include "acquisition/WasatchDriver.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/FileIO.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Utils.h"
#include "platform/VendorLibrary.h"
#include "view/SpectraFrame.h"

#include <QtGlobal>

#include <array>

namespace ardeno {

namespace {

// Adapts the ASEQ driver's own calls to the common DeviceDriver interface. It holds no state, so
// one static instance serves the built-in table.
class AseqDevice : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override { aseqDriver().AseqGetDeviceList(list); }
    bool connect(int index) override { return aseqDriver().AseqConnect(index); }
    bool read(Spek_Type& spek, int index, const AcquisitionContext& context) override
    {
        return aseqDriver().AseqGetSpectrum(spek, index, context);
    }
    bool disconnect() override
    {
        aseqDriver().AseqDisconnect();
        return true; // the dispatcher reports a released device whatever the driver said
    }
    // The driver takes whole milliseconds and the cast cuts the fraction off: 12.9 ms is sent as
    // 12.
    void setExposure(int index, double ms) override { aseqDriver().AseqSetExposure(index, static_cast<int>(ms)); }
    // Clears the driver's own flag, which is separate from TSpectrometerSettings::ParamsDone;
    // ReadSpectrum calls this just before the read.
    void parametersChanged(int) override { aseqDriver().ParamsDone = false; }
    bool averagesInside() const override { return true; }
};

// A null entry means that nothing is installed for the kind and the built-in driver applies. As a
// function-local static the table is ready at its first use, even during static initialisation
// elsewhere.
std::array<DeviceDriver*, devicetype::Count>& installedDrivers()
{
    static std::array<DeviceDriver*, devicetype::Count> drivers{};
    return drivers;
}

// The driver the program is built with for each kind.
DeviceDriver* builtInDriver(int deviceType)
{
    static AseqDevice aseq;
    // Filled once, on the first call, by named index, so the order of the lines does not matter. A
    // new kind without a line here would stay null, and driverFor would then return null for it.
    static const std::array<DeviceDriver*, devicetype::Count> drivers = [] {
        std::array<DeviceDriver*, devicetype::Count> d{};
        d[devicetype::Webcam] = &webcamDevice();
        d[devicetype::Brennix] = &brennixDeviceDriver();
        d[devicetype::Avantes] = &avantesDeviceDriver();
        d[devicetype::OceanOptics] = &oceanOpticsDeviceDriver();
        d[devicetype::Andor] = &andorDeviceDriver();
        d[devicetype::Pyxo] = &pyxoDeviceDriver();
        d[devicetype::Rkv] = &rkvDeviceDriver();
        d[devicetype::Wasatch] = &wasatchDeviceDriver();
        d[devicetype::GalvaneOptics] = &galvaneDriver();
        d[devicetype::Aseq] = &aseq;
        d[devicetype::Ibsen] = &ibsenDeviceDriver();
        d[devicetype::Spectryx] = &spectryxDriver();
        d[devicetype::Broadcom] = &broadcomDeviceDriver();
        return d;
    }();
    // The index is not checked here; driverFor has done so before calling.
    return drivers[static_cast<std::size_t>(deviceType)];
}

} // namespace

// Returns null for a number outside 0 to Count - 1, so callers holding an arbitrary DeviceType
// must test the result.
DeviceDriver* driverFor(int deviceType)
{
    if (deviceType < 0 || deviceType >= devicetype::Count)
        return nullptr;
    DeviceDriver* installed = installedDrivers()[static_cast<std::size_t>(deviceType)];
    return installed ? installed : builtInDriver(deviceType);
}

// Passing null removes an installed driver and brings the built-in one back. The table stores the
// bare pointer without owning it, so the driver must outlive its entry.
void setDriver(int deviceType, DeviceDriver* driver)
{
    if (deviceType >= 0 && deviceType < devicetype::Count)
        installedDrivers()[static_cast<std::size_t>(deviceType)] = driver;
}

std::string deviceKindName(int deviceType)
{
    // Names are matched by position and must follow the numeric order of the devicetype constants.
    static const std::array<const char*, devicetype::Count> names = {
        "USB webcam", "Brennix spectrometer", "Avantes spectrometer", "Ocean Optics spectrometer", "Andor camera",
        "Pyxo system", "RKV system", "Wasatch spectrometer", "Galvane Optics spectrometer", "ASEQ spectrometer",
        "Ibsen spectrometer", "Spectryx spectrometer", "Broadcom spectrometer"};
    return deviceType >= 0 && deviceType < devicetype::Count ? names[static_cast<std::size_t>(deviceType)] : "";
}

std::function<TSpectrometer*()>& activeSpectrometerProvider()
{
    static std::function<TSpectrometer*()> provider;
    return provider;
}

TSpectrometer* activeSpectrometer()
{
    // The main window installs the provider when it is created; settings changed before
    // that, or without it, would never reach the device.
    Q_ASSERT_X(activeSpectrometerProvider(), "activeSpectrometer", "no provider installed");
    // The provider may itself return null, so the callers test the result before using it.
    return activeSpectrometerProvider() ? activeSpectrometerProvider()() : nullptr;
}

// The Marev edition starts with a fractional exposure of 500 ms instead of 100; the whole-number
// exp_time keeps its 100.
TSpectrometerSettings::TSpectrometerSettings()
{
    if (coreSettings().EditionVariant == edition::Marev)
        float_exp_time = 500.0;
}

// The value is kept even when no device is connected. The call then goes to the active
// spectrometer, whichever object these settings belong to.
void TSpectrometerSettings::setExposureTime(int ms)
{
    exp_time = ms;
    TSpectrometer* current = activeSpectrometer();
    if (!current || !current->Connected)
        return;
    // Avantes takes the fractional exposure, Spectryx has none.
    if (current->DeviceType == devicetype::Avantes || current->DeviceType == devicetype::Spectryx)
        return;
    if (DeviceDriver* d = driverFor(current->DeviceType))
        d->setExposure(current->DeviceIndex, ms);
}

void TSpectrometerSettings::setFloatExposureTime(double ms)
{
    float_exp_time = ms;
    TSpectrometer* current = activeSpectrometer();
    // The driver pointer needs no test here: the built-in table has an entry for Avantes, which
    // driverFor falls back on.
    if (current && current->Connected && current->DeviceType == devicetype::Avantes)
        driverFor(devicetype::Avantes)->setExposure(current->DeviceIndex, static_cast<float>(ms));
}

// A connected spectrometer with a laser of its own is asked for its laser state.
int TSpectrometerSettings::LaserPower() const
{
    // Without a connected device the answer is 0, but the stored laser_power is left as it was.
    const TSpectrometer* current = activeSpectrometer();
    if (!current || !current->Connected)
        return 0;
    // The reading replaces the stored value, which is why the field is mutable in a const method.
    if (current->DeviceType == devicetype::Wasatch)
        laser_power = wasatchDriver().WasatchGetLaserPower();
    return laser_power;
}

// RKV and Wasatch devices receive the value at once if connected; for other kinds it is only
// stored.
void TSpectrometerSettings::setLaserPower(int value)
{
    laser_power = value;
    const TSpectrometer* current = activeSpectrometer();
    if (current && current->Connected && current->DeviceType == devicetype::Rkv)
        rkvDriver().RkvSetLaserPower(value);
    if (current && current->Connected && current->DeviceType == devicetype::Wasatch)
        wasatchDriver().WasatchSetLaserPower(current->DeviceIndex, value);
}

bool TSpectrometerSettings::LaserOn() const
{
    // Works like LaserPower: false without a connection, a fresh reading from a Wasatch device,
    // otherwise the stored flag.
    const TSpectrometer* current = activeSpectrometer();
    if (!current || !current->Connected)
        return false;
    if (current->DeviceType == devicetype::Wasatch)
        Laser_On = wasatchDriver().WasatchGetLaserOn();
    return Laser_On;
}

void TSpectrometerSettings::setLaserOn(bool on)
{
    Laser_On = on;
    const TSpectrometer* current = activeSpectrometer();
    if (current && current->Connected && current->DeviceType == devicetype::Wasatch)
        wasatchDriver().WasatchSetLaserOn(on);
}

// The Coherent laser object exists in every edition, the other two only under their settings, so
// those pointers can be null.
TSpectrometer::TSpectrometer() : Coherent_Laser(std::make_unique<TCoherentLaser>())
{
    if (coreSettings().EditionVariant == edition::Kwp)
        Velquor_Laser = std::make_unique<TVelquorLaser>();
    if (coreSettings().OxxiusLaserAvailable)
        Oxxius_Laser = std::make_unique<TOxxiusLaser>();
}

// Defined here because the header only forward-declares the laser types, and unique_ptr needs the
// complete types to delete them.
TSpectrometer::~TSpectrometer() = default;

// Evaluated afresh on each call, so Connect, UpdateStatus and Disconnect address the same laser
// only while DeviceType, Use_Laser and Laser_Type stay unchanged.
bool TSpectrometer::kwpLaser() const
{
    return coreSettings().EditionVariant == edition::Kwp && DeviceType != devicetype::Wasatch && Use_Laser;
}

void TSpectrometer::setRunTillAbort(bool value)
{
    // Only the Andor camera has a free-running mode.
    if (DeviceType != devicetype::Andor || value == Run_Till_Abort)
        return;
    // The flag follows the driver's answer, with true taken as success. A failed switch on leaves
    // it false; a failed switch off leaves it true, as the camera is then still taken to be
    // free-running.
    const bool switched = andorDriver().AndorSetRunTillAbort(value);
    Run_Till_Abort = value ? switched : !switched && Run_Till_Abort;
}

void TSpectrometer::GetDeviceList()
{
    // The device command runs this on the current spectrometer of the active view.
    DeviceList.clear();
    // A kind without a driver leaves the list empty.
    if (DeviceDriver* d = driverFor(DeviceType))
        d->getDeviceList(DeviceList);
}

bool TSpectrometer::Connect(int deviceIndex)
{
    // The laser connects first; a laser that fails is reported and the spectrometer connects anyway.
    const auto connectLaser = [](auto* laser, const char* failed, bool setConnected) {
        // A null laser, a false result and an exception all count as failure. After an exception
        // two messages appear: its own text, then the general one.
        bool ok = false;
        try {
            ok = laser && laser->Connect();
        } catch (const std::exception& e) {
            ShowMessage(e.what());
        }
        // Only the Coherent call asks for the flag to be set here; ok being true also proves that
        // the pointer is not null.
        if (ok && setConnected)
            laser->Connected = true;
        if (!ok)
            ShowMessage(failed);
    };
    // With any Laser_Type other than 1 or 2 neither of these lasers is connected.
    if (kwpLaser() && Laser_Type == 1)
        connectLaser(Velquor_Laser.get(), "Velquor Laser: connection failed", false);
    else if (kwpLaser() && Laser_Type == 2)
        connectLaser(Coherent_Laser.get(), "Coherent Laser: connection failed", true);
    // Independent of the edition test above, so this laser can connect in addition to one of the
    // others.
    if (coreSettings().OxxiusLaserAvailable && Use_Laser)
        connectLaser(Oxxius_Laser.get(), "Oxxius Laser: connection failed", false);
    // An index outside the list only empties the DeviceID; the driver still gets the index and
    // decides for itself.
    DeviceID = deviceIndex >= 0 && static_cast<std::size_t>(deviceIndex) < DeviceList.size()
                   ? DeviceList[static_cast<std::size_t>(deviceIndex)]
                   : std::string();
    // The connect command runs on the measurement of the current acquisition view.
    const TMeasurement* m = acquisitionHost().currentMeasurement();
    const bool trail = m && m->ShowMessages;
    if (trail)
        ShowMessage("spectrometer.connect: DeviceID= " + DeviceID);
    DeviceDriver* d = driverFor(DeviceType);
    if (!d)
        return false;
    // Must precede connect, so that the driver already knows during the attempt whether to show
    // messages. The result is only returned: Connected is not changed here.
    d->ShowMessages = trail;
    return d->connect(deviceIndex);
}

bool TSpectrometer::Disconnect(int)
{
    // After a reconnect the first ReadSpectrum thus announces the parameters to the driver again.
    Parameters.ParamsDone = false;
    // The laser goes with the spectrometer; one that cannot be released is reported.
    const auto disconnectLaser = [](auto* laser, const char* failed) {
        bool ok = false;
        try {
            ok = laser && laser->DisConnect();
        } catch (const std::exception& e) {
            ShowMessage(e.what());
        }
        if (!ok)
            ShowMessage(failed);
    };
    // A null laser is passed over silently, whereas Connect reports it as failed.
    if (kwpLaser() && Laser_Type == 1 && Velquor_Laser)
        disconnectLaser(Velquor_Laser.get(), "Velquor laser: disconnect not possible!");
    else if (kwpLaser() && Laser_Type == 2 && Coherent_Laser)
        disconnectLaser(Coherent_Laser.get(), "Coherent laser: disconnect not possible!");
    if (coreSettings().OxxiusLaserAvailable && Oxxius_Laser)
        disconnectLaser(Oxxius_Laser.get(), "Oxxius laser: disconnect not possible!");
    DeviceDriver* d = driverFor(DeviceType);
    // A kind without a driver counts as not released. A laser failure above does not affect the
    // result.
    const bool released = d ? d->disconnect() : false;
    // The device status panel showed this device.
    SetStatusPanel(1, "");
    return released;
}

bool TSpectrometer::ReadSpectrum(Spek_Type& spek, const AcquisitionContext& context)
{
    DeviceDriver* d = driverFor(DeviceType);
    if (!d)
        return false;
    // Done once per change rather than per read. The flag is set before the read, so a failed read
    // does not repeat the announcement.
    if (!Parameters.ParamsDone) {
        d->parametersChanged(DeviceIndex);
        Parameters.ParamsDone = true;
    }
    // Reset before the driver runs, so that a value from an earlier read into the same record does
    // not survive, while the driver can still set its own.
    spek.xtransformtype = -1;
    return d->read(spek, DeviceIndex, context);
}

void TSpectrometer::UpdateStatus()
{
    if (DeviceDriver* d = driverFor(DeviceType))
        d->updateStatus();
    if (kwpLaser() && Laser_Type == 1 && Velquor_Laser)
        Velquor_Laser->UpdateStatus();
    else if (kwpLaser() && Laser_Type == 2 && Coherent_Laser) {
        Coherent_Laser->UpdateStatus();
        SetStatusPanel(3, "Upd.Stat." + DateTimeToStr(NowDateTime()));
    }
    if (coreSettings().OxxiusLaserAvailable && Oxxius_Laser)
        Oxxius_Laser->UpdateStatusOxxiusLaser();
}

namespace {
// Dynamic property marking the dialogs that SetParameters made to stay open, which tells them from
// others with the same object name.
constexpr const char* KeptProperty = "keptModeless";
}

void TSpectrometer::SetParameters()
{
    AcquisitionHost& host = acquisitionHost();
    if (!host.acquisitionPageCurrent())
        return;
    TMeasurement* m = host.currentMeasurement();
    if (!m)
        return;
    const int height = DeviceType == devicetype::Andor ? 700 : 630;
    QWidget* view = m->liveView;
    // The modal form: exec returns when the dialog is closed, and the object ends with this block.
    // It also serves when there is no live view to own a lasting dialog.
    if (!coreSettings().ModbusAvailable || !view) {
        TAcqSettingsDia dialog(*m, DeviceType, host.dialogParent());
        dialog.resize(580, height);
        dialog.exec();
        return;
    }
    // Where the Modbus server runs, the dialog stays open beside the program, so that the
    // ModBus page can be watched while a master works: one at a time, kept when closed and
    // shown again filled afresh. It belongs to the live view of its measurement and goes
    // with it.
    TAcqSettingsDia* dialog = nullptr;
    // findChildren returns a separate list, so deleting a dialog does not disturb the loop.
    for (TAcqSettingsDia* open : host.dialogParent()->findChildren<TAcqSettingsDia*>("AcqSettingsDia")) {
        if (!open->property(KeptProperty).toBool())
            continue; // a dialog of the moment (loading a settings file) is its caller's
        // The first dialog that fits both view and device kind is kept; a further match is deleted
        // as well.
        if (open->parentWidget() == view && open->DeviceType == DeviceType && !dialog)
            dialog = open;
        else
            delete open; // another view's or another device kind's
    }
    if (!dialog) {
        dialog = new TAcqSettingsDia(*m, DeviceType, view);
        dialog->setProperty(KeptProperty, true);
        dialog->resize(600, height);
    } else if (!dialog->isVisible()) {
        // Only a hidden dialog is refilled, so entries being edited in a visible one are not
        // overwritten.
        dialog->FillCommonSettings();
        dialog->FillDeviceSettings();
    }
    dialog->show();
    // Showing alone would not bring an already visible dialog in front of the other windows.
    dialog->raise();
    dialog->activateWindow();
}

void TSpectrometer::SetLoadedParameters(const std::string& fileName)
{
    AcquisitionHost& host = acquisitionHost();
    if (!host.acquisitionPageCurrent() || fileName.empty() || !fileExists(fileName))
        return;
    TMeasurement* m = host.currentMeasurement();
    if (!m)
        return;
    TAcqSettingsDia dialog(*m, DeviceType, host.dialogParent());
    dialog.resize(500, 550);
    // Shown without blocking, so that the user sees the loaded values while the code goes on to
    // apply them.
    dialog.show();
    try {
        // Loading only fills the dialog; the measurement gets the values at ApplySettings. An
        // Error on the way therefore returns before anything is applied.
        dialog.LoadSettingsFromFile(fileName);
    } catch (const Error& e) {
        // A damaged file is not applied in part.
        prompts().showError(e.what());
        return;
    }
    dialog.repaint();
    Delay(750);
    // The page may have closed meanwhile.
    if (!host.acquisitionPageCurrent() || host.currentMeasurement() != m)
        return;
    // Reached only if the measurement the dialog was built for is still the current one.
    dialog.ApplySettings();
    host.showLoadedSettings();
}

} // namespace ardeno
