// Commands of the Acquire ribbon page: the device kinds, Connect and Acquire, dark,
// reference and blank spectra, the measurement modes and the live processing switches.
//
// Connect, Acquire and the switches are toggles: their action's checked state is the
// button's pressed state, which a click (or trigger()) inverts before the handler runs.

#include "shell/Acquire.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/RibbonStates.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Blinker.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/AvantesDriver.h"
#include "acquisition/BroadcomDriver.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/EventPump.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Screening.h"
#include "database/ScreeningDia.h"
#include "core/StatusFeedback.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/ViewPager.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace ardeno {

namespace {

// A refused toggle's button goes back to where it was.
void springBack(const char* id)
{
    // setChecked does not emit triggered, so undoing the press this way does not count as another
    // click. Actions that are not checkable are left as they are.
    if (QAction* a = commandAction(id); a && a->isCheckable())
        a->setChecked(!a->isChecked());
}

// Outside an acquisition page a toggle shows the no-entry cursor for a moment and its
// button springs back.
bool refusedOutside(TMainWin& win, const char* id)
{
    // The current view is determined afresh first, because the test below and the callers after it
    // rely on CurrentAcquisitionFrame matching the page on screen.
    win.DetectCurrentview();
    if (acquisitionPageCurrent(win) && win.CurrentAcquisitionFrame)
        return false;
    // Override cursors are stacked by Qt, so this one must be matched by exactly one restore after
    // the 350 ms.
    QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
    Delay(350);
    QGuiApplication::restoreOverrideCursor();
    springBack(id);
    return true;
}

// The command needs a connected spectrometer; says so otherwise.
bool needsConnection(const TMeasurement& m, const char* id = nullptr)
{
    // The id is given only by toggles, whose button was already inverted by the click. Plain
    // commands pass none, as they have no pressed state to undo.
    if (spectrometerConnected(m))
        return true;
    ShowMessage(NotConnectedText);
    if (id)
        springBack(id);
    return false;
}

// Dereferences without a test, so a current acquisition frame is a precondition. The toggles
// establish it by calling refusedOutside first; keep that order when adding a command.
TMeasurement& measurement(TMainWin& win)
{
    return *win.CurrentAcquisitionFrame->Measurement;
}

void setAcquireLook(bool running)
{
    if (QAction* a = commandAction("ActionAcqAcquire")) {
        a->setIcon(QIcon::fromTheme(running ? "media-playback-stop" : "media-record"));
        // The caption becomes "Pause" only during a run in the KWP edition. In other editions just
        // the icon tells a running acquisition from an idle one.
        a->setText(running && coreSettings().EditionVariant == edition::Kwp ? "Pause" : "Acquire");
    }
}

// Ties a ribbon command to a device type. The type is not a unique key: ActionAcqAndorCam and
// ActionAcqBrennixZeltaMora both stand for devicetype::Andor, so code that goes from a type back
// to a command has to decide between them.
struct KindCommand {
    const char* id;
    int type;
    const char* caption;
};
constexpr KindCommand KindCommands[] = {
    {"ActionAcqAndorCam", devicetype::Andor, "Andor cam"},
    {"ActionAcqAvantes", devicetype::Avantes, "Avantes"},
    {"ActionAcqPyxo", devicetype::Pyxo, "Pyxo"},
    {"ActionAcqOceanOptics", devicetype::OceanOptics, "Ocean Optics"},
    {"ActionAcqBrennix", devicetype::Brennix, "Brennix"},
    {"ActionAcqBrennixZeltaMora", devicetype::Andor, "Brennix ZELTA-Mora"},
    {"ActionAcqRKV", devicetype::Rkv, "RKV system"},
    {"ActionAcqGalvaneOptics", devicetype::GalvaneOptics, "Galvane Optics"},
    {"ActionAcqASEQ", devicetype::Aseq, "ASEQ"},
    {"ActionAcqUSB", devicetype::Webcam, "USB webcam"},
    {"ActionAcqWasatch", devicetype::Wasatch, "Wasatch Photonics"},
    {"ActionAcqIbsen", devicetype::Ibsen, "Ibsen Photonics"},
    {"ActionAcqSpectryx", devicetype::Spectryx, "Spectryx"},
    {"ActionAcqBroadcom", devicetype::Broadcom, "Broadcom/rgb photonics"},
};

// Only the chosen kind's command is checked; none when kind is -1.
void checkKindCommand(const char* chosen)
{
    // The comparison is by text, not by pointer. A null id unchecks the whole row, which is what
    // happens when a type has no command in the table.
    for (const KindCommand& k : KindCommands)
        if (QAction* a = commandAction(k.id))
            a->setChecked(chosen && std::string_view(k.id) == chosen);
}

// The settings file a device kind loads when it connects.
std::string settingsFileOf(int type)
{
    // An empty result means that there is no file for this kind; it is still handed to
    // SetLoadedParameters on connecting. Brennix has a file only in the edition marked as a
    // Brennix system, where it shares the one of Andor and RKV.
    switch (type) {
    case devicetype::Aseq: return options().Acquire_ASEQ_Settings;
    case devicetype::Pyxo: return editionConstants().DefaultDeviceSettingsFile;
    case devicetype::Andor:
    case devicetype::Rkv: return SharedDeviceSettingsFile();
    case devicetype::Brennix: return editionConstants().BrennixSystem ? SharedDeviceSettingsFile() : std::string();
    default: return {};
    }
}

// ---- Acquire ----------------------------------------------------------------------------

// An error that ended a run reaches the user once the run is cleaned up.
void showRunError(const std::exception_ptr& error)
{
    // An empty exception_ptr stands for a run without an error. It must be tested here, since
    // rethrowing an empty one is not allowed.
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
}

// One run of the acquisition mode, from the press that starts it to its end.
void runAcquisition(TMainWin& win, QPointer<TFrameAcquisition> frame)
{
    // The raw pointers and references taken here hang on the frame, and the user can close its
    // view whenever events are pumped. The QPointer tells whether it still exists, so it has to be
    // tested after pumping and before m, view or s are used again.
    QAction* a = commandAction("ActionAcqAcquire");
    TMeasurement* m = frame->Measurement.get();
    TFrameSpectra* view = frame->acqu_frame;
    AcquisitionHost& host = acquisitionHost();
    TSpectrometer& s = *m->Spectrometer;
    // Kept as a copy because the user may pick another mode during the run. The cleanup must
    // follow the mode that was started, and restartOnModeChange detects the change by comparing
    // with this value.
    const int mode = m->AcquisitionMode;

    setAcquireLook(true);
    m->Acquiring = true;
    m->DeviceFault = false;
    const int exposure = s.Parameters.ExposureTime();
    // A long pass gets the other progress style. With averaging the whole series counts: 200 ms
    // times 10 gives 2000 and qualifies, while a single exposure of exactly 1000 does not.
    if ((m->Averaging && exposure * m->AverageNumber > 1000) || (!m->Averaging && exposure > 1000)) {
        host.setProgressStyle(true);
        host.setProgress(0);
    }
    // The status poll rests while the device is busy with the run and is started again in the
    // cleanup below.
    win.StatusTimer->stop();
    m->FirstTickCount = TickCountMs();
    // Everything from this index on was added by the run. The burst mode uses it at the end to
    // draw only its own curves.
    const std::size_t firstCurve = view->Spektren.size();

    // Escape stops a running acquisition as the second press does.
    const auto escaped = [&win, a, &m]() {
        if (!win.EscapeGedrueckt)
            return false;
        // The key press is consumed here, otherwise it would stop the next run as well.
        win.EscapeGedrueckt = false;
        a->setChecked(false);
        m->Acquiring = false;
        return true;
    };
    // A mode chosen during the run restarts the command in that mode.
    const auto restartOnModeChange = [&win, a, &m, mode]() {
        // The action is unchecked first so that trigger() flips it to checked, which the handler
        // reads as a start. The new run then executes nested inside this call. When it returns,
        // its cleanup has left the action unchecked and Acquiring false, so the loop of the outer
        // run ends too.
        if (m->AcquisitionMode == mode)
            return false;
        a->setChecked(false);
        m->Acquiring = false;
        // The loop timer must not tick into the run that is about to start in another mode.
        if (mode == 4)
            win.AcquisitionTimer->stop();
        a->trigger();
        return true;
    };

    // Between the passes of a running mode: false when the view went away meanwhile.
    const auto betweenPasses = [&]() {
        if (!frame)
            return false;
        // The result is not needed: Escape has unchecked the action and cleared Acquiring, and the
        // loop conditions read those.
        escaped();
        host.setProgress(0);
        // The frame is tested again after a restart, because the nested run pumps events of its
        // own and the view may have been closed during it. Without a restart the answer is true.
        return !(restartOnModeChange() && !frame);
    };

    // Errors are held back rather than passed on, so that the timers, the device and the buttons
    // are reset before the message appears.
    std::exception_ptr error;
    try {
        switch (mode) {
        case 1:
            m->UpdateStatus();
            // The screening timer runs only if an exposure is shorter than its interval. With an
            // interval of 500, an exposure of 499 starts it and 500 does not.
            if (m->pp_Screening && exposure < win.ScreeningTimer->interval())
                win.ScreeningTimer->start();
            s.setRunTillAbort(true);
            // Repeats passes until stopped. The test stands at the end, so there is at least one
            // pass.
            do {
                m->PlotUpdateLiveSpec(m->Acquiring);
                // Lets the second press through. ActionAcqAcquireExecute then runs nested in this
                // call and clears Acquiring, which the loop condition sees.
                ProcessEvents();
                if (!betweenPasses())
                    return;
            } while (a->isChecked() && m->Acquiring);
            break;
        case 3:
            s.setRunTillAbort(true);
            m->UpdateStatus();
            // The counter starts at 1 because it is also shown, as in " 2 of 5 acquisitions".
            for (int i = 1; i <= m->BurstCount; ++i) {
                m->PlotUpdateLiveSpec(m->Acquiring);
                SetStatusPanel(0, " " + std::to_string(i) + " of " + std::to_string(m->BurstCount) + " acquisitions");
                // The stop press is taken between passes; a stopped burst ends here.
                ProcessEvents();
                if (!frame)
                    return;
                // Only Escape is looked at here, not a change of mode: a burst keeps the mode it
                // was started in until it is complete or stopped.
                escaped();
                if (!m->Acquiring || !a->isChecked())
                    break;
            }
            break;
        case 4:
            // The interval has to leave 100 ms beyond the exposure. With an exposure of 500, a
            // loop time of 599 is refused and 600 is accepted. The break leads into the common
            // cleanup, so the button springs back there.
            if (m->LoopTime < exposure + 100) {
                ShowMessage(LoopTooShortText);
                break;
            }
            s.setRunTillAbort(true);
            // The first pass is made directly; otherwise the user would wait a full interval
            // before seeing a spectrum.
            m->PlotUpdateLiveSpec(m->Acquiring);
            win.AcquisitionTimer->setInterval(m->LoopTime);
            do {
                // Started on the first turn and again whenever it is found stopped, so the ticks
                // continue for as long as the loop does.
                if (!win.AcquisitionTimer->isActive())
                    win.AcquisitionTimer->start();
                // The timer's ticks run the passes while the run waits for them.
                Delay(10);
                if (!betweenPasses())
                    return;
            } while (a->isChecked() && !m->DeviceFault);
            break;
        // Any other mode makes a single pass and goes straight to the cleanup.
        default:
            m->PlotUpdateLiveSpec(m->Acquiring);
            break;
        }
    } catch (...) {
        error = std::current_exception();
    }
    // With the frame gone, m, view and s must not be touched any more, so the cleanup that uses
    // them is left out.
    if (!frame)
        return;

    // The end of the run, also after an error.
    win.ScreeningTimer->stop();
    // Switched back here for all modes, including those that did not turn it on, so that the
    // device does not stay in continuous running.
    s.setRunTillAbort(false);
    if (mode == 4)
        win.AcquisitionTimer->stop();
    m->Acquiring = false;
    if (mode == 4) {
        view->Setachsen();
        win.SetRibbons();
    } else {
        m->UpdateStatus();
    }
    setAcquireLook(false);

    host.setProgressStyle(false);
    // Terminate comes before the status poll is resumed, so polling does not overlap with the end
    // of the acquisition.
    m->Terminate();
    // Needed for runs that end by themselves, such as a complete burst or a single pass, where no
    // second press has released the button.
    a->setChecked(false);
    win.StatusTimer->start();
    if (mode == 3 && !m->LiveSaving) {
        // The burst's copies are drawn at its end.
        for (std::size_t i = firstCurve; i < view->Spektren.size(); ++i)
            view->ChartAddSpectrum(view->Spektren[i].get(), false);
        view->ReCalcPlotSpectra();
        for (int i = 0; i < static_cast<int>(view->Spektren.size()); ++i)
            view->UpdateChartLegende(i);
        view->Setachsen();
        SetStatusPanel(0, " " + std::to_string(view->Spektren.size()) + " Spectra");
    }
    win.SetRibbons();
    if (m->DeviceFault)
        SetStatusPanel(0, DeviceFaultStopText);
    showRunError(error);
}

// ---- dark, reference, blank ---------------------------------------------------------------

enum class Stored { Dark, Reference, Blank };

// Serves dark and blank only; anything but Dark is handled as Blank. The reference is switched
// through the measurement mode and must not be passed here.
void toggleSubtraction(TMainWin& win, Stored which)
{
    const bool dark = which == Stored::Dark;
    const char* id = dark ? "ActionAcqDarkspectrum" : "ActionAcqBlankSpectrum";
    if (refusedOutside(win, id))
        return;
    TMeasurement& m = measurement(win);
    if (!needsConnection(m, id))
        return;
    // A reference to the flag in the measurement, so one code path below changes either of them.
    bool& flag = dark ? m.DarkSubtract : m.Blanksubtract;
    if (hasSpectrum(dark ? m.DarkSpec : m.BlankSpec)) {
        flag = !flag;
        // The button is set from the flag instead of relying on the click's own inversion, which
        // keeps the two together even if they had drifted apart.
        commandAction(id)->setChecked(flag);
        m.PlotUpdateLiveSpec(false);
        win.SetRibbons();
    } else {
        ShowMessage(dark ? "Dark subtraction cannot be activated: \r\nno dark spectrum present!"
                         : "Blank subtraction cannot be activated: \r\nno blank spectrum present!");
        if (!dark)
            m.Blanksubtract = false;
        commandAction(id)->setChecked(false);
    }
    win.AdvToolBarPager1->update();
}

void setStored(TMainWin& win, Stored which)
{
    TMeasurement& m = measurement(win);
    // Storing a reference is possible without a connected spectrometer; dark and blank spectra
    // need one.
    if (which != Stored::Reference && !needsConnection(m))
        return;
    switch (which) {
    case Stored::Dark: m.UpdateDarkSpec(); break;
    case Stored::Reference: m.UpdateRefSpec(); break;
    case Stored::Blank: m.UpdateBlankSpec(); break;
    }
    win.SetRibbons();
}

void viewStored(TMainWin& win, Stored which)
{
    TMeasurement& m = measurement(win);
    // Unlike storing, viewing asks for a connection for all three kinds.
    if (!needsConnection(m))
        return;
    switch (which) {
    case Stored::Dark: m.PlotUpdateDarkSpec(); break;
    case Stored::Reference: m.PlotUpdateRefSpec(); break;
    case Stored::Blank: m.PlotUpdateBlankSpec(); break;
    }
}

void removeStored(TMainWin& win, Stored which)
{
    TMeasurement& m = measurement(win);
    if (!needsConnection(m))
        return;
    switch (which) {
    case Stored::Dark:
        m.FreeDarkSpec();
        // The subtraction goes off together with its spectrum. A flag left on would ask the live
        // processing for a spectrum that has just been freed.
        m.DarkSubtract = false;
        commandAction("ActionAcqDarkspectrum")->setChecked(false);
        break;
    case Stored::Blank:
        m.FreeBlankSpec();
        m.Blanksubtract = false;
        commandAction("ActionAcqBlankSpectrum")->setChecked(false);
        break;
    case Stored::Reference:
        m.FreeRefSpec();
        m.RefDivide = false;
        // The reference has no toggle to uncheck. Its use depends on the measurement mode, so the
        // frame is given another mode instead.
        win.CurrentAcquisitionFrame->ChangeMeasMode(5);
        break;
    }
    win.SetRibbons();
}

// ---- live processing switches --------------------------------------------------------------

void toggleLiveStep(TMainWin& win, const char* id, bool TMeasurement::*flag)
{
    // Both refusals undo the click before returning, so the steps below can assume a current frame
    // and a connected device.
    if (refusedOutside(win, id))
        return;
    TMeasurement& m = measurement(win);
    if (!needsConnection(m, id))
        return;
    // The KWP edition's spike switch turns the temporal spike removal of averaging on.
    if (flag == &TMeasurement::pp_SpikeRem && coreSettings().EditionVariant == edition::Kwp) {
        // pp_SpikeRem itself stays as it is, and the button shows MADSpikeRemoval instead. Nothing
        // is redrawn, as this removal acts while spectra are averaged and not on the finished
        // curve.
        m.MADSpikeRemoval = !m.MADSpikeRemoval;
        commandAction(id)->setChecked(m.MADSpikeRemoval);
        return;
    }
    // The member pointer selects which switch is meant, so one function serves all the steps
    // listed in registerAcquireCommands.
    m.*flag = !(m.*flag);
    commandAction(id)->setChecked(m.*flag);
    m.PlotUpdateLiveSpec(false);
    win.SetRibbons();
    win.AdvToolBarPager1->update();
}

// The screening switch: no connection needed.
void ActionAcqPPScreeningExecute(TMainWin& win)
{
    const char* id = "ActionAcqPPScreening";
    if (refusedOutside(win, id))
        return;
    TMeasurement& m = measurement(win);
    m.pp_Screening = !m.pp_Screening;
    commandAction(id)->setChecked(m.pp_Screening);
    // The status light is taken while screening is on and turned out when it goes off.
    TFrameAcquisition& frame = *win.CurrentAcquisitionFrame;
    // Released before a new one is made. make_unique builds its object before the assignment drops
    // the old one, so without the reset two of them would exist for a moment.
    frame.BlinkStick.reset();
    if (m.pp_Screening) {
        try {
            frame.BlinkStick = std::make_unique<TBlinker>();
        } catch (const Error& e) {
            // A missing light does not prevent screening: the switch stays on and BlinkStick stays
            // null, so users of it must allow for that.
            prompts().showError(e.what());
        }
    }
    showScreeningPanel(win, m.pp_Screening, m.ScreeningSettingsFile);
    m.PlotUpdateLiveSpec(false);
    win.SetRibbons();
    win.AdvToolBarPager1->update();
}

// The output value of live spectra: the program-wide output switch, mirrored by the measurement.
void ActionAcqPPCreateOutputExecute(TMainWin& win)
{
    const char* id = "ActionAcqPPCreateOutput";
    if (refusedOutside(win, id))
        return;
    TMeasurement& m = measurement(win);
    // The new state is taken from the program-wide switch, not from the measurement. If the switch
    // is on and this measurement has it off, one click turns it off and both agree again.
    OutputValueOn = !OutputValueOn;
    m.pp_OutputValue = OutputValueOn;
    commandAction(id)->setChecked(OutputValueOn);
    // Turning the output off clears its panel. Turning it on without a ready device only informs
    // the user; the switch stays on.
    if (!OutputValueOn)
        SetStatusPanel(3, "");
    else if (!OutputDeviceReady)
        ShowMessage(NoOutputDeviceText);
    win.SetRibbons();
}

// ---- registration ----------------------------------------------------------------------------

struct ModeCommand {
    // The item number is the position in the measurement mode radio group and, at the same time,
    // the index in the table below.
    const char* id;
    const char* caption;
    int item;
};
// The order matters: modeCommandOf uses the item as an index, so the entry at position n must have
// item n.
constexpr ModeCommand ModeCommands[] = {{"ActionAcqMMIntensity", "Intensity/ Counts", 0},
                                        {"ActionAcqMMTransmittance", "Transmittance", 1},
                                        {"ActionAcqMMReflectance", "Reflectance", 2},
                                        {"ActionAcqMMAbsorbance", "Absorbance", 3}};

const char* modeCommandOf(int item)
{
    // The limit of 4 is the size of ModeCommands and has to grow with it. An item of -1, which
    // stands for no selection, gives null like any other outside the range.
    return item >= 0 && item < 4 ? ModeCommands[item].id : nullptr;
}

// Fills in the fields that the commands here need; the others keep the defaults of CommandDef.
CommandDef command(const char* id, const char* caption, Guard guard, std::function<void(TMainWin&)> run,
                   bool checkable = false)
{
    CommandDef d;
    d.id = id;
    d.caption = caption;
    d.guard = guard;
    d.checkable = checkable;
    d.run = std::move(run);
    return d;
}

} // namespace

void ActionAcqPPScreeningSettingsExecute(TMainWin& win)
{
    runModalDialog(win, new TScreeningDia(screeningValues(), &win), 450, 650);
    win.SetRibbons();
}

// ---- device kinds, Connect ------------------------------------------------------------------

std::string& SharedDeviceSettingsFile()
{
    // Callers get a reference and can assign through it. The value is empty until somebody does,
    // and settingsFileOf passes it on for the kinds that share this file.
    static std::string file;
    return file;
}

// Gives the name shown to the user, which can depend on the edition. A type without a name gives
// an empty string.
QString deviceKindLabel(int type)
{
    const EditionConstants& c = editionConstants();
    switch (type) {
    case devicetype::Webcam: return "USB webcam";
    case devicetype::Brennix: return "Brennix";
    case devicetype::Avantes: return "Avantes";
    case devicetype::OceanOptics: return "Ocean Optics";
    case devicetype::Andor: return "Andor cam";
    case devicetype::Pyxo: return "Pyxo";
    case devicetype::Rkv: return "RKV system";
    case devicetype::Wasatch: return c.QELDeviceBranding ? "QEL Ltd." : "Wasatch Photonics";
    case devicetype::GalvaneOptics: return "Galvane Optics";
    case devicetype::Aseq:
        // The Galvane branding takes precedence over the Brimwell edition if both apply.
        if (c.GalvaneBranding)
            return "Galvane Optics";
        return coreSettings().EditionVariant == edition::Brimwell ? "Brimwell" : "ASEQ";
    case devicetype::Ibsen: return "Ibsen Photonics";
    case devicetype::Spectryx: return "Spectryx";
    case devicetype::Broadcom: return "Broadcom/rgb photonics";
    default: return {};
    }
}

// Gives exactly one entry per device, in the order of the list, so a row number in the device
// controls is also the position in the list returned by ChooseDeviceType.
QStringList shownDeviceEntries(int type, const std::vector<std::string>& list, bool zeltaMora)
{
    const EditionConstants& c = editionConstants();
    QStringList out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        QString e = QString::fromStdString(list[i]);
        if (type == devicetype::Avantes) {
            e = "Avantes module #" + e;
        } else if (type == devicetype::Aseq && c.GalvaneBranding) {
            // A single device is shown without a number. Two become "Galvane Optics RS #00" and
            // "Galvane Optics RS #01", because the index is appended to the fixed "#0".
            e = list.size() == 1 ? QString("Galvane Optics RS") : "Galvane Optics RS #0" + QString::number(i);
        } else if (type == devicetype::Wasatch && c.QELDeviceBranding) {
            // Takes the part of the name after the prefix: "WP-785-A" becomes "785-A" and then
            // "Tumbrel 785". If the prefix stayed, the first section would be "WP" for every such
            // device.
            if (e.startsWith("WP-"))
                e = e.mid(3);
            e = "Tumbrel " + e.section('-', 0, 0);
        } else if (zeltaMora && coreSettings().EditionVariant == edition::Strovane) {
            e.replace("Andor cam", "ZELTA-Mora");
        }
        out.append(e);
    }
    return out;
}


bool RefusedOutsideAcquisition(TMainWin& win, const char* id)
{
    // Makes the file-local test available to other command files, with the same cursor and
    // spring-back behaviour.
    return refusedOutside(win, id);
}

void ChooseDeviceKind(TMainWin& win, int deviceType, bool zeltaMora)
{
    // An acquisition view to choose for, created when there is none.
    win.DetectCurrentview();
    if (win.CurrentPageindex == -1 || !win.CurrentAcquisitionFrame)
        win.CreateViewPage(ViewKind::Acquisition);
    // Creating the page may have failed, in which case there is still no frame to choose for.
    QPointer<TFrameAcquisition> frame = win.CurrentAcquisitionFrame;
    if (!frame)
        return;
    // The frame can sit several widgets below its page, so the parents are followed upwards until
    // the page is found and brought to the front.
    for (QWidget* w = frame->parentWidget(); w; w = w->parentWidget())
        if (auto* page = qobject_cast<platform::ViewPage*>(w)) {
            win.AdvOfficePager1->setActivePage(page);
            break;
        }
    // The active page may just have changed, so the current view is determined again before the
    // controls are used.
    win.DetectCurrentview();
    TMeasurement& m = *frame->Measurement;
    const char* id = nullptr;
    // For Andor both sides of the comparison must agree. With zeltaMora false, ActionAcqAndorCam
    // gives false == false and matches, while ActionAcqBrennixZeltaMora gives false == true and
    // does not. Other types match by type alone.
    for (const KindCommand& k : KindCommands)
        if (k.type == deviceType && (deviceType != devicetype::Andor || zeltaMora == (std::string_view(k.id) ==
                                                                                      "ActionAcqBrennixZeltaMora")))
            id = k.id;
    // A connected device keeps its kind until it is disconnected.
    if (spectrometerConnected(m)) {
        // The click has already checked the new command, so the mark is moved back to the first
        // command in the table that has the type of the connected device.
        const char* current = nullptr;
        for (const KindCommand& k : KindCommands)
            if (k.type == m.Spectrometer->DeviceType && !current)
                current = k.id;
        checkKindCommand(current);
        ShowMessage(ChangeKindWhileConnectedText);
        return;
    }

    const AcquireControls c = acquireControls(win);
    // Emptied before the search, so that nothing remains of the previous kind if no device is
    // found. Connect sees the empty list and reports it.
    c.aocbAcqDeviceIndex->clear();
    c.cleAcqDevices->clearItems();
    checkKindCommand(id);
    c.lAcqSelectedDeviceType->setText(zeltaMora ? QString("Brennix ZELTA-Mora") : deviceKindLabel(deviceType));

    const std::vector<std::string> list = frame->ChooseDeviceType(deviceType);
    if (list.empty()) {
        if (deviceType == devicetype::GalvaneOptics)
            ShowMessage("No active Galvane Optics device found.\r\n Please unplug/ plug-in your power cord and "
                        "Serial-to-USB connector.");
        return;
    }
    const QStringList entries = shownDeviceEntries(deviceType, list, zeltaMora);
    c.aocbAcqDeviceIndex->addItems(entries);
    // The first device is preselected in both controls; further devices have to be checked by the
    // user before connecting.
    c.aocbAcqDeviceIndex->setCurrentIndex(0);
    for (int i = 0; i < entries.size(); ++i)
        c.cleAcqDevices->addCheckItem(entries[i], i == 0);
    const EditionConstants& ed = editionConstants();
    const bool branded = (deviceType == devicetype::Aseq && ed.GalvaneBranding) ||
                         (deviceType == devicetype::Wasatch && ed.QELDeviceBranding) ||
                         (zeltaMora && coreSettings().EditionVariant == edition::Strovane);
    // Only Avantes takes fractional exposure times. Branded devices leave the mode of the field as
    // it is.
    if (!branded)
        c.aseAcqExpTime->setFloatMode(deviceType == devicetype::Avantes);
}

void ActionAcqConnectExecute(TMainWin& win)
{
    if (refusedOutside(win, "ActionAcqConnect"))
        return;
    TMeasurement& m = measurement(win);
    QAction* a = commandAction("ActionAcqConnect");
    const AcquireControls c = acquireControls(win);
    // The click has already inverted the action: checked means that the user wants to connect,
    // unchecked that he wants to disconnect.
    if (a->isChecked()) {
        if (c.cleAcqDevices->itemCount() == 0) {
            ShowMessage(NoDevicesText);
            a->setChecked(false);
        } else {
            {
                // The signals are blocked because no device is connected yet that could take the
                // value. The maximum is raised first, otherwise the limit of an earlier device
                // could cut the 100 down.
                const QSignalBlocker block(c.aseAcqExpTime);
                c.aseAcqExpTime->setMaximum(std::numeric_limits<int>::max());
                c.aseAcqExpTime->setValue(100);
            }
            // Two parallel lists: the name and the check mark at the same index belong together.
            DeviceCheckList checks;
            for (int i = 0; i < c.cleAcqDevices->itemCount(); ++i) {
                checks.items.push_back(c.cleAcqDevices->itemText(i).toStdString());
                checks.checked.push_back(c.cleAcqDevices->isChecked(i));
            }
            if (m.ShowMessages)
                ShowMessage("SelectedDevices.Count vor FillSelectedDevicesList: " +
                            std::to_string(m.SelectedDevices.size()));
            {
                BusyCursor busy;
                // A connect that failed before left its devices selected.
                m.ClearSelectedDevicesList();
                m.FillSelectedDevicesList(checks);
            }
            if (m.ShowMessages)
                ShowMessage("SelectedDevices.Count nach FillSelectedDevicesList: " +
                            std::to_string(m.SelectedDevices.size()));
            for (std::size_t k = 0; k < m.SelectedDevices.size(); ++k) {
                // Selecting comes first because m.Spectrometer is read right after it and has to
                // be the device of this turn.
                m.SelectDevice(k);
                TSpectrometer& d = *m.Spectrometer;
                if (m.ShowMessages) {
                    ShowMessage("DeviceID: " + d.DeviceID + "\r\n" + "DeviceType: " + std::to_string(d.DeviceType) +
                                "\r\n" + "DeviceIndex: " + std::to_string(d.DeviceIndex));
                    ShowMessage("start connect");
                }
                // Cleared before the attempt, so that an exception from Connect counts as a failed
                // connection and leads into the branch below.
                d.Connected = false;
                try {
                    BusyCursor busy;
                    d.Connected = d.Connect(d.DeviceIndex);
                } catch (const std::exception& e) {
                    prompts().showError(e.what());
                }
                if (m.ShowMessages)
                    ShowMessage(std::string("connect result: ") + (d.Connected ? "True" : "False"));
                if (d.Connected) {
                    // The settings file is loaded before the exposure is set further down, so the
                    // value in the exposure field wins over the one from the file.
                    d.SetLoadedParameters(settingsFileOf(d.DeviceType));
                    if (d.DeviceType == devicetype::Avantes) {
                        // The exposure range of the sensor connected last.
                        const QSignalBlocker block(c.aseAcqExpTime);
                        c.aseAcqExpTime->setMinimum(avantesDriver().AvantesMinExposure);
                        c.aseAcqExpTime->setMaximum(avantesDriver().AvantesMaxExposure);
                        mirrorMarevExposure(c);
                    }
                    if (d.DeviceType == devicetype::Broadcom) {
                        // The device's exposure range, in whole ms where the field takes those.
                        const QSignalBlocker block(c.aseAcqExpTime);
                        // Rounded inwards so that both limits stay within what the device can do:
                        // a range of 2.2 to 900.7 becomes 3 to 900. The lower limit is at least 1.
                        c.aseAcqExpTime->setMinimum(std::max(1.0, std::ceil(broadcomDriver().BroadcomMinExposure)));
                        c.aseAcqExpTime->setMaximum(std::floor(broadcomDriver().BroadcomMaxExposure));
                    }
                    // Reads the field after its range was adapted to the device. Without float
                    // mode the value is rounded to whole milliseconds; nearbyint takes halves to
                    // the even number by default, so 2.5 gives 2.
                    if (c.aseAcqExpTime->isEnabled()) {
                        if (c.aseAcqExpTime->isFloatMode())
                            d.Parameters.setFloatExposureTime(static_cast<float>(c.aseAcqExpTime->value()));
                        else
                            d.Parameters.setExposureTime(static_cast<int>(std::nearbyint(c.aseAcqExpTime->value())));
                    }
                    a->setChecked(true);
                } else {
                    ShowMessage(NoConnectionText);
                    a->setChecked(false);
                }
            }
        }
    } else if (m.Acquiring || m.PassRunning) {
        // A run or a single pass still uses the device, so the disconnect is refused until it has
        // ended.
        ShowMessage(DisconnectWhileAcquiringText);
    } else {
        TSpectrometer& s = *m.Spectrometer;
        if (m.ShowMessages)
            ShowMessage("disconnect 01");
        // Disconnect reports success with true, hence the inversion: after a failure the device
        // still counts as connected.
        s.Connected = !s.Disconnect(s.DeviceIndex);
        const bool trail = m.ShowMessages;
        if (trail)
            ShowMessage("disconnect 02");
        if (s.Connected) {
            ShowMessage(DisconnectUnsuccessfulText);
        } else {
            // The driver releases every device of its kind.
            for (const auto& d : m.SelectedDevices)
                d->Connected = false;
            // Copied before the device list is cleared, because s may refer to a device that the
            // list holds.
            const int type = s.DeviceType;
            if (trail)
                ShowMessage("disconnect 03");
            m.ClearSelectedDevicesList();
            if (trail)
                ShowMessage("disconnect 04");
            // Unchecks all commands of the type; for Andor these are two.
            for (const KindCommand& k : KindCommands)
                if (k.type == type)
                    if (QAction* kind = commandAction(k.id))
                        kind->setChecked(false);
            c.aseAcqExpTime->setFloatMode(false);
            if (trail)
                ShowMessage("disconnect 05");
        }
    }
    win.SetRibbons();
}

// ---- Acquire ----------------------------------------------------------------------------

void ActionAcqAcquireExecute(TMainWin& win)
{
    if (refusedOutside(win, "ActionAcqAcquire")) {
        // With no spectrometer connected anywhere the user learns what is missing.
        const QList<TFrameAcquisition*> frames = win.findChildren<TFrameAcquisition*>();
        // none_of is also true for an empty list, so the hint appears when there is no acquisition
        // view at all as well as when none of them has a connected device.
        if (std::none_of(frames.begin(), frames.end(), [](const TFrameAcquisition* f) {
                return f->Measurement && spectrometerConnected(*f->Measurement);
            }))
            ShowMessage(ConnectFirstText);
        return;
    }
    QPointer<TFrameAcquisition> frame = win.CurrentAcquisitionFrame;
    TMeasurement& m = *frame->Measurement;
    QAction* a = commandAction("ActionAcqAcquire");
    if (!spectrometerConnected(m)) {
        a->setChecked(false);
        setAcquireLook(false);
        m.Acquiring = false;
        ShowMessage(ConnectFirstText);
        return;
    }
    // An unchecked action means the button was released. This call comes from within the event
    // processing of the running loop, so it only sets the flag and returns; the cleanup is left to
    // runAcquisition.
    if (!a->isChecked()) {
        // The press during a run: the running loop ends on its next turn.
        m.Acquiring = false;
        return;
    }
    runAcquisition(win, frame);
}

void AutoConnectSpectrometer(TMainWin& win)
{
    if (!win.CreateViewPage(ViewKind::Acquisition))
        return;
    win.showRibbonTab("atpAcquire");
    ChooseDeviceKind(win, devicetype::Aseq);
    const AcquireControls c = acquireControls(win);
    // ChooseDeviceKind checks the first device only; at the start all that were found are to be
    // connected.
    for (int i = 0; i < c.cleAcqDevices->itemCount(); ++i)
        c.cleAcqDevices->setChecked(i, true);
    // trigger() inverts the action to checked before the handler runs, which makes this a connect.
    // If it fails, AcquireOnceAtStart finds no connected spectrometer and returns at once.
    commandAction("ActionAcqConnect")->trigger();
    win.showRibbonTab("atpAcquire");
    AcquireOnceAtStart(win);
}

void AcquireOnceAtStart(TMainWin& win)
{
    QPointer<TFrameAcquisition> frame = win.CurrentAcquisitionFrame;
    if (!frame || !spectrometerConnected(*frame->Measurement))
        return;
    TMeasurement& m = *frame->Measurement;
    // A single pass outside runAcquisition, so the flag, the timer and the button are set and
    // reset here in the same manner.
    m.Acquiring = true;
    win.StatusTimer->stop();
    m.FirstTickCount = TickCountMs();
    std::exception_ptr error;
    try {
        m.PlotUpdateLiveSpec(true);
    } catch (...) {
        error = std::current_exception();
    }
    // The view may have been closed during the pass, and m belongs to it.
    if (!frame)
        return;
    m.Acquiring = false;
    m.UpdateStatus();
    m.Terminate();
    commandAction("ActionAcqAcquire")->setChecked(false);
    win.StatusTimer->start();
    showRunError(error);
}

// Returns false if there is no frame or no connected device, and true after a completed pass.
// Unlike the other entry points it does not catch errors of the pass, so the caller has to.
bool AcquireSingleShot(TMainWin& win)
{
    QPointer<TFrameAcquisition> frame = win.CurrentAcquisitionFrame;
    if (!frame || !spectrometerConnected(*frame->Measurement))
        return false;
    TMeasurement& m = *frame->Measurement;
    m.AcquisitionMode = 0;
    // The selector is moved along, so that the page shows the mode which the measurement now has.
    if (QComboBox* mode = acquireControls(win).aocbAcquisitionmode)
        mode->setCurrentIndex(0);
    m.Acquiring = true;
    m.FirstTickCount = TickCountMs();
    // Clears Acquiring also when the pass throws. It holds a reference to the QPointer above,
    // which is declared earlier and so outlives it, and does nothing if the frame was destroyed
    // during the pass.
    struct EndRun {
        QPointer<TFrameAcquisition>& frame;
        ~EndRun()
        {
            if (frame)
                frame->Measurement->Acquiring = false;
        }
    } end{frame};
    m.PlotUpdateLiveSpec(true);
    return true;
}

void registerAcquireCommands(std::vector<CommandDef>& c)
{
    for (const KindCommand& k : KindCommands) {
        const int type = k.type;
        // The type alone cannot tell the two Andor commands apart, so the id decides which variant
        // the handler asks for.
        const bool zelta = std::string_view(k.id) == "ActionAcqBrennixZeltaMora";
        c.push_back(command(
            k.id, k.caption, Guard::Free, [type, zelta](TMainWin& win) { ChooseDeviceKind(win, type, zelta); }, true));
    }
    c.push_back(command("ActionAcqConnect", "Connect", Guard::Free, ActionAcqConnectExecute, true));
    c.push_back(command("ActionAcqAcquire", "Acquire", Guard::Free, ActionAcqAcquireExecute, true));
    addLaserCommands(c);

    c.push_back(command(
        "ActionAcqDarkspectrum", "Dark spectrum", Guard::Free,
        [](TMainWin& win) { toggleSubtraction(win, Stored::Dark); }, true));
    c.push_back(command(
        "ActionAcqBlankSpectrum", "Blank spectrum", Guard::Free,
        [](TMainWin& win) { toggleSubtraction(win, Stored::Blank); }, true));
    // The table is local and gone when this function returns. The handlers run much later and so
    // take a copy of which; the texts are literals and stay valid.
    const struct {
        const char* set;
        const char* setCaption;
        const char* view;
        const char* viewCaption;
        const char* remove;
        const char* removeCaption;
        Stored which;
    } stored[] = {
        {"ActionAcqSetDark", "set as dark spectrum", "ActionAcqViewDark", "view dark spectrum", "ActionAcqRemoveDark",
         "remove dark spectrum", Stored::Dark},
        {"ActionAcqSetReference", "set as reference spectrum", "ActionAcqViewReference", "view reference spectrum",
         "ActionAcqRemoveReference", "remove reference spectrum", Stored::Reference},
        {"ActionAcqSetBlank", "set as blank spectrum", "ActionAcqViewBlank", "view blank spectrum",
         "ActionAcqRemoveBlank", "remove blank spectrum", Stored::Blank},
    };
    for (const auto& s : stored) {
        const Stored which = s.which;
        c.push_back(command(s.set, s.setCaption, Guard::Q, [which](TMainWin& win) { setStored(win, which); }));
        c.push_back(command(s.view, s.viewCaption, Guard::Q, [which](TMainWin& win) { viewStored(win, which); }));
        c.push_back(
            command(s.remove, s.removeCaption, Guard::Q, [which](TMainWin& win) { removeStored(win, which); }));
    }

    for (const auto& mode : ModeCommands) {
        const int item = mode.item;
        c.push_back(command(
            mode.id, mode.caption, Guard::Free,
            [item](TMainWin& win) {
                // The radio group and the ribbon buttons show the same choice, so the group is
                // moved to the item of the command.
                if (platform::RadioGroup* group = acquireControls(win).aorgMeasurementMode)
                    group->setItemIndex(item);
                win.DetectCurrentview();
                // The item is a position in the radio group, not a mode number;
                // measurementModeOfItem translates it for the frame.
                if (acquisitionPageCurrent(win) && win.CurrentAcquisitionFrame)
                    win.CurrentAcquisitionFrame->ChangeMeasMode(measurementModeOfItem(item));
                else
                    springBack(modeCommandOf(item));
            },
            true));
    }

    // A new live step needs only a row here and its flag in TMeasurement, since toggleLiveStep
    // does the rest. Id and flag are copied into the handler because this table is local too.
    const struct {
        const char* id;
        const char* caption;
        bool TMeasurement::*flag;
    } steps[] = {
        {"ActionAcqPPCutoff", "x axis cut off", &TMeasurement::pp_CutOff},
        {"ActionAcqPPSpikeRemoval", "spike removal", &TMeasurement::pp_SpikeRem},
        {"ActionAcqPPAdvBaseline", "adv. baseline subtraction", &TMeasurement::pp_AdvBasel},
        {"ActionAcqPPAdvSmooth", "adv. smoothing", &TMeasurement::pp_AdvSmooth},
        {"ActionAcqPPRamanShift", "wavelength to Raman shift", &TMeasurement::pp_RamanShift},
        {"ActionAcqPPCorrectSensitivity", "correct sensitivity", &TMeasurement::pp_Sensitivity},
        {"ActionAcqPPDerivative", "calculate derivative", &TMeasurement::pp_Derivative},
    };
    // Screening; both are shown only where screening is offered.
    c.push_back(command("ActionAcqPPScreening", "Screening", Guard::Free, &ActionAcqPPScreeningExecute, true));
    c.push_back(command("ActionAcqPPCreateOutput", "create output value", Guard::Free, &ActionAcqPPCreateOutputExecute,
                        true));
    c.push_back(
        command("ActionAcqPPCreateOutputSettings", "output value settings", Guard::Q, &ActionOutputValueOptionsExecute));
    c.push_back(command("ActionAcqPPScreeningSettings", "\"screening\" settings", Guard::Q,
                        &ActionAcqPPScreeningSettingsExecute));
    for (const auto& s : steps) {
        const char* id = s.id;
        bool TMeasurement::*flag = s.flag;
        c.push_back(command(
            id, s.caption, Guard::Free, [id, flag](TMainWin& win) { toggleLiveStep(win, id, flag); }, true));
    }
    registerAcqLiveCommands(c);
    registerAcqEditionCommands(c);
}

} // namespace ardeno
