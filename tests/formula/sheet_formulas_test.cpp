#include <gtest/gtest.h>

#include "formula/sheet_formulas.h"
#include "tests/formula/eval_harness.h"

using namespace cellora;
using namespace cellora::testing;

TEST(SheetFormulas, RenameRequalifiesEveryFormula) {
    Workbook wb;
    Sheet& data = wb.addSheet(u"Data");
    Sheet& first = *wb.sheets()[0];
    wb.setValue(data, 0, 0, Value::number(4));
    wb.setCell(first, 0, 0, CellRecord::ofFormula(u"data!A1*2+'Data'!A1"));
    wb.setName(u"Total", u"SUM(Data!A1:A3)");
    CfRule rule;
    rule.type = u"cell";
    rule.v1 = u" =Data!$A$1";
    rule.v2 = u"5";
    first.cf.push_back(rule);
    CfRule formulaRule;
    formulaRule.type = u"formula";
    formulaRule.v1 = u"Data!A1>0";
    first.cf.push_back(formulaRule);
    first.validations.push_back(ValidationRecord{{Rect{}}, {}, u"Data!$A$1:$A$9", std::nullopt});
    first.hyperlinks.push_back(HyperlinkRecord{Rect{}, std::nullopt, u"Data!B2", std::nullopt, std::nullopt});

    renameSheet(wb, data, u"My Data");
    EXPECT_EQ(first.get(0, 0)->formula(), u"'My Data'!A1*2+'My Data'!A1");
    EXPECT_EQ(wb.getName(u"Total")->refers, u"SUM('My Data'!A1:A3)");
    EXPECT_EQ(first.cf[0].v1, u"='My Data'!$A$1");
    EXPECT_EQ(first.cf[0].v2, u"5");
    EXPECT_EQ(first.cf[1].v1, u"'My Data'!A1>0");
    EXPECT_EQ(first.validations[0].f1, u"'My Data'!$A$1:$A$9");
    EXPECT_EQ(first.hyperlinks[0].location, u"'My Data'!B2");
    // The dependency index follows the new name.
    wb.setValue(data, 0, 0, Value::number(5));
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(15));
}

TEST(SheetFormulas, NormalizeCleansAndDeduplicates) {
    Workbook wb;
    Sheet& bad = wb.addSheet(u"a/b");
    Sheet& dup = wb.addSheet(u"SHEET1");
    wb.setCell(*wb.sheets()[0], 0, 0, CellRecord::ofFormula(u"'a/b'!A1"));
    normalizeSheetNames(wb);
    EXPECT_EQ(bad.name, u"a_b");
    // The earlier of two clashing sheets takes the suffix, and references that named it (which
    // found the earlier sheet) follow it.
    EXPECT_EQ(wb.sheets()[0]->name, u"Sheet1 (2)");
    EXPECT_EQ(dup.name, u"SHEET1");
    EXPECT_EQ(wb.sheets()[0]->get(0, 0)->formula(), u"a_b!A1");
}
