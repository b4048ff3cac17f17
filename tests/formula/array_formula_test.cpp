// Array formulas: one formula owning a rectangle, evaluated once without implicit intersection,
// its result spread over the rectangle; recalculation through every cell of it; structural
// edits moving it whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/structure.h"
#include "input/input.h"
#include "tests/formula/eval_harness.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// Bad range text throws, so a mistyped range fails the test at once instead of reading the wrong
// cells.
Rect rectOf(std::u16string_view a1) {
    auto r = parseRangeText(a1);
    if (!r) throw std::invalid_argument("bad range in a test");
    return *r;
}

// The values of a rectangle, row by row, as the harness shows them.
std::vector<std::string> valuesOf(const Workbook& wb, const Sheet& s, std::u16string_view a1) {
    // Cells are read row by row, left to right within a row, which is the order the expected lists
    // use.
    const Rect r = rectOf(a1);
    std::vector<std::string> out;
    for (int32_t row = r.r1; row <= r.r2; ++row) {
        for (int32_t col = r.c1; col <= r.c2; ++col) out.push_back(show(wb.getValue(s, row, col)));
    }
    return out;
}

// The words of the examples: their lengths are 1, 2, 3, 2, 4.
const std::vector<Entry> Words = {txt(u"A1", u"a"), txt(u"A2", u"bb"), txt(u"A3", u"ccc"),
                                  txt(u"A4", u"dd"), txt(u"A5", u"eeee")};

TEST(ArrayFormula, ResultSpreadsOverItsRectangle) {
    const struct {
        const char16_t* rect;
        const char16_t* formula;
        std::vector<std::string> values;  // row by row
    } cases[] = {
        // No implicit intersection: LEN applies to each word, SUM adds the lengths.
        {u"C1", u"SUM(LEN(A1:A5))", {"number 12"}},
        {u"C1:C5",
         u"LEN(A1:A5)*10",
         {"number 10", "number 20", "number 30", "number 20", "number 40"}},
        {u"C1:C5",
         u"A1:A5",
         {"text \"a\"", "text \"bb\"", "text \"ccc\"", "text \"dd\"", "text \"eeee\""}},
        // Lazy functions take their test element by element.
        {u"C1:C3",
         u"IF(LEN(A1:A3)>1,\"long\",\"short\")",
         {"text \"short\"", "text \"long\"", "text \"long\""}},
        {u"C1", u"SUM(IF(LEN(A1:A5)=2,1,0))", {"number 2"}},
        {u"C1:C2", u"ROW(A4:A5)", {"number 4", "number 5"}},
        // A scalar fills the rectangle; one column repeats across it, one row down it.
        {u"C1:D2", u"1+1", {"number 2", "number 2", "number 2", "number 2"}},
        {u"C1:D2", u"LEN(A1:A2)", {"number 1", "number 1", "number 2", "number 2"}},
        {u"C1:D2", u"{7,8}", {"number 7", "number 8", "number 7", "number 8"}},
        // Past a larger result's extent, #N/A; blank elements read 0.
        {u"C1:C3", u"{1;2}", {"number 1", "number 2", "#N/A"}},
        {u"C1:E3",
         u"{1,2;3,4}",
         {"number 1", "number 2", "#N/A", "number 3", "number 4", "#N/A", "#N/A", "#N/A", "#N/A"}},
        {u"C1:C2", u"B1:B2", {"number 0", "number 0"}},
        {u"C1:C2", u"SUM(", {"#NAME?", "#NAME?"}},
    };
    // Each case starts from a fresh workbook, so no array carries over from the case before.
    for (const auto& c : cases) {
        Workbook wb;
        fill(wb, Words);
        Sheet& s = *wb.sheets()[0];
        wb.setArrayFormula(s, rectOf(c.rect), c.formula);
        EXPECT_EQ(valuesOf(wb, s, c.rect), c.values) << toUtf8(c.formula);
        // Asking for the formula at the bottom-right corner must return the same formula, holding
        // the whole rectangle and the original text.
        const Formula* f = wb.arrayAt(s, rectOf(c.rect).r2, rectOf(c.rect).c2);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(*f->arrayRect(), rectOf(c.rect));
        EXPECT_EQ(f->text(), std::u16string_view(c.formula));
    }
    // The same text as an ordinary formula intersects: the difference arrays make.
    EXPECT_EQ(show(eval(u"SUM(LEN(A1:A5))", Words, u"C1")), "number 1");
}

TEST(ArrayFormula, EveryCellIsChangedForItsReaders) {
    Workbook wb;
    fill(wb, Words);
    Sheet& s = *wb.sheets()[0];
    wb.setArrayFormula(s, rectOf(u"C1:C5"), u"LEN(A1:A5)*10");
    // D2 reads one cell of the array, and E1:E2 is a second array that reads the first. Before the
    // edit, E1 is 120 / 10 and E2 is 120 / 20.
    fill(wb, {fml(u"D1", u"SUM(C1:C5)"), fml(u"D2", u"C4+1"), fml(u"D3", u"D2*2")});
    wb.setArrayFormula(s, rectOf(u"E1:E2"), u"SUM(C1:C5)/{10;20}");
    EXPECT_EQ(valuesOf(wb, s, u"D1:D3"),
              (std::vector<std::string>{"number 120", "number 21", "number 42"}));
    EXPECT_EQ(valuesOf(wb, s, u"E1:E2"), (std::vector<std::string>{"number 12", "number 6"}));

    // Typing "dddddd" into A4 must recalculate C4 to 60. From there the change runs to D1 (160),
    // D2 (61), D3 (122) and E1:E2 (16 and 8).
    wb.transact(u"Typing", [&] { setCellFromInput(wb, s, 3, 0, u"dddddd"); });
    EXPECT_EQ(valuesOf(wb, s, u"C4:D4"), (std::vector<std::string>{"number 60", "blank"}));
    EXPECT_EQ(valuesOf(wb, s, u"D1:E2"),
              (std::vector<std::string>{"number 160", "number 16", "number 61", "number 8"}));
    EXPECT_EQ(show(wb.getValue(s, 2, 3)), "number 122");
    // Undo brings back both the dependent values and the array cell C4, which is 20 again.
    wb.undo();
    EXPECT_EQ(valuesOf(wb, s, u"D1:D3"),
              (std::vector<std::string>{"number 120", "number 21", "number 42"}));
    EXPECT_EQ(show(wb.getValue(s, 3, 2)), "number 20");
}

TEST(ArrayFormula, ReadingItsOwnCellsIsACycle) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    // A formula over A1:A2 that reads A2 reads itself, so both cells show #CIRC!. B1 passes the
    // error on, and IFERROR in B2 turns it into 7.
    wb.setArrayFormula(s, rectOf(u"A1:A2"), u"A2+1");
    fill(wb, {fml(u"B1", u"A1"), fml(u"B2", u"IFERROR(A2,7)")});
    EXPECT_EQ(valuesOf(wb, s, u"A1:B2"),
              (std::vector<std::string>{"#CIRC!", "#CIRC!", "#CIRC!", "number 7"}));
    // Replaced whole by one that reads elsewhere, the cycle is gone.
    wb.setArrayFormula(s, rectOf(u"A1:A2"), u"{1;2}+C1");
    // C1 is blank and reads as 0, so the replacement gives 1 and 2.
    EXPECT_EQ(valuesOf(wb, s, u"A1:B2"),
              (std::vector<std::string>{"number 1", "number 1", "number 2", "number 2"}));
}

TEST(ArrayFormula, EditTextIsTheFormulaInBraces) {
    Workbook wb;
    fill(wb, Words);
    Sheet& s = *wb.sheets()[0];
    wb.setArrayFormula(s, rectOf(u"C1:C5"), u"LEN(A1:A5)*10");
    const StyleRecord plain;
    // Every cell of the array shows the same edit text: "=" and the formula, wrapped in braces.
    for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(editText(s.get(r, 2), plain), u"{=LEN(A1:A5)*10}");
    EXPECT_EQ(editText(s.get(0, 0), plain), u"a");
    // Committing the edit text unchanged changes nothing.
    const FormulaRef before = s.get(2, 2)->f;
    wb.transact(u"Typing", [&] { setCellFromInput(wb, s, 2, 2, u"{=LEN(A1:A5)*10}"); });
    // The same FormulaRef remains, so committing the unchanged text did not rebuild the array.
    EXPECT_EQ(s.get(2, 2)->f, before);
    EXPECT_EQ(show(wb.getValue(s, 2, 2)), "number 30");
    // Braces typed into an ordinary cell are text, as elsewhere.
    wb.transact(u"Typing", [&] { setCellFromInput(wb, s, 0, 5, u"{=1}"); });
    EXPECT_EQ(show(wb.getValue(s, 0, 5)), "text \"{=1}\"");
}

TEST(ArrayFormula, StructuralEditsMoveItWhole) {
    const struct {
        void (*edit)(Workbook&, Sheet&, int32_t, int32_t);
        int32_t at, count;
        const char16_t* rect;  // where the array is after the edit
        const char16_t* formula;
    } cases[] = {
        {insertRows, 0, 2, u"C3:C7", u"LEN(A3:A7)*10"},  // above it
        {insertRows, 5, 3, u"C1:C5", u"LEN(A1:A5)*10"},  // below it
        {insertColumns, 1, 1, u"D1:D5", u"LEN(A1:A5)*10"},
        {insertColumns, 0, 1, u"D1:D5", u"LEN(B1:B5)*10"},
        {deleteColumns, 1, 1, u"B1:B5", u"LEN(A1:A5)*10"},
        {insertRows, 0, 1048574, u"C1048575:C1048579", u""},  // pushed off: refused below
    };
    for (const auto& c : cases) {
        Workbook wb;
        fill(wb, Words);
        Sheet& s = *wb.sheets()[0];
        wb.setArrayFormula(s, rectOf(u"C1:C5"), u"LEN(A1:A5)*10");
        fill(wb, {fml(u"E1", u"SUM(C1:C5)")});
        if (std::u16string_view(c.formula).empty()) {
            // With the history cleared, canUndo staying false shows that the refused edit left no
            // undo step behind.
            wb.clearHistory();
            EXPECT_THROW(c.edit(wb, s, c.at, c.count), ArrayEditError);
            EXPECT_FALSE(wb.canUndo());
            continue;
        }
        c.edit(wb, s, c.at, c.count);
        const Rect moved = rectOf(c.rect);
        for (int32_t r = moved.r1; r <= moved.r2; ++r) {
            const Formula* f = wb.arrayAt(s, r, moved.c1);
            ASSERT_NE(f, nullptr) << toUtf8(c.rect);
            EXPECT_EQ(*f->arrayRect(), moved);
            EXPECT_EQ(f->text(), std::u16string_view(c.formula));
            // Every cell shares the one formula.
            EXPECT_EQ(f, wb.arrayAt(s, moved.r1, moved.c1));
        }
        EXPECT_EQ(valuesOf(wb, s, c.rect),
                  (std::vector<std::string>{"number 10", "number 20", "number 30", "number 20",
                                            "number 40"}));
        // After undo the array is back at C1:C5 with its old text, and E1 again totals
        // 10+20+30+20+40 = 120.
        wb.undo();
        EXPECT_EQ(*wb.arrayAt(s, 4, 2)->arrayRect(), rectOf(u"C1:C5"));
        EXPECT_EQ(wb.arrayAt(s, 0, 2)->text(), u"LEN(A1:A5)*10");
        EXPECT_EQ(show(wb.getValue(s, 0, 4)), "number 120");
    }
}

TEST(ArrayFormula, SheetRenamesAndCopiesKeepItOneArray) {
    Workbook wb;
    fill(wb, Words);
    Sheet& data = *wb.sheets()[0];
    Sheet& other = wb.addSheet(u"Other");
    wb.setArrayFormula(other, rectOf(u"B1:B5"), u"LEN(Sheet1!A1:A5)*10");
    // Renaming the source sheet rewrites the reference inside the array. Every cell still shares
    // one formula.
    renameSheet(wb, data, u"Words");
    for (int32_t r = 0; r < 5; ++r) {
        ASSERT_NE(wb.arrayAt(other, r, 1), nullptr);
        EXPECT_EQ(wb.arrayAt(other, r, 1)->text(), u"LEN(Words!A1:A5)*10");
        EXPECT_EQ(wb.arrayAt(other, r, 1), wb.arrayAt(other, 0, 1));
    }

    Sheet& copy = duplicateSheet(wb, other);
    EXPECT_EQ(valuesOf(wb, copy, u"B1:B5"), valuesOf(wb, other, u"B1:B5"));
    // The copy's array is its own: part of it is refused, all of it goes, the source stays.
    auto clearCopy = [&] {
        for (int32_t r = 0; r < 5; ++r) wb.clearCell(copy, r, 1);
    };
    // Clearing one cell of the copy's array is refused.
    EXPECT_THROW(wb.transact(u"Clear", [&] { wb.clearCell(copy, 0, 1); }), ArrayEditError);
    // This transaction clears the whole copy but also one cell of the source array. It throws, and
    // the check after it shows the copy still present, so the whole transaction was undone.
    EXPECT_THROW(wb.transact(u"Clear",
                             [&] {
                                 clearCopy();
                                 wb.clearCell(other, 4, 1);
                             }),
                 ArrayEditError);
    ASSERT_NE(wb.arrayAt(copy, 0, 1), nullptr);
    wb.transact(u"Clear", clearCopy);
    EXPECT_EQ(wb.arrayAt(copy, 0, 1), nullptr);
    EXPECT_NE(wb.arrayAt(other, 4, 1), nullptr);
    // The source array still recalculates after the copy is removed: "aaa" has length 3, giving
    // 30.
    wb.transact(u"Typing", [&] { setCellFromInput(wb, data, 0, 0, u"aaa"); });
    EXPECT_EQ(show(wb.getValue(other, 0, 1)), "number 30");
}

TEST(ArrayFormula, EditsThroughItsMiddleAreRefused) {
    const struct {
        void (*edit)(Workbook&, Sheet&, int32_t, int32_t);
        int32_t at, count;
        bool refused;
    } cases[] = {
        {insertRows, 1, 1, true},     {insertRows, 4, 2, true},    {insertRows, 0, 1, false},
        {deleteRows, 2, 1, true},     {deleteRows, 4, 3, true},    {deleteRows, 0, 5, false},
        {insertColumns, 2, 1, false}, {deleteColumns, 1, 2, true}, {deleteRows, 5, 1, false},
    };
    for (const auto& c : cases) {
        Workbook wb;
        fill(wb, Words);
        Sheet& s = *wb.sheets()[0];
        // The array covers rows 0 to 4 and columns 2 to 3. Inserting at row 1, or at row 4, would
        // split it, and so would deleting rows that cover only part of it. Inserting at row 0 or
        // at column 2 moves it whole, and deleting rows 0 to 4 removes it whole.
        wb.setArrayFormula(s, rectOf(u"C1:D5"), u"LEN(A1:A5)");
        wb.clearHistory();
        if (c.refused) {
            try {
                c.edit(wb, s, c.at, c.count);
                ADD_FAILURE() << "not refused: at " << c.at << ", count " << c.count;
            } catch (const ArrayEditError& e) {
                // The refusal carries this exact message.
                EXPECT_STREQ(e.what(), "You can't change part of an array.");
            }
            // A refused edit leaves the rectangle where it was and records nothing to undo.
            EXPECT_EQ(*wb.arrayAt(s, 0, 2)->arrayRect(), rectOf(u"C1:D5"));
            EXPECT_FALSE(wb.canUndo());
        } else {
            c.edit(wb, s, c.at, c.count);
            EXPECT_TRUE(wb.canUndo());
        }
    }
}

}  // namespace
