// Information functions: (formula, cells, expected) tables per behaviour.

#include "function_cases.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// ISBLANK is true only for an empty cell, not for a formula or literal giving empty text.
// ISNONTEXT is true for blanks and errors, and ISNUMBER does not convert numeric text. ISERR
// excludes #N/A while ISERROR includes it, and ISNA is false for other errors.
TEST(InformationFunctions, IsFunctionsLookAtTheValue) {
    // A1 holds a formula whose result is the empty text.
    const std::vector<Entry> emptyText = {fml(u"A1", u"\"\"")};
    expectCases({
        {u"ISBLANK(A1)", {}, logi(true)},
        {u"ISBLANK(A1)", emptyText, logi(false)},  // the empty text is not blank
        {u"ISBLANK(\"\")", {}, logi(false)},
        {u"ISTEXT(A1)", emptyText, logi(true)},
        {u"ISTEXT(A1)", {txt(u"A1", u"x")}, logi(true)},
        {u"ISTEXT(5)", {}, logi(false)},
        {u"ISNONTEXT(NA())", {}, logi(true)},
        {u"ISNONTEXT(A1)", {}, logi(true)},
        {u"ISNONTEXT(\"x\")", {}, logi(false)},
        {u"ISNUMBER(A1)", {num(u"A1", 5)}, logi(true)},
        {u"ISNUMBER(\"5\")", {}, logi(false)},
        {u"ISLOGICAL(TRUE)", {}, logi(true)},
        {u"ISLOGICAL(1)", {}, logi(false)},
        {u"ISERROR(1/0)", {}, logi(true)},
        {u"ISERROR(NA())", {}, logi(true)},
        {u"ISERROR(0)", {}, logi(false)},
        {u"ISERR(NA())", {}, logi(false)},
        {u"ISERR(1/0)", {}, logi(true)},
        {u"ISNA(NA())", {}, logi(true)},
        {u"ISNA(A1)", {err(u"A1", ErrorCode::Div0)}, logi(false)},
        // A range that does not intersect the formula's row is #VALUE!, an error like others.
        {u"ISERROR(A1:A3)", {}, logi(true)},
        {u"ISTEXT(A1:B2)", {txt(u"A1", u"x")}, logi(false)},
    });
}

// ISEVEN and ISODD treat a blank as 0, convert numeric text and pass errors through. N gives 0 for
// any text, even "5", 1 for TRUE and 0 for a blank.
TEST(InformationFunctions, ParityAndConversion) {
    expectCases({
        {u"ISEVEN(-3.5)", {}, logi(false)},  // the integer part of 3.5 is 3
        {u"ISODD(-3.5)", {}, logi(true)},
        {u"ISEVEN(4)", {}, logi(true)},
        {u"ISEVEN(A1)", {}, logi(true)},
        {u"ISODD(\"7\")", {}, logi(true)},
        {u"ISEVEN(\"x\")", {}, err(ErrorCode::Value)},
        {u"ISODD(NA())", {}, err(ErrorCode::NA)},
        {u"N(\"5\")", {}, num(0)},
        {u"N(TRUE)", {}, num(1)},
        {u"N(A1)", {num(u"A1", 7)}, num(7)},
        {u"N(A1)", {}, num(0)},
        {u"N(1/0)", {}, err(ErrorCode::Div0)},
        {u"NA()", {}, err(ErrorCode::NA)},
    });
}

TEST(InformationFunctions, RangesReduceToTheFormulasRowOrColumn) {
    // Each formula reads the cell of the range in its own row or column. From D2, A1:A3 gives A2's
    // "x", and from D3 it gives the empty A3. From B5, A1:C1 gives B1, whose formula returns empty
    // text and so is not blank.
    Workbook wb;
    fill(wb, {txt(u"A2", u"x"), fml(u"B1", u"\"\"")});
    EXPECT_EQ(evalIn(wb, u"ISTEXT(A1:A3)", u"D2"), Value::logical(true));
    EXPECT_EQ(evalIn(wb, u"ISBLANK(A1:A3)", u"D3"), Value::logical(true));
    EXPECT_EQ(evalIn(wb, u"ISBLANK(A1:C1)", u"B5"), Value::logical(false));
}

}  // namespace
