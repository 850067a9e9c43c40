#pragma once
// The parameters of every step type, declared once: one table per type lists its panel's
// controls in the order the sequence file stores them, each with its kind, texts, range,
// form default, start value (taken from the program-wide option values when a view is set
// up) and the file version from which it is stored. The panels are built from these
// tables, the sequence file is written and read through them, and the steps read their
// parameters by the control names given here.
//
// All steps of one type share that type's panel: a step carries no parameters of its own.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ardeno {

enum class ControlKind {
    CheckBox,   // Byte: checked
    RadioGroup, // Int32: item index
    Combo,      // Int32: item index
    SpinInt,    // Int32
    SpinDouble, // Double
    NumberInt,  // Int32: a typed whole number
    NumberFloat, // Double: a typed number
    TrackBar,   // Int32: position
    Pager,      // Int32: the page shown
    TextEdit,   // String
    FileEdit,   // String: a spectrum file, chosen with its button
    DirEdit,    // String: a folder, chosen with its button
    FolderEdit, // String: a folder with a trailing '/', chosen with its button from the spectra folder
    PeakGrid,   // peak rows: position and half width (rows 1..30)
    RangeGrid,  // named x ranges (columns 1..24)
    ValueGrid,  // x values (rows 0..23)
    PureComponentsFile, // String: the mixture analysis' pure-components file, shown by a label
    CheckList,  // not stored
    Button,     // not stored
    Label,      // not stored
};

// How a stored control is written: a Byte, an Int32, a Double, a counted string or a table.
enum class FieldKind { None, Byte, Int32, Double, String, PeakRows, RangeColumns, ValueRows };
FieldKind fieldKindOf(ControlKind kind);

struct PeakRow {
    double position = 0;
    double halfWidth = 0;
    friend bool operator==(const PeakRow&, const PeakRow&) = default;
};
struct RangeColumn {
    std::string name;
    double left = 0;
    double right = 0;
    friend bool operator==(const RangeColumn&, const RangeColumn&) = default;
};
using PeakRows = std::vector<PeakRow>;
using RangeColumns = std::vector<RangeColumn>;
using ValueRows = std::vector<double>;

using FieldValue = std::variant<std::monostate, bool, std::int32_t, double, std::string, PeakRows, RangeColumns, ValueRows>;

struct ControlSpec {
    const char* name;
    ControlKind kind;
    const char* text = "";             // caption or label
    std::vector<const char*> items{};  // radio and combo items; pager: page captions
    FieldValue formDefault{};
    // The start value of a new view (from the option values); empty: the form default.
    std::function<FieldValue()> start{};
    int since = 0;                     // stored in files of this version and later
    bool stored = true;
    double min = 0, max = 0;           // range of spin edits, track bars and number edits (max 0: none)
    int columns = 1;                   // radio groups
    int decimals = 0;                  // double spin edits
    const char* suffix = "";
    const char* hint = "";
    const char* group = nullptr;       // sub-panel or pager page the control lies on
    const char* valueLabel = nullptr;  // track bars: the label that shows the position
    bool enabled = true;
    int tag = 0;                       // Extract Data: the output kind of a check box
    std::vector<const char*> pages{};  // pager: object names of its pages
};

// The parameters of one step type.
struct StepFields {
    const char* method;
    const char* panel;        // object name of the panel; null when the type has none
    const char* caption;      // the panel's caption text
    std::vector<ControlSpec> controls;
};

// Every step type, in the order of the sequence file's field table.
const std::vector<StepFields>& stepFieldTable();
const StepFields* stepFields(std::string_view method);
// The types whose method text a caption contains, in field-table order (the file's test).
std::vector<const StepFields*> fileMatches(std::string_view caption);
// The control of a name in any panel, or null.
const ControlSpec* controlSpec(std::string_view name);

// The start value of a control: its start function's, else its form default.
FieldValue startValue(const ControlSpec& spec);

// Item texts shared by two panels.
const std::vector<const char*>& plotFileTypes();
const std::vector<const char*>& batchExportTypes();

// The check boxes of the Extract Data panel with their captions, stored ones then measured ones.
inline constexpr std::pair<const char*, const char*> ExtractDataStoredColumns[] = {
    {"aocb_legendtext_ED", "legend text"},       {"aocb_creationdate_ED", "creation date"},
    {"aocb_timestamp_ED", "time stamp"},         {"aocb_xaxistype_ED", "x axis type"},
    {"aocb_yaxistype_ED", "y axis type"},        {"aocb_xstart_ED", "x axis first value"},
    {"aocb_xend_ED", "x axis last value"},       {"aocb_stepwidth_ED", "x step width"},
    {"aocb_wavelength_ED", "(exc.) wavelength"}, {"aocb_bandwidth_ED", "spectral bandwidth"},
    {"aocb_exposuretime_ED", "exposure time"},   {"aocb_concentration_ED", "concentration"},
    {"aocb_xposition_ED", "x position"},         {"aocb_yposition_ED", "y position"},
    {"aocb_zposition_ED", "z position"}};
inline constexpr std::pair<const char*, const char*> ExtractDataMeasuredColumns[] = {
    {"aocb_peakposition_ED", "peak position"}, {"aocb_fwhm_ED", "peak FWHM"},
    {"aocb_minvalue_ED", "minimum value"},     {"aocb_maxvalue_ED", "maximum value"},
    {"aocb_average_ED", "average"},            {"aocb_stdev_ED", "std. dev."},
    {"aocb_integral_ED", "area under curve"},  {"aocb_centergravity_ED", "center of gravity"}};

} // namespace ardeno
