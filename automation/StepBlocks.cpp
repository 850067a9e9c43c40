// The blocks of the step types, by method text. A step type runs when its row names its
// block; a row without one makes the run write that the step cannot run here.

#include "automation/StepRun.h"
#include "automation/steps/Steps.h"

#include <array>
#include <utility>

namespace ardeno {

namespace {

// Each text must equal the catalogue's method text exactly, since the lookup compares whole
// strings. The declared size must equal the number of rows: too many rows do not compile, while
// too few would leave pairs with a null name, which stepBlock must not compare. Row order has no
// effect on the result because the names are distinct.
constexpr std::array<std::pair<const char*, StepBlock>, 44> Blocks = {{
    {"Change Legend Text", changeLegendTextStep},
    {"Remove Spikes", removeSpikesStep},
    {"Remove a Peak", removePeakStep},
    {"Spectrum Part Cut Off", cutOffStep},
    {"Simple Baseline", simpleBaselineStep},
    {"Advanced Baseline", advancedBaselineStep},
    {"x Offset/Stretch", xOffsetStep},
    {"y Offset/Stretch", yOffsetStep},
    {"Simple Smoothing", simpleSmoothingStep},
    {"Advanced Smoothing", advancedSmoothingStep},
    {"Normalize (Peak)", normalizePeakStep},
    {"Normalize (Area)", normalizeAreaStep},
    {"Normalize (Value)", normalizeValueStep},
    {"SNV", snvStep},
    {"Detrend", detrendStep},
    {"MSC", mscStep},
    {"Add", addStep},
    {"Subtract", subtractStep},
    {"Multiply", multiplyStep},
    {"Divide", divideStep},
    {"Average", averageStep},
    {"Merge", mergeStep},
    {"Derivative", derivativeStep},
    {"Raman Shift", ramanShiftStep},
    {"Kubelka-Munk", kubelkaMunkStep},
    {"Log(1/R)", log1RStep},
    {"Interpolate, Resample", resampleStep},
    {"Analyze mixture", analyzeMixtureStep},
    {"Gaussian deconvolution", gaussianDeconvolutionStep},
    {"Peaks/ FWHM", peaksFWHMStep},
    {"Extract Data", extractDataStep},
    {"Correct EM Sensitivity", correctEmissionStep},
    {"Assign EX Wavelengths", assignExWavelengthsStep},
    {"Correct EX Intensity", correctExIntensityStep},
    {"Remove Scatter", removeScatterStep},
    {"Subtract Blank", subtractBlankStep},
    {"Calc. Excitation Spectra", calcExcitationSpectraStep},
    {"Show 2D-EEM", show2DEEMStep},
    {"Show 3D-EEM", show3DEEMStep},
    {"Show Final Spectra", showFinalSpectraStep},
    {"Save Data (single file)", saveSingleFileStep},
    {"Save Individual Plots", saveIndividualPlotsStep},
    {"Save Combined Plot", saveCombinedPlotStep},
    {"Save Data (Batch)", saveDataBatchStep},
}};

} // namespace

// Compares the whole text, so "Subtract" never finds the "Subtract Blank" row. It expects a bare
// method text, not a caption with its category in front. The result is null for a method without a
// row, such as "From Files" or "Use Loaded Spectra", so callers must test it before calling.
StepBlock stepBlock(std::string_view method)
{
    for (const auto& [name, block] : Blocks)
        if (method == name)
            return block;
    return nullptr;
}

// The text starts with a colon so that it can follow a prefix supplied by the caller; "SNV" gives
// : "SNV" not executed! and then the reason.
std::string stepNotAvailableText(std::string_view method)
{
    return ": \"" + std::string(method) + "\" not executed! This step cannot run in this version.";
}

} // namespace ardeno
