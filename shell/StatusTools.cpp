// The tool bars under the ribbon that act on the current spectra view: the peak-label bar
// (with its second row for manual labels), the spectroscope bars and the flip bar.

#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/StatusTools.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"
#include "platform/ribbon/Ribbon.h"
#include "view/AwSlider.h"
#include "view/FlipThrough.h"
#include "view/PeakLabels.h"
#include "view/SpectraFrame.h"
#include "view/SpectroscopeImage.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace ardeno {

using platform::GlowButton;
using platform::SpinEdit;

// One set of settings for the whole program, created at the first call. It is returned by
// reference, so what the bar writes lasts when the view changes.
TSpectroscopeSettings& spectroscopeSettings()
{
    static TSpectroscopeSettings s;
    return s;
}

// Converts a wavelength into the unit of the chart's bottom axis. 500 nm becomes 1e7 / 500 = 20000
// for type 2 and 0.5 for type 4. Types 2, 3, 6 and 7 are reciprocal, so the order of two
// wavelengths is reversed there.
std::optional<double> nmInDisplayUnit(double nm, int xTyp)
{
    // Also keeps zero away from the divisions below.
    if (nm <= 0)
        return std::nullopt;
    switch (xTyp) {
    case 1: return nm;
    case 2: return 1e7 / nm;
    case 3: return 1e7 / (nm * WavenumbersPerEv);
    case 4: return nm / 1000;
    case 6: return 1e7 / (nm * WavenumbersPerKev);
    case 7: return SpeedOfLight / nm;
    default: return std::nullopt; // Raman shift and pixels have no fixed place for a wavelength
    }
}

namespace {

QFrame* bar(const QString& name, QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// The layout is created without a parent; addLayout hands it to the layout passed in, which owns
// it from then on.
QHBoxLayout* row(QBoxLayout* into)
{
    auto* r = new QHBoxLayout;
    r->setContentsMargins(6, 2, 6, 2);
    r->setSpacing(6);
    into->addLayout(r);
    return r;
}

QLabel* label(const QString& text, QWidget* parent, QHBoxLayout* r)
{
    auto* l = new QLabel(text, parent);
    r->addWidget(l);
    return l;
}

// The decimals come before the step in the parameter list, so a whole-number field with a step of
// 5 has to pass 0, 5, as the angle field does.
SpinEdit* spin(const QString& name, QWidget* parent, QHBoxLayout* r, double min, double max, int decimals = 0,
               double step = 1)
{
    auto* e = new SpinEdit(parent);
    e->setObjectName(name);
    e->setFloatMode(decimals > 0, decimals);
    e->setRange(min, max);
    e->setSingleStep(step);
    e->setFixedWidth(70);
    r->addWidget(e);
    return e;
}

QCheckBox* check(const QString& name, const QString& text, QWidget* parent, QHBoxLayout* r)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    r->addWidget(c);
    return c;
}

// A button with its picture and text (a GlowButton keeps a pressed state).
template <class Button = QToolButton>
Button* button(const QString& name, const QString& text, const char* icon, QWidget* parent, QHBoxLayout* r)
{
    auto* b = new Button(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    r->addWidget(b);
    return b;
}

// Fixes the button class to GlowButton, whose pressed state the label handlers below read through
// isDown.
GlowButton* glow(const QString& name, const QString& text, const char* icon, QWidget* parent, QHBoxLayout* r)
{
    return button<GlowButton>(name, text, icon, parent, r);
}

// Reports the release of the mouse over the flip slider's grips, and the flip interval
// field's focus (InFlipInterval).
class FlipEvents : public QObject {
public:
    // The window is the parent and deletes the filter, so win_ stays valid as long as the filter
    // exists.
    FlipEvents(TMainWin& win) : QObject(&win), win_(win) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // aseFlipIntervalChange reads this flag to tell input by the user from values set by code.
        if (watched == win_.aseFlipInterval) {
            if (event->type() == QEvent::FocusIn)
                win_.InFlipInterval = true;
            else if (event->type() == QEvent::FocusOut)
                win_.InFlipInterval = false;
        } else if (event->type() == QEvent::MouseButtonPress && watched == win_.SpectroscopeImage) {
            // A press on the picture draws it again with the present bar width and axis.
            win_.SpectroscopeViewChange();
        }
        // The base class returns false, so the events are only observed and still reach the
        // watched widgets.
        return QObject::eventFilter(watched, event);
    }

private:
    TMainWin& win_;
};

} // namespace

// Builds the bars once, from top to bottom: peak labels, spectroscope controls, spectroscope
// picture and flip bar. The peak-label and flip bars start hidden. In each bar the signals are
// connected after the fixed entries are added, so that building it does not run the handlers on
// fields that do not exist yet.
void TMainWin::buildStatusTools()
{
    // The cast is not checked: the central widget must already have a layout, and it must be a
    // QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(centralWidget()->layout());
    QWidget* host = centralWidget();
    auto* events = new FlipEvents(*this);
    statusToolEvents_ = events;

    // ---- peak labels
    auto* peaks = bar("aosbPeakLabels", host);
    aosbPeakLabels = peaks;
    auto* peakRows = new QVBoxLayout(peaks);
    peakRows->setContentsMargins(0, 0, 0, 0);
    peakRows->setSpacing(0);
    // r is the row being filled. The helpers append to it, so the order of the calls is the order
    // on the screen; the later bars use the same variable for their own rows.
    QHBoxLayout* r = row(peakRows);
    label("label type:", peaks, r);
    aocb_LabelType = new QComboBox(peaks);
    aocb_LabelType->setObjectName("aocb_LabelType");
    // The index is stored as the label type, so the order of these entries is fixed. Types from 3
    // on are custom lists, which FillPeaklabelStatusBar appends.
    aocb_LabelType->addItems({"x + y", "x only", "y only"});
    r->addWidget(aocb_LabelType);
    aocb_PeakLabelTransp = check("aocb_PeakLabelTransp", "transp.", peaks, r);
    label("threshold:", peaks, r);
    asePeakSchwelle = spin("asePeakSchwelle", peaks, r, 1, 99, 1);
    label("%  prominence:", peaks, r);
    ase_PeakProminenz = spin("ase_PeakProminenz", peaks, r, 0, 7);
    label("digits x:", peaks, r);
    ase_Peak_XDigits = spin("ase_Peak_XDigits", peaks, r, 2, 9);
    label("y:", peaks, r);
    ase_Peak_YDigits = spin("ase_Peak_YDigits", peaks, r, 2, 9);
    label("angle:", peaks, r);
    ase_Peaklabel_Winkel = spin("ase_Peaklabel_Winkel", peaks, r, 0, 90, 0, 5);
    aocb_PeakAllSpectra = check("aocb_PeakAllSpectra", "all spectra", peaks, r);
    aocbPeakSpectra_List = new QComboBox(peaks);
    aocbPeakSpectra_List->setObjectName("aocbPeakSpectra_List");
    aocbPeakSpectra_List->setFixedWidth(240);
    r->addWidget(aocbPeakSpectra_List);
    // The field shows percent from 0 to 5 in steps of 0.1, while the option holds the fraction.
    asePosTolerance = spin("asePosTolerance", peaks, r, 0, 5, 2, 0.1);
    lPosTolerance = label("%", peaks, r);
    lPosTolerance->setObjectName("lPosTolerance");
    agbManualPeakLabels = glow("agbManualPeakLabels", "manual labels", "tag-new", peaks, r);
    r->addStretch(1);
    // The second row has a widget of its own, so that agbManualPeakLabelsClick can show and hide
    // it as a whole.
    atbManualPeakLabels = new QWidget(peaks);
    atbManualPeakLabels->setObjectName("atbManualPeakLabels");
    auto* manualLayout = new QVBoxLayout(atbManualPeakLabels);
    manualLayout->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* m = row(manualLayout);
    // The four label modes work with the mouse in the chart; their commands enable them.
    agbAddCustomLabel = glow("agbAddCustomLabel", "Add custom label", "tag-new", atbManualPeakLabels, m);
    agbRemoveIndivLabel = glow("agbRemoveIndivLabel", "Remove indiv. label", "edit-delete", atbManualPeakLabels, m);
    agbMoveIndivLabel = glow("agbMoveIndivLabel", "Move label", "transform-move", atbManualPeakLabels, m);
    agbAnnotateIndivLabel = glow("agbAnnotateIndivLabel", "Annotate label", "insert-text", atbManualPeakLabels, m);
    for (GlowButton* b : {agbAddCustomLabel, agbRemoveIndivLabel, agbMoveIndivLabel, agbAnnotateIndivLabel})
        b->setEnabled(false);
    aeManualLabelText = new QLineEdit(atbManualPeakLabels);
    aeManualLabelText->setObjectName("aeManualLabelText");
    aeManualLabelText->setFixedWidth(240);
    m->addWidget(aeManualLabelText);
    m->addStretch(1);
    peakRows->addWidget(atbManualPeakLabels);
    // The height for the first row alone; agbManualPeakLabelsClick raises it to 62 when the second
    // row opens.
    peaks->setFixedHeight(40);
    peaks->hide();
    column->addWidget(peaks);

    // One handler serves all the fields. It reads the whole bar again each time, so it need not
    // know which field has changed.
    const auto peakChange = [this] { PeakLabelStatusbarChange(); };
    connect(aocb_LabelType, &QComboBox::currentIndexChanged, this, peakChange);
    connect(aocbPeakSpectra_List, &QComboBox::currentIndexChanged, this, peakChange);
    for (QCheckBox* c : {aocb_PeakLabelTransp, aocb_PeakAllSpectra})
        connect(c, &QCheckBox::toggled, this, peakChange);
    for (SpinEdit* e : {asePeakSchwelle, ase_PeakProminenz, ase_Peak_XDigits, ase_Peak_YDigits, ase_Peaklabel_Winkel,
                        asePosTolerance})
        connect(e, &SpinEdit::valueChanged, this, peakChange);
    connect(agbManualPeakLabels, &QToolButton::clicked, this, [this] { agbManualPeakLabelsClick(); });
    connect(aeManualLabelText, &QLineEdit::textChanged, this, [this] { aeManualLabelTextChange(); });

    // ---- spectroscope
    auto* scope = bar("SpectroscopeBar", host);
    SpectroscopeBar = scope;
    auto* scopeRows = new QVBoxLayout(scope);
    scopeRows->setContentsMargins(0, 0, 0, 0);
    r = row(scopeRows);
    acb_Ticks = check("acb_Ticks", "tick every", scope, r);
    ase_TickDistance = spin("ase_TickDistance", scope, r, 5, 200, 0, 5);
    label("nm", scope, r);
    aocb_GrayScale = check("aocb_GrayScale", "gray scale", scope, r);
    acb_Alignment = new QComboBox(scope);
    acb_Alignment->setObjectName("acb_Alignment");
    // The index is stored as the alignment, and SpectroscopeViewChange compares it with 1 for
    // "align to plot".
    acb_Alignment->addItems({"not aligned", "align to plot"});
    r->addWidget(acb_Alignment);
    aocb_Activate = check("aocb_Activate", "activate", scope, r);
    aocbSpectraListSV = new QComboBox(scope);
    aocbSpectraListSV->setObjectName("aocbSpectraListSV");
    aocbSpectraListSV->setMinimumWidth(200);
    r->addWidget(aocbSpectraListSV);
    RainbowCopyButton = button("RainbowCopyButton", "Copy", "edit-copy", scope, r);
    RainbowSaveButton = button("RainbowSaveButton", "Save", "document-save", scope, r);
    r->addStretch(1);
    column->addWidget(scope);
    auto* picture = bar("SpectroscopeImageBar", host);
    SpectroscopeImageBar = picture;
    picture->setFixedHeight(40);
    // The label is in no layout; SpectroscopeViewChange places it by pixel, which a layout would
    // undo.
    SpectroscopeImage = new QLabel(picture);
    SpectroscopeImage->setObjectName("SpectroscopeImage");
    SpectroscopeImage->installEventFilter(events);
    column->addWidget(picture);

    const auto scopeChange = [this] { SpectroscopeViewChange(); };
    for (QCheckBox* c : {acb_Ticks, aocb_GrayScale, aocb_Activate})
        connect(c, &QCheckBox::toggled, this, scopeChange);
    connect(ase_TickDistance, &SpinEdit::valueChanged, this, scopeChange);
    // Spectrum list and alignment take the longer way, which first highlights the chosen curve and
    // then redraws; the other fields only redraw.
    const auto listChange = [this] { SpectroscopeViewSpectraListChange(); };
    connect(aocbSpectraListSV, &QComboBox::currentIndexChanged, this, listChange);
    connect(acb_Alignment, &QComboBox::currentIndexChanged, this, listChange);
    connect(RainbowCopyButton, &QToolButton::clicked, this, [this] { RainbowCopyButtonClick(); });
    connect(RainbowSaveButton, &QToolButton::clicked, this, [this] { RainbowSaveButtonClick(); });

    // ---- flip bar
    auto* flip = bar("aosbFlipping", host);
    aosbFlipping = flip;
    auto* flipRows = new QVBoxLayout(flip);
    flipRows->setContentsMargins(0, 0, 0, 0);
    r = row(flipRows);
    agbJumpLeft = button("agbJumpLeft", "jump left", "go-previous", flip, r);
    FlippingSlider = new TAwSlider(flip);
    configureFlippingSlider(*FlippingSlider);
    // The stretch factor gives the slider the width that the buttons and the interval field leave
    // over.
    r->addWidget(FlippingSlider, 1);
    agbJumpRight = button("agbJumpRight", "jump right", "go-next", flip, r);
    aseFlipInterval = spin("aseFlipInterval", flip, r, 1, 500);
    // With keyboard tracking each typed digit reports a value: typing 25 into the empty field
    // gives 2 first and then 25, and the window follows both.
    aseFlipInterval->setKeyboardTracking(true);
    aseFlipInterval->installEventFilter(events);
    label("spectra shown", flip, r);
    flip->hide();
    column->addWidget(flip);

    // The view follows when the mouse is released, not during the drag.
    connect(FlippingSlider, &TAwSlider::mouseReleased, this, [this] { FlippingSliderMouseUp(); });
    connect(agbJumpLeft, &QToolButton::clicked, this, [this] { agbJumpLeftClick(); });
    connect(agbJumpRight, &QToolButton::clicked, this, [this] { agbJumpRightClick(); });
    connect(aseFlipInterval, &SpinEdit::valueChanged, this, [this] { aseFlipIntervalChange(); });
}

// Builds the panel hidden and adds it to the layout passed in, not to the column of the bars. The
// button copies whatever text the label holds at that moment.
void TMainWin::buildMultiCursorPanel(QBoxLayout* beside)
{
    // The multi cursor's x and every spectrum's y there, in a column beside the pages.
    auto* panel = bar("MultiCursorPanel", centralWidget());
    MultiCursorPanel = panel;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    MultiCursorLabel = new QLabel(panel);
    MultiCursorLabel->setObjectName("MultiCursorLabel");
    MultiCursorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Single values can be marked with the mouse, while the button below always takes the whole
    // text.
    MultiCursorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(MultiCursorLabel);
    auto* copy = new QToolButton(panel);
    copy->setObjectName("AdvMetroButton1");
    copy->setText("Copy Values");
    copy->setIcon(QIcon::fromTheme("edit-copy"));
    copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(copy, &QToolButton::clicked, this, [this] { AdvMetroButton1Click(); });
    column->addWidget(copy);
    column->addStretch(1);
    panel->setFixedWidth(110);
    panel->hide();
    beside->addWidget(panel);
}

// ---- peak labels ---------------------------------------------------------------------------

void TMainWin::FillPeaklabelStatusBar()
{
    const ProgramOptions& o = options();
    PeakLabelRunSettings& run = peakLabelRunSettings();
    // Without the blockers the first field set would call PeakLabelStatusbarChange, which reads
    // the whole bar and would overwrite options not yet shown with the old contents of their
    // fields.
    const QSignalBlocker b1(aocb_LabelType), b2(aocbPeakSpectra_List), b3(aocb_PeakLabelTransp),
        b4(aocb_PeakAllSpectra), b5(asePeakSchwelle), b6(ase_PeakProminenz), b7(ase_Peak_XDigits),
        b8(ase_Peak_YDigits), b9(ase_Peaklabel_Winkel), b10(asePosTolerance);
    // The custom label lists follow the three built-in label types.
    if (aocb_LabelType->count() == 3)
        for (const std::string& name : customLabelNames())
            aocb_LabelType->addItem(QString::fromStdString(name));
    aocbPeakSpectra_List->clear();
    if (const TFrameSpectra* view = CurrentSpectraFrame) {
        for (const SpekPtr& s : view->Spektren)
            aocbPeakSpectra_List->addItem(QString::fromStdString(s->Text1.str()));
        // FlipStart counts from 1 and the spectrum list from 0: a window that starts at spectrum 5
        // labels index 4. While flipping, this replaces the spectrum chosen before.
        if (view->Flipping && view->FlipStart > 0)
            run.labelledSpectrum = view->FlipStart - 1;
    }
    // An index beyond the list, or an empty list, leaves the box without a selection.
    aocbPeakSpectra_List->setCurrentIndex(std::max(run.labelledSpectrum, 0));
    // A stored type beyond the present entries is shown as the first type. The option keeps its
    // value until the bar is read back.
    aocb_LabelType->setCurrentIndex(o.Plot_Peaklabels_Labeltype < aocb_LabelType->count() ? o.Plot_Peaklabels_Labeltype : 0);
    aocb_PeakLabelTransp->setChecked(run.transparent);
    asePeakSchwelle->setValue(o.Plot_Peaklabels_Threshold);
    ase_Peak_XDigits->setValue(o.Plot_Peaklabels_XDigits);
    ase_Peak_YDigits->setValue(o.Plot_Peaklabels_YDigits);
    ase_PeakProminenz->setValue(o.Plot_Peaklabels_Prominence);
    ase_Peaklabel_Winkel->setValue(o.Plot_Peaklabels_Angle);
    aocb_PeakAllSpectra->setChecked(o.Plot_Peaklabels_AllSpectra);
    // The option holds a fraction: 0.005 is shown as 0.5 percent, and UpdatePeakLabelSettings
    // divides by 100 again.
    asePosTolerance->setValue(o.Plot_Peaklabels_PosTolerance * 100);
    aocbPeakSpectra_List->setEnabled(!o.Plot_Peaklabels_AllSpectra);
    // Types 0 to 2 are built in. For a custom list the spectrum box shrinks to make room for the
    // tolerance field, which only applies there.
    const bool custom = o.Plot_Peaklabels_Labeltype >= 3;
    aocbPeakSpectra_List->setFixedWidth(custom ? 150 : 240);
    asePosTolerance->setVisible(custom);
    lPosTolerance->setVisible(custom);
}

// The reverse of FillPeaklabelStatusBar: reads the bar into the options and the run settings, then
// adapts the fields that depend on the label type. A setting added to one of the two methods
// belongs in the other as well.
void TMainWin::UpdatePeakLabelSettings()
{
    ProgramOptions& o = options();
    // Kept before the option is overwritten; the comparison below needs it to see a change of
    // type.
    const int previousType = o.Plot_Peaklabels_Labeltype;
    o.Plot_Peaklabels_Labeltype = std::max(aocb_LabelType->currentIndex(), 0);
    peakLabelRunSettings().transparent = aocb_PeakLabelTransp->isChecked();
    o.Plot_Peaklabels_Threshold = asePeakSchwelle->value();
    o.Plot_Peaklabels_XDigits = int(ase_Peak_XDigits->value());
    o.Plot_Peaklabels_YDigits = int(ase_Peak_YDigits->value());
    o.Plot_Peaklabels_Prominence = int(ase_PeakProminenz->value());
    o.Plot_Peaklabels_Angle = int(ase_Peaklabel_Winkel->value());
    o.Plot_Peaklabels_AllSpectra = aocb_PeakAllSpectra->isChecked();
    // A box without a selection reports -1, which is stored as the first spectrum.
    peakLabelRunSettings().labelledSpectrum = std::max(aocbPeakSpectra_List->currentIndex(), 0);
    o.Plot_Peaklabels_PosTolerance = asePosTolerance->value() / 100;
    aocbPeakSpectra_List->setEnabled(!o.Plot_Peaklabels_AllSpectra);
    const int type = o.Plot_Peaklabels_Labeltype;
    // Type 3 is custom list 0, type 4 list 1. The list is loaded only when the type has changed or
    // none is loaded, so changing the threshold, for example, does not load it again.
    if (type >= 3 && (type != previousType || customPeakList().empty()))
        FillCustPeakList(type - 3);
    const bool custom = type >= 3;
    aocbPeakSpectra_List->setFixedWidth(custom ? 150 : 240);
    asePosTolerance->setVisible(custom);
    lPosTolerance->setVisible(custom);
}

void TMainWin::FillCustPeakList(int listNumber)
{
    // A position that does not convert ends the list there; the entries before it stay.
    try {
        // The qualifier is needed: inside this member the plain name finds the member itself,
        // which would call itself without end.
        ardeno::FillCustPeakList(listNumber);
    } catch (const Error& e) {
        prompts().showError(e.what());
    }
}

void TMainWin::PeakLabelStatusbarChange()
{
    // While the bar is hidden its fields may be out of date, and reading them would overwrite the
    // options.
    if (!aosbPeakLabels->isVisible())
        return;
    UpdatePeakLabelSettings();
    UpdatePeakLabels();
}

// Redraws with the options as they stand and does not read the bar, so changed fields must go
// through UpdatePeakLabelSettings first. agbManualPeakLabelsClick calls it directly, since it
// changes only the view's ManualLabels.
void TMainWin::UpdatePeakLabels()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    if (!view)
        return;
    view->ReCalcPlotSpectra();
    if (!view->PeakLabels_an)
        UpdatePeakLabelMarks(*view); // takes the labels away
    view->SpectraChart->refresh();
}

void TMainWin::agbManualPeakLabelsClick()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    // The button keeps its pressed state, so this is the state after the click: down means the
    // second row has just been opened.
    if (agbManualPeakLabels->isDown()) {
        atbManualPeakLabels->show();
        aosbPeakLabels->setFixedHeight(62);
        agbManualPeakLabels->setFixedHeight(60);
        if (view)
            view->ManualLabels = true;
        UpdatePeakLabels();
        return;
    }
    atbManualPeakLabels->hide();
    // Every label mode ends with its own tidying up.
    switchOffLabelModes(*this);
    // Clearing emits textChanged. While the annotate button is down, aeManualLabelTextChange would
    // write the empty text into the chosen label, so the modes are ended first.
    aeManualLabelText->clear();
    // Back to the heights of the single-row bar, the counterparts of 62 and 60 above.
    aosbPeakLabels->setFixedHeight(40);
    agbManualPeakLabels->setFixedHeight(36);
    if (view)
        view->ManualLabels = false;
    UpdatePeakLabels();
}

void TMainWin::aeManualLabelTextChange()
{
    // The annotate mode writes the text into the chosen label; it comes with its command.
    if (!agbAnnotateIndivLabel->isDown())
        return;
    TFrameSpectra* view = CurrentSpectraFrame;
    if (!view)
        return;
    const int spectrum = view->Frame_SpekNummer;
    // The selection may be -1 or lie beyond the list, and it is used as an index below.
    if (spectrum < 0 || spectrum >= static_cast<int>(view->Spektren.size()))
        return;
    const std::string text = aeManualLabelText->text().toStdString();
    // The text goes to two places under the same MarkIndex: the mark of the curve, which the chart
    // draws, and the peak of the spectrum itself. Changing only one would let drawing and data
    // differ.
    if (platform::chart::LineSeries* s = view->SpectraChart->series(view->seriesOfSpectrum(spectrum)))
        s->markTexts[view->MarkIndex] = aeManualLabelText->text();
    for (TPeak& p : view->Spektren[static_cast<std::size_t>(spectrum)]->Peaks)
        if (p.posindex == view->MarkIndex)
            p.plabel = text;
    view->SpectraChart->refresh();
}

// ---- spectroscope --------------------------------------------------------------------------

void TMainWin::FillSpectroscopeStatusBar()
{
    TSpectroscopeSettings& s = spectroscopeSettings();
    // Blocked for the same reason as in the peak-label bar: a signal during filling would store
    // the half-filled bar in the settings and redraw.
    const QSignalBlocker b1(aocbSpectraListSV), b2(acb_Ticks), b3(ase_TickDistance), b4(aocb_GrayScale),
        b5(acb_Alignment), b6(aocb_Activate);
    aocbSpectraListSV->clear();
    if (const TFrameSpectra* view = CurrentSpectraFrame)
        for (const SpekPtr& spek : view->Spektren)
            aocbSpectraListSV->addItem(QString::fromStdString(spek->Text1.str()));
    // The settings are shared by all views, so the index may come from a view with more spectra.
    // In an empty view it becomes 0 as well, and SpectroscopeViewChange checks it again before
    // use.
    if (s.Spectrum < 0 || s.Spectrum >= aocbSpectraListSV->count())
        s.Spectrum = 0;
    aocbSpectraListSV->setCurrentIndex(s.Spectrum);
    acb_Ticks->setChecked(s.Ticks);
    ase_TickDistance->setValue(s.TickDistance);
    aocb_GrayScale->setChecked(s.GrayScale);
    acb_Alignment->setCurrentIndex(s.Alignment);
    aocb_Activate->setChecked(s.Activate);
}

// The reverse of FillSpectroscopeStatusBar; a box without a selection, which reports -1, is stored
// as entry 0.
void TMainWin::UpdateSpectroscopeViewSettings()
{
    TSpectroscopeSettings& s = spectroscopeSettings();
    s.Ticks = acb_Ticks->isChecked();
    s.TickDistance = int(ase_TickDistance->value());
    s.GrayScale = aocb_GrayScale->isChecked();
    s.Alignment = std::max(acb_Alignment->currentIndex(), 0);
    s.Activate = aocb_Activate->isChecked();
    s.Spectrum = std::max(aocbSpectraListSV->currentIndex(), 0);
}

// Reads the bar, works out position, width and direction of the picture, draws it anew and places
// it. It runs without a view too; then the picture is centred and no spectrum dims it.
void TMainWin::SpectroscopeViewChange()
{
    UpdateSpectroscopeViewSettings();
    const TSpectroscopeSettings& s = spectroscopeSettings();
    TFrameSpectra* view = CurrentSpectraFrame;
    const int barWidth = SpectroscopeImageBar->width();
    // Where the ends of the drawn range lie on the chart's bottom axis.
    const SpectroscopeRange range = spectroscopeRange(coreSettings().EditionVariant);
    std::optional<double> a, b;
    if (view) {
        const platform::chart::ChartAxis& axis = view->SpectraChart->bottomAxis();
        const std::optional<double> from = nmInDisplayUnit(range.start, view->Achsen.XTyp);
        const std::optional<double> to = nmInDisplayUnit(range.end, view->Achsen.XTyp);
        // Both ends are needed. With Raman shift or pixels on the axis neither converts, a and b
        // stay empty and the picture keeps its centred place.
        if (from && to) {
            a = axis.pixelOf(*from);
            b = axis.pixelOf(*to);
        }
    }
    // The unaligned picture takes 90 percent of the bar with 5 percent free on each side: a bar
    // 1000 pixels wide gives width 900 at left 50.
    int width = int(std::nearbyint(0.9 * barWidth));
    int left = int(std::nearbyint(0.05 * barWidth));
    // Lays the picture under the same stretch of the axis. With the ends at pixels 620 and 120 it
    // is 500 wide and starts at 120 + 3 = 123; min and fabs make this independent of the
    // direction.
    if (s.Alignment == 1 && a && b) {
        width = int(std::nearbyint(std::fabs(*b - *a)));
        left = int(std::nearbyint(std::min(*a, *b))) + 3;
    }
    // On a wavenumber axis that rises to the right, 400 nm lies at 25000 and 700 nm at about
    // 14286, so the long wavelengths are on the left and the picture is drawn reversed. This holds
    // for the unaligned picture too.
    const bool inverted = a && b && *b < *a;
    // The 8 pixels are the gaps of 4 above and below. The minimum of 1 avoids a null image while
    // the bar has no usable size.
    SpectroscopeBitmap = QImage(std::max(width, 1), std::max(SpectroscopeImageBar->height() - 8, 1), QImage::Format_RGB32);
    SpectroscopeBitmap.fill(Qt::black);
    WavelengthDimming dimming;
    // Stays null when the picture is not to be dimmed by a spectrum. Otherwise it points to the
    // local dimming, whose spek is a plain pointer into the view's list, so both are meant for the
    // drawing call only.
    const WavelengthDimming* dim = nullptr;
    if (s.Activate && view && s.Spectrum >= 0 && s.Spectrum < static_cast<int>(view->Spektren.size())) {
        dimming.spek = view->Spektren[static_cast<std::size_t>(s.Spectrum)].get();
        dimming.achsen = view->Achsen;
        dimming.leftAxisMaximum = view->SpectraChart->leftAxis().maximum();
        dim = &dimming;
    }
    DrawSpectroscopeImage(SpectroscopeBitmap, s.Ticks, s.TickDistance, inverted, s.GrayScale, dim);
    // The image is also kept in SpectroscopeBitmap, from which the copy and save buttons take it.
    SpectroscopeImage->setPixmap(QPixmap::fromImage(SpectroscopeBitmap));
    SpectroscopeImage->setGeometry(left, 4, SpectroscopeBitmap.width(), SpectroscopeBitmap.height());
}

void TMainWin::SpectroscopeViewSpectraListChange()
{
    // The chosen spectrum is highlighted in the view as the spectrum selector does.
    if (TFrameSpectra* view = CurrentSpectraFrame) {
        const int chosen = aocbSpectraListSV->currentIndex();
        if (chosen >= 0 && chosen < static_cast<int>(view->Spektren.size())) {
            const int previous = view->Frame_SpekNummer;
            view->Frame_SpekNummer = chosen;
            // The previous curve is reset before the chosen one is widened. If both are the same,
            // as after a change of the alignment alone, the curve ends up wide.
            if (previous >= 0 && previous < static_cast<int>(view->Spektren.size()))
                if (platform::chart::LineSeries* line = view->SpectraChart->series(view->seriesOfSpectrum(previous)))
                    line->penWidth = view->normalPenWidth(*view->Spektren[static_cast<std::size_t>(previous)]);
            if (platform::chart::LineSeries* line = view->SpectraChart->series(view->seriesOfSpectrum(chosen)))
                line->penWidth = view->GlobalLineWidth + 2;
            view->SpectraChart->changed();
        }
    }
    UpdateSpectroscopeViewSettings();
    SpectroscopeViewChange();
}

void TMainWin::RainbowCopyButtonClick()
{
    // Copies the picture as last drawn, without drawing it again.
    QGuiApplication::clipboard()->setImage(SpectroscopeBitmap);
}

void TMainWin::RainbowSaveButtonClick()
{
    const QString file = askSaveFileName("SavePictureDialog", "Save picture", coreSettings().DataFolder,
                                         "Windows Bitmap  (*.bmp)", "bmp");
    // An empty name means that the dialog was cancelled.
    if (file.isEmpty())
        return;
    // save reports failure by its return value. The error object is built only for its message and
    // is not thrown.
    if (!SpectroscopeBitmap.save(file, "BMP"))
        prompts().showError(FileCreateError(file.toStdString(), "the picture could not be written").what());
}

// ---- flipping ------------------------------------------------------------------------------

void TMainWin::UpdateFlipping(TFrameSpectra& view)
{
    // While flipping, the slider shows the view's window; the view then redraws it. The
    // slider takes the bar's width beside its buttons by the bar's layout.
    if (view.Flipping && view.FlipStart > 0 && view.FlipEnd > 0) {
        // FlipStart and FlipEnd count from 1, so the number of spectra is the highest position on
        // the slider.
        FlippingSlider->setMaxValue(static_cast<double>(view.Spektren.size()));
        FlippingSlider->setMaxData(view.FlipEnd);
        FlippingSlider->setMinData(view.FlipStart);
    }
    // The qualified name calls the free function; the member of the same name takes only the view.
    ardeno::UpdateFlipping(view, *FlippingSlider);
    if (view.Flipping) {
        // If the field has the focus, InFlipInterval is set and aseFlipIntervalChange would take
        // this value for typed input and change the slider again.
        const QSignalBlocker block(aseFlipInterval);
        // Both ends belong to the window: from 11 to 20 it shows 20 - 11 + 1 = 10 spectra.
        aseFlipInterval->setValue(view.FlipEnd - view.FlipStart + 1);
    }
}

void TMainWin::FlippingSliderMouseUp()
{
    // Dragging a grip can change the size of the window, so the interval is read back from the
    // slider, shown in the field and stored.
    const int interval = flipSliderInterval(*FlippingSlider);
    {
        const QSignalBlocker block(aseFlipInterval);
        aseFlipInterval->setValue(interval);
    }
    // The jump buttons move by this stored interval, so it has to follow the slider.
    options().Plot_FlipThrough_Interval = interval;
    if (TFrameSpectra* view = CurrentSpectraFrame; view && view->Flipping)
        ardeno::UpdateFlipping(*view, *FlippingSlider);
}

void TMainWin::agbJumpRightClick()
{
    // The slider moves in any case; the view is redrawn only while it is flipping. The jump to the
    // left works the same way.
    flipJumpRight(*FlippingSlider, options().Plot_FlipThrough_Interval);
    if (TFrameSpectra* view = CurrentSpectraFrame; view && view->Flipping)
        ardeno::UpdateFlipping(*view, *FlippingSlider);
}

void TMainWin::agbJumpLeftClick()
{
    flipJumpLeft(*FlippingSlider, options().Plot_FlipThrough_Interval);
    if (TFrameSpectra* view = CurrentSpectraFrame; view && view->Flipping)
        ardeno::UpdateFlipping(*view, *FlippingSlider);
}

void TMainWin::aseFlipIntervalChange()
{
    // Only typing into the field counts, not setting it from code.
    if (!InFlipInterval)
        return;
    // The typed interval is stored for the jump buttons first, then the slider is adapted, and
    // last the view, which takes its window from the slider.
    const int interval = int(aseFlipInterval->value());
    options().Plot_FlipThrough_Interval = interval;
    flipIntervalChanged(*FlippingSlider, interval);
    if (TFrameSpectra* view = CurrentSpectraFrame; view && view->Flipping)
        ardeno::UpdateFlipping(*view, *FlippingSlider);
}

} // namespace ardeno
