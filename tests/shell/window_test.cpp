// The frameless window: its buttons, moving it by the title bar and resizing it from its edges.

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "grid/grid_widget.h"
#include "shell/title_bar.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

TEST(Window, ButtonsAndDoubleClickDriveTheWindow) {
    AppFixture f;
    MainWindow& w = f.app.window();
    WindowButton& maximize = f.app.titleBar().maximizeButton();
    EXPECT_EQ(f.app.titleBar().minimizeButton().toolTip(), "Minimize");
    EXPECT_EQ(maximize.toolTip(), "Maximize");
    EXPECT_EQ(f.app.titleBar().closeButton().toolTip(), "Close");

    // Clicking maximize maximizes the window and turns the button into a restore button with the
    // matching tooltip. A second click restores the window and turns the button back.
    QTest::mouseClick(&maximize, Qt::LeftButton);
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(maximize.kind(), WindowButton::Kind::Restore);
    EXPECT_EQ(maximize.toolTip(), "Restore Down");
    QTest::mouseClick(&maximize, Qt::LeftButton);
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(maximize.toolTip(), "Maximize");

    // A double click on the title bar toggles maximizing the same way the button does.
    QTest::mouseDClick(&f.app.titleBar(), Qt::LeftButton, {}, QPoint(600, 16));
    EXPECT_TRUE(w.isMaximized());
    QTest::mouseDClick(&f.app.titleBar(), Qt::LeftButton, {}, QPoint(600, 16));
    EXPECT_FALSE(w.isMaximized());

    // Close leaves the window hidden.
    QTest::mouseClick(&f.app.titleBar().closeButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

// The offscreen platform moves and resizes no window for the program, so these take the
// program's own way, which follows the pointer.
TEST(Window, DraggingTheTitleBarMovesTheWindow) {
    AppFixture f;
    MainWindow& w = f.app.window();
    w.move(100, 100);
    const QPoint before = w.pos();
    // A press at (600, 16) followed by a move to (650, 40) should shift the window by the
    // pointer's offset, (50, 24).
    QTest::mousePress(&f.app.titleBar(), Qt::LeftButton, {}, QPoint(600, 16));
    QTest::mouseMove(&f.app.titleBar(), QPoint(650, 40));
    QTest::mouseRelease(&f.app.titleBar(), Qt::LeftButton, {}, QPoint(650, 40));
    EXPECT_EQ(w.pos(), before + QPoint(50, 24));
}

TEST(Window, EdgesResizeDownToTheMinimum) {
    AppFixture f;
    MainWindow& w = f.app.window();
    w.move(100, 100);
    QWindow* handle = w.windowHandle();

    // The window is 1280 by 800, as the first resize implies. Two pixels inside its right edge the
    // horizontal resize cursor shows, near the bottom-left corner the diagonal one, and in the
    // middle whatever cursor the grid shows.
    QTest::mouseMove(handle, QPoint(1278, 400));
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(handle, QPoint(2, 797));
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeBDiagCursor);
    QTest::mouseMove(handle, QPoint(600, 400));
    EXPECT_EQ(handle->cursor().shape(), f.app.gridWidget().cursor().shape());

    // Dragging the right edge 100 pixels left narrows 1280 to 1180 and keeps the left edge where
    // it was.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1278, 400));
    QTest::mouseMove(handle, QPoint(1178, 400));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(1178, 400));
    EXPECT_EQ(w.size(), QSize(1180, 800));
    EXPECT_EQ(w.pos(), QPoint(100, 100));

    const QRect before = w.geometry();
    // Dragging the top-left corner to (1000, 700) would leave 281 by 101. Instead the window stops
    // at its minimum of 720 by 420, with its bottom-right corner fixed.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(handle, QPoint(1000, 700));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(w.size(), QSize(720, 420));
    EXPECT_EQ(w.geometry().bottomRight(), before.bottomRight());
}

}  // namespace
}  // namespace cellora::testing
