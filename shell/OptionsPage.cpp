// The options page of the application menu: nine sections of controls, each control named
// by the stored value it shows, and the three buttons Apply, Keep options permanently and
// Restore default settings.
//
// Most controls copy their option one to one; the kind of control decides how (check box:
// Boolean, spin field: a whole number, radio group or list: an item index, number field: a
// number in a fixed format read back from its text, text field, memo). The controls that do
// more are filled and taken by name below.

#include "shell/AppMenu.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/CorrectionSpectra.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "formats/OpenPipeline.h"
#include "platform/Colors.h"
#include "platform/OptionWidgets.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/OptionsStore.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/ColorSelector.h"
#include "view/Palettes.h"
#include "view/PeakLabels.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

namespace ardeno {

using platform::ColorSelector;
using platform::OptionSection;
using platform::RadioGroup;

namespace {

// Ties the text of a list item to the axis code that is stored. An item's position and its code
// are unrelated: in DefaultXAxes "Raman Shift [1/cm]" is item 3 but code 5. Filling a list goes
// from code to position with indexOfCode, and taking it back reads the code at the chosen
// position.
struct AxisItem {
    const char* text;
    int code;
};

// The rows are in the order of the list on the page, because names() adds the texts in this order
// and ControlsToOptions uses the chosen index on this same table. Rows may be moved, since codes
// and not positions are stored; a changed code would give saved settings another meaning.
constexpr AxisItem DefaultXAxes[] = {{"Wavelength [nm]", 1},       {"Wavelength [µm]", 4},
                                     {"Wavenumbers [1/cm]", 2},    {"Raman Shift [1/cm]", 5},
                                     {"Electron Volts [eV]", 3},   {"kilo-Electron Volts [keV]", 6},
                                     {"Frequency [THz]", 7}};
constexpr AxisItem DefaultYAxes[] = {{"Transmittance 0-100%", 12}, {"Transmittance 0-1", 1},
                                     {"Reflectance 0-100%", 13},   {"Reflectance 0-1", 6},
                                     {"Absorbance", 2},            {"Kubelka-Munk units", 8},
                                     {"log(1/R)", 7},              {"Intensity", 5},
                                     {"Counts", 9},                {"Counts/second", 10},
                                     {"arbitrary units", 11},      {"Epsilon", 3},
                                     {"log(Epsilon)", 4}};
// Separate from the default axes, since it also offers pixels (code 8) and has another order and
// other texts. Code 1 is item 0 in DefaultXAxes but item 1 here, so a list must be filled and read
// with the table it was built from.
constexpr AxisItem ResampleXAxes[] = {{"Pixels", 8},               {"Wavelength (nm)", 1},
                                      {"Wavelength (µm)", 4},      {"Wavenumbers (1/cm)", 2},
                                      {"Raman Shift (1/cm)", 5},   {"Electron Volts (eV)", 3},
                                      {"Kilo-electron Volts (keV)", 6}, {"Terahertz (THz)", 7}};
constexpr AxisItem ResampleYAxes[] = {{"Transmittance (0-100%)", 12}, {"Reflectance (0-100%)", 13},
                                      {"Transmittance (0-1)", 1},     {"Reflectance (0-1)", 6},
                                      {"log(1/R)", 7},                {"Kubelka-Munk", 8},
                                      {"Absorbance", 2},              {"Relative Intensity", 5},
                                      {"Arb. Units", 11},             {"Counts", 9},
                                      {"Counts/sec  ", 10},           {"Epsilon", 3},
                                      {"log(Epsilon)", 4}};
// The axis codes behind the three items of Process_Calibrate_targetaxis, in the order of its
// captions: wavelength 1, wavenumbers 2, Raman shift 5.
constexpr int CalibrationTargets[] = {1, 2, 5};

// Controls whose name is not the stored value's.
constexpr std::pair<std::string_view, const char*> RenamedControls[] = {
    {"StartMaximised", "General_StartMaximised"},
    {"UseUndo", "General_UseUndo"},
    {"UndoSteps", "General_UndoSteps"},
    {"ASCII_Schrittweite", "File_ascii_stepwidth"},
    {"Process_Resample_RemoveOriginal", "Process_Resample_RemoveOriginals"},
    {"Process_Spike_MaxWidth", "Process_Spike_maxwidth"},
};

// Stored values whose controls are filled and taken by their own rules below (or that the
// page takes from the current spectra view).
const std::set<std::string_view>& specialValues()
{
    // Both page loops skip the names in this set. A value belongs here when a plain copy would
    // show it wrongly: Process_Calibrate_order 2 would choose item 2, "3rd", although it stands
    // for item 0, "linear". A name added here also needs its own lines in OptionsToControls and
    // ControlsToOptions, or the page no longer carries it. The set is built once, on the first
    // call, and its views point to string literals, which live as long as the program.
    static const std::set<std::string_view> s = {
        "AppStyle", "AppColor", "Spektrenordner", "Speicherordner", "KorrSpekOrdner", "LampSpekOrdner",
        "KorrSpekFilename", "LampSpekFilename", "UnknownXAxesType", "UnknownYAxesType",
        "Plot_Layout_ColorPalette", "Plot_Layout_ShowLegend", "Plot_Layout_FloatingLegend",
        "Plot_Layout_TranspLegend", "Plot_Layout_ShowGrid", "Plot_Layout_ShowXTitle", "Plot_Layout_ShowYTitle",
        "Plot_LayOut_CustomAxisTitles", "Plot_Layout_BackgroundColor", "Plot_Spectra_LineWidth",
        "Plot_Layout_LegendeFont", "Plot_Layout_LegendeFontSize", "Plot_Layout_AchsenFont",
        "Plot_Layout_AchsenFontSize", "Plot_LayOut_CustomXLabel", "Plot_LayOut_CustomYLabel",
        "Plot_Peaklabels_Labeltype", "Plot_Peaklabels_PosTolerance", "Process_Raman_FullRangeCutoff",
        "Process_Calibrate_targetaxis", "Process_Calibrate_order", "Process_Calibrate_coeffA",
        "Process_Calibrate_coeffB", "Process_Calibrate_coeffC", "Process_Calibrate_coeffD",
        "Process_Calibrate_coeffE", "Process_Derivative_Order", "Process_Resample_NewXAxis",
        "Process_Resample_NewYAxis", "Identify_FixedLength", "Identify_FromBeginning", "Identify_FirstLast",
        "Identify_LogoFilename", "Acquire_ASEQ_Settings",
    };
    return s;
}

// A stored value outside the table keeps its own name, while "UndoSteps" becomes
// "General_UndoSteps". The result is the object name that the page loops search for; a value for
// which no such control exists is skipped there without a message.
QString controlName(std::string_view option)
{
    for (const auto& [value, control] : RenamedControls)
        if (value == option)
            return QString::fromLatin1(control);
    return QString::fromUtf8(option.data(), qsizetype(option.size()));
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A number field's fixed format: decimals >= 0, or -1 for the plain shortest form.
constexpr const char* DecimalsProperty = "optionDecimals";

// Writes the text that numberOf later reads back, so a number field carries just the decimals it
// shows: with 2 decimals 2.34567 appears as "2.35", and an Apply stores 2.35.
QString numberText(double value, int decimals)
{
    return qs(decimals < 0 ? FloatToStr(value) : formatF(value, 15, decimals));
}

// Throws instead of falling back to a number, so that ControlsToOptions can stop before it has
// changed an option and show a message about the text.
double numberOf(const QLineEdit& field)
{
    const std::string text = field.text().toStdString();
    if (std::optional<double> v = tryStrToFloat(text))
        return *v;
    throw ConvertError::notAFloat(text);
}

// Calibration coefficients: tiny ones show as "0", and a field reading exactly "0" keeps the
// coefficient it showed.
struct CoefficientFormat {
    const char* name;
    // Largest magnitude that is shown as "0". For coefficient E the limit is 1e-17, so 4e-18 and
    // -4e-18 both read "0", and the stored number survives an Apply.
    double tiny;
    int decimals;
    double ProgramOptions::*field;
};
// The row number is also the index into the arrays coefficients and coefficientTaken of
// ControlsToOptions, and the fields appear on the page in this order.
constexpr CoefficientFormat Coefficients[] = {
    {"Process_Calibrate_coeffA", 1e-11, 4, &ProgramOptions::Process_Calibrate_coeffA},
    {"Process_Calibrate_coeffB", 1e-11, 4, &ProgramOptions::Process_Calibrate_coeffB},
    {"Process_Calibrate_coeffC", 1e-14, 7, &ProgramOptions::Process_Calibrate_coeffC},
    {"Process_Calibrate_coeffD", 1e-14, 10, &ProgramOptions::Process_Calibrate_coeffD},
    {"Process_Calibrate_coeffE", 1e-17, 16, &ProgramOptions::Process_Calibrate_coeffE},
};

// Searches from the front and answers with the item's position, or -1 for a code the table does
// not hold; the caller has to test for that. In DefaultYAxes code 2 gives 4, the position of
// "Absorbance".
int indexOfCode(const AxisItem* items, int count, int code)
{
    for (int i = 0; i < count; ++i)
        if (items[i].code == code)
            return i;
    return -1;
}

// The folder part of a field's text: the text itself when it names a folder.
std::string folderOf(const QString& text)
{
    const QFileInfo info(text);
    if (text.isEmpty())
        return {};
    if (info.isDir())
        return QDir::cleanPath(text).toStdString();
    // A text that is not an existing folder counts as a file path, whether the file exists or not:
    // "C:/data/corr.dat" gives "C:/data", and a bare "corr.dat" gives ".".
    return info.path().toStdString();
}

// A radio group's item by index: an index beyond the items chooses the last one, a
// negative one none.
void chooseItem(RadioGroup& group, int index)
{
    // With 4 items, index 9 chooses item 3 and -1 stays -1. A group without items has a count of
    // 0, so the result is negative there too. With no item chosen, taking the page leaves the
    // stored value alone.
    group.setItemIndex(std::min(index, group.itemCount() - 1));
}

// ---- building ------------------------------------------------------------------------------

class Builder {
public:
    // Builds the page from top to bottom, with section_ and current_ marking the place where the
    // next group or row goes. The content widget must already have a QVBoxLayout, as the cast is
    // not checked, and section() has to come before the first group() or row(), which use those
    // two pointers. The owner is the context of the browse buttons' connections: Qt drops them
    // when it is destroyed.
    Builder(QWidget* content, QObject* owner) : content_(content), owner_(owner)
    {
        outer_ = static_cast<QVBoxLayout*>(content->layout());
    }

    void section(int number, const QString& caption)
    {
        auto* s = new OptionSection("OptionsSection" + QString::number(number), caption, content_);
        outer_->addWidget(s);
        section_ = s;
        current_ = s->bodyLayout();
    }
    // A captioned group in the section; its rows follow.
    void group(const QString& caption)
    {
        // The box goes into the body of the section, not into current_, so groups follow one
        // another and do not nest. Rows land in it until the next group(), plain() or section().
        auto* g = new QGroupBox(caption, section_->body());
        auto* v = new QVBoxLayout(g);
        v->setContentsMargins(8, 4, 8, 6);
        v->setSpacing(3);
        section_->bodyLayout()->addWidget(g);
        current_ = v;
    }
    // Rows straight in the section (after a group).
    void plain() { current_ = section_->bodyLayout(); }

    // The row is hung into the page before it is filled. The controls are created without a
    // parent, and addWidget gives them the widget of the enclosing layout as parent; that makes
    // them findable by name under the option list and lets Qt delete them with the page.
    QHBoxLayout* row()
    {
        auto* r = new QHBoxLayout;
        r->setSpacing(6);
        current_->addLayout(r);
        rows_.push_back(r);
        return r;
    }
    // The stretch takes up the spare width and keeps the controls at the left. It has to come
    // last, since a control added afterwards would stand to the right of it.
    void endRow(QHBoxLayout* r) { r->addStretch(1); }

    QLabel* label(QHBoxLayout* r, const QString& text)
    {
        auto* l = new QLabel(text);
        r->addWidget(l);
        return l;
    }
    // The name is what ties a box to its option: the page loops find it by that name. Without a
    // row the box gets one of its own, already closed with a stretch; with a row the caller has to
    // call endRow itself.
    QCheckBox* check(const QString& name, const QString& caption, QHBoxLayout* r = nullptr)
    {
        auto* c = new QCheckBox(caption);
        c->setObjectName(name);
        if (r) {
            r->addWidget(c);
        } else {
            QHBoxLayout* own = row();
            own->addWidget(c);
            endRow(own);
        }
        return c;
    }
    // The three flags of an operation.
    void flags(const QString& operation, bool treatAll = true, const QString& removeName = {})
    {
        // The names are put together from the operation: "Smooth" gives Process_Smooth_treatall,
        // Process_Smooth_RemoveOriginal and Process_Smooth_KeepLegend. treatAll = false leaves out
        // the first box, and removeName replaces the second name where a control is called
        // differently, as for Resample.
        QHBoxLayout* r = row();
        if (treatAll)
            check("Process_" + operation + "_treatall", "treat all spectra", r);
        check(removeName.isEmpty() ? "Process_" + operation + "_RemoveOriginal" : removeName, "remove original(s)", r);
        check("Process_" + operation + "_KeepLegend", "keep legend", r);
        endRow(r);
    }
    // QSpinBox forces a value into its range when it is set. A stored 250 for General_UndoSteps,
    // which runs from 1 to 100, is therefore shown as 100, and an Apply then stores 100. Changing
    // a range here changes which stored values survive the page.
    QSpinBox* spin(QHBoxLayout* r, const QString& name, int min, int max, int step = 1)
    {
        auto* s = new QSpinBox;
        s->setObjectName(name);
        s->setRange(min, max);
        s->setSingleStep(step);
        s->setMinimumWidth(70);
        r->addWidget(s);
        return s;
    }
    QDoubleSpinBox* dspin(QHBoxLayout* r, const QString& name, double min, double max, int decimals, double step)
    {
        auto* s = new QDoubleSpinBox;
        s->setObjectName(name);
        s->setRange(min, max);
        s->setDecimals(decimals);
        s->setSingleStep(step);
        s->setMinimumWidth(80);
        r->addWidget(s);
        return s;
    }
    QLineEdit* number(QHBoxLayout* r, const QString& name, int decimals)
    {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        // The property marks the field as a number. fillPlain and takePlain test whether it is
        // present: without it they treat the field as text and would ask a numeric option for a
        // string. The value, even -1, tells numberText how to write the number.
        e->setProperty(DecimalsProperty, decimals);
        e->setMaximumWidth(decimals > 8 ? 200 : 110);
        r->addWidget(e);
        return e;
    }
    QLineEdit* text(QHBoxLayout* r, const QString& name, int width = 200)
    {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setMinimumWidth(width);
        r->addWidget(e);
        return e;
    }
    // A fixed list is taken by its index, which is either stored or used on a table, so the order
    // of its items matters. An editable one, as for the font names and sizes, is read through its
    // text and may hold something that is not in the list.
    QComboBox* combo(QHBoxLayout* r, const QString& name, const QStringList& items, bool editable = false)
    {
        auto* c = new QComboBox;
        c->setObjectName(name);
        c->addItems(items);
        c->setEditable(editable);
        r->addWidget(c);
        return c;
    }
    RadioGroup* radio(const QString& name, const QString& caption, const QStringList& items)
    {
        auto* g = new RadioGroup(name, caption, items);
        QHBoxLayout* r = row();
        r->addWidget(g);
        endRow(r);
        return g;
    }
    ColorSelector* colour(QHBoxLayout* r, const QString& name)
    {
        auto* c = new ColorSelector(name);
        r->addWidget(c);
        return c;
    }
    // A file field: the text field and a button that opens the file dialog on its folder.
    QLineEdit* file(QHBoxLayout* r, const QString& name, const char* filter)
    {
        QLineEdit* e = text(r, name, 320);
        auto* b = new QToolButton;
        b->setObjectName(name + "Browse");
        b->setText("...");
        r->addWidget(b);
        // The lambda below runs long after this call, so it holds its own copies of the filter and
        // the name. An answer without file names leaves the field as it was.
        const std::string f = filter;
        QObject::connect(b, &QToolButton::clicked, owner_, [e, f, name] {
            FileDialogQuery q;
            q.objectName = name.toStdString();
            q.caption = "Open";
            q.folder = folderOf(e->text());
            q.filter = f;
            const FileDialogAnswer a = prompts().askOpenFileNames(q);
            if (!a.fileNames.empty())
                e->setText(qs(a.fileNames.front()));
        });
        return e;
    }
    QLineEdit* folder(QHBoxLayout* r, const QString& name)
    {
        QLineEdit* e = text(r, name, 320);
        auto* b = new QToolButton;
        b->setObjectName(name + "Browse");
        b->setText("...");
        r->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, owner_, [e] {
            const QString d = QFileDialog::getExistingDirectory(e->window(), "Select folder", e->text());
            if (!d.isEmpty())
                e->setText(d);
        });
        return e;
    }

private:
    QWidget* content_;
    QObject* owner_;
    QVBoxLayout* outer_ = nullptr;
    OptionSection* section_ = nullptr;
    QVBoxLayout* current_ = nullptr;
    std::vector<QHBoxLayout*> rows_;
};

// The count is passed along because an array given as a pointer loses its length. The texts are
// decoded as UTF-8, since "µm" is not plain ASCII.
QStringList names(const AxisItem* items, int count)
{
    QStringList l;
    for (int i = 0; i < count; ++i)
        l.append(QString::fromUtf8(items[i].text));
    return l;
}

// Suggestions for an editable box, not a limit: another size such as 13 can be typed and is read
// by fontSizeOf.
QStringList fontSizes()
{
    QStringList l;
    for (int s : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        l.append(QString::number(s));
    return l;
}

constexpr const char* SpectrumFilter = "all files (*)";
constexpr const char* ImageFilter = "pictures (*.png *.jpg *.jpeg *.bmp);;all files (*)";
constexpr const char* SettingsFilter = "acquisition settings (*.tqas);;all files (*)";

// Creates the controls with names, ranges and captions but without option values;
// OptionsToControls fills them. Three things have to agree with the code below: the object names,
// by which the controls are found; the widget class, on which the generic copies and optionControl
// rely; and the order of list and radio items, because indexes are stored or looked up in tables.
void buildSections(QWidget* content, QObject* owner)
{
    Builder b(content, owner);
    const bool brimwell = coreSettings().EditionVariant == edition::Brimwell;
    QHBoxLayout* r = nullptr;

    // 1. General
    b.section(1, "General");
    b.group("Application Look && Feel");
    r = b.row();
    b.label(r, "app style:");
    QStringList styles;
    // The position in this list is the style number itself. OptionsToControls selects 0 to 19 and
    // shows no style for another number, which an Apply then leaves unchanged.
    for (std::string_view s : AppStyleNames)
        styles.append(QString::fromUtf8(s.data(), qsizetype(s.size())));
    b.combo(r, "General_appstyle", styles);
    b.label(r, "app color:");
    b.colour(r, "General_appColor");
    b.endRow(r);
    b.check("General_StartMaximised", "Start maximized");
    b.check("General_FontScaling", "allow font scaling (by Windows)");
    b.group("Undo");
    b.check("General_UseUndo", "use UnDo function");
    r = b.row();
    b.label(r, "max. reversible steps");
    b.spin(r, "General_UndoSteps", 1, 100)->setToolTip("set a limit because of memory space");
    b.endRow(r);

    // 2. Fluorescence/ EEM
    b.section(2, "Fluorescence/ EEM");
    b.group("remove Rayleigh && Raman scatter");
    b.flags("RemoveScatter");
    b.check("Process_RemoveScatter_Rayleigh1", "remove Rayleigh peaks (1st)");
    b.check("Process_RemoveScatter_Rayleigh2", "remove Rayleigh peaks (2nd)");
    b.check("Process_RemoveScatter_Raman", "remove Raman peaks");
    r = b.row();
    b.label(r, "excitation bandwidth:");
    b.spin(r, "Process_RemoveScatter_BandWidth", 0, 1000);
    b.endRow(r);
    b.radio("Process_RemoveScatter_InterpolationType", "interpolation type",
            {"zeroes", "straight line", "interpolated curve"});
    b.group("assign excitation wavelengths");
    b.check("Process_SetExWl_ReplaceLegend", "replace legend names by wavelengths");
    r = b.row();
    b.label(r, "1st excitation wavelength:");
    b.spin(r, "Process_SetExWl_FirstWl", -1, 100000);
    b.label(r, "step width:");
    b.spin(r, "Process_SetExWl_StepWidth", -1, 100000);
    b.endRow(r);
    b.group("correction of excitation intensity");
    b.flags("ExCorr", false);
    b.group("correction of emission sensitivity");
    b.flags("EmCorr");

    // 3. Plot, Views, Spectra
    b.section(3, "Plot, Views, Spectra");
    b.group("Spectra");
    r = b.row();
    b.label(r, "Default line width: ");
    b.spin(r, "Plot_Spectra_LineWidth", 0, 7);
    b.endRow(r);
    b.group("Layout");
    r = b.row();
    b.check("Plot_Layout_ShowGrid", "Show Grid", r);
    b.check("Plot_Layout_ShowLegend", "Show legend", r);
    b.check("Plot_Layout_FloatingLegend", "Floating legend", r);
    b.check("Plot_Layout_TranspLegend", "Transparent legend", r);
    b.endRow(r);
    r = b.row();
    b.check("Plot_Layout_ShowXTitle", "Show x axis title", r);
    b.check("Plot_Layout_ShowYTitle", "Show y axis title", r);
    b.endRow(r);
    r = b.row();
    b.label(r, "color palette:");
    // Left empty here because the list depends on the custom palettes; OptionsToControls fills it
    // anew each time it runs.
    b.combo(r, "Plot_Layout_ColorPalette", {});
    b.endRow(r);
    const QStringList families = QFontDatabase::families();
    r = b.row();
    b.label(r, "Legende font (type & size): ");
    b.combo(r, "Plot_Layout_LegendeFont", families, true);
    b.combo(r, "Plot_Layout_LegendeFontSize", fontSizes(), true)->setMaximumWidth(70);
    b.endRow(r);
    r = b.row();
    b.label(r, "Axes titles font (type & size): ");
    b.combo(r, "Plot_Layout_AchsenFont", families, true);
    b.combo(r, "Plot_Layout_AchsenFontSize", fontSizes(), true)->setMaximumWidth(70);
    b.endRow(r);
    r = b.row();
    b.check("Plot_LayOut_CustomAxisTitles", "custom axis titles", r);
    b.label(r, "x:");
    b.text(r, "Plot_LayOut_CustomXLabel", 140);
    b.label(r, "y:");
    b.text(r, "Plot_LayOut_CustomYLabel", 140);
    b.endRow(r);
    r = b.row();
    b.check("Plot_LayOut_CustomBoundaries", "custom axis boundaries", r);
    b.label(r, "x from: ");
    b.number(r, "Plot_LayOut_CustBoundXStart", -1);
    b.label(r, "to:");
    b.number(r, "Plot_LayOut_CustBoundXEnd", -1);
    b.label(r, "y from: ");
    b.number(r, "Plot_LayOut_CustBoundYStart", -1);
    b.label(r, "to:");
    b.number(r, "Plot_LayOut_CustBoundYEnd", -1);
    b.endRow(r);
    r = b.row();
    b.colour(r, "Plot_Layout_BackgroundColor");
    b.label(r, "background color");
    b.endRow(r);
    b.group("Peak Labels");
    r = b.row();
    b.label(r, "label type:");
    b.combo(r, "Plot_Peaklabels_Labeltype", {});
    b.label(r, "Threshold:");
    b.dspin(r, "Plot_Peaklabels_Threshold", 1, 99, 1, 1);
    b.label(r, "%");
    b.label(r, "Prominence:");
    b.spin(r, "Plot_Peaklabels_Prominence", 0, 7);
    b.endRow(r);
    r = b.row();
    b.label(r, "Digits:");
    b.label(r, "x");
    b.spin(r, "Plot_Peaklabels_XDigits", 2, 9);
    b.label(r, "y");
    b.spin(r, "Plot_Peaklabels_YDigits", 2, 9);
    b.label(r, "angle:");
    b.spin(r, "Plot_Peaklabels_Angle", 0, 90, 5);
    b.label(r, "pos. tolerance:");
    // Shown in percent, whereas the option holds a fraction: 0.025 appears as 2.5, and the upper
    // limit 5 stands for 0.05.
    b.dspin(r, "Plot_Peaklabels_PosTolerance", 0, 5, 2, 0.1);
    b.label(r, "%");
    b.check("Plot_Peaklabels_AllSpectra", "all spectra", r);
    b.endRow(r);
    b.group("Flip through (large spectra sets)");
    r = b.row();
    b.label(r, "flip interval:");
    b.spin(r, "Plot_FlipThrough_Interval", 1, 500);
    b.label(r, "spectra shown at one");
    b.endRow(r);
    r = b.row();
    b.check("Plot_FlipThrough_Automatic", "on loading spectra, switch to \"Flip Through\" mode, if more than ", r);
    b.spin(r, "Plot_FlipThrough_Threshold", 2, 500);
    b.label(r, "spectra loaded");
    b.endRow(r);

    // 4. File
    b.section(4, "File");
    b.group("Open, Save");
    for (auto [name, caption] : {std::pair{"File_DirectoryOpen", "Default directory OPEN"},
                                 std::pair{"File_DirectorySave", "Default directory SAVE"},
                                 std::pair{"File_DirectorySettings", "Default directory settings"}}) {
        r = b.row();
        b.label(r, caption)->setMinimumWidth(240);
        b.folder(r, name);
        b.endRow(r);
    }
    for (auto [name, caption] : {std::pair{"File_CorrEmission", "Correction file: Detection Sensitivity"},
                                 std::pair{"File_CorrExcitation", "Correction file: Excitation Intensity"}}) {
        r = b.row();
        b.label(r, caption)->setMinimumWidth(240);
        b.file(r, name, SpectrumFilter);
        b.endRow(r);
    }
    b.radio("File_ascii_stepwidth", "Save as ASCII (*.dat): x axis stepwidth",
            {"fixed (1nm, 1/cm)", "variable (smallest)", "variable (biggest)"});
    b.plain();
    r = b.row();
    b.label(r, "number of recently used file/ folders");
    b.spin(r, "File_MRUCount", 1, 30);
    b.endRow(r);
    r = b.row();
    b.label(r, "default for unknown axes:");
    b.label(r, "x axis:");
    b.combo(r, "File_DefaultXaxis", names(DefaultXAxes, int(std::size(DefaultXAxes))));
    b.label(r, "y axis:");
    b.combo(r, "File_DefaultYaxis", names(DefaultYAxes, int(std::size(DefaultYAxes))));
    b.endRow(r);
    b.check("File_FilenameAsLegendtext", "use filename as legend text");

    // 5. Identify/ Database search
    b.section(5, "Identify/ Database search");
    b.group("spectra && names");
    b.radio("Identify_CreateID_From", "Create IDs from:", {"Folder name", "Filename", "Legend text"});
    {
        // The three rule buttons exclude one another because Qt treats radio buttons with the same
        // parent as one group. They sit in three rows, but line() adds each row to the layout of
        // this box, which makes the box their common parent. Moving a button to another box would
        // let two rules be chosen at once.
        auto* g = new QGroupBox("create Ref./Sample IDs:");
        g->setObjectName("Identify_IDRule");
        auto* v = new QVBoxLayout(g);
        auto line = [&](QRadioButton* button) {
            auto* h = new QHBoxLayout;
            h->addWidget(button);
            v->addLayout(h);
            return h;
        };
        auto radioButton = [](const char* name, const char* caption) {
            auto* rb = new QRadioButton(caption);
            rb->setObjectName(name);
            return rb;
        };
        QHBoxLayout* h = line(radioButton("Identify_FixedLength", "from the"));
        b.combo(h, "Identify_FirstLast", {"first", "last"});
        b.spin(h, "Identify_CharNumbers", 2, 50);
        b.label(h, "characters");
        b.endRow(h);
        h = line(radioButton("Identify_FromBeginning", "from the beginning to this "));
        b.text(h, "Identify_CharStringBeginning", 40);
        b.label(h, "character(s)");
        b.endRow(h);
        h = line(radioButton("Identify_ToEnd", "from this "));
        b.text(h, "Identify_CharStringEnd", 40);
        b.label(h, "character(s) to the end");
        b.endRow(h);
        r = b.row();
        r->addWidget(g);
        b.endRow(r);
    }
    b.group("reporting");
    r = b.row();
    b.label(r, "name of company/ institution");
    b.text(r, "Identify_CompanyName", 260);
    b.endRow(r);
    r = b.row();
    b.label(r, "address of company/ institution");
    auto* memo = new QPlainTextEdit;
    memo->setObjectName("Identify_CompanyAddress");
    memo->setMaximumHeight(80);
    r->addWidget(memo);
    b.endRow(r);
    r = b.row();
    b.label(r, "logo of company/ institution");
    b.file(r, "Identify_LogoFilename", ImageFilter);
    b.endRow(r);
    r = b.row();
    b.label(r, "page format");
    b.combo(r, "Identify_PageFormat", {"A4", "Letter", "Legal", "Executive", "A5", "B5", "A3", "B4", "Ledger"});
    b.endRow(r);
    b.group("searches && results");
    r = b.row();
    b.label(r, "number of displayed search hits");
    b.spin(r, "Identify_MaxHitsDisp", 1, 100);
    b.label(r, "number of saved search hits");
    b.spin(r, "Identify_MaxHitsSave", 1, 500);
    b.endRow(r);
    b.check("Identify_OpenXLS", "Open in Excel after XLS export");
    b.check("Identify_OpenPDF", "Open PDFs after PDF export");
    b.check("Identify_NormalizeResultsPlot", "Normalize spectra for results plot");

    // 6. Acquire/ spectrometer control
    b.section(6, "Acquire/ spectrometer control");
    b.group("settings file (spectrometer specific, to load on connect)");
    r = b.row();
    b.label(r, brimwell ? "Brimwell: " : "Brimwell:")->setObjectName("lAcquire_ASEQ_Settings");
    b.file(r, "Acquire_ASEQ_Settings", SettingsFilter);
    b.endRow(r);
    b.group("auto-connect on software startup");
    b.check("Acquire_AutoConnect", "auto-connect to Brimwell spectrometer");

    // 7. Transform
    b.section(7, "Transform");
    b.group("calculate derivatives");
    b.flags("Derivative");
    b.check("Process_Derivative_Smooth", "smooth before");
    b.radio("Process_Derivative_Order", "order of derivation", {"1.", "2.", "3.", "4."});
    b.group("add, subtract, multiply, divide spectra");
    b.flags("Calc");
    b.group("calculate transmittance, reflectance, absorbance from intensity");
    b.flags("TransReflAbs");
    b.group("calculate Raman shift from wavelength spectrum");
    b.flags("Raman");
    r = b.row();
    b.label(r, "laser wavelength: ");
    b.number(r, "Process_Raman_LaserWavelength", -1);
    b.label(r, "begin Raman spectrum at:");
    b.spin(r, "Process_Raman_RamanStart", -100000, 100000);
    b.endRow(r);
    b.check("Process_Raman_Jacobian", "use normalized Jacobian conversion")->setToolTip("area-preserving transformation");
    b.radio("Process_Raman_FullRangeCutoff", "Raman cut off", {"use full spectrum range", "cut off Rayleigh peak area"});
    b.group("calibrate x axis ( from pixel, wavelength => wavelength, wavenumber, RamanShift)");
    // The stored number is the index plus 2: "linear" is 2 and "4th" is 5.
    b.radio("Process_Calibrate_order", "calibration polynom order", {"linear", "2nd", "3rd", "4th"});
    b.check("Process_Calibrate_Jacobian", "use normalized Jacobian conversion");
    b.radio("Process_Calibrate_targetaxis", "target x axis type", {"wavelength", "wavenumbers", "Raman shift"});
    r = b.row();
    for (const CoefficientFormat& c : Coefficients) {
        const QString name = QString::fromLatin1(c.name);
        b.label(r, name.right(1) + ":");
        b.number(r, name, c.decimals);
    }
    b.endRow(r);
    b.group("interpolate, resample spectra, re-assign axis types");
    // The remove box is named by hand because its control ends in a plural s; RenamedControls
    // leads the stored name to it.
    b.flags("Resample", true, "Process_Resample_RemoveOriginals");
    r = b.row();
    b.label(r, "x axis type:");
    b.combo(r, "Process_Resample_NewXAxis", names(ResampleXAxes, int(std::size(ResampleXAxes))));
    b.label(r, "y axis type:");
    b.combo(r, "Process_Resample_NewYAxis", names(ResampleYAxes, int(std::size(ResampleYAxes))));
    b.endRow(r);
    r = b.row();
    b.label(r, "x start value:");
    b.number(r, "Process_Resample_NewStart", 3);
    b.label(r, "x end value:");
    b.number(r, "Process_Resample_NewEnd", 3);
    b.label(r, "step width:");
    b.number(r, "Process_Resample_NewStepwidth", 5);
    b.endRow(r);
    b.check("Process_Resample_UseDefaultValues", "use default values")->setToolTip("from File => Options");

    // 8. Process
    b.section(8, "Process");
    b.group("advanced baselining");
    b.flags("Baseline");
    b.check("Process_Baseline_indivBaseline", "individual baselines");
    b.check("Process_Baseline_CreateBaseline", "create baseline spectrum");
    b.radio("Process_Baseline_BaselineType", "baseline type", {"linear", "adaptive", "scattering"});
    b.group("advanced smoothing");
    b.flags("Smooth");
    b.radio("Process_Smooth_SmoothType", "smoothing type", {"moving average", "Savitsky-Golay", "percentile filter"});
    r = b.row();
    b.label(r, "interval:");
    b.spin(r, "Process_Smooth_MovAveSize", 2, 200);
    b.combo(r, "Process_Smooth_MovAveShape", {"rectangular", "triangular"});
    b.endRow(r);
    r = b.row();
    b.label(r, "interval:");
    b.spin(r, "Process_Smooth_SavitskySize", 2, 200);
    b.label(r, "polynomial order:");
    b.spin(r, "Process_Smooth_SavitskyOrder", 2, 5);
    b.endRow(r);
    r = b.row();
    b.label(r, "interval:");
    b.spin(r, "Process_Smooth_PercentileSize", 2, 200);
    b.label(r, "percentile:");
    b.spin(r, "Process_Smooth_PercentileValue", 0, 100);
    b.endRow(r);
    b.group("y axis offset/ stretch");
    b.flags("YOffset");
    b.group("x axis offset/ stretch");
    b.flags("XOffset");
    b.group("remove spikes");
    b.flags("Spike");
    r = b.row();
    b.label(r, "max. width (pixels)");
    b.spin(r, "Process_Spike_maxwidth", 2, 7);
    b.endRow(r);
    b.group("cut off spectrum part");
    b.flags("Cutoff");
    r = b.row();
    b.label(r, "range:");
    b.label(r, "from: ");
    b.number(r, "Process_Cutoff_XAnf", 2);
    b.label(r, "to:");
    b.number(r, "Process_Cutoff_XEnd", 2);
    b.endRow(r);
    b.group("normalize by value");
    b.flags("NormalizeValue");
    r = b.row();
    b.label(r, "scale so, that");
    b.label(r, "value at");
    b.number(r, "Process_NormalizeValue_ValueAt", 2);
    b.label(r, "becomes: ");
    b.number(r, "Process_NormalizeValue_TargetValue", 2);
    b.endRow(r);

    // 9. Analyze
    b.section(9, "Analyze");
    b.group("film thickness calculation");
    r = b.row();
    b.label(r, "refractive Index");
    b.number(r, "Process_Schichtdicke_brechindex", 4);
    b.label(r, "incidence angle");
    b.number(r, "Process_Schichtdicke_einfallswinkel", 3);
    b.endRow(r);
    r = b.row();
    b.label(r, "range start:");
    b.spin(r, "Process_Schichtdicke_XAnf", -1, 1000000);
    b.label(r, "range end:");
    b.spin(r, "Process_Schichtdicke_XEnd", -1, 1000000);
    b.endRow(r);
    b.group("peak finding");
    b.check("Process_Peakfind_inverted", "inverted (find minima or transm. maxima)");
    r = b.row();
    b.label(r, "peak finding threshold:");
    b.spin(r, "Process_Peakfind_threshold", 0, 100);
    b.label(r, "%");
    b.endRow(r);

    // Takes the spare height, so that the sections stay at the top when the window is higher than
    // they are.
    static_cast<QVBoxLayout*>(content->layout())->addStretch(1);
}

// ---- generic copies ------------------------------------------------------------------------

// Fills the control of one stored value that copies it one to one.
void fillPlain(QWidget& w, const OptionValue& value)
{
    // Lets a whole-number option appear in a field for fractions and the other way round. A value
    // that is neither gives 0, whereas the branches with std::get throw std::bad_variant_access
    // when the option has another kind than the control; the two have to match there.
    const auto asDouble = [&value] {
        if (const double* d = std::get_if<double>(&value))
            return *d;
        if (const int* i = std::get_if<int>(&value))
            return double(*i);
        return 0.0;
    };
    if (auto* c = qobject_cast<QCheckBox*>(&w)) {
        c->setChecked(std::get<bool>(value));
    } else if (auto* g = qobject_cast<RadioGroup*>(&w)) {
        chooseItem(*g, std::get<int>(value));
    } else if (auto* box = qobject_cast<QComboBox*>(&w)) {
        // An index outside the list leaves the box as it is, unlike a radio group, where
        // chooseItem falls back to the last item.
        const int i = std::get<int>(value);
        if (i >= 0 && i < box->count())
            box->setCurrentIndex(i);
    } else if (auto* s = qobject_cast<QSpinBox*>(&w)) {
        // nearbyint rounds halves to the even neighbour in the default rounding mode, so 2.5 is
        // shown as 2 and 3.5 as 4; the range of the box then limits the result.
        s->setValue(int(std::nearbyint(asDouble())));
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(&w)) {
        d->setValue(asDouble());
    } else if (auto* e = qobject_cast<QLineEdit*>(&w)) {
        const QVariant decimals = e->property(DecimalsProperty);
        if (decimals.isValid())
            e->setText(numberText(asDouble(), decimals.toInt()));
        else
            e->setText(qs(std::get<std::string>(value)));
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(&w)) {
        // Stored texts have CR LF at the line ends and the editor uses LF. takePlain puts the CR
        // LF back, so such a text is stored unchanged if nobody edits it.
        m->setPlainText(qs(std::get<std::string>(value)).replace("\r\n", "\n"));
    }
}

// The value a control holds, in the kind of its stored value; throws ConvertError for a
// number field that does not hold a number. Nothing when the control holds no choice.
std::optional<OptionValue> takePlain(const QWidget& w, OptionKind kind)
{
    // Brings a number into the type the option stores. A field reading 12.6 gives 13 for an
    // integer option and 12.6 otherwise, so the variant later handed to spec->set has the matching
    // type.
    const auto number = [kind](double v) -> OptionValue {
        if (kind == OptionKind::Integer)
            return int(std::nearbyint(v));
        return v;
    };
    if (auto* c = qobject_cast<const QCheckBox*>(&w))
        return OptionValue(c->isChecked());
    if (auto* g = qobject_cast<const RadioGroup*>(&w)) {
        // No choice means that nothing is collected and the stored value stays; the index -1 must
        // not get into an option.
        if (g->itemIndex() < 0)
            return std::nullopt;
        return OptionValue(g->itemIndex());
    }
    if (auto* box = qobject_cast<const QComboBox*>(&w)) {
        if (box->currentIndex() < 0)
            return std::nullopt;
        return OptionValue(box->currentIndex());
    }
    if (auto* s = qobject_cast<const QSpinBox*>(&w))
        return number(s->value());
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(&w))
        return number(d->value());
    if (auto* e = qobject_cast<const QLineEdit*>(&w)) {
        if (e->property(DecimalsProperty).isValid())
            return number(numberOf(*e));
        return OptionValue(e->text().toStdString());
    }
    if (auto* m = qobject_cast<const QPlainTextEdit*>(&w))
        return OptionValue(m->toPlainText().replace("\n", "\r\n").toStdString());
    return std::nullopt;
}

} // namespace

// ---- the page --------------------------------------------------------------------------------

QWidget* TTMSFrame::optionsPage()
{
    // The page comes back with unfilled controls and without a parent, so the caller has to place
    // it. OptionsToControls can run only after this, because it searches in optionList_.
    auto* page = new QWidget;
    page->setObjectName("FileMenuPage7");
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(24, 16, 24, 16);
    v->setSpacing(6);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& name, const QString& text, const char* icon, void (TTMSFrame::*run)()) {
        auto* b = new QToolButton(page);
        b->setObjectName(name);
        b->setText(text);
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, run);
        buttons->addWidget(b);
    };
    button("agbOptionsApply", "Apply chosen options", "dialog-ok-apply", &TTMSFrame::OptionsApplySettings);
    button("agbOptionsWriteRegistry", "Keep options permanently", "document-save", &TTMSFrame::OptionSettingsToRegistry);
    button("agbOptionsReset", "Restore default settings", "edit-undo", &TTMSFrame::OptionsRestoreSettings);
    buttons->addStretch(1);
    v->addLayout(buttons);
    // The option sections.
    auto* sections = new QScrollArea(page);
    sections->setObjectName("OptionsList");
    sections->setWidgetResizable(true);
    sections->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(sections);
    content->setObjectName("OptionSections");
    // The layout attaches itself to content, and the Builder fetches it from there, so this line
    // has to come before buildSections.
    new QVBoxLayout(content);
    buildSections(content, this);
    sections->setWidget(content);
    v->addWidget(sections, 1);
    optionList_ = sections;
    // Typing into the option list must not run command keys: the list closes the gate while
    // it holds the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A focus change within the list keeps the keys off, and leaving it turns them on again. A
        // change with neither end in the list alters nothing, so a state set elsewhere is
        // respected. Either widget may be null, for example when the application loses the focus,
        // and then counts as outside.
        const auto inList = [this](QWidget* w) { return w && optionList_ && optionList_->isAncestorOf(w); };
        if (inList(now))
            coreSettings().ShortcutsEnabled = false;
        else if (inList(old))
            coreSettings().ShortcutsEnabled = true;
    });
    return page;
}

// Searches the whole tree below the option list and gives null when the name or the class does not
// fit. Callers use the result straight away, so a control renamed or given another class in
// buildSections has to be changed in these calls too.
template <class T> T* TTMSFrame::optionControl(const char* name) const
{
    return optionList_->findChild<T*>(QString::fromLatin1(name));
}

// Fills the page from the options, the core settings and the current view. The plain values go
// first, and the named ones follow in numbered steps. The view is detected before
// CurrentSpectraFrame is read, and it may be null; where there is one, the plot layout comes from
// it, because what is on screen can differ from the options.
void TTMSFrame::OptionsToControls()
{
    ProgramOptions& o = options();
    win_.DetectCurrentview();
    const TFrameSpectra* view = win_.CurrentSpectraFrame;

    // Values copied one to one.
    for (const OptionSpec& spec : optionSpecs()) {
        if (specialValues().count(spec.name))
            continue;
        if (QWidget* w = optionList_->findChild<QWidget*>(controlName(spec.name)))
            fillPlain(*w, spec.get(o));
    }
    // 1. Look.
    optionControl<QComboBox>("General_appstyle")->setCurrentIndex(o.AppStyle >= 0 && o.AppStyle < 20 ? o.AppStyle : -1);
    optionControl<ColorSelector>("General_appColor")->setColor(platform::toQColor(TColor(o.AppColor)));
    // Folders.
    optionControl<QLineEdit>("File_DirectoryOpen")->setText(qs(o.Spektrenordner));
    optionControl<QLineEdit>("File_DirectorySave")->setText(qs(o.Speicherordner));
    // This folder is kept in the core settings, so the generic copy of ProgramOptions does not
    // reach it.
    optionControl<QLineEdit>("File_DirectorySettings")->setText(qs(coreSettings().SettingsFolder));
    // 2. Correction files: the file when it exists, else its folder.
    optionControl<QLineEdit>("File_CorrEmission")
        ->setText(qs(fileExists(o.KorrSpekFilename) ? o.KorrSpekFilename : o.KorrSpekOrdner));
    optionControl<QLineEdit>("File_CorrExcitation")
        ->setText(qs(fileExists(o.LampSpekFilename) ? o.LampSpekFilename : o.LampSpekOrdner));
    // 3. Default axes: a code without an item leaves the selection.
    const auto selectCode = [](QComboBox* box, const AxisItem* items, int count, int code) {
        const int i = indexOfCode(items, count, code);
        if (i >= 0)
            box->setCurrentIndex(i);
    };
    selectCode(optionControl<QComboBox>("File_DefaultXaxis"), DefaultXAxes, int(std::size(DefaultXAxes)),
               o.UnknownXAxesType);
    selectCode(optionControl<QComboBox>("File_DefaultYaxis"), DefaultYAxes, int(std::size(DefaultYAxes)),
               o.UnknownYAxesType);
    // 4. Plot layout: from the current spectra view; without one from the options.
    {
        platform::ViewLayoutValues values;
        if (view) {
            values = viewLayoutValues(*view);
        } else {
            values.layout = o.PlotLayout;
            values.DefaultPalette = o.Plot_Layout_ColorPalette;
        }
        const TPlotLayout& L = values.layout;
        optionControl<QCheckBox>("Plot_Layout_ShowLegend")->setChecked(L.LegendShow);
        optionControl<QCheckBox>("Plot_Layout_FloatingLegend")->setChecked(L.LegendFloat);
        optionControl<QCheckBox>("Plot_Layout_TranspLegend")->setChecked(L.LegendTransparent);
        optionControl<QCheckBox>("Plot_Layout_ShowXTitle")->setChecked(L.ShowXTitle);
        optionControl<QCheckBox>("Plot_Layout_ShowYTitle")->setChecked(L.ShowYtitle);
        optionControl<QCheckBox>("Plot_Layout_ShowGrid")->setChecked(L.ShowGrid);
        optionControl<ColorSelector>("Plot_Layout_BackgroundColor")->setColor(platform::toQColor(TColor(L.ChartColor)));
        // Custom titles: the view's x flag.
        optionControl<QCheckBox>("Plot_LayOut_CustomAxisTitles")
            ->setChecked(view ? view->Achsen.XandereBeschriftung : L.CustomAxesTitles);
        optionControl<QLineEdit>("Plot_LayOut_CustomXLabel")->setText(qs(L.CustomXAxisText));
        optionControl<QLineEdit>("Plot_LayOut_CustomYLabel")->setText(qs(L.CustomYAxisText));
        auto* palette = optionControl<QComboBox>("Plot_Layout_ColorPalette");
        // Cleared first, because this method can run more than once on the same page and would
        // otherwise add the names again.
        palette->clear();
        for (int i = 0; i < BuiltInPaletteCount; ++i)
            palette->addItem(qs(builtInPaletteName(i)));
        // Custom palettes follow the built-in ones, so the first of them has the number
        // BuiltInPaletteCount. The list position is the palette number that goes into the view and
        // the options.
        for (const TCustomPalette& p : customPalettes())
            palette->addItem(qs(p.name));
        // A number beyond the list, for instance of a custom palette that is gone, shows no
        // choice; the next Apply then keeps the palette number as it is.
        palette->setCurrentIndex(values.DefaultPalette < palette->count() ? values.DefaultPalette : -1);
        // The font boxes are editable, so setCurrentText also shows a font or size that is missing
        // from the list, such as 13.
        optionControl<QComboBox>("Plot_Layout_AchsenFont")->setCurrentText(qs(L.AxesFontName));
        optionControl<QComboBox>("Plot_Layout_AchsenFontSize")->setCurrentText(QString::number(L.AxesFontSize));
        optionControl<QComboBox>("Plot_Layout_LegendeFont")->setCurrentText(qs(L.LegendeFontName));
        optionControl<QComboBox>("Plot_Layout_LegendeFontSize")->setCurrentText(QString::number(L.LegendeFontSize));
        optionControl<QSpinBox>("Plot_Spectra_LineWidth")->setValue(L.DefaultLineWidth);
    }
    // 5. Peak-label types: those of the main window's selector, with the custom lists.
    if (win_.aocb_LabelType->count() == 3)
        for (const std::string& name : customLabelNames())
            win_.aocb_LabelType->addItem(qs(name));
    {
        // The selector and this list hold the same items in the same order, so an index means the
        // same type in both, and an Apply can copy the items back. The custom names were added
        // above just while the selector held three items, which keeps a second run from adding
        // them twice.
        auto* types = optionControl<QComboBox>("Plot_Peaklabels_Labeltype");
        types->clear();
        for (int i = 0; i < win_.aocb_LabelType->count(); ++i)
            types->addItem(win_.aocb_LabelType->itemText(i));
        if (o.Plot_Peaklabels_Labeltype >= 0 && o.Plot_Peaklabels_Labeltype < types->count())
            types->setCurrentIndex(o.Plot_Peaklabels_Labeltype);
    }
    optionControl<QDoubleSpinBox>("Plot_Peaklabels_PosTolerance")->setValue(o.Plot_Peaklabels_PosTolerance * 100);
    // 6. Items that stand for codes.
    chooseItem(*optionControl<RadioGroup>("Process_Raman_FullRangeCutoff"), o.Process_Raman_FullRangeCutoff ? 0 : 1);
    {
        // A code that is not in the table leaves -1, which shows no item, and taking the page then
        // keeps the stored code. Code 5 gives item 2, "Raman shift".
        int target = -1;
        for (int i = 0; i < 3; ++i)
            if (CalibrationTargets[i] == o.Process_Calibrate_targetaxis)
                target = i;
        chooseItem(*optionControl<RadioGroup>("Process_Calibrate_targetaxis"), target);
    }
    // Order 2 becomes item 0, "linear", and 5 item 3, "4th". An order above 5 also shows item 3,
    // and one below 2 shows none.
    chooseItem(*optionControl<RadioGroup>("Process_Calibrate_order"), o.Process_Calibrate_order - 2);
    chooseItem(*optionControl<RadioGroup>("Process_Derivative_Order"), o.Process_Derivative_Order - 1);
    // 7. Calibration coefficients: tiny ones as "0".
    for (const CoefficientFormat& c : Coefficients) {
        // The sign is ignored for the limit. The text must be exactly "0", because
        // ControlsToOptions compares with that text to decide whether to leave the stored
        // coefficient alone.
        const double value = o.*c.field;
        optionControl<QLineEdit>(c.name)->setText(std::fabs(value) <= c.tiny ? QString("0") : numberText(value, c.decimals));
    }
    // 8. Resampling axes; code 14 is shown as counts per second.
    selectCode(optionControl<QComboBox>("Process_Resample_NewXAxis"), ResampleXAxes, int(std::size(ResampleXAxes)),
               o.Process_Resample_NewXAxis);
    selectCode(optionControl<QComboBox>("Process_Resample_NewYAxis"), ResampleYAxes, int(std::size(ResampleYAxes)),
               o.Process_Resample_NewYAxis == 14 ? 10 : o.Process_Resample_NewYAxis);
    // 9. ID rule.
    TIdentify& id = o.IdentifySettings;
    // FixedLength wins over FromBeginning when both are set, matching the pair (true, true) that
    // ControlsToOptions stores for the first button. Checking one button unchecks its neighbours.
    if (id.FixedLength)
        optionControl<QRadioButton>("Identify_FixedLength")->setChecked(true);
    else if (id.FromBeginning)
        optionControl<QRadioButton>("Identify_FromBeginning")->setChecked(true);
    else
        optionControl<QRadioButton>("Identify_ToEnd")->setChecked(true);
    optionControl<QComboBox>("Identify_FirstLast")->setCurrentIndex(id.FirstPart ? 0 : 1);
    // 10. Logo: a bare name lies in the program folder.
    if (!id.logofilename.empty() && !QFileInfo(qs(id.logofilename)).fileName().isEmpty() &&
        qs(id.logofilename).indexOf('/') < 0)
        id.logofilename = coreSettings().ProgramFolder + id.logofilename;
    // A logo file that cannot be found shows as an empty field. The completion above works on a
    // reference, so the path with the program folder also lands in the option; it adds no
    // separator, so ProgramFolder has to end with one.
    optionControl<QLineEdit>("Identify_LogoFilename")->setText(fileExists(id.logofilename) ? qs(id.logofilename) : QString());
    // 11. Acquisition settings file.
    optionControl<QLineEdit>("Acquire_ASEQ_Settings")
        ->setText(fileExists(o.Acquire_ASEQ_Settings) ? qs(o.Acquire_ASEQ_Settings) : QString());
}

namespace {

// Loads a correction spectrum anew from an existing file. A file that does not load leaves
// the spectrum and its option as they were and names the file.
void loadCorrectionFile(const std::string& file, std::string& option, SpekPtr& spectrum, bool& loaded)
{
    try {
        // Loading is the step that can throw, so its result goes into a local pointer first. The
        // spectrum, its flag and the option change together once it has succeeded, and are not
        // left half changed.
        SpekPtr fresh = LoadSingleSpectrumFromFile(file);
        spectrum = std::move(fresh);
        loaded = true;
        option = file;
    } catch (const std::exception& e) {
        prompts().showError("The correction file " + file + " could not be loaded:\n" + e.what());
    }
}

// The layout of the page applied to a spectra view.
void applyLayout(TFrameSpectra& v, const TPlotLayout& L, int palette)
{
    // Writes the layout into the live chart and the axis settings of the view. The colours of pens
    // and texts depend on the background, so ApplyChartColourTable comes after backgroundColor,
    // and Setachsen and changed() come last, when the values are complete.
    platform::chart::Chart& c = *v.SpectraChart;
    c.legend().visible = L.LegendShow;
    c.legend().floating = L.LegendFloat;
    c.legend().transparent = L.LegendTransparent;
    v.Achsen.XBeschriftungAn = L.ShowXTitle;
    v.Achsen.YBeschriftungAn = L.ShowYtitle;
    c.leftAxis().grid.visible = L.ShowGrid;
    c.bottomAxis().grid.visible = L.ShowGrid;
    c.backgroundColor = platform::toQColor(TColor(L.ChartColor));
    v.DefaultPalette = palette;
    for (platform::chart::ChartAxis* a : {&c.bottomAxis(), &c.leftAxis()}) {
        a->titleFont.setFamily(qs(L.AxesFontName));
        // Qt does not accept a point size of 0 or less, and fontSizeOf sets no lower limit, so a
        // typed 0 becomes 1 here.
        a->titleFont.setPointSize(std::max(1, L.AxesFontSize));
    }
    c.legend().font.setFamily(qs(L.LegendeFontName));
    c.legend().font.setPointSize(std::max(1, L.LegendeFontSize));
    v.GlobalLineWidth = L.DefaultLineWidth;
    for (int i = 0; i < c.seriesCount(); ++i) {
        // A series need not belong to a spectrum. One whose index is negative or beyond the list
        // keeps its pen width.
        const int s = v.spectrumOfSeries(i);
        if (s >= 0 && s < static_cast<int>(v.Spektren.size()))
            c.series(i)->penWidth = v.normalPenWidth(*v.Spektren[static_cast<std::size_t>(s)]);
    }
    v.Achsen.XandereBeschriftung = L.CustomAxesTitles;
    v.Achsen.YandereBeschriftung = L.CustomAxesTitles;
    v.Achsen.XString = L.CustomXAxisText;
    v.Achsen.YString = L.CustomYAxisText;
    // The pens and texts follow the new chart colour.
    ApplyChartColourTable(c);
    v.Setachsen();
    c.changed();
}

// The size boxes can be typed into, so the text may be anything. Spaces around the number are
// dropped; text that is no whole number throws, which stops the Apply while no option has changed
// yet.
int fontSizeOf(const QComboBox& box)
{
    const std::string text = box.currentText().trimmed().toStdString();
    if (std::optional<int> v = tryStrToInt(text))
        return *v;
    throw ConvertError::notAnInteger(text);
}

} // namespace

// Takes the page in two passes: the first reads the fields that may fail to convert, the second
// writes the options, window and view. The result is false just when the first pass failed, and
// then no option has changed; OptionSettingsToRegistry relies on that and stores nothing. A
// correction file that does not load shows a message but does not make the result false.
bool TTMSFrame::ControlsToOptions()
{
    ProgramOptions& o = options();
    win_.DetectCurrentview();
    TFrameSpectra* view = win_.CurrentSpectraFrame;

    // Every field is read before anything changes: a field that does not hold a number names
    // its text and leaves every option as it was.
    std::vector<std::pair<const OptionSpec*, OptionValue>> plain;
    double coefficients[std::size(Coefficients)] = {};
    // Kept apart from the numbers, because 0 is a valid coefficient and could not also mean that
    // the field was left out.
    bool coefficientTaken[std::size(Coefficients)] = {};
    int axesFontSize = 0, legendFontSize = 0;
    try {
        for (const OptionSpec& spec : optionSpecs()) {
            if (specialValues().count(spec.name))
                continue;
            if (const QWidget* w = optionList_->findChild<QWidget*>(controlName(spec.name)))
                if (std::optional<OptionValue> v = takePlain(*w, spec.kind))
                    plain.emplace_back(&spec, std::move(*v));
        }
        for (std::size_t i = 0; i < std::size(Coefficients); ++i) {
            const QLineEdit& field = *optionControl<QLineEdit>(Coefficients[i].name);
            // A field reading "0" keeps the coefficient, which may be too small to show.
            coefficientTaken[i] = field.text() != "0";
            // Entering zero on purpose takes another spelling: "0.0" is not equal to "0", so it is
            // converted and stores zero.
            if (coefficientTaken[i])
                coefficients[i] = numberOf(field);
        }
        axesFontSize = fontSizeOf(*optionControl<QComboBox>("Plot_Layout_AchsenFontSize"));
        legendFontSize = fontSizeOf(*optionControl<QComboBox>("Plot_Layout_LegendeFontSize"));
    } catch (const Error& e) {
        prompts().showError(e.what());
        return false;
    }

    // 1. The look, applied at once. A style chosen here is applied as the ribbon's style box
    // applies it, after the layout below: its chart colours win over the background colour
    // the page showed for the old style.
    const int oldStyle = o.AppStyle;
    if (const int style = optionControl<QComboBox>("General_appstyle")->currentIndex(); style >= 0)
        o.AppStyle = style;
    // Compared after the assignment, since a box without a choice leaves the style as it was and
    // must not count as a change.
    const bool newStyle = o.AppStyle != oldStyle;
    o.AppColor = static_cast<int>(platform::fromQColor(optionControl<ColorSelector>("General_appColor")->color()));
    AdaptStyle();
    // For an unchanged style the order is turned round: the style goes first and the layout
    // afterwards, so the background colour chosen on the page is what remains on the chart.
    if (!newStyle)
        win_.ChangeAppStyle(o.AppStyle);

    // 2. Values copied one to one, then the default axes.
    for (const auto& [spec, value] : plain)
        spec->set(o, value);
    if (const int i = optionControl<QComboBox>("File_DefaultXaxis")->currentIndex(); i >= 0)
        o.UnknownXAxesType = DefaultXAxes[i].code;
    if (const int i = optionControl<QComboBox>("File_DefaultYaxis")->currentIndex(); i >= 0)
        o.UnknownYAxesType = DefaultYAxes[i].code;

    // 3. Folders as they stand.
    o.Spektrenordner = optionControl<QLineEdit>("File_DirectoryOpen")->text().toStdString();
    o.Speicherordner = optionControl<QLineEdit>("File_DirectorySave")->text().toStdString();
    coreSettings().SettingsFolder = optionControl<QLineEdit>("File_DirectorySettings")->text().toStdString();

    // 4. Correction files, loaded anew on every Apply.
    const QString emission = optionControl<QLineEdit>("File_CorrEmission")->text();
    const QString excitation = optionControl<QLineEdit>("File_CorrExcitation")->text();
    // The folder is kept even if the file cannot be loaded, so that the page has something to show
    // when there is no existing file.
    o.KorrSpekOrdner = folderOf(emission);
    o.LampSpekOrdner = folderOf(excitation);
    if (fileExists(emission.toStdString()))
        loadCorrectionFile(emission.toStdString(), o.KorrSpekFilename, EmissionCorrectionSpectrum(),
                           coreSettings().EmissionCorrectionLoaded);
    if (fileExists(excitation.toStdString()))
        loadCorrectionFile(excitation.toStdString(), o.LampSpekFilename, ExcitationLampSpectrum(),
                           coreSettings().ExcitationCorrectionLoaded);

    // 5. The recent lists' length.
    win_.MRUList.MaxItems = o.File_MRUCount;

    // 6. The plot layout.
    TPlotLayout& L = o.PlotLayout;
    L.LegendShow = optionControl<QCheckBox>("Plot_Layout_ShowLegend")->isChecked();
    L.LegendFloat = optionControl<QCheckBox>("Plot_Layout_FloatingLegend")->isChecked();
    L.LegendTransparent = optionControl<QCheckBox>("Plot_Layout_TranspLegend")->isChecked();
    L.ShowXTitle = optionControl<QCheckBox>("Plot_Layout_ShowXTitle")->isChecked();
    L.ShowYtitle = optionControl<QCheckBox>("Plot_Layout_ShowYTitle")->isChecked();
    L.ShowGrid = optionControl<QCheckBox>("Plot_Layout_ShowGrid")->isChecked();
    L.ChartColor = static_cast<int>(platform::fromQColor(optionControl<ColorSelector>("Plot_Layout_BackgroundColor")->color()));
    L.CustomAxesTitles = optionControl<QCheckBox>("Plot_LayOut_CustomAxisTitles")->isChecked();
    L.CustomXAxisText = optionControl<QLineEdit>("Plot_LayOut_CustomXLabel")->text().toStdString();
    L.CustomYAxisText = optionControl<QLineEdit>("Plot_LayOut_CustomYLabel")->text().toStdString();
    L.AxesFontName = optionControl<QComboBox>("Plot_Layout_AchsenFont")->currentText().toStdString();
    L.AxesFontSize = axesFontSize;
    L.LegendeFontName = optionControl<QComboBox>("Plot_Layout_LegendeFont")->currentText().toStdString();
    L.LegendeFontSize = legendFontSize;
    L.DefaultLineWidth = optionControl<QSpinBox>("Plot_Spectra_LineWidth")->value();
    const int palette = optionControl<QComboBox>("Plot_Layout_ColorPalette")->currentIndex();

    // 7. The same layout on the current spectra view.
    if (view) {
        // Without a choice in the list the view keeps its palette, and that number is also stored,
        // which brings the option into line with what is shown.
        const int chosen = palette >= 0 ? palette : view->DefaultPalette;
        applyLayout(*view, L, chosen);
        o.Plot_Layout_ColorPalette = chosen;
    } else if (palette >= 0) {
        o.Plot_Layout_ColorPalette = palette;
    }
    if (newStyle) {
        win_.ChangeAppStyle(o.AppStyle);
        // The page shows the background the style gave the chart, so that the next Apply keeps it.
        if (view) {
            L.ChartColor = static_cast<int>(platform::fromQColor(view->SpectraChart->backgroundColor));
            optionControl<ColorSelector>("Plot_Layout_BackgroundColor")->setColor(view->SpectraChart->backgroundColor);
        }
    }

    // 8. Peak labels, shown anew on the main window's bar.
    {
        auto* types = optionControl<QComboBox>("Plot_Peaklabels_Labeltype");
        // The selector gets the items of the page's list, which came from it in OptionsToControls;
        // until that has run, the list is empty and would empty the selector as well.
        win_.aocb_LabelType->clear();
        for (int i = 0; i < types->count(); ++i)
            win_.aocb_LabelType->addItem(types->itemText(i));
        if (types->currentIndex() >= 0)
            o.Plot_Peaklabels_Labeltype = types->currentIndex();
        o.Plot_Peaklabels_PosTolerance = optionControl<QDoubleSpinBox>("Plot_Peaklabels_PosTolerance")->value() / 100;
        // isHidden tells whether the bar was hidden explicitly, while isVisible would also be
        // false when a parent is hidden. The bar is hidden during the update and gets its former
        // state back at the end.
        const bool barShown = !win_.aosbPeakLabels->isHidden();
        win_.aosbPeakLabels->hide();
        win_.FillPeaklabelStatusBar();
        win_.UpdatePeakLabels();
        win_.aosbPeakLabels->setVisible(barShown);
    }

    // 9. Items that stand for codes; coefficients only from fields that do not read "0".
    if (const int i = optionControl<RadioGroup>("Process_Raman_FullRangeCutoff")->itemIndex(); i >= 0)
        o.Process_Raman_FullRangeCutoff = i == 0;
    // Item 2, "Raman shift", stores code 5. The group has three items and the table three codes,
    // so a new item needs a code as well.
    if (const int i = optionControl<RadioGroup>("Process_Calibrate_targetaxis")->itemIndex(); i >= 0)
        o.Process_Calibrate_targetaxis = CalibrationTargets[i];
    if (const int i = optionControl<RadioGroup>("Process_Calibrate_order")->itemIndex(); i >= 0)
        o.Process_Calibrate_order = i + 2;
    for (std::size_t i = 0; i < std::size(Coefficients); ++i)
        if (coefficientTaken[i])
            o.*Coefficients[i].field = coefficients[i];
    if (const int i = optionControl<RadioGroup>("Process_Derivative_Order")->itemIndex(); i >= 0)
        o.Process_Derivative_Order = i + 1;
    if (const int i = optionControl<QComboBox>("Process_Resample_NewXAxis")->currentIndex(); i >= 0)
        o.Process_Resample_NewXAxis = ResampleXAxes[i].code;
    if (const int i = optionControl<QComboBox>("Process_Resample_NewYAxis")->currentIndex(); i >= 0)
        o.Process_Resample_NewYAxis = ResampleYAxes[i].code;

    // 10. ID rule: the three buttons store (true, true), (false, true) and (false, false).
    TIdentify& id = o.IdentifySettings;
    // Starts from the state of the second button, which also holds if none is checked, and the
    // tests below correct it. "from the" gives (true, true), since FromBeginning keeps its
    // starting value, and "from this" gives (false, false).
    id.FixedLength = false;
    id.FromBeginning = true;
    if (optionControl<QRadioButton>("Identify_FixedLength")->isChecked())
        id.FixedLength = true;
    if (optionControl<QRadioButton>("Identify_FromBeginning")->isChecked())
        id.FromBeginning = true;
    if (optionControl<QRadioButton>("Identify_ToEnd")->isChecked())
        id.FromBeginning = false;
    id.FirstPart = optionControl<QComboBox>("Identify_FirstLast")->currentIndex() == 0;

    // 11. Report logo only when the file exists.
    const std::string logo = optionControl<QLineEdit>("Identify_LogoFilename")->text().toStdString();
    if (fileExists(logo))
        id.logofilename = logo;

    // 12. Acquisition settings file: an existing file, or none.
    const std::string settings = optionControl<QLineEdit>("Acquire_ASEQ_Settings")->text().toStdString();
    // An emptied field removes the settings file, while a path that does not exist leaves the
    // former one in place.
    if (settings.empty() || fileExists(settings))
        o.Acquire_ASEQ_Settings = settings;

    // 13. The ribbon follows.
    win_.SetRibbons();
    return true;
}

// The result is not needed here, since a failed read has already shown its message.
void TTMSFrame::OptionsApplySettings()
{
    ControlsToOptions();
    Delay(200);
}

// Applies the page first, so that what is stored is what the page shows, and stops when a field
// could not be read. With a view its layout goes along to be stored; without one a null pointer is
// passed.
void TTMSFrame::OptionSettingsToRegistry()
{
    if (!ControlsToOptions())
        return;
    Delay(200);
    win_.DetectCurrentview();
    try {
        if (const TFrameSpectra* view = win_.CurrentSpectraFrame) {
            const platform::ViewLayoutValues layout = viewLayoutValues(*view);
            platform::RegistrySetOptions(&layout);
        } else {
            platform::RegistrySetOptions(nullptr);
        }
    } catch (const std::exception& e) {
        // A failed write is reported but does not take back the options applied above.
        prompts().showError(e.what());
    }
}

// Resets the options and the core settings and then refills the page from them. ControlsToOptions,
// which passes the values on to the window and the view, is left to the next press of one of the
// other two buttons.
void TTMSFrame::OptionsRestoreSettings()
{
    // The qualified name is needed: inside this member function the plain name would find the
    // member itself, not the free function of the namespace.
    ardeno::OptionsRestoreSettings(options(), coreSettings());
    OptionsToControls();
}

} // namespace ardeno
