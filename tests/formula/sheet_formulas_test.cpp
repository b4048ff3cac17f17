#include "formula/sheet_formulas.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/formula/eval_harness.h"

using namespace cellora;
using namespace cellora::testing;

TEST(SheetFormulas, AdjustRefsReprintsOnlyWhatMoved) {
    // Every reference to Sheet1 moves one row down; references to Gone lose their target.
    const RefAdjust adjust = [](std::u16string_view sheet, RangeRef& ref) {
        if (sheet == u"Gone") return false;
        if (sheet != u"Sheet1") return true;
        ref.a.r += 1;
        if (ref.b) ref.b->r += 1;
        return true;
    };
    const std::u16string sheet1 = u"Sheet1";
    struct Case {
        const char16_t* text;
        const std::u16string* own;
        std::optional<std::u16string> adjusted;  // nothing: no reference changed
    };
    const Case cases[] = {
        {u"a1+Sheet2!a1", &sheet1, u"A2+Sheet2!a1"},
        {u"a1", nullptr, std::nullopt},  // a workbook-wide name: unqualified is nowhere
        {u"sheet2!A1+Sheet1!a1", nullptr, u"sheet2!A1+Sheet1!A2"},
        {u"'Sheet1'!$a$1:b$2", nullptr, u"'Sheet1'!$A$2:B$3"},
        {u"SUM( Gone!A1:B2 )*2", &sheet1, u"SUM( #REF! )*2"},
        {u"Gone!A1:Gone!A2+1", &sheet1, u"#REF!+1"},
        // Two cells joined by ":" are one range on the first one's sheet, as the parser reads it.
        {u"SUM(A1 : Gone!B2)", &sheet1, u"SUM(A2 : Gone!B3)"},
        {u"A1:B", &sheet1, u"A2:B"},
        {u"\"Sheet1!A1\"&Sheet2!A1", &sheet1, std::nullopt},
        {u"LOG10(A1", &sheet1, u"LOG10(A2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adjustRefs(c.text, c.own, adjust), c.adjusted) << toUtf8(c.text);
    }
}

TEST(SheetFormulas, RequalifyRenamesInEveryFormulaText) {
    Workbook wb;
    fill(wb, {num(u"Data!A1", 4), fml(u"A1", u"data!a1*2+'Data'!A1+A1"), fml(u"A2", u"A1")});
    Sheet& first = *wb.sheets()[0];
    Sheet& data = *wb.sheetByName(u"Data");
    wb.setName(u"Total", u"SUM(Data!A1:A3)", first.id);
    CfRule rule;
    rule.type = u"cell";
    rule.v1 = u"Data!A1";  // a literal bound, not a formula
    rule.v2 = u" =Data!$A$1";
    first.cf.push_back(rule);
    data.validations.push_back(ValidationRecord{{Rect{}}, {}, u"Data!$A$1:$A$9", std::nullopt});
    requalifySheet(wb, data, u"Q1");
    EXPECT_EQ(data.name, u"Q1");
    EXPECT_EQ(first.get(0, 0)->formula(), u"'Q1'!a1*2+'Q1'!A1+A1");
    EXPECT_TRUE(first.get(1, 0)->f->parsed());  // an unchanged formula keeps its parse
    EXPECT_FALSE(first.get(0, 0)->f->parsed());
    EXPECT_EQ(wb.getName(u"Total", &first)->refers, u"SUM('Q1'!A1:A3)");
    EXPECT_EQ(first.cf[0].v1, u"Data!A1");
    EXPECT_EQ(first.cf[0].v2, u"='Q1'!$A$1");
    EXPECT_EQ(data.validations[0].f1, u"'Q1'!$A$1:$A$9");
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
    EXPECT_FALSE(wb.canUndo());  // a step of loading, not an action
}

TEST(SheetFormulas, NormalizeSeparatesManySameNamedSheets) {
    Workbook wb;
    wb.sheets()[0]->name = u"Data";
    for (int i = 1; i < 300; ++i) wb.addSheet().name = i % 2 ? u"DATA" : u"data";
    normalizeSheetNames(wb);
    std::set<std::u16string> seen;
    for (const Sheet* s : wb.sheets())
        EXPECT_TRUE(seen.insert(toLower(s->name)).second) << s->name.size();
    EXPECT_EQ(wb.sheets()[0]->name, u"Data (2)");
    EXPECT_EQ(wb.sheets()[1]->name, u"DATA (3)");
    EXPECT_EQ(wb.sheets()[299]->name, u"DATA");
}
