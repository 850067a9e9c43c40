// Commands of the Acquire page beside the device commands: this edition's connect command
// and the settings of the live processing steps, which open the interactive operation's
// dialog on the live spectrum; the switch of the live mixture analysis.

#include "shell/Acquire.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/ProcessCommands.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/MultiFit.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "platform/FileDialogFilter.h"
#include "platform/OptionsStore.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"
#include "processing/BaselineDialog.h"
#include "processing/CorrectionDialogs.h"
#include "processing/MixAnalysisDialogs.h"
#include "processing/RemoveSpikesDialog.h"
#include "processing/SmoothDialog.h"
#include "processing/TransformDialogs.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

namespace ardeno {

namespace {

QAction* act(const char* id)
{
    TActionDataModule1* module = ActionDataModule1();
    return module ? module->action(QString::fromLatin1(id)) : nullptr;
}

// ---- this edition's connect ---------------------------------------------------------------

void ActionAcqConnectBrimwellExecute(TMainWin& win)
{
    QAction* own = act("ActionAcqConnectBrimwell");
    QAction* connect = act("ActionAcqConnect");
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
    const bool isConnected = m.Spectrometer && m.Spectrometer->Connected;
    // Connecting lists the devices of this edition's kind unless the list already shows
    // them (the user's ticks stay).
    if (connecting && !isConnected) {
        const AcquireControls c = acquireControls(win);
        const bool listed = m.Spectrometer && m.Spectrometer->DeviceType == devicetype::Aseq &&
                            c.cleAcqDevices && c.cleAcqDevices->itemCount() > 0;
        if (!listed)
            ChooseDeviceKind(win, devicetype::Aseq);
    }
    // The generic Connect does the rest: its button is this command's button.
    connect->setChecked(connecting);
    ActionAcqConnectExecute(win);
    own->setChecked(connect->isChecked());
}

// ---- settings of the live processing steps --------------------------------------------------

inline constexpr const char* CollectDataFirstText = "No settings available: please collect data first!";

struct ForcedFlags {
    bool* keepLegend;
    bool* treatAll;
    bool* removeSources;
};

// Opens an operation dialog on the live spectrum: it replaces the live spectrum in place
// ("keep legend" on, "treat all spectra" off, "remove original(s)" on, the last two boxes
// locked) and starts on the last spectrum.
void openLiveSettings(TMainWin& win, ForcedFlags flags, const std::function<TOperationDialog*(TMainWin&)>& make,
                      int width, int height, bool selectLast = true)
{
    TFrameAcquisition* frame = win.CurrentAcquisitionFrame;
    TFrameSpectra* view = frame ? frame->acqu_frame : nullptr;
    if (!view || view->Spektren.empty()) {
        ShowMessage(CollectDataFirstText);
        return;
    }
    *flags.keepLegend = true;
    *flags.treatAll = false;
    *flags.removeSources = true;
    TOperationDialog* dialog = make(win);
    const QPointer<TOperationDialog> guard(dialog);
    // After the dialog has filled its controls on showing.
    QTimer::singleShot(0, dialog, [guard, selectLast]() {
        if (!guard)
            return;
        for (QCheckBox* box : {guard->aocb_AlleRechnen, guard->aocb_OrgLoeschen})
            if (box)
                box->setEnabled(false);
        if (selectLast && guard->aocbSpectra_List && guard->aocbSpectra_List->count() > 0)
            guard->aocbSpectra_List->setCurrentIndex(guard->aocbSpectra_List->count() - 1);
    });
    runModalDialog(win, dialog, width, height);
}

void registerLiveSettings(std::vector<CommandDef>& c)
{
    ProgramOptions& o = options();
    struct Launcher {
        const char* id;
        const char* name;
        ForcedFlags flags;
        int width, height;
        std::function<TOperationDialog*(TMainWin&)> make;
        bool selectLast = true;
    };
    const auto view = [](TMainWin& win) { return win.CurrentAcquisitionFrame->acqu_frame; };
    const Launcher launchers[] = {
        {"ActionAcqPPAdvBaselineSettings", "baseline",
         {&o.Process_Baseline_KeepLegend, &o.Process_Baseline_treatall, &o.Process_Baseline_RemoveOriginal}, 340, 400,
         [view](TMainWin& win) -> TOperationDialog* {
             // The live baseline is the one of each spectrum, and it is not shown.
             options().Process_Baseline_indivBaseline = true;
             options().Process_Baseline_CreateBaseline = false;
             auto* d = new TAdvBaseline(view(win), operationHost(win), &win);
             QTimer::singleShot(0, d, [d]() {
                 for (QCheckBox* box : {d->aocb_IndividualBaselines, d->aocb_CreateBaseline})
                     if (box)
                         box->setEnabled(false);
             });
             return d;
         },
         false},
        {"ActionAcqPPAdvSmoothSettings", "smoothing",
         {&o.Process_Smooth_KeepLegend, &o.Process_Smooth_treatall, &o.Process_Smooth_RemoveOriginal}, 410, 250,
         [view](TMainWin& win) -> TOperationDialog* { return new TAdvSmoothDia(view(win), operationHost(win), &win); }},
        {"ActionAcqPPCorrectSensitivitySettings", "correct sensitivity",
         {&o.Process_EmCorr_KeepLegend, &o.Process_EmCorr_treatall, &o.Process_EmCorr_RemoveOriginal}, 330, 250,
         [view](TMainWin& win) -> TOperationDialog* {
             auto* d = new TEmKorrDia(view(win), operationHost(win), &win);
             d->ForAcquisition = true;
             return d;
         }},
        {"ActionAcqPPDerivativeSettings", "derivative",
         {&o.Process_Derivative_KeepLegend, &o.Process_Derivative_treatall, &o.Process_Derivative_RemoveOriginal},
         330, 215,
         [view](TMainWin& win) -> TOperationDialog* { return new TDerivativeDia(view(win), operationHost(win), &win); }},
        {"ActionAcqPPRamanShiftSettings", "Raman shift",
         {&o.Process_Raman_KeepLegend, &o.Process_Raman_treatall, &o.Process_Raman_RemoveOriginal}, 410, 230,
         [view](TMainWin& win) -> TOperationDialog* { return new TRamanShiftDia(view(win), operationHost(win), &win); }},
        {"ActionAcqPPSpikeRemovalSettings", "spike removal",
         {&o.Process_Spike_KeepLegend, &o.Process_Spike_treatall, &o.Process_Spike_RemoveOriginal}, 330, 180,
         [view](TMainWin& win) -> TOperationDialog* {
             return new TRemoveSpikesDia(view(win), operationHost(win), &win);
         }},
    };
    for (const Launcher& l : launchers) {
        CommandDef d;
        d.id = l.id;
        d.caption = QString("\"%1\" settings").arg(QString::fromUtf8(l.name));
        d.guard = Guard::Q;
        d.run = [l](TMainWin& win) { openLiveSettings(win, l.flags, l.make, l.width, l.height, l.selectLast); };
        c.push_back(std::move(d));
    }
}

// ---- the live mixture analysis ----------------------------------------------------------------

// The components of the stored components file, read once the result panel shows and none
// are loaded; the settings dialog reads them as it does for the user.
void loadStoredComponents(TMainWin& win)
{
    TMixAnalysis& settings = mixAnalysis();
    if (settings.PureComponents.empty())
        platform::ReadMixAnalysisSettings(settings);
    if (!PureComponentSpectra().empty() || settings.PureComponents.empty() ||
        !QFileInfo::exists(QString::fromStdString(settings.PureComponents)))
        return;
    TMixAnalysisSettingsDia dialog(spectrumOpenFilter().toStdString(), &win);
    dialog.resize(420, 300);
    dialog.LoadKnownSpectra(settings.PureComponents);
    if (TFrameSpectra* live = win.CurrentAcquisitionFrame->acqu_frame)
        SetStatusPanel(0, " " + std::to_string(live->Spektren.size()) + " Spectra");
}

// The switch of the live mixture analysis: no connection needed. Where the gas analyser is
// offered it runs the gas analysis with it.
void ActionAcqPPMixAnalysisExecute(TMainWin& win)
{
    const char* id = "ActionAcqPPMixAnalysis";
    if (RefusedOutsideAcquisition(win, id))
        return;
    TMeasurement& m = *win.CurrentAcquisitionFrame->Measurement;
    m.pp_MixAnalysis = !m.pp_MixAnalysis;
    act(id)->setChecked(m.pp_MixAnalysis);
    if (coreSettings().PendrixAvailable)
        m.PendrixData.AnalysisRunning = m.pp_MixAnalysis;
    if (m.pp_MixAnalysis)
        loadStoredComponents(win);
    m.PlotUpdateLiveSpec(false);
    win.SetRibbons();
    win.AdvToolBarPager1->update();
}

void registerLiveMixture(std::vector<CommandDef>& c)
{
    CommandDef mixture;
    mixture.id = "ActionAcqPPMixAnalysis";
    mixture.caption = "analyse composition";
    mixture.guard = Guard::Free;
    mixture.checkable = true;
    mixture.run = &ActionAcqPPMixAnalysisExecute;
    c.push_back(std::move(mixture));
}

} // namespace

void registerAcqLiveCommands(std::vector<CommandDef>& c)
{
    CommandDef connect;
    connect.id = "ActionAcqConnectBrimwell";
    connect.caption = "Connect";
    connect.guard = Guard::Free;
    connect.checkable = true;
    connect.run = &ActionAcqConnectBrimwellExecute;
    c.push_back(std::move(connect));
    registerLiveSettings(c);
    registerLiveMixture(c);
}

} // namespace ardeno
