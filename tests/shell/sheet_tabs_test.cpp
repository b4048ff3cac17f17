// Sheet tabs: activating, renaming in place with its refusals, the sheet commands, and dragging
// a tab to another place (only from this strip).

#include "shell/sheet_tabs.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>

#include "formula/structure.h"
#include "shell/sheet_bar.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Joins the sheet names in workbook order with commas, so a whole order compares as one string.
QString names(Workbook& wb) {
    QStringList list;
    for (const Sheet* s : wb.sheets()) list << QString::fromStdU16String(s->name);
    return list.join(u',');
}

struct TabsFixture : AppFixture {
    SheetTabs& tabs() { return app.sheetBar().tabs(); }
    QPoint centre(int index) { return tabs().tabRect(index).center(); }
    // Double-clicks the tab, replaces its name and presses Enter.
    void rename(int index, const QString& text) {
        // The double-click must open the rename field with its whole text selected; Return
        // commits, and settle lets any refusal dialog and the tab refresh run before the checks.
        QTest::mouseDClick(&tabs(), Qt::LeftButton, {}, centre(index));
        QLineEdit* field = tabs().renameField();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->selectedText(), field->text());
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
};

TEST(SheetTabs, ClickingATabShowsItsSheet) {
    TabsFixture f;
    f.app.run("addSheet");
    f.app.run("addSheet");
    EXPECT_EQ(names(f.wb()), "Sheet1,Sheet2,Sheet3");
    EXPECT_EQ(f.tabs().active(), 2);
    QTest::mouseClick(&f.tabs(), Qt::LeftButton, {}, f.centre(0));
    EXPECT_EQ(&f.sheet(), f.wb().sheets()[0]);
    EXPECT_EQ(f.tabs().active(), 0);
    EXPECT_TRUE(f.app.gridWidget().hasFocus());
}

TEST(SheetTabs, RenamingRefusesBadNamesWithTheirReasons) {
    TabsFixture f;
    f.app.run("addSheet");  // Sheet2, active
    const struct {
        QString typed;
        const char* message;  // nullptr: accepted
        const char* after;
    } cases[] = {
        {"   ", "The sheet name cannot be blank.", "Sheet1,Sheet2"},
        {QString(32, u'x'), "The sheet name must be 31 characters or fewer.", "Sheet1,Sheet2"},
        {"a/b", "The sheet name cannot contain any of the following characters: \\ / ? * [ ] :",
         "Sheet1,Sheet2"},
        {"'quoted", "The sheet name cannot begin or end with an apostrophe.", "Sheet1,Sheet2"},
        {"SHEET1", "That name is already in use. Try a different name.", "Sheet1,Sheet2"},
        {"  Budget  ", nullptr, "Sheet1,Budget"},
        {"BUDGET", nullptr, "Sheet1,BUDGET"},  // its own name in other letters
    };
    // Each case renames tab 1: a refusal adds exactly one dialog titled "Cellora" with its reason
    // and leaves the names as they were; an accepted name is trimmed ("  Budget  " becomes
    // Budget), and a name that differs only in case from the sheet's own is taken, while SHEET1 is
    // refused against Sheet1.
    for (const auto& c : cases) {
        const std::size_t asked = f.asked.size();
        f.rename(1, c.typed);
        if (c.message) {
            ASSERT_EQ(f.asked.size(), asked + 1) << c.typed.toStdString();
            EXPECT_EQ(f.asked.back().text.toStdString(), c.message);
            EXPECT_EQ(f.asked.back().title, "Cellora");
        } else {
            EXPECT_EQ(f.asked.size(), asked) << c.typed.toStdString();
        }
        EXPECT_EQ(names(f.wb()).toStdString(), c.after);
        // Whether the name was taken or refused, the rename field is gone afterwards.
        EXPECT_FALSE(f.tabs().renameField());
    }
    EXPECT_EQ(f.wb().undoLabel(), u"Rename sheet");
    EXPECT_EQ(f.tabs().tabs()[1].name, "BUDGET");
}

TEST(SheetTabs, EscapeLeavesTheNameAndRenamingRewritesFormulas) {
    TabsFixture f;
    f.app.run("addSheet");
    f.type(0, 0, "=Sheet1!A1+1");
    QTest::mouseDClick(&f.tabs(), Qt::LeftButton, {}, f.centre(0));
    // The press of the double-click already makes Sheet1 active, before the field opens.
    EXPECT_EQ(f.sheet().name, u"Sheet1");  // the press made it active
    ASSERT_TRUE(f.tabs().renameField());
    f.tabs().renameField()->setText("Other");
    // Escape drops the typed "Other"; the later rename to Data rewrites Sheet2's reference to
    // Sheet1 as Data.
    QTest::keyClick(f.tabs().renameField(), Qt::Key_Escape);
    EXPECT_EQ(names(f.wb()), "Sheet1,Sheet2");
    f.rename(0, "Data");
    EXPECT_EQ(names(f.wb()), "Data,Sheet2");
    const CellRecord* formula = f.wb().sheets()[1]->get(0, 0);
    ASSERT_TRUE(formula);
    EXPECT_EQ(formula->formula(), u"Data!A1+1");
}

TEST(SheetTabs, SheetCommandsAddDuplicateMoveAndDelete) {
    TabsFixture f;
    f.type(0, 0, "5");
    f.app.run("dupSheet");
    // The copy is named "Sheet1 (2)", carries A1's 5 and becomes active, which is why the
    // moveSheet −1 that follows moves it left and then, already first, leaves the order as it is.
    EXPECT_EQ(names(f.wb()), "Sheet1,Sheet1 (2)");
    EXPECT_EQ(f.wb().getValue(f.sheet(), 0, 0).asNumber(), 5);
    f.app.run("moveSheet", -1);
    EXPECT_EQ(names(f.wb()), "Sheet1 (2),Sheet1");
    f.app.run("moveSheet", -1);  // already first
    EXPECT_EQ(names(f.wb()), "Sheet1 (2),Sheet1");
    f.app.setActiveSheet(*f.wb().sheets()[0]);
    f.app.run("addSheet");  // right after the active one
    EXPECT_EQ(names(f.wb()), "Sheet1 (2),Sheet3,Sheet1");
    EXPECT_EQ(f.sheet().name, u"Sheet3");

    // An empty sheet goes without a question; one with data asks first.
    f.app.run("deleteSheet");
    EXPECT_EQ(names(f.wb()), "Sheet1 (2),Sheet1");
    EXPECT_EQ(f.sheet().name, u"Sheet1");
    EXPECT_TRUE(f.asked.empty());
    f.app.run("deleteSheet");  // answered Cancel
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].text,
              "Delete \"Sheet1\"? The data on this sheet will be removed (you can undo this).");
    EXPECT_EQ(f.asked[0].buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(names(f.wb()), "Sheet1 (2),Sheet1");
    // From here every dialog is answered Delete, so Sheet1 goes; the last sheet is then refused
    // with its own message, and undo brings Sheet1 and its tab back.
    f.answer = [](const DialogRequest&) { return DialogAnswer{"Delete", {}}; };
    f.app.run("deleteSheet");
    EXPECT_EQ(names(f.wb()), "Sheet1 (2)");
    f.app.run("deleteSheet");
    EXPECT_EQ(f.asked.back().text, "A workbook must contain at least one visible worksheet.");
    EXPECT_EQ(names(f.wb()), "Sheet1 (2)");
    f.app.run("undo");
    EXPECT_EQ(names(f.wb()), "Sheet1 (2),Sheet1");
    EXPECT_EQ(f.app.sheetBar().tabs().tabs().size(), 2u);
}

TEST(SheetTabs, DropsAreTakenOnlyFromTheStripItself) {
    TabsFixture f;
    f.app.run("addSheet");
    f.app.run("addSheet");
    // A drop names its source only when it is a drag of this program's; one from another
    // window or program has none, and the strip takes nothing from it, whatever it carries.
    const auto drop = [&](const QByteArray& index, int onto) {
        // Dropped straight onto the strip, the event has no drag source, and the strip must refuse
        // it whether the index is a real tab ("0") or out of range ("7").
        QMimeData mime;
        mime.setData(TabMimeType, index);
        QDropEvent event(f.centre(onto), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.tabs(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(drop("0", 2));
    EXPECT_EQ(names(f.wb()), "Sheet1,Sheet2,Sheet3");
    EXPECT_FALSE(drop("7", 0));
    EXPECT_EQ(names(f.wb()), "Sheet1,Sheet2,Sheet3");

    // The strip's own move request moves the sheet as one undoable step.
    emit f.tabs().moveRequested(0, 2);
    EXPECT_EQ(names(f.wb()), "Sheet2,Sheet3,Sheet1");
    EXPECT_EQ(f.wb().undoLabel(), u"Move sheet");
}

TEST(SheetTabs, TabColorsAreDrawnAndUndoable) {
    TabsFixture f;
    // The colour is set inside a transaction labelled "Tab color", so the undo below clears it
    // from the strip.
    f.wb().transact(
        u"Tab color", [&] { f.sheet().tabColor = u"#ff0000"; }, true);
    f.settle();
    ASSERT_TRUE(f.tabs().tabs()[0].color);
    EXPECT_EQ(*f.tabs().tabs()[0].color, QColor("#ff0000"));
    const QImage image = f.tabs().grab().toImage();
    const QRect r = f.tabs().tabRect(0);
    // The pixel two rows above the bottom of the tab, at its centre, must be the tab colour.
    EXPECT_EQ(image.pixelColor(r.center().x(), r.bottom() - 2), QColor("#ff0000"));
    f.app.run("undo");
    EXPECT_FALSE(f.tabs().tabs()[0].color);
}

}  // namespace
}  // namespace cellora::testing
