/*
 * Carries the common course of a processing dialog: it builds the controls, lets a source spectrum
 * be chosen, computes results and puts them into the view. Derived dialogs supply compute and can
 * replace the hooks for settings, selection and closing. applyPattern writes the settings, pushes
 * the undo item, computes, appends the results and removes sources if wanted. Showing the dialog
 * fills lists and controls, hiding it restores the pen widths. The view is shared and can change
 * while a message is open, so it is tested again after computing. Previews are ordinary entries of
 * the view's list, found again by address.
 */
#include "processing/OperationDialog.h"

#include "core/Errors.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace ardeno {

namespace opdialog {
// Index 2 gives "dontstack 2"; placePreview puts this text into Text3 of the preview record.
std::string dontStackMarker(int index) { return "dontstack " + std::to_string(index); }
} // namespace opdialog

namespace {

QComboBox* makeList(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setToolTip(opdialog::ListHint);
    list->setMaxVisibleItems(opdialog::ListRows);
    // The width follows the minimum length of 20 characters instead of the longest entry, so a
    // long legend does not widen the dialog.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(20);
    return list;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    return box;
}

} // namespace

TOperationDialog::TOperationDialog(TFrameSpectra* view, OperationHost host, CommonFlags flags, const Shape& shape,
                                   QWidget* parent)
    : QDialog(parent), flags_(flags), shape_(shape), view_(view), host_(std::move(host))
{
    // Only the Apply/Cancel form blocks the other windows; the form with Close leaves the view
    // usable between two applications.
    setModal(shape.buttons == Buttons::ApplyCancel);
    auto* layout = new QVBoxLayout(this);
    if (shape.spectrumList) {
        aocbSpectra_List = makeList(this, "aocbSpectra_List");
        layout->addWidget(aocbSpectra_List);
        connect(aocbSpectra_List, &QComboBox::currentIndexChanged, this, [this] { selectionChanged(); });
    }
    if (shape.secondList) {
        aocbSpectra_List2 = makeList(this, "aocbSpectra_List2");
        layout->addWidget(aocbSpectra_List2);
    }
    // An empty layout between the lists and the check boxes, where a derived dialog places its own
    // controls.
    body_ = new QVBoxLayout;
    layout->addLayout(body_);
    // A check box exists only when the shape asks for it and its flag pointer is set. readSettings
    // and writeSettings therefore test the box alone before they dereference the flag.
    if (shape.treatAll && flags.treatAll)
        layout->addWidget(aocb_AlleRechnen = makeCheck(this, "aocb_AlleRechnen", opdialog::TreatAll));
    if (shape.removeSources && flags.removeSources)
        layout->addWidget(aocb_OrgLoeschen = makeCheck(this, "aocb_OrgLoeschen", opdialog::RemoveSources));
    if (shape.keepLegend && flags.keepLegend)
        layout->addWidget(aocb_KeepLegend = makeCheck(this, "aocb_KeepLegend", opdialog::KeepLegend));
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const bool closes = shape.buttons == Buttons::ApplyCancel;
    CloseButton = new QPushButton(closes ? opdialog::Cancel : opdialog::Close, this);
    CloseButton->setObjectName(closes ? "CancelButton" : "CloseButton");
    ApplyButton = new QPushButton(opdialog::Apply, this);
    ApplyButton->setObjectName("ApplyButton");
    // With Apply/Cancel the Enter key applies and closes. In the other form neither button is a
    // default, so Enter in an input field does not start a computation.
    ApplyButton->setAutoDefault(closes);
    ApplyButton->setDefault(closes);
    CloseButton->setAutoDefault(false);
    buttons->addWidget(CloseButton);
    buttons->addWidget(ApplyButton);
    layout->addLayout(buttons);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // In the closing form Apply only accepts, and the work is done in done(); otherwise the click
    // applies directly and the dialog stays open.
    if (closes)
        connect(ApplyButton, &QPushButton::clicked, this, &QDialog::accept);
    else
        connect(ApplyButton, &QPushButton::clicked, this, [this] {
            if (view_)
                applyWithoutClosing();
        });
}

TOperationDialog::~TOperationDialog() = default;

TFrameSpectra* TOperationDialog::view() const { return view_; }

bool TOperationDialog::flipping() const { return view_ && view_->Flipping; }

void TOperationDialog::applyStyle() { applyDialogStyle(*this); }

void TOperationDialog::fillList(QComboBox* list, int select)
{
    if (list)
        fillSpectraList(*list, view_, select);
}

// The lists are filled with their signals blocked, so selectionChanged is called by hand. It comes
// after readSettings, so overrides see the loaded values, and still with starting set, so they can
// tell this call from a user's choice.
void TOperationDialog::FormActivate()
{
    starting = true;
    applyStyle();
    fillList(aocbSpectra_List, initialSelection());
    fillList(aocbSpectra_List2, secondSelection());
    if (aocbSpectra_List)
        aocbSpectra_List->setFocus();
    readSettings();
    selectionChanged();
    starting = false;
}

void TOperationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event from the window system, such as restoring a minimised window, must not reset
    // the user's entries.
    if (!event->spontaneous())
        FormActivate();
}

void TOperationDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The chosen spectrum's highlight belongs to the open dialog.
    if (!event->spontaneous())
        resetSeriesWidths();
}

void TOperationDialog::readSettings()
{
    if (aocb_AlleRechnen)
        aocb_AlleRechnen->setChecked(*flags_.treatAll);
    if (aocb_OrgLoeschen)
        aocb_OrgLoeschen->setChecked(*flags_.removeSources);
    if (aocb_KeepLegend)
        aocb_KeepLegend->setChecked(*flags_.keepLegend);
}

void TOperationDialog::writeSettings()
{
    if (aocb_AlleRechnen)
        *flags_.treatAll = aocb_AlleRechnen->isChecked();
    if (aocb_OrgLoeschen)
        *flags_.removeSources = aocb_OrgLoeschen->isChecked();
    if (aocb_KeepLegend)
        *flags_.keepLegend = aocb_KeepLegend->isChecked();
}

// Without an override there is no result, and applyPattern then adds nothing.
SpekPtr TOperationDialog::compute(const Spek_Type&, const Achsdata&) { return nullptr; }

void TOperationDialog::selectionChanged() { SpectraListChange(); }

void TOperationDialog::SpectraListChange()
{
    if (aocbSpectra_List)
        highlight(aocbSpectra_List->currentIndex());
}

void TOperationDialog::highlight(int index)
{
    if (view_)
        HighlightSpectrum(*view_, index);
}

void visibleXRange(const TFrameSpectra& view, double& low, double& high)
{
    const platform::chart::Chart& chart = *view.SpectraChart;
    const platform::chart::ChartAxis& bottom = chart.bottomAxis();
    // Limits fixed on the axis are taken as they are; an automatic axis, or one with an empty
    // range, falls through to the data.
    if (!bottom.automatic() && bottom.minimum() < bottom.maximum()) {
        low = bottom.minimum();
        high = bottom.maximum();
        return;
    }
    // The range starts inverted, so the first x value sets both ends. Series over 400 to 1800 and
    // 600 to 2000 give 400 and 2000.
    low = std::numeric_limits<double>::infinity();
    high = -low;
    for (int s = 0; s < chart.seriesCount(); ++s)
        for (double x : chart.series(s)->xValues()) {
            low = std::min(low, x);
            high = std::max(high, x);
        }
    // Still inverted means that no series had a point.
    if (low > high)
        low = high = 0;
}

void fillSpectraList(QComboBox& list, const TFrameSpectra* view, int select)
{
    // Clearing and refilling would otherwise report index changes that no user made.
    const QSignalBlocker block(&list);
    list.clear();
    if (view)
        for (const SpekPtr& s : view->Spektren)
            list.addItem(QString::fromStdString(s->Text1.str()));
    // With three entries a wish of 5 selects 2 and a wish of -1 selects 0. An empty list is left
    // out, as clamp needs an upper bound not below the lower one.
    if (list.count() > 0)
        list.setCurrentIndex(std::clamp(select, 0, list.count() - 1));
}

// The list can lag behind the view, so its index is checked against the spectra held now; -1 means
// nothing usable is chosen.
int TOperationDialog::chosenIndex(const QComboBox* list) const
{
    if (!view_ || !list)
        return -1;
    const int i = list->currentIndex();
    return i >= 0 && i < static_cast<int>(view_->Spektren.size()) ? i : -1;
}

void TOperationDialog::done(int result)
{
    // The hooks run before the base call hides the dialog, so the widths reset in hideEvent also
    // cover spectra just added. Without a view the dialog simply closes.
    if (view_) {
        if (result == QDialog::Accepted)
            applyOnClose();
        else
            cancelOnClose();
    }
    QDialog::done(result);
}

void TOperationDialog::applyOnClose() { applyPattern(); }

void TOperationDialog::applyWithoutClosing()
{
    applyPattern();
    // Results and removals have changed the spectra, so the indices in the lists would no longer
    // fit.
    refillLists();
}

void TOperationDialog::refillLists()
{
    // The view changed: the lists show its spectra again, the selection kept where it can be.
    const int first = aocbSpectra_List ? aocbSpectra_List->currentIndex() : 0;
    const int second = aocbSpectra_List2 ? aocbSpectra_List2->currentIndex() : 0;
    starting = true;
    fillList(aocbSpectra_List, first);
    fillList(aocbSpectra_List2, second);
    starting = false;
}

// Call this before the view is changed, as it hands over the spectra and axes as they stand. A
// view without an undo container is changed without an undo step.
void TOperationDialog::pushUndo(const std::string& name)
{
    if (view_ && view_->UndoContainer)
        view_->UndoContainer->AddUndoItem(view_->Spektren, view_->Achsen, name);
}

void TOperationDialog::updateFlipping(bool rebuild)
{
    // A missing callback is an error in the program, not in the data; it is thrown as logic_error,
    // outside the Error type that computeReported shows to the user.
    if (!host_.updateFlipping)
        throw std::logic_error("operation dialog opened without the flip window redraw");
    if (view_)
        host_.updateFlipping(*view_, rebuild);
}

void TOperationDialog::resetSeriesWidths()
{
    TFrameSpectra* v = view_;
    if (!v)
        return;
    platform::chart::Chart& chart = *v->SpectraChart;
    for (int k = 0; k < static_cast<int>(v->Spektren.size()); ++k) {
        const int series = v->seriesOfSpectrum(k);
        // A spectrum may have no series in the chart, so the index is checked before use.
        if (series >= 0 && series < chart.seriesCount()) {
            chart.series(series)->penWidth = v->normalPenWidth(*v->Spektren[static_cast<std::size_t>(k)]);
            chart.series(series)->exportPenWidth = -1;
        }
    }
    chart.changed();
}

void TOperationDialog::redrawAll()
{
    if (!view_)
        return;
    if (view_->Flipping)
        updateFlipping();
    else
        view_->ReCalcPlotSpectra();
}

SpekPtr TOperationDialog::computeReported(const Spek_Type& source, const Achsdata& achsen)
{
    SpekPtr result;
    // Only Error is shown and turned into a null result; other exceptions pass on to the caller.
    try {
        result = compute(source, achsen);
    } catch (const Error& e) {
        ShowMessage(e.what());
        return nullptr;
    }
    // A routine that refused leaves a record without values: that never reaches a view.
    if (result && (result->AnzahlWerte <= 0 || result->OrdinatenWerte.empty()))
        return nullptr;
    return result;
}

SpekPointer TOperationDialog::appendResult(SpekPtr result, const TColor* sourceColour)
{
    TFrameSpectra* v = view_;
    if (!v || !result)
        return nullptr;
    if (sourceColour)
        result->Farbe = *sourceColour;
    // Taken before the move, which leaves result empty. The view owns the record from then on, and
    // the returned pointer is valid only as long as the view keeps it.
    SpekPointer p = result.get();
    v->Spektren.push_back(std::move(result));
    // While the view is flipping its chart is left alone, and the caller has to ask for the redraw
    // through updateFlipping.
    if (!v->Flipping) {
        v->ChartAddSpectrum(p, false);
        const int index = static_cast<int>(v->Spektren.size()) - 1;
        // The source's colour is written again after the chart has added the spectrum, to the
        // record and to its series, so it holds whatever colour the adding assigned.
        if (sourceColour) {
            p->Farbe = *sourceColour;
            const int series = v->seriesOfSpectrum(index);
            if (series >= 0 && series < v->SpectraChart->seriesCount())
                v->SpectraChart->series(series)->color = platform::toQColor(*sourceColour);
        }
        v->CalcPlotKurve(index);
    }
    return p;
}

void TOperationDialog::removeSpectra(const std::vector<bool>& which)
{
    // From the end, because a removal shifts the later indices: for 0 and 2, removing 0 first
    // would move the other one to index 1.
    for (int k = static_cast<int>(which.size()) - 1; k >= 0; --k)
        if (which[static_cast<std::size_t>(k)] && view_ && k < static_cast<int>(view_->Spektren.size()))
            view_->RemoveSpectrum(k);
}

void TOperationDialog::applyPattern()
{
    if (!view_)
        return;
    // A dialog without this check box treats all spectra.
    const bool all = aocb_AlleRechnen ? aocb_AlleRechnen->isChecked() : true;
    const bool remove = aocb_OrgLoeschen && aocb_OrgLoeschen->isChecked();
    const int chosen = chosenIndex();
    // Left before the settings and the undo item, so a missing selection changes nothing.
    if (!all && chosen < 0)
        return;
    writeSettings();
    pushUndo(undoText());
    // Fixed before the loop, since results are appended to the same list. With three sources the
    // loop covers 0 to 2 while results go to 3 and up, and none of them is taken as a source.
    const int n = static_cast<int>(view_->Spektren.size());

    if (all) {
        std::vector<bool> produced(static_cast<std::size_t>(n), false);
        for (int k = 0; k < n; ++k) {
            // A message shown for a refused result lets other work run meanwhile.
            if (!view_ || k >= static_cast<int>(view_->Spektren.size()))
                return;
            if (!treats(k))
                continue;
            const Spek_Type& source = *view_->Spektren[static_cast<std::size_t>(k)];
            // Copied, because the source record may be gone by the time the result is appended.
            const TColor colour = source.Farbe;
            SpekPtr result = computeReported(source, view_->Achsen);
            if (!result || !view_)
                continue;
            appendResult(std::move(result), remove ? &colour : nullptr);
            // Only sources that gave a result are marked, so a refused spectrum is not proposed
            // for removal.
            produced[static_cast<std::size_t>(k)] = true;
        }
        // Removing after the loop keeps the indices valid while it runs.
        if (remove)
            removeSpectra(sourcesToRemove(std::move(produced)));
        if (view_ && view_->Flipping)
            updateFlipping(remove);
        else
            redrawAll();
        return;
    }

    const Spek_Type& source = *view_->Spektren[static_cast<std::size_t>(chosen)];
    const TColor colour = source.Farbe;
    SpekPtr result = computeReported(source, view_->Achsen);
    // The message of a refused result may have let the view or its list change, so the chosen
    // index is checked again.
    if (!result || !view_ || chosen >= static_cast<int>(view_->Spektren.size()))
        return;
    // Before the append, while the chosen index still stands for the source; the colour copy
    // outlives it.
    if (remove)
        view_->RemoveSpectrum(chosen);
    appendResult(std::move(result), remove ? &colour : nullptr);
    if (remove && view_->Flipping)
        updateFlipping(true);
}

// ---- previews ------------------------------------------------------------------------------

int TOperationDialog::previewIndex() const
{
    if (!view_ || !preview_)
        return -1;
    // Searched anew each time, since removing other spectra shifts the index. Only addresses are
    // compared, so a preview already removed elsewhere gives -1 without being dereferenced.
    for (std::size_t i = 0; i < view_->Spektren.size(); ++i)
        if (view_->Spektren[i].get() == preview_)
            return static_cast<int>(i);
    return -1;
}

SpekPointer TOperationDialog::addPreview(SpekPtr record)
{
    TFrameSpectra* v = view_;
    if (!v || !record)
        return nullptr;
    // preview_ does not own the record; the view does after the next step. The curve itself is
    // calculated by placePreview.
    preview_ = record.get();
    v->Spektren.push_back(std::move(record));
    if (!v->Flipping)
        v->ChartAddSpectrum(preview_, false);
    return preview_;
}

void TOperationDialog::adoptPreview(int index)
{
    // An index outside the list leaves the present preview as it is.
    if (view_ && index >= 0 && index < static_cast<int>(view_->Spektren.size()))
        preview_ = view_->Spektren[static_cast<std::size_t>(index)].get();
}

void TOperationDialog::removePreview()
{
    const int index = previewIndex();
    if (index >= 0)
        view_->RemoveSpectrum(index);
    // Cleared even when the record was no longer found, so the old address is not compared with
    // later records.
    preview_ = nullptr;
}

void TOperationDialog::placePreview(int owner)
{
    const int index = previewIndex();
    if (index < 0)
        return;
    TFrameSpectra& v = *view_;
    Spek_Type& p = *v.Spektren[static_cast<std::size_t>(index)];
    // Set before the return for a flipping view, so the record carries its owner's index in both
    // states.
    p.Text3 = opdialog::dontStackMarker(owner);
    if (v.Flipping)
        return;
    v.CalcPlotKurve(index);
    v.UpdateChartLegende(index);
    platform::chart::Chart& chart = *v.SpectraChart;
    const int series = v.seriesOfSpectrum(index);
    // In a stacked view the preview shares the custom axis with its owner's index, so it lies over
    // that spectrum: owner 2 puts it on customAxis(2). An owner without such an axis leaves the
    // series where it is.
    if (v.Stacked && series >= 0 && series < chart.seriesCount() && owner >= 0 && owner < chart.customAxisCount())
        chart.series(series)->verticalAxis = chart.customAxis(owner);
    chart.changed();
}

} // namespace ardeno
