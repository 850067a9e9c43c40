/*
 * Draws and edits figures laid over a canvas, each spanned by two corner points A and B. The list
 * owns the figures and passes drawing, hit tests and moves on to them. Selection is kept twice: a
 * flag in each figure, which allows several at once, and one index for the figure whose handles
 * can be grabbed. Hit tests on a figure's area expect A at the top left, which StandardizeOrder
 * provides.
 */
#include "acquisition/VectorGraphics.h"

#include "platform/Colors.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace ardeno {

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Normalising lets the two points come in any order, as while a rectangle is dragged up or to the
// left.
void drawRectangle(QPainter& canvas, QPoint from, QPoint to)
{
    canvas.drawRect(QRectF(QPointF(from), QPointF(to)).normalized());
}

} // namespace

TVectorGraphicsNode::TVectorGraphicsNode(TColor penColor, Qt::PenStyle penStyle, int penWidth, QPoint pointA,
                                         QPoint pointB)
    : FPenColor(penColor), FPenStyle(penStyle), FPenWidth(penWidth), FPointA(pointA), FPointB(pointB)
{
}

// Works on copies, as both old points are needed for both new ones. A (10, 2) and B (3, 8) become
// A (3, 2) and B (10, 8).
void TVectorGraphicsNode::StandardizeOrder()
{
    const QPoint a = FPointA, b = FPointB;
    FPointA = QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
    FPointB = QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
}

void TBoundingRectangle::Translate(QPoint translateVector)
{
    FPointA += translateVector;
    FPointB += translateVector;
}

namespace {

// The order A, B, AxBy, BxAy must match the handles table in GetHandleAtPoint.
std::array<QPoint, 4> corners(const TVectorGraphicsNode& n)
{
    return {n.FPointA, n.FPointB, QPoint(n.FPointA.x(), n.FPointB.y()), QPoint(n.FPointB.x(), n.FPointA.y())};
}

} // namespace

void TBoundingRectangle::DrawHandles(QPainter& canvas, TColor penColor, TColor brushColor, int radius) const
{
    canvas.save();
    canvas.setPen(QPen(platform::toQColor(penColor), 1, Qt::SolidLine));
    canvas.setBrush(platform::toQColor(brushColor));
    // A square from (x - r, y - r) up to, not including, (x + r, y + r).
    for (const QPoint& c : corners(*this))
        canvas.drawRect(QRect(c.x() - radius, c.y() - radius, 2 * radius - 1, 2 * radius - 1));
    canvas.restore();
}

// Tests the same area that DrawHandles paints: with radius 3 a corner at x = 10 answers to x from
// 7 to 12. Where handles overlap, the first corner in the order wins.
TDrawingHandle TBoundingRectangle::GetHandleAtPoint(int x, int y, int radius) const
{
    static constexpr TDrawingHandle handles[] = {TDrawingHandle::dhAxAy, TDrawingHandle::dhBxBy,
                                                 TDrawingHandle::dhAxBy, TDrawingHandle::dhBxAy};
    const std::array<QPoint, 4> c = corners(*this);
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i].x() - radius <= x && x < c[i].x() + radius && c[i].y() - radius <= y && y < c[i].y() + radius)
            return handles[i];
    return TDrawingHandle::dhNone;
}

// The right and bottom edges are outside, so a figure without width or height contains no point.
// Neither does one whose A lies right of or below B.
bool TBoundingRectangle::ContainsPoint(QPoint p) const
{
    return FPointA.x() <= p.x() && p.x() < FPointB.x() && FPointA.y() <= p.y() && p.y() < FPointB.y();
}

void TRectangleNode::DrawFigure(QPainter& canvas, int factor) const
{
    if (factor == 0) {
        drawRectangle(canvas, FPointA, FPointB);
        return;
    }
    // The signs point from A to B, so a positive factor enlarges the rectangle whichever way it
    // was drawn. With A (10, 10), B (0, 20), pen width 2 and factor 1 the corners move to (12, 8)
    // and (-2, 22). An axis on which A and B coincide does not grow.
    const QPoint s(sign(FPointB.x() - FPointA.x()), sign(FPointB.y() - FPointA.y()));
    const int f = factor * FPenWidth;
    drawRectangle(canvas, FPointA - f * s, FPointB + f * s);
}

int TVectorGraphicsList::SelectedFigureCount() const
{
    return static_cast<int>(std::count_if(figures_.begin(), figures_.end(), [](const auto& f) { return f->FSelected; }));
}

bool TVectorGraphicsList::SelectedContainsPoint(QPoint targetPoint) const
{
    return std::any_of(figures_.begin(), figures_.end(),
                       [&](const auto& f) { return f->FSelected && f->ContainsPoint(targetPoint); });
}

// The index is cleared for either state, so selecting all figures leaves none of them as the
// current one.
void TVectorGraphicsList::SetSelectedFlags(bool state)
{
    for (auto& f : figures_)
        f->FSelected = state;
    FIndexOfSelected = NoSelectedFigure;
}

// Adds to the selection: flags of other figures stay set. NoSelectedFigure is accepted and resets
// only the index; other values out of range are ignored.
void TVectorGraphicsList::SetSelectedIndex(int index)
{
    if (index < NoSelectedFigure || index >= Count())
        return;
    FIndexOfSelected = index;
    if (index >= 0)
        figures_[static_cast<std::size_t>(index)]->FSelected = true;
}

void TVectorGraphicsList::SelectFigures(Qt::KeyboardModifiers shift, int x, int y)
{
    if (!(shift & Qt::ShiftModifier))
        SetSelectedFlags(false);
    // Figures already selected are skipped, so repeated Shift clicks on one spot reach overlapping
    // figures in turn, in list order.
    for (int i = 0; i < Count(); ++i) {
        const TVectorGraphicsNode& f = Items(i);
        if (!f.FSelected && f.ContainsPoint(QPoint(x, y))) {
            SetSelectedIndex(i);
            return;
        }
    }
}

// Moves the selection to a single other figure. With 3 figures, index 0 and increment -4 the
// remainder is -1, and adding 3 gives index 2.
void TVectorGraphicsList::SelectedFigureIncrementIndex(int increment)
{
    const int n = Count();
    if (n == 0)
        return;
    // With no current figure, a forward step starts at the first and a zero or backward step at
    // the last.
    if (FIndexOfSelected == NoSelectedFigure) {
        SetSelectedIndex(increment <= 0 ? n - 1 : 0);
        return;
    }
    // Steps of any size wrap around the list.
    const int index = ((FIndexOfSelected + increment) % n + n) % n;
    SetSelectedFlags(false);
    SetSelectedIndex(index);
}

void TVectorGraphicsList::TranslateSelectedFigures(QPoint translateVector)
{
    for (auto& f : figures_)
        if (f->FSelected)
            f->Translate(translateVector);
}

void TVectorGraphicsList::DeleteSelectedFigures()
{
    if (SelectedFigureCount() == 0) {
        FIndexOfSelected = NoSelectedFigure;
        return;
    }
    // Runs backwards, because erasing shifts the later elements and would make a forward loop skip
    // one.
    for (std::size_t i = figures_.size(); i-- > 0;)
        if (figures_[i]->FSelected)
            figures_.erase(figures_.begin() + static_cast<std::ptrdiff_t>(i));
    FIndexOfSelected = NoSelectedFigure;
    // The last remaining figure becomes selected, so repeated calls empty the list one by one.
    if (!figures_.empty())
        SetSelectedIndex(Count() - 1);
}

void TVectorGraphicsList::DrawAllFigures(QPainter& canvas) const
{
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setBrush(Qt::NoBrush);
    for (const auto& f : figures_) {
        // Set for each figure, as every one has its own colour, width and style; the empty brush
        // leaves the interiors unfilled.
        canvas.setPen(QPen(platform::toQColor(f->FPenColor), f->FPenWidth, f->FPenStyle));
        f->DrawFigure(canvas, 0);
    }
}

// Sets no pen or brush, so the caller's apply; DrawBandAround does the same.
void TVectorGraphicsList::DrawSelectedFigures(QPainter& canvas) const
{
    for (const auto& f : figures_)
        if (f->FSelected)
            f->DrawFigure(canvas, 0);
}

void TVectorGraphicsList::DrawBandAround(QPainter& canvas, int factor) const
{
    for (const auto& f : figures_)
        f->DrawFigure(canvas, factor);
}

TVectorGraphicsNode* TVectorGraphicsList::GetSelectedNode() const
{
    return FIndexOfSelected == NoSelectedFigure ? nullptr : figures_[static_cast<std::size_t>(FIndexOfSelected)].get();
}

TDrawingHandle TVectorGraphicsList::GetSelectedHandleAtPoint(int x, int y) const
{
    // Handles count only while exactly one figure is flagged. The index test also ensures that
    // GetSelectedNode does not return null below.
    if (FIndexOfSelected == NoSelectedFigure || SelectedFigureCount() != 1)
        return TDrawingHandle::dhNone;
    return GetSelectedNode()->GetHandleAtPoint(x, y, HandleRadius);
}

} // namespace ardeno
