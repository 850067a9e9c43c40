/*
 * Dialogs that derive new spectra by arithmetic: a constant applied to the x or y axis, two
 * spectra combined, a spectrum scaled to a target value at one x, and transmittance, absorbance or
 * reflectance from a sample and a reference. Each dialog hands its option flags and list layout to
 * TOperationDialog and supplies compute(), which turns one source spectrum into one result.
 * Settings live in shared records that readSettings() shows in the controls and writeSettings()
 * stores back. The constant and normalise dialogs compute from those records, not from the
 * controls, so writeSettings() has to come before compute() for an edit to count.
 */
#include "processing/ArithmeticDialogs.h"

#include "core/Arithmetic.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Utils.h"
#include "processing/DialogControls.h"
#include "processing/OperationRecords.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

// Pointers into the program options, not copies, in the order treat all, remove original, keep
// legend. What is written through them changes the options themselves.
CommonFlags xyFlags(bool x)
{
    ProgramOptions& o = options();
    if (x)
        return {&o.Process_XOffset_treatall, &o.Process_XOffset_RemoveOriginal, &o.Process_XOffset_KeepLegend};
    return {&o.Process_YOffset_treatall, &o.Process_YOffset_RemoveOriginal, &o.Process_YOffset_KeepLegend};
}

// Any axis type other than "X" selects the y record, so x and y keep separate constants and
// operations.
OffsetSettings& xyRecord(const std::string& axistype)
{
    return axistype == "X" ? xOffsetSettings() : yOffsetSettings();
}

// The display x of a spectrum's first and last point.
void displayRange(const Spek_Type& s, const Achsdata& achsen, double& x1, double& x2)
{
    x1 = GetXWert(s, 0, achsen);
    // For a spectrum without points the index stays at 0 instead of becoming -1.
    x2 = GetXWert(s, std::max(0, s.AnzahlWerte - 1), achsen);
}

// The label of a second list, put before it.
void labelBefore(QDialog& d, QWidget* list, QLabel* label)
{
    // The cast is unchecked: the dialog's top layout must be a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(d.layout());
    // Inserting at the list's own index moves the list down by one, which puts the label directly
    // above it.
    layout->insertWidget(layout->indexOf(list), label);
}

// Asks the base class for the second spectrum list, aocbSpectra_List2, which the constructors
// label and compute() reads.
TOperationDialog::Shape twoLists()
{
    TOperationDialog::Shape s;
    s.secondList = true;
    return s;
}

// The x unit label of the view's display x type, after a blank.
QString unitSuffix(const TFrameSpectra* view)
{
    return view ? " " + QString::fromStdString(xUnitName(view->Achsen.XTyp)) : QString();
}

} // namespace

// ---- x / y arithmetic ----------------------------------------------------------------------

TXYOffsetDia::TXYOffsetDia(TFrameSpectra* view, OperationHost host, const std::string& axistype, QWidget* parent)
    : TOperationDialog(view, std::move(host), xyFlags(axistype == "X"), Shape{}, parent), Axistype(axistype)
{
    setObjectName("XYOffsetDia");
    setWindowTitle(Axistype == "X" ? "arithmetics with constant: x-axis" : "arithmetics with constants: y-axis");
    ae_Konstante = floatEdit(this, "ae_Konstante", 5);
    // The position of an item is what is stored as CalculationType: 0 for +, 1 for -, 2 for x, 3
    // for ÷. Another order would change the meaning of stored settings.
    aorg_CalculationType = new TRadioGroup("aorg_CalculationType", "Calculation Type",
                                           {"+", "-", "x", QString::fromUtf8("÷")}, 4, this);
    body()->addWidget(aorg_CalculationType);
    body()->addWidget(ae_Konstante);
}

void TXYOffsetDia::readSettings()
{
    TOperationDialog::readSettings();
    const OffsetSettings& r = xyRecord(Axistype);
    aorg_CalculationType->setItemIndex(r.CalculationType);
    ae_Konstante->setValue(r.Constant);
}

void TXYOffsetDia::writeSettings()
{
    TOperationDialog::writeSettings();
    OffsetSettings& r = xyRecord(Axistype);
    // A negative index, when no button is selected, is stored as 0, the "+" operation.
    r.CalculationType = std::max(0, aorg_CalculationType->itemIndex());
    r.Constant = ae_Konstante->value();
}

std::string TXYOffsetDia::undoText() const { return Axistype == "X" ? "x Offset/Stretch" : "y Offset/Stretch"; }

SpekPtr TXYOffsetDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    const OffsetSettings& r = xyRecord(Axistype);
    SpekPtr result;
    // The operation is passed twice, as the button's text and as its index, and both come from the
    // same record entry so that they agree.
    SpekConstOperation(result, source, aorg_CalculationType->itemText(r.CalculationType).toStdString(), achsen,
                       Axistype, *flags_.keepLegend, r.CalculationType, r.Constant);
    return result;
}

// ---- two spectra -----------------------------------------------------------------------------

namespace {
struct CalcKind {
    const char* caption;
    const char* label;
};
// Indexed by calctype, in the same order as the routines in TCalculationsDia::compute(): add,
// subtract, multiply, divide. A change here needs the same change there.
constexpr CalcKind calcKinds[] = {{"add spectra", "plus:"},
                                  {"subtract spectra", "minus:"},
                                  {"multiplicate spectra", "multiplied by:"},
                                  {"divide spectra", "divided by:"}};
const CalcKind& calcKind(int calctype) { return calcKinds[std::clamp(calctype, 0, 3)]; }
} // namespace

// The type is clamped to 0..3 once, here; compute() relies on that when it indexes its routines
// without a check.
TCalculationsDia::TCalculationsDia(TFrameSpectra* view, OperationHost host, int type, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_Calc_treatall, &options().Process_Calc_RemoveOriginal,
                        &options().Process_Calc_KeepLegend},
                       twoLists(), parent),
      calctype(std::clamp(type, 0, 3))
{
    setObjectName("CalculationsDia");
    setWindowTitle(calcKind(calctype).caption);
    Label2 = new QLabel(calcKind(calctype).label, this);
    Label2->setObjectName("Label2");
    labelBefore(*this, aocbSpectra_List2, Label2);
}

std::string TCalculationsDia::undoText() const { return calcKind(calctype).caption; }

SpekPtr TCalculationsDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    // Without a chosen second spectrum there is no result, and the null pointer says so.
    const int second = chosenIndex(aocbSpectra_List2);
    if (second < 0)
        return nullptr;
    const Spek_Type& b = *view()->Spektren[static_cast<std::size_t>(second)];
    double x1 = 0, x2 = 0;
    // The range comes from the source, not from the second spectrum. The routines take both ends
    // by non-const reference, hence the local variables.
    displayRange(source, achsen, x1, x2);
    using Routine = void (*)(SpekPtr&, const Spek_Type&, const Spek_Type&, double&, double&, Achsdata);
    constexpr Routine routines[] = {&AddSpektren, &SubtractSpektren, &MultiplySpektren, &DivideSpektren};
    SpekPtr result;
    routines[calctype](result, source, b, x1, x2, achsen);
    return result;
}

// ---- normalise to a value --------------------------------------------------------------------

TNormalizeValueDia::TNormalizeValueDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_NormalizeValue_treatall, &options().Process_NormalizeValue_RemoveOriginal,
                        &options().Process_NormalizeValue_KeepLegend},
                       Shape{}, parent)
{
    setObjectName("NormalizeValueDia");
    setWindowTitle("Normalize value");
    auto* group = new QGroupBox("scale the spectrum, so that the value", this);
    auto* form = new QFormLayout(group);
    aeValuePos = floatEdit(group, "aeValuePos", 2, unitSuffix(view));
    aetargetValue = floatEdit(group, "aetargetValue", 2);
    form->addRow("at: ", aeValuePos);
    form->addRow("becomes:", aetargetValue);
    body()->addWidget(group);
}

void TNormalizeValueDia::readSettings()
{
    TOperationDialog::readSettings();
    // Set again on each read, because the view's x unit may differ from the one at construction.
    aeValuePos->setSuffix(unitSuffix(view()));
    aeValuePos->setValue(options().Process_NormalizeValue_ValueAt);
    aetargetValue->setValue(options().Process_NormalizeValue_TargetValue);
}

void TNormalizeValueDia::writeSettings()
{
    TOperationDialog::writeSettings();
    options().Process_NormalizeValue_ValueAt = aeValuePos->value();
    options().Process_NormalizeValue_TargetValue = aetargetValue->value();
}

SpekPtr TNormalizeValueDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    const ProgramOptions& o = options();
    // If the spectrum reads 250 at the chosen x and the target is 1, the factor is 0.004, and the
    // whole spectrum is multiplied by it.
    const double factor =
        SafeDiv(o.Process_NormalizeValue_TargetValue, YWertAtX(source, achsen, o.Process_NormalizeValue_ValueAt));
    SpekPtr result;
    SpekConstOperation(result, source, "*", achsen, "Y", o.Process_NormalizeValue_KeepLegend, constop::Multiply,
                       factor);
    return result;
}

// ---- transmittance, absorbance, reflectance --------------------------------------------------

namespace {
// The code is a y unit: it selects the entry and is also written to the result as its y axis type.
struct TransKind {
    int code;
    const char* caption;
    const char* undo;
    const char* prefix;
};
constexpr TransKind transKinds[] = {
    {yunit::Transmittance, "calculate transmittance", "calc. transmittance", "Transmittance: "},
    {yunit::Absorbance, "calculate absorbance", "calc. absorbance", "Absorbance: "},
    {yunit::Reflectance, "calculate reflectance", "calc. reflectance", "Reflectance: "}};
const TransKind& transKind(int calctype)
{
    for (const TransKind& k : transKinds)
        if (k.code == calctype)
            return k;
    // An unknown code falls back to transmittance, so callers always get a valid entry.
    return transKinds[0];
}
} // namespace

// Divides sample by reference and stores -log10 of the quotient. The numbers are the same for all
// three kinds; only the y axis type and the legend differ. A sample of 50 over a reference of 200
// gives 0.25, stored as about 0.602.
SpekPtr TransReflAbsSpek(const Spek_Type& sample, const Spek_Type& reference, int calctype, const Achsdata& achsen)
{
    double x1 = 0, x2 = 0;
    displayRange(sample, achsen, x1, x2);
    // The quotient of the stored intensities, whatever y unit the view shows.
    Achsdata stored = achsen;
    // Changed in a local copy, so the caller's axes keep their y unit.
    stored.YTyp = yunit::Absorbance;
    SpekPtr result;
    DivideSpektren(result, sample, reference, x1, x2, stored);
    // The stored form of transmittance and reflectance is -log10 of the fraction; 6 stands
    // for a fraction of 1e-6.
    for (double& v : result->OrdinatenWerte)
        v = v > 0 ? -std::log10(v) : 6.0;
    const TransKind& kind = transKind(calctype);
    result->yachse = kind.code;
    result->Text1 = std::string(kind.prefix) + sample.Text1.str() + " / " + reference.Text1.str();
    return result;
}

// Passing the type through transKind() leaves calctype as one of the three known codes, even for
// an unknown type.
TTransReflDia::TTransReflDia(TFrameSpectra* view, OperationHost host, int type, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_TransReflAbs_treatall, &options().Process_TransReflAbs_RemoveOriginal,
                        &options().Process_TransReflAbs_KeepLegend},
                       twoLists(), parent),
      calctype(transKind(type).code)
{
    setObjectName("TransReflDia");
    setWindowTitle(transKind(calctype).caption);
    // The first list is the numerator and the second the denominator, so the two labels must not
    // be swapped.
    labelBefore(*this, aocbSpectra_List, new QLabel("Sample Spectrum (Intensity):", this));
    labelBefore(*this, aocbSpectra_List2, new QLabel("Reference/Background Spectrum (Intensity):", this));
}

std::string TTransReflDia::undoText() const { return transKind(calctype).undo; }

SpekPtr TTransReflDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    const int ref = chosenIndex(aocbSpectra_List2);
    if (ref < 0)
        return nullptr;
    return TransReflAbsSpek(source, *view()->Spektren[static_cast<std::size_t>(ref)], calctype, achsen);
}

// Leaves the reference out of the treated spectra; divided by itself it would only give a flat
// line at 0, since -log10(1) = 0.
bool TTransReflDia::treats(int k) const { return k != chosenIndex(aocbSpectra_List2); }

std::vector<bool> TTransReflDia::sourcesToRemove(std::vector<bool> produced) const
{
    // The reference goes with the samples.
    produced.assign(produced.size(), true);
    return produced;
}

void TTransReflDia::applyOnClose()
{
    const bool all = aocb_AlleRechnen->isChecked();
    // Matters only for a single spectrum, as treats() already skips the reference when all are
    // treated. The test for >= 0 keeps two empty selections, both negative, from counting as the
    // same spectrum.
    if (!all && chosenIndex() >= 0 && chosenIndex() == chosenIndex(aocbSpectra_List2)) {
        ShowMessage(arithmeticdialogtext::SameSpectrum);
        // Leaves before applyPattern(), so nothing is calculated for this choice.
        return;
    }
    applyPattern();
    if (view())
        view()->Setachsen();
}

} // namespace ardeno
