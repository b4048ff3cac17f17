// Rendering checks on an offscreen image: sampled pixels of fills, border edges, text lines,
// headings and separators, and the text layout the painter draws. An 800 × 600 grid at 100%:
// column c starts at 34 + 64c, row r at 20 + 20r.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "grid_fixture.h"

namespace cellora::testing {
namespace {

constexpr QRgb White = 0xffffffff;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Green = 0xff00ff00;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb GridGrey = 0xffd4d4d4;

StyleRecord borderStyle(std::u16string side, std::u16string style,
                        std::u16string color = u"#0000ff") {
    StyleRecord s;
    BorderEdge e{std::move(style), std::move(color)};
    if (side == u"top") s.bt = e;
    if (side == u"bottom") s.bb = e;
    if (side == u"left") s.bl = e;
    if (side == u"right") s.br = e;
    return s;
}

TEST(GridRender, FillCoversTheCellAndItsGridlines) {
    GridFixture f;
    f.set(1, 1, Value(), fillStyle(u"#ff0000"));  // B2, formatting only
    const QImage image = f.paint();
    EXPECT_EQ(image.pixel(130, 50), Red);       // inside B2
    EXPECT_EQ(image.pixel(162, 50), Red);       // B2's right gridline is covered
    EXPECT_EQ(image.pixel(130, 60), Red);       // and its bottom gridline
    EXPECT_EQ(image.pixel(194, 50), White);     // C2 untouched
    EXPECT_EQ(image.pixel(226, 50), GridGrey);  // C2's right gridline
    EXPECT_EQ(image.pixel(130, 70), White);     // B3 untouched

    f.grid.setGridlines(false);
    EXPECT_EQ(f.paint().pixel(226, 50), White);
    f.grid.setGridlines(true);
    f.sheet.showGrid = false;
    EXPECT_EQ(f.paint().pixel(226, 50), White);
}

TEST(GridRender, BorderEdgesCoverTheirPixels) {
    struct Case {
        std::u16string style;
        std::vector<int> on;   // pixel rows around B2's bottom edge (y = 60) in the border colour
        std::vector<int> off;  // rows that must not be
    };
    const Case cases[] = {
        {u"thin", {60}, {59, 61}},
        {u"medium", {59, 60}, {58, 61}},
        {u"thick", {59, 60, 61}, {58, 62}},
        {u"double", {59, 61}, {58, 60, 62}},
    };
    for (const Case& k : cases) {
        GridFixture f;
        f.set(1, 1, Value::number(1), borderStyle(u"bottom", k.style));
        const QImage image = f.paint();
        SCOPED_TRACE(QString::fromStdU16String(k.style).toStdString());
        for (int y : k.on) EXPECT_EQ(image.pixel(110, y), Blue) << y;
        for (int y : k.off) EXPECT_NE(image.pixel(110, y), Blue) << y;
    }
}

TEST(GridRender, VerticalAndDashedEdges) {
    GridFixture f;
    f.set(1, 1, Value(), borderStyle(u"right", u"thin"));
    f.set(3, 1, Value(), borderStyle(u"top", u"dashed"));
    const QImage image = f.paint();
    EXPECT_EQ(image.pixel(162, 45), Blue);  // B2's right edge at x = 162
    EXPECT_NE(image.pixel(161, 45), Blue);
    EXPECT_NE(image.pixel(163, 45), Blue);
    // A dashed top edge of B4 (y = 80): 4 on, 2 off along the row.
    int on = 0, off = 0;
    for (int x = 100; x < 160; ++x) (image.pixel(x, 80) == Blue ? on : off) += 1;
    EXPECT_GT(on, 30);
    EXPECT_GT(off, 10);
}

TEST(GridRender, DarkThemeKeepsBlackBordersVisibleOnUnfilledCells) {
    GridFixture f;
    GridTheme dark;
    dark.bg = QColor(0x1f, 0x1f, 0x1f);
    dark.text = QColor(0xe8, 0xe8, 0xe8);
    dark.lightAuto = true;
    f.grid.setTheme(dark);
    f.set(1, 1, Value(), borderStyle(u"bottom", u"thin", u"#000000"));
    StyleRecord filled = borderStyle(u"bottom", u"thin", u"#000000");
    filled.fill = u"#ffff00";
    f.set(1, 3, Value(), filled);
    const QImage image = f.paint();
    EXPECT_EQ(image.pixel(110, 60), dark.text.rgb());  // unfilled: drawn in the text colour
    EXPECT_EQ(image.pixel(240, 60), 0xff000000);       // filled: stays black
}

TEST(GridRender, MergedAreaHidesItsGridlinesAndTakesCornerEdges) {
    GridFixture f;
    f.sheet.merges = {Rect{1, 1, 2, 2}};  // B2:C3
    f.set(1, 1, Value(), fillStyle(u"#00ff00"));
    f.set(1, 2, Value(), borderStyle(u"right", u"thin"));  // C2's right edge is the area's
    const QImage image = f.paint();
    EXPECT_EQ(image.pixel(162, 60), Green);  // where B|C and 2|3 gridlines would cross
    EXPECT_EQ(image.pixel(130, 60), Green);
    EXPECT_EQ(image.pixel(226, 45), Blue);  // the right edge runs down both rows
    EXPECT_EQ(image.pixel(226, 75), Blue);
}

TEST(GridRender, FrozenSeparators) {
    GridFixture f;
    f.sheet.freezeRows = 2;
    f.sheet.freezeCols = 1;
    const QImage image = f.paint();
    const QRgb freeze = f.grid.theme().freeze.rgb();
    EXPECT_EQ(image.pixel(400, 60), freeze);  // below row 2: y = 20 + 40
    EXPECT_EQ(image.pixel(98, 300), freeze);  // right of column A: x = 34 + 64
    EXPECT_NE(image.pixel(400, 80), freeze);
}

TEST(GridRender, HeadingsShowSelectionStates) {
    GridFixture f;
    f.grid.selectCols(2, 2);  // C as a whole column
    QImage image = f.paint();
    const GridTheme& t = f.grid.theme();
    EXPECT_EQ(image.pixel(164, 3), t.hdrAllSelBg.rgb());
    EXPECT_EQ(image.pixel(164, 19), t.accent.rgb());  // the bar along the bottom
    EXPECT_EQ(image.pixel(100, 3), t.hdrBg.rgb());    // B not selected
    EXPECT_EQ(image.pixel(2, 25), t.hdrSelBg.rgb());  // every row meets the column

    f.grid.select(0, 3);  // D1 only
    image = f.paint();
    EXPECT_EQ(image.pixel(228, 3), t.hdrSelBg.rgb());
    EXPECT_EQ(image.pixel(164, 3), t.hdrBg.rgb());
    EXPECT_EQ(image.pixel(2, 45), t.hdrBg.rgb());  // row 2 not selected
}

TEST(GridRender, SelectionWashAndOutline) {
    GridFixture f;
    f.grid.select(1, 1, 3, 3);  // B2:D4
    const QImage image = f.paint();
    const QColor washed = QColor::fromRgb(image.pixel(194, 70));  // C3
    EXPECT_NE(washed.rgb(), White);
    EXPECT_GT(washed.green(), washed.red());
    EXPECT_EQ(image.pixel(98, 70), f.grid.theme().accent.rgb());  // the outline's left side
    EXPECT_EQ(image.pixel(194, 110), White);                      // below the range
}

// ---- Text ----------------------------------------------------------------------------------

TEST(GridText, NumbersShortenThenFillWithHashes) {
    GridFixture f;
    f.set(1, 1, Value::number(1234567890123));
    int previous = 1000;
    for (double width : {200.0, 80.0, 70.0, 60.0, 50.0, 40.0, 30.0}) {
        f.sheet.cols.set(1, width);
        const CellTextLayout layout = f.grid.textLayout(1, 1);
        ASSERT_EQ(layout.runs.size(), 1u);
        const QString text = layout.runs[0].text;
        SCOPED_TRACE(width);
        EXPECT_LE(layout.runs[0].width, width - 6 + 0.5);
        EXPECT_LE(text.size(), previous);  // never longer as the column narrows
        previous = static_cast<int>(text.size());
        EXPECT_TRUE(QRegularExpression("^(1(\\.\\d+)?E\\+12|#+)$").match(text).hasMatch())
            << text.toStdString();
    }
    f.sheet.cols.set(1, 200);
    EXPECT_EQ(f.grid.textLayout(1, 1).runs[0].text, "1.23457E+12");
    f.sheet.cols.set(1, 12);
    EXPECT_EQ(f.grid.textLayout(1, 1).runs[0].text, "#");

    // Under a code other than General only "#" characters replace a number too wide.
    StyleRecord fixed;
    fixed.fmt = u"0.00";
    f.set(1, 2, Value::number(1234567.891), fixed);
    f.sheet.cols.set(2, 40);
    const CellTextLayout layout = f.grid.textLayout(1, 2);
    ASSERT_EQ(layout.runs.size(), 1u);
    EXPECT_TRUE(QRegularExpression("^#+$").match(layout.runs[0].text).hasMatch());
    const double hash = f.grid.text().measure(*layout.font, "#");
    EXPECT_NEAR(layout.runs[0].width, std::floor((40 - 6) / hash) * hash, 0.01);
    f.sheet.cols.set(2, 200);
    EXPECT_EQ(f.grid.textLayout(1, 2).runs[0].text, "1234567.89");
}

TEST(GridText, ShowFormulasNeverHashes) {
    GridFixture f;
    f.wb.setCell(f.sheet, 1, 1,
                 CellRecord::ofFormula(u"1234567890*1000", Value::number(1234567890000)));
    f.sheet.cols.set(1, 30);
    f.grid.setShowFormulas(true);
    const CellTextLayout layout = f.grid.textLayout(1, 1);
    ASSERT_EQ(layout.runs.size(), 1u);
    EXPECT_EQ(layout.runs[0].text, "=1234567890*1000");
    ASSERT_TRUE(layout.clip);  // right-aligned by its number, clipped to its cell
    EXPECT_EQ(*layout.clip, f.grid.cellRect(1, 1));
    EXPECT_NEAR(layout.runs[0].x + layout.runs[0].width, f.grid.colX(2) - 3, 0.01);
}

TEST(GridText, WrappedTextHasASecondLine) {
    GridFixture f;
    StyleRecord wrap;
    wrap.wrap = true;
    f.setText(1, 1, u"alpha beta gamma delta", wrap);
    f.sheet.rows.set(1, 80);
    const CellTextLayout layout = f.grid.textLayout(1, 1);
    ASSERT_GE(layout.runs.size(), 2u);
    const double size = layout.font->size;
    EXPECT_NEAR(layout.runs[1].baseline - layout.runs[0].baseline, 1.2 * size, 1e-9);
    // Bottom aligned: the block ends 1 pixel above the cell's bottom.
    const QRectF cell = f.grid.cellRect(1, 1);
    EXPECT_NEAR(layout.runs.back().baseline - 0.95 * size + 1.2 * size, cell.bottom() - 1, 1e-9);
    for (const TextRun& run : layout.runs) EXPECT_LE(run.width, cell.width() - 6 + 0.5);

    const QImage image = f.paint();
    const double b2 = layout.runs[1].baseline;
    EXPECT_GT(darkPixels(image, QRectF(cell.left(), b2 - 0.6 * size, cell.width(), 0.6 * size)),
              10);
    // Nothing spills out of the cell: the next row's band stays clear.
    EXPECT_EQ(darkPixels(image, QRectF(cell.left() + 1, cell.bottom() + 2, cell.width() - 2, 18)),
              0);

    // A number is never wrapped.
    f.set(1, 2, Value::number(123456789), wrap);
    f.sheet.cols.set(2, 30);
    EXPECT_EQ(f.grid.textLayout(1, 2).runs.size(), 1u);
}

TEST(GridText, BreakLinesRules) {
    // Every character is 10 pixels wide; lines are 50 pixels.
    const auto measure = [](const QString& s) { return 10.0 * static_cast<double>(s.size()); };
    const std::pair<QString, std::vector<QString>> cases[] = {
        {"ab cd ef", {"ab cd", "ef"}},
        {"abcdefghijkl", {"abcde", "fghij", "kl"}},  // one long word, cut between characters
        {"ab abcdefghij x", {"ab", "abcde", "fghij", "x"}},
        {"ab\n\ncd", {"ab", "", "cd"}},  // hard breaks, an empty line kept
        {"abc   de", {"abc", "de"}},     // the space at the break is dropped
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(breakLines(text, 50, measure), lines) << text.toStdString();
}

TEST(GridText, TextOverflowsIntoEmptyNeighboursUntilAValue) {
    GridFixture f;
    const std::u16string longText =
        u"This text is long enough to run past three columns of the sheet";
    f.setText(0, 0, longText);      // A1
    f.set(0, 3, Value::number(7));  // D1
    CellTextLayout layout = f.grid.textLayout(0, 0);
    ASSERT_TRUE(layout.clip);
    EXPECT_DOUBLE_EQ(layout.clip->left(), 34);
    EXPECT_DOUBLE_EQ(layout.clip->right(), f.grid.colX(3));  // stops where D1 begins
    const QImage image = f.paint();
    const QRectF band(0, 22, 0, 17);
    EXPECT_GT(darkPixels(image, band.adjusted(100, 0, 160, 0)), 20);  // over B1
    EXPECT_GT(darkPixels(image, band.adjusted(164, 0, 224, 0)), 20);  // over C1
    EXPECT_EQ(darkPixels(image, band.adjusted(228, 0, 268, 0)), 0);   // D1's left part

    f.setText(0, 1, u"x");  // a value in B1 clips the text at A1's edge
    layout = f.grid.textLayout(0, 0);
    ASSERT_TRUE(layout.clip);
    EXPECT_DOUBLE_EQ(layout.clip->right(), f.grid.colX(1));

    f.wb.setCell(f.sheet, 0, 1, std::nullopt);
    f.sheet.merges = {Rect{0, 2, 1, 2}};  // a merged neighbour (C1:C2) stops it too
    layout = f.grid.textLayout(0, 0);
    ASSERT_TRUE(layout.clip);
    EXPECT_DOUBLE_EQ(layout.clip->right(), f.grid.colX(2));
}

TEST(GridText, RightAlignedTextOverflowsLeftButNotPastColumnA) {
    GridFixture f;
    StyleRecord right;
    right.h = u"right";
    f.setText(0, 2, u"This text is long enough to run past three columns of the sheet", right);
    const CellTextLayout layout = f.grid.textLayout(0, 2);
    ASSERT_EQ(layout.runs.size(), 1u);
    ASSERT_TRUE(layout.clip);
    EXPECT_DOUBLE_EQ(layout.clip->left(), f.grid.colX(0));
    EXPECT_DOUBLE_EQ(layout.clip->right(), f.grid.colX(3));
    EXPECT_NEAR(layout.runs[0].x + layout.runs[0].width, f.grid.colX(3) - 3, 1e-9);

    // A short text that fits is drawn unclipped.
    f.setText(0, 2, u"ok", right);
    EXPECT_FALSE(f.grid.textLayout(0, 2).clip);
}

TEST(GridText, AlignmentColourAndFillMarkers) {
    GridFixture f;
    f.set(0, 0, Value::number(5));
    f.set(0, 1, Value::logical(true));
    f.setText(0, 2, u"t");
    StyleRecord red;
    red.fmt = u"[Red]0";
    f.set(0, 3, Value::number(-5), red);
    StyleRecord accounting;
    accounting.fmt = std::u16string(AccountingFormat);
    f.set(0, 4, Value::number(12), accounting);

    const CellTextLayout number = f.grid.textLayout(0, 0);
    EXPECT_NEAR(number.runs[0].x + number.runs[0].width, f.grid.colX(1) - 3, 1e-9);
    const CellTextLayout logical = f.grid.textLayout(0, 1);
    EXPECT_NEAR(logical.runs[0].x + logical.runs[0].width / 2, f.grid.colX(1) + 32, 1e-9);
    const CellTextLayout text = f.grid.textLayout(0, 2);
    EXPECT_NEAR(text.runs[0].x, f.grid.colX(2) + 3, 1e-9);
    EXPECT_EQ(text.color, QColor(Qt::black));
    EXPECT_EQ(f.grid.textLayout(0, 3).color, QColor(0xe0, 0, 0));  // the section's "[Red]"

    // "$" at the left edge, the digits at the right, the fill between them left empty.
    const CellTextLayout acct = f.grid.textLayout(0, 4);
    ASSERT_EQ(acct.runs.size(), 2u);
    EXPECT_EQ(acct.runs[0].text.trimmed(), "$");
    EXPECT_NEAR(acct.runs[0].x, f.grid.colX(4) + 3, 1e-9);
    EXPECT_NEAR(acct.runs[1].x + acct.runs[1].width, f.grid.colX(5) - 3, 1e-9);
    // Too narrow for both parts: "#" characters, as for any number that does not fit.
    f.sheet.cols.set(4, 24);
    const CellTextLayout narrow = f.grid.textLayout(0, 4);
    ASSERT_EQ(narrow.runs.size(), 1u);
    EXPECT_TRUE(QRegularExpression("^#+$").match(narrow.runs[0].text).hasMatch());
}

TEST(GridText, EditedCellShowsNoText) {
    GridFixture f;
    f.setText(1, 1, u"MMMM");
    f.grid.select(10, 10);  // keep the selection's marks away from B2
    const QRectF cell = f.grid.cellRect(1, 1);
    EXPECT_GT(darkPixels(f.paint(), cell.adjusted(1, 1, -1, -1)), 10);
    f.grid.editedCell = CellAddress{1, 1};
    EXPECT_EQ(darkPixels(f.paint(), cell.adjusted(1, 1, -1, -1)), 0);
}

TEST(GridText, CachesStayWithinTheirLimits) {
    GridFixture f;
    GridText& text = f.grid.text();
    const GridFont& font = text.headingFont(1);
    // Latin-1 text is measured from the font's tables; anything else goes through the cache.
    text.measure(font, "12345");
    EXPECT_EQ(text.widthCount(), 0u);
    for (int i = 0; i < 7000; ++i) text.measure(font, QString::number(i) + QChar(0x0416));
    EXPECT_GT(text.widthCount(), 0u);
    EXPECT_LE(text.widthCount(), GridText::WidthLimit);
    StyleRecord s;
    for (int i = 0; i < 2100; ++i) text.fontFor(static_cast<uint32_t>(i), s, 1);
    EXPECT_LE(text.fontCount(), GridText::FontLimit + 1);
    for (int i = 0; i < 1600; ++i) text.wrapLines(font, QString::number(i) + " words", 30);
    EXPECT_LE(text.wrapCount(), GridText::WrapLimit);
}

}  // namespace
}  // namespace cellora::testing
