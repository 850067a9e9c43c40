/*
 * Describes the parameter panel of each processing step as data: which controls it has, what kind
 * of value each holds, its limits, its default and where its start value comes from. Small helpers
 * each make one control, wrappers change a copy of it, and buildTable joins the controls into one
 * record per method text. The table is built once, on first use, and is const from then on, so the
 * pointers handed out by the lookups stay good while the program runs. Settings are not read at
 * that time; startValue reads them whenever it is asked for a control's first value.
 */
#include "automation/StepFields.h"

#include "core/Corrections.h"
#include "core/CoreSettings.h"
#include "core/Gauss.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Smoothing.h"
#include "core/Spikes.h"

#include <cmath>
#include <map>

namespace ardeno {

// Gives the type of value a control kind carries. The helpers below keep to the same pairing in
// their defaults: bool for Byte, a 32-bit integer for Int32, double for Double and std::string for
// String. A start function has to return the matching type too, which is why so many of them cast.
FieldKind fieldKindOf(ControlKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a ControlKind is added. Without a case of its own a new kind falls through to the
    // last return and counts as having no value.
    switch (kind) {
    case ControlKind::CheckBox: return FieldKind::Byte;
    case ControlKind::RadioGroup:
    case ControlKind::Combo:
    case ControlKind::SpinInt:
    case ControlKind::NumberInt:
    // Track bars hold whole numbers, so the settings behind them are rounded before they become
    // start values.
    case ControlKind::TrackBar:
    case ControlKind::Pager: return FieldKind::Int32;
    case ControlKind::SpinDouble:
    case ControlKind::NumberFloat: return FieldKind::Double;
    case ControlKind::TextEdit:
    case ControlKind::FileEdit:
    case ControlKind::DirEdit:
    case ControlKind::FolderEdit:
    case ControlKind::PureComponentsFile: return FieldKind::String;
    case ControlKind::PeakGrid: return FieldKind::PeakRows;
    case ControlKind::RangeGrid: return FieldKind::RangeColumns;
    case ControlKind::ValueGrid: return FieldKind::ValueRows;
    // These kinds carry no value of their own; the table also marks its controls of these kinds as
    // not stored.
    case ControlKind::CheckList:
    case ControlKind::Button:
    case ControlKind::Label: return FieldKind::None;
    }
    return FieldKind::None;
}

namespace {

using Start = std::function<FieldValue()>;
using Items = std::vector<const char*>;

// Start values read at set-up.
Start flag(bool value) { return [value] { return FieldValue(value); }; }
// The parameter type fixes the alternative that FieldValue holds: a 32-bit integer, whatever
// integer type the caller passes. The value is captured when the table is built, so it never
// follows a later change of settings.
Start integer(std::int32_t value) { return [value] { return FieldValue(value); }; }

// Makes a check box with a bool default. An omitted start leaves an empty function, which
// startValue takes as a sign to use formDefault. The designated initialisers here and in the other
// helpers must follow the order in which ControlSpec declares its members, or the code does not
// compile.
ControlSpec check(const char* name, const char* text, bool formDefault, Start start = {})
{
    return {.name = name, .kind = ControlKind::CheckBox, .text = text, .formDefault = formDefault, .start = std::move(start)};
}
// The caption is the same for all these boxes, but the name differs from step to step, because
// controlSpec searches the whole table by name alone.
ControlSpec keepLegend(const char* name, bool formDefault, Start start = {})
{
    return check(name, "keep legend", formDefault, std::move(start));
}
// The value of a radio group is the zero-based index of the chosen item, so formDefault 1 with the
// items "2.", "3.", "4." selects "3.". Reordering the items changes what an existing value means.
ControlSpec radio(const char* name, const char* text, Items items, std::int32_t formDefault, Start start = {},
                  int columns = 1)
{
    return {.name = name, .kind = ControlKind::RadioGroup, .text = text, .items = std::move(items),
            .formDefault = formDefault, .start = std::move(start), .columns = columns};
}
// As with radio groups the value is an item index. The item list is taken by value, so a shared
// list such as FirstLast is copied into every control that uses it.
ControlSpec combo(const char* name, const char* text, Items items, std::int32_t formDefault, Start start = {})
{
    return {.name = name, .kind = ControlKind::Combo, .text = text, .items = std::move(items),
            .formDefault = formDefault, .start = std::move(start)};
}
// The limits are passed as double because ControlSpec shares min and max between whole and
// fractional controls, while the default stays a 32-bit integer to match FieldKind::Int32.
ControlSpec spin(const char* name, const char* text, double min, double max, std::int32_t formDefault,
                 Start start = {})
{
    return {.name = name, .kind = ControlKind::SpinInt, .text = text, .formDefault = formDefault,
            .start = std::move(start), .min = min, .max = max};
}
ControlSpec spinDouble(const char* name, const char* text, double min, double max, int decimals, double formDefault,
                       Start start = {})
{
    return {.name = name, .kind = ControlKind::SpinDouble, .text = text, .formDefault = formDefault,
            .start = std::move(start), .min = min, .max = max, .decimals = decimals};
}
// The double parameter matters: callers write a plain 0, and the conversion here makes the stored
// default a double, not an integer. No limits are set, so min and max keep the defaults of
// ControlSpec.
ControlSpec number(const char* name, const char* text, double formDefault, Start start = {}, const char* suffix = "")
{
    return {.name = name, .kind = ControlKind::NumberFloat, .text = text, .formDefault = formDefault,
            .start = std::move(start), .suffix = suffix};
}
// The whole-number counterpart of number(). It can set an upper limit but no lower one; a field
// that needs both has to be written out as a ControlSpec, as the batch size of "From Files" is.
ControlSpec whole(const char* name, const char* text, std::int32_t formDefault, Start start = {},
                  const char* suffix = "", double max = 0)
{
    return {.name = name, .kind = ControlKind::NumberInt, .text = text, .formDefault = formDefault,
            .start = std::move(start), .max = max, .suffix = suffix};
}
// The upper end is fixed at 100 and only the lower end varies, -100 for signed settings and 0 for
// the coarseness. The page goes into group, which ties the bar to one of the pages that the pager
// of the same panel lists by name. start has no default here, so every track bar must bring one.
ControlSpec track(const char* name, const char* text, double min, std::int32_t formDefault, const char* page,
                  const char* valueLabel, Start start)
{
    return {.name = name, .kind = ControlKind::TrackBar, .text = text, .formDefault = formDefault,
            .start = std::move(start), .min = min, .max = 100, .group = page, .valueLabel = valueLabel};
}
// Also serves file, folder and directory fields through kind, since all of these hold a string.
// The default is turned into std::string explicitly so that FieldValue gets its string alternative
// and the choice is not left to a conversion from a pointer.
ControlSpec text(const char* name, const char* caption, const char* formDefault, Start start = {},
                 ControlKind kind = ControlKind::TextEdit)
{
    return {.name = name, .kind = kind, .text = caption, .formDefault = std::string(formDefault), .start = std::move(start)};
}
// Labels are marked as not stored here, so callers need not wrap them in unstored().
ControlSpec label(const char* name, const char* caption)
{
    return {.name = name, .kind = ControlKind::Label, .text = caption, .stored = false};
}
// This and the wrappers below take the control by value, set one member and return it. They can
// therefore be nested in any order, as in since(withHint(check(...), ...), 48), and never touch a
// control that is already in the table. A control without this wrapper keeps the default version
// number of ControlSpec.
ControlSpec since(ControlSpec c, int version)
{
    c.since = version;
    return c;
}
ControlSpec inGroup(ControlSpec c, const char* group)
{
    c.group = group;
    return c;
}
// The control stays in the record, so controlSpec still finds it by name and startValue still
// gives it a value; only its stored mark is cleared.
ControlSpec unstored(ControlSpec c)
{
    c.stored = false;
    return c;
}
// Affects only the enabled mark. A disabled control keeps its default and its start function, so
// it can still show a setting.
ControlSpec disabled(ControlSpec c)
{
    c.enabled = false;
    return c;
}
ControlSpec withHint(ControlSpec c, const char* hint)
{
    c.hint = hint;
    return c;
}
ControlSpec withSuffix(ControlSpec c, const char* suffix)
{
    c.suffix = suffix;
    return c;
}
ControlSpec withTag(ControlSpec c, int tag)
{
    c.tag = tag;
    return c;
}

// These two lists are built during start-up and copied by buildTable. Calling stepFieldTable from
// a static initialiser in another source file could copy them before they are filled and leave
// those combos without items for good.
const Items FirstLast = {"first", "last"};
const Items ShareTypes = {"share the same", "differ only in the"};

// The x axis code of an option as an item of the resample panel's x combo, and the same
// for y; codes without an item leave the combo as it is.
FieldValue resampleXItem()
{
    // Maps axis codes to positions in the item list of acbNewXAxis, which has an order of its own:
    // code 2 gives item 3, "Wavenumbers (1/cm)", and code 8 gives item 0, "Pixels". The eight
    // codes cover the eight items one to one. If the combo's items are reordered, this map has to
    // change with them.
    static const std::map<int, std::int32_t> items = {{1, 1}, {2, 3}, {3, 5}, {4, 2}, {5, 4}, {6, 6}, {7, 7}, {8, 0}};
    const auto it = items.find(options().Process_Resample_NewXAxis);
    // A code missing from the map gives an empty FieldValue. startValue then falls back to the
    // form default of the combo, which is item 0.
    return it == items.end() ? FieldValue{} : FieldValue(it->second);
}
FieldValue resampleYItem()
{
    // Positions refer to the items of acbNewYAxis: code 1 gives item 2, "Transmittance (0-1)", and
    // code 12 gives item 0, "Transmittance (0-100%)". Codes 10 and 14 both give item 10, so an
    // item cannot always be turned back into a single code.
    static const std::map<int, std::int32_t> items = {{1, 2}, {2, 6},  {3, 11}, {4, 12}, {5, 7},  {6, 3},  {7, 4},
                                                      {8, 5}, {9, 9}, {10, 10}, {11, 8}, {12, 0}, {13, 1}, {14, 10}};
    const auto it = items.find(options().Process_Resample_NewYAxis);
    return it == items.end() ? FieldValue{} : FieldValue(it->second);
}

// Adds one record per method text: method, panel name, panel caption and controls. The order of
// the records counts, because fileMatches returns its hits in this order. The table keeps bare
// const char pointers, so every text put into it must live as long as the program, as string
// literals do. Settings are wrapped in lambdas and not read here, since this runs only once.
std::vector<StepFields> buildTable()
{
    std::vector<StepFields> t;

    // The default 1 selects "all files from folder". The batch size is written out as a
    // ControlSpec because it needs both limits, 1 and 10000, and whole() takes only the upper one.
    // It carries the same version number, 64, as the check box that goes with it.
    t.push_back({"From Files", "apAut_DataIn_FromFiles", "Start with spectral data loaded from files",
                 {radio("aorgAut_Datain_FromFiles", "file selection", {"selected files", "all files from folder"}, 1),
                  text("aebAut_DataIn_FromFiles", "folder name:", "", {}, ControlKind::FolderEdit),
                  since(check("aocbAut_DataIn_useChunks", "process ", false), 64),
                  since(ControlSpec{.name = "aeAut_DataIn_Chunks", .kind = ControlKind::NumberInt, .text = "in batches of ",
                                    .formDefault = std::int32_t(100), .min = 1, .max = 10000, .suffix = "files each"},
                        64)}});
    // A step without parameters still gets a record, with a null panel and no controls. That way
    // stepFields and fileMatches recognise the method, and callers have to allow for the null
    // panel.
    t.push_back({"Use Loaded Spectra", nullptr, "", {}});
    t.push_back({"Change Legend Text", "apAut_ProcessLegendChange", "",
                 {radio("aorgReplacementType", "replacement type",
                        {"replace legend text by filename", "replace text fragments"}, 0),
                  text("aeReplacedText", "replace:", "--"), text("aeReplaceText", "by:", "")}});
    t.push_back({"Remove Spikes", "apAut_ProcessSpikes", "Remove Spikes",
                 {keepLegend("aocb_KeepLegend_Spikes", false, [] { return FieldValue(options().Process_Spike_KeepLegend); }),
                  check("aoc_BackwardRemoval", "backward spike removal", false,
                        [] { return FieldValue(spikeSettings().Backward); }),
                  spin("ase_SpikeWidth", "max. width (pixels)", 2, 7, 2,
                       [] { return FieldValue(std::int32_t(options().Process_Spike_MaxWidth)); })}});
    // The grid starts with a single row made of the position and half width in the settings. Its
    // form default is an empty list of rows, which would apply only if the start function were
    // missing.
    t.push_back({"Remove a Peak", "apAut_ProcessRemovePeak", "Remove a Peak",
                 {keepLegend("aocb_KeepLegend_RemovePeak", false, [] { return FieldValue(removePeakSettings().KeepLegend); }),
                  ControlSpec{.name = "asgPeakGrid", .kind = ControlKind::PeakGrid, .formDefault = PeakRows{},
                              .start = [] {
                                  const RemovePeakSettings& s = removePeakSettings();
                                  return FieldValue(PeakRows{{s.PeakPosition, s.PeakHalfWidth}});
                              }}}});
    t.push_back({"Spectrum Part Cut Off", "apAut_ProcessCutOff", "Cut off Spectrum Part",
                 {keepLegend("aocb_KeepLegend_Cutoff", false, [] { return FieldValue(options().Process_Cutoff_KeepLegend); }),
                  number("aeFromX", "from: ", 0, [] { return FieldValue(options().Process_Cutoff_XAnf); }),
                  number("aeToX", "to:", 0, [] { return FieldValue(options().Process_Cutoff_XEnd); })}});
    // None of these controls has a start function, so the panel always starts with both limits at
    // 0 and the legend kept, whatever the settings say.
    t.push_back({"Simple Baseline", "apAut_ProcessSimpleBaseline", "Simple Baseline Correction",
                 {number("aeFromX_SimpleBaseline", "from: ", 0), number("aeToX_SimpleBaseline", "to:", 0),
                  keepLegend("aocb_KeepLegend_simpleBaseline", true)}});
    // The six bar settings are rounded with std::nearbyint, which in the default rounding mode
    // takes halves to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. The power is stored as
    // 2 to 4 and shown as item 0 to 2, hence the subtraction of 2. The pager's items and pages run
    // in parallel, so the baseline type 1 opens "adaptive" on aop_Adaptive; both lists must keep
    // the same order and length.
    t.push_back(
        {"Advanced Baseline", "apAut_ProcessAdvBaseline", "Advanced Baseline Subtraction",
         {keepLegend("aocb_KeepLegend_Baseline", false, [] { return FieldValue(options().Process_Baseline_KeepLegend); }),
          disabled(check("aocb_IndividualBaselines", "individual baselines", true,
                         [] { return FieldValue(options().Process_Baseline_indivBaseline); })),
          track("atbLinearSlope", "slope:", -100, 0, "aop_Linear", "lLinSlopeValue",
                [] { return FieldValue(std::int32_t(std::nearbyint(smoothingSettings().LinearSlope))); }),
          track("atbLinearOffset", "offset:", -100, 0, "aop_Linear", "lLinOffsetValue",
                [] { return FieldValue(std::int32_t(std::nearbyint(smoothingSettings().LinearOffset))); }),
          track("atbAdaptiveCoarseness", "coarseness:", 0, 30, "aop_Adaptive", "lAdaptiveCoarsenessValue",
                [] { return FieldValue(std::int32_t(std::nearbyint(smoothingSettings().AdaptiveCoarseness))); }),
          track("atbAdaptiveOffset", "offset:", -100, 0, "aop_Adaptive", "lAdaptiveOffsetValue",
                [] { return FieldValue(std::int32_t(std::nearbyint(smoothingSettings().AdaptiveOffset))); }),
          track("atbScatteringSpread", "vertical spread:", -100, 0, "aop_Scattering", "lScattSpreadValue",
                [] { return FieldValue(std::int32_t(std::nearbyint(smoothingSettings().ScatteringSpread))); }),
          track("atbScatteringOffset", "offset:", -100, 0, "aop_Scattering", "lScattOffsetValue",
                [] { return FieldValue(std::int32_t(std::nearbyint(smoothingSettings().ScatteringOffset))); }),
          inGroup(radio("RadioGroupScatteringPower", "Power", {"2", "3", "4"}, 1,
                        [] { return FieldValue(std::int32_t(smoothingSettings().ScatteringPower - 2)); }, 3),
                  "aop_Scattering"),
          ControlSpec{.name = "AdvOfficePager11", .kind = ControlKind::Pager, .items = {"linear", "adaptive", "scattering"},
                      .formDefault = std::int32_t(0),
                      .start = [] { return FieldValue(std::int32_t(options().Process_Baseline_BaselineType)); },
                      .pages = {"aop_Linear", "aop_Adaptive", "aop_Scattering"}}}});
    // Builds the records of the x and the y step, which differ only in names and in the settings
    // they read. The inner lambdas capture x by value because they run long after this call has
    // returned, when a reference to the parameter would dangle.
    const auto offset = [](const char* method, const char* panel, const char* caption, const char* keep,
                           const char* type, const char* constant, bool x) {
        return StepFields{
            method, panel, caption,
            {keepLegend(keep, false,
                        [x] { return FieldValue(x ? options().Process_XOffset_KeepLegend : options().Process_YOffset_KeepLegend); }),
             radio(type, "Calculation Type", {"+", "-", "x", "÷"}, 1,
                   [x] { return FieldValue(std::int32_t((x ? xOffsetSettings() : yOffsetSettings()).CalculationType)); }, 4),
             number(constant, "", 0, [x] { return FieldValue((x ? xOffsetSettings() : yOffsetSettings()).Constant); })}};
    };
    t.push_back(offset("x Offset/Stretch", "apAut_ProcessxOffset", "X Axis Offset/ Stretch", "aocb_KeepLegend_XOffset",
                       "aorg_XCalculationType", "ae_XKonstante", true));
    t.push_back(offset("y Offset/Stretch", "apAut_ProcessyOffset", "Y Axis Offset/ Stretch", "aocb_KeepLegend_YOffset",
                       "aorg_YCalculationType", "ae_YKonstante", false));
    t.push_back({"Simple Smoothing", nullptr, "", {}});
    // Each smoothing type has its own interval field with its own setting and default: 4 for the
    // moving average, 10 for Savitsky-Golay and 6 for the percentile filter. Three controls
    // therefore share the caption "interval:" and can be told apart only by name.
    t.push_back(
        {"Advanced Smoothing", "apAut_ProcessAdvSmooth", "Advanced Smoothing",
         {keepLegend("aocb_KeepLegend_AdvSmooth", false, [] { return FieldValue(options().Process_Smooth_KeepLegend); }),
          radio("Process_Smooth_SmoothType", "smoothing type", {"moving average", "Savitsky-Golay", "percentile filter"}, 1,
                [] { return FieldValue(std::int32_t(options().Process_Smooth_SmoothType)); }),
          spin("Process_Smooth_MovAveSize", "interval:", 2, 200, 4,
               [] { return FieldValue(std::int32_t(options().Process_Smooth_MovAveSize)); }),
          spin("Process_Smooth_SavitskySize", "interval:", 2, 200, 10,
               [] { return FieldValue(std::int32_t(options().Process_Smooth_SavitskySize)); }),
          spin("Process_Smooth_PercentileSize", "interval:", 2, 200, 6,
               [] { return FieldValue(std::int32_t(options().Process_Smooth_PercentileSize)); }),
          combo("Process_Smooth_MovAveShape", "", {"rectangular", "triangular"}, 0,
                [] { return FieldValue(std::int32_t(options().Process_Smooth_MovAveShape)); }),
          spin("Process_Smooth_SavitskyOrder", "polynomial order:", 2, 5, 3,
               [] { return FieldValue(std::int32_t(options().Process_Smooth_SavitskyOrder)); }),
          spin("Process_Smooth_PercentileValue", "percentile:", 0, 100, 50,
               [] { return FieldValue(std::int32_t(options().Process_Smooth_PercentileValue)); })}});
    // The legend box is marked as not stored here and in "Normalize (Area)", unlike the one in
    // "Normalize (Value)". Having no start function either, it begins ticked.
    t.push_back({"Normalize (Peak)", "apAut_ProcessNormalizePeak", "Normalize (Peak)",
                 {check("aocb_FullRange_NormalizePeak", "use full x range", true),
                  number("aeFromX_NormalizePeak", "from: ", 0), number("aeToX_NormalizePeak", "to:", 0),
                  unstored(keepLegend("aocb_KeepLegend_NormalizePeak", true))}});
    t.push_back({"Normalize (Area)", "apAut_ProcessNormalizeArea", "Normalize (Area)",
                 {number("aeFromX_NormalizeArea", "from: ", 0), number("aeToX_NormalizeArea", "to:", 0),
                  unstored(keepLegend("aocb_KeepLegend_NormalizeArea", true))}});
    t.push_back({"Normalize (Value)", "apAut_ProcessNormalizeValue", "Normalize (Value)",
                 {keepLegend("aocb_KeepLegend_NormalizeValue", true), number("aeValuePos", "at: ", 0),
                  number("aetargetValue", "becomes:", 0)}});
    t.push_back({"SNV", "apAut_ProcessSNV", "Standard Normal Variates",
                 {keepLegend("aocb_KeepLegend_SNV", false, [] { return FieldValue(correctionSettings().SnvKeepLegend); })}});
    // The reference box is disabled and begins ticked; its start function returns the constant
    // true, the same as its default.
    t.push_back({"MSC", "apAut_ProcessMSC", "Multiplicative Scatter Correction (MSC)",
                 {keepLegend("aocb_KeepLegend_MSC", false, [] { return FieldValue(correctionSettings().MscKeepLegend); }),
                  disabled(check("aocb_reffromdata", "data set average as reference", true, flag(true)))}});
    // The order setting is 2 to 4 while the radio value is an index from 0, so order 3 becomes
    // item 1, "3.".
    t.push_back({"Detrend", "apAut_ProcessDetrend", "Detrending (NIR) data",
                 {keepLegend("aocb_KeepLegend_Detrend", false, [] { return FieldValue(smoothingSettings().DetrendKeepLegend); }),
                  radio("aorg_DerivationOrder", "order of polynom fit", {"2.", "3.", "4."}, 1,
                        [] { return FieldValue(std::int32_t(smoothingSettings().DetrendOrder - 2)); }, 3)}});
    // The four arithmetic steps differ only in their texts and names. All of them take the legend
    // box from the one setting Process_Calc_KeepLegend, so a change to it shows in all four
    // panels. The file field has no start function and begins empty.
    const auto calc = [](const char* method, const char* panel, const char* caption, const char* keep,
                         const char* file, const char* fileText) {
        return StepFields{method, panel, caption,
                          {keepLegend(keep, false, [] { return FieldValue(options().Process_Calc_KeepLegend); }),
                           text(file, fileText, "", {}, ControlKind::FileEdit)}};
    };
    t.push_back(calc("Add", "apAut_TransformAdd", "Add spectra", "aocb_KeepLegend_Add", "File_CalcSpec_Add",
                     "Spectrum to be added: "));
    t.push_back(calc("Subtract", "apAut_TransformSubtract", "Subtract Spectra", "aocb_KeepLegend_Subtract",
                     "File_CalcSpec_Subtract", "Spectrum to be subtracted: "));
    t.push_back(calc("Multiply", "apAut_TransformMultiply", "Multiply spectra", "aocb_KeepLegend_Multiply",
                     "File_CalcSpec_Multiply", "Spectrum for multiplication:"));
    t.push_back(calc("Divide", "apAut_TransformDivide", "Divide spectra", "aocb_KeepLegend_Divide",
                     "File_CalcSpec_Divide", "Spectrum for division:"));
    {
        // Fetches the settings anew each time a start function runs. The start functions copy this
        // small lambda, not a pointer obtained while the table was being built.
        const auto a = [] { return &averageSettings(); };
        // The selection setting counts from 1 while the radio counts from 0, and values below 1
        // are taken as the first choice: 0 and 1 both give item 0, "all together", 2 gives
        // "pattern-based" and 3 gives "numbering- based". The controls for the last two choices
        // are told apart by their group, apAveragePattern or apAverageNumbering; the legend box,
        // the calculation type and the selection itself belong to no group.
        t.push_back(
            {"Average", "apAut_TransformAverage", "Average spectra",
             {keepLegend("aocb_KeepLegend_Average", false, [a] { return FieldValue(a()->KeepLegend); }),
              radio("aorg_AverageCalculationType", "calculation type", {"mean", "median"}, 0,
                    [a] { return FieldValue(std::int32_t(a()->CalculationType)); }),
              radio("aorg_AverageSelectionType", "Selection", {"all together", "pattern-based", "numbering- based"}, 0,
                    [a] { return FieldValue(std::int32_t(a()->SelectionType < 1 ? 0 : a()->SelectionType - 1)); }, 3),
              inGroup(combo("acb_ShareType", "average all spectra, that:", ShareTypes, 0,
                            [a] { return FieldValue(std::int32_t(a()->ShareType)); }),
                      "apAveragePattern"),
              inGroup(combo("acb_PatternPosition", "", FirstLast, 0, [a] { return FieldValue(std::int32_t(a()->PatternPosition)); }),
                      "apAveragePattern"),
              inGroup(withSuffix(spin("ase_PatternCharacters", "", 1, 50, 4,
                                      [a] { return FieldValue(std::int32_t(a()->PatternCharacters)); }),
                                 "characters"),
                      "apAveragePattern"),
              inGroup(check("aocb_PatternOmitSelection", "for found spectra groups, omit the:", false,
                            [a] { return FieldValue(a()->PatternOmit); }),
                      "apAveragePattern"),
              inGroup(combo("acb_PatternOmitPosition", "", FirstLast, 0,
                            [a] { return FieldValue(std::int32_t(a()->PatternOmitPosition)); }),
                      "apAveragePattern"),
              inGroup(withSuffix(spin("ase_PatternOmitSpectra", "", 1, 50, 3,
                                      [a] { return FieldValue(std::int32_t(a()->PatternOmitCount)); }),
                                 "spectra"),
                      "apAveragePattern"),
              inGroup(check("aocb_NumberingOmitSelection", "for found spectra groups, omit the:", false,
                            [a] { return FieldValue(a()->NumberOmit); }),
                      "apAverageNumbering"),
              inGroup(spin("ase_NumberGroupsize", "average all spectra in numbered groups of", 2, 200, 10,
                           [a] { return FieldValue(std::int32_t(a()->NumberGroupSize)); }),
                      "apAverageNumbering"),
              inGroup(combo("acb_NumberPosition", ", based on the ", FirstLast, 1,
                            [a] { return FieldValue(std::int32_t(a()->NumberPosition)); }),
                      "apAverageNumbering"),
              inGroup(withSuffix(spin("ase_NumberCharacters", "", 1, 50, 2,
                                      [a] { return FieldValue(std::int32_t(a()->NumberCharacters)); }),
                                 "characters (spectra numbers)"),
                      "apAverageNumbering"),
              inGroup(combo("acb_NumberOmitPosition", "", FirstLast, 0,
                            [a] { return FieldValue(std::int32_t(a()->NumberOmitPosition)); }),
                      "apAverageNumbering"),
              inGroup(spin("ase_NumberOmitSpectra", "", 1, 50, 3,
                           [a] { return FieldValue(std::int32_t(a()->NumberOmitCount)); }),
                      "apAverageNumbering")}});
    }
    t.push_back(
        {"Merge", "apAut_TransformMerge", "Merge spectra",
         {keepLegend("aocb_KeepLegend_Merge", false, [] { return FieldValue(mergeSettings().KeepLegend); }),
          radio("aorg_MergeSelectionType", "Selection", {"all together", "pattern-based", "associated subfiles"}, 0,
                [] {
                    // Same shift as in the Average step: 0 and 1 give item 0, 2 gives item 1 and 3
                    // gives item 2. The lower bound keeps an unset 0 from becoming index -1.
                    const int s = mergeSettings().SelectionType;
                    return FieldValue(std::int32_t(s < 1 ? 0 : s - 1));
                },
                3),
          inGroup(combo("acb_ShareType_Merge", "merge all spectra, that:", ShareTypes, 0,
                        [] { return FieldValue(std::int32_t(mergeSettings().ShareType)); }),
                  "apMergePattern"),
          inGroup(combo("acb_Position_Merge", "", FirstLast, 0, [] { return FieldValue(std::int32_t(mergeSettings().Position)); }),
                  "apMergePattern"),
          inGroup(withSuffix(spin("ase_Characters_Merge", "", 1, 50, 4,
                                  [] { return FieldValue(std::int32_t(mergeSettings().Characters)); }),
                             "characters"),
                  "apMergePattern")}});
    // The order setting starts at 1 and the radio index at 0, so a second derivative, order 2,
    // becomes item 1, "2.".
    t.push_back(
        {"Derivative", "apAut_TransformDerive", "calculate derivatives",
         {keepLegend("aocb_KeepLegend_Derive", false, [] { return FieldValue(options().Process_Derivative_KeepLegend); }),
          check("aocb_SmoothBefore", "smooth before derivation", false,
                [] { return FieldValue(options().Process_Derivative_Smooth); }),
          radio("aorg_DerivOrder", "order of derivation", {"1.", "2.", "3.", "4."}, 0,
                [] { return FieldValue(std::int32_t(options().Process_Derivative_Order - 1)); }, 4)}});
    // The cut-off setting is a truth value but the control is a radio group, so it is turned into
    // an item index: true gives item 0, "use full spectrum range", and false gives item 1, "cut
    // off Rayleigh peak area". The Raman start is cast to a whole number, while the laser
    // wavelength stays a double. The last two controls carry version number 48.
    t.push_back(
        {"Raman Shift", "apAut_TransformRamanshift", "transform wavelength to Raman shift",
         {keepLegend("aocb_KeepLegend_RamanShift", true, [] { return FieldValue(options().Process_Raman_KeepLegend); }),
          whole("ae_RamanStart", "begin Raman spectrum at:", 150,
                [] { return FieldValue(std::int32_t(options().Process_Raman_RamanStart)); }, " cm^-1"),
          number("ae_LaserWavelength", "laser wavelength: ", 785,
                 [] { return FieldValue(options().Process_Raman_LaserWavelength); }, " nm"),
          since(withHint(check("aocbJacobian", "use normalized Jacobian conversion", false,
                               [] { return FieldValue(options().Process_Raman_Jacobian); }),
                         "area-preserving transformation"),
                48),
          since(radio("aorgFullRangeCutoff", "Raman cut off", {"use full spectrum range", "cut off Rayleigh peak area"}, 1,
                      [] { return FieldValue(std::int32_t(options().Process_Raman_FullRangeCutoff ? 0 : 1)); }),
                48)}});
    t.push_back({"Kubelka-Munk", "apAut_TransformKK", "Kubelka-Munk transformation of reflectance spectra",
                 {keepLegend("aocb_KeepLegend_KK", false,
                             [] { return FieldValue(correctionSettings().KubelkaMunkKeepLegend); })}});
    t.push_back({"Log(1/R)", "apAut_TransformLog1R", "Log(1/R) transformation of reflectance spectra",
                 {keepLegend("aocb_KeepLegend_Log1R", false, [] { return FieldValue(correctionSettings().Log1RKeepLegend); })}});
    // The items of the two axis combos are tied by position to the maps in resampleXItem and
    // resampleYItem; adding or moving an item here means adjusting the map as well. Those two
    // functions are passed directly as start functions, so they run only when startValue asks.
    t.push_back(
        {"Interpolate, Resample", "apAut_TransformResample", "",
         {keepLegend("aocb_KeepLegend_Resample", false, [] { return FieldValue(options().Process_Resample_KeepLegend); }),
          withHint(check("aocbDefaultValues_Resample", "use default values", false,
                         [] { return FieldValue(options().Process_Resample_UseDefaultValues); }),
                   "from File => Options"),
          combo("acbNewXAxis", "x axis type:",
                {"Pixels", "Wavelength (nm)", "Wavelength (µm)", "Wavenumbers (1/cm)", "Raman Shift (1/cm)",
                 "Electron Volts (eV)", "Kilo-electron Volts (keV)", "Terahertz (THz)"},
                0, resampleXItem),
          combo("acbNewYAxis", "y axis type:",
                {"Transmittance (0-100%)", "Reflectance (0-100%)", "Transmittance (0-1)", "Reflectance (0-1)", "log(1/R)",
                 "Kubelka-Munk", "Absorbance", "Relative Intensity", "Arb. Units", "Counts", "Counts/sec  ", "Epsilon",
                 "log(Epsilon)"},
                0, resampleYItem),
          // The unit of the option's x axis follows as the suffix (set-up).
          number("aeNewStart", "x start value:", 0, [] { return FieldValue(options().Process_Resample_NewStart); }, " "),
          number("aeNewEnd", "x end value:", 0, [] { return FieldValue(options().Process_Resample_NewEnd); }, " "),
          number("aeNewStepwidth", "step width:", 0, [] { return FieldValue(options().Process_Resample_NewStepwidth); },
                 " ")}});
    // The button and the check list carry no value and are wrapped in unstored(), while the two
    // labels get the same mark from label(). The component file name has neither a default nor a
    // start function in this record, so it begins with whatever an unset FieldValue holds.
    t.push_back(
        {"Analyze mixture", "apAut_Analyze_AnalyzeMixture", "",
         {unstored(ControlSpec{.name = "ambLoadComponents", .kind = ControlKind::Button, .text = "Load components"}),
          label("lPureComponentsHint", "(spectra file with pure components)"),
          unstored(ControlSpec{.name = "clbKnownSpectra", .kind = ControlKind::CheckList}),
          ControlSpec{.name = "lPureComponentsFilename", .kind = ControlKind::PureComponentsFile, .text = "filename: "},
          radio("aorgPercentageType", "Percentage values", {"relative", "absolute"}, 0,
                [] { return FieldValue(std::int32_t(mixAnalysis().PercentageType)); }),
          label("lPercentHint", "values given in percent (%)"),
          radio("aorg_RegressionMethod", "regression method",
                {"normal equations (Gauss-Jordan)", "singular value decomposition"}, 0,
                [] { return FieldValue(std::int32_t(mixAnalysis().regressionmethod)); }, 2),
          text("ade_Filepath_AM", "Default SAVE directory (results csv file)", "", {}, ControlKind::DirEdit),
          check("aocb_AM_CsvOpen", "open csv file after creation", false)}});
    t.push_back(
        {"Gaussian deconvolution", "apAut_Analyze_GaussianDeconv", "Gaussian Deconvolution",
         {keepLegend("aocb_KeepLegend_Gaussian", false),
          radio("aorg_PeakFindingMethod", "peak finding lower threshold",
                {"percentage of max - min", "baseline noise level"}, 0,
                [] { return FieldValue(std::int32_t(gaussDeconvSettings().Method)); }),
          label("lAxisRange", "x axis range (noise level)"), number("aeStart", "start:", 2000),
          number("aeEnd", "end:", 2000), spin("asePercMult", "multiplicator", 0, 100000, 10)}});
    // The tolerance setting is multiplied by 100 for display, so 0.02 shows as 2.00 and the
    // field's upper limit of 5 stands for 0.05. Code that takes the value back into the settings
    // has to divide by 100. The save directory and the csv box at the end carry version number
    // 104.
    t.push_back(
        {"Peaks/ FWHM", "apAut_Analyze_PeaksFWHM", "Extract Peak positions & FWHM values",
         {check("aocb_InvertedPeaks", "inverted (find minima/ transm. maxima)", false,
                [] { return FieldValue(options().Process_Peakfind_inverted); }),
          spinDouble("ase_LowerPeakThreshold", "peak finding threshold: % of visible spectrum ordinate", 1, 100, 1, 1,
                     [] { return FieldValue(options().Process_Peakfind_threshold); }),
          withHint(check("aocbPeakInterval", "search interval", false, [] { return FieldValue(peakFindSettings().IntervalOn); }),
                   "if peaks not found, change size of search window"),
          spin("asePeakIntervalSize", "", 4, 500, 500,
               [] { return FieldValue(std::int32_t(peakFindSettings().IntervalSize)); }),
          withHint(check("aocbTextLabels", "add text labels:", false, [] { return FieldValue(peakFindSettings().TextLabels); }),
                   "if peaks not found, increase size of search window"),
          spinDouble("asePosTolerance", "pos. tolerance:", 0, 5, 2, 0,
                     [] { return FieldValue(peakFindSettings().Tolerance * 100); }),
          withHint(combo("aocb_LabelType", "", {"x + y", "x only", "y only"}, 0,
                         [] { return FieldValue(std::int32_t(peakFindSettings().LabelType)); }),
                   "Select type of text labels"),
          since(text("ade_Filepath_PF", "Default SAVE directory (results csv file)", "", {}, ControlKind::DirEdit), 104),
          since(check("aocb_PF_CsvOpen", "open csv file after creation", false), 104)}});
    {
        std::vector<ControlSpec> c;
        // The check boxes come from two column tables, stored columns first and measured ones
        // after them. Each entry gives the control name and its caption, so a column added to
        // either table gets its box without another line here, but it needs a tag below.
        std::vector<std::pair<const char*, const char*>> boxes(std::begin(ExtractDataStoredColumns),
                                                              std::end(ExtractDataStoredColumns));
        boxes.insert(boxes.end(), std::begin(ExtractDataMeasuredColumns), std::end(ExtractDataMeasuredColumns));
        // Tags are matched to the boxes by position, not by name: the third box gets 9 and the
        // ninth gets 11. There are 23 entries, so the two column tables together must not have
        // more than 23, and a column inserted in the middle needs its tag inserted at the same
        // place. Tag 6 occurs four times, so a tag does not identify a single box.
        const int tags[] = {0, 1, 9, 2, 3, 4, 5, 6, 11, 7, 8, 10, 6, 6, 6, 12, 13, 16, 17, 14, 15, 20, 21};
        // Only the very first box, the first stored column, is ticked by default.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            c.push_back(withTag(check(boxes[i].first, boxes[i].second, i == 0), tags[i]));
        c.push_back(radio("aorg_IntegrationType_ED", "integration type", {"\"zero\" baseline", "individual baseline"}, 0));
        c.push_back(check("aocb_SpectralRange_ED", "use spectral range(s):", true));
        // Both grids of this step start empty: neither has a start function, and their defaults
        // are empty containers.
        c.push_back(ControlSpec{.name = "asgRangeGrid", .kind = ControlKind::RangeGrid, .formDefault = RangeColumns{}});
        // Tag 19 does not occur in the list above, so it sets this box apart from the column
        // boxes.
        c.push_back(withTag(check("aocb_valueat_ED", "value(s) at:", false), 19));
        c.push_back(ControlSpec{.name = "asgValuesGrid", .kind = ControlKind::ValueGrid, .formDefault = ValueRows{}});
        c.push_back(since(text("ade_Filepath_ED", "Default SAVE directory (results csv file)", "", {}, ControlKind::DirEdit), 80));
        c.push_back(since(check("aocb_ExtractData_CsvOpen", "open csv file after creation", false), 104));
        // The list is moved into the record, so c must not be used after this line.
        t.push_back({"Extract Data", "apAut_Analyze_ExtractData", "Extract data", std::move(c)});
    }
    // With a correction curve loaded the field starts with its file name; otherwise it starts with
    // a prompt. The start text is therefore not always a path, and a reader of this field has to
    // allow for that.
    t.push_back({"Correct EM Sensitivity", "apAut_FluorescenceCorrectEM", "correct emission/detector  sensitivity",
                 {keepLegend("aocb_KeepLegend_CorrEM", false, [] { return FieldValue(options().Process_EmCorr_KeepLegend); }),
                  text("File_CalcCorrEM_Fluorescence", "correction curve:", "",
                       [] {
                           return FieldValue(coreSettings().EmissionCorrectionLoaded ? options().KorrSpekFilename
                                                                                     : std::string("select correction file "));
                       },
                       ControlKind::FileEdit)}});
    t.push_back({"Assign EX Wavelengths", "apAut_FluorescenceAssignWL", "assign excitation wavelengths to fluorescence spectra",
                 {whole("aeFirstSpecWavelength", "Excitation wavelength (first spectrum):", 0,
                        [] {
                            // Zero and negative settings both start the field at 0: -1 gives 0,
                            // while 250 stays 250. The step width below is treated in the same
                            // way.
                            const int v = options().Process_SetExWl_FirstWl;
                            return v > 0 ? FieldValue(std::int32_t(v)) : FieldValue(std::int32_t(0));
                        },
                        " nm"),
                  whole("aeStepWidth", "step width:", 0,
                        [] {
                            const int v = options().Process_SetExWl_StepWidth;
                            return v > 0 ? FieldValue(std::int32_t(v)) : FieldValue(std::int32_t(0));
                        },
                        " nm"),
                  check("aocb_ReplaceLegend", "replace legend spectrum names by excitation wavelengths", false,
                        [] { return FieldValue(options().Process_SetExWl_ReplaceLegend); })}});
    t.push_back({"Correct EX Intensity", "apAut_FluorescenceCorrectEX", "correct excitation (light source) intensity",
                 {keepLegend("aocb_KeepLegend_CorrectEX", false, [] { return FieldValue(options().Process_ExCorr_KeepLegend); }),
                  text("File_CalcCorrEx_Fluorescence", "correction curve:", "",
                       [] {
                           // The start text is never a bare path here: a loaded curve puts
                           // "correction by: " and a line break before the file name, and without
                           // one a prompt appears. The conditional needs std::string on both
                           // sides, hence the explicit conversion of the prompt.
                           return FieldValue(coreSettings().ExcitationCorrectionLoaded
                                                 ? "correction by: \n" + options().LampSpekFilename
                                                 : std::string("select correction file"));
                       },
                       ControlKind::FileEdit)}});
    // The interpolation setting is used directly as the item index, so its values have to follow
    // the order zeroes, straight line, interpolated curve. The solvent combo has no items in this
    // table, and its default of -1 selects none.
    t.push_back(
        {"Remove Scatter", "apAut_FluorescenceRemoveScatter", "remove Rayleigh & Raman scatter",
         {keepLegend("aocb_KeepLegend_RemoveScatter", false,
                     [] { return FieldValue(options().RemoveScatterSettings.keeplegend); }),
          radio("aorg_InterpolationType", "replace peaks by", {"zeroes", "straight line", "interpolated curve"}, 2,
                [] { return FieldValue(std::int32_t(options().RemoveScatterSettings.Interp_Type)); }),
          check("aocb_Rayleigh1", "remove Rayleigh peaks (1st order)", true,
                [] { return FieldValue(options().RemoveScatterSettings.rayleigh1); }),
          check("aocb_Rayleigh2", "remove Rayleigh peaks (2nd order)", true,
                [] { return FieldValue(options().RemoveScatterSettings.rayleigh2); }),
          check("aocb_Raman", "remove Raman peaks         solvent:", true,
                [] { return FieldValue(options().RemoveScatterSettings.raman); }),
          number("ae_ExBandwidth", "excitation bandwidth", 0,
                 [] { return FieldValue(options().RemoveScatterSettings.Bandwidth); }, " nm"),
          withHint(combo("aocb_RamanSolvents", "", {}, -1), "Select solvent")}});
    // This method text contains that of the "Subtract" step, so a caption with "Subtract Blank"
    // matches both records in fileMatches.
    t.push_back({"Subtract Blank", "apAut_FluorescenceSubtractBlank", "subtract Blank EEM datafile",
                 {keepLegend("aocb_KeepLegend_SubtractBlank", false),
                  text("File_CalcSubtractBlank_Fluorescence", "Blank EEM dataset:", "", {}, ControlKind::FileEdit)}});
    // Of the calls to whole(), only the two limits here give a maximum, 1500 for the start and
    // 2500 for the end; the step width keeps 0 in max.
    t.push_back({"Calc. Excitation Spectra", "apAut_FluorescenceCalcExSpectra",
                 "calculate excitation spectra from fluorescence series",
                 {whole("aeFromX_ExcitationSpectra", "detection wavelengths from: ", 0,
                        [] { return FieldValue(std::int32_t(ExcitationSpectraRange().From)); }, " nm", 1500),
                  whole("aeToX_ExcitationSpectra", "to:", 0, [] { return FieldValue(std::int32_t(ExcitationSpectraRange().To)); },
                        " nm", 2500),
                  whole("aeStepwidth_ExcitationSpectra", "step width:", 0,
                        [] { return FieldValue(std::int32_t(ExcitationSpectraRange().Step)); }, " nm")}});
    t.push_back({"Show 2D-EEM", nullptr, "", {}});
    t.push_back({"Show 3D-EEM", nullptr, "", {}});
    t.push_back({"Show Final Spectra", nullptr, "", {}});
    // The start function returns 1, which wins over the form default 0, so the panel begins with
    // "ask for filename". The name field begins empty and disabled.
    t.push_back({"Save Data (single file)", "apAut_DataOut_SingleFile", "Save data into single file (*.tqd)",
                 {radio("aorgAut_DataOut_FilenameDef", "filename definition", {"fixed filename", "ask for filename"}, 0,
                        integer(1)),
                  disabled(text("aeAut_DataOut_SingleFilename", "fixed filename + filepath:", ""))}});
    // The save type setting is used as an index into batchExportTypes, so the order of that list
    // and the meaning of the setting belong together. The same holds for the output and location
    // settings and their two items.
    t.push_back(
        {"Save Data (Batch)", "apAut_DataOut_BatchExport", "Batch export final spectral data",
         {combo("SaveType", "Select file type for export:", batchExportTypes(), 0,
                [] { return FieldValue(std::int32_t(multiSaveSettings().SaveType)); }),
          radio("SaveOutput", "export data as", {"single file(s)", "multi-file"}, 0,
                [] { return FieldValue(std::int32_t(multiSaveSettings().SaveOutput)); }),
          radio("SaveLocation", "file location", {"same location(s)", "new location"}, 0,
                [] { return FieldValue(std::int32_t(multiSaveSettings().SaveLocation)); }),
          check("CheckBoxSpekName", "new file name (successive numbering)", false,
                [] { return FieldValue(multiSaveSettings().NewFilename); }),
          text("ESpekname", "", "", [] { return FieldValue(multiSaveSettings().SaveFilename); }),
          check("CheckBoxLegends", "legends as file name", false, [] { return FieldValue(multiSaveSettings().UseLegends); }),
          text("EFileLocation", "folder name:", "",
               [] {
                   // The save folder from the settings is used if there is one; an empty one falls
                   // back to Spektrenordner. If both are empty the field starts empty.
                   const ProgramOptions& p = options();
                   return FieldValue(p.Speicherordner.empty() ? p.Spektrenordner : p.Speicherordner);
               },
               ControlKind::FolderEdit)}});
    // The plot type starts at item 0 through a fixed start function, not from a setting. The
    // folder field has no start function and begins empty.
    t.push_back({"Save Individual Plots", "apAut_DataOut_PlotsIndividual", "Save individual plot for each final spectrum",
                 {withHint(combo("aocobPlotType_SinglePlots", "", plotFileTypes(), 0, integer(0)), "Select file type"),
                  radio("aorgAut_DataOut_SinglePlot", "plot filename based on", {"spectrum filename", "spectrum legend text"}, 0),
                  check("aocbAut_OriginalFolder", "save to original folder", false),
                  text("aebAut_DataOut_SinglePlotsFolder", "folder name:", "", {}, ControlKind::FolderEdit)}});
    t.push_back({"Save Combined Plot", "apAut_DataOut_PlotCombined", "Save combined plot for final spectra",
                 {combo("aocobPlotType", "Select file type for spectra plot", plotFileTypes(), 0, integer(0)),
                  radio("aorgAut_DataOut_CombinedPlot", "filename definition", {"generic filename", "ask for filename"}, 1),
                  text("aebAut_DataOut_CombinedPlotFoldername", "folder name:", "", {}, ControlKind::FolderEdit)}});
    return t;
}

} // namespace

// A combo value is an index into this list, so a sequence that holds 3 means the fourth entry,
// pdf. New types belong at the end; an insertion or a new order would change the meaning of
// existing values. The two plot steps each copy the list when the table is built.
const std::vector<const char*>& plotFileTypes()
{
    static const std::vector<const char*> items = {
        " Windows Bitmap  (*.bmp)",         "Windows Enhanced Metafile (*.emf)", "Encapsulated Postscript  (*.eps)",
        "Portable Document Format  (*.pdf)", "Portable Network Graphics  (*.png)", "Scalable vector graphics  (*.svg)",
        "Windows Metafile  (*.wmf)"};
    return items;
}

// Index 0 is spc, 1 dx, 2 csv, 3 tqd and 4 nir. Both the combo value and the save type setting
// rely on these positions, so new types should be added only at the end.
const std::vector<const char*>& batchExportTypes()
{
    static const std::vector<const char*> items = {
        "THERMO Galactic  GRAMS  (*.spc)", "JCAMP-DX 4.24/5.0  (*.dx)", "Excel compatible ASCII [xy..xy]  (*.csv)",
        "Korvane binary file (*.tqd)", "FOSS WinISI/ISIScan NIR spectra (*.nir)"};
    return items;
}

// The local static is set up on the first call, and the language guarantees that this happens once
// even if several threads arrive together. Returning a reference to a const table lets the lookups
// below hand out pointers into it without giving up ownership.
const std::vector<StepFields>& stepFieldTable()
{
    static const std::vector<StepFields> table = buildTable();
    return table;
}

// Compares the whole method text, so "Subtract" and "Subtract Blank" each find their own record. A
// full caption with its category in front finds nothing and gives null; fileMatches is the one to
// use for captions.
const StepFields* stepFields(std::string_view method)
{
    for (const StepFields& f : stepFieldTable())
        if (method == f.method)
            return &f;
    return nullptr;
}

// Tests every record without stopping at the first hit, so one caption can give several. A caption
// containing "Subtract Blank" yields the record of "Subtract" first and then that of "Subtract
// Blank", in table order. The test is case-sensitive, and a caption without a known method, such
// as "Processing Step", gives an empty list.
std::vector<const StepFields*> fileMatches(std::string_view caption)
{
    std::vector<const StepFields*> out;
    for (const StepFields& f : stepFieldTable())
        if (caption.find(f.method) != std::string_view::npos)
            out.push_back(&f);
    return out;
}

// Searches all steps and returns the first control with this name, or null. The step is not part
// of the search, so a name used in two records would always lead to the earlier one; new controls
// need names that are unique across the table.
const ControlSpec* controlSpec(std::string_view name)
{
    for (const StepFields& f : stepFieldTable())
        for (const ControlSpec& c : f.controls)
            if (name == c.name)
                return &c;
    return nullptr;
}

// Prefers the start function and falls back to the fixed default. "Save Data (single file)" starts
// at 1 from its function although its default is 0, while the limits of "Simple Baseline" have no
// function and start at 0. The value is not checked against min and max, so a setting outside the
// limits is returned unchanged.
FieldValue startValue(const ControlSpec& spec)
{
    // This test has to come before the call, because calling an empty std::function throws
    // std::bad_function_call.
    if (spec.start) {
        FieldValue v = spec.start();
        // A start function may decline by returning the empty alternative, as the two axis lookups
        // do for a code they do not know. Without this check such a control would get no value
        // instead of its default.
        if (!std::holds_alternative<std::monostate>(v))
            return v;
    }
    return spec.formDefault;
}

} // namespace ardeno
