// The mouse modes of peak labels in the spectra view: adding a manual label at the point
// nearest the mouse, removing one by a click, dragging label texts and picking a label for
// annotation.

#include "view/SpectraFrame.h"

#include "view/PeakLabels.h"

#include "core/Options.h"

#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace ardeno {

using platform::chart::Chart;
using platform::chart::LineSeries;

namespace {

// The removal cursor: an arrow with a red cross beside its tip.
QCursor removalCursor()
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[] = {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {11, 19}, {8, 12}, {13, 12}};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, 7);
    p.setPen(QPen(QColor(0xD0, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 17), QPointF(28, 28));
    p.drawLine(QPointF(28, 17), QPointF(17, 28));
    // The painter has to finish before the pixmap is copied into the cursor, since a pixmap must
    // not be copied while it is still being painted on.
    p.end();
    // The hot spot (1, 1) is the first point of the polygon, so a click counts where the arrow's
    // tip is drawn.
    return QCursor(pix, 1, 1);
}

} // namespace

// Both handlers stay connected and test ManualLabelMode at every event, so a mode change needs no
// reconnecting. wireMouse calls this after connecting its own handlers; a press therefore reaches
// ChartMouseDown first and this handler second.
void TFrameSpectra::wireLabelModes()
{
    Chart& c = *SpectraChart;
    connect(&c, &Chart::mousePressed, this, [this](QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers) {
        if (button != Qt::LeftButton)
            return;
        if (ManualLabelMode != LabelMode::Remove && ManualLabelMode != LabelMode::Annotate)
            return;
        const auto [series, point] = labelAt(pos);
        if (series < 0)
            return;
        if (ManualLabelMode == LabelMode::Remove) {
            RemoveLabel(series, point);
            return;
        }
        // Annotate: the label's text goes to the main window's field, which then edits it.
        const LineSeries* s = SpectraChart->series(series);
        // Series and spectra are numbered separately, so the series index is translated and
        // checked before it may index Spektren.
        const int spectrum = spectrumOfSeries(series);
        if (!s || spectrum < 0 || spectrum >= static_cast<int>(Spektren.size()))
            return;
        Frame_SpekNummer = spectrum;
        MarkIndex = point;
        const auto it = s->markTexts.find(point);
        // A point without an entry in markTexts is reported with an empty string. The current
        // spectrum and MarkIndex are already set by then.
        spectraViewHost().labelTextPicked(it == s->markTexts.end() ? QString() : it->second);
    });
    connect(&c, &Chart::doubleClicked, this, [this](QPointF) {
        if (ManualLabelMode == LabelMode::Add)
            AddLabelAtNearestPoint();
    });
}

// Leaves the old mode, then enters the new one. Setting the same mode again skips the tidying but
// repeats the setup: a second Add binds the nearest-point tool to the series of the spectrum that
// is current now.
void TFrameSpectra::SetLabelMode(LabelMode mode)
{
    const LabelMode old = ManualLabelMode;
    ManualLabelMode = mode;
    // The old mode's tidying up.
    if (old == LabelMode::Add && mode != LabelMode::Add)
        NearestTool->active = false;
    if (old == LabelMode::Move && mode != LabelMode::Move)
        DragMarksTool->active = false;
    if (old == LabelMode::Remove && mode != LabelMode::Remove) {
        SpectraChart->unsetCursor();
        // Qt keeps override cursors on a stack, so each set needs exactly one restore. The flag
        // keeps them paired, even when Remove is chosen twice in a row.
        if (removalCursorOnScreen_) {
            QGuiApplication::restoreOverrideCursor();
            removalCursorOnScreen_ = false;
        }
    }
    switch (mode) {
    case LabelMode::Add:
        // Without a series for the current spectrum the tool keeps the one it had. ChartMouseUp
        // repeats this binding while the tool is active, so the tool follows a newly selected
        // curve.
        if (LineSeries* s = SpectraChart->series(seriesOfSpectrum(Frame_SpekNummer))) {
            NearestTool->series = s;
            NearestTool->color = s->color;
        }
        NearestTool->active = true;
        break;
    case LabelMode::Remove: {
        const QCursor cursor = removalCursor();
        SpectraChart->setCursor(cursor);
        if (!removalCursorOnScreen_) {
            QGuiApplication::setOverrideCursor(cursor);
            removalCursorOnScreen_ = true;
        }
        break;
    }
    case LabelMode::Move:
        DragMarksTool->series = nullptr;
        DragMarksTool->active = true;
        break;
    case LabelMode::Annotate:
    case LabelMode::None:
        break;
    }
    SpectraChart->changed();
}

// Returns the series and the point index of the label under pos, or {-1, -1}. Series with hidden
// marks are passed over; where labels of one series overlap, the first in the order of markRects
// wins.
std::pair<int, int> TFrameSpectra::labelAt(QPointF pos) const
{
    const Chart& c = *SpectraChart;
    // The topmost series first: it is drawn last.
    for (int k = c.seriesCount() - 1; k >= 0; --k) {
        const LineSeries* s = c.series(k);
        if (!s || !s->marks.visible)
            continue;
        for (const auto& [point, rect] : s->markRects())
            if (rect.contains(pos))
                return {k, point};
    }
    return {-1, -1};
}

// Puts a label at the point the nearest-point tool has found. It returns false, with nothing
// changed, when the tool has no point or the point no longer fits its series. With automatic
// labels at points 10, 40 and 75 and the mouse near 40, the three are copied into Peaks, the old
// 40 is dropped and a new 40 goes in, leaving three.
bool TFrameSpectra::AddLabelAtNearestPoint()
{
    LineSeries* s = NearestTool->pointSeries();
    const int point = NearestTool->pointIndex();
    const int series = s ? SpectraChart->indexOf(s) : -1;
    const int spectrum = spectrumOfSeries(series);
    // The test of series comes first because it also covers a null s, which the last test would
    // dereference.
    if (series < 0 || point < 0 || spectrum < 0 || spectrum >= static_cast<int>(Spektren.size()) ||
        point >= static_cast<int>(s->xValues().size()))
        return false;
    Spek_Type& spek = *Spektren[static_cast<std::size_t>(spectrum)];
    const int labelType = options().Plot_Peaklabels_Labeltype;
    TPeak peak;
    peak.posindex = point;
    peak.plabel = peakLabelText(labelType, s->xValues()[static_cast<std::size_t>(point)],
                                s->yValues()[static_cast<std::size_t>(point)], true);
    // The labels shown so far become the manual list the new one joins.
    if (spek.Peaks.empty() && static_cast<std::size_t>(series) < AutomaticPeaks.size())
        spek.Peaks = AutomaticPeaks[static_cast<std::size_t>(series)];
    // A point carries one label at most, so an earlier peak at the same point goes before the new
    // one is inserted.
    std::erase_if(spek.Peaks, [point](const TPeak& p) { return p.posindex == point; });
    insertManualPeak(spek.Peaks, std::move(peak));
    UpdatePeakLabelMarks(*this);
    SpectraChart->changed();
    return true;
}

// Takes one label away by dropping its peak, its text and its dragged offset. The marks are edited
// directly instead of through UpdatePeakLabelMarks, so this function leaves the texts and offsets
// of the other labels alone.
void TFrameSpectra::RemoveLabel(int series, int pointIndex)
{
    LineSeries* s = SpectraChart->series(series);
    const int spectrum = spectrumOfSeries(series);
    if (!s || spectrum < 0 || spectrum >= static_cast<int>(Spektren.size()))
        return;
    Spek_Type& spek = *Spektren[static_cast<std::size_t>(spectrum)];
    // AutomaticPeaks is indexed by series but Spektren by spectrum. The copy turns the automatic
    // labels into a manual list, from which a single one can be taken.
    if (spek.Peaks.empty() && static_cast<std::size_t>(series) < AutomaticPeaks.size())
        spek.Peaks = AutomaticPeaks[static_cast<std::size_t>(series)];
    std::erase_if(spek.Peaks, [pointIndex](const TPeak& p) { return p.posindex == pointIndex; });
    s->markTexts.erase(pointIndex);
    s->markOffsets.erase(pointIndex);
    SpectraChart->changed();
}

// Clears the dragged offsets of all series; the label texts and the peak lists stay as they are.
void TFrameSpectra::ResetLabelPositions()
{
    for (int k = 0; k < SpectraChart->seriesCount(); ++k)
        if (LineSeries* s = SpectraChart->series(k))
            s->markOffsets.clear();
    SpectraChart->changed();
}

} // namespace ardeno
