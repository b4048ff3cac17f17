/*
 * Tests the workbook's undo history. transact groups edits into one labelled entry, and
 * recalculation and onChange wait for its commit. Undo and redo restore cells and recalculate
 * dependents, and nested calls fold into the outermost entry. Snapshot entries restore structures
 * edited directly, a throwing action still commits, and the stack is limited by count and by size.
 * Book pairs a workbook with its first sheet and counts onChange calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/workbook.h"

using namespace cellora;

namespace {

Value num(double d) {
    return Value::number(d);
}

struct Book {
    Workbook wb;
    // s relies on wb being declared above it, since members are initialised in declaration order.
    Sheet& s = *wb.sheets()[0];
    int changes = 0;
    Book() {
        wb.onChange = [this] { ++changes; };
    }
    Value at(int r, int c) { return wb.getValue(s, r, c); }
};

}  // namespace

TEST(History, JournalEntryUndoesAndRedoes) {
    Book b;
    b.wb.setValue(b.s, 0, 0, num(1));  // outside any transaction: no entry, no onChange
    EXPECT_FALSE(b.wb.canUndo());
    EXPECT_EQ(b.changes, 0);
    b.wb.setCell(b.s, 0, 1, CellRecord::ofFormula(u"A1*10"));

    b.wb.transact(u"Typing", [&] {
        b.wb.setValue(b.s, 0, 0, num(2));
        // Two writes to one cell make one journal record holding the value from before the
        // transaction, so undo brings back 1.
        b.wb.setValue(b.s, 0, 0, num(3));  // journalled once
        EXPECT_EQ(b.at(0, 1), num(10));    // recalculation waits for the commit
    });
    EXPECT_EQ(b.at(0, 1), num(30));
    ASSERT_EQ(b.wb.undoStack().size(), 1u);
    EXPECT_EQ(b.wb.undoStack()[0].size, 1);
    EXPECT_EQ(b.wb.undoLabel(), u"Typing");
    EXPECT_EQ(b.changes, 1);

    const uint64_t version = b.wb.dataVersion();
    auto info = b.wb.undo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->label, u"Typing");
    // The rect returned by undo spans the cells the entry changed, here only A1.
    EXPECT_EQ(info->rect, (Rect{0, 0, 0, 0}));
    EXPECT_EQ(b.at(0, 0), num(1));
    EXPECT_EQ(b.at(0, 1), num(10));          // dependents recalculated
    EXPECT_GT(b.wb.dataVersion(), version);  // undo counts as a data change
    EXPECT_EQ(b.wb.redoLabel(), u"Typing");

    b.wb.redo();
    EXPECT_EQ(b.at(0, 0), num(3));
    EXPECT_EQ(b.at(0, 1), num(30));
    // The commit, the undo and the redo each call onChange once.
    EXPECT_EQ(b.changes, 3);
}

TEST(History, UndoOfAFormulaRestoresTheConstant) {
    Book b;
    b.wb.setValue(b.s, 0, 0, num(5));
    b.wb.setCell(b.s, 0, 1, CellRecord::ofFormula(u"A1+1"));
    b.wb.transact(u"Typing", [&] { b.wb.setCell(b.s, 0, 0, CellRecord::ofFormula(u"2*3")); });
    EXPECT_EQ(b.at(0, 1), num(7));
    b.wb.undo();
    EXPECT_FALSE(b.s.get(0, 0)->hasFormula());
    // B1 recalculates from the restored constant: 5+1 = 6.
    EXPECT_EQ(b.at(0, 1), num(6));
}

TEST(History, NewActionEndsRedo) {
    Book b;
    b.wb.transact(u"One", [&] { b.wb.setValue(b.s, 0, 0, num(1)); });
    b.wb.transact(u"Two", [&] { b.wb.setValue(b.s, 0, 0, num(2)); });
    b.wb.undo();
    EXPECT_TRUE(b.wb.canRedo());
    b.wb.transact(u"Three", [&] { b.wb.setValue(b.s, 1, 0, num(3)); });
    // The new entry clears the redo stack, so the undone "Two" cannot come back.
    EXPECT_FALSE(b.wb.canRedo());
    EXPECT_EQ(b.wb.undoLabel(), u"Three");
}

TEST(History, NestingGivesOneEntryWithTheOuterLabel) {
    Book b;
    b.wb.transact(u"Outer", [&] {
        b.wb.setValue(b.s, 0, 0, num(1));
        b.wb.transact(u"Inner", [&] { b.wb.setValue(b.s, 1, 0, num(2)); });
    });
    ASSERT_EQ(b.wb.undoStack().size(), 1u);
    EXPECT_EQ(b.wb.undoLabel(), u"Outer");
    EXPECT_EQ(b.changes, 1);
    b.wb.undo();
    // Undo removes both cells, the inner one included, leaving the sheet with no cell records.
    EXPECT_EQ(b.s.cells.size(), 0u);
}

TEST(History, InnerSnapshotKeepsEarlierCellWrites) {
    Book b;
    StyleRecord bold;
    bold.bold = true;
    const StyleId style = b.wb.styleIndex(bold);
    b.wb.setValue(b.s, 0, 0, num(1));
    b.wb.transact(u"Format Cells", [&] {
        b.wb.setStyle(b.s, 0, 0, style);
        b.wb.transact(
            u"Merge",
            [&] {
                // The merge list is edited directly, so only the snapshot asked for by the third
                // argument can restore it.
                b.s.merges.push_back(Rect{0, 0, 1, 1});
            },
            true);
    });
    ASSERT_EQ(b.wb.undoStack().size(), 1u);
    // The outer entry becomes a snapshot, yet undo still restores the style set before the inner
    // call.
    ASSERT_TRUE(b.wb.undoStack()[0].snapshot);
    b.wb.undo();
    EXPECT_TRUE(b.s.merges.empty());
    EXPECT_EQ(b.s.get(0, 0)->s, 0u);
    b.wb.redo();
    EXPECT_EQ(b.s.merges.size(), 1u);
    EXPECT_EQ(b.s.get(0, 0)->s, style);
}

TEST(History, SnapshotBringsBackADeletedSheet) {
    Book b;
    Sheet& second = b.wb.addSheet(u"Notes");
    b.wb.setValue(second, 2, 2, num(9));
    second.comments.push_back(CommentRecord{2, 2, u"me", u"hello"});
    b.wb.setName(u"Local", u"$C$3", second.id);
    b.wb.setCell(b.s, 0, 0, CellRecord::ofFormula(u"Notes!C3"));

    b.wb.transact(
        u"Delete sheet",
        [&] {
            auto& list = b.wb.sheetList();
            // The sheet is removed from the list directly, then dependencies are rebuilt and a
            // full recalculation is requested, so the formula reading it shows #REF!.
            list.erase(list.begin() + 1);
            b.wb.deleteName(u"Local", second.id);
            b.wb.rebuildDeps();
            b.wb.requestFullRecalc();
        },
        true);
    EXPECT_EQ(b.wb.sheets().size(), 1u);
    EXPECT_EQ(b.at(0, 0), Value::error(ErrorCode::Ref));

    b.wb.undo();
    ASSERT_EQ(b.wb.sheets().size(), 2u);
    // Undo brings back the same Sheet object that second still refers to, with its comments and
    // its sheet-level name, which is found without regard to case.
    EXPECT_EQ(b.wb.sheets()[1], &second);
    EXPECT_EQ(second.comments.size(), 1u);
    EXPECT_NE(b.wb.getName(u"local", &second), nullptr);
    EXPECT_EQ(b.at(0, 0), num(9));
    b.wb.redo();
    EXPECT_EQ(b.wb.sheets().size(), 1u);
}

TEST(History, FailingActionStillCommits) {
    Book b;
    EXPECT_THROW(b.wb.transact(u"Broken", [&] { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_FALSE(b.wb.canUndo());
    // An action that throws still commits: onChange fires and no transaction stays open, though a
    // transaction that changed nothing adds no undo entry.
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(b.wb.transaction(), nullptr);

    EXPECT_THROW(b.wb.transact(u"Half",
                               [&] {
                                   b.wb.setValue(b.s, 0, 0, num(1));
                                   throw std::runtime_error("no");
                               }),
                 std::runtime_error);
    // Writes made before the throw form an entry that undo can reverse.
    EXPECT_EQ(b.wb.undoLabel(), u"Half");
    b.wb.undo();
    EXPECT_EQ(b.s.get(0, 0), nullptr);
}

TEST(History, Limits) {
    Book b;
    for (int i = 0; i < 201; ++i) {
        b.wb.transact(u"Step " + asciiToU16(std::to_string(i)),
                      [&] { b.wb.setValue(b.s, 0, 0, num(i)); });
    }
    // At most 200 entries are kept, so the first one, Step 0, is dropped.
    EXPECT_EQ(b.wb.undoStack().size(), 200u);
    EXPECT_EQ(b.wb.undoLabel(), u"Step 200");
    EXPECT_EQ(b.wb.undoStack().front().label, u"Step 1");

    // Two snapshot entries of 1,500,000 cells each: only the newer stays.
    Book big;
    // 150000 rows by 10 columns gives the 1,500,000 cells each snapshot holds.
    for (int r = 0; r < 150000; ++r) {
        for (int c = 0; c < 10; ++c)
            big.wb.putRaw(big.s, cellKeyOf(r, c), CellRecord::ofValue(num(r)));
    }
    big.wb.transact(
        u"Insert rows", [] {}, true);
    big.wb.transact(
        u"Insert rows", [] {}, true);
    EXPECT_EQ(big.wb.undoStack().size(), 1u);
    // An entry's size counts its cells.
    EXPECT_EQ(big.wb.undoStack()[0].size, 1500000);
}
