// The spectra view and the mouse: selecting by curve or legend entry, Ctrl-click removal,
// zooming with the rectangle, the right button and the wheel, shifting and scaling by drag,
// dragging a spectrum onto another page, moving the floating legend, the multi cursor and
// the double clicks. What the main window does for a click (commands, the spectrum
// selection, the status bar) goes through the view host or the status feedback.

#include "view/AxisDialogs.h"
#include "view/SpectraFrame.h"

#include "view/FlipThrough.h"

#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "core/StatusFeedback.h"
#include "core/Undo.h"
#include "core/Utils.h"
#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartGeometry.h"
#include "platform/chart/ChartTools.h"

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardeno {

using platform::chart::Canvas;
using platform::chart::Chart;
using platform::chart::ChartAxis;
using platform::chart::ChartLegend;
using platform::chart::CursorTool;
using platform::chart::LineSeries;
using platform::chart::ZoomDirection;

namespace {

// The "Zoom Info" message.
constexpr const char* ZoomInfoText =
    "ZOOMING & other plot interactions with MOUSE BUTTONS\r\n"
    "\r\n"
    "- left mouse button:   zoom in (select region)\r\n"
    "- middle mouse button:  move spectra around\r\n"
    "- right mouse button: zoom out to show all\r\n"
    "- right mouse button repeated: zoom further out (more space around)\r\n"
    "- right mouse button + SHIFT: zoom out only y axis to show all y values\r\n"
    "\r\n"
    "- mousewheel: scroll horizontally\r\n"
    "- mousewheel + SHIFT: scroll vertically\r\n"
    "- mousewheel + CTRL:  zooming in/out (graph centered)\r\n"
    "\r\n"
    "- left mouse button + CTRL: click on spectrum to remove it\r\n"
    "- left mouse button: click on spectrum to highlight its legend text\r\n"
    "- left mouse button: click on legend box to move it around\r\n"
    "- left mouse button: double click on legend box to edit legend texts\r\n"
    "- left mouse button: double click on axis title to set custom axis name\r\n"
    "- left mouse button: double click on axis to set custom boundaries";

// Undo name of a spectrum removed by Ctrl-click.
constexpr const char* RemoveSpectrumStep = "remove spectrum";

// Pixels of room kept for labels above or below the curves after a zoom reset.
constexpr int HeadroomWithPeakLabels = 50;
constexpr int HeadroomPlain = 15;

QString spectraCountText(const TFrameSpectra& v)
{
    return " " + QString::number(v.Spektren.size()) + " Spectra";
}

} // namespace

// ---------------------------------------------------------------- wiring

void TFrameSpectra::wireMouse()
{
    Chart& c = *SpectraChart;
    connect(&c, &Chart::mousePressed, this,
            [this](QPointF p, Qt::MouseButton b, Qt::KeyboardModifiers m) { ChartMouseDown(p, b, m); });
    connect(&c, &Chart::mouseMoved, this,
            [this](QPointF p, Qt::MouseButtons b, Qt::KeyboardModifiers m) { ChartMouseMove(p, b, m); });
    connect(&c, &Chart::mouseReleased, this,
            [this](QPointF p, Qt::MouseButton b, Qt::KeyboardModifiers m) { ChartMouseUp(p, b, m); });
    connect(&c, &Chart::seriesClicked, this,
            [this](int s, int, Qt::MouseButton b, Qt::KeyboardModifiers m, QPointF p) { ChartSeriesClick(s, b, m, p); });
    connect(&c, &Chart::legendClicked, this,
            [this](int e, Qt::MouseButton b, Qt::KeyboardModifiers m, QPointF p) { ChartLegendClick(e, b, m, p); });
    connect(&c, &Chart::axisClicked, this,
            [this](ChartAxis* a, Qt::MouseButton b, Qt::KeyboardModifiers, QPointF) { SpectraChartClickAxis(a, b); });
    connect(&c, &Chart::doubleClicked, this, [this](QPointF) { SpectraChartDblClick(); });
    connect(&c, &Chart::zoomed, this, [this] { ChartZoom(); });
    c.wheelHandler = [this](int delta, Qt::KeyboardModifiers m, QPointF p) {
        // The wheel turns where the mouse is.
        MouseX = static_cast<int>(p.x());
        MouseY = static_cast<int>(p.y());
        wheelAt_ = p;
        return MouseWheelUsed(delta, m);
    };
    c.afterDraw = [this](Canvas& canvas) { SpectraChartAfterDraw(canvas); };
    wireLabelModes();

    connect(agbZoomBoth, &QToolButton::clicked, this, [this] { SetZoomDirection(0); });
    connect(agbZoomHoriz, &QToolButton::clicked, this, [this] { SetZoomDirection(1); });
    connect(agbZoomVert, &QToolButton::clicked, this, [this] { SetZoomDirection(2); });
    connect(agbZoomHistory, &QToolButton::clicked, this, [this] { agbZoomHistoryClick(); });
    connect(AdvGlowButton10, &QToolButton::clicked, this, [this] { AdvGlowButton10Click(); });
    // The buttons run the commands, which act on the current view: this one, as its page shows.
    connect(agbUndo, &QToolButton::clicked, this, [] { spectraViewHost().runCommand("ActionUndoStep"); });
    connect(agbRedo, &QToolButton::clicked, this, [] { spectraViewHost().runCommand("ActionRedoStep"); });
    connect(agbSpectrumDragDrop, &QToolButton::clicked, this,
            [] { spectraViewHost().runCommand("ActionSpectrumDragDrop"); });
    // The list of series switches them on and off as the legend's check boxes do.
    connect(ChartListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (LineSeries* s = SpectraChart->series(ChartListBox1->row(item))) {
            s->active = item->checkState() == Qt::Checked;
            SpectraChart->changed();
        }
    });
}

// ---------------------------------------------------------------- buttons

void TFrameSpectra::SetZoomDirection(int direction)
{
    static constexpr ZoomDirection directions[] = {ZoomDirection::Both, ZoomDirection::Horizontal,
                                                   ZoomDirection::Vertical};
    if (direction < 0 || direction > 2)
        return;
    SpectraChart->zoom.direction = directions[direction];
    agbZoomBoth->setChecked(direction == 0);
    agbZoomHoriz->setChecked(direction == 1);
    agbZoomVert->setChecked(direction == 2);
}

void TFrameSpectra::agbZoomHistoryClick()
{
    SpectraChart->zoom.history = agbZoomHistory->isChecked();
}

void TFrameSpectra::AdvGlowButton10Click()
{
    ShowMessage(ZoomInfoText);
    QApplication::beep();
}

// ---------------------------------------------------------------- press, move, release

void TFrameSpectra::ChartMouseDown(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    Chart& c = *SpectraChart;
    if (c.seriesCount() == 0)
        return;
    MouseDone = false;
    MouseY0 = static_cast<int>(pos.y());
    MouseRect.Left = c.bottomAxis().valueAt(pos.x());
    MouseRect.Bottom = c.leftAxis().valueAt(pos.y());
    // The floating legend is taken by a press on one of its entries; the next press ends it.
    if (button != Qt::LeftButton || !c.legend().visible || !c.legend().floating)
        return;
    if (iDragged == -1) {
        iDragged = c.legendEntryAt(pos);
        if (iDragged >= 0) {
            xDisp = static_cast<int>(pos.x() - c.legend().rect().left());
            yDisp = static_cast<int>(pos.y() - c.legend().rect().top());
        }
    } else {
        iDragged = -1;
    }
}

void TFrameSpectra::ChartMouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    Chart& c = *SpectraChart;
    MouseX = static_cast<int>(pos.x());
    MouseY = static_cast<int>(pos.y());
    if (c.seriesCount() == 0)
        return;
    const double x = c.bottomAxis().valueAt(pos.x()), y = c.leftAxis().valueAt(pos.y());

    // 1. The dragged legend follows the mouse.
    if (iDragged >= 0 && c.legend().floating && (buttons & Qt::LeftButton)) {
        c.legend().left = std::max(0.0, pos.x() - xDisp);
        c.legend().top = std::max(0.0, pos.y() - yDisp);
        c.changed();
    }
    // 2. Where the mouse is, in axis values.
    if (buttons == Qt::NoButton && modifiers == Qt::NoModifier) {
        const int yDigits = Achsen.YTyp == yunit::Epsilon ? 6 : 4;
        SetStatusPanel(2, " Position: " + formatG(x, 6) + "  |  " + formatG(y, yDigits));
        return;
    }
    if (SeriesClicked < 0 || buttons == Qt::NoButton)
        return;
    // 3. Shift and scale: the current spectrum (with spread, every spectrum) follows the drag.
    const int n = static_cast<int>(Spektren.size());
    if (Shifted && Frame_SpekNummer >= 0 && Frame_SpekNummer < n) {
        Spek_Type& current = *Spektren[static_cast<std::size_t>(Frame_SpekNummer)];
        const bool moveX = ShiftMode == 0 || ShiftMode == 1;
        const bool moveY = ShiftMode == 0 || ShiftMode == 2;
        if ((modifiers & Qt::ShiftModifier) && (buttons & Qt::LeftButton) && ShiftMode != 1) {
            current.yScalefactor =
                SafeDiv(y - yclickstart, c.leftAxis().maximum() - c.leftAxis().minimum()) + yscalestart;
        } else if (SpreadMode) {
            for (int i = 0; i < n; ++i) {
                Spek_Type& s = *Spektren[static_cast<std::size_t>(i)];
                if (moveX)
                    s.xOffset = i * (x - xclickstart);
                if (moveY)
                    s.yOffset = i * (y - yclickstart);
            }
            c.bottomAxis().setMinMax(c.bottomAxis().minimum(), c.bottomAxis().maximum());
            c.leftAxis().setMinMax(c.leftAxis().minimum(), c.leftAxis().maximum());
        } else {
            if (moveX)
                current.xOffset = x - xclickstart;
            if (moveY)
                current.yOffset = y - yclickstart;
        }
        CalcPlotKurve(Frame_SpekNummer);
        c.refresh();
        return;
    }
    // 4. Dragging a spectrum towards another page's tab.
    if (AllowSpectrumDragging && !Shifted) {
        if (!SpectrumDragging) {
            SpectrumDragging = true;
            DraggedSpectrum = SeriesClicked;
            c.setCursor(Qt::DragCopyCursor);
        }
        QPointer<TFrameSpectra> self(this);
        spectraViewHost().spectrumDraggedTo(*this, c.mapToGlobal(pos.toPoint()));
        if (!self)
            return;
    }
}

void TFrameSpectra::ChartMouseUp(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    Chart& c = *SpectraChart;
    if (c.seriesCount() == 0)
        return;
    QPointer<TFrameSpectra> self(this);
    const double x = c.bottomAxis().valueAt(pos.x()), y = c.leftAxis().valueAt(pos.y());

    // 1. The range of the drag; the right button zooms out.
    MouseDone = true;
    if (button == Qt::RightButton) {
        const bool shiftOnly = (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
                               Qt::ShiftModifier;
        spectraViewHost().runCommand(shiftOnly ? "ActionZoomResetY" : "ActionZoomReset");
        if (!self)
            return;
    } else {
        MouseY1 = static_cast<int>(pos.y());
        MouseRect.Right = x;
        MouseRect.Top = y;
        // A stacked zoom spreads over the bands: it needs the ranges the rectangle was drawn in.
        stackRangesBeforeZoom_.clear();
        stackBandBeforeZoom_ = -1;
        if (Stacked && button == Qt::LeftButton) {
            for (int i = 0; i < c.customAxisCount(); ++i)
                stackRangesBeforeZoom_.emplace_back(c.customAxis(i)->minimum(), c.customAxis(i)->maximum());
            if (c.height() > 0)
                stackBandBeforeZoom_ = static_cast<int>(std::floor(double(MouseY0) / c.height() * c.seriesCount()));
        }
    }

    // 2. The highlighted curves get their normal pens back.
    for (int series : {LegendClicked, seriesOfSpectrum(Frame_SpekNummer)}) {
        LineSeries* s = c.series(series);
        const int spectrum = spectrumOfSeries(series);
        if (s && spectrum >= 0 && spectrum < static_cast<int>(Spektren.size())) {
            s->penWidth = normalPenWidth(*Spektren[static_cast<std::size_t>(spectrum)]);
            s->exportPenWidth = -1;
        }
    }
    // 3. The nearest-point tool follows the current spectrum.
    if (NearestTool->active) {
        if (LineSeries* s = c.series(seriesOfSpectrum(Frame_SpekNummer))) {
            NearestTool->series = s;
            NearestTool->color = s->color;
        }
    }
    // 4. A spread ends with every spectrum recomputed and the whole range shown.
    if (Shifted && SpreadMode && SeriesClicked >= 0) {
        ReCalcPlotSpectra();
        spectraViewHost().runCommand("ActionZoomReset");
        if (!self)
            return;
    }
    // 6. The legend is let go.
    iDragged = -1;
    // 7. The multi cursor takes the place it was dragged to.
    if (CursorTool_an && MultiCursor && MultiCursor->isUnderMouse(c, pos)) {
        MultiCursor->x = x;
        MultiCursor->annotation = QString::fromStdString(FloatToStr(x));
        SetMultiCursorValues();
    }
    // 8. A double click on the left or bottom axis title: the custom axis titles dialog.
    if (button == Qt::LeftButton && DoubleClicked) {
        const ChartAxis* title = c.axisTitleAt(pos);
        if (title && (title == &c.leftAxis() || title == &c.bottomAxis())) {
            DoubleClicked = false;
            {
                TCustomAxisTitlesDia dia(*this, this);
                dia.resize(320, 170);
                dia.exec();
            }
            if (!self)
                return;
            SetStatusPanel(0, spectraCountText(*this).toStdString());
            spectraViewHost().ribbonsChanged();
            if (!self)
                return;
        }
    }
    DoubleClicked = false;
    // 9. The spectroscope strip shows the new range.
    if (SpectroscopeView_an)
        spectraViewHost().spectroscopeRangeChanged();
    // 10.
    SeriesClicked = -1;
    if (!SpectrumDragging)
        c.unsetCursor();
    c.changed();
}

void TFrameSpectra::leaveEvent(QEvent* event)
{
    // A drag whose button was let go ends when the mouse leaves the view.
    if (MouseDone && SpectrumDragging) {
        SpectrumDragging = false;
        DraggedSpectrum = -1;
        SpectraChart->unsetCursor();
    }
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------- clicks

void TFrameSpectra::ChartSeriesClick(int series, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pos)
{
    Chart& c = *SpectraChart;
    if (c.seriesCount() == 0 || series < 0 || series >= c.seriesCount())
        return;
    // 1-2. The curve hit and its spectrum; the curve is drawn wider.
    SeriesClicked = series;
    Frame_SpekNummer = spectrumOfSeries(series);
    const int n = static_cast<int>(Spektren.size());
    if (Frame_SpekNummer < 0 || Frame_SpekNummer >= n)
        return;
    c.series(series)->penWidth = GlobalLineWidth + 2;
    // 3. The legend scrolls to the curve's entry.
    ChartLegend& legend = c.legend();
    if (legend.visible && legend.rowsShown() > 0) {
        const int entries = legend.entryCount() > 0 ? legend.entryCount() : c.seriesCount();
        legend.firstShown = std::clamp(series, 0, std::max(0, entries - legend.rowsShown()));
    }
    c.changed();

    // 4. Ctrl-click: switched off in the legend, or removed (undoably).
    if (button == Qt::LeftButton && (modifiers & Qt::ControlModifier)) {
        if (legend.checkBoxes) {
            c.series(series)->active = false;
            InactiveSpectra = true;
            c.changed();
        } else {
            if (UndoContainer)
                UndoContainer->AddUndoItem(Spektren, Achsen, RemoveSpectrumStep);
            RemoveSpectrum(Frame_SpekNummer);
            SeriesClicked = -1;
            c.cancelZoomDrag();
            SetStatusPanel(0, spectraCountText(*this).toStdString());
        }
        spectraViewHost().ribbonsChanged();
        return;
    }
    // 5. The spectrum becomes the main window's selection; a shift drag starts from here.
    QPointer<TFrameSpectra> self(this);
    spectraViewHost().changeSpectrumSelection(Frame_SpekNummer);
    if (!self || Frame_SpekNummer < 0 || Frame_SpekNummer >= static_cast<int>(Spektren.size()))
        return;
    if (Shifted) {
        const Spek_Type& s = *Spektren[static_cast<std::size_t>(Frame_SpekNummer)];
        const double x = c.bottomAxis().valueAt(pos.x()), y = c.leftAxis().valueAt(pos.y());
        xclickstart = x - (SpreadMode ? SafeDiv(s.xOffset, Frame_SpekNummer) : s.xOffset);
        yclickstart = y - (SpreadMode ? SafeDiv(s.yOffset, Frame_SpekNummer) : s.yOffset);
        yscalestart = s.yScalefactor;
    }
    // A press on a curve moves it or drags it away rather than drawing a zoom rectangle.
    if (Shifted || AllowSpectrumDragging)
        c.cancelZoomDrag();
}

void TFrameSpectra::ChartLegendClick(int entry, Qt::MouseButton, Qt::KeyboardModifiers, QPointF)
{
    Chart& c = *SpectraChart;
    if (c.seriesCount() == 0)
        return;
    // 1. A double click edits the legend texts.
    if (DoubleClicked) {
        DoubleClicked = false;
        iDragged = -1;
        spectraViewHost().runCommand("ActionEditLegende");
        return;
    }
    // 2. The entry's curve is highlighted and its spectrum selected; the one clicked before
    // gets its normal pen back. Switched-off curves have no entry unless check boxes show.
    const int series = c.legendEntrySeries(entry);
    if (LineSeries* previous = c.series(LegendClicked)) {
        const int spectrum = spectrumOfSeries(LegendClicked);
        if (spectrum >= 0 && spectrum < static_cast<int>(Spektren.size()))
            previous->penWidth = normalPenWidth(*Spektren[static_cast<std::size_t>(spectrum)]);
    }
    DoubleClicked = false;
    if (series < 0)
        return;
    LegendClicked = series;
    c.series(series)->penWidth = GlobalLineWidth + 2;
    Frame_SpekNummer = spectrumOfSeries(series);
    c.changed();
    spectraViewHost().changeSpectrumSelection(Frame_SpekNummer);
}

void TFrameSpectra::SpectraChartClickAxis(ChartAxis* axis, Qt::MouseButton button)
{
    // A double click on an axis: the custom axis boundaries dialog (y for a vertical axis,
    // else x).
    if (DoubleClicked && button == Qt::LeftButton && axis) {
        DoubleClicked = false;
        QPointer<TFrameSpectra> self(this);
        {
            TCustomAxisBoundariesDia dia(*this, axis == &SpectraChart->bottomAxis() ? 0 : 1, this);
            dia.resize(350, 200);
            dia.exec();
        }
        if (!self)
            return;
        SetStatusPanel(0, spectraCountText(*this).toStdString());
        spectraViewHost().ribbonsChanged();
        return;
    }
    DoubleClicked = false;
}

void TFrameSpectra::SpectraChartDblClick()
{
    DoubleClicked = true;
}

// ---------------------------------------------------------------- zoom

void TFrameSpectra::ChartZoom()
{
    Zoomed = true;
    if (!Stacked || stackBandBeforeZoom_ < 0)
        return;
    // The vertical zoom drawn over one band spreads over every band.
    Chart& c = *SpectraChart;
    const int band = std::min(stackBandBeforeZoom_, c.seriesCount() - 1);
    const LineSeries* s = c.series(band);
    const int count = std::min<int>(c.customAxisCount(), static_cast<int>(stackRangesBeforeZoom_.size()));
    if (!s || !s->verticalAxis || count == 0 || c.zoom.direction == ZoomDirection::Horizontal)
        return;
    int bandAxis = -1;
    for (int i = 0; i < count; ++i)
        if (c.customAxis(i) == s->verticalAxis)
            bandAxis = i;
    if (bandAxis < 0)
        return;
    // Values at the press and release rows in the band's range before the zoom.
    const auto [lo, hi] = stackRangesBeforeZoom_[static_cast<std::size_t>(bandAxis)];
    const platform::chart::AxisMap before{lo, hi, s->verticalAxis->pixelOfMinimum(), s->verticalAxis->pixelOfMaximum()};
    const double a = before.toValue(MouseY0), b = before.toValue(MouseY1);
    const double centre = (a + b) / 2;
    const double e = SafeDiv(a - b, hi - lo);
    for (int i = 0; i < count; ++i) {
        ChartAxis* axis = c.customAxis(i);
        axis->setAutomatic(false);
        if (!axis->visible)
            continue;
        const auto [min, max] = stackRangesBeforeZoom_[static_cast<std::size_t>(i)];
        axis->setMinMax(centre - (centre - min) * e, centre + (max - centre) * e);
    }
    c.changed();
}

bool TFrameSpectra::MouseWheelUsed(int delta, Qt::KeyboardModifiers modifiers)
{
    using platform::chart::Range;
    Chart& c = *SpectraChart;
    const auto scroll = [&c](ChartAxis& a, double d) {
        const Range r = platform::chart::scrollBy({a.minimum(), a.maximum()}, d);
        a.setMinMax(r.minimum, r.maximum);
        c.changed();
    };
    if (modifiers & Qt::ControlModifier) {
        // Zoom about the point under the mouse, in the chart's zoom direction.
        const double k = delta <= 0 ? 1.1 : 0.9;
        const auto zoom = [&](ChartAxis& a, double pixel) {
            const Range r = platform::chart::zoomAbout({a.minimum(), a.maximum()}, a.valueAt(pixel), k);
            a.setMinMax(r.minimum, r.maximum);
        };
        const ZoomDirection d = c.zoom.direction;
        if (d != ZoomDirection::Vertical)
            zoom(c.bottomAxis(), wheelAt_.x());
        if (d != ZoomDirection::Horizontal) {
            if (Stacked) {
                for (int i = 0; i < c.customAxisCount(); ++i)
                    if (c.customAxis(i)->visible)
                        zoom(*c.customAxis(i), wheelAt_.y());
            } else {
                zoom(c.leftAxis(), wheelAt_.y());
            }
        }
        c.changed();
        return true;
    }
    if (modifiers & Qt::ShiftModifier) {
        ChartAxis& left = c.leftAxis();
        scroll(left, (left.maximum() - left.minimum()) * delta / 2000.0);
        return true;
    }
    ChartAxis& bottom = c.bottomAxis();
    scroll(bottom, delta * (bottom.maximum() - bottom.minimum()) / 2000.0);
    return true;
}

// The vertical axes Zoom Reset works on: the left axis, or each visible axis of a stacked view.
namespace {

std::vector<ChartAxis*> verticalAxesOf(Chart& c, bool stacked)
{
    std::vector<ChartAxis*> axes;
    if (!stacked) {
        axes.push_back(&c.leftAxis());
        return axes;
    }
    for (int i = 0; i < c.customAxisCount(); ++i)
        if (c.customAxis(i)->visible)
            axes.push_back(c.customAxis(i));
    return axes;
}

void setRangeOrAutomatic(ChartAxis& axis, double min, double max)
{
    if (min == 0 && max == 0)
        axis.setAutomatic(true);
    else
        axis.setMinMax(min, max);
}

// Keeps the y range of the display, with 5 % room at either end; an empty range (a flat
// line) lets the axis scale itself instead of showing nothing.
void setPaddedRange(ChartAxis& axis, double m, double M)
{
    const double lo = m - 0.05 * std::fabs(m), hi = M + 0.05 * std::fabs(M);
    if (std::isfinite(lo) && std::isfinite(hi) && lo < hi)
        axis.setMinMax(lo, hi);
    else
        axis.setAutomatic(true);
}

} // namespace

void TFrameSpectra::verticalHeadroom()
{
    const int room = PeakLabels_an ? HeadroomWithPeakLabels : HeadroomPlain;
    const bool atTop = Achsen.YTyp == yunit::Absorbance || Achsen.YTyp == yunit::Intensity;
    for (ChartAxis* a : verticalAxesOf(*SpectraChart, Stacked)) {
        if (atTop)
            a->maximumOffset += room;
        else
            a->minimumOffset += room;
    }
}

bool TFrameSpectra::startZoomReset(bool withX)
{
    Chart& c = *SpectraChart;
    const std::vector<ChartAxis*> vertical = verticalAxesOf(c, Stacked);
    // Only a zoomed view loses the room kept for labels; every reset after it adds more.
    if (Zoomed)
        for (ChartAxis* a : vertical)
            a->maximumOffset = a->minimumOffset = 0;
    if (!Achsen.Locked)
        return false;
    // Custom boundaries.
    const ProgramOptions& o = options();
    if (withX && o.AllViewsX) {
        Achsen.MinX = o.Plot_LayOut_CustBoundXStart;
        Achsen.MaxX = o.Plot_LayOut_CustBoundXEnd;
    }
    if (o.AllViewsY) {
        Achsen.MinY = o.Plot_LayOut_CustBoundYStart;
        Achsen.MaxY = o.Plot_LayOut_CustBoundYEnd;
    }
    if (withX)
        setRangeOrAutomatic(c.bottomAxis(), Achsen.MinX, Achsen.MaxX);
    for (ChartAxis* a : vertical)
        setRangeOrAutomatic(*a, Achsen.MinY, Achsen.MaxY);
    c.changed();
    return true;
}

void TFrameSpectra::ZoomReset()
{
    if (startZoomReset(true))
        return;
    Chart& c = *SpectraChart;
    const std::vector<ChartAxis*> vertical = verticalAxesOf(c, Stacked);
    // With the zoom history on, one zoom back at a time.
    if (c.zoom.history && c.zoomHistoryDepth() > 0) {
        c.undoZoom();
        Zoomed = c.zoomHistoryDepth() > 0;
        return;
    }
    c.bottomAxis().setAutomatic(true);
    for (ChartAxis* a : vertical)
        a->setAutomatic(true);
    verticalHeadroom();
    c.resetZoom();
    Zoomed = false;
}

void TFrameSpectra::ZoomResetY()
{
    if (startZoomReset(false))
        return;
    Chart& c = *SpectraChart;
    // The bottom axis keeps its range; the y range fits the values inside it.
    const double x1 = c.bottomAxis().minimum(), x2 = c.bottomAxis().maximum();
    const auto minMaxOf = [&](const Spek_Type& s, double& m, double& M) {
        if (s.AnzahlWerte <= 0 || s.OrdinatenWerte.empty())
            return false;
        RangeMinMax(s, Achsen, m, M, x1, x2);
        return true;
    };
    verticalHeadroom();
    if (!Stacked) {
        double m = std::numeric_limits<double>::infinity(), M = -m;
        for (const SpekPtr& s : Spektren) {
            double a = 0, b = 0;
            if (minMaxOf(*s, a, b)) {
                m = std::min(m, a);
                M = std::max(M, b);
            }
        }
        setPaddedRange(c.leftAxis(), m, M);
    } else {
        for (int i = 0; i < c.seriesCount(); ++i) {
            const LineSeries* s = c.series(i);
            const int spectrum = spectrumOfSeries(i);
            if (!s || !s->verticalAxis || !s->verticalAxis->visible || spectrum < 0 ||
                spectrum >= static_cast<int>(Spektren.size()))
                continue;
            double m = 0, M = 0;
            if (minMaxOf(*Spektren[static_cast<std::size_t>(spectrum)], m, M))
                setPaddedRange(*s->verticalAxis, m, M);
        }
    }
    Zoomed = false;
    c.changed();
}

// ---------------------------------------------------------------- dragging to another page

void TFrameSpectra::CopyDraggedSpectrum(TFrameSpectra& from_frame)
{
    // The drag ends whatever happens.
    struct EndDrag {
        TFrameSpectra& from;
        ~EndDrag()
        {
            from.SpectrumDragging = false;
            from.DraggedSpectrum = -1;
            from.SeriesClicked = -1; // the held button drags nothing more
            from.SpectraChart->unsetCursor();
        }
    } end{from_frame};
    if (from_frame.DraggedSpectrum < 0 || &from_frame == this)
        return;
    const int index = from_frame.spectrumOfSeries(from_frame.DraggedSpectrum);
    if (index < 0 || index >= static_cast<int>(from_frame.Spektren.size()))
        return;
    Spektren.push_back(CopySpek(*from_frame.Spektren[static_cast<std::size_t>(index)], true));
    ChartAddSpectrum(Spektren.back().get(), false);
    followSpectrumAxes(*this, *Spektren.back());
    Setachsen();
    ReCalcPlotSpectra();
    SetStatusPanel(0, spectraCountText(*this).toStdString());
}

// ---------------------------------------------------------------- multi cursor

void TFrameSpectra::SetMultiCursor(bool on)
{
    Chart& c = *SpectraChart;
    if (MultiCursor) {
        c.removeTool(MultiCursor);
        MultiCursor = nullptr;
    }
    CursorTool_an = on;
    if (!on) {
        c.changed();
        return;
    }
    auto tool = std::make_unique<CursorTool>();
    tool->style = CursorTool::Style::Vertical;
    tool->color = QColor(0x80, 0x80, 0x80);
    tool->width = 2;
    tool->penStyle = Qt::DashLine;
    tool->annotationAtTop = true;
    const ChartAxis& bottom = c.bottomAxis();
    tool->x = (bottom.minimum() + bottom.maximum()) / 2;
    tool->annotation = QString::fromStdString(FloatToStr(tool->x));
    MultiCursor = static_cast<CursorTool*>(c.addTool(std::move(tool)));
    SetMultiCursorValues();
}

QString TFrameSpectra::multiCursorText() const
{
    if (!MultiCursor)
        return {};
    const double x = MultiCursor->x;
    QString text = "X: \r\n" + QString::fromStdString(formatG(x, 6)) + "\r\n" + "Y:  " + "\r\n";
    for (const SpekPtr& p : Spektren) {
        const Spek_Type& s = *p;
        // A dash where the cursor lies outside the spectrum; a true 0 reads as 0.
        bool inside = false;
        if (s.AnzahlWerte > 0) {
            const double a = GetXWert(s, 0, Achsen), b = GetXWert(s, s.AnzahlWerte - 1, Achsen);
            inside = x >= std::min(a, b) && x <= std::max(a, b);
        }
        text += inside ? " " + QString::fromStdString(formatG(YWertAtX(s, Achsen, x), 4)) + "\r\n"
                       : QStringLiteral(" - \r\n");
    }
    return text;
}

void TFrameSpectra::SetMultiCursorValues()
{
    if (!CursorTool_an || !MultiCursor)
        return;
    spectraViewHost().setMultiCursorText(multiCursorText());
}

void TFrameSpectra::SpectraChartAfterDraw(Canvas& canvas)
{
    if (!CursorTool_an || !MultiCursor)
        return;
    // A dot where each curve meets the cursor.
    Chart& c = *SpectraChart;
    const double x = MultiCursor->x;
    const double px = c.bottomAxis().pixelOf(x);
    canvas.setClipRect(c.plotRect());
    for (int i = 0; i < c.seriesCount(); ++i) {
        const LineSeries* s = c.series(i);
        const int spectrum = spectrumOfSeries(i);
        if (!s || !s->active || spectrum < 0 || spectrum >= static_cast<int>(Spektren.size()))
            continue;
        const double y = YWertAtX(*Spektren[static_cast<std::size_t>(spectrum)], Achsen, x);
        const double py = c.verticalAxisOf(*s).pixelOf(y);
        if (!std::isfinite(py))
            continue;
        canvas.setPen(QPen(s->color));
        canvas.setBrush(QBrush(s->color));
        canvas.drawEllipse(QPointF(px, py), 3, 3);
    }
    canvas.setBrush(Qt::NoBrush);
    canvas.setClipRect({});
}

} // namespace ardeno
