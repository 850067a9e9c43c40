// The ROI figures: corner order, handle and containment hit tests, selection by click and
// by stepping, deletion, drawing and the band around a figure.

#include "acquisition/VectorGraphics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace ardeno;

namespace {

// The tests build rectangle figures through small helpers, apply an operation to a single node or
// to the list, and compare corners, selection flags, handles or painted pixels. The list tracks
// selection in two ways, a FSelected flag on each figure and one selected index, and the two can
// disagree: several figures may be flagged while the index names one of them or none. Tests of
// clicking, stepping and deleting therefore check the index together with the flags or their
// count. Coordinates are chosen at the borders of the hit areas, where an off-by-one would show.
std::unique_ptr<TRectangleNode> rect(QPoint a, QPoint b, int penWidth = 1)
{
    return std::make_unique<TRectangleNode>(0xFFFFFF, Qt::SolidLine, penWidth, a, b);
}

// Three side-by-side 10 x 10 figures from x = 0, 20, 40.
TVectorGraphicsList three()
{
    // Gaps of ten pixels separate the figures, so x = 15 hits none of them, and neither does it
    // reach their handles.
    TVectorGraphicsList list;
    for (int x : {0, 20, 40})
        list.Add(rect(QPoint(x, 0), QPoint(x + 10, 10)));
    return list;
}

// The flags come in list order, so one comparison shows which figures are selected and that the
// rest are not.
std::vector<bool> flags(const TVectorGraphicsList& list)
{
    std::vector<bool> f;
    for (int i = 0; i < list.Count(); ++i)
        f.push_back(list.Items(i).FSelected);
    return f;
}

} // namespace

TEST(VectorGraphics, StandardizeOrderPutsTheLeastCornerFirst)
{
    // The corners given are top right and bottom left, so swapping the two points whole would not
    // do. Each axis is ordered by itself: min(200, 30) and min(40, 90) give A = (30, 40).
    auto r = rect(QPoint(200, 40), QPoint(30, 90));
    r->StandardizeOrder();
    EXPECT_EQ(r->FPointA, QPoint(30, 40));
    EXPECT_EQ(r->FPointB, QPoint(200, 90));
}

TEST(VectorGraphics, HandlesAndContainmentIncludeLeftAndTopEdgesOnly)
{
    const auto r = rect(QPoint(10, 10), QPoint(20, 20));
    // A handle is hit within a square around its corner that is open at its far side: an offset of
    // -4 hits, as (6, 6) does for A, while +4 misses, as at (14, 10) and (24, 20).
    const struct {
        QPoint p;
        TDrawingHandle handle;
    } handles[] = {
        {{14, 10}, TDrawingHandle::dhNone}, {{13, 10}, TDrawingHandle::dhAxAy}, {{6, 6}, TDrawingHandle::dhAxAy},
        {{16, 20}, TDrawingHandle::dhBxBy}, {{10, 23}, TDrawingHandle::dhAxBy}, {{19, 7}, TDrawingHandle::dhBxAy},
        {{24, 20}, TDrawingHandle::dhNone},
    };
    for (const auto& h : handles)
        EXPECT_EQ(r->GetHandleAtPoint(h.p.x(), h.p.y(), HandleRadius), h.handle) << h.p.x() << "," << h.p.y();
    // Corners closer than two radii: the first corner in handle order wins.
    const auto small = rect(QPoint(10, 10), QPoint(12, 12));
    // The point is one pixel away from each corner on both axes, so distance cannot decide.
    EXPECT_EQ(small->GetHandleAtPoint(11, 11, HandleRadius), TDrawingHandle::dhAxAy);

    // Containment is 10 <= x < 20 and the same for y, so 19 is inside and 20 is not.
    EXPECT_TRUE(r->ContainsPoint(QPoint(10, 10)));
    EXPECT_TRUE(r->ContainsPoint(QPoint(19, 19)));
    EXPECT_FALSE(r->ContainsPoint(QPoint(20, 15)));
    EXPECT_FALSE(r->ContainsPoint(QPoint(15, 20)));
    // With A.x = B.x = 5 the range 5 <= x < 5 is empty, even though x = 5 lies on the figure's
    // line.
    EXPECT_FALSE(rect(QPoint(5, 5), QPoint(5, 9))->ContainsPoint(QPoint(5, 6))) << "no width, no point";
}

TEST(VectorGraphics, TranslateMovesBothCorners)
{
    TVectorGraphicsList list = three();
    list.SetSelectedIndex(1);
    list.TranslateSelectedFigures(QPoint(3, -2));
    // The corner (20, 0) moves to (23, -2); negative coordinates are kept, not clamped to 0.
    EXPECT_EQ(list.Items(1).FPointA, QPoint(23, -2));
    EXPECT_EQ(list.Items(1).FPointB, QPoint(33, 8));
    EXPECT_EQ(list.Items(0).FPointA, QPoint(0, 0)) << "unselected figures stay";
}

TEST(VectorGraphics, ClickSelectionWithAndWithoutShift)
{
    TVectorGraphicsList list = three();
    list.SelectFigures(Qt::NoModifier, 25, 5);
    EXPECT_EQ(flags(list), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(list.IndexOfSelected(), 1);
    // With shift the click adds the third figure to the selection instead of replacing it.
    list.SelectFigures(Qt::ShiftModifier, 45, 5);
    EXPECT_EQ(flags(list), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(list.SelectedFigureCount(), 2);
    EXPECT_TRUE(list.SelectedContainsPoint(QPoint(41, 1)));
    // The point lies inside the first figure, which is not selected and so does not count.
    EXPECT_FALSE(list.SelectedContainsPoint(QPoint(1, 1)));
    // This is corner A of a selected figure, which would answer as a handle if that figure were
    // selected alone.
    EXPECT_EQ(list.GetSelectedHandleAtPoint(40, 0), TDrawingHandle::dhNone) << "two selected: no handles";

    list.SelectFigures(Qt::ShiftModifier, 15, 5); // empty space with shift keeps the selection
    EXPECT_EQ(list.SelectedFigureCount(), 2);
    list.SelectFigures(Qt::NoModifier, 15, 5); // without shift it clears it
    EXPECT_EQ(list.SelectedFigureCount(), 0);
    EXPECT_EQ(list.GetSelectedNode(), nullptr);

    list.SelectFigures(Qt::NoModifier, 5, 5);
    // Corner B lies outside the half-open containment area but still answers as a handle.
    EXPECT_EQ(list.GetSelectedHandleAtPoint(10, 10), TDrawingHandle::dhBxBy);
    // The comparison is by address: the list hands out its own node, not a copy.
    EXPECT_EQ(list.GetSelectedNode(), &list.Items(0));
}

TEST(VectorGraphics, SetSelectedIndexKeepsOtherFlagsAndIgnoresIndicesOutsideTheList)
{
    TVectorGraphicsList list = three();
    list.SetSelectedIndex(0);
    // Setting an index adds a flag without clearing earlier ones, so figures 0 and 2 both stay
    // flagged here.
    list.SetSelectedIndex(2);
    EXPECT_EQ(flags(list), (std::vector<bool>{true, false, true}));
    list.SetSelectedIndex(-1);
    EXPECT_EQ(list.IndexOfSelected(), NoSelectedFigure);
    EXPECT_EQ(flags(list), (std::vector<bool>{true, false, true})) << "-1 leaves every flag";
    list.SetSelectedIndex(1);
    // An index of -1 means no selection and is accepted; 3, the first index past the end, and -2,
    // just below -1, leave the current index alone.
    for (int outside : {3, 7, -2}) {
        list.SetSelectedIndex(outside);
        EXPECT_EQ(list.IndexOfSelected(), 1) << outside;
    }
    EXPECT_EQ(list.GetSelectedNode(), &list.Items(1));
}

TEST(VectorGraphics, SteppingTheSelectionWrapsAround)
{
    // Stepping wraps modulo the count: 2 + 7 = 9 gives 0, and 0 - 4 = -4 gives 2. Starting from
    // none is a case of its own: -1 - 1 = -2 would give 1 by the same arithmetic, but the last
    // figure, 2, is expected.
    const struct {
        int start; // selected index, -1 for none
        int increment;
        int expected;
    } cases[] = {
        {-1, 1, 0}, {-1, 0, 2}, {-1, -1, 2}, {0, 1, 1}, {2, 1, 0}, {0, -1, 2}, {1, 0, 1},
        {0, 4, 1},  {0, -4, 2}, {2, 7, 0},   {1, -7, 0},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh list, because flags left by one case could spoil the count of
        // one in the next.
        TVectorGraphicsList list = three();
        list.SetSelectedIndex(c.start);
        list.SelectedFigureIncrementIndex(c.increment);
        EXPECT_EQ(list.IndexOfSelected(), c.expected) << c.start << " + " << c.increment;
        EXPECT_EQ(list.SelectedFigureCount(), 1) << c.start << " + " << c.increment;
        EXPECT_TRUE(list.Items(c.expected).FSelected);
    }
    // An empty list offers no count to wrap by, so the index has to stay at none.
    TVectorGraphicsList empty;
    empty.SelectedFigureIncrementIndex(1);
    EXPECT_EQ(empty.IndexOfSelected(), NoSelectedFigure);
}

TEST(VectorGraphics, DeletingSelectsTheLastRemainingFigure)
{
    TVectorGraphicsList list = three();
    list.SetSelectedIndex(0);
    list.SetSelectedIndex(2);
    // Deletion goes by the flags, not by the index, so figures 0 and 2 both go. The survivor is
    // the former figure 1, now at index 0.
    list.DeleteSelectedFigures();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).FPointA, QPoint(20, 0));
    EXPECT_EQ(list.IndexOfSelected(), 0);
    EXPECT_TRUE(list.Items(0).FSelected);

    list.DeleteSelectedFigures();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOfSelected(), NoSelectedFigure);

    TVectorGraphicsList none = three();
    none.DeleteSelectedFigures();
    EXPECT_EQ(none.Count(), 3) << "nothing selected, nothing removed";
}

TEST(VectorGraphics, DrawingPutsOutlinesHandlesAndBandsWhereTheyBelong)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    TVectorGraphicsList list;
    list.Add(rect(QPoint(30, 30), QPoint(60, 60), 3));
    {
        // The inner block destroys the painter, which ends painting on the image before its pixels
        // are read.
        QPainter p(&image);
        list.DrawAllFigures(p);
        list.Items(0).DrawHandles(p, 0, 0x00FF00, HandleRadius);
        // The band is drawn with the pen the painter holds at the call, hence the red pixels
        // expected below.
        p.setPen(QPen(Qt::red, 1));
        list.DrawBandAround(p, 2);
    }
    EXPECT_EQ(image.pixelColor(45, 30), QColor(Qt::white)) << "the outline";
    EXPECT_EQ(image.pixelColor(45, 45), QColor(Qt::black)) << "a clear brush";
    // The handle is painted after the outline and covers its white corner.
    EXPECT_EQ(image.pixelColor(60, 30), QColor(0, 255, 0)) << "the handle at (B.x, A.y)";
    // Factor 2 x pen width 3: the band lies 6 pixels outside each edge.
    EXPECT_EQ(image.pixelColor(45, 24), QColor(Qt::red));
    // The right edge at x = 60 puts the band at 60 + 6 = 66.
    EXPECT_EQ(image.pixelColor(66, 45), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(45, 20), QColor(Qt::black));
}
