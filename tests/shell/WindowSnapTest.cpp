// The main window snaps to the edges of its screen's work area when a move ends near one.

#include "ShellFixture.h"

#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace ardeno;

namespace {

TEST(WindowSnap, PositionsWithinTheBufferGoToTheEdge)
{
    const QRect work(0, 30, 1920, 1050); // a panel of 30 pixels at the top
    const QSize size(800, 600);
    const struct {
        QPoint proposed, snapped;
    } cases[] = {
        {{100, 36}, {100, 30}},             // 6 below the top: to the top
        {{100, 41}, {100, 41}},             // 11 below: stays
        {{100, 20}, {100, 30}},             // above the top, within the buffer
        {{100, 30 + 1050 - 600 - 10}, {100, 30 + 1050 - 600}}, // near the bottom
        {{5, 200}, {0, 200}},               // left
        {{1920 - 800 + 9, 200}, {1920 - 800, 200}}, // right
        {{-10, 1080 - 600 + 3}, {0, 1080 - 600}},   // a corner
        {{500, 500}, {500, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapToWorkArea(work, c.proposed, size, 10), c.snapped)
            << c.proposed.x() << "," << c.proposed.y();
}

class WindowSnapping : public test::ShellFixture {};

// Moved to 6 pixels below the work area's top, the window snaps there once it rests; at 11
// pixels it stays.
TEST_F(WindowSnapping, TheMainWindowSnapsWhenItRests)
{
    createShown();
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        GTEST_SKIP() << "the compositor places windows";
    win->showNormal();
    win->resize(600, 400);
    const QRect work = win->screen()->availableGeometry();
    auto* timer = win->findChild<QTimer*>("SnapTimer");
    ASSERT_NE(timer, nullptr);
    const struct {
        int dy, expectedTop;
    } cases[] = {{6, work.top()}, {11, work.top() + 11}};
    int rests = 0;
    QObject::connect(timer, &QTimer::timeout, win.get(), [&rests] { ++rests; });
    for (const auto& c : cases) {
        rests = 0;
        win->move(work.left() + 100, work.top() + c.dy);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rests > 0; }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 60000));
        EXPECT_EQ(win->frameGeometry().top(), c.expectedTop) << c.dy;
        EXPECT_EQ(win->frameGeometry().left(), work.left() + 100);
    }
}

} // namespace
