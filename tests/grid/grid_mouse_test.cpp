// The pointer over the grid: hit zones, selecting (several ranges with Ctrl, headings), the fill
// handle, moving the selection, border resizes and autofit with their undo, pointing at cells
// while a formula is typed, automatic scrolling and the pointer's shapes.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "core/sheet.h"
#include "core/workbook.h"
#include "grid/cell_editor.h"
#include "shell/formula_bar.h"
#include "shell/status_bar.h"
#include "tests/grid/grid_fixture.h"
#include "tests/grid/pointer.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// A grid widget on its own, with the stand-in program.
struct MouseFixture {
    // Members are built in declaration order, so wb must come before sheet, which binds to the
    // workbook's first sheet, and both must come before the widget that is given them.
    Workbook wb;
    Sheet& sheet = *wb.sheets().front();
    // Collects the fill and move requests the widget hands over; tests read them back from its
    // fills and moves lists.
    RecordingServices services;
    GridWidget widget;

    MouseFixture() {
        widget.resize(817, 617);  // a grid area of 800 × 600
        widget.setWorkbook(&wb, &sheet);
        widget.setServices(&services);
        widget.show();
    }
    // The destructor body runs before any member is destroyed, so the widget is detached from
    // services and workbook while all three still exist.
    ~MouseFixture() {
        widget.setServices(nullptr);
        widget.setWorkbook(nullptr, nullptr);
    }
    Grid& grid() { return widget.grid(); }
};

TEST(GridMouse, HitZones) {
    GridFixture f;
    Grid& g = f.grid;
    // At 100% the headings are 34 × 20, so (5, 5) lies inside both heading bands.
    EXPECT_EQ(g.hit(5, 5).zone, HitZone::Corner);

    // The border between C and D is grabbed as C's from either side; with C hidden, D's left
    // border is B's.
    const double cd = g.colX(3);
    // grabbed is the index of the column whose width a drag would change, or nullopt when the
    // point only selects.
    struct Case {
        double x;
        std::optional<int32_t> grabbed;
    };
    // The grab band reaches 4 pixels on each side of the C|D border and stops at 5; a point 30
    // pixels into C's heading only selects.
    for (const Case& c : {Case{cd - 4, 2}, Case{cd + 4, 2}, Case{cd - 5, std::nullopt},
                          Case{g.colX(2) + 30, std::nullopt}}) {
        const HitResult h = g.hit(c.x, 10);
        EXPECT_EQ(h.zone, HitZone::ColHeader);
        EXPECT_EQ(h.resize, c.grabbed) << c.x - cd;
    }
    // With C at width 0, colX(3) equals colX(2), and the border there is grabbed for B, index 1.
    f.sheet.cols.set(2, 0);
    EXPECT_EQ(g.hit(g.colX(3) + 2, 10).resize, 1);
    // Restores C to the default 64 so later positions match the plain layout.
    f.sheet.cols.set(2, 64);

    const double below2 = g.rowY(2);
    // Rows reach less far than columns: 3 pixels below the border between rows 1 and 2 still grabs
    // row 1, 4 pixels does not, and at 5 the point is inside row 2.
    EXPECT_EQ(g.hit(10, below2 - 3).resize, 1);
    EXPECT_EQ(g.hit(10, below2 + 3).resize, 1);
    EXPECT_EQ(g.hit(10, below2 + 4).resize, std::nullopt);
    EXPECT_EQ(g.hit(10, below2 + 5).r, 2);

    g.select(0, 0, 1, 0);  // A1:A2: the handle at its bottom-right corner
    const QRectF box = g.rectPx(g.range());
    // The handle zone reaches 5 pixels to the right of the range's bottom-right corner; 6 pixels
    // misses it.
    EXPECT_TRUE(g.hit(box.right() + 5, box.bottom() - 5).onHandle);
    EXPECT_FALSE(g.hit(box.right() + 6, box.bottom()).onHandle);
    EXPECT_TRUE(g.hit(box.left() + 2, box.center().y()).onBorder);
    EXPECT_TRUE(g.hit(box.center().x(), box.bottom() + 3).onBorder);
    EXPECT_FALSE(g.hit(box.center().x(), box.center().y()).onBorder);
    g.editorOpen = true;  // neither while an edit is open
    EXPECT_FALSE(g.hit(box.right(), box.bottom()).onHandle);
    EXPECT_FALSE(g.hit(box.left() + 2, box.center().y()).onBorder);
    g.editorOpen = false;
    g.selectCols(0, 0);
    // Probed 2 pixels above the grid's bottom, where a whole column's range ends.
    EXPECT_FALSE(g.hit(g.colX(1), g.H() - 2.0).onHandle);  // a whole column has none
}

TEST(GridMouse, ClicksDragsAndCtrlMakeSelections) {
    MouseFixture f;
    Grid& g = f.grid();
    // Dragging from B2 to C4 gives Rect{1, 1, 3, 2}, and the active cell stays where the press
    // was.
    press(f.widget, centre(g, 1, 1));
    drag(f.widget, centre(g, 3, 2));
    release(f.widget, centre(g, 3, 2));
    EXPECT_EQ(g.range(), (Rect{1, 1, 3, 2}));
    EXPECT_EQ(g.active(), (CellAddress{1, 1}));

    // Ctrl keeps the earlier range at index 0; range() and active() then follow the new one.
    press(f.widget, centre(g, 6, 4), Qt::ControlModifier);
    drag(f.widget, centre(g, 7, 5), Qt::ControlModifier);
    release(f.widget, centre(g, 7, 5), Qt::ControlModifier);
    ASSERT_EQ(g.selectionRects().size(), 2u);
    EXPECT_EQ(g.selectionRects()[0], (Rect{1, 1, 3, 2}));
    EXPECT_EQ(g.range(), (Rect{6, 4, 7, 5}));
    EXPECT_EQ(g.active(), (CellAddress{6, 4}));

    // Shift extends the newest range from its active cell E7 to G10, and the earlier range is
    // dropped.
    click(f.widget, centre(g, 9, 6), Qt::ShiftModifier);
    EXPECT_EQ(g.selectionRects().size(), 1u);
    EXPECT_EQ(g.range(), (Rect{6, 4, 9, 6}));

    // Headings: a column, a span of columns with Shift, another column with Ctrl, rows by drag.
    const double top = g.hh() / 2;
    click(f.widget, {g.colX(1) + 20, top});
    EXPECT_EQ(g.range(), (Rect{0, 1, MaxRows - 1, 1}));
    click(f.widget, {g.colX(3) + 20, top}, Qt::ShiftModifier);
    EXPECT_EQ(g.range(), (Rect{0, 1, MaxRows - 1, 3}));
    click(f.widget, {g.colX(5) + 20, top}, Qt::ControlModifier);
    EXPECT_EQ(g.selectionRects().size(), 2u);
    EXPECT_EQ(g.active().c, 5);
    // Dragging upward over the row headings from row 5 to row 3 still gives rows 3 to 5, top to
    // bottom.
    press(f.widget, {g.hw() / 2, g.rowY(4) + 5});
    drag(f.widget, {g.hw() / 2, g.rowY(2) + 5});
    release(f.widget, {g.hw() / 2, g.rowY(2) + 5});
    EXPECT_EQ(g.range(), (Rect{2, 0, 4, MaxCols - 1}));
    // The corner selects every row and column.
    click(f.widget, {5, 5});
    EXPECT_EQ(g.range(), (Rect{0, 0, MaxRows - 1, MaxCols - 1}));
}

TEST(GridMouse, TheFillHandleHandsOverDirectionAndCount) {
    MouseFixture f;
    Grid& g = f.grid();
    struct Case {
        CellAddress to;
        std::optional<FillDir> dir;
        int64_t count;
    };
    // Counts go past the source: to A10 is rows 3 to 10, 8 cells; to C4 is 2 rows and 2 columns,
    // and down wins; to E2 is 4 columns.
    const Case cases[] = {
        {{9, 0}, FillDir::Down, 8},   // A1:A2 to A10
        {{3, 2}, FillDir::Down, 2},   // diagonally to C4: the vertical distance wins the tie
        {{1, 4}, FillDir::Right, 4},  // sideways along row 2
        {{1, 0}, std::nullopt, 0},    // released inside the source
    };
    for (const Case& c : cases) {
        // The services keep every request, so each case starts empty.
        f.services.fills.clear();
        g.select(0, 0, 1, 0);
        const QRectF box = g.rectPx(g.range());
        // One pixel inside the range's bottom-right corner is in the handle zone, so the press
        // starts a Fill drag.
        press(f.widget, {box.right() - 1, box.bottom() - 1});
        ASSERT_EQ(f.widget.dragKind(), GridWidget::DragKind::Fill);
        drag(f.widget, centre(g, c.to.r, c.to.c));
        // A preview exists only while the pointer is outside the source, and the release always
        // clears it.
        EXPECT_EQ(g.dragPreview.has_value(), c.dir.has_value());
        release(f.widget, centre(g, c.to.r, c.to.c));
        EXPECT_FALSE(g.dragPreview);
        if (!c.dir) {
            EXPECT_TRUE(f.services.fills.empty());
            continue;
        }
        ASSERT_EQ(f.services.fills.size(), 1u);
        EXPECT_EQ(f.services.fills[0].src, (Rect{0, 0, 1, 0}));
        EXPECT_EQ(f.services.fills[0].dir, *c.dir);
        EXPECT_EQ(f.services.fills[0].count, c.count);
    }
}

TEST(GridMouse, DraggingTheBorderMovesOrCopiesTheBlock) {
    MouseFixture f;
    Grid& g = f.grid();
    // The same drag runs twice; only the Ctrl key at release decides between move and copy.
    for (const bool copy : {false, true}) {
        f.services.moves.clear();
        g.select(2, 1, 3, 2);  // B3:C4
        const QRectF box = g.rectPx(g.range());
        // One pixel inside the range's left edge is on its border, which starts a Move drag.
        const QPointF grab(box.left() + 1, g.rowY(2) + 10);
        press(f.widget, grab);
        ASSERT_EQ(f.widget.dragKind(), GridWidget::DragKind::Move);
        // Moving one column width left and one row height up shifts B3:C4 by one row and one
        // column, reported as its new top-left (1, 0).
        drag(f.widget, grab + QPointF(-g.colW(0), -g.rowH(1)));
        ASSERT_TRUE(g.dragPreview);
        EXPECT_EQ(g.dragPreview->rect, (Rect{1, 0, 2, 1}));  // A2:B3
        release(f.widget, grab + QPointF(-g.colW(0), -g.rowH(1)),
                copy ? Qt::ControlModifier : Qt::NoModifier);
        ASSERT_EQ(f.services.moves.size(), 1u);
        EXPECT_EQ(f.services.moves[0].src, (Rect{2, 1, 3, 2}));
        EXPECT_EQ(f.services.moves[0].r, 1);
        EXPECT_EQ(f.services.moves[0].c, 0);
        EXPECT_EQ(f.services.moves[0].copy, copy);
    }
    // Beyond the top edge the block stops at row 1.
    f.services.moves.clear();
    g.select(2, 1, 3, 2);
    // The grab is on the block's second row, so a pointer above the headings would put its top
    // above the sheet; it is held at row index 0.
    const QPointF grab(g.rectPx(g.range()).left() + 1, g.rowY(3) + 10);
    press(f.widget, grab);
    drag(f.widget, {grab.x(), g.hh() - 40});
    release(f.widget, {grab.x(), g.hh() - 40});
    ASSERT_EQ(f.services.moves.size(), 1u);
    EXPECT_EQ(f.services.moves[0].r, 0);
}

TEST(GridMouse, DoubleClickOnTheHandleFillsAlongTheNeighbour) {
    MouseFixture f;
    Grid& g = f.grid();
    // Column A holds values in rows 1 to 5, and B1 holds the source value.
    for (int32_t r = 0; r < 5; ++r) f.wb.setValue(f.sheet, r, 0, Value::number(r));
    f.wb.setValue(f.sheet, 0, 1, Value::number(7));
    g.select(0, 1);
    const QRectF box = g.rectPx(g.range());
    // B1's neighbour in A runs down to row 5, so the fill goes 4 cells down.
    doubleClick(f.widget, {box.right(), box.bottom()});
    ASSERT_EQ(f.services.fills.size(), 1u);
    EXPECT_EQ(f.services.fills[0].src, (Rect{0, 1, 0, 1}));
    EXPECT_EQ(f.services.fills[0].dir, FillDir::Down);
    EXPECT_EQ(f.services.fills[0].count, 4);

    f.services.fills.clear();
    f.wb.setValue(f.sheet, 1, 0, Value());
    doubleClick(f.widget, {box.right(), box.bottom()});
    EXPECT_TRUE(f.services.fills.empty());  // A2 empty and nothing in C2
    // With A2 empty, C2's single value on the right gives a count of 1.
    f.wb.setValue(f.sheet, 1, 2, Value::number(1));
    doubleClick(f.widget, {box.right(), box.bottom()});
    ASSERT_EQ(f.services.fills.size(), 1u);
    EXPECT_EQ(f.services.fills[0].count, 1);
}

TEST(GridMouse, AutomaticScrollingSpeedsUpBeyondTheEdge) {
    MouseFixture f;
    Grid& g = f.grid();
    press(f.widget, centre(g, 2, 2));
    // A press alone starts the automatic scrolling state.
    EXPECT_TRUE(f.widget.autoScrolling());
    struct Case {
        double beyond;
        double step;
    };
    // 0 and 10 pixels beyond the bottom give steps of 18.8 and 26.8, a rise of 0.8 per pixel; 100
    // pixels gives 80, less than that rise would reach.
    for (const Case& c : {Case{0, 18.8}, Case{10, 26.8}, Case{100, 80}}) {
        const double before = f.sheet.scrollY;
        drag(f.widget, {300, g.H() + c.beyond});
        // Ticked by hand, so no timer is involved in the step sizes.
        f.widget.autoScrollTick();
        EXPECT_NEAR(f.sheet.scrollY - before, c.step, 1e-9) << c.beyond;
    }
    EXPECT_EQ(g.focus().r, g.rowAt(g.H() - 1));  // the drag follows the scroll
    release(f.widget, {300.0, double(g.H())});
    EXPECT_FALSE(f.widget.autoScrolling());
}

TEST(GridMouse, ThePointerShapeFollowsTheZone) {
    MouseFixture f;
    Grid& g = f.grid();
    g.select(2, 2);
    const QRectF box = g.rectPx(g.range());
    struct Case {
        QPointF at;
        Qt::CursorShape shape;
    };
    // A plain cell shows a cursor built from a pixmap, which Qt reports as BitmapCursor.
    const Case cases[] = {{colBorder(g, 1), Qt::SplitHCursor},
                          {rowBorder(g, 1), Qt::SplitVCursor},
                          {{g.colX(1) + 30, g.hh() / 2}, Qt::ArrowCursor},
                          {{5, 5}, Qt::ArrowCursor},
                          {{box.right() - 1, box.bottom() - 1}, Qt::CrossCursor},
                          {{box.left() + 1, box.center().y()}, Qt::SizeAllCursor},
                          {centre(g, 6, 6), Qt::BitmapCursor}};
    for (const Case& c : cases) {
        hover(f.widget, c.at);
        EXPECT_EQ(f.widget.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
}

// ---- With the program ------------------------------------------------------------------------

TEST(GridMouse, ABorderDragResizesTogetherInOneUndoStep) {
    AppFixture f;
    GridWidget& w = f.app.gridWidget();
    Grid& g = f.grid();
    // With A:D selected as whole columns, dragging B's border resizes all four.
    g.selectCols(0, 3);  // A:D as whole columns
    const QPointF border = colBorder(g, 1);
    press(w, border);
    drag(w, border + QPointF(30, 0));
    // While dragging only the grabbed column changes, 64 + 30 = 94, and the status bar shows the
    // width.
    EXPECT_EQ(f.sheet().cols.size(1), 94);
    EXPECT_EQ(f.app.statusBar().message(), "Width: 12.71 (94 pixels)");
    release(w, border + QPointF(30, 0));
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(f.sheet().cols.size(c), 94) << c;
    EXPECT_EQ(f.sheet().cols.size(4), 64);
    EXPECT_EQ(f.wb().undoLabel(), u"Column width");
    // Four columns change in a single undo step, and the status message is cleared on release.
    EXPECT_EQ(f.wb().undoStack().size(), 1u);
    EXPECT_EQ(f.app.statusBar().message(), "");
    f.key(Qt::Key_Z, Qt::ControlModifier);
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(f.sheet().cols.size(c), 64) << c;

    // A row dragged to nothing is hidden.
    g.select(0, 0);
    // Row 3 is 20 pixels high; dragging its border 40 pixels up ends at a height of 0.
    const QPointF rb = rowBorder(g, 2);
    press(w, rb);
    drag(w, rb - QPointF(0, 40));
    EXPECT_EQ(f.app.statusBar().message(), "Height: 0.00 (0 pixels)");
    release(w, rb - QPointF(0, 40));
    EXPECT_TRUE(f.sheet().hiddenRow(2));
    EXPECT_EQ(f.wb().undoLabel(), u"Row height");
}

TEST(GridMouse, ALostPointerMidResizeCommitsTheResize) {
    AppFixture f;
    GridWidget& w = f.app.gridWidget();
    Grid& g = f.grid();
    // Another widget takes the focus with the button still held.
    const QPointF border = colBorder(g, 2);
    press(w, border);
    drag(w, border + QPointF(20, 0));
    // Moving the focus away with the button held ends the drag and keeps the 20 pixels already
    // dragged: 64 + 20 = 84.
    f.app.formulaBar().nameBox().setFocus();
    f.settle();
    EXPECT_FALSE(w.dragKind());
    EXPECT_EQ(f.sheet().cols.size(2), 84);
    EXPECT_EQ(f.wb().undoLabel(), u"Column width");
    EXPECT_EQ(f.wb().undoStack().size(), 1u);

    // The pointer comes back without the button: the release went elsewhere.
    w.setFocus();
    // The second drag starts from the moved border; a hover with no button then ends it at 84 + 20
    // = 104 as a separate undo step.
    press(w, border + QPointF(20, 0));
    drag(w, border + QPointF(40, 0));
    hover(w, border + QPointF(60, 0));
    EXPECT_FALSE(w.dragKind());
    EXPECT_EQ(f.sheet().cols.size(2), 104);
    EXPECT_EQ(f.wb().undoStack().size(), 2u);
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.sheet().cols.size(2), 84);
}

TEST(GridMouse, DoubleClickOnABorderFitsTheContents) {
    AppFixture f;
    GridWidget& w = f.app.gridWidget();
    Grid& g = f.grid();
    f.type(0, 0, "Hello");
    f.type(0, 1, "a much longer text than the other");
    // The expected width is the measured width of "Hello" in the default style's font at zoom 1,
    // plus 8, rounded up and at least 12.
    const double hello = std::ceil(
        g.text().measure(g.text().fontFor(0, f.wb().styleOf(0), 1.0), QStringLiteral("Hello")) + 8);
    doubleClick(w, colBorder(g, 0));
    EXPECT_EQ(f.sheet().cols.size(0), std::max(12.0, hello));
    EXPECT_EQ(f.wb().undoLabel(), u"AutoFit column width");
    doubleClick(w, colBorder(g, 1));
    EXPECT_GT(f.sheet().cols.size(1), 120);
    doubleClick(w, colBorder(g, 5));
    // Fitting an empty column leaves it at the default 64.
    EXPECT_EQ(f.sheet().cols.size(5), 64);  // an empty column

    doubleClick(w, rowBorder(g, 0));
    EXPECT_EQ(f.sheet().rows.size(0), 23);  // 11-point text
    EXPECT_EQ(f.wb().undoLabel(), u"AutoFit row height");
    // The first undo takes back the row fit; three more take column A back to 64.
    f.app.run("undo");
    EXPECT_EQ(f.sheet().rows.size(0), 20);
    f.app.run("undo");
    f.app.run("undo");
    f.app.run("undo");
    EXPECT_EQ(f.sheet().cols.size(0), 64);

    // The menu commands fit the selection's columns and rows the same way, in one step each.
    g.select(0, 0, 0, 1);
    f.app.run("autofitCols");
    EXPECT_EQ(f.sheet().cols.size(0), std::max(12.0, hello));
    EXPECT_GT(f.sheet().cols.size(1), 120);
    f.app.run("autofitRows");
    EXPECT_EQ(f.sheet().rows.size(0), 23);
    f.app.run("undo");
    f.app.run("undo");
    EXPECT_EQ(f.sheet().cols.size(1), 64);
}

TEST(GridMouse, DraggingTheFillHandleExtendsASeries) {
    AppFixture f;
    GridWidget& w = f.app.gridWidget();
    Grid& g = f.grid();
    f.type(0, 0, "1");
    f.type(1, 0, "3");
    g.select(0, 0, 1, 0);
    const QRectF box = g.rectPx(g.range());
    press(w, {box.right() - 1, box.bottom() - 1});
    drag(w, centre(g, 5, 0));
    release(w, centre(g, 5, 0));
    // Steps of 2 from 1 and 3 give 5, 7, 9 and 11 in rows 3 to 6, and the selection grows over the
    // filled cells.
    for (int32_t r = 2; r <= 5; ++r)
        EXPECT_EQ(f.wb().getValue(f.sheet(), r, 0).asNumber(), 1 + 2 * r);
    EXPECT_EQ(g.range(), (Rect{0, 0, 5, 0}));
    EXPECT_EQ(f.wb().undoLabel(), u"Fill");
}

TEST(GridMouse, PressesPointAtCellsWhileAFormulaTakesAReference) {
    AppFixture f;
    GridWidget& w = f.app.gridWidget();
    Grid& g = f.grid();
    f.typeKeys("=");
    // After "=", a press on C5 inserts its reference instead of moving the selection.
    press(w, centre(g, 4, 2));
    EXPECT_EQ(f.app.editor().text(), "=C5");
    drag(w, centre(g, 5, 3));
    EXPECT_EQ(f.app.editor().text(), "=C5:D6");
    release(w, centre(g, 5, 3));
    // After the release the edit field has the focus again, so typing continues the formula.
    EXPECT_TRUE(f.app.editor().cellField().hasFocus());
    f.typeKeys("+");
    click(w, centre(g, 1, 1));  // after typing, a click still points
    EXPECT_EQ(f.app.editor().text(), "=C5:D6+B2");
    // Pointing leaves the active cell at A1.
    EXPECT_EQ(g.active(), (CellAddress{0, 0}));

    // A press where no reference may go commits first; a commit that fails keeps the edit.
    f.typeKeys("*(1");
    // "*(1" leaves a bracket open, so the commit fails and the edit stays open at A1.
    click(w, centre(g, 7, 7));
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(g.active(), (CellAddress{0, 0}));
    f.typeKeys(")");
    // With the bracket closed the commit succeeds, and the same click then selects H8.
    click(w, centre(g, 7, 7));
    EXPECT_FALSE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editorText(0, 0), "=C5:D6+B2*(1)");
    EXPECT_EQ(g.active(), (CellAddress{7, 7}));

    // A double-click opens an edit holding the cell's text.
    doubleClick(w, centre(g, 0, 0));
    ASSERT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().mode(), EditMode::Edit);
    EXPECT_EQ(f.app.editor().text(), "=C5:D6+B2*(1)");
}

}  // namespace
}  // namespace cellora::testing
