// The selection model and the keyboard moves built on it.

#include <gtest/gtest.h>

#include "grid_fixture.h"

namespace cellora::testing {
namespace {

TEST(GridSelection, ExtendingKeepsTheAnchorAndSavesTheSelection) {
    GridFixture f;
    int changes = 0;
    f.grid.onSelectionChanged = [&] { ++changes; };
    f.grid.select(4, 1);              // B5
    f.grid.select(4, 1, 1, 1, true);  // extended up to B2
    EXPECT_EQ(f.grid.range(), (Rect{1, 1, 4, 1}));
    EXPECT_EQ(f.grid.active(), (CellAddress{4, 1}));
    EXPECT_EQ(f.grid.anchor(), (CellAddress{4, 1}));
    EXPECT_EQ(f.grid.focus(), (CellAddress{1, 1}));
    EXPECT_EQ(f.sheet.sel, (Selection{4, 1, 1, 1}));
    EXPECT_EQ(changes, 2);

    // The upward selection survives a visit to another sheet.
    Sheet& other = f.wb.addSheet();
    f.grid.setSheet(&other);
    EXPECT_EQ(f.grid.range(), (Rect{0, 0, 0, 0}));
    f.grid.setSheet(&f.sheet);
    EXPECT_EQ(f.grid.range(), (Rect{1, 1, 4, 1}));
    EXPECT_EQ(f.grid.active(), (CellAddress{4, 1}));
    EXPECT_EQ(f.grid.focus(), (CellAddress{1, 1}));
}

TEST(GridSelection, SelectClampsAndExpandsOverMerges) {
    GridFixture f;
    f.sheet.merges = {Rect{1, 1, 2, 2}};  // B2:C3
    f.grid.select(1, 2);                  // C2
    EXPECT_EQ(f.grid.range(), (Rect{1, 1, 2, 2}));
    EXPECT_EQ(f.grid.active(), (CellAddress{1, 2}));

    f.grid.selectRect(Rect{0, 0, 1, 1});  // taken as it is, merge or not
    EXPECT_EQ(f.grid.range(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(f.grid.active(), (CellAddress{0, 0}));
    EXPECT_EQ(f.grid.focus(), (CellAddress{1, 1}));

    f.grid.select(-3, 20000);
    EXPECT_EQ(f.grid.active(), (CellAddress{0, MaxCols - 1}));
}

TEST(GridSelection, WholeColumnsRowsAndSheet) {
    GridFixture f;
    f.grid.select(7, 9);
    f.grid.selectCols(5, 2);
    EXPECT_EQ(f.grid.range(), (Rect{0, 2, MaxRows - 1, 5}));
    EXPECT_EQ(f.grid.active(), (CellAddress{7, 2}));
    EXPECT_EQ(f.grid.anchor(), (CellAddress{0, 2}));
    EXPECT_EQ(f.grid.focus(), (CellAddress{MaxRows - 1, 5}));

    f.grid.selectRows(9, 3);
    EXPECT_EQ(f.grid.range(), (Rect{3, 0, 9, MaxCols - 1}));
    EXPECT_EQ(f.grid.active(), (CellAddress{3, 2}));

    f.grid.selectAll();
    EXPECT_EQ(f.grid.range(), (Rect{0, 0, MaxRows - 1, MaxCols - 1}));
    EXPECT_EQ(f.grid.active(), (CellAddress{3, 2}));
    EXPECT_EQ(f.sheet.sel, (Selection{3, 2, MaxRows - 1, MaxCols - 1}));
}

TEST(GridSelection, StepsOverHiddenRowsAndOutOfMerges) {
    GridFixture f;
    f.sheet.rows.set(2, 0);  // rows 3 to 5 hidden
    f.sheet.rows.set(3, 0);
    f.sheet.rows.set(4, 0);
    f.sheet.merges = {Rect{10, 1, 11, 2}};  // B11:C12
    struct Case {
        CellAddress from;
        int32_t dr, dc;
        CellAddress to;
    };
    const Case cases[] = {
        {{1, 1}, 1, 0, {5, 1}},     // Down from B2 lands on B6
        {{5, 1}, -1, 0, {1, 1}},    // and back up
        {{10, 1}, 1, 0, {12, 1}},   // Down from the merge leaves from its last row
        {{10, 1}, 0, 1, {10, 3}},   // Right leaves from its last column
        {{12, 2}, -1, 0, {10, 1}},  // entering a merge gives its top-left cell
        {{0, 0}, -1, 0, {0, 0}},    // the sheet's edges hold
        {{0, 0}, 0, -1, {0, 0}},   {{MaxRows - 1, 0}, 1, 0, {MaxRows - 1, 0}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(f.grid.step(k.from.r, k.from.c, k.dr, k.dc), k.to)
            << k.from.r << "," << k.from.c << " by " << k.dr << "," << k.dc;
    }
}

TEST(GridSelection, ArrowsMoveOrExtendAndScroll) {
    GridFixture f;
    f.grid.select(28, 0);
    f.grid.moveBy(1, 0, false);  // the first row below the pane
    EXPECT_EQ(f.grid.active(), (CellAddress{29, 0}));
    EXPECT_DOUBLE_EQ(f.sheet.scrollY, 30 * 20 - 580);
    f.grid.moveBy(0, 1, true);
    f.grid.moveBy(1, 0, true);
    EXPECT_EQ(f.grid.active(), (CellAddress{29, 0}));
    EXPECT_EQ(f.grid.range(), (Rect{29, 0, 30, 1}));
}

TEST(GridSelection, PageDownMovesAPaneLessOneRow) {
    GridFixture f(800, 420);  // a pane of 400 pixels: 20 default rows
    f.grid.select(1, 2);
    f.grid.page(1, false, false);
    EXPECT_EQ(f.grid.active(), (CellAddress{20, 2}));
    EXPECT_DOUBLE_EQ(f.sheet.scrollY, 400);
    f.grid.page(1, true, false);  // with Shift: the focus moves and the anchor stays
    EXPECT_EQ(f.grid.range(), (Rect{20, 2, 39, 2}));
    // Scrolled a pane further, then back just enough to show the reached row.
    EXPECT_DOUBLE_EQ(f.sheet.scrollY, 39 * 20);
    f.grid.page(-1, false, false);
    f.grid.page(-1, false, false);
    f.grid.page(-1, false, false);
    EXPECT_EQ(f.grid.active(), (CellAddress{0, 2}));
    EXPECT_EQ(f.sheet.scrollY, 0);
}

}  // namespace
}  // namespace cellora::testing
