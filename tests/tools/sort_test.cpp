/*
 * Tests for sorting, the current region around a cell, and filters on sorted data. sortBlock takes
 * a block, sort levels made of a column offset within the block and a direction, and whether the
 * first row is a header. Whole rows move; relative references in moved formulas follow their row
 * while absolute ones stay, and comments, hyperlinks and validations are re-laid by the row moves.
 * Each sort is one undo step labelled "Sort", recorded as a snapshot for large blocks, and a
 * filter over the block is applied again afterwards.
 */
#include "tools/sort.h"

#include <gtest/gtest.h>

#include "tests/tools/tools_harness.h"
#include "tools/autofilter.h"

using namespace cellora;
using namespace cellora::toolstest;

namespace {

// Turns expected values into the same shown strings that Book::shown gives.
std::vector<std::string> shownAll(const std::vector<Value>& values) {
    std::vector<std::string> out;
    for (const Value& v : values) out.push_back(show(v));
    return out;
}

}  // namespace

// Ascending runs numbers, texts, logicals, errors, then blanks; descending reverses the kinds, but
// blanks stay last. Texts compare without case, and values that compare equal keep their order
// ("b" before "B", and every error counts as equal). Here the accented "éclair" sorts after every
// unaccented text, even "Zoe".
TEST(Sort, OrdersKindsWithBlanksLastInBothDirections) {
    struct Case {
        const char* name;
        std::vector<Value> column;
        bool asc;
        std::vector<Value> sorted;
    };
    const Value na = err(ErrorCode::NA), div0 = err(ErrorCode::Div0);
    const std::vector<Case> cases = {
        {"kinds ascending",
         {num(3), txt(u"b"), logical(true), blank, num(1), txt(u"A"), na},
         true,
         {num(1), num(3), txt(u"A"), txt(u"b"), logical(true), na, blank}},
        {"kinds descending",
         {num(3), txt(u"b"), logical(true), blank, num(1), txt(u"A"), na},
         false,
         {na, logical(true), txt(u"b"), txt(u"A"), num(3), num(1), blank}},
        {"case is ignored",
         {txt(u"cherry"), txt(u"Banana"), txt(u"apple")},
         true,
         {txt(u"apple"), txt(u"Banana"), txt(u"cherry")}},
        {"equal but for case keeps order ascending",
         {txt(u"b"), txt(u"a"), txt(u"B")},
         true,
         {txt(u"a"), txt(u"b"), txt(u"B")}},
        {"equal but for case keeps order descending",
         {txt(u"B"), txt(u"a"), txt(u"b")},
         false,
         {txt(u"B"), txt(u"b"), txt(u"a")}},
        {"errors are all equal", {na, num(1), div0}, false, {na, div0, num(1)}},
        {"false before true",
         {logical(true), logical(false)},
         true,
         {logical(false), logical(true)}},
        {"negative numbers and blanks",
         {blank, num(-2), blank, num(10), num(-7.5)},
         false,
         {num(10), num(-2), num(-7.5), blank, blank}},
        {"accented texts",
         {txt(u"Zoe"), txt(u"éclair"), txt(u"eclair")},
         true,
         {txt(u"eclair"), txt(u"Zoe"), txt(u"éclair")}},
    };
    for (const auto& c : cases) {
        Book b;
        // Column B holds each row's starting index, so after the sort it tells which row each key
        // came from.
        b.column(u"A1", c.column);
        // A second column shows that whole rows move.
        for (std::size_t i = 0; i < c.column.size(); ++i) {
            b.wb.setValue(b.s, static_cast<int32_t>(i), 1, num(static_cast<double>(i)));
        }
        const int32_t n = static_cast<int32_t>(c.column.size());
        // The block is two columns wide and has no header; the single level sorts by its first
        // column.
        sortBlock(b.wb, b.s, Rect{0, 0, n - 1, 1}, {SortLevel{0, c.asc}}, false);
        EXPECT_EQ(b.shown(u"A1", n), shownAll(c.sorted)) << c.name;
        for (int32_t i = 0; i < n; ++i) {
            const Value key = b.wb.getValue(b.s, i, 0);
            const auto from = static_cast<std::size_t>(b.wb.getValue(b.s, i, 1).asNumber());
            // Each key must still sit beside the index of the row it started on, which shows the
            // whole row moved.
            EXPECT_EQ(show(c.column[from]), show(key)) << c.name << " row " << i;
        }
    }
}

// The first level sorts by B ascending and A descending breaks ties: the B = 1 rows come out y
// then w, and the B = 2 rows z then x.
TEST(Sort, LaterLevelsDecideTies) {
    Book b;
    b.column(u"A1", {txt(u"x"), txt(u"y"), txt(u"z"), txt(u"w")});
    b.column(u"B1", {num(2), num(1), num(2), num(1)});
    sortBlock(b.wb, b.s, rect(u"A1:B4"), {SortLevel{1, true}, SortLevel{0, false}}, false);
    EXPECT_EQ(b.shown(u"A1", 4), (std::vector<std::string>{"\"y\"", "\"w\"", "\"z\"", "\"x\""}));
    EXPECT_EQ(b.shown(u"B1", 4), (std::vector<std::string>{"1", "1", "2", "2"}));
}

// With a header the first row keeps "Name" and only the rows below it are sorted.
TEST(Sort, HeaderRowStaysAndShortBlocksAreLeftAlone) {
    Book b;
    b.column(u"A1", {txt(u"Name"), txt(u"b"), txt(u"a")});
    sortBlock(b.wb, b.s, rect(u"A1:A3"), {SortLevel{0, true}}, true);
    EXPECT_EQ(b.shown(u"A1", 3), (std::vector<std::string>{"\"Name\"", "\"a\"", "\"b\""}));

    Book two;
    two.column(u"A1", {txt(u"z"), txt(u"a")});
    // A header with a single data row leaves nothing to sort: the cells stay and no undo entry is
    // made.
    sortBlock(two.wb, two.s, rect(u"A1:A2"), {SortLevel{0, true}}, true);
    EXPECT_EQ(two.at(u"A2"), txt(u"a"));
    EXPECT_FALSE(two.wb.canUndo());
}

// Sorting by A ascending sends row 2 (key 5) to row 6, taking its formulas with it.
TEST(Sort, FormulasAreRelocatedByTheirRowMove) {
    Book b;
    b.column(u"A2", {num(5), num(4), num(3), num(2), num(1)});
    b.column(u"B2", {num(10), num(20), num(30), num(40), num(50)});
    b.formula(u"C2", u"B2*2");
    b.formula(u"D2", u"$B$2*2");
    sortBlock(b.wb, b.s, rect(u"A2:D6"), {SortLevel{0, true}}, false);
    // The relative B2 became B6, the row's new place; the absolute $B$2 still reads row 2.
    EXPECT_EQ(b.formulaAt(u"C6"), "=B6*2");
    EXPECT_EQ(b.formulaAt(u"D6"), "=$B$2*2");
    EXPECT_EQ(b.at(u"C6"), num(20));   // B6 now holds the 10 of the old row 2
    EXPECT_EQ(b.at(u"D6"), num(100));  // B2 now holds 50
}

// After sorting by B ascending, row 4 lands on row 2, row 5 on row 3, row 6 on row 4, row 2 on row
// 5 and row 3 on row 6.
TEST(Sort, NotesLinksAndValidationsFollowTheirRows) {
    Book b;
    // Rows 2..6 of A2:D6; keys in B put row 2 at 5, row 3 at 6, row 4 at 2.
    b.column(u"B2", {num(4), num(5), num(1), num(2), num(3)});
    b.s.comments.push_back(CommentRecord{2, 2, u"ann", u"on C3"});
    b.s.comments.push_back(CommentRecord{2, 5, u"ann", u"outside the block"});
    b.s.hyperlinks.push_back(HyperlinkRecord{rect(u"A2:A4"), u"https://x.test", {}, {}, {}});
    b.s.hyperlinks.push_back(HyperlinkRecord{rect(u"D1:D9"), {}, u"Sheet1!A1", {}, {}});
    ValidationRecord v;
    v.rects = {rect(u"C1:C3")};
    v.f1 = u"A1";
    b.s.validations.push_back(v);

    sortBlock(b.wb, b.s, rect(u"A2:D6"), {SortLevel{1, true}}, false);

    EXPECT_EQ(b.s.comments[0].r, 5);  // row 3 went to row 6
    EXPECT_EQ(b.s.comments[1].r, 2);  // column F is outside the block
    ASSERT_EQ(b.s.hyperlinks.size(), 3u);
    // The link over rows 2..4 splits by where its rows went: row 4 now covers A2, and rows 2 and 3
    // now cover A5:A6.
    EXPECT_EQ(b.s.hyperlinks[0].rect, rect(u"A2"));
    EXPECT_EQ(b.s.hyperlinks[1].rect, rect(u"A5:A6"));
    EXPECT_EQ(b.s.hyperlinks[1].target, u"https://x.test");
    EXPECT_EQ(b.s.hyperlinks[2].rect, rect(u"D1:D9"));  // covers every data row
    // C1 stays; rows 2 and 3 of C went to 5 and 6. The first area is still C1.
    EXPECT_EQ(b.s.validations[0].rects, (std::vector<Rect>{rect(u"C1"), rect(u"C5:C6")}));
    EXPECT_EQ(b.s.validations[0].f1, u"A1");

    ASSERT_TRUE(b.wb.undoStack().back().snapshot);
    b.wb.undo();
    EXPECT_EQ(b.s.comments[0].r, 2);
    EXPECT_EQ(b.s.hyperlinks.size(), 2u);
    EXPECT_EQ(b.s.validations[0].rects, std::vector<Rect>{rect(u"C1:C3")});
    EXPECT_EQ(b.at(u"B2"), num(4));
}

// B1 sits in the block and its row (key 3) goes to row 3. The relative A1 in f1 follows the first
// area to A3, while the absolute $A$1 in f2 stays.
TEST(Sort, ValidationFormulasFollowTheirFirstArea) {
    Book b;
    b.column(u"A1", {num(3), num(2), num(1)});
    ValidationRecord v;
    v.rects = {rect(u"B1")};
    v.f1 = u"A1>0";
    v.f2 = u"$A$1";
    b.s.validations.push_back(v);
    sortBlock(b.wb, b.s, rect(u"A1:B3"), {SortLevel{0, true}}, false);
    EXPECT_EQ(b.s.validations[0].rects, std::vector<Rect>{rect(u"B3")});
    EXPECT_EQ(b.s.validations[0].f1, u"A3>0");
    EXPECT_EQ(b.s.validations[0].f2, u"$A$1");
}

// A whole-column block is cut to the used rows. Only the three keyed rows reorder, so the undo
// entry covers A1:A3 and three cells; B11 has a blank key, so it sorts last and stays. C1 lies
// outside the block.
TEST(Sort, WholeColumnsCostOnlyTheUsedRows) {
    Book b;
    b.column(u"A1", {num(3), num(1), num(2)});
    b.set(u"C1", txt(u"untouched"));
    b.wb.setValue(b.s, 10, 1, num(7));  // B11: the last used row
    sortBlock(b.wb, b.s, rect(u"A:B"), {SortLevel{0, true}}, false);
    EXPECT_EQ(b.shown(u"A1", 4), (std::vector<std::string>{"1", "2", "3", ""}));
    // Row 11 has a blank key, like every row below it: they all stay where they are.
    EXPECT_EQ(b.at(u"B11"), num(7));
    EXPECT_EQ(b.at(u"C1"), txt(u"untouched"));
    const UndoEntry& entry = b.wb.undoStack().back();
    EXPECT_EQ(entry.label, u"Sort");
    EXPECT_EQ(entry.size, 3);  // the cells that moved
    EXPECT_EQ(entry.rect, rect(u"A1:A3"));
    b.wb.undo();
    EXPECT_EQ(b.shown(u"A1", 3), (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_EQ(b.at(u"B11"), num(7));
}

// The keys ((r - 1) * 7919) % n are distinct values 0..n-1 because 7919 shares no factor with
// 70000; the strict descending check below relies on this. The header keeps row 1, so the
// snapshot's area starts at zero-based row 1.
TEST(Sort, LargeSortWritesUnderASnapshotAndUndoes) {
    Book b;
    // A header in row 1, data in rows 2..70001, and cells below the block on the same page of
    // the store as its last rows.
    const int32_t n = 70000;
    b.set(u"A1", txt(u"Key"));
    for (int32_t r = 1; r <= n; ++r) {
        b.wb.putRaw(b.s, cellKeyOf(r, 0), CellRecord::ofValue(num(((r - 1) * 7919) % n)));
    }
    b.wb.putRaw(b.s, cellKeyOf(n + 1, 0), CellRecord::ofValue(txt(u"below")));
    b.wb.putRaw(b.s, cellKeyOf(n + 1, 1), CellRecord::ofValue(txt(u"below too")));
    // Row 2's key is 0, the smallest, so in descending order its formula goes to the last data
    // row.
    b.wb.setCell(b.s, 1, 1, CellRecord::ofFormula(u"A2*2"));
    b.wb.setCell(b.s, 0, 3, CellRecord::ofFormula(u"A70001"));
    const auto before = b.dump();
    sortBlock(b.wb, b.s, Rect{0, 0, n, 1}, {SortLevel{0, false}}, true);
    ASSERT_TRUE(b.wb.undoStack().back().snapshot);
    EXPECT_EQ(b.wb.undoStack().back().rect, (Rect{1, 0, n, 1}));
    bool descending = true;
    for (int32_t r = 2; r <= n && descending; ++r) {
        descending = b.wb.getValue(b.s, r - 1, 0).asNumber() > b.wb.getValue(b.s, r, 0).asNumber();
    }
    EXPECT_TRUE(descending);
    EXPECT_EQ(b.at(u"A1"), txt(u"Key"));
    EXPECT_EQ(b.wb.getValue(b.s, n, 0), num(0));
    EXPECT_EQ(b.wb.getValue(b.s, n + 1, 0), txt(u"below"));
    EXPECT_EQ(b.wb.getValue(b.s, n + 1, 1), txt(u"below too"));
    // Cells below the block on the same page stay, and the cell count is unchanged.
    EXPECT_EQ(b.s.cells.size(), before.size());
    // The formula went with the 0 of its row to the last data row, was relocated and
    // recalculated; the one reading that row sees the 0.
    EXPECT_EQ(b.formulaAt(u"B70001"), "=A70001*2");
    EXPECT_EQ(b.at(u"B70001"), num(0));
    EXPECT_EQ(b.at(u"D1"), num(0));
    b.wb.undo();
    EXPECT_EQ(b.dump(), before);
}

// The filter on B keeps only "x", hiding rows 3 and 5 with "y".
TEST(Sort, ReappliesAnOverlappingFilter) {
    Book b;
    b.column(u"A1", {txt(u"Key"), num(4), num(3), num(2), num(1)});
    b.column(u"B1", {txt(u"Tag"), txt(u"x"), txt(u"y"), txt(u"x"), txt(u"y")});
    createFilter(b.wb, b.s, rect(u"A1:B5"));
    setFilterCriterion(b.wb, b.s, 1, std::set<std::u16string>{u"x"});
    EXPECT_TRUE(b.s.hiddenRow(2));
    EXPECT_TRUE(b.s.hiddenRow(4));
    const std::size_t entries = b.wb.undoStack().size();
    // The sort applies the filter again in the same undo step: the stack grows by one entry and
    // undo restores both the order and the hidden rows.
    sortBlock(b.wb, b.s, rect(u"A1:B5"), {SortLevel{0, true}}, true);
    // Sorted: 1 y, 2 x, 3 y, 4 x; the rows showing x are visible again.
    EXPECT_EQ(b.shown(u"B2", 4), (std::vector<std::string>{"\"y\"", "\"x\"", "\"y\"", "\"x\""}));
    for (int32_t r = 1; r <= 4; ++r) {
        EXPECT_EQ(b.s.hiddenRow(r), b.wb.getValue(b.s, r, 1) == txt(u"y")) << "row " << r + 1;
    }
    EXPECT_EQ(b.wb.undoStack().size(), entries + 1);
    EXPECT_EQ(b.wb.undoLabel(), u"Sort");
    b.wb.undo();
    EXPECT_EQ(b.at(u"A2"), num(4));
    EXPECT_TRUE(b.s.hiddenRow(2));
    EXPECT_FALSE(b.s.hiddenRow(1));
}

// The region grows over all eight neighbours of every cell it holds until no filled cell touches
// it, so one empty row or column separates regions. An empty start with no filled neighbours gives
// just itself.
TEST(CurrentRegion, GrowsThroughNeighboursDiagonalsIncluded) {
    struct Case {
        const char* name;
        std::vector<const char16_t*> filled;
        const char16_t* start;
        const char16_t* region;
    };
    const std::vector<Case> cases = {
        {"diagonal neighbours", {u"A1", u"C3"}, u"B2", u"A1:C3"},
        {"a lone cell", {u"E5"}, u"E5", u"E5"},
        {"an empty cell with no neighbours", {u"A1"}, u"D4", u"D4"},
        {"a block and a chain beside it",
         {u"B2", u"C2", u"B3", u"C3", u"D4", u"E5"},
         u"B2",
         u"B2:E5"},
        {"a gap of one row separates", {u"B2", u"B3", u"B5"}, u"B2", u"B2:B3"},
        {"growth on one side reaches the other",
         {u"A1", u"B2", u"C1", u"D2", u"E3"},
         u"A1",
         u"A1:E3"},
    };
    for (const auto& c : cases) {
        Book b;
        for (auto a : c.filled) b.set(a, num(1));
        // addr gives zero-based row and column.
        EXPECT_EQ(currentRegion(b.s, addr(c.start).r, addr(c.start).c), rect(c.region)) << c.name;
    }
}

// A cell that has only a style does not count as filled.
TEST(CurrentRegion, StyleAloneDoesNotCount) {
    Book b;
    StyleRecord st;
    st.bold = true;
    b.set(u"B2", num(1));
    b.set(u"C3", Value(), b.wb.styleIndex(st));
    EXPECT_EQ(currentRegion(b.s, 1, 1), rect(u"B2"));
    b.formula(u"C3", u"\"\"");  // a formula counts even when it shows nothing
    EXPECT_EQ(currentRegion(b.s, 1, 1), rect(u"B2:C3"));
}

// 150000 rows by three columns, starting from the middle row; the cell after one blank row stays
// outside.
TEST(CurrentRegion, FindsALongTableWhole) {
    Book b;
    const int32_t rows = 150000;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < 3; ++c)
            b.wb.putRaw(b.s, cellKeyOf(r, c), CellRecord::ofValue(num(r)));
    }
    b.wb.putRaw(b.s, cellKeyOf(rows + 1, 0), CellRecord::ofValue(num(1)));  // after a blank row
    EXPECT_EQ(currentRegion(b.s, rows / 2, 1), (Rect{0, 0, rows - 1, 2}));
}

// Styles saved out to the sheet's last row and column are no data: a sort of the whole sheet
// reorders the filled rows and columns only, the region around the data stops at it, and a
// filter over the whole sheet lists the data's values. Styles beyond the data stay in place.
TEST(Sort, StyledEmptinessBeyondTheDataStaysPut) {
    // Styles cover row 2 from column C to the sheet's last column and the sheet's very last cell,
    // but only A1:B3 holds values.
    Book b;
    StyleRecord fill;
    fill.fill = u"#ffff00";
    const StyleId f = b.wb.styleIndex(fill);
    for (int32_t c = 2; c < MaxCols; ++c) b.wb.setStyle(b.s, 1, c, f);
    b.wb.setStyle(b.s, MaxRows - 1, MaxCols - 1, f);
    b.column(u"A1", {num(3), num(1), num(2)});
    b.column(u"B1", {txt(u"c"), txt(u"a"), txt(u"b")});
    const Rect sheet{0, 0, MaxRows - 1, MaxCols - 1};

    EXPECT_EQ(currentRegion(b.s, 0, 0), rect(u"A1:B3"));
    sortBlock(b.wb, b.s, sheet, {SortLevel{0, true}}, false);
    EXPECT_EQ(b.shown(u"A1", 4), (std::vector<std::string>{"1", "2", "3", ""}));
    EXPECT_EQ(b.shown(u"B1", 3), (std::vector<std::string>{"\"a\"", "\"b\"", "\"c\""}));
    EXPECT_EQ(b.cell(u"C2")->s, f);
    EXPECT_EQ(b.cell(u"XFD1048576")->s, f);

    createFilter(b.wb, b.s, sheet);
    // Below the header: 2 and 3, and the empty rows down to the last one, counted, not walked.
    const std::vector<FilterValue> values = {{u"", MaxRows - 3}, {u"2", 1}, {u"3", 1}};
    EXPECT_EQ(filterValues(b.wb, b.s, 0), values);
    setFilterCriterion(b.wb, b.s, 0, std::set<std::u16string>{u"3"});
    EXPECT_TRUE(b.s.hiddenRow(1));
    EXPECT_FALSE(b.s.hiddenRow(2));
    EXPECT_FALSE(b.s.hiddenRow(3));
}
