// The acquisition settings and the user x calibration of live spectra: the settings dialog of
// the connected device, the calibration switch of the Acquire tab.

#include "shell/Acquire.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/CalibrateDialog.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QTimer>

namespace ardeno {

namespace {

// Both commands show one state, so they are set together. An id that has no registered action is
// skipped.
void setUseCalibrationLook(bool on)
{
    for (const char* id : {"ActionAcqUseCalibration", "ActionAcqCalibrate"})
        if (QAction* a = commandAction(id))
            a->setChecked(on);
}

void ActionAcqSettingsExecute(TMainWin& win)
{
    TMeasurement* m = currentMeasurement(win);
    if (!m)
        return;
    // The device's status is not polled while its settings are edited.
    win.StatusTimer->stop();
    // Its destructor restarts the poll on every way out of the function, an exception from the
    // settings dialog included. The QPointer turns null if the timer is destroyed while the dialog
    // is open, and then nothing is started.
    struct Resume {
        QPointer<QTimer> timer;
        ~Resume()
        {
            if (timer)
                timer->start();
        }
    } resume{win.StatusTimer};
    if (m->Spectrometer && m->Spectrometer->Connected)
        m->Spectrometer->SetParameters();
    else
        ShowMessage(NothingToSetText);
}

// Handed out by reference so that the window stored in it is found again on the next call. The
// QPointer empties itself when the window is destroyed.
QPointer<QWidget>& calibrateWindowSlot()
{
    static QPointer<QWidget> slot;
    return slot;
}

// The one calibration window, created on first use and kept while open; a window closed and
// opened again starts afresh (in the spectra-view setting).
TCalibrateDia* openCalibrateWindow(TMainWin& win, TFrameSpectra* view, TFrameAcquisition* acquisition,
                                   bool forAcquisition)
{
    // The lambda builds the dialog when a new one is needed. The active flag is set there and
    // cleared by the destroyed signal, so it follows the lifetime of the dialog and not its
    // visibility. The clearing lambda captures nothing and therefore cannot refer to a dead
    // object.
    QWidget* w = showToolWindow(
        calibrateWindowSlot(),
        [&win]() -> QWidget* {
            auto* dia = new TCalibrateDia(&win);
            coreSettings().CalibrateDiaActive = true;
            QObject::connect(dia, &QObject::destroyed, [] { coreSettings().CalibrateDiaActive = false; });
            return dia;
        },
        470, 625);
    auto* dia = qobject_cast<TCalibrateDia*>(w);
    if (!dia)
        return nullptr;
    // The flag is only raised here. A window already open for the acquisition keeps it when the
    // pixel calibration command reuses that window.
    if (forAcquisition)
        dia->ForAcquisition = true;
    // Done on every call, also for a window that is already open, so the dialog turns to the view
    // of the latest command. The target comes first, then initialise runs with it in place.
    dia->setTarget(view, acquisition);
    dia->initialise();
    return dia;
}

void ActionAcqCalibrateExecute(TMainWin& win)
{
    TFrameAcquisition* frame = win.CurrentAcquisitionFrame;
    TMeasurement* m = currentMeasurement(win);
    if (!frame || !m)
        return;
    TFrameSpectra* live = frame->acqu_frame;
    // The calibration works on a live spectrum, so one must have been taken before the window is
    // opened.
    if (!live || live->Spektren.empty()) {
        ShowMessage(calibtext::NoSpectrum);
        win.SetRibbons();
        return;
    }
    openCalibrateWindow(win, live, frame, true);
    win.SetRibbons();
    win.SetRibbons();
}

void ActionXAxisPixelCalExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (seriesCount(view) < 1)
        return;
    openCalibrateWindow(win, view, nullptr, false);
    win.SetRibbons();
    view->Setachsen();
}

} // namespace

// The click has already inverted the button when this runs. Each refusal therefore unchecks both
// buttons explicitly and leaves UseCalibration alone, while the successful path copies the look
// from the flag.
void ActionAcqUseCalibrationExecute(TMainWin& win)
{
    win.DetectCurrentview();
    TMeasurement* m = currentMeasurement(win);
    if (!m) {
        setUseCalibrationLook(false);
        return;
    }
    const TSpectrometer* s = m->Spectrometer;
    if (!s || !s->Connected) {
        ShowMessage(CalibrationNeedsConnectionText);
        setUseCalibrationLook(false);
        return;
    }
    // One coefficient or none is refused; two are the least that pass.
    if (s->Parameters.x_coefficients.size() <= 1) {
        ShowMessage(NoCalibrationCoefficientsText);
        setUseCalibrationLook(false);
        return;
    }
    m->UseCalibration = !m->UseCalibration;
    setUseCalibrationLook(m->UseCalibration);
    // The live view is refreshed from here only when it has a curve and no run or pass is under
    // way.
    if (m->liveView && !m->liveView->Spektren.empty() && !m->Acquiring && !m->PassRunning)
        m->PlotUpdateLiveSpec(false);
}

// The buttons are made from actions looked up by id, so registerAcqSettingsCommands must have had
// its commands registered before this runs. A missing action just leaves its button out.
void buildAcqSettingsGroup(platform::RibbonPage& page)
{
    platform::RibbonGroup* group = page.addGroup("atbAcqSettings", "Settings & Calibration");
    if (QAction* a = commandAction("ActionAcqSettings"))
        group->addLargeButton(a, "agbAcqSettings");
    // A toggle whose pressed state follows the measurement.
    if (QAction* a = commandAction("ActionAcqUseCalibration"))
        group->addSmallButton(a, "agbAcqUseCalibration");
    if (QAction* a = commandAction("ActionAcqCalibrate"))
        group->addSmallButton(a, "agbAcqCalibrate");
}

void registerAcqSettingsCommands(std::vector<CommandDef>& c)
{
    // The commands given null for page and group get their buttons from buildAcqSettingsGroup,
    // under the same ids. Renaming an id means changing it there and in setUseCalibrationLook too.
    c.push_back(ribbonCommand("ActionAcqSettings", "Settings", Guard::Q, 0, ActionAcqSettingsExecute, nullptr, nullptr));
    c.push_back(ribbonCommand("ActionAcqCalibrate", "enter/ execute calibration", Guard::Q, 0, ActionAcqCalibrateExecute,
                              nullptr, nullptr, true));
    c.push_back(ribbonCommand("ActionXAxisPixelCal", "X Axis Pixel Calibration...", Guard::S, 1,
                              ActionXAxisPixelCalExecute, "atpProcess", "atbTransform"));
    c.push_back(ribbonCommand("ActionAcqUseCalibration", "calibr. x axis", Guard::Free, 0, ActionAcqUseCalibrationExecute,
                              nullptr, nullptr, true));
}

} // namespace ardeno
