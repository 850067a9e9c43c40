// The Transform steps of a sequence that work spectrum by spectrum: arithmetic with an
// operand spectrum from a file, derivatives, Raman shift, the reflectance transforms and
// resampling. Each copies its panel into the options of the matching operation first.

#include "automation/steps/Steps.h"

#include "automation/AutomationHost.h"

#include "core/Arithmetic.h"
#include "core/AxisTransforms.h"
#include "core/Corrections.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "formats/OpenPipeline.h"
#include "view/SpectraFrame.h"

#include <QFileInfo>

#include <array>

namespace ardeno {

namespace {

using Combine = void (*)(SpekPtr&, const Spek_Type&, const Spek_Type&, double&, double&, Achsdata);

// Common body of the four operand steps, which differ only in the method text, the two control
// names and the function given as combine. The operand is loaded once, before the loop, and the
// same record then serves each spectrum of the view.
StepOutcome arithmeticStep(StepRun& s, const char* method, const char* keepBox, const char* fileEdit, Combine combine)
{
    options().Process_Calc_KeepLegend = s.checked(keepBox);
    const std::string file = s.text(fileEdit);
    // isFile also turns down a folder. The check stands before the first replacement, so a run
    // that ends here leaves the view's spectra as they were.
    if (file.empty() || !QFileInfo(QString::fromStdString(file)).isFile()) {
        ShowMessage("Execution interrupted. No file present for \"" + std::string(method) + "\" step.");
        return StepOutcome::EndRun;
    }
    SpekPtr operand;
    try {
        operand = LoadSingleSpectrumFromFile(file);
    } catch (const Error& e) {
        // Adds the path on a second line, so that the message tells which operand failed to load.
        throw ReadError(std::string(e.what()) + "\n" + file);
    }
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        // The null result keeps an empty record in its place; without this the next line would ask
        // for the x value of point -1.
        if (spek.AnzahlWerte <= 0)
            return r;
        // The range handed over is the whole spectrum, in the view's x unit. combine takes both
        // ends by non-const reference, so each spectrum gets its own pair and a change made to one
        // can't reach the next.
        double x1 = GetXWert(spek, 0, s.view.Achsen), x2 = GetXWert(spek, spek.AnzahlWerte - 1, s.view.Achsen);
        // The view's spectrum goes first and the file's operand second, an order that matters for
        // subtraction and division.
        combine(r, spek, *operand, x1, x2, s.view.Achsen);
        return r;
    });
    s.finish(executedFor(method));
    return StepOutcome::Done;
}

} // namespace

StepOutcome addStep(StepRun& s)
{
    return arithmeticStep(s, "Add", "aocb_KeepLegend_Add", "File_CalcSpec_Add", AddSpektren);
}
StepOutcome subtractStep(StepRun& s)
{
    return arithmeticStep(s, "Subtract", "aocb_KeepLegend_Subtract", "File_CalcSpec_Subtract", SubtractSpektren);
}
StepOutcome multiplyStep(StepRun& s)
{
    return arithmeticStep(s, "Multiply", "aocb_KeepLegend_Multiply", "File_CalcSpec_Multiply", MultiplySpektren);
}
StepOutcome divideStep(StepRun& s)
{
    return arithmeticStep(s, "Divide", "aocb_KeepLegend_Divide", "File_CalcSpec_Divide", DivideSpektren);
}

StepOutcome derivativeStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_Derivative_KeepLegend = s.checked("aocb_KeepLegend_Derive");
    o.Process_Derivative_Smooth = s.checked("aocb_SmoothBefore");
    const int order = s.integer("aorg_DerivOrder");
    // Items 0 to 3 stand for orders 1 to 4, so item 1 gives the second derivative. Any other
    // value, such as -1, leaves the order the options already held.
    if (order >= 0 && order <= 3)
        o.Process_Derivative_Order = order + 1;
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        DerivativeSpek(r, spek, o.Process_Derivative_Order, s.view.Achsen, o.Process_Derivative_Smooth);
        return r;
    });
    s.finish(executedFor("Derivative"));
    return StepOutcome::Done;
}

StepOutcome ramanShiftStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_Raman_KeepLegend = s.checked("aocb_KeepLegend_RamanShift");
    o.Process_Raman_RamanStart = s.integer("ae_RamanStart");
    o.Process_Raman_LaserWavelength = s.number("ae_LaserWavelength");
    const int cutoff = s.integer("aorgFullRangeCutoff");
    // Item 0 turns the full range cutoff on and item 1 turns it off; any other value keeps the
    // earlier setting.
    if (cutoff == 0 || cutoff == 1)
        o.Process_Raman_FullRangeCutoff = cutoff == 0;
    o.Process_Raman_Jacobian = s.checked("aocbJacobian");
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        const int y = spek.yachse;
        const bool eligible = y == yunit::Absorbance || y == yunit::Intensity || y == yunit::Counts ||
                              y == yunit::CountsPerSecond || y == yunit::ArbitraryUnits;
        // Records not in nm, with fewer than three points or with another y unit give null and
        // stay unchanged. They don't stop the step, which still finishes as done.
        if (spek.AnzahlWerte > 2 && spek.xachse == xunit::Nanometer && eligible)
            RamanShiftSpek(r, spek, o.Process_Raman_RamanStart, o.Process_Raman_LaserWavelength,
                           o.Process_Raman_FullRangeCutoff, s.view.Achsen);
        return r;
    });
    // Has to follow the loop, so that it works on the replaced records.
    s.view.Setachsen();
    s.finish(executedFor("Raman Shift"));
    return StepOutcome::Done;
}

namespace {

// The line of a step that names the run view's count, not the run's total.
void finishWithViewCount(StepRun& s, const char* method)
{
    // With 12 spectra in the view the line reads ': "Kubelka-Munk" executed for 12 spectra'.
    s.finishWithLine(executedFor(method) + std::to_string(s.view.Spektren.size()) + " spectra");
}

// Absorbance on the current spectra view's y axis, as after the interactive transforms.
void showAbsorbance() { automationHost().changeAxis(1, yunit::Absorbance); }

} // namespace

StepOutcome kubelkaMunkStep(StepRun& s)
{
    correctionSettings().KubelkaMunkKeepLegend = s.checked("aocb_KeepLegend_KK");
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        KubelkaMunkSpek(r, spek, s.view.Achsen);
        return r;
    });
    finishWithViewCount(s, "Kubelka-Munk");
    showAbsorbance();
    return StepOutcome::Done;
}

StepOutcome log1RStep(StepRun& s)
{
    correctionSettings().Log1RKeepLegend = s.checked("aocb_KeepLegend_Log1R");
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        Log1RSpek(r, spek, s.view.Achsen);
        return r;
    });
    s.finish(executedFor("Log(1/R)"));
    showAbsorbance();
    return StepOutcome::Done;
}

StepOutcome resampleStep(StepRun& s)
{
    // Combo items to axis codes.
    static constexpr std::array<int, 8> XCodes = {8, 1, 4, 2, 5, 3, 6, 7};
    // The position in each table is the combo's item index, so a change to the order of the
    // combo's items needs the same change here. Item 2 of the y combo, for example, gives code 1.
    static constexpr std::array<int, 13> YCodes = {12, 13, 1, 6, 7, 8, 2, 5, 11, 9, 10, 3, 4};
    ProgramOptions& o = options();
    o.Process_Resample_KeepLegend = s.checked("aocb_KeepLegend_Resample");
    const int x = s.integer("acbNewXAxis"), y = s.integer("acbNewYAxis");
    // The bounds check guards the table access; an index outside it, such as -1, keeps the axis
    // set earlier. The y axis below follows the same rule.
    if (x >= 0 && x < int(XCodes.size()))
        o.Process_Resample_NewXAxis = XCodes[std::size_t(x)];
    if (y >= 0 && y < int(YCodes.size()))
        o.Process_Resample_NewYAxis = YCodes[std::size_t(y)];
    o.Process_Resample_NewStart = s.number("aeNewStart");
    o.Process_Resample_NewEnd = s.number("aeNewEnd");
    o.Process_Resample_NewStepwidth = s.number("aeNewStepwidth");
    o.Process_Resample_UseDefaultValues = s.checked("aocbDefaultValues_Resample");
    // A copy, so that setting the new x unit for the resampling leaves the view's own axes alone.
    Achsdata target = s.view.Achsen;
    target.XTyp = static_cast<std::uint8_t>(o.Process_Resample_NewXAxis);
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr r;
        ResampleSpek(r, spek, o.Process_Resample_NewXAxis, o.Process_Resample_NewYAxis, o.Process_Resample_NewStart,
                     o.Process_Resample_NewEnd, o.Process_Resample_NewStepwidth, target);
        return r;
    });
    finishWithViewCount(s, "Interpolate, Resample");
    showAbsorbance();
    return StepOutcome::Done;
}

} // namespace ardeno
