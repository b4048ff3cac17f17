/*
 * Tests for moving a block of cells. moveRefs and qualifyRefs are checked on formula text alone;
 * moveBlock is then run on the Book harness to show that cells move, that references lying wholly
 * inside the block follow them, and that merges, comments, hyperlinks, validations and conditional
 * format rules are carried, split or dropped. Each move is one undo step labelled "Move cells"
 * that restores everything.
 */
#include "tools/move_block.h"

#include <gtest/gtest.h>

#include "tests/tools/tools_harness.h"

using namespace cellora;
using namespace cellora::toolstest;

// moveRefs takes the formula text, the sheet the formula lives on, the sheet of the block, the
// block, the row and column offsets and an optional target sheet name; it returns nullopt when no
// reference needs rewriting. A reference or range moves only if it lies wholly inside the block on
// the block's sheet, so "A1" written on Sheet2 (its own A1) and the partly outside A1:A3 are left
// alone.
TEST(MoveRefs, MovesWhatPointsIntoTheBlock) {
    struct Case {
        std::u16string text;
        std::u16string own;
        const char16_t* to;  // null: within the sheet
        std::optional<std::u16string> out;
    };
    // The block is A1:B2 of Sheet1, moved by 2 rows and 3 columns.
    const std::vector<Case> cases = {
        {u"A1+B2*2", u"Sheet1", nullptr, u"D3+E4*2"},
        {u"$A$1+a2", u"Sheet1", nullptr, u"$D$3+D4"},
        {u"SUM(A1:B2)", u"Sheet1", nullptr, u"SUM(D3:E4)"},
        {u"SUM(A1 : B2)", u"Sheet1", nullptr, u"SUM(D3 : E4)"},
        {u"SUM(A1:A3)", u"Sheet1", nullptr, std::nullopt},  // one corner outside
        {u"SUM(A:A)+SUM(1:1)", u"Sheet1", nullptr, std::nullopt},
        {u"A1", u"Sheet2", nullptr, std::nullopt},  // its own A1
        {u"Sheet1!A1+'Sheet1'!C3", u"Sheet2", nullptr, u"Sheet1!D3+'Sheet1'!C3"},
        {u"A1+C3", u"Sheet1", u"Other Sheet", u"'Other Sheet'!D3+C3"},
        {u"sheet1!B1", u"Sheet2", u"Sheet2", u"Sheet2!E3"},
        {u"\"A1\"&A1", u"Sheet1", nullptr, u"\"A1\"&D3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.text));
        // A null target means the block stays on its own sheet.
        const std::u16string to = c.to ? c.to : u"";
        // Offsets of 2 rows and 3 columns take B2 to E4; "$" marks are kept, lower case "a2" comes
        // out as "D4", sheet names match regardless of case ("sheet1!"), and a target name with a
        // space is quoted.
        EXPECT_EQ(moveRefs(c.text, c.own, u"Sheet1", rect(u"A1:B2"), 2, 3, c.to ? &to : nullptr),
                  c.out);
    }
    // Each unqualified reference gets the quoted sheet prefix, a range gets it once before its
    // first corner, and Data!B2 keeps its own sheet.
    EXPECT_EQ(qualifyRefs(u"A1+Data!B2+SUM(C1:C3)", u"My Sheet"),
              u"'My Sheet'!A1+Data!B2+SUM('My Sheet'!C1:C3)");
}

// A1:A2 moves two columns right onto C1:C2, overwriting the 99 in C2.
TEST(MoveBlock, MovesCellsAndEveryReferenceToThem) {
    Book b;
    b.set(u"A1", num(1));
    b.formula(u"A2", u"A1*2");
    b.formula(u"B5", u"SUM(A1:A2)+$A$1");
    b.formula(u"B6", u"SUM(A1:A3)+SUM(A:A)");
    b.set(u"C2", num(99));  // overwritten
    b.wb.recalcAll();
    const auto before = b.dump();
    const Rect moved = moveBlock(b.wb, b.s, rect(u"A1:A2"), b.s, 0, 2);
    EXPECT_EQ(moved, rect(u"C1:C2"));
    EXPECT_EQ(b.cell(u"A1"), nullptr);
    EXPECT_EQ(b.cell(u"A2"), nullptr);
    // A2's own formula moves with the block, and since A1 moved too its reference becomes C1.
    EXPECT_EQ(show(b.at(u"C1")), "1");
    EXPECT_EQ(b.formulaAt(u"C2"), "=C1*2");
    EXPECT_EQ(show(b.at(u"C2")), "2");
    EXPECT_EQ(b.formulaAt(u"B5"), "=SUM(C1:C2)+$C$1");
    EXPECT_EQ(b.formulaAt(u"B6"), "=SUM(A1:A3)+SUM(A:A)");
    // The value is recalculated after the move: SUM(C1:C2) is 1+2 and $C$1 adds 1, giving 4.
    EXPECT_EQ(show(b.at(u"B5")), "4");
    EXPECT_EQ(b.wb.undoLabel(), u"Move cells");
    b.wb.undo();
    // Undo brings everything back at once, including the overwritten 99 in C2.
    EXPECT_EQ(b.dump(), before);
}

// A moved formula names the target sheet for cells that moved with it and Sheet1 for cells that
// stayed; a formula left on Sheet1 points at the block's new place on Data.
TEST(MoveBlock, ToAnotherSheetNamesTheSheets) {
    Book b;
    Sheet& other = b.wb.addSheet(u"Data");
    b.set(u"A1", num(1));
    b.formula(u"A2", u"A1+B1");
    b.formula(u"C1", u"A1");
    const Rect moved = moveBlock(b.wb, b.s, rect(u"A1:A2"), other, 1, 1);
    EXPECT_EQ(moved, rect(u"B2:B3"));
    ASSERT_TRUE(other.get(2, 1));
    // formula() holds the text without the "=" that formulaAt adds.
    EXPECT_EQ(toUtf8(other.get(2, 1)->formula()), "Data!B2+Sheet1!B1");
    EXPECT_EQ(b.formulaAt(u"C1"), "=Data!B2");
}

// An offset of MaxRows - 1 would push A2 past the last row, so nothing moves, the source rect is
// returned and no undo entry is made.
TEST(MoveBlock, PastTheSheetsEdgeDoesNothing) {
    Book b;
    b.set(u"A1", num(1));
    b.set(u"A2", num(2));
    EXPECT_EQ(moveBlock(b.wb, b.s, rect(u"A1:A2"), b.s, MaxRows - 1, 0), rect(u"A1:A2"));
    EXPECT_EQ(show(b.at(u"A2")), "2");
    EXPECT_FALSE(b.wb.canUndo());
}

// The block A1:B2 goes to D1:E2. Records wholly inside move, those at the destination are dropped
// as overwritten, and those straddling the block are split. Untouched records keep their place and
// moved ones follow them, which is why "stays" now comes before "moves".
TEST(MoveBlock, CarriesMergesNotesLinksAndValidations) {
    Book b;
    b.set(u"A1", num(1));
    b.s.merges = {rect(u"A1:B1"), rect(u"D1:E1"), rect(u"A5:A7")};
    b.s.comments = {
        {0, 0, u"me", u"moves"}, {0, 3, u"me", u"overwritten"}, {9, 9, u"me", u"stays"}};
    HyperlinkRecord link;
    link.rect = rect(u"A1:A4");
    link.location = u"Sheet1!B2";
    b.s.hyperlinks = {link};
    ValidationRecord check;
    check.rects = {rect(u"A1:B3")};
    check.f1 = u"A1>0";
    b.s.validations = {check};

    moveBlock(b.wb, b.s, rect(u"A1:B2"), b.s, 0, 3);  // to D1:E2
    // A1:B1 moved onto D1:E1 and replaced the merge that was there; A5:A7 is outside both areas.
    EXPECT_EQ(b.s.merges, (std::vector<Rect>{rect(u"A5:A7"), rect(u"D1:E1")}));
    ASSERT_EQ(b.s.comments.size(), 2u);
    EXPECT_EQ(b.s.comments[0].text, u"stays");
    EXPECT_EQ(b.s.comments[1].text, u"moves");
    EXPECT_EQ(b.s.comments[1].c, 3);
    ASSERT_EQ(b.s.hyperlinks.size(), 2u);
    // The link over A1:A4 splits: A3:A4 stays and the part inside the block moves to D1:D2.
    EXPECT_EQ(b.s.hyperlinks[0].rect, rect(u"A3:A4"));
    EXPECT_EQ(b.s.hyperlinks[1].rect, rect(u"D1:D2"));
    EXPECT_EQ(b.s.hyperlinks[1].location, u"Sheet1!E2");  // the cell it led to moved
    ASSERT_EQ(b.s.validations.size(), 2u);
    EXPECT_EQ(b.s.validations[0].rects, (std::vector<Rect>{rect(u"A3:B3")}));
    // The part left behind starts at A3, so its formula is re-anchored from A1>0 to A3>0; the
    // moved part reads D1.
    EXPECT_EQ(b.s.validations[0].f1, u"A3>0");
    EXPECT_EQ(b.s.validations[1].rects, (std::vector<Rect>{rect(u"D1:E2")}));
    EXPECT_EQ(b.s.validations[1].f1, u"D1>0");

    b.wb.undo();  // a whole step: the records come back too
    EXPECT_EQ(b.s.merges.size(), 3u);
    EXPECT_EQ(b.s.comments.size(), 3u);
    EXPECT_EQ(b.s.hyperlinks.size(), 1u);
    EXPECT_EQ(b.s.validations.size(), 1u);
}

// setNextRuleId sets the next rule id above the four ids in use here. The results list each rule
// as its area, type and first value; rules without a formula show an empty value.
TEST(MoveBlock, SplitsRulesAndCopiesTheirMovedPart) {
    const auto rule = [](int64_t id, const char16_t* area, const char16_t* type,
                         const char16_t* formula = nullptr) {
        CfRule r;
        r.id = id;
        r.rect = rect(area);
        r.type = type;
        if (formula) r.v1 = formula;
        return r;
    };
    Book b;
    b.wb.setNextRuleId(10);
    b.s.cf = {rule(1, u"A1:A4", u"formula", u"=A1>5"), rule(2, u"A1:A10", u"bar"),
              rule(3, u"A1:A2", u"scale"), rule(4, u"C1:C5", u"cell")};
    moveBlock(b.wb, b.s, rect(u"A1:A2"), b.s, 0, 2);  // to C1:C2

    std::vector<std::string> got;
    for (const CfRule& r : b.s.cf) {
        got.push_back(toUtf8(rectText(r.rect)) + " " + toUtf8(r.type) + " " +
                      toUtf8(r.v1.value_or(u"")));
    }
    EXPECT_EQ(got, (std::vector<std::string>{
                       "A3:A4 formula =A3>5",  // the piece left, re-anchored
                       "C1:C2 formula =C1>5",  // the moved part, reading its own cells
                       "A1:A10 bar ",          // wider than the block: stays, not copied
                       "C1:C2 scale ",         // wholly inside: moved
                       "C3:C5 cell ",          // the part the block did not cover
                   }));
}

// The block overlaps its own destination. The rule covering it is moved once, not moved and then
// copied, so one rule is left and its formula shifts by a single row.
TEST(MoveBlock, ARuleMovedOntoItselfReadsItsOwnCellsOnce) {
    Book b;
    CfRule r;
    r.id = 1;
    r.rect = rect(u"A1:A10");
    r.type = u"formula";
    r.v1 = u"=A1>5";
    b.s.cf = {r};
    moveBlock(b.wb, b.s, rect(u"A1:A10"), b.s, 1, 0);
    ASSERT_EQ(b.s.cf.size(), 1u);
    EXPECT_EQ(b.s.cf[0].rect, rect(u"A2:A11"));
    EXPECT_EQ(b.s.cf[0].v1, u"=A2>5");
}
