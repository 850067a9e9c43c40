/*
 * Two dialogs work out a concentration and store it in the spectrum's record: one from the
 * absorbance at a wavelength, the other from a weighed sample and a solvent volume. Their common
 * base owns the list of spectra, refills it whenever the dialog is shown, and highlights the
 * selected spectrum in the view. Input is read from the text fields only when a calculation is
 * started, and the result goes straight into the record and the read-only field. Closing therefore
 * has nothing left to apply.
 */
#include "processing/ConcentrationDialogs.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "core/Utils.h"
#include "processing/OperationDialog.h"
#include "view/SpectraFrame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace ardeno {

namespace {

// Called only inside the runReported blocks of the two calculations, so text that cannot be
// converted is dealt with there.
double numberOf(const QLineEdit* edit) { return StrToFloat(edit->text().toStdString()); }

} // namespace

TConcentrationDialog::TConcentrationDialog(TFrameSpectra* view, QWidget* parent) : QDialog(parent), view_(view)
{
    setModal(true);
    aocbSpectra_List = new QComboBox(this);
    aocbSpectra_List->setObjectName("aocbSpectra_List");
    // The list is still empty here. It is filled only when the dialog is shown, by which time the
    // derived constructors have created the fields that the handlers write to.
    connect(aocbSpectra_List, &QComboBox::currentIndexChanged, this, [this] { SpectraListChange(); });
}

void TConcentrationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Activating then would reset the numbers the user has typed.
    if (!event->spontaneous())
        FormActivate();
}

void TConcentrationDialog::FormActivate()
{
    applyDialogStyle(*this);
    fillSpectraList(*aocbSpectra_List, view_, 0);
    aocbSpectra_List->setFocus();
}

void TConcentrationDialog::SpectraListChange()
{
    if (view_)
        HighlightSpectrum(*view_, aocbSpectra_List->currentIndex());
}

// Gives the list index only if it is valid in the view as it is now, otherwise -1. The index can
// be used on Spektren without another check.
int TConcentrationDialog::chosen() const
{
    const int i = aocbSpectra_List->currentIndex();
    return view_ && i >= 0 && i < static_cast<int>(view_->Spektren.size()) ? i : -1;
}

QLineEdit* TConcentrationDialog::numberEdit(const char* name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
}

// ---- Lambert-Beer ----------------------------------------------------------------------

TLambertBeerDia::TLambertBeerDia(TFrameSpectra* view, QWidget* parent) : TConcentrationDialog(view, parent)
{
    setObjectName("LambertBeerDia");
    setWindowTitle(conctext::LambertBeerCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(aocbSpectra_List);

    auto* input = new QGroupBox("Input", this);
    auto* inForm = new QFormLayout(input);
    ae_ExtKoeff = numberEdit("ae_ExtKoeff");
    ae_Wavelength = numberEdit("ae_Wavelength");
    ae_Pathlength = numberEdit("ae_Pathlength");
    AdvMetroButton1 = new QPushButton("Insert Peak", this);
    AdvMetroButton1->setObjectName("AdvMetroButton1");
    inForm->addRow("molar absorption coefficient:", ae_ExtKoeff);
    auto* wl = new QHBoxLayout;
    wl->addWidget(ae_Wavelength);
    wl->addWidget(AdvMetroButton1);
    inForm->addRow("at wavelength:", wl);
    inForm->addRow("absorption path length:", ae_Pathlength);
    layout->addWidget(input);

    auto* output = new QGroupBox("Output", this);
    auto* outForm = new QFormLayout(output);
    AdvMetroButton3 = new QPushButton("Calculate", this);
    AdvMetroButton3->setObjectName("AdvMetroButton3");
    AdvMetroButton4 = new QPushButton("Calculate for all", this);
    AdvMetroButton4->setObjectName("AdvMetroButton4");
    ae_Concentration = numberEdit("ae_Concentration");
    // Output only: the value changes through a calculation or through selecting a spectrum.
    ae_Concentration->setReadOnly(true);
    auto* calc = new QHBoxLayout;
    calc->addWidget(AdvMetroButton3);
    calc->addWidget(AdvMetroButton4);
    outForm->addRow(calc);
    outForm->addRow("concentration:", ae_Concentration);
    layout->addWidget(output);

    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    layout->addWidget(close, 0, Qt::AlignRight);
    // Closing is always an accept, since the calculations have already stored their results.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(AdvMetroButton1, &QPushButton::clicked, this, &TLambertBeerDia::InsertPeak);
    connect(AdvMetroButton3, &QPushButton::clicked, this, [this] { Calculate(false); });
    connect(AdvMetroButton4, &QPushButton::clicked, this, [this] { Calculate(true); });
}

// Shows the stored concentration and path length of one spectrum. An index outside the list leaves
// both fields as they are, which also covers an empty view.
void TLambertBeerDia::showRecord(int index)
{
    if (!view_ || index < 0 || index >= static_cast<int>(view_->Spektren.size()))
        return;
    const Spek_Type& s = *view_->Spektren[static_cast<std::size_t>(index)];
    ae_Concentration->setText(QString::fromStdString(formatG(s.Konzentration, 5)));
    ae_Pathlength->setText(QString::fromStdString(formatG(s.Schichtdicke, 3)));
}

// The base refills the list first, then the fields get their starting values. With the coefficient
// at 0, a calculation stores the path length but no concentration.
void TLambertBeerDia::FormActivate()
{
    TConcentrationDialog::FormActivate();
    ae_ExtKoeff->setText("0");
    ae_Wavelength->setText("0");
    showRecord(0);
    if (view_)
        HighlightSpectrum(*view_, aocbSpectra_List->currentIndex());
}

// The wavelength is cleared because it may be a peak of the spectrum selected before. The
// absorption coefficient stays, so it can be used for several spectra in turn.
void TLambertBeerDia::SpectraListChange()
{
    ae_Wavelength->setText("0");
    showRecord(aocbSpectra_List->currentIndex());
    TConcentrationDialog::SpectraListChange();
}

// Puts the position of the strongest absorption peak into the wavelength field, searching from the
// second point to the last.
void TLambertBeerDia::InsertPeak()
{
    const int index = chosen();
    if (index < 0)
        return;
    const Spek_Type& s = *view_->Spektren[static_cast<std::size_t>(index)];
    const Achsdata& a = view_->Achsen;
    const int n = static_cast<int>(s.OrdinatenWerte.size());
    std::vector<int> peaks;
    FindPeaks(s, 0, 3, GetXWert(s, 1, a), GetXWert(s, n - 1, a), 10, peaks, a);
    // No peak found: the wavelength stays as it is.
    if (peaks.empty())
        return;
    // These two y types show transmittance, where strong absorption means a low value. Of peaks at
    // 40 and 15 the one at 15 is taken; on other scales, of 0.4 and 0.8 the one at 0.8.
    const bool transmittance = a.YTyp == 1 || a.YTyp == 12;
    const auto byY = [&](int i, int j) { return GetYWert(s, i, a) < GetYWert(s, j, a); };
    const int best = transmittance ? *std::min_element(peaks.begin(), peaks.end(), byY)
                                   : *std::max_element(peaks.begin(), peaks.end(), byY);
    ae_Wavelength->setText(QString::fromStdString(formatG(GetXWert(s, best, a), 5)));
}

// Solves the Lambert-Beer law for the concentration, c = A / (eps * d), for the chosen spectrum or
// for the whole list with the same inputs.
void TLambertBeerDia::Calculate(bool all)
{
    if (!view_ || chosen() < 0)
        return;
    runReported([&] {
        const double d = numberOf(ae_Pathlength);
        // A path length of 0 would divide by zero: nothing is stored.
        if (d <= 0) {
            ShowMessage(conctext::PathLengthNotPositive);
            return;
        }
        // A single spectrum is a range of length one, so both buttons share the loop.
        const int first = all ? 0 : chosen();
        const int last = all ? static_cast<int>(view_->Spektren.size()) - 1 : chosen();
        for (int k = first; k <= last; ++k) {
            Spek_Type& s = *view_->Spektren[static_cast<std::size_t>(k)];
            // Stored before the coefficient is looked at: with a coefficient of 0 or less the path
            // length is still updated and the old concentration stays.
            s.Schichtdicke = d;
            const double eps = numberOf(ae_ExtKoeff);
            const double lambda = numberOf(ae_Wavelength);
            if (eps <= 0)
                continue;
            const Achsdata& a = view_->Achsen;
            const double y = YWertAtX(s, a, lambda);
            // The logarithm is undefined for a transmittance of 0 or below, so the concentration
            // is set to 0 instead.
            if ((a.YTyp == 1 || a.YTyp == 12) && y <= 0) {
                s.Konzentration = 0;
            } else {
                // Type 1 is a fraction, type 12 a percentage, and other types are used as they
                // are. Example: 10 with type 12 gives -log10(0.1) = 1; with eps 1000 and path
                // length 1 the concentration is 0.001.
                const double absorbance = a.YTyp == 1 ? -Log10(y) : a.YTyp == 12 ? -Log10(y / 100) : y;
                s.Konzentration = absorbance / (eps * s.Schichtdicke);
            }
            ae_Concentration->setText(QString::fromStdString(formatG(s.Konzentration, 5)));
        }
    });
}

// ---- weigh-in ----------------------------------------------------------------------------

TConcWeightDia::TConcWeightDia(TFrameSpectra* view, QWidget* parent) : TConcentrationDialog(view, parent)
{
    setObjectName("ConcWeightDia");
    setWindowTitle(conctext::WeighInCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(aocbSpectra_List);
    aeConcentration = numberEdit("aeConcentration");
    aeConcentration->setReadOnly(true);
    // The dashes appear as long as the field is empty, so a missing value does not look like a
    // concentration of 0.
    aeConcentration->setPlaceholderText("--");
    auto* top = new QFormLayout;
    top->addRow("Concentration: ", aeConcentration);
    layout->addLayout(top);

    auto* input = new QGroupBox("Input", this);
    auto* form = new QFormLayout(input);
    aeMolWeight = numberEdit("aeMolWeight");
    aeSampleWeight = numberEdit("aeSampleWeight");
    aeSolventVolume = numberEdit("aeSolventVolume");
    form->addRow("Molecular Weight:", aeMolWeight);
    form->addRow("Sample Weight:", aeSampleWeight);
    form->addRow("Solvent volume:", aeSolventVolume);
    AdvMetroButton3 = new QPushButton("Calculate", this);
    AdvMetroButton3->setObjectName("AdvMetroButton3");
    form->addRow(AdvMetroButton3);
    layout->addWidget(input);

    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(AdvMetroButton3, &QPushButton::clicked, this, &TConcWeightDia::Calculate);
}

// Shows the value stored in the chosen record; without a valid choice the field keeps its text.
void TConcWeightDia::showConcentration()
{
    const int index = chosen();
    if (index >= 0)
        aeConcentration->setText(
            QString::fromStdString(formatG(view_->Spektren[static_cast<std::size_t>(index)]->Konzentration, 5)));
}

// The list is refilled before the concentration is shown, because the value is looked up through
// the current list index.
void TConcWeightDia::FormActivate()
{
    TConcentrationDialog::FormActivate();
    aeMolWeight->setText("0");
    aeSampleWeight->setText("0");
    aeSolventVolume->setText("0");
    showConcentration();
    if (view_)
        HighlightSpectrum(*view_, aocbSpectra_List->currentIndex());
}

// Only the concentration follows the selection. The three inputs stay, so the same weights can be
// applied to another spectrum.
void TConcWeightDia::SpectraListChange()
{
    TConcentrationDialog::SpectraListChange();
    showConcentration();
}

void TConcWeightDia::Calculate()
{
    const int index = chosen();
    if (index < 0)
        return;
    runReported([&] {
        const double M = numberOf(aeMolWeight);
        const double m = numberOf(aeSampleWeight);
        const double V = numberOf(aeSolventVolume);
        // Written as a negated test so that a NaN is turned away as well. Nothing is stored unless
        // all three inputs are positive, which also rules out a division by zero.
        if (!(M > 0 && m > 0 && V > 0))
            return;
        // With m in mg, M in g/mol and V in ml the result is in mol/l. Example: m = 50, M = 250, V
        // = 10 gives 0.0002 mol in 0.01 l, so 0.02.
        const double c = ((m / 1000) / M) / (V / 1000);
        const std::string shown = formatG(c, 4);
        aeConcentration->setText(QString::fromStdString(shown));
        // The record keeps the digits shown.
        view_->Spektren[static_cast<std::size_t>(index)]->Konzentration = StrToFloat(shown);
    });
}

} // namespace ardeno
