// Conditional counting and aggregation: (formula, cells, expected) tables per behaviour.

#include "function_cases.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// 1, "1", TRUE, blank, "abc", and "*" below the block.
const std::vector<Entry> kinds = {num(u"A1", 1), txt(u"A2", u"1"), logi(u"A3", true),
                                  txt(u"A5", u"abc"), txt(u"A7", u"*")};

// Keys in A, amounts in B, a second key in C.
const std::vector<Entry> sales = {
    txt(u"A1", u"x"), num(u"B1", 1), num(u"C1", 1),  //
    txt(u"A2", u"y"), num(u"B2", 2), num(u"C2", 2),  //
    txt(u"A3", u"x"), num(u"B3", 3), num(u"C3", 3),  //
    txt(u"A4", u"X"), num(u"B4", 4), num(u"C4", 4),
};

// more arrives by value and sales goes in front, so the extra entries are placed last and override
// sales at the same cell, as B3 turning into #N/A shows.
std::vector<Entry> salesWith(std::vector<Entry> more) {
    more.insert(more.begin(), sales.begin(), sales.end());
    return more;
}

// Key cases: "?" matches the one-character text "1". ">a" takes only "abc". With D1 holding "<>x"
// over the sales keys plus a blank A5, x, x and X drop out case-insensitively, leaving y and the
// blank (2). "#N/A" as text matches no error, while NA() matches #N/A but not #REF!. A non-range
// first argument gives #VALUE!.
TEST(ConditionalFunctions, CountifCriteria) {
    expectCases({
        {u"COUNTIF(A1:A5, 1)", kinds, num(1)},
        {u"COUNTIF(A1:A5, \"1\")", kinds, num(1)},  // a numeric operand matches numbers only
        {u"COUNTIF(A1:A5, \"<>1\")", kinds, num(4)},
        {u"COUNTIF(A1:A5, \"\")", kinds, num(1)},
        {u"COUNTIF(A1:A5, \"=\")", kinds, num(1)},
        {u"COUNTIF(A1:A5, \"<>\")", kinds, num(4)},
        {u"COUNTIF(A1:A5, \"a*\")", kinds, num(1)},
        {u"COUNTIF(A1:A5, \"?\")", kinds, num(1)},
        {u"COUNTIF(A1:A7, \"~*\")", kinds, num(1)},
        {u"COUNTIF(A1:A5, TRUE)", kinds, num(1)},
        {u"COUNTIF(A1:A5, \"true\")", kinds, num(1)},
        {u"COUNTIF(A1:A5, \">=1\")", kinds, num(1)},
        {u"COUNTIF(A1:A5, \">a\")", kinds, num(1)},  // text order: only text cells
        {u"COUNTIF(A1:A5, D1)", salesWith({txt(u"D1", u"<>x")}), num(2)},
        {u"COUNTIF(A1:A5, D9)", kinds, num(1)},  // an empty criterion cell matches blanks
        {u"COUNTIF(A1:A4, \"#N/A\")", {err(u"A2", ErrorCode::NA)}, num(0)},
        {u"COUNTIF(A1:A4, NA())", {err(u"A2", ErrorCode::NA), err(u"A3", ErrorCode::Ref)}, num(1)},
        {u"COUNTIF(A1, \">0\")", {num(u"A1", 3)}, num(1)},
        {u"COUNTIF(5, 5)", {}, err(ErrorCode::Value)},
        {u"COUNTIF(A1:A3, \">1/1/2024\")", {num(u"A1", 45293), num(u"A2", 45292)}, num(1)},
    });
}

// x matches A1, A3 and A4 (X), and B>1 keeps rows 3 and 4, giving 2. Ranges of unequal size or a
// criterion left off give #VALUE!. A two-column range counts B3 and B4, the only numbers above 2.
TEST(ConditionalFunctions, CountifsMatchesEveryPair) {
    expectCases({
        {u"COUNTIFS(A1:A4, \"x\", B1:B4, \">1\")", sales, num(2)},
        {u"COUNTIFS(A1:A4, \"x\", C1:C4, \"<4\")", sales, num(2)},
        {u"COUNTIFS(A1:A4, \"x\", B1:B3, \">1\")", sales, err(ErrorCode::Value)},
        {u"COUNTIFS(A1:A4, \"x\", B1:B4)", sales, err(ErrorCode::Value)},
        {u"COUNTIFS(A1:B4, \">2\")", sales, num(2)},
        {u"COUNTIFS(A1:A4, \"x\", 5, 5)", sales, err(ErrorCode::Value)},
    });
}

// A sum range is resized to the criteria shape from its top-left cell: B1:B2 reads as B1:B4
// (1+3+4=8), and B3 reads as B3:B6, so matched rows 1, 3 and 4 hit B3, B5 and B6 for 3. AVERAGEIF
// with no match is #DIV/0!, while MINIFS with no match is 0. AVERAGEIFS keeps rows 1 and 4:
// (1+4)/2=2.5.
TEST(ConditionalFunctions, SumAverageMinMaxOverMatches) {
    expectCases({
        {u"SUMIF(B1:B4, \">2\")", sales, num(7)},
        {u"SUMIF(A1:A4, \"x\", B1:B4)", sales, num(8)},
        {u"SUMIF(A1:A4, \"x\", B1:B2)", sales, num(8)},  // read as B1:B4
        {u"SUMIF(A1:A4, \"x\", B3)", sales, num(3)},     // read as B3:B6
        {u"SUMIF(A1:A4, \"none\", B1:B4)", sales, num(0)},
        {u"SUMIF(A1:A4, \"x\", 5)", sales, err(ErrorCode::Value)},
        {u"SUMIF(A1:A4, \"x\", A1:A4)", sales, num(0)},  // text in the summed range is ignored
        {u"SUMIFS(B1:B4, A1:A4, \"x\", C1:C4, \">1\")", sales, num(7)},
        {u"SUMIFS(B1:B4, A1:A3, \"x\")", sales, err(ErrorCode::Value)},
        {u"SUMIFS(B1:B4, A1:A4, \"x\", C1:C4)", sales, err(ErrorCode::Value)},
        {u"SUMIFS(5, A1:A4, \"x\")", sales, err(ErrorCode::Value)},
        {u"AVERAGEIF(A1:A4, \"x\", B1:B4)", sales, num(8.0 / 3)},
        {u"AVERAGEIF(B1:B4, \">1\")", sales, num(3)},
        {u"AVERAGEIF(A1:A4, \"none\", B1:B4)", sales, err(ErrorCode::Div0)},
        {u"AVERAGEIFS(B1:B4, A1:A4, \"x\", C1:C4, \"<>3\")", sales, num(2.5)},
        {u"MINIFS(B1:B4, A1:A4, \"x\")", sales, num(1)},
        {u"MAXIFS(B1:B4, A1:A4, \"x\")", sales, num(4)},
        {u"MINIFS(B1:B4, A1:A4, \"none\")", sales, num(0)},
        {u"MAXIFS(B1:B4, A1:A4, \"y\", C1:C4, 2)", sales, num(2)},
    });
}

// Errors count only in matched rows: #N/A at B3 poisons "x" but not "y". When both B1 and B4
// match, the later #DIV/0! is returned. An error in the criteria range C2 just fails ">0", leaving
// 1+3+4=8.
TEST(ConditionalFunctions, ErrorsInTheAggregationRangeCountOnlyWhenMatched) {
    expectCases({
        {u"SUMIFS(B1:B4, A1:A4, \"x\")", salesWith({err(u"B3", ErrorCode::NA)}),
         err(ErrorCode::NA)},
        {u"SUMIFS(B1:B4, A1:A4, \"y\")", salesWith({err(u"B3", ErrorCode::NA)}), num(2)},
        {u"SUMIF(A1:A4, \"x\", B1:B4)",
         salesWith({err(u"B1", ErrorCode::NA), err(u"B4", ErrorCode::Div0)}),
         err(ErrorCode::Div0)},  // the later error wins
        {u"SUMIFS(B1:B4, C1:C4, \">0\")", salesWith({err(u"C2", ErrorCode::NA)}), num(8)},
        {u"AVERAGEIF(A1:A4, \"y\", B1:B4)", salesWith({err(u"B2", ErrorCode::Ref)}),
         err(ErrorCode::Ref)},
    });
}

// "<>" takes exactly the cells "=" leaves, errors included; "=" and the orderings never take an
// error unless the criterion is that error.
TEST(ConditionalFunctions, NotEqualCriteriaCountErrors) {
    // A2 and A3 are errors, so "<>1" matches them: COUNTIF gives 2, SUMIF adds B2 and B3 for 50,
    // and "<>" averages all three B values for 20.
    const std::vector<Entry> errors = {num(u"A1", 1),
                                       err(u"A2", ErrorCode::NA),
                                       err(u"A3", ErrorCode::Div0),
                                       num(u"B1", 10),
                                       num(u"B2", 20),
                                       num(u"B3", 30)};
    // "<>*brown" takes fox and both errors (3); ">a" takes only the two text cells.
    const std::vector<Entry> words = {txt(u"A1", u"the brown"), err(u"A2", ErrorCode::NA),
                                      txt(u"A3", u"fox"), err(u"A4", ErrorCode::Ref)};
    expectCases({
        {u"COUNTIF(A1:A3, \"<>1\")", errors, num(2)},
        {u"COUNTIF(A1:A3, \"<>\")", errors, num(3)},
        {u"COUNTIF(A1:A3, \"<>x\")", errors, num(3)},
        {u"COUNTIF(A1:A4, \"<>*brown\")", words, num(3)},
        {u"COUNTIF(A1:A4, \"*brown\")", words, num(1)},
        {u"COUNTIF(A1:A3, \"=1\")", errors, num(1)},
        {u"COUNTIF(A1:A3, \">0\")", errors, num(1)},
        {u"COUNTIF(A1:A3, \"<2\")", errors, num(1)},
        {u"COUNTIF(A1:A4, \">a\")", words, num(2)},
        {u"COUNTIF(A1:A3, NA())", errors, num(1)},
        {u"COUNTIFS(A1:A3, \"<>1\", B1:B3, \">15\")", errors, num(2)},
        {u"SUMIF(A1:A3, \"<>1\", B1:B3)", errors, num(50)},
        {u"SUMIFS(B1:B3, A1:A3, \"<>1\")", errors, num(50)},
        {u"AVERAGEIF(A1:A3, \"<>1\", B1:B3)", errors, num(25)},
        {u"AVERAGEIFS(B1:B3, A1:A3, \"<>\")", errors, num(20)},
    });
}

// 300 rows, keys in A every other row ("even", "odd" in turn), the row index in B: whole
// columns are far larger than the store, so the scans walk stored cells only.
TEST(ConditionalFunctions, WholeColumnsScanStoredCellsAndBlanks) {
    Workbook wb;
    Sheet& sheet = *wb.sheets()[0];
    for (int r = 0; r < 300; ++r) {
        // Even rows alternate "even" (r%4==0) and "odd"; odd rows leave A blank, so blank A rows
        // carry the odd r values summed by the "" case.
        if (r % 2 == 0) wb.setValue(sheet, r, 0, Value::text(r % 4 == 0 ? u"even" : u"odd"));
        wb.setValue(sheet, r, 1, Value::number(r));
    }
    // C5000 holds the only C value, far below the data, so whole-column blank counts must reach
    // past the stored block: 1048576 minus 150 filled A rows minus this row.
    wb.setValue(sheet, 4999, 2, Value::number(1));
    const std::vector<std::pair<const char16_t*, double>> cases = {
        {u"COUNTIF(A:A, \"even\")", 75},
        {u"SUMIFS(B:B, A:A, \"even\")", 75.0 * 296 / 2},  // 0 + 4 + ... + 296
        {u"SUMIF(A:A, \"\", B:B)", 150.0 * 300 / 2},      // the odd rows: 1 + 3 + ... + 299
        {u"COUNTIFS(A:A, \"odd\", B:B, \">100\")", 50},
        {u"MAXIFS(B:B, A:A, \"<>even\")", 299},
        {u"AVERAGEIFS(B:B, A:A, \"odd\")", 150},
        // Blank rows match "" all the way down a whole column.
        {u"COUNTIF(C:C, \"\")", 1048575},
        {u"COUNTIFS(A:A, \"\", C:C, \"\")", 1048576 - 151},
    };
    for (const auto& [formula, expected] : cases) {
        // Every formula overwrites Z1, outside columns A to C, so none reads its own cell.
        EXPECT_EQ(evalIn(wb, formula, u"Z1"), Value::number(expected)) << toUtf8(formula);
    }
}

// Many formulas over the same one-column ranges in one recalculation take the grouped scan
// (each criterion tested once per distinct value); each formula alone in a fresh workbook takes
// the general scan. Both must agree exactly, over keys of every kind.
TEST(ConditionalFunctions, RepeatedScansAgreeWithSingleScans) {
    // Row r takes key (7r mod 18); 7 and 18 share no factor, so all 18 keys recur, and blank keys
    // stay unstored. B holds #DIV/0! or "t" when r%13==5 and r*0.1 otherwise, and C skips rows
    // with r%11==3.
    auto fillData = [](Workbook& wb) {
        Sheet& s = *wb.sheets()[0];
        const Value keys[] = {Value::text(u"x"),
                              Value::text(u"X"),
                              Value::text(u"y"),
                              Value::text(u"x*"),
                              Value::text(u""),
                              Value::number(1),
                              Value::logical(true),
                              Value::error(ErrorCode::NA),
                              Value(),
                              Value::text(u"yy"),
                              Value::number(2),
                              Value(),
                              Value::text(u"z"),
                              Value::text(u"zz"),
                              Value::text(u"w"),
                              Value::text(u"ww"),
                              Value::text(u"v"),
                              Value::text(u"vv")};
        for (int r = 0; r < 400; ++r) {
            const Value& key = keys[(r * 7) % std::size(keys)];
            if (!key.isBlank()) wb.setValue(s, r, 0, key);
            if (r % 13 == 5) {
                wb.setValue(s, r, 1, r % 2 ? Value::error(ErrorCode::Div0) : Value::text(u"t"));
            } else {
                wb.setValue(s, r, 1, Value::number(r * 0.1));
            }
            if (r % 11 != 3) wb.setValue(s, r, 2, Value::number(r % 10));
        }
    };
    const std::vector<std::u16string> formulas = {
        u"COUNTIF(A:A,\"x\")",
        u"COUNTIF(A:A,\"x*\")",
        u"COUNTIF(A:A,\"<>x\")",
        u"COUNTIF(A1:A400,\"y\")",
        u"COUNTIF(C:C,\">4\")",
        u"COUNTIF(C:C,0)",
        u"COUNTIF(A:A,TRUE)",
        u"COUNTIF(A:A,\"1\")",
        u"COUNTIF(A:A,\"<>\")",
        u"COUNTIF(A:A,\"\")",
        u"COUNTIFS(A:A,\"x\",C:C,\">=5\")",
        u"COUNTIFS(C:C,\"<>3\",A:A,\"y\")",
        u"SUMIFS(B:B,A:A,\"x\",C:C,\">3\")",
        u"SUMIF(A:A,\"y\",B:B)",
        u"SUMIF(C:C,\">2\")",
        u"SUMIF(A:A,\"<>\",B:B)",
        u"SUMIF(A:A,\"\",B:B)",
        u"SUMIF(A:A,NA(),B:B)",
        u"SUMIF(A2:A400,\"x\",B1)",
        u"AVERAGEIFS(B:B,C:C,\"<5\",A:A,\"<>y\")",
        u"MINIFS(B:B,A:A,\"x?\")",
        u"MAXIFS(B:B,C:C,\">=7\")",
        u"AVERAGEIF(A:A,\"?\",C:C)",
        u"SUMIFS(B1:B400,A1:A400,\"X\",C1:C400,\"<>\")",
        u"COUNTIFS(A:A,\">w\",C:C,\"<8\")",
        u"SUMIFS(B:B,C:C,3,A:A,\"<>y\")",
        u"COUNTIF(B:B,\"<>1\")",
        u"COUNTIFS(C:C,\">=5\",B:B,\"<>t\")",
        u"SUMIFS(C:C,C:C,\"<8\",A:A,\"<>x\")",
    };
    Workbook batch;
    fillData(batch);
    Sheet& sheet = *batch.sheets()[0];
    // Each formula goes in both G and H of row i, so one recalculation holds several formulas over
    // the same ranges; recalcAll computes them all before any value is read.
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        batch.putRaw(sheet, cellKeyOf(static_cast<int32_t>(i), 6),
                     CellRecord::ofFormula(formulas[i]));
        batch.putRaw(sheet, cellKeyOf(static_cast<int32_t>(i), 7),
                     CellRecord::ofFormula(formulas[i]));
    }
    batch.recalcAll();
    // Each formula is evaluated alone in a fresh workbook at G1, and Value equality against H
    // requires the same kind and the exact same number.
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        Workbook alone;
        fillData(alone);
        const Value expected = evalIn(alone, formulas[i].c_str(), u"G1");
        EXPECT_EQ(batch.getValue(sheet, static_cast<int32_t>(i), 7), expected)
            << toUtf8(formulas[i]) << ": " << show(expected);
    }
}

}  // namespace
