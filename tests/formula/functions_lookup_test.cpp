// Lookup and reference functions, and the exact-match index that serves repeated lookups into
// one range within a recalculation pass.

#include <string>

#include "core/workbook.h"
#include "formula/functions/lookup_index.h"
#include "function_cases.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// Text keys in mixed case over the numbers 1 to 3, so a found key shows its row.
const std::vector<Entry> TextKeys = {txt(u"A1", u"a"), txt(u"A2", u"B"), txt(u"A3", u"c"),
                                     num(u"B1", 1),    num(u"B2", 2),    num(u"B3", 3)};
// Ascending number keys for approximate lookups, with words to return.
const std::vector<Entry> NumberKeys = {num(u"A1", 1),      num(u"A2", 2),
                                       num(u"A3", 3),      txt(u"B1", u"one"),
                                       txt(u"B2", u"two"), txt(u"B3", u"three")};
// Ascending 10, 20, 30 for the sorted MATCH and XMATCH modes.
const std::vector<Entry> Tens = {num(u"A1", 10), num(u"A2", 20), num(u"A3", 30)};

// With gappy, probe 4 lands on 3 (row 3, giving 30), probe 2 on 1 (10), and probe 9 on 5 past the
// text (50). HLOOKUP's row index 1.7 floors to 1 and returns the header b, and an approximate "bb"
// settles on "b".
TEST(LookupFunctions, VlookupAndHlookup) {
    // A header row a, b, c over 1, 2, 3, for lookups along a row.
    const std::vector<Entry> across = {txt(u"A1", u"a"), txt(u"B1", u"b"), txt(u"C1", u"c"),
                                       num(u"A2", 1),    num(u"B2", 2),    num(u"C2", 3)};
    // A1:A5 hold 1, a blank, 3, 5 and the text x, with 10, 30 and 50 beside the numbers.
    const std::vector<Entry> gappy = {num(u"A1", 1),    num(u"A3", 3),  num(u"A4", 5),
                                      txt(u"A5", u"x"), num(u"B1", 10), num(u"B3", 30),
                                      num(u"B4", 50)};
    // Exact matches ignore case and take * and ? wildcards; "?" matches the one-letter "a" first.
    // Past the table's width the column index is #REF!, and below 1 it is #VALUE!. Approximate
    // mode returns the last key not above the probe: 2.5 finds 2, and 100 on whole columns finds
    // 3. Text "1" and the number 1 do not match each other, and TRUE skips the number 1 to match
    // the logical in A2.
    expectCases({
        {u"VLOOKUP(\"b\", A1:B3, 2, FALSE)", TextKeys, num(2)},  // letter case ignored
        {u"VLOOKUP(\"b*\", A1:B3, 2, FALSE)", TextKeys, num(2)},
        {u"VLOOKUP(\"?\", A1:B3, 2, FALSE)", TextKeys, num(1)},
        {u"VLOOKUP(\"b\", A1:B3, 2, )", TextKeys, num(2)},         // an empty argument is FALSE
        {u"VLOOKUP(\"b\", A1:B3, 2.5, FALSE)", TextKeys, num(2)},  // the index is floored first
        {u"VLOOKUP(\"a\", A1:B3, 3, FALSE)", TextKeys, err(ErrorCode::Ref)},
        {u"VLOOKUP(\"a\", A1:B3, 0, FALSE)", TextKeys, err(ErrorCode::Value)},
        {u"VLOOKUP(\"a\", A1:B3, 0.9, FALSE)", TextKeys, err(ErrorCode::Value)},
        {u"VLOOKUP(\"zz\", A1:B3, 2, FALSE)", TextKeys, err(ErrorCode::NA)},
        {u"VLOOKUP(1/0, A1:B3, 2, FALSE)", TextKeys, err(ErrorCode::Div0)},
        {u"VLOOKUP(\"a\", Missing!A1:B3, 2, FALSE)", TextKeys, err(ErrorCode::Ref)},
        {u"VLOOKUP(2.5, A1:B3, 2)", NumberKeys, txt(u"two")},
        {u"VLOOKUP(2.5, A1:B3, 2, 1/0)", NumberKeys, txt(u"two")},  // not a logical: approximate
        {u"VLOOKUP(0, A1:B3, 2)", NumberKeys, err(ErrorCode::NA)},
        {u"VLOOKUP(100, A:B, 2, TRUE)", NumberKeys, txt(u"three")},
        {u"VLOOKUP(\"1\", A1:B3, 2, FALSE)", NumberKeys, err(ErrorCode::NA)},
        {u"VLOOKUP(1, A1:B3, 2, FALSE)", {txt(u"A1", u"1"), txt(u"A2", u"2")}, err(ErrorCode::NA)},
        {u"VLOOKUP(TRUE, A1:B2, 2, FALSE)",
         {num(u"A1", 1), logi(u"A2", true), num(u"B2", 7)},
         num(7)},
        {u"VLOOKUP(\"a\", A1:B1, 2, FALSE)", {txt(u"A1", u"a")}, num(0)},  // empty result cell
        {u"VLOOKUP(A9, A1:B3, 2, FALSE)", TextKeys, err(ErrorCode::NA)},   // a blank never matches
        {u"VLOOKUP(4, A1:B5, 2)", gappy, num(30)},
        // A probe on a blank (or on text among numbers) falls back to a walk that skips them.
        {u"VLOOKUP(2, A1:B3, 2)", gappy, num(10)},
        {u"VLOOKUP(9, A1:B5, 2)", gappy, num(50)},
        {u"HLOOKUP(\"b\", A1:C2, 2, FALSE)", across, num(2)},
        {u"HLOOKUP(\"b\", A1:C2, 1.7, FALSE)", across, txt(u"b")},
        {u"HLOOKUP(\"b\", A1:C2, 3, FALSE)", across, err(ErrorCode::Ref)},
        {u"HLOOKUP(\"bb\", A1:C2, 2)", across, num(2)},
    });
}

// MATCH with no type finds the last value not above the probe (25 gives 20, position 2). Type −1
// on falling data finds the last value not below it (25 gives 30 at 1, 5 gives 10 at 3). A probe
// outside the data is #N/A. A two-dimensional range is #N/A while a one-row range works, wildcards
// apply in exact mode, and a text type is #VALUE!.
TEST(LookupFunctions, MatchAndXmatch) {
    // 30, 20, 10: descending, for type −1.
    const std::vector<Entry> falling = {num(u"A1", 30), num(u"A2", 20), num(u"A3", 10)};
    // 20 appears first and last, for the two search directions.
    const std::vector<Entry> repeated = {num(u"A1", 20), num(u"A2", 10), num(u"A3", 20)};
    const std::vector<Entry> words = {txt(u"A1", u"x"), txt(u"A2", u"abc")};
    const std::vector<Entry> square = {txt(u"A1", u"a"), txt(u"B1", u"b"), txt(u"A2", u"c"),
                                       txt(u"B2", u"d")};
    // XMATCH modes −1 and 1 take the next smaller or next larger value even on unsorted data: in
    // 30, 10, 20 the probe 15 finds 10 at 2 or 20 at 3. Search mode −1 searches from the end and
    // finds the 20 at position 3. Only match mode 2 treats * as a wildcard.
    expectCases({
        {u"MATCH(25, A1:A3)", Tens, num(2)},
        {u"MATCH(30, A1:A3, 0)", Tens, num(3)},
        {u"MATCH(25, A1:A3, 0)", Tens, err(ErrorCode::NA)},
        {u"MATCH(5, A1:A3)", Tens, err(ErrorCode::NA)},
        {u"MATCH(25, A1:A3, -1)", falling, num(1)},
        {u"MATCH(5, A1:A3, -1)", falling, num(3)},
        {u"MATCH(35, A1:A3, -1)", falling, err(ErrorCode::NA)},
        {u"MATCH(\"a\", A1:B2, 0)", square, err(ErrorCode::NA)},
        {u"MATCH(\"B\", A1:B1, 0)", square, num(2)},
        {u"MATCH(\"a*\", A1:A2, 0)", words, num(2)},
        {u"MATCH(#N/A, A1:A3, 0)", Tens, err(ErrorCode::NA)},
        {u"MATCH(10, A1:A3, \"x\")", Tens, err(ErrorCode::Value)},
        {u"XMATCH(25, A1:A3, -1)", Tens, num(2)},
        {u"XMATCH(25, A1:A3, 1)", Tens, num(3)},
        {u"XMATCH(15, A1:A3, -1)", {num(u"A1", 30), num(u"A2", 10), num(u"A3", 20)}, num(2)},
        {u"XMATCH(15, A1:A3, 1)", {num(u"A1", 30), num(u"A2", 10), num(u"A3", 20)}, num(3)},
        {u"XMATCH(20, A1:A3, 0, -1)", repeated, num(3)},
        {u"XMATCH(20, A1:A3)", repeated, num(1)},
        {u"XMATCH(\"a*\", A1:A2, 2)", words, num(2)},
        {u"XMATCH(\"a*\", A1:A2, 0)", words, err(ErrorCode::NA)},
        {u"XMATCH(\"b\", A1:B2)", square, num(2)},  // wider than one column: along the first row
        {u"XMATCH(\"c\", A1:B2)", square, err(ErrorCode::NA)},
    });
}

// LOOKUP settles on the last key not above the probe. So 2.5 takes key 2 and returns 20 from the
// result vector, or 2 itself when there is none. On the 3 × 3 table it searches column A and
// answers from C2, 21. With arrays, 75 falls on 50 ("mid") and 100 on 100, and a probe below the
// first key is #N/A.
TEST(LookupFunctions, XlookupAndLookup) {
    // Keys 1 to 3 in column A, with two result columns: B is 10 × key and C is B + 1.
    const std::vector<Entry> table = {num(u"A1", 1),  num(u"A2", 2),  num(u"A3", 3),
                                      num(u"B1", 10), num(u"B2", 20), num(u"B3", 30),
                                      num(u"C1", 11), num(u"C2", 21), num(u"C3", 31)};
    const std::vector<Entry> across = {txt(u"A1", u"a"), txt(u"B1", u"b"), txt(u"C1", u"c"),
                                       num(u"A2", 1),    num(u"B2", 2),    num(u"C2", 3)};
    // A result range of a different length, or a two-column lookup range, is #VALUE! even when the
    // default would apply. An empty if_not_found supplies nothing, so a miss is still #N/A. A
    // result two columns wide returns the found row, 20 and 21, summing to 41, and an empty result
    // column shows 0. For 2.5, mode −1 takes 20 and mode 1 takes 30. Along a row, A1:C2 as the
    // result returns the column b over 2, and SUM skips the text.
    expectCases({
        {u"XLOOKUP(2, A1:A3, B1:B3)", table, num(20)},
        {u"XLOOKUP(4, A1:A3, B1:B3, \"none\")", table, txt(u"none")},
        {u"XLOOKUP(4, A1:A3, B1:B3)", table, err(ErrorCode::NA)},
        {u"XLOOKUP(4, A1:A3, B1:B3, , 0)", table, err(ErrorCode::NA)},
        {u"XLOOKUP(2, A1:A3, B1:B2)", table, err(ErrorCode::Value)},
        {u"XLOOKUP(4, A1:A3, B1:B2, \"none\")", table, err(ErrorCode::Value)},
        // The shapes are checked before the modes are read; if_not_found is read only when
        // nothing is found.
        {u"XLOOKUP(2, A1:A3, B1:B2, , 1/0)", table, err(ErrorCode::Value)},
        {u"XLOOKUP(2, A1:A3, B1:B3, 1/0)", table, num(20)},
        {u"XLOOKUP(2, A1:A3, B1:B3, , NA())", table, err(ErrorCode::NA)},
        {u"XLOOKUP(2, A1:B3, C1:C3)", table, err(ErrorCode::Value)},
        {u"XLOOKUP(2, A1:A3, B1:C3)", table, num(20)},  // a row of two, shown by its first
        {u"SUM(XLOOKUP(2, A1:A3, B1:C3))", table, num(41)},
        {u"XLOOKUP(2, A1:A3, D1:D3)", table, num(0)},
        {u"XLOOKUP(2.5, A1:A3, B1:B3, , -1)", table, num(20)},
        {u"XLOOKUP(2.5, A1:A3, B1:B3, , 1)", table, num(30)},
        {u"XLOOKUP(\"b\", A1:C1, A2:C2)", across, num(2)},
        {u"SUM(XLOOKUP(\"b\", A1:C1, A1:C2))", across, num(2)},
        {u"LOOKUP(2.5, A1:A3, B1:B3)", table, num(20)},
        {u"LOOKUP(2.5, A1:A3)", table, num(2)},
        {u"LOOKUP(2.5, A1:C3)", table, num(21)},  // no result vector: the last column answers
        {u"LOOKUP(\"bz\", A1:C1, A2:C2)", across, num(2)},
        {u"LOOKUP(\"b\", A1:C1)", across, txt(u"b")},
        {u"LOOKUP(0, A1:A3)", table, err(ErrorCode::NA)},
        {u"LOOKUP(75, {0,50,100}, {\"low\",\"mid\",\"high\"})", {}, txt(u"mid")},
        {u"LOOKUP(A1, {0,50,100}, {\"low\",\"mid\",\"high\"})", {num(u"A1", 100)}, txt(u"high")},
        {u"LOOKUP(-1, {0,50,100}, {\"low\",\"mid\",\"high\"})", {}, err(ErrorCode::NA)},
    });
}

// CHOOSE floors its index (1.9 is 1) and is #VALUE! outside 1 to the argument count. It passes an
// error index through and returns a chosen range as a range, so B1:B3 sums to 2 + 5 + 8 = 15.
TEST(LookupFunctions, IndexAndChoose) {
    // 1 to 9 row by row, so the value at row r, column c is 3(r − 1) + c.
    const std::vector<Entry> grid = {num(u"A1", 1), num(u"B1", 2), num(u"C1", 3),
                                     num(u"A2", 4), num(u"B2", 5), num(u"C2", 6),
                                     num(u"A3", 7), num(u"B3", 8), num(u"C3", 9)};
    // Indexes are floored, so 2.9, 1.9 is row 2, column 1, which holds 4. One index into a single
    // row or column runs along it. An index out of range or negative is #REF!, and a non-numeric
    // one is #VALUE!. A zero takes the whole column or row: column 2 is 2 + 5 + 8 = 15 and row 3
    // is 7 + 8 + 9 = 24. Computed arrays work too (A1:A3*2 gives 2, 8, 14), as do array constants
    // and a scalar as one cell.
    expectCases({
        {u"INDEX(A1:C3, 2, 3)", grid, num(6)},
        {u"INDEX(A1:C1, 2)", grid, num(2)},
        {u"INDEX(A1:A3, 2)", grid, num(4)},
        {u"INDEX(A1:C3, 2.9, 1.9)", grid, num(4)},
        {u"INDEX(A1:C3, 4, 1)", grid, err(ErrorCode::Ref)},
        {u"INDEX(A1:C3, 1, 4)", grid, err(ErrorCode::Ref)},
        {u"INDEX(A1:C3, -1, 1)", grid, err(ErrorCode::Ref)},
        {u"SUM(INDEX(A1:C3, 0, 2))", grid, num(15)},
        {u"SUM(INDEX(A1:C3, 3, 0))", grid, num(24)},
        {u"ROWS(INDEX(A1:C3, 0, 0))", grid, num(3)},
        {u"INDEX(A1:A3*2, 3)", grid, num(14)},
        {u"SUM(INDEX(A1:C3*10, 0, 3))", grid, num(180)},
        {u"INDEX(5, 1, 1)", {}, num(5)},
        {u"INDEX({1,2;3,4}, 2, 1)", {}, num(3)},
        {u"INDEX({1,2;3,4}, 1, 2)", {}, num(2)},
        {u"INDEX({\"a\",\"b\",\"c\"}, 3)", {}, txt(u"c")},
        {u"INDEX({1,2;3,4}, 3, 1)", {}, err(ErrorCode::Ref)},
        {u"INDEX(\"x\", 2, 1)", {}, err(ErrorCode::Ref)},
        {u"INDEX(A1:C3, \"x\", 1)", grid, err(ErrorCode::Value)},
        {u"CHOOSE(2, \"a\", \"b\", \"c\")", {}, txt(u"b")},
        {u"CHOOSE(4, \"a\", \"b\", \"c\")", {}, err(ErrorCode::Value)},
        {u"CHOOSE(1.9, \"a\", \"b\")", {}, txt(u"a")},
        {u"CHOOSE(0, \"a\")", {}, err(ErrorCode::Value)},
        {u"CHOOSE(1/0, \"a\")", {}, err(ErrorCode::Div0)},
        {u"SUM(CHOOSE(2, A1:A3, B1:B3))", grid, num(15)},
    });
    // A whole row of a wider table, shown through implicit intersection in column B.
    EXPECT_EQ(show(eval(u"INDEX(A1:C3, 2)", grid, u"B10")), show(num(5)));
}

// ROW and COLUMN take the top-left cell however the range is written, so D9:C3 gives column C, 3.
// A whole column starts at row 1 and a whole row at column 1. A missing sheet is #REF!, and a
// number or an INDEX result is #VALUE!. ROWS and COLUMNS measure references and computed arrays
// alike, and a scalar has one row.
TEST(LookupFunctions, ReferenceMeasures) {
    expectCases({
        {u"ROW(C3:D9)", {}, num(3)},
        {u"COLUMN(C3)", {}, num(3)},
        {u"COLUMN(D9:C3)", {}, num(3)},
        {u"ROW(A:A)", {}, num(1)},
        {u"COLUMN(3:3)", {}, num(1)},
        {u"ROW(Other!B5)", {num(u"Other!A1", 1)}, num(5)},
        {u"ROW(Missing!B5)", {}, err(ErrorCode::Ref)},
        {u"ROW(1)", {}, err(ErrorCode::Value)},
        {u"ROW(INDEX(A1:C3, 2, 2))", {}, err(ErrorCode::Value)},
        {u"ROWS(A1:C5)", {}, num(5)},
        {u"COLUMNS(A:C)", {}, num(3)},
        {u"ROWS(A1:C3*1)", {}, num(3)},
        {u"COLUMNS(A1:C3*1)", {}, num(3)},
        {u"ROWS(5)", {}, num(1)},
        {u"ROWS(Missing!A1:B2)", {}, err(ErrorCode::Ref)},
    });
    // With no argument they report the formula's own cell: D7 is row 7, column 4.
    EXPECT_EQ(show(eval(u"ROW()", {}, u"D7")), show(num(7)));
    EXPECT_EQ(show(eval(u"COLUMN()", {}, u"D7")), show(num(4)));

    Workbook wb;
    // Sheet1!$A$1 is named Rate, yet ROW over the name gives #VALUE! rather than 1.
    wb.setName(u"Rate", u"Sheet1!$A$1");
    EXPECT_EQ(show(evalIn(wb, u"ROW(Rate)")), show(err(ErrorCode::Value)));
}

// Many formulas looking up one long range in one pass: the second lookup builds the index,
// and every answer must be the one a scan gives, duplicates and letter case included.
class LookupIndexTest : public ::testing::Test {
  protected:
    // More rows than the 1500 distinct key numbers, so rows 1500 to 1999 repeat the keys of rows 0
    // to 499.
    static constexpr int Rows = 2000;

    void SetUp() override {
        Sheet& s = sheet();
        for (int r = 0; r < Rows; ++r) {
            // Row r holds the key "Key<r mod 1500>": rows 1500 on repeat the first keys.
            const std::u16string key =
                asciiToU16((r % 2 ? "KEY" : "key") + std::to_string(r % 1500));
            // Column A holds the key and column B the 1-based row number, so a found row's B value
            // is its position.
            wb.putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(Value::text(key)));
            wb.putRaw(s, cellKeyOf(r, 1), CellRecord::ofValue(Value::number(r + 1)));
        }
        // Rows 10 to 13 of column A are replaced with −0, TRUE, "Straße" and the Kelvin sign, to
        // test number, logical and case-folding equality in the index.
        wb.putRaw(s, cellKeyOf(10, 0), CellRecord::ofValue(Value::number(-0.0)));
        wb.putRaw(s, cellKeyOf(11, 0), CellRecord::ofValue(Value::logical(true)));
        wb.putRaw(s, cellKeyOf(12, 0), CellRecord::ofValue(Value::text(u"Stra\u00dfe")));
        wb.putRaw(s, cellKeyOf(13, 0), CellRecord::ofValue(Value::text(u"\u212a")));  // Kelvin sign
    }

    Sheet& sheet() { return *wb.sheets()[0]; }

    // Puts each formula in column D and recalculates everything in one pass.
    std::vector<Value> recalcFormulas(const std::vector<std::u16string>& formulas) {
        // Formula i goes in column D of row i + 1, outside the A:B data.
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            wb.putRaw(sheet(), cellKeyOf(static_cast<int32_t>(i), 3),
                      CellRecord::ofFormula(formulas[i]));
        }
        // One recalculation of every formula, so repeated lookups on one range share a pass.
        wb.recalcAll();
        return column(formulas.size());
    }
    // Reads back the first n values of column D.
    std::vector<Value> column(std::size_t n) {
        std::vector<Value> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(wb.getValue(sheet(), static_cast<int32_t>(i), 3));
        return out;
    }

    Workbook wb;
};

TEST_F(LookupIndexTest, RepeatedLookupsAgreeWithTheScan) {
    // "KEY7" is in row 7, so B gives 8. Key numbers stop at 1499, so Key1600 is #N/A. The second
    // MATCH repeats the first so that the index answers it. Searching from the end finds the
    // repeats in rows 1520 and 1503 (1521 and 1504). 0 matches −0 in row 10 and TRUE matches row
    // 11. "straße" matches row 12 but "STRASSE" does not, "k" matches the Kelvin sign in row 13,
    // and key1* first matches "KEY1" in row 1, giving 2.
    const std::vector<std::pair<std::u16string, Value>> cases = {
        {u"VLOOKUP(\"KEY7\", A1:B2000, 2, FALSE)", num(8)},
        {u"VLOOKUP(\"key1499\", A:B, 2, FALSE)", num(1500)},
        {u"VLOOKUP(\"Key1600\", A1:B2000, 2, FALSE)", err(ErrorCode::NA)},
        {u"MATCH(\"key20\", A1:A2000, 0)", num(21)},
        {u"MATCH(\"key20\", A1:A2000, 0)", num(21)},
        {u"XMATCH(\"key20\", A1:A2000, 0, -1)", num(1521)},
        {u"XLOOKUP(\"KEY3\", A1:A2000, B1:B2000, \"no\", 0, -1)", num(1504)},
        {u"XLOOKUP(0, A1:A2000, B1:B2000)", num(11)},  // -0 and 0 are one key
        {u"XLOOKUP(TRUE, A1:A2000, B1:B2000)", num(12)},
        {u"XLOOKUP(\"1\", A1:A2000, B1:B2000, \"no\")", txt(u"no")},
        {u"XLOOKUP(\"STRASSE\", A1:A2000, B1:B2000, \"no\")", txt(u"no")},
        {u"XLOOKUP(\"stra\u00dfe\", A1:A2000, B1:B2000)", num(13)},
        {u"XLOOKUP(\"k\", A1:A2000, B1:B2000)", num(14)},
        {u"XLOOKUP(\"key1*\", A1:A2000, B1:B2000, , 2)", num(2)},
    };
    std::vector<std::u16string> formulas;
    for (const auto& c : cases) formulas.push_back(c.first);
    const std::vector<Value> got = recalcFormulas(formulas);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(show(got[i]), show(cases[i].second)) << toUtf8(cases[i].first);
    }
}

TEST_F(LookupIndexTest, AnEditIsSeenByTheNextPass) {
    const std::vector<std::u16string> formulas = {u"MATCH(\"key600\", A1:A2000, 0)",
                                                  u"MATCH(\"moved\", A1:A2000, 0)",
                                                  u"MATCH(\"key601\", A1:A2000, 0)"};
    // Before the edit, key600 sits in row 600 (601) and "moved" is absent.
    const std::vector<Value> before = recalcFormulas(formulas);
    EXPECT_EQ(show(before[0]), show(num(601)));
    EXPECT_EQ(show(before[1]), show(err(ErrorCode::NA)));
    // Row 600's key becomes "moved". The values read next, with no call to recalcAll, already
    // reflect the changed data, and key601 stays at 602.
    wb.setValue(sheet(), 600, 0, Value::text(u"moved"));
    const std::vector<Value> after = column(3);
    EXPECT_EQ(show(after[0]), show(err(ErrorCode::NA)));
    EXPECT_EQ(show(after[1]), show(num(601)));
    EXPECT_EQ(show(after[2]), show(num(602)));
}

TEST_F(LookupIndexTest, BuiltOnTheSecondRequestAndDroppedOnChange) {
    // The first request returns null and the search scans. The second builds the index, and the
    // next request returns the same object.
    const SheetLine line{&sheet(), 0, 0, Rows, true};
    EXPECT_EQ(exactIndexFor(wb, line), nullptr);  // the first search scans
    auto index = exactIndexFor(wb, line);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(exactIndexFor(wb, line), index);
    // find gives zero-based offsets and ignores case: KEY20 is row 20 from the start and 1520 when
    // searching for the last one. A number absent from the keys and an empty value are NotFound.
    EXPECT_EQ(index->find(ExactKey(Value::text(u"KEY20"))), 20);
    EXPECT_EQ(index->find(ExactKey(Value::text(u"KEY20")), true), 1520);
    EXPECT_EQ(index->find(ExactKey(Value::number(5))), ExactIndex::NotFound);
    EXPECT_EQ(index->find(ExactKey(Value())), ExactIndex::NotFound);

    // Row 5000, column 5 lies far outside the line, yet the cached index is no longer returned
    // afterwards.
    wb.setValue(sheet(), 5000, 5, Value::number(1));  // any write moves the data version
    EXPECT_EQ(exactIndexFor(wb, line), nullptr);
    // A line of 20 rows gets no index on either the first or the second request.
    EXPECT_EQ(exactIndexFor(wb, SheetLine{&sheet(), 0, 0, 20, true}), nullptr);
    EXPECT_EQ(exactIndexFor(wb, SheetLine{&sheet(), 0, 0, 20, true}), nullptr);  // short: scanned
}

}  // namespace
