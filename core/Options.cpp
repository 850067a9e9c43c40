/*
 * Keeps the program's option record, gives it start and reset values, and describes the stored
 * options in a table. Start-up replaces the whole record and then adds what depends on the edition
 * and the folders in the core settings; the reset works field by field, because some fields have
 * to survive it. Each table entry ties a name to a getter and a setter that carry the value as an
 * OptionValue, so code can walk the options without knowing their fields. The setters store what
 * they are given, so range checking is a separate step, checkOptionRange, which may replace the
 * value first.
 */
#include "core/Options.h"

#include "core/CoreSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardeno {

// The record is built on the first call, so its use does not depend on the order in which other
// static objects are initialised. Until initOptions has run it has the defaults of ProgramOptions,
// without the folders and edition values.
ProgramOptions& options()
{
    static ProgramOptions o;
    return o;
}

// Held apart from ProgramOptions: initOptions and OptionsRestoreSettings do not touch it, and the
// option table has no entry for it.
TMixAnalysis& mixAnalysis()
{
    static TMixAnalysis m;
    return m;
}

namespace {

// The start-up address placeholder of the report issuer: four lines, CR LF between them.
constexpr std::string_view AddressPlaceholder = "Your-Street XX\r\nXXXX Yourtown\r\nYourCountry\r\nwww.yourcompany.com";

std::string withoutTrailingSlash(std::string folder)
{
    // At least one character is kept, so the root "/" stays as it is, while "/home/u//" becomes
    // "/home/u". An empty text skips the loop, since back() must not be called on it.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The folder the open and save dialogs start in: the "Data" folder below the program's
// documents folder, without a trailing '/'.
std::string dataFolderPath(const CoreSettings& core)
{
    // Without this test an empty data folder would give "/Data", a folder at the root of the file
    // system.
    if (core.DataFolder.empty())
        return {};
    // The slash is stripped before joining, so "/home/u/Docs" and "/home/u/Docs/" both give
    // "/home/u/Docs/Data".
    return withoutTrailingSlash(core.DataFolder) + "/Data";
}

// The edition-dependent values that start-up and Reset share.
void setEditionValues(ProgramOptions& o, int edition)
{
    // The parameter has the same name as the namespace. This compiles because a name in front of
    // :: is looked up among namespaces and types, not among variables.
    const bool kwp = edition == edition::Kwp;
    // The axis codes here and below have to lie in the ranges the option table accepts, x 1 to 8
    // and y 1 to 13; checkOptionRange would refuse others when they are read back.
    o.UnknownXAxesType = kwp ? 5 : 1;
    o.UnknownYAxesType = kwp ? 9 : 2;
    o.Process_Raman_FullRangeCutoff = kwp;
    o.Process_Resample_NewXAxis = kwp ? 5 : 1;
    o.Process_Resample_NewYAxis = kwp ? 9 : 2;
    o.Process_Resample_NewStart = kwp ? -500 : 300;
    o.Process_Resample_NewEnd = kwp ? 2000 : 900;
    o.Process_Resample_NewStepwidth = 1;
}

} // namespace

// Puts a record into its start-up state, whatever it held before, except for two flags that are
// carried over. The edition, data folder and program folder are read from core, so they have to be
// filled in before the call.
void setStartupOptions(ProgramOptions& o, const CoreSettings& core)
{
    // Only the unit initialisation sets these two; the main window leaves them.
    const bool filenameAsLegend = o.File_FilenameAsLegendtext;
    // Both flags are copied out here because the assignment below returns every field to its
    // default.
    const bool autoConnect = o.Acquire_AutoConnect;
    // This has to come before the edition values, folders and issuer data, which would otherwise
    // be overwritten by the defaults.
    o = ProgramOptions{};
    o.File_FilenameAsLegendtext = filenameAsLegend;
    o.Acquire_AutoConnect = autoConnect;

    setEditionValues(o, core.EditionVariant);

    // All four folders start at the same place. With an empty data folder in core they are all
    // empty.
    o.Speicherordner = dataFolderPath(core);
    o.Spektrenordner = o.Speicherordner;
    o.KorrSpekOrdner = o.Speicherordner;
    o.LampSpekOrdner = o.Speicherordner;

    TIdentify& id = o.IdentifySettings;
    const bool tamsorin = core.EditionVariant == edition::Tamsorin;
    id.name = tamsorin ? "QEL Ltd." : "Your Name";
    id.address = std::string(AddressPlaceholder);
    // The two parts are joined without a separator, so ProgramFolder has to end in one:
    // "/opt/app/" gives "/opt/app/yourlogo.png".
    id.logofilename = core.ProgramFolder + (tamsorin ? "qel_logo.png" : "yourlogo.png");
}

void initOptions()
{
    // Needed although setStartupOptions also assigns defaults: that function carries
    // File_FilenameAsLegendtext and Acquire_AutoConnect over from the record it gets. Clearing the
    // record first makes a repeated call start those two from their defaults as well.
    options() = ProgramOptions{};
    setStartupOptions(options(), coreSettings());
}

// Returns the options to their reset values by assigning single fields, so a field that has no
// line here and is not covered by setEditionValues keeps what the user chose. A new option
// therefore needs a line here to take part in the reset. The function also changes core, where it
// may set SettingsFolder anew.
void OptionsRestoreSettings(ProgramOptions& o, CoreSettings& core)
{
    // Kept as they are: AppStyle, AppColor, General_FontScaling, KorrSpekFilename,
    // LampSpekFilename, File_MRUCount, File_FilenameAsLegendtext, Acquire_ASEQ_Settings,
    // Process_Calibrate_coeffE, Identify_NormalizeResultsPlot, TPlotLayout.GridType and the
    // font colours, TIdentify.Tabtype.
    const ProgramOptions fresh;
    o.StartMaximised = false;
    o.UseUndo = true;
    o.UndoSteps = 10;

    // The program folder holds the shipped read-only files: the folders return to the
    // user's data folder, where spectra and settings can be written.
    const std::string data = dataFolderPath(core);
    // When core.DataFolder is empty, data is empty too and the four folders are cleared, whereas
    // SettingsFolder further down is left as it was.
    o.Spektrenordner = data;
    o.Speicherordner = data;
    o.KorrSpekOrdner = data;
    o.LampSpekOrdner = data;
    o.ASCII_Schrittweite = 1;
    // Unlike the data folders, the settings folder ends in a slash: "/home/u/Docs" gives
    // "/home/u/Docs/Settings/".
    if (!core.DataFolder.empty())
        core.SettingsFolder = withoutTrailingSlash(core.DataFolder) + "/Settings/";

    o.Plot_Layout_ColorPalette = 0;
    {
        TPlotLayout& p = o.PlotLayout;
        const TPlotLayout d;
        // p refers to the layout inside o, so these three values have to be copied out before p is
        // overwritten with the defaults.
        const int gridType = p.GridType, axesColor = p.AxesFontColor, legendColor = p.LegendeFontColor;
        p = d;
        p.GridType = gridType;
        p.AxesFontColor = axesColor;
        p.LegendeFontColor = legendColor;
    }
    // The two flags are stored as the single option Plot_LayOut_CustomBoundaries, so they are
    // reset together, along with the four bounds that belong to it.
    o.AllViewsX = o.AllViewsY = false;
    o.Plot_LayOut_CustBoundXStart = o.Plot_LayOut_CustBoundXEnd = 0;
    o.Plot_LayOut_CustBoundYStart = o.Plot_LayOut_CustBoundYEnd = 0;

    o.Plot_Peaklabels_Labeltype = 0;
    // A reset value has to lie within the limits of its table entry, or checkOptionRange would
    // alter it once it is read back. Here 5 lies in 1 to 99, and the 4 digits below lie in 2 to 9.
    o.Plot_Peaklabels_Threshold = 5;
    o.Plot_Peaklabels_Prominence = 3;
    o.Plot_Peaklabels_XDigits = 4;
    o.Plot_Peaklabels_YDigits = 4;
    o.Plot_Peaklabels_Angle = 90;
    o.Plot_Peaklabels_PosTolerance = 0.004;
    o.Plot_Peaklabels_AllSpectra = false;
    o.Plot_FlipThrough_Interval = 15;
    o.Plot_FlipThrough_Threshold = 50;
    o.Plot_FlipThrough_Automatic = false;

    o.Process_Baseline_treatall = false;
    o.Process_Baseline_RemoveOriginal = false;
    o.Process_Baseline_KeepLegend = false;
    o.Process_Baseline_indivBaseline = false;
    o.Process_Baseline_CreateBaseline = false;
    o.Process_Baseline_BaselineType = 0;

    o.Process_XOffset_treatall = false;
    o.Process_XOffset_RemoveOriginal = false;
    o.Process_XOffset_KeepLegend = true;
    o.Process_YOffset_treatall = false;
    o.Process_YOffset_RemoveOriginal = false;
    o.Process_YOffset_KeepLegend = true;

    o.Process_NormalizeValue_ValueAt = 550;
    o.Process_NormalizeValue_TargetValue = 0.5;
    o.Process_NormalizeValue_treatall = true;
    o.Process_NormalizeValue_RemoveOriginal = true;
    o.Process_NormalizeValue_KeepLegend = true;

    o.Process_Smooth_treatall = false;
    o.Process_Smooth_RemoveOriginal = false;
    o.Process_Smooth_KeepLegend = false;
    o.Process_Smooth_SmoothType = 0;
    o.Process_Smooth_MovAveSize = 4;
    o.Process_Smooth_SavitskySize = 10;
    o.Process_Smooth_PercentileSize = 6;
    o.Process_Smooth_MovAveShape = 0;
    o.Process_Smooth_SavitskyOrder = 3;
    o.Process_Smooth_PercentileValue = 50;

    o.Process_Spike_treatall = true;
    o.Process_Spike_RemoveOriginal = false;
    o.Process_Spike_KeepLegend = false;
    o.Process_Spike_MaxWidth = 5;

    o.Process_Cutoff_treatall = false;
    o.Process_Cutoff_RemoveOriginal = true;
    o.Process_Cutoff_KeepLegend = false;
    o.Process_Cutoff_XAnf = -1;
    o.Process_Cutoff_XEnd = -1;

    o.Process_Calc_treatall = o.Process_Calc_RemoveOriginal = o.Process_Calc_KeepLegend = false;
    o.Process_TransReflAbs_treatall = o.Process_TransReflAbs_RemoveOriginal = false;
    o.Process_TransReflAbs_KeepLegend = false;

    o.Process_Raman_treatall = o.Process_Raman_RemoveOriginal = o.Process_Raman_KeepLegend = true;
    o.Process_Raman_RamanStart = 150;
    o.Process_Raman_LaserWavelength = 785;
    o.Process_Raman_Jacobian = false;

    o.Process_Calibrate_Jacobian = false;
    o.Process_Calibrate_targetaxis = 1;
    o.Process_Calibrate_order = 3;
    // Only coefficients A to D are cleared; E is one of the values the reset keeps.
    o.Process_Calibrate_coeffA = o.Process_Calibrate_coeffB = 0;
    o.Process_Calibrate_coeffC = o.Process_Calibrate_coeffD = 0;

    o.Process_Peakfind_inverted = false;
    o.Process_Peakfind_threshold = 5;

    o.Process_Derivative_treatall = o.Process_Derivative_RemoveOriginal = false;
    o.Process_Derivative_KeepLegend = false;
    o.Process_Derivative_Smooth = true;
    o.Process_Derivative_Order = 1;

    o.Process_Resample_treatall = o.Process_Resample_RemoveOriginal = o.Process_Resample_KeepLegend = true;
    o.Process_Resample_UseDefaultValues = false;

    o.Process_Schichtdicke_brechindex = 1.4914;
    o.Process_Schichtdicke_einfallswinkel = 0;
    o.Process_Schichtdicke_XAnf = o.Process_Schichtdicke_XEnd = -1;

    o.Process_EmCorr_treatall = o.Process_EmCorr_RemoveOriginal = true;
    o.Process_EmCorr_KeepLegend = false;
    o.Process_SetExWl_ReplaceLegend = false;
    o.Process_SetExWl_FirstWl = o.Process_SetExWl_StepWidth = -1;
    o.Process_ExCorr_RemoveOriginal = true;
    o.Process_ExCorr_KeepLegend = false;

    // Copied as a whole from a default record, so a field added to the scatter settings takes part
    // in the reset without a new line here.
    o.RemoveScatterSettings = fresh.RemoveScatterSettings;

    {
        TIdentify& id = o.IdentifySettings;
        // The two values that survive are read before the record is replaced, in the same way as
        // for the plot layout.
        const bool normalize = id.NormalizeResultSpectraPlot;
        const int tab = id.Tabtype;
        id = TIdentify{};
        id.NormalizeResultSpectraPlot = normalize;
        id.Tabtype = tab;
        // The reset uses one issuer name for all editions and no logo file, whereas
        // setStartupOptions chooses both by edition.
        id.name = "Brennix, Inc.";
        id.address = std::string(AddressPlaceholder);
        id.logofilename.clear();
    }

    o.Acquire_AutoConnect = false;
    // Completes the reset with the fields that have no line above: the unknown axis types, the
    // Raman full-range flag, and the axes, limits and step of the resampling.
    setEditionValues(o, core.EditionVariant);
}

// ---- the table --------------------------------------------------------------------------

namespace {

// Derives the stored kind from the field's type at compile time, so an entry's kind cannot
// disagree with its field. Types other than bool, int and double count as Text; one that
// OptionValue cannot hold is still caught, because std::get<T> in the setter does not compile for
// it.
template <class T>
constexpr OptionKind kindOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return OptionKind::Boolean;
    else if constexpr (std::is_same_v<T, int>)
        return OptionKind::Integer;
    else if constexpr (std::is_same_v<T, double>)
        return OptionKind::Double;
    else
        return OptionKind::Text;
}

// Fills in the part shared by all entries. The getter and setter are left for the caller to
// assign, and the range stays at the default of OptionSpec unless clamp, code or the caller sets
// it. The guard is just recorded here.
OptionSpec spec(std::string_view name, OptionKind kind, std::string_view guard)
{
    OptionSpec s;
    s.name = name;
    s.kind = kind;
    s.guard = guard;
    return s;
}

// One value held in a field of ProgramOptions.
template <class T>
OptionSpec opt(std::string_view name, std::string_view guard, T ProgramOptions::*field)
{
    // The lambdas capture the pointer to the member and not a record, so one entry works on
    // whichever ProgramOptions it is given.
    OptionSpec s = spec(name, kindOf<T>(), guard);
    s.get = [field](const ProgramOptions& o) -> OptionValue { return o.*field; };
    // std::get<T> asks for the exact type and does not convert: an int handed to a Double option
    // throws std::bad_variant_access.
    s.set = [field](ProgramOptions& o, const OptionValue& v) { o.*field = std::get<T>(v); };
    return s;
}

// One value held in a field of one of the records.
template <class R, class T>
OptionSpec opt(std::string_view name, std::string_view guard, R ProgramOptions::*record, T R::*field)
{
    // Applies two member pointers in turn, first the record inside ProgramOptions, then the field
    // inside that record: &P::PlotLayout with &L::ShowGrid reaches o.PlotLayout.ShowGrid. The
    // fourth argument selects this overload.
    OptionSpec s = spec(name, kindOf<T>(), guard);
    s.get = [record, field](const ProgramOptions& o) -> OptionValue { return (o.*record).*field; };
    s.set = [record, field](ProgramOptions& o, const OptionValue& v) { (o.*record).*field = std::get<T>(v); };
    return s;
}

// Limits a quantity, where the nearest permitted number is still a sensible choice. With the
// limits 1 and 100 of UndoSteps, a value of 250 becomes 100 and 0 becomes 1. The entry is taken
// and returned by value so that the call can be wrapped around opt; the limits take effect in
// checkOptionRange.
OptionSpec clamp(OptionSpec s, double min, double max)
{
    s.range = OutOfRange::Clamp;
    s.min = min;
    s.max = max;
    return s;
}

// Limits a value that selects one of several choices. The nearest code would be a different
// choice, so an outside value is refused and not moved: with the limits 0 and 2 of
// ASCII_Schrittweite, a 7 makes checkOptionRange return false and does not turn into 2.
OptionSpec code(OptionSpec s, double min, double max)
{
    s.range = OutOfRange::Keep;
    s.min = min;
    s.max = max;
    return s;
}

// Limits are doubles because integer and floating-point options share them; a double holds every
// 32-bit int exactly. As the upper limit of a code that starts at 0, this shuts out just the
// negative values.
constexpr double IntMax = std::numeric_limits<int>::max();
// Values that reach drawing: a colour is a 24-bit value (a stored value beyond keeps the
// colour's default); font sizes in points.
constexpr double ColourMax = 0xFFFFFF;
constexpr double FontSizeMin = 1, FontSizeMax = 200;
// Axis codes: x 1..8, y 1..13.
constexpr double XCodes = 8, YCodes = 13;

// Lists the stored options, grouped by the area of the program they belong to. The names are the
// keys findOptionSpec compares, and they are independent of the field names: Identify_CompanyName
// reaches the field name of IdentifySettings. Renaming a field must therefore leave the text
// alone. Names have to be unique, because a search stops at the first match.
std::vector<OptionSpec> buildSpecs()
{
    using P = ProgramOptions;
    using L = TPlotLayout;
    using S = TRemoveScatter;
    using I = TIdentify;
    std::vector<OptionSpec> t;
    // Just a size hint: a longer table still works, at the cost of moving the entries to a larger
    // block.
    t.reserve(160);

    // General
    {
        // The one entry that uses a fallback: a style outside 0 to 19, such as 25, is replaced by
        // one fixed style, neither refused nor moved to 0 or 19. The fallback itself is not
        // checked against the limits, so it has to lie within them.
        OptionSpec s = opt("AppStyle", "AppStyle", &P::AppStyle);
        s.range = OutOfRange::Fallback;
        s.min = 0;
        s.max = 19;
        s.fallback = AppStyleOffice2016White;
        t.push_back(std::move(s));
    }
    // The largest accepted colour is 16777215. Both -1 and 16777216 are refused, since a colour
    // moved to a limit would be an unrelated one.
    t.push_back(code(opt("AppColor", "", &P::AppColor), 0, ColourMax));
    t.push_back(opt("StartMaximised", "", &P::StartMaximised));
    t.push_back(opt("General_FontScaling", "", &P::General_FontScaling));
    t.push_back(opt("UseUndo", "UseUndo", &P::UseUndo));
    // The guard need not be the entry's own name. UndoSteps carries that of UseUndo, and several
    // groups below share one name in the same way.
    t.push_back(clamp(opt("UndoSteps", "UseUndo", &P::UndoSteps), 1, 100));

    // File
    t.push_back(opt("Spektrenordner", "", &P::Spektrenordner));
    t.push_back(opt("Speicherordner", "", &P::Speicherordner));
    t.push_back(code(opt("ASCII_Schrittweite", "", &P::ASCII_Schrittweite), 0, 2));
    t.push_back(opt("KorrSpekOrdner", "", &P::KorrSpekOrdner));
    t.push_back(opt("LampSpekOrdner", "", &P::LampSpekOrdner));
    t.push_back(opt("KorrSpekFilename", "KorrSpekFilename", &P::KorrSpekFilename));
    t.push_back(opt("LampSpekFilename", "LampSpekFilename", &P::LampSpekFilename));
    t.push_back(clamp(opt("File_MRUCount", "", &P::File_MRUCount), 1, 30));
    t.push_back(opt("File_FilenameAsLegendtext", "File_FilenameAsLegendtext", &P::File_FilenameAsLegendtext));
    t.push_back(code(opt("UnknownXAxesType", "UnknownXAxesType", &P::UnknownXAxesType), 1, XCodes));
    // Carries the guard of the x axis entry, so the two axis codes share one.
    t.push_back(code(opt("UnknownYAxesType", "UnknownXAxesType", &P::UnknownYAxesType), 1, YCodes));

    // Plot layout
    t.push_back(code(opt("Plot_Layout_ColorPalette", "", &P::Plot_Layout_ColorPalette), -1, 15));
    t.push_back(opt("Plot_Layout_ShowLegend", "", &P::PlotLayout, &L::LegendShow));
    t.push_back(opt("Plot_Layout_FloatingLegend", "", &P::PlotLayout, &L::LegendFloat));
    t.push_back(opt("Plot_Layout_TranspLegend", "", &P::PlotLayout, &L::LegendTransparent));
    t.push_back(opt("Plot_Layout_ShowGrid", "", &P::PlotLayout, &L::ShowGrid));
    t.push_back(opt("Plot_Layout_ShowXTitle", "", &P::PlotLayout, &L::ShowXTitle));
    t.push_back(opt("Plot_Layout_ShowYTitle", "", &P::PlotLayout, &L::ShowYtitle));
    t.push_back(opt("Plot_LayOut_CustomAxisTitles", "", &P::PlotLayout, &L::CustomAxesTitles));
    t.push_back(code(opt("Plot_Layout_BackgroundColor", "", &P::PlotLayout, &L::ChartColor), 0, ColourMax));
    t.push_back(clamp(opt("Plot_Spectra_LineWidth", "", &P::PlotLayout, &L::DefaultLineWidth), 0, 7));
    t.push_back(opt("Plot_Layout_LegendeFont", "", &P::PlotLayout, &L::LegendeFontName));
    // A size of 0 becomes 1 and one of 500 becomes 200, so drawing gets a usable font height from
    // a checked value.
    t.push_back(clamp(opt("Plot_Layout_LegendeFontSize", "", &P::PlotLayout, &L::LegendeFontSize), FontSizeMin, FontSizeMax));
    t.push_back(opt("Plot_Layout_AchsenFont", "", &P::PlotLayout, &L::AxesFontName));
    t.push_back(clamp(opt("Plot_Layout_AchsenFontSize", "", &P::PlotLayout, &L::AxesFontSize), FontSizeMin, FontSizeMax));
    t.push_back(opt("Plot_LayOut_CustomXLabel", "", &P::PlotLayout, &L::CustomXAxisText));
    t.push_back(opt("Plot_LayOut_CustomYLabel", "", &P::PlotLayout, &L::CustomYAxisText));
    {
        // One stored flag for both range flags: read into both, written as either.
        OptionSpec s = spec("Plot_LayOut_CustomBoundaries", OptionKind::Boolean, "Plot_LayOut_CustomBoundaries");
        // Storing does not keep the two flags apart: a record with AllViewsX set and AllViewsY
        // clear is written as true, and the setter then sets both. The entry is built by hand
        // because opt can bind just one field.
        s.get = [](const P& o) -> OptionValue { return o.AllViewsX || o.AllViewsY; };
        s.set = [](P& o, const OptionValue& v) { o.AllViewsX = o.AllViewsY = std::get<bool>(v); };
        t.push_back(std::move(s));
    }
    // The four bounds carry the name of the flag above as their guard, so that text has to stay
    // the same in all five entries.
    t.push_back(opt("Plot_LayOut_CustBoundXStart", "Plot_LayOut_CustomBoundaries", &P::Plot_LayOut_CustBoundXStart));
    t.push_back(opt("Plot_LayOut_CustBoundXEnd", "Plot_LayOut_CustomBoundaries", &P::Plot_LayOut_CustBoundXEnd));
    t.push_back(opt("Plot_LayOut_CustBoundYStart", "Plot_LayOut_CustomBoundaries", &P::Plot_LayOut_CustBoundYStart));
    t.push_back(opt("Plot_LayOut_CustBoundYEnd", "Plot_LayOut_CustomBoundaries", &P::Plot_LayOut_CustBoundYEnd));

    // Peak labels and flip-through
    t.push_back(code(opt("Plot_Peaklabels_Labeltype", "Plot_Peaklabels_Labeltype", &P::Plot_Peaklabels_Labeltype),
                     0, IntMax));
    t.push_back(clamp(opt("Plot_Peaklabels_Threshold", "Plot_Peaklabels_Threshold", &P::Plot_Peaklabels_Threshold), 1, 99));
    t.push_back(clamp(opt("Plot_Peaklabels_Prominence", "Plot_Peaklabels_Prominence", &P::Plot_Peaklabels_Prominence), 0, 7));
    t.push_back(clamp(opt("Plot_Peaklabels_XDigits", "Plot_Peaklabels_XDigits", &P::Plot_Peaklabels_XDigits), 2, 9));
    t.push_back(clamp(opt("Plot_Peaklabels_YDigits", "Plot_Peaklabels_YDigits", &P::Plot_Peaklabels_YDigits), 2, 9));
    t.push_back(clamp(opt("Plot_Peaklabels_Angle", "Plot_Peaklabels_Angle", &P::Plot_Peaklabels_Angle), 0, 90));
    // The same limiting works for a Double: 0.2 becomes 0.05 and stays a double, because
    // checkOptionRange writes back the type it was given.
    t.push_back(clamp(opt("Plot_Peaklabels_PosTolerance", "Plot_Peaklabels_PosTolerance", &P::Plot_Peaklabels_PosTolerance),
                      0, 0.05));
    t.push_back(opt("Plot_Peaklabels_AllSpectra", "Plot_Peaklabels_AllSpectra", &P::Plot_Peaklabels_AllSpectra));
    t.push_back(clamp(opt("Plot_FlipThrough_Interval", "Plot_FlipThrough_Interval", &P::Plot_FlipThrough_Interval), 1, 500));
    t.push_back(clamp(opt("Plot_FlipThrough_Threshold", "Plot_FlipThrough_Threshold", &P::Plot_FlipThrough_Threshold), 2, 500));
    t.push_back(opt("Plot_FlipThrough_Automatic", "Plot_FlipThrough_Automatic", &P::Plot_FlipThrough_Automatic));

    // Processing
    t.push_back(opt("Process_Baseline_treatall", "", &P::Process_Baseline_treatall));
    t.push_back(opt("Process_Baseline_RemoveOriginal", "", &P::Process_Baseline_RemoveOriginal));
    t.push_back(opt("Process_Baseline_KeepLegend", "", &P::Process_Baseline_KeepLegend));
    t.push_back(opt("Process_Baseline_indivBaseline", "", &P::Process_Baseline_indivBaseline));
    t.push_back(opt("Process_Baseline_CreateBaseline", "", &P::Process_Baseline_CreateBaseline));
    t.push_back(code(opt("Process_Baseline_BaselineType", "", &P::Process_Baseline_BaselineType), 0, 2));
    t.push_back(opt("Process_XOffset_treatall", "", &P::Process_XOffset_treatall));
    t.push_back(opt("Process_XOffset_RemoveOriginal", "", &P::Process_XOffset_RemoveOriginal));
    t.push_back(opt("Process_XOffset_KeepLegend", "", &P::Process_XOffset_KeepLegend));
    t.push_back(opt("Process_YOffset_treatall", "", &P::Process_YOffset_treatall));
    t.push_back(opt("Process_YOffset_RemoveOriginal", "", &P::Process_YOffset_RemoveOriginal));
    t.push_back(opt("Process_YOffset_KeepLegend", "", &P::Process_YOffset_KeepLegend));
    // Guard shared by the five normalisation entries; it is the name of the first of them.
    constexpr std::string_view normalize = "Process_NormalizeValue_ValueAt";
    t.push_back(opt("Process_NormalizeValue_ValueAt", normalize, &P::Process_NormalizeValue_ValueAt));
    // No limits are given, but checkOptionRange still refuses infinity and NaN for a Double such
    // as this one.
    t.push_back(opt("Process_NormalizeValue_TargetValue", normalize, &P::Process_NormalizeValue_TargetValue));
    t.push_back(opt("Process_NormalizeValue_treatall", normalize, &P::Process_NormalizeValue_treatall));
    t.push_back(opt("Process_NormalizeValue_RemoveOriginal", normalize, &P::Process_NormalizeValue_RemoveOriginal));
    t.push_back(opt("Process_NormalizeValue_KeepLegend", normalize, &P::Process_NormalizeValue_KeepLegend));
    t.push_back(opt("Process_Smooth_treatall", "", &P::Process_Smooth_treatall));
    t.push_back(opt("Process_Smooth_RemoveOriginal", "", &P::Process_Smooth_RemoveOriginal));
    t.push_back(opt("Process_Smooth_KeepLegend", "", &P::Process_Smooth_KeepLegend));
    t.push_back(code(opt("Process_Smooth_SmoothType", "", &P::Process_Smooth_SmoothType), 0, 3));
    t.push_back(clamp(opt("Process_Smooth_MovAveSize", "", &P::Process_Smooth_MovAveSize), 2, 200));
    t.push_back(clamp(opt("Process_Smooth_SavitskySize", "", &P::Process_Smooth_SavitskySize), 2, 200));
    t.push_back(clamp(opt("Process_Smooth_PercentileSize", "", &P::Process_Smooth_PercentileSize), 2, 200));
    t.push_back(code(opt("Process_Smooth_MovAveShape", "", &P::Process_Smooth_MovAveShape), 0, 1));
    t.push_back(clamp(opt("Process_Smooth_SavitskyOrder", "", &P::Process_Smooth_SavitskyOrder), 2, 5));
    t.push_back(clamp(opt("Process_Smooth_PercentileValue", "", &P::Process_Smooth_PercentileValue), 0, 100));
    t.push_back(opt("Process_Spike_treatall", "", &P::Process_Spike_treatall));
    t.push_back(opt("Process_Spike_RemoveOriginal", "", &P::Process_Spike_RemoveOriginal));
    t.push_back(opt("Process_Spike_KeepLegend", "", &P::Process_Spike_KeepLegend));
    t.push_back(clamp(opt("Process_Spike_MaxWidth", "Process_Spike_MaxWidth", &P::Process_Spike_MaxWidth), 2, 7));
    t.push_back(opt("Process_Cutoff_treatall", "", &P::Process_Cutoff_treatall));
    t.push_back(opt("Process_Cutoff_RemoveOriginal", "", &P::Process_Cutoff_RemoveOriginal));
    t.push_back(opt("Process_Cutoff_KeepLegend", "", &P::Process_Cutoff_KeepLegend));
    t.push_back(opt("Process_Cutoff_XAnf", "", &P::Process_Cutoff_XAnf));
    t.push_back(opt("Process_Cutoff_XEnd", "", &P::Process_Cutoff_XEnd));
    t.push_back(opt("Process_Calc_treatall", "", &P::Process_Calc_treatall));
    t.push_back(opt("Process_Calc_RemoveOriginal", "", &P::Process_Calc_RemoveOriginal));
    t.push_back(opt("Process_Calc_KeepLegend", "", &P::Process_Calc_KeepLegend));
    t.push_back(opt("Process_TransReflAbs_treatall", "", &P::Process_TransReflAbs_treatall));
    t.push_back(opt("Process_TransReflAbs_RemoveOriginal", "", &P::Process_TransReflAbs_RemoveOriginal));
    t.push_back(opt("Process_TransReflAbs_KeepLegend", "", &P::Process_TransReflAbs_KeepLegend));
    t.push_back(opt("Process_Raman_treatall", "", &P::Process_Raman_treatall));
    t.push_back(opt("Process_Raman_RemoveOriginal", "", &P::Process_Raman_RemoveOriginal));
    t.push_back(opt("Process_Raman_KeepLegend", "", &P::Process_Raman_KeepLegend));
    t.push_back(opt("Process_Raman_RamanStart", "Process_Raman_RamanStart", &P::Process_Raman_RamanStart));
    // Has the Raman start's name as its guard, whereas the Jacobian and cutoff flags below carry
    // their own.
    t.push_back(opt("Process_Raman_LaserWavelength", "Process_Raman_RamanStart", &P::Process_Raman_LaserWavelength));
    t.push_back(opt("Process_Raman_Jacobian", "Process_Raman_Jacobian", &P::Process_Raman_Jacobian));
    t.push_back(opt("Process_Raman_FullRangeCutoff", "Process_Raman_FullRangeCutoff", &P::Process_Raman_FullRangeCutoff));
    // Guard of the calibration entries from the Jacobian flag to coefficient D.
    constexpr std::string_view calibrate = "Process_Calibrate_Jacobian";
    t.push_back(opt("Process_Calibrate_Jacobian", calibrate, &P::Process_Calibrate_Jacobian));
    t.push_back(code(opt("Process_Calibrate_targetaxis", calibrate, &P::Process_Calibrate_targetaxis), 1, XCodes));
    t.push_back(clamp(opt("Process_Calibrate_order", calibrate, &P::Process_Calibrate_order), 2, 5));
    t.push_back(opt("Process_Calibrate_coeffA", calibrate, &P::Process_Calibrate_coeffA));
    t.push_back(opt("Process_Calibrate_coeffB", calibrate, &P::Process_Calibrate_coeffB));
    t.push_back(opt("Process_Calibrate_coeffC", calibrate, &P::Process_Calibrate_coeffC));
    t.push_back(opt("Process_Calibrate_coeffD", calibrate, &P::Process_Calibrate_coeffD));
    // Coefficient E stands apart from A to D: it has its own name as guard, and the reset leaves
    // it unchanged.
    t.push_back(opt("Process_Calibrate_coeffE", "Process_Calibrate_coeffE", &P::Process_Calibrate_coeffE));
    t.push_back(opt("Process_Peakfind_inverted", "", &P::Process_Peakfind_inverted));
    {
        // Stored as a whole number, held as a Double; written rounded half to even.
        OptionSpec s = spec("Process_Peakfind_threshold", OptionKind::Integer, "");
        // opt cannot be used here, because it would take the kind from the field and make this a
        // Double entry.
        s.get = [](const P& o) -> OptionValue {
            // nearbyint follows the current rounding mode, which is half to even unless changed:
            // 4.5 is written as 4 and 5.5 as 6. The fraction is lost in storage, so 4.6 comes back
            // as 5.
            const double r = std::nearbyint(o.Process_Peakfind_threshold);
            // Converting a double beyond the range of int is undefined behaviour, so the number is
            // limited before the cast: 3000000000 becomes 2147483647.
            return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
        };
        // Reads an int and not a double, to match the Integer kind of this entry; the assignment
        // widens it without loss.
        s.set = [](P& o, const OptionValue& v) { o.Process_Peakfind_threshold = std::get<int>(v); };
        // These limits apply when a value passes through checkOptionRange, not in the getter: a
        // threshold of 150 in the record is still written as 150 and becomes 100 once it is
        // checked.
        t.push_back(clamp(std::move(s), 0, 100));
    }
    t.push_back(opt("Process_Derivative_treatall", "", &P::Process_Derivative_treatall));
    t.push_back(opt("Process_Derivative_RemoveOriginal", "", &P::Process_Derivative_RemoveOriginal));
    t.push_back(opt("Process_Derivative_KeepLegend", "", &P::Process_Derivative_KeepLegend));
    t.push_back(opt("Process_Derivative_Smooth", "", &P::Process_Derivative_Smooth));
    t.push_back(clamp(opt("Process_Derivative_Order", "", &P::Process_Derivative_Order), 1, 4));
    t.push_back(opt("Process_Resample_treatall", "Process_Resample_treatall", &P::Process_Resample_treatall));
    t.push_back(opt("Process_Resample_RemoveOriginal", "Process_Resample_RemoveOriginal", &P::Process_Resample_RemoveOriginal));
    t.push_back(opt("Process_Resample_KeepLegend", "Process_Resample_KeepLegend", &P::Process_Resample_KeepLegend));
    t.push_back(opt("Process_Resample_UseDefaultValues", "Process_Resample_UseDefaultValues",
                    &P::Process_Resample_UseDefaultValues));
    t.push_back(code(opt("Process_Resample_NewXAxis", "Process_Resample_NewXAxis", &P::Process_Resample_NewXAxis), 1, XCodes));
    t.push_back(code(opt("Process_Resample_NewYAxis", "Process_Resample_NewYAxis", &P::Process_Resample_NewYAxis), 1, YCodes));
    // A lower limit of 0 would not fit here, because setEditionValues starts one edition at -500.
    t.push_back(opt("Process_Resample_NewStart", "Process_Resample_NewStart", &P::Process_Resample_NewStart));
    t.push_back(opt("Process_Resample_NewEnd", "Process_Resample_NewEnd", &P::Process_Resample_NewEnd));
    t.push_back(opt("Process_Resample_NewStepwidth", "Process_Resample_NewStepwidth", &P::Process_Resample_NewStepwidth));
    t.push_back(opt("Process_Schichtdicke_brechindex", "", &P::Process_Schichtdicke_brechindex));
    t.push_back(opt("Process_Schichtdicke_einfallswinkel", "", &P::Process_Schichtdicke_einfallswinkel));
    t.push_back(opt("Process_Schichtdicke_XAnf", "", &P::Process_Schichtdicke_XAnf));
    t.push_back(opt("Process_Schichtdicke_XEnd", "", &P::Process_Schichtdicke_XEnd));
    t.push_back(opt("Process_EmCorr_treatall", "", &P::Process_EmCorr_treatall));
    t.push_back(opt("Process_EmCorr_RemoveOriginal", "", &P::Process_EmCorr_RemoveOriginal));
    t.push_back(opt("Process_EmCorr_KeepLegend", "", &P::Process_EmCorr_KeepLegend));
    t.push_back(opt("Process_SetExWl_ReplaceLegend", "", &P::Process_SetExWl_ReplaceLegend));
    t.push_back(opt("Process_SetExWl_FirstWl", "", &P::Process_SetExWl_FirstWl));
    t.push_back(opt("Process_SetExWl_StepWidth", "", &P::Process_SetExWl_StepWidth));
    t.push_back(opt("Process_ExCorr_RemoveOriginal", "", &P::Process_ExCorr_RemoveOriginal));
    t.push_back(opt("Process_ExCorr_KeepLegend", "", &P::Process_ExCorr_KeepLegend));
    // In this group the stored names and the fields differ: treatall is alle and RemoveOriginal is
    // loesch. Both are flags, so the compiler would not notice if they were swapped.
    t.push_back(opt("Process_RemoveScatter_treatall", "", &P::RemoveScatterSettings, &S::alle));
    t.push_back(opt("Process_RemoveScatter_RemoveOriginal", "", &P::RemoveScatterSettings, &S::loesch));
    t.push_back(opt("Process_RemoveScatter_KeepLegend", "", &P::RemoveScatterSettings, &S::keeplegend));
    t.push_back(opt("Process_RemoveScatter_Rayleigh1", "", &P::RemoveScatterSettings, &S::rayleigh1));
    t.push_back(opt("Process_RemoveScatter_Rayleigh2", "", &P::RemoveScatterSettings, &S::rayleigh2));
    t.push_back(opt("Process_RemoveScatter_Raman", "", &P::RemoveScatterSettings, &S::raman));
    t.push_back(opt("Process_RemoveScatter_BandWidth", "", &P::RemoveScatterSettings, &S::Bandwidth));
    t.push_back(code(opt("Process_RemoveScatter_InterpolationType", "", &P::RemoveScatterSettings, &S::Interp_Type), 0, 2));

    // Identification
    t.push_back(opt("Identify_FixedLength", "Identify_FixedLength", &P::IdentifySettings, &I::FixedLength));
    t.push_back(opt("Identify_FromBeginning", "Identify_FromBeginning", &P::IdentifySettings, &I::FromBeginning));
    t.push_back(opt("Identify_FirstLast", "Identify_FirstLast", &P::IdentifySettings, &I::FirstPart));
    t.push_back(opt("Identify_NormalizeResultsPlot", "Identify_NormalizeResultsPlot", &P::IdentifySettings,
                    &I::NormalizeResultSpectraPlot));
    t.push_back(opt("Identify_OpenXLS", "Identify_OpenXLS", &P::IdentifySettings, &I::OpenXLS));
    t.push_back(opt("Identify_OpenPDF", "Identify_OpenPDF", &P::IdentifySettings, &I::OpenPDF));
    t.push_back(code(opt("Identify_CreateID_From", "Identify_CreateID_From", &P::IdentifySettings, &I::ID_source), 0, 2));
    // The limits of the identification counts are checked one entry at a time, so no entry depends
    // on another having been read before it.
    t.push_back(clamp(opt("Identify_CharNumbers", "Identify_CharNumbers", &P::IdentifySettings, &I::CharNumber), 2, 50));
    t.push_back(clamp(opt("Identify_MaxHitsDisp", "Identify_MaxHitsDisp", &P::IdentifySettings, &I::MaxHitsDisp), 1, 100));
    t.push_back(clamp(opt("Identify_MaxHitsSave", "Identify_MaxHitsSave", &P::IdentifySettings, &I::MaxHitsSave), 1, 500));
    t.push_back(code(opt("Identify_PageFormat", "Identify_PageFormat", &P::IdentifySettings, &I::pageformat), 0, 8));
    t.push_back(opt("Identify_CharStringBeginning", "Identify_CharStringBeginning", &P::IdentifySettings,
                    &I::CharStringBeginning));
    t.push_back(opt("Identify_CharStringEnd", "Identify_CharStringEnd", &P::IdentifySettings, &I::CharStringEnd));
    t.push_back(opt("Identify_CompanyName", "Identify_CompanyName", &P::IdentifySettings, &I::name));
    // This text can span several lines; the placeholder has CR LF between its four. Storage has to
    // preserve the line breaks for the address to come back unchanged.
    t.push_back(opt("Identify_CompanyAddress", "Identify_CompanyAddress", &P::IdentifySettings, &I::address));
    t.push_back(opt("Identify_LogoFilename", "Identify_LogoFilename", &P::IdentifySettings, &I::logofilename));

    // Acquisition
    t.push_back(opt("Acquire_ASEQ_Settings", "Acquire_ASEQ_Settings", &P::Acquire_ASEQ_Settings));
    t.push_back(opt("Acquire_AutoConnect", "Acquire_AutoConnect", &P::Acquire_AutoConnect));
    return t;
}

} // namespace

// The table is built on the first call and is constant from then on, so references to it and
// pointers to its entries stay valid while the program runs.
const std::vector<OptionSpec>& optionSpecs()
{
    static const std::vector<OptionSpec> specs = buildSpecs();
    return specs;
}

// Searches the table from the front for an exact, case-sensitive match, so "appcolor" does not
// find AppColor. An unknown name gives nullptr, which callers have to test for. The pointer refers
// to the shared table and must not be deleted.
const OptionSpec* findOptionSpec(std::string_view name)
{
    for (const OptionSpec& s : optionSpecs())
        if (s.name == name)
            return &s;
    return nullptr;
}

// Decides whether a value may be handed to the entry's setter. False means it is refused, and
// value is then left untouched. True means it can be set, possibly after being replaced, which
// clamped reports. The type held in value does not change, so it still suits the setter.
bool checkOptionRange(const OptionSpec& spec, OptionValue& value, bool& clamped)
{
    // Set before the first return, so the caller gets a defined flag on every path, including a
    // refusal.
    clamped = false;
    // Integers and doubles are compared in one common form, matching the limits, which are
    // doubles.
    double number = 0;
    if (const int* i = std::get_if<int>(&value))
        number = *i;
    else if (const double* d = std::get_if<double>(&value))
        number = *d;
    else
        return true; // Booleans and texts have no range
    // This has to come before the comparisons: NaN fails both of them and would go on to the
    // switch, where limiting cannot turn it into a number. It applies to options without a range
    // too.
    if (!std::isfinite(number))
        return false;
    // Both limits belong to the range, so 1 and 100 pass unchanged for UndoSteps. An option
    // without a range leaves here, before its min and max are looked at.
    if (spec.range == OutOfRange::None || (number >= spec.min && number <= spec.max))
        return true;
    // Reached just by finite numbers outside the range of an option that has one.
    switch (spec.range) {
    case OutOfRange::Keep:
        return false;
    case OutOfRange::Fallback:
        number = spec.fallback;
        break;
    default:
        // For Process_Spike_MaxWidth with the limits 2 and 7, a 12 becomes 7 and a 1 becomes 2.
        // std::clamp requires min not to exceed max, so an entry must not swap them.
        number = std::clamp(number, spec.min, spec.max);
        break;
    }
    // Also set when the fallback was used, so the flag tells that the value was replaced, not that
    // it was moved to a limit.
    clamped = true;
    // The number goes back as the type it came in, because a setter for an int would throw on a
    // double. The cast drops any fraction, so limits and fallbacks of Integer options should be
    // whole numbers.
    if (std::holds_alternative<int>(value))
        value = static_cast<int>(number);
    else
        value = number;
    return true;
}

} // namespace ardeno
