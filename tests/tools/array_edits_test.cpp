// The engine refuses writes that would change part of an array formula, whichever operation
// makes them, and puts back whatever the refused operation had done; writes over the whole
// rectangle, and restyling, go through.

#include <gtest/gtest.h>

#include <functional>

#include "formula/structure.h"
#include "input/input.h"
#include "tests/tools/tools_harness.h"
#include "tools/clip_block.h"
#include "tools/fill.h"
#include "tools/find.h"
#include "tools/move_block.h"
#include "tools/shift_cells.h"
#include "tools/sort.h"

namespace cellora::toolstest {
namespace {

// A1:A5 the words a, bb, ccc, dd, eeee; C1:C5 the array formula LEN(A1:A5)*10; E1 reads it.
struct ArrayBook : Book {
    // The array's cells hold 10, 20, 30, 20 and 40, and E1 sums them to 120. The history is
    // cleared so that any undo step found later can only come from the operation under test.
    ArrayBook() {
        column(u"A1", {txt(u"a"), txt(u"bb"), txt(u"ccc"), txt(u"dd"), txt(u"eeee")});
        wb.setArrayFormula(s, rect(u"C1:C5"), u"LEN(A1:A5)*10");
        formula(u"E1", u"SUM(C1:C5)");
        wb.clearHistory();
    }
    // Every stored cell with its value, its edit text and its style.
    std::vector<std::string> state() const {
        std::vector<std::string> out;
        // One line per stored cell: its address text, value, edit text under its style, and style
        // id. Comparing two states therefore catches any change to content or style.
        s.cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            out.push_back(toUtf8(cellText(r, c)) + " " + show(rec.v) + " " +
                          toUtf8(editText(&rec, wb.styleOf(rec.s))) + " /" + std::to_string(rec.s));
        });
        return out;
    }
    // Writes the cell through the typed-input path, so the cases can pass "=A1" or "{=A1}" as
    // formulas.
    void typing(std::u16string_view a1, std::u16string_view text) {
        const CellAddress a = addr(a1);
        setCellFromInput(wb, s, a.r, a.c, text);
    }
    // Clears the area one cell at a time, so an area covering only part of the array reaches it
    // cell by cell.
    void clear(std::u16string_view area) {
        const Rect r = rect(area);
        for (int32_t row = r.r1; row <= r.r2; ++row) {
            for (int32_t col = r.c1; col <= r.c2; ++col) wb.clearCell(s, row, col);
        }
    }
    void replace(std::u16string_view area, std::u16string_view what, std::u16string_view with) {
        FindOptions o;
        o.what = std::u16string(what);
        // Searching in formula text lets a replace reach the array's own formula, as with "*10" to
        // "*100" below.
        o.inFormulas = true;
        const Rect r = rect(area);
        for (int32_t row = r.r1; row <= r.r2; ++row) {
            for (int32_t col = r.c1; col <= r.c2; ++col) replaceInCell(wb, s, row, col, o, with);
        }
    }
};

// Each case touches some but not all of C1:C5. Each must throw ArrayEditError and leave the book
// as built, with nothing to undo and no transaction open.
TEST(ArrayEdits, PartialWritesAreRefusedAndPutBack) {
    const struct {
        const char* what;
        std::function<void(ArrayBook&)> op;
    } cases[] = {
        {"typing into one cell",
         [](ArrayBook& b) { b.wb.transact(u"Typing", [&] { b.typing(u"C3", u"5"); }); }},
        {"typing outside a transaction", [](ArrayBook& b) { b.typing(u"C3", u"5"); }},
        {"typing after other cells",
         [](ArrayBook& b) {
             // The writes to A1 and B2 earlier in the same transaction must be put back as well,
             // since state() covers every cell.
             b.wb.transact(u"Typing", [&] {
                 b.typing(u"A1", u"zzz");
                 b.typing(u"B2", u"=A1");
                 b.typing(u"C5", u"");
             });
         }},
        {"a new formula in one cell",
         [](ArrayBook& b) { b.wb.transact(u"Typing", [&] { b.typing(u"C2", u"{=A1}"); }); }},
        {"clearing part",
         [](ArrayBook& b) { b.wb.transact(u"Clear", [&] { b.clear(u"B1:C3"); }); }},
        {"clearing with a snapshot",
         [](ArrayBook& b) {
             // C4:D9 reaches only C4 and C5, the bottom of the array.
             b.wb.transact(
                 u"Clear", [&] { b.clear(u"C4:D9"); }, true);
         }},
        {"filling over part",
         [](ArrayBook& b) { fillFrom(b.wb, b.s, rect(u"A1:A2"), FillDirection::Right, 2); }},
        {"replacing in part",
         [](ArrayBook& b) {
             b.wb.transact(u"Replace All", [&] { b.replace(u"C2:C4", u"10", u"2"); });
         }},
        {"sorting through it",
         [](ArrayBook& b) {
             // The sort area holds all five rows of the array, so sorting would reorder its cells
             // among themselves.
             sortBlock(b.wb, b.s, rect(u"A1:C5"), {SortLevel{0, false}}, false);
         }},
        {"an array over part of it",
         [](ArrayBook& b) { b.wb.setArrayFormula(b.s, rect(u"C5:C6"), u"1"); }},
        {"moving part of it",
         [](ArrayBook& b) { moveBlock(b.wb, b.s, rect(u"C2:C3"), b.s, 1, 6); }},
        {"moving cells onto part of it",
         [](ArrayBook& b) { moveBlock(b.wb, b.s, rect(u"A1:A2"), b.s, 3, 2); }},
        {"shifting cells through it",
         [](ArrayBook& b) { shiftCells(b.wb, b.s, rect(u"B3:C3"), ShiftDirection::Down); }},
        {"deleting part of it",
         [](ArrayBook& b) { shiftCells(b.wb, b.s, rect(u"C5"), ShiftDirection::Up); }},
        {"pushing part of it off the sheet",
         [](ArrayBook& b) {
             shiftCells(b.wb, b.s, Rect{0, 2, 1048572, 2}, ShiftDirection::Down);
         }},
        {"shifting one of its cells aside",
         [](ArrayBook& b) { shiftCells(b.wb, b.s, rect(u"C3"), ShiftDirection::Right); }},
        {"setting a value in one cell",
         [](ArrayBook& b) { b.wb.transact(u"Typing", [&] { b.wb.setValue(b.s, 2, 2, num(5)); }); }},
        {"clearing one cell outside a transaction", [](ArrayBook& b) { b.clear(u"C3"); }},
        {"pasting a block over part",
         [](ArrayBook& b) {
             // The copied A1:A2 lands at row 3, column 2, which is C4:C5.
             pasteBlock(b.wb, b.s, 3, 2, makeBlock(b.wb, b.s, rect(u"A1:A2"), false),
                        PasteMode::All);
         }},
        {"pasting values over part",
         [](ArrayBook& b) {
             // A1:B2 pasted at B1 covers B1:C2, so values would replace only C1:C2.
             pasteBlock(b.wb, b.s, 0, 1, makeBlock(b.wb, b.s, rect(u"A1:B2"), false),
                        PasteMode::Values);
         }},
        {"pasting its own cells over part",
         [](ArrayBook& b) {
             // The array's own C1:C2 pasted one row down onto C2:C3 is still a partial write.
             pasteBlock(b.wb, b.s, 1, 2, makeBlock(b.wb, b.s, rect(u"C1:C2"), false),
                        PasteMode::Formulas);
         }},
        {"pasting one cell over part",
         [](ArrayBook& b) {
             // One copied cell pasted over C2:D3 would reach C2 and C3.
             const ClipBlock one = makeBlock(b.wb, b.s, rect(u"A1"), false);
             b.wb.transact(u"Paste",
                           [&] { pasteCellOver(b.wb, b.s, rect(u"C2:D3"), one, PasteMode::All); });
         }},
        {"pasting text over part", [](ArrayBook& b) { pasteText(b.wb, b.s, 4, 2, u"x\ny"); }},
        {"filling from one of its cells over others",
         [](ArrayBook& b) {
             // Copying C1 down two cells would write C2 and C3.
             fillFrom(b.wb, b.s, rect(u"C1"), FillDirection::Down, 2, FillMode::Copy);
         }},
        {"inserting rows through it", [](ArrayBook& b) { insertRows(b.wb, b.s, 2, 1); }},
        {"deleting rows through it", [](ArrayBook& b) { deleteRows(b.wb, b.s, 4, 2); }},
        {"deleting rows of its top", [](ArrayBook& b) { deleteRows(b.wb, b.s, 0, 1); }},
    };
    for (const auto& c : cases) {
        ArrayBook b;
        const auto before = b.state();
        try {
            c.op(b);
            // Reaching this line means the operation returned without throwing.
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const ArrayEditError& e) {
            EXPECT_STREQ(e.what(), "You can't change part of an array.") << c.what;
        }
        EXPECT_EQ(b.state(), before) << c.what;
        // The history was cleared at construction, so any undo step here would come from the
        // refused operation.
        EXPECT_FALSE(b.wb.canUndo()) << c.what;
        EXPECT_EQ(b.wb.transaction(), nullptr) << c.what;
        // The array still recalculates.
        b.typing(u"A1", u"aaaaa");
        // With A1 at five letters, C1 becomes 50 and E1 sums 50 + 20 + 30 + 20 + 40 = 160.
        EXPECT_EQ(b.shown(u"C1", 1), std::vector<std::string>{"50"}) << c.what;
        EXPECT_EQ(b.shown(u"E1", 1), std::vector<std::string>{"160"}) << c.what;
    }
}

// Operations that cover the whole array, or only restyle it, must succeed and leave exactly one
// step, and undoing that step must bring back the built state and values.
TEST(ArrayEdits, WholeRectangleWritesAndRestylingGoThrough) {
    const struct {
        const char* what;
        std::function<void(ArrayBook&)> op;
        std::vector<std::string> column;  // C1:C5 afterwards
        const char* edit;                 // C3's edit text afterwards
    } cases[] = {
        {"clearing all of it",
         [](ArrayBook& b) { b.wb.transact(u"Clear", [&] { b.clear(u"B1:D5"); }); },
         {"", "", "", "", ""},
         ""},
        {"replacing in all of it",
         [](ArrayBook& b) {
             // The range spans every cell of the array, so the formula becomes LEN(A1:A5)*100 and
             // each value grows tenfold. E1's SUM holds no "*10" and stays as it is.
             b.wb.transact(u"Replace All", [&] { b.replace(u"A1:E5", u"*10", u"*100"); });
         },
         {"100", "200", "300", "200", "400"},
         "{=LEN(A1:A5)*100}"},
        {"filling over all of it",
         [](ArrayBook& b) { fillFrom(b.wb, b.s, rect(u"B1:B5"), FillDirection::Right, 2); },
         {"", "", "", "", ""},
         ""},
        {"a new array over it",
         [](ArrayBook& b) { b.wb.setArrayFormula(b.s, rect(u"C1:D5"), u"ROW(A1:A5)"); },
         {"1", "2", "3", "4", "5"},
         "{=ROW(A1:A5)}"},
        {"restyling part of it",
         [](ArrayBook& b) {
             // Only C3 is made bold, yet this goes through because it changes style, not content.
             StylePatch bold;
             bold.set.bold = true;
             b.wb.transact(u"Format",
                           [&] { b.wb.setStyle(b.s, 2, 2, b.wb.patchStyle(std::nullopt, bold)); });
         },
         {"10", "20", "30", "20", "40"},
         "{=LEN(A1:A5)*10}"},
        {"pasting values over all of it",
         [](ArrayBook& b) {
             // Values of A1:A5 pasted at C1 turn the array into plain text cells, so C3 edits as
             // ccc.
             pasteBlock(b.wb, b.s, 0, 2, makeBlock(b.wb, b.s, rect(u"A1:A5"), false),
                        PasteMode::Values);
         },
         {"\"a\"", "\"bb\"", "\"ccc\"", "\"dd\"", "\"eeee\""},
         "ccc"},
        {"pasting text over all of it and more",
         [](ArrayBook& b) { pasteText(b.wb, b.s, 0, 1, u"1\t1\n2\t2\n3\t3\n4\t4\n5\t5\n6\t6"); },
         {"1", "2", "3", "4", "5"},
         "3"},
        {"deleting all of its rows",
         [](ArrayBook& b) { deleteRows(b.wb, b.s, 0, 5); },
         {"", "", "", "", ""},
         ""},
        {"deleting its column",
         [](ArrayBook& b) { deleteColumns(b.wb, b.s, 2, 1); },
         {"", "", "", "", ""},
         ""},
        {"sorting beside it",
         [](ArrayBook& b) {
             // A descending sort of A1:B5 puts eeee, dd, ccc, bb, a in column A. The array stays
             // in place and reads the new lengths 4, 2, 3, 2, 1, each times 10.
             sortBlock(b.wb, b.s, rect(u"A1:B5"), {SortLevel{0, false}}, false);
         },
         {"40", "20", "30", "20", "10"},
         "{=LEN(A1:A5)*10}"},
    };
    for (const auto& c : cases) {
        ArrayBook b;
        const auto before = b.state();
        c.op(b);
        EXPECT_EQ(b.shown(u"C1", 5), c.column) << c.what;
        // Edit text is read under the default style. An array cell edits as its formula in braces.
        EXPECT_EQ(toUtf8(editText(b.cell(u"C3"), StyleRecord{})), c.edit) << c.what;
        ASSERT_TRUE(b.wb.canUndo()) << c.what;
        b.wb.undo();
        EXPECT_EQ(b.state(), before) << c.what;
        EXPECT_EQ(b.shown(u"C1", 5), (std::vector<std::string>{"10", "20", "30", "20", "40"}))
            << c.what;
    }
}

// Moving or shifting the whole array must keep one shared formula over its new rectangle, with
// undo restoring the built state. When the words move with it, LEN's range follows them to B3:B7.
TEST(ArrayEdits, MovedOrShiftedWholeItStaysOneArray) {
    const struct {
        const char* what;
        std::function<void(ArrayBook&)> op;
        const char16_t* rect;  // where the array lands
        const char16_t* formula;
        const char16_t* total;  // E1's formula, wherever it is, and the cell holding it
        // The sideways shifts carry E1 along to F1 or D1, while the cases expect its text to stay
        // SUM(C1:C5).
        const char16_t* totalAt;
    } cases[] = {
        {"moved down one row",
         [](ArrayBook& b) { moveBlock(b.wb, b.s, rect(u"C1:C5"), b.s, 1, 2); }, u"C2:C6",
         u"LEN(A1:A5)*10", u"SUM(C2:C6)", u"E1"},
        {"moved with its words",
         [](ArrayBook& b) { moveBlock(b.wb, b.s, rect(u"A1:C5"), b.s, 2, 1); }, u"D3:D7",
         u"LEN(B3:B7)*10", u"SUM(D3:D7)", u"E1"},
        {"moved to another sheet",
         [](ArrayBook& b) {
             // The array lands at A1:A5 of the new sheet, and its formula names Sheet1 for the
             // words left behind.
             Sheet& other = b.wb.addSheet(u"Other");
             moveBlock(b.wb, b.s, rect(u"C1:C5"), other, 0, 0);
         },
         u"Other!A1:A5", u"LEN(Sheet1!A1:A5)*10", u"SUM(Other!A1:A5)", u"E1"},
        {"cells inserted above it",
         [](ArrayBook& b) { shiftCells(b.wb, b.s, rect(u"C1:C2"), ShiftDirection::Down); },
         u"C3:C7", u"LEN(A1:A5)*10", u"SUM(C1:C5)", u"E1"},
        {"cells inserted before it",
         [](ArrayBook& b) { shiftCells(b.wb, b.s, rect(u"B1:B5"), ShiftDirection::Right); },
         u"D1:D5", u"LEN(A1:A5)*10", u"SUM(C1:C5)", u"F1"},
        {"cells deleted before it",
         [](ArrayBook& b) { shiftCells(b.wb, b.s, rect(u"B1:B5"), ShiftDirection::Left); },
         u"B1:B5", u"LEN(A1:A5)*10", u"SUM(C1:C5)", u"D1"},
    };
    for (const auto& c : cases) {
        ArrayBook b;
        const auto before = b.state();
        c.op(b);
        std::u16string_view where = c.rect;
        const Sheet* sheet = &b.s;
        // A rectangle with a sheet prefix, such as Other!A1:A5, is split so that the lookup uses
        // that sheet.
        if (auto bang = where.find(u'!'); bang != std::u16string_view::npos) {
            sheet = b.wb.sheetByName(where.substr(0, bang));
            where.remove_prefix(bang + 1);
        }
        const Rect landed = rect(where);
        std::vector<std::string> values;
        for (int32_t r = landed.r1; r <= landed.r2; ++r) {
            const Formula* f = b.wb.arrayAt(*sheet, r, landed.c1);
            ASSERT_NE(f, nullptr) << c.what;
            EXPECT_EQ(*f->arrayRect(), landed) << c.what;
            EXPECT_EQ(f->text(), std::u16string_view(c.formula)) << c.what;
            // Every row reports the same Formula object as the top-left cell, which shows the
            // array was not split into copies.
            EXPECT_EQ(f, b.wb.arrayAt(*sheet, landed.r1, landed.c1)) << c.what;
            values.push_back(show(sheet->get(r, landed.c1)->v));
        }
        EXPECT_EQ(values, (std::vector<std::string>{"10", "20", "30", "20", "40"})) << c.what;
        // formulaAt gives the formula text with a leading =.
        EXPECT_EQ(b.formulaAt(c.totalAt), "=" + toUtf8(c.total)) << c.what;
        ASSERT_TRUE(b.wb.canUndo()) << c.what;
        b.wb.undo();
        EXPECT_EQ(b.state(), before) << c.what;
    }
}

// The formula bar's question: is this cell in an array, and what is its formula.
TEST(ArrayEdits, CellsTellTheirArray) {
    ArrayBook b;
    for (int32_t r = 0; r < 5; ++r) {
        const Formula* f = b.wb.arrayAt(b.s, r, 2);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->text(), u"LEN(A1:A5)*10");
        EXPECT_EQ(*f->arrayRect(), rect(u"C1:C5"));
    }
    // Row 5 is C6, just below the array.
    EXPECT_EQ(b.wb.arrayAt(b.s, 5, 2), nullptr);
    EXPECT_EQ(b.wb.arrayAt(b.s, 0, 4), nullptr);  // an ordinary formula
    ASSERT_EQ(b.wb.arrays(b.s).size(), 1u);
    // A1:D9 contains all of C1:C5, so it passes. C5:D9 holds only C5, so it throws.
    EXPECT_NO_THROW(b.wb.refusePartOfArray(b.s, rect(u"A1:D9")));
    EXPECT_THROW(b.wb.refusePartOfArray(b.s, rect(u"C5:D9")), ArrayEditError);
    // A record copied out of its rectangle is an ordinary formula where it lands.
    const CellRecord copy = *b.cell(u"C2");
    // Row 0, column 6 is G1. The copied record keeps its formula text there but does not join the
    // array.
    b.wb.setCell(b.s, 0, 6, copy);
    EXPECT_EQ(b.wb.arrayAt(b.s, 0, 6), nullptr);
    EXPECT_EQ(b.formulaAt(u"G1"), "=LEN(A1:A5)*10");
}

}  // namespace
}  // namespace cellora::toolstest
