/*
 * Changes the Acquire tab's controls for a connected Wasatch device and undoes it later. Each
 * change first stores the control's present state in saved_, and every call of show() begins by
 * playing that list back and clearing it, so a new connect starts from the original layout. Names
 * resolve to a command action or else to a widget, and both are handled as QObject.
 */
#include "shell/WasatchLayout.h"

#include "shell/Acquire.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "acquisition/WasatchDriver.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"

#include <QAction>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

namespace ardeno {

namespace {

QObject* control(TMainWin& win, const char* name)
{
    if (QAction* a = commandAction(name))
        return a;
    return win.findChild<QWidget*>(name);
}

bool shownOf(QObject* o)
{
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isVisible();
    // isHidden() is the control's own setting; isVisible() would also be false while its tab is
    // not the current one.
    return !static_cast<QWidget*>(o)->isHidden();
}

bool enabledOf(QObject* o)
{
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isEnabled();
    return static_cast<QWidget*>(o)->isEnabled();
}

void set(QObject* o, bool visible, bool enabled)
{
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setVisible(visible);
        a->setEnabled(enabled);
    } else {
        static_cast<QWidget*>(o)->setVisible(visible);
        static_cast<QWidget*>(o)->setEnabled(enabled);
    }
}

} // namespace

void WasatchLayout::change(const char* name, bool visible, bool enabled)
{
    QObject* o = control(win_, name);
    if (!o)
        return;
    saved_.push_back({o, shownOf(o), enabledOf(o)});
    set(o, visible, enabled);
}

// The states go back in reverse because a control can be saved twice. With a laser model and
// OxxiusLaserAvailable, lSystemState is first hidden and then shown; its second entry holds
// "hidden", its first the original state, and the first must be applied last.
void WasatchLayout::show(bool connected, bool laserModel, bool laserOn)
{
    // Back to the tab as it was (also before a second connect).
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        if (it->control)
            set(it->control, it->visible, it->enabled);
    saved_.clear();
    if (!connected)
        return;
    if (laserModel) {
        change("atbAcqLaser", true, true);
        change("ActionAcqLaser", true, true);
        change("agbAcqLaser", true, true);
        change("ActionAcqShutter", true, true);
        change("agbAcqShutter", true, false);
        change("acddLaserControl", true, true);
        change("aseAcqLaserPowerRow", false, true);
        change("lSystemState", false, true);
        // The measurement-mode menu entries give way to the laser (back at disconnect).
        for (const char* mode : MeasurementModeCommands)
            change(mode, false, true);
        if (QAction* laser = commandAction("ActionAcqLaser"))
            laser->setChecked(laserOn);
        showLaserImage(laserOn);
        // The power bar shows the device's power.
        if (auto* bar = win_.findChild<QSlider*>("atbLaserPower")) {
            // Without the blocker, setting the value would emit valueChanged as if the user had
            // moved the bar.
            const QSignalBlocker block(bar);
            bar->setValue(wasatchDriver().WasatchLaserPower);
        }
        if (auto* dropDown = win_.findChild<QToolButton*>("acddLaserControl"))
            dropDown->setText(QString::number(wasatchDriver().WasatchLaserPower) + "% power");
    }
    const int ed = coreSettings().EditionVariant;
    if (coreSettings().OxxiusLaserAvailable) {
        change("lSystemState", true, true);
    } else if (ed != edition::Kwp && ed != edition::Tamsorin) {
        change("atbAcqMeasurementMode", false, true);
        // Passing the current visibility back leaves only the enabled state changed.
        if (QObject* reference = control(win_, "agbAcqReference"))
            change("agbAcqReference", shownOf(reference), false);
    }
}

} // namespace ardeno
