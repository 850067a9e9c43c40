// Commands of the Analyze ribbon page: the analysis dialogs on the current spectra view and
// the output-value switch; and the settings of the live mixture analysis on the Acquire page.

#include "shell/Commands.h"
#include "shell/FileOpen.h"
#include "shell/MainWin.h"
#include "shell/ProcessCommands.h"
#include "shell/RibbonStates.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "platform/ribbon/Ribbon.h"
#include "processing/ConcentrationDialogs.h"
#include "processing/FilmThickness.h"
#include "processing/GaussianDeconvDialog.h"
#include "processing/MixAnalysisDialogs.h"
#include "processing/PeakfindDialog.h"
#include "view/OutputValueDialog.h"
#include "view/SpectraFrame.h"

#include <QAction>

namespace ardeno {

namespace {

// Handed to ribbonCommand for the commands built by analyzeCommand; the settings command at the
// end of the list is assembled without it.
constexpr const char* Page = "atpAnalyze";

// The gas-analyser data of the main window's current acquisition view, looked up when the
// analysis runs (the page may have closed meanwhile).
PendrixSource pendrixOf(TMainWin& win)
{
    // The returned function can outlive this call, so it holds a QPointer, which turns null when
    // the window is destroyed, instead of a reference that would dangle.
    QPointer<TMainWin> guarded(&win);
    return [guarded]() -> const TPendrix* {
        if (!guarded)
            return nullptr;
        // The frame is read at the time of the call, not captured, so the result follows a change
        // of acquisition view. It points into the measurement and must not be kept beyond the
        // measurement's life; null means there is no data to use.
        TMeasurement* m = TMainWin::measurementOf(guarded->CurrentAcquisitionFrame);
        return m ? &m->PendrixData : nullptr;
    };
}

std::string openFilter() { return spectrumOpenFilter().toStdString(); }

// A launcher of the Analyze page on the current spectra view.
CommandDef analyzeCommand(const char* id, const char* caption, std::function<void(TMainWin&)> run, const char* group,
                          bool large = false)
{
    // The fixed arguments ask for a spectra view with at least one series and make a plain,
    // uncheckable command without a button name. A command that needs more has to change the
    // returned definition, as the output switch does.
    return ribbonCommand(id, caption, Guard::S, 1, std::move(run), Page, group, false, nullptr, large);
}

} // namespace

void ActionOutputValueExecute(TMainWin& win)
{
    // The flag is flipped first and the check mark, status panel and output below follow its new
    // value.
    OutputValueOn = !OutputValueOn;
    if (QAction* a = ActionDataModule1()->action("ActionOutputValue"))
        a->setChecked(OutputValueOn);
    // Switching off empties status panel 3. Switching on without a ready device just shows the
    // message and leaves the flag on; with a device, the current view sends its value at once
    // instead of waiting for the next change.
    if (!OutputValueOn)
        SetStatusPanel(3, "");
    else if (!OutputDeviceReady)
        ShowMessage(NoOutputDeviceText);
    else if (TFrameSpectra* view = win.CurrentSpectraFrame)
        view->SendOutputValue();
    win.SetRibbons();
    win.AdvToolBarPager1->update();
}

void ActionOutputValueOptionsExecute(TMainWin& win)
{
    win.DetectCurrentview();
    // A spectra view takes precedence; without one, the plot inside the acquisition frame is used,
    // so the options can also be set from there.
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view && win.CurrentAcquisitionFrame)
        view = win.CurrentAcquisitionFrame->acqu_frame;
    if (!view)
        return;
    // The dialog holds the view by reference and exec blocks until it closes. Deleting it here
    // keeps closed dialogs from piling up as children of the main window.
    auto* dialog = new TOutputValueDia(*view, &win);
    dialog->resize(450, 415);
    dialog->exec();
    delete dialog;
    win.SetRibbons();
}

void registerAnalyzeCommands(std::vector<CommandDef>& c)
{
    c.push_back(analyzeCommand(
        "ActionPeaksFWHM", "Peaks && FWHM...",
        [](TMainWin& win) { runModalDialog(win, new TPeakfindDia(win.CurrentSpectraFrame, &win), 400, 640); },
        "atbPeaks", true));
    c.push_back(analyzeCommand(
        "ActionGaussianDeconv", "Gaussian Deconvolution",
        [](TMainWin& win) {
            runModalDialog(win, new TGaussianDeconvDia(win.CurrentSpectraFrame, operationHost(win), &win), 370, 250);
        },
        "atbPeaks"));
    c.push_back(analyzeCommand(
        "ActionConcSpectrum", "Concentration (from spectrum)...",
        [](TMainWin& win) { runModalDialog(win, new TLambertBeerDia(win.CurrentSpectraFrame, &win), 470, 275); },
        "atbConcentrations"));
    c.push_back(analyzeCommand(
        "ActionConcWeighing", "Concentration (from weighing)...",
        [](TMainWin& win) { runModalDialog(win, new TConcWeightDia(win.CurrentSpectraFrame, &win), 320, 310); },
        "atbConcentrations"));
    c.push_back(analyzeCommand(
        "ActionFilmThickness", "Film Thickness...",
        [](TMainWin& win) { runModalDialog(win, new TFilmThicknessDia(win.CurrentSpectraFrame, &win), 435, 385); },
        "atbLayers", true));
    c.push_back(analyzeCommand(
        "ActionMixtureAnalysis", "Analyze mixture",
        [](TMainWin& win) {
            // The analysis gets a lookup function, not a pointer, so the gas-analyser data is
            // fetched when needed. The file filter is built anew on each run.
            runModalDialog(win, new TMixAnalysisDia(win.CurrentSpectraFrame, openFilter(), pendrixOf(win), &win), 515,
                           500, false);
        },
        "atbMixtures", true));
    // Kept in a variable because analyzeCommand has no parameters for the checkable state and the
    // button name, which are filled in before the move into the list.
    CommandDef output = analyzeCommand("ActionOutputValue", "Create Output Value", &ActionOutputValueExecute, "atbOutput",
                                       true);
    output.checkable = true;
    output.buttonName = "agbOutputValue";
    c.push_back(std::move(output));
    c.push_back(analyzeCommand("ActionOutputValueOptions", "Output options...", &ActionOutputValueOptionsExecute,
                               "atbOutput"));

    // The live mixture analysis' settings (Acquire page; its button is placed there).
    CommandDef settings;
    // Built by hand since it differs from the commands above: it has another guard, needs no
    // spectra view and names no page or group here.
    settings.id = "ActionAcqPPMixAnalysisSettings";
    settings.caption = "\"analyse composition\" settings";
    settings.guard = Guard::Q;
    settings.run = [](TMainWin& win) { runModalDialog(win, new TMixAnalysisSettingsDia(openFilter(), &win), 420, 300); };
    c.push_back(std::move(settings));
}

} // namespace ardeno
