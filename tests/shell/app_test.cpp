// The program as a whole on the offscreen platform: the chrome, the refresh cycle, the status
// bar's statistics, keyboard routing and the dispatcher's failure handling.

#include "shell/app.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>

#include "app/startup.h"
#include "formula/structure.h"
#include "io/file_formats.h"
#include "shell/chrome_button.h"
#include "shell/formula_bar.h"
#include "shell/main_window.h"
#include "shell/sheet_bar.h"
#include "shell/sheet_tabs.h"
#include "shell/status_bar.h"
#include "shell/title_bar.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Each test builds a fresh AppFixture, acts on the program through App commands, widgets, or keys
// and clicks sent through the window, then checks widget state and the dialog requests the fixture
// recorded. Unanswered dialogs take their last button, and tests that need a different answer set
// `f.answer` first. `settle()` lets the coalesced refresh run before the test reads chrome that
// depends on it. `tabNames` joins the sheet bar's tab names with commas, so one string comparison
// checks both the names and their order.
QString tabNames(App& app) {
    QStringList names;
    for (const TabInfo& t : app.sheetBar().tabs().tabs()) names << t.name;
    return names.join(u',');
}

TEST(App, StartsWithTheChromeAroundAFreshWorkbook) {
    AppFixture f;
    MainWindow& w = f.app.window();
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // The fixture shows the window at its default size, and every geometry below is derived from
    // these 1280 by 800 pixels.
    EXPECT_EQ(w.size(), QSize(1280, 800));
    EXPECT_EQ(w.windowTitle(), "Book1 - Cellora");
    EXPECT_EQ(f.app.titleBar().title(), "Book1 - Cellora");
    EXPECT_EQ(tabNames(f.app), "Sheet1");

    // Top to bottom: title bar, formula bar, grid, sheet bar, status bar.
    EXPECT_EQ(f.app.titleBar().geometry(), QRect(0, 0, 1280, 32));
    const QRect formula = f.app.formulaBar().geometry();
    const QRect grid = f.app.gridWidget().geometry();
    // The status bar takes the bottom 22 pixels, so its top is 800 - 22 = 778; the 24-pixel sheet
    // bar sits directly above, from 754.
    EXPECT_EQ(f.app.statusBar().geometry(), QRect(0, 800 - 22, 1280, 22));
    EXPECT_EQ(f.app.sheetBar().geometry(), QRect(0, 800 - 22 - 24, 1280, 24));
    // QRect::bottom() is inclusive, hence the +1. The grid starts on the row after the formula bar
    // and ends on row 753, just above the sheet bar at 754.
    EXPECT_EQ(grid.top(), formula.bottom() + 1);
    EXPECT_EQ(grid.bottom() + 1, 800 - 22 - 24);
    EXPECT_EQ(f.app.formulaBar().nameBox().width(), 130);
    EXPECT_EQ(f.app.titleBar().searchBox().width(), 220);
    EXPECT_EQ(f.app.titleBar().searchBox().placeholderText(), "Search");
    // The close button is flush with the right edge: 1280 - 46 = 1234.
    EXPECT_EQ(f.app.titleBar().closeButton().geometry(), QRect(1280 - 46, 0, 46, 32));
    // The horizontal scrollbar lives in the sheet bar, at least 80 pixels wide.
    ASSERT_TRUE(f.app.sheetBar().scrollBar());
    EXPECT_GE(f.app.sheetBar().scrollBar()->width(), 80);
    // An empty rectangle means the grid draws no horizontal scrollbar of its own; the sheet bar's
    // bar replaces it.
    EXPECT_EQ(f.app.gridWidget().horizontalBar(), QRectF());

    EXPECT_EQ(f.app.statusBar().mode(), "Ready");
    EXPECT_EQ(f.app.formulaBar().nameBox().text(), "A1");
    EXPECT_FALSE(f.app.formulaBar().cancelButton().isVisible());
    // A fresh workbook has no history, so Undo is disabled and its tooltip has no action label,
    // unlike "Undo Typing" once a cell is typed.
    EXPECT_FALSE(f.app.titleBar().undoButton().isEnabled());
    EXPECT_EQ(f.app.titleBar().undoButton().toolTip(), "Undo");
}

TEST(App, OpeningAFileTitlesTheWindowAndNamesItsSheets) {
    AppFixture f;
    Workbook book;
    Sheet& second = book.addSheet(u"Totals");
    book.setValue(second, 0, 0, Value::number(42));
    // The file is written with 1 as the second argument, and after opening, tab 1 ("Totals") is
    // expected to be active.
    const QString path = f.write("plan.cellora", fileBytes(book, 1, FileKind::Cellora));
    f.app.openPath(path);
    EXPECT_EQ(f.app.window().windowTitle(), "plan.cellora - Cellora");
    EXPECT_EQ(tabNames(f.app), "Sheet1,Totals");
    EXPECT_EQ(f.app.sheetBar().tabs().active(), 1);
    EXPECT_EQ(f.sheet().name, u"Totals");
    // A freshly loaded document records its format and starts clean.
    EXPECT_EQ(f.app.doc.kind, "cellora");
    EXPECT_FALSE(f.app.doc.dirty);
}

TEST(App, AFileThatCannotBeReadLeavesTheOpenWorkbook) {
    AppFixture f;
    f.type(0, 0, "7");
    const Workbook* before = &f.wb();
    // The typed cell makes the document dirty: each open asks first ("Don't Save").
    f.answer = [](const DialogRequest& r) -> std::optional<DialogAnswer> {
        if (r.text.startsWith("Do you want to save")) return DialogAnswer{"Don't Save", {}};
        return std::nullopt;
    };
    f.app.openPath(f.write("broken.xlsx", "this is not a zip archive"));
    f.app.openPath(f.dir.filePath("missing.csv"));
    // Four requests: each open first asks to save the dirty book (indices 0 and 2), then reports
    // its failure (indices 1 and 3).
    ASSERT_EQ(f.asked.size(), 4u);
    // Only the start of the text is fixed. The reason after the blank line comes from reading the
    // archive.
    EXPECT_TRUE(f.asked[1].text.startsWith("Sorry, Cellora couldn't open broken.xlsx.\n\n"));
    EXPECT_EQ(
        f.asked[3].text,
        "Sorry, Cellora couldn't open missing.csv.\n\nNo such file or directory (os error 2)");
    // Comparing addresses proves the failed opens never replaced the workbook object.
    EXPECT_EQ(&f.wb(), before);
    EXPECT_EQ(f.app.window().windowTitle(), "Book1 - Cellora");
}

TEST(App, SelectingTwoNumbersShowsTheirSumAndCount) {
    AppFixture f;
    f.type(1, 1, "10");
    f.type(2, 1, "20");
    Grid& g = f.grid();
    GridWidget& widget = f.app.gridWidget();
    // Click points are taken from the grid's own cell geometry, so they follow row heights and
    // zoom.
    const QPoint b2 = g.cellRect(1, 1).center().toPoint();
    const QPoint b3 = g.cellRect(2, 1).center().toPoint();
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, b2);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::ShiftModifier, b3);
    f.settle();
    // The statistics cover B2:B3: average (10 + 20) / 2 = 15, sum 30, count 2.
    EXPECT_EQ(f.app.statusBar().stats(),
              "Average: 15    Count: 2    Min: 10    Max: 20    Sum: 30");
    // The name box and the edit show the anchor, the first cell clicked, not the shift-clicked
    // end.
    EXPECT_EQ(f.app.formulaBar().nameBox().text(), "B2");
    EXPECT_EQ(f.app.formulaBar().edit().text(), "10");
}

TEST(App, LargeSelectionsGetTheirStatisticsAMomentLater) {
    AppFixture f;
    f.type(0, 0, "1");
    // Row 149999 makes the selection A1:A150000, large enough for the statistics to be deferred.
    f.type(149999, 0, "2");
    f.grid().selectRect({0, 0, 149999, 0});
    f.settle();
    // Right after the refresh the statistics are still blank. They appear only after the deferral
    // delay, which the 300 ms wait covers.
    EXPECT_EQ(f.app.statusBar().stats(), "");
    QTest::qWait(300);
    EXPECT_EQ(f.app.statusBar().stats(), "Average: 1.5    Count: 2    Min: 1    Max: 2    Sum: 3");

    // A whole sheet is 2^34 cells: deferred too, never mistaken for an empty selection.
    f.type(5, 5, "3");
    f.grid().selectAll();
    f.settle();
    EXPECT_EQ(f.app.statusBar().stats(), "");
    QTest::qWait(300);
    // With F6 added the three numbers are 1, 2 and 3: sum 6, average 2.
    EXPECT_EQ(f.app.statusBar().stats(), "Average: 2    Count: 3    Min: 1    Max: 3    Sum: 6");
}

TEST(App, ManyChangesInOneEventRefreshOnce) {
    AppFixture f;
    f.settle();
    const int before = f.app.refreshCount();
    for (int i = 0; i < 50; ++i) {
        f.type(i, 0, QString::number(i));
        f.grid().select(i, 1);
        // Fifty edits, selections and explicit refresh requests all happen inside one event,
        // before the event loop runs.
        f.app.scheduleRefresh();
    }
    EXPECT_EQ(f.app.refreshCount(), before);
    f.settle();
    // One settle runs exactly one refresh for all fifty changes. A second settle adds none, so
    // nothing was left queued.
    EXPECT_EQ(f.app.refreshCount(), before + 1);
    f.settle();
    EXPECT_EQ(f.app.refreshCount(), before + 1);
    // The single refresh shows the final state: the last selection, (49, 1), is B50.
    EXPECT_EQ(f.app.formulaBar().nameBox().text(), "B50");
}

TEST(App, AFailingCommandIsReportedAndTheProgramGoesOn) {
    AppFixture f;
    // `guarded` catches the exception and reports its message under the program's title, instead
    // of letting it escape.
    f.app.guarded([] { throw std::runtime_error("The disk is full."); });
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].title, "Cellora");
    EXPECT_EQ(f.asked[0].text, "Sorry, that command could not be completed.\n\nThe disk is full.");
    f.app.guarded([] { throw std::bad_alloc(); });
    ASSERT_EQ(f.asked.size(), 2u);
    // For std::bad_alloc the report must not expose the exception's type name.
    EXPECT_FALSE(f.asked[1].text.contains("bad_alloc")) << f.asked[1].text.toStdString();
    f.app.run("addSheet");
    // After both failures the dispatcher still runs commands: the sheet count goes from 1 to 2.
    EXPECT_EQ(f.wb().sheets().size(), 2u);
}

TEST(App, TypingStoresTheTextAndRefusesAFormulaThatDoesNotRead) {
    AppFixture f;
    // `commitCell` returns no message on success. The formula is stored, computed to 3, and
    // recorded under "Typing".
    EXPECT_FALSE(f.app.commitCell(0, 0, "=1+2"));
    EXPECT_EQ(f.wb().getValue(f.sheet(), 0, 0).asNumber(), 3);
    EXPECT_EQ(f.wb().undoLabel(), u"Typing");
    const auto problem = f.app.commitCell(0, 1, "=SUM(");
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem,
              "There's a problem with this formula.\n\nTry clicking the Insert Function button to "
              "get help with function names and arguments.");
    // A formula that fails to read leaves the cell empty. Dirty is still true from the first
    // commit.
    EXPECT_FALSE(f.sheet().get(0, 1));
    EXPECT_TRUE(f.app.doc.dirty);
    EXPECT_EQ(f.app.window().windowTitle(), "Book1 - Cellora");  // the title shows no dirt
}

TEST(App, TheFormulaBarEditsTheActiveCell) {
    AppFixture f;
    f.grid().select(2, 2);
    f.settle();
    FormulaEdit& edit = f.app.formulaBar().edit();
    // Clicking the edit's viewport starts editing the active cell C3, which shows the Cancel
    // button and the "Edit" mode.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton);
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_TRUE(f.app.formulaBar().cancelButton().isVisible());
    EXPECT_EQ(f.app.statusBar().mode(), "Edit");
    // The keys go through the window to the focused edit, and Return commits 6 * 7 = 42 to C3.
    f.typeKeys("=6*7");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.wb().getValue(f.sheet(), 2, 2).asNumber(), 42);
    EXPECT_FALSE(f.app.formulaEditing());
    EXPECT_EQ(f.app.statusBar().mode(), "Ready");

    // A formula that does not read keeps the text where it was typed.
    f.grid().select(2, 2);
    f.settle();
    QTest::mouseClick(edit.viewport(), Qt::LeftButton);
    edit.setText("=SUM(");
    f.key(Qt::Key_Return);
    // The rejected formula keeps the editor open with the typed text. The message reaches the user
    // through the dialog responder.
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(edit.text(), "=SUM(");
    EXPECT_TRUE(f.messages().last().startsWith("There's a problem with this formula."));
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.app.formulaEditing());
    // Escape abandons the edit and the edit shows the cell's stored formula again.
    EXPECT_EQ(edit.text(), "=6*7");
}

TEST(App, QuickAccessToolbarFollowsTheHistory) {
    AppFixture f;
    f.type(0, 0, "1");
    f.settle();
    EXPECT_TRUE(f.app.titleBar().undoButton().isEnabled());
    // The tooltip carries the label of the newest history entry.
    EXPECT_EQ(f.app.titleBar().undoButton().toolTip(), "Undo Typing");
    QTest::mouseClick(&f.app.titleBar().undoButton(), Qt::LeftButton);
    f.settle();
    EXPECT_FALSE(f.sheet().get(0, 0));
    EXPECT_EQ(f.app.titleBar().redoButton().toolTip(), "Redo Typing");
    // Only one entry existed, so after undoing it Undo is disabled and Redo names the undone
    // "Typing".
    EXPECT_FALSE(f.app.titleBar().undoButton().isEnabled());
}

TEST(App, UndoingAChangeOnAnotherSheetShowsIt) {
    AppFixture f;
    f.app.run("addSheet");
    Sheet& second = f.sheet();
    // The change is made on the second sheet in its own transaction; the view then moves back to
    // the first sheet before undoing.
    f.wb().transact(u"Typing", [&] { f.wb().setValue(second, 4, 3, Value::number(5)); });
    f.app.setActiveSheet(*f.wb().sheets()[0]);
    f.app.run("undo");
    EXPECT_EQ(&f.sheet(), &second);
    // Undo brings the changed sheet forward and selects the touched cell E5 (row 4, column 3).
    EXPECT_EQ(f.grid().range(), (Rect{4, 3, 4, 3}));
}

TEST(App, ControlPageKeysWalkTheSheetsAndStopAtTheEnds) {
    AppFixture f;
    f.app.run("addSheet");
    f.app.setActiveSheet(*f.wb().sheets()[0]);
    f.key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(f.wb().sheetIndex(&f.sheet()), 1);
    const double scroll = f.sheet().scrollY;
    f.key(Qt::Key_PageDown, Qt::ControlModifier);  // the last sheet: taken, nothing moves
    EXPECT_EQ(f.wb().sheetIndex(&f.sheet()), 1);
    // At the last sheet Ctrl+PageDown is still consumed, so the grid does not scroll as a plain
    // PageDown would.
    EXPECT_EQ(f.sheet().scrollY, scroll);
    f.key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(f.wb().sheetIndex(&f.sheet()), 0);
}

TEST(App, ShortcutsRunFromTheGridButNotFromTextFields) {
    AppFixture f;
    f.type(0, 0, "1");
    f.app.gridWidget().setFocus();
    f.key(Qt::Key_Z, Qt::ControlModifier);
    // With the grid focused, Ctrl+Z runs the program's undo and Ctrl+Y its redo.
    EXPECT_FALSE(f.sheet().get(0, 0));
    f.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(f.sheet().get(0, 0));

    // In the name box Ctrl+Z is the field's own.
    f.app.formulaBar().nameBox().setFocus();
    f.key(Qt::Key_Z, Qt::ControlModifier);
    // The cell is still filled, so the program's undo did not run.
    EXPECT_TRUE(f.sheet().get(0, 0));

    // Arrow keys reach the grid even when the focus is elsewhere in the chrome.
    f.app.gridWidget().setFocus();
    f.key(Qt::Key_Down);
    // Down moves the active cell from A1 to A2.
    EXPECT_EQ(f.grid().active(), (CellAddress{1, 0}));
    f.key(Qt::Key_F11, Qt::ShiftModifier);
    // Shift+F11 inserts a sheet, making two.
    EXPECT_EQ(f.wb().sheets().size(), 2u);
}

TEST(App, EscapeDropsThePendingCopyBeforeAnythingElse) {
    AppFixture f;
    f.type(0, 0, "1");
    f.grid().selectRect({0, 0, 1, 1});
    f.app.run("copy");
    ASSERT_TRUE(f.app.clip);
    // A format painter is made active alongside the pending copy, so the order in which Escape
    // clears them can be checked.
    f.app.painter = PainterState{};
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.app.clip);
    // The first Escape clears only the pending copy; the painter survives until the second Escape.
    EXPECT_TRUE(f.app.painter);
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.app.painter);
}

TEST(App, TheNameBoxGoesToWhatIsTyped) {
    AppFixture f;
    f.app.run("addSheet");
    f.app.setActiveSheet(*f.wb().sheets()[0]);
    NameBox& box = f.app.formulaBar().nameBox();
    // Enters text in the name box as the user would: focus, text, Return, then a settle for the
    // refresh.
    const auto enter = [&](const char* text) {
        box.setFocus();
        box.setText(text);
        QTest::keyClick(&box, Qt::Key_Return);
        f.settle();
    };
    enter("c5");
    // Lower-case "c5" goes to C5 (row 4, column 2) and hands the focus back to the grid.
    EXPECT_EQ(f.grid().active(), (CellAddress{4, 2}));
    EXPECT_TRUE(f.app.gridWidget().hasFocus());
    enter("Sheet2!B2:D4");
    EXPECT_EQ(f.sheet().name, u"Sheet2");
    EXPECT_EQ(f.grid().range(), (Rect{1, 1, 3, 3}));
    enter("'sheet1'!$A:$B");
    EXPECT_EQ(f.sheet().name, u"Sheet1");
    // A quoted sheet name in different case is accepted, and $A:$B spans every row of columns A
    // and B.
    EXPECT_EQ(f.grid().range(), (Rect{0, 0, MaxRows - 1, 1}));

    // A new valid name names the selection, and is shown while the selection matches it.
    f.grid().selectRect({1, 1, 3, 3});
    enter("Totals");
    ASSERT_TRUE(f.wb().getName(u"Totals"));
    // The new name is stored as an absolute reference to the selection on the active sheet.
    EXPECT_EQ(f.wb().getName(u"Totals")->refers, u"Sheet1!$B$2:$D$4");
    EXPECT_EQ(f.wb().undoLabel(), u"Define name");
    EXPECT_EQ(box.text(), "Totals");
    f.grid().select(0, 0);
    enter("totals");
    // The name is found in any case, and entering it selects its range again.
    EXPECT_EQ(f.grid().range(), (Rect{1, 1, 3, 3}));

    const std::size_t before = f.asked.size();
    enter("Nowhere!A1");
    enter("1abc");
    // An unknown sheet and a name starting with a digit are each refused with the same message.
    ASSERT_EQ(f.asked.size(), before + 2);
    EXPECT_EQ(f.asked[before].text, "Reference is not valid.");
    EXPECT_EQ(f.asked[before + 1].text, "Reference is not valid.");

    // Escape gives back the address and the focus.
    box.setFocus();
    box.setText("junk");
    QTest::keyClick(&box, Qt::Key_Escape);
    // Escape restores "Totals", because the selection is still B2:D4, the named range.
    EXPECT_EQ(box.text(), "Totals");
    EXPECT_TRUE(f.app.gridWidget().hasFocus());
}

TEST(App, TheZoomControlsFollowAndDriveTheGrid) {
    AppFixture f;
    StatusBar& bar = f.app.statusBar();
    QTest::mouseClick(&bar.zoomInButton(), Qt::LeftButton);
    // The buttons step the zoom by 0.1: 1.0 to 1.1, then two steps out to 0.9.
    EXPECT_DOUBLE_EQ(f.grid().zoom(), 1.1);
    EXPECT_EQ(bar.percentButton().text(), "110%");
    QTest::mouseClick(&bar.zoomOutButton(), Qt::LeftButton);
    QTest::mouseClick(&bar.zoomOutButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f.grid().zoom(), 0.9);
    bar.slider().setValue(250);
    // The slider works in percent, so 250 gives a zoom of 2.5.
    EXPECT_DOUBLE_EQ(f.grid().zoom(), 2.5);
    EXPECT_EQ(bar.zoomPercent(), 250);
    f.app.run("zoom", 50);
    EXPECT_EQ(bar.percentButton().text(), "50%");
}

TEST(App, ViewTogglesBelongToTheWindow) {
    AppFixture f;
    f.app.run("gridlines");
    f.app.run("headings");
    f.app.run("showFormulas");
    f.app.run("formulaBar");
    EXPECT_FALSE(f.grid().gridlines());
    EXPECT_FALSE(f.grid().headings());
    EXPECT_TRUE(f.grid().showFormulas());
    EXPECT_FALSE(f.app.formulaBar().isVisible());
    // The toggles belong to the window, not the workbook, so none of them adds an undo entry.
    EXPECT_FALSE(f.wb().canUndo());
    f.app.run("formulaBar");
    EXPECT_TRUE(f.app.formulaBar().isVisible());
}

TEST(Startup, IdentityFontsAndIcon) {
    setApplicationIdentity();
    EXPECT_EQ(QCoreApplication::applicationName(), "Cellora");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "app.cellora.desktop");
    // The count of fonts loaded from the program's bundle is fixed at four.
    EXPECT_EQ(loadBundledFonts(), 4);
    const QIcon icon = applicationIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    // The centre pixel of the 32-pixel icon must not be fully transparent, so the icon actually
    // draws something.
    EXPECT_GT(qAlpha(icon.pixmap(32, 32).toImage().pixel(16, 16)), 0);
}

}  // namespace
}  // namespace cellora::testing
