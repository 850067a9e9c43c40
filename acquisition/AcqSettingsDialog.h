#pragma once
// The acquisition settings dialog: the common acquisition values, the user x calibration,
// post-processing switches, spectrum naming, live saving and the serial laser of the current
// acquisition view, with the device kind's own panel above them. Values reach the measurement when applied;
// the acquisition mode acts at once. Settings are saved to and loaded from .tqas files.

#include "acquisition/AcqSettingsFile.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace ardeno {

class CoefficientEdits;
class DevicePanel;
class ModbusPage;
class TMeasurement;

namespace platform {
class FolderEdit;
class RadioGroup;
class SpinEdit;
} // namespace platform

inline constexpr const char* AcqSettingsCaption = "define, load & save spectrometer settings";
inline constexpr const char* FolderNotCreatedText = "Folder name invalid: Folder not created!";
inline constexpr const char* NoComPortText = "no COM port present!";
// Loading a settings file whose laser port the system lacks.
inline constexpr const char* NoComPortsInSystemText = " no COM ports present in the system: laser control not possible!";
inline constexpr const char* NoPortInFileText = "no COM port information in Settings file.";
inline constexpr const char* SelectWorkingPortText = "For laser control, please select a working COM port from the list!";

// The folder last used for acquisition settings files (initially the settings folder).
std::string& AcqSettingsFolder();

class TAcqSettingsDia : public QDialog {
    Q_OBJECT
public:
    // The dialog for the measurement's current spectrometer, of that device kind.
    TAcqSettingsDia(TMeasurement& m, int deviceType, QWidget* parent = nullptr);
    ~TAcqSettingsDia() override;

    int DeviceType = -1;

    // Fills the dialog from the measurement and the device's driver.
    void FillCommonSettings();
    void FillDeviceSettings();
    // The dialog's values into the measurement, the spectrometer and its driver.
    void ApplySettings();
    void ApplyCommonSettings();
    void ApplyDeviceSettings();
    // Apply, then the ribbon follows.
    void ambApplyClick();
    // Applies to every selected device in turn.
    void ambApplyAllClick();
    // Asks for a file name and writes the dialog's values.
    void ambSaveSettingsClick();
    // Asks for a file and loads it.
    void ambLoadSettingsClick();
    // Fills the controls from a file. A damaged file throws ReadError naming the file; the
    // controls set from the entries before the damage keep their values.
    void LoadSettingsFromFile(const std::string& fileName);
    // Writes the dialog's values to a file (replaced only when complete).
    void SaveSettingsToFile(const std::string& fileName);

    // The controls as the file's record, and a record into the controls.
    AcqSettings values() const;
    void showValues(const AcqSettings& s);

    DevicePanel* devicePanel() const { return panel_.get(); }
    // The ModBus page (null where the edition offers no Modbus server).
    ModbusPage* modbusPage() const { return modbusPage_; }

private:
    void build();
    void buildAcquisitionPage(QWidget* page);
    void buildPostProcessingPage(QWidget* page);
    void buildNamingPage(QWidget* page);
    void buildSavingPage(QWidget* page);
    void buildLaserPage(QWidget* page);
    // Shows the laser page where the edition drives a serial laser.
    void prepareLaserPage();
    void fillLaserPage();
    void applyLasers();
    // Selects the first port whose name contains the one a loaded file names; the laser is
    // unticked when there is none.
    void matchLoadedPort(const std::string& name);
    void setUpLoopField(int mode);
    void prepareSelector();
    void aocbDevicelistChange(int index);
    // A camera whose tracks are calibrated each on their own (its tracks read and calibrated apart).
    bool trackwiseCalibration() const;
    // The track the selector chose whose coefficients the calibration edits show; -1 for none.
    int calibratedTrack() const;
    // The selector lists a camera's tracks.
    void listTracks(int count);
    // After a camera's read mode changed: the selector lists its tracks, or goes.
    void followTracks();
    void calibrationChoiceChanged();

    TMeasurement& m_;
    std::unique_ptr<DevicePanel> panel_;
    AcqSettings base_; // what the dialog has no control for keeps the file's values

    QWidget* AdvPanel3 = nullptr; // device panel area
    QWidget* AdvPanel4 = nullptr; // device or track selector
    QLabel* Label10 = nullptr;
    QComboBox* aocbDevicelist = nullptr;
    QTabWidget* aopAcquisitionSettings = nullptr;
    QPushButton* ambApplyAll = nullptr;

    platform::SpinEdit* aseAcqExpTime = nullptr;
    QComboBox* aocbAcquisitionmode = nullptr;
    platform::SpinEdit* aseAcqLooptime = nullptr;
    QLabel* lAcqLooptime = nullptr;
    QCheckBox* aocbAcqAveraging = nullptr;
    platform::SpinEdit* aseAcqAveragingNumber = nullptr;
    QCheckBox* aocbMergeMultiChannel = nullptr;
    QCheckBox* aocb_ShowMessages = nullptr;
    QCheckBox* aocbLiveSavingMain = nullptr;
    QCheckBox* aocbUseXAxisCal = nullptr;
    QGroupBox* agbCalibration = nullptr;
    platform::RadioGroup* aorgCalibPolynomOrder = nullptr;
    CoefficientEdits* aeCoeff = nullptr;
    QComboBox* acbTargetXAxisType = nullptr;
    QCheckBox* aocbJacobian = nullptr;

    std::array<QCheckBox*, 10> ppChecks{}; // cut off .. mix analysis
    QLineEdit* Acquire_Screening_Settings = nullptr;

    QCheckBox* aocbSpectraNaming = nullptr;
    QLineEdit* aeSpekname = nullptr;
    QCheckBox* aocbSNAppendDeviceID = nullptr;
    QCheckBox* aocbSNAppendDate = nullptr;
    QCheckBox* aocbSNAppendTime = nullptr;
    QGroupBox* agbSNIncrement = nullptr;
    platform::SpinEdit* aeSNIncrementStartValue = nullptr;
    platform::SpinEdit* aseSNIncrementDigits = nullptr;
    platform::RadioGroup* aorgMCnumbering = nullptr;

    QCheckBox* aocbLiveSaving = nullptr;
    platform::FolderEdit* EFileLocation = nullptr;
    QComboBox* aocbSaveType = nullptr;
    platform::SpinEdit* aeBatchSize = nullptr;
    QCheckBox* aocbDisplaySpectra = nullptr;
    QLineEdit* aeFilenameStem = nullptr;
    QCheckBox* aocbAppendDeviceID = nullptr;
    QCheckBox* aocbAppendDate = nullptr;
    QCheckBox* aocbAppendTime = nullptr;
    QGroupBox* agbIncrement = nullptr;
    platform::SpinEdit* aeIncrementStartValue = nullptr;
    platform::SpinEdit* aseIncrementDigits = nullptr;
    QComboBox* aocbSeparator = nullptr;

    QWidget* apVelquorLaser = nullptr;
    QCheckBox* aocbUseVelquorLaser = nullptr;
    platform::RadioGroup* aorgConnectionType = nullptr;
    QComboBox* aocbComPort = nullptr;
    QCheckBox* aocbUseCoherentLaser = nullptr;
    QComboBox* aocbSapphireComPort = nullptr;

    std::string lastFileName_;
    bool listingTracks_ = false; // the selector lists tracks, not devices
    ModbusPage* modbusPage_ = nullptr;
};

} // namespace ardeno
