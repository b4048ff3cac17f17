// Math and trigonometry functions: (formula, cells, expected) tables per behaviour.

#include <numbers>
#include <set>

#include "function_cases.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// The double nearest to π, compared within a tolerance against ATAN(1)*4 and RADIANS(180), whose
// own rounding can differ from it in the last bits.
constexpr double Pi = std::numbers::pi;

// Scalars written as arguments convert: SUM("3", TRUE) is 3 + 1 = 4. Text and logical cells inside
// a range are skipped, so SUM(A1:A2) over "3" and TRUE is 0. An error cell inside a range becomes
// the result. SUM rounds its total to 15 significant digits and PRODUCT does not. In SUM(A:A) the
// whole column reaches A70000: 1 + 2 + 3.5 = 6.5, and the text "9" in A9 is skipped. In
// SUMSQ(A1:A3), 3² + (-4)² = 25 because the text "4" drops out.
TEST(MathFunctions, SumFamilyReadsRangesAndScalarsDifferently) {
    expectCases({
        {u"SUM(0.1, 0.2)", {}, num(0.3)},  // rounded to 15 significant digits
        {u"SUM(\"3\", TRUE)", {}, num(4)},
        {u"SUM(A1:A2)", {txt(u"A1", u"3"), logi(u"A2", true)}, num(0)},
        {u"SUM(A1:A3)",
         {num(u"A1", 1), err(u"A2", ErrorCode::NA), num(u"A3", 2)},
         err(ErrorCode::NA)},
        {u"SUM(A1:A3)*2", {num(u"A1", 1), txt(u"A2", u"x"), num(u"A3", 3)}, num(8)},
        {u"SUM(\"x\")", {}, err(ErrorCode::Value)},
        {u"SUM(1,)", {}, num(1)},
        {u"SUM(A:A)",
         {num(u"A1", 1), num(u"A500", 2), num(u"A70000", 3.5), txt(u"A9", u"9")},
         num(6.5)},
        // A direct reference to one cell is a range of one cell.
        {u"SUM(A1)", {txt(u"A1", u"5")}, num(0)},
        {u"SUM(A1, 2)", {}, num(2)},
        {u"PRODUCT(A1:A2)", {txt(u"A1", u"x"), logi(u"A2", true)}, num(1)},
        {u"PRODUCT(2, A1)", {}, num(2)},
        {u"PRODUCT(2, \"3\", 4)", {}, num(24)},
        {u"PRODUCT(0.1, 3)", {}, num(0.1 * 3)},  // not rounded
        {u"SUMSQ(3, 4)", {}, num(25)},
        {u"SUMSQ(A1:A3)", {num(u"A1", 3), txt(u"A2", u"4"), num(u"A3", -4)}, num(25)},
        {u"SUMSQ(1, 1/0)", {}, err(ErrorCode::Div0)},
    });
}

// Pairs multiply and the products add. For A1:A3·B1:B3 that is 1·4 + 2·0 + 3·6 = 22. One range
// alone sums its own cells: A1:B2 gives 1 + 2 + 4 = 7, with the text cell counting 0. Arguments of
// different shapes give #VALUE!, and a scalar beside a range counts as a different shape. For
// {1,2,3}·A1:C1 the sum is 1·1 + 2·4 + 3·0 = 9, and for {1;2;3}·A1:A3 it is 1 + 4 + 9 = 14.
TEST(MathFunctions, SumproductMultipliesPositionByPosition) {
    // A 3×2 block shared by most rows, with text in B2 so that one product pairs a number with
    // text.
    const std::vector<Entry> grid = {num(u"A1", 1), num(u"A2", 2),    num(u"A3", 3),
                                     num(u"B1", 4), txt(u"B2", u"x"), num(u"B3", 6)};
    // Returns the shared grid followed by the extra entries, so an extra entry for B3 comes after
    // the grid's own B3.
    auto with = [&](std::vector<Entry> more) {
        // `more` is taken by value, so inserting changes only this copy and `grid` stays the same
        // for the other rows.
        more.insert(more.begin(), grid.begin(), grid.end());
        return more;
    };
    // The #REF! in C9 lies outside C1:C3, so it never reaches a product and the result stays 0.
    expectCases({
        {u"SUMPRODUCT(A1:A3, B1:B3)", grid, num(22)},  // the "x" row counts 0
        {u"SUMPRODUCT(A1:A3, B1:B2)", grid, err(ErrorCode::Value)},
        {u"SUMPRODUCT(A1:B2)", grid, num(7)},
        {u"SUMPRODUCT(A1:A3, C1:C3)", grid, num(0)},  // beyond the used area: blanks
        {u"SUMPRODUCT(A:A, B:B)", grid, num(22)},
        {u"SUMPRODUCT((A1:A3>1)*1, B1:B3)", grid, num(6)},
        {u"SUMPRODUCT(A1:A3, B1:B3)", with({err(u"B3", ErrorCode::Ref)}), err(ErrorCode::Ref)},
        {u"SUMPRODUCT(A1:A3, C1:C3)", with({err(u"C9", ErrorCode::Ref)}), num(0)},
        {u"SUMPRODUCT(3)", {}, num(3)},
        {u"SUMPRODUCT(\"3\")", {}, num(0)},  // only numbers count, even as scalars
        {u"SUMPRODUCT(A1:A3, 2)", grid, err(ErrorCode::Value)},
        // {1,2,3} is a row: it pairs with a row of cells; a column has another shape.
        {u"SUMPRODUCT({1,2,3}, A1:C1)", grid, num(9)},
        {u"SUMPRODUCT({1,2,3}, A1:A3)", grid, err(ErrorCode::Value)},
        {u"SUMPRODUCT({1;2;3}, A1:A3)", grid, num(14)},
        {u"SUMPRODUCT({1,2,3}, {4,5,6})", {}, num(32)},
        {u"SUMPRODUCT({1;2;3}, B1:B3)", grid, num(22)},
        {u"SUMPRODUCT(A1, B1)", grid, num(4)},
    });
}

TEST(MathFunctions, RoundingAbsorbsBinaryError) {
    expectCases({
        {u"ROUND(1.005, 2)", {}, num(1.01)},
        {u"ROUND(2.5, 0)", {}, num(3)},
        {u"ROUND(-2.5, 0)", {}, num(-3)},
        {u"ROUND(-1.5, 0)", {}, num(-2)},
        {u"ROUND(1234.5, -2)", {}, num(1200)},
        {u"ROUND(1.5,)", {}, num(2)},
        {u"ROUND(1.23456, 2.9)", {}, num(1.23)},  // digits truncate toward zero
        {u"ROUND(1.5, 400)", {}, num(1.5)},
        {u"ROUND(1E+300, -400)", {}, num(0)},
        {u"ROUND(9E+307, -400)", {}, num(0)},
        {u"ROUND(-9E+307, -308)", {}, num(-1E+308)},
        {u"ROUND(\"x\", 1)", {}, err(ErrorCode::Value)},
        {u"ROUND(1, NA())", {}, err(ErrorCode::NA)},
        {u"ROUNDUP(-1.21, 1)", {}, num(-1.3)},
        {u"ROUNDUP(3.2, 0)", {}, num(4)},
        {u"ROUNDUP(0.1+0.2, 1)", {}, num(0.3)},
        {u"ROUNDDOWN(1.29, 1)", {}, num(1.2)},
        {u"ROUNDDOWN(-1.29, 1)", {}, num(-1.2)},
        // TRUNC takes the same 15-digit correction: 0.29 * 100 is 28.999999999999996.
        {u"TRUNC(0.29, 2)", {}, num(0.29)},
        {u"TRUNC(-0.29, 2)", {}, num(-0.29)},
        {u"TRUNC(1.999, 2)", {}, num(1.99)},
        {u"TRUNC(-2.7)", {}, num(-2)},
        {u"TRUNC(1234, -2)", {}, num(1200)},
        {u"INT(-2.5)", {}, num(-3)},
        {u"INT(-0.5)", {}, num(-1)},
        {u"INT(2.9)", {}, num(2)},
        {u"CEILING(4.1)", {}, num(5)},
        {u"CEILING(2.5, 0)", {}, num(0)},
        {u"CEILING(-4.1, -1)", {}, num(-5)},
        {u"CEILING(0.3, 0.1)", {}, num(0.3), 1e-15},
        {u"FLOOR(-2.5, 1)", {}, num(-3)},
        {u"FLOOR(0.7, 0.1)", {}, num(0.7), 1e-15},  // not 0.6
        {u"FLOOR(7, 2)", {}, num(6)},
    });
}

// ln 243 / ln 3 lands just under 5, so INT(LOG(243, 3)) checks that the quotient is snapped to the
// exact power. The base must be positive and not 1, and an empty base counts as 0, which gives
// #NUM!. POWER keeps three error cases apart: 0^0 gives #NUM!, 0^-1 gives #DIV/0!, and a negative
// base with a fractional exponent gives #NUM!. A result past the double range (10^400) is also
// #NUM!, while EXP(1000) stays a number. Text arguments such as "2" convert.
TEST(MathFunctions, LogarithmsAreExactForPowersOfTheirBase) {
    expectCases({
        {u"LOG(1000)", {}, num(3)},
        {u"INT(LOG(1000))", {}, num(3)},
        {u"INT(LOG(1000, 10))", {}, num(3)},
        {u"LOG(125, 5)", {}, num(3)},
        {u"INT(LOG(243, 3))", {}, num(5)},  // ln 243 / ln 3 is 4.999999999999999
        {u"LOG(8, 2)", {}, num(3)},
        {u"LOG(1E-5)", {}, num(-5)},
        {u"LOG10(1000)", {}, num(3)},
        {u"INT(LOG10(1E+15))", {}, num(15)},
        {u"LOG(8, 1)", {}, err(ErrorCode::Num)},
        {u"LOG(8, 0)", {}, err(ErrorCode::Num)},
        {u"LOG(8, -2)", {}, err(ErrorCode::Num)},
        {u"LOG(8,)", {}, err(ErrorCode::Num)},  // an empty base is 0
        {u"LOG(0)", {}, err(ErrorCode::Num)},
        {u"LOG10(-1)", {}, err(ErrorCode::Num)},
        {u"LN(1)", {}, num(0)},
        {u"LN(0)", {}, err(ErrorCode::Num)},
        {u"LN(EXP(2))", {}, num(2)},
        {u"EXP(0)", {}, num(1)},
        {u"ISNUMBER(EXP(1000))", {}, logi(true)},  // overflow stays a number
        {u"SQRT(16)", {}, num(4)},
        {u"SQRT(-1)", {}, err(ErrorCode::Num)},
        {u"POWER(2, 10)", {}, num(1024)},
        {u"POWER(0, 0)", {}, err(ErrorCode::Num)},
        {u"POWER(0, -1)", {}, err(ErrorCode::Div0)},
        {u"POWER(-8, 1/3)", {}, err(ErrorCode::Num)},
        {u"POWER(10, 400)", {}, err(ErrorCode::Num)},
        {u"POWER(\"2\", \"3\")", {}, num(8)},
    });
}

// A blank A1 reads as 0. The result of MOD takes the sign of the divisor: MOD(-3, 2) is 1 and
// MOD(3, -2) is -1. MOD(NA(), 0) returns #N/A rather than #DIV/0! because argument errors are
// checked before the divide. A wrong argument count gives #VALUE!, and that includes a trailing
// empty argument as in ABS(1,) and any argument at all to PI.
TEST(MathFunctions, SimpleFunctionsOfNumbers) {
    expectCases({
        {u"ABS(-2)", {}, num(2)},
        {u"ABS(A1)", {}, num(0)},
        {u"ABS(\"x\")", {}, err(ErrorCode::Value)},
        {u"ABS(A1:A3)", {num(u"A1", -1)}, err(ErrorCode::Value)},  // no intersection from row 1000
        {u"SIGN(-3)", {}, num(-1)},
        {u"SIGN(0)", {}, num(0)},
        {u"SIGN(0.001)", {}, num(1)},
        {u"MOD(-3, 2)", {}, num(1)},
        {u"MOD(3, -2)", {}, num(-1)},
        {u"MOD(7.5, 2)", {}, num(1.5)},
        {u"MOD(5, 0)", {}, err(ErrorCode::Div0)},
        {u"MOD(NA(), 0)", {}, err(ErrorCode::NA)},  // arguments first, left to right
        {u"PI()", {}, num(3.14159265358979), 1e-14},
        {u"SIN(PI()/2)", {}, num(1)},
        {u"COS(0)", {}, num(1)},
        {u"TAN(PI()/4)", {}, num(1), 1e-15},
        {u"ATAN(1)*4", {}, num(Pi), 1e-15},
        {u"DEGREES(PI())", {}, num(180)},
        {u"RADIANS(180)", {}, num(Pi), 1e-15},
        {u"SIN(\"x\")", {}, err(ErrorCode::Value)},
        {u"ABS()", {}, err(ErrorCode::Value)},
        {u"ABS(1,)", {}, err(ErrorCode::Value)},
        {u"PI(1)", {}, err(ErrorCode::Value)},
    });
}

// A range given where one value is expected is cut by the formula's own row. From C2, A1:A3 yields
// A2, so ABS(-2) is 2. From C1, B1:B3 yields B1, which is 0.29. Row 5 crosses none of A1:A3, so
// the result is #VALUE!.
TEST(MathFunctions, OneValueParametersIntersectRanges) {
    Workbook wb;
    // B2 and B3 are left blank; from C1 only B1 is read.
    fill(wb, {num(u"A1", -1), num(u"A2", -2), num(u"A3", -3), num(u"B1", 0.29)});
    EXPECT_EQ(evalIn(wb, u"ABS(A1:A3)", u"C2"), Value::number(2));
    EXPECT_EQ(evalIn(wb, u"TRUNC(B1:B3, 2)", u"C1"), Value::number(0.29));
    EXPECT_EQ(evalIn(wb, u"ABS(A1:A3)", u"C5"), Value::error(ErrorCode::Value));
}

// RAND and RANDBETWEEN are recalculated 300 times. Each RAND result must lie in [0, 1), and the
// draws must be nearly all distinct. RANDBETWEEN(1.2, 3.9) raises the lower bound to 2 and lowers
// the upper bound to 3, so the set of results must be exactly {2, 3}: both values appear and
// nothing else does. By the same rule 1.5 and 1.7 become 2 and 1, an empty span that gives #NUM!.
TEST(MathFunctions, RandomNumbersStayInTheirRangeAndChangeOnRecalculation) {
    Workbook wb;
    fill(wb, {fml(u"A1", u"RAND()"), fml(u"A2", u"RANDBETWEEN(1.2, 3.9)")});
    Sheet& sheet = *wb.sheets()[0];
    std::set<double> rands, ints;
    for (int i = 0; i < 300; ++i) {
        wb.recalcAll();
        // The coordinates are zero-based row then column: (0, 0) is A1 and (1, 0) is A2.
        const Value r = wb.getValue(sheet, 0, 0);
        ASSERT_TRUE(r.isNumber());
        ASSERT_GE(r.asNumber(), 0);
        ASSERT_LT(r.asNumber(), 1);
        rands.insert(r.asNumber());
        ints.insert(wb.getValue(sheet, 1, 0).asNumber());
    }
    // Allows up to 10 repeated draws among the 300 values, while still failing if RAND kept one
    // value across recalculations.
    EXPECT_GT(rands.size(), 290u);
    EXPECT_EQ(ints, (std::set<double>{2, 3}));
    expectCases({
        {u"RANDBETWEEN(1, 1)", {}, num(1)},
        {u"RANDBETWEEN(1.5, 1.7)", {}, err(ErrorCode::Num)},
        {u"RANDBETWEEN(3, 1)", {}, err(ErrorCode::Num)},
        {u"RANDBETWEEN(\"x\", 1)", {}, err(ErrorCode::Value)},
    });
}

}  // namespace
