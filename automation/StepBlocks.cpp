// The blocks of the step types, by method text. A step type runs when its row names its
// block; a row without one makes the run write that the step cannot run here.

#include "automation/StepRun.h"

#include <array>
#include <utility>

namespace ardeno {

namespace {

constexpr std::array<std::pair<const char*, StepBlock>, 44> Blocks = {{
    {"Change Legend Text", nullptr},
    {"Remove Spikes", nullptr},
    {"Remove a Peak", nullptr},
    {"Spectrum Part Cut Off", nullptr},
    {"Simple Baseline", nullptr},
    {"Advanced Baseline", nullptr},
    {"x Offset/Stretch", nullptr},
    {"y Offset/Stretch", nullptr},
    {"Simple Smoothing", nullptr},
    {"Advanced Smoothing", nullptr},
    {"Normalize (Peak)", nullptr},
    {"Normalize (Area)", nullptr},
    {"Normalize (Value)", nullptr},
    {"SNV", nullptr},
    {"Detrend", nullptr},
    {"MSC", nullptr},
    {"Add", nullptr},
    {"Subtract", nullptr},
    {"Multiply", nullptr},
    {"Divide", nullptr},
    {"Average", nullptr},
    {"Merge", nullptr},
    {"Derivative", nullptr},
    {"Raman Shift", nullptr},
    {"Kubelka-Munk", nullptr},
    {"Log(1/R)", nullptr},
    {"Interpolate, Resample", nullptr},
    {"Analyze mixture", nullptr},
    {"Gaussian deconvolution", nullptr},
    {"Peaks/ FWHM", nullptr},
    {"Extract Data", nullptr},
    {"Correct EM Sensitivity", nullptr},
    {"Assign EX Wavelengths", nullptr},
    {"Correct EX Intensity", nullptr},
    {"Remove Scatter", nullptr},
    {"Subtract Blank", nullptr},
    {"Calc. Excitation Spectra", nullptr},
    {"Show 2D-EEM", nullptr},
    {"Show 3D-EEM", nullptr},
    {"Show Final Spectra", nullptr},
    {"Save Data (single file)", nullptr},
    {"Save Individual Plots", nullptr},
    {"Save Combined Plot", nullptr},
    {"Save Data (Batch)", nullptr},
}};

} // namespace

StepBlock stepBlock(std::string_view method)
{
    for (const auto& [name, block] : Blocks)
        if (method == name)
            return block;
    return nullptr;
}

std::string stepNotAvailableText(std::string_view method)
{
    return ": \"" + std::string(method) + "\" not executed! This step cannot run in this version.";
}

} // namespace ardeno
