/*
 * Tests for copying a rectangle of cells into a ClipBlock and putting one back. makeBlock captures
 * the displayed text as tab-separated rows (tsv) plus the merges inside the rectangle, and
 * blockHtml renders the same block as an HTML table. pasteBlock and pasteCellOver write a block
 * back in a chosen PasteMode, while parseTsv, tsvShape and pasteText handle plain text from
 * elsewhere. Each paste is checked to be one undo entry labelled Paste.
 */
#include "tools/clip_block.h"

#include <gtest/gtest.h>

#include "format/number_format.h"
#include "tests/tools/tools_harness.h"

using namespace cellora;
using namespace cellora::toolstest;

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// Interns a style with only the requested flags set; a false flag is left unset rather than stored
// as false. PasteBlock relies on two fresh books handing out the same ids for the same calls in
// the same order.
StyleId styleWith(Workbook& wb, bool bold, bool italic = false) {
    StyleRecord s;
    if (bold) s.bold = true;
    if (italic) s.italic = true;
    return wb.styleIndex(s);
}

// "D5=5 =F5/1": the cell's value, its formula and its style index; "-" when there is none.
std::string cellShown(const Book& b, std::u16string_view a1) {
    // No stored record at all shows "-", while a record with no value shows an empty value part,
    // as in "/3".
    const CellRecord* rec = b.cell(a1);
    if (!rec) return "-";
    std::string out = show(rec->v);
    if (rec->hasFormula()) out.append(" =").append(toUtf8(rec->formula()));
    return out.append("/").append(std::to_string(rec->s));
}

}  // namespace

// Covers the quoting rules: a final line break adds no empty row, and empty text gives no rows. A
// lone CR also ends a line, and a quoted field keeps tabs and line breaks. A doubled quote inside
// quotes is one quote, and a quote inside an unquoted field is literal. A field opened by a quote
// ("c"d) closes and lets the rest join it, and an unclosed quote runs to the end.
TEST(ClipText, ParsesTabSeparatedText) {
    struct Case {
        std::u16string text;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {u"1\t2\r\n3\t4\r\n", {{u"1", u"2"}, {u"3", u"4"}}},
        {u"x\n", {{u"x"}}},
        {u"", {}},
        {u"a\t\r\n", {{u"a", u""}}},
        {u"a\rb", {{u"a"}, {u"b"}}},
        {u"\r\n\r\n", {{u""}, {u""}}},
        {u"\"a\tb\r\nc\"\td", {{u"a\tb\r\nc", u"d"}}},
        {u"\"he said \"\"hi\"\"\"", {{u"he said \"hi\""}}},
        {u"a\"b\t\"c\"d", {{u"a\"b", u"cd"}}},
        {u"\"open to the end", {{u"open to the end"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.text));
        EXPECT_EQ(parseTsv(c.text), c.rows);
        // tsvShape must agree with a full parse: its rows is the number of parsed rows and its
        // cols the length of the longest row.
        std::size_t longest = 0;
        for (const auto& row : c.rows) longest = std::max(longest, row.size());
        const TsvShape shape = tsvShape(c.text);
        EXPECT_EQ(shape.rows, int64_t(c.rows.size()));
        EXPECT_EQ(shape.cols, int64_t(longest));
    }
}

// CRLF becomes LF and exactly one trailing line break is dropped, so "10\n20\n\n" keeps one; a
// lone CR is left as it is.
TEST(ClipText, NormalisesLineEndsForComparison) {
    EXPECT_EQ(normalizeClipText(u"10\r\n20\r\n"), u"10\n20");
    EXPECT_EQ(normalizeClipText(u"10\n20\n\n"), u"10\n20\n");
    EXPECT_EQ(normalizeClipText(u"a\rb"), u"a\rb");
}

// Every position in the rectangle yields a field and each row ends in CRLF; numbers appear through
// their number format and empty positions as empty fields.
TEST(ClipBlockText, IsTheDisplayedTextOfEveryPosition) {
    Book b;
    b.set(u"A1", num(10));
    b.set(u"A2", num(20));
    EXPECT_EQ(makeBlock(b.wb, b.s, rect(u"A1:A2"), false).tsv, u"10\r\n20\r\n");

    StyleRecord currency;
    currency.fmt = std::u16string(CurrencyFormat);
    b.set(u"C1", num(1234.5), b.wb.styleIndex(currency));
    EXPECT_EQ(makeBlock(b.wb, b.s, rect(u"C1"), false).tsv, u"$1,234.50\r\n");

    Book gaps;
    gaps.set(u"A1", txt(u"x"));
    gaps.set(u"C1", txt(u"y"));
    gaps.set(u"B2", txt(u"z"));
    gaps.formula(u"C3", u"1/0");
    // The block reads computed values, so the error from 1/0 exists only after recalculation.
    gaps.wb.recalcAll();
    EXPECT_EQ(makeBlock(gaps.wb, gaps.s, rect(u"A1:C3"), false).tsv,
              u"x\t\ty\r\n\tz\t\r\n\t\t#DIV/0!\r\n");
}

// A field holding a tab or line break is wrapped in quotes with inner quotes doubled, and parseTsv
// turns that back into the two original values.
TEST(ClipBlockText, AFieldWithATabOrLineBreakComesBackAsOneCell) {
    Book b;
    b.set(u"A1", txt(u"a\tb"));
    b.set(u"B1", txt(u"two\nlines \"quoted\""));
    const ClipBlock block = makeBlock(b.wb, b.s, rect(u"A1:B1"), false);
    EXPECT_EQ(block.tsv, u"\"a\tb\"\t\"two\nlines \"\"quoted\"\"\"\r\n");
    EXPECT_EQ(parseTsv(block.tsv), (Rows{{u"a\tb", u"two\nlines \"quoted\""}}));
}

// Each style is written twice, as a CSS style attribute and as bgcolor plus nested b, i and font
// tags; text is HTML-escaped and empty positions give empty td elements.
TEST(ClipBlockHtml, IsATableWithTheBasicStylesAsCssAndAsTags) {
    Book b;
    StyleRecord look;
    look.bold = true;
    look.italic = true;
    look.color = u"#ff0000";
    look.fill = u"#ffff00";
    b.set(u"A1", txt(u"a<b & c>"), b.wb.styleIndex(look));
    b.set(u"B2", num(2));
    EXPECT_EQ(blockHtml(b.wb, makeBlock(b.wb, b.s, rect(u"A1:B2"), false)),
              u"<table><tr><td style=\"font-weight:bold;font-style:italic;color:#ff0000;"
              u"background-color:#ffff00\" bgcolor=\"#ffff00\"><b><i><font color=\"#ff0000\">"
              u"a&lt;b &amp; c&gt;</font></i></b></td><td></td></tr>"
              u"<tr><td></td><td>2</td></tr></table>");
}

// Source A1:B1 (A1 = "=C1" showing 5 in bold, B1 empty) pasted at D5 over D5 = 7 and E5 = 8,
// both italic: every row of the mode table. F5 holds 5 too, so shifted formulas show 5.
TEST(PasteBlock, EachModeWritesWhatItsRowSays) {
    struct Case {
        PasteMode mode;
        std::string d5, e5, d6;
    };
    // Style ids are learnt from a probe book because the expected strings embed them; each fresh
    // book below is asserted to assign the same ids.
    Book probe;
    const StyleId boldId = styleWith(probe.wb, true), italicId = styleWith(probe.wb, false, true);
    const std::string bold = std::to_string(boldId), italic = std::to_string(italicId);
    // All shifts A1's formula four rows down and three columns right, so =C1 becomes =F5, and the
    // empty B1 removes E5 outright. Values and Formulas keep the target's italic style, leaving E5
    // as an empty styled cell. Formats keeps 7 and 8 but takes bold and B1's default style 0.
    const std::vector<Case> cases = {
        {PasteMode::All, "5 =F5/" + bold, "-", "-"},
        {PasteMode::Values, "5/" + italic, "/" + italic, "-"},
        {PasteMode::Formulas, "5 =F5/" + italic, "/" + italic, "-"},
        {PasteMode::Formats, "7/" + bold, "8/0", "-"},
        // 1 × 2 becomes 2 × 1; the formula is not shifted; E5 lies outside.
        {PasteMode::Transpose, "5 =C1/" + bold, "8/" + italic, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Book b;
        ASSERT_EQ(styleWith(b.wb, true), boldId);
        ASSERT_EQ(styleWith(b.wb, false, true), italicId);
        b.set(u"C1", num(5));
        b.set(u"F5", num(5));  // what the shifted formula reads
        // A1 (row 0, column 0) holds =C1 with a cached 5 in bold.
        b.wb.setCell(b.s, 0, 0, CellRecord::ofFormula(u"C1", num(5), boldId));
        const ClipBlock block = makeBlock(b.wb, b.s, rect(u"A1:B1"), false);
        b.set(u"D5", num(7), italicId);
        b.set(u"E5", num(8), italicId);
        // Row 4, column 3 is D5, both coordinates counted from zero.
        const Rect pasted = pasteBlock(b.wb, b.s, 4, 3, block, c.mode);
        EXPECT_EQ(pasted, c.mode == PasteMode::Transpose ? rect(u"D5:D6") : rect(u"D5:E5"));
        EXPECT_EQ(cellShown(b, u"D5"), c.d5);
        EXPECT_EQ(cellShown(b, u"E5"), c.e5);
        EXPECT_EQ(cellShown(b, u"D6"), c.d6);
        // Whatever the mode, the paste is one undo entry named Paste.
        EXPECT_EQ(b.wb.undoLabel(), u"Paste");
    }
}

// Pasting at C4 moves the formula two rows down and one column right from B2. A1 becomes B3, the
// absolute $A$1 stays, and the range moves as a whole.
TEST(PasteBlock, ShiftsFormulasAndLosesReferencesPushedOffTheSheet) {
    Book b;
    b.formula(u"B2", u"A1+$A$1+SUM(A1:A3)");
    const ClipBlock block = makeBlock(b.wb, b.s, rect(u"B2"), false);
    pasteBlock(b.wb, b.s, 3, 2, block, PasteMode::All);  // C4
    EXPECT_EQ(b.formulaAt(u"C4"), "=B3+$A$1+SUM(B3:B5)");
    // At B1 the shift is one row up, so A1 would fall to row 0; both that reference and the whole
    // range become #REF! instead of being clipped.
    pasteBlock(b.wb, b.s, 0, 1, block, PasteMode::All);  // B1
    EXPECT_EQ(b.formulaAt(u"B1"), "=#REF!+$A$1+SUM(#REF!)");
}

// The block records the merges lying inside it. A transposed paste swaps their rows and columns
// and replaces any merge in the way, and a values-only paste leaves merges alone.
TEST(PasteBlock, TransposesAndKeepsMerges) {
    Book b;
    for (const char16_t* a1 : {u"A1", u"B1", u"C1", u"A2", u"B2", u"C2"}) b.set(a1, txt(a1));
    b.s.merges.push_back(rect(u"A1:B1"));
    const ClipBlock block = makeBlock(b.wb, b.s, rect(u"A1:C2"), false);
    EXPECT_EQ(block.merges, std::vector<Rect>{rect(u"A1:B1")});

    b.s.merges.push_back(rect(u"E5:F5"));                      // in the way: replaced
    // The 2 × 3 block becomes 3 × 2 at E5, so the A1:B1 merge becomes E5:E6 and the existing E5:F5
    // merge is dropped.
    pasteBlock(b.wb, b.s, 4, 4, block, PasteMode::Transpose);  // E5, 3 × 2
    EXPECT_EQ(b.shown(u"E5", 3), (std::vector<std::string>{"\"A1\"", "\"B1\"", "\"C1\""}));
    EXPECT_EQ(b.shown(u"F5", 3), (std::vector<std::string>{"\"A2\"", "\"B2\"", "\"C2\""}));
    EXPECT_EQ(b.s.merges, (std::vector<Rect>{rect(u"A1:B1"), rect(u"E5:E6")}));

    pasteBlock(b.wb, b.s, 9, 0, block, PasteMode::Values);  // values leave merges alone
    EXPECT_EQ(b.s.merges.size(), 2u);
    pasteBlock(b.wb, b.s, 9, 0, block, PasteMode::All);
    EXPECT_EQ(b.s.merges.back(), rect(u"A10:B10"));
    // Undo removes the A10:B10 merge that the All paste at row 9, column 0 added.
    b.wb.undo();
    EXPECT_EQ(b.s.merges.size(), 2u);
}

// Pasting a two-column block into the last column keeps only what fits, and the returned rectangle
// covers only that column. Rect fields read first row, first column, last row, last column.
TEST(PasteBlock, StopsAtTheSheetsEdge) {
    Book b;
    b.set(u"A1", num(1));
    b.set(u"B1", num(2));
    const ClipBlock block = makeBlock(b.wb, b.s, rect(u"A1:B1"), false);
    const Rect pasted = pasteBlock(b.wb, b.s, 0, MaxCols - 1, block, PasteMode::All);
    EXPECT_EQ(pasted, (Rect{0, MaxCols - 1, 0, MaxCols - 1}));
    EXPECT_EQ(show(b.wb.getValue(b.s, 0, MaxCols - 1)), "1");
}

// A single-cell block pasted over a range is written to every target, each shifted by that
// target's own offset from A1, so C3 gets =D3 and D4 gets =E4.
TEST(PasteCellOver, ShiftsTheFormulaForEveryTargetCell) {
    Book b;
    b.formula(u"A1", u"B1");
    const ClipBlock block = makeBlock(b.wb, b.s, rect(u"A1"), false);
    pasteCellOver(b.wb, b.s, rect(u"C3:D4"), block, PasteMode::All);
    EXPECT_EQ(b.formulaAt(u"C3"), "=D3");
    EXPECT_EQ(b.formulaAt(u"D3"), "=E3");
    EXPECT_EQ(b.formulaAt(u"C4"), "=D4");
    EXPECT_EQ(b.formulaAt(u"D4"), "=E4");

    // An empty cell pasted over a range empties its stored cells.
    const ClipBlock empty = makeBlock(b.wb, b.s, rect(u"Z1"), false);
    // The empty block removes the four stored records, leaving only A1 on the sheet.
    pasteCellOver(b.wb, b.s, rect(u"C3:D4"), empty, PasteMode::All);
    EXPECT_EQ(b.s.cells.size(), 1u);
}

// Each field is entered as if typed at its position, starting from A2. "$5" becomes 5 with a
// currency format, a formula that parses is stored and computed, and one that does not becomes
// text. An empty field clears the value but keeps the target's style.
TEST(PasteText, EntersEveryFieldAsTyped) {
    Book b;
    const StyleId italic = styleWith(b.wb, false, true);
    b.set(u"B3", num(9), italic);
    // Three lines, the longest with three fields, give the 3 × 3 rectangle A2:C4.
    const Rect pasted = pasteText(b.wb, b.s, 1, 0, u"1\t2\r\n3\t\t=SUM(\r\n$5\t=A2+B2\r\n");
    EXPECT_EQ(pasted, rect(u"A2:C4"));
    EXPECT_EQ(b.shown(u"A2", 3), (std::vector<std::string>{"1", "3", "5"}));
    EXPECT_EQ(cellShown(b, u"B3"),
              std::string("/").append(std::to_string(italic)));  // cleared, style kept
    EXPECT_EQ(cellShown(b, u"C3"), "\"=SUM(\"/0");               // unreadable formula: text
    EXPECT_EQ(b.formulaAt(u"B4"), "=A2+B2");
    // B4 computes A2+B2 from the pasted 1 and 2, giving 3.
    EXPECT_EQ(show(b.at(u"B4")), "3");
    EXPECT_EQ(b.wb.styleOf(b.cell(u"A4")->s).fmt, std::u16string(u"\"$\"#,##0"));
    EXPECT_EQ(b.wb.undoLabel(), u"Paste");
}
