// The keyboard as a person uses it, through the window as the keyboard sends keys: navigation,
// typing and committing, cancelling, F2, Ctrl+Enter, pointing at cells and the suggestion list.

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "grid/cell_editor.h"
#include "grid/editor_popups.h"
#include "shell/chrome_button.h"
#include "shell/formula_bar.h"
#include "shell/status_bar.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// One step of a key sequence: a key with modifiers, or text typed key by key.
struct Step {
    // Key_unknown marks a text step. play tests text first, so a step with text ignores key and
    // mods.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    const char* text = nullptr;
};
// Builds a key step. The modifiers default to none, so K(Qt::Key_Return) is a plain Return.
Step K(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return {key, mods, nullptr};
}
// The text is typed key by key through the fixture. play reads it with fromLatin1, so only Latin-1
// text belongs here.
Step T(const char* text) {
    return {Qt::Key_unknown, Qt::NoModifier, text};
}
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;

// Parses A1-style text. The optional result is dereferenced directly, and the tables pass only
// literal cells such as "H3".
CellAddress at(const char* a1) {
    return *parseCellText(QString::fromLatin1(a1).toStdU16String());
}
// Takes a cell ("A1") or range text ("B2:C3", "B:C", "2:3") and gives the Rect compared with the
// grid's range.
Rect rect(const char* text) {
    return *parseRangeText(QString::fromLatin1(text).toStdU16String());
}

// A1:A10 hold 1..10, A20 holds 20, B2:C3 a block of texts and E5 one more.
void seed(AppFixture& f) {
    // type takes zero-based row and column, so r = 0..9 fills A1:A10 with 1..10. The empty run
    // A11:A19 is what the second Ctrl+Down jumps over to reach A20.
    for (int r = 0; r < 10; ++r) f.type(r, 0, QString::number(r + 1));
    f.type(19, 0, "20");
    f.type(1, 1, "b2");
    f.type(1, 2, "c2");
    f.type(2, 1, "b3");
    f.type(2, 2, "c3");
    f.type(4, 4, "x");
    // Clears the workbook's history once seeding is done, so the seed edits are not recorded in
    // it.
    f.wb().clearHistory();
}

// Runs the steps in order. A text step goes through typeKeys and a key step through key, with its
// modifiers.
void play(AppFixture& f, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (s.text) {
            f.typeKeys(QString::fromLatin1(s.text));
        } else {
            f.key(s.key, s.mods);
        }
    }
}

struct KeyCase {
    const char* name;
    const char* start;  // the selection before the keys, a cell or a range (active at its corner)
    std::vector<Step> steps;
    std::vector<std::pair<const char*, const char*>> cells;  // edit texts after the keys
    const char* range;                                       // the selection after the keys
    const char* active;
};

TEST(EditorKeys, SequencesGiveTheseCellsAndSelections) {
    // Worked cases. "ctrl end" from B2 lands on E20 because the last used row is 20 (A20) and the
    // last used column is E (E5), even though E20 itself is empty. In A1:B2, Return walks down
    // each column, A1→A2→B1→B2, and then wraps to A1. Tab walks each row, A1→B1→A2. Ctrl+A from A1
    // takes A1:C10 because B2:C3 touches the filled column A. Ctrl+Enter writes into every cell
    // and shifts relative references, so I1 gets =B1*2. "=5" then Down commits, because a number
    // is not a point to insert a reference.
    const KeyCase cases[] = {
        {"ctrl down to the data edge", "A1", {K(Qt::Key_Down, Ctrl)}, {}, "A10", "A10"},
        {"ctrl down over the gap",
         "A1",
         {K(Qt::Key_Down, Ctrl), K(Qt::Key_Down, Ctrl)},
         {},
         "A20",
         "A20"},
        {"ctrl up from the bottom",
         "A1",
         {K(Qt::Key_Down, Ctrl), K(Qt::Key_Down, Ctrl), K(Qt::Key_Down, Ctrl), K(Qt::Key_Up, Ctrl)},
         {},
         "A20",
         "A20"},
        {"ctrl right in an empty row", "A50", {K(Qt::Key_Right, Ctrl)}, {}, "XFD50", "XFD50"},
        {"ctrl shift down extends", "A1", {K(Qt::Key_Down, Ctrl | Shift)}, {}, "A1:A10", "A1"},
        {"shift arrows extend",
         "B2",
         {K(Qt::Key_Down, Shift), K(Qt::Key_Right, Shift)},
         {},
         "B2:C3",
         "B2"},
        {"home", "E5", {K(Qt::Key_Home)}, {}, "A5", "A5"},
        {"shift home extends", "E5", {K(Qt::Key_Home, Shift)}, {}, "A5:E5", "E5"},
        {"ctrl home", "E5", {K(Qt::Key_Home, Ctrl)}, {}, "A1", "A1"},
        {"ctrl end", "B2", {K(Qt::Key_End, Ctrl)}, {}, "E20", "E20"},
        {"end alone does nothing", "B2", {K(Qt::Key_End)}, {}, "B2", "B2"},
        {"enter walks the block",
         "A1:B2",
         {K(Qt::Key_Return), K(Qt::Key_Return), K(Qt::Key_Return)},
         {},
         "A1:B2",
         "B2"},
        {"enter wraps to the start",
         "A1:B2",
         {K(Qt::Key_Return), K(Qt::Key_Return), K(Qt::Key_Return), K(Qt::Key_Return)},
         {},
         "A1:B2",
         "A1"},
        {"tab walks the rows", "A1:B2", {K(Qt::Key_Tab), K(Qt::Key_Tab)}, {}, "A1:B2", "A2"},
        {"shift enter wraps backwards", "A1:B2", {K(Qt::Key_Return, Shift)}, {}, "A1:B2", "B2"},
        {"shift tab wraps backwards", "A1:B2", {K(Qt::Key_Backtab, Shift)}, {}, "A1:B2", "B2"},
        {"ctrl a takes the region", "A1", {K(Qt::Key_A, Ctrl)}, {}, "A1:C10", "A1"},
        {"ctrl space takes columns", "B2:C3", {K(Qt::Key_Space, Ctrl)}, {}, "B:C", "B2"},
        {"shift space takes rows", "B2:C3", {K(Qt::Key_Space, Shift)}, {}, "2:3", "B2"},
        {"typing and enter", "H3", {T("hello"), K(Qt::Key_Return)}, {{"H3", "hello"}}, "H4", "H4"},
        {"typing and tab", "H3", {T("5"), K(Qt::Key_Tab)}, {{"H3", "5"}}, "I3", "I3"},
        {"typing and shift tab",
         "H3",
         {T("6"), K(Qt::Key_Backtab, Shift)},
         {{"H3", "6"}},
         "G3",
         "G3"},
        {"typing and an arrow", "H3", {T("7"), K(Qt::Key_Up)}, {{"H3", "7"}}, "H2", "H2"},
        {"enter inside a block",
         "H3:I4",
         {T("8"), K(Qt::Key_Return)},
         {{"H3", "8"}},
         "H3:I4",
         "H4"},
        {"escape cancels", "A1", {T("99"), K(Qt::Key_Escape)}, {{"A1", "1"}}, "A1", "A1"},
        {"f2 appends",
         "A1",
         {K(Qt::Key_F2), T("5"), K(Qt::Key_Return)},
         {{"A1", "15"}},
         "A2",
         "A2"},
        {"arrows move the caret in edit mode",
         "A1",
         {K(Qt::Key_F2), K(Qt::Key_Left), T("9"), K(Qt::Key_Return)},
         {{"A1", "91"}},
         "A2",
         "A2"},
        {"alt enter breaks the line",
         "H3",
         {T("ab"), K(Qt::Key_Return, Alt), T("cd"), K(Qt::Key_Return)},
         {{"H3", "ab\ncd"}},
         "H4",
         "H4"},
        {"backspace opens an empty edit",
         "A2",
         {K(Qt::Key_Backspace), T("x"), K(Qt::Key_Return)},
         {{"A2", "x"}},
         "A3",
         "A3"},
        {"ctrl enter fills the selection",
         "H1:I2",
         {T("=A1*2"), K(Qt::Key_Return, Ctrl)},
         {{"H1", "=A1*2"}, {"I1", "=B1*2"}, {"H2", "=A2*2"}, {"I2", "=B2*2"}},
         "H1:I2",
         "H1"},
        {"arrows point after =",
         "H12",
         {T("="), K(Qt::Key_Down), K(Qt::Key_Down), K(Qt::Key_Return)},
         {{"H12", "=H14"}},
         "H13",
         "H13"},
        {"shift arrows point a range",
         "H12",
         {T("="), K(Qt::Key_Down), K(Qt::Key_Down), K(Qt::Key_Down, Shift), K(Qt::Key_Down, Shift),
          K(Qt::Key_Return)},
         {{"H12", "=H14:H16"}},
         "H13",
         "H13"},
        {"typing ends pointing",
         "H12",
         {T("="), K(Qt::Key_Right), T("+"), K(Qt::Key_Right), T("1"), K(Qt::Key_Return)},
         {{"H12", "=I12+1"}},
         "H13",
         "H13"},
        {"f2 points again",
         "H12",
         {T("="), K(Qt::Key_Right), T("+"), K(Qt::Key_F2), K(Qt::Key_Left), K(Qt::Key_Return)},
         {{"H12", "=I12+G12"}},
         "H13",
         "H13"},
        {"an arrow after a number commits",
         "H12",
         {T("=5"), K(Qt::Key_Down)},
         {{"H12", "=5"}},
         "H13",
         "H13"},
        {"tab accepts a suggestion",
         "H3",
         {T("=su"), K(Qt::Key_Tab), T("A1)"), K(Qt::Key_Return)},
         {{"H3", "=SUM(A1)"}},
         "H4",
         "H4"},
        {"down and enter accept another",
         "H3",
         {T("=su"), K(Qt::Key_Down), K(Qt::Key_Down), K(Qt::Key_Return), T("2)"),
          K(Qt::Key_Return)},
         {{"H3", "=SUMSQ(2)"}},
         "H4",
         "H4"},
        {"up wraps to the last suggestion",
         "H3",
         {T("=sumi"), K(Qt::Key_Up), K(Qt::Key_Tab), T("A1:A2,1,A1:A2)"), K(Qt::Key_Return)},
         {{"H3", "=SUMIFS(A1:A2,1,A1:A2)"}},
         "H4",
         "H4"},
    };
    for (const KeyCase& c : cases) {
        // Labels every failure in this iteration with the case name, since the expectations below
        // do not name the case.
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no edit, selection or scroll carries over from an earlier
        // case.
        AppFixture f;
        seed(f);
        const Rect start = rect(c.start);
        f.grid().selectRect(start);
        // settle is called before and after the steps. The checks read state only after the second
        // call.
        f.settle();
        play(f, c.steps);
        f.settle();
        // Every sequence ends by committing or cancelling, so no edit may still be open.
        EXPECT_FALSE(f.app.formulaEditing());
        for (const auto& [cell, text] : c.cells) {
            const CellAddress a = at(cell);
            // editorText is the text as it would be edited, not a computed value. For example,
            // =A1*2 is compared as written and "15" as typed.
            EXPECT_EQ(f.app.editorText(a.r, a.c), QString::fromLatin1(text)) << cell;
        }
        EXPECT_EQ(f.grid().range(), rect(c.range));
        EXPECT_EQ(f.grid().active(), at(c.active));
    }
}

TEST(EditorKeys, CtrlHomeScrollsToTheTopAndPageKeysMoveByAPane) {
    AppFixture f;
    f.grid().select(500, 30);
    // Starting far from the origin, Ctrl+Home must both move to A1 and bring both scroll offsets
    // back to 0.
    f.grid().scrollIntoView(500, 30);
    f.key(Qt::Key_Home, Ctrl);
    EXPECT_EQ(f.sheet().scrollX, 0);
    EXPECT_EQ(f.sheet().scrollY, 0);
    // Read once the view is back at the top. If 30 rows were visible, PageDown from A1 would land
    // on row index 29, the last row of the pane, and would scroll down.
    const int32_t rows = f.grid().visibleRowCount();
    f.key(Qt::Key_PageDown);
    EXPECT_EQ(f.grid().active(), (CellAddress{rows - 1, 0}));
    EXPECT_GT(f.sheet().scrollY, 0);
    f.key(Qt::Key_PageDown, Qt::AltModifier);  // sideways
    // Alt+PageDown keeps the row and moves the column from 0 by the visible column count minus
    // one.
    EXPECT_EQ(f.grid().active(), (CellAddress{rows - 1, f.grid().visibleColCount() - 1}));
}

TEST(EditorKeys, TypingOpensTheEditorInEnterModeAndShowsTheMode) {
    AppFixture f;
    // No cell is selected first. The typed text goes to the cell at 0,0, which is checked empty
    // after Escape.
    f.typeKeys("x");
    ASSERT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().text(), "x");
    EXPECT_EQ(f.app.editor().mode(), EditMode::Enter);
    EXPECT_EQ(f.app.statusBar().mode(), "Enter");
    EXPECT_EQ(f.app.formulaBar().edit().text(), "x");  // both fields hold the text
    EXPECT_TRUE(f.app.formulaBar().cancelButton().isVisible());
    EXPECT_TRUE(f.app.editor().box().isVisible());
    // F2 during an Enter-mode edit switches to Edit mode without ending the edit, and the status
    // bar shows the change.
    f.key(Qt::Key_F2);
    EXPECT_EQ(f.app.statusBar().mode(), "Edit");
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.app.statusBar().mode(), "Ready");
    // Escape discards the typed text, so get finds nothing stored at 0,0.
    EXPECT_FALSE(f.sheet().get(0, 0));

    // Ctrl and Alt combinations that nothing handles start nothing.
    f.key(Qt::Key_Q, Ctrl);
    f.key(Qt::Key_Q, Alt);
    EXPECT_FALSE(f.app.formulaEditing());
}

TEST(EditorKeys, PointingShowsPointModeAndOutlinesTheReference) {
    AppFixture f;
    f.grid().select(0, 0);
    f.typeKeys("=");
    // Right after "=" points instead of moving the caret, because the text ends in an operator. B1
    // is inserted and outlined as the only highlight.
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.app.editor().text(), "=B1");
    EXPECT_EQ(f.app.statusBar().mode(), "Point");
    EXPECT_TRUE(f.grid().pointMode);
    ASSERT_EQ(f.grid().referenceHighlights.size(), 1u);
    // Rect lists the top row, left column, bottom row and right column, so B1 is {0, 1, 0, 1}.
    EXPECT_EQ(f.grid().referenceHighlights[0].rect, (Rect{0, 1, 0, 1}));
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.app.editor().text(), "=C1");  // the pointed reference is replaced
    // Typing an operator ends pointing: the mode drops back to Edit and the grid leaves point
    // mode.
    f.typeKeys("*");
    EXPECT_EQ(f.app.statusBar().mode(), "Edit");
    EXPECT_FALSE(f.grid().pointMode);
}

TEST(EditorKeys, SuggestionsFollowTheTypingAndEscapeClosesOnlyTheList) {
    AppFixture f;
    f.typeKeys("=su");
    CellEditor& ed = f.app.editor();
    ASSERT_TRUE(ed.suggestionsShown());
    // "=su" offers six items, the same six labels that formula_assist_test lists for this
    // fragment.
    EXPECT_EQ(ed.suggestions()->items.size(), 6u);
    EXPECT_TRUE(ed.suggestionPopup().isVisible());
    f.typeKeys("mi");
    ASSERT_TRUE(ed.suggestionsShown());
    EXPECT_EQ(ed.suggestions()->items.size(), 2u);  // SUMIF, SUMIFS
    // The first Escape closes only the list and keeps the edit and its text. The second Escape
    // cancels the edit.
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(ed.suggestionsShown());
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(ed.text(), "=sumi");
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.app.formulaEditing());
}

TEST(EditorKeys, TheHintFollowsTheArgumentsAndHidesWithTheEdit) {
    AppFixture f;
    f.typeKeys("=SUM(");
    CellEditor& ed = f.app.editor();
    ASSERT_TRUE(ed.hintShown());
    EXPECT_EQ(ed.hintPopup().hint().text(), "SUM(number1, [number2], ...)");
    // bold is the index of the argument being typed. It is 0 for number1 right after "(", and 1
    // once a comma follows.
    EXPECT_EQ(ed.hintPopup().hint().bold, 0);
    EXPECT_TRUE(ed.hintPopup().isVisible());
    f.typeKeys("1,");
    EXPECT_EQ(ed.hint()->bold, 1);
    // Cancelling the edit hides the hint popup with it.
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(ed.hintPopup().isVisible());
}

TEST(EditorKeys, F4CyclesTheReferenceBeforeTheCaret) {
    AppFixture f;
    f.typeKeys("=A1");
    // Each F4 rewrites the reference that ends at the caret, one step through the cycle: A1, then
    // $A$1, then A$1.
    f.key(Qt::Key_F4);
    EXPECT_EQ(f.app.editor().text(), "=$A$1");
    f.key(Qt::Key_F4);
    EXPECT_EQ(f.app.editor().text(), "=A$1");
}

TEST(EditorKeys, TheFormulaBarAndTheCellHoldOneText) {
    AppFixture f;
    f.type(0, 0, "12");
    f.settle();
    // A click in the formula bar opens the edit in Edit mode, with typing routed to the bar.
    QTest::mouseClick(f.app.formulaBar().edit().viewport(), Qt::LeftButton);
    ASSERT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.statusBar().mode(), "Edit");
    EXPECT_TRUE(f.app.editor().typingInBar());
    QPlainTextEdit& bar = f.app.formulaBar().edit();
    QTextCursor end = bar.textCursor();
    end.movePosition(QTextCursor::End);
    // The caret is placed at the end explicitly, so "3" appends to "12". The cell field must then
    // mirror the bar's text.
    bar.setTextCursor(end);
    f.typeKeys("3");
    EXPECT_EQ(f.app.editor().cellField().toPlainText(), "123");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.app.editorText(0, 0), "123");
}

TEST(EditorKeys, TheBoxGrowsToTheRightEdgeAndThenWraps) {
    AppFixture f;
    f.grid().select(0, 2);
    f.typeKeys("a");
    // With one letter, the box starts at column C's left edge and is at least as wide as that
    // column.
    const QRect small = f.app.editor().box().geometry();
    EXPECT_EQ(small.left(), int(f.grid().colX(2)));
    EXPECT_GE(small.width(), int(f.grid().colW(2)));
    // 300 w's cannot fit on one line. The box's right edge is expected to stay at or left of W() -
    // 2, and the box grows taller instead.
    f.typeKeys(QString(300, u'w').toLatin1().constData());
    const QRect wide = f.app.editor().box().geometry();
    EXPECT_LE(wide.right(), f.grid().W() - 2);
    EXPECT_GT(wide.height(), small.height());  // the text wraps and the box grows down
}

}  // namespace
}  // namespace cellora::testing
