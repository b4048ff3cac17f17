// Commands meeting an open cell edit: the edit is committed in place before anything that writes
// (or the command does not run), view toggles leave it open, cut, copy and paste work on its
// text; Ctrl+Enter checks before it closes the edit; functions and AutoSum write into it; undo
// and redo from the keyboard and the quick access toolbar.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <set>

#include "grid/cell_editor.h"
#include "shell/chrome_button.h"
#include "shell/title_bar.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

std::set<std::u16string> columnTexts(AppFixture& f, int32_t c, int32_t rows) {
    std::set<std::u16string> out;
    for (int32_t r = 0; r < rows; ++r) out.insert(f.app.editorText(r, c).toStdU16String());
    return out;
}

TEST(EditCommands, ACommandThatWritesCommitsTheEditWhereItWasTyped) {
    AppFixture f;
    const char* names[] = {"three", "one", "two"};
    for (int32_t r = 0; r < 3; ++r) {
        f.type(r, 0, QString::number(r == 0 ? 3 : r == 1 ? 1 : 2));
        f.type(r, 1, names[r]);
    }
    f.grid().select(1, 1);  // "one", beside 1
    f.typeKeys("uno");
    f.app.run("sort", "asc");
    EXPECT_FALSE(f.app.formulaEditing());
    EXPECT_EQ(columnTexts(f, 1, 3), (std::set<std::u16string>{u"three", u"two", u"uno"}));
    for (int32_t r = 0; r < 3; ++r) {
        if (f.app.editorText(r, 1) == "uno") {
            EXPECT_EQ(f.app.editorText(r, 0), "1");
        }
    }
    // The Enter that would have ended the edit now only moves.
    f.key(Qt::Key_Return);
    EXPECT_EQ(columnTexts(f, 1, 3), (std::set<std::u16string>{u"three", u"two", u"uno"}));
    EXPECT_TRUE(f.app.editorText(3, 1).isEmpty());
}

TEST(EditCommands, AnEditThatCannotBeCommittedStopsTheCommand) {
    AppFixture f;
    f.type(0, 0, "2");
    f.type(1, 0, "1");
    f.grid().select(0, 1);
    f.typeKeys("=SUM(1");
    const std::size_t asked = f.asked.size();
    f.app.run("sort", "asc");
    f.app.run("addSheet");
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().text(), "=SUM(1");
    EXPECT_EQ(f.app.editorText(0, 0), "2");  // not sorted
    EXPECT_EQ(f.wb().sheets().size(), 1u);
    ASSERT_EQ(f.asked.size(), asked + 2);
    EXPECT_TRUE(f.asked.back().text.startsWith("There's a problem with this formula."));
    EXPECT_FALSE(f.app.confirmClose());  // nor does the window close over it
    EXPECT_TRUE(f.app.formulaEditing());

    f.typeKeys(")");
    f.answer = [](const DialogRequest&) { return DialogAnswer{"Don't Save", {}}; };
    EXPECT_TRUE(f.app.confirmClose());
    EXPECT_EQ(f.app.editorText(0, 1), "=SUM(1)");
}

TEST(EditCommands, ViewTogglesLeaveTheEditOpen) {
    AppFixture f;
    f.typeKeys("abc");
    f.app.run("gridlines");
    f.app.run("headings");
    f.app.run("zoom", 150);
    f.app.run("showFormulas");
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().text(), "abc");
    EXPECT_FALSE(f.app.gridlines);
    EXPECT_FALSE(f.sheet().get(0, 0));
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.app.editorText(0, 0), "abc");
}

TEST(EditCommands, CutCopyAndPasteWorkOnTheEditedText) {
    AppFixture f;
    f.type(0, 0, "kept");
    f.grid().select(1, 0);
    f.typeKeys("hello world");
    f.app.editor().cellField().selectAll();
    f.app.run("copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello world");
    f.app.run("cut");
    EXPECT_EQ(f.app.editor().text(), "");
    f.app.run("paste");
    f.app.run("paste");
    EXPECT_EQ(f.app.editor().text(), "hello worldhello world");
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editorText(0, 0), "kept");
    EXPECT_FALSE(f.sheet().get(1, 0));
}

TEST(EditCommands, CtrlEnterChecksBeforeItClosesTheEdit) {
    AppFixture f;
    // Too many cells: the guard's message, and the text stays to be committed elsewhere.
    f.grid().selectCols(0, 0);
    f.typeKeys("5");
    f.key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(f.asked.empty());
    EXPECT_EQ(f.asked.back().text,
              "Filling a selection is limited to 500,000 cells at a time. Select a smaller range "
              "and try again.");
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().text(), "5");
    f.key(Qt::Key_Escape);

    // A formula that does not read: the editor keeps it for correction.
    f.grid().select(0, 7, 2, 7);  // H1:H3
    f.typeKeys("=SUM(");
    f.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(f.asked.back().text.startsWith("There's a problem with this formula."));
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().text(), "=SUM(");
    EXPECT_FALSE(f.sheet().get(0, 7));

    f.typeKeys("G1)");
    f.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editorText(2, 7), "=SUM(G3)");
    EXPECT_EQ(f.wb().undoLabel(), u"Fill");
    f.key(Qt::Key_Z, Qt::ControlModifier);
    for (int32_t r = 0; r < 3; ++r) EXPECT_FALSE(f.sheet().get(r, 7));
}

TEST(EditCommands, FunctionNamesGoIntoTheEditedFormula) {
    AppFixture f;
    f.app.run("insertFn", "ROUND");
    ASSERT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().text(), "=ROUND(");
    EXPECT_EQ(f.app.editor().mode(), EditMode::Edit);
    f.typeKeys("1");
    f.app.run("insertFn", "ABS");
    EXPECT_EQ(f.app.editor().text(), "=ROUND(1ABS(");
    f.key(Qt::Key_Escape);

    f.typeKeys("abc");
    f.app.run("insertFn", "PI");
    EXPECT_EQ(f.app.editor().text(), "=PI(");
    EXPECT_EQ(f.app.editor().caret(), 4);
    EXPECT_FALSE(f.sheet().get(0, 0));  // nothing committed
    EXPECT_FALSE(f.wb().canUndo());
}

TEST(EditCommands, AutoSumWritesIntoTheEditor) {
    AppFixture f;
    f.grid().select(4, 4);
    f.app.run("autosum");
    ASSERT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().text(), "=SUM(");
    EXPECT_EQ(f.app.editor().mode(), EditMode::Enter);
    f.app.run("autosum", "max");
    EXPECT_EQ(f.app.editor().text(), "=SUM(MAX(");
    EXPECT_FALSE(f.sheet().get(4, 4));
}

TEST(EditCommands, UndoAndRedoFromTheKeyboardAndTheToolbar) {
    AppFixture f;
    f.typeKeys("5");
    f.key(Qt::Key_Return);
    f.typeKeys("6");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.app.editorText(1, 0), "6");
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(f.sheet().get(1, 0));
    f.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.app.editorText(1, 0), "6");
    f.settle();
    f.app.titleBar().undoButton().click();
    EXPECT_FALSE(f.sheet().get(1, 0));
    f.settle();
    f.app.titleBar().redoButton().click();
    EXPECT_EQ(f.app.editorText(1, 0), "6");

    // While an edit is open the toolbar's undo leaves the workbook alone.
    f.typeKeys("7");
    f.app.titleBar().undoButton().click();
    EXPECT_EQ(f.app.editorText(1, 0), "6");
    EXPECT_TRUE(f.app.formulaEditing());
}

}  // namespace
}  // namespace cellora::testing
