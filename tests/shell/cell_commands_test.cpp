// The cell commands as the user runs them: the workbook after each, and its one undo step.

#include <gtest/gtest.h>

#include "format/number_format.h"
#include "grid/cell_editor.h"
#include "grid/grid_widget.h"
#include "shell/format_commands.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Looks up the stored style of one position. An empty position passes nullopt, so it reads
// whatever style the workbook gives to no style at all.
const StyleRecord& styleAt(AppFixture& f, int32_t r, int32_t c) {
    const CellRecord* cell = f.sheet().get(r, c);
    return f.wb().styleOf(cell ? std::optional<StyleId>(cell->s) : std::nullopt);
}

QString textAt(AppFixture& f, int32_t r, int32_t c) {
    const CellRecord* cell = f.sheet().get(r, c);
    if (!cell) return {};
    if (cell->hasFormula())
        return u'=' + QString::fromStdU16String(std::u16string(cell->formula()));
    return QString::fromStdU16String(displayText(f.wb(), cell));
}

std::u16string undoLabel(AppFixture& f) {
    // An empty undo stack reads as "", so a test can compare the label without first checking that
    // a step exists.
    return f.wb().undoLabel().value_or(u"");
}

// Toggling reads the active cell. A1 is bold before A1:A3 is selected, so the second run clears
// bold on all three rows. A2 is not bold when A2:A3 is selected, so the third run sets bold on
// both.
TEST(CellCommands, ToggleFollowsTheActiveCellAcrossTheSelection) {
    AppFixture f;
    f.type(0, 0, "a");
    f.type(1, 0, "b");
    f.grid().select(0, 0);
    f.app.run("bold");
    EXPECT_TRUE(styleAt(f, 0, 0).bold);
    f.grid().selectRect({0, 0, 2, 0});  // active A1 is bold: bold goes everywhere
    f.app.run("bold");
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(styleAt(f, r, 0).bold) << r;
    f.grid().selectRect({1, 0, 2, 0});
    f.app.run("bold");
    EXPECT_TRUE(styleAt(f, 1, 0).bold);
    EXPECT_TRUE(styleAt(f, 2, 0).bold);  // an empty position takes the style too
    EXPECT_EQ(undoLabel(f), u"Format");
    // The single undo takes back the bold on A2 and also removes the record that formatting
    // created for the empty A3.
    f.app.run("undo");
    EXPECT_FALSE(styleAt(f, 1, 0).bold);
    EXPECT_FALSE(f.sheet().get(2, 0));
}

TEST(CellCommands, FontSizesStepThroughTheList) {
    const struct {
        double from;
        bool larger;
        double to;
    } cases[] = {{11, true, 12},  {12.5, true, 14}, {72, true, 74}, {80, true, 82},
                 {11, false, 10}, {8, false, 7},    {1, false, 1},  {9.5, false, 9}};
    // Each row of the table is one step of nextFontSize. 12.5 rounds up to the next listed size,
    // 14. Past 72 the step is 2 in each direction. 1 is the floor when shrinking. 9.5 shrinks to
    // 9.
    for (const auto& c : cases) EXPECT_EQ(nextFontSize(c.from, c.larger), c.to) << c.from;

    AppFixture f;
    // The empty A1 starts at size 11, so one step up stores 12.
    f.app.run("sizeInc");
    EXPECT_EQ(styleAt(f, 0, 0).size, 12);
    f.app.run("size", 11);  // the default is written as nothing
    EXPECT_FALSE(styleAt(f, 0, 0).size);
    // Choosing Calibri stores no font at all, the same way size 11 stores no size.
    f.app.run("font", "Calibri");
    EXPECT_FALSE(styleAt(f, 0, 0).font);
    f.app.run("font", "Arial");
    EXPECT_EQ(styleAt(f, 0, 0).font, u"Arial");
}

TEST(CellCommands, AlignmentAndIndent) {
    AppFixture f;
    // Running the same alignment a second time clears it rather than setting it again. The
    // vertical and horizontal checks both prove this.
    f.app.run("valign", "middle");
    EXPECT_EQ(styleAt(f, 0, 0).v, u"middle");
    f.app.run("valign", "middle");  // again: back to the bottom
    EXPECT_FALSE(styleAt(f, 0, 0).v);
    f.app.run("halign", "center");
    EXPECT_EQ(styleAt(f, 0, 0).h, u"center");
    f.app.run("halign", "center");
    EXPECT_FALSE(styleAt(f, 0, 0).h);

    // Indenting also forces left alignment. Dropping the indent back to 0 clears the indent but
    // keeps the "left".
    f.app.run("indent", 1);
    EXPECT_EQ(styleAt(f, 0, 0).indent, 1);
    EXPECT_EQ(styleAt(f, 0, 0).h, u"left");
    f.app.run("indent", -1);
    EXPECT_FALSE(styleAt(f, 0, 0).indent);
    EXPECT_EQ(styleAt(f, 0, 0).h, u"left");
}

TEST(CellCommands, NumberFormatsAndDecimals) {
    AppFixture f;
    f.type(0, 0, "1234.5");
    // The comma style shows two decimals, so 1234.5 reads 1,234.50. Each decInc adds one decimal
    // and records its own "Decimals" step.
    f.app.run("comma");
    EXPECT_EQ(textAt(f, 0, 0), "1,234.50");
    f.app.run("decInc");
    EXPECT_EQ(textAt(f, 0, 0), "1,234.500");
    EXPECT_EQ(undoLabel(f), u"Decimals");
    // Choosing General stores no format code at all, under a separate "Number format" label.
    f.app.run("numFmt", "General");
    EXPECT_FALSE(styleAt(f, 0, 0).fmt);
    EXPECT_EQ(undoLabel(f), u"Number format");
    f.app.run("currency");
    EXPECT_EQ(textAt(f, 0, 0), "$1,234.50");
    // Fraction codes are left alone: a click must not grow the denominator's search.
    f.app.run("numFmt", "# ?/?");
    f.app.run("decInc");
    f.app.run("decDec");
    EXPECT_EQ(styleAt(f, 0, 0).fmt, u"# ?/?");
}

TEST(CellCommands, CellStylesChangeOnlyTheirFields) {
    AppFixture f;
    // A1 is made bold first, so the check after "Good" can show that the cell style writes only
    // its fill and colour and leaves bold alone.
    f.app.run("bold");
    f.app.run("cellStyle", "Good");
    EXPECT_EQ(styleAt(f, 0, 0).fill, u"#c6efce");
    EXPECT_EQ(styleAt(f, 0, 0).color, u"#006100");
    EXPECT_TRUE(styleAt(f, 0, 0).bold);
    EXPECT_EQ(undoLabel(f), u"Cell Style");
    // "Normal" clears every field, bold included, so the style is empty again.
    f.app.run("cellStyle", "Normal");
    EXPECT_TRUE(styleAt(f, 0, 0).empty());
    // An unknown style name leaves the last undo label unchanged.
    f.app.run("cellStyle", "No such style");
    EXPECT_EQ(undoLabel(f), u"Cell Style");
}

TEST(CellCommands, BordersByMode) {
    AppFixture f;
    // The selection is A1:B2, with fields in r1, c1, r2, c2 order. "outside" draws top and left on
    // A1 and bottom and right on B2, but nothing on A1's inner edges.
    f.grid().selectRect({0, 0, 1, 1});
    f.app.run("borders", "outside");
    EXPECT_TRUE(styleAt(f, 0, 0).bt && styleAt(f, 0, 0).bl);
    EXPECT_FALSE(styleAt(f, 0, 0).bb || styleAt(f, 0, 0).br);
    EXPECT_TRUE(styleAt(f, 1, 1).bb && styleAt(f, 1, 1).br);
    // The thick bottom reaches A2, the lower-left cell, as a "medium" bottom line.
    f.app.run("borders", "topThickBottom");
    EXPECT_EQ(styleAt(f, 1, 0).bb->style, u"medium");
    f.app.run("borders", "none");
    EXPECT_TRUE(styleAt(f, 1, 1).empty());
    EXPECT_EQ(undoLabel(f), u"Borders");

    // Rows 0 to 999 by columns 0 to 500 make 1,000 × 501 = 501,000 cells. That is one row's worth
    // past the 500,000 limit, so the command asks instead of drawing.
    f.grid().selectRect({0, 0, 999, 500});
    f.app.run("borders", "all");
    ASSERT_FALSE(f.asked.empty());
    EXPECT_EQ(f.asked.back().text,
              "Borders is limited to 500,000 cells at a time. Select a smaller range and try "
              "again.");
}

TEST(CellCommands, MergeAndCenterKeepsTheFirstValueAndUndoesInOneStep) {
    AppFixture f;
    f.type(0, 0, "keep");
    f.type(0, 1, "lose");
    // A1:C1 holds "keep" in A1 and "lose" in B1. Merging keeps only the first value and centres
    // it.
    f.grid().selectRect({0, 0, 0, 2});
    f.app.run("merge");
    ASSERT_EQ(f.sheet().merges.size(), 1u);
    EXPECT_EQ(f.sheet().merges[0], (Rect{0, 0, 0, 2}));
    EXPECT_EQ(textAt(f, 0, 0), "keep");
    EXPECT_EQ(textAt(f, 0, 1), "");
    EXPECT_EQ(styleAt(f, 0, 0).h, u"center");
    EXPECT_EQ(undoLabel(f), u"Merge");
    // One undo removes the merge and brings "lose" back together.
    f.app.run("undo");
    EXPECT_TRUE(f.sheet().merges.empty());
    EXPECT_EQ(textAt(f, 0, 1), "lose");
    f.app.run("redo");
    // After the redo, A1:C1 is merged again, so this run acts as an unmerge.
    f.app.run("merge");  // again: an unmerge that drops the centring
    EXPECT_TRUE(f.sheet().merges.empty());
    EXPECT_FALSE(styleAt(f, 0, 0).h);

    f.grid().selectRect({3, 0, 5, 2});
    // "across" merges each row of A4:C6 on its own, giving one merge per row: 3.
    f.app.run("merge", "across");
    EXPECT_EQ(f.sheet().merges.size(), 3u);
}

TEST(CellCommands, ClearFormatsRemovesMergesAndContentsKeepsThem) {
    AppFixture f;
    f.type(0, 0, "x");
    f.grid().selectRect({0, 0, 1, 1});
    f.app.run("merge", "merge");
    f.app.run("bold");
    // Clearing contents empties the value but keeps both the merge and the bold.
    f.app.run("clear", "contents");
    EXPECT_EQ(f.sheet().merges.size(), 1u);
    EXPECT_TRUE(styleAt(f, 0, 0).bold);
    EXPECT_EQ(textAt(f, 0, 0), "");
    EXPECT_EQ(undoLabel(f), u"Clear");
    // Clearing formats removes the merge. The A1 record goes too, because it has no content left.
    f.app.run("clear", "formats");
    EXPECT_TRUE(f.sheet().merges.empty());
    EXPECT_FALSE(f.sheet().get(0, 0));
}

TEST(CellCommands, FillKeysCopyFromTheEdge) {
    AppFixture f;
    f.type(0, 0, "7");
    f.type(3, 0, "=A1*2");
    // The selection A1:A5 starts with 7 in A1. Filling down copies that top cell into every row
    // below, including over the formula in A4.
    f.grid().selectRect({0, 0, 4, 0});
    f.app.run("fill", "down");
    for (int r = 1; r < 5; ++r) EXPECT_EQ(textAt(f, r, 0), "7") << r;
    EXPECT_EQ(undoLabel(f), u"Fill");
    f.app.run("undo");
    // With one cell selected, the fill copies the cell above. Moving the formula in A4 down one
    // row turns =A1*2 into =A2*2.
    f.grid().select(4, 0);  // one cell: the row above comes down
    f.app.run("fill", "down");
    EXPECT_EQ(textAt(f, 4, 0), "=A2*2");
    const auto steps = f.wb().undoStack().size();
    f.grid().select(0, 0);  // nothing above the first row
    // A1 has no row above it, so the fill records no undo step.
    f.app.run("fill", "down");
    EXPECT_EQ(f.wb().undoStack().size(), steps);

    // A whole-sheet selection is cut to the data before the size guard.
    f.grid().selectAll();
    // The data is still A1:A5, so the whole-sheet fill copies 7 down over the formula in A5.
    f.app.run("fill", "down");
    EXPECT_EQ(textAt(f, 4, 0), "7");
    // A value at row 999, column 999 stretches the used area to 1,000 × 1,000 = 1,000,000 cells.
    // That is past the 500,000 fill limit even after the cut to the data.
    f.type(999, 999, "far");
    f.grid().selectAll();
    f.app.run("fill", "right");
    ASSERT_FALSE(f.asked.empty());
    EXPECT_EQ(f.asked.back().text,
              "Filling a selection is limited to 500,000 cells at a time. Select a smaller range "
              "and try again.");
}

TEST(CellCommands, AutoSumFindsWhatToAddUp) {
    AppFixture f;
    for (int r = 0; r < 4; ++r) {
        // Each cell of A1:C4 holds r + c, so every value in the block is a number.
        for (int c = 0; c < 3; ++c) f.type(r, c, QString::number(r + c));
    }
    // A5 sits directly under the numbers in A1:A4, so the sum reaches up over all four.
    f.grid().select(4, 0);
    f.app.run("autosum");
    EXPECT_EQ(textAt(f, 4, 0), "=SUM(A1:A4)");
    EXPECT_EQ(undoLabel(f), u"AutoSum");
    // When a block is selected, each column gets its function in the row below the block: B5 and
    // C5 here.
    f.grid().selectRect({0, 0, 3, 2});
    f.app.run("autosum", "max");
    EXPECT_EQ(textAt(f, 4, 1), "=MAX(B1:B4)");
    EXPECT_EQ(textAt(f, 4, 2), "=MAX(C1:C4)");
    // D2 has only an empty column above it, so AutoSum sums the numbers to the left in that row
    // instead.
    f.grid().select(1, 3);  // nothing above that is a number; numbers to the left
    f.app.run("autosum");
    EXPECT_EQ(textAt(f, 1, 3), "=SUM(A2:C2)");
    // A selected row gets its result in the first cell to the right, D1.
    f.grid().selectRect({0, 0, 0, 2});
    f.app.run("autosum");
    EXPECT_EQ(textAt(f, 0, 3), "=SUM(A1:C1)");

    // Nothing to add up beside the cell: the editor opens with the function to finish.
    f.grid().select(10, 10);
    f.app.run("autosum", "AVERAGE");
    CellEditor& editor = f.app.gridWidget().editor();
    ASSERT_TRUE(editor.active());
    EXPECT_EQ(editor.text(), "=AVERAGE(");
    // The caret is 9, the length of "=AVERAGE(", so it sits after the open bracket, ready for the
    // argument.
    EXPECT_EQ(editor.caret(), 9);
    EXPECT_EQ(editor.mode(), EditMode::Enter);
}

TEST(CellCommands, HideAndUnhide) {
    AppFixture f;
    // Hiding applies to every row of the selection, rows 1 to 3.
    f.grid().selectRect({1, 0, 3, 0});
    f.app.run("hideRows");
    EXPECT_TRUE(f.sheet().hiddenRow(1) && f.sheet().hiddenRow(3));
    EXPECT_EQ(undoLabel(f), u"Hide/Unhide");
    // Rows 0 and 4 are set to 0 outside the command. The unhide of rows 1 to 3 must also clear
    // these two neighbouring rows.
    f.sheet().rows.set(0, 0);
    f.sheet().rows.set(4, 0);
    f.grid().selectRect({1, 0, 3, 0});
    f.app.run("unhideRows");  // the rows on both sides too
    for (int r = 0; r <= 4; ++r) EXPECT_FALSE(f.sheet().hiddenRow(r)) << r;
    f.grid().selectCols(2, 2);
    f.app.run("hideCols");
    EXPECT_TRUE(f.sheet().hiddenCol(2));
    f.app.run("undo");
    EXPECT_FALSE(f.sheet().hiddenCol(2));
}

TEST(CellCommands, FreezePanesAtTheActiveCell) {
    AppFixture f;
    f.grid().select(2, 2);
    // With C3 active, "both" freezes the rows above it and the columns to its left: 2 and 2.
    f.app.run("freeze", "both");
    EXPECT_EQ(f.sheet().freezeRows, 2);
    EXPECT_EQ(f.sheet().freezeCols, 2);
    EXPECT_EQ(undoLabel(f), u"Freeze panes");
    // "top" ignores the active cell and freezes one row and no columns.
    f.app.run("freeze", "top");
    EXPECT_EQ(f.sheet().freezeRows, 1);
    EXPECT_EQ(f.sheet().freezeCols, 0);
    f.app.run("freeze", "none");
    EXPECT_EQ(f.sheet().freezeRows, 0);
}

TEST(CellCommands, ThePainterCarriesOneStyle) {
    AppFixture f;
    f.type(0, 0, "plain");
    f.type(1, 0, "x");
    f.type(1, 1, "y");
    // A2:B2 is made bold. The painter then picks up the plain style of A1.
    f.grid().selectRect({1, 0, 1, 1});
    f.app.run("bold");
    f.grid().select(0, 0);
    f.app.run("painter");
    EXPECT_TRUE(f.app.painterActive());
    // Applying the painter ends it after one use and lays A1's style over A2:B3.
    f.app.painterApply({1, 0, 2, 1});
    EXPECT_FALSE(f.app.painterActive());
    EXPECT_FALSE(styleAt(f, 1, 0).bold);
    EXPECT_FALSE(styleAt(f, 1, 1).bold);
    EXPECT_FALSE(f.sheet().get(2, 0));  // style 0 creates no cells
    EXPECT_EQ(undoLabel(f), u"Format Painter");
}

TEST(CellCommands, ALargePatchIsOneStepAndFormulasStayAlive) {
    AppFixture f;
    Sheet& s = f.sheet();
    for (int32_t r = 0; r < 70000; ++r)
        f.wb().putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(Value::number(r)));
    s.recomputeBounds();
    // B2 adds A2 to A70000, so its value starts at 1 + 69999.
    f.type(1, 1, "=A2+A70000");
    f.grid().selectCols(0, 1);
    f.app.run("bold");
    EXPECT_TRUE(styleAt(f, 69999, 0).bold);
    EXPECT_TRUE(styleAt(f, 1, 1).bold);
    EXPECT_EQ(f.wb().getValue(s, 1, 1).asNumber(), 1 + 69999);
    f.type(1, 0, "100");  // the formula still hears its inputs
    EXPECT_EQ(f.wb().getValue(s, 1, 1).asNumber(), 100 + 69999);
    // The two undos take back the typed 100 and then the bold, in that order.
    f.app.run("undo");
    f.app.run("undo");
    EXPECT_FALSE(styleAt(f, 69999, 0).bold);
    EXPECT_FALSE(styleAt(f, 1, 1).bold);
    EXPECT_EQ(f.wb().getValue(s, 1, 1).asNumber(), 1 + 69999);
    // A changed A70000 must still reach the formula after the undos: 1 + 1 = 2.
    f.type(69999, 0, "1");
    EXPECT_EQ(f.wb().getValue(s, 1, 1).asNumber(), 2);
}

TEST(CellCommands, PatchesCutHugeRectanglesButNeverTheData) {
    Workbook wb;
    Sheet& s = *wb.sheets().front();
    // On an empty sheet, a whole column is cut to rows 0 to 200. A single row spanning every
    // column is kept whole.
    EXPECT_EQ(cutForPatch(s, {0, 0, MaxRows - 1, 0}), (Rect{0, 0, 200, 0}));
    EXPECT_EQ(cutForPatch(s, {0, 0, 9, MaxCols - 1}), (Rect{0, 0, 9, MaxCols - 1}));
    EXPECT_EQ(cutForPatch(s, {0, 0, MaxRows - 1, MaxCols - 1}), (Rect{0, 0, 200, 30}));
    // Past 400,000 cells of empty sheet a rectangle is cut to about that many.
    EXPECT_EQ(cutForPatch(s, {5, 0, 600000, 1}), (Rect{5, 0, 200005, 1}));
    // With 700,000 used rows every stored cell of the selection is still formatted.
    wb.setValue(s, 699999, 0, Value::number(1));
    // Once data reaches row 699999, the column is cut only down to the data. A rectangle lying
    // inside the data is kept whole.
    EXPECT_EQ(cutForPatch(s, {0, 0, MaxRows - 1, 0}), (Rect{0, 0, 699999, 0}));
    EXPECT_EQ(cutForPatch(s, {5, 0, 600000, 1}), (Rect{5, 0, 600000, 1}));
}

}  // namespace
}  // namespace cellora::testing
