/*
 * Tests for find and replace. The first test checks FindMatcher alone on raw strings for case,
 * whole-cell and wildcard rules. FindBook builds a two-sheet workbook, enters cells through the
 * normal input path, applies number formats and turns findAll results into "Sheet!A1" strings, so
 * a test can compare both what was found and in what order. The replace tests run replaceInCell
 * inside a transaction and compare the cell's edit text afterwards.
 */
#include "tools/find.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "format/number_format.h"
#include "input/input.h"
#include "tests/tools/tools_harness.h"

using namespace cellora;
using namespace cellora::toolstest;

namespace {

// wb is declared before s1 and s2, so both references bind to a workbook that is already built; s1
// is its first sheet and s2 a second sheet added for the all-sheets search.
struct FindBook {
    Workbook wb;
    Sheet& s1 = *wb.sheets().front();
    Sheet& s2 = wb.addSheet(u"Sheet2");

    // Goes through setCellFromInput, so the cell takes whatever reading typed input gets:
    // "=SUM(2,3)" becomes a formula and "1234" something a number format can show as "1,234".
    void type(Sheet& sheet, std::u16string_view a1, std::u16string_view text) {
        const CellAddress a = addr(a1);
        wb.transact(u"Typing", [&] { setCellFromInput(wb, sheet, a.r, a.c, text); });
    }
    // The style carries only the format code; styleIndex gives its id, which then becomes the
    // cell's style.
    void format(Sheet& sheet, std::u16string_view a1, std::u16string_view code) {
        const CellAddress a = addr(a1);
        StyleRecord style;
        style.fmt = std::u16string(code);
        wb.setStyle(sheet, a.r, a.c, wb.styleIndex(style));
    }
    // The search always starts from s1; each match becomes its sheet's name, "!" and the cell's A1
    // address, in the order findAll returns them.
    std::vector<std::string> found(const FindOptions& o) {
        std::vector<std::string> out;
        for (const FindMatch& m : findAll(wb, s1, o)) {
            std::string at = toUtf8(m.sheet->name) + "!" + toUtf8(cellText(m.r, m.c));
            out.push_back(at);
        }
        return out;
    }
    std::string shown(Sheet& sheet, std::u16string_view a1) {
        const CellAddress a = addr(a1);
        const CellRecord* cell = sheet.get(a.r, a.c);
        if (!cell) return "";
        if (cell->hasFormula()) return "=" + toUtf8(cell->formula());
        return toUtf8(displayText(wb, cell));
    }
};

// Only the search text is set; the tests rely on the other defaults: by rows, the starting sheet
// only, values not formulas, and case ignored.
FindOptions opts(std::u16string what) {
    FindOptions o;
    o.what = std::move(what);
    return o;
}

// Unless wholeCell is set the pattern may sit anywhere in the cell and "*" and "?" are wildcards:
// "xacx" matches "a*c", while "ac" fails "a?c" because "?" needs exactly one character. With
// wholeCell the pattern is compared literally, so "a*c" matches only the text "a*c".
TEST(Find, MatchesTheTextTheUserSees) {
    const struct {
        const char16_t* cell;
        const char16_t* what;
        bool matchCase, wholeCell;
        bool expected;
    } cases[] = {
        {u"Apple pie", u"apple", false, false, true},
        {u"Apple pie", u"apple", true, false, false},
        {u"Apple pie", u"Apple pie", false, true, true},
        {u"Apple pie", u"Apple", false, true, false},
        {u"abc", u"a*c", false, false, true},
        {u"xacx", u"a*c", false, false, true},
        {u"ab", u"a*c", false, false, false},
        {u"a*c", u"a*c", false, true, true},
        {u"abc", u"a*c", false, true, false},  // no wildcards for a whole cell
        {u"abc", u"a?c", false, false, true},
        {u"ac", u"a?c", false, false, false},
        {u"xyz", u"*", false, false, true},
        {u"ÉCOLE", u"école", false, false, true},
    };
    for (const auto& c : cases) {
        FindOptions o = opts(c.what);
        o.matchCase = c.matchCase;
        o.wholeCell = c.wholeCell;
        // A new matcher is built for each row from its options; matches takes the cell's text.
        EXPECT_EQ(FindMatcher(o).matches(c.cell), c.expected)
            << toUtf8(c.cell) << " / " << toUtf8(c.what);
    }
}

// 1234 under "#,##0" reads "1,234", and "1234" is not a substring of that text, so the plain
// digits find nothing.
TEST(Find, NumbersAreSearchedAsDisplayed) {
    FindBook b;
    b.type(b.s1, u"A1", u"1234");
    b.format(b.s1, u"A1", u"#,##0");
    EXPECT_EQ(b.found(opts(u"1,234")), std::vector<std::string>{"Sheet1!A1"});
    EXPECT_TRUE(b.found(opts(u"1234")).empty());
}

// C9 holds "miss" and must never appear; Sheet2!C3 may appear only once allSheets is set.
TEST(Find, OrderByRowsOrColumnsAndAcrossSheets) {
    FindBook b;
    for (const char16_t* a : {u"A1", u"B1", u"A2"}) b.type(b.s1, a, u"hit");
    b.type(b.s2, u"C3", u"hit");
    b.type(b.s1, u"C9", u"miss");
    FindOptions o = opts(u"hit");
    EXPECT_EQ(b.found(o), (std::vector<std::string>{"Sheet1!A1", "Sheet1!B1", "Sheet1!A2"}));
    o.byRows = false;
    // By columns, A2 comes before B1 because column A is finished first.
    EXPECT_EQ(b.found(o), (std::vector<std::string>{"Sheet1!A1", "Sheet1!A2", "Sheet1!B1"}));
    o.allSheets = true;
    // With all sheets searched, every match on Sheet1 comes before the one on Sheet2.
    EXPECT_EQ(b.found(o),
              (std::vector<std::string>{"Sheet1!A1", "Sheet1!A2", "Sheet1!B1", "Sheet2!C3"}));
    // The order keys sort positions as the search does.
    EXPECT_LT(findOrderKey(0, 0, 1, true), findOrderKey(0, 1, 0, true));
    // By columns the order flips: row 1 of column A sorts before row 0 of column B.
    EXPECT_GT(findOrderKey(0, 0, 1, false), findOrderKey(0, 1, 0, false));
    // The sheet index outweighs any position: sheet 1's first cell sorts after sheet 0's last
    // cell, XFD1048576 in zero-based indices.
    EXPECT_GT(findOrderKey(1, 0, 0, true), findOrderKey(0, 1048575, 16383, true));
}

// The formula shows 5, so a plain search finds it by its value; its text "SUM" is searched only
// when inFormulas is set.
TEST(Find, FormulasAreSearchedOnlyWhenAsked) {
    FindBook b;
    b.type(b.s1, u"A1", u"=SUM(2,3)");
    EXPECT_EQ(b.found(opts(u"5")).size(), 1u);
    EXPECT_TRUE(b.found(opts(u"sum")).empty());
    FindOptions o = opts(u"sum");
    o.inFormulas = true;
    EXPECT_EQ(b.found(o).size(), 1u);
}

// The after column shows replacement works on the edit text: 0.12345 under "0.0%" edits as
// "12.345%", so "12" to "22" gives "22.345%". A formula's text is replaced even though inFormulas
// is off, case is ignored ("X" hits "box"), and a result that would not parse ("=1+(1") leaves the
// cell unchanged and returns false.
TEST(Replace, ChangesOnlyWhatWasSearched) {
    const struct {
        const char16_t* typed;
        const char16_t* code;  // nullptr: General
        const char16_t* what;
        const char16_t* with;
        bool replaced;
        const char* after;  // the cell's edit text afterwards
    } cases[] = {
        {u"1234.5678", u"#,##0.00", u"4", u"5", true, "1235.5678"},
        {u"abc", u"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)", u"a", u"x",
         true, "xbc"},
        {u"0.12345", u"0.0%", u"12", u"22", true, "22.345%"},
        {u"12345678901234", nullptr, u"9", u"8", true, "12345678801234"},
        {u"=SUM(x1)", nullptr, u"x", u"y", true, "=SUM(y1)"},
        {u"box", nullptr, u"X", u"y", true, "boy"},
        {u"box", nullptr, u"q", u"y", false, "box"},
        {u"=1+1", nullptr, u"+", u"+(", false, "=1+1"},  // would not read: left alone
    };
    for (const auto& c : cases) {
        FindBook b;
        b.type(b.s1, u"A1", c.typed);
        if (c.code) b.format(b.s1, u"A1", c.code);
        FindOptions o = opts(c.what);
        bool replaced = false;
        // The call runs inside a transaction, as a user step would; it returns whether the cell
        // changed.
        b.wb.transact(u"Replace", [&] { replaced = replaceInCell(b.wb, b.s1, 0, 0, o, c.with); });
        EXPECT_EQ(replaced, c.replaced) << toUtf8(c.typed);
        const CellRecord* cell = b.s1.get(0, 0);
        // The edit text depends on the cell's style, so it is read through styleOf with the cell's
        // style id.
        EXPECT_EQ(toUtf8(editText(cell, b.wb.styleOf(cell->s))), c.after) << toUtf8(c.typed);
    }
    // A code kept as text (as a CSV file brings it) stays text with its leading zero.
    FindBook b;
    // setValue stores the text value directly instead of going through typed input.
    b.wb.setValue(b.s1, 0, 0, Value::text(u"02134"));
    FindOptions o = opts(u"021");
    bool replaced = false;
    b.wb.transact(u"Replace", [&] { replaced = replaceInCell(b.wb, b.s1, 0, 0, o, u"031"); });
    EXPECT_TRUE(replaced);
    // After the replace the value is still text, so "03134" keeps its leading zero.
    ASSERT_TRUE(b.s1.get(0, 0)->v.isText());
    EXPECT_EQ(b.s1.get(0, 0)->v.asText(), u"03134");
}

}  // namespace
