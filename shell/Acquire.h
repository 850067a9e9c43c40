#pragma once
// The Acquire tab of the ribbon: the device, connect and acquire controls, exposure, modes,
// averaging, dark, reference and blank spectra and the live processing switches, with the
// handlers that edit the current acquisition view's measurement (the commands themselves
// are registered in CommandsAcquire.cpp).

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace ardeno {

class AcquisitionHost;
struct CommandDef;
class ScreeningDisplay;
class TFrameAcquisition;
class TMainWin;
class TMeasurement;
struct CommandDef;
struct LaserStatus;

namespace platform {
class CheckListEdit;
class RibbonPage;
class RadioGroup;
class SpinEdit;
} // namespace platform

// The controls of the tab, found by their object names.
struct AcquireControls {
    platform::CheckListEdit* cleAcqDevices = nullptr;
    QComboBox* aocbAcqDeviceIndex = nullptr;
    QLabel* lAcqSelectedDeviceType = nullptr;
    QComboBox* aocbAcquisitionmode = nullptr;
    platform::SpinEdit* aseAcqExpTime = nullptr;
    platform::SpinEdit* aseAcqLooptime = nullptr;
    QLabel* lAcqLooptime = nullptr;
    QCheckBox* aocbAcqAveraging = nullptr;
    platform::SpinEdit* aseAcqAveragingNumber = nullptr;
    platform::RadioGroup* aorgMeasurementMode = nullptr;
    platform::SpinEdit* aseAcqLaserPower = nullptr;
    // The Marev edition's second exposure field (null in the other editions).
    platform::SpinEdit* aseExpTimeMarev = nullptr;
};
AcquireControls acquireControls(const TMainWin& win);
// The commands of the measurement-mode group (intensity, transmittance, reflectance,
// absorbance), which also stand in the old style menu.
inline constexpr const char* MeasurementModeCommands[] = {"ActionAcqMMIntensity", "ActionAcqMMTransmittance",
                                                          "ActionAcqMMReflectance", "ActionAcqMMAbsorbance"};
// The Marev edition's second exposure field takes the exposure field's value, limits and
// decimals (nothing in the other editions).
void mirrorMarevExposure(const AcquireControls& c);

// Builds the tab's groups and controls from the catalogue's actions (which must exist) and
// applies the edition's device commands.
void buildAcquireTab(TMainWin& win);

// The main window's side of the acquisition (ribbon states, progress panel).
std::unique_ptr<AcquisitionHost> makeAcquisitionHost(TMainWin& win);

// The current page is an acquisition view.
bool acquisitionPageCurrent(const TMainWin& win);
// The measurement of the current acquisition page, null on other pages.
TMeasurement* currentMeasurement(const TMainWin& win);
// The measurement has a spectrometer and it is connected.
bool spectrometerConnected(const TMeasurement& m);

// The handlers of the tab's controls.
void aocbAcquisitionmodeChange(TMainWin& win, int index);
void aseAcqLooptimeChange(TMainWin& win, double value);
void aseAcqExpTimeChange(TMainWin& win, double value);
void aocbAcqAveragingClick(TMainWin& win, bool checked);
void aseAcqAveragingNumberChange(TMainWin& win, double value);
void aocbAcqDeviceIndexChange(TMainWin& win, int index);
void aorgMeasurementModeClick(TMainWin& win, int item);
void aseAcqLaserPowerChange(TMainWin& win, double value);

// The measurement modes by item of the measurement-mode group: intensity, transmittance,
// reflectance, absorbance.
int measurementModeOfItem(int item);

// Commands the main window runs itself.
void ActionAcqConnectExecute(TMainWin& win);
void ActionAcqAcquireExecute(TMainWin& win);
// Choosing a device kind (DeviceType 0..12; ZELTA-Mora is the Andor kind under another name).
void ChooseDeviceKind(TMainWin& win, int deviceType, bool zeltaMora = false);

// The start-up connect of this edition's spectrometer: an acquisition view, the ASEQ devices
// listed and checked, Connect, and one acquisition when connected.
void AutoConnectSpectrometer(TMainWin& win);
// With a connected spectrometer on the current acquisition view: one acquisition as at
// start (status timer stopped meanwhile, the run ended afterwards, also after an error).
void AcquireOnceAtStart(TMainWin& win);
// The settings file the Andor camera, the RKV system and (where the edition has it) the
// Brennix system load when they connect; empty at start, set by opening a .tqas file in the
// Velquor edition.
std::string& SharedDeviceSettingsFile();
// The Velquor edition's start with an acquisition settings file: remembered for its camera,
// an acquisition view with the camera listed when there is none, loaded into the connected
// camera or connected with it, then one acquisition. A missing file does nothing.
void OpenAcquisitionSettingsFile(TMainWin& win, const std::string& file);

// One single-shot acquisition on the current acquisition view (a second start's "acquire");
// false when no spectrometer is connected.
bool AcquireSingleShot(TMainWin& win);

// The settings and calibration group of the tab (after the catalogue's actions exist).
void buildAcqSettingsGroup(platform::RibbonPage& page);
// Switches the user x calibration of the live spectra (refused without a connected device
// or without coefficients).
void ActionAcqUseCalibrationExecute(TMainWin& win);

// The label the device command writes for a kind.
QString deviceKindLabel(int deviceType);
// A kind's device list as the device lists of the tab show it (branded names, Avantes
// modules; zeltaMora: the Andor kind chosen as ZELTA-Mora).
QStringList shownDeviceEntries(int deviceType, const std::vector<std::string>& list, bool zeltaMora);

// Outside an acquisition page a toggle shows the no-entry cursor for a moment and its button
// springs back: true then.
bool RefusedOutsideAcquisition(TMainWin& win, const char* id);

// The laser controls: commands, the ribbon group with the laser drop-down, its handlers and
// the display of a laser's polled state.
void addLaserCommands(std::vector<CommandDef>& commands);
void buildLaserGroup(TMainWin& win, platform::RibbonPage& page);
void atbLaserPowerChanged(TMainWin& win, int position);
void acddLaserControlDropDown(TMainWin& win);
void showLaserStatus(TMainWin& win, const LaserStatus& status);
// The laser command's picture for the laser on or off.
void showLaserImage(bool on);
// The settings commands of the live processing steps and the transfer of spectra to
// another view.
void registerAcqLiveCommands(std::vector<CommandDef>& c);
// The Transfer button with its target box on the Spectra and Acquire tabs.
void buildTransferControls(TMainWin& win);
// The connect, start and dark commands of the editions that have their own (shown only in
// their edition), and their buttons on the Acquire tab (the Connect button runs the
// edition's connect).
void registerAcqEditionCommands(std::vector<CommandDef>& c);
void buildEditionAcquireButtons(TMainWin& win);
// The screening settings dialog (modal), then the ribbon states.
void ActionAcqPPScreeningSettingsExecute(TMainWin& win);

// The live screening panel (apScreening) of the tab, hidden until screening is switched on.
void buildScreeningPanel(TMainWin& win, platform::RibbonPage& page);
// The display the views show screening verdicts in.
std::unique_ptr<ScreeningDisplay> makeScreeningDisplay(TMainWin& win);
// Shows or hides the panel; shown, it first loads and applies the screening settings file
// (when it exists) and then says that there is no result yet.
void showScreeningPanel(TMainWin& win, bool on, const std::string& settingsFile);
// The two result parts share what the panel leaves (nothing happens for available <= 0).
void setHalfHeights(TMainWin& win, int available);

// Texts.
inline constexpr const char* NotConnectedText = "Action not possible: please connect spectrometer first";
inline constexpr const char* ConnectFirstText = "connect a spectrometer first!";
inline constexpr const char* NoDevicesText = "no devices to connect to!";
inline constexpr const char* NoConnectionText = "no connection established!";
inline constexpr const char* DisconnectWhileAcquiringText = "Disconnect not possible. Please stop acquisition first!";
// Status panel 0 after a run that a device fault ended (the device's message told why).
inline constexpr const char* DeviceFaultStopText = " acquisition stopped: device error";
inline constexpr const char* LoopTooShortText =
    "Loop mode acquisition not possible: exposure time exceeding loop time!";
inline constexpr const char* NothingToSetText = "Nothing to set: no device connected!";
inline constexpr const char* CalibrationNeedsConnectionText =
    "Calibration cannot be used: please connect spectrometer first";
inline constexpr const char* NoCalibrationCoefficientsText =
    "No calibration coefficients available: please execute calibration first!";
inline constexpr const char* NoTransferTargetText =
    "No target for transfer. Open Identity tab and load database first!";
inline constexpr const char* NoTransferReferencesText = "No reference entries found. Please load database first!";
inline constexpr const char* DarkWhileAcquiringText =
    "Taking dark spectrum not possible: stop running acquisition first!";
inline constexpr const char* ShutterNotClosedText = "Shutter could not be closed: dark spectrum might be compromised";
inline constexpr const char* CloseCoherentShutterText = "Please close Coherent laser shutter before dark acquisition!";
inline constexpr const char* OpenCoherentShutterText =
    "Please open again Coherent laser shutter, to proceed with normal acquisition.";
inline constexpr const char* ChangeKindWhileConnectedText =
    "The device type cannot be changed while connected: please disconnect first";

} // namespace ardeno
