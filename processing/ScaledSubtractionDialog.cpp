/*
 * Lets the user tune a factor, previews one spectrum scaled by it and subtracted from another, and
 * turns this into lasting results on apply. The slider sets the number box, the box writes the
 * factor to the shared record, and the two previews are calculated from there. The previews are
 * ordinary entries in the view's own list of spectra, so they are tracked by pointer and have to
 * be taken out before an undo snapshot, a run over all spectra or closing. Applying keeps a copy
 * of the scaled preview, removes both and calculates the results from that copy.
 */
#include "processing/ScaledSubtractionDialog.h"

#include "core/Arithmetic.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "processing/DialogControls.h"
#include "processing/OperationRecords.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ardeno {

// The scale has 250 steps to a decade and ends at 0.1 and 10. For 2.5, log10 times 250 is 99.485,
// so position 99, which sliderFactor turns back into 2.489; 20 would give 325 and stops at 250.
int factorSliderPosition(double factor)
{
    // Written as a negation so that NaN lands here too, along with zero and negative factors; NaN
    // has no defined conversion to int.
    if (!(factor > 0))
        return -250;
    return static_cast<int>(std::clamp(std::nearbyint(std::log10(factor) * 250), -250.0, 250.0));
}

double sliderFactor(int position) { return std::pow(10.0, position / 250.0); }

namespace {

TOperationDialog::Shape scaledShape()
{
    TOperationDialog::Shape s;
    s.secondList = true;
    s.buttons = TOperationDialog::Buttons::ApplyClose;
    return s;
}

ScaledSubtrRecord& record() { return operationRecords().ScaledSubtr; }

} // namespace

TScaledSubtrDia::TScaledSubtrDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host), {&record().treatAll, &record().removeSources, &record().keepLegend},
                       scaledShape(), parent)
{
    setObjectName("ScaledSubtrDia");
    setWindowTitle("scaled spectra subtraction");
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(layout->indexOf(aocbSpectra_List2), new QLabel("minus", this));
    ApplyButton->setDefault(true);

    apAdaptManual = new QWidget(this);
    apAdaptManual->setObjectName("apAdaptManual");
    auto* manual = new QVBoxLayout(apAdaptManual);
    atbFactorTracker = new QSlider(Qt::Horizontal, apAdaptManual);
    atbFactorTracker->setObjectName("atbFactorTracker");
    atbFactorTracker->setRange(-250, 250);
    auto* ticks = new QHBoxLayout;
    for (const char* t : {"0.1", "0.25", "1.0", "2.5", "10"}) {
        ticks->addWidget(new QLabel(t, apAdaptManual));
        ticks->addStretch(1);
    }
    ae_calcfactor = floatEdit(apAdaptManual, "ae_calcfactor", 4);
    ae_calcfactor->setSpecialValueText("--");
    manual->addWidget(atbFactorTracker);
    manual->addLayout(ticks);
    manual->addWidget(ae_calcfactor);

    apAdaptAutomat = new QWidget(this);
    apAdaptAutomat->setObjectName("apAdaptAutomat");
    auto* bounds = new QFormLayout(apAdaptAutomat);
    aseLeft = floatEdit(apAdaptAutomat, "aseLeft", 2);
    aseRight = floatEdit(apAdaptAutomat, "aseRight", 2);
    bounds->addRow("left", aseLeft);
    bounds->addRow("right", aseRight);
    aorgAdaptionMode = new TRadioGroup("aorgAdaptionMode", "adaption mode", {"manual", "area under peak"}, 2, this);
    aorgAdaptionMode->hide();
    body()->addWidget(apAdaptManual);
    body()->addWidget(apAdaptAutomat);
    body()->addWidget(aorgAdaptionMode);
    connect(aorgAdaptionMode, &TRadioGroup::clicked, this, [this](int mode) {
        apAdaptManual->setVisible(mode == 0);
        apAdaptAutomat->setVisible(mode == 1);
    });

    // The slider just sets the box, whose own handler stores the factor and redraws, so typed and
    // dragged factors take the same path.
    connect(atbFactorTracker, &QSlider::valueChanged, this,
            [this](int position) { ae_calcfactor->setValue(sliderFactor(position)); });
    connect(atbFactorTracker, &QSlider::sliderPressed, this, &TScaledSubtrDia::atbFactorTrackerMouseDown);
    connect(ae_calcfactor, &QDoubleSpinBox::valueChanged, this, [this](double factor) {
        record().ScaleFactor = factor;
        if (!starting)
            ShowScaledSubtraction();
    });
    connect(aocbSpectra_List2, &QComboBox::currentIndexChanged, this, [this] { selectionChanged(); });

    Spektrenanzahl = view ? static_cast<int>(view->Spektren.size()) : 0;
    // The window belongs to its view.
    if (view)
        connect(view, &QObject::destroyed, this, [this] {
            // QObject emits destroyed when the TFrameSpectra part of the view is already gone, so
            // the view is dropped before close() sets off the closing steps.
            forgetView();
            close();
        });
}

TScaledSubtrDia::~TScaledSubtrDia() = default;

// The shortcuts stay off until done() switches them on again. The remembered choices are corrected
// first, because the base class gets them through initialSelection() and secondSelection().
void TScaledSubtrDia::showEvent(QShowEvent* event)
{
    // Typing a factor must not run commands.
    coreSettings().ShortcutsEnabled = false;
    if (!event->spontaneous()) {
        // The view lost spectra meanwhile: the choices start again where they must.
        if (TFrameSpectra* v = view(); v && static_cast<int>(v->Spektren.size()) < Spektrenanzahl) {
            Spektrenanzahl = static_cast<int>(v->Spektren.size());
            if (Minuendnumber >= Spektrenanzahl)
                Minuendnumber = 0;
            if (Subtrahendnumber >= Spektrenanzahl)
                Subtrahendnumber = 1;
        }
    }
    TOperationDialog::showEvent(event);
}

void TScaledSubtrDia::readSettings()
{
    TOperationDialog::readSettings();
    const ScaledSubtrRecord& r = record();
    aorgAdaptionMode->setItemIndex(r.AdaptionMode);
    apAdaptManual->setVisible(r.AdaptionMode == 0);
    apAdaptAutomat->setVisible(r.AdaptionMode == 1);
    // A copy, because setting the box below runs the handler that writes the box's rounded value
    // into the same record; the exact factor is put back afterwards.
    const double factor = r.ScaleFactor;
    {
        // Unblocked, the slider would push its own stepped factor into the box, such as 2.489 for
        // 2.5.
        const QSignalBlocker block(atbFactorTracker);
        atbFactorTracker->setValue(factorSliderPosition(factor));
    }
    ae_calcfactor->setValue(factor);
    record().ScaleFactor = factor;
    aseLeft->setValue(r.AdaptLeft);
    aseRight->setValue(r.AdaptRight);
}

void TScaledSubtrDia::writeSettings()
{
    TOperationDialog::writeSettings();
    record().AdaptionMode = std::max(0, aorgAdaptionMode->itemIndex());
    record().AdaptLeft = aseLeft->value();
    record().AdaptRight = aseRight->value();
}

void TScaledSubtrDia::atbFactorTrackerMouseDown()
{
    // Typing does not move the slider, so it catches up here; with its signals blocked, the typed
    // factor survives the press unchanged.
    const QSignalBlocker block(atbFactorTracker);
    atbFactorTracker->setValue(factorSliderPosition(record().ScaleFactor));
}

void TScaledSubtrDia::selectionChanged()
{
    SpectraListChange();
    Minuendnumber = std::max(0, aocbSpectra_List->currentIndex());
    Subtrahendnumber = std::max(0, aocbSpectra_List2->currentIndex());
    ShowScaledSubtraction();
}

// Looks a preview up anew each time, since positions shift as spectra are removed. The pointer is
// compared and not followed, so a spectrum the view has already dropped gives -1, as do null and a
// missing view.
int TScaledSubtrDia::indexOf(SpekPointer p) const
{
    TFrameSpectra* v = view();
    if (!v || !p)
        return -1;
    for (std::size_t i = 0; i < v->Spektren.size(); ++i)
        if (v->Spektren[i].get() == p)
            return static_cast<int>(i);
    return -1;
}

// Clears the caller's pointer even when the view no longer held the spectrum, so no stale address
// is left in scaled_ or result_.
void TScaledSubtrDia::removeByIdentity(SpekPointer& p)
{
    if (const int i = indexOf(p); i >= 0)
        view()->RemoveSpectrum(i);
    p = nullptr;
}

SpekPointer TScaledSubtrDia::appendDrawn(SpekPtr record, bool ownLook)
{
    TFrameSpectra* v = view();
    // Taken before the move, after which the view's list owns the spectrum. The caller must have
    // made sure that there is a view.
    SpekPointer p = record.get();
    v->Spektren.push_back(std::move(record));
    const int index = static_cast<int>(v->Spektren.size()) - 1;
    if (!v->Flipping) {
        v->ChartAddSpectrum(p, ownLook);
        v->CalcPlotKurve(index);
        v->UpdateChartLegende(index);
    }
    return p;
}

SpekPtr TScaledSubtrDia::subtractScaled(const Spek_Type& from, const Spek_Type& scaled, const Achsdata& achsen) const
{
    double x1 = GetXWert(from, 0, achsen);
    // The first and last values of the minuend bound the subtraction: 401 values give indexes 0
    // and 400. With no values the index stays at 0 instead of -1.
    double x2 = GetXWert(from, std::max(0, from.AnzahlWerte - 1), achsen);
    SpekPtr result;
    SubtractSpektren(result, from, scaled, x1, x2, achsen);
    return result;
}

void TScaledSubtrDia::ShowScaledSubtraction()
{
    removeByIdentity(result_);
    removeByIdentity(scaled_);
    TFrameSpectra* v = view();
    const int m = chosenIndex(aocbSpectra_List), s = chosenIndex(aocbSpectra_List2);
    if (!v || m < 0 || s < 0)
        return;
    const Spek_Type& minuend = *v->Spektren[static_cast<std::size_t>(m)];
    const Spek_Type& subtrahend = *v->Spektren[static_cast<std::size_t>(s)];
    try {
        SpekPtr scaled;
        SpekConstOperation(scaled, subtrahend, "*", v->Achsen, "Y", true, constop::Multiply, record().ScaleFactor);
        scaled->Farbe = subtrahend.Farbe;
        scaled->Text1 = scaledsubtrtext::ScaledPrefix + subtrahend.Text1 + ")";
        // The bare name travels with the preview: ApplyScaledSubtraction builds the legend of its
        // results from it.
        scaled->Text2 = subtrahend.Text1.str();
        scaled->Text3 = opdialog::dontStackMarker(m);
        scaled->LinienArt = static_cast<std::uint8_t>(PenStyle::Dot);
        scaled->Liniendicke = 1;
        // Calculated before either spectrum is added, so an Error here does not leave a lone
        // scaled preview in the view.
        SpekPtr difference = subtractScaled(minuend, *scaled, v->Achsen);
        scaled_ = appendDrawn(std::move(scaled), true);
        difference->Text1 = scaledsubtrtext::SubtractionResult;
        difference->Text3 = opdialog::dontStackMarker(m);
        result_ = appendDrawn(std::move(difference), false);
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
    v->SpectraChart->changed();
}

void TScaledSubtrDia::ApplyScaledSubtraction()
{
    TFrameSpectra* v = view();
    if (!v)
        return;
    // No preview exists right after an earlier apply, so it is made now. If that fails, the lookup
    // below returns -1 and nothing is applied, which also guards the dereference of scaled_.
    if (!scaled_)
        ShowScaledSubtraction();
    if (indexOf(scaled_) < 0)
        return;
    // The scaled subtrahend is kept aside; the snapshot holds the view without the previews.
    SpekPtr scaled = CopySpek(*scaled_, true);
    removeByIdentity(result_);
    removeByIdentity(scaled_);
    const int subtrahend = chosenIndex(aocbSpectra_List2), minuend = chosenIndex(aocbSpectra_List);
    if (subtrahend < 0 || minuend < 0)
        return;
    pushUndo(undoText());
    writeSettings();
    const ScaledSubtrRecord& r = record();
    // For a subtrahend named dye and a factor shown as 2.5, the legend gains: ("dye" subtracted;
    // scale factor: 2.5)
    const std::string tail = " (\"" + scaled->Text2.str() + scaledsubtrtext::Subtracted +
                             formatG(r.ScaleFactor, 5) + ")";
    auto result = [&](const Spek_Type& source) -> SpekPtr {
        try {
            SpekPtr out = subtractScaled(source, *scaled, v->Achsen);
            out->Text1 = r.keepLegend ? source.Text1.str() : source.Text1 + tail;
            return out;
        } catch (const Error& e) {
            ShowMessage(e.what());
            return nullptr;
        }
    };
    if (r.treatAll) {
        // Counted before the loop so that results added by appendResult are not taken as sources.
        // With 5 spectra and subtrahend 1 the sources are 0, 2, 3 and 4, yet removal marks all 5,
        // the subtrahend included.
        const int n = static_cast<int>(v->Spektren.size());
        for (int k = 0; k < n; ++k)
            if (k != subtrahend)
                if (SpekPtr out = result(*v->Spektren[static_cast<std::size_t>(k)]))
                    appendResult(std::move(out), nullptr);
        if (r.removeSources)
            removeSpectra(std::vector<bool>(static_cast<std::size_t>(n), true));
    } else if (SpekPtr out = result(*v->Spektren[static_cast<std::size_t>(minuend)])) {
        const TColor colour = v->Spektren[static_cast<std::size_t>(minuend)]->Farbe;
        if (r.removeSources)
            v->RemoveSpectrum(minuend);
        appendResult(std::move(out), r.removeSources ? &colour : nullptr);
    }
    if (flipping())
        updateFlipping(r.removeSources);
    // Brings the count up to date, so the next showEvent does not take sources removed here for
    // spectra lost meanwhile.
    Spektrenanzahl = static_cast<int>(v->Spektren.size());
    if (r.treatAll && r.removeSources) {
        close();
        return;
    }
    // No preview until the next change of a choice or the factor.
    starting = true;
    refillLists();
    Minuendnumber = std::max(0, aocbSpectra_List->currentIndex());
    Subtrahendnumber = std::max(0, aocbSpectra_List2->currentIndex());
    starting = false;
}

void TScaledSubtrDia::cancelOnClose()
{
    // The previews sit in the view itself and would stay there after closing. Without a view the
    // pointers are just cleared.
    removeByIdentity(result_);
    removeByIdentity(scaled_);
    resetSeriesWidths();
}

void TScaledSubtrDia::done(int result)
{
    coreSettings().ShortcutsEnabled = true;
    TOperationDialog::done(result);
}

} // namespace ardeno
