// The acquisition commands of the editions that bring their own: the connect commands of
// the Brimwell and Velquor editions (the Connect button runs them there), the Velquor
// edition's dark spectrum taken with the laser shutter closed, and the Marev edition's
// start button, mode switch, "set && use dark" and screening parameters. Each is shown
// only in its edition.

#include "shell/Acquire.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "acquisition/SerialLasers.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/EventPump.h"
#include "core/Prompts.h"
#include "core/FileIO.h"
#include "core/StatusFeedback.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"

#include <QAction>
#include <QGuiApplication>
#include <QToolButton>

namespace ardeno {

namespace {

// Polls of the Velquor laser while its shutter closes before a dark spectrum.
constexpr int ShutterPolls = 15;

// ---- edition connect ---------------------------------------------------------------------

// The Velquor system's camera: the Brennix spectrometer where the edition has it.
int velquorCameraKind()
{
    return editionConstants().BrennixSystem ? devicetype::Brennix : devicetype::Andor;
}

// An edition's connect: a toggle whose button is the Connect button. Connecting lists the
// devices of the edition's kind unless the list already shows them (the user's ticks stay);
// the generic Connect does the rest.
void editionConnect(TMainWin& win, const char* id, int kind)
{
    QAction* own = commandAction(id);
    QAction* connect = commandAction("ActionAcqConnect");
    const bool connecting = own->isChecked();
    win.DetectCurrentview();
    if (win.CurrentPageindex == -1 || !win.CurrentAcquisitionFrame)
        win.CreateViewPage(ViewKind::Acquisition);
    win.DetectCurrentview();
    if (!acquisitionPageCurrent(win) || !win.CurrentAcquisitionFrame) {
        QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
        Delay(350);
        QGuiApplication::restoreOverrideCursor();
        own->setChecked(!connecting);
        return;
    }
    TMeasurement& m = *win.CurrentAcquisitionFrame->Measurement;
    if (connecting && !spectrometerConnected(m)) {
        const AcquireControls c = acquireControls(win);
        const bool listed = m.Spectrometer && m.Spectrometer->DeviceType == kind && c.cleAcqDevices &&
                            c.cleAcqDevices->itemCount() > 0;
        if (!listed)
            ChooseDeviceKind(win, kind);
    }
    connect->setChecked(connecting);
    ActionAcqConnectExecute(win);
    own->setChecked(connect->isChecked());
}

void ActionAcqConnectBrimwellExecute(TMainWin& win)
{
    editionConnect(win, "ActionAcqConnectBrimwell", devicetype::Aseq);
}

void ActionAcqConnectVelquorExecute(TMainWin& win)
{
    editionConnect(win, "ActionAcqConnectVelquor", velquorCameraKind());
}

// ---- Velquor dark spectrum ------------------------------------------------------------------

// Closes (or opens again) the shutter of the laser that runs; closing the Velquor laser's
// shutter waits for the laser to report it closed.
void laserShutterForDark(TSpectrometer& s, bool close)
{
    if (coreSettings().EditionVariant == edition::Kwp) {
        if (TVelquorLaser* v = s.Velquor_Laser.get(); v && v->LaserRunning()) {
            v->setShutterOpen(!close);
            if (close) {
                int polls = 0;
                do {
                    v->QueryParameters();
                } while (v->ShutterOpen() && ++polls < ShutterPolls);
                if (v->ShutterOpen())
                    ShowMessage(ShutterNotClosedText);
            }
        }
        if (TCoherentLaser* c = s.Coherent_Laser.get(); c && c->LaserRunning())
            ShowMessage(close ? CloseCoherentShutterText : OpenCoherentShutterText);
    }
    if (coreSettings().OxxiusLaserAvailable)
        if (TOxxiusLaser* o = s.Oxxius_Laser.get(); o && o->LaserRunning())
            o->setShutterOpen(!close);
}

void ActionAcqSetUseDarkVelquorExecute(TMainWin& win)
{
    const char* id = "ActionAcqSetUseDarkVelquor";
    if (RefusedOutsideAcquisition(win, id))
        return;
    QAction* a = commandAction(id);
    TMeasurement& m = *win.CurrentAcquisitionFrame->Measurement;
    if (m.Acquiring) {
        if (m.DarkSubtract)
            m.DarkSubtract = false;
        else
            ShowMessage(DarkWhileAcquiringText);
        a->setChecked(m.DarkSubtract);
        return;
    }
    // A dark spectrum needs the device that takes it.
    if (!spectrometerConnected(m)) {
        ShowMessage(NotConnectedText);
        a->setChecked(m.DarkSubtract);
        return;
    }
    BusyCursor busy;
    m.DarkSubtract = !m.DarkSubtract;
    a->setChecked(m.DarkSubtract);
    if (m.DarkSubtract) {
        TSpectrometer& s = *m.Spectrometer;
        laserShutterForDark(s, true);
        // One raw acquisition, not dark-subtracted; an error leaves the dark off.
        m.Acquiring = true;
        m.DarkSubtract = false;
        try {
            m.PlotUpdateLiveSpec(true);
        } catch (...) {
            m.Acquiring = false;
            a->setChecked(false);
            throw;
        }
        m.DarkSubtract = true;
        m.Acquiring = false;
        laserShutterForDark(s, false);
        m.UpdateDarkSpec();
    }
    m.PlotUpdateLiveSpec(false);
    win.SetRibbons();
}

// ---- Marev edition ------------------------------------------------------------------------

constexpr std::string_view ProgressBarActiveText = " Progress bar active";

// "Start": the edition's own acquire button. Its press that starts runs the acquisition
// of the chosen mode as Acquire does, captioned "running" while it runs; the press that
// stops ends the run on its next turn.
void ActionAcqStartMarevExecute(TMainWin& win)
{
    QAction* own = commandAction("ActionAcqStartMarev");
    QAction* acquire = commandAction("ActionAcqAcquire");
    TMeasurement& m = *win.CurrentAcquisitionFrame->Measurement;
    if (!spectrometerConnected(m)) {
        own->setText("Start");
        own->setChecked(false);
        acquire->setChecked(false);
        m.Acquiring = false;
        ShowMessage(ConnectFirstText);
        return;
    }
    if (!own->isChecked()) {
        acquire->setChecked(false);
        m.Acquiring = false;
        return;
    }
    acquire->setChecked(!acquire->isChecked());
    own->setChecked(acquire->isChecked());
    if (!own->isChecked())
        return;
    own->setText("running");
    // Status panel 3 is a progress bar for the whole run, panel 1 says so.
    acquisitionHost().setProgressStyle(true);
    acquisitionHost().setProgress(0);
    SetStatusPanel(1, std::string(ProgressBarActiveText));
    ActionAcqAcquireExecute(win);
    acquisitionHost().setProgressStyle(false);
    SetStatusPanel(1, "");
    if (QAction* still = commandAction("ActionAcqStartMarev")) {
        still->setText("Start");
        still->setChecked(false);
    }
}

// "snapshot": single shot and continuous in turn; the caption names the mode now in force.
void ActionAcqSwitchModeExecute(TMainWin& win)
{
    TMeasurement& m = *win.CurrentAcquisitionFrame->Measurement;
    const bool toSingle = m.AcquisitionMode != 0;
    m.AcquisitionMode = toSingle ? 0 : 1;
    commandAction("ActionAcqSwitchMode")->setText(toSingle ? "snapshot" : "continuous");
    win.SetRibbons();
}

// "set && use dark": the current raw spectrum becomes the dark spectrum and is subtracted.
void ActionAcqSetUseDarkExecute(TMainWin& win)
{
    TMeasurement& m = *win.CurrentAcquisitionFrame->Measurement;
    m.DarkSubtract = !m.DarkSubtract;
    commandAction("ActionAcqSetUseDark")->setChecked(m.DarkSubtract);
    if (m.DarkSubtract)
        m.UpdateDarkSpec();
    m.PlotUpdateLiveSpec(false);
    win.SetRibbons();
}

CommandDef editionCommand(const char* id, const char* caption, Guard guard, void (*run)(TMainWin&), bool checkable,
                          int editionCode)
{
    CommandDef d = ribbonCommand(id, caption, guard, 0, run, nullptr, nullptr, checkable);
    d.visible = coreSettings().EditionVariant == editionCode;
    return d;
}

} // namespace

void OpenAcquisitionSettingsFile(TMainWin& win, const std::string& file)
{
    if (!fileExists(file))
        return;
    SharedDeviceSettingsFile() = file;
    if (!win.CurrentAcquisitionFrame) {
        if (!win.CreateViewPage(ViewKind::Acquisition))
            return;
        win.showRibbonTab("atpAcquire");
        ChooseDeviceKind(win, velquorCameraKind());
        const AcquireControls c = acquireControls(win);
        for (int i = 0; i < c.cleAcqDevices->itemCount(); ++i)
            c.cleAcqDevices->setChecked(i, true);
    }
    TFrameAcquisition* frame = win.CurrentAcquisitionFrame;
    if (!frame)
        return;
    TMeasurement& m = *frame->Measurement;
    if (spectrometerConnected(m)) {
        m.Spectrometer->SetLoadedParameters(file);
    } else {
        commandAction("ActionAcqConnectVelquor")->setChecked(true);
        ActionAcqConnectVelquorExecute(win);
    }
    AcquireOnceAtStart(win);
}

void registerAcqEditionCommands(std::vector<CommandDef>& c)
{
    // The Connect button runs it in its edition; elsewhere nothing offers it.
    c.push_back(editionCommand("ActionAcqConnectBrimwell", "Connect", Guard::Free, &ActionAcqConnectBrimwellExecute,
                               true, edition::Brimwell));
    c.push_back(editionCommand("ActionAcqConnectVelquor", "Connect", Guard::Free, &ActionAcqConnectVelquorExecute,
                               true, edition::Kwp));
    c.push_back(editionCommand("ActionAcqSetUseDarkVelquor", "Take && use dark spectrum", Guard::Free,
                               &ActionAcqSetUseDarkVelquorExecute, true, edition::Kwp));

    c.push_back(editionCommand("ActionAcqStartMarev", "Start", Guard::Q, &ActionAcqStartMarevExecute, true,
                               edition::Marev));
    c.push_back(editionCommand("ActionAcqSwitchMode", "snapshot", Guard::Q, &ActionAcqSwitchModeExecute, false,
                               edition::Marev));
    c.push_back(editionCommand("ActionAcqSetUseDark", "set && use dark", Guard::Q, &ActionAcqSetUseDarkExecute, true,
                               edition::Marev));
    c.push_back(editionCommand("ActionAcqScreeningSettingsMarev", "Screening Parameters", Guard::Q,
                               &ActionAcqPPScreeningSettingsExecute, false, edition::Marev));
}

void buildEditionAcquireButtons(TMainWin& win)
{
    platform::RibbonPage* page = win.ribbonPage("atpAcquire");
    platform::RibbonGroup* control = page ? page->group("atbAcqControl") : nullptr;
    platform::RibbonGroup* data = page ? page->group("atbAcqDataControl") : nullptr;
    if (!control || !data)
        return;
    const int ed = coreSettings().EditionVariant;
    if (ed == edition::Marev) {
        control->addLargeButton(commandAction("ActionAcqStartMarev"), "agbAcqAcquireMarev");
        control->addSmallButton(commandAction("ActionAcqSwitchMode"), "agbAcqSwitchMode");
        data->addSmallButton(commandAction("ActionAcqSetUseDark"), "agbDark");
        data->addSmallButton(commandAction("ActionAcqScreeningSettingsMarev"), "agbScreeningSettingsMarev");
    } else if (ed == edition::Kwp) {
        data->addSmallButton(commandAction("ActionAcqSetUseDarkVelquor"), "agbDarkVelquor");
    }
    // The Connect button runs the edition's connect where it has one.
    const char* connect = ed == edition::Brimwell ? "ActionAcqConnectBrimwell"
                          : ed == edition::Kwp    ? "ActionAcqConnectVelquor"
                                                  : nullptr;
    if (connect)
        if (auto* b = win.findChild<QToolButton*>("agbAcqConnect"))
            b->setDefaultAction(commandAction(connect));
}

} // namespace ardeno
