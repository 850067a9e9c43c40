// Commands of the Process and Transform ribbon pages: the in-place operations and the
// launchers of the processing dialogs.

#include "shell/ProcessCommands.h"

#include "shell/Acquire.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/Webcam.h"

#include "acquisition/Measurement.h"
#include "acquisition/Spectrometer.h"
#include "core/Arithmetic.h"
#include "core/Corrections.h"
#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "core/Statistics.h"
#include "core/StatusFeedback.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "processing/ArithmeticDialogs.h"
#include "processing/AverageMergeDialogs.h"
#include "processing/BaselineDialog.h"
#include "processing/ResampleDialog.h"
#include "processing/ScaledSubtractionDialog.h"
#include "processing/TransformDialogs.h"
#include "shell/FileOpen.h"
#include "processing/RemoveSpikesDialog.h"
#include "processing/SmoothDialog.h"
#include "view/FlipThrough.h"
#include "view/SpectraFrame.h"

#include <QDialog>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardeno {

// Packs what the processing dialogs need from the window into three callbacks. They hold a
// QPointer, which turns null when the window is destroyed, so a callback kept by a dialog that
// stays open does not reach a dead window.
OperationHost operationHost(TMainWin& win)
{
    QPointer<TMainWin> guarded(&win);
    OperationHost host;
    // Redrawing the flip window needs only the view, so it is done whether or not the main window
    // still exists; updating the flipping state is skipped without it.
    host.updateFlipping = [guarded](TFrameSpectra& view, bool rebuild) {
        if (rebuild)
            RedrawFlipWindow(view);
        if (guarded)
            guarded->UpdateFlipping(view);
    };
    // Answers true only when the window, a current measurement and its spectrometer all exist and
    // the spectrometer is connected; a missing link anywhere in that chain gives false.
    host.liveAcquisition = [guarded] {
        const TMeasurement* m = guarded ? currentMeasurement(*guarded) : nullptr;
        return m && m->Spectrometer && m->Spectrometer->Connected;
    };
    // Does nothing when the window or the current measurement is gone, so callers need not ask
    // first.
    host.updateLiveSpectrum = [guarded] {
        if (TMeasurement* m = guarded ? currentMeasurement(*guarded) : nullptr)
            m->PlotUpdateLiveSpec(true);
    };
    return host;
}

namespace {

// The chart's axes back to automatic after an in-place change.
void resetAxes(TFrameSpectra* view)
{
    // Null is accepted because some callers pass a QPointer that may have been cleared while their
    // operation ran.
    if (view)
        view->ZoomReset();
}

// Appends a record to the view, with a series and its curve unless the view is flipping.
void appendToView(TFrameSpectra& view, SpekPtr record, bool curve)
{
    // The raw pointer is taken before the move, which leaves the parameter empty. The record
    // itself stays where it is in memory, so the pointer can still be used for the series.
    SpekPointer p = record.get();
    view.Spektren.push_back(std::move(record));
    if (!view.Flipping) {
        // The new record is the last one, so its curve index is the size minus one: with five
        // spectra stored it is 4. A flipping view only stores the record, and its window has to be
        // redrawn by someone else, as removeSources does.
        view.ChartAddSpectrum(p, false);
        if (curve)
            view.CalcPlotKurve(static_cast<int>(view.Spektren.size()) - 1);
    }
}

// Removes the first n spectra whose flag is set, from the last to the first; a flipping
// view redraws its window.
void removeSources(TMainWin& win, TFrameSpectra& view, const std::vector<bool>& which)
{
    // Going downwards keeps the indices still to be visited valid, since a removal shifts only the
    // later ones. Results appended after the sources lie beyond the flags: with 3 sources and 3
    // results there are 3 flags, and indices 3 to 5 are never touched as sources. An empty flag
    // list removes nothing.
    for (int k = static_cast<int>(which.size()) - 1; k >= 0; --k)
        if (which[static_cast<std::size_t>(k)] && k < static_cast<int>(view.Spektren.size()))
            view.RemoveSpectrum(k);
    if (view.Flipping) {
        RedrawFlipWindow(view);
        win.UpdateFlipping(view);
    }
}

// The start is a TickCountMs value; a difference of 1500 ms is reported as 1.5 seconds.
std::string secondsText(double startMs) { return FloatToStr((TickCountMs() - startMs) / 1000.0); }

} // namespace

// Units without a case give an empty text, so areaRangeText then prints the bare numbers.
std::string areaRangeUnit(int xTyp)
{
    switch (xTyp) {
    case xunit::Nanometer: return "nm";
    case xunit::Wavenumber: return "cm^-1";
    case xunit::ElectronVolt: return "eV";
    case xunit::Micrometer: return "µm";
    case xunit::KiloElectronVolt: return "keV";
    case xunit::TeraHertz: return "THz";
    default: return "";
    }
}

// Wavenumber and Raman shift ranges are written with the ends swapped, the release position first,
// and keep decimals. The other units keep the drag order and lose their fraction: in nanometres,
// 400.7 to 699.9 reads " area from 400nm to 699nm".
std::string areaRangeText(int xTyp, double pressX, double releaseX)
{
    const std::string unit = areaRangeUnit(xTyp);
    std::string a, b;
    if (xTyp == xunit::Wavenumber || xTyp == xunit::RamanShift) {
        a = formatF(releaseX, 7, 2);
        b = formatF(pressX, 7, 2);
    } else {
        a = FloatToStr(std::trunc(pressX));
        b = FloatToStr(std::trunc(releaseX));
    }
    return " area from " + a + unit + " to " + b + unit;
}

// Waits for the user to drag a range, then subtracts from each spectrum its own mean over that
// range. The view is held in a QPointer because it can be closed during the wait.
void ActionSimpleBaselineExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    const RangeWait wait = waitForMouseRange(win, view, 1, rangePrompt("Simple Baseline"));
    if (wait == RangeWait::ViewGone || !view)
        return;
    if (wait == RangeWait::Done) {
        // The range is copied out of the view before the operation starts, so every spectrum is
        // treated with the same two limits.
        const double from = view->MouseRect.Left, to = view->MouseRect.Right;
        runInPlace(win, view, "simple baseline", [&] {
            runReported([&] {
                for (const SpekPtr& s : view->Spektren)
                    SubtractRangeMean(*s, view->Achsen, from, to);
            });
        });
    } else {
        // A wait that ended without a range changes no data; the plot and the ribbon are only
        // refreshed, and the axes are then reset as after a completed run.
        view->ReCalcPlotSpectra();
        win.SetRibbons();
    }
    resetAxes(view);
}

// Unlike the simple baseline, a wait that did not complete leaves at once without a redraw. The
// whole list goes to a single call, because the scaling depends on all spectra together and not on
// each one alone.
void ActionNormalizeAreaExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    const RangeWait wait = waitForMouseRange(win, view, 1, rangePrompt("Normalize (Area)"));
    if (wait != RangeWait::Done || !view)
        return;
    const double press = view->MouseRect.Left, release = view->MouseRect.Right;
    runInPlace(win, view, "normalize (area)", [&] {
        runReported([&] { NormalizeAreasToHighestPeak(view->Spektren, view->Achsen, press, release); });
    });
    // The view is tested again after the operation, since the status text reads its axes.
    if (!view)
        return;
    SetStatusPanel(1, areaRangeText(view->Achsen.XTyp, press, release));
    resetAxes(view);
}

// Asks for no range: the x range visible now serves as the limits, and each spectrum is scaled by
// its own maximum inside it. The limits are read before the operation, so what it does to the view
// cannot shift them.
void ActionNormalizePeakExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    double low = 0, high = 0;
    visibleXRange(*view, low, high);
    runInPlace(win, view, "normalize (peak)", [&] {
        runReported([&] {
            for (const SpekPtr& s : view->Spektren)
                NormalizeToMax(*s, view->Achsen, low, high);
        });
    });
    resetAxes(view);
}

// Leaves the originals as they are and appends a smoothed copy of each, with " smoothed" added to
// its text.
void ActionSimpleSmoothExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    runInPlace(win, view, "simple smoothing", [&] {
        runReported([&] {
            const Achsdata& a = view->Achsen;
            // The count is fixed before the loop. Testing the growing list instead would smooth
            // the new copies as well and never end.
            const std::size_t n = view->Spektren.size();
            for (std::size_t k = 0; k < n; ++k) {
                const Spek_Type& source = *view->Spektren[k];
                SpekPtr r = QuadraticFitCopy(source, a);
                r->Text1 = source.Text1 + " smoothed";
                // No curve is calculated on appending here, whereas the advanced smoothing asks
                // appendToView for one.
                appendToView(*view, std::move(r), false);
            }
        });
    });
    resetAxes(view);
}

// Appends a smoothed copy of each spectrum and, if the options say so, removes the originals
// afterwards. Removing them inside the loop would shift the indices it still has to visit.
void ActionAdvancedSmoothingExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    if (!view)
        return;
    const double start = TickCountMs();
    const ProgramOptions& o = options();
    // Declared outside the operation because the loop fills it and the removal after the loop
    // reads it.
    std::vector<bool> produced;
    runInPlace(
        win, view, "adv. smoothing",
        [&] {
            runReported([&] {
                const std::size_t n = view->Spektren.size();
                produced.assign(n, false);
                for (std::size_t k = 0; k < n; ++k) {
                    const Spek_Type& source = *view->Spektren[k];
                    SpekPtr copy = CopySpek(source, true);
                    SmoothSpek(*copy, source, view->Achsen);
                    // With KeepLegend the copy has exactly the source's text; otherwise "
                    // smoothed" is added to it.
                    copy->Text1 = o.Process_Smooth_KeepLegend ? source.Text1.str() : source.Text1 + " smoothed";
                    appendToView(*view, std::move(copy), true);
                    // Set only once the copy is in the view. If the loop breaks off with an error,
                    // the sources not yet reached keep a false flag and are not removed.
                    produced[k] = true;
                }
            });
            SetStatusPanel(3, " adv. smooth: " + secondsText(start) + " sec\r\n");
            if (o.Process_Smooth_RemoveOriginal)
                removeSources(win, *view, produced);
        },
        true);
}

// Computes a baseline for each spectrum and appends the corrected result, optionally with the
// baseline itself.
void ActionAdvancedBaselineExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    if (!view)
        return;
    const ProgramOptions& o = options();
    // All conditions must hold for the whole view: both options set, at least one spectrum, and
    // more than 2 values in every spectrum. A single spectrum with 2 values stops the command for
    // all of them, while 3 values are enough.
    const bool runs = o.Process_Baseline_treatall && o.Process_Baseline_indivBaseline && !view->Spektren.empty() &&
                      std::none_of(view->Spektren.begin(), view->Spektren.end(),
                                   [](const SpekPtr& s) { return s->AnzahlWerte <= 2; });
    if (!runs) {
        // When the conditions fail, no spectrum is changed; only the axes and the ribbon are
        // refreshed.
        view->Setachsen();
        win.SetRibbons();
        return;
    }
    const double start = TickCountMs();
    std::vector<bool> produced;
    runInPlace(
        win, view, "adv. baseline",
        [&] {
            runReported([&] {
                // The axes are copied, not referenced, so appending to the view during the loop
                // cannot change the settings used for the remaining spectra.
                const Achsdata a = view->Achsen;
                const std::size_t n = view->Spektren.size();
                produced.assign(n, false);
                // One baseline record is reused for all spectra and filled again in each round.
                // That is why the view gets a copy of it below: handing over the record itself
                // would leave nothing for the correction that follows.
                SpekPtr baseline = NewSpek();
                for (std::size_t k = 0; k < n; ++k) {
                    const Spek_Type& source = *view->Spektren[k];
                    ApplyBaselineOf(baseline, source, a);
                    SpekPtr result = BaselineCorrectedSpek(source, *baseline, a, o.Process_Baseline_KeepLegend);
                    // The baseline goes in before its result. Sources A and B end up as A, B,
                    // baseline A, result A, baseline B, result B; removing the originals then
                    // takes out indices 0 and 1.
                    if (o.Process_Baseline_CreateBaseline)
                        appendToView(*view, CopySpek(*baseline, true), true);
                    appendToView(*view, std::move(result), true);
                    // Marked last, after both the baseline and the result are stored, so a source
                    // is removed only when its replacement exists.
                    produced[k] = true;
                }
            });
            if (o.Process_Baseline_RemoveOriginal)
                removeSources(win, *view, produced);
            SetStatusPanel(3, "  adv. baseline: " + secondsText(start) + " sec\r\n");
        },
        true);
}

// This and the next two commands pass view, host and parent window in the same order as launch
// does below; only the dialog class and the size differ.
void ActionBaselineOptionsExecute(TMainWin& win)
{
    runModalDialog(win, new TAdvBaseline(win.CurrentSpectraFrame, operationHost(win), &win), 340, 400);
}

void ActionSmoothingOptionsExecute(TMainWin& win)
{
    runModalDialog(win, new TAdvSmoothDia(win.CurrentSpectraFrame, operationHost(win), &win), 410, 250);
}

void ActionRemoveSpikesExecute(TMainWin& win)
{
    runModalDialog(win, new TRemoveSpikesDia(win.CurrentSpectraFrame, operationHost(win), &win), 330, 180);
}

namespace {

// Opens an operation dialog on the current view, modally, sized; returns its result.
template <class Dialog, class... Args>
int launch(TMainWin& win, int width, int height, Args&&... args)
{
    // A command's extra arguments are placed between the host and the parent window, so a dialog
    // class used here needs a constructor taking view, host, its own arguments and the window in
    // that order. For the x offset, "X" becomes the third argument.
    return runModalDialog(
        win, new Dialog(win.CurrentSpectraFrame, operationHost(win), std::forward<Args>(args)..., &win), width,
        height);
}

} // namespace

// One dialog class serves both directions; the text passed along tells it which axis is meant.
void ActionXOffsetExecute(TMainWin& win) { launch<TXYOffsetDia>(win, 340, 195, std::string("X")); }
void ActionYOffsetExecute(TMainWin& win) { launch<TXYOffsetDia>(win, 340, 195, std::string("Y")); }
void ActionNormalizeValueExecute(TMainWin& win) { launch<TNormalizeValueDia>(win, 330, 230); }
void ActionRemovePeakExecute(TMainWin& win) { launch<TRemovePeakDia>(win, 330, 230); }
void ActionSNVExecute(TMainWin& win) { launch<TSNVDia>(win, 330, 200); }
void ActionDetrendingExecute(TMainWin& win) { launch<TDetrendingDia>(win, 330, 215); }
void ActionMSCExecute(TMainWin& win) { launch<TMSCDia>(win, 335, 245, spectrumOpenFilter().toStdString()); }
// The four arithmetic commands share one dialog, and the last number picks the operation: 0 adds,
// 1 subtracts, 2 multiplies, 3 divides.
void ActionAddSpectraExecute(TMainWin& win) { launch<TCalculationsDia>(win, 350, 220, 0); }
void ActionSubtractSpectraExecute(TMainWin& win) { launch<TCalculationsDia>(win, 350, 220, 1); }
void ActionMultiplySpectraExecute(TMainWin& win) { launch<TCalculationsDia>(win, 350, 220, 2); }
void ActionDivideSpectraExecute(TMainWin& win) { launch<TCalculationsDia>(win, 350, 220, 3); }
// Transmittance, absorbance and reflectance share one dialog too, told apart by the y unit to
// convert to.
void ActionTransmittanceExecute(TMainWin& win) { launch<TTransReflDia>(win, 330, 235, int(yunit::Transmittance)); }
void ActionAbsorbanceExecute(TMainWin& win) { launch<TTransReflDia>(win, 330, 235, int(yunit::Absorbance)); }
void ActionReflectanceExecute(TMainWin& win)
{
    launch<TTransReflDia>(win, 330, 235, int(yunit::Reflectance));
    // The current view is read again after the dialog has closed, and the axes are refreshed
    // whatever its result was.
    if (TFrameSpectra* view = win.CurrentSpectraFrame)
        view->Setachsen();
}
void ActionRamanShiftExecute(TMainWin& win)
{
    // Raman shift is shown on the wavenumber axis.
    if (launch<TRamanShiftDia>(win, 425, 230) == QDialog::Accepted) {
        // The first argument of ChangeAxis selects the axis: 0 goes with an x unit, as here, and 1
        // with a y unit, as in the Kubelka-Munk and Log(1/R) commands. A cancelled dialog leaves
        // the axis alone.
        win.ChangeAxis(0, xunit::Wavenumber);
        if (TFrameSpectra* view = win.CurrentSpectraFrame)
            view->Setachsen();
    }
}
void ActionDerivativeExecute(TMainWin& win) { launch<TDerivativeDia>(win, 330, 215); }
// Both results are shown as stored, confirmed or not.
void ActionKubelkaMunkExecute(TMainWin& win)
{
    launch<TKubelkaMunkDia>(win, 330, 200);
    win.ChangeAxis(1, yunit::Absorbance);
}
void ActionLog1RExecute(TMainWin& win)
{
    launch<TLog1RDia>(win, 330, 200);
    win.ChangeAxis(1, yunit::Absorbance);
}

void ActionSpectrumResampleExecute(TMainWin& win) { launch<TResampleDia>(win, 335, 380); }
void ActionMergeExecute(TMainWin& win) { launch<TMergeDia>(win, 420, 470); }
// Averaging can shrink the view, so flipping is checked afterwards. With an interval of 10 and 4
// spectra left, the flip command cannot toggle; it takes its refusing branch, which clears the
// flag and shows the message. With none left it clears the flag without a message.
void ActionAverageSpectraExecute(TMainWin& win)
{
    launch<TAverageDia>(win, 420, 470);
    // Too few spectra left to flip through: flipping ends.
    if (TFrameSpectra* view = win.CurrentSpectraFrame;
        view && view->Flipping && static_cast<int>(view->Spektren.size()) < options().Plot_FlipThrough_Interval)
        ActionFlipThroughSpectraExecute(win);
}
// The dialog is modeless: this function returns while it is still open, and the user can go on
// working in the main window. A flipping view is refused before the dialog is created.
void ActionScaledsubtractionExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    if (view->Flipping) {
        ShowMessage(ScaledSubtractionFlippingText);
        return;
    }
    showModelessDialog(win, new TScaledSubtrDia(view, operationHost(win), &win), 350, 300);
}

namespace {

// Supplies the defaults shared by both pages, among them a minimum of one series; a command that
// needs more changes its record before it is added.
CommandDef processCommand(const char* id, const char* caption, void (*run)(TMainWin&), const char* group,
                          bool large = false)
{
    CommandDef d;
    d.id = id;
    d.caption = caption;
    d.guard = Guard::S;
    d.minSeries = 1;
    d.run = run;
    d.ribbonPage = "atpProcess";
    d.ribbonGroup = group;
    d.large = large;
    return d;
}

CommandDef transformCommand(const char* id, const char* caption, void (*run)(TMainWin&), const char* group,
                            bool large = false)
{
    // Everything but the page is inherited, so a change to the defaults in processCommand reaches
    // the Transform page as well.
    CommandDef d = processCommand(id, caption, run, group, large);
    d.ribbonPage = "atpTransform";
    return d;
}

} // namespace

// Each command names its own group, so the entries of a group need not stand together:
// atbNormalize gets two commands near the start and its third one further down.
void registerProcessCommands(std::vector<CommandDef>& c)
{
    c.push_back(processCommand("ActionSimpleBaseline", "Simple Baseline", &ActionSimpleBaselineExecute, "atbBaseline"));
    c.push_back(processCommand("ActionAdvancedBaseline", "Advanced Baseline", &ActionAdvancedBaselineExecute,
                               "atbBaseline", true));
    c.push_back(processCommand("ActionBaselineOptions", "Baseline Options...", &ActionBaselineOptionsExecute,
                               "atbBaseline"));
    c.push_back(processCommand("ActionNormalizePeak", "Normalize (Peak)", &ActionNormalizePeakExecute, "atbNormalize"));
    c.push_back(processCommand("ActionNormalizeArea", "Normalize (Area)", &ActionNormalizeAreaExecute, "atbNormalize"));
    c.push_back(processCommand("ActionSimpleSmooth", "Simple Smooth", &ActionSimpleSmoothExecute, "atbSmoothing"));
    c.push_back(processCommand("ActionAdvancedSmoothing", "Advanced Smoothing", &ActionAdvancedSmoothingExecute,
                               "atbSmoothing", true));
    c.push_back(processCommand("ActionSmoothingOptions", "Smoothing Options...", &ActionSmoothingOptionsExecute,
                               "atbSmoothing"));
    c.push_back(processCommand("ActionRemoveSpikes", "Remove Spikes...", &ActionRemoveSpikesExecute, "atbCorrections",
                               true));
    c.push_back(processCommand("ActionNormalizeValue", "Normalize (Value)", &ActionNormalizeValueExecute,
                               "atbNormalize"));
    c.push_back(processCommand("ActionXOffset", "x Offset/ Stretch...", &ActionXOffsetExecute, "atbArithmetic"));
    c.push_back(processCommand("ActionYOffset", "y Offset/ Stretch...", &ActionYOffsetExecute, "atbArithmetic"));
    c.push_back(processCommand("ActionRemovePeak", "Remove a peak...", &ActionRemovePeakExecute, "atbCorrections"));
    c.push_back(processCommand("ActionSNV", "SNV...", &ActionSNVExecute, "atbCorrections"));
    c.push_back(processCommand("ActionDetrending", "Detrend...", &ActionDetrendingExecute, "atbCorrections"));
    c.push_back(processCommand("ActionMSC", "MSC...", &ActionMSCExecute, "atbCorrections"));

    c.push_back(transformCommand("ActionAddSpectra", "Add...", &ActionAddSpectraExecute, "atbCombine"));
    c.push_back(transformCommand("ActionSubtractSpectra", "Subtract...", &ActionSubtractSpectraExecute, "atbCombine"));
    c.push_back(transformCommand("ActionMultiplySpectra", "Multiply...", &ActionMultiplySpectraExecute, "atbCombine"));
    c.push_back(transformCommand("ActionDivideSpectra", "Divide...", &ActionDivideSpectraExecute, "atbCombine"));
    c.push_back(transformCommand("ActionTransmittance", "Transmittance   (from intensity)...",
                                 &ActionTransmittanceExecute, "atbConvert"));
    c.push_back(transformCommand("ActionReflectance", "Reflectance   (from Intensity)...", &ActionReflectanceExecute,
                                 "atbConvert"));
    c.push_back(transformCommand("ActionAbsorbance", "Absorbance   (from Intensity)...", &ActionAbsorbanceExecute,
                                 "atbConvert"));
    c.push_back(transformCommand("ActionRamanShift", "Raman Shift...", &ActionRamanShiftExecute, "atbConvert", true));
    c.push_back(transformCommand("ActionDerivative", "Derivative...", &ActionDerivativeExecute, "atbConvert"));
    c.push_back(transformCommand("ActionKubelkaMunk", "Kubelka-Munk...", &ActionKubelkaMunkExecute, "atbConvert"));
    c.push_back(transformCommand("ActionLog1R", "Log(1/R)...", &ActionLog1RExecute, "atbConvert"));
    c.push_back(transformCommand("ActionAverageSpectra", "Average...", &ActionAverageSpectraExecute, "atbCombine"));
    c.push_back(transformCommand("ActionMerge", "Merge...", &ActionMergeExecute, "atbCombine"));
    CommandDef scaled =
        transformCommand("ActionScaledsubtraction", "Scaled Subtraction...", &ActionScaledsubtractionExecute, "atbCombine");
    // Raised from the default of 1, since a subtraction needs two spectra. It has to be set before
    // the push_back, which stores a copy; later changes to the local record would not reach the
    // list.
    scaled.minSeries = 2;
    c.push_back(scaled);
    c.push_back(transformCommand("ActionSpectrumResample", "Interpolate, resample...", &ActionSpectrumResampleExecute,
                                 "atbResample", true));
    CommandDef fromImage = transformCommand("ActionSpectrumFromImage", "Spectrum from image...",
                                            &ActionSpectrumFromImageExecute, "atbResample");
    // Set on the local record for the same reason, before it is copied into the list.
    fromImage.hint = "create spectrum from image cross-section";
    c.push_back(fromImage);
}

} // namespace ardeno
