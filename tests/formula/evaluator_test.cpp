/*
 * Tests formula evaluation against expected cell values: operator precedence and coercion,
 * implicit intersection and array broadcasting, array constants, defined names, and the criteria
 * matching behind COUNTIF and its relatives. Most tests are tables of Case rows passed to
 * runTable, which evaluates each formula in a fresh workbook and compares the show() renderings,
 * so kind and value must both agree. BroadcastShapes and ArrayConstants call evaluateNode directly
 * with an EvalContext, so they can inspect the whole array where a cell would keep only its first
 * element. DefinedNames reuses one workbook, and each evalIn call overwrites the formula at Z1000.
 */
#include "formula/evaluator.h"

#include <gtest/gtest.h>

#include "formula/criteria.h"
#include "tests/formula/eval_harness.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// One table row: formula text without "=", cells placed first, expected value, and the cell the
// formula is stored in; that position drives implicit intersection (A1:A3 read from E2 yields A2).
struct Case {
    const char16_t* formula;
    std::vector<Entry> cells;
    Value want;
    const char16_t* at = u"Z1000";
};

// N, T, B and E build expected values, so each table row fits on one line.
Value N(double d) {
    return Value::number(d);
}
Value T(const char16_t* s) {
    return Value::text(s);
}
Value B(bool b) {
    return Value::logical(b);
}
Value E(ErrorCode e) {
    return Value::error(e);
}

// Each case goes through eval, which builds its own Workbook, so cells from one row never reach
// another; the formula text is streamed into the failure message to identify the row.
void runTable(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(show(eval(c.formula, c.cells, c.at)), show(c.want)) << toUtf8(c.formula);
    }
}

}  // namespace

// Blank A1 is 0 in arithmetic and "" in concatenation and comparison. Numeric text coerces in
// arithmetic, yet 1="1" is FALSE because comparison checks kinds first. With two error operands
// the left one wins. 2^3^2 is 64, so ^ groups left to right. 1&2="12" is TRUE, so & binds tighter
// than =.
TEST(Evaluator, OperatorsAndCoercions) {
    // 0.1+0.2=0.3 being TRUE shows comparison absorbs last-bit noise, while 1E+16+1 stays 1e16
    // from double precision; 1/3 as text keeps 15 significant digits; an empty argument makes ABS
    // #VALUE! but lets ROUND(1.5,) round to 2.
    runTable({
        {u"1+2*3", {}, N(7)},
        {u"A1", {}, N(0)},
        {u"A1&\"\"", {}, T(u"")},
        {u"0.1+0.2=0.3", {}, B(true)},
        {u"1E+16+1", {}, N(1e16)},
        {u"1/0", {}, E(ErrorCode::Div0)},
        {u"0^0", {}, E(ErrorCode::Num)},
        {u"0^-1", {}, E(ErrorCode::Div0)},
        {u"(-8)^(1/3)", {}, E(ErrorCode::Num)},
        {u"10^400", {}, E(ErrorCode::Num)},
        {u"\"3\"*\"4\"", {}, N(12)},
        {u"\"abc\"+1", {}, E(ErrorCode::Value)},
        {u"TRUE+TRUE", {}, N(2)},
        {u"#N/A+#DIV/0!", {}, E(ErrorCode::NA)},
        {u"1/3&\"\"", {}, T(u"0.333333333333333")},
        {u"\"a\"=\"A\"", {}, B(true)},
        {u"1=\"1\"", {}, B(false)},
        {u"A1=0", {}, B(true)},
        {u"A1=\"\"", {}, B(true)},
        {u"TRUE>5", {}, B(true)},
        {u"+\"abc\"", {}, T(u"abc")},
        {u"-\"2\"", {}, N(-2)},
        {u"-50%", {}, N(-0.5)},
        {u"2^3^2", {}, N(64)},
        {u"1&2=\"12\"", {}, B(true)},
        {u"Missing!A1", {}, E(ErrorCode::Ref)},
        {u"Other!A1*2", {num(u"Other!A1", 21)}, N(42)},
        // Cells on the right of an operator: numbers, and what numbers do not cover.
        {u"0.3-A1", {num(u"A1", 0.1)}, N(0.2)},
        {u"1+A1*A2-A3", {num(u"A1", 2), num(u"A2", 3), num(u"A3", 4)}, N(3)},
        {u"1+A1", {txt(u"A1", u"3")}, N(4)},
        {u"1+A1", {}, N(1)},
        {u"1+A1", {err(u"A1", ErrorCode::NA)}, E(ErrorCode::NA)},
        {u"1+A1", {logi(u"A1", true)}, N(2)},
        {u"6/A1", {num(u"A1", 0)}, E(ErrorCode::Div0)},
        {u"2^A1", {num(u"A1", -1)}, N(0.5)},
        {u"\"x\"+A1", {num(u"A1", 1)}, E(ErrorCode::Value)},
        {u"1+Other!A1", {num(u"Other!A1", 2)}, N(3)},
        {u"'My Sheet'!B2", {txt(u"My Sheet!B2", u"x")}, T(u"x")},
        {u"FOO(1)", {}, E(ErrorCode::Name)},
        {u"ABS()", {}, E(ErrorCode::Value)},
        {u"ABS(1,)", {}, E(ErrorCode::Value)},
        {u"ROUND(1.5,)", {}, N(2)},
        {u"undefined_name", {}, E(ErrorCode::Name)},
    });
}

// A range in a one-value cell picks the cell in the formula's row (for a column) or column (for a
// row): E2 gets A2=20, E7 lies outside rows 1 to 3 and gets #VALUE!, B5 gets B1=2, and a 2x2 block
// has no single cell. Once an operator makes an array, the cell shows its first element instead
// (-A1:A3 in E9 gives -10). IF hands back the reference itself, which still intersects (E3 gives
// A3=30).
TEST(Evaluator, ImplicitIntersectionAndArrays) {
    const std::vector<Entry> column = {num(u"A1", 10), num(u"A2", 20), num(u"A3", 30)};
    const std::vector<Entry> row = {num(u"A1", 1), num(u"B1", 2), num(u"C1", 3)};
    runTable({
        {u"A1:A3", column, N(20), u"E2"},
        {u"A1:A3", column, E(ErrorCode::Value), u"E7"},
        {u"A1:C1", row, N(2), u"B5"},
        {u"A1:B2", column, E(ErrorCode::Value), u"E1"},
        {u"SUM(A1:A3)*2", {num(u"A1", 1), txt(u"A2", u"x"), num(u"A3", 3)}, N(8)},
        // Broadcasting: the cell shows the first element of the array.
        {u"(A1:A2)+(B1:B3)", {num(u"A1", 1), num(u"A2", 2), num(u"B1", 10)}, N(11)},
        {u"-A1:A3", column, N(-10), u"E9"},
        {u"IF(TRUE, A1:A3)", column, N(30), u"E3"},
        // The operand keeps the whole column height: the last row is not dropped.
        {u"SUM(A:A*1)", {num(u"A1", 1), num(u"A1048576", 2)}, N(3)},
        {u"SUM(A:D*1)", {}, E(ErrorCode::Value)},
    });
}

// Broadcasting 2x1 against 3x1 takes the larger height, and a row that only one side has becomes
// #N/A: 1+10=11, 2+20=22, then #N/A.
TEST(Evaluator, BroadcastShapes) {
    Workbook wb;
    fill(wb, {num(u"A1", 1), num(u"A2", 2), num(u"B1", 10), num(u"B2", 20), num(u"B3", 30)});
    Sheet& s = *wb.sheets()[0];
    // The context points at this EvalState, so the state must outlive every evaluateNode call
    // below.
    EvalState state;
    EvalContext ctx{wb, &s, 0, 5, &state};
    auto ast = parseFormula(u"(A1:A2)+(B1:B3)");
    EvalValue v = evaluateNode(*ast, ctx);
    ASSERT_TRUE(v.isArray());
    const ArrayValue& a = v.array();
    ASSERT_EQ(a.rows, 3);
    ASSERT_EQ(a.cols, 1);
    EXPECT_EQ(a.at(0, 0), Value::number(11));
    EXPECT_EQ(a.at(1, 0), Value::number(22));
    EXPECT_EQ(a.at(2, 0), Value::error(ErrorCode::NA));

    // A 1x1 side is mapped over the other side.
    auto mapped = evaluateNode(*parseFormula(u"(A1:A2)*(B1:B1)"), ctx);
    // The 1x1 side pairs with every row: A2*B1 = 2*10 = 20.
    ASSERT_TRUE(mapped.isArray());
    EXPECT_EQ(mapped.array().at(1, 0), Value::number(20));
    // A column against a row fills the grid.
    auto outer = evaluateNode(*parseFormula(u"(A1:A2)&(A1:B1)"), ctx);
    // A 2x1 column against a 1x2 row gives a 2x2 grid; (1,1) joins A2 with B1: "2"&"10" = "210".
    ASSERT_TRUE(outer.isArray());
    EXPECT_EQ(outer.array().rows, 2);
    EXPECT_EQ(outer.array().cols, 2);
    EXPECT_EQ(outer.array().at(1, 1), Value::text(u"210"));
}

// An array constant is an array like any other: its shape, its values and their kinds.
TEST(Evaluator, ArrayConstants) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    EvalState state;
    EvalContext ctx{wb, &s, 0, 5, &state};
    // Commas separate columns and semicolons separate rows, so this constant is 2x3 with a
    // negative number, an error and an empty text among its values.
    EvalValue v = evaluateNode(*parseFormula(u"{1,-2.5,\"a\";TRUE,#N/A,\"\"}"), ctx);
    ASSERT_TRUE(v.isArray());
    const ArrayValue& a = v.array();
    ASSERT_EQ(a.rows, 2);
    ASSERT_EQ(a.cols, 3);
    const std::vector<Value> want = {N(1), N(-2.5), T(u"a"), B(true), E(ErrorCode::NA), T(u"")};
    // cells is row-major, so want lists the first row, then the second.
    EXPECT_EQ(a.cells, want);

    const std::vector<Entry> column = {num(u"A1", 10), num(u"A2", 20), num(u"A3", 30)};
    // {1,2;3,4}+{10;20} spreads the column across both columns, so (2,2) is 4+20=24. {1,2,3}*A1:A3
    // crosses a row with a column into 3x3, so (3,2) is 2*30=60. {1,0} zeroes the second column,
    // so the SUM is 1+3=4. The text "5" and TRUE inside a constant are skipped, as they are in
    // ranges.
    runTable({
        {u"{1,2;3,4}", {}, N(1)},  // a cell shows the first value
        {u"{1,2;3,4}+{10;20}", {}, N(11)},
        {u"INDEX({1,2;3,4}+{10;20},2,2)", {}, N(24)},
        {u"INDEX({1,2,3}*A1:A3,3,2)", column, N(60)},  // a row against a column: the grid
        {u"INDEX({1;2}+{1;2;3},3)", {}, E(ErrorCode::NA)},
        {u"SUM({1,2;3,4}*{1,0})", {}, N(4)},
        {u"SUM(-{1,2})", {}, N(-3)},
        {u"SUM({\"5\",1,TRUE})", {}, N(1)},  // as in ranges: only the numbers
        {u"SUM({1,#DIV/0!})", {}, E(ErrorCode::Div0)},
        {u"COUNT({1,\"a\",TRUE,2})", {}, N(2)},
        {u"AND({TRUE,1})", {}, B(true)},
        {u"MATCH(\"b\",{\"a\",\"b\",\"c\"},0)", {}, N(2)},
        {u"VLOOKUP(2,{1,\"x\";2,\"y\"},2,FALSE)", {}, T(u"y")},
        {u"ROWS({1;2;3})*COLUMNS({1,2})", {}, N(6)},
        {u"COUNTIF({1,2},1)", {}, E(ErrorCode::Value)},  // criteria need a range
        {u"{\"a\",\"b\"}&\"!\"", {}, T(u"a!")},
    });
}

// A one-cell reference given to SUM is walked like a range, so text in it is skipped (0). A
// literal "5" or a computed A1+0 is a value and coerces to 5. CHOOSE returns the reference itself,
// so its "5" is skipped too.
TEST(Evaluator, OneCellReferencesWalkAsRanges) {
    runTable({
        {u"SUM(A1)", {txt(u"A1", u"abc")}, N(0)},
        {u"SUM(\"5\")", {}, N(5)},
        {u"SUM(A1+0)", {txt(u"A1", u"5")}, N(5)},
        {u"COUNTIF(A1, 1)", {num(u"A1", 1)}, N(1)},
        {u"ABS(A1)", {txt(u"A1", u"-3")}, N(3)},  // one-value parameters read the value
        // What a lazy function hands back keeps the same rule.
        {u"SUM(IF(TRUE, A1))", {txt(u"A1", u"abc")}, N(0)},
        {u"SUM(CHOOSE(1, A1))", {txt(u"A1", u"5")}, N(0)},
        {u"IF(A1, A2)", {logi(u"A1", true), txt(u"A2", u"x")}, T(u"x")},
    });
}

// Names are set from formula text. X names itself and A_ and B_ name each other, and both cycles
// give #VALUE!. Bad's text does not parse, which gives #NAME?. Local is scoped to the sheet id.
// Rate points at B1, set below to 0.5, so Rate*2 is 1.
TEST(Evaluator, DefinedNames) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    wb.setName(u"Rate", u"Sheet1!$B$1");
    wb.setName(u"X", u"X+X");
    wb.setName(u"A_", u"B_+B_");
    wb.setName(u"B_", u"A_");
    wb.setName(u"Bad", u"1+");
    wb.setName(u"Local", u"10", s.id);
    wb.setValue(s, 0, 1, Value::number(0.5));
    EXPECT_EQ(evalIn(wb, u"Rate*2"), Value::number(1));
    EXPECT_EQ(evalIn(wb, u"X"), Value::error(ErrorCode::Value));
    EXPECT_EQ(evalIn(wb, u"A_"), Value::error(ErrorCode::Value));
    EXPECT_EQ(evalIn(wb, u"Bad"), Value::error(ErrorCode::Name));
    EXPECT_EQ(evalIn(wb, u"Local+1"), Value::number(11));
    // The same name twice in one formula is not a cycle.
    EXPECT_EQ(evalIn(wb, u"Rate+Rate"), Value::number(1));
    // A name that is one reference walks as a range too.
    wb.setValue(s, 0, 1, Value::text(u"abc"));
    // With B1 now text, SUM walks the name as a one-cell range and skips the text, giving 0.
    EXPECT_EQ(evalIn(wb, u"SUM(Rate)"), Value::number(0));
}

// A4 is blank, A6 holds "*" and A7 holds "a*c". "1" matches only the number, so "<>1" takes the
// other 6. "A?C" matches abc and a*c regardless of case. "<b" counts 4, the text cells "1", "abc",
// "*" and "a*c", because orderings against text compare text only.
TEST(Criteria, Table) {
    // A1:A5 hold 1, "1", TRUE, blank, "abc".
    const std::vector<Entry> cells = {num(u"A1", 1),      txt(u"A2", u"1"), logi(u"A3", true),
                                      txt(u"A5", u"abc"), txt(u"A6", u"*"), txt(u"A7", u"a*c")};
    struct Row {
        const char16_t* criterion;
        double count;
    };
    const Row rows[] = {
        {u"1", 1},         {u"\"1\"", 1},    {u"\"<>1\"", 6}, {u"\"\"", 1},     {u"\"a*\"", 2},
        {u"\"~*\"", 1},    {u"\"A?C\"", 2},  {u"TRUE", 1},    {u"\"true\"", 1}, {u"\">0\"", 1},
        {u"\">=b\"", 0},   {u"\"<b\"", 4},   {u"\"=\"", 1},   {u"\"<>\"", 6},   {u"\"=abc\"", 1},
        {u"\"<>abc\"", 6}, {u"\"a~*c\"", 1}, {u"#N/A", 0},
    };
    for (const auto& r : rows) {
        // The criterion is spliced in verbatim, so quoted entries arrive as text criteria and bare
        // ones (1, TRUE, #N/A) as typed values.
        std::u16string f = u"COUNTIF(A1:A7," + std::u16string(r.criterion) + u")";
        EXPECT_EQ(show(eval(f.c_str(), cells)), show(Value::number(r.count))) << toUtf8(f);
    }
}

// Text criteria are read as dates and numbers: one match among 45292 and 45293 puts the date at
// least 45292 and below 45293. "$1,000" reads as 1000, matching 1000 and 5000. "<5" skips the text
// "3". Errors satisfy every "<>" and only a matching error criterion.
TEST(Criteria, DatesAndNumbersInText) {
    runTable({
        {u"COUNTIF(A1:A3,\">1/1/2024\")",
         {num(u"A1", 45292), num(u"A2", 45293), txt(u"A3", u"x")},
         N(1)},
        {u"COUNTIF(A1:A3,\">=$1,000\")",
         {num(u"A1", 999), num(u"A2", 1000), num(u"A3", 5000)},
         N(2)},
        {u"COUNTIF(A1:A2,\"<5\")", {txt(u"A1", u"3"), num(u"A2", 3)}, N(1)},
        {u"COUNTIF(A1:A2,A3)", {num(u"A1", 0)}, N(1)},  // an empty criterion cell matches blanks
        // Errors in a criteria range match an error criterion and every "<>": "<>" takes
        // exactly what "=" leaves.
        {u"COUNTIF(A1:A3,\"<>5\")", {err(u"A1", ErrorCode::NA), num(u"A2", 4)}, N(3)},
        {u"COUNTIF(A1:A3,\"<>abc\")", {err(u"A1", ErrorCode::NA), num(u"A2", 4)}, N(3)},
        {u"COUNTIF(A1:A3,\"<5\")", {err(u"A1", ErrorCode::NA), num(u"A2", 4)}, N(1)},
        {u"COUNTIF(A1:A3,#N/A)", {err(u"A1", ErrorCode::NA), num(u"A2", 4)}, N(1)},
    });
}

// Blank counts cover every row, stored or not: 1048576 rows minus A1 and A3 gives 1048574. SUMIFS
// over blank A sums C4 and C10 (8+16=24) because A1 to A3 are filled.
TEST(Criteria, BlankCountsAreExactOverWholeRanges) {
    const std::vector<Entry> sparse = {num(u"A1", 1), num(u"A3", 3)};
    runTable({
        {u"COUNTIF(A1:A10,\"\")", sparse, N(8)},
        {u"COUNTIF(A:A,\"\")", sparse, N(1048574)},
        {u"COUNTIF(A:A,\"<>3\")", sparse, N(1048575)},
        {u"COUNTIFS(A:A,\"\",B:B,\"\")", {num(u"A1", 1), num(u"B2", 1)}, N(1048574)},
        {u"COUNTIF(A:A,1)", sparse, N(1)},
        {u"SUMIFS(C:C,A:A,\"\")",
         {num(u"A1", 1), num(u"A2", 1), num(u"A3", 1), num(u"C1", 1), num(u"C2", 2), num(u"C3", 4),
          num(u"C4", 8), num(u"C10", 16)},
         N(24)},
        {u"SUMIF(A:A,\">1\",B:B)",
         {num(u"A1", 1), num(u"A2", 2), num(u"B1", 10), num(u"B2", 20)},
         N(20)},
    });
}

// * matches any run, including an empty one and a newline; ? matches exactly one character; ~
// makes the next * or ? literal; a trailing ~ with nothing after it matches itself; matching
// ignores case.
TEST(Criteria, WildcardPatterns) {
    struct Row {
        const char16_t* pattern;
        const char16_t* text;
        bool match;
    };
    const Row rows[] = {
        {u"a*", u"ABC", true},      {u"*c", u"abc", true},    {u"a?c", u"abc", true},
        {u"a?c", u"ac", false},     {u"*", u"", true},        {u"~*", u"*", true},
        {u"~*", u"a", false},       {u"a~", u"a~", true},     {u"a*b*c", u"aXbYc", true},
        {u"a*b*c", u"aXbY", false}, {u"*\n*", u"x\ny", true}, {u"~?", u"?", true},
    };
    for (const auto& r : rows) {
        // wildcardPattern is called directly, testing the matcher without criterion parsing.
        EXPECT_EQ(wildcardPattern(r.pattern).matches(r.text), r.match)
            << toUtf8(r.pattern) << " vs " << toUtf8(r.text);
    }
}
