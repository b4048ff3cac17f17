// An array formula in the window: whichever way the user writes into part of one, the engine's
// refusal reaches the user as a message, the array stays as it was, and the program goes on.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <functional>

#include "shell/formula_bar.h"
#include "shell/status_bar.h"
#include "tests/shell/app_fixture.h"
#include "tests/shell/widgets/widget_harness.h"

namespace cellora::testing {
namespace {

// Each case writes into part of an array formula in a different way, through keys, commands, menus
// or real dialogs. The engine refuses, and the message the user sees depends on the route: a bare
// refusal for typing, a command failure from the dispatcher, a paste or dialog prefix otherwise.
// After every case the array must be whole, the undo history unchanged, and typing must still
// work. These message constants are the expected texts.
const QString Refusal = QStringLiteral("You can't change part of an array.");
const QString CommandRefusal =
    QStringLiteral("Sorry, that command could not be completed.\n\n") + Refusal;
const QString SortDialogRefusal = QStringLiteral("Something went wrong.\n\n") + Refusal;

// A1:A5 the words a, bb, ccc, dd, eeee; C1:C5 the array formula LEN(A1:A5)*10.
struct ArrayFixture : AppFixture {
    // The word lengths 1, 2, 3, 2 and 4 times 10 give the array's values 10, 20, 30, 20 and 40.
    // Rect{0, 2, 4, 2} spans rows 0 to 4 of column C.
    ArrayFixture() {
        const char* words[] = {"a", "bb", "ccc", "dd", "eeee"};
        for (int32_t r = 0; r < 5; ++r) type(r, 0, QString::fromLatin1(words[r]));
        wb().setArrayFormula(sheet(), Rect{0, 2, 4, 2}, u"LEN(A1:A5)*10");
        settle();
    }
    // Presses a button of the topmost dialog found by object name, failing the test if the dialog
    // has no such button.
    void click(const char* name) {
        auto* button = field<QAbstractButton>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
        settle();
    }
    // C1:C5 as one array and its values.
    void expectArrayWhole(const char* what) {
        for (int32_t r = 0; r < 5; ++r) {
            // Every one of the five cells must report the same array rectangle and formula text,
            // not a copy of its own.
            const Formula* f = wb().arrayAt(sheet(), r, 2);
            ASSERT_NE(f, nullptr) << what;
            EXPECT_EQ(*f->arrayRect(), (Rect{0, 2, 4, 2})) << what;
            EXPECT_EQ(f->text(), u"LEN(A1:A5)*10") << what;
        }
        std::vector<double> values;
        for (int32_t r = 0; r < 5; ++r) values.push_back(wb().getValue(sheet(), r, 2).asNumber());
        EXPECT_EQ(values, (std::vector<double>{10, 20, 30, 20, 40})) << what;
    }
};

TEST(ArrayRefusal, EveryWayIntoPartOfAnArrayShowsTheRefusal) {
    const struct {
        const char* what;
        std::function<void(ArrayFixture&)> act;
        QString message;
        bool editorStays;  // the typed text stays to be corrected
        // An optional step run before the undo label is captured, for set-up that itself adds
        // history.
        std::function<void(ArrayFixture&)> prepare = {};
    } cases[] = {
        {"typing into one cell",
         [](ArrayFixture& f) {
             f.grid().select(2, 2);
             f.typeKeys("5");
             f.key(Qt::Key_Return);
         },
         Refusal, true},
        {"typing into several cells with Ctrl+Enter",
         [](ArrayFixture& f) {
             // The multi-cell selection is meant to overlap the array only in part; Ctrl+Enter
             // writes into all of it.
             f.grid().select(1, 2, 2, 3);
             f.typeKeys("5");
             f.key(Qt::Key_Return, Qt::ControlModifier);
         },
         Refusal, true},
        {"the Delete key",
         [](ArrayFixture& f) {
             f.grid().select(3, 2);
             f.key(Qt::Key_Delete);
         },
         CommandRefusal, false},
        {"dragging the fill handle",
         [](ArrayFixture& f) {
             // Calls the fill handle's completion directly, as if a drag had ended.
             f.app.fillDone(Rect{0, 0, 1, 0}, FillDir::Right, 2);
         },
         CommandRefusal, false},
        {"Fill Right",
         [](ArrayFixture& f) {
             // Fill Right over A1:C2 writes into C1:C2, two of the array's five cells.
             f.grid().select(0, 0, 1, 2);
             f.app.run("fill", "right");
         },
         CommandRefusal, false},
        {"inserting rows through it",
         [](ArrayFixture& f) {
             // A row inserted at row 3 would split the array.
             f.grid().selectRows(2, 2);
             f.app.run("insertRows");
         },
         CommandRefusal, false},
        {"pasting over part of it",
         [](ArrayFixture& f) {
             f.grid().select(0, 0, 1, 0);
             f.app.run("copy");
             f.grid().select(3, 2);
             // Pasting the two copied cells at C4 covers C4:C5, the array's bottom two cells.
             f.app.run("paste");
         },
         QStringLiteral("The paste could not be completed: ") + Refusal, false},
        {"the Sort dialog",
         [](ArrayFixture& f) {
             // `showDialogs` makes the Sort dialog open for real, so its controls can be set and
             // OK pressed.
             f.showDialogs = true;
             f.grid().select(0, 0, 4, 2);
             f.app.run("sortDialog");
             f.field<QComboBox>("order0")->setCurrentIndex(1);  // descending
             ASSERT_TRUE(f.dialog()->press("OK"));
             f.showDialogs = false;
         },
         SortDialogRefusal, false},
        {"sorting from a filter button",
         [](ArrayFixture& f) {
             // Opens column A's filter menu as if its header button at this rectangle were
             // clicked. The `prepare` step below turns the filter on over A1:C5 first.
             f.app.filterButton(0, QRect(10, 40, 16, 16));
             MenuRow* row = widgettest::menuRow(&f.app.window(), "Sort Z to A");
             ASSERT_NE(row, nullptr);
             QTest::mouseClick(row, Qt::LeftButton);
         },
         CommandRefusal, false,
         [](ArrayFixture& f) {
             f.grid().select(0, 0, 4, 2);
             f.app.run("filter");
         }},
        {"Replace in one of its cells",
         [](ArrayFixture& f) {
             f.showDialogs = true;
             f.app.run("replace");
             f.field<QLineEdit>("what")->setText("*10");
             f.field<QLineEdit>("with")->setText("*100");
             // Looking in formulas makes "*10" match the array's text, and only C3 is selected for
             // Replace.
             f.field<QComboBox>("lookIn")->setCurrentIndex(1);  // Formulas
             f.grid().select(2, 2);
             f.click("Replace");
             f.showDialogs = false;
         },
         CommandRefusal, false},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case keeps one case's dialogs, edits and history out of the
        // next.
        ArrayFixture f;
        if (c.prepare) c.prepare(f);
        const auto label = f.wb().undoLabel();
        c.act(f);
        f.settle();
        ASSERT_FALSE(f.asked.empty()) << c.what;
        EXPECT_EQ(f.asked.back().title, "Cellora") << c.what;
        EXPECT_EQ(f.asked.back().text, c.message) << c.what;
        EXPECT_EQ(f.app.formulaEditing(), c.editorStays) << c.what;
        if (c.editorStays) {
            // The typed "5" stays in the editor and the status bar repeats the refusal. Escape
            // then abandons the edit.
            EXPECT_EQ(f.app.editor().text(), "5") << c.what;
            EXPECT_EQ(f.app.statusBar().message(), Refusal) << c.what;
            f.key(Qt::Key_Escape);
        }
        // The Sort dialog stays open after its refusal, as after any failure of its button.
        if (Dialog* d = f.dialog()) EXPECT_TRUE(d->press("Close") || d->press("Cancel"));
        f.settle();
        f.expectArrayWhole(c.what);
        EXPECT_EQ(f.wb().undoLabel(), label) << c.what;  // the refusal left no entry
        // The program goes on, and so does the array.
        f.grid().select(0, 0);
        f.typeKeys("aaaaa");
        f.key(Qt::Key_Return);
        // A1 now holds five letters: 5 * 10 = 50 in C1, so the array still recalculates.
        EXPECT_EQ(f.wb().getValue(f.sheet(), 0, 2).asNumber(), 50) << c.what;
    }
}

TEST(ArrayRefusal, TheWholeArrayClearsAndItsCellsShowTheFormulaInBraces) {
    ArrayFixture f;
    f.grid().select(3, 2);
    f.settle();
    // Any cell of an array shows the shared formula in braces.
    EXPECT_EQ(f.app.formulaBar().edit().text(), "{=LEN(A1:A5)*10}");
    // Committing the formula as shown changes nothing.
    f.key(Qt::Key_F2);
    f.key(Qt::Key_Return);
    EXPECT_FALSE(f.app.formulaEditing());
    f.expectArrayWhole("an unchanged edit");
    // Selecting all five cells of C1:C5 is the whole array, so Delete raises no message and clears
    // it.
    const std::size_t asked = f.asked.size();
    f.grid().select(0, 2, 4, 2);
    f.key(Qt::Key_Delete);
    EXPECT_EQ(f.asked.size(), asked);
    EXPECT_FALSE(f.sheet().get(2, 2));
    f.app.run("undo");
    f.expectArrayWhole("after undo");
}

}  // namespace
}  // namespace cellora::testing
