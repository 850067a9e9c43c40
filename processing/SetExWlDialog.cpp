/*
 * Collects a first excitation wavelength, a step and a range of spectra, and hands them on to be
 * assigned. On opening, the values come from the view's first and last spectra, with saved options
 * filling the gaps. After that the handlers keep one relation: the last wavelength equals the
 * first plus the step times the distance between the two chosen indexes. A first wavelength or
 * step of 0 counts as unknown and suspends that calculation. On closing, the displayed texts are
 * parsed again and replace the members.
 */
#include "processing/SetExWlDialog.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "processing/Fluorescence.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace ardeno {

namespace {

int rounded(double v) { return static_cast<int>(std::nearbyint(v)); }

// The whole number an edit shows, rounded; none for an empty or non-numeric text.
std::optional<int> wholeValue(const QString& text)
{
    const std::optional<double> v = tryStrToFloat(text.toStdString());
    // The limit keeps the cast in rounded() inside the range of int; NaN and infinity have no int
    // value at all.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e9)
        return std::nullopt;
    return rounded(*v);
}

QLineEdit* wavelengthEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

TSetExWlDia::TSetExWlDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host), CommonFlags{},
                       Shape{.secondList = true, .treatAll = false, .removeSources = false, .keepLegend = false},
                       parent)
{
    setObjectName("SetExWlDia");
    setWindowTitle(setexwltext::Caption);
    for (QComboBox* list : {aocbSpectra_List, aocbSpectra_List2})
        layout()->removeWidget(list);

    auto* first = new QGroupBox("first fluorescence spectrum", this);
    auto* firstGrid = new QGridLayout(first);
    aocbSpectra_List->setParent(first);
    aocb_ReplaceLegend = new QCheckBox("replace legend texts by excitation wavelengths", first);
    aocb_ReplaceLegend->setObjectName("aocb_ReplaceLegend");
    aeFirstSpecWavelength = wavelengthEdit(first, "aeFirstSpecWavelength");
    aeStepWidth = wavelengthEdit(first, "aeStepWidth");
    firstGrid->addWidget(aocbSpectra_List, 0, 0, 1, 3);
    firstGrid->addWidget(aocb_ReplaceLegend, 1, 0, 1, 3);
    firstGrid->addWidget(new QLabel("Excitation wavelength:", first), 2, 0);
    firstGrid->addWidget(aeFirstSpecWavelength, 2, 1);
    firstGrid->addWidget(new QLabel(" nm", first), 2, 2);
    firstGrid->addWidget(new QLabel("step width:", first), 3, 0);
    firstGrid->addWidget(aeStepWidth, 3, 1);
    firstGrid->addWidget(new QLabel(" nm", first), 3, 2);
    body()->addWidget(first);

    auto* last = new QGroupBox("last fluorescence spectrum", this);
    auto* lastGrid = new QGridLayout(last);
    aocbSpectra_List2->setParent(last);
    LastSpekWlLabel = new QLabel(last);
    LastSpekWlLabel->setObjectName("LastSpekWlLabel");
    lastGrid->addWidget(aocbSpectra_List2, 0, 0, 1, 2);
    lastGrid->addWidget(new QLabel("Excitation wavelength (nm):", last), 1, 0);
    lastGrid->addWidget(LastSpekWlLabel, 1, 1);
    body()->addWidget(last);

    // The second list is connected here, while a change of the first arrives through
    // selectionChanged().
    connect(aocbSpectra_List2, &QComboBox::currentIndexChanged, this, [this] { SpectraList2Change(); });
    connect(aeFirstSpecWavelength, &QLineEdit::textChanged, this, [this] { FirstSpecWlChange(); });
    connect(aeStepWidth, &QLineEdit::textChanged, this, [this] { StepWidthChange(); });
}

void TSetExWlDia::readSettings()
{
    TFrameSpectra* v = view();
    const int n = v ? static_cast<int>(v->Spektren.size()) : 0;
    ExWlAnfang = ExWlEnde = Schrittweite = 0;
    {
        // Blocked, since SpectraList2Change would highlight a spectrum and calculate before the
        // members below are set.
        const QSignalBlocker block(aocbSpectra_List2);
        aocbSpectra_List2->setCurrentIndex(aocbSpectra_List2->count() - 1);
    }
    FluoSpekAnfNummer = aocbSpectra_List->currentIndex();
    FluoSpekEndNummer = aocbSpectra_List2->currentIndex();
    {
        // The three values come from the view here; the change handlers run afterwards.
        const QSignalBlocker blockFirst(aeFirstSpecWavelength);
        const QSignalBlocker blockStep(aeStepWidth);
        aeFirstSpecWavelength->clear();
        aeStepWidth->clear();
        LastSpekWlLabel->clear();
        if (n > 0 && v->Spektren.front()->Wellenlaenge != -1) {
            ExWlAnfang = rounded(v->Spektren.front()->Wellenlaenge);
            aeFirstSpecWavelength->setText(QString::number(ExWlAnfang));
        }
        if (n > 0 && v->Spektren.back()->Wellenlaenge != -1) {
            ExWlEnde = rounded(v->Spektren.back()->Wellenlaenge);
            LastSpekWlLabel->setText(QString::number(ExWlEnde));
        }
        if (!aeFirstSpecWavelength->text().isEmpty() && !LastSpekWlLabel->text().isEmpty() && n >= 2) {
            // Five spectra from 300 to 340 nm give 40 / 4 = 10. From 300 to 345 the quotient is
            // 11.25, and Schrittweite keeps 11. At least two spectra are needed, or the divisor
            // would be 0.
            const double step = static_cast<double>(ExWlEnde - ExWlAnfang) / (n - 1);
            aeStepWidth->setText(QString::fromStdString(FloatToStr(step)));
            Schrittweite = rounded(step);
        }
    }
    const ProgramOptions& o = options();
    // Signals are live again here, so a saved value passes through its change handler. With 300
    // and 10 saved and indexes 0 to 4, the first text alone calculates nothing, as the step is
    // still 0; the second then gives a last wavelength of 340.
    if (aeFirstSpecWavelength->text().isEmpty() && o.Process_SetExWl_FirstWl > 0)
        aeFirstSpecWavelength->setText(QString::number(o.Process_SetExWl_FirstWl));
    if (aeStepWidth->text().isEmpty() && o.Process_SetExWl_StepWidth > 0)
        aeStepWidth->setText(QString::number(o.Process_SetExWl_StepWidth));
    aocb_ReplaceLegend->setChecked(o.Process_SetExWl_ReplaceLegend);
}

void TSetExWlDia::followFirst()
{
    if (ExWlAnfang != 0 && Schrittweite != 0) {
        ExWlEnde = ExWlAnfang + (FluoSpekEndNummer - FluoSpekAnfNummer) * Schrittweite;
        LastSpekWlLabel->setText(QString::number(ExWlEnde));
    }
}

void TSetExWlDia::SpectraListchange()
{
    const int i = aocbSpectra_List->currentIndex();
    highlight(i);
    // Stored before the text is set, because that text change runs followFirst, which uses it.
    // With the end at index 4 and 340 nm and a step of 10, moving the start from 0 to 2 sets 340 -
    // 2 * 10 = 320, and followFirst then arrives at 340 again.
    FluoSpekAnfNummer = i;
    // Moving the first spectrum keeps the last wavelength and moves the first.
    if (ExWlAnfang > 0 && Schrittweite != 0 && aocbSpectra_List2->currentIndex() >= i)
        aeFirstSpecWavelength->setText(
            QString::number(ExWlEnde - (FluoSpekEndNummer - FluoSpekAnfNummer) * Schrittweite));
}

void TSetExWlDia::SpectraList2Change()
{
    const int i = aocbSpectra_List2->currentIndex();
    highlight(i);
    FluoSpekEndNummer = i;
    // The start stays put and the last wavelength moves: from 300 with step 10, an end moved from
    // index 4 to 6 gives 360. An end before the start leaves the label as it was.
    if (ExWlAnfang != 0 && Schrittweite != 0 && i >= aocbSpectra_List->currentIndex()) {
        ExWlEnde = ExWlAnfang + (FluoSpekEndNummer - FluoSpekAnfNummer) * Schrittweite;
        LastSpekWlLabel->setText(QString::number(ExWlEnde));
    }
}

void TSetExWlDia::FirstSpecWlChange()
{
    // Text that is no number, such as an edit being cleared, leaves the former wavelength in
    // force.
    if (const std::optional<int> v = wholeValue(aeFirstSpecWavelength->text()))
        ExWlAnfang = *v;
    followFirst();
}

void TSetExWlDia::StepWidthChange()
{
    if (const std::optional<int> v = wholeValue(aeStepWidth->text()))
        Schrittweite = *v;
    followFirst();
}

void TSetExWlDia::applyOnClose()
{
    TFrameSpectra* v = view();
    ProgramOptions& o = options();
    // Saved before the conversions below, so the entries are remembered even when nothing is
    // assigned; 0 stands for no usable value and is ignored by readSettings.
    o.Process_SetExWl_FirstWl = wholeValue(aeFirstSpecWavelength->text()).value_or(0);
    o.Process_SetExWl_StepWidth = wholeValue(aeStepWidth->text()).value_or(0);
    o.Process_SetExWl_ReplaceLegend = aocb_ReplaceLegend->isChecked();
    FluoSpekAnfNummer = aocbSpectra_List->currentIndex();
    FluoSpekEndNummer = aocbSpectra_List2->currentIndex();
    try {
        ExWlAnfang = StrToInt(aeFirstSpecWavelength->text().toStdString());
        ExWlEnde = StrToInt(LastSpekWlLabel->text().toStdString());
        pushUndo(undoText());
        // With a single spectrum there is no neighbour, so the step edit is not read and may stay
        // empty.
        Schrittweite = v->Spektren.size() < 2 ? 0 : StrToInt(aeStepWidth->text().toStdString());
    } catch (const Error& e) {
        prompts().showError(e.what());
        return;
    }
    const bool replace = o.Process_SetExWl_ReplaceLegend;
    if (!assignExcitationWavelengths(v->Spektren, FluoSpekAnfNummer, FluoSpekEndNummer, ExWlAnfang, ExWlEnde,
                                     Schrittweite, replace)) {
        ShowMessage(NoExWavelengthsSetText);
        return;
    }
    // Legends need updating just where their texts were replaced; the bounds keep k inside the
    // list even if a combo box reported -1.
    if (replace)
        for (int k = std::max(0, FluoSpekAnfNummer);
             k <= FluoSpekEndNummer && k < static_cast<int>(v->Spektren.size()); ++k)
            v->UpdateChartLegende(k);
}

} // namespace ardeno
