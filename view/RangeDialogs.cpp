/*
 * Lets the user set a range on the x axis of a spectra view and lists a result for each spectrum
 * over it: integral and average, or centre of gravity. The base class holds the range in start_
 * and end_. While the dialog is shown, a change from the edit fields, the chart lines or setRange
 * goes through UpdateRangeTools, which adjusts the markings, and then the derived CalcResultTable.
 * The baseline is an extra spectrum in the view's own list, so loops over the spectra must leave
 * it out. The first show creates the range markings; closing removes them and the baseline.
 */
#include "view/RangeDialogs.h"

#include "core/CoreSettings.h"
#include "core/Numbers.h"
#include "core/Statistics.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"
#include "view/DialogSupport.h"
#include "view/SpectraFrame.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <memory>

namespace ardeno {

using platform::chart::ColorLineTool;
using platform::chart::SeriesBandTool;
using platform::chart::SeriesRegionTool;

// Outlives the dialogs: the area dialog writes it at each update of its range tools, and the last
// range stays after closing.
TIntegrationRange& IntegrationRange()
{
    static TIntegrationRange r;
    return r;
}

// Builds only the widgets and connections. The range lines and areas come with the first
// showEvent, so the handlers must cope with null tool pointers until then.
TRangeDialog::TRangeDialog(TFrameSpectra& view, const char* baselineCaption, QWidget* parent)
    : QDialog(parent), view_(&view)
{
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    aocbSpectra_List = new QComboBox(this);
    aocbSpectra_List->setObjectName("aocbSpectra_List");
    aocbSpectra_List->setToolTip("Select spectrum for visualization");
    layout->addWidget(aocbSpectra_List);
    aorgBaseline = new platform::RadioGroup("aorgBaseline", baselineCaption,
                                            {"\"zero\" baseline", "individual baseline"}, 2, this);
    aorgBaseline->setItemIndex(0);
    layout->addWidget(aorgBaseline);
    auto* bounds = new QHBoxLayout;
    bounds->addWidget(new QLabel("boundary:", this));
    aeLeft = boundEdit(this, "aeLeft");
    aeRight = boundEdit(this, "aeRight");
    bounds->addWidget(new QLabel("left", this));
    bounds->addWidget(aeLeft);
    bounds->addWidget(new QLabel("right", this));
    bounds->addWidget(aeRight);
    layout->addLayout(bounds);
    sgResults = new QTableWidget(this);
    sgResults->setObjectName("sgResults");
    sgResults->horizontalHeader()->hide();
    sgResults->verticalHeader()->hide();
    sgResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(sgResults, 1);
    auto* buttons = new QHBoxLayout;
    CopyButton = new QPushButton("Copy Results", this);
    CopyButton->setObjectName("CopyButton");
    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName("CloseButton");
    buttons->addWidget(CopyButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);

    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(CopyButton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(QString::fromStdString(resultsText())); });
    connect(aorgBaseline, &platform::RadioGroup::itemClicked, this, [this] { recompute(); });
    // Both fields are read, whichever one changed. filling_ is set while the code itself writes
    // them, so that only input by the user arrives here.
    const auto typed = [this] {
        if (filling_)
            return;
        start_ = aeLeft->value();
        end_ = aeRight->value();
        recompute();
    };
    connect(aeLeft, &QDoubleSpinBox::valueChanged, this, typed);
    connect(aeRight, &QDoubleSpinBox::valueChanged, this, typed);
    connect(aocbSpectra_List, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_ || !view_)
            return;
        // Row 0 holds the headings, so entry i of the drop-down list is at row i + 1.
        sgResults->selectRow(aocbSpectra_List->currentIndex() + 1);
        selectionChanged();
        // The new baseline must exist before UpdateRangeTools, which ties the band to its series.
        rebuildBaseline();
        UpdateRangeTools();
        CalcResultTable();
    });
    // The window belongs to its view.
    connect(&view, &QObject::destroyed, this, [this] {
        // The tools belong to the chart and the baseline to the view's list, so all pointers are
        // dropped before close(). detach() then has nothing to remove and does not touch the dead
        // view.
        view_ = nullptr;
        startLine_ = endLine_ = centreLine_ = nullptr;
        region_ = nullptr;
        band_ = nullptr;
        baseline_ = nullptr;
        close();
    });
    // A line dragged on the chart moves the bounds.
    connect(view.SpectraChart, &platform::chart::Chart::mouseReleased, this, [this] {
        // A release that moved neither line needs no calculation. While a line is being dragged,
        // the table keeps its old values.
        if (startLine_ && endLine_ && (startLine_->value != start_ || endLine_->value != end_))
            UpdateBoundaries();
    });
}

// Covers deletion without a close. After a close the pointers are null, so nothing is removed
// twice.
TRangeDialog::~TRangeDialog() { detach(); }

// Called from the constructor of the derived class that wants the line, so it exists before the
// first calculation. It stays inactive until CalcResultTable has a value for it.
void TRangeDialog::addCentreLine()
{
    if (!view_ || centreLine_)
        return;
    auto line = std::make_unique<ColorLineTool>();
    line->draggable = false;
    line->color = QColor(0, 0x80, 0);
    line->width = 4;
    line->active = false;
    // The chart takes ownership; the dialog keeps a plain pointer that is good until removeTool.
    centreLine_ = static_cast<ColorLineTool*>(view_->SpectraChart->addTool(std::move(line)));
}

TFrameSpectra* TRangeDialog::view() const { return view_; }

bool TRangeDialog::withBaseline() const { return aorgBaseline->itemIndex() == 1; }

void TRangeDialog::setWithBaseline(bool on) { aorgBaseline->setItemIndex(on ? 1 : 0); }

// The drop-down list was filled in the order of Spektren, so its index serves for both. The upper
// bound is checked because spectra can leave the view after the list was filled; -1 also covers
// the baseline itself.
int TRangeDialog::chosen() const
{
    const int i = aocbSpectra_List->currentIndex();
    if (!view_ || i < 0 || i >= static_cast<int>(view_->Spektren.size()))
        return -1;
    return view_->Spektren[static_cast<std::size_t>(i)].get() == baseline_ ? -1 : i;
}

void TRangeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    applyDialogStyle(*this);
    styled();
    // The styling above is applied at every show, the set-up below only once. Spontaneous show
    // events come from the window system, not from a call to show().
    if (shown_ || event->spontaneous() || !view_)
        return;
    shown_ = true;
    TFrameSpectra& v = *view_;
    // Counted before the baseline joins the list, so it is not included.
    spektrenzahl = static_cast<int>(v.Spektren.size());
    {
        // Filling the list would otherwise fire currentIndexChanged and run its handler before the
        // tools exist.
        const QSignalBlocker block(aocbSpectra_List);
        aocbSpectra_List->clear();
        for (const SpekPtr& s : v.Spektren)
            aocbSpectra_List->addItem(QString::fromStdString(s->Text1.str()));
        aocbSpectra_List->setCurrentIndex(spektrenzahl > 0 ? 0 : -1);
    }
    platform::chart::Chart& chart = *v.SpectraChart;
    const auto line = [&chart](double value) {
        auto tool = std::make_unique<ColorLineTool>();
        tool->value = value;
        tool->color = QColor(0x80, 0x80, 0x80);
        tool->width = 2;
        return static_cast<ColorLineTool*>(chart.addTool(std::move(tool)));
    };
    startLine_ = line(start_);
    endLine_ = line(end_);
    const int transparency = chart.palette().color(QPalette::Window) == Qt::black ? 50 : 90;
    auto region = std::make_unique<SeriesRegionTool>();
    region->color = QColor(0, 0x80, 0);
    region->transparency = transparency;
    region_ = static_cast<SeriesRegionTool*>(chart.addTool(std::move(region)));
    auto band = std::make_unique<SeriesBandTool>();
    band->color = QColor(0, 0, 0xFF);
    band->transparency = transparency;
    band_ = static_cast<SeriesBandTool*>(chart.addTool(std::move(band)));
    rebuildBaseline();
    // With a range of 400 to 700, writing 400 to the left field would otherwise make the handler
    // read the right field, still at its earlier value, into end_ and lose the 700.
    filling_ = true;
    aeLeft->setValue(start_);
    aeRight->setValue(end_);
    filling_ = false;
    setUpTable();
    UpdateRangeTools();
    CalcResultTable();
}

// Before the first show the range is only stored, and showEvent builds the lines from it. The
// guard turns the two field changes into a single recompute at the end.
void TRangeDialog::setRange(double start, double end)
{
    start_ = start;
    end_ = end;
    filling_ = true;
    aeLeft->setValue(start);
    aeRight->setValue(end);
    filling_ = false;
    if (shown_)
        recompute();
}

// Carries start_ and end_ to the chart lines; UpdateBoundaries goes the other way.
void TRangeDialog::recompute()
{
    if (!view_ || !shown_)
        return;
    if (startLine_)
        startLine_->value = start_;
    if (endLine_)
        endLine_->value = end_;
    UpdateRangeTools();
    CalcResultTable();
}

void TRangeDialog::UpdateBoundaries()
{
    if (!startLine_ || !endLine_)
        return;
    start_ = startLine_->value;
    end_ = endLine_->value;
    UpdateRangeTools();
    CalcResultTable();
    // The spin boxes may round to their decimals. The guard keeps the rounded numbers from
    // replacing the exact positions of the lines in start_ and end_.
    filling_ = true;
    aeLeft->setValue(start_);
    aeRight->setValue(end_);
    filling_ = false;
}

// Works on a copy, so the source spectrum stays unchanged. Both the drawn baseline and the values
// subtracted in the tables come from here. view_ must not be null; the callers check it first.
SpekPtr TRangeDialog::bridged(const Spek_Type& spectrum) const
{
    SpekPtr copy = CopySpek(spectrum, true);
    BridgeRange(*copy, spectrum, view_->Achsen, start_, end_);
    return copy;
}

// Searches by address, because the index of the baseline shifts when spectra before it are
// removed. If the view has dropped it already, only the pointer is forgotten.
void TRangeDialog::removeBaseline()
{
    if (!view_ || !baseline_)
        return;
    for (std::size_t i = 0; i < view_->Spektren.size(); ++i)
        if (view_->Spektren[i].get() == baseline_) {
            view_->RemoveSpectrum(static_cast<int>(i));
            break;
        }
    baseline_ = nullptr;
}

// The old baseline goes first, so there is never more than one. Without a valid choice there is
// none afterwards.
void TRangeDialog::rebuildBaseline()
{
    removeBaseline();
    const int index = chosen();
    if (index < 0)
        return;
    TFrameSpectra& v = *view_;
    const Spek_Type& source = *v.Spektren[static_cast<std::size_t>(index)];
    SpekPtr copy = bridged(source);
    copy->Text1 = rangetext::BaselineFor + source.Text1.str();
    // Records the index the source has at this moment; spectrum 2 gives "dontstack 2".
    copy->Text3 = "dontstack " + std::to_string(index);
    copy->Farbe = source.Farbe;
    // Taken before the move below empties copy; the spectrum itself stays at the same address in
    // the list.
    baseline_ = copy.get();
    v.Spektren.push_back(std::move(copy));
    // While Flipping is set, the baseline joins the list but no series is added for it here.
    if (!v.Flipping) {
        v.ChartAddSpectrum(baseline_, true);
        v.CalcPlotKurve(static_cast<int>(v.Spektren.size()) - 1);
    }
}

// Does nothing before the first show has made the lines, nor after detach() has removed them.
void TRangeDialog::UpdateRangeTools()
{
    if (!view_ || !startLine_)
        return;
    TFrameSpectra& v = *view_;
    platform::chart::Chart& chart = *v.SpectraChart;
    startLine_->annotation = QString::fromStdString(formatG(start_, 5, 2));
    endLine_->annotation = QString::fromStdString(formatG(end_, 5, 2));
    const auto seriesOf = [&](int spectrum) -> platform::chart::LineSeries* {
        const int s = spectrum < 0 ? -1 : v.seriesOfSpectrum(spectrum);
        return s >= 0 && s < chart.seriesCount() ? chart.series(s) : nullptr;
    };
    const int index = chosen();
    int baselineIndex = -1;
    for (std::size_t i = 0; i < v.Spektren.size(); ++i)
        if (v.Spektren[i].get() == baseline_)
            baselineIndex = static_cast<int>(i);
    if (index >= 0 && baselineIndex >= 0) {
        // The existing baseline is rewritten for the new bounds, so a change of range needs no new
        // spectrum or series.
        BridgeRange(*baseline_, *v.Spektren[static_cast<std::size_t>(index)], v.Achsen, start_, end_);
        if (!v.Flipping)
            v.CalcPlotKurve(baselineIndex);
    }
    platform::chart::LineSeries* baselineSeries = seriesOf(baselineIndex);
    // The start may lie beyond the end, so the bounds are ordered here: 700 and 400 give 400 to
    // 700.
    region_->lowerBound = std::min(start_, end_);
    region_->upperBound = std::max(start_, end_);
    region_->series = seriesOf(index);
    band_->series = seriesOf(index);
    band_->series2 = baselineSeries;
    const bool individual = withBaseline();
    // At most one of the two areas is active: the region for the "zero" baseline, the band for the
    // individual one. Without a baseline series the band stays off, since it needs both of its
    // edges.
    region_->active = !individual;
    band_->active = individual && baselineSeries;
    // With the "zero" baseline the series is only switched off, so changing the mode does not have
    // to rebuild it.
    if (baselineSeries)
        baselineSeries->active = individual;
    rangeToolsUpdated();
    chart.changed();
}

// Rows are added as needed, which is why the tables are cut to one row before they are filled. The
// column count has to be set beforehand.
void TRangeDialog::setRow(int row, const std::vector<std::string>& cells)
{
    if (sgResults->rowCount() <= row)
        sgResults->setRowCount(row + 1);
    for (int c = 0; c < static_cast<int>(cells.size()); ++c)
        sgResults->setItem(row, c, new QTableWidgetItem(QString::fromStdString(cells[static_cast<std::size_t>(c)])));
}

std::string TRangeDialog::resultsText() const { return gridText(); }

// A cell without an item still gets its tab, so the columns stay aligned when the text is pasted
// into a spreadsheet. The last cell of a row ends in a tab too.
std::string TRangeDialog::gridText() const
{
    std::string text;
    for (int r = 0; r < sgResults->rowCount(); ++r) {
        for (int c = 0; c < sgResults->columnCount(); ++c) {
            if (const QTableWidgetItem* item = sgResults->item(r, c))
                text += item->text().toStdString();
            text += '\t';
        }
        text += "\r\n";
    }
    return text;
}

void TRangeDialog::detach()
{
    removeBaseline();
    if (view_) {
        platform::chart::Chart& chart = *view_->SpectraChart;
        // The list type is spelled out because the pointers have different types and only the base
        // class in common.
        for (platform::chart::ChartTool* t : std::initializer_list<platform::chart::ChartTool*>{
                 startLine_, endLine_, centreLine_, region_, band_})
            if (t)
                chart.removeTool(t);
        chart.changed();
    }
    startLine_ = endLine_ = centreLine_ = nullptr;
    region_ = nullptr;
    band_ = nullptr;
}

// closing() reaches the derived class here, while the object is whole; called from the base
// destructor it no longer would.
void TRangeDialog::closeEvent(QCloseEvent* event)
{
    closing();
    detach();
    QDialog::closeEvent(event);
}

// ---- area under curve --------------------------------------------------------------------

TAreaUnderCurveDia::TAreaUnderCurveDia(TFrameSpectra& view, QWidget* parent)
    : TRangeDialog(view, "integration type", parent)
{
    setObjectName("AreaUnderCurveDia");
    setWindowTitle(rangetext::AreaCaption);
    coreSettings().AreaUnderCurveDiaActive = true;
}

void TAreaUnderCurveDia::closing() { coreSettings().AreaUnderCurveDiaActive = false; }

// Runs at each update of the range tools. The x type is stored with the bounds because their
// numbers mean nothing without it; start can be larger than end.
void TAreaUnderCurveDia::rangeToolsUpdated()
{
    if (view_)
        IntegrationRange() = {start_, end_, view_->Achsen.XTyp};
}

void TAreaUnderCurveDia::CalcResultTable()
{
    if (!view_)
        return;
    TFrameSpectra& v = *view_;
    sgResults->setColumnCount(4);
    const int widths[] = {20, 170, 60, 60};
    for (int c = 0; c < 4; ++c)
        sgResults->setColumnWidth(c, widths[c]);
    // Drops the rows of the last run, so a spectrum that has left the view leaves no row behind.
    sgResults->setRowCount(1);
    setRow(0, {"#", "name", "integral", "average"});
    v.BeginUpdate();
    int row = 1;
    for (const SpekPtr& s : v.Spektren) {
        // The baseline is skipped without counting, which keeps the numbers in the first column
        // consecutive.
        if (s.get() == baselineSpectrum())
            continue;
        double integral = AreaUnderCurve(*s, 200, v.Achsen, start_, end_);
        // Each spectrum is reduced by a baseline of its own, not by the drawn one of the chosen
        // spectrum. An area of 12.5 over a baseline area of 4 gives 8.5. The average column is
        // taken from the spectrum as it is in both modes.
        if (withBaseline())
            integral -= AreaUnderCurve(*bridged(*s), 200, v.Achsen, start_, end_);
        setRow(row, {std::to_string(row), s->Text1.str(), formatG(integral, 4, 1),
                     formatG(MeanYInPixelRange(*s, v.Achsen, start_, end_), 4, 1)});
        ++row;
    }
    v.EndUpdate();
}

// ---- centre of gravity -------------------------------------------------------------------

TCenterofGravityDia::TCenterofGravityDia(TFrameSpectra& view, QWidget* parent)
    : TRangeDialog(view, "area type", parent)
{
    setObjectName("CenterofGravityDia");
    setWindowTitle(rangetext::GravityCaption);
    coreSettings().CenterOfGravityDiaActive = true;
    addCentreLine();
}

void TCenterofGravityDia::closing() { coreSettings().CenterOfGravityDiaActive = false; }

void TCenterofGravityDia::CalcResultTable()
{
    if (!view_)
        return;
    TFrameSpectra& v = *view_;
    sgResults->setColumnCount(3);
    const int widths[] = {20, 180, 120};
    for (int c = 0; c < 3; ++c)
        sgResults->setColumnWidth(c, widths[c]);
    sgResults->setRowCount(1);
    setRow(0, {"#", "name", "center of gravity"});
    const double lo = std::min(start_, end_), hi = std::max(start_, end_);
    const int index = chosen();
    int row = 1;
    for (std::size_t i = 0; i < v.Spektren.size(); ++i) {
        const Spek_Type& s = *v.Spektren[i];
        if (&s == baselineSpectrum())
            continue;
        // The temporary copy lives until the end of the whole expression, so it can be passed by
        // reference.
        const double value = withBaseline() ? CenterOfGravityOfDifference(s, *bridged(s), 200, v.Achsen, lo, hi)
                                            : CenterOfGravity(s, 200, v.Achsen, lo, hi);
        setRow(row, {std::to_string(row), s.Text1.str(), formatG(value, 5, 2)});
        // Only the chosen spectrum moves the centre line, and a value of 0 hides it. With no valid
        // choice the line stays as it was.
        if (static_cast<int>(i) == index && centreLine_) {
            centreLine_->active = value != 0;
            centreLine_->value = value;
            centreLine_->annotation = QString::fromStdString(formatG(value, 5, 2));
        }
        ++row;
    }
    // UpdateRangeTools has notified the chart already, but before the centre line got its new
    // value, so a second call is needed.
    v.SpectraChart->changed();
}

} // namespace ardeno
