// The Process steps of a sequence: each copies its panel into the option values of the
// matching interactive operation and runs that operation's routine over the run view.

#include "automation/steps/Steps.h"

#include "automation/AutomationFrame.h"

#include "core/Arithmetic.h"
#include "core/CorrectionSpectra.h"
#include "core/CoreSettings.h"
#include "core/Corrections.h"
#include "core/Numbers.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "core/Spikes.h"
#include "core/Statistics.h"
#include "core/Utils.h"
#include "processing/BaselineDialog.h"
#include "processing/SmoothDialog.h"
#include "view/SpectraFrame.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace ardeno {

// Runs a copying operation over the run view. The function gets the old spectrum read-only and
// returns a new one, which takes over the same position, so the order of the list holds. An empty
// pointer means "leave this spectrum alone"; the tick comes either way.
void eachSpectrum(StepRun& s, const std::function<SpekPtr(const Spek_Type&)>& make)
{
    for (int i = 0; i < static_cast<int>(s.view.Spektren.size()); ++i) {
        if (SpekPtr r = make(*s.view.Spektren[std::size_t(i)]))
            s.replace(i, std::move(r));
        s.tick(i);
    }
}

// Gives only the front of the protocol line, such as ': "SNV" executed for '. Callers either hand
// it to finish() or add the count themselves.
std::string executedFor(std::string_view method)
{
    return ": \"" + std::string(method) + "\" executed for ";
}

namespace {

// A step that cannot work: its protocol line and the same text as a message; the run goes on.
StepOutcome notExecuted(StepRun& s, const std::string& text)
{
    s.protocol(": " + text);
    ShowMessage(text);
    return StepOutcome::Done;
}

// Every spectrum changed in place, with a tick after each.
void eachInPlace(StepRun& s, const std::function<void(Spek_Type&)>& change)
{
    for (int i = 0; i < static_cast<int>(s.view.Spektren.size()); ++i) {
        change(*s.view.Spektren[std::size_t(i)]);
        s.tick(i);
    }
}

const Achsdata& axes(const StepRun& s) { return s.view.Achsen; }

// Builds the new legend without changing the spectrum; the caller assigns it. Steps that copy pass
// the source spectrum, so the text starts from the old legend and not from one the operation may
// have set.
std::string appendLegend(const Spek_Type& spek, std::string_view suffix) { return spek.Text1 + suffix; }

} // namespace

// ---- legends ---------------------------------------------------------------------------

// The legend after replacing a fragment: without "#" every occurrence of the fragment (found
// by a case-sensitive test, replaced without regard to case) becomes the replacement; each
// "#" stands for one further character after the part before the first "#".
std::string replaceLegendFragment(const std::string& legend, const std::string& fragment, const std::string& by)
{
    QString text = QString::fromStdString(legend);
    QString part = QString::fromStdString(fragment);
    const int hashes = CountChar('#', fragment);
    // Only the part before the first "#" is searched for; any text behind it has no effect, so
    // "Run##x" works like "Run##".
    if (hashes > 0)
        part = part.left(part.indexOf('#'));
    // A fragment that is empty or begins with "#" leaves nothing to search for, and the legend
    // comes back unchanged.
    if (part.isEmpty() || !text.contains(part, Qt::CaseSensitive))
        return legend;
    // The characters the "#" signs stand for are taken out right after the first match, before the
    // replacement. "Run12 a" with the fragment "Run##" and the replacement "S" first becomes "Run
    // a", then "S a".
    if (hashes > 0)
        text.remove(text.indexOf(part, 0, Qt::CaseSensitive) + part.size(), hashes);
    // The exact-case test above decides whether anything happens; then every spelling is replaced.
    // "abs Abs" with "abs" and "x" gives "x x", but with "ABS" it stays as it is.
    text.replace(part, QString::fromStdString(by), Qt::CaseInsensitive);
    return text.toStdString();
}

StepOutcome changeLegendTextStep(StepRun& s)
{
    const int type = s.integer("aorgReplacementType");
    const std::string fragment = s.text("aeReplacedText");
    const std::string by = s.text("aeReplaceText");
    // Only type 1 searches for a fragment. Type 0 sets the file name as the legend and needs none.
    if (type == 1 && fragment.empty())
        return notExecuted(s, "\"Change Legend Text\" not executed! No text fragment defined!");
    eachInPlace(s, [&](Spek_Type& spek) {
        // The folder is dropped but the extension stays: "data/a.spc" gives the legend "a.spc". A
        // type other than 0 or 1 leaves the legend alone.
        if (type == 0)
            spek.Text1 = QFileInfo(QString::fromStdString(spek.DateiName.str())).fileName().toStdString();
        else if (type == 1)
            spek.Text1 = replaceLegendFragment(spek.Text1, fragment, by);
    });
    s.finish(executedFor("Change Legend Text"));
    return StepOutcome::Done;
}

// ---- spikes, peaks, cuts ---------------------------------------------------------------

StepOutcome removeSpikesStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_Spike_KeepLegend = s.checked("aocb_KeepLegend_Spikes");
    spikeSettings().Backward = s.checked("aoc_BackwardRemoval");
    o.Process_Spike_MaxWidth = s.integer("ase_SpikeWidth");
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        // The direction is read from the shared settings, filled from the panel just before. Both
        // routines build the new spectrum in r and take the same width and legend choice.
        if (spikeSettings().Backward)
            RemoveSpikesBackward(r, spek, o.Process_Spike_MaxWidth, o.Process_Spike_KeepLegend, axes(s));
        else
            RemoveSpikes(r, spek, o.Process_Spike_MaxWidth, o.Process_Spike_KeepLegend, axes(s));
        return r;
    });
    s.finish(executedFor("Remove Spikes"));
    return StepOutcome::Done;
}

StepOutcome removePeakStep(StepRun& s)
{
    RemovePeakSettings& peak = removePeakSettings();
    const FieldValue grid = s.value("asgPeakGrid");
    // The grid value can hold other kinds of data; anything but peak rows counts as an empty list,
    // and then no spectrum is changed.
    const PeakRows rows = std::holds_alternative<PeakRows>(grid) ? std::get<PeakRows>(grid) : PeakRows{};
    // The peaks are removed one after the other. Each pass replaces the spectra in the view, so
    // the second row already works on the result of the first.
    for (const PeakRow& row : rows) {
        peak.KeepLegend = s.checked("aocb_KeepLegend_RemovePeak");
        peak.PeakPosition = row.position;
        peak.PeakHalfWidth = row.halfWidth;
        eachSpectrum(s, [&](const Spek_Type& spek) {
            SpekPtr r = CopySpek(spek, true);
            // The range is the position plus and minus the half width: 500 with 10 bridges 490 to
            // 510. The values go into the copy r, while spek remains the unchanged source.
            BridgeRange(*r, spek, axes(s), row.position - row.halfWidth, row.position + row.halfWidth);
            return r;
        });
    }
    // The loop leaves the last row in the shared settings, so the first row is put back as the
    // peak they hold after the step.
    if (!rows.empty()) {
        peak.PeakPosition = rows.front().position;
        peak.PeakHalfWidth = rows.front().halfWidth;
    }
    s.finish(": \"Remove a peak\" executed for ");
    return StepOutcome::Done;
}

StepOutcome cutOffStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_Cutoff_KeepLegend = s.checked("aocb_KeepLegend_Cutoff");
    o.Process_Cutoff_XAnf = s.number("aeFromX");
    o.Process_Cutoff_XEnd = s.number("aeToX");
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        // The limits are passed on as entered; this step neither orders nor checks them.
        CutSpek(r, spek, axes(s), o.Process_Cutoff_XAnf, o.Process_Cutoff_XEnd);
        return r;
    });
    s.finish(executedFor("Spectrum Part Cut Off"));
    return StepOutcome::Done;
}

// ---- baselines -------------------------------------------------------------------------

StepOutcome simpleBaselineStep(StepRun& s)
{
    const double from = s.number("aeFromX_SimpleBaseline"), to = s.number("aeToX_SimpleBaseline");
    // A limit of 0 counts as not defined, so an interval from 0 to 50 is refused as well, before
    // any spectrum is changed.
    if (from == 0 || to == 0)
        return notExecuted(s, "\"Simple Baseline\" not executed! No interval defined!");
    const bool keep = s.checked("aocb_KeepLegend_simpleBaseline");
    eachInPlace(s, [&](Spek_Type& spek) {
        // Changes the values of the spectrum itself, without a copy; the view keeps the same
        // object.
        SubtractRangeMean(spek, axes(s), from, to);
        if (!keep)
            spek.Text1 = appendLegend(spek, baselinetext::Corrected);
    });
    s.finish(executedFor("Simple Baseline"));
    return StepOutcome::Done;
}

StepOutcome advancedBaselineStep(StepRun& s)
{
    ProgramOptions& o = options();
    SmoothingSettings& b = smoothingSettings();
    o.Process_Baseline_KeepLegend = s.checked("aocb_KeepLegend_Baseline");
    o.Process_Baseline_indivBaseline = s.checked("aocb_IndividualBaselines");
    b.LinearSlope = s.integer("atbLinearSlope");
    b.LinearOffset = s.integer("atbLinearOffset");
    b.AdaptiveCoarseness = s.integer("atbAdaptiveCoarseness");
    b.AdaptiveOffset = s.integer("atbAdaptiveOffset");
    b.ScatteringSpread = s.integer("atbScatteringSpread");
    b.ScatteringOffset = s.integer("atbScatteringOffset");
    // The radio group counts from 0 and the powers from 2, so the first entry means power 2.
    b.ScatteringPower = s.integer("RadioGroupScatteringPower") + 2;
    o.Process_Baseline_BaselineType = s.integer("AdvOfficePager11");
    // ApplyBaselineOf() gets no settings as arguments, so the assignments above must come before
    // this loop. The baseline is made anew for each spectrum and freed once the corrected copy
    // exists.
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr baseline;
        ApplyBaselineOf(baseline, spek, axes(s));
        return BaselineCorrectedSpek(spek, *baseline, axes(s), o.Process_Baseline_KeepLegend);
    });
    s.finish(executedFor("Advanced Baseline"));
    return StepOutcome::Done;
}

// ---- offsets ---------------------------------------------------------------------------

namespace {

// Serves both axes: x picks the panel controls, the settings and the axis letter, so a change here
// affects the x and the y step alike.
StepOutcome offsetStep(StepRun& s, bool x)
{
    // Indexed by the calculation type, so the order must match the type numbers 0 to 3.
    static constexpr const char* OpTexts[] = {"+", "-", "x", "÷"};
    ProgramOptions& o = options();
    OffsetSettings& set = x ? xOffsetSettings() : yOffsetSettings();
    const bool keep = s.checked(x ? "aocb_KeepLegend_XOffset" : "aocb_KeepLegend_YOffset");
    (x ? o.Process_XOffset_KeepLegend : o.Process_YOffset_KeepLegend) = keep;
    const int type = s.integer(x ? "aorg_XCalculationType" : "aorg_YCalculationType");
    // An unknown type from the panel is ignored and the type already in the settings stays, since
    // the value serves as an index into OpTexts.
    if (type >= 0 && type <= 3)
        set.CalculationType = type;
    set.Constant = s.number(x ? "ae_XKonstante" : "ae_YKonstante");
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        SpekConstOperation(r, spek, OpTexts[set.CalculationType], axes(s), x ? "X" : "Y", keep, set.CalculationType,
                           set.Constant);
        return r;
    });
    s.finish(executedFor(x ? "x Offset/Stretch" : "y Offset/Stretch"));
    return StepOutcome::Done;
}

} // namespace

StepOutcome xOffsetStep(StepRun& s) { return offsetStep(s, true); }
StepOutcome yOffsetStep(StepRun& s) { return offsetStep(s, false); }

// ---- smoothing -------------------------------------------------------------------------

StepOutcome simpleSmoothingStep(StepRun& s)
{
    // Has no panel values to read: each spectrum is replaced by its quadratic fit copy.
    eachSpectrum(s, [&](const Spek_Type& spek) { return QuadraticFitCopy(spek, axes(s)); });
    s.finish(executedFor("Simple Smoothing"));
    return StepOutcome::Done;
}

StepOutcome advancedSmoothingStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_Smooth_KeepLegend = s.checked("aocb_KeepLegend_AdvSmooth");
    o.Process_Smooth_SmoothType = s.integer("Process_Smooth_SmoothType");
    o.Process_Smooth_MovAveSize = s.integer("Process_Smooth_MovAveSize");
    o.Process_Smooth_SavitskySize = s.integer("Process_Smooth_SavitskySize");
    o.Process_Smooth_PercentileSize = s.integer("Process_Smooth_PercentileSize");
    o.Process_Smooth_MovAveShape = s.integer("Process_Smooth_MovAveShape");
    o.Process_Smooth_SavitskyOrder = s.integer("Process_Smooth_SavitskyOrder");
    o.Process_Smooth_PercentileValue = s.integer("Process_Smooth_PercentileValue");
    // SmoothedCopy() is given only the spectrum and the axes, so the smoothing choice has to be in
    // the options before this loop starts.
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r = SmoothedCopy(spek, axes(s));
        if (!o.Process_Smooth_KeepLegend)
            r->Text1 = appendLegend(spek, " - smoothed");
        return r;
    });
    s.finish(executedFor("Advanced Smoothing"));
    return StepOutcome::Done;
}

// ---- normalising -----------------------------------------------------------------------

StepOutcome normalizePeakStep(StepRun& s)
{
    const bool full = s.checked("aocb_FullRange_NormalizePeak");
    const bool keep = s.checked("aocb_KeepLegend_NormalizePeak");
    eachInPlace(s, [&](Spek_Type& spek) {
        // An empty spectrum has no first or last point; without this return the full range would
        // ask for index -1. It keeps its legend too.
        if (spek.AnzahlWerte <= 0)
            return;
        // With the full range, the limits are read from each spectrum's own first and last point,
        // so spectra covering different ranges are each taken whole. Otherwise the panel's limits
        // hold for all.
        const double x1 = full ? GetXWert(spek, 0, axes(s)) : s.number("aeFromX_NormalizePeak");
        const double x2 = full ? GetXWert(spek, spek.AnzahlWerte - 1, axes(s)) : s.number("aeToX_NormalizePeak");
        NormalizeToMax(spek, axes(s), x1, x2);
        if (!keep)
            spek.Text1 = appendLegend(spek, "- normalized to max. peak");
    });
    s.finish(executedFor("Normalize (Peak)"));
    return StepOutcome::Done;
}

StepOutcome normalizeAreaStep(StepRun& s)
{
    const double from = s.number("aeFromX_NormalizeArea"), to = s.number("aeToX_NormalizeArea");
    // The whole list goes into one call, as the spectra are scaled in relation to each other. The
    // loop below therefore only sets legends and ticks.
    NormalizeAreasToHighestPeak(s.view.Spektren, axes(s), from, to);
    const std::string suffix = "- normalized by area (" + FloatToStr(from) + " - " + FloatToStr(to) + ")";
    const bool keep = s.checked("aocb_KeepLegend_NormalizeArea");
    eachInPlace(s, [&](Spek_Type& spek) {
        if (!keep)
            spek.Text1 = appendLegend(spek, suffix);
    });
    s.finish(executedFor("Normalize (Area)"));
    return StepOutcome::Done;
}

StepOutcome normalizeValueStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_NormalizeValue_KeepLegend = s.checked("aocb_KeepLegend_NormalizeValue");
    o.Process_NormalizeValue_ValueAt = s.number("aeValuePos");
    o.Process_NormalizeValue_TargetValue = s.number("aetargetValue");
    eachSpectrum(s, [&](const Spek_Type& spek) {
        // The factor is worked out for each spectrum from its own value at the chosen x: with a
        // target of 1 and a value of 0.25 it is 4, and multiplying all y values by it brings that
        // point to 1.
        const double f = SafeDiv(o.Process_NormalizeValue_TargetValue,
                                 YWertAtX(spek, axes(s), o.Process_NormalizeValue_ValueAt));
        SpekPtr r;
        SpekConstOperation(r, spek, "*", axes(s), "Y", o.Process_NormalizeValue_KeepLegend, constop::Multiply, f);
        return r;
    });
    s.finish(executedFor("Normalize (Value)"));
    return StepOutcome::Done;
}

// ---- corrections -----------------------------------------------------------------------

StepOutcome snvStep(StepRun& s)
{
    // SNVSpek() is not handed the legend choice, so it must be in the shared settings before the
    // loop.
    correctionSettings().SnvKeepLegend = s.checked("aocb_KeepLegend_SNV");
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        SNVSpek(r, spek, axes(s));
        return r;
    });
    s.finish(executedFor("SNV"));
    return StepOutcome::Done;
}

StepOutcome mscStep(StepRun& s)
{
    correctionSettings().MscKeepLegend = s.checked("aocb_KeepLegend_MSC");
    // The step does not choose a reference itself; it borrows the loaded one, which has to stay in
    // place until the loop is done.
    const Spek_Type* reference = loadedMscReference();
    if (!reference) {
        // Nothing runs without the reference the MSC operation sets: say so in the protocol
        // too, not "executed".
        ShowMessage("No reference loaded!");
        s.protocol(": \"MSC\" not executed! No reference loaded!");
        s.frame.setProgress((s.stepIndex + 1) * 10);
        return StepOutcome::Done;
    }
    const bool keep = correctionSettings().MscKeepLegend;
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        MSCSpek(r, spek, *reference, axes(s));
        // The legend is set in both cases, so a text given by MSCSpek() does not survive. Without
        // a result, r stays empty and eachSpectrum() keeps the old spectrum.
        if (r)
            r->Text1 = keep ? spek.Text1.str() : appendLegend(spek, " - MSC corrected");
        return r;
    });
    s.finish(executedFor("MSC"));
    return StepOutcome::Done;
}

StepOutcome detrendStep(StepRun& s)
{
    SmoothingSettings& d = smoothingSettings();
    d.DetrendKeepLegend = s.checked("aocb_KeepLegend_Detrend");
    const int order = s.integer("aorg_DerivationOrder");
    // The entries 0 to 2 stand for the orders 2 to 4, so entry 1 gives 3. Any other value leaves
    // the order already in the settings.
    if (order >= 0 && order <= 2)
        d.DetrendOrder = order + 2;
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        DetrendSpek(r, spek, d.DetrendOrder, axes(s));
        return r;
    });
    s.finish(executedFor("Detrend"));
    return StepOutcome::Done;
}

} // namespace ardeno
