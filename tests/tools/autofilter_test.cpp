/*
 * Checks how an autofilter hides the rows of its area whose shown cell texts are not in the
 * allowed set for a column. FilterBook builds a header and six data rows and calls createFilter.
 * Each test then either writes criteria into the sheet's filter and calls applyFilter, or uses
 * setFilterCriterion, and reads which rows are hidden. Other tests cover row heights after rows
 * are shown again, reformatting, clearing and removing with their undo labels, whole-column areas,
 * the drop-down's value counts and sorting from the filter.
 */
#include "tools/autofilter.h"

#include <gtest/gtest.h>

#include "format/number_format.h"
#include "tests/tools/tools_harness.h"

using namespace cellora;
using namespace cellora::toolstest;

namespace {

using Texts = std::set<std::u16string>;

// Header in row 1, data in rows 2..7 of A1:C7. B shows x, y, (empty), x, $1.00, 1; C shows 1,
// 1, 2, 2, 1, 1.
struct FilterBook : Book {
    StyleId currency;
    FilterBook() {
        StyleRecord st;
        st.fmt = std::u16string(CurrencyFormat);
        currency = wb.styleIndex(st);
        column(u"A1", {txt(u"Id"), num(1), num(2), num(3), num(4), num(5), num(6)});
        // B6 is blank in the column and then gets 1 in the currency style, so it shows $1.00 while
        // B7's 1 shows as 1.
        column(u"B1", {txt(u"Tag"), txt(u"x"), txt(u"y"), blank, txt(u"x"), blank, num(1)});
        set(u"B6", num(1), currency);
        column(u"C1", {txt(u"N"), num(1), num(1), num(2), num(2), num(1), num(1)});
        createFilter(wb, s, rect(u"A1:C7"));
    }
    // 1-based numbers of the hidden rows of the sheet's first 20.
    std::vector<int> hidden() const {
        std::vector<int> out;
        for (int32_t r = 0; r < 20; ++r) {
            if (s.hiddenRow(r)) out.push_back(r + 1);
        }
        return out;
    }
};

}  // namespace

TEST(AutoFilter, MatchesDisplayedTexts) {
    struct Case {
        const char* name;
        std::map<int32_t, Texts> criteria;
        std::vector<int> hidden;
    };
    const std::vector<Case> cases = {
        {"no criteria", {}, {}},
        {"one text", {{1, {u"x"}}}, {3, 4, 6, 7}},
        {"blanks kept", {{1, {u"x", u""}}}, {3, 6, 7}},
        {"blanks alone", {{1, {u""}}}, {2, 3, 5, 6, 7}},
        {"formatted number by its shown text", {{1, {u"$1.00"}}}, {2, 3, 4, 5, 7}},
        {"the raw value does not match a formatted cell", {{1, {u"1"}}}, {2, 3, 4, 5, 6}},
        {"two criteria must both hold", {{1, {u"x"}}, {2, {u"1"}}}, {3, 4, 5, 6, 7}},
        {"nothing allowed", {{2, {}}}, {2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        FilterBook b;
        // Criteria map a filter column to its allowed texts; 1 is B and 2 is C. With x alone only
        // rows 2 and 5 pass, so rows 3, 4, 6 and 7 hide.
        b.s.filter->cols = c.criteria;
        applyFilter(b.wb, b.s);
        EXPECT_EQ(b.hidden(), c.hidden) << c.name;
    }
}

TEST(AutoFilter, ShownRowsComeBackAtTheDefaultHeight) {
    FilterBook b;
    b.s.rows.set(2, 30);  // row 3, a y
    b.s.rows.set(4, 0);   // row 5, an x hidden by hand
    b.s.rows.set(9, 0);   // row 10, outside the area
    setFilterCriterion(b.wb, b.s, 1, Texts{u"x"});
    // Row 5 is an x and is shown although it was hidden by hand. Row 10 lies outside A1:C7 and
    // stays hidden.
    EXPECT_EQ(b.hidden(), (std::vector<int>{3, 4, 6, 7, 10}));
    setFilterCriterion(b.wb, b.s, 1, std::nullopt);
    EXPECT_EQ(b.hidden(), (std::vector<int>{10}));
    // Row 3 comes back at the default height of 20, not its earlier 30, and no stored size remains
    // for it.
    EXPECT_EQ(b.s.rows.size(2), 20);
    EXPECT_EQ(b.s.rows.sizes().count(2), 0u);
}

TEST(AutoFilter, ReformattingChangesTheMatchAtTheNextApplication) {
    FilterBook b;
    // With 1 and x allowed, rows 2, 5 and 7 pass. Once B7 takes the currency style it shows $1.00,
    // so the next application hides it too.
    setFilterCriterion(b.wb, b.s, 1, Texts{u"1", u"x"});
    EXPECT_EQ(b.hidden(), (std::vector<int>{3, 4, 6}));
    b.wb.transact(u"Format", [&] { b.wb.setStyle(b.s, 6, 1, b.currency); });
    EXPECT_FALSE(b.s.hiddenRow(6));  // nothing changes until the filter is applied
    applyFilter(b.wb, b.s);
    EXPECT_EQ(b.hidden(), (std::vector<int>{3, 4, 6, 7}));
}

TEST(AutoFilter, ClearAndRemoveShowEveryRowAndUndo) {
    FilterBook b;
    setFilterCriterion(b.wb, b.s, 1, Texts{u"x"});
    setFilterCriterion(b.wb, b.s, 2, Texts{u"1"});
    EXPECT_EQ(b.hidden(), (std::vector<int>{3, 4, 5, 6, 7}));

    // Clearing drops every criterion but keeps the filter and its area.
    clearFilter(b.wb, b.s);
    EXPECT_TRUE(b.hidden().empty());
    EXPECT_TRUE(b.s.filter->cols.empty());
    EXPECT_EQ(b.wb.undoLabel(), u"Filter");
    b.wb.undo();
    EXPECT_EQ(b.hidden(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(b.s.filter->cols.size(), 2u);

    // Removing takes the filter itself away. Its undo restores both the area and the rows it hid.
    removeFilter(b.wb, b.s);
    EXPECT_TRUE(b.hidden().empty());
    EXPECT_FALSE(b.s.filter);
    EXPECT_EQ(b.wb.undoLabel(), u"Remove filter");
    b.wb.undo();
    ASSERT_TRUE(b.s.filter);
    EXPECT_EQ(b.s.filter->rect, rect(u"A1:C7"));
    EXPECT_EQ(b.hidden(), (std::vector<int>{3, 4, 5, 6, 7}));

    // Undo of the filter's creation takes it away again.
    while (b.wb.canUndo()) b.wb.undo();
    EXPECT_FALSE(b.s.filter);
    EXPECT_TRUE(b.hidden().empty());
}

TEST(AutoFilter, WholeColumnFilterLeavesTheEmptyRowsBelowAlone) {
    Book b;
    b.column(u"A1", {txt(u"Tag"), txt(u"x"), txt(u"y")});
    // Row 501 is hidden by hand, far below the data.
    b.s.rows.set(500, 0);
    createFilter(b.wb, b.s, rect(u"A:A"));
    setFilterCriterion(b.wb, b.s, 0, Texts{u"x"});
    // Index 2 is row 3, the y. Index 3 is the first empty row below the data, and it stays shown.
    EXPECT_TRUE(b.s.hiddenRow(2));
    EXPECT_FALSE(b.s.hiddenRow(3));
    EXPECT_EQ(b.s.rows.sizes().size(), 2u);  // row 3 and the row hidden by hand
    // When empty cells pass, the rows below the data are shown like any other.
    setFilterCriterion(b.wb, b.s, 0, Texts{u"x", u""});
    EXPECT_FALSE(b.s.hiddenRow(500));
}

TEST(AutoFilter, ValuesForTheDropDown) {
    Book b;
    b.column(u"A1", {txt(u"Head"), num(10), num(9), txt(u"apple"), num(9), blank, txt(u"Banana"),
                     txt(u"2 pears")});
    createFilter(b.wb, b.s, rect(u"A1:A10"));
    // Each distinct shown text below the header, with its count. The empty text counts A6, A9 and
    // A10 of A1:A10.
    const std::vector<FilterValue> want = {{u"", 3},   {u"2 pears", 1}, {u"9", 2},
                                           {u"10", 1}, {u"apple", 1},   {u"Banana", 1}};
    EXPECT_EQ(filterValues(b.wb, b.s, 0), want);
    EXPECT_TRUE(filterValues(b.wb, b.s, 5).empty());  // outside the area
}

TEST(AutoFilter, SortEntriesSortBelowTheHeader) {
    FilterBook b;
    // A descending sort of column 0 reverses the ids 1 to 6 below the header, which stays in row
    // 1.
    sortFilterColumn(b.wb, b.s, 0, false);
    EXPECT_EQ(b.shown(u"A1", 7),
              (std::vector<std::string>{"\"Id\"", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(b.wb.undoLabel(), u"Sort");
    b.wb.undo();
    // Undo puts 1 back in A2.
    EXPECT_EQ(b.at(u"A2"), num(1));
}
