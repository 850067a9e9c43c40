// Commands of the Process and Transform ribbon pages: the in-place operations and the
// launchers of the processing dialogs.

#include "shell/ProcessCommands.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"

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
#include "processing/BaselineDialog.h"
#include "processing/RemoveSpikesDialog.h"
#include "processing/SmoothDialog.h"
#include "view/FlipThrough.h"
#include "view/SpectraFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardeno {

OperationHost operationHost(TMainWin& win)
{
    QPointer<TMainWin> guarded(&win);
    OperationHost host;
    host.updateFlipping = [guarded](TFrameSpectra& view, bool rebuild) {
        if (rebuild)
            RedrawFlipWindow(view);
        if (guarded)
            guarded->UpdateFlipping(view);
    };
    return host;
}

namespace {

// The chart's axes back to automatic after an in-place change.
void resetAxes(TFrameSpectra* view)
{
    if (view)
        view->ZoomReset();
}

// The x range the bottom axis shows: its fixed range, or every drawn x when automatic.
void visibleXRange(const TFrameSpectra& view, double& low, double& high)
{
    const platform::chart::Chart& chart = *view.SpectraChart;
    const platform::chart::ChartAxis& bottom = chart.bottomAxis();
    if (!bottom.automatic() && bottom.minimum() < bottom.maximum()) {
        low = bottom.minimum();
        high = bottom.maximum();
        return;
    }
    low = std::numeric_limits<double>::infinity();
    high = -low;
    for (int s = 0; s < chart.seriesCount(); ++s)
        for (double x : chart.series(s)->xValues()) {
            low = std::min(low, x);
            high = std::max(high, x);
        }
}

// Runs work that calls the core; a core error is shown and ends the work.
template <class F>
void reported(F&& work)
{
    try {
        work();
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
}

// Appends a record to the view, with a series and its curve unless the view is flipping.
void appendToView(TFrameSpectra& view, SpekPtr record, bool curve)
{
    SpekPointer p = record.get();
    view.Spektren.push_back(std::move(record));
    if (!view.Flipping) {
        view.ChartAddSpectrum(p, false);
        if (curve)
            view.CalcPlotKurve(static_cast<int>(view.Spektren.size()) - 1);
    }
}

// Removes the first n spectra whose flag is set, from the last to the first; a flipping
// view redraws its window.
void removeSources(TMainWin& win, TFrameSpectra& view, const std::vector<bool>& which)
{
    for (int k = static_cast<int>(which.size()) - 1; k >= 0; --k)
        if (which[static_cast<std::size_t>(k)] && k < static_cast<int>(view.Spektren.size()))
            view.RemoveSpectrum(k);
    if (view.Flipping) {
        RedrawFlipWindow(view);
        win.UpdateFlipping(view);
    }
}

std::string secondsText(double startMs) { return FloatToStr((TickCountMs() - startMs) / 1000.0); }

} // namespace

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

void ActionSimpleBaselineExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    const RangeWait wait = waitForMouseRange(win, view, 1);
    if (wait == RangeWait::ViewGone || !view)
        return;
    if (wait == RangeWait::Done) {
        const double from = view->MouseRect.Left, to = view->MouseRect.Right;
        runInPlace(win, view, "simple baseline", [&] {
            reported([&] {
                for (const SpekPtr& s : view->Spektren)
                    SubtractRangeMean(*s, view->Achsen, from, to);
            });
        });
    } else {
        view->ReCalcPlotSpectra();
        win.SetRibbons();
    }
    resetAxes(view);
}

void ActionNormalizeAreaExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    const RangeWait wait = waitForMouseRange(win, view, 1);
    if (wait != RangeWait::Done || !view)
        return;
    const double press = view->MouseRect.Left, release = view->MouseRect.Right;
    runInPlace(win, view, "normalize (area)", [&] {
        reported([&] {
            const Achsdata& a = view->Achsen;
            double m = 0;
            for (const SpekPtr& s : view->Spektren) {
                NormalizeToArea(*s, a, press, release);
                if (s->AnzahlWerte <= 0)
                    continue;
                const int i1 = IndexOfX(*s, a, press), i2 = IndexOfX(*s, a, release);
                double mx = 0;
                IndexRangeMaximum(*s, std::min(i1, i2), std::max(i1, i2), mx, a);
                m = std::max(m, mx);
            }
            // With no positive value in the range the areas are already equal; dividing by
            // a maximum of 0 would wipe every spectrum.
            if (m <= 0)
                return;
            for (const SpekPtr& s : view->Spektren) {
                const int n = std::min<int>(s->AnzahlWerte, static_cast<int>(s->OrdinatenWerte.size()));
                for (int i = 0; i < n; ++i)
                    s->OrdinatenWerte[static_cast<std::size_t>(i)] = StoreYWert(*s, a, GetYWert(*s, i, a) / m);
            }
        });
    });
    if (!view)
        return;
    SetStatusPanel(1, areaRangeText(view->Achsen.XTyp, press, release));
    resetAxes(view);
}

void ActionNormalizePeakExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    double low = 0, high = 0;
    visibleXRange(*view, low, high);
    runInPlace(win, view, "normalize (peak)", [&] {
        reported([&] {
            for (const SpekPtr& s : view->Spektren)
                NormalizeToMax(*s, view->Achsen, low, high);
        });
    });
    resetAxes(view);
}

void ActionSimpleSmoothExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    runInPlace(win, view, "simple smoothing", [&] {
        reported([&] {
            const Achsdata& a = view->Achsen;
            const std::size_t n = view->Spektren.size();
            for (std::size_t k = 0; k < n; ++k) {
                const Spek_Type& source = *view->Spektren[k];
                SpekPtr r = CopySpekWithLists(source);
                r->Text1 = source.Text1 + " smoothed";
                const int count = std::max(0, source.AnzahlWerte);
                r->OrdinatenWerte.assign(static_cast<std::size_t>(count), 0.0);
                r->AnzahlWerte = count;
                for (int i = 0; i < count; ++i)
                    r->OrdinatenWerte[static_cast<std::size_t>(i)] = StoreYWert(*r, a, QuadraticFitValueAt(source, i, a));
                appendToView(*view, std::move(r), false);
            }
        });
    });
    resetAxes(view);
}

void ActionAdvancedSmoothingExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    if (!view)
        return;
    const double start = TickCountMs();
    const ProgramOptions& o = options();
    std::vector<bool> produced;
    runInPlace(
        win, view, "adv. smoothing",
        [&] {
            reported([&] {
                const std::size_t n = view->Spektren.size();
                produced.assign(n, false);
                for (std::size_t k = 0; k < n; ++k) {
                    const Spek_Type& source = *view->Spektren[k];
                    SpekPtr copy = CopySpek(source, true);
                    SmoothSpek(*copy, source, view->Achsen);
                    copy->Text1 = o.Process_Smooth_KeepLegend ? source.Text1.str() : source.Text1 + " smoothed";
                    appendToView(*view, std::move(copy), true);
                    produced[k] = true;
                }
            });
            SetStatusPanel(3, " adv. smooth: " + secondsText(start) + " sec\r\n");
            if (o.Process_Smooth_RemoveOriginal)
                removeSources(win, *view, produced);
        },
        true);
}

void ActionAdvancedBaselineExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    if (!view)
        return;
    const ProgramOptions& o = options();
    const bool runs = o.Process_Baseline_treatall && o.Process_Baseline_indivBaseline && !view->Spektren.empty() &&
                      std::none_of(view->Spektren.begin(), view->Spektren.end(),
                                   [](const SpekPtr& s) { return s->AnzahlWerte <= 2; });
    if (!runs) {
        view->Setachsen();
        win.SetRibbons();
        return;
    }
    const double start = TickCountMs();
    std::vector<bool> produced;
    runInPlace(
        win, view, "adv. baseline",
        [&] {
            reported([&] {
                const Achsdata a = view->Achsen;
                const std::size_t n = view->Spektren.size();
                produced.assign(n, false);
                SpekPtr baseline = NewSpek();
                for (std::size_t k = 0; k < n; ++k) {
                    const Spek_Type& source = *view->Spektren[k];
                    ApplyBaselineOf(baseline, source, a);
                    SpekPtr result = BaselineCorrectedSpek(source, *baseline, a, o.Process_Baseline_KeepLegend);
                    if (o.Process_Baseline_CreateBaseline)
                        appendToView(*view, CopySpek(*baseline, true), true);
                    appendToView(*view, std::move(result), true);
                    produced[k] = true;
                }
            });
            if (o.Process_Baseline_RemoveOriginal)
                removeSources(win, *view, produced);
            SetStatusPanel(3, "  adv. baseline: " + secondsText(start) + " sec\r\n");
        },
        true);
}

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

} // namespace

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
}

} // namespace ardeno
