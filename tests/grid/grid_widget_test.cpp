// The widget around the grid: sizes, wheel, keys, the scrollbars and the signals.

#include "grid/grid_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "core/sheet.h"
#include "core/workbook.h"
#include "grid/grid.h"

namespace cellora::testing {
namespace {

// Shows a widget over the workbook's first sheet; the destructor detaches the workbook and sheet
// before any member is destroyed.
struct WidgetFixture {
    Workbook wb;
    // Binds to the first sheet in the workbook's constructor state, so `wb` must stay declared
    // before this member.
    Sheet& sheet = *wb.sheets().front();
    GridWidget widget;

    WidgetFixture() {
        widget.resize(817, 617);  // a grid area of 800 × 600 beside the bars
        widget.setWorkbook(&wb, &sheet);
        widget.show();  // a hidden widget learns its size only when shown
    }
    ~WidgetFixture() { widget.setWorkbook(nullptr, nullptr); }

    // Sends a wheel event at (400, 300), the centre of the 800 × 600 grid area. Pixel delta is
    // zero, so only `angle` counts, at 120 per notch.
    void wheel(QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWheelEvent e(QPointF(400, 300), QPointF(400, 300), QPoint(), angle, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &e);
    }
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        // The changing button is always the left one; for a release, pass NoButton as `buttons`.
        QMouseEvent e(type, pos, widget.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&widget, &e);
    }
};

// The bars are 17 pixels thick, so 817 × 617 leaves 800 × 600 and 417 × 317 leaves 400 × 300. A
// resize emits one viewChanged.
TEST(GridWidget, TheGridAreaLeavesRoomForTheBars) {
    WidgetFixture f;
    EXPECT_EQ(f.widget.grid().W(), 800);
    EXPECT_EQ(f.widget.grid().H(), 600);
    EXPECT_EQ(f.widget.verticalBar(), QRectF(800, 0, 17, 600));
    EXPECT_EQ(f.widget.horizontalBar(), QRectF(0, 600, 800, 17));
    QSignalSpy views(&f.widget, &GridWidget::viewChanged);
    f.widget.resize(417, 317);
    EXPECT_EQ(f.widget.grid().W(), 400);
    EXPECT_EQ(views.count(), 1);
}

TEST(GridWidget, WheelScrollsAndZooms) {
    WidgetFixture f;
    f.wheel(QPoint(0, -120));  // one notch towards the user: three lines of 20 pixels, × 0.6
    EXPECT_DOUBLE_EQ(f.sheet.scrollY, 0.6 * 3 * 20);
    f.wheel(QPoint(0, -120), Qt::ShiftModifier);  // sideways, × 0.8
    EXPECT_DOUBLE_EQ(f.sheet.scrollX, 0.8 * 3 * 20);

    QSignalSpy views(&f.widget, &GridWidget::viewChanged);
    f.wheel(QPoint(0, 120), Qt::ControlModifier);
    // Each notch up multiplies the zoom by 1.1: 1.1, then 1.21.
    EXPECT_DOUBLE_EQ(f.widget.grid().zoom(), 1.1);
    f.wheel(QPoint(0, 120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.widget.grid().zoom(), 1.21);
    f.widget.grid().setZoom(1);
    f.wheel(QPoint(0, -120), Qt::ControlModifier);
    // From 1, one notch down lands on exactly 0.91, not 1 / 1.1.
    EXPECT_DOUBLE_EQ(f.widget.grid().zoom(), 0.91);
    // Four = two zooms in, setZoom(1), and one zoom out.
    EXPECT_EQ(views.count(), 4);
}

TEST(GridWidget, KeysMoveTheActiveCell) {
    WidgetFixture f;
    QSignalSpy selections(&f.widget, &GridWidget::selectionChanged);
    QTest::keyClick(&f.widget, Qt::Key_Down);
    QTest::keyClick(&f.widget, Qt::Key_Right);
    EXPECT_EQ(f.widget.grid().active(), (CellAddress{1, 1}));
    QTest::keyClick(&f.widget, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.widget.grid().range(), (Rect{1, 1, 2, 1}));
    // Down, Right and Shift+Down each emit selectionChanged once.
    EXPECT_EQ(selections.count(), 3);
    QTest::keyClick(&f.widget, Qt::Key_PageDown);
    const int32_t rows = f.widget.grid().visibleRowCount();
    // PageDown moves one row fewer than a pane shows, and PageUp takes the active cell back to row
    // 1.
    EXPECT_EQ(f.widget.grid().active(), (CellAddress{1 + rows - 1, 1}));
    EXPECT_GT(f.sheet.scrollY, 0);
    QTest::keyClick(&f.widget, Qt::Key_PageUp);
    EXPECT_EQ(f.widget.grid().active(), (CellAddress{1, 1}));
}

TEST(GridWidget, ThumbDragAndTrackPress) {
    WidgetFixture f;
    Grid& g = f.widget.grid();
    const QRectF thumb = f.widget.verticalThumb();
    const ScrollbarState s = g.scrollbar(true, 600);
    // The vertical bar spans x 800 to 817; the thumb is inset 3 on each side (803, width 11) and
    // starts 1 pixel below the top.
    EXPECT_DOUBLE_EQ(thumb.top(), 1);
    EXPECT_DOUBLE_EQ(thumb.height(), s.thumb);
    EXPECT_DOUBLE_EQ(thumb.left(), 803);  // inset 3 from the bar's sides
    EXPECT_DOUBLE_EQ(thumb.width(), 11);

    const QPointF grip = thumb.center();
    f.mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    f.mouse(QEvent::MouseMove, grip + QPointF(0, 50), Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, grip + QPointF(0, 50), Qt::NoButton);
    // A 50-pixel drag maps onto the scroll range in proportion: 50 of the thumb's (track − thumb)
    // pixels of travel become that share of (extent − view).
    EXPECT_NEAR(f.sheet.scrollY, 50 / (s.track - s.thumb) * (s.extent - s.view), 1e-9);

    g.scrollTo(0, 0);
    const QRectF moved = f.widget.verticalThumb();
    f.mouse(QEvent::MouseButtonPress, QPointF(808, moved.bottom() + 20), Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, QPointF(808, moved.bottom() + 20), Qt::NoButton);
    // Pressing the track below the thumb scrolls by 0.9 of the view height.
    EXPECT_DOUBLE_EQ(f.sheet.scrollY, 0.9 * g.viewH());

    f.mouse(QEvent::MouseButtonPress, QPointF(750, 608),
            Qt::LeftButton);  // the horizontal track, right of its thumb
    f.mouse(QEvent::MouseButtonRelease, QPointF(750, 608), Qt::NoButton);
    EXPECT_DOUBLE_EQ(f.sheet.scrollX, 0.9 * g.viewW());
}

TEST(GridWidget, ClickSelectsTheCellUnderThePointer) {
    WidgetFixture f;
    QTest::mouseClick(&f.widget, Qt::LeftButton, Qt::NoModifier, QPoint(200, 70));  // C3
    EXPECT_EQ(f.widget.grid().active(), (CellAddress{2, 2}));
    QTest::mouseClick(&f.widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 110));  // E5
    // Shift+click extends from the active C3 to E5 and keeps C3 as the anchor.
    EXPECT_EQ(f.widget.grid().range(), (Rect{2, 2, 4, 4}));
}

TEST(GridWidget, PaintsTheSheetAndTheBars) {
    WidgetFixture f;
    StyleRecord red;
    red.fill = u"#ff0000";
    f.wb.setCell(f.sheet, 1, 1, CellRecord::ofValue(Value(), f.wb.styleIndex(red)));
    const QImage image = f.widget.grab().toImage();
    // Pixel (130, 50) lies inside cell B2, so it shows the fill. QImage::pixel includes alpha,
    // which is 0xff for an opaque red.
    EXPECT_EQ(image.pixel(130, 50), 0xffff0000u);
    const GridTheme& t = f.widget.grid().theme();
    // With no scrolling, y 500 falls on the track below the thumb and y 100 on the thumb.
    EXPECT_EQ(image.pixel(808, 500), t.track.rgb());
    EXPECT_EQ(image.pixel(808, 100), t.thumb.rgb());
}

}  // namespace
}  // namespace cellora::testing
