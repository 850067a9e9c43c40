/*
 * Cuts the spectra of a view down to an x range and appends the pieces as new records.
 * CutOffAnfang and CutOffEnde hold the range while the window is open; typing in the edits or
 * dragging a chart line changes them, and showRange then brings the edits, lines and labels back
 * into step. The filling_ flag keeps the dialog's own changes to its controls from being taken for
 * user input. Activate must have run before the lines exist, and detach takes them off the chart
 * again on closing or destruction.
 */
#include "view/CutOffDialog.h"

#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/Corrections.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Undo.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "platform/chart/ChartTools.h"
#include "view/DialogSupport.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace ardeno {

using platform::chart::ColorLineTool;

// Looks at sample points only, with both bounds included. Points at 500 and 510 give false for the
// range 501 to 505, although the curve passes through it. A spectrum without values gives false.
bool hasPointInRange(const Spek_Type& spectrum, const Achsdata& achsen, double from, double to)
{
    // The bounds may come in either order: 700 and 400 test the same range as 400 and 700.
    const double lo = std::min(from, to), hi = std::max(from, to);
    for (int i = 0; i < static_cast<int>(spectrum.OrdinatenWerte.size()); ++i) {
        const double x = GetXWert(spectrum, i, achsen);
        if (x >= lo && x <= hi)
            return true;
    }
    return false;
}

namespace {

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// Builds the controls and connects them, but leaves the list, the range and the chart lines to
// Activate, which runs when the window is shown.
TCutOffDia::TCutOffDia(TFrameSpectra& view, QWidget* parent)
    : QDialog(parent), view_(&view)
{
    setObjectName("CutOffDia");
    setWindowTitle(cutofftext::Caption);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    aocbSpectra_List = new QComboBox(this);
    aocbSpectra_List->setObjectName("aocbSpectra_List");
    aocbSpectra_List->setToolTip("Select spectrum for processing");
    layout->addWidget(aocbSpectra_List);
    aocb_OrgLoeschen = checkBox(this, "aocb_OrgLoeschen", "remove original(s)");
    aocb_KeepLegend = checkBox(this, "aocb_KeepLegend", "keep legend");
    aocb_AlleRechnen = checkBox(this, "aocb_AlleRechnen", "treat all spectra");
    aocb_AlleRechnen->setChecked(true);
    for (QCheckBox* b : {aocb_OrgLoeschen, aocb_KeepLegend, aocb_AlleRechnen})
        layout->addWidget(b);
    auto* range = new QGroupBox("remaining range", this);
    auto* grid = new QGridLayout(range);
    aeFrom = boundEdit(range, "aeFrom");
    aeTo = boundEdit(range, "aeTo");
    grid->addWidget(new QLabel("from", range), 0, 0);
    grid->addWidget(aeFrom, 0, 1);
    grid->addWidget(new QLabel("to", range), 1, 0);
    grid->addWidget(aeTo, 1, 1);
    layout->addWidget(range);
    auto* buttons = new QHBoxLayout;
    ApplyButton = new QPushButton("Apply", this);
    ApplyButton->setObjectName("ApplyButton");
    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName("CloseButton");
    buttons->addWidget(ApplyButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);

    connect(ApplyButton, &QPushButton::clicked, this, &TCutOffDia::Apply);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(aocbSpectra_List, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            SpectraListChange();
    });
    // Both bounds are read whichever edit changed. Nothing is sorted here, so "from" may exceed
    // "to" while typing; Apply puts them in order.
    const auto typed = [this] {
        if (filling_)
            return;
        CutOffAnfang = aeFrom->value();
        CutOffEnde = aeTo->value();
        showRange();
    };
    connect(aeFrom, &QDoubleSpinBox::valueChanged, this, typed);
    connect(aeTo, &QDoubleSpinBox::valueChanged, this, typed);
    // The window belongs to its view.
    connect(&view, &QObject::destroyed, this, [this] {
        // The chart's tools go with the view, so the pointers are dropped before close() leads to
        // detach, which must not reach for the old chart.
        view_ = nullptr;
        startLine_ = endLine_ = nullptr;
        close();
    });
    // A line dragged on the chart moves the bounds.
    connect(view.SpectraChart, &platform::chart::Chart::mouseReleased, this, [this] {
        // Every mouse release on the chart arrives here. showRange sets the lines to exactly the
        // stored bounds, so a difference means that a line was moved.
        if (startLine_ && endLine_ && (startLine_->value != CutOffAnfang || endLine_->value != CutOffEnde))
            UpdateBoundaries();
    });
    coreSettings().CutOffDiaActive = true;
}

TCutOffDia::~TCutOffDia()
{
    detach();
    // After a close the flag was already cleared and may now belong to a newer window, so only a
    // window destroyed without closing clears it here.
    if (!closed_)
        coreSettings().CutOffDiaActive = false;
}

void TCutOffDia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not reset the list and the check boxes.
    if (!event->spontaneous())
        Activate();
}

// Rebuilds the list without highlighting anything, because filling_ mutes the index signal;
// callers run SpectraListChange afterwards. The wanted index is clamped: 4 with three entries left
// selects 2, and an empty list selects -1.
void TCutOffDia::fillList(int select)
{
    filling_ = true;
    aocbSpectra_List->clear();
    if (view_)
        for (const SpekPtr& s : view_->Spektren)
            aocbSpectra_List->addItem(QString::fromStdString(s->Text1.str()));
    aocbSpectra_List->setCurrentIndex(aocbSpectra_List->count() > 0 ? std::clamp(select, 0, aocbSpectra_List->count() - 1)
                                                                    : -1);
    filling_ = false;
}

// Loads the stored options into the controls, repairs the stored range if needed and puts the two
// lines on the chart. Without a view only the style is applied.
void TCutOffDia::Activate()
{
    applyDialogStyle(*this);
    if (!view_)
        return;
    TFrameSpectra& v = *view_;
    fillList(0);
    aocbSpectra_List->setFocus();
    ProgramOptions& o = options();
    aocb_AlleRechnen->setChecked(o.Process_Cutoff_treatall);
    aocb_OrgLoeschen->setChecked(o.Process_Cutoff_RemoveOriginal);
    aocb_KeepLegend->setChecked(o.Process_Cutoff_KeepLegend);
    // A stored range that is unset or lies outside the shown axis becomes the last
    // spectrum's whole range, in whole numbers.
    const platform::chart::ChartAxis& bottom = v.SpectraChart->bottomAxis();
    const double lo = bottom.minimum(), hi = bottom.maximum();
    // -1 marks a bound that was never stored. One unusable bound is enough to replace both.
    const auto outside = [&](double x) { return x == -1 || x < lo || x > hi; };
    if ((outside(o.Process_Cutoff_XAnf) || outside(o.Process_Cutoff_XEnd)) && !v.Spektren.empty() &&
        !v.Spektren.back()->OrdinatenWerte.empty()) {
        const Spek_Type& last = *v.Spektren.back();
        o.Process_Cutoff_XAnf = std::round(GetXWert(last, 0, v.Achsen));
        o.Process_Cutoff_XEnd = std::round(GetXWert(last, static_cast<int>(last.OrdinatenWerte.size()) - 1, v.Achsen));
        const int x = v.Achsen.XTyp;
        // On these axis types the first point can have the larger x, so the ends are swapped to
        // keep the stored start the smaller one.
        if ((x == 2 || x == 3 || x == 6 || x == 7) && o.Process_Cutoff_XAnf > o.Process_Cutoff_XEnd)
            std::swap(o.Process_Cutoff_XAnf, o.Process_Cutoff_XEnd);
    }
    // Later showings keep the bounds the window already has, even if the stored range was replaced
    // just above.
    if (Starting) {
        CutOffAnfang = o.Process_Cutoff_XAnf;
        CutOffEnde = o.Process_Cutoff_XEnd;
    }
    // The lines are made once and owned by the chart; the dialog keeps plain pointers. detach sets
    // them to null, so showing the window again after a close creates new ones.
    if (!startLine_) {
        platform::chart::Chart& chart = *v.SpectraChart;
        const auto line = [&chart] {
            auto tool = std::make_unique<ColorLineTool>();
            tool->color = QColor(0x80, 0x80, 0x80);
            tool->width = 2;
            return static_cast<ColorLineTool*>(chart.addTool(std::move(tool)));
        };
        startLine_ = line();
        endLine_ = line();
    }
    showRange();
    SpectraListChange();
}

void TCutOffDia::showRange()
{
    // Without the flag, setting aeFrom would run the typed handler, which reads the old aeTo.
    // Going from 400-700 to 450-650, it would put 700 back into CutOffEnde before aeTo is set.
    filling_ = true;
    aeFrom->setValue(CutOffAnfang);
    aeTo->setValue(CutOffEnde);
    filling_ = false;
    // The lines take the unrounded bounds while the edits round to two decimals: a line dragged to
    // 412.3456 stays there and aeFrom shows 412.35.
    if (startLine_)
        startLine_->value = CutOffAnfang;
    if (endLine_)
        endLine_->value = CutOffEnde;
    UpdateLineLabels();
}

void TCutOffDia::UpdateLineLabels()
{
    if (!view_ || !startLine_ || !endLine_)
        return;
    startLine_->annotation = QString::fromStdString(formatG(CutOffAnfang, 5, 2));
    endLine_->annotation = QString::fromStdString(formatG(CutOffEnde, 5, 2));
    view_->SpectraChart->changed();
}

// Takes the line positions over as the range. showRange then updates the edits and labels without
// setting off the typed handler.
void TCutOffDia::UpdateBoundaries()
{
    if (!startLine_ || !endLine_)
        return;
    CutOffAnfang = startLine_->value;
    CutOffEnde = endLine_->value;
    showRange();
}

void TCutOffDia::SpectraListChange()
{
    const int index = aocbSpectra_List->currentIndex();
    if (view_ && index >= 0 && index < static_cast<int>(view_->Spektren.size()))
        HighlightSpectrum(*view_, index);
}

// Cuts the chosen spectrum or all of them. Results go to the end of the list, also when they
// replace their sources, and a spectrum without a point in the range stays as it is.
void TCutOffDia::Apply()
{
    if (!view_)
        return;
    TFrameSpectra& v = *view_;
    const int chosen = aocbSpectra_List->currentIndex();
    const int n = static_cast<int>(v.Spektren.size());
    if (n == 0)
        return;
    // The undo item must take the list before any record is added or removed.
    v.UndoContainer->AddUndoItem(v.Spektren, v.Achsen, cutofftext::UndoName);
    ProgramOptions& o = options();
    o.Process_Cutoff_treatall = aocb_AlleRechnen->isChecked();
    o.Process_Cutoff_RemoveOriginal = aocb_OrgLoeschen->isChecked();
    o.Process_Cutoff_KeepLegend = aocb_KeepLegend->isChecked();
    // The range comes from the edits, so the two-decimal values count and not the exact line
    // positions.
    o.Process_Cutoff_XAnf = aeFrom->value();
    o.Process_Cutoff_XEnd = aeTo->value();
    if (o.Process_Cutoff_XAnf > o.Process_Cutoff_XEnd)
        std::swap(o.Process_Cutoff_XAnf, o.Process_Cutoff_XEnd);
    const double from = o.Process_Cutoff_XAnf, to = o.Process_Cutoff_XEnd;
    const bool remove = o.Process_Cutoff_RemoveOriginal;

    // One spectrum cut into a new record; null when no point of it lies in the range (it
    // then keeps its source).
    const auto cut = [&](const Spek_Type& source) -> SpekPtr {
        // Tested first so that CutSpek is called only when at least one point remains.
        if (!hasPointInRange(source, v.Achsen, from, to))
            return nullptr;
        SpekPtr result;
        CutSpek(result, source, v.Achsen, from, to);
        if (remove)
            result->Farbe = source.Farbe;
        return result;
    };
    // A new record joins the view: in palette colour, or in its source's colour when it
    // takes the source's place.
    const auto append = [&](SpekPtr result) {
        v.Spektren.push_back(std::move(result));
        // While flipping, only the list grows here; updateFlipping brings the chart up to date
        // after the loop.
        if (!v.Flipping) {
            v.ChartAddSpectrum(v.Spektren.back().get(), remove);
            v.CalcPlotKurve(static_cast<int>(v.Spektren.size()) - 1);
        }
    };

    v.BeginUpdate();
    if (o.Process_Cutoff_treatall) {
        std::vector<const Spek_Type*> converted;
        // n was taken before anything was appended, so the loop does not cut its own results
        // again.
        for (int i = 0; i < n; ++i) {
            const Spek_Type& source = *v.Spektren[static_cast<std::size_t>(i)];
            if (SpekPtr result = cut(source)) {
                converted.push_back(&source);
                append(std::move(result));
            }
        }
        // Removal waits until all cuts are done and runs downwards so that the indices still to
        // visit do not shift. With A, B, C and no point of B in range, the list grows to A, B, C,
        // A', C' and ends as B, A', C'.
        if (remove)
            for (int i = n - 1; i >= 0; --i)
                if (std::find(converted.begin(), converted.end(), v.Spektren[static_cast<std::size_t>(i)].get()) !=
                    converted.end())
                    v.RemoveSpectrum(i);
    } else if (chosen >= 0 && chosen < n) {
        // The cut comes before the removal because it reads the source record.
        if (SpekPtr result = cut(*v.Spektren[static_cast<std::size_t>(chosen)])) {
            if (remove)
                v.RemoveSpectrum(chosen);
            append(std::move(result));
        }
    }
    v.EndUpdate();
    if (v.Flipping)
        spectraViewHost().updateFlipping(v);
    else
        v.ReCalcPlotSpectra();
    // The list now holds the results too. After removals the old index may lie past the end, which
    // fillList clamps, and the highlight has to be set again by hand.
    fillList(chosen);
    SpectraListChange();
    spectraViewHost().ribbonsChanged();
}

// Runs on closing and again in the destructor. The second run finds null pointers and removes
// nothing; without a view the pointers are only dropped.
void TCutOffDia::detach()
{
    if (view_) {
        platform::chart::Chart& chart = *view_->SpectraChart;
        for (ColorLineTool* t : {startLine_, endLine_})
            if (t)
                chart.removeTool(t);
        chart.changed();
    }
    startLine_ = endLine_ = nullptr;
}

void TCutOffDia::closeEvent(QCloseEvent* event)
{
    detach();
    // A window of the same kind may be opened before this one is deleted: its flag stays.
    closed_ = true;
    coreSettings().CutOffDiaActive = false;
    QDialog::closeEvent(event);
}

} // namespace ardeno
