// The laser controls of the Acquire tab: the laser and shutter commands, the laser drop-down
// with its power track bar, parameter and state labels, and the display of a laser's polled
// state. The laser is the one the edition drives for the current spectrometer: the Oxxius
// laser where laser control is offered, in edition 4 the Velquor or Coherent laser by the
// spectrometer's laser type; a spectrometer with a laser of its own is switched through its
// settings.

#include "shell/Acquire.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "acquisition/SerialLasers.h"
#include "core/CoreSettings.h"
#include "core/Prompts.h"
#include "platform/ribbon/Ribbon.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <exception>
#include <tuple>

namespace ardeno {

namespace {

// Finds the slider by the object name buildLaserGroup gives it. The result is null until that
// group exists, so callers test it.
QSlider* powerBar(TMainWin& win)
{
    return win.findChild<QSlider*>("atbLaserPower");
}

// Shows the position of the bar, not a value read from the laser. The bar must therefore be set
// before this is called.
void showPowerText(TMainWin& win)
{
    auto* dropDown = win.findChild<QToolButton*>("acddLaserControl");
    QSlider* bar = powerBar(win);
    if (dropDown && bar)
        dropDown->setText(QString::number(bar->value()) + "% power");
}

// Changes the picture only. The action's checked state is set separately, and callers keep the two
// in step.
void setLaserImage(bool on)
{
    if (QAction* a = commandAction("ActionAcqLaser"))
        a->setIcon(QIcon::fromTheme(on ? "media-playback-start" : "media-playback-pause"));
}

void setShutterImage(bool open)
{
    if (QAction* a = commandAction("ActionAcqShutter"))
        a->setIcon(QIcon::fromTheme(open ? "media-playback-stop" : "media-eject"));
}

// The connected spectrometer of the current acquisition view, or null with the command's
// action and picture reset and the user told.
TSpectrometer* connectedSpectrometer(TMainWin& win, const char* id, void (*image)(bool))
{
    TSpectrometer* s = win.CurrentAcquisitionFrame->Measurement->Spectrometer;
    if (s && s->Connected)
        return s;
    commandAction(id)->setChecked(false);
    image(false);
    ShowMessage(ConnectFirstText);
    return nullptr;
}

// Runs a laser operation; an error of the serial line or of a reply is shown, not thrown.
template <class F>
void guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
}

// Switches the laser to the opposite of its own reported state, not of the button's, so a button
// that is out of step corrects itself with the click.
void ActionAcqLaserExecute(TMainWin& win)
{
    if (RefusedOutsideAcquisition(win, "ActionAcqLaser"))
        return;
    TSpectrometer* s = connectedSpectrometer(win, "ActionAcqLaser", setLaserImage);
    if (!s)
        return;
    QAction* a = commandAction("ActionAcqLaser");
    // Qt toggles a checkable action before its handler runs, so the inverse is the old state. It
    // remains the answer if no laser matches or the operation throws before a new state is read.
    bool running = !a->isChecked(); // the state before the click
    // Laser control through the Oxxius setting takes precedence over the lasers chosen by
    // Laser_Type. If it is offered but no laser object exists, nothing is switched and the button
    // returns to its old state.
    if (coreSettings().OxxiusLaserAvailable || s->kwpLaser()) {
        guarded([&] {
            if (coreSettings().OxxiusLaserAvailable) {
                if (TOxxiusLaser* o = s->Oxxius_Laser.get()) {
                    o->setLaserRunning(!o->LaserRunning());
                    // The state is read back after the request, so the button follows what the
                    // laser object reports.
                    running = o->LaserRunning();
                }
            } else if (s->Laser_Type == 1 && s->Velquor_Laser) {
                s->Velquor_Laser->setLaserRunning(!s->Velquor_Laser->LaserRunning());
                running = s->Velquor_Laser->LaserRunning();
            } else if (s->Laser_Type == 2 && s->Coherent_Laser) {
                s->Coherent_Laser->setLaserRunning(!s->Coherent_Laser->LaserRunning());
                running = s->Coherent_Laser->LaserRunning();
            }
        });
    } else if (s->Wasatch_Laser) {
        guarded([&] {
            s->Parameters.setLaserOn(!s->Parameters.LaserOn());
            running = s->Parameters.LaserOn();
            // The bar's power is passed on with each switch, as the spectrometer's settings may
            // hold another value.
            if (QSlider* bar = powerBar(win))
                s->Parameters.setLaserPower(bar->value());
        });
    }
    // Overrides the toggle Qt made on the click: if the laser was off and switching it on failed,
    // the button goes back to unchecked.
    a->setChecked(running);
    setLaserImage(running);
    showPowerText(win);
}

// Works like the laser command: the old state is assumed, replaced by the shutter's reported state
// if the operation succeeds, and then written to action and picture.
void ActionAcqShutterExecute(TMainWin& win)
{
    if (RefusedOutsideAcquisition(win, "ActionAcqShutter"))
        return;
    TSpectrometer* s = connectedSpectrometer(win, "ActionAcqShutter", setShutterImage);
    if (!s)
        return;
    QAction* a = commandAction("ActionAcqShutter");
    bool open = !a->isChecked();
    auto* button = win.findChild<QWidget*>("agbAcqShutter");
    // A disabled ribbon button blocks the operation even when the action is triggered in another
    // way; a missing button does not.
    if (!button || button->isEnabled()) {
        guarded([&] {
            if (coreSettings().OxxiusLaserAvailable && s->Oxxius_Laser) {
                s->Oxxius_Laser->setShutterOpen(!s->Oxxius_Laser->ShutterOpen());
                open = s->Oxxius_Laser->ShutterOpen();
            } else if (s->Velquor_Laser) {
                s->Velquor_Laser->setShutterOpen(!s->Velquor_Laser->ShutterOpen());
                open = s->Velquor_Laser->ShutterOpen();
            }
        });
    }
    a->setChecked(open);
    setShutterImage(open);
}

// The laser panel serves an acquisition view whose edition drives a laser.
TSpectrometer* laserPanelSpectrometer(TMainWin& win)
{
    TMeasurement* m = currentMeasurement(win);
    TSpectrometer* s = m ? m->Spectrometer : nullptr;
    if (!s || (!coreSettings().OxxiusLaserAvailable && !s->kwpLaser()))
        return nullptr;
    return s;
}

} // namespace

// Runs on each change of the bar's value, by mouse or keyboard. Without a connected spectrometer
// nothing is sent and the drop-down's text stays.
void atbLaserPowerChanged(TMainWin& win, int position)
{
    TMeasurement* m = currentMeasurement(win);
    TSpectrometer* s = m ? m->Spectrometer : nullptr;
    if (!s || !s->Connected)
        return;
    guarded([&] {
        if (coreSettings().OxxiusLaserAvailable && s->Oxxius_Laser)
            s->Oxxius_Laser->setLaserpower_proz(position);
        else if (s->kwpLaser() && s->Velquor_Laser)
            s->Velquor_Laser->setLaserpower_proz(position);
        else if (s->Wasatch_Laser)
            s->Parameters.setLaserPower(position);
    });
    // Outside guarded, so the text follows the bar even when the laser refused the value.
    showPowerText(win);
}

// Refreshes the panel just before it opens. In each branch the parameters are queried before
// statusDisplay is taken. If a query throws, showLaserStatus is skipped and the labels keep their
// last texts.
void acddLaserControlDropDown(TMainWin& win)
{
    TSpectrometer* s = laserPanelSpectrometer(win);
    if (!s)
        return;
    guarded([&] {
        if (coreSettings().OxxiusLaserAvailable && s->Oxxius_Laser) {
            s->Oxxius_Laser->QueryParameters();
            showLaserStatus(win, s->Oxxius_Laser->statusDisplay());
        } else if (s->Laser_Type == 1 && s->Velquor_Laser) {
            s->Velquor_Laser->QueryParameters();
            showLaserStatus(win, s->Velquor_Laser->statusDisplay());
        } else if (s->Laser_Type == 2 && s->Coherent_Laser) {
            s->Coherent_Laser->QueryParameters();
            showLaserStatus(win, s->Coherent_Laser->statusDisplay());
        }
    });
    showPowerText(win);
}

// Carries a status from the laser to the controls without sending anything back. Each control is
// looked up and tested on its own, so it also works when parts of the group are absent.
void showLaserStatus(TMainWin& win, const LaserStatus& status)
{
    if (QAction* a = commandAction("ActionAcqLaser")) {
        a->setChecked(status.laserRunning);
        setLaserImage(status.laserRunning);
    }
    if (QAction* a = commandAction("ActionAcqShutter")) {
        // Without a shutter state the button shows the action's own.
        if (status.shutterOpen)
            a->setChecked(*status.shutterOpen);
        // Read from the action after the optional update, so picture and checked state agree in
        // both cases.
        setShutterImage(a->isChecked());
    }
    if (QSlider* bar = powerBar(win)) {
        // Without the block, setValue would emit valueChanged and atbLaserPowerChanged would send
        // the polled power back to the laser: a reported 40 would return as a request for 40.
        // QSlider limits the value to its range of 0 to 100.
        const QSignalBlocker block(bar);
        bar->setValue(status.powerPercent);
    }
    // Needed here because the blocked signal cannot update the text.
    showPowerText(win);
    if (auto* params = win.findChild<QLabel*>("lLaserParams"))
        params->setText(QString::fromStdString(status.params));
    if (auto* state = win.findChild<QLabel*>("lSystemState")) {
        state->setText(QString::fromStdString(status.stateText));
        state->setStyleSheet(status.stateGood ? "color: green; font-weight: bold" : "color: red; font-weight: bold");
    }
}

// Creates the controls that the rest of the code finds again by object name, so a name changed
// here must change in the lookups too. The commands' actions must exist beforehand, or their
// buttons are left out.
void buildLaserGroup(TMainWin& win, platform::RibbonPage& page)
{
    platform::RibbonGroup* group = page.addGroup("atbAcqLaser", "Laser");
    if (QAction* a = commandAction("ActionAcqLaser"))
        group->addLargeButton(a, "agbAcqLaser");
    if (QAction* a = commandAction("ActionAcqShutter"))
        group->addLargeButton(a, "agbAcqShutter");
    setLaserImage(false);
    setShutterImage(false);

    // The drop-down's panel: power bar, parameters and state.
    auto* menu = new QMenu(group);
    menu->setObjectName("acddLaserControlPanel");
    auto* panel = new QWidget(menu);
    auto* layout = new QVBoxLayout(panel);
    auto* bar = new QSlider(Qt::Horizontal, panel);
    bar->setObjectName("atbLaserPower");
    // The bar's value is used directly as a percentage by the power setters and the drop-down's
    // text.
    bar->setRange(0, 100);
    layout->addWidget(bar);
    auto* params = new QLabel(panel);
    params->setObjectName("lLaserParams");
    layout->addWidget(params);
    // This text and the red colour stand until the first showLaserStatus replaces them.
    auto* state = new QLabel("laser not yet stabilized", panel);
    state->setObjectName("lSystemState");
    state->setStyleSheet("color: red; font-weight: bold");
    layout->addWidget(state);
    // A QMenu holds actions, not plain widgets; the QWidgetAction wraps the panel and takes
    // ownership of it.
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(panel);
    menu->addAction(holder);
    group->addMenuButton("acddLaserControl", "laser power", QIcon::fromTheme("preferences-system"), menu, false);

    // aboutToShow comes before the menu is visible, so the panel opens with the queried values.
    // With win as the context object, both connections end when the window is destroyed, and the
    // captured reference is not used after that.
    QObject::connect(menu, &QMenu::aboutToShow, &win, [&win] { acddLaserControlDropDown(win); });
    QObject::connect(bar, &QSlider::valueChanged, &win, [&win](int v) { atbLaserPowerChanged(win, v); });
}

// Gives code outside this unit access to the laser picture; the action's checked state is left
// alone.
void showLaserImage(bool on)
{
    setLaserImage(on);
}

// The ids must equal those passed to commandAction above, because pictures and checked states are
// set through that lookup. The commands have to be registered before buildLaserGroup asks for
// their actions.
void addLaserCommands(std::vector<CommandDef>& c)
{
    for (const auto& [id, caption, run] :
         {std::tuple{"ActionAcqLaser", "Laser", &ActionAcqLaserExecute},
          std::tuple{"ActionAcqShutter", "Shutter", &ActionAcqShutterExecute}})
        c.push_back(ribbonCommand(id, caption, Guard::Free, 0, run, nullptr, nullptr, true));
}

} // namespace ardeno
