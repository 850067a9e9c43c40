#pragma once
// The program options: every program-wide value that the options page edits and the
// settings store keeps under the group "Options", with the value names used there.
//
// A field named like a stored value holds that value. The three records TPlotLayout,
// TRemoveScatter and TIdentify keep their own field names; the comment beside each field
// names its stored value. Values without a stored name (TPlotLayout.GridType,
// TRemoveScatter.Ramanshift, TIdentify.Tabtype ...) live in those records as well.
//
// Life of the values: the member initialisers are the unit-initialisation values;
// setStartupOptions() gives the start-up defaults when the main window is created; the
// reader of the settings store (platform/OptionsStore.h) then overwrites what is stored;
// OptionsRestoreSettings() sets the factory defaults of the options page's Reset.
//
// Colours are 24-bit values red + green*256 + blue*65536.

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ardeno {

struct CoreSettings;

// The plot layout a new spectra view starts with.
struct TPlotLayout {
    bool LegendShow = true;          // Plot_Layout_ShowLegend
    bool LegendFloat = true;         // Plot_Layout_FloatingLegend: legend floats over the plot
    bool LegendTransparent = false;  // Plot_Layout_TranspLegend
    bool ShowGrid = true;            // Plot_Layout_ShowGrid
    bool ShowXTitle = true;          // Plot_Layout_ShowXTitle
    bool ShowYtitle = true;          // Plot_Layout_ShowYTitle
    bool CustomAxesTitles = false;   // Plot_LayOut_CustomAxisTitles
    int GridType = 0;                // not stored: 0 solid, 1 dotted
    int ChartColor = 16777215;       // Plot_Layout_BackgroundColor (white)
    int DefaultLineWidth = 1;        // Plot_Spectra_LineWidth, 0..7
    int AxesFontSize = 8;            // Plot_Layout_AchsenFontSize
    int LegendeFontSize = 8;         // Plot_Layout_LegendeFontSize
    int AxesFontColor = 0;           // not stored
    int LegendeFontColor = 0;        // not stored
    std::string AxesFontName = "Verdana";    // Plot_Layout_AchsenFont (axis titles)
    std::string LegendeFontName = "Verdana"; // Plot_Layout_LegendeFont
    std::string CustomXAxisText;     // Plot_LayOut_CustomXLabel
    std::string CustomYAxisText;     // Plot_LayOut_CustomYLabel
};

// Rayleigh and Raman scatter removal.
struct TRemoveScatter {
    bool loesch = true;       // Process_RemoveScatter_RemoveOriginal
    bool alle = true;         // Process_RemoveScatter_treatall
    bool keeplegend = false;  // Process_RemoveScatter_KeepLegend
    bool rayleigh1 = false;   // Process_RemoveScatter_Rayleigh1
    bool rayleigh2 = false;   // Process_RemoveScatter_Rayleigh2
    bool raman = false;       // Process_RemoveScatter_Raman
    double Bandwidth = 10;    // Process_RemoveScatter_BandWidth: excitation bandwidth in nm
    int Interp_Type = 2;      // Process_RemoveScatter_InterpolationType: 0 zeroes, 1 straight line, 2 interpolated curve
    int Ramanshift = 3378;    // not stored: solvent Raman shift in 1/cm
    std::string solvent = "Water"; // not stored
};

// Identification IDs and reports.
struct TIdentify {
    bool NormalizeResultSpectraPlot = false; // Identify_NormalizeResultsPlot
    bool FixedLength = true;                 // Identify_FixedLength
    bool FromBeginning = true;               // Identify_FromBeginning
    bool FirstPart = true;                   // Identify_FirstLast: true first, false last characters
    bool OpenXLS = true;                     // Identify_OpenXLS
    bool OpenPDF = true;                     // Identify_OpenPDF
    int Tabtype = 0;                         // not stored: page of the database options dialog
    int ID_source = 2;                       // Identify_CreateID_From: 0 folder name, 1 file name, 2 legend text
    int CharNumber = 8;                      // Identify_CharNumbers, 2..50
    int MaxHitsDisp = 5;                     // Identify_MaxHitsDisp, 1..100
    int MaxHitsSave = 50;                    // Identify_MaxHitsSave, 1..500
    int pageformat = 0;                      // Identify_PageFormat: A4, Letter, Legal, Executive, A5, B5, A3, B4, Ledger
    std::string CharStringBeginning = "_";   // Identify_CharStringBeginning
    std::string CharStringEnd = "_";         // Identify_CharStringEnd
    std::string name;                        // Identify_CompanyName
    std::string address;                     // Identify_CompanyAddress, lines separated by CR LF
    std::string logofilename;                // Identify_LogoFilename
};

// The application styles in the order of AppStyle (0..19).
inline constexpr std::string_view AppStyleNames[20] = {
    "Office 2003 Classic", "Office 2003 Blue",   "Office 2003 Silver",   "Office 2007 Blue",
    "Office 2007 Silver",  "Office 2010 Blue",   "Office 2010 Silver",   "Office 2013 Light Gray",
    "Office 2013 White",   "Office 2016 Black",  "Office 2016 Gray",     "Office 2016 White",
    "Office 2019 Black",   "Office 2019 Gray",   "Office 2019 White",    "Windows XP",
    "Windows Vista",       "Windows 7",          "Windows 8",            "Windows 10"};
inline constexpr int AppStyleOffice2016White = 11;

struct ProgramOptions {
    // General
    int AppStyle = AppStyleOffice2016White;
    int AppColor = 1408475; // RGB 219, 125, 21
    bool StartMaximised = false;
    bool General_FontScaling = false;
    bool UseUndo = true;
    int UndoSteps = 10; // 1..100

    // File. The four folders have no trailing '/'.
    std::string Spektrenordner; // folder proposed by the open dialogs
    std::string Speicherordner; // folder proposed by the save dialogs (the user's Data folder)
    int ASCII_Schrittweite = 1; // DAT export x step: 0 fixed, 1 variable (smallest), 2 variable (biggest)
    std::string KorrSpekOrdner;
    std::string LampSpekOrdner;
    std::string KorrSpekFilename; // emission-sensitivity correction spectrum
    std::string LampSpekFilename; // excitation-lamp correction spectrum
    int File_MRUCount = 10;       // 1..30
    bool File_FilenameAsLegendtext = false;
    int UnknownXAxesType = 1; // x axis code of spectra whose file names none
    int UnknownYAxesType = 2; // y axis code of spectra whose file names none

    // Plot layout
    int Plot_Layout_ColorPalette = -1; // index in the palette list, -1 none chosen
    TPlotLayout PlotLayout;
    // Plot_LayOut_CustomBoundaries: one stored flag for the custom x and y range flags.
    bool AllViewsX = false;
    bool AllViewsY = false;
    double Plot_LayOut_CustBoundXStart = 0;
    double Plot_LayOut_CustBoundXEnd = 0;
    double Plot_LayOut_CustBoundYStart = 0;
    double Plot_LayOut_CustBoundYEnd = 0;

    // Peak labels and flip-through
    int Plot_Peaklabels_Labeltype = 0; // 0 x + y, 1 x only, 2 y only, 3.. custom label lists
    double Plot_Peaklabels_Threshold = 5; // percent, 1..99
    int Plot_Peaklabels_Prominence = 3;   // 0..7
    int Plot_Peaklabels_XDigits = 4;      // 2..9
    int Plot_Peaklabels_YDigits = 4;      // 2..9
    int Plot_Peaklabels_Angle = 90;       // 0..90 degrees
    double Plot_Peaklabels_PosTolerance = 0.004; // fraction, 0..0.05
    bool Plot_Peaklabels_AllSpectra = false;
    int Plot_FlipThrough_Interval = 15;   // 1..500
    int Plot_FlipThrough_Threshold = 200; // 2..500
    bool Plot_FlipThrough_Automatic = true;

    // Processing: treat all spectra / remove original(s) / keep legend, then parameters.
    bool Process_Baseline_treatall = true;
    bool Process_Baseline_RemoveOriginal = false;
    bool Process_Baseline_KeepLegend = false;
    bool Process_Baseline_indivBaseline = true;
    bool Process_Baseline_CreateBaseline = false;
    int Process_Baseline_BaselineType = 1; // 0 linear, 1 adaptive, 2 scattering

    bool Process_XOffset_treatall = false;
    bool Process_XOffset_RemoveOriginal = false;
    bool Process_XOffset_KeepLegend = true;
    bool Process_YOffset_treatall = false;
    bool Process_YOffset_RemoveOriginal = false;
    bool Process_YOffset_KeepLegend = true;

    double Process_NormalizeValue_ValueAt = 550;
    double Process_NormalizeValue_TargetValue = 0.5;
    bool Process_NormalizeValue_treatall = true;
    bool Process_NormalizeValue_RemoveOriginal = true;
    bool Process_NormalizeValue_KeepLegend = true;

    bool Process_Smooth_treatall = true;
    bool Process_Smooth_RemoveOriginal = false;
    bool Process_Smooth_KeepLegend = false;
    int Process_Smooth_SmoothType = 1; // 0 moving average, 1 Savitsky-Golay, 2 percentile, 3 baseline selective
    int Process_Smooth_MovAveSize = 4;      // 2..200
    int Process_Smooth_SavitskySize = 10;   // 2..200
    int Process_Smooth_PercentileSize = 6;  // 2..200
    int Process_Smooth_MovAveShape = 0;     // 0 rectangular, 1 triangular
    int Process_Smooth_SavitskyOrder = 3;   // 2..5
    int Process_Smooth_PercentileValue = 50; // 0..100

    bool Process_Spike_treatall = true;
    bool Process_Spike_RemoveOriginal = false;
    bool Process_Spike_KeepLegend = false;
    int Process_Spike_MaxWidth = 5; // 2..7 pixels

    bool Process_Cutoff_treatall = false;
    bool Process_Cutoff_RemoveOriginal = true;
    bool Process_Cutoff_KeepLegend = false;
    double Process_Cutoff_XAnf = -1; // -1 = not set
    double Process_Cutoff_XEnd = -1;

    bool Process_Calc_treatall = false;
    bool Process_Calc_RemoveOriginal = false;
    bool Process_Calc_KeepLegend = false;

    bool Process_TransReflAbs_treatall = false;
    bool Process_TransReflAbs_RemoveOriginal = false;
    bool Process_TransReflAbs_KeepLegend = false;

    bool Process_Raman_treatall = true;
    bool Process_Raman_RemoveOriginal = true;
    bool Process_Raman_KeepLegend = true;
    int Process_Raman_RamanStart = 150;
    double Process_Raman_LaserWavelength = 785;
    bool Process_Raman_Jacobian = false;
    bool Process_Raman_FullRangeCutoff = false;

    bool Process_Calibrate_Jacobian = false;
    int Process_Calibrate_targetaxis = 1; // 1 wavelength, 2 wavenumbers, 5 Raman shift
    int Process_Calibrate_order = 3;      // 2..5 coefficients
    double Process_Calibrate_coeffA = 0;
    double Process_Calibrate_coeffB = 0;
    double Process_Calibrate_coeffC = 0;
    double Process_Calibrate_coeffD = 0;
    double Process_Calibrate_coeffE = 0;

    bool Process_Peakfind_inverted = false;
    double Process_Peakfind_threshold = 5; // percent 0..100; stored as a whole number

    bool Process_Derivative_treatall = false;
    bool Process_Derivative_RemoveOriginal = false;
    bool Process_Derivative_KeepLegend = false;
    bool Process_Derivative_Smooth = true;
    int Process_Derivative_Order = 1; // 1..4

    bool Process_Resample_treatall = true;
    bool Process_Resample_RemoveOriginal = true;
    bool Process_Resample_KeepLegend = true;
    bool Process_Resample_UseDefaultValues = false;
    int Process_Resample_NewXAxis = 1;
    int Process_Resample_NewYAxis = 2;
    double Process_Resample_NewStart = 300;
    double Process_Resample_NewEnd = 900;
    double Process_Resample_NewStepwidth = 1;

    double Process_Schichtdicke_brechindex = 1.4914;
    double Process_Schichtdicke_einfallswinkel = 0;
    int Process_Schichtdicke_XAnf = -1; // -1 = not set
    int Process_Schichtdicke_XEnd = -1;

    bool Process_EmCorr_treatall = true;
    bool Process_EmCorr_RemoveOriginal = true;
    bool Process_EmCorr_KeepLegend = false;

    bool Process_SetExWl_ReplaceLegend = false;
    int Process_SetExWl_FirstWl = -1; // -1 = not set
    int Process_SetExWl_StepWidth = -1;

    bool Process_ExCorr_RemoveOriginal = true;
    bool Process_ExCorr_KeepLegend = false;

    TRemoveScatter RemoveScatterSettings;

    // Identification
    TIdentify IdentifySettings;

    // Acquisition
    std::string Acquire_ASEQ_Settings; // settings file loaded when this edition's spectrometer connects
    bool Acquire_AutoConnect = false;
};

// The options of the running program.
ProgramOptions& options();

// The settings of the mixture analysis, stored in the options group beside the options but
// read and written only by the mixture dialogs (MixtureAnalysisPureComponents,
// MixtureAnalysisRegressionMethod, MixtureAnalysisPercentageType).
struct TMixAnalysis {
    std::string PureComponents; // file of the known pure-component spectra
    int regressionmethod = 1;
    int PercentageType = 0;
};
TMixAnalysis& mixAnalysis();

// The start-up defaults that the main window sets before the store is read, for the
// edition and folders of `core` (EditionVariant 4 and 5 have their own values). Values
// that only the unit initialisation sets (File_FilenameAsLegendtext, Acquire_AutoConnect)
// are left alone.
void setStartupOptions(ProgramOptions& o, const CoreSettings& core);
// options() back to the unit-initialisation values, then setStartupOptions with coreSettings().
void initOptions();

// The options page's Reset: every stored option to its factory default; the values the
// design keeps (style, accent colour, font scaling, correction files, recent-list length,
// legend from file name ...) are left alone. Also sets the settings folder of `core` to the
// program folder. The shell's Reset handler resets the dialogs' own values beside this.
void OptionsRestoreSettings(ProgramOptions& o, CoreSettings& core);

// ---- the table of stored values -------------------------------------------------------

enum class OptionKind { Boolean, Integer, Double, Text };
using OptionValue = std::variant<bool, int, double, std::string>;

// How a stored value outside its range is treated when read.
enum class OutOfRange {
    None,      // no range
    Clamp,     // to the nearest bound
    Keep,      // a code: the option keeps its value
    Fallback,  // the option takes `fallback`
};

struct OptionSpec {
    std::string_view name;
    OptionKind kind;
    // Read only when this value is stored ("" reads unconditionally; its own name: own guard).
    std::string_view guard;
    OutOfRange range = OutOfRange::None;
    double min = 0, max = 0;
    double fallback = 0;
    std::function<OptionValue(const ProgramOptions&)> get;
    std::function<void(ProgramOptions&, const OptionValue&)> set;
};

// The stored values in the order in which the reader reads them.
const std::vector<OptionSpec>& optionSpecs();
const OptionSpec* findOptionSpec(std::string_view name);

// A value read from the store, checked against its range. Returns false when the option
// must keep its value; sets `clamped` when the value was moved into range.
bool checkOptionRange(const OptionSpec& spec, OptionValue& value, bool& clamped);

} // namespace ardeno
