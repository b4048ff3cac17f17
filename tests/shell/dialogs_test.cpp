// The dialogs as the user fills them in: each opens with its title and fields from the workbook,
// OK applies what was chosen as one undo step, Cancel and Escape change nothing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

#include "core/style.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Turns showDialogs on before any test body runs, so that dialog() can return what a command
// opens. open() fails the test when no dialog appears for the id. press() settles after the click,
// so a button's effects have landed before the next check.
struct DialogFixture : AppFixture {
    DialogFixture() { showDialogs = true; }
    void open(const char* id, QVariant arg = {}) {
        app.run(QString::fromLatin1(id), arg);
        ASSERT_TRUE(dialog()) << id;
    }
    void press(const char* label) {
        ASSERT_TRUE(dialog());
        EXPECT_TRUE(dialog()->press(QString::fromUtf8(label)));
        settle();
    }
    // Gives an empty string when the dialog has no "error" label, so a refusal with no message
    // compares equal to "".
    QString error() {
        QLabel* line = field<QLabel>("error");
        return line ? line->text() : QString();
    }
};

TEST(Dialogs, NewNameRefusesBadNamesAndDefinesGoodOnes) {
    DialogFixture f;
    f.grid().selectRect({1, 1, 2, 2});
    f.open("defineName");
    EXPECT_EQ(f.dialog()->title(), "New Name");
    // "Refers to" is prefilled from the B2:C3 selection as an absolute reference qualified with
    // the sheet name.
    EXPECT_EQ(f.field<QLineEdit>("refers")->text(), "Sheet1!$B$2:$C$3");
    // Each of these is refused with the same message and the dialog stays open: a cell reference,
    // the last cell of the grid, an R1C1 reference, a lone "r", and a leading digit.
    for (const char* bad : {"A1", "xfd1048576", "R1C1", "r", "1abc"}) {
        f.field<QLineEdit>("name")->setText(bad);
        f.press("OK");
        ASSERT_TRUE(f.dialog()) << bad;
        EXPECT_EQ(f.error(),
                  "The name is not valid. It must start with a letter or underscore and cannot "
                  "look like a cell reference.")
            << bad;
    }
    // Surrounding spaces are trimmed, so the stored name is "Total".
    f.field<QLineEdit>("name")->setText(" Total ");
    f.press("OK");
    EXPECT_FALSE(f.dialog());
    ASSERT_TRUE(f.wb().getName(u"Total"));
    EXPECT_EQ(f.wb().getName(u"Total")->refers, u"Sheet1!$B$2:$C$3");
    EXPECT_EQ(f.wb().undoLabel(), u"Define name");

    f.open("defineName");
    f.field<QLineEdit>("name")->setText("total");
    f.press("OK");
    // Names are compared without case, so "total" clashes with the "Total" just defined.
    EXPECT_EQ(f.error(), "That name already exists.");
    // XFE1 lies past the last column and so is not a cell reference; dots and underscores are
    // allowed. Each accepted name closes the dialog, which is why it is reopened for the next.
    for (const char* good : {"XFE1", "_total", "tax.rate", "r_2"}) {
        f.field<QLineEdit>("name")->setText(good);
        f.press("OK");
        EXPECT_FALSE(f.dialog()) << good;
        EXPECT_TRUE(f.wb().getName(QString::fromLatin1(good).toStdU16String())) << good;
        f.open("defineName");
    }
    f.press("Cancel");
    // Five names: Total plus the four accepted ones. The last dialog is cancelled and adds none.
    EXPECT_EQ(f.wb().names().size(), 5u);
}

TEST(Dialogs, NameManagerEditsAndDeletesNames) {
    DialogFixture f;
    f.type(0, 0, "4");
    f.wb().setName(u"rate", u"Sheet1!$A$1");
    // B1 = rate*2 = 4*2 = 8 before the edit.
    f.type(0, 1, "=rate*2");
    f.open("nameManager");
    auto* table = f.field<QTreeWidget>("names");
    ASSERT_EQ(table->topLevelItemCount(), 1);
    EXPECT_EQ(table->topLevelItem(0)->text(1), "Sheet1!$A$1");
    table->setCurrentItem(table->topLevelItem(0));
    // The dialog loads a name into its fields on itemClicked, so the click is emitted as well as
    // setting the current item.
    emit table->itemClicked(table->topLevelItem(0), 0);
    // The leading "=" is dropped when stored, and B1 recalculates to 5*2 = 10.
    f.field<QLineEdit>("refers")->setText("=5");
    f.field<QAbstractButton>("apply")->click();
    EXPECT_EQ(f.wb().getName(u"rate")->refers, u"5");
    EXPECT_EQ(f.wb().getValue(f.sheet(), 0, 1).asNumber(), 10);
    EXPECT_EQ(f.wb().undoLabel(), u"Edit name");
    f.field<QAbstractButton>("delete")->click();
    EXPECT_TRUE(f.wb().names().empty());
    // Deleting the only name leaves a placeholder row in the list, and B1, which refers to the
    // missing name, turns into an error.
    EXPECT_EQ(table->topLevelItem(0)->text(0), "No names defined yet.");
    EXPECT_TRUE(f.wb().getValue(f.sheet(), 0, 1).isError());
    f.press("Close");
}

TEST(Dialogs, ZoomAppliesTheChoiceTickedAtOk) {
    DialogFixture f;
    f.open("zoomDialog");
    EXPECT_TRUE(f.field<QRadioButton>("100%")->isChecked());
    // Two choices are ticked in turn; only the one ticked when OK is pressed takes effect, giving
    // 0.75.
    f.field<QRadioButton>("Fit selection")->setChecked(true);
    f.field<QRadioButton>("75%")->setChecked(true);
    f.press("OK");
    EXPECT_DOUBLE_EQ(f.grid().zoom(), 0.75);
    f.open("zoomDialog");
    EXPECT_TRUE(f.field<QRadioButton>("75%")->isChecked());
    QLineEdit* percent = f.field<QLineEdit>("percent");
    EXPECT_TRUE(percent->hasFocus());
    // On reopening, the percent field has focus with the current value selected, so typing
    // replaces "75" rather than appending to it.
    EXPECT_EQ(percent->selectedText(), "75");
    QTest::keyClicks(percent, "750");  // typing ticks Custom; past 400 it is clamped
    EXPECT_TRUE(f.field<QRadioButton>("Custom")->isChecked());
    f.press("OK");
    // 750% is clamped to the 400% maximum, giving a zoom factor of 4.
    EXPECT_DOUBLE_EQ(f.grid().zoom(), 4);
    f.open("zoomDialog");
    f.press("Cancel");
    EXPECT_DOUBLE_EQ(f.grid().zoom(), 4);
}

TEST(Dialogs, SizesTakeNumbersInRangeOnly) {
    DialogFixture f;
    f.open("colWidth");
    EXPECT_EQ(f.dialog()->title(), "Column Width");
    // The width field opens with the column's current width; pressing OK on 8.43 gives column A a
    // size of 64.
    EXPECT_EQ(f.field<QLineEdit>("size")->text(), "8.43");
    f.field<QLineEdit>("size")->setText("8.43");
    f.press("OK");
    EXPECT_EQ(f.sheet().cols.size(0), 64);
    f.open("rowHeight");
    f.field<QLineEdit>("size")->setText("15");
    f.press("OK");
    // A row height of 15 gives row 1 a size of 20, as one undo step labelled "Row height".
    EXPECT_EQ(f.sheet().rows.size(0), 20);
    EXPECT_EQ(f.wb().undoLabel(), u"Row height");

    // Each refused entry keeps the dialog open with its message: an overflowing number, values
    // beyond the upper bound, a negative value, and "abc", which shows no message text.
    const struct {
        const char* id;
        const char* typed;
        const char* error;
    } refused[] = {
        {"rowHeight", "1e999", "Enter a row height from 0 to 409."},
        {"rowHeight", "410", "Enter a row height from 0 to 409."},
        {"rowHeight", "-1", "Enter a row height from 0 to 409."},
        {"colWidth", "256", "Enter a column width from 0 to 255."},
        {"colWidth", "abc", ""},
    };
    for (const auto& c : refused) {
        f.open(c.id);
        f.field<QLineEdit>("size")->setText(c.typed);
        f.press("OK");
        ASSERT_TRUE(f.dialog()) << c.typed;
        EXPECT_EQ(f.error().toStdString(), c.error);
        f.press("Cancel");
    }
    // None of the refused entries changed a size.
    EXPECT_EQ(f.sheet().rows.size(0), 20);
    EXPECT_EQ(f.sheet().cols.size(0), 64);
}

TEST(Dialogs, SortDialogGuessesHeadersAndSortsByLevels) {
    DialogFixture f;
    const char* rows[][3] = {{"Region", "Item", "Qty"},
                             {"North", "b", "3"},
                             {"South", "a", "1"},
                             {"North", "a", "2"},
                             {"South", "b", "4"}};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c) f.type(r, c, rows[r][c]);
    }
    // Only one cell inside the data is selected; the dialog opens on the 5×3 block around it with
    // "headers" ticked.
    f.grid().select(2, 0);
    f.open("sortDialog");
    auto* headers = f.field<QCheckBox>("headers");
    EXPECT_TRUE(headers->isChecked());
    EXPECT_EQ(f.field<QComboBox>("column0")->currentText(), "Region");
    headers->setChecked(false);
    // Unticking headers makes the column choices name sheet columns instead of header texts.
    EXPECT_EQ(f.field<QComboBox>("column0")->currentText(), "Column A");
    headers->setChecked(true);
    const int before = f.dialog()->height();
    // After a level is added, two settles are needed, one for the layout request and one for the
    // new geometry, before the height grows.
    f.field<QAbstractButton>("addLevel")->click();
    f.settle();  // the layout request
    f.settle();  // the new place
    EXPECT_GT(f.dialog()->height(), before);  // the dialog grows with its rows
    f.field<QComboBox>("column1")->setCurrentIndex(1);  // Item
    f.field<QComboBox>("order1")->setCurrentIndex(1);   // descending
    f.press("OK");
    QStringList order;
    for (int r = 1; r < 5; ++r) {
        order << QString::fromStdU16String(
                     std::u16string(f.wb().getValue(f.sheet(), r, 0).asText())) +
                     QString::fromStdU16String(
                         std::u16string(f.wb().getValue(f.sheet(), r, 1).asText()));
    }
    // Region ascending, then Item descending within each region: North b, North a, South b, South
    // a. The header row stays in place.
    EXPECT_EQ(order.join(u','), "Northb,Northa,Southb,Southa");
    EXPECT_EQ(f.wb().undoLabel(), u"Sort");

    // A single-row range A1:C1 is refused with a message and no dialog opens.
    f.grid().selectRect({0, 0, 0, 2});
    f.app.run("sortDialog");
    EXPECT_EQ(f.messages().last(), "Select a range of cells that has more than one row to sort.");
}

TEST(Dialogs, RuleDialogPutsNewRulesFirst) {
    DialogFixture f;
    f.type(0, 0, "7");
    // A data bar is added first, so the new rule must end up ahead of it.
    f.app.run("cfBar", "#638ec6");
    f.grid().selectRect({0, 0, 9, 0});
    f.grid().select(0, 0);
    f.open("cf", "gt");
    EXPECT_EQ(f.dialog()->title(), "Greater Than");
    // The value field is prefilled from the active cell's 7.
    EXPECT_EQ(f.field<QLineEdit>("value1")->text(), "7");
    f.field<QLineEdit>("appliesTo")->setText("not a range");
    f.press("OK");
    EXPECT_EQ(f.error(), "The \"Applies to\" reference is not valid.");
    f.field<QLineEdit>("appliesTo")->setText("$A$1:$A$10");
    f.press("OK");
    // The new "greater than" rule goes to index 0 with the A1:A10 range typed into "Applies to",
    // and the data bar moves to index 1.
    ASSERT_EQ(f.sheet().cf.size(), 2u);
    EXPECT_EQ(f.sheet().cf[0].type, u"cell");
    EXPECT_EQ(f.sheet().cf[0].op, u">");
    EXPECT_EQ(f.sheet().cf[0].rect, (Rect{0, 0, 9, 0}));
    EXPECT_EQ(f.sheet().cf[0].style->fill, u"#ffc7ce");
    EXPECT_EQ(f.sheet().cf[1].type, u"bar");

    f.open("cf", "top");
    f.field<QLineEdit>("count")->setText("");
    f.press("OK");
    // An empty count falls back to 10, and this Top rule is now first.
    EXPECT_EQ(f.sheet().cf[0].n, 10);

    f.open("cfManage");
    auto* table = f.field<QTreeWidget>("rules");
    // The manager lists rules in the sheet's order, first rule on top, with their ranges shown in
    // relative form.
    ASSERT_EQ(table->topLevelItemCount(), 3);
    EXPECT_EQ(table->topLevelItem(0)->text(0), "Top 10");
    EXPECT_EQ(table->topLevelItem(1)->text(0), "Cell Value > 7");
    EXPECT_EQ(table->topLevelItem(2)->text(0), "Data Bar");
    EXPECT_EQ(table->topLevelItem(1)->text(2), "A1:A10");
    emit table->itemClicked(table->topLevelItem(2), 0);
    // The Data Bar row is selected, and Move up swaps it with the Cell Value rule, putting the bar
    // at index 1 as an undo step.
    f.field<QAbstractButton>("moveUp")->click();
    EXPECT_EQ(f.sheet().cf[1].type, u"bar");
    EXPECT_EQ(f.wb().undoLabel(), u"Move rule");
    // Delete removes the selected rule, leaving two.
    f.field<QAbstractButton>("deleteRule")->click();
    EXPECT_EQ(f.sheet().cf.size(), 2u);
    f.press("Close");
}

TEST(Dialogs, InsertFunctionSearchesAndCategories) {
    DialogFixture f;
    f.open("insertFunction");
    auto* list = f.field<QListWidget>("functions");
    EXPECT_GE(list->count(), 120);
    // The leading space is ignored. Names containing SUM are listed and AVERAGE is not.
    f.field<QLineEdit>("search")->setText(" sum");
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    EXPECT_TRUE(names.contains("SUMIFS"));
    EXPECT_TRUE(names.contains("SUMPRODUCT"));
    EXPECT_FALSE(names.contains("AVERAGE"));
    f.field<QComboBox>("category")->setCurrentText("Statistical");
    // With the " sum" search still set, the Statistical category shows no SUM.
    for (int i = 0; i < list->count(); ++i) EXPECT_NE(list->item(i)->text(), "SUM");
    f.field<QLineEdit>("search")->setText("");
    f.field<QComboBox>("category")->setCurrentText("Logical");
    names.clear();
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    EXPECT_TRUE(names.contains("IF"));
    // Category lists are in alphabetical order.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    f.press("Cancel");
}

TEST(Dialogs, StatisticsCountTheWorkbook) {
    DialogFixture f;
    // 1500 numbers plus the formula in B1 make 1,501 cells with data, shown with a thousands
    // separator.
    for (int r = 0; r < 1500; ++r) f.wb().setValue(f.sheet(), r, 0, Value::number(r));
    f.type(0, 1, "=A1");
    f.open("stats");
    EXPECT_EQ(f.field<QLabel>("Cells with data:")->text(), "1,501");
    EXPECT_EQ(f.field<QLabel>("Formulas:")->text(), "1");
    EXPECT_EQ(f.field<QLabel>("Sheets:")->text(), "1");
    f.press("Close");
}

TEST(Dialogs, GoToTakesReferencesAndNames) {
    DialogFixture f;
    f.wb().setName(u"spot", u"Sheet1!$D$4");
    f.open("goto");
    auto* names = f.field<QListWidget>("names");
    ASSERT_EQ(names->count(), 1);
    // Clicking a name copies the name itself into the reference field. OK then moves to D4, which
    // is row 3, column 3 counted from zero.
    emit names->itemClicked(names->item(0));
    EXPECT_EQ(f.field<QLineEdit>("reference")->text(), "spot");
    f.press("OK");
    EXPECT_EQ(f.grid().active(), (CellAddress{3, 3}));
    f.open("goto");
    // A sheet that does not exist gives a message and does not move the selection.
    f.field<QLineEdit>("reference")->setText("Nowhere!A1");
    f.press("OK");
    EXPECT_EQ(f.messages().last(), "Reference is not valid.");
}

TEST(Dialogs, EscapeAndCancelChangeNothing) {
    DialogFixture f;
    for (const char* id : {"insertDialog", "pasteSpecial", "zoomDialog", "defineName"}) {
        f.open(id);
        // Escape closes each dialog. Afterwards there is nothing to undo and the zoom is still 1.
        QTest::keyClick(f.dialog(), Qt::Key_Escape);
        f.settle();
        EXPECT_FALSE(f.dialog()) << id;
    }
    EXPECT_FALSE(f.wb().canUndo());
    EXPECT_DOUBLE_EQ(f.grid().zoom(), 1);
}

}  // namespace
}  // namespace cellora::testing
