/*
 * Shows and edits the settings of a measurement and its selected device. The AcqSettings record is
 * the hub: the fill methods build one from the measurement and hand it to showValues(), values()
 * reads one back from the widgets, and the apply, save and load paths work on that record.
 * Settings particular to a kind of device live in the optional panel, which fills, applies and
 * stores its own part. The widgets must be built before anything is filled. A device has to be
 * selected in the measurement by then, because the common settings are read from and written to
 * its parameters.
 */
#include "acquisition/AcqSettingsDialog.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/AndorDriver.h"
#include "acquisition/CoefficientEdits.h"
#include "acquisition/DevicePanels.h"
#include "acquisition/Measurement.h"
#include "acquisition/ModbusDialogs.h"
#include "acquisition/SerialLasers.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "platform/ButtonRow.h"
#include "platform/FolderEdit.h"
#include "platform/SerialPort.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ardeno {

namespace {

// Indexed by the entry chosen in acbTargetXAxisType, so the order here must match the order of its
// items: the third item, "Raman shift", is stored in the device as 5.
constexpr int TargetAxisCodes[] = {1, 2, 5};

// The parent owns the new widget, as with label() below, so callers keep plain pointers and delete
// nothing.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(name);
    return l;
}

// The checkable "AutoIncrement" group of a page with its start value and digits; its grid.
QGridLayout* incrementGroup(QWidget* page, const char* name, QGroupBox*& group, const char* startName,
                            platform::SpinEdit*& start, const char* digitsName, platform::SpinEdit*& digits)
{
    // The group and both spin fields are handed back through the reference parameters, so the
    // naming and saving pages can share this code and still keep their own members. The returned
    // grid lets a caller place more controls beside the two rows.
    group = new QGroupBox("AutoIncrement", page);
    group->setObjectName(name);
    group->setCheckable(true);
    // A checkable group box starts out checked. Unchecked, it also disables the fields inside it.
    group->setChecked(false);
    auto* grid = new QGridLayout(group);
    // The upper limit is the largest 32-bit signed number, so a start value in this field always
    // fits such an integer.
    start = namedSpin(group, startName, 0, 2147483647, 1);
    digits = namedSpin(group, digitsName, 1, 12, 3);
    grid->addWidget(label(group, "start value:"), 0, 0);
    grid->addWidget(start, 0, 1);
    grid->addWidget(label(group, "digits:"), 1, 0);
    grid->addWidget(digits, 1, 1);
    return grid;
}

// A folder that exists, or is created; empty when it cannot be.
std::string existingFolder(const std::string& folder)
{
    if (folder.empty())
        return {};
    // The folder is looked up again after mkpath(), so the name is returned only if a folder
    // really stands there. A plain file of that name makes mkpath() fail, which gives an empty
    // result.
    const QString f = QString::fromStdString(folder);
    if (QFileInfo(f).isDir() || QDir().mkpath(f))
        return QFileInfo(f).isDir() ? folder : std::string();
    return {};
}

// The inverse of TargetAxisCodes: code 5 gives index 2. A code that is not in the table, such as
// 3, gives -1, and the caller then leaves its selection alone.
int targetIndexOfCode(int code)
{
    for (int k = 0; k < 3; ++k)
        if (TargetAxisCodes[k] == code)
            return k;
    return -1;
}

} // namespace

// Returns a reference to one folder shared by the whole process. It is taken from the core
// settings at the first call only; after that the save and load handlers overwrite it with the
// folder last used, so the next dialog opens there too.
std::string& AcqSettingsFolder()
{
    static std::string folder = coreSettings().SettingsFolder;
    return folder;
}

// The order matters. build() creates the widgets the later steps touch, and prepareSelector() may
// select the first device, so it has to run before the two fill methods read from the selected
// device.
TAcqSettingsDia::TAcqSettingsDia(TMeasurement& m, int deviceType, QWidget* parent)
    : QDialog(parent), DeviceType(deviceType), m_(m)
{
    setObjectName("AcqSettingsDia");
    setWindowTitle(AcqSettingsCaption);
    build();
    prepareLaserPage();
    prepareSelector();
    FillCommonSettings();
    FillDeviceSettings();
}

TAcqSettingsDia::~TAcqSettingsDia() = default;

// ---- layout -------------------------------------------------------------------------------

void TAcqSettingsDia::build()
{
    auto* layout = new QVBoxLayout(this);

    AdvPanel4 = new QWidget(this);
    AdvPanel4->setObjectName("AdvPanel4");
    auto* selector = new QHBoxLayout(AdvPanel4);
    Label10 = label(AdvPanel4, "select device:", "Label10");
    aocbDevicelist = new QComboBox(AdvPanel4);
    aocbDevicelist->setObjectName("aocbDevicelist");
    aocbDevicelist->setToolTip("Select device/ channel for settings");
    selector->addWidget(Label10);
    selector->addWidget(aocbDevicelist, 1);
    // Stays hidden until there is something to choose: prepareSelector() shows it for several
    // devices, listTracks() for tracks.
    AdvPanel4->hide();
    layout->addWidget(AdvPanel4);
    // The activated signal comes only from a choice by the user. Filling the list or setting its
    // index in code therefore does not run the handler and cannot switch devices by accident.
    connect(aocbDevicelist, &QComboBox::activated, this, &TAcqSettingsDia::aocbDevicelistChange);

    AdvPanel3 = new QWidget(this);
    AdvPanel3->setObjectName("AdvPanel3");
    auto* panelLayout = new QVBoxLayout(AdvPanel3);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The panel belongs both to panel_ and, as a child widget, to AdvPanel3. That is no double
    // delete: the member is destroyed before the QDialog base deletes its children, and a
    // destroyed widget removes itself from its parent.
    panel_ = makeDevicePanel(DeviceType, AdvPanel3);
    if (panel_ && !panel_->offered())
        panel_.reset(); // the edition does not offer the kind's settings
    // panel_ may be null from here on, for a kind of device without a panel as well as for one
    // whose panel was dropped above. Each later use has to test it.
    if (panel_) {
        panelLayout->addWidget(panel_.get());
        connect(panel_.get(), &DevicePanel::calibrationChanged, this, &TAcqSettingsDia::calibrationChoiceChanged);
    }
    layout->addWidget(AdvPanel3);

    aopAcquisitionSettings = new QTabWidget(this);
    aopAcquisitionSettings->setObjectName("aopAcquisitionSettings");
    // Each row gives a page's object name, tab caption and build method. The order is also the tab
    // order, and the acquisition page must stay ahead of the saving page, whose build method
    // connects to the aocbLiveSavingMain box made on the acquisition page.
    const struct {
        const char* name;
        const char* caption;
        void (TAcqSettingsDia::*build)(QWidget*);
    } pages[] = {
        {"apAcquisition", "Acquisition, Calibration", &TAcqSettingsDia::buildAcquisitionPage},
        {"apPostProcessing", "Post processing", &TAcqSettingsDia::buildPostProcessingPage},
        {"apSpectraNaming", "Spectra naming", &TAcqSettingsDia::buildNamingPage},
        {"apFileSaving", "File saving", &TAcqSettingsDia::buildSavingPage},
        {"apVelquorLaser", "Velquor/Coherent laser", &TAcqSettingsDia::buildLaserPage},
    };
    for (const auto& p : pages) {
        auto* page = new QWidget(aopAcquisitionSettings);
        page->setObjectName(p.name);
        (this->*p.build)(page);
        aopAcquisitionSettings->addTab(page, p.caption);
    }
    // The Modbus server's page, where the edition offers the server.
    if (coreSettings().ModbusAvailable) {
        // modbusPage_ is set only here, so filling and applying test the pointer instead of asking
        // the core settings again.
        modbusPage_ = new ModbusPage(aopAcquisitionSettings);
        aopAcquisitionSettings->addTab(modbusPage_, "ModBus");
    }
    layout->addWidget(aopAcquisitionSettings, 1);

    auto* buttons = new QHBoxLayout;
    using platform::rowButton;
    rowButton(this, buttons, "Save Settings", "ambSaveSettings", [this] { ambSaveSettingsClick(); });
    rowButton(this, buttons, "Load Settings", "ambLoadSettings", [this] { ambLoadSettingsClick(); });
    buttons->addStretch(1);
    ambApplyAll = rowButton(this, buttons, "Apply to all channels", "ambApplyAll", [this] { ambApplyAllClick(); });
    // Decided once, when the dialog is built, from the number of devices selected at that moment.
    ambApplyAll->setVisible(m_.SelectedDevices.size() >= 2);
    rowButton(this, buttons, "Apply", "ambApply", [this] { ambApplyClick(); });
    // Closing applies nothing, so entries not yet applied are dropped. The acquisition mode is the
    // exception, because it was already stored when it was chosen. As the default button, Close is
    // also what the Enter key triggers.
    QPushButton* close = rowButton(this, buttons, "Close", "ambClose", [this] { reject(); });
    close->setDefault(true);
    layout->addLayout(buttons);
}

void TAcqSettingsDia::buildAcquisitionPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    aseAcqExpTime = namedSpin(page, "aseAcqExpTime", 1, 600000, 100);
    // Avantes devices take fractional milliseconds. For the others the field holds whole numbers,
    // and the whole-number member of the record is the one that counts.
    aseAcqExpTime->setFloatMode(DeviceType == devicetype::Avantes);
    grid->addWidget(label(page, "exposure time (msec)"), 0, 0);
    grid->addWidget(aseAcqExpTime, 0, 1);
    aocbAcquisitionmode = new QComboBox(page);
    aocbAcquisitionmode->setObjectName("aocbAcquisitionmode");
    aocbAcquisitionmode->addItems({"single shot", "continuous", "additive", "burst mode", "loop mode"});
    grid->addWidget(aocbAcquisitionmode, 1, 0);
    aseAcqLooptime = namedSpin(page, "aseAcqLooptime", 1, 600000, 10);
    lAcqLooptime = label(page, "sec  loop time", "lAcqLooptime");
    grid->addWidget(aseAcqLooptime, 1, 1);
    grid->addWidget(lAcqLooptime, 1, 2);
    // The mode acts at once, before Apply.
    connect(aocbAcquisitionmode, &QComboBox::activated, this, [this](int index) {
        // setUpLoopField() follows because the loop field has a different meaning in each mode. It
        // loads the stored number for the new mode, so an entry typed for the previous mode and
        // not applied is lost.
        m_.AcquisitionMode = index;
        setUpLoopField(index);
    });
    aocbAcqAveraging = namedCheck(page, "aocbAcqAveraging", "average:");
    aseAcqAveragingNumber = namedSpin(page, "aseAcqAveragingNumber", 1, 65535, 1);
    grid->addWidget(aocbAcqAveraging, 2, 0);
    grid->addWidget(aseAcqAveragingNumber, 2, 1);
    grid->addWidget(label(page, "times"), 2, 2);
    aocbMergeMultiChannel = namedCheck(page, "aocbMergeMultiChannel", "merge multi-channel spectra");
    grid->addWidget(aocbMergeMultiChannel, 3, 0, 1, 3);
    aocb_ShowMessages = namedCheck(page, "aocb_ShowMessages", "show messages");
    // Never shown and not placed in the grid, but still filled and applied, so the measurement's
    // ShowMessages flag passes through the dialog unchanged.
    aocb_ShowMessages->hide();
    aocbLiveSavingMain = namedCheck(page, "aocbLiveSavingMain", "save spectra on the fly");
    grid->addWidget(aocbLiveSavingMain, 4, 0, 1, 3);
    aocbUseXAxisCal = namedCheck(page, "aocbUseXAxisCal", "use x axis calibration", true);
    // Disabled until FillDeviceSettings() finds that the device accepts a user calibration.
    aocbUseXAxisCal->setEnabled(false);
    grid->addWidget(aocbUseXAxisCal, 5, 0, 1, 3);

    agbCalibration = new QGroupBox("Calibration (user-defined)", page);
    agbCalibration->setObjectName("agbCalibration");
    auto* cal = new QGridLayout(agbCalibration);
    // Item k stands for a polynomial of degree k + 1, which has k + 2 coefficients: index 1,
    // "2nd", uses A, B and C. FillCommonSettings() relies on this when it turns a number of
    // coefficients into an index.
    aorgCalibPolynomOrder = new platform::RadioGroup("aorgCalibPolynomOrder", {}, {"linear", "2nd", "3rd", "4th"}, 4,
                                                     agbCalibration);
    aorgCalibPolynomOrder->setItemIndex(1);
    connect(aorgCalibPolynomOrder, &platform::RadioGroup::itemClicked, this,
            [this](int order) { aeCoeff->enableByOrder(order); });
    cal->addWidget(aorgCalibPolynomOrder, 0, 0, 1, 4);
    cal->addWidget(label(agbCalibration, "Lambda = A + B·X + C·X² +  D·X³"), 1, 0, 1, 4);
    aeCoeff = new CoefficientEdits(agbCalibration);
    // Lays the five coefficients out two to a row, each a label followed by its field. For k = 3
    // that is row 2 + 1 = 3 with the label "D:" in column 2 and the field in column 3; k = 4
    // starts row 4 at column 0.
    for (int k = 0; k < 5; ++k) {
        cal->addWidget(label(agbCalibration, QString(QChar('A' + k)) + ":"), 2 + k / 2, (k % 2) * 2);
        cal->addWidget(aeCoeff->edit(k), 2 + k / 2, (k % 2) * 2 + 1);
    }
    acbTargetXAxisType = new QComboBox(agbCalibration);
    acbTargetXAxisType->setObjectName("acbTargetXAxisType");
    acbTargetXAxisType->addItems({"wavelength", "wavenumbers", "Raman shift"});
    cal->addWidget(acbTargetXAxisType, 5, 0, 1, 2);
    aocbJacobian = namedCheck(agbCalibration, "aocbJacobian", "use normalized Jacobian conversion");
    cal->addWidget(aocbJacobian, 5, 2, 1, 2);
    // Column 3 beside the plain settings, spanning the seven rows 0 to 6, so the group does not
    // stretch the rows of the left side.
    grid->addWidget(agbCalibration, 0, 3, 7, 1);
    grid->setRowStretch(6, 1);
    // Done last because aeCoeff does not exist yet when the order's radio group is set up. The
    // click handler above is free to name it earlier, since it runs only once the user clicks.
    aeCoeff->enableByOrder(aorgCalibPolynomOrder->itemIndex());
}

void TAcqSettingsDia::buildPostProcessingPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    // The position of a row is its identity. The flag arrays in values() and showValues() list the
    // same operations in the same order, and the visibility rules below address rows 4, 8 and 9 by
    // number, so a row that is added or moved has to be changed in all of these places.
    const struct {
        const char* name;
        const char* operation;
    } checks[] = {{"aocbAcqPPCutOff", "cut off spectrum part"},     {"aocbAcqPPSpikeRemoval", "cosmic removal"},
                  {"aocbAcqPPBaseline", "advanced baselining"},     {"aocbAcqPPSmooth", "advanced smoothing"},
                  {"aocbAcqPPOutput", "create output value"},       {"aocbAcqPPDerivative", "calculate derivative"},
                  {"aocbAcqPPRaman", "Raman transformation"},       {"aocbAcqPPSensitivity", "correct sensitivity"},
                  {"aocbAcqPPScreening", "live screening"},         {"aocbAcqPPMixAnalysis", "mix analysis"}};
    for (std::size_t k = 0; k < ppChecks.size(); ++k) {
        ppChecks[k] = namedCheck(page, checks[k].name, "");
        // Row 1, for example, reads: use: "cosmic removal".
        ppChecks[k]->setText(QString("use: \"%1\"").arg(checks[k].operation));
        v->addWidget(ppChecks[k]);
    }
    Acquire_Screening_Settings = edit(page, "Acquire_Screening_Settings");
    v->addWidget(Acquire_Screening_Settings);
    v->addStretch(1);
    const CoreSettings& offered = coreSettings();
    // Hiding a box does not clear it. A hidden operation keeps the state it was filled with and is
    // still saved and applied with the others.
    ppChecks[8]->setVisible(offered.ScreeningAvailable);
    Acquire_Screening_Settings->setVisible(offered.ScreeningAvailable);
    // "create output value" appears only in editions that offer neither live screening nor mix
    // analysis.
    ppChecks[4]->setVisible(!offered.ScreeningAvailable && !offered.MixAnalysisAvailable);
    ppChecks[9]->setVisible(offered.MixAnalysisAvailable);
}

void TAcqSettingsDia::buildNamingPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    aocbSpectraNaming = namedCheck(page, "aocbSpectraNaming", "use custom spectra naming", true);
    grid->addWidget(aocbSpectraNaming, 0, 0, 1, 2);
    aeSpekname = edit(page, "aeSpekname", "Live Spectrum ");
    grid->addWidget(label(page, "name stem:"), 1, 0);
    grid->addWidget(aeSpekname, 1, 1);
    aocbSNAppendDeviceID = namedCheck(page, "aocbSNAppendDeviceID", "append device ID");
    aocbSNAppendDate = namedCheck(page, "aocbSNAppendDate", "append date");
    aocbSNAppendTime = namedCheck(page, "aocbSNAppendTime", "append time");
    grid->addWidget(aocbSNAppendDeviceID, 2, 0, 1, 2);
    grid->addWidget(aocbSNAppendDate, 3, 0, 1, 2);
    grid->addWidget(aocbSNAppendTime, 4, 0, 1, 2);
    // The returned grid is used to put the numbering choice in column 2, next to the start value
    // and the digits. Being inside the group, the choice is also disabled while AutoIncrement is
    // unchecked.
    QGridLayout* inc = incrementGroup(page, "agbSNIncrement", agbSNIncrement, "aeSNIncrementStartValue",
                                      aeSNIncrementStartValue, "aseSNIncrementDigits", aseSNIncrementDigits);
    aorgMCnumbering = new platform::RadioGroup("aorgMCnumbering", "multi-channel numbering",
                                               {"per acquisition", "total count"}, 1, agbSNIncrement);
    aorgMCnumbering->setItemIndex(0);
    // Numbering across channels has a meaning only with several devices; FillCommonSettings()
    // enables it when at least two are selected.
    aorgMCnumbering->setEnabled(false);
    inc->addWidget(aorgMCnumbering, 0, 2, 2, 1);
    // The start value shows the counter the chosen numbering runs on.
    connect(aorgMCnumbering, &platform::RadioGroup::itemClicked, this, [this](int) {
        const TSpectrumNaming& n = m_.SpectrumNames;
        aeSNIncrementStartValue->setValue(n.Incr_mcNumbering == 0 ? n.AcquisitionCounter : n.GlobalCounter);
    });
    grid->addWidget(agbSNIncrement, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
}

void TAcqSettingsDia::buildSavingPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    aocbLiveSaving = namedCheck(page, "aocbLiveSaving", "save spectra on the fly");
    grid->addWidget(aocbLiveSaving, 0, 0, 1, 2);
    // Two boxes on different pages show the same setting. Each copies a user's click to the other;
    // setChecked() does not emit clicked, so the copies do not go back and forth. values() reads
    // only aocbLiveSaving, so the box on the acquisition page works through this link alone.
    connect(aocbLiveSaving, &QCheckBox::clicked, this, [this](bool on) { aocbLiveSavingMain->setChecked(on); });
    connect(aocbLiveSavingMain, &QCheckBox::clicked, this, [this](bool on) { aocbLiveSaving->setChecked(on); });
    EFileLocation = new platform::FolderEdit("EFileLocation", page);
    grid->addWidget(label(page, "folder:"), 1, 0);
    grid->addWidget(EFileLocation, 1, 1);
    aocbSaveType = new QComboBox(page);
    aocbSaveType->setObjectName("aocbSaveType");
    // The index of an item, not its text, goes into the record. liveSavingFileType() and
    // saveTypeOfFileType() translate between that index and the file type, so the order of these
    // items must agree with them.
    aocbSaveType->addItems({"GRAMS SPC (*.spc)", "JCAMP-DX (*.dx)", "CSV (*.csv)",
                            QString::fromStdString(editionConstants().ProductName + " spectra list (" +
                                                   ownListExtension() + ")")});
    aocbSaveType->setCurrentIndex(3);
    grid->addWidget(label(page, "file type:"), 2, 0);
    grid->addWidget(aocbSaveType, 2, 1);
    aeBatchSize = namedSpin(page, "aeBatchSize", 1, 100000, 10);
    grid->addWidget(label(page, "spectra per file:"), 3, 0);
    grid->addWidget(aeBatchSize, 3, 1);
    aocbDisplaySpectra = namedCheck(page, "aocbDisplaySpectra", "display spectra while saving", true);
    grid->addWidget(aocbDisplaySpectra, 4, 0, 1, 2);
    aeFilenameStem = edit(page, "aeFilenameStem");
    grid->addWidget(label(page, "file name stem:"), 5, 0);
    grid->addWidget(aeFilenameStem, 5, 1);
    aocbAppendDeviceID = namedCheck(page, "aocbAppendDeviceID", "append device ID");
    aocbAppendDate = namedCheck(page, "aocbAppendDate", "append date");
    aocbAppendTime = namedCheck(page, "aocbAppendTime", "append time");
    grid->addWidget(aocbAppendDeviceID, 6, 0, 1, 2);
    grid->addWidget(aocbAppendDate, 7, 0, 1, 2);
    grid->addWidget(aocbAppendTime, 8, 0, 1, 2);
    incrementGroup(page, "agbIncrement", agbIncrement, "aeIncrementStartValue", aeIncrementStartValue,
                   "aseIncrementDigits", aseIncrementDigits);
    grid->addWidget(agbIncrement, 9, 0, 1, 2);
    aocbSeparator = new QComboBox(page);
    aocbSeparator->setObjectName("aocbSeparator");
    // The order has to agree with separatorText(), which is called with the index of the item.
    aocbSeparator->addItems({"_", "-", " "});
    grid->addWidget(label(page, "separator:"), 10, 0);
    grid->addWidget(aocbSeparator, 10, 1);
    grid->setRowStretch(11, 1);
}

// ---- behaviour of the controls --------------------------------------------------------------

void TAcqSettingsDia::setUpLoopField(int mode)
{
    // One field serves two quantities: the number of spectra in burst mode (3) and the loop time
    // in seconds in loop mode (4). The number shown is the one stored in the measurement, not the
    // one that was in the field. The blocker keeps this change from being signalled as an edit.
    const QSignalBlocker block(aseAcqLooptime);
    if (mode == 3) {
        aseAcqLooptime->setEnabled(true);
        lAcqLooptime->setText("spectra");
        aseAcqLooptime->setToolTip("number of spectra for rapid acquisition");
        aseAcqLooptime->setValue(m_.BurstCount);
    } else if (mode == 4) {
        aseAcqLooptime->setEnabled(true);
        lAcqLooptime->setText("sec loop time");
        aseAcqLooptime->setToolTip("cycle time for loop mode acquisition");
        // The measurement keeps the loop time in milliseconds. 12400 ms is shown as 12, and
        // applying that writes back 12000 ms.
        aseAcqLooptime->setValue(std::nearbyint(m_.LoopTime / 1000.0));
    } else {
        // In the other modes the old number stays visible but has no effect, because
        // ApplyCommonSettings() uses it only in modes 3 and 4.
        aseAcqLooptime->setEnabled(false);
    }
}

// Runs when the panel signals a change and at the end of each device fill, so both paths come to
// the same state.
void TAcqSettingsDia::calibrationChoiceChanged()
{
    if (!panel_)
        return;
    // An empty answer means the panel has no say in the matter. The controls then keep the state
    // they already have, which FillDeviceSettings() may have set from the device type.
    if (const std::optional<bool> user = panel_->userCalibration()) {
        agbCalibration->setEnabled(*user);
        aocbUseXAxisCal->setEnabled(*user);
    }
}

void TAcqSettingsDia::buildLaserPage(QWidget* page)
{
    // Remembered so that prepareLaserPage() can find the tab by its widget and does not depend on
    // its position.
    apVelquorLaser = page;
    auto* grid = new QGridLayout(page);
    // This box, the connection type and aocbComPort also serve the Oxxius laser;
    // prepareLaserPage() then only changes the caption.
    aocbUseVelquorLaser = namedCheck(page, "aocbUseVelquorLaser", "use & control Velquor laser");
    aorgConnectionType = new platform::RadioGroup("aorgConnectionType", {}, {"serial", "Ethernet"}, 2, page);
    aorgConnectionType->setItemIndex(0);
    aocbComPort = new QComboBox(page);
    aocbComPort->setObjectName("aocbComPort");
    aocbUseCoherentLaser = namedCheck(page, "aocbUseCoherentLaser", "use & control Coherent Sapphire laser");
    aocbSapphireComPort = new QComboBox(page);
    aocbSapphireComPort->setObjectName("aocbSapphireComPort");
    grid->addWidget(aocbUseVelquorLaser, 0, 0);
    grid->addWidget(aorgConnectionType, 0, 1);
    grid->addWidget(aocbComPort, 0, 2);
    grid->addWidget(aocbUseCoherentLaser, 1, 0);
    grid->addWidget(aocbSapphireComPort, 1, 2);
    grid->setRowStretch(2, 1);
    // One laser at a time.
    connect(aocbUseVelquorLaser, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            aocbUseCoherentLaser->setChecked(false);
    });
    connect(aocbUseCoherentLaser, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            aocbUseVelquorLaser->setChecked(false);
    });
}

namespace {

// The editions that drive a serial laser from the laser page.
bool laserPageOffered()
{
    return coreSettings().EditionVariant == edition::Kwp || coreSettings().OxxiusLaserAvailable;
}

} // namespace

// Hides the tab instead of removing it, because values() reads the laser controls in every edition
// and they must exist. The Oxxius part runs last, so its captions win where both conditions hold.
void TAcqSettingsDia::prepareLaserPage()
{
    const int tab = aopAcquisitionSettings->indexOf(apVelquorLaser);
    aopAcquisitionSettings->setTabVisible(tab, false);
    if (coreSettings().EditionVariant == edition::Kwp) {
        aopAcquisitionSettings->setTabText(tab, "Velquor/Coherent laser");
        aopAcquisitionSettings->setTabVisible(tab, true);
    }
    if (coreSettings().OxxiusLaserAvailable) {
        aopAcquisitionSettings->setTabText(tab, "Oxxius laser");
        aopAcquisitionSettings->setTabVisible(tab, true);
        aocbUseVelquorLaser->setText("use & control Oxxius laser");
        // The Oxxius laser is used over a serial port only: the choice is fixed to the first item,
        // "serial", matching the 0 that applyLasers() writes.
        aorgConnectionType->setItemIndex(0);
        aorgConnectionType->setEnabled(false);
        if (coreSettings().EditionVariant != edition::Kwp) {
            aocbUseCoherentLaser->hide();
            aocbSapphireComPort->hide();
        }
    }
}

// The selector lists either tracks or devices. Tracks with their own calibration come first, even
// when several devices are selected; with a single device and no such tracks it stays hidden.
void TAcqSettingsDia::prepareSelector()
{
    if (trackwiseCalibration()) {
        listTracks(m_.trackReadout().trackCount);
        return;
    }
    if (m_.SelectedDevices.size() < 2)
        return;
    Label10->setText("select device:");
    AdvPanel4->show();
    aocbDevicelist->clear();
    for (const auto& d : m_.SelectedDevices)
        aocbDevicelist->addItem(QString::fromStdString(d->DeviceID));
    aocbDevicelist->setCurrentIndex(0);
    // Setting the list's index does not run the change handler, so the device is selected here by
    // hand to agree with the first entry. Entries and devices correspond by position, so two
    // devices with the same ID cause no confusion.
    m_.SelectDevice(0);
}

bool TAcqSettingsDia::trackwiseCalibration() const
{
    // Accepts each type numbered from Andor to Rkv. The test depends on the order of these
    // constants, so a type inserted between them is treated as a camera with tracks.
    if (DeviceType < devicetype::Andor || DeviceType > devicetype::Rkv)
        return false;
    const TrackReadout r = m_.trackReadout();
    return r.tracked() && r.individualCalibration;
}

// Gives the index of the track whose coefficients the dialog is showing, or -1 when the list shows
// devices, the tracks have no calibration of their own or the coefficient list has no such entry.
// With three entries, tracks 0 to 2 are valid and track 3 gives -1. Callers may index
// MultiTrackCoeffList with any result that is not negative.
int TAcqSettingsDia::calibratedTrack() const
{
    if (!listingTracks_ || !trackwiseCalibration())
        return -1;
    const int k = aocbDevicelist->currentIndex();
    return k >= 0 && k < static_cast<int>(m_.MultiTrackCoeffList.size()) ? k : -1;
}

// Refills the selector with tracks and goes back to track 0. The names count from zero, so the
// number shown is the index into MultiTrackCoeffList. The shortest exposure is in seconds while
// the field is in milliseconds: 0.02 s raises the minimum to 20.
void TAcqSettingsDia::listTracks(int count)
{
    listingTracks_ = true;
    Label10->setText("select track");
    AdvPanel4->show();
    aocbDevicelist->clear();
    for (int k = 0; k < count; ++k)
        aocbDevicelist->addItem(QString("track %1").arg(k));
    aocbDevicelist->setCurrentIndex(0);
    // A camera that cannot expose for 1 ms raises the exposure's minimum (and a smaller value).
    if (const float shortest = andorDriver().AndorMinExposure; shortest > 0.001f)
        aseAcqExpTime->setMinimum(std::lround(shortest * 1000.0f));
}

// Brings the selector in line with the readout after the panel's settings were applied, since
// these may have changed the tracks.
void TAcqSettingsDia::followTracks()
{
    if (DeviceType < devicetype::Andor || DeviceType > devicetype::Rkv)
        return;
    const TrackReadout r = m_.trackReadout();
    if (r.tracked()) {
        // Lists again only when the selector does not already show this number of tracks. Doing so
        // on each Apply would throw the user back to track 0. isHidden() is used because
        // isVisible() is also false while the dialog itself is not shown yet.
        if (AdvPanel4->isHidden() || !listingTracks_ || aocbDevicelist->count() != r.trackCount)
            listTracks(r.trackCount);
    } else if (!AdvPanel4->isHidden()) {
        // Clearing the flag makes calibratedTrack() answer -1 and lets the change handler treat
        // entries as devices again.
        listingTracks_ = false;
        Label10->setText("select device");
        AdvPanel4->hide();
    }
}

void TAcqSettingsDia::aocbDevicelistChange(int index)
{
    // The index is a device only while the list does not show tracks. Without that test, choosing
    // track 1 would switch to the second device.
    if (!listingTracks_ && m_.SelectedDevices.size() > 1 && index >= 0 &&
        static_cast<std::size_t>(index) < m_.SelectedDevices.size())
        m_.SelectDevice(static_cast<std::size_t>(index));
    if (trackwiseCalibration())
        FillCommonSettings(); // the chosen track's coefficients
    // The panel is refilled after any choice, whereas the common pages are refilled only for
    // tracks calibrated on their own. In the other cases the common pages keep the user's entries
    // across a change of device.
    FillDeviceSettings();
}

// ---- the record --------------------------------------------------------------------------

AcqSettings TAcqSettingsDia::values() const
{
    // Starts from the record last shown, so fields without a widget survive the round from file to
    // dialog and back to file. Choices are raised to at least 0 because a combo box without a
    // selection reports -1, and the index is later used to look up tables.
    AcqSettings s = base_;
    s.exposureTime = wholeValue(aseAcqExpTime);
    s.floatExposureTime = aseAcqExpTime->value();
    s.acquisitionMode = std::max(aocbAcquisitionmode->currentIndex(), 0);
    s.loopTime = wholeValue(aseAcqLooptime);
    s.averaging = aocbAcqAveraging->isChecked();
    s.averagesNumber = wholeValue(aseAcqAveragingNumber);
    s.targetXAxis = std::max(acbTargetXAxisType->currentIndex(), 0);
    s.jacobian = aocbJacobian->isChecked();
    s.polynomOrder = aorgCalibPolynomOrder->itemIndexOrFirst();
    s.coefficients = aeCoeff->values();
    s.mergeMultiChannel = aocbMergeMultiChannel->isChecked();
    s.laserUse = aocbUseVelquorLaser->isChecked();
    s.connectionType = aorgConnectionType->itemIndexOrFirst();
    // "none" marks a system without ports; matchLoadedPort() recognises the word when the file is
    // loaded again.
    s.comPort = aocbComPort->count() > 0 ? aocbComPort->currentText().trimmed().toStdString() : "none";

    AcqLiveSaving& l = s.liveSaving;
    l.on = aocbLiveSaving->isChecked();
    l.folder = EFileLocation->text().toStdString();
    l.saveType = std::max(aocbSaveType->currentIndex(), 0);
    l.batchSize = wholeValue(aeBatchSize);
    l.displaySpectra = aocbDisplaySpectra->isChecked();
    l.stem = aeFilenameStem->text().toStdString();
    l.appendDeviceId = aocbAppendDeviceID->isChecked();
    l.appendDate = aocbAppendDate->isChecked();
    l.appendTime = aocbAppendTime->isChecked();
    l.autoIncrement = agbIncrement->isChecked();
    l.startValue = wholeValue(aeIncrementStartValue);
    l.digits = wholeValue(aseIncrementDigits);
    l.separator = std::max(aocbSeparator->currentIndex(), 0);

    AcqSpectrumNames& n = s.spectrumNames;
    n.custom = aocbSpectraNaming->isChecked();
    n.stem = aeSpekname->text().toStdString();
    n.appendDeviceId = aocbSNAppendDeviceID->isChecked();
    n.appendDate = aocbSNAppendDate->isChecked();
    n.appendTime = aocbSNAppendTime->isChecked();
    n.autoIncrement = agbSNIncrement->isChecked();
    n.startValue = wholeValue(aeSNIncrementStartValue);
    n.digits = wholeValue(aseSNIncrementDigits);
    n.mcNumbering = aorgMCnumbering->itemIndexOrFirst();

    AcqPostProcessing& p = s.postProcessing;
    p.useXAxisCal = aocbUseXAxisCal->isChecked();
    // Same order as the rows in buildPostProcessingPage() and the flags in showValues().
    bool* flags[] = {&p.cutOff, &p.spikeRemoval, &p.baseline, &p.smooth, &p.output,
                     &p.derivative, &p.raman, &p.sensitivity, &p.screening, &p.mixAnalysis};
    for (std::size_t k = 0; k < ppChecks.size(); ++k)
        *flags[k] = ppChecks[k]->isChecked();
    p.screeningFile = Acquire_Screening_Settings->text().toStdString();
    // Comes last so that the panel adds its part to a record whose common fields are already set.
    if (panel_)
        panel_->save(s);
    return s;
}

// The counterpart of values(): what one writes the other must read, or a setting is lost on the
// next save or apply. It changes the dialog only; the measurement is written by the apply methods.
void TAcqSettingsDia::showValues(const AcqSettings& s)
{
    // Keeps the whole record, including what no widget can show, as the base for the next
    // values().
    base_ = s;
    {
        const QSignalBlocker block(aseAcqExpTime);
        aseAcqExpTime->setValue(DeviceType == devicetype::Avantes ? s.floatExposureTime : s.exposureTime);
    }
    aocbAcquisitionmode->setCurrentIndex(s.acquisitionMode);
    {
        const QSignalBlocker block(aseAcqLooptime);
        aseAcqLooptime->setValue(s.loopTime);
    }
    // Modes 3 and 4, burst and loop, are the two that use the number. Its caption and tooltip are
    // left to setUpLoopField().
    aseAcqLooptime->setEnabled(s.acquisitionMode >= 3);
    aocbAcqAveraging->setChecked(s.averaging);
    aseAcqAveragingNumber->setValue(s.averagesNumber);
    acbTargetXAxisType->setCurrentIndex(s.targetXAxis);
    aocbJacobian->setChecked(s.jacobian);
    aorgCalibPolynomOrder->setItemIndex(s.polynomOrder);
    aeCoeff->setValues(s.coefficients);
    aeCoeff->enableByOrder(s.polynomOrder);
    aocbMergeMultiChannel->setChecked(s.mergeMultiChannel);
    aocbUseVelquorLaser->setChecked(s.laserUse);
    aorgConnectionType->setItemIndex(s.connectionType);
    // A stored index is used only if it came with the record and still lies inside the current
    // list. A port known by name alone is handled by matchLoadedPort().
    if (s.comPortRead && s.comPortIndex >= 0 && s.comPortIndex < aocbComPort->count())
        aocbComPort->setCurrentIndex(s.comPortIndex);

    const AcqLiveSaving& l = s.liveSaving;
    aocbLiveSaving->setChecked(l.on);
    aocbLiveSavingMain->setChecked(l.on);
    EFileLocation->setText(QString::fromStdString(l.folder));
    aocbSaveType->setCurrentIndex(l.saveType);
    aeBatchSize->setValue(l.batchSize);
    aocbDisplaySpectra->setChecked(l.displaySpectra);
    aeFilenameStem->setText(QString::fromStdString(l.stem));
    aocbAppendDeviceID->setChecked(l.appendDeviceId);
    aocbAppendDate->setChecked(l.appendDate);
    aocbAppendTime->setChecked(l.appendTime);
    agbIncrement->setChecked(l.autoIncrement);
    aeIncrementStartValue->setValue(l.startValue);
    aseIncrementDigits->setValue(l.digits);
    aocbSeparator->setCurrentIndex(l.separator);

    const AcqSpectrumNames& n = s.spectrumNames;
    aocbSpectraNaming->setChecked(n.custom);
    aeSpekname->setText(QString::fromStdString(n.stem));
    aocbSNAppendDeviceID->setChecked(n.appendDeviceId);
    aocbSNAppendDate->setChecked(n.appendDate);
    aocbSNAppendTime->setChecked(n.appendTime);
    agbSNIncrement->setChecked(n.autoIncrement);
    aeSNIncrementStartValue->setValue(n.startValue);
    aseSNIncrementDigits->setValue(n.digits);
    aorgMCnumbering->setItemIndex(n.mcNumbering);

    const AcqPostProcessing& p = s.postProcessing;
    aocbUseXAxisCal->setChecked(p.useXAxisCal);
    const bool flags[] = {p.cutOff, p.spikeRemoval, p.baseline, p.smooth, p.output,
                          p.derivative, p.raman, p.sensitivity, p.screening, p.mixAnalysis};
    for (std::size_t k = 0; k < ppChecks.size(); ++k)
        ppChecks[k]->setChecked(flags[k]);
    Acquire_Screening_Settings->setText(QString::fromStdString(p.screeningFile));
    if (panel_)
        panel_->load(s);
}

// ---- fill and apply ----------------------------------------------------------------------

void TAcqSettingsDia::FillCommonSettings()
{
    // Reads the measurement and its selected device into the dialog. It starts from values(), so
    // whatever the measurement does not provide, or provides in an unknown form, keeps what is
    // shown at present.
    const TSpectrometer& d = *m_.Spectrometer;
    const ProgramOptions& o = options();
    AcqSettings s = values();
    // The fallback, "3rd", for a device with fewer than two coefficients, from which no order can
    // be derived.
    s.polynomOrder = 2;
    s.jacobian = o.Process_Calibrate_Jacobian;
    s.mergeMultiChannel = m_.MergeMultichannel;
    aocb_ShowMessages->setChecked(m_.ShowMessages);
    s.exposureTime = d.Parameters.ExposureTime();
    if (DeviceType == devicetype::Avantes)
        s.floatExposureTime = d.Parameters.FloatExposureTime();
    s.averaging = m_.Averaging;
    s.averagesNumber = m_.AverageNumber;
    s.acquisitionMode = std::max(m_.AcquisitionMode, 0);
    if (const int t = targetIndexOfCode(d.Parameters.TargetXAxisType); t >= 0)
        s.targetXAxis = t;

    const std::vector<double>& c = d.Parameters.x_coefficients;
    // Zeroed first so that no coefficient still on display survives behind a shorter set. The
    // order follows from the count: two coefficients give 0, "linear", three give 1, "2nd", and
    // seven are cut to five and give 3, "4th".
    s.coefficients = {};
    if (c.size() > 1)
        s.polynomOrder = static_cast<int>(std::min<std::size_t>(c.size(), 5)) - 2;
    for (std::size_t k = 0; k < c.size() && k < 5; ++k)
        s.coefficients[k] = c[k];
    s.postProcessing.useXAxisCal = m_.UseCalibration;
    // A camera whose tracks are calibrated each on their own shows the chosen track's set.
    if (const int t = calibratedTrack(); t >= 0) {
        const std::vector<double>& own = m_.MultiTrackCoeffList[static_cast<std::size_t>(t)];
        s.coefficients = {};
        // The order cannot come from the length here, because Apply stores five coefficients for
        // each track. Instead the leading non-zero ones are counted: 400, 0.5, 0.001, 0, 0 gives
        // three, so index 1, "2nd". The first zero ends the count, and the clamp turns a count of
        // 0 or 1 into "linear".
        int leading = 0;
        for (std::size_t k = 0; k < own.size() && k < 5; ++k) {
            s.coefficients[k] = own[k];
            if (leading == static_cast<int>(k) && own[k] != 0)
                ++leading;
        }
        s.polynomOrder = std::clamp(leading - 2, 0, 3);
    }

    const TFileSaving& f = m_.FileSafe;
    AcqLiveSaving& l = s.liveSaving;
    l.on = m_.LiveSaving;
    l.folder = f.Filepath;
    if (const int t = saveTypeOfFileType(f.Filetype); t >= 0)
        l.saveType = t;
    l.batchSize = f.batchsize;
    l.displaySpectra = f.DisplaySpectra;
    l.stem = f.Filename_stem;
    l.appendDeviceId = f.AppendID;
    l.appendDate = f.AppendDate;
    l.appendTime = f.AppendTime;
    l.autoIncrement = f.AutoIncrement;
    l.startValue = f.GlobalCounter;
    l.digits = f.Incr_digits;
    // No match leaves the present choice in place.
    for (int k = 0; k < 3; ++k)
        if (f.Separator == separatorText(k))
            l.separator = k;

    const TSpectrumNaming& n = m_.SpectrumNames;
    AcqSpectrumNames& sn = s.spectrumNames;
    sn.custom = n.CustomNaming;
    sn.stem = n.SpecName_stem;
    sn.appendDeviceId = n.AppendID;
    sn.appendDate = n.AppendDate;
    sn.appendTime = n.AppendTime;
    sn.autoIncrement = n.AutoIncrement;
    const bool several = m_.SelectedDevices.size() >= 2;
    // With one device the global counter is shown whatever the numbering. With several, numbering
    // 1 runs on the global counter and 0 on the counter of the acquisition. ApplyCommonSettings()
    // has to choose by the same rule, or the start value would land in the wrong counter.
    sn.startValue = !several || n.Incr_mcNumbering == 1 ? n.GlobalCounter : n.AcquisitionCounter;
    sn.digits = n.Incr_digits;
    sn.mcNumbering = n.Incr_mcNumbering == 1 ? 1 : 0;

    AcqPostProcessing& p = s.postProcessing;
    p.cutOff = m_.pp_CutOff;
    // One box stands for two different flags of the measurement, depending on the edition. Apply
    // writes to the same one that was read here.
    p.spikeRemoval = coreSettings().EditionVariant == edition::Kwp ? m_.MADSpikeRemoval : m_.pp_SpikeRem;
    p.baseline = m_.pp_AdvBasel;
    p.smooth = m_.pp_AdvSmooth;
    p.output = m_.pp_OutputValue;
    p.derivative = m_.pp_Derivative;
    p.raman = m_.pp_RamanShift;
    p.sensitivity = m_.pp_Sensitivity;
    p.screening = m_.pp_Screening;
    p.screeningFile = m_.ScreeningSettingsFile;
    p.mixAnalysis = m_.pp_MixAnalysis;
    showValues(s);
    // Has to follow showValues(), since it rebuilds the port lists and sets the laser controls
    // from the device, overriding what the record put there.
    fillLaserPage();
    aorgMCnumbering->setEnabled(several);
    // Also after showValues(): the loop time in the record was only taken from the field, and this
    // call replaces it with the number stored for the mode.
    setUpLoopField(s.acquisitionMode);
    if (modbusPage_)
        modbusPage_->fill(m_);
}

// Rebuilds both port lists on each fill, so ports that appeared since then can be chosen, and then
// sets the laser controls from the device.
void TAcqSettingsDia::fillLaserPage()
{
    // Elsewhere the page is hidden and its ports are neither saved nor applied: none are looked for.
    if (!laserPageOffered())
        return;
    const std::vector<std::string> ports = platform::serialPortNames();
    for (QComboBox* list : {aocbComPort, aocbSapphireComPort}) {
        list->clear();
        // With no ports the lists stay empty. values() then reports "none", and connectLaser()
        // leaves without trying to connect.
        if (ports.empty()) {
            list->setToolTip(NoComPortText);
            continue;
        }
        for (const std::string& port : ports)
            list->addItem(QString::fromStdString(port).trimmed());
        list->setToolTip({});
        list->setCurrentIndex(0);
    }
    const TSpectrometer& d = *m_.Spectrometer;
    // Selects the device's port if it is listed under exactly that name. An empty or missing port
    // leaves the first entry selected.
    const auto selectPort = [&d](QComboBox* list) {
        if (const int k = list->findText(QString::fromStdString(d.Parameters.ComPort));
            !d.Parameters.ComPort.empty() && k >= 0)
            list->setCurrentIndex(k);
    };
    if (coreSettings().EditionVariant == edition::Kwp) {
        aocbUseVelquorLaser->setChecked(d.Use_Laser && d.Laser_Type == 1);
        aocbUseCoherentLaser->setChecked(d.Use_Laser && d.Laser_Type == 2);
        // The laser object may be absent, so it is tested before its connection type is read.
        if (d.Use_Laser && d.Laser_Type == 1 && d.Velquor_Laser)
            aorgConnectionType->setItemIndex(d.Velquor_Laser->connectiontype);
        selectPort(aocbComPort);
        selectPort(aocbSapphireComPort);
    }
    // Runs after the block above, so the Oxxius state decides about the shared box where both
    // conditions hold.
    if (coreSettings().OxxiusLaserAvailable) {
        aocbUseVelquorLaser->setChecked(d.Use_Laser);
        if (d.Oxxius_Laser)
            aorgConnectionType->setItemIndex(d.Oxxius_Laser->connectiontype);
        selectPort(aocbComPort);
    }
}

// Fills the panel first, because the question about user calibration at the end is answered from
// what the panel then holds.
void TAcqSettingsDia::FillDeviceSettings()
{
    if (m_.ShowMessages)
        ShowMessage("begin FillDeviceSettings\r\nDevicetype: " + std::to_string(DeviceType));
    if (panel_ && m_.Spectrometer)
        panel_->fill(*m_.Spectrometer, m_);
    AdvPanel3->setVisible(panel_ != nullptr);
    // Devices calibrated inside the device take no user calibration; the panel says which.
    switch (DeviceType) {
    case devicetype::Brennix:
    case devicetype::OceanOptics:
    case devicetype::Wasatch:
    case devicetype::Ibsen:
    case devicetype::Broadcom: agbCalibration->setEnabled(false); break;
    default: break;
    }
    // After the switch on purpose: if the panel gives an answer, it overrules the default for the
    // device type.
    calibrationChoiceChanged();
    // The box always follows the group. It would otherwise keep its old state for types whose
    // panel gives no answer.
    aocbUseXAxisCal->setEnabled(agbCalibration->isEnabled());
}

// Writes the common pages to the measurement and the selected device. The steps depend on each
// other: changes are detected before the new values are stored, and waiting spectra are written
// before the file settings change.
void TAcqSettingsDia::ApplyCommonSettings()
{
    TSpectrometer& d = *m_.Spectrometer;
    // The widgets are read once, up front. If a failed laser connection clears a box further down,
    // this record does not change with it.
    const AcqSettings s = values();
    if (DeviceType == devicetype::Avantes)
        d.Parameters.setFloatExposureTime(s.floatExposureTime);
    else
        d.Parameters.setExposureTime(s.exposureTime);
    m_.AcquisitionMode = s.acquisitionMode;
    // Burst mode stores the number as a count, loop mode as seconds turned into milliseconds: 12
    // becomes 12000. The field's maximum of 600000 gives 600000000, which still fits a 32-bit
    // integer. The number of the mode not chosen is left alone.
    if (s.acquisitionMode == 3)
        m_.BurstCount = s.loopTime;
    else if (s.acquisitionMode == 4)
        m_.LoopTime = s.loopTime * 1000;

    // Reads its controls directly, not the record, and may show a message and clear a laser box if
    // the connection fails.
    applyLasers();
    if (coreSettings().EditionVariant == edition::Kwp)
        m_.MADSpikeRemoval = s.postProcessing.spikeRemoval;
    // The comparison must come before the two assignments below, which would make old and new
    // equal and hide the change.
    if (m_.Averaging != s.averaging || m_.AverageNumber != s.averagesNumber)
        d.Parameters.ParamsDone = false; // the device averages: it must hear of the change
    m_.Averaging = s.averaging;
    m_.AverageNumber = s.averagesNumber;
    m_.UpdateAveraging();
    m_.MergeMultichannel = s.mergeMultiChannel;
    m_.LiveSaving = s.liveSaving.on;
    m_.ShowMessages = aocb_ShowMessages->isChecked();

    if (agbCalibration->isEnabled()) {
        // The chain replaces the device's coefficients: no entry of an earlier, higher order
        // stays behind to bend the new curve.
        d.Parameters.x_coefficients = aeCoeff->chain(aorgCalibPolynomOrder->itemIndex());
        // The index is within the table because values() raises a missing choice to 0 and the list
        // has three items.
        d.Parameters.TargetXAxisType = TargetAxisCodes[s.targetXAxis];
        options().Process_Calibrate_Jacobian = s.jacobian;
    }
    // A listed track gets its own copy of the coefficients as entered, at the full length of five.
    // This is why FillCommonSettings() derives the order from the non-zero entries.
    if (const int t = calibratedTrack(); t >= 0) {
        const std::array<double, 5> c = aeCoeff->values();
        m_.MultiTrackCoeffList[static_cast<std::size_t>(t)].assign(c.begin(), c.end());
    }
    if (agbCalibration->isEnabled() && aocbUseXAxisCal->isChecked() != m_.UseCalibration)
        acquisitionHost().ActionAcqUseCalibrationExecute();

    // The spectra of an incomplete batch are written under the settings they were taken with.
    m_.writeWaitingSpectra();
    // If the folder is empty or cannot be created, the previous path stays in force and a message
    // is shown. The remaining settings are applied all the same.
    TFileSaving& f = m_.FileSafe;
    if (const std::string folder = existingFolder(s.liveSaving.folder); !folder.empty())
        f.Filepath = folder;
    else
        ShowMessage(FolderNotCreatedText);
    f.Filetype = liveSavingFileType(s.liveSaving.saveType);
    f.batchsize = std::max(s.liveSaving.batchSize, 1);
    f.DisplaySpectra = s.liveSaving.displaySpectra;
    f.Filename_stem = s.liveSaving.stem;
    f.AppendID = s.liveSaving.appendDeviceId;
    f.AppendDate = s.liveSaving.appendDate;
    f.AppendTime = s.liveSaving.appendTime;
    f.AutoIncrement = s.liveSaving.autoIncrement;
    f.Incr_digits = s.liveSaving.digits;
    f.GlobalCounter = s.liveSaving.startValue;
    f.Separator = separatorText(s.liveSaving.separator);

    TSpectrumNaming& n = m_.SpectrumNames;
    n.CustomNaming = s.spectrumNames.custom;
    n.SpecName_stem = s.spectrumNames.stem;
    n.AppendID = s.spectrumNames.appendDeviceId;
    n.AppendDate = s.spectrumNames.appendDate;
    n.AppendTime = s.spectrumNames.appendTime;
    n.AutoIncrement = s.spectrumNames.autoIncrement;
    n.Incr_digits = s.spectrumNames.digits;
    n.Incr_mcNumbering = s.spectrumNames.mcNumbering;
    // The same rule by which FillCommonSettings() picked the counter to show. The other counter is
    // not touched.
    if (m_.SelectedDevices.size() < 2 || n.Incr_mcNumbering == 1)
        n.GlobalCounter = s.spectrumNames.startValue;
    else
        n.AcquisitionCounter = s.spectrumNames.startValue;

    const AcqPostProcessing& p = s.postProcessing;
    m_.pp_CutOff = p.cutOff;
    // For the Kwp edition the box was already stored in MADSpikeRemoval above, so pp_SpikeRem must
    // not receive it as well.
    if (coreSettings().EditionVariant != edition::Kwp)
        m_.pp_SpikeRem = p.spikeRemoval;
    m_.pp_AdvBasel = p.baseline;
    m_.pp_AdvSmooth = p.smooth;
    m_.pp_OutputValue = p.output;
    m_.pp_Derivative = p.derivative;
    m_.pp_RamanShift = p.raman;
    m_.pp_Sensitivity = p.sensitivity;
    m_.pp_Screening = p.screening;
    m_.pp_MixAnalysis = p.mixAnalysis;
    m_.ScreeningSettingsFile = p.screeningFile;
    if (modbusPage_)
        modbusPage_->apply(m_);
}

namespace {

// Takes the port chosen in `list` for a laser that is not connected yet and connects it; a
// connected laser keeps its port, which the list then shows. False when the connect failed.
template <class Laser>
bool connectLaser(Laser& laser, TSpectrometer& d, QComboBox* list, const char* failed, bool setConnected)
{
    // No port to choose from does not count as a failure: the stored port name stays and no
    // message appears.
    if (list->count() == 0)
        return true;
    if (laser.Connected) {
        if (const int k = list->findText(QString::fromStdString(d.Parameters.ComPort)); k >= 0)
            list->setCurrentIndex(k);
        return true;
    }
    d.Parameters.ComPort = list->currentText().toStdString();
    // The chosen port is remembered even for a laser that is not in use, but nothing is opened.
    // Callers therefore have to set Use_Laser before the call, not after it.
    if (!d.Use_Laser)
        return true;
    bool ok = false;
    // An exception is shown with its own text and then treated like a refused connection, so the
    // port is closed and the caller's failure text follows.
    try {
        ok = laser.Connect();
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
    if (ok && setConnected)
        laser.Connected = true;
    if (!ok) {
        // A port that did not answer is let go, so that the next try opens the one then chosen.
        laser.SerialConnection.close();
        ShowMessage(failed);
    }
    return ok;
}

} // namespace

// Connects the chosen laser and brings the device's laser state in line with the page. After a
// failed connection both Use_Laser and the check box are cleared, so the dialog does not show a
// laser the device is not using.
void TAcqSettingsDia::applyLasers()
{
    TSpectrometer& d = *m_.Spectrometer;
    if (coreSettings().EditionVariant == edition::Kwp && DeviceType != devicetype::Wasatch) {
        // The Velquor box takes precedence if both are checked. Type 1 stands for Velquor, 2 for
        // Coherent and 0 for none; fillLaserPage() reads the same numbers back.
        d.Laser_Type = aocbUseVelquorLaser->isChecked() ? 1 : aocbUseCoherentLaser->isChecked() ? 2 : 0;
        if (d.Laser_Type == 1 && d.Velquor_Laser) {
            TVelquorLaser& laser = *d.Velquor_Laser;
            laser.connectiontype = aorgConnectionType->itemIndexOrFirst();
            // Set before the call because connectLaser() opens the port only for a laser in use;
            // taken back if the attempt fails.
            d.Use_Laser = true;
            if (!connectLaser(laser, d, aocbComPort, "Velquor Laser: connection failed", false)) {
                d.Use_Laser = false;
                aocbUseVelquorLaser->setChecked(false);
            }
            laser.UpdateStatus();
        } else if (d.Laser_Type == 2 && d.Coherent_Laser) {
            TCoherentLaser& laser = *d.Coherent_Laser;
            d.Use_Laser = true;
            if (!connectLaser(laser, d, aocbSapphireComPort, "Coherent Laser: connection failed", true)) {
                d.Use_Laser = false;
                aocbUseCoherentLaser->setChecked(false);
            }
            laser.UpdateStatus();
        } else {
            d.Use_Laser = false;
        }
    }
    // Independent of the block above and run after it, so this laser has the last word on
    // Use_Laser where both apply.
    if (coreSettings().OxxiusLaserAvailable && d.Oxxius_Laser) {
        TOxxiusLaser& laser = *d.Oxxius_Laser;
        laser.connectiontype = 0;
        d.Use_Laser = aocbUseVelquorLaser->isChecked();
        if (!connectLaser(laser, d, aocbComPort, "Oxxius Laser: connection failed", false)) {
            d.Use_Laser = false;
            aocbUseVelquorLaser->setChecked(false);
        }
        laser.UpdateStatusOxxiusLaser();
    }
}

// The selector is adjusted after the panel is applied, because only then does the readout show the
// new tracks.
void TAcqSettingsDia::ApplyDeviceSettings()
{
    if (panel_ && m_.Spectrometer)
        panel_->apply(*m_.Spectrometer, m_);
    followTracks();
}

// Common settings go first: calibratedTrack() has to see the list and the readout as they were
// when the coefficients were entered. Applying the panel may change the tracks and reset the list
// to track 0, and the coefficients would then go to the wrong track.
void TAcqSettingsDia::ApplySettings()
{
    ApplyCommonSettings();
    ApplyDeviceSettings();
}

// The host is refreshed once the settings are stored, so the ribbons and the settings it displays
// show the new state.
void TAcqSettingsDia::ambApplyClick()
{
    ApplySettings();
    acquisitionHost().SetRibbons();
    acquisitionHost().showLoadedSettings();
}

// The apply methods write to the selected device, so each device is selected in turn. The dialog
// is not refilled in between, which is what gives the devices the same entries; a laser box
// cleared by a failed connection stays cleared for the following ones.
void TAcqSettingsDia::ambApplyAllClick()
{
    if (m_.SelectedDevices.size() >= 2) {
        for (std::size_t k = 0; k < m_.SelectedDevices.size(); ++k) {
            m_.SelectDevice(k);
            ApplySettings();
        }
        // Returns to the device the list shows, or to the first if nothing is selected. Otherwise
        // the last device would remain selected behind the user's back.
        m_.SelectDevice(static_cast<std::size_t>(std::max(aocbDevicelist->currentIndex(), 0)));
    }
    acquisitionHost().SetRibbons();
    acquisitionHost().showLoadedSettings();
}

// ---- files ---------------------------------------------------------------------------------

namespace {

std::string settingsExtension()
{
    return coreSettings().EditionVariant == edition::Tamsorin ? ".qela" : ".tqas";
}

// Must name the same extension as settingsExtension(), or saved files would not appear in the load
// dialog.
std::string settingsFilter()
{
    if (coreSettings().EditionVariant == edition::Tamsorin)
        return "Tamsorin acquisition settings (*.qela)";
    return editionConstants().ProductName + " acquisition settings (*.tqas)";
}

} // namespace

// Saves what the dialog shows at the moment, applied or not. If the folder for live saving cannot
// be made, an empty folder is written to the file, while the dialog keeps its entry.
void TAcqSettingsDia::SaveSettingsToFile(const std::string& fileName)
{
    AcqSettings s = values();
    // The folder of live saving is kept only when it exists or can be made.
    s.liveSaving.folder = existingFolder(s.liveSaving.folder);
    AcqSettingsWriteOptions o;
    o.deviceType = DeviceType;
    o.madSpikeRemoval = coreSettings().EditionVariant == edition::Kwp;
    // The laser part is written under the same conditions under which applyLasers() uses a laser:
    // the Kwp edition except for Wasatch devices, or an edition with the Oxxius laser.
    o.laserBlock = (o.madSpikeRemoval && DeviceType != devicetype::Wasatch) || coreSettings().OxxiusLaserAvailable;
    writeFileAtomically(fileName, encodeAcqSettings(s, o));
}

// Decodes a file into the dialog; the common settings reach the measurement only with Apply.
// Decoding has three outcomes: true for a file that was read, false for one that is not a settings
// file, which leaves the dialog as it was, and an Error for a damaged one, where the part read so
// far is shown before the error is passed on with the file name.
void TAcqSettingsDia::LoadSettingsFromFile(const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    // Decoding starts from the present entries, so anything the file does not set keeps its value.
    AcqSettings s = values();
    AcqSettingsReadOptions o;
    o.madSpikeRemoval = coreSettings().EditionVariant == edition::Kwp;
    o.laserPort = o.madSpikeRemoval || coreSettings().OxxiusLaserAvailable;
    bool read = false;
    try {
        read = decodeAcqSettings(s, bytes, o);
    } catch (const Error& e) {
        showValues(s); // what was read before the damage
        throw ReadError(fileName + ":\r\n" + e.what());
    }
    if (!read)
        throw ReadError(fileName + ":\r\n" + NotAcqSettingsFileText);
    showValues(s);
    if (panel_)
        panel_->fileLoaded(s, m_);
    if (s.comPortRead && s.comPortIndex < 0)
        matchLoadedPort(s.comPort);
    // The port is matched once, when its file is loaded.
    base_.comPortRead = false;
    // values() copies base_, so a later fill would otherwise select the file's port again, over a
    // choice the user has made since.
    base_.comPortIndex = -1;
}

// Looks for the loaded port in the list of this computer, which may differ from the one the file
// was saved on. If there are no ports or the file names none, a message is shown and the selection
// stays.
void TAcqSettingsDia::matchLoadedPort(const std::string& name)
{
    if (aocbComPort->count() == 0) {
        ShowMessage(NoComPortsInSystemText);
        return;
    }
    if (name.empty() || name == "none") {
        ShowMessage(std::string(NoPortInFileText) + "\r\n" + SelectWorkingPortText);
        return;
    }
    // It is enough that an entry contains the name, in either letter case, so a port listed with
    // extra text is still found. The first such entry is taken.
    if (const int k = aocbComPort->findText(QString::fromStdString(name), Qt::MatchContains); k >= 0) {
        aocbComPort->setCurrentIndex(k);
        return;
    }
    if (aocbUseVelquorLaser->isChecked())
        ShowMessage("COM port: \"" + name + "\" could not be found\r\n" + SelectWorkingPortText);
    // Falls back to the first port but switches the laser off, so that Apply does not open a port
    // the user has not chosen. The message above appears only if the file wanted the laser.
    aocbComPort->setCurrentIndex(0);
    aocbUseVelquorLaser->setChecked(false);
}

void TAcqSettingsDia::ambSaveSettingsClick()
{
    FileDialogQuery q;
    q.objectName = "SaveAcqSettings";
    q.caption = "Save Settings";
    q.folder = AcqSettingsFolder();
    q.filter = settingsFilter();
    // Proposes the name last saved or loaded, without its extension, since the extension is added
    // after the choice.
    q.fileName = QFileInfo(QString::fromStdString(lastFileName_)).completeBaseName().toStdString();
    const FileDialogAnswer a = prompts().askSaveFileName(q);
    if (a.fileNames.empty())
        return;
    QFileInfo chosen(QString::fromStdString(a.fileNames.front()));
    // Remembered as soon as a file is chosen, so the next dialog opens in this folder even if the
    // saving fails.
    AcqSettingsFolder() = chosen.absolutePath().toStdString() + "/";
    // The last extension typed is replaced by the edition's own: "run.2.txt" becomes "run.2.tqas",
    // or "run.2.qela" for Tamsorin. A name typed without a dot simply gets the extension.
    const std::string name =
        (chosen.absolutePath() + "/" + chosen.completeBaseName()).toStdString() + settingsExtension();
    try {
        // Lives only inside the try block, so the normal cursor is back before the handler below
        // shows its message.
        BusyCursor busy;
        SaveSettingsToFile(name);
        // Reached only after a successful save, so a failed one does not change the name proposed
        // next time.
        lastFileName_ = name;
    } catch (const Error& e) {
        prompts().showError(e.what());
    }
}

void TAcqSettingsDia::ambLoadSettingsClick()
{
    FileDialogQuery q;
    q.objectName = "LoadAcqSettings";
    q.caption = "Load Settings";
    q.folder = AcqSettingsFolder();
    q.filter = settingsFilter();
    const FileDialogAnswer a = prompts().askOpenFileNames(q);
    if (a.fileNames.empty())
        return;
    // Only the first file is loaded, even if the answer holds several.
    const std::string& name = a.fileNames.front();
    AcqSettingsFolder() = QFileInfo(QString::fromStdString(name)).absolutePath().toStdString() + "/";
    try {
        BusyCursor busy;
        LoadSettingsFromFile(name);
        // Set after a successful load, which makes this file's name the proposal for the next
        // save.
        lastFileName_ = name;
    } catch (const Error& e) {
        prompts().showError(e.what());
    }
}

} // namespace ardeno
