/*
 * Lets the user pick a linear, adaptive or scattering baseline, previews it live and subtracts it
 * when the dialog closes with apply. Control values travel through the shared options and
 * smoothing settings: the controls are written there first, and the baseline computation is called
 * with nothing but records and axes. A control change leads to ShowBaseline, which keeps one
 * preview record inside the view's own list of spectra. That record must therefore be taken out
 * before the apply counts or changes spectra. The apply computes a baseline into a working record,
 * subtracts it, and appends the results as one undo step.
 */
#include "processing/BaselineDialog.h"

#include "core/Arithmetic.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "core/Statistics.h"
#include "view/SpectraFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ardeno {

namespace {

// The settings are doubles but a slider holds whole numbers. Halves go to the even neighbour in
// the default rounding mode: 2.5 becomes 2, 3.5 becomes 4. After the next writeSettings the stored
// value is whole too.
int sliderPosition(double v) { return static_cast<int>(std::nearbyint(v)); }

// The busy cursor for as long as it lives.
struct WaitCursor {
    // Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
    // covers early returns and exceptions alike.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would call the restore a second time and take off a cursor set by someone else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The preview skips this smoothing, so on a noisy spectrum the baseline applied can differ
// slightly from the one shown.
void ApplyBaselineOf(SpekPtr& baseline, const Spek_Type& source, const Achsdata& achsen)
{
    // A five-point running mean first, so that noise does not pull the baseline down.
    SpekPtr smoothed = CopySpek(source, true);
    SmoothSpectrum(*smoothed, source, smoothkind::MovingAverage, 0, 4, achsen);
    BaselineSpek(baseline, *smoothed, achsen);
}

// Returns null for a spectrum without points, and callers must check for that. Neither source nor
// baseline is changed; errors from the subtraction pass through to the caller.
SpekPtr BaselineCorrectedSpek(const Spek_Type& source, const Spek_Type& baseline, const Achsdata& achsen,
                              bool keepLegend)
{
    const int n = source.AnzahlWerte;
    if (n <= 0)
        return nullptr;
    double x1 = GetXWert(source, 0, achsen);
    double x2 = GetXWert(source, n - 1, achsen);
    // The subtraction works on absorbance values; the view's own axes stay as they are.
    Achsdata absorbance = achsen;
    absorbance.YTyp = yunit::Absorbance;
    // Points either at the source or at the bridged copy. That copy is declared out here because
    // it has to live until the subtraction is finished.
    const Spek_Type* minuend = &source;
    SpekPtr bridged;
    // Either end may be the negative one, so both are tested: a spectrum running from 100 down to
    // -100 qualifies by its last point.
    if (coreSettings().EditionVariant == edition::Kwp && (source.StartX < -20 || x2 < -20)) {
        const double w = smoothingSettings().AdaptiveBridgeHalfWidth;
        bridged = CopySpek(source, true);
        // The bridge is written into the copy, so the user's spectrum keeps its values in that
        // range.
        BridgeRange(*bridged, source, achsen, -w, w);
        minuend = bridged.get();
    }
    SpekPtr result;
    SubtractSpektren(result, *minuend, baseline, x1, x2, absorbance);
    // Set after the subtraction, so this text replaces whatever legend the result had by then. It
    // comes from the source, not from the bridged copy.
    result->Text1 = keepLegend ? source.Text1.str() : source.Text1 + baselinetext::Corrected;
    return result;
}

TAdvBaseline::TAdvBaseline(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_Baseline_treatall, &options().Process_Baseline_RemoveOriginal,
                        &options().Process_Baseline_KeepLegend},
                       Shape{}, parent)
{
    setObjectName("AdvBaseline");
    setWindowTitle(baselinetext::Caption);

    AdvOfficePager11 = new QTabWidget(this);
    AdvOfficePager11->setObjectName("AdvOfficePager11");
    // Every page gets its grid layout here; slider() relies on that when it casts the page's
    // layout to QGridLayout.
    auto page = [this](const char* name, const char* caption) {
        auto* w = new QWidget;
        w->setObjectName(name);
        new QGridLayout(w);
        AdvOfficePager11->addTab(w, caption);
        return w;
    };
    // The order of the pages is the stored baseline type: 0 linear, 1 adaptive, 2 scattering.
    // Rearranging the tabs would change the meaning of saved settings.
    aop_Linear = page("aop_Linear", "linear");
    aop_Adaptive = page("aop_Adaptive", "adaptive");
    aop_Scattering = page("aop_Scattering", "scattering");

    atbLinearSlope = slider(aop_Linear, "atbLinearSlope", "slope:", -100, 100, {"counter-clockwise", "0", "clockwise"},
                            lLinSlopeValue, "lLinSlopeValue");
    atbLinearOffset =
        slider(aop_Linear, "atbLinearOffset", "offset:", -100, 100, {"down", "0", "up"}, lLinOffsetValue, "lLinOffsetValue");
    atbAdaptiveCoarseness = slider(aop_Adaptive, "atbAdaptiveCoarseness", "coarseness:", 0, 100,
                                   {"0%", "25%", "50%", "75%", "100%"}, lAdaptiveCoarsenessValue,
                                   "lAdaptiveCoarsenessValue");
    atbAdaptiveOffset = slider(aop_Adaptive, "atbAdaptiveOffset", "offset:", -100, 100, {"down", "0", "up"},
                               lAdaptiveOffsetValue, "lAdaptiveOffsetValue");
    atbScatteringSpread = slider(aop_Scattering, "atbScatteringSpread", "vertical spread:", -100, 100,
                                 {"compressed", "0", "expanded"}, lScattSpreadValue, "lScattSpreadValue");
    atbScatteringOffset = slider(aop_Scattering, "atbScatteringOffset", "offset:", -100, 100, {"down", "0", "up"},
                                 lScattOffsetValue, "lScattOffsetValue");

    RadioGroupScatteringPower = new QGroupBox("Power", aop_Scattering);
    RadioGroupScatteringPower->setObjectName("RadioGroupScatteringPower");
    auto* powerRow = new QHBoxLayout(RadioGroupScatteringPower);
    power_ = new QButtonGroup(this);
    // The button id is the power minus 2, so ids 0, 1 and 2 stand for powers 2, 3 and 4.
    // readSettings and writeSettings convert with the same offset.
    for (int k = 0; k < 3; ++k) {
        auto* r = new QRadioButton(QString::number(k + 2), RadioGroupScatteringPower);
        r->setObjectName("RadioScatteringPower" + QString::number(k + 2));
        powerRow->addWidget(r);
        power_->addButton(r, k);
    }
    static_cast<QGridLayout*>(aop_Scattering->layout())->addWidget(RadioGroupScatteringPower, 4, 0, 1, 3);
    body()->addWidget(AdvOfficePager11);

    aocb_CreateBaseline = new QCheckBox("create baseline spectrum", this);
    aocb_CreateBaseline->setObjectName("aocb_CreateBaseline");
    aocb_IndividualBaselines = new QCheckBox("individual baselines", this);
    aocb_IndividualBaselines->setObjectName("aocb_IndividualBaselines");
    body()->addWidget(aocb_CreateBaseline);
    body()->addWidget(aocb_IndividualBaselines);

    // Signals are connected only now that all controls exist. Adding the first tab already emits
    // currentChanged, and ShowBaseline reads every slider and value label.
    connect(aocb_AlleRechnen, &QCheckBox::toggled, this, [this] { AlleRechnenClick(); });
    connect(aocb_IndividualBaselines, &QCheckBox::toggled, this, [this] { AlleRechnenClick(); });
    connect(AdvOfficePager11, &QTabWidget::currentChanged, this, [this] { ShowBaseline(); });
    connect(power_, &QButtonGroup::idClicked, this, [this] { ShowBaseline(); });
    for (QSlider* s : {atbLinearSlope, atbLinearOffset, atbAdaptiveCoarseness, atbAdaptiveOffset, atbScatteringSpread,
                       atbScatteringOffset})
        connect(s, &QSlider::valueChanged, this, [this] { ShowBaseline(); });
}

// Adds a caption with its value label, the slider, and a row of tick texts below what the page
// already holds. The value label is created here and handed back through the reference, so
// showValues can fill it later.
QSlider* TAdvBaseline::slider(QWidget* page, const char* name, const char* caption, int low, int high,
                              const QStringList& ends, QLabel*& valueLabel, const char* valueName)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, page), row, 0);
    valueLabel = new QLabel(page);
    valueLabel->setObjectName(valueName);
    grid->addWidget(valueLabel, row, 2, Qt::AlignRight);
    auto* s = new QSlider(Qt::Horizontal, page);
    s->setObjectName(name);
    s->setRange(low, high);
    s->setTickPosition(QSlider::TicksBelow);
    // One tick for each text: -100 to 100 with three texts gives 200 / 2 = 100, and 0 to 100 with
    // five gives 100 / 4 = 25. The lower limit of 1 avoids dividing by zero for a single text.
    s->setTickInterval((high - low) / std::max(1, static_cast<int>(ends.size()) - 1));
    grid->addWidget(s, row + 1, 0, 1, 3);
    auto* tickRow = new QHBoxLayout;
    for (int k = 0; k < ends.size(); ++k) {
        // Stretches go between the texts only, which keeps the first and last at the ends of the
        // slider.
        if (k > 0)
            tickRow->addStretch(1);
        tickRow->addWidget(new QLabel(ends[k], page));
    }
    grid->addLayout(tickRow, row + 2, 0, 1, 3);
    return s;
}

int TAdvBaseline::initialSelection() const
{
    // The baseline dialog starts on the last spectrum.
    return view() ? static_cast<int>(view()->Spektren.size()) - 1 : 0;
}

// Individual baselines make sense only when all spectra are treated. The disabled list keeps its
// selection, and that spectrum still supplies the common baseline when individual baselines are
// off.
void TAdvBaseline::AlleRechnenClick()
{
    const bool all = aocb_AlleRechnen->isChecked();
    aocbSpectra_List->setEnabled(!all);
    aocb_IndividualBaselines->setEnabled(all);
}

void TAdvBaseline::readSettings()
{
    TOperationDialog::readSettings();
    const ProgramOptions& o = options();
    const SmoothingSettings& st = smoothingSettings();
    aocb_CreateBaseline->setChecked(o.Process_Baseline_CreateBaseline);
    aocb_IndividualBaselines->setChecked(o.Process_Baseline_indivBaseline);
    // Clamped so that a stored value outside the three pages still selects one of them.
    AdvOfficePager11->setCurrentIndex(std::clamp(o.Process_Baseline_BaselineType, 0, 2));
    atbLinearSlope->setValue(sliderPosition(st.LinearSlope));
    atbLinearOffset->setValue(sliderPosition(st.LinearOffset));
    atbAdaptiveCoarseness->setValue(sliderPosition(st.AdaptiveCoarseness));
    atbAdaptiveOffset->setValue(sliderPosition(st.AdaptiveOffset));
    atbScatteringSpread->setValue(sliderPosition(st.ScatteringSpread));
    atbScatteringOffset->setValue(sliderPosition(st.ScatteringOffset));
    // Example: a stored power of 3 checks button 1, while 7 is clamped from 5 to 2 and checks the
    // button for power 4.
    if (QAbstractButton* b = power_->button(std::clamp(st.ScatteringPower - 2, 0, 2)))
        b->setChecked(true);
    // The box may have been left disabled by whoever opened the dialog before.
    AlleRechnenClick();
}

void TAdvBaseline::writeSettings()
{
    TOperationDialog::writeSettings();
    ProgramOptions& o = options();
    SmoothingSettings& st = smoothingSettings();
    o.Process_Baseline_CreateBaseline = aocb_CreateBaseline->isChecked();
    o.Process_Baseline_indivBaseline = aocb_IndividualBaselines->isChecked();
    o.Process_Baseline_BaselineType = AdvOfficePager11->currentIndex();
    st.LinearSlope = atbLinearSlope->value();
    st.LinearOffset = atbLinearOffset->value();
    st.AdaptiveCoarseness = atbAdaptiveCoarseness->value();
    st.AdaptiveOffset = atbAdaptiveOffset->value();
    st.ScatteringSpread = atbScatteringSpread->value();
    st.ScatteringOffset = atbScatteringOffset->value();
    // checkedId is -1 while no button is checked; the lower limit turns that into power 2.
    st.ScatteringPower = std::max(0, power_->checkedId()) + 2;
}

void TAdvBaseline::showValues()
{
    lLinSlopeValue->setText(QString::number(atbLinearSlope->value()));
    lLinOffsetValue->setText(QString::number(atbLinearOffset->value()));
    lAdaptiveCoarsenessValue->setText(QString::number(atbAdaptiveCoarseness->value()));
    lAdaptiveOffsetValue->setText(QString::number(atbAdaptiveOffset->value()));
    lScattSpreadValue->setText(QString::number(atbScatteringSpread->value()));
    lScattOffsetValue->setText(QString::number(atbScatteringOffset->value()));
}

// Runs on each control change and on each change of the selected spectrum. It saves the controls,
// makes sure a preview record on the right grid exists, and recomputes that record in place.
void TAdvBaseline::ShowBaseline()
{
    TFrameSpectra* v = view();
    if (!v)
        return;
    // Filling the controls emits their change signals. Writing back at that time would overwrite
    // settings not yet read with the old positions of the remaining controls.
    if (!starting)
        writeSettings();
    showValues();
    // Spectra with two points or fewer get no new preview; the apply uses the same limit.
    const int i = chosenIndex();
    if (i < 0 || v->Spektren[static_cast<std::size_t>(i)]->AnzahlWerte <= 2)
        return;
    const Spek_Type& source = *v->Spektren[static_cast<std::size_t>(i)];
    if (preview() && previewIndex() >= 0) {
        const Spek_Type& p = *preview();
        // The preview is overwritten point by point on its own grid, so one with another length,
        // start or step cannot be reused for this spectrum.
        if (p.AnzahlWerte != source.AnzahlWerte || p.StartX != source.StartX || p.dX != source.dX)
            removePreview();
    }
    if (!preview() || previewIndex() < 0) {
        SpekPtr p = CopySpek(source, false);
        p->Text1 = std::string(smoothtext::BaselineFor) + source.Text1.str();
        p->Text3 = opdialog::dontStackMarker(i);
        // The record gets its full length before it joins the view, one zero for each point of the
        // source.
        p->OrdinatenWerte.assign(static_cast<std::size_t>(source.AnzahlWerte), 0.0);
        p->AnzahlWerte = source.AnzahlWerte;
        p->PixelWerte.clear();
        p->WlWerte.clear();
        addPreview(std::move(p));
    }
    // Read again because the record may have just been added; without a valid index there is
    // nothing to compute into.
    const int index = previewIndex();
    if (index < 0)
        return;
    // The preview is computed from the unsmoothed spectrum, into the record on its grid.
    try {
        BaselineSpek(v->Spektren[static_cast<std::size_t>(index)], source, v->Achsen);
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
    adoptPreview(index);
    placePreview(i);
}

// Works on the spectrum chosen in the list or on all of them. Every check that ends in doing
// nothing for lack of points comes before the undo step.
void TAdvBaseline::applyOnClose()
{
    TFrameSpectra* v = view();
    writeSettings();
    const WaitCursor wait;
    // The preview sits in the same list as the real spectra. Left there, it would be counted in n
    // and corrected along with them.
    removePreview();
    const ProgramOptions& o = options();
    const bool all = aocb_AlleRechnen->isChecked();
    const bool remove = aocb_OrgLoeschen->isChecked();
    const bool keep = aocb_KeepLegend->isChecked();
    const bool create = o.Process_Baseline_CreateBaseline;
    const int chosen = chosenIndex();
    // When all are treated, a single spectrum of two points or fewer is enough to call off the
    // whole run.
    auto tooShort = [](const SpekPtr& s) { return s->AnzahlWerte <= 2; };
    // Nothing will be done: leave the undo stack alone.
    if (all ? std::any_of(v->Spektren.begin(), v->Spektren.end(), tooShort) || v->Spektren.empty()
            : chosen < 0 || tooShort(v->Spektren[static_cast<std::size_t>(chosen)]))
        return;
    pushUndo(undoText());
    // Fixed before the loop, because the results lengthen the list and must not be corrected in
    // turn.
    const int n = static_cast<int>(v->Spektren.size());
    const Achsdata achsen = v->Achsen;
    SpekPtr working = NewSpek();
    // An error is shown and becomes a null result, so when all are treated the loop carries on
    // with the next spectrum.
    auto correct = [&](int k) -> SpekPtr {
        try {
            return BaselineCorrectedSpek(*v->Spektren[static_cast<std::size_t>(k)], *working, achsen, keep);
        } catch (const Error& e) {
            ShowMessage(e.what());
            return nullptr;
        }
    };

    if (all) {
        const bool individual = o.Process_Baseline_indivBaseline;
        if (!individual) {
            if (chosen < 0)
                return;
            ApplyBaselineOf(working, *v->Spektren[static_cast<std::size_t>(chosen)], achsen);
        }
        // Marks by original index which spectra gave a result. If the second of three fails, this
        // ends as true, false, true and only the first and third can be removed.
        std::vector<bool> produced(static_cast<std::size_t>(n), false);
        // The view is asked for again at each step, since it may be gone after a message was
        // shown.
        for (int k = 0; k < n && view(); ++k) {
            if (individual)
                ApplyBaselineOf(working, *v->Spektren[static_cast<std::size_t>(k)], achsen);
            SpekPtr result = correct(k);
            if (!result || !view())
                continue;
            // A copy is added because the working record is filled again for the next spectrum.
            if (create)
                appendResult(CopySpek(*working, true), nullptr);
            appendResult(std::move(result), nullptr);
            produced[static_cast<std::size_t>(k)] = true;
        }
        // Removal waits until the loop is over; removing earlier would shift the indexes that k
        // and produced refer to.
        if (remove && view()) {
            removeSpectra(produced);
            if (v->Flipping)
                updateFlipping(true);
        }
        return;
    }

    ApplyBaselineOf(working, *v->Spektren[static_cast<std::size_t>(chosen)], achsen);
    SpekPtr result = correct(chosen);
    if (!result || !view())
        return;
    if (create)
        appendResult(CopySpek(*working, true), nullptr);
    // Read before the removal, after which this index no longer belongs to the original.
    const TColor colour = v->Spektren[static_cast<std::size_t>(chosen)]->Farbe;
    if (remove)
        v->RemoveSpectrum(chosen);
    // The result takes over the original's colour only when it replaces it.
    appendResult(std::move(result), remove ? &colour : nullptr);
    if (remove && v->Flipping)
        updateFlipping(true);
}

} // namespace ardeno
