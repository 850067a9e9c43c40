/*
 * Shows the peak table of one spectrum of a view in a modal dialog and rebuilds it whenever a
 * control that affects it changes. FormActivate loads the stored settings into the controls with
 * starting_ set, then makes one pass through SpectraListChange, which highlights the spectrum,
 * settles the label controls and calls ShowPeakTable. The text comes from tableOf, which reads the
 * controls directly, except for the search interval, which it takes from IntervalSize. One copy
 * button uses the text on display, the other computes a table for every spectrum. Closing goes
 * through done, which writes the controls back to the settings.
 */
#include "processing/PeakfindDialog.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "core/Text.h"
#include "processing/OperationDialog.h"
#include "processing/PeakTable.h"
#include "view/PeakLabels.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ardeno {

namespace {

// The custom peak list of label list `index`; a list that does not read is said so.
void fillLabelList(int index)
{
    // The error ends here because the function runs inside Qt slots, which exceptions must not
    // leave; the caller carries on with whatever list is then loaded.
    try {
        FillCustPeakList(index);
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
}

} // namespace

TPeakfindDia::TPeakfindDia(TFrameSpectra* view, QWidget* parent) : QDialog(parent), view_(view)
{
    setObjectName("PeakfindDia");
    setWindowTitle(peakfindtext::Caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    aocbSpectra_List = new QComboBox(this);
    aocbSpectra_List->setObjectName("aocbSpectra_List");
    layout->addWidget(aocbSpectra_List);

    aocb_InvertedPeaks = new QCheckBox("inverted (find minima/ transm. maxima)", this);
    aocb_InvertedPeaks->setObjectName("aocb_InvertedPeaks");
    ase_LowerPeakThreshold = new QDoubleSpinBox(this);
    ase_LowerPeakThreshold->setObjectName("ase_LowerPeakThreshold");
    ase_LowerPeakThreshold->setDecimals(1);
    ase_LowerPeakThreshold->setRange(0.1, 100);
    ase_LowerPeakThreshold->setSingleStep(0.1);
    aocbPeakInterval = new QCheckBox("search interval", this);
    aocbPeakInterval->setObjectName("aocbPeakInterval");
    asePeakIntervalSize = new QSpinBox(this);
    asePeakIntervalSize->setObjectName("asePeakIntervalSize");
    asePeakIntervalSize->setRange(4, 500);
    aocbTextLabels = new QCheckBox("add text labels:", this);
    aocbTextLabels->setObjectName("aocbTextLabels");
    aocb_LabelType = new QComboBox(this);
    aocb_LabelType->setObjectName("aocb_LabelType");
    asePosTolerance = new QDoubleSpinBox(this);
    asePosTolerance->setObjectName("asePosTolerance");
    asePosTolerance->setDecimals(2);
    asePosTolerance->setRange(0.005, 5);
    asePosTolerance->setSingleStep(0.05);

    auto* form = new QFormLayout;
    form->addRow(aocb_InvertedPeaks);
    form->addRow("% of visible spectrum ordinate", ase_LowerPeakThreshold);
    form->addRow(aocbPeakInterval, asePeakIntervalSize);
    form->addRow(aocbTextLabels, aocb_LabelType);
    form->addRow("pos. tolerance:", asePosTolerance);
    layout->addLayout(form);

    PeakMemo = new QPlainTextEdit(this);
    PeakMemo->setObjectName("PeakMemo");
    PeakMemo->setReadOnly(true);
    PeakMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(PeakMemo, 1);

    auto* buttons = new QHBoxLayout;
    AdvMetroButton1 = new QPushButton("Copy Peak Data", this);
    AdvMetroButton1->setObjectName("AdvMetroButton1");
    AdvMetroButton3 = new QPushButton("Copy All Data", this);
    AdvMetroButton3->setObjectName("AdvMetroButton3");
    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName("CloseButton");
    // As the default button it also answers the Enter key.
    CloseButton->setDefault(true);
    buttons->addWidget(AdvMetroButton1);
    buttons->addWidget(AdvMetroButton3);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);

    // While starting_ is set the controls hold a mixture of old and stored values, so no table is
    // built from them.
    const auto changed = [this] {
        if (!starting_)
            SpectraListChange();
    };
    connect(aocbSpectra_List, &QComboBox::currentIndexChanged, this, changed);
    connect(aocb_InvertedPeaks, &QCheckBox::toggled, this, changed);
    connect(ase_LowerPeakThreshold, &QDoubleSpinBox::valueChanged, this, changed);
    connect(aocbTextLabels, &QCheckBox::toggled, this, changed);
    // An IntervalSize of 0 stands for "no interval chosen". The enabled state and the size follow
    // the box even while the controls are being filled; only the table waits.
    connect(aocbPeakInterval, &QCheckBox::toggled, this, [this](bool on) {
        asePeakIntervalSize->setEnabled(on);
        IntervalSize = on ? asePeakIntervalSize->value() : 0;
        if (!starting_)
            ShowPeakTable(aocbSpectra_List->currentIndex());
    });
    // The field is enabled only with the interval box checked, so a user's edit can go straight
    // into IntervalSize.
    connect(asePeakIntervalSize, &QSpinBox::valueChanged, this, [this](int v) {
        if (starting_)
            return;
        IntervalSize = v;
        ShowPeakTable(aocbSpectra_List->currentIndex());
    });
    // The chosen list is loaded even with labels switched off, so it is ready when they are
    // switched on; the table is rebuilt only if it shows labels.
    connect(aocb_LabelType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (starting_)
            return;
        fillLabelList(index);
        if (aocbTextLabels->isChecked())
            SpectraListChange();
    });
    // The tolerance affects nothing but the assignment column, so without labels the table stays
    // as it is.
    connect(asePosTolerance, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!starting_ && aocbTextLabels->isChecked())
            SpectraListChange();
    });
    connect(AdvMetroButton1, &QPushButton::clicked, this, &TPeakfindDia::copyPeakData);
    connect(AdvMetroButton3, &QPushButton::clicked, this, &TPeakfindDia::copyAllData);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TPeakfindDia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Refilling then would discard what the user has set since opening.
    if (!event->spontaneous())
        FormActivate();
}

void TPeakfindDia::FormActivate()
{
    starting_ = true;
    applyDialogStyle(*this);
    // Stays off until done switches it on again.
    coreSettings().ShortcutsEnabled = false;
    const std::vector<std::string> lists = customLabelNames();
    {
        const QSignalBlocker block(aocb_LabelType);
        aocb_LabelType->clear();
        for (const std::string& name : lists)
            aocb_LabelType->addItem(QString::fromStdString(name));
    }
    // Without any label list there is nothing to assign, so both label controls are disabled and
    // the box is left unchecked below, whatever the stored setting says.
    aocbTextLabels->setEnabled(!lists.empty());
    aocb_LabelType->setEnabled(!lists.empty());
    if (view_ && view_->Frame_SpekNummer == -1)
        view_->Frame_SpekNummer = 0;
    fillSpectraList(*aocbSpectra_List, view_, 0);
    aocbSpectra_List->setFocus();

    // Inversion and threshold live in the program options, the other values in this record; done
    // writes each back to the same place.
    const PeakFindSettings& s = peakFindSettings();
    aocb_InvertedPeaks->setChecked(options().Process_Peakfind_inverted);
    ase_LowerPeakThreshold->setValue(options().Process_Peakfind_threshold);
    aocbPeakInterval->setChecked(s.IntervalOn);
    asePeakIntervalSize->setValue(s.IntervalSize);
    asePeakIntervalSize->setEnabled(s.IntervalOn);
    aocbTextLabels->setChecked(s.TextLabels && !lists.empty());
    // Stored as a fraction and shown in percent: 0.005 appears as 0.5.
    asePosTolerance->setValue(s.Tolerance * 100);
    // The stored index may no longer fit if there are fewer lists now; the first entry then stays
    // selected.
    if (s.LabelType >= 0 && s.LabelType < aocb_LabelType->count())
        aocb_LabelType->setCurrentIndex(s.LabelType);
    // Set again here because the toggled slot cannot be relied on: it runs only if the box changes
    // state, and then before the stored size is in the field. With a stored size of 20 and a field
    // still at 4 it would have left 4.
    IntervalSize = s.IntervalOn ? asePeakIntervalSize->value() : 0;
    starting_ = false;
    SpectraListChange();
}

void TPeakfindDia::SpectraListChange()
{
    if (!view_)
        return;
    HighlightSpectrum(*view_, aocbSpectra_List->currentIndex());
    // Loads the label list on first need, since the selection made in FormActivate is ignored by
    // the slot. An index of -1 counts as the first list.
    if (aocbTextLabels->isChecked() && aocb_LabelType->count() > 0 && customPeakList().empty())
        fillLabelList(std::max(aocb_LabelType->currentIndex(), 0));
    // Minima carry no assignment.
    if (aocb_InvertedPeaks->isChecked()) {
        // Unchecking would otherwise emit toggled and enter this method again before it has
        // finished.
        const QSignalBlocker block(aocbTextLabels);
        aocbTextLabels->setChecked(false);
        aocbTextLabels->setEnabled(false);
    } else {
        // Leaving the inverted mode makes the box available again but does not check it; the
        // earlier choice is lost, also for the settings stored on closing.
        aocbTextLabels->setEnabled(aocb_LabelType->count() > 0);
    }
    ShowPeakTable(aocbSpectra_List->currentIndex());
}

std::string TPeakfindDia::tableOf(int index) const
{
    // The index is -1 when the drop-down list is empty, and it can be out of range if the view has
    // changed; both give an empty text.
    if (!view_ || index < 0 || index >= static_cast<int>(view_->Spektren.size()))
        return {};
    double low = 0, high = 0;
    // The search covers the x range now shown in the chart, so zooming the view changes which
    // peaks are listed.
    visibleXRange(*view_, low, high);
    return CreatePeakTableText(*view_->Spektren[static_cast<std::size_t>(index)], IntervalSize,
                               aocb_InvertedPeaks->isChecked(), low, high, ase_LowerPeakThreshold->value(),
                               aocbTextLabels->isChecked(), asePosTolerance->value() / 100, view_->Achsen);
}

void TPeakfindDia::ShowPeakTable(int index)
{
    // Returns before clearing, so an invalid index leaves the previous table on display and in
    // shown_.
    if (!view_ || index < 0 || index >= static_cast<int>(view_->Spektren.size()))
        return;
    PeakMemo->clear();
    // Kept as built, with its tabs and CR LF line ends, as the source for copyPeakData.
    shown_ = tableOf(index);
    PeakMemo->setPlainText(QString::fromStdString(shown_));
    PeakMemo->moveCursor(QTextCursor::Start);
}

void TPeakfindDia::copyPeakData()
{
    // Works on a copy so that shown_ still matches the display. The prefix goes, leaving the bare
    // legend, and "500\t\t0.8\t\t12" becomes "500\t0.8\t12", one cell per value when pasted into a
    // spreadsheet.
    std::string text = shown_;
    replaceAll(text, "Spectrum: ", "");
    replaceAll(text, "\t\t", "\t");
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TPeakfindDia::copyAllData()
{
    if (!view_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string all;
    for (int k = 0; k < static_cast<int>(view_->Spektren.size()); ++k) {
        std::string text = tableOf(k);
        // Here the prefix stays but gets a tab, which puts the legend into a cell of its own.
        replaceAll(text, "Spectrum: ", "Spectrum:\t");
        replaceAll(text, "\t\t", "\t");
        // The extra line end sets the blocks of the spectra apart.
        all += text + "\r\n";
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(all));
    ShowPeakTable(aocbSpectra_List->currentIndex());
    QApplication::restoreOverrideCursor();
}

// Accepting and rejecting both end here, so the settings are stored however the user closes the
// dialog; there is no way to discard them.
void TPeakfindDia::done(int result)
{
    PeakFindSettings& s = peakFindSettings();
    options().Process_Peakfind_inverted = aocb_InvertedPeaks->isChecked();
    options().Process_Peakfind_threshold = ase_LowerPeakThreshold->value();
    s.IntervalOn = aocbPeakInterval->isChecked();
    // Stored even with the interval switched off, so the size is offered again next time.
    s.IntervalSize = asePeakIntervalSize->value();
    s.TextLabels = aocbTextLabels->isChecked();
    // An empty drop-down list reports -1, which is stored as 0.
    s.LabelType = std::max(aocb_LabelType->currentIndex(), 0);
    s.Tolerance = asePosTolerance->value() / 100;
    coreSettings().ShortcutsEnabled = true;
    QDialog::done(result);
}

} // namespace ardeno
