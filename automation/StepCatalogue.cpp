/*
 * Holds the fixed table of step categories and methods, and translates between node numbers,
 * method texts and captions. A caption is built as category, colon, two spaces and method;
 * matching goes the other way by looking for method texts inside a caption, so one caption can
 * match several methods. A separate list gives the methods in their run order, and runMatches
 * settles the one overlap between "Subtract" and "Subtract Blank". All tables are constant, so the
 * returned pointers and spans stay valid throughout the program.
 */
#include "automation/StepCatalogue.h"

#include <array>

namespace ardeno {

namespace {

// These texts become part of every caption, and captions are searched for method texts. A category
// text that contained a method text would make all steps of that category match that method.
constexpr const char* In = "Data Input";
constexpr const char* Pr = "Process";
constexpr const char* Tr = "Transform";
constexpr const char* An = "Analyze";
constexpr const char* Fl = "Fluorescence";
constexpr const char* Out = "Data Output";

// The first number of each row must equal its position, because stepNode uses the number as an
// index; inserting a row means renumbering all that follow. Rows with a null method are category
// headings, and the searches below skip them.
constexpr std::array<StepNode, 52> Catalogue = {{
    {0, In, nullptr, nullptr, CategoryImage},
    {1, In, "From Files", "apAut_DataIn_FromFiles", 47},
    {2, In, "Use Loaded Spectra", nullptr, 34},
    {3, Pr, nullptr, nullptr, CategoryImage},
    {4, Pr, "Change Legend Text", "apAut_ProcessLegendChange", 88},
    {5, Pr, "Remove Spikes", "apAut_ProcessSpikes", 62},
    {6, Pr, "Remove a Peak", "apAut_ProcessRemovePeak", 140},
    {7, Pr, "Spectrum Part Cut Off", "apAut_ProcessCutOff", 61},
    {8, Pr, "Simple Baseline", "apAut_ProcessSimpleBaseline", 59},
    {9, Pr, "Advanced Baseline", "apAut_ProcessAdvBaseline", 60},
    {10, Pr, "x Offset/Stretch", "apAut_ProcessxOffset", 65},
    {11, Pr, "y Offset/Stretch", "apAut_ProcessyOffset", 66},
    {12, Pr, "Simple Smoothing", nullptr, 63},
    {13, Pr, "Advanced Smoothing", "apAut_ProcessAdvSmooth", 64},
    {14, Pr, "Normalize (Peak)", "apAut_ProcessNormalizePeak", 57},
    {15, Pr, "Normalize (Area)", "apAut_ProcessNormalizeArea", 58},
    {16, Pr, "Normalize (Value)", "apAut_ProcessNormalizeValue", 190},
    {17, Pr, "SNV", "apAut_ProcessSNV", 145},
    {18, Pr, "MSC", "apAut_ProcessMSC", 145},
    {19, Pr, "Detrend", "apAut_ProcessDetrend", 145},
    {20, Tr, nullptr, nullptr, CategoryImage},
    {21, Tr, "Add", "apAut_TransformAdd", 68},
    {22, Tr, "Subtract", "apAut_TransformSubtract", 69},
    {23, Tr, "Multiply", "apAut_TransformMultiply", 70},
    {24, Tr, "Divide", "apAut_TransformDivide", 71},
    {25, Tr, "Average", "apAut_TransformAverage", 72},
    {26, Tr, "Merge", "apAut_TransformMerge", 99},
    {27, Tr, "Derivative", "apAut_TransformDerive", 77},
    {28, Tr, "Raman Shift", "apAut_TransformRamanshift", 76},
    {29, Tr, "Kubelka-Munk", "apAut_TransformKK", 145},
    {30, Tr, "Log(1/R)", "apAut_TransformLog1R", 145},
    {31, Tr, "Interpolate, Resample", "apAut_TransformResample", 193},
    {32, An, nullptr, nullptr, CategoryImage},
    {33, An, "Peaks/ FWHM", "apAut_Analyze_PeaksFWHM", 80},
    {34, An, "Extract Data", "apAut_Analyze_ExtractData", 98},
    {35, An, "Analyze mixture", "apAut_Analyze_AnalyzeMixture", 198},
    {36, An, "Gaussian deconvolution", "apAut_Analyze_GaussianDeconv", 145},
    {37, Fl, nullptr, nullptr, CategoryImage},
    {38, Fl, "Correct EM Sensitivity", "apAut_FluorescenceCorrectEM", 145},
    {39, Fl, "Assign EX Wavelengths", "apAut_FluorescenceAssignWL", 145},
    {40, Fl, "Correct EX Intensity", "apAut_FluorescenceCorrectEX", 145},
    {41, Fl, "Remove Scatter", "apAut_FluorescenceRemoveScatter", 145},
    {42, Fl, "Subtract Blank", "apAut_FluorescenceSubtractBlank", 145},
    {43, Fl, "Calc. Excitation Spectra", "apAut_FluorescenceCalcExSpectra", 145},
    {44, Fl, "Show 2D-EEM", nullptr, 145},
    {45, Fl, "Show 3D-EEM", nullptr, 145},
    {46, Out, nullptr, nullptr, CategoryImage},
    {47, Out, "Show Final Spectra", nullptr, 130},
    {48, Out, "Save Data (single file)", "apAut_DataOut_SingleFile", 45},
    {49, Out, "Save Data (Batch)", "apAut_DataOut_BatchExport", 49},
    {50, Out, "Save Individual Plots", "apAut_DataOut_PlotsIndividual", 55},
    {51, Out, "Save Combined Plot", "apAut_DataOut_PlotCombined", 46},
}};

// Differs from the catalogue's order in places: Detrend comes before MSC, "Analyze mixture" and
// "Gaussian deconvolution" before "Peaks/ FWHM", and the two plot saves before the batch save.
// "From Files" and "Use Loaded Spectra" are left out. The texts must match the catalogue's
// spelling.
constexpr std::array<const char*, 44> RunOrder = {
    "Change Legend Text", "Remove Spikes", "Remove a Peak", "Spectrum Part Cut Off", "Simple Baseline",
    "Advanced Baseline", "x Offset/Stretch", "y Offset/Stretch", "Simple Smoothing", "Advanced Smoothing",
    "Normalize (Peak)", "Normalize (Area)", "Normalize (Value)", "SNV", "Detrend", "MSC", "Add", "Subtract",
    "Multiply", "Divide", "Average", "Merge", "Derivative", "Raman Shift", "Kubelka-Munk", "Log(1/R)",
    "Interpolate, Resample", "Analyze mixture", "Gaussian deconvolution", "Peaks/ FWHM", "Extract Data",
    "Correct EM Sensitivity", "Assign EX Wavelengths", "Correct EX Intensity", "Remove Scatter", "Subtract Blank",
    "Calc. Excitation Spectra", "Show 2D-EEM", "Show 3D-EEM", "Show Final Spectra", "Save Data (single file)",
    "Save Individual Plots", "Save Combined Plot", "Save Data (Batch)",
};

} // namespace

std::span<const StepNode> stepCatalogue()
{
    return Catalogue;
}

const StepNode* stepNode(int node)
{
    // Numbers outside the table, such as -1 or 52, give null. The sign is tested before the cast,
    // which would turn a negative number into a huge index.
    return node >= 0 && node < static_cast<int>(Catalogue.size()) ? &Catalogue[static_cast<std::size_t>(node)]
                                                                   : nullptr;
}

const StepNode* stepNodeOfMethod(std::string_view method)
{
    // Needs the exact method text, unlike catalogueMatches. The null test comes first because a
    // heading has no text to compare with.
    for (const StepNode& n : Catalogue)
        if (n.method && method == n.method)
            return &n;
    return nullptr;
}

std::string stepCaption(const StepNode& node)
{
    // Node 17 gives "Process:  SNV"; a heading such as node 3 gives "Process:  " with nothing
    // after the spaces.
    return std::string(node.category) + ":  " + (node.method ? node.method : "");
}

// Returns matches in catalogue order, or an empty list. "Fluorescence:  Subtract Blank" yields two
// nodes, 22 for "Subtract" and 42 for "Subtract Blank", so callers cannot assume a single result.
std::vector<const StepNode*> catalogueMatches(std::string_view caption)
{
    std::vector<const StepNode*> out;
    for (const StepNode& n : Catalogue)
        if (n.method && captionContains(caption, n.method))
            out.push_back(&n);
    return out;
}

std::span<const char* const> runOrder()
{
    return RunOrder;
}

bool runMatches(std::string_view caption, std::string_view method)
{
    if (!captionContains(caption, method))
        return false;
    // "Subtract" is also found inside "Subtract Blank", which would make a blank subtraction count
    // as a plain one too. Hence "Fluorescence:  Subtract Blank" matches only the longer method,
    // while "Transform:  Subtract" still matches "Subtract". A new method whose text lies within
    // another's needs a similar exception here.
    return method != "Subtract" || !captionContains(caption, "Blank");
}

} // namespace ardeno
