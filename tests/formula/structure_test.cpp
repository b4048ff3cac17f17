/*
 * Checks the structural edits of a workbook: inserting and deleting rows and columns, and
 * renaming, deleting, moving, duplicating and adding sheets. Each edit must rewrite the stored
 * references to the affected sheet in cell formulas, names, rule and validation formulas and
 * hyperlink locations, move the sheet's own records with their rows and columns, recalculate
 * through the updated dependency index, and leave one undo entry that restores the workbook
 * exactly. Tables of Edit values are replayed through apply and reported through describe, while
 * dump renders a whole workbook as text so that states before, after, undo and redo compare in one
 * assertion.
 */
#include "formula/structure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formula/sheet_formulas.h"
#include "tests/formula/eval_harness.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// The order of these values must match the labels in describe, which indexes them by value.
enum class Op { InsertRows, DeleteRows, InsertCols, DeleteCols };

// One axis edit as plain data, so a table can hold it and apply can replay it on any workbook.
struct Edit {
    Op op;
    // Zero-based index of the first row or column inserted before or deleted; 2 means row 3 or
    // column C.
    int32_t at;
    // Number of rows or columns inserted or deleted.
    int32_t count;
    // Sheet the edit applies to, looked up by name when it is applied.
    const char16_t* sheet = u"Sheet1";
};

// The named sheet must exist, as the result of sheetByName is dereferenced directly.
void apply(Workbook& wb, const Edit& e) {
    Sheet& s = *wb.sheetByName(e.sheet);
    switch (e.op) {
        case Op::InsertRows:
            return insertRows(wb, s, e.at, e.count);
        case Op::DeleteRows:
            return deleteRows(wb, s, e.at, e.count);
        case Op::InsertCols:
            return insertColumns(wb, s, e.at, e.count);
        case Op::DeleteCols:
            return deleteColumns(wb, s, e.at, e.count);
    }
}

// Builds a failure label such as "delete rows at 2 x3 on Sheet1".
std::string describe(const Edit& e) {
    static const char* ops[] = {"insert rows", "delete rows", "insert columns", "delete columns"};
    return std::string(ops[static_cast<int>(e.op)]) + " at " + std::to_string(e.at) + " x" +
           std::to_string(e.count) + " on " + toUtf8(e.sheet);
}

// The text of the one formula cell a sheet holds, wherever the edit has put it.
std::u16string onlyFormula(const Sheet& sheet) {
    std::u16string out;
    int found = 0;
    sheet.cells.forEach([&](int32_t, int32_t, const CellRecord& rec) {
        if (!rec.hasFormula()) return;
        out = std::u16string(rec.formula());
        ++found;
    });
    // Anything but exactly one formula is reported as "<N formulas>", so a lost or duplicated cell
    // shows as a count instead of a misleading text.
    if (found == 1) return out;
    std::u16string count(u"<");
    return count.append(asciiToU16(std::to_string(found))).append(u" formulas>");
}

// Two rows inserted before row 3; rows 3..5 deleted; a column inserted before B; column B
// deleted.
const Edit InsR{Op::InsertRows, 2, 2};
const Edit DelR{Op::DeleteRows, 2, 3};
const Edit InsC{Op::InsertCols, 1, 1};
const Edit DelC{Op::DeleteCols, 1, 1};
// InsR on the sheet whose name needs quotes and a doubled apostrophe, to check that quoted
// references match it.
const Edit InsRBob{Op::InsertRows, 2, 2, u"Bob's"};

}  // namespace

TEST(StructureRewrite, AxisEditsAdjustEveryReferenceToTheEditedSheet) {
    struct Case {
        const char16_t* host;  // the sheet holding the formula
        const char16_t* formula;
        Edit edit;
        const char16_t* rewritten;
    };
    // A range end already on the last row stays there while the other end moves, so
    // "A1048570:A1048576" becomes "A1048572:A1048576"; each end of a reversed range like "B5:B2"
    // moves on its own; under DelR a range end inside the deleted rows snaps to the nearest
    // surviving row, so "A1:A4" becomes "A1:A2" and "A4:A9" becomes "A3:A6"; untouched references
    // keep their spelling.
    const Case cases[] = {
        // Rows inserted: what lies at or below the insertion point moves, ranges across it grow.
        {u"Sheet1", u"SUM(A1:A10)", InsR, u"SUM(A1:A12)"},
        {u"Sheet1", u"A5", InsR, u"A7"},
        {u"Sheet1", u"A3", InsR, u"A5"},
        {u"Sheet1", u"A2", InsR, u"A2"},
        {u"Sheet1", u"A1:A2", InsR, u"A1:A2"},
        {u"Sheet1", u"A3:B4", InsR, u"A5:B6"},
        {u"Sheet1", u"$A$5+A$5+$A5", InsR, u"$A$7+A$7+$A7"},
        {u"Sheet1", u"B5:B2", InsR, u"B7:B2"},
        {u"Sheet1", u"A:A", InsR, u"A:A"},
        {u"Sheet1", u"1:3", InsR, u"1:5"},
        {u"Sheet1", u"$3:4", InsR, u"$5:6"},
        {u"Sheet1", u"sum(a1:a2)+a5", InsR, u"sum(a1:a2)+A7"},
        {u"Sheet1", u"Sheet1!A5+sheet1!a1", InsR, u"Sheet1!A7+sheet1!a1"},
        {u"Sheet1", u"'Sheet1'!A5", InsR, u"'Sheet1'!A7"},
        {u"Sheet1", u"A1 : A5", InsR, u"A1 : A7"},
        {u"Sheet1", u"\"A5\"&A5", InsR, u"\"A5\"&A7"},
        {u"Sheet1", u"IF(A5>0, SUM(A1:A10), 0)", InsR, u"IF(A7>0, SUM(A1:A12), 0)"},
        {u"Sheet1", u"SUMPRODUCT({1, 2;3,4},A5:B6)", InsR, u"SUMPRODUCT({1, 2;3,4},A7:B8)"},
        {u"Sheet1", u"A1048576", InsR, u"A1048576"},
        {u"Sheet1", u"A1048570:A1048576", InsR, u"A1048572:A1048576"},
        {u"Sheet1", u"Sheet2!A5", InsR, u"Sheet2!A5"},
        // Rows 3..5 deleted: ranges shrink by the deleted part, vanish when inside it.
        {u"Sheet1", u"SUM(A1:A10)", DelR, u"SUM(A1:A7)"},
        {u"Sheet1", u"A4", DelR, u"#REF!"},
        {u"Sheet1", u"SUM(A3:A5)", DelR, u"SUM(#REF!)"},
        {u"Sheet1", u"A8", DelR, u"A5"},
        {u"Sheet1", u"A6", DelR, u"A3"},
        {u"Sheet1", u"A2", DelR, u"A2"},
        {u"Sheet1", u"A1:A4", DelR, u"A1:A2"},
        {u"Sheet1", u"A4:A9", DelR, u"A3:A6"},
        {u"Sheet1", u"A4 : A9", DelR, u"A3 : A6"},
        {u"Sheet1", u"Sheet1!A4+1", DelR, u"#REF!+1"},
        {u"Sheet1", u"SUM(Sheet1!A4:Sheet1!A5)", DelR, u"SUM(#REF!)"},
        {u"Sheet1", u"SUM(3:5)", DelR, u"SUM(#REF!)"},
        {u"Sheet1", u"$1:$10", DelR, u"$1:$7"},
        {u"Sheet1", u"A:B", DelR, u"A:B"},
        {u"Sheet1", u"$A$4*2", DelR, u"#REF!*2"},
        // A column inserted before B.
        {u"Sheet1", u"$A$1", InsC, u"$A$1"},
        {u"Sheet1", u"$B$1", InsC, u"$C$1"},
        {u"Sheet1", u"B:B", InsC, u"C:C"},
        {u"Sheet1", u"1:1", InsC, u"1:1"},
        {u"Sheet1", u"SUM(A1:C5)", InsC, u"SUM(A1:D5)"},
        {u"Sheet1", u"XFD1", InsC, u"XFD1"},
        {u"Sheet1", u"$A:$XFD", InsC, u"$A:$XFD"},
        // Column B deleted.
        {u"Sheet1", u"B2", DelC, u"#REF!"},
        {u"Sheet1", u"LOOKUP(D5,{0,50},{\"lo\",\"hi\"})", DelC,
         u"LOOKUP(C5,{0,50},{\"lo\",\"hi\"})"},
        {u"Sheet1", u"A1:C1", DelC, u"A1:B1"},
        {u"Sheet1", u"D5", DelC, u"C5"},
        {u"Sheet1", u"B:B", DelC, u"#REF!"},
        {u"Sheet1", u"A:C", DelC, u"A:B"},
        {u"Sheet1", u"2:2", DelC, u"2:2"},
        // From other sheets only qualified references follow.
        {u"Sheet2", u"Sheet1!A1:A10", InsR, u"Sheet1!A1:A12"},
        {u"Sheet2", u"A5", InsR, u"A5"},
        {u"Sheet2", u"Sheet1!A4+A4", DelR, u"#REF!+A4"},
        {u"Sheet2", u"SHEET1!B1+Sheet2!B1", InsC, u"SHEET1!C1+Sheet2!B1"},
        {u"Sheet2", u"SUM(Sheet1!A:A)", DelR, u"SUM(Sheet1!A:A)"},
        {u"Sheet2", u"'Bob''s'!A5+'bob''s'!A1", InsRBob, u"'Bob''s'!A7+'bob''s'!A1"},
        {u"Bob's", u"A5+Sheet1!A5", InsRBob, u"A7+Sheet1!A5"},
    };
    // Each case gets a fresh workbook with three sheets, so edits from one case never reach the
    // next.
    for (const auto& c : cases) {
        Workbook wb;
        wb.addSheet(u"Sheet2");
        wb.addSheet(u"Bob's");
        Sheet& host = *wb.sheetByName(c.host);
        // The host cell sits at CV1000, below and right of every edited row and column, so edits
        // on its own sheet move it too; onlyFormula finds it wherever it lands.
        wb.setCell(host, 999, 99, CellRecord::ofFormula(c.formula));
        apply(wb, c.edit);
        EXPECT_EQ(onlyFormula(host), c.rewritten)
            << toUtf8(c.host) << ": " << toUtf8(c.formula) << ", " << describe(c.edit);
    }
}

TEST(StructureRewrite, ValuesFollowTheirCells) {
    Workbook wb;
    fill(wb,
         {num(u"A1", 1), num(u"A2", 2), num(u"A3", 3), num(u"A4", 4), num(u"A5", 5), num(u"A6", 6),
          num(u"A7", 7), num(u"A8", 8), num(u"A9", 9), num(u"A10", 10), fml(u"B1", u"SUM(A1:A10)"),
          fml(u"C1", u"A5"), fml(u"Sheet2!A1", u"SUM(Sheet1!A1:A10)"), fml(u"Sheet2!B1", u"A5")});
    Sheet& s1 = *wb.sheets()[0];
    Sheet& s2 = *wb.sheetByName(u"Sheet2");

    // Two rows go in before row 3: SUM(A1:A10) grows to A12 and C1's A5 becomes A7, while
    // Sheet2!B1's unqualified A5 names Sheet2 and stays.
    insertRows(wb, s1, 2, 2);
    EXPECT_EQ(s1.get(0, 1)->formula(), u"SUM(A1:A12)");
    EXPECT_EQ(s1.get(0, 2)->formula(), u"A7");
    EXPECT_EQ(s2.get(0, 0)->formula(), u"SUM(Sheet1!A1:A12)");
    EXPECT_EQ(s2.get(0, 1)->formula(), u"A5");
    EXPECT_EQ(wb.getValue(s1, 6, 0), Value::number(5));  // A5 moved to A7
    // A3 is one of the new, empty rows.
    EXPECT_EQ(wb.getValue(s1, 2, 0), Value());
    // The dependency index reads the new addresses: a value typed into an inserted row counts.
    wb.setValue(s1, 2, 0, Value::number(100));
    // 1 to 10 sum to 55, plus the 100 in the new row, read both by the formula on Sheet1 and by
    // the qualified one on Sheet2.
    EXPECT_EQ(wb.getValue(s1, 0, 1), Value::number(155));
    EXPECT_EQ(wb.getValue(s2, 0, 0), Value::number(155));
    wb.setValue(s1, 6, 0, Value::number(50));
    // C1 now reads A7, where the 5 was moved and which now holds 50.
    EXPECT_EQ(wb.getValue(s1, 0, 2), Value::number(50));

    deleteRows(wb, s1, 2, 3);  // the two inserted rows (100 and empty) and the 3 go
    EXPECT_EQ(s1.get(0, 1)->formula(), u"SUM(A1:A9)");
    // C1's A7 moves up three rows to A4, which holds the 50.
    EXPECT_EQ(s1.get(0, 2)->formula(), u"A4");
    EXPECT_EQ(wb.getValue(s1, 0, 1), Value::number(1 + 2 + 4 + 50 + 6 + 7 + 8 + 9 + 10));
    // The same total, 97, through the qualified reference on Sheet2.
    EXPECT_EQ(wb.getValue(s2, 0, 0), Value::number(97));

    // D1 reads A3, which the next deletion removes, so both its reference and its value become
    // #REF!.
    wb.setCell(s1, 0, 3, CellRecord::ofFormula(u"A3*2"));
    deleteRows(wb, s1, 2, 1);
    EXPECT_EQ(s1.get(0, 3)->formula(), u"#REF!*2");
    EXPECT_EQ(wb.getValue(s1, 0, 3), Value::error(ErrorCode::Ref));
}

TEST(StructureRewrite, NamesFollowTheirSheet) {
    Workbook wb;
    fill(wb, {num(u"A1", 1), num(u"A10", 10), num(u"Sheet2!A1", 100)});
    Sheet& s1 = *wb.sheets()[0];
    Sheet& s2 = *wb.sheetByName(u"Sheet2");
    wb.setName(u"Rng", u"Sheet1!$A$1:$A$10");
    wb.setName(u"Loose", u"A1:A10");  // workbook-wide: no sheet to adjust for
    // Local is scoped to Sheet1 and Other to Sheet2, so each unqualified range follows only edits
    // to its own scope's sheet.
    wb.setName(u"Local", u"A1:A10", s1.id);
    wb.setName(u"Other", u"A1:A10", s2.id);
    // Far mixes a reference to Sheet2 with a quoted one to Sheet1, so each part follows only edits
    // to its own sheet.
    wb.setName(u"Far", u"Sheet2!A1+'Sheet1'!A5");
    wb.setCell(s1, 0, 2, CellRecord::ofFormula(u"SUM(Rng)"));

    struct Case {
        Edit edit;
        const char16_t *rng, *loose, *local, *other, *far;
    };
    // InsR puts two rows before row 3, so A10 becomes A12 and A5 becomes A7; DelR removes rows
    // 3..5, so A10 becomes A7 and A5 is lost; deleting rows 1..10 removes every cell of A1:A10.
    // The last edit is on Sheet2, so only Other and the Sheet2 part of Far move.
    const Case cases[] = {
        {InsR, u"Sheet1!$A$1:$A$12", u"A1:A10", u"A1:A12", u"A1:A10", u"Sheet2!A1+'Sheet1'!A7"},
        {DelR, u"Sheet1!$A$1:$A$7", u"A1:A10", u"A1:A7", u"A1:A10", u"Sheet2!A1+#REF!"},
        {{Op::DeleteRows, 0, 10}, u"#REF!", u"A1:A10", u"#REF!", u"A1:A10", u"Sheet2!A1+#REF!"},
        {{Op::InsertRows, 0, 1, u"Sheet2"},
         u"Sheet1!$A$1:$A$10",
         u"A1:A10",
         u"A1:A10",
         u"A2:A11",
         u"Sheet2!A2+'Sheet1'!A5"},
    };
    for (const auto& c : cases) {
        apply(wb, c.edit);
        EXPECT_EQ(wb.getName(u"Rng")->refers, c.rng) << describe(c.edit);
        EXPECT_EQ(wb.getName(u"Loose")->refers, c.loose) << describe(c.edit);
        EXPECT_EQ(wb.getName(u"Local", &s1)->refers, c.local) << describe(c.edit);
        EXPECT_EQ(wb.getName(u"Other", &s2)->refers, c.other) << describe(c.edit);
        EXPECT_EQ(wb.getName(u"Far")->refers, c.far) << describe(c.edit);
        // Undo returns the workbook to the setup before the next case, which every case assumes.
        wb.undo();
        EXPECT_EQ(wb.getName(u"Rng")->refers, u"Sheet1!$A$1:$A$10");
    }
    insertRows(wb, s1, 2, 2);
    // SUM(Rng) now covers A1:A12; the 1 and the 10 moved from A10 to A12 give 11.
    EXPECT_EQ(wb.getValue(s1, 0, 2), Value::number(11));  // the name reads the moved cells
    // Twenty rows from row 1 cover all of A1:A12, so the name is left with nothing.
    deleteRows(wb, s1, 0, 20);
    EXPECT_EQ(wb.getName(u"Rng")->refers, u"#REF!");
}

TEST(StructureRecords, RuleAndValidationFormulasKeepReadingTheSameCells) {
    struct Case {
        const char16_t* type;  // "formula" or "cell"
        Rect rect;
        const char16_t* v1;
        const char16_t* v2;
        Edit edit;
        std::optional<Rect> movedRect;  // nothing: the rule is removed
        const char16_t* movedV1;
        const char16_t* movedV2;
    };
    const Rect a2a10{1, 0, 9, 0};
    // Rule and validation formulas are written for the top-left cell of their area. When that row
    // or column is deleted, the formula is first moved onto the first surviving one and then
    // adjusted: "=B1<B2" on A2:A10 with row 2 deleted becomes "B2<B3" at A3, then B2 is lost and
    // B3 moves up, giving "=#REF!<B2". Deleting rows 1..3 leaves rows 4..10 as rows 1..7, so
    // "$B2>100" becomes "$B1>100".
    const Case cases[] = {
        // The first row of the area goes: the formula moves onto the first surviving row first.
        {u"formula",
         a2a10,
         u"=$B2>100",
         nullptr,
         {Op::DeleteRows, 1, 1},
         Rect{1, 0, 8, 0},
         u"=$B2>100",
         nullptr},
        {u"formula",
         a2a10,
         u"$B2>100",
         nullptr,
         {Op::DeleteRows, 0, 3},
         Rect{0, 0, 6, 0},
         u"$B1>100",
         nullptr},
        // A reference to the row above the area's first cell loses its target with it.
        {u"formula",
         a2a10,
         u"=B1<B2",
         nullptr,
         {Op::DeleteRows, 1, 1},
         Rect{1, 0, 8, 0},
         u"=#REF!<B2",
         nullptr},
        {u"formula",
         Rect{1, 1, 1, 3},
         u"=C2>0",
         nullptr,
         {Op::DeleteCols, 1, 1},
         Rect{1, 1, 1, 2},
         u"=C2>0",
         nullptr},
        {u"formula", a2a10, u"=$B2>100", nullptr, InsR, Rect{1, 0, 11, 0}, u"=$B2>100", nullptr},
        {u"formula",
         a2a10,
         u"=$B2>100",
         nullptr,
         {Op::InsertRows, 0, 1},
         Rect{2, 0, 10, 0},
         u"=$B3>100",
         nullptr},
        {u"formula",
         a2a10,
         u"=$B2>100",
         nullptr,
         {Op::DeleteRows, 0, 12},
         std::nullopt,
         nullptr,
         nullptr},
        {u"formula", Rect{0, 0, 4, 2}, u"A1>0", nullptr, InsC, Rect{0, 0, 4, 3}, u"A1>0", nullptr},
        // Cell rules: only bounds that begin with "=" are formulas.
        {u"cell",
         a2a10,
         u" =$C$1",
         u"D2",
         {Op::DeleteRows, 0, 1},
         Rect{0, 0, 8, 0},
         u"=#REF!",
         u"D2"},
        {u"cell",
         a2a10,
         u"=D2",
         u"=$E$9",
         {Op::DeleteRows, 1, 1},
         Rect{1, 0, 8, 0},
         u"=D2",
         u"=$E$8"},
    };
    for (const auto& c : cases) {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        CfRule rule;
        // Ids come from the workbook so that the check below can tell a moved rule from a new one.
        rule.id = wb.takeRuleId();
        rule.type = c.type;
        rule.rect = c.rect;
        rule.v1 = c.v1;
        if (c.v2) rule.v2 = c.v2;
        s.cf.push_back(rule);
        ValidationRecord check{{c.rect}, {{u"type", u"custom"}}, c.v1, std::nullopt};
        // A custom validation with the same area and formula is added only for formula rules, so
        // the same move is checked on both kinds of record.
        if (c.type == std::u16string_view(u"formula")) s.validations.push_back(check);
        apply(wb, c.edit);
        const std::string what =
            toUtf8(c.v1) + " on " + toUtf8(rectText(c.rect)) + ", " + describe(c.edit);
        // A case without movedRect expects the deleted lines to cover the whole area, removing
        // both records.
        if (!c.movedRect) {
            EXPECT_TRUE(s.cf.empty()) << what;
            EXPECT_TRUE(s.validations.empty()) << what;
            continue;
        }
        ASSERT_EQ(s.cf.size(), 1u) << what;
        EXPECT_EQ(s.cf[0].rect, *c.movedRect) << what;
        EXPECT_EQ(s.cf[0].id, rule.id) << what;  // moved, not a new rule
        EXPECT_EQ(s.cf[0].v1, c.movedV1) << what;
        // A literal bound such as "D2" stays as written; a formula bound is rewritten, and one
        // written " =$C$1" comes back as "=#REF!" without its leading space.
        EXPECT_EQ(s.cf[0].v2, c.v2 ? std::optional<std::u16string>(c.movedV2) : std::nullopt)
            << what;
        if (c.type != std::u16string_view(u"formula")) continue;
        ASSERT_EQ(s.validations.size(), 1u) << what;
        EXPECT_EQ(s.validations[0].rects, std::vector<Rect>{*c.movedRect}) << what;
        EXPECT_EQ(s.validations[0].f1, c.movedV1) << what;
    }
}

TEST(StructureRecords, ValidationAnchorPassesToItsNextArea) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    // Written for A1; C5 reads D5 (the same offset as A1 to B1).
    s.validations.push_back(
        ValidationRecord{{Rect{0, 0, 1, 0}, Rect{4, 2, 5, 2}}, {}, u"B1>0", u"$Z$1"});
    // Rows 1 and 2 go, taking the whole first area A1:A2; the formula is re-anchored on C5, where
    // it reads D5, and C5:C6 then moves up to C3:C4, giving "D3>0". The absolute $Z$1 sat in a
    // deleted row.
    deleteRows(wb, s, 0, 2);
    ASSERT_EQ(s.validations.size(), 1u);
    EXPECT_EQ(s.validations[0].rects, std::vector<Rect>{(Rect{2, 2, 3, 2})});
    EXPECT_EQ(s.validations[0].f1, u"D3>0");
    EXPECT_EQ(s.validations[0].f2, u"#REF!");
}

TEST(StructureRecords, OtherSheetsRulesLinksAndChecksFollowQualifiedReferences) {
    Workbook wb;
    Sheet& s1 = *wb.sheets()[0];
    Sheet& s2 = wb.addSheet(u"Sheet2");
    CfRule rule;
    rule.type = u"formula";
    rule.rect = Rect{0, 0, 0, 0};
    // The qualified Sheet1!A5 follows edits to Sheet1; the bare A5 names the rule's own Sheet2 and
    // stays.
    rule.v1 = u"Sheet1!A5>A5";
    s2.cf.push_back(rule);
    s2.validations.push_back(ValidationRecord{{Rect{0, 0, 0, 0}}, {}, u"Sheet1!$A$1:$A$9", u"A5"});
    auto link = [](const char16_t* location) {
        return HyperlinkRecord{Rect{0, 0, 0, 0}, u"https://example.com", location, std::nullopt,
                               std::nullopt};
    };
    // Three locations: a qualified cell, a bare cell on Sheet2, and a name that is no cell
    // reference; only the first follows Sheet1's edits.
    s2.hyperlinks = {link(u"Sheet1!A5"), link(u"A5"), link(u"Total")};
    s1.hyperlinks = {link(u"A5")};
    // Sheet1's own link sits on B1 and its bare location names Sheet1, so both its area and its
    // location move.
    s1.hyperlinks[0].rect = Rect{0, 1, 0, 1};

    insertRows(wb, s1, 0, 1);
    EXPECT_EQ(s2.cf[0].v1, u"Sheet1!A6>A5");
    EXPECT_EQ(s2.validations[0].f1, u"Sheet1!$A$2:$A$10");
    EXPECT_EQ(s2.validations[0].f2, u"A5");
    ASSERT_EQ(s2.hyperlinks.size(), 3u);
    EXPECT_EQ(s2.hyperlinks[0].location, u"Sheet1!A6");
    EXPECT_EQ(s2.hyperlinks[1].location, u"A5");
    ASSERT_EQ(s1.hyperlinks.size(), 1u);
    EXPECT_EQ(s1.hyperlinks[0].location, u"A6");
    EXPECT_EQ(s1.hyperlinks[0].rect, (Rect{1, 1, 1, 1}));

    // A link whose place is deleted leads nowhere and goes; the others stay.
    deleteRows(wb, s1, 5, 1);
    // Row 6 held Sheet1!A6 after the insert, so both links pointing there are removed and the
    // rule's reference becomes #REF!.
    ASSERT_EQ(s2.hyperlinks.size(), 2u);
    EXPECT_EQ(s2.hyperlinks[0].location, u"A5");
    EXPECT_EQ(s2.hyperlinks[1].location, u"Total");
    EXPECT_TRUE(s1.hyperlinks.empty());
    EXPECT_EQ(s2.cf[0].v1, u"#REF!>A5");
}

TEST(StructureRecords, SheetRecordsMoveWithTheirRowsAndColumns) {
    struct Expect {
        Edit edit;
        std::vector<Rect> merges;
        std::vector<std::pair<int32_t, int32_t>> notes;
        std::map<int32_t, double> rowSizes, colSizes;
        std::optional<Rect> filterRect;
        std::vector<int32_t> filterCols;
        int32_t freezeRows, freezeCols;
        std::vector<Rect> links;
    };
    const int32_t lastRow = MaxRows - 1;
    // Starting records, zero-based: merges B2:B3, A1:C1 and D10:E12; notes at (4,1) and (1,3);
    // rows 2, 4 and the last sized; columns 1 and 3 sized; a filter on A1:D20; two frozen rows and
    // one frozen column. A merge reduced to one cell or emptied is removed, as are notes, sizes
    // and filter columns in deleted lines and sizes pushed past the last row. Freezing grows only
    // when lines go in before its edge: three columns at 0 make it 4, one at column 1 leaves it 1.
    const Expect cases[] = {
        {{Op::InsertRows, 0, 2},
         {{3, 1, 4, 1}, {2, 0, 2, 2}, {11, 3, 13, 4}},
         {{6, 1}, {3, 3}},
         {{4, 30}, {6, 0}},
         {{1, 100}, {3, 0}},
         Rect{2, 0, 21, 3},
         {1, 3},
         4,
         1,
         {{6, 2, 7, 2}}},
        {{Op::DeleteRows, 0, 2},
         {{7, 3, 9, 4}},  // B2:B3 shrinks to one cell and A1:C1 is gone: neither is a merge now
         {{2, 1}},
         {{0, 30}, {2, 0}, {lastRow - 2, 15}},
         {{1, 100}, {3, 0}},
         Rect{0, 0, 17, 3},
         {1, 3},
         2,
         1,
         {{2, 2, 3, 2}}},
        {{Op::InsertCols, 1, 1},
         {{1, 2, 2, 2}, {0, 0, 0, 3}, {9, 4, 11, 5}},
         {{4, 2}, {1, 4}},
         {{2, 30}, {4, 0}, {lastRow, 15}},
         {{2, 100}, {4, 0}},
         Rect{0, 0, 19, 4},
         {2, 4},
         2,
         1,
         {{4, 3, 5, 3}}},
        {{Op::DeleteCols, 1, 1},
         {{0, 0, 0, 1}, {9, 2, 11, 3}},
         {{1, 2}},
         {{2, 30}, {4, 0}, {lastRow, 15}},
         {{2, 0}},
         Rect{0, 0, 19, 2},
         {2},
         2,
         1,
         {{4, 1, 5, 1}}},
        {{Op::InsertCols, 0, 3},
         {{1, 4, 2, 4}, {0, 3, 0, 5}, {9, 6, 11, 7}},
         {{4, 4}, {1, 6}},
         {{2, 30}, {4, 0}, {lastRow, 15}},
         {{4, 100}, {6, 0}},
         Rect{0, 3, 19, 6},
         {4, 6},
         2,
         4,
         {{4, 5, 5, 5}}},
    };
    for (const auto& c : cases) {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        s.merges = {{1, 1, 2, 1}, {0, 0, 0, 2}, {9, 3, 11, 4}};
        // Each note is row, column, author, text.
        s.comments = {{4, 1, u"Ann", u"check"}, {1, 3, u"", u"note"}};
        s.rows.set(2, 30);
        s.rows.set(4, 0);
        s.rows.set(lastRow, 15);
        s.cols.set(1, 100);
        s.cols.set(3, 0);
        // Filter columns are sheet columns, not offsets into the area: inserting three columns at
        // 0 moves 1 and 3 to 4 and 6.
        s.filter = FilterState{Rect{0, 0, 19, 3}, {{1, {u"x"}}, {3, {u"y"}}}};
        s.freezeRows = 2;
        s.freezeCols = 1;
        s.hyperlinks = {{Rect{4, 2, 5, 2}, u"https://example.com", {}, {}, {}}};
        apply(wb, c.edit);
        const std::string what = describe(c.edit);
        EXPECT_EQ(s.merges, c.merges) << what;
        std::vector<std::pair<int32_t, int32_t>> notes;
        for (const auto& n : s.comments) notes.emplace_back(n.r, n.c);
        EXPECT_EQ(notes, c.notes) << what;
        EXPECT_EQ(s.rows.sizes(), c.rowSizes) << what;
        EXPECT_EQ(s.cols.sizes(), c.colSizes) << what;
        ASSERT_EQ(s.filter.has_value(), c.filterRect.has_value()) << what;
        if (s.filter) {
            EXPECT_EQ(s.filter->rect, *c.filterRect) << what;
            std::vector<int32_t> cols;
            for (const auto& [col, shown] : s.filter->cols) cols.push_back(col);
            EXPECT_EQ(cols, c.filterCols) << what;
        }
        EXPECT_EQ(s.freezeRows, c.freezeRows) << what;
        EXPECT_EQ(s.freezeCols, c.freezeCols) << what;
        std::vector<Rect> links;
        for (const auto& l : s.hyperlinks) links.push_back(l.rect);
        EXPECT_EQ(links, c.links) << what;
    }
}

TEST(StructureRecords, FilterGoesWithItsRows) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    s.filter = FilterState{Rect{2, 0, 5, 3}, {{1, {u"x"}}}};
    // Deleting rows 2..7 covers the filter's rows 3..6 entirely, so the filter is removed; undo
    // brings back its area.
    deleteRows(wb, s, 1, 6);
    EXPECT_FALSE(s.filter);
    wb.undo();
    ASSERT_TRUE(s.filter);
    EXPECT_EQ(s.filter->rect, (Rect{2, 0, 5, 3}));
}

TEST(StructureEdit, CellsPushedOffTheSheetAreDroppedAndComeBackOnUndo) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    const int32_t last = MaxRows - 1;
    wb.setValue(s, last, 0, Value::number(7));
    wb.setValue(s, last - 1, 0, Value::number(6));
    // B1 reads the last row, which holds the 7.
    wb.setCell(s, 0, 1, CellRecord::ofFormula(u"A1048576"));
    insertRows(wb, s, 0, 1);
    EXPECT_EQ(wb.getValue(s, last, 0), Value::number(6));  // the 7 went off the sheet
    // Only the 6 and the moved formula remain.
    EXPECT_EQ(s.cells.size(), 2u);
    EXPECT_EQ(s.get(1, 1)->formula(), u"A1048576");
    EXPECT_EQ(wb.getValue(s, 1, 1), Value::number(6));  // clamped: it now reads the pushed row
    // maxRow stays at the last row, where the 6 now lies.
    EXPECT_EQ(s.maxRow, last);
    wb.undo();
    EXPECT_EQ(wb.getValue(s, last, 0), Value::number(7));
    // Undo restores the 7 and moves the formula back to B1, where it again reads the 7.
    EXPECT_EQ(wb.getValue(s, 0, 1), Value::number(7));
}

TEST(StructureEdit, ArgumentsThatNameNothingChangeNothing) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    wb.setValue(s, 5, 5, Value::number(1));
    // Each of these calls names nothing: zero rows, a start before row 1, a column past the last,
    // the sheet's current name, a move onto itself, a move past the sheet list, and the deletion
    // of the only sheet.
    insertRows(wb, s, 0, 0);
    deleteRows(wb, s, -1, 2);
    insertColumns(wb, s, MaxCols, 1);
    renameSheet(wb, s, u"Sheet1");
    moveSheet(wb, 0, 0);
    moveSheet(wb, 0, 3);
    EXPECT_FALSE(deleteSheet(wb, s));  // the only sheet
    EXPECT_FALSE(wb.canUndo());
    // A deletion running past the edge stops there.
    deleteColumns(wb, s, 5, MaxCols);
    // Columns F onward are deleted, clamped at the sheet's end, and the edit is recorded.
    EXPECT_EQ(s.get(5, 5), nullptr);
    EXPECT_EQ(wb.undoLabel(), u"Delete columns");
}

TEST(StructureSheets, RenameRequalifiesEveryReference) {
    Workbook wb;
    // A1 reads Data's A1 twice, once through a lower-case quoted name, plus the empty last row of
    // its own sheet: 4*2+4+0 gives 12.
    fill(wb, {num(u"Data!A1", 4), fml(u"A1", u"Data!A1*2+'data'!A1+A1048576"),
              fml(u"Data!B1", u"A1+Sheet1!A1")});
    Sheet& first = *wb.sheets()[0];
    Sheet& data = *wb.sheetByName(u"Data");
    wb.setName(u"Total", u"SUM(Data!A1:A3)");
    CfRule rule;
    rule.type = u"cell";
    rule.v1 = u"=DATA!$A$1";
    first.cf.push_back(rule);
    first.validations.push_back(ValidationRecord{{Rect{}}, {}, u"Data!$A$1:$A$9", std::nullopt});
    first.hyperlinks.push_back(
        HyperlinkRecord{Rect{}, std::nullopt, u"Data!B2", std::nullopt, std::nullopt});

    renameSheet(wb, data, u"My Data");
    EXPECT_EQ(wb.undoLabel(), u"Rename sheet");
    EXPECT_EQ(data.name, u"My Data");
    EXPECT_EQ(first.get(0, 0)->formula(), u"'My Data'!A1*2+'My Data'!A1+A1048576");
    // Data!B1 qualifies only Sheet1, so it keeps its text.
    EXPECT_EQ(data.get(0, 1)->formula(), u"A1+Sheet1!A1");
    EXPECT_EQ(wb.getName(u"Total")->refers, u"SUM('My Data'!A1:A3)");
    // The bound begins with "=", so it is a formula and is requalified even though it spelled the
    // sheet in upper case.
    EXPECT_EQ(first.cf[0].v1, u"='My Data'!$A$1");
    EXPECT_EQ(first.validations[0].f1, u"'My Data'!$A$1:$A$9");
    EXPECT_EQ(first.hyperlinks[0].location, u"'My Data'!B2");
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(12));
    // Its own transaction gives this write an undo entry, so the two undos below revert it and
    // then the rename; 5*2+5 gives 15.
    wb.transact(u"Typing", [&] { wb.setValue(data, 0, 0, Value::number(5)); });
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(15));

    wb.undo();
    wb.undo();
    EXPECT_EQ(data.name, u"Data");
    // Undo restores the original spelling, including the lower-case quoted 'data'.
    EXPECT_EQ(first.get(0, 0)->formula(), u"Data!A1*2+'data'!A1+A1048576");
    EXPECT_EQ(wb.getName(u"Total")->refers, u"SUM(Data!A1:A3)");
    EXPECT_EQ(first.hyperlinks[0].location, u"Data!B2");
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(12));
}

TEST(StructureSheets, RenameToANameFormulasAlreadyUsedBringsThemAlive) {
    Workbook wb;
    fill(wb, {fml(u"A1", u"Plan!A1+1"), num(u"Sheet2!A1", 41)});
    Sheet& first = *wb.sheets()[0];
    // No sheet is named Plan yet, so the reference is an error.
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::error(ErrorCode::Ref));
    renameSheet(wb, *wb.sheetByName(u"Sheet2"), u"Plan");
    // Renaming Sheet2 to Plan makes the formula read its 41.
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(42));
}

TEST(StructureSheets, DeleteTurnsReferencesIntoRefErrorsAndUndoBringsAllBack) {
    Workbook wb;
    fill(wb, {num(u"Data!A1", 4), fml(u"A1", u"Data!A1+1"), fml(u"A2", u"SUM(Data!A1:A3, A1)"),
              num(u"Sheet3!A1", 1), fml(u"Sheet3!B1", u"A1+Sheet1!A1")});
    Sheet& first = *wb.sheets()[0];
    Sheet& data = *wb.sheetByName(u"Data");
    data.comments.push_back({0, 0, u"Ann", u"keep"});
    // Here is scoped to Data and goes with it; There names Data and becomes #REF!; Kept names
    // another sheet and stays.
    wb.setName(u"Here", u"$A$1", data.id);
    wb.setName(u"There", u"Data!$A$1");
    wb.setName(u"Kept", u"Sheet3!$A$1");

    ASSERT_TRUE(deleteSheet(wb, data));
    EXPECT_EQ(wb.undoLabel(), u"Delete sheet");
    ASSERT_EQ(wb.sheets().size(), 2u);
    // Sheet3 moves down to index 1.
    EXPECT_EQ(wb.sheets()[1]->name, u"Sheet3");
    EXPECT_EQ(first.get(0, 0)->formula(), u"#REF!+1");
    EXPECT_EQ(first.get(1, 0)->formula(), u"SUM(#REF!, A1)");
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::error(ErrorCode::Ref));
    EXPECT_EQ(wb.getName(u"Here", &data), nullptr);
    EXPECT_EQ(wb.getName(u"There")->refers, u"#REF!");
    EXPECT_EQ(wb.getName(u"Kept")->refers, u"Sheet3!$A$1");
    // Sheet3!B1 reads Sheet1!A1, whose formula now yields #REF!, so the error carries through.
    EXPECT_EQ(wb.getValue(*wb.sheets()[1], 0, 1), Value::error(ErrorCode::Ref));

    wb.undo();
    ASSERT_EQ(wb.sheets().size(), 3u);
    // Undo puts the same Sheet object back at its old index, so the reference data taken before
    // the deletion addresses it again.
    EXPECT_EQ(wb.sheets()[1], &data);
    EXPECT_EQ(first.get(0, 0)->formula(), u"Data!A1+1");
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(5));
    EXPECT_EQ(wb.getName(u"Here", &data)->refers, u"$A$1");
    EXPECT_EQ(wb.getName(u"There")->refers, u"Data!$A$1");
    EXPECT_EQ(data.comments.size(), 1u);
    wb.setValue(data, 0, 0, Value::number(9));  // the restored sheet is indexed again
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(10));

    // Redo deletes the sheet again and rewrites the formula to #REF! once more.
    wb.redo();
    EXPECT_EQ(wb.sheetByName(u"Data"), nullptr);
    EXPECT_EQ(first.get(0, 0)->formula(), u"#REF!+1");
}

TEST(StructureSheets, MoveChangesTheOrderOnly) {
    Workbook wb;
    fill(wb, {num(u"B!A1", 2), num(u"C!A1", 3), fml(u"A1", u"B!A1*C!A1")});
    Sheet* a = wb.sheets()[0];
    Sheet* b = wb.sheetByName(u"B");
    Sheet* c = wb.sheetByName(u"C");
    // moveSheet takes the current index and the target index: the first sheet goes last.
    moveSheet(wb, 0, 2);
    EXPECT_EQ(wb.sheets(), (std::vector<Sheet*>{b, c, a}));
    EXPECT_EQ(wb.undoLabel(), u"Move sheet");
    EXPECT_EQ(a->get(0, 0)->formula(), u"B!A1*C!A1");
    // Formulas name sheets, not positions, so B!A1*C!A1 still gives 2*3.
    EXPECT_EQ(wb.getValue(*a, 0, 0), Value::number(6));
    moveSheet(wb, 1, 0);
    EXPECT_EQ(wb.sheets(), (std::vector<Sheet*>{c, b, a}));
    wb.undo();
    // Each move is its own undo entry.
    wb.undo();
    EXPECT_EQ(wb.sheets(), (std::vector<Sheet*>{a, b, c}));
}

TEST(StructureSheets, DuplicateCopiesTheSheetUnderAFreshName) {
    Workbook wb;
    Sheet& budget = *wb.sheets()[0];
    renameSheet(wb, budget, u"Budget");
    // Budget (2) already exists, so the copy must skip to Budget (3).
    wb.addSheet(u"Budget (2)");
    fill(wb, {num(u"Budget!A1", 2), fml(u"Budget!B1", u"A1*10"), fml(u"Budget!C1", u"Budget!A1"),
              fml(u"Budget (2)!A1", u"1")});
    budget.cols.set(1, 90);
    budget.merges = {{4, 0, 5, 1}};
    budget.comments = {{0, 0, u"Ann", u"n"}};
    budget.hyperlinks = {{Rect{1, 1, 1, 1}, {}, u"Budget!A1", {}, {}}};
    budget.validations = {{{Rect{2, 2, 3, 2}}, {{u"type", u"list"}}, u"\"a,b\"", {}}};
    CfRule rule;
    rule.id = wb.takeRuleId();
    rule.type = u"top";
    rule.rect = Rect{0, 0, 9, 0};
    budget.cf = {rule, rule};
    budget.cf[1].id = wb.takeRuleId();
    budget.freezeRows = 1;
    budget.tabColor = u"#ff0000";
    budget.filter = FilterState{Rect{0, 0, 9, 0}, {}};
    wb.setName(u"Rate", u"$A$1", budget.id);

    Sheet& copy = duplicateSheet(wb, budget);
    EXPECT_EQ(wb.undoLabel(), u"Duplicate sheet");
    EXPECT_EQ(copy.name, u"Budget (3)");
    // The copy goes right after its source.
    EXPECT_EQ(wb.sheetIndex(&copy), 1);
    EXPECT_EQ(copy.get(0, 1)->formula(), u"A1*10");
    EXPECT_EQ(copy.cols.size(1), 90);
    EXPECT_EQ(copy.merges, budget.merges);
    EXPECT_EQ(copy.comments, budget.comments);
    EXPECT_EQ(copy.hyperlinks, budget.hyperlinks);
    EXPECT_EQ(copy.validations, budget.validations);
    ASSERT_EQ(copy.cf.size(), 2u);
    // The copied rules take fresh ids from the workbook, above any already taken.
    EXPECT_GT(copy.cf[0].id, budget.cf[1].id);
    EXPECT_NE(copy.cf[0].id, copy.cf[1].id);
    EXPECT_EQ(copy.freezeRows, 1);
    EXPECT_EQ(copy.tabColor, u"#ff0000");
    // The filter is not copied, while every other record set above is.
    EXPECT_FALSE(copy.filter);
    // The sheet-scoped name is copied with the copy's scope.
    EXPECT_EQ(wb.getName(u"Rate", &copy)->refers, u"$A$1");
    EXPECT_EQ(copy.maxRow, 0);

    // Unqualified references read the copy; qualified ones still read the source.
    wb.setValue(copy, 0, 0, Value::number(5));
    // 5 * 10: the copied B1 reads the copy's own A1.
    EXPECT_EQ(wb.getValue(copy, 0, 1), Value::number(50));
    // C1 still reads Budget!A1, which holds 2.
    EXPECT_EQ(wb.getValue(copy, 0, 2), Value::number(2));
    EXPECT_EQ(wb.getValue(budget, 0, 1), Value::number(20));
    wb.setValue(budget, 0, 0, Value::number(3));
    // The copy's qualified reference follows the source's change, while its unqualified one does
    // not.
    EXPECT_EQ(wb.getValue(copy, 0, 2), Value::number(3));
    EXPECT_EQ(wb.getValue(copy, 0, 1), Value::number(50));

    wb.undo();  // the values were written outside any transaction: this undoes the duplication
    EXPECT_EQ(wb.sheetByName(u"Budget (3)"), nullptr);
    EXPECT_EQ(wb.sheets().size(), 2u);
}

TEST(StructureSheets, AddingASheetBringsFormulasThatNamedItAlive) {
    Workbook wb;
    Sheet& first = *wb.sheets()[0];
    wb.setCell(first, 0, 0, CellRecord::ofFormula(u"Sheet2!A1+1"));
    wb.setCell(first, 1, 0, CellRecord::ofFormula(u"SUM('Q1 Plan'!A1:A3)"));
    // No Sheet2 yet, so A1 is a #REF! error.
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::error(ErrorCode::Ref));

    Sheet& added = addSheet(wb);
    EXPECT_EQ(added.name, u"Sheet2");
    EXPECT_EQ(wb.undoLabel(), u"Add sheet");
    // The new sheet is empty, so Sheet2!A1 reads as 0 and A1 gives 1.
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(1));
    wb.setValue(added, 0, 0, Value::number(41));
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::number(42));

    // The third argument inserts at index 0.
    Sheet& plan = addSheet(wb, u"Q1 Plan", 0);
    EXPECT_EQ(wb.sheets()[0], &plan);
    // A clash that differs only in case still gets a suffix.
    EXPECT_EQ(addSheet(wb, u"q1 plan").name, u"q1 plan (2)");
    wb.setValue(plan, 2, 0, Value::number(7));
    // 'Q1 Plan'!A3 holds 7, the only value in A1:A3.
    EXPECT_EQ(wb.getValue(first, 1, 0), Value::number(7));

    wb.undo();  // "q1 plan (2)"
    wb.undo();  // "Q1 Plan"
    EXPECT_EQ(wb.getValue(first, 1, 0), Value::error(ErrorCode::Ref));
    wb.undo();  // "Sheet2"
    EXPECT_EQ(wb.sheets().size(), 1u);
    EXPECT_EQ(wb.getValue(first, 0, 0), Value::error(ErrorCode::Ref));
}

namespace {

// Everything a structural edit may change, as text, so that two states compare whole.
std::string dump(const Workbook& wb) {
    std::string out;
    // Appends the pieces and a line break (no "literal" + string temporaries: GCC 12 warns on
    // them falsely).
    auto line = [&out](const auto&... parts) {
        (out.append(parts), ...);
        out += '\n';
    };
    auto n = [](auto i) { return std::to_string(i); };
    auto rect = [](const Rect& r) { return toUtf8(rectText(r)); };
    // Absent optional text prints as "-", so it differs from an empty string.
    auto opt = [](const std::optional<std::u16string>& s) { return s ? toUtf8(*s) : "-"; };
    for (const Sheet* s : wb.sheets()) {
        // Ids, freeze panes, tab colour and used bounds are included, so a difference in any of
        // them shows in the comparison.
        line("sheet ", toUtf8(s->name), " #", n(s->id), " freeze ", n(s->freezeRows), ",",
             n(s->freezeCols), " tab ", opt(s->tabColor), " bounds ", n(s->maxRow), ",",
             n(s->maxCol));
        // Each cell prints with its value, formula text and style index.
        s->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            line(toUtf8(cellText(r, c)), " ", show(rec.v), " f=", toUtf8(rec.formula()),
                 " s=", n(rec.s));
        });
        for (const auto& [i, v] : s->rows.sizes()) line("row ", n(i), "=", n(v));
        for (const auto& [i, v] : s->cols.sizes()) line("col ", n(i), "=", n(v));
        for (const Rect& m : s->merges) line("merge ", rect(m));
        for (const CfRule& r : s->cf) {
            line("rule ", n(r.id), " ", rect(r.rect), " ", toUtf8(r.type), " ", opt(r.v1), " ",
                 opt(r.v2));
        }
        for (const auto& l : s->hyperlinks) line("link ", rect(l.rect), " ", opt(l.location));
        for (const auto& c : s->comments)
            line("note ", toUtf8(cellText(c.r, c.c)), " ", toUtf8(c.text));
        for (const auto& v : s->validations) {
            std::string rects;
            for (const Rect& r : v.rects) rects.append(rect(r)).append(" ");
            line("check ", rects, opt(v.f1), " ", opt(v.f2));
        }
        if (s->filter) {
            std::string cols;
            for (const auto& [c, shown] : s->filter->cols) cols.append(" ").append(n(c));
            line("filter ", rect(s->filter->rect), cols);
        }
    }
    // Names print with their scope's sheet id, or "-" when workbook-wide.
    for (const NameRecord& name : wb.names()) {
        line("name ", toUtf8(name.name), "=", toUtf8(name.refers), " scope ",
             name.scope ? n(*name.scope) : std::string("-"));
    }
    return out;
}

// Two sheets with something of every kind, formulas crossing between them.
void buildRich(Workbook& wb) {
    fill(wb, {num(u"A1", 1), num(u"A2", 2), txt(u"A3", u"x"), num(u"A4", 4), num(u"C7", 7),
              fml(u"B1", u"SUM(A1:A4)"), fml(u"B2", u"A4*C7"), fml(u"B3", u"Data!B2+A2"),
              num(u"Data!A1", 10), fml(u"Data!B2", u"Sheet1!A4+A1"),
              fml(u"Data!C3", u"SUM(Sheet1!A:A)")});
    Sheet& s = *wb.sheets()[0];
    Sheet& data = *wb.sheetByName(u"Data");
    StyleRecord bold;
    bold.bold = true;
    // Gives A1 a bold style so a style index other than the plain one appears in the dump.
    wb.setStyle(s, 0, 0, wb.styleIndex(bold));
    s.rows.set(3, 40);
    s.cols.set(2, 0);
    s.merges = {{5, 0, 6, 1}};
    CfRule rule;
    rule.id = wb.takeRuleId();
    rule.type = u"formula";
    rule.rect = Rect{1, 0, 9, 0};
    rule.v1 = u"=$B2>100";
    s.cf = {rule};
    s.hyperlinks = {{Rect{0, 3, 0, 3}, {}, u"Data!A1", {}, {}}};
    s.comments = {{3, 0, u"Ann", u"four"}};
    // A custom validation on E2:E5 whose formula reads E2 from the area's first cell.
    s.validations = {{{Rect{1, 4, 4, 4}}, {{u"type", u"custom"}}, u"E2>0", {}}};
    s.filter = FilterState{Rect{0, 0, 9, 2}, {{2, {u"7"}}}};
    s.freezeRows = 2;
    s.freezeCols = 1;
    data.tabColor = u"#00ff00";
    data.hyperlinks = {{Rect{0, 0, 0, 0}, {}, u"Sheet1!A2", {}, {}}};
    // One workbook-wide name and one scoped to each sheet, so every edit has names to rewrite or
    // drop.
    wb.setName(u"Rng", u"Sheet1!$A$1:$A$4");
    wb.setName(u"Local", u"A2:A3", s.id);
    wb.setName(u"DataOnly", u"B2", data.id);
    // As a load ends: B3 was written before the harness added Data.
    wb.rebuildDeps();
    wb.recalcAll();
}

}  // namespace

TEST(StructureUndo, EveryEditIsOneEntryThatRestoresTheWorkbookExactly) {
    struct Case {
        const char* what;
        const char16_t* label;
        std::function<void(Workbook&)> edit;
    };
    auto sheet1 = [](Workbook& wb) -> Sheet& { return *wb.sheets()[0]; };
    const Case cases[] = {
        {"insert rows", u"Insert rows", [&](Workbook& wb) { insertRows(wb, sheet1(wb), 1, 3); }},
        {"delete rows", u"Delete rows", [&](Workbook& wb) { deleteRows(wb, sheet1(wb), 1, 2); }},
        {"insert columns", u"Insert columns",
         [&](Workbook& wb) { insertColumns(wb, sheet1(wb), 0, 2); }},
        {"delete columns", u"Delete columns",
         [&](Workbook& wb) { deleteColumns(wb, sheet1(wb), 0, 1); }},
        {"rename", u"Rename sheet",
         [&](Workbook& wb) { renameSheet(wb, *wb.sheetByName(u"Data"), u"Bob's Data"); }},
        {"delete sheet", u"Delete sheet",
         [&](Workbook& wb) { deleteSheet(wb, *wb.sheetByName(u"Data")); }},
        {"move sheet", u"Move sheet", [&](Workbook& wb) { moveSheet(wb, 1, 0); }},
        {"duplicate sheet", u"Duplicate sheet",
         [&](Workbook& wb) { duplicateSheet(wb, sheet1(wb)); }},
        {"add sheet", u"Add sheet", [&](Workbook& wb) { addSheet(wb); }},
    };
    for (const auto& c : cases) {
        Workbook wb;
        buildRich(wb);
        int changes = 0;
        // Counts change notifications; each edit must send exactly one.
        wb.onChange = [&] { ++changes; };
        const std::string before = dump(wb);
        c.edit(wb);
        const std::string after = dump(wb);
        // The edit must change the dump, or the undo comparisons would prove nothing.
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(wb.undoStack().size(), 1u) << c.what;
        EXPECT_EQ(wb.undoLabel(), c.label) << c.what;
        EXPECT_EQ(changes, 1) << c.what;
        wb.undo();
        EXPECT_EQ(dump(wb), before) << c.what;
        // Redo must reproduce the edited state exactly, and a second undo must again restore the
        // original.
        wb.redo();
        EXPECT_EQ(dump(wb), after) << c.what;
        wb.undo();
        EXPECT_EQ(dump(wb), before) << c.what;
    }
}

TEST(StructureUndo, AnEditInsideALargerTransactionJoinsItsEntry) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    fill(wb, {num(u"A1", 1), fml(u"B1", u"A1+1")});
    wb.transact(u"Paste", [&] {
        wb.setValue(s, 0, 0, Value::number(5));
        // Inserting a row at the top moves the 5 to A2 and B1's formula to B2 as A2+1; the 9 then
        // lands in the new A1.
        insertRows(wb, s, 0, 1);
        wb.setValue(s, 0, 0, Value::number(9));
    });
    EXPECT_EQ(wb.undoStack().size(), 1u);
    EXPECT_EQ(wb.undoLabel(), u"Paste");
    // B2 reads the moved 5: 5 + 1 = 6.
    EXPECT_EQ(wb.getValue(s, 1, 1), Value::number(6));
    wb.undo();
    EXPECT_EQ(wb.getValue(s, 0, 0), Value::number(1));
    EXPECT_EQ(s.get(0, 1)->formula(), u"A1+1");
    EXPECT_EQ(wb.getValue(s, 0, 1), Value::number(2));
    // One undo reverts the whole transaction, including the insert, so row 2 is empty again.
    EXPECT_EQ(s.get(1, 0), nullptr);
}

// An undo puts back the results the cells held with one another, and works out anew only what
// may have gone out of date since: results held back by manual calculation, and results that a
// later write outside the history changed in cells the snapshot shares.
TEST(StructureUndo, ResultsOutOfDateSinceTheEditAreWorkedOutAgainOnUndo) {
    {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        fill(wb, {num(u"A1", 1), fml(u"B1", u"A1*2")});
        wb.setAutoCalc(false);
        wb.setValue(s, 0, 0, Value::number(5));  // B1 still shows 2
        insertRows(wb, s, 5, 1);
        wb.setAutoCalc(true);
        wb.undo();
        // The undo recomputes B1 from A1 = 5 instead of restoring the stale 2.
        EXPECT_EQ(wb.getValue(s, 0, 1), Value::number(10)) << "manual calculation";
    }
    {
        Workbook wb;
        fill(wb, {num(u"A1", 1), fml(u"Data!B1", u"Sheet1!A1*2")});
        Sheet& s = *wb.sheets()[0];
        Sheet& data = *wb.sheetByName(u"Data");
        insertRows(wb, s, 5, 1);
        // Outside any transaction: no entry of its own, and Data's page, shared with the
        // insert's snapshot, takes the new result.
        wb.setCell(s, 0, 0, CellRecord::ofValue(Value::number(7)));
        // 7 * 2 on Data, from a write outside the history.
        EXPECT_EQ(wb.getValue(data, 0, 1), Value::number(14));
        wb.undo();
        EXPECT_EQ(wb.getValue(s, 0, 0), Value::number(1));
        EXPECT_EQ(wb.getValue(data, 0, 1), Value::number(2)) << "a shared page written over";
    }
    {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        fill(wb, {num(u"A1", 1), num(u"A2", 2), fml(u"B1", u"MATCH(2,A1:A2,0)")});
        insertRows(wb, s, 1, 3);  // the range grows around the new rows
        // Three rows before row 2 widen A1:A2 to A1:A5 and move the 2 to A5, so MATCH gives 5.
        EXPECT_EQ(wb.getValue(s, 0, 1), Value::number(5));
        wb.undo();
        // Undo restores both the range and the result 2, and redo brings back 5.
        EXPECT_EQ(wb.getValue(s, 0, 1), Value::number(2));
        wb.redo();
        EXPECT_EQ(wb.getValue(s, 0, 1), Value::number(5));
    }
}
