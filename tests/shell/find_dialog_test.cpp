// The Find and Replace dialog as the user drives it: its options kept between openings, Find
// Next in order and around, Find All with its list, Replace and Replace All as one step each.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Test fixture whose constructor turns on showDialogs before any test body runs, so the commands
// below open dialogs that the tests can fill in and read back.
struct FindFixture : AppFixture {
    FindFixture() { showDialogs = true; }
    // Looks the button up by the name given, clicks it, then settles so the dialog's work is done
    // before the caller checks; a failed ASSERT here ends only this helper, not the calling test.
    void click(const char* name) {
        auto* button = field<QAbstractButton>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
        settle();
    }
    QString status() { return field<QLabel>("status")->text(); }
    // Joins the sheet name, '!' and the cellText of the active row and column, giving strings like
    // Sheet1!B1 that the expectations compare.
    QString at() {
        return QString::fromStdU16String(sheet().name) + u'!' +
               QString::fromStdU16String(cellText(grid().active().r, grid().active().c));
    }
};

TEST(FindDialog, FindNextWalksTheMatchesAndWrapsAround) {
    FindFixture f;
    f.type(0, 0, "hit");
    f.type(0, 1, "hit");
    f.type(1, 0, "HIT");
    f.app.run("addSheet");
    f.type(2, 2, "hit");
    // The cell typed after addSheet turns up later as Sheet2!C3, so the first sheet is made active
    // again before the search starts.
    f.app.setActiveSheet(*f.wb().sheets()[0]);
    f.app.run("find");
    ASSERT_TRUE(f.dialog());
    EXPECT_EQ(f.dialog()->title(), "Find");
    EXPECT_TRUE(f.dialog()->isModeless());
    EXPECT_FALSE(f.field<QLineEdit>("with"));
    f.field<QLineEdit>("what")->setText("hit");

    QStringList visited;
    // Starting from A1, going by rows and ignoring case, the search visits B1, then A2 (HIT), then
    // wraps to A1 and B1; the fourth click shows the wrap.
    for (int i = 0; i < 4; ++i) {
        f.click("Find Next");
        visited << f.at();
    }
    EXPECT_EQ(visited.join(u' '), "Sheet1!B1 Sheet1!A2 Sheet1!A1 Sheet1!B1");

    // By columns from A1, the next match down column A is A2, which comes before B1.
    f.field<QComboBox>("search")->setCurrentIndex(1);  // By Columns
    f.grid().select(0, 0);
    f.click("Find Next");
    EXPECT_EQ(f.at(), "Sheet1!A2");
    // With case matched, A2's HIT drops out, so from B1 the search leaves Sheet1, finds Sheet2's
    // C3 and then wraps back to Sheet1's A1.
    f.field<QComboBox>("within")->setCurrentIndex(1);  // Workbook
    f.field<QCheckBox>("Match case")->setChecked(true);
    f.grid().select(0, 1);
    f.click("Find Next");
    EXPECT_EQ(f.at(), "Sheet2!C3");
    f.click("Find Next");
    EXPECT_EQ(f.at(), "Sheet1!A1");

    f.field<QLineEdit>("what")->setText("nothing like it");
    f.click("Find Next");
    EXPECT_EQ(f.status(), "We couldn't find what you were searching for.");

    // The options stay for the next opening.
    f.dialog()->press("Close");
    f.settle();
    // Replace opens the dialog titled Find and Replace, with the same text and choices as the Find
    // session above.
    f.app.run("replace");
    EXPECT_EQ(f.dialog()->title(), "Find and Replace");
    EXPECT_EQ(f.field<QLineEdit>("what")->text(), "nothing like it");
    EXPECT_TRUE(f.field<QCheckBox>("Match case")->isChecked());
    EXPECT_EQ(f.field<QComboBox>("within")->currentIndex(), 1);
    EXPECT_EQ(f.field<QComboBox>("search")->currentIndex(), 1);
}

TEST(FindDialog, FindAllListsAndGoes) {
    FindFixture f;
    // Values go straight into the workbook without typing; the 2,500 matches exceed the list's
    // 2,000 rows, while the status counts them all.
    for (int r = 0; r < 2500; ++r) f.wb().setValue(f.sheet(), r, 0, Value::text(u"match"));
    f.wb().setValue(f.sheet(), 7, 3, Value::number(1234));
    f.app.run("find");
    f.field<QLineEdit>("what")->setText("match");
    f.click("Find All");
    auto* list = f.field<QListWidget>("results");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 2000);
    EXPECT_EQ(f.status(), "2,500 cells found");
    EXPECT_EQ(list->item(1)->text(), "Sheet1!A2   match");
    // Emitting itemClicked acts as a click on the row; index 41 is the 42nd item, so the active
    // cell goes to A42.
    emit list->itemClicked(list->item(41));
    EXPECT_EQ(f.at(), "Sheet1!A42");
    // The number 1234 is found by its text, and a count of one uses the singular.
    f.field<QLineEdit>("what")->setText("1234");
    f.click("Find All");
    EXPECT_EQ(f.status(), "1 cell found");
}

TEST(FindDialog, ReplaceAndReplaceAllAreOneStepEach) {
    FindFixture f;
    f.type(0, 0, "=SUM(x1)");
    f.type(1, 0, "box");
    f.type(2, 0, "fox");
    f.app.run("replace");
    f.field<QLineEdit>("what")->setText("x");
    f.field<QLineEdit>("with")->setText("y");
    f.field<QComboBox>("lookIn")->setCurrentIndex(1);  // Formulas
    f.grid().select(1, 0);
    // Replace changes only the active cell A2 and moves on; Replace All then finds the two matches
    // left, in A1's formula and in A3.
    f.click("Replace");
    EXPECT_EQ(f.wb().getValue(f.sheet(), 1, 0).asText(), u"boy");
    EXPECT_EQ(f.wb().undoLabel(), u"Replace");
    EXPECT_EQ(f.at(), "Sheet1!A3");  // and on to the next match
    f.click("Replace All");
    EXPECT_EQ(f.status(), "2 replacements made.");
    EXPECT_EQ(f.sheet().get(0, 0)->formula(), u"SUM(y1)");
    EXPECT_EQ(f.wb().getValue(f.sheet(), 2, 0).asText(), u"foy");
    EXPECT_EQ(f.wb().undoLabel(), u"Replace All");
    // One undo takes back both Replace All changes, while A2 keeps its earlier single replacement.
    f.app.run("undo");
    EXPECT_EQ(f.sheet().get(0, 0)->formula(), u"SUM(x1)");
    EXPECT_EQ(f.wb().getValue(f.sheet(), 2, 0).asText(), u"fox");
    // The first Replace All makes the two changes again, leaving no x for the second one to find.
    f.click("Replace All");
    f.click("Replace All");
    EXPECT_EQ(f.status(), "0 replacements made.");
}

TEST(FindDialog, ShortcutsReachTheSheetButNotTheDialogsFields) {
    FindFixture f;
    f.type(0, 0, "1");
    f.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(f.dialog());
    EXPECT_TRUE(f.field<QLineEdit>("what")->hasFocus());
    // Ctrl+Z in the dialog's field is the field's own.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    // A1's typed cell still exists, so the sheet's undo did not run.
    EXPECT_TRUE(f.sheet().get(0, 0));
    // With the focus in the sheet the shortcuts work, and Escape closes the dialog.
    f.app.gridWidget().setFocus();
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(f.sheet().get(0, 0));
    f.key(Qt::Key_Escape);
    f.settle();
    EXPECT_FALSE(f.dialog());
    // Unlike Find, Go To opens as a modal dialog.
    f.key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(f.dialog());
    EXPECT_EQ(f.dialog()->title(), "Go To");
    EXPECT_FALSE(f.dialog()->isModeless());
}

}  // namespace
}  // namespace cellora::testing
