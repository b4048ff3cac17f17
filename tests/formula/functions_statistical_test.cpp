// Statistical functions: (formula, cells, expected) tables per behaviour.

#include "function_cases.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// Holds text "1", text "x" and TRUE, so it has no number cell: functions that read ranges find
// nothing to use in it.
const std::vector<Entry> textOnly = {txt(u"A1", u"1"), txt(u"A2", u"x"), logi(u"A3", true)};
// Holds 3, 5, 5, 7 in A1:A4; the repeated 5 tests ties, and A1:A3 stops short of 7.
const std::vector<Entry> three5s7 = {num(u"A1", 3), num(u"A2", 5), num(u"A3", 5), num(u"A4", 7)};

// With no numbers, AVERAGE gives #DIV/0! while MIN gives 0. In MAX(A1, -5) the blank A1 adds no
// value, so the result is -5. Text cells are skipped in ranges, but "9" written as an argument
// counts: MAX(A1:A3, "9") is 9. MODE(1, 2, 2, 1) ties 1 and 2 at two each and expects 2. With no
// repeated value MODE gives #N/A.
TEST(StatisticalFunctions, AveragesAndExtremes) {
    expectCases({
        {u"AVERAGE(1, 2, 3, 4)", {}, num(2.5)},
        {u"AVERAGE(A1:A3)", textOnly, err(ErrorCode::Div0)},
        {u"AVERAGE(\"4\", TRUE)", {}, num(2.5)},  // scalars convert
        // A direct reference to one cell is a range of one cell.
        {u"AVERAGE(A1, A2)", {txt(u"A1", u"4"), logi(u"A2", true)}, err(ErrorCode::Div0)},
        {u"AVERAGE(A1, 2)", {}, num(2)},
        {u"AVERAGE(A1:A1, 2)", {}, num(2)},
        {u"AVERAGE(A1:A3)", {num(u"A1", 1), err(u"A2", ErrorCode::Ref)}, err(ErrorCode::Ref)},
        {u"AVERAGE(0.1, 0.2)", {}, num((0.1 + 0.2) / 2)},  // the sum is not rounded
        {u"MIN(A1:A3)", textOnly, num(0)},
        {u"MAX(A1, -5)", {}, num(-5)},
        {u"MIN(3, 1, 2)", {}, num(1)},
        {u"MAX(A1:A3)", {num(u"A1", -1), num(u"A2", -2), txt(u"A3", u"9")}, num(-1)},
        {u"MAX(A1:A3, \"9\")", {num(u"A1", -1)}, num(9)},
        {u"MIN(A:A)", {num(u"A1", 4), num(u"A90000", -4)}, num(-4)},
        {u"MEDIAN(1, 2, 3, 4)", {}, num(2.5)},
        {u"MEDIAN(5, 1, 3)", {}, num(3)},
        {u"MEDIAN(A1:A3)", textOnly, err(ErrorCode::Num)},
        {u"MODE(1, 2, 2, 1)", {}, num(2)},
        {u"MODE(1, 2, 3)", {}, err(ErrorCode::NA)},
        {u"MODE(A1:A4)", {num(u"A1", 3), txt(u"A2", u"1"), num(u"A3", 1), num(u"A4", 3)}, num(3)},
        {u"MODE(4, 1, 1, 4, 4)", {}, num(4)},
    });
}

// LARGE and SMALL need k between 1 and the count of numbers. k = 1.5 rounds up to 2, so SMALL
// picks the second of 3, 5, 5, 7, which is 5. Text inside an array constant is skipped, so
// SMALL({5,"1",3}, 1) is 3. Tied values share the best rank: 5 ranks 2 both in 7, 5, 5, 3 and in
// 3, 5, 5, 7. A number that is absent from the list gives #N/A.
TEST(StatisticalFunctions, OrderStatistics) {
    expectCases({
        {u"LARGE(A1:A4, 1)", three5s7, num(7)},
        {u"LARGE(A1:A4, 4)", three5s7, num(3)},
        {u"LARGE(A1:A3, 4)", three5s7, err(ErrorCode::Num)},
        {u"LARGE(A1:A3, 0)", three5s7, err(ErrorCode::Num)},
        {u"SMALL(A1:A4, 1.5)", three5s7, num(5)},  // k rounds up
        {u"SMALL({5,1,3}, 2)", {}, num(3)},
        {u"LARGE({5,1;3,-2}, 4)", {}, num(-2)},
        {u"SMALL({5,\"1\",3}, 1)", {}, num(3)},
        {u"SMALL(A1:A4, \"x\")", three5s7, err(ErrorCode::Value)},
        {u"SMALL(A1:A4, 1)", {num(u"A1", 1), err(u"A3", ErrorCode::NA)}, err(ErrorCode::NA)},
        {u"RANK(5, A1:A4)", three5s7, num(2)},
        {u"RANK(5, A1:A4, 1)", three5s7, num(2)},
        {u"RANK(7, A1:A4)", three5s7, num(1)},
        {u"RANK(7, A1:A4, 1)", three5s7, num(4)},
        {u"RANK(3, A1:A4, \"x\")", three5s7, num(1)},  // unconvertible order: ascending
        {u"RANK(3, A1:A4, 0)", three5s7, num(4)},
        {u"RANK(4, A1:A4)", three5s7, err(ErrorCode::NA)},
        {u"RANK(\"x\", A1:A4)", three5s7, err(ErrorCode::Value)},
    });
}

// 2, 4, 4, 4, 5, 5, 7, 9 has mean 5 and squared deviations that sum to 32. 32 / 8 = 4 gives a
// population deviation of 2, and 32 / 7 gives a sample deviation of 2.138…. For 1–4, the squares
// about 2.5 sum to 5, so the sample variance is 5/3 and the population variance is 1.25. One value
// makes the sample divisor 0. For 3, 5, 5, 7 the squares are 4 + 0 + 0 + 4 = 8, so the result is
// √(8/4) = √2.
TEST(StatisticalFunctions, Dispersion) {
    // An empty cell list for the rows whose arguments are all literals.
    const std::vector<Entry> none;
    expectCases({
        {u"STDEV(2, 4, 4, 4, 5, 5, 7, 9)", none, num(2.13808993529939), 1e-14},
        {u"STDEV.S(2, 4, 4, 4, 5, 5, 7, 9)", none, num(2.13808993529939), 1e-14},
        {u"STDEV.P(2, 4, 4, 4, 5, 5, 7, 9)", none, num(2)},
        {u"STDEVP(2, 4, 4, 4, 5, 5, 7, 9)", none, num(2)},
        {u"VAR(1, 2, 3, 4)", none, num(5.0 / 3), 1e-15},
        {u"VAR.S(1, 2, 3, 4)", none, num(5.0 / 3), 1e-15},
        {u"VAR.P(1, 2, 3, 4)", none, num(1.25)},
        {u"VARP(1, 2, 3, 4)", none, num(1.25)},
        {u"VAR.S(1)", none, err(ErrorCode::Div0)},
        {u"VAR.P(1)", none, num(0)},
        {u"VAR.P(A1:A3)", textOnly, err(ErrorCode::Div0)},
        {u"STDEV(A1:A3, 1/0)", none, err(ErrorCode::Div0)},
        {u"STDEV.P(A1:A4)", three5s7, num(1.4142135623731), 1e-13},
    });
}

// COUNT takes numbers and scalar text that converts, such as "2", TRUE, a date text or a percent,
// but in ranges only number cells count, and errors never do. COUNTA counts every non-empty value,
// including errors and a formula that yields "". COUNTBLANK counts empty cells and "" results. In
// A1:A10 four cells are filled and one of them is "", so 10 - 3 = 7. For A:A the count is 1048576
// rows - 2 = 1048574. A scalar argument to COUNTBLANK gives #VALUE!.
TEST(StatisticalFunctions, CountingFollowsItsOwnRules) {
    // One each of a number, text, a logical, an error and a formula yielding empty text, so every
    // counting rule meets each kind once.
    const std::vector<Entry> mixed = {num(u"A1", 1), txt(u"A2", u"2"), logi(u"A3", true),
                                      err(u"A4", ErrorCode::NA), fml(u"A5", u"\"\"")};
    expectCases({
        {u"COUNT(1, \"2\", \"abc\", TRUE, A1)", {}, num(3)},
        {u"COUNT(A1)", {txt(u"A1", u"5")}, num(0)},
        {u"COUNT(A1:A5)", mixed, num(1)},
        {u"COUNT(\"1/1/2024\", \"50%\")", {}, num(2)},
        {u"COUNT(1/0, NA())", {}, num(0)},
        {u"COUNT(A:A)", {num(u"A1", 1), num(u"A100000", 2)}, num(2)},
        {u"COUNTA(1, \"\", A1)", {}, num(2)},  // the empty one-cell range counts nothing
        {u"COUNTA(A1)", {}, num(0)},
        {u"COUNTA(1,)", {}, num(2)},  // a missing argument is a scalar and counts
        {u"COUNTA(A1:A5)", mixed, num(5)},
        {u"COUNTA(1/0)", {}, num(1)},
        {u"COUNTBLANK(A1:A10)",
         {num(u"A1", 1), txt(u"A4", u"x"), logi(u"A7", false), fml(u"A9", u"\"\"")},
         num(7)},
        {u"COUNTBLANK(A1)", {}, num(1)},
        {u"COUNTBLANK(A1)", {num(u"A1", 0)}, num(0)},
        {u"COUNTBLANK(A:A)", {num(u"A1", 1), num(u"A5", 2)}, num(1048574)},
        {u"COUNTBLANK(5)", {}, err(ErrorCode::Value)},
    });
}

}  // namespace
