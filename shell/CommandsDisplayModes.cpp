// Display modes of the current spectra view and their commands on the Plot/Views page:
// stacking, scale and shift (with writing the offsets into the data), and the peak-label
// tools - the mouse modes of manual labels, resetting and clearing labels and the element
// choice of the periodic table.

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "view/PeakLabels.h"
#include "view/PeriodicSystem.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <array>

namespace ardeno {

namespace {

constexpr const char* ApplyRefusedText = "Not possible.\r\nActivate Scale&Shift mode first!";
constexpr const char* ApplyUndoStep = "plot change => spectral data";

TFrameSpectra* currentView(TMainWin& win)
{
    // Null when no spectra view is current, so callers test it. The raw pointer is meant for use
    // within one command, not for keeping.
    return win.CurrentSpectraFrame.data();
}

void mirror(const char* id, const char* button, bool state)
{
    // A null button becomes an empty name, for toggles that have an action but no button of their
    // own. Without the action module nothing is mirrored.
    if (TActionDataModule1* m = ActionDataModule1())
        m->mirrorToggle(QString::fromLatin1(id), button ? QString::fromLatin1(button) : QString(), state);
}

// ---- stacking ---------------------------------------------------------------------------

void ActionStackedSpectraExecute(TMainWin& win)
{
    TFrameSpectra* view = currentView(win);
    if (!view)
        return;
    view->SetStacked(!view->Stacked);
    // Stacking moves the curves, so labels that are switched on have to be placed again.
    if (view->PeakLabels_an)
        win.UpdatePeakLabels();
    win.SetRibbons();
}

// ---- scale and shift --------------------------------------------------------------------

void scaleShift(TMainWin& win)
{
    TFrameSpectra* view = currentView(win);
    if (!view)
        return;
    view->Shifted = !view->Shifted;
    view->ReCalcPlotSpectra();
    view->SpectraChart->refresh();
    win.SetRibbons();
    // Both Scale && Shift actions share this handler. Whichever was used, the Marev action and its
    // button are set from the view's flag.
    mirror("ActionScaleShiftSpectrumMarev", "agbScaleShiftMarev", view->Shifted);
}

void shiftMode(TMainWin& win, int mode)
{
    // The codes come from the registration below: 0 allows x and y offsets, 1 only x and 2 only y.
    if (TFrameSpectra* view = currentView(win))
        view->ShiftMode = mode;
    win.SetRibbons();
}

void ActionScaleShiftSpreadExecute(TMainWin& win)
{
    TFrameSpectra* view = currentView(win);
    if (!view)
        return;
    view->SpreadMode = !view->SpreadMode;
    mirror("ActionScaleShiftSpread", nullptr, view->SpreadMode);
}

void ActionScaleShiftResetExecute(TMainWin& win)
{
    TFrameSpectra* view = currentView(win);
    if (!view)
        return;
    // Offsets 0 and factor 1 are the neutral values, the same ones Apply tests for. The stored
    // ordinates are not touched, so the plot returns to the plain data.
    for (const SpekPtr& s : view->Spektren) {
        s->xOffset = 0;
        s->yOffset = 0;
        s->yScalefactor = 1;
    }
    view->ReCalcPlotSpectra();
    view->SpectraChart->refresh();
}

void ActionScaleShiftApplyExecute(TMainWin& win)
{
    TFrameSpectra* view = currentView(win);
    if (!view)
        return;
    // Outside the mode the values are refused with a message, before runInPlace is entered with
    // its undo name.
    if (!view->Shifted) {
        ShowMessage(ApplyRefusedText);
        return;
    }
    // All spectra are changed within one runInPlace call, under one undo name, rather than in a
    // step for each spectrum.
    runInPlace(win, view, ApplyUndoStep, [view] {
        for (const SpekPtr& p : view->Spektren) {
            Spek_Type& s = *p;
            // A spectrum with neutral values is left alone, which also spares its ordinates a
            // needless conversion there and back.
            if (s.xOffset == 0 && s.yOffset == 0 && s.yScalefactor == 1)
                continue;
            if (s.yOffset != 0 || s.yScalefactor != 1) {
                // The declared count may differ from the stored values, so the smaller one is
                // used: 1000 declared and 800 stored gives 800. A negative count becomes 0 below,
                // as it would otherwise turn into a huge vector size.
                const int n = std::min<int>(s.AnzahlWerte, static_cast<int>(s.OrdinatenWerte.size()));
                // The offset and factor belong to the plotted y values. The ordinates are
                // therefore converted to the view's axes, changed there, and converted back by the
                // same converter. Adding the offset straight to the stored values would be wrong
                // when the units differ.
                const AxisConverter conv(s, view->Achsen);
                std::vector<double> y(static_cast<std::size_t>(std::max(n, 0)));
                conv.yValues(y);
                // The offset is added before scaling. A value of 2 with offset 3 and factor 4
                // becomes (2 + 3) * 4 = 20, not 2 * 4 + 3 = 11.
                for (double& v : y)
                    v = (v + s.yOffset) * s.yScalefactor;
                conv.storeValues(y, std::span<double>(s.OrdinatenWerte.data(), y.size()));
            }
            // An x shift moves just the start: 400 with an offset of 5 becomes 405. The ordinates
            // stay as they are.
            if (s.xOffset != 0)
                s.StartX += s.xOffset;
            // The changes are now part of the data. Left in place, the offsets and factor would be
            // applied again on top of it.
            s.xOffset = 0;
            s.yOffset = 0;
            s.yScalefactor = 1;
        }
    });
    view->SpectraChart->refresh();
}

// ---- peak labels ------------------------------------------------------------------------

struct ModeCommand {
    const char* id;
    const char* caption;
    const char* hint;
    // A pointer to member lets the table be constant and serve any window. The button it yields
    // can be null, so users of the table test it.
    platform::GlowButton* TMainWin::*button;
    LabelMode mode;
};
// LabelMode::None has no row, so asking for it matches none of them and switches all four off.
constexpr std::array<ModeCommand, 4> LabelModes = {{
    {"ActionManualLabelsAddLabel", "Add custom label", "add a custom label", &TMainWin::agbAddCustomLabel,
     LabelMode::Add},
    {"ActionManualLabelsRemoveIndiv", "Remove indiv. label", "remove individual peak labels",
     &TMainWin::agbRemoveIndivLabel, LabelMode::Remove},
    {"ActionManualLabelsMove", "Move label", "move label text", &TMainWin::agbMoveIndivLabel, LabelMode::Move},
    {"ActionManualLabelsAnnotate", "Annotate label", "annotate custom label", &TMainWin::agbAnnotateIndivLabel,
     LabelMode::Annotate},
}};

// Puts the view into a label mode (None: all off), with the buttons, actions and label field
// following.
void setLabelMode(TMainWin& win, LabelMode mode)
{
    TFrameSpectra* view = currentView(win);
    // The old mode must be read before SetLabelMode overwrites it, or leaving Annotate could not
    // be noticed at the end.
    const LabelMode old = view ? view->ManualLabelMode : LabelMode::None;
    if (view)
        view->SetLabelMode(mode);
    // All rows are visited, not just the new one, so the mode left behind is switched off and at
    // most one button stays down.
    for (const ModeCommand& m : LabelModes) {
        const bool on = m.mode == mode;
        mirror(m.id, nullptr, on);
        if (platform::GlowButton* b = win.*m.button)
            b->setDown(on);
    }
    // The text is cleared on leaving Annotate. Changing from Add to Move leaves the field alone,
    // and so does setting Annotate again.
    if (old == LabelMode::Annotate && mode != LabelMode::Annotate)
        win.aeManualLabelText->clear();
}

void toggleLabelMode(TMainWin& win, LabelMode mode)
{
    const TFrameSpectra* view = currentView(win);
    // Choosing the active mode again ends it: with Move active, Move gives None, while Add
    // switches directly to Add.
    const bool on = view && view->ManualLabelMode == mode;
    setLabelMode(win, on ? LabelMode::None : mode);
}

// The spectra whose labels a command clears: every one, or the labelled one.
std::vector<int> labelledSpectra(const TFrameSpectra& view)
{
    std::vector<int> list;
    const int n = static_cast<int>(view.Spektren.size());
    if (options().Plot_Peaklabels_AllSpectra) {
        for (int i = 0; i < n; ++i)
            list.push_back(i);
    } else {
        const int labelled = peakLabelRunSettings().labelledSpectrum;
        // A negative labelledSpectrum means no explicit choice, and the view's current spectrum
        // stands in. An index outside the list gives an empty result: 5 with three spectra clears
        // nothing. Callers rely on this check and index Spektren without one.
        const int k = labelled >= 0 ? labelled : view.Frame_SpekNummer;
        if (k >= 0 && k < n)
            list.push_back(k);
    }
    return list;
}

void ActionManualLabelsPosResetExecute(TMainWin& win)
{
    if (TFrameSpectra* view = currentView(win))
        view->ResetLabelPositions();
}

void ActionManualLabelsRecreateExecute(TMainWin& win)
{
    TFrameSpectra* view = currentView(win);
    if (!view)
        return;
    // Mouse modes are ended first, so none is active on labels that are about to be discarded.
    setLabelMode(win, LabelMode::None);
    for (int k : labelledSpectra(*view)) {
        // Without clearing the moved positions, the new labels would take over shifts made for the
        // old ones. A spectrum without a series has no offsets to clear, but its peaks are still
        // emptied.
        if (platform::chart::LineSeries* s = view->SpectraChart->series(view->seriesOfSpectrum(k)))
            s->markOffsets.clear();
        view->Spektren[static_cast<std::size_t>(k)]->Peaks.clear();
    }
    // The peak lists are empty by now, and this call builds the labels again with the current
    // parameters.
    win.UpdatePeakLabels();
}

void ActionManualLabelsRemoveAllExecute(TMainWin& win)
{
    TFrameSpectra* view = currentView(win);
    if (!view)
        return;
    // This loop must come before the options are changed, because labelledSpectra reads them.
    // Afterwards it would find the current spectrum instead of all.
    for (int k : labelledSpectra(*view))
        view->Spektren[static_cast<std::size_t>(k)]->Peaks.clear();
    // No spectrum carries labels until the user picks one.
    options().Plot_Peaklabels_AllSpectra = false;
    peakLabelRunSettings().labelledSpectrum = -1;
    view->ReCalcPlotSpectra();
    if (view->PeakLabels_an)
        UpdatePeakLabelMarks(*view);
    view->SpectraChart->refresh();
    // Unchecking the box would otherwise emit its signals and start whatever is connected to them.
    // The options are already set, so the box just has to show them. The list is enabled because a
    // single spectrum can be picked again.
    const QSignalBlocker block(win.aocb_PeakAllSpectra);
    win.aocb_PeakAllSpectra->setChecked(false);
    win.aocbPeakSpectra_List->setEnabled(true);
}

void ActionShowPSEExecute(TMainWin& win)
{
    // The view may be null here and is passed on untested, so seriesCount has to accept null.
    if (seriesCount(currentView(win)) < 1)
        return;
    // The dialog keeps the callback, which may be called after the window is gone. The guarded
    // pointer makes it do nothing then.
    QPointer<TMainWin> guarded(&win);
    TPSEDia::showInstance(&win, [guarded] {
        if (guarded)
            guarded->UpdatePeakLabels();
    });
    if (win.AdvOfficeStatusBar1 && win.AdvOfficeStatusBar1->panelCount() > 0)
        win.AdvOfficeStatusBar1->setPanelText(0, " " + QString::number(win.spectraCount()) + " Spectra");
}

void ActionPeaklabelSettingsMarevExecute(TMainWin& win)
{
    // The bar follows the button (the action's checked state), which has just toggled.
    const QAction* a = ActionDataModule1() ? ActionDataModule1()->action("ActionPeaklabelSettingsMarev") : nullptr;
    // A missing module or action counts as unchecked and hides the bar.
    const bool on = a && a->isChecked();
    win.aosbPeakLabels->setVisible(on);
    if (on)
        win.FillPeaklabelStatusBar();
}

// ---- registration -----------------------------------------------------------------------

CommandDef command(const char* id, const char* caption, Guard guard, int minSeries, std::function<void(TMainWin&)> run,
                   bool checkable = false, const char* button = nullptr)
{
    // Commands land in the Tools group of the Plot page unless the caller changes that. The last
    // argument is true just when a button name is given.
    return ribbonCommand(id, caption, guard, minSeries, std::move(run), "atpPlot", "atbTools", checkable, button,
                         button != nullptr);
}

CommandDef inMenu(CommandDef d, const char* menu, const char* caption)
{
    return asMenuItem(std::move(d), menu, caption);
}

} // namespace

void registerDisplayModeCommands(std::vector<CommandDef>& c)
{
    // The edition is read once, at registration. The Marev commands are registered in either case,
    // and the flag decides whether they are visible.
    const bool marev = coreSettings().EditionVariant == edition::Marev;
    c.push_back(command("ActionStackedSpectra", "Stack Spectra", Guard::S, 1, &ActionStackedSpectraExecute, true,
                        "agbStackedSpectra"));

    // Scale and shift: the toggle, then its options in the button's menu.
    c.push_back(command("ActionScaleShiftSpectrum", "Scale && Shift", Guard::S, 1, &scaleShift, true, "agbScaleShift"));
    CommandDef marevShift =
        command("ActionScaleShiftSpectrumMarev", "Scale && Shift", Guard::S, 1, &scaleShift, true, "agbScaleShiftMarev");
    marevShift.visible = marev;
    c.push_back(std::move(marevShift));
    for (const auto& [id, caption, mode] : {std::tuple{"ActionScaleShiftXOffset", "Only x offsets", 1},
                                            std::tuple{"ActionScaleShiftYOffset", "Only y offsets", 2},
                                            std::tuple{"ActionScaleShiftXYOffset", "Allow x && y offsets", 0}}) {
        // The structured binding is copied to a plain int, which the lambda can capture by value
        // and keep after the loop has ended.
        const int m = mode;
        c.push_back(inMenu(command(id, caption, Guard::S, 1, [m](TMainWin& w) { shiftMode(w, m); }, true),
                           "agbScaleShiftOptions", "Scale && Shift options"));
    }
    // Spreading needs at least two spectra, hence the minimum of 2 where the neighbouring commands
    // ask for 1.
    c.push_back(inMenu(command("ActionScaleShiftSpread", "Spread all spectra evenly", Guard::S, 2,
                               &ActionScaleShiftSpreadExecute, true),
                       "agbScaleShiftOptions", "Scale && Shift options"));
    c.push_back(inMenu(command("ActionScaleShiftReset", "Reset scale && shift changes", Guard::S, 1,
                               &ActionScaleShiftResetExecute),
                       "agbScaleShiftOptions", "Scale && Shift options"));
    c.push_back(inMenu(command("ActionScaleShiftApply", "Plot changes => spectral data", Guard::S, 1,
                               &ActionScaleShiftApplyExecute),
                       "agbScaleShiftOptions", "Scale && Shift options"));

    // Peak labels: the modes are buttons of the peak-label bar, the rest a menu.
    for (const ModeCommand& m : LabelModes) {
        const LabelMode mode = m.mode;
        CommandDef d = command(m.id, m.caption, Guard::N, 0, [mode](TMainWin& w) { toggleLabelMode(w, mode); }, true);
        d.hint = m.hint;
        // Page and group are emptied because these modes have buttons in the peak-label bar, which
        // wireLabelModeButtons connects by id.
        d.ribbonPage.clear();
        d.ribbonGroup.clear();
        c.push_back(std::move(d));
    }
    for (const auto& [id, caption, hint, run] :
         {std::tuple{"ActionManualLabelsPosReset", "Reset positions", "Reset label positions",
                     &ActionManualLabelsPosResetExecute},
          std::tuple{"ActionManualLabelsRecreate", "Restore autom. labels",
                     "restore automated labels with current parameters", &ActionManualLabelsRecreateExecute},
          std::tuple{"ActionManualLabelsRemoveAll", "Remove all labels", "remove all peak labels",
                     &ActionManualLabelsRemoveAllExecute}}) {
        CommandDef d = inMenu(command(id, caption, Guard::N, 0, run), "agbPeakLabelTools", "Labels");
        d.hint = hint;
        c.push_back(std::move(d));
    }
    CommandDef pse = command("ActionShowPSE", "El", Guard::N, 1, &ActionShowPSEExecute);
    pse.hint = "select elements from periodic table";
    c.push_back(std::move(pse));
    // The command must be checkable, since its handler reads the action's checked state to show or
    // hide the bar.
    CommandDef marevLabels = command("ActionPeaklabelSettingsMarev", "Peak Label Settings", Guard::Free, 0,
                                     &ActionPeaklabelSettingsMarevExecute, true, "agbPeakLabelsMarev");
    marevLabels.visible = marev;
    c.push_back(std::move(marevLabels));
    registerPropertyDialogCommands(c);
}

void switchOffLabelModes(TMainWin& win)
{
    setLabelMode(win, LabelMode::None);
}

// The label-mode buttons of the peak-label bar run their commands; the command decides the
// button's state, so the button's own toggle is taken back first.
void wireLabelModeButtons(TMainWin& win)
{
    // Call this once for each window. A second call would connect the buttons twice, and one click
    // would then switch a mode on and off again.
    for (const ModeCommand& m : LabelModes) {
        platform::GlowButton* b = win.*m.button;
        if (!b)
            continue;
        b->setEnabled(true);
        b->setToolTip(QString::fromLatin1(m.hint));
        const QString id = QString::fromLatin1(m.id);
        b->setProperty("command", id); // developer tools list the button as the command's way in
        QObject::connect(b, &QToolButton::clicked, b, [b, id] {
            // A click on a raised button presses it, this line raises it again, and setLabelMode
            // presses it when the mode starts. If the command does not run, the button keeps the
            // state it had before the click.
            b->setDown(!b->isDown());
            if (TActionDataModule1* module = ActionDataModule1())
                module->execute(id);
        });
    }
}

} // namespace ardeno
