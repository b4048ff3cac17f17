// Logical functions: (formula, cells, expected) tables per behaviour.

#include "function_cases.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// A1:A3 hold 1, 2 and 3, summing to 6.
const std::vector<Entry> column = {num(u"A1", 1), num(u"A2", 2), num(u"A3", 3)};

// IF without an else gives FALSE. As a condition, the text "true" converts but "yes" is #VALUE!, a
// blank is false, and an error passes through. The branch not taken is not evaluated, so IF(0,
// 1/0, 2) is 2. IFS stops at the first true condition, so a later 1/0 is not reached, but an error
// met before it is returned. A condition without its value is #VALUE!, and no true condition is
// #N/A.
TEST(LogicalFunctions, BranchesEvaluateOnlyWhatTheyChoose) {
    // IFERROR evaluates its fallback only on an error, and IFNA catches only #N/A. SWITCH compares
    // text ignoring case and treats a blank as 0. An odd last argument is the default, and with
    // neither a match nor a default the result is #N/A. Only the matched value or a default that
    // is reached gets evaluated, so 1/0 in a skipped pair or an unused default does no harm.
    expectCases({
        {u"IF(FALSE, 1)", {}, logi(false)},
        {u"IF(FALSE, 1,)", {}, num(0)},  // an empty third argument is blank, shown as 0
        {u"IF(\"yes\", 1, 2)", {}, err(ErrorCode::Value)},
        {u"IF(\"true\", 1, 2)", {}, num(1)},
        {u"IF(1, 1/0, 2)", {}, err(ErrorCode::Div0)},
        {u"IF(0, 1/0, 2)", {}, num(2)},
        {u"IF(A1, \"a\", \"b\")", {}, txt(u"b")},
        {u"IF(NA(), 1, 2)", {}, err(ErrorCode::NA)},
        {u"SUM(IF(TRUE, A1:A3, 0))", column, num(6)},  // the chosen range stays a range
        {u"IFS(FALSE, 1)", {}, err(ErrorCode::NA)},
        {u"IFS(FALSE, 1, TRUE, 2)", {}, num(2)},
        {u"IFS(TRUE, 1, 1/0, 2)", {}, num(1)},
        {u"IFS(FALSE, 1, 1/0, 2)", {}, err(ErrorCode::Div0)},
        {u"IFS(TRUE, 1, FALSE)", {}, err(ErrorCode::Value)},
        {u"IFERROR(1/0, \"x\")", {}, txt(u"x")},
        {u"IFERROR(5, 1/0)", {}, num(5)},
        {u"IFERROR(NA(), 1)", {}, num(1)},
        {u"IFNA(NA(), 1)", {}, num(1)},
        {u"IFNA(1/0, 1)", {}, err(ErrorCode::Div0)},
        {u"SWITCH(\"b\", \"A\", 1, \"B\", 2)", {}, num(2)},
        {u"SWITCH(3, 1, \"x\", \"none\")", {}, txt(u"none")},
        {u"SWITCH(3, 1, \"x\")", {}, err(ErrorCode::NA)},
        {u"SWITCH(A1, 0, \"zero\")", {}, txt(u"zero")},
        {u"SWITCH(1/0, 1, 2)", {}, err(ErrorCode::Div0)},
        {u"SWITCH(2, 1, 1/0, 2, \"two\")", {}, txt(u"two")},
        {u"SWITCH(1, 1, \"one\", 1/0)", {}, txt(u"one")},
        {u"SWITCH(1, 2, \"x\", 1/0)", {}, err(ErrorCode::Div0)},  // the default, evaluated
    });
}

// IFERROR judges its first value by implicit intersection, and returns a range as a range.
TEST(LogicalFunctions, IferrorJudgesTheIntersectedValue) {
    Workbook wb;
    fill(wb, column);
    // From B2 the range intersects A2, which holds 2 and is no error, so IFERROR returns the whole
    // range and SUM gives 6.
    EXPECT_EQ(evalIn(wb, u"SUM(IFERROR(A1:A3, 0))", u"B2"), Value::number(6));
    // Row 9 misses A1:A3, so the intersection is #VALUE!, which IFERROR replaces with 0.
    EXPECT_EQ(evalIn(wb, u"SUM(IFERROR(A1:A3, 0))", u"B9"), Value::number(0));
}

// Within ranges, text and blanks are skipped, numbers count as logicals (0 is false) and errors
// pass through. When nothing is left, AND and OR are #VALUE! but XOR is FALSE. Scalar text
// converts only if it reads as a logical. XOR is true for an odd count of true values, so TRUE,
// TRUE, TRUE is true and TRUE, 1 is false. Array comparisons are reduced over every element: "B"
// equals the "b" in {"a","b"}, while 3 > {1,2,3} fails at 3.
TEST(LogicalFunctions, AndOrXorReadLogicalsFromRangesAndScalars) {
    // A2 holds the text TRUE, not a logical, so it is skipped like "x".
    const std::vector<Entry> texts = {txt(u"A1", u"x"), txt(u"A2", u"TRUE")};
    expectCases({
        {u"AND(A1:A2)", texts, err(ErrorCode::Value)},  // text in ranges is skipped
        {u"OR(A1:A2)", texts, err(ErrorCode::Value)},
        {u"XOR(A1:A2)", texts, logi(false)},
        {u"AND(A1:A3)", {logi(u"A1", true), txt(u"A2", u"x"), num(u"A3", 1)}, logi(true)},
        {u"AND(A1:A3)", {logi(u"A1", true), num(u"A3", 0)}, logi(false)},
        {u"OR(A1:A2)", {logi(u"A1", true), err(u"A2", ErrorCode::NA)}, err(ErrorCode::NA)},
        {u"AND(A1)", {}, err(ErrorCode::Value)},  // one cell is a range: its blank is skipped
        {u"AND(1, 2)", {}, logi(true)},
        {u"AND(TRUE, 0)", {}, logi(false)},
        {u"AND(TRUE, 1/0)", {}, err(ErrorCode::Div0)},
        {u"AND(\"abc\")", {}, err(ErrorCode::Value)},
        {u"AND()", {}, err(ErrorCode::Value)},
        {u"OR(0, \"TRUE\")", {}, logi(true)},
        {u"OR(0, FALSE)", {}, logi(false)},
        {u"XOR(TRUE, TRUE, TRUE)", {}, logi(true)},
        {u"XOR(TRUE, 1)", {}, logi(false)},
        {u"OR(A1={\"a\",\"b\"})", {txt(u"A1", u"B")}, logi(true)},
        {u"OR(A1={\"a\",\"b\"})", {txt(u"A1", u"c")}, logi(false)},
        {u"AND(A1>{1,2,3})", {num(u"A1", 3)}, logi(false)},
        {u"OR({FALSE,0;\"x\",TRUE})", {}, logi(true)},
        {u"NOT(0)", {}, logi(true)},
        {u"NOT(A1)", {}, logi(true)},
        {u"NOT(\"x\")", {}, err(ErrorCode::Value)},
        {u"NOT(\"false\")", {}, logi(true)},
        {u"TRUE()", {}, logi(true)},
        {u"FALSE()", {}, logi(false)},
    });
}

}  // namespace
