#pragma once
// Figures drawn over a picture: rectangles with two corners, a selection flag, four corner
// handles for resizing, hit tests and translation, and the list that owns them. The
// picture form uses one rectangle of a list as its region of interest. Geometry needs no
// widgets; drawing goes through a QPainter.

#include "core/Spectrum.h"

#include <QPoint>
#include <Qt>

#include <memory>
#include <vector>

class QPainter;

namespace ardeno {

enum class TDrawingTool { dtNone, dtSelectTool, dtRectangleTool, dtRoundRectangleTool, dtEllipseTool };
enum class TDrawingHandle { dhNone, dhAxAy, dhBxBy, dhAxBy, dhBxAy };
enum class THighLightSelectedFigure { sfHighlightSelectedFigure, sfDoNotHighlightSelectedFigure };

// Radius of the corner handles, in pixels.
inline constexpr int HandleRadius = 4;
// The list's index when no figure is selected.
inline constexpr int NoSelectedFigure = -1;

class TVectorGraphicsNode {
public:
    virtual ~TVectorGraphicsNode() = default;

    TColor FPenColor = 0;
    Qt::PenStyle FPenStyle = Qt::SolidLine;
    int FPenWidth = 1;
    QPoint FPointA, FPointB;
    bool FSelected = false;

    // A := (least x, least y), B := (greatest x, greatest y).
    void StandardizeOrder();

    // Draws the figure with the painter's pen and brush; with factor != 0 a band
    // factor x pen width outside it.
    virtual void DrawFigure(QPainter& canvas, int factor) const = 0;
    virtual void Translate(QPoint translateVector) = 0;
    virtual void DrawHandles(QPainter& canvas, TColor penColor, TColor brushColor, int radius) const = 0;
    virtual TDrawingHandle GetHandleAtPoint(int x, int y, int radius) const = 0;
    virtual bool ContainsPoint(QPoint testPoint) const = 0;

protected:
    TVectorGraphicsNode(TColor penColor, Qt::PenStyle penStyle, int penWidth, QPoint pointA, QPoint pointB);
};

// Two corners with handles and a hit test; draws nothing of its own.
class TBoundingRectangle : public TVectorGraphicsNode {
public:
    TBoundingRectangle(TColor penColor, Qt::PenStyle penStyle, int penWidth, QPoint pointA, QPoint pointB)
        : TVectorGraphicsNode(penColor, penStyle, penWidth, pointA, pointB)
    {
    }
    void Translate(QPoint translateVector) override;
    // The handles sit at A, B, (A.x, B.y) and (B.x, A.y), in this order.
    void DrawHandles(QPainter& canvas, TColor penColor, TColor brushColor, int radius) const override;
    // The first handle whose square [x - r, x + r) x [y - r, y + r) holds the point.
    TDrawingHandle GetHandleAtPoint(int x, int y, int radius) const override;
    // A.x <= px < B.x and A.y <= py < B.y (a figure in standard order).
    bool ContainsPoint(QPoint testPoint) const override;
};

class TRectangleNode : public TBoundingRectangle {
public:
    using TBoundingRectangle::TBoundingRectangle;
    void DrawFigure(QPainter& canvas, int factor) const override;
};

// The figures over a picture, in drawing order; owns them.
class TVectorGraphicsList {
public:
    int Count() const { return static_cast<int>(figures_.size()); }
    TVectorGraphicsNode& Items(int index) const { return *figures_.at(static_cast<std::size_t>(index)); }
    TVectorGraphicsNode& Last() const { return *figures_.back(); }
    void Add(std::unique_ptr<TVectorGraphicsNode> figure) { figures_.push_back(std::move(figure)); }
    int IndexOfSelected() const { return FIndexOfSelected; }

    int SelectedFigureCount() const;
    bool SelectedContainsPoint(QPoint targetPoint) const;
    // Every flag := state; no selection index.
    void SetSelectedFlags(bool state);
    // The index; a figure index also selects that figure (the other flags stay). -1 clears
    // the index only; an index outside the list is ignored.
    void SetSelectedIndex(int index);
    // A click: without shift the selection is cleared first; then the first unselected
    // figure holding the point is selected.
    void SelectFigures(Qt::KeyboardModifiers shift, int x, int y);
    // Moves the single selection by increment along the list, wrapping around.
    void SelectedFigureIncrementIndex(int increment);
    void TranslateSelectedFigures(QPoint translateVector);
    // Removes the selected figures; the last remaining one becomes selected.
    void DeleteSelectedFigures();
    // Every figure with its own pen and a clear brush.
    void DrawAllFigures(QPainter& canvas) const;
    // The selected figures with the painter's current pen and brush.
    void DrawSelectedFigures(QPainter& canvas) const;
    void DrawBandAround(QPainter& canvas, int factor) const;
    TVectorGraphicsNode* GetSelectedNode() const;
    // The handle of the one selected figure under the point; dhNone unless exactly one
    // figure is selected through the list.
    TDrawingHandle GetSelectedHandleAtPoint(int x, int y) const;

private:
    std::vector<std::unique_ptr<TVectorGraphicsNode>> figures_;
    int FIndexOfSelected = NoSelectedFigure;
};

} // namespace ardeno
