/*
 * Runs a Gaussian deconvolution of spectra from a settings dialog. The dialog and the calculation
 * meet only in the shared gaussDeconvSettings(): the input fields are loaded from it and written
 * back to it, and DeconvolveBySettings reads its parameters there, not from the widgets. The
 * settings must therefore be written before a spectrum is computed. On closing, one combination of
 * check boxes gets its own loop with chosen colours; the others go through applyPattern.
 */
#include "processing/GaussianDeconvDialog.h"

#include "core/Gauss.h"
#include "core/Prompts.h"
#include "platform/Colors.h"
#include "platform/ribbon/RibbonControls.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>

namespace ardeno {

TGaussianDeconvDia::TGaussianDeconvDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&gaussDeconvSettings().TreatAll, &gaussDeconvSettings().RemoveOriginal,
                        &gaussDeconvSettings().KeepLegend},
                       Shape{}, parent)
{
    setObjectName("GaussianDeconvDia");
    setWindowTitle(gausstext::Caption);
    aorg_PeakFindingMethod = new platform::RadioGroup(
        "aorg_PeakFindingMethod", "peak finding lower threshold", {"percentage of max - min", "baseline noise level"},
        1, this);
    lAxisRange = new QLabel(this);
    lAxisRange->setObjectName("lAxisRange");
    const auto edit = [this](const char* name) {
        auto* e = new QDoubleSpinBox(this);
        e->setObjectName(name);
        // Values are rounded to five decimals, also on the way back to the settings: 0.123456 is
        // shown and later stored as 0.12346.
        e->setDecimals(5);
        e->setRange(-DBL_MAX, DBL_MAX);
        return e;
    };
    aeStart = edit("aeStart");
    aeEnd = edit("aeEnd");
    asePercMult = new QSpinBox(this);
    asePercMult->setObjectName("asePercMult");
    asePercMult->setRange(0, 1000000);
    lStart = new QLabel("start:", this);
    lEnd = new QLabel("end:", this);
    lPercMult = new QLabel(this);
    auto* form = new QFormLayout;
    form->addRow(aorg_PeakFindingMethod);
    form->addRow(lAxisRange);
    form->addRow(lStart, aeStart);
    form->addRow(lEnd, aeEnd);
    form->addRow(lPercMult, asePercMult);
    body()->addLayout(form);
    // The click stores the method at once (cancelling keeps it).
    connect(aorg_PeakFindingMethod, &platform::RadioGroup::itemClicked, this, [this](int method) {
        gaussDeconvSettings().Method = method;
        showMethod(method);
    });
}

// Both methods share aeEnd and asePercMult, so a switch changes the labels and reloads the values
// from the settings. Entries not yet written by writeSettings are replaced.
void TGaussianDeconvDia::showMethod(int method)
{
    const GaussDeconvSettings& s = gaussDeconvSettings();
    if (method == 0) {
        lAxisRange->setText("peak parameters");
        aeStart->hide();
        lStart->hide();
        lEnd->setText("peak prominence");
        aeEnd->setValue(s.Prominence);
        lPercMult->setText("threshold (%)");
        // The spin box holds whole numbers, so the fraction is cut off: 2.5 appears as 2.
        asePercMult->setValue(static_cast<int>(s.Percentage));
    } else {
        lAxisRange->setText("x axis range for noise level");
        aeStart->show();
        lStart->show();
        aeStart->setValue(s.NoiseStart);
        lEnd->setText("end");
        aeEnd->setValue(s.NoiseEnd);
        lPercMult->setText("mutiplicator");
        asePercMult->setValue(static_cast<int>(s.Multiplicator));
    }
}

void TGaussianDeconvDia::readSettings()
{
    TOperationDialog::readSettings();
    const int method = gaussDeconvSettings().Method;
    aorg_PeakFindingMethod->setItemIndex(method);
    showMethod(method);
}

void TGaussianDeconvDia::writeSettings()
{
    TOperationDialog::writeSettings();
    GaussDeconvSettings& s = gaussDeconvSettings();
    // With no button selected the index is -1, which counts as method 0.
    s.Method = std::max(aorg_PeakFindingMethod->itemIndex(), 0);
    // Only the chosen method's values are stored, because the shared fields hold nothing of the
    // other one.
    if (s.Method == 0) {
        s.Prominence = aeEnd->value();
        s.Percentage = asePercMult->value();
    } else {
        s.NoiseStart = aeStart->value();
        s.NoiseEnd = aeEnd->value();
        s.Multiplicator = asePercMult->value();
    }
}

void TGaussianDeconvDia::applyOnClose()
{
    TFrameSpectra* v = view();
    const bool all = aocb_AlleRechnen->isChecked();
    // Treat all: each result takes the palette colour of the view's last position first.
    if (all && v && !aocb_OrgLoeschen->isChecked()) {
        writeSettings();
        pushUndo(undoText());
        // The count is taken before the loop so that appended results are not deconvolved
        // themselves. view() is asked again on each turn and after each computation, as the view
        // may be gone by then.
        const int n = static_cast<int>(v->Spektren.size());
        for (int k = 0; k < n && view(); ++k) {
            SpekPtr result = computeReported(*v->Spektren[static_cast<std::size_t>(k)], v->Achsen);
            if (!result || !view())
                continue;
            // The size is read anew for each result: with three spectra the first result takes
            // colour index 2, and later ones move on as the list grows.
            const TColor colour = v->Farbskala(static_cast<int>(v->Spektren.size()) - 1);
            appendResult(std::move(result), &colour);
        }
        redrawAll();
        return;
    }
    applyPattern();
}

SpekPtr DeconvolveBySettings(const Spek_Type& source, const Achsdata& achsen)
{
    const GaussDeconvSettings& s = gaussDeconvSettings();
    SpekPtr result;
    if (s.Method == 1) {
        // The limits may be entered in either order: 500 to 400 counts the points from 400 to 500,
        // both ends included.
        const double lo = std::min(s.NoiseStart, s.NoiseEnd), hi = std::max(s.NoiseStart, s.NoiseEnd);
        int inside = 0;
        for (int i = 0; i < static_cast<int>(source.OrdinatenWerte.size()); ++i) {
            const double x = GetXWert(source, i, achsen);
            inside += x >= lo && x <= hi;
        }
        // The noise range needs at least three points of this spectrum; with two, the spectrum is
        // refused with an error naming it.
        if (inside < 3)
            throw Error(gausstext::NoiseRangeTooSmall + source.Text1.str());
        GaussDeconvolution(result, source, s.KeepLegend, 1, s.Multiplicator, s.NoiseStart, s.NoiseEnd, achsen);
    } else {
        // Here the percentage takes the multiplicator's place and the prominence that of the range
        // end; the range start is passed as 0.
        GaussDeconvolution(result, source, s.KeepLegend, 0, s.Percentage, 0, s.Prominence, achsen);
    }
    return result;
}

SpekPtr TGaussianDeconvDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    return DeconvolveBySettings(source, achsen); // a refusal is shown by computeReported
}

} // namespace ardeno
