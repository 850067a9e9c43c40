/*
 * Interpolates spectra onto a new x grid and re-assigns their axis types. Choosing a spectrum
 * refills both the current and the new values, and changing a type in the lists recalculates the
 * new range from that spectrum. On closing, the new values go to the options, from which compute
 * takes them for each source. applyOnClose sets the view to the target x unit before applyPattern
 * and afterwards to display types that suit the last spectrum in the list.
 */
#include "processing/ResampleDialog.h"

#include "core/AxisTransforms.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "processing/DialogControls.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace resampletext {

// XItems and XCodes run in step and must be changed together. The list order differs from the code
// order: item 3, wavenumbers, has code 2.
const char* const XItems[8] = {"Pixels",          "Wavelength (nm)",           "Wavelength (µm)",
                               "Wavenumbers (1/cm)", "Raman Shift (1/cm)",     "Electron Volts (eV)",
                               "Kilo-electron Volts (keV)", "Terahertz (THz)"};
const int XCodes[8] = {8, 1, 4, 2, 5, 3, 6, 7};
const char* const YItems[13] = {"Transmittance (0-100%)", "Reflectance (0-100%)", "Transmittance (0-1)",
                                "Reflectance (0-1)",      "log(1/R)",             "Kubelka-Munk",
                                "Absorbance",             "Relative Intensity",   "Arb. Units",
                                "Counts",                 "Counts/sec  ",         "Epsilon",
                                "log(Epsilon)"};
// Belongs to YItems index by index: item 0, transmittance in percent, has code 12. Code 14 is not
// in this table; yItemOf handles it.
const int YCodes[13] = {12, 13, 1, 6, 7, 8, 2, 5, 11, 9, 10, 3, 4};

// The array is indexed by the code itself, not by the list position, so entry 0 is a filler. Code
// 4 gives the wavelength in µm, while 0 or 9 gives an empty string.
std::string xTypeName(int code)
{
    static const char* const names[] = {"",
                                        "Wavelength (nm)",
                                        "Wavenumbers (1/cm)",
                                        "Electron Volts (eV)",
                                        "Wavelength (µm)",
                                        "Raman Shift (1/cm)",
                                        "Kilo-electron Volts (keV)",
                                        "Terahertz (THz)",
                                        "Pixels"};
    return code >= 1 && code <= 8 ? names[code] : "";
}

// Code 14 has its own name here although the selection list has no item for it. The label of such
// a spectrum therefore reads counts/(sec*mW) while the list shows counts per second.
std::string yTypeName(int code)
{
    static const char* const names[] = {"",
                                        "Transmittance (0-1)",
                                        "Absorbance",
                                        "Epsilon",
                                        "log(Epsilon)",
                                        "Relative Intensity",
                                        "Reflectance (0-1)",
                                        "log(1/R)",
                                        "Kubelka-Munk",
                                        "Counts",
                                        "Counts/sec",
                                        "Arb. Units",
                                        "Transmittance (0-100%)",
                                        "Reflectance (0-100%)",
                                        "counts/(sec*mW)"};
    return code >= 1 && code <= 14 ? names[code] : "";
}

// Searches XCodes backwards from code to position: code 2 returns 3. An unknown code returns -1,
// which leaves a combo box without a selection.
int xItemOf(int code)
{
    for (int i = 0; i < 8; ++i)
        if (XCodes[i] == code)
            return i;
    return -1;
}

int yItemOf(int code)
{
    // Code 14 borrows the item for counts per second. The difference is lost in the index, so
    // ShowNewAxes records it in keepY14_.
    if (code == 14)
        code = yunit::CountsPerSecond;
    for (int i = 0; i < 13; ++i)
        if (YCodes[i] == code)
            return i;
    return -1;
}

} // namespace resampletext

// Several data types share one display type. Transmittance and reflectance as fractions go to 1
// and both percent types to 12, so code 13 is displayed as 12. Code 14 has no case and leaves the
// current display type unchanged.
int displayYTypeFor(int code, int current)
{
    switch (code) {
    case 1: case 6: return 1;
    case 2: case 5: case 7: case 8: case 9: case 11: return 2;
    case 3: return 3;
    case 4: return 4;
    case 10: return 10;
    case 12: case 13: return 12;
    default: return current;
    }
}

// Raman shift data is displayed on the wavenumber axis; other codes are their own display type.
int displayXTypeFor(int code) { return code == xunit::RamanShift ? xunit::Wavenumber : code; }

namespace {

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QString unitOf(int xCode) { return " " + QString::fromStdString(xUnitName(xCode)); }

// Relies on equal steps: a start of 400, a step of 0.5 and 301 values end at 550. There is one
// step fewer than there are values.
double lastX(const Spek_Type& s) { return s.StartX + (s.AnzahlWerte - 1) * s.dX; }

// The value as an edit of `decimals` decimals shows it.
double shown(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::nearbyint(v * f) / f;
}

} // namespace

// The new-value widgets are created before the signals are connected, so filling the lists here
// does not yet start UpdateNewRange. The order of the three row arrays has to agree, as one index
// picks the caption, the current value and the new value.
TResampleDia::TResampleDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_Resample_treatall, &options().Process_Resample_RemoveOriginal,
                        &options().Process_Resample_KeepLegend},
                       Shape{}, parent)
{
    setObjectName("ResampleDia");
    setWindowTitle("interpolate, resample spectra, re-assign axis types");
    auto* grid = new QGridLayout;
    int column = 0;
    for (const char* head : {"parameter", "current value:", "new values:"})
        grid->addWidget(new QLabel(head, this), 0, column++);
    lxaxis = valueLabel(this, "lxaxis");
    lyaxis = valueLabel(this, "lyaxis");
    lstart = valueLabel(this, "lstart");
    lend = valueLabel(this, "lend");
    lstepwidth = valueLabel(this, "lstepwidth");
    acbNewXAxis = new QComboBox(this);
    acbNewXAxis->setObjectName("acbNewXAxis");
    for (const char* item : resampletext::XItems)
        acbNewXAxis->addItem(QString::fromUtf8(item));
    acbNewYAxis = new QComboBox(this);
    acbNewYAxis->setObjectName("acbNewYAxis");
    for (const char* item : resampletext::YItems)
        acbNewYAxis->addItem(QString::fromUtf8(item));
    aeNewStart = floatEdit(this, "aeNewStart", 3);
    aeNewEnd = floatEdit(this, "aeNewEnd", 3);
    aeNewStepwidth = floatEdit(this, "aeNewStepwidth", 5);
    const char* rows[] = {"x axis type:", "y axis type:", "x start value:", "x end value:", "step width:"};
    QLabel* currentValues[] = {lxaxis, lyaxis, lstart, lend, lstepwidth};
    QWidget* fresh[] = {acbNewXAxis, acbNewYAxis, aeNewStart, aeNewEnd, aeNewStepwidth};
    for (int r = 0; r < 5; ++r) {
        grid->addWidget(new QLabel(rows[r], this), r + 1, 0);
        grid->addWidget(currentValues[r], r + 1, 1);
        grid->addWidget(fresh[r], r + 1, 2);
    }
    body()->addLayout(grid);
    aocbDefaultValues = new QCheckBox("use default values", this);
    aocbDefaultValues->setObjectName("aocbDefaultValues");
    aocbDefaultValues->setToolTip("from File => Options");
    body()->addWidget(aocbDefaultValues);

    // A new type recomputes the range in its unit; a y type the user picks replaces the
    // preselection.
    connect(acbNewXAxis, &QComboBox::currentIndexChanged, this, [this] { UpdateNewRange(); });
    connect(acbNewYAxis, &QComboBox::currentIndexChanged, this, [this] { UpdateNewRange(); });
    // activated comes only from the user, also when the same item is picked again, whereas
    // currentIndexChanged also follows changes made by code. Picking counts per second by hand
    // thus really selects that type for a spectrum of code 14.
    connect(acbNewYAxis, &QComboBox::activated, this, [this] { keepY14_ = false; });
    // clicked is not emitted by setChecked, so readSettings does not trigger this. The option is
    // stored at once, not only when the dialog closes.
    connect(aocbDefaultValues, &QCheckBox::clicked, this, [this](bool on) {
        options().Process_Resample_UseDefaultValues = on;
        ShowNewAxes();
    });
}

// Returns nullptr when no spectrum is chosen. The view's list owns the spectrum, so the pointer
// should be fetched anew and not kept while the list may change.
const Spek_Type* TResampleDia::current() const
{
    const int i = chosenIndex();
    return i >= 0 ? view()->Spektren[static_cast<std::size_t>(i)].get() : nullptr;
}

void TResampleDia::setSuffix(int xCode)
{
    for (QDoubleSpinBox* e : {aeNewStart, aeNewEnd, aeNewStepwidth})
        e->setSuffix(unitOf(xCode));
}

// Without a chosen spectrum the labels keep their former text.
void TResampleDia::ShowCurrentAxes()
{
    const Spek_Type* s = current();
    if (!s)
        return;
    const QString unit = unitOf(s->xachse);
    lxaxis->setText(QString::fromStdString(resampletext::xTypeName(s->xachse)));
    lyaxis->setText(QString::fromStdString(resampletext::yTypeName(s->yachse)));
    lstart->setText(QString::fromStdString(formatF(s->StartX, 7, 2)) + unit);
    lend->setText(QString::fromStdString(formatF(lastX(*s), 7, 2)) + unit);
    lstepwidth->setText(QString::fromStdString(formatF(s->dX, 7, 4)) + unit);
}

void TResampleDia::ShowNewAxes()
{
    // Without the blockers each setCurrentIndex could run UpdateNewRange while the fields are only
    // half filled.
    const QSignalBlocker bx(acbNewXAxis), by(acbNewYAxis);
    const ProgramOptions& o = options();
    // Cleared before either branch, so that a mark from the previously chosen spectrum does not
    // carry over into the default values.
    keepY14_ = false;
    // The default values need no spectrum; they are shown with the unit of the default x type.
    if (aocbDefaultValues->isChecked()) {
        acbNewXAxis->setCurrentIndex(resampletext::xItemOf(o.Process_Resample_NewXAxis));
        acbNewYAxis->setCurrentIndex(resampletext::yItemOf(o.Process_Resample_NewYAxis));
        aeNewStart->setValue(o.Process_Resample_NewStart);
        aeNewEnd->setValue(o.Process_Resample_NewEnd);
        aeNewStepwidth->setValue(o.Process_Resample_NewStepwidth);
        setSuffix(o.Process_Resample_NewXAxis);
        return;
    }
    const Spek_Type* s = current();
    if (!s)
        return;
    acbNewXAxis->setCurrentIndex(resampletext::xItemOf(s->xachse));
    acbNewYAxis->setCurrentIndex(resampletext::yItemOf(s->yachse));
    // Only a preselection taken from the spectrum sets the mark; a y type from the default values
    // does not.
    keepY14_ = s->yachse == 14;
    aeNewStart->setValue(s->StartX);
    aeNewEnd->setValue(lastX(*s));
    aeNewStepwidth->setValue(s->dX);
    setSuffix(s->xachse);
}

// Converts the first and last point of the chosen spectrum to the selected x type and spreads the
// step evenly between them, keeping the number of points. It does nothing without a spectrum, a
// selected x item or a value.
void TResampleDia::UpdateNewRange()
{
    const Spek_Type* s = current();
    const int item = acbNewXAxis->currentIndex();
    if (!s || item < 0 || s->AnzahlWerte < 1)
        return;
    const int xCode = resampletext::XCodes[item];
    // A copy of the view's axes, so the conversion can use another x type without changing the
    // display.
    Achsdata a = view()->Achsen;
    a.XTyp = static_cast<std::uint8_t>(displayXTypeFor(xCode));
    setSuffix(a.XTyp);
    const int n = s->AnzahlWerte;
    // The ends are rounded to three decimals before the step is derived, so the step fits the
    // numbers in the fields. Ends of 400 and 800 over 401 points give a step of 1.
    double start = shown(GetXWert(*s, 0, a), 3);
    double end = shown(GetXWert(*s, n - 1, a), 3);
    // For a spectrum with an x transform the pixel range is set directly to the point indices:
    // 1024 points run from 0 to 1023 with a step of 1.
    if (xCode == xunit::Pixel && s->xtransformtype != xtransform::None) {
        start = 0;
        end = n - 1;
    }
    aeNewStart->setValue(start);
    aeNewEnd->setValue(end);
    // A single point has no step of its own: the one shown stays.
    if (n > 1)
        aeNewStepwidth->setValue((end - start) / (n - 1));
}

// Only the check box is set here; the axis values are filled by selectionChanged.
void TResampleDia::readSettings()
{
    TOperationDialog::readSettings();
    aocbDefaultValues->setChecked(options().Process_Resample_UseDefaultValues);
}

// New values typed for the previous spectrum are replaced, either by those of the new one or by
// the default values if the box is ticked.
void TResampleDia::selectionChanged()
{
    SpectraListChange();
    ShowCurrentAxes();
    ShowNewAxes();
}

// These are the same options that ShowNewAxes offers as default values, so the values stored here
// become the next defaults. A list without a selection is stored as its first item, pixels for x
// and transmittance in percent for y.
void TResampleDia::writeSettings()
{
    TOperationDialog::writeSettings();
    ProgramOptions& o = options();
    o.Process_Resample_NewXAxis = resampletext::XCodes[std::max(0, acbNewXAxis->currentIndex())];
    o.Process_Resample_NewYAxis = resampletext::YCodes[std::max(0, acbNewYAxis->currentIndex())];
    o.Process_Resample_NewStart = aeNewStart->value();
    o.Process_Resample_NewEnd = aeNewEnd->value();
    o.Process_Resample_NewStepwidth = aeNewStepwidth->value();
    o.Process_Resample_UseDefaultValues = aocbDefaultValues->isChecked();
}

SpekPtr TResampleDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    const ProgramOptions& o = options();
    // A local copy, because the decision depends on each source: when several are resampled, one
    // of code 14 can keep its type while one of code 9 becomes counts per second.
    int newY = o.Process_Resample_NewYAxis;
    // Counts per second and mW have no item of their own: such a spectrum keeps its type
    // unless the user picked another one.
    if (keepY14_ && newY == yunit::CountsPerSecond && source.yachse == 14)
        newY = 14;
    SpekPtr result;
    ResampleSpek(result, source, o.Process_Resample_NewXAxis, newY, o.Process_Resample_NewStart,
                 o.Process_Resample_NewEnd, o.Process_Resample_NewStepwidth, achsen);
    return result;
}

// The settings are stored before the view's x type is changed, because that type is taken from
// them, and both happen before applyPattern.
void TResampleDia::applyOnClose()
{
    TFrameSpectra* v = view();
    if (!v)
        return;
    writeSettings();
    // The new grid is given in the new x unit.
    v->Achsen.XTyp = static_cast<std::uint8_t>(options().Process_Resample_NewXAxis);
    applyPattern();
    // The view is asked for again after applyPattern, so v is used further only if the dialog
    // still has a view and the list is not empty.
    if (!view() || v->Spektren.empty())
        return;
    // The last entry of the list decides the display, also when several spectra were resampled.
    const Spek_Type& newest = *v->Spektren.back();
    // Replaces the raw target code set above: after resampling to Raman shift the view changes to
    // the wavenumber axis.
    v->Achsen.XTyp = static_cast<std::uint8_t>(displayXTypeFor(newest.xachse));
    v->Achsen.YTyp = static_cast<std::uint8_t>(displayYTypeFor(newest.yachse, v->Achsen.YTyp));
    redrawAll();
    v->Setachsen();
}

} // namespace ardeno
