/*
 * Removes scatter bands from fluorescence spectra with the bands, fill type, excitation bandwidth
 * and solvent set in the dialog. The choices live in options().RemoveScatterSettings: readSettings
 * fills the controls from there and writeSettings puts them back. applyOnClose stores the choices
 * first, then checks that a band is selected and that the spectra qualify, and only then calls
 * applyPattern. compute makes the new spectrum for one source, so the settings have to be stored
 * before it runs.
 */
#include "processing/RemoveScatterDialog.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Spikes.h"
#include "core/Utils.h"
#include "processing/Fluorescence.h"
#include "view/SpectraFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ardeno {

// An excitation wavelength of zero or below counts as not assigned.
bool scatterRemovalSuitable(const Spek_Type& s)
{
    // In the numbering of resampletext::yTypeName these are absorbance (2), relative intensity
    // (5), counts (9), counts per second (10) and arbitrary units (11). Code 14, counts/(sec*mW),
    // is not accepted.
    const int y = s.yachse;
    return s.AnzahlWerte >= 3 && s.Wellenlaenge > 0 && s.xachse == xunit::Nanometer &&
           (y == 2 || y == 5 || y == 9 || y == 10 || y == 11);
}

// The base class is handed the addresses of three flags in the options, not their values, so the
// options object has to outlive the dialog.
TRemoveScatterDia::TRemoveScatterDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().RemoveScatterSettings.alle, &options().RemoveScatterSettings.loesch,
                        &options().RemoveScatterSettings.keeplegend},
                       Shape{}, parent)
{
    setObjectName("RemoveScatterDia");
    setWindowTitle(scattertext::Caption);

    auto* filling = new QGroupBox("interpolation/ filling type", this);
    auto* fillingColumn = new QVBoxLayout(filling);
    aorg_InterpolationType = new QGroupBox("replace by", filling);
    aorg_InterpolationType->setObjectName("aorg_InterpolationType");
    auto* radios = new QHBoxLayout(aorg_InterpolationType);
    interpolation_ = new QButtonGroup(this);
    // The position in this list is the button id and also the stored Interp_Type: 0 zeroes, 1
    // straight line, 2 interpolated curve. Reordering the items would change the meaning of
    // settings already stored.
    const char* items[] = {"zeroes", "straight line", "interpolated curve"};
    for (int k = 0; k < 3; ++k) {
        auto* r = new QRadioButton(items[k], aorg_InterpolationType);
        r->setObjectName(QString("aorg_InterpolationType%1").arg(k));
        radios->addWidget(r);
        interpolation_->addButton(r, k);
    }
    fillingColumn->addWidget(aorg_InterpolationType);
    body()->addWidget(filling);

    auto* bands = new QGroupBox("scatter peak types", this);
    auto* grid = new QGridLayout(bands);
    const auto check = [bands](const char* name, const char* caption) {
        auto* c = new QCheckBox(caption, bands);
        c->setObjectName(name);
        return c;
    };
    aocb_Rayleigh1 = check("aocb_Rayleigh1", "remove Rayleigh peaks (1st order)");
    aocb_Rayleigh2 = check("aocb_Rayleigh2", "remove Rayleigh peaks (2nd order)");
    // The caption ends with the label for the solvent list, which stands beside it in the same
    // grid row.
    aocb_Raman = check("aocb_Raman", "remove Raman peaks         solvent:");
    aocb_RamanSolvents = new QComboBox(bands);
    aocb_RamanSolvents->setObjectName("aocb_RamanSolvents");
    aocb_RamanSolvents->setToolTip("Select solvent");
    ae_ExBandwidth = new QLineEdit(bands);
    ae_ExBandwidth->setObjectName("ae_ExBandwidth");
    grid->addWidget(aocb_Rayleigh1, 0, 0, 1, 3);
    grid->addWidget(aocb_Rayleigh2, 1, 0, 1, 3);
    grid->addWidget(aocb_Raman, 2, 0);
    grid->addWidget(aocb_RamanSolvents, 2, 1, 1, 2);
    grid->addWidget(new QLabel("excitation bandwidth", bands), 3, 0);
    grid->addWidget(ae_ExBandwidth, 3, 1);
    grid->addWidget(new QLabel(" nm", bands), 3, 2);
    body()->addWidget(bands);
}

void TRemoveScatterDia::readSettings()
{
    TOperationDialog::readSettings();
    const TRemoveScatter& st = options().RemoveScatterSettings;
    // A stored value outside the three buttons is pulled to the nearest one: 7 selects the curve,
    // -1 the zeroes.
    if (QAbstractButton* b = interpolation_->button(std::clamp(st.Interp_Type, 0, 2)))
        b->setChecked(true);
    aocb_Rayleigh1->setChecked(st.rayleigh1);
    aocb_Rayleigh2->setChecked(st.rayleigh2);
    aocb_Raman->setChecked(st.raman);
    // The chosen spectrum's own bandwidth where it has one.
    double bandwidth = st.Bandwidth;
    // An ExBandbreite of -1 means the spectrum has none. With a stored setting of 5 and a spectrum
    // value of 2.5 the field shows 2.5, and writeSettings then stores 2.5 as the new setting.
    const int i = chosenIndex();
    if (i >= 0 && view()->Spektren[static_cast<std::size_t>(i)]->ExBandbreite != -1)
        bandwidth = view()->Spektren[static_cast<std::size_t>(i)]->ExBandbreite;
    ae_ExBandwidth->setText(QString::fromStdString(formatG(bandwidth, 4)));

    RamanSolvents.clear();
    aocb_RamanSolvents->clear();
    // If the table cannot be loaded, the message is shown and the list stays empty. The dialog
    // still opens, and writeSettings then leaves the stored solvent and shift alone.
    try {
        RamanSolvents = ramanBandLines();
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
    // Items are added in the order of RamanSolvents, because writeSettings uses the list index to
    // find the line again.
    for (const std::string& line : RamanSolvents)
        aocb_RamanSolvents->addItem(QString::fromStdString(parseRamanSolvent(line).name));
    // A solvent name that is not in the table gives index -1, so nothing is selected.
    aocb_RamanSolvents->setCurrentIndex(aocb_RamanSolvents->findText(QString::fromStdString(st.solvent)));
}

void TRemoveScatterDia::writeSettings()
{
    TOperationDialog::writeSettings();
    TRemoveScatter& st = options().RemoveScatterSettings;
    st.rayleigh1 = aocb_Rayleigh1->isChecked();
    st.rayleigh2 = aocb_Rayleigh2->isChecked();
    st.raman = aocb_Raman->isChecked();
    // checkedId is -1 when no button is checked, which is stored as 0, the zeroes.
    st.Interp_Type = std::max(0, interpolation_->checkedId());
    std::string text = ae_ExBandwidth->text().toStdString();
    LocalizeDecimalSeparator(text);
    // If an Error is thrown here, the band flags and fill type above are already stored, while
    // bandwidth and solvent keep their old values.
    st.Bandwidth = StrToFloat(text);
    const int solvent = aocb_RamanSolvents->currentIndex();
    if (solvent >= 0 && solvent < static_cast<int>(RamanSolvents.size())) {
        const RamanSolvent r = parseRamanSolvent(RamanSolvents[static_cast<std::size_t>(solvent)]);
        st.solvent = r.name;
        if (r.shift)
            st.Ramanshift = *r.shift;
    }
}

// RemoveScatter has to fill result, as it is dereferenced right after. Without keeplegend a legend
// "A" becomes "A scatter peaks interpolated"; the suffix brings its own leading space.
SpekPtr TRemoveScatterDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    SpekPtr result;
    RemoveScatter(result, source, 5, 4, achsen);
    result->Text1 = options().RemoveScatterSettings.keeplegend ? source.Text1.str()
                                                               : source.Text1.str() + scattertext::Suffix;
    return result;
}

void TRemoveScatterDia::applyOnClose()
{
    // An Error from storing the settings ends the operation with its message, before any spectrum
    // is touched.
    try {
        writeSettings();
    } catch (const Error& e) {
        prompts().showError(e.what());
        return;
    }
    const TRemoveScatter& st = options().RemoveScatterSettings;
    // With no band selected there is nothing to remove; the settings just stored are kept.
    if (!st.rayleigh1 && !st.rayleigh2 && !st.raman)
        return;
    const SpekList& spectra = view()->Spektren;
    bool suitable = false;
    if (st.alle) {
        // One unsuitable spectrum is enough to refuse the whole run. For an empty list all_of
        // yields true.
        suitable = std::all_of(spectra.begin(), spectra.end(), [](const SpekPtr& s) { return scatterRemovalSuitable(*s); });
    } else {
        const int i = chosenIndex();
        // The test for i >= 0 must come first, since -1 would index outside the list.
        suitable = i >= 0 && scatterRemovalSuitable(*spectra[static_cast<std::size_t>(i)]);
    }
    if (!suitable) {
        pushUndo(undoText());
        ShowMessage(scattertext::Unsuitable);
        return;
    }
    applyPattern();
}

} // namespace ardeno
