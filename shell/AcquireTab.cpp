// The controls of the Acquire tab and the handlers that write them into the current
// acquisition view's measurement.

#include "shell/Acquire.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/WasatchLayout.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/StatusFeedback.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/StatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ardeno {

namespace {

// Adapts the main window to the AcquisitionHost interface. Most overrides forward to the window or
// to a free function of the same name; the rest write ribbon fields, which are looked up by name
// at the time of the call. Writes that must not come back as user edits are made with the field's
// signals blocked.
class MainWinAcquisitionHost : public AcquisitionHost {
public:
    explicit MainWinAcquisitionHost(TMainWin& win) : win_(win) {}
    void SetRibbons() override { win_.SetRibbons(); }
    void setProgressStyle(bool bar) override
    {
        if (platform::PanelStatusBar* s = win_.AdvOfficeStatusBar1)
            s->setPanelProgressStyle(3, bar);
    }
    void setProgress(int position) override
    {
        if (platform::PanelStatusBar* s = win_.AdvOfficeStatusBar1)
            s->setPanelProgress(3, position);
    }
    int progress() const override
    {
        // Without a status bar the position reads as 0, in step with the setters above, which then
        // do nothing.
        return win_.AdvOfficeStatusBar1 ? win_.AdvOfficeStatusBar1->panelProgress(3) : 0;
    }
    int progressMaximum() const override { return platform::PanelStatusBar::progressMaximum(); }
    void repaint() override { win_.repaint(); }
    // The ardeno:: qualifier is needed here and in the other forwarders: inside the class the bare
    // name finds the member, which hides the free function.
    bool acquisitionPageCurrent() const override { return ardeno::acquisitionPageCurrent(win_); }
    // Copies the measurement's stored settings into the fields, the opposite direction to the
    // change handlers. With no current measurement or no spectrometer the fields stay as they are.
    void showLoadedSettings() override
    {
        TMeasurement* m = ardeno::currentMeasurement(win_);
        if (!m || !m->Spectrometer)
            return;
        const AcquireControls c = acquireControls(win_);
        // The spin edits report valueChanged for values set by code too. Unblocked, filling the
        // exposure field would run aseAcqExpTimeChange and write this spectrometer's exposure to
        // all selected devices. The blockers last until the end of the method, so later additions
        // here are covered as well.
        const QSignalBlocker b1(c.aseAcqExpTime), b2(c.aseAcqLooptime), b3(c.aocbAcquisitionmode),
            b4(c.aocbAcqAveraging), b5(c.aseAcqAveragingNumber);
        c.aseAcqExpTime->setValue(m->Spectrometer->Parameters.ExposureTime());
        // LoopTime is in milliseconds and the field in whole seconds. In the default rounding mode
        // halves go to the even number: 3500 gives 3.5 and shows 4, while 2500 gives 2.5 and shows
        // 2.
        c.aseAcqLooptime->setValue(std::nearbyint(m->LoopTime / 1000.0));
        // A negative mode is shown as item 0, single shot; the measurement itself keeps its
        // negative value.
        c.aocbAcquisitionmode->setCurrentIndex(std::max(m->AcquisitionMode, 0));
        c.aseAcqLooptime->setEnabled(m->AcquisitionMode == 4);
        c.aocbAcqAveraging->setChecked(m->Averaging);
        c.aseAcqAveragingNumber->setValue(m->AverageNumber);
        // The blocked exposure field cannot trigger the lambda that normally updates the Marev
        // field, so the copy is made by hand.
        mirrorMarevExposure(c);
    }
    TMeasurement* currentMeasurement() const override { return ardeno::currentMeasurement(win_); }
    QWidget* dialogParent() const override { return &win_; }
    void ActionAcqUseCalibrationExecute() override { ardeno::ActionAcqUseCalibrationExecute(win_); }
    void showLaserStatus(const LaserStatus& status) override { ardeno::showLaserStatus(win_, status); }
    void setLaserPowerField(int maximum, std::optional<int> value) override
    {
        platform::SpinEdit* field = acquireControls(win_).aseAcqLaserPower;
        // A missing field is an error here, where the exposure label and the exposure minimum are
        // skipped quietly when their widget is absent.
        if (!field)
            throw std::logic_error("acquisition: the main window has no laser-power field");
        // The maximum goes first because setValue clamps to the range in force: with an old
        // maximum of 100, a value of 300 under a new maximum of 500 would otherwise end as 100.
        // Signals are not blocked, so a changed value goes on to aseAcqLaserPowerChange.
        field->setMaximum(maximum);
        // An empty value leaves the number in the field alone, unless the new maximum has just
        // clamped it.
        if (value)
            field->setValue(*value);
    }
    void setExposureLabel(const std::string& text) override
    {
        if (auto* label = win_.findChild<QLabel*>("lAcqExpTime"))
            label->setText(QString::fromStdString(text));
    }
    void setExposureMinimum(int minimum) override
    {
        if (platform::SpinEdit* field = acquireControls(win_).aseAcqExpTime) {
            // Raising the minimum can move the value: a field at 100 with a new minimum of 200
            // jumps to 200. The blocker keeps that jump from running aseAcqExpTimeChange.
            const QSignalBlocker block(field);
            field->setMinimum(minimum);
        }
        mirrorMarevExposure(acquireControls(win_));
    }
    bool screeningTimerActive() const override { return win_.ScreeningTimer && win_.ScreeningTimer->isActive(); }
    bool UpdateMixAnalysisResult(const Spek_Type& spectrum) override { return win_.UpdateMixAnalysisResult(spectrum); }
    void setExposureLimits(int minimum, int maximum) override
    {
        // The connect that sets them forwards the field's value itself.
        platform::SpinEdit* field = acquireControls(win_).aseAcqExpTime;
        // Narrowing the range may clamp the value, and with signals blocked neither the exposure
        // handler nor its mirroring runs. The Marev field is therefore brought into line
        // explicitly below.
        const QSignalBlocker block(field);
        field->setRange(minimum, maximum);
        mirrorMarevExposure(acquireControls(win_));
    }
    void showWasatchLayout(bool connected, bool laserModel, bool laserOn) override
    {
        wasatch_.show(connected, laserModel, laserOn);
    }

private:
    // Held by reference, so the window must outlive this host.
    TMainWin& win_;
    // Built from win_, and members are initialised in the order of their declaration, so this one
    // has to stay below win_.
    WasatchLayout wasatch_{win_};
};

// The device-kind commands in the device menu, with their kinds.
struct DeviceCommand {
    const char* id;
    int type;
};
// The order of the rows is the order of the entries in the device menu. Two commands may share one
// kind, as the two Andor rows do.
constexpr DeviceCommand DeviceCommands[] = {
    {"ActionAcqUSB", devicetype::Webcam},           {"ActionAcqBrennix", devicetype::Brennix},
    {"ActionAcqAvantes", devicetype::Avantes},      {"ActionAcqOceanOptics", devicetype::OceanOptics},
    {"ActionAcqAndorCam", devicetype::Andor},       {"ActionAcqBrennixZeltaMora", devicetype::Andor},
    {"ActionAcqPyxo", devicetype::Pyxo},            {"ActionAcqRKV", devicetype::Rkv},
    {"ActionAcqWasatch", devicetype::Wasatch},      {"ActionAcqGalvaneOptics", devicetype::GalvaneOptics},
    {"ActionAcqASEQ", devicetype::Aseq},            {"ActionAcqIbsen", devicetype::Ibsen},
    {"ActionAcqSpectryx", devicetype::Spectryx},    {"ActionAcqBroadcom", devicetype::Broadcom},
};

// Returns null when no command has this id, so callers test the result before they give the button
// a menu or a width.
QToolButton* actionButton(platform::RibbonGroup& group, const char* id, const char* name, bool large)
{
    QAction* a = commandAction(id);
    return a ? (large ? group.addLargeButton(a, name) : group.addSmallButton(a, name)) : nullptr;
}

// Ids without a command are skipped, so the menu can come out shorter than the list, or empty. The
// parent owns the menu.
QMenu* actionMenu(QWidget* parent, std::initializer_list<const char*> ids)
{
    auto* menu = new QMenu(parent);
    for (const char* id : ids)
        if (QAction* a = commandAction(id))
            menu->addAction(a);
    return menu;
}

// A spin edit with its label after it ("sec", "spectra").
platform::SpinEdit* spinWithUnit(platform::RibbonGroup& group, const char* name, const char* label, const char* unit,
                                 const char* unitName, int width)
{
    auto* row = new QWidget(&group);
    // The row and its label get names derived from the spin edit's: "aseAcqLaserPower" yields
    // "aseAcqLaserPowerRow" and "aseAcqLaserPowerLabel". applyEditionDeviceCommands finds the
    // laser-power row by that name, so the suffix must not change on one side alone.
    row->setObjectName(QString::fromLatin1(name) + "Row");
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    if (*label) {
        auto* text = new QLabel(QString::fromUtf8(label), row);
        text->setObjectName(QString::fromLatin1(name) + "Label");
        l->addWidget(text);
    }
    auto* spin = new platform::SpinEdit(row);
    spin->setObjectName(name);
    spin->setMinimumWidth(width);
    l->addWidget(spin, 1);
    // The unit's object name, not its text, decides whether the unit label is made. The name also
    // lets code find the label later, as aocbAcquisitionmodeChange does to switch "sec" to
    // "spectra".
    if (*unitName) {
        auto* u = new QLabel(QString::fromUtf8(unit), row);
        u->setObjectName(unitName);
        l->addWidget(u);
    }
    group.addWidget(row, false);
    return spin;
}

// Works as a series of passes in which a later one overrides an earlier one: first the edition
// constants, then the branch for the edition, then the flags that can apply to any edition. It
// looks up widgets by name, so the tab has to be built before it runs.
void applyEditionDeviceCommands(TMainWin& win)
{
    const EditionConstants& c = editionConstants();
    const int ed = coreSettings().EditionVariant;
    const bool rkvSystem = coreSettings().RkvSystem;
    const auto show = [](const char* id, bool visible) {
        if (QAction* a = commandAction(id))
            a->setVisible(visible);
    };
    show("ActionAcqUSB", c.ShowUsbWebcam);
    show("ActionAcqAndorCam", c.ShowAndorCam);
    show("ActionAcqOceanOptics", c.ShowOceanOptics);
    show("ActionAcqBrennix", c.ShowBrennix);
    show("ActionAcqPyxo", c.ShowPyxo);
    show("ActionAcqWasatch", c.ShowWasatch);
    show("ActionAcqAvantes", c.ShowAvantes);
    show("ActionAcqRKV", c.ShowRKV || rkvSystem);
    show("ActionAcqGalvaneOptics", coreSettings().GalvaneAvailable);
    show("ActionAcqBrennixZeltaMora", ed == edition::Strovane);
    // The live post-processing switches: screening takes the output value's place, the
    // mixture analysis takes the place of both.
    const bool mixture = coreSettings().MixAnalysisAvailable;
    // One of the three switches is shown at a time. With both features available the mixture
    // analysis wins; with screening alone, screening shows; with neither, the output value does.
    const bool screening = coreSettings().ScreeningAvailable && !mixture;
    show("ActionAcqPPScreening", screening);
    show("ActionAcqPPScreeningSettings", screening);
    show("ActionAcqPPCreateOutput", !coreSettings().ScreeningAvailable && !mixture);
    show("ActionAcqPPMixAnalysis", mixture);
    show("ActionAcqPPMixAnalysisSettings", mixture);

    QWidget* modeGroup = win.findChild<QWidget*>("atbAcqMeasurementMode");
    QWidget* dark = win.findChild<QWidget*>("agbAcqDark");
    QWidget* reference = win.findChild<QWidget*>("agbAcqReference");
    const auto hideKinds = [&](std::initializer_list<const char*> ids) {
        for (const char* id : ids)
            show(id, false);
    };
    // Where the measurement-mode group goes, its commands go with it (menus included).
    const auto hideModes = [&] {
        modeGroup->hide();
        for (const char* id : MeasurementModeCommands)
            show(id, false);
    };
    if (ed == edition::Kwp) {
        hideModes();
        dark->hide();
        reference->hide();
        reference->setEnabled(false);
    } else if (ed == edition::Tamsorin) {
        if (c.QELDeviceBranding) {
            hideKinds({"ActionAcqUSB", "ActionAcqAndorCam", "ActionAcqOceanOptics", "ActionAcqPyxo",
                       "ActionAcqAvantes", "ActionAcqBrennix"});
            commandAction("ActionAcqWasatch")->setText("QEL Ltd.");
        }
        hideModes();
        // The reference button stays in view here but greyed out, while the Kwp branch hides it as
        // well.
        reference->setEnabled(false);
    } else if (ed == edition::Brimwell) {
        hideKinds({"ActionAcqUSB", "ActionAcqAndorCam", "ActionAcqOceanOptics", "ActionAcqPyxo", "ActionAcqAvantes",
                   "ActionAcqBrennix", "ActionAcqIbsen", "ActionAcqWasatch", "ActionAcqSpectryx"});
        commandAction("ActionAcqASEQ")->setText("Brimwell");
        // Nor does it offer the mixture analysis or the Gaussian deconvolution of the Analyze tab.
        show("ActionMixtureAnalysis", false);
        show("ActionGaussianDeconv", false);
        // The devices of this edition's kind are listed and connected by its Connect.
        for (const char* name : {"agbAcqDeviceType", "lAcqSelectedDeviceType", "cleAcqDevices"})
            if (QWidget* w = win.findChild<QWidget*>(name))
                w->hide();
    }
    // This stands after the edition branches, so when both apply its caption replaces the one set
    // for Brimwell.
    if (c.GalvaneBranding)
        commandAction("ActionAcqASEQ")->setText("Galvane Optics RS");
    // These commands are disabled and not hidden: those still visible after the passes above stay
    // in the menu, greyed out.
    if (c.DisableDevices)
        for (const char* id : {"ActionAcqUSB", "ActionAcqAndorCam", "ActionAcqOceanOptics", "ActionAcqPyxo",
                               "ActionAcqAvantes", "ActionAcqRKV", "ActionAcqWasatch", "ActionAcqASEQ",
                               "ActionAcqIbsen"})
            commandAction(id)->setEnabled(false);
    // Either the edition constant or the setting turns this layout on. It has to follow the show
    // calls at the top, because it hides commands they may just have made visible.
    if (c.RKVSystem || rkvSystem) {
        hideKinds({"ActionAcqUSB", "ActionAcqAndorCam", "ActionAcqOceanOptics", "ActionAcqPyxo", "ActionAcqAvantes",
                   "ActionAcqBrennix"});
        hideModes();
        reference->setEnabled(false);
    }
    // The laser-power edit belongs to the RKV system's layout.
    if (QWidget* row = win.findChild<QWidget*>("aseAcqLaserPowerRow"))
        row->setVisible(c.RKVSystem || rkvSystem);
    // This edition drives no laser of its own; a driven Oxxius laser brings its controls.
    if (ed == edition::Brimwell && !coreSettings().OxxiusLaserAvailable) {
        hideKinds({"ActionAcqLaser", "ActionAcqShutter"});
        for (const char* name : {"acddLaserControl", "atbAcqLaser"})
            if (QWidget* w = win.findChild<QWidget*>(name))
                w->hide();
    }
}

} // namespace

// The caller owns the host and must drop it before the window goes, since it keeps a reference to
// the window.
std::unique_ptr<AcquisitionHost> makeAcquisitionHost(TMainWin& win)
{
    return std::make_unique<MainWinAcquisitionHost>(win);
}

// Finds the controls afresh on each call by object name and type; a name that does not match the
// one given in buildAcquireTab yields null. A null can also be normal: aseExpTimeMarev exists in
// the Marev edition alone.
AcquireControls acquireControls(const TMainWin& win)
{
    AcquireControls c;
    c.cleAcqDevices = win.findChild<platform::CheckListEdit*>("cleAcqDevices");
    c.aocbAcqDeviceIndex = win.findChild<QComboBox*>("aocbAcqDeviceIndex");
    c.lAcqSelectedDeviceType = win.findChild<QLabel*>("lAcqSelectedDeviceType");
    c.aocbAcquisitionmode = win.findChild<QComboBox*>("aocbAcquisitionmode");
    c.aseAcqExpTime = win.findChild<platform::SpinEdit*>("aseAcqExpTime");
    c.aseAcqLooptime = win.findChild<platform::SpinEdit*>("aseAcqLooptime");
    c.lAcqLooptime = win.findChild<QLabel*>("lAcqLooptime");
    c.aocbAcqAveraging = win.findChild<QCheckBox*>("aocbAcqAveraging");
    c.aseAcqAveragingNumber = win.findChild<platform::SpinEdit*>("aseAcqAveragingNumber");
    c.aorgMeasurementMode = win.findChild<platform::RadioGroup*>("aorgMeasurementMode");
    c.aseAcqLaserPower = win.findChild<platform::SpinEdit*>("aseAcqLaserPower");
    c.aseExpTimeMarev = win.findChild<platform::SpinEdit*>("aseExpTimeMarev");
    return c;
}

// Makes the Marev field a copy of the main exposure field, and does nothing when either is absent.
// It runs after user edits and after code changes the main field with signals blocked.
void mirrorMarevExposure(const AcquireControls& c)
{
    if (!c.aseExpTimeMarev || !c.aseAcqExpTime)
        return;
    platform::SpinEdit& second = *c.aseExpTimeMarev;
    const platform::SpinEdit& first = *c.aseAcqExpTime;
    // Without the blocker, setting the second field would write back into the first through the
    // connection made in buildAcquireTab.
    const QSignalBlocker block(&second);
    // Decimals and range come before the value, because setValue rounds to the decimals and clamps
    // to the range in force. A new value of 5000 against an old maximum of 1000 would otherwise be
    // cut to 1000.
    second.setFloatMode(first.isFloatMode(), first.decimals());
    second.setRange(first.minimum(), first.maximum());
    second.setValue(first.value());
    second.setEnabled(first.isEnabled());
}

bool acquisitionPageCurrent(const TMainWin& win)
{
    return win.CurrentPageType == ViewKind::Acquisition || win.CurrentFrameType == ViewKind::Acquisition;
}

// Gives null whenever no acquisition page is current, even if an acquisition frame still exists.
// The handlers below rely on this to ignore edits made then.
TMeasurement* currentMeasurement(const TMainWin& win)
{
    return acquisitionPageCurrent(win) ? TMainWin::measurementOf(win.CurrentAcquisitionFrame) : nullptr;
}

bool spectrometerConnected(const TMeasurement& m)
{
    return m.Spectrometer && m.Spectrometer->Connected;
}

int measurementModeOfItem(int item)
{
    // Indexed by the radio item: intensity gives 5, transmittance 1, reflectance 6 and absorbance
    // 2. An item outside 0 to 3 gives -1, which aorgMeasurementModeClick drops. The order must
    // match the captions in buildAcquireTab.
    static const int modes[] = {5, 1, 6, 2};
    return item >= 0 && item < 4 ? modes[item] : -1;
}

// Creates the controls in the order in which they stand on the tab, gives them their starting
// values, and connects the handlers afterwards so that those values do not run them. The object
// names given here are the keys for acquireControls and the edition pass.
void buildAcquireTab(TMainWin& win)
{
    platform::RibbonPage* page = win.ribbonPage("atpAcquire");

    // Spectrometer and acquisition control.
    platform::RibbonGroup* control = page->addGroup("atbAcqControl", "Spectrometer & Acquisition Control");
    QMenu* kinds = new QMenu(control);
    kinds->setObjectName("apmAcqDeviceTypes");
    for (const DeviceCommand& d : DeviceCommands)
        if (QAction* a = commandAction(d.id))
            kinds->addAction(a);
    control->addMenuButton("agbAcqDeviceType", "Device", QIcon::fromTheme("camera-photo"), kinds, true);
    // The device column is as wide as its longest label text, so no kind is cut short.
    QLabel* kindLabel = control->addLabel("lAcqSelectedDeviceType", "no device type selected");
    // 105 is the floor: a text needing 90 pixels gives a column of 105, one needing 140 gives 140.
    // The device list and the index box below share this width.
    const int column = std::max(105, kindLabel->sizeHint().width());
    kindLabel->setMaximumWidth(column);
    auto* devices = new platform::CheckListEdit("cleAcqDevices", control);
    devices->setFixedWidth(column);
    devices->setToolTip("devices to connect");
    control->addWidget(devices, false);
    QComboBox* index = control->addDropDown("aocbAcqDeviceIndex", {}, column);
    index->setToolTip("device index");
    // The two main buttons keep their captions whole.
    for (const auto& [id, name] : {std::pair{"ActionAcqConnect", "agbAcqConnect"},
                                   std::pair{"ActionAcqAcquire", "agbAcqAcquire"}})
        if (QToolButton* b = actionButton(*control, id, name, true))
            b->setMinimumWidth(b->sizeHint().width());
    QComboBox* mode = control->addDropDown("aocbAcquisitionmode", {}, 90);
    // The item index is stored as AcquisitionMode, and the handlers test for 3 (burst) and 4
    // (loop). Reordering the items or inserting one before the end would change what those numbers
    // select.
    mode->addItems({"single shot", "continuous", "additive", "burst mode", "loop mode"});
    platform::SpinEdit* exposure = spinWithUnit(*control, "aseAcqExpTime", "", "exposure (msec)", "lAcqExpTime", 48);
    // The range is set before the value because setValue clamps; a plain QDoubleSpinBox ends at
    // 99.99, short of the 100 set next. The top of 3600000 msec is one hour.
    exposure->setRange(1, 3600000);
    exposure->setValue(100);
    platform::SpinEdit* loop = spinWithUnit(*control, "aseAcqLooptime", "", "sec", "lAcqLooptime", 48);
    loop->setRange(1, 100000);
    loop->setValue(1);
    // Matches the first item, single shot, which has no use for this field.
    // aocbAcquisitionmodeChange enables it for burst and loop mode.
    loop->setEnabled(false);
    platform::SpinEdit* laserPower = spinWithUnit(*control, "aseAcqLaserPower", "laser power", "mW", "lAcqLaserPower", 50);
    laserPower->setRange(0, 100);
    laserPower->setToolTip("enter laser power (mW)");

    // The Marev edition's acquisition group repeats the exposure: both fields show one value
    // and editing either sets the exposure.
    if (coreSettings().EditionVariant == edition::Marev) {
        platform::RibbonGroup* marev = page->addGroup("atbAcqMarev", "Acquisition");
        platform::SpinEdit* second = spinWithUnit(*marev, "aseExpTimeMarev", "exposure", "msec", "lExpTimeMarev", 60);
        second->setToolTip("exposure time (msec)");
        // An edit here goes by way of the main field, whose own handler writes the measurement and
        // then mirrors back. The mirror blocks this field's signals, so the round trip ends there.
        QObject::connect(second, &QDoubleSpinBox::valueChanged, exposure, [exposure](double v) {
            exposure->setValue(v);
        });
    }

    // Dark, reference and blank spectra, averaging and the measurement mode.
    platform::RibbonGroup* data = page->addGroup("atbAcqDataControl", "Data Control");
    if (QToolButton* dark = actionButton(*data, "ActionAcqDarkspectrum", "agbAcqDark", false)) {
        dark->setMenu(actionMenu(dark, {"ActionAcqSetDark", "ActionAcqViewDark", "ActionAcqRemoveDark"}));
        // A click on the button runs its command, while the arrow beside it opens the menu. The
        // reference button below has no command of its own, so any press on it opens its menu.
        platform::setButtonPopupMode(dark, QToolButton::MenuButtonPopup);
    }
    platform::GlowButton* reference = data->addGlowButton("agbAcqReference", "Reference",
                                                          QIcon::fromTheme("color-mode-hue-shift-positive"), false);
    reference->setMenu(
        actionMenu(reference, {"ActionAcqSetReference", "ActionAcqViewReference", "ActionAcqRemoveReference"}));
    platform::setButtonPopupMode(reference, QToolButton::InstantPopup);
    if (QToolButton* blank = actionButton(*data, "ActionAcqBlankSpectrum", "agbAcqBlank", false)) {
        blank->setMenu(actionMenu(blank, {"ActionAcqSetBlank", "ActionAcqViewBlank", "ActionAcqRemoveBlank"}));
        platform::setButtonPopupMode(blank, QToolButton::MenuButtonPopup);
    }
    auto* averaging = new QCheckBox("averaging", data);
    averaging->setObjectName("aocbAcqAveraging");
    data->addWidget(averaging, false);
    platform::SpinEdit* averages = data->addSpinEdit("aseAcqAveragingNumber", {}, 50);
    averages->setToolTip("number of averages");
    averages->setRange(1, 65535);
    averages->setValue(1);
    // The measurement mode: a group of its own, captioned by the ribbon.
    platform::RibbonGroup* modeGroup = page->addGroup("atbAcqMeasurementMode", "Measurement Mode");
    // The item order is shared with modeCommands below and with the table in
    // measurementModeOfItem; all three have to change together.
    auto* modes = new platform::RadioGroup("aorgMeasurementMode", {},
                                           {"intensity/counts", "transmittance", "reflectance", "absorbance"}, 1,
                                           modeGroup);
    modes->setFlat(true);
    modes->setItemIndex(0);
    const char* modeCommands[] = {"ActionAcqMMIntensity", "ActionAcqMMTransmittance", "ActionAcqMMReflectance",
                                  "ActionAcqMMAbsorbance"};
    for (int i = 0; i < 4; ++i) {
        // The commands of the modes on each item's context menu.
        QAbstractButton* item = modes->item(i);
        if (QAction* a = commandAction(modeCommands[i]))
            item->addAction(a);
        // With this policy Qt builds the context menu from the actions added to the item, so no
        // handler is needed for a right click.
        item->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    modeGroup->addWidget(modes, true);

    buildAcqSettingsGroup(*page);
    buildLaserGroup(win, *page);

    // The live processing switches.
    platform::RibbonGroup* live = page->addGroup("atbAcqPostProcessing", "Live Processing");
    const std::pair<const char*, const char*> switches[] = {
        // The longer captions share a column.
        {"ActionAcqPPAdvBaseline", "agbAcqPPBaseline"},  {"ActionAcqPPRamanShift", "agbAcqPPRaman"},
        {"ActionAcqPPCutoff", "agbAcqPPCutoff"},         {"ActionAcqPPCorrectSensitivity", "agbAcqPPSensitivity"},
        {"ActionAcqPPDerivative", "agbAcqPPDeriv"},      {"ActionAcqPPAdvSmooth", "agbAcqPPSmooth"},
        {"ActionAcqPPSpikeRemoval", "agbAcqPPSpikes"},
    };
    for (const auto& [id, name] : switches) {
        QToolButton* b = actionButton(*live, id, name, false);
        // The step's settings on the button's menu.
        QAction* settings = commandAction((std::string(id) + "Settings").c_str());
        if (b && settings) {
            auto* menu = new QMenu(b);
            menu->addAction(settings);
            b->setMenu(menu);
            platform::setButtonPopupMode(b, QToolButton::MenuButtonPopup);
        }
    }
    if (QToolButton* mixture = actionButton(*live, "ActionAcqPPMixAnalysis", "agbAcqPPMixAnalysis", false)) {
        mixture->setMenu(actionMenu(mixture, {"ActionAcqPPMixAnalysisSettings"}));
        platform::setButtonPopupMode(mixture, QToolButton::MenuButtonPopup);
    }
    if (QToolButton* output = actionButton(*live, "ActionAcqPPCreateOutput", "agbAcqPPOutput", false)) {
        output->setMenu(actionMenu(output, {"ActionAcqPPCreateOutputSettings"}));
        platform::setButtonPopupMode(output, QToolButton::MenuButtonPopup);
    }
    if (QToolButton* screen = actionButton(*live, "ActionAcqPPScreening", "agbAcqPPScreen", false)) {
        screen->setMenu(actionMenu(screen, {"ActionAcqPPScreeningSettings"}));
        platform::setButtonPopupMode(screen, QToolButton::MenuButtonPopup);
    }

    // The mixture result of the chosen spectrum, shown while the live mixture analysis is on.
    platform::RibbonGroup* mix = page->addGroup("apMixAnalysis", "Mixture Analysis");
    // The group owns the label as its Qt parent; the window just keeps a pointer for writing the
    // result.
    win.lMixResult = new QLabel(mix);
    win.lMixResult->setObjectName("lMixResult");
    win.lMixResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mix->addWidget(win.lMixResult, true);
    mix->setVisible(false);
    buildScreeningPanel(win, *page);

    // The user's changes; values set from code emit nothing (the ribbon states block them).
    QObject::connect(mode, &QComboBox::activated, &win, [&win](int i) { aocbAcquisitionmodeChange(win, i); });
    QObject::connect(loop, &QDoubleSpinBox::valueChanged, &win, [&win](double v) { aseAcqLooptimeChange(win, v); });
    QObject::connect(exposure, &QDoubleSpinBox::valueChanged, &win, [&win](double v) {
        aseAcqExpTimeChange(win, v);
        mirrorMarevExposure(acquireControls(win));
    });
    QObject::connect(averaging, &QCheckBox::clicked, &win, [&win](bool on) { aocbAcqAveragingClick(win, on); });
    QObject::connect(averages, &QDoubleSpinBox::valueChanged, &win,
                     [&win](double v) { aseAcqAveragingNumberChange(win, v); });
    QObject::connect(index, &QComboBox::activated, &win, [&win](int i) { aocbAcqDeviceIndexChange(win, i); });
    QObject::connect(modes, &platform::RadioGroup::itemClicked, &win,
                     [&win](int i) { aorgMeasurementModeClick(win, i); });
    QObject::connect(laserPower, &QDoubleSpinBox::valueChanged, &win,
                     [&win](double v) { aseAcqLaserPowerChange(win, v); });

    buildTransferControls(win);
    buildEditionAcquireButtons(win);
    // Comes last because it hides, disables and renames what the steps above have created.
    applyEditionDeviceCommands(win);
}

// ---- the handlers of the controls --------------------------------------------------------

void aocbAcquisitionmodeChange(TMainWin& win, int index)
{
    TMeasurement* m = currentMeasurement(win);
    if (!m)
        return;
    // Stored before the loop field is touched, since aseAcqLooptimeChange reads the mode to decide
    // what the field's number means.
    m->AcquisitionMode = index;
    const AcquireControls c = acquireControls(win);
    // In the other modes the field is merely disabled; it keeps its last caption and number until
    // burst or loop mode is chosen again.
    if (index != 3 && index != 4) {
        c.aseAcqLooptime->setEnabled(false);
        return;
    }
    c.aseAcqLooptime->setEnabled(true);
    // Filling the field must not count as an edit. With a LoopTime of 2500 it shows 2, and an
    // unblocked change would write 2000 back and reset the timer.
    const QSignalBlocker block(c.aseAcqLooptime);
    if (index == 3) {
        c.aseAcqLooptime->setMinimumWidth(44);
        c.lAcqLooptime->setText("spectra");
        c.aseAcqLooptime->setToolTip("number of spectra for rapid acquisition");
        c.aseAcqLooptime->setValue(m->BurstCount);
    } else {
        c.aseAcqLooptime->setMinimumWidth(57);
        c.lAcqLooptime->setText("sec");
        c.aseAcqLooptime->setToolTip("cycle time for loop mode acquisition");
        c.aseAcqLooptime->setValue(std::nearbyint(m->LoopTime / 1000.0));
    }
}

// One field serves two settings: 5 means five spectra in burst mode and 5000 ms in loop mode. In
// any other mode the value is ignored.
void aseAcqLooptimeChange(TMainWin& win, double value)
{
    TMeasurement* m = currentMeasurement(win);
    if (!m)
        return;
    const int v = static_cast<int>(std::nearbyint(value));
    if (m->AcquisitionMode == 3) {
        m->BurstCount = v;
    } else if (m->AcquisitionMode == 4) {
        // The field's top of 100000 seconds gives 100000000, which still fits a 32-bit int.
        m->LoopTime = v * 1000;
        win.AcquisitionTimer->setInterval(m->LoopTime);
    }
}

void aseAcqExpTimeChange(TMainWin& win, double value)
{
    TMeasurement* m = currentMeasurement(win);
    if (!m)
        return;
    const bool fractional = acquireControls(win).aseAcqExpTime->isFloatMode();
    for (std::size_t k = 0; k < m->SelectedDevices.size(); ++k) {
        // Selecting a device makes it the one that m->Spectrometer refers to, so the exposure
        // reaches each selected device in turn.
        m->SelectDevice(k);
        TSpectrometerSettings& p = m->Spectrometer->Parameters;
        if (fractional) {
            // Narrowed to float first, so the number compared is the number written: 0.1 becomes
            // about 0.1000000015. The setter is skipped for a device that already has the value.
            const double v = static_cast<float>(value);
            if (p.FloatExposureTime() != v)
                p.setFloatExposureTime(v);
        } else {
            const int v = static_cast<int>(std::nearbyint(value));
            if (p.ExposureTime() != v)
                p.setExposureTime(v);
        }
    }
    // Runs once, after all devices have the new exposure, and also when none is selected.
    m->UpdateAveraging();
}

void aocbAcqAveragingClick(TMainWin& win, bool checked)
{
    TMeasurement* m = currentMeasurement(win);
    if (!m)
        return;
    SetStatusPanel(3, "");
    m->Averaging = checked;
    // Clearing ParamsDone marks a device's parameters as not yet sent. That is done for parallel
    // acquisition and for the Aseq kind; otherwise the flags stay as they are.
    const bool resend = m->ParallelAcquisition || (m->Spectrometer && m->Spectrometer->DeviceType == devicetype::Aseq);
    if (resend)
        for (std::size_t k = 0; k < m->SelectedDevices.size(); ++k) {
            m->SelectDevice(k);
            m->Spectrometer->Parameters.ParamsDone = false;
        }
    m->UpdateAveraging();
}

void aseAcqAveragingNumberChange(TMainWin& win, double value)
{
    TMeasurement* m = currentMeasurement(win);
    if (!m)
        return;
    m->AverageNumber = static_cast<int>(std::nearbyint(value));
    // Devices that average inside must be told the new number, as must parallel ones.
    if (m->Spectrometer && (m->ParallelAcquisition || m->Spectrometer->DeviceType == devicetype::Aseq))
        for (std::size_t k = 0; k < m->SelectedDevices.size(); ++k)
            m->SelectedDevices[k]->Parameters.ParamsDone = false;
    m->UpdateAveraging();
}

void aocbAcqDeviceIndexChange(TMainWin& win, int index)
{
    TMeasurement* m = currentMeasurement(win);
    // A negative index, which a combo box uses for no selection, is ignored. The index goes to the
    // current spectrometer, not to all selected devices.
    if (m && m->Spectrometer && index >= 0)
        m->Spectrometer->DeviceIndex = index;
}

// Unlike the other handlers this one goes through the frame's ChangeMeasMode and does not write
// the measurement itself.
void aorgMeasurementModeClick(TMainWin& win, int item)
{
    if (!acquisitionPageCurrent(win) || !win.CurrentAcquisitionFrame)
        return;
    const int mode = measurementModeOfItem(item);
    if (mode > 0)
        win.CurrentAcquisitionFrame->ChangeMeasMode(mode);
}

void aseAcqLaserPowerChange(TMainWin& win, double value)
{
    TMeasurement* m = currentMeasurement(win);
    if (!m)
        return;
    // A device that refuses the power says so; the field keeps the value typed.
    runReported([&] {
        for (std::size_t k = 0; k < m->SelectedDevices.size(); ++k) {
            m->SelectDevice(k);
            // The power is rounded to whole milliwatts, so 49.6 is sent as 50. An exception thrown
            // here ends the loop, and devices later in the list are not given the new power.
            m->Spectrometer->Parameters.setLaserPower(static_cast<int>(std::nearbyint(value)));
        }
    });
}

} // namespace ardeno
