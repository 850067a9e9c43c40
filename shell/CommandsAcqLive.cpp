// Commands of the Acquire page beside the device commands: the settings of the live
// processing steps, which open the interactive operation's dialog on the live spectrum; the
// switch of the live mixture analysis; the transfer of spectra to an automation or
// identification view.

#include "shell/Acquire.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/ProcessCommands.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "automation/AutomationFrame.h"
#include "automation/SeqSettingsDia.h"
#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/MultiFit.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Utils.h"
#include "database/IdentityFrame.h"
#include "database/SpectralDataBase.h"
#include "platform/OptionsStore.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/ViewPager.h"
#include "processing/BaselineDialog.h"
#include "processing/CorrectionDialogs.h"
#include "processing/MixAnalysisDialogs.h"
#include "processing/RemoveSpikesDialog.h"
#include "processing/SmoothDialog.h"
#include "processing/TransformDialogs.h"
#include "view/CutOffDialog.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

namespace ardeno {

namespace {

// ---- settings of the live processing steps --------------------------------------------------

inline constexpr const char* CollectDataFirstText = "No settings available: please collect data first!";

// Addresses of one operation's three stored options, which openLiveSettings writes through. They
// are taken once at registration and kept inside the command handlers, so the object behind
// options() must stay at the same address for as long as the commands exist.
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
    // Made only after the three options are forced, so the dialog meets the forced values whether
    // it reads them while it is constructed or when it is shown. The check above also guarantees
    // make an acquisition frame whose view holds at least one spectrum.
    TOperationDialog* dialog = make(win);
    const QPointer<TOperationDialog> guard(dialog);
    // After the dialog has filled its controls on showing.
    QTimer::singleShot(0, dialog, [guard, selectLast]() {
        if (!guard)
            return;
        // "Keep legend" is not locked: the user may clear it for this run, but the next opening
        // sets it again.
        for (QCheckBox* box : {guard->aocb_AlleRechnen, guard->aocb_OrgLoeschen})
            if (box)
                box->setEnabled(false);
        // Combo indexes start at 0, so with 5 spectra in the list index 4 is chosen. An empty list
        // is left alone.
        if (selectLast && guard->aocbSpectra_List && guard->aocbSpectra_List->count() > 0)
            guard->aocbSpectra_List->setCurrentIndex(guard->aocbSpectra_List->count() - 1);
    });
    // Blocks until the dialog closes and then frees it. The timer above has to be queued before
    // this call, because it fires in the dialog's own event loop; queued afterwards it would come
    // too late to lock anything.
    runModalDialog(win, dialog, width, height);
}

// The cut-off window is a tool window beside the live view: the same forced values and
// locked boxes, shown without waiting; it starts on the last spectrum.
void ActionAcqPPCutoffSettingsExecute(TMainWin& win)
{
    TFrameAcquisition* frame = win.CurrentAcquisitionFrame;
    TFrameSpectra* view = frame ? frame->acqu_frame : nullptr;
    if (!view || view->Spektren.empty()) {
        ShowMessage(CollectDataFirstText);
        return;
    }
    ProgramOptions& o = options();
    // Written before the window is opened, for the same reason as in openLiveSettings: the window
    // should find the forced values when it fills its controls.
    o.Process_Cutoff_KeepLegend = true;
    o.Process_Cutoff_treatall = false;
    o.Process_Cutoff_RemoveOriginal = true;
    TCutOffDia* dia = ShowCutOffWindow(win, *view);
    if (!dia)
        return;
    // No timer is needed here: ShowCutOffWindow returns without waiting for the user, so the boxes
    // and the list can be set directly on the window it hands back.
    for (QCheckBox* box : {dia->aocb_AlleRechnen, dia->aocb_OrgLoeschen})
        box->setEnabled(false);
    if (const int n = dia->aocbSpectra_List->count(); n > 0)
        dia->aocbSpectra_List->setCurrentIndex(n - 1);
}

// Builds one command per table row, all sharing openLiveSettings; a row supplies only the options
// to force, the dialog size and the factory. The cut-off command is added separately because its
// window is not modal and has a handler of its own. None of these commands names a ribbon page, so
// the definitions ask for no button.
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
    // Dereferences the acquisition frame without a test. That holds because openLiveSettings has
    // checked both frame and view before it calls make, so the factories must not be called from
    // anywhere else without that check.
    const auto view = [](TMainWin& win) { return win.CurrentAcquisitionFrame->acqu_frame; };
    const Launcher launchers[] = {
        {"ActionAcqPPAdvBaselineSettings", "baseline",
         {&o.Process_Baseline_KeepLegend, &o.Process_Baseline_treatall, &o.Process_Baseline_RemoveOriginal}, 340, 400,
         [view](TMainWin& win) -> TOperationDialog* {
             // The live baseline is the one of each spectrum, and it is not shown.
             options().Process_Baseline_indivBaseline = true;
             // Set inside the factory and not at registration, so each opening forces both values
             // again, whatever was stored in between.
             options().Process_Baseline_CreateBaseline = false;
             auto* d = new TAdvBaseline(view(win), operationHost(win), &win);
             // The dialog is the timer's context object, so the call is dropped if the dialog is
             // destroyed first; that is why the plain pointer d may be captured.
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
             // Set after construction but before the dialog is shown, so the constructor cannot
             // see it while code that runs on showing can.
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
        // The row is captured by value: the table is local and gone when this method returns,
        // while the handler runs much later. The copy carries its own factory and the option
        // addresses.
        d.run = [l](TMainWin& win) { openLiveSettings(win, l.flags, l.make, l.width, l.height, l.selectLast); };
        c.push_back(std::move(d));
    }
    c.push_back(ribbonCommand("ActionAcqPPCutoffSettings", "\"cut off\" settings", Guard::Q, 0,
                              &ActionAcqPPCutoffSettingsExecute, nullptr, nullptr));
}

// ---- transfer to another view -----------------------------------------------------------------

void activatePageOf(TMainWin& win, QWidget* frame)
{
    // Climbs from the frame itself through its parents to the nearest view page. If there is none,
    // the page in front stays as it is.
    for (QWidget* w = frame; w; w = w->parentWidget())
        if (auto* page = qobject_cast<platform::ViewPage*>(w)) {
            win.AdvOfficePager1->setActivePage(page);
            break;
        }
    // Brings the window's current-view pointers in line with the page now in front.
    // transferToAutomation relies on this when it reads CurrentSpectraFrame straight afterwards.
    win.DetectCurrentview();
}

// The target chosen on the ribbon tab in front: 0 automation, 1 identification.
int transferTarget(const TMainWin& win)
{
    // Each of the two tabs has its own target box, so the answer depends on the tab in front. Any
    // other tab, or a box that is not found, gives 0, the automation view.
    const platform::RibbonPage* tab = win.AdvToolBarPager1->activePage();
    const char* box = nullptr;
    if (tab == win.ribbonPage("atpSpectra"))
        box = "aocbSpectraTransferTarget";
    else if (tab == win.ribbonPage("atpAcquire"))
        box = "aocbAcquireTransferTarget";
    const auto* combo = box ? win.findChild<QComboBox*>(QString::fromLatin1(box)) : nullptr;
    return combo ? combo->currentIndex() : 0;
}

// Every spectrum of the source as a new file of the automation view's sequence spectra.
void transferToAutomation(TMainWin& win, const TFrameSpectra& source)
{
    TFrameAutomation* target = win.CurrentAutomationFrame;
    // An automation frame that carries the hidden name does not count as a target; a new page is
    // created then, just as when there is no frame at all.
    if (!target || target->objectName() == HiddenAutomationName) {
        win.CreateViewPage(ViewKind::Automation);
        target = win.CurrentAutomationFrame;
        if (!target)
            return;
    }
    activatePageOf(win, target);
    // Must be read after the page change: before it, this pointer still named the view the spectra
    // come from.
    TFrameSpectra* dest = win.CurrentSpectraFrame;
    if (!dest)
        return;
    dest->Achsen = source.Achsen;
    for (std::size_t i = 0; i < source.Spektren.size(); ++i) {
        SpekPtr copy = CopySpek(*source.Spektren[i], true);
        // The cut leaves at most 50 characters of date text after the 9 of "acquired_". The index
        // is appended after the cut, so spectra with the same date text still get different names,
        // ending in "0.csv", "1.csv" and so on.
        const std::string stem = ("acquired_" + copy->Datum.str()).substr(0, 59);
        copy->DateiName = (MakeValidFileName(stem) + std::to_string(i) + ".csv").c_str();
        dest->Spektren.push_back(std::move(copy));
        // The pointer is taken from the list's last element because copy is empty after the move.
        dest->ChartAddSpectrum(dest->Spektren.back().get(), false);
    }
    dest->ReCalcPlotSpectra();
    dest->Setachsen();
}

// The chosen spectrum (or the last) as a sample of the identification view's database.
void transferToIdentification(TMainWin& win, const TFrameSpectra& source, int chosen)
{
    TFrameIdentity* target = win.CurrentIdentityFrame;
    if (!target) {
        ShowMessage(NoTransferTargetText);
        return;
    }
    TSpectralDataBase* db = target->SpecDB.get();
    if (!db)
        return;
    // Tested before the page changes, so a refused transfer leaves the user on the page they
    // started from.
    if (db->EntryCount() == 0) {
        ShowMessage(NoTransferReferencesText);
        return;
    }
    activatePageOf(win, target);
    const int n = static_cast<int>(source.Spektren.size());
    // With 4 spectra, a chosen index of 2 is used as it is, while -1 or 4 falls back to 3, the
    // last one. At least one spectrum is required, which ActionAcqTransferExecute has checked;
    // with none, k would be -1.
    const int k = chosen >= 0 && chosen < n ? chosen : n - 1;
    SpekPtr copy = CopySpek(*source.Spektren[static_cast<std::size_t>(k)], true);
    db->AddSampleSpec(copy);
    target->AddSamplesToGrid();
}

void ActionAcqTransferExecute(TMainWin& win)
{
    // The source is held across the page change: a view closed meanwhile ends the command.
    QPointer<TFrameSpectra> source = win.CurrentSpectraFrame;
    if (!source || source->Spektren.empty())
        return;
    // Read before the transfer brings another page to the front.
    const int chosen = source->Frame_SpekNummer;
    // The numbers are the item positions set in buildTransferControls. A box without a selection
    // reports -1 and lands in the default branch, automation.
    switch (transferTarget(win)) {
    case 1: transferToIdentification(win, *source, chosen); break;
    default: transferToAutomation(win, *source); break;
    }
    win.SetRibbons();
}

// ---- the live mixture analysis ----------------------------------------------------------------

// The components of the stored components file, read once the result panel shows and none
// are loaded.
void loadStoredComponents(TMainWin& win)
{
    // A file name already held in memory wins; the stored settings are read only when it is empty.
    // Components that are already loaded are kept, and a missing file ends the step without a
    // message.
    TMixAnalysis& settings = mixAnalysis();
    if (settings.PureComponents.empty())
        platform::ReadMixAnalysisSettings(settings);
    if (!PureComponentSpectra().empty() || settings.PureComponents.empty() ||
        !QFileInfo::exists(QString::fromStdString(settings.PureComponents)))
        return;
    LoadPureComponents(settings.PureComponents);
    if (TFrameSpectra* live = win.CurrentAcquisitionFrame->acqu_frame)
        SetStatusPanel(0, " " + std::to_string(live->Spektren.size()) + " Spectra");
}

// The switch of the live mixture analysis: no connection needed. Where the gas analyser is
// offered it runs the gas analysis with it.
void ActionAcqPPMixAnalysisExecute(TMainWin& win)
{
    const char* id = "ActionAcqPPMixAnalysis";
    // The command is registered with Guard::Free, so this is its only page test, and it has to
    // come before the acquisition frame is dereferenced.
    if (RefusedOutsideAcquisition(win, id))
        return;
    TMeasurement& m = *win.CurrentAcquisitionFrame->Measurement;
    // The measurement's flag is the master and the action's check mark is set from it, so the two
    // agree even if the mark was different before the command ran.
    m.pp_MixAnalysis = !m.pp_MixAnalysis;
    commandAction(id)->setChecked(m.pp_MixAnalysis);
    if (coreSettings().PendrixAvailable)
        m.PendrixData.AnalysisRunning = m.pp_MixAnalysis;
    // Loaded before the live spectrum is updated below, so that update already finds the
    // components. Switching off leaves them loaded.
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

void buildTransferControls(TMainWin& win)
{
    // Null until the command is registered and the catalogue exists, so this has to run after
    // both; otherwise no transfer group is built.
    QAction* transfer = commandAction("ActionAcqTransfer");
    if (!transfer)
        return;
    for (const auto& [tab, box] : {std::pair{"atpSpectra", "aocbSpectraTransferTarget"},
                                   std::pair{"atpAcquire", "aocbAcquireTransferTarget"}}) {
        platform::RibbonPage* page = win.ribbonPage(QString::fromLatin1(tab));
        if (!page)
            continue;
        // tab + 3 skips the "atp" prefix: "atpSpectra" gives the group "atbSpectraTransfer" and
        // the button "agbSpectraTransfer".
        platform::RibbonGroup* group = page->addGroup(QString("atb") + (tab + 3) + "Transfer", "Transfer");
        group->addLargeButton(transfer, QString("agb") + (tab + 3) + "Transfer");
        // transferTarget finds the box again by this object name, so the names here and there must
        // match.
        QComboBox* target = group->addDropDown(QString::fromLatin1(box), {}, 110);
        // The order is part of the contract with transferTarget: position 0 is automation, 1
        // identification. A new target needs its own case in ActionAcqTransferExecute, or it is
        // treated as automation.
        target->addItems({"Automation", "Identification"});
        target->setCurrentIndex(0);
        target->setToolTip("view the spectra are handed to");
    }
}

void registerAcqLiveCommands(std::vector<CommandDef>& c)
{
    registerLiveSettings(c);
    registerLiveMixture(c);

    CommandDef transfer;
    transfer.id = "ActionAcqTransfer";
    transfer.caption = "Transfer";
    transfer.hint = "hand the spectra over to an automation or identification view";
    // Passes for a view of its own as well as an embedded one, so the same command serves both the
    // Spectra and the Acquire tab.
    transfer.guard = Guard::S;
    transfer.minSeries = 1;
    transfer.run = &ActionAcqTransferExecute;
    c.push_back(std::move(transfer));
}

} // namespace ardeno
