/*
 * Tests for shifting a band of cells. fill writes texts naming their own cells, so after a shift
 * each cell tells where it came from, and column reads a column seven rows deep to show what was
 * pushed. shiftCells inserts or deletes the band, pushing the neighbouring cells along its row or
 * column only. Formulas elsewhere are not rewritten, cells pushed past the sheet's edge are
 * dropped, and each shift is one undo step labelled "Shift cells".
 */
#include "tools/shift_cells.h"

#include <gtest/gtest.h>

#include "tests/tools/tools_harness.h"

using namespace cellora;
using namespace cellora::toolstest;

namespace {

// A 5 × 3 block A1:C5 of texts naming their own cells.
void fill(Book& b) {
    // Each text equals its cell's address, so A1 holds "A1".
    for (const char16_t* col : {u"A", u"B", u"C"}) {
        for (int r = 1; r <= 5; ++r) {
            const std::u16string a1 = col + fromUtf8(std::to_string(r));
            b.set(a1, txt(a1));
        }
    }
}

// Seven rows, two beyond the filled five, so cells pushed below row 5 are still seen; text values
// show with quotes.
std::vector<std::string> column(const Book& b, const char16_t* top) {
    return b.shown(top, 7);
}

}  // namespace

// Down on B2:B3 empties those two cells and pushes B2..B5 to B4..B7; Up deletes them and pulls B4
// and B5 up. Right on A2 pushes row 2 along, so B2 holds "A2" and C2 holds "B2"; Left on A2:B2
// pulls C2 into A2. Columns outside the band's row or column never change.
TEST(ShiftCells, MovesTheBandAndNothingElse) {
    struct Case {
        const char16_t* range;
        ShiftDirection direction;
        std::vector<std::string> a, b, c;
    };
    // An empty string stands for an empty cell.
    const std::string e;
    const std::vector<Case> cases = {
        {u"B2:B3",
         ShiftDirection::Down,
         {"\"A1\"", "\"A2\"", "\"A3\"", "\"A4\"", "\"A5\"", e, e},
         {"\"B1\"", e, e, "\"B2\"", "\"B3\"", "\"B4\"", "\"B5\""},
         {"\"C1\"", "\"C2\"", "\"C3\"", "\"C4\"", "\"C5\"", e, e}},
        {u"B2:B3",
         ShiftDirection::Up,
         {"\"A1\"", "\"A2\"", "\"A3\"", "\"A4\"", "\"A5\"", e, e},
         {"\"B1\"", "\"B4\"", "\"B5\"", e, e, e, e},
         {"\"C1\"", "\"C2\"", "\"C3\"", "\"C4\"", "\"C5\"", e, e}},
        {u"A2:A2",
         ShiftDirection::Right,
         {"\"A1\"", e, "\"A3\"", "\"A4\"", "\"A5\"", e, e},
         {"\"B1\"", "\"A2\"", "\"B3\"", "\"B4\"", "\"B5\"", e, e},
         {"\"C1\"", "\"B2\"", "\"C3\"", "\"C4\"", "\"C5\"", e, e}},
        {u"A2:B2",
         ShiftDirection::Left,
         {"\"A1\"", "\"C2\"", "\"A3\"", "\"A4\"", "\"A5\"", e, e},
         {"\"B1\"", e, "\"B3\"", "\"B4\"", "\"B5\"", e, e},
         {"\"C1\"", e, "\"C3\"", "\"C4\"", "\"C5\"", e, e}},
    };
    for (const Case& c : cases) {
        // The direction shows as its integer in the trace.
        SCOPED_TRACE(toUtf8(c.range) + " " + std::to_string(int(c.direction)));
        Book b;
        fill(b);
        b.formula(u"E1", u"B2");
        const auto before = b.dump();
        shiftCells(b.wb, b.s, rect(c.range), c.direction);
        EXPECT_EQ(column(b, u"A1"), c.a);
        EXPECT_EQ(column(b, u"B1"), c.b);
        EXPECT_EQ(column(b, u"C1"), c.c);
        EXPECT_EQ(b.formulaAt(u"E1"), "=B2");  // references elsewhere are not adjusted
        EXPECT_EQ(b.wb.undoLabel(), u"Shift cells");
        b.wb.undo();
        EXPECT_EQ(b.dump(), before);
    }
}

// B1:B3 down pushes column B by three rows: B1 lands in B4, and the value and comment on the last
// row go off the edge and are deleted, leaving one cell and one comment. The comment on B1 follows
// to zero-based row 3.
TEST(ShiftCells, PushesCellsOffTheEdgeAndCarriesRecords) {
    Book b;
    b.set(u"B1", num(1));
    b.wb.setCell(b.s, MaxRows - 1, 1, CellRecord::ofValue(num(2)));
    b.s.comments = {{0, 1, u"me", u"follows"}, {MaxRows - 1, 1, u"me", u"falls off"}};
    b.s.merges = {rect(u"B1:C1")};
    shiftCells(b.wb, b.s, rect(u"B1:B3"), ShiftDirection::Down);
    EXPECT_EQ(show(b.at(u"B4")), "1");
    EXPECT_EQ(b.s.cells.size(), 1u);
    ASSERT_EQ(b.s.comments.size(), 1u);
    EXPECT_EQ(b.s.comments[0].r, 3);
    EXPECT_EQ(b.s.merges, std::vector<Rect>{rect(u"B1:C1")});  // merges stay
    b.wb.undo();
    EXPECT_EQ(b.s.comments.size(), 2u);
    EXPECT_EQ(show(b.at(u"B1")), "1");
}

// Rect{0, 1, MaxRows - 1, 1} is all of column B. Shifting it up has nothing to pull in, so every
// cell and comment in it is deleted.
TEST(ShiftCells, DeletingAWholeColumnBandEmptiesIt) {
    Book b;
    b.set(u"B1", num(1));
    b.set(u"B900000", num(2));
    b.s.comments = {{5, 1, u"me", u"gone"}};
    shiftCells(b.wb, b.s, Rect{0, 1, MaxRows - 1, 1}, ShiftDirection::Up);
    EXPECT_TRUE(b.s.cells.empty());
    EXPECT_TRUE(b.s.comments.empty());
}
