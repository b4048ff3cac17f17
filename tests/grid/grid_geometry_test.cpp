// Geometry of the grid: positions under zoom, headings, hidden columns, frozen panes, merges,
// scrolling and the scrollbars. An 800 × 600 grid area with default sizes (64 × 20) throughout.

#include <gtest/gtest.h>

#include "grid_fixture.h"

namespace cellora::testing {
namespace {

struct ZoomCase {
    double zoom;
    double hw, hh;
    int32_t c;
    double colX;
    int32_t r;
    double rowY;
    double x;
    int32_t colAt;
    double y;
    int32_t rowAt;
};

TEST(GridGeometry, PositionsAndIndicesUnderZoom) {
    const ZoomCase cases[] = {
        // At 100% the headings are 34 × 20; a column starts every 64 pixels after them.
        {1, 34, 20, 3, 226, 5, 120, 98, 1, 39.5, 0},
        {1, 34, 20, 0, 34, 0, 20, 97.5, 0, 40, 1},
        // At 50% the cells halve, and so do the headings (their scale stops at 0.5).
        {0.5, 17, 10, 3, 113, 5, 60, 114, 3, 61, 5},
        // At 200% everything doubles.
        {2, 68, 40, 1, 196, 2, 120, 323.5, 1, 119.5, 1},
        // At 400% the cells quadruple while the headings stay at twice their size.
        {4, 68, 40, 1, 324, 1, 120, 323.5, 0, 119.5, 0},
    };
    for (const ZoomCase& k : cases) {
        GridFixture f;
        f.grid.setZoom(k.zoom);
        SCOPED_TRACE(k.zoom);
        EXPECT_DOUBLE_EQ(f.grid.hw(), k.hw);
        EXPECT_DOUBLE_EQ(f.grid.hh(), k.hh);
        EXPECT_DOUBLE_EQ(f.grid.colX(k.c), k.colX);
        EXPECT_DOUBLE_EQ(f.grid.rowY(k.r), k.rowY);
        EXPECT_EQ(f.grid.colAt(k.x), k.colAt);
        EXPECT_EQ(f.grid.rowAt(k.y), k.rowAt);
    }
}

TEST(GridGeometry, RowHeadingWidthFollowsTheDigitsInView) {
    struct Case {
        double scrollRow;  // the first row of the pane
        double zoom;
        double hw;
    };
    const Case cases[] = {
        {0, 1, 34},        // rows up to 31: two digits
        {100, 1, 38},      // three digits
        {99990, 1, 62},    // row 100,000 in view: six digits
        {99990, 2, 124},   // twice as wide at 200%
        {99990, 3, 124},   // and no wider at 300%
        {1048000, 1, 70},  // seven digits near the last row
    };
    for (const Case& k : cases) {
        GridFixture f;
        f.grid.setZoom(k.zoom);
        f.grid.scrollTo(0, k.scrollRow * 20);
        SCOPED_TRACE(k.scrollRow);
        EXPECT_DOUBLE_EQ(f.grid.hw(), k.hw);
    }
    GridFixture f;
    f.grid.setHeadings(false);
    EXPECT_EQ(f.grid.hw(), 0);
    EXPECT_EQ(f.grid.hh(), 0);
    EXPECT_EQ(f.grid.colX(0), 0);
}

TEST(GridGeometry, HiddenColumnIsSkipped) {
    GridFixture f;
    f.sheet.cols.set(3, 0);  // D
    EXPECT_EQ(f.grid.colW(3), 0);
    EXPECT_DOUBLE_EQ(f.grid.colX(3), f.grid.colX(4));
    EXPECT_EQ(f.grid.colAt(f.grid.colX(3)), 4);  // D's offset lands on E
    std::vector<int32_t> listed;
    for (const AxisItem& it : f.grid.listCols().scroll) listed.push_back(it.i);
    ASSERT_GE(listed.size(), 5u);
    EXPECT_EQ((std::vector<int32_t>(listed.begin(), listed.begin() + 5)),
              (std::vector<int32_t>{0, 1, 2, 4, 5}));
    // The list ends with the first column reaching the right edge.
    EXPECT_LT(f.grid.colX(listed.back()), f.grid.W());
    EXPECT_GE(f.grid.colX(listed.back()) + f.grid.colW(listed.back()), f.grid.W());
}

TEST(GridGeometry, LongRunOfHiddenRowsIsListedPastQuickly) {
    GridFixture f;
    std::map<int32_t, double> sizes;
    for (int32_t r = 2; r < 200000; ++r) sizes[r] = 0;
    f.sheet.rows.setSizes(std::move(sizes));
    const auto rows = f.grid.listRows().scroll;
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].i, 0);
    EXPECT_EQ(rows[1].i, 1);
    EXPECT_EQ(rows[2].i, 200000);
    EXPECT_DOUBLE_EQ(rows[2].p, 60);
}

TEST(GridGeometry, FrozenRowsStayPutWhileTheRestScrolls) {
    GridFixture f;
    f.sheet.freezeRows = 2;
    EXPECT_DOUBLE_EQ(f.grid.fH(), 40);
    EXPECT_DOUBLE_EQ(f.grid.rowY(2), f.grid.hh() + f.grid.fH());
    f.grid.scrollTo(0, 100);
    EXPECT_EQ(f.grid.rowAt(25), 0);
    EXPECT_EQ(f.grid.rowAt(45), 1);
    EXPECT_DOUBLE_EQ(f.grid.rowY(1), 40);  // frozen: unmoved
    EXPECT_DOUBLE_EQ(f.grid.rowY(7), 60);  // 5 rows scrolled away
    EXPECT_EQ(f.grid.rowAt(60), 7);
    EXPECT_DOUBLE_EQ(f.grid.viewH(), 600 - 20 - 40);
    const AxisList rows = f.grid.listRows();
    ASSERT_EQ(rows.frozen.size(), 2u);
    EXPECT_EQ(rows.frozen[1].i, 1);
    EXPECT_EQ(rows.scroll.front().i, 7);
    EXPECT_DOUBLE_EQ(rows.scroll.front().p, 60);
}

TEST(GridGeometry, FrozenColumnsStayPutWhileTheRestScrolls) {
    GridFixture f;
    f.sheet.freezeCols = 1;
    f.grid.scrollTo(128, 0);
    EXPECT_EQ(f.grid.colAt(f.grid.hw() + 10), 0);
    EXPECT_DOUBLE_EQ(f.grid.colX(0), 34);
    EXPECT_DOUBLE_EQ(f.grid.colX(3), 98);  // B and C scrolled out from under A
    EXPECT_EQ(f.grid.colAt(98), 3);
    EXPECT_EQ(f.grid.colAt(97), 0);
    // The scroll limit is measured from the first unfrozen column.
    EXPECT_DOUBLE_EQ(f.grid.maxScrollX(), 16384.0 * 64 - 64 - (800 - 34 - 64));
}

TEST(GridGeometry, MergesInRectanglesAndExpansion) {
    GridFixture f;
    f.sheet.merges = {Rect{1, 1, 2, 2}};                        // B2:C3
    EXPECT_EQ(f.grid.cellRect(2, 2), QRectF(98, 40, 128, 40));  // C3 gives B2:C3
    EXPECT_EQ(f.grid.cellRect(0, 0), QRectF(34, 20, 64, 20));
    ASSERT_TRUE(f.grid.mergeAt(1, 2));
    EXPECT_EQ(*f.grid.mergeAt(1, 2), (Rect{1, 1, 2, 2}));
    EXPECT_FALSE(f.grid.mergeAt(3, 2));
    EXPECT_EQ(f.grid.rectPx(Rect{0, 0, 1, 1}), QRectF(34, 20, 128, 40));

    // A chain of merges, listed so that each pass only finds the next link.
    f.sheet.merges = {Rect{0, 5, 0, 7}, Rect{4, 1, 4, 5}, Rect{2, 0, 4, 0}, Rect{1, 1, 2, 2}};
    EXPECT_EQ(f.grid.expandForMerges(Rect{0, 0, 1, 1}), (Rect{0, 0, 4, 7}));
    // The map follows the sheet's merges when they change.
    EXPECT_FALSE(f.grid.mergeAt(0, 0));
    EXPECT_TRUE(f.grid.mergeAt(3, 0));
    f.sheet.merges.clear();
    EXPECT_FALSE(f.grid.mergeAt(3, 0));
}

TEST(GridGeometry, MergeMapStopsAtItsBudget) {
    GridFixture f;
    f.sheet.merges = {Rect{0, 0, 39999, 9}};  // 400,000 cells, entered row by row
    EXPECT_TRUE(f.grid.mergeAt(29999, 9));
    EXPECT_FALSE(f.grid.mergeAt(30000, 0));
}

TEST(GridGeometry, WholeColumnsAndRowsRunPastTheEdge) {
    GridFixture f;
    const QRectF cols = f.grid.rectPx(Rect{0, 2, MaxRows - 1, 2});
    EXPECT_DOUBLE_EQ(cols.bottom(), 620);
    const QRectF rows = f.grid.rectPx(Rect{3, 0, 3, MaxCols - 1});
    EXPECT_DOUBLE_EQ(rows.right(), 820);
}

TEST(GridGeometry, ScrollOffsetsAreClamped) {
    GridFixture f;
    f.grid.scrollTo(-5, -5);
    EXPECT_EQ(f.sheet.scrollX, 0);
    EXPECT_EQ(f.sheet.scrollY, 0);
    f.grid.scrollTo(1e12, 1e12);
    EXPECT_DOUBLE_EQ(f.sheet.scrollY, 1048576.0 * 20 - 580);
    EXPECT_DOUBLE_EQ(f.sheet.scrollX, f.grid.maxScrollX());
    // The last row ends exactly at the bottom edge.
    EXPECT_DOUBLE_EQ(f.grid.rowY(MaxRows - 1) + f.grid.rowH(MaxRows - 1), 600);

    GridFixture z;
    z.grid.setZoom(2);
    z.grid.scrollBy(100, 50);  // screen pixels: half as many unzoomed
    EXPECT_DOUBLE_EQ(z.sheet.scrollX, 50);
    EXPECT_DOUBLE_EQ(z.sheet.scrollY, 25);
    z.grid.scrollBy(-1000, -1000);
    EXPECT_EQ(z.sheet.scrollX, 0);
    EXPECT_EQ(z.sheet.scrollY, 0);
}

TEST(GridGeometry, ScrollIntoView) {
    GridFixture f;
    f.grid.scrollIntoView(5, 3);  // already in view
    EXPECT_EQ(f.sheet.scrollX, 0);
    EXPECT_EQ(f.sheet.scrollY, 0);

    f.grid.scrollIntoView(0, 20);  // right of the view: its right edge meets the pane's
    EXPECT_DOUBLE_EQ(f.sheet.scrollX, 21 * 64 - 766);
    EXPECT_DOUBLE_EQ(f.grid.colX(21), f.grid.W());

    f.grid.scrollIntoView(0, 2);  // left of the view: it becomes the pane's first column
    EXPECT_DOUBLE_EQ(f.sheet.scrollX, 128);
    EXPECT_DOUBLE_EQ(f.grid.colX(2), f.grid.hw());

    f.grid.scrollIntoView(100, 2);  // below: its bottom meets the pane's
    EXPECT_DOUBLE_EQ(f.sheet.scrollY, 101 * 20 - 580);

    GridFixture wide;
    wide.sheet.cols.set(30, 1000);  // wider than the pane, approached from the left
    wide.grid.scrollIntoView(0, 30);
    EXPECT_DOUBLE_EQ(wide.grid.colX(31), wide.grid.W());
}

TEST(GridGeometry, ZoomIsRoundedAndClamped) {
    GridFixture f;
    int views = 0;
    f.grid.onViewChanged = [&] { ++views; };
    const std::pair<double, double> cases[] = {{5, 4}, {0.05, 0.1}, {1.234, 1.23}, {0.5, 0.5}};
    for (const auto& [in, out] : cases) {
        f.grid.setZoom(in);
        EXPECT_DOUBLE_EQ(f.grid.zoom(), out) << in;
    }
    EXPECT_EQ(views, 4);
    f.grid.setZoom(0.501);  // rounds to the current zoom: nothing changes
    EXPECT_EQ(views, 4);
}

TEST(GridGeometry, ScrollbarExtentRunsAScreenAhead) {
    GridFixture f;
    const double length = 583;
    ScrollbarState s = f.grid.scrollbar(true, length);
    EXPECT_DOUBLE_EQ(s.view, 580);
    EXPECT_DOUBLE_EQ(s.extent, 1160);  // an empty sheet: two screens
    EXPECT_DOUBLE_EQ(s.track, 581);
    EXPECT_DOUBLE_EQ(s.thumb, 581 / 2.0);
    EXPECT_EQ(s.pos, 0);

    f.grid.scrollTo(0, 1000);  // scrolling on extends the extent
    s = f.grid.scrollbar(true, length);
    EXPECT_DOUBLE_EQ(s.extent, 1000 + 1160);
    EXPECT_DOUBLE_EQ(s.pos, 1000 / (2160.0 - 580) * (s.track - s.thumb));

    f.set(199, 0, Value::number(1));  // used rows reach 4,000 pixels
    f.grid.scrollTo(0, 0);
    s = f.grid.scrollbar(true, length);
    EXPECT_DOUBLE_EQ(s.extent, 4000 + 580);
    EXPECT_DOUBLE_EQ(s.thumb, 581 * 580 / 4580.0);

    // A tiny thumb is held at 24 pixels.
    f.set(1000000, 0, Value::number(1));
    EXPECT_DOUBLE_EQ(f.grid.scrollbar(true, length).thumb, 24);
}

TEST(GridGeometry, PagingCounts) {
    GridFixture f(800, 420);
    EXPECT_EQ(f.grid.visibleRowCount(), 20);
    EXPECT_EQ(f.grid.visibleColCount(), (800 - 34) / 64);
    f.grid.setZoom(2);
    EXPECT_EQ(f.grid.visibleRowCount(), (420 - 40) / 40);
}

TEST(GridGeometry, DevicePixelCentres) {
    GridFixture f;
    EXPECT_DOUBLE_EQ(f.grid.px(10), 10.5);
    EXPECT_DOUBLE_EQ(f.grid.px(10.4), 10.5);
    f.grid.resize(800, 600, 2);
    EXPECT_DOUBLE_EQ(f.grid.px(10.4), 10.75);
}

}  // namespace
}  // namespace cellora::testing
