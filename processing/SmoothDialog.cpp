/*
 * Shows one spectrum smoothed while the method and its parameters are being set, then applies the
 * smoothing through the base class. SmoothSpek is handed no parameters, so a change in the
 * controls is first written to the program options and smoothing settings, and the preview is
 * recalculated after that. The index of the open tab serves as the stored smoothing type. While
 * the controls are being loaded, the starting flag holds back the writing. On closing, the
 * settings are written once more, the preview is removed, and the results are computed afresh from
 * the sources.
 */
#include "processing/SmoothDialog.h"

#include "core/Arithmetic.h"
#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "core/StatusFeedback.h"
#include "view/SpectraFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ardeno {

// The copy gives SmoothSpek a target of the right size that already carries the source's texts;
// the source itself is not changed.
SpekPtr SmoothedCopy(const Spek_Type& source, const Achsdata& achsen)
{
    SpekPtr result = CopySpek(source, true);
    SmoothSpek(*result, source, achsen);
    return result;
}

namespace {

QSpinBox* spin(QWidget* parent, const char* name, int low, int high, int step = 1)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(low, high);
    s->setSingleStep(step);
    return s;
}

} // namespace

TAdvSmoothDia::TAdvSmoothDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_Smooth_treatall, &options().Process_Smooth_RemoveOriginal,
                        &options().Process_Smooth_KeepLegend},
                       Shape{}, parent)
{
    setObjectName("AdvSmoothDia");
    setWindowTitle(smoothdialogtext::Caption);

    AdvOfficePager11 = new QTabWidget(this);
    AdvOfficePager11->setObjectName("AdvOfficePager11");
    // The dialog is as wide as its four tabs: none hides behind scroll arrows.
    AdvOfficePager11->setUsesScrollButtons(false);
    AdvOfficePager11->setElideMode(Qt::ElideNone);
    // The page starts without a parent, and addTab gives it to the tab widget. QFormLayout
    // installs itself on the page, which is what form() relies on for its unchecked cast.
    auto page = [this](const char* name, const char* caption) {
        auto* w = new QWidget;
        w->setObjectName(name);
        new QFormLayout(w);
        AdvOfficePager11->addTab(w, caption);
        return w;
    };
    auto form = [](QWidget* w) { return static_cast<QFormLayout*>(w->layout()); };

    // The order of the page() calls fixes the tab indexes, and these are saved as the smoothing
    // type: 0 moving average, 1 Savitsky-Golay, 2 percentile, 3 baseline selective. Reordering
    // them would change the meaning of saved options.
    aop_MovingAverage = page("aop_MovingAverage", "moving average");
    ase_MovAveSize = spin(aop_MovingAverage, "ase_MovAveSize", 2, 200);
    aocb_MovAveShape = new QComboBox(aop_MovingAverage);
    aocb_MovAveShape->setObjectName("aocb_MovAveShape");
    aocb_MovAveShape->addItems({"rectangular", "triangular"});
    form(aop_MovingAverage)->addRow("interval:", ase_MovAveSize);
    form(aop_MovingAverage)->addRow("averaging function:", aocb_MovAveShape);

    aop_Savitsky = page("aop_Savitsky", "Savitsky-Golay");
    ase_SavitskySize = spin(aop_Savitsky, "ase_SavitskySize", 2, 200);
    ase_SavitskyOrder = spin(aop_Savitsky, "ase_SavitskyOrder", 2, 5);
    form(aop_Savitsky)->addRow("interval:", ase_SavitskySize);
    form(aop_Savitsky)->addRow("polynomial order:", ase_SavitskyOrder);

    aop_Percentile = page("aop_Percentile", "percentile filter");
    ase_PercentileSize = spin(aop_Percentile, "ase_PercentileSize", 2, 200);
    ase_PercentilValue = spin(aop_Percentile, "ase_PercentilValue", 0, 100);
    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(ase_PercentilValue);
    percentRow->addWidget(new QLabel("%", aop_Percentile));
    form(aop_Percentile)->addRow("interval:", ase_PercentileSize);
    form(aop_Percentile)->addRow("percentile:", percentRow);

    aop_BaselineSelective = page("aop_BaselineSelective", "baseline selective");
    aorgMappingType = new QGroupBox("mapped y axis range:", aop_BaselineSelective);
    aorgMappingType->setObjectName("aorgMappingType");
    auto* mappingRow = new QHBoxLayout(aorgMappingType);
    mapping_ = new QButtonGroup(this);
    const char* mappingItems[] = {"fixed range", "relative"};
    for (int k = 0; k < 2; ++k) {
        auto* r = new QRadioButton(mappingItems[k], aorgMappingType);
        r->setObjectName(k == 0 ? "aorgMappingTypeFixed" : "aorgMappingTypeRelative");
        mappingRow->addWidget(r);
        // The id is the stored AdaptiveMapping value, 0 fixed and 1 relative; aorgMappingTypeClick
        // and both settings methods depend on it.
        mapping_->addButton(r, k);
    }
    atbVerticalGradient = new QSlider(Qt::Horizontal, aop_BaselineSelective);
    atbVerticalGradient->setObjectName("atbVerticalGradient");
    atbVerticalGradient->setRange(2, 16);
    atbVerticalGradient->setTickPosition(QSlider::TicksBelow);
    atbVerticalGradient->setTickInterval(2);
    auto* gradient = new QVBoxLayout;
    gradient->addWidget(atbVerticalGradient);
    auto* ticks = new QHBoxLayout;
    const char* tickTexts[] = {"0.5", "1", "2", "3", "4"};
    for (int k = 0; k < 5; ++k) {
        if (k > 0)
            ticks->addStretch(1);
        ticks->addWidget(new QLabel(tickTexts[k], aop_BaselineSelective));
    }
    gradient->addLayout(ticks);
    aeUpperEnd = new QDoubleSpinBox(aop_BaselineSelective);
    aeUpperEnd->setObjectName("aeUpperEnd");
    aeUpperEnd->setDecimals(3);
    aeUpperEnd->setRange(0, 1e9);
    aeUpperEnd->setToolTip("with lower limit = 0");
    aseUpperPerc = spin(aop_BaselineSelective, "aseUpperPerc", 20, 500, 10);
    form(aop_BaselineSelective)->addRow(aorgMappingType);
    form(aop_BaselineSelective)->addRow("vertical gradient:", gradient);
    form(aop_BaselineSelective)->addRow("upper limit:", aeUpperEnd);
    form(aop_BaselineSelective)->addRow("% of spectrum:", aseUpperPerc);
    body()->addWidget(AdvOfficePager11);

    // Switching fires idToggled twice, off for one button and on for the other, and one call is
    // enough. The connections come last so that setting ranges and adding tabs above starts no
    // preview.
    connect(mapping_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            aorgMappingTypeClick();
    });
    connect(AdvOfficePager11, &QTabWidget::currentChanged, this, [this] { ShowSmoothedSpec(); });
    for (QSpinBox* s : {ase_MovAveSize, ase_SavitskySize, ase_SavitskyOrder, ase_PercentileSize, ase_PercentilValue,
                        aseUpperPerc})
        connect(s, &QSpinBox::valueChanged, this, [this] { ShowSmoothedSpec(); });
    connect(aocb_MovAveShape, &QComboBox::currentIndexChanged, this, [this] { ShowSmoothedSpec(); });
    connect(atbVerticalGradient, &QSlider::valueChanged, this, [this] { ShowSmoothedSpec(); });
    connect(aeUpperEnd, &QDoubleSpinBox::valueChanged, this, [this] { ShowSmoothedSpec(); });
}

void TAdvSmoothDia::aorgMappingTypeClick()
{
    // With no button checked the id is -1, which shows the percentage row.
    const bool fixed = mapping_->checkedId() == 0;
    auto* form = static_cast<QFormLayout*>(aop_BaselineSelective->layout());
    form->setRowVisible(aeUpperEnd, fixed);
    form->setRowVisible(aseUpperPerc, !fixed);
    ShowSmoothedSpec();
}

void TAdvSmoothDia::readSettings()
{
    TOperationDialog::readSettings();
    const ProgramOptions& o = options();
    const SmoothingSettings& st = smoothingSettings();
    // Saved numbers beyond the tabs are pulled in: 7 opens tab 3, -1 opens tab 0.
    AdvOfficePager11->setCurrentIndex(std::clamp(o.Process_Smooth_SmoothType, 0, 3));
    ase_MovAveSize->setValue(o.Process_Smooth_MovAveSize);
    aocb_MovAveShape->setCurrentIndex(std::clamp(o.Process_Smooth_MovAveShape, 0, 1));
    ase_SavitskySize->setValue(o.Process_Smooth_SavitskySize);
    ase_SavitskyOrder->setValue(o.Process_Smooth_SavitskyOrder);
    ase_PercentileSize->setValue(o.Process_Smooth_PercentileSize);
    ase_PercentilValue->setValue(o.Process_Smooth_PercentileValue);
    if (QAbstractButton* b = mapping_->button(std::clamp(st.AdaptiveMapping, 0, 1)))
        b->setChecked(true);
    // Called directly as well, because checking a button that is already checked emits nothing and
    // the two rows would keep their old visibility.
    aorgMappingTypeClick();
    atbVerticalGradient->setValue(st.AdaptiveGradient);
    aeUpperEnd->setValue(st.AdaptiveUpperLimit);
    // The box holds whole numbers, so a stored 99.6 appears as 100.
    aseUpperPerc->setValue(static_cast<int>(std::nearbyint(st.AdaptiveUpperPercent)));
}

void TAdvSmoothDia::writeSettings()
{
    TOperationDialog::writeSettings();
    ProgramOptions& o = options();
    SmoothingSettings& st = smoothingSettings();
    o.Process_Smooth_SmoothType = AdvOfficePager11->currentIndex();
    o.Process_Smooth_MovAveSize = ase_MovAveSize->value();
    o.Process_Smooth_MovAveShape = aocb_MovAveShape->currentIndex();
    o.Process_Smooth_SavitskySize = ase_SavitskySize->value();
    o.Process_Smooth_SavitskyOrder = ase_SavitskyOrder->value();
    o.Process_Smooth_PercentileSize = ase_PercentileSize->value();
    o.Process_Smooth_PercentileValue = ase_PercentilValue->value();
    st.AdaptiveMapping = std::max(0, mapping_->checkedId());
    // The raw slider position from 2 to 16 is stored, not the 0.5 to 4 printed under the slider.
    st.AdaptiveGradient = atbVerticalGradient->value();
    st.AdaptiveUpperLimit = aeUpperEnd->value();
    st.AdaptiveUpperPercent = aseUpperPerc->value();
}

SpekPtr TAdvSmoothDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    // Null stands for no result. ShowSmoothedSpec has the same limit, so preview and result agree
    // on which spectra can be smoothed: 3 values are enough, 2 are not.
    if (source.AnzahlWerte <= 2)
        return nullptr;
    return SmoothedCopy(source, achsen);
}

void TAdvSmoothDia::ShowSmoothedSpec()
{
    TFrameSpectra* v = view();
    if (!v)
        return;
    // During loading the controls are set one by one, and writing them back then would overwrite
    // saved settings not yet loaded.
    if (!starting)
        writeSettings();
    const int i = chosenIndex();
    if (i < 0 || v->Spektren[static_cast<std::size_t>(i)]->AnzahlWerte <= 2)
        return;
    const Spek_Type& source = *v->Spektren[static_cast<std::size_t>(i)];
    // A preview is reused while the number of values matches; going from a spectrum of 401 values
    // to one of 201 discards it, as its values would not fit.
    if (preview() && previewIndex() >= 0 && preview()->AnzahlWerte != source.AnzahlWerte)
        removePreview();
    // An index below 0 means the view does not hold the preview, so a new one is built.
    if (!preview() || previewIndex() < 0) {
        SpekPtr p = CopySpekWithLists(source);
        // The zeros just make room for the result, one entry for each source value, before
        // SmoothSpek fills them in.
        p->OrdinatenWerte.assign(static_cast<std::size_t>(source.AnzahlWerte), 0.0);
        p->AnzahlWerte = source.AnzahlWerte;
        p->Text3 = opdialog::dontStackMarker(i);
        addPreview(std::move(p));
    }
    // Checked again after addPreview, as the preview is dereferenced next.
    if (previewIndex() < 0)
        return;
    try {
        SmoothSpek(*preview(), source, v->Achsen);
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
    placePreview(i);
}

void TAdvSmoothDia::applyOnClose()
{
    // Has to come before applyPattern, since compute() takes no parameters from the controls.
    writeSettings();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor balances the override cursor on leaving the function, also when an exception
    // passes through; Qt stacks these cursors, so one left over would stay.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    const double start = TickCountMs();
    // The undo snapshot holds the view without the preview. The chosen spectrum's result is
    // computed again from it, so it carries the source's own texts, not the preview's marker.
    removePreview();
    const bool all = aocb_AlleRechnen->isChecked();
    applyPattern();
    if (all) {
        // Milliseconds become seconds, 1500 giving 1.5; the time includes removing the preview.
        const double seconds = (TickCountMs() - start) / 1000.0;
        SetStatusPanel(3, " smooth time: " + FloatToStr(seconds) + " sec\r\n");
    }
}

} // namespace ardeno
