/*
 * Tests for reading an HTML table from clipboard markup and pasting it. parseHtmlTable yields rows
 * of optional cells, each with text, an optional number, bold and italic flags, and an optional
 * colour and fill. A position that a rowspan or colspan covers holds an empty entry. parseCssColor
 * normalises colour strings to lowercase #rrggbb, and pasteHtmlTable writes the grid into a sheet
 * as one undo entry labelled Paste.
 */
#include "tools/clip_html.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/tools/tools_harness.h"

using namespace cellora;
using namespace cellora::toolstest;

namespace {

// Reads a clipboard fixture as raw bytes and decodes them from UTF-8; CELLORA_FIXTURES is the
// fixture directory supplied at build time.
std::u16string fixture(const char* name) {
    std::ifstream in(std::string(CELLORA_FIXTURES) + "/clipboard/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return fromUtf8(bytes.str());
}

// "text|number|b|i|color|fill" for a position, "~" for one a span covers.
std::vector<std::vector<std::string>> describe(const HtmlTable& table) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : table.rows) {
        auto& line = out.emplace_back();
        for (const auto& cell : row) {
            // A position covered by another cell's span has no cell and is written as "~".
            if (!cell) {
                line.push_back("~");
                continue;
            }
            std::string d = toUtf8(cell->text) + "|";
            // The number part stays empty unless the parser attached a number to the cell.
            if (cell->number) d += toUtf8(numberText(*cell->number));
            d += cell->bold ? "|b" : "|";
            d += cell->italic ? "|i|" : "||";
            d += toUtf8(cell->color.value_or(u"")) + "|" + toUtf8(cell->fill.value_or(u""));
            line.push_back(d);
        }
    }
    return out;
}

}  // namespace

// The parsed number is kept apart from the displayed text and may hold more digits than it shows,
// as 3.3333333333 does behind "3,33". Colour and fill arrive as lowercase hex.
TEST(HtmlTable, ReadsTheTableLibreOfficeWrites) {
    const auto table = parseHtmlTable(fixture("libreoffice.html"));
    ASSERT_TRUE(table);
    EXPECT_EQ(describe(*table),
              (std::vector<std::vector<std::string>>{
                  {"Item||b|||", "Price||b|||", "Note||b|||"},
                  {"Tea & cake|||||", "1,234.50|1234.5||||", "hot|||i|#c9211e|#ffff00"},
                  {"Scones|||||", "3,33|3.3333333333||||", "|||||"},
              }));
}

// A colspan leaves "~" after its cell, and a line break inside a cell becomes \n in the text;
// "709,037" gets no number.
TEST(HtmlTable, ReadsATableABrowserCopies) {
    const auto table = parseHtmlTable(fixture("browser.html"));
    ASSERT_TRUE(table);
    EXPECT_EQ(describe(*table), (std::vector<std::vector<std::string>>{
                                    {"City||b|||", "Population|||||"},
                                    {"Oslo (capital)|||||", "709,037|||||"},
                                    {"Sum of both|||i|#202122|#eaecf0", "~"},
                                    {"Bergen\nWest|||||", "291,940||b||#ff0000|"},
                                }));
}

// Without a table element the result is empty, and missing closing tags still end cells and rows
// at the next td or tr.
TEST(HtmlTable, FindsNothingWithoutATable) {
    EXPECT_FALSE(parseHtmlTable(u"<p>Just <b>text</b></p>"));
    EXPECT_FALSE(parseHtmlTable(u""));
    // Unclosed markup still gives what it holds.
    const auto loose = parseHtmlTable(u"<table><tr><td>a<td>b<tr><td>c");
    ASSERT_TRUE(loose);
    EXPECT_EQ(describe(*loose),
              (std::vector<std::vector<std::string>>{{"a|||||", "b|||||"}, {"c|||||"}}));
}

// The rowspan of a pushes d one column right in row 2, and d's colspan covers the third column.
// Row 3 holds only e, since rows are not padded to the widest.
TEST(HtmlTable, PlacesCellsAroundSpans) {
    const auto table = parseHtmlTable(
        u"<table><tr><td rowspan=2>a</td><td>b</td><td>c</td></tr>"
        u"<tr><td colspan=2>d</td></tr><tr><td>e</td></tr></table>");
    ASSERT_TRUE(table);
    EXPECT_EQ(describe(*table),
              (std::vector<std::vector<std::string>>{
                  {"a|||||", "b|||||", "c|||||"}, {"~", "d|||||", "~"}, {"e|||||"}}));
}

// Short hex is expanded, spaces trimmed and case lowered. rgba drops its alpha, except that zero
// alpha gives no colour. Percentages scale to 255 and round, so 50% gives 80 hex. A bare six-digit
// hex is accepted, while five digits and keywords give nothing.
TEST(HtmlTable, ReadsCssColours) {
    const std::vector<std::pair<std::u16string, std::optional<std::u16string>>> cases = {
        {u"#F00", u"#ff0000"},
        {u" #1a2B3c ", u"#1a2b3c"},
        {u"rgb(255, 128, 0)", u"#ff8000"},
        {u"rgba(0,0,255,0.5)", u"#0000ff"},
        {u"rgba(0,0,0,0)", std::nullopt},
        {u"rgb(100%, 0%, 50%)", u"#ff0080"},
        {u"Navy", u"#000080"},
        {u"FFFF00", u"#ffff00"},
        {u"transparent", std::nullopt},
        {u"#12345", std::nullopt},
        {u"inherit", std::nullopt},
    };
    for (const auto& [text, color] : cases) {
        EXPECT_EQ(parseCssColor(text), color) << toUtf8(text);
    }
}

TEST(HtmlTable, PastesTextsNumbersAndLooks) {
    Book b;
    const auto table = parseHtmlTable(fixture("libreoffice.html"));
    ASSERT_TRUE(table);
    // Row 1, column 1 is B2, so the 3 × 3 table fills B2:D4.
    const Rect pasted = pasteHtmlTable(b.wb, b.s, 1, 1, *table);
    EXPECT_EQ(pasted, rect(u"B2:D4"));
    EXPECT_EQ(b.shown(u"B2", 3),
              (std::vector<std::string>{"\"Item\"", "\"Tea & cake\"", "\"Scones\""}));
    // The exact numbers, with the format of the text where it reads as the same number.
    EXPECT_EQ(b.shown(u"C3", 2), (std::vector<std::string>{"1234.5", "3.3333333333"}));
    // C3's text "1,234.50" reads back as its exact number, so its format is kept; C4's "3,33" does
    // not match 3.3333333333, so no format is set.
    EXPECT_EQ(b.wb.styleOf(b.cell(u"C3")->s).fmt, std::u16string(u"#,##0.00"));
    EXPECT_FALSE(b.wb.styleOf(b.cell(u"C4")->s).fmt);
    const StyleRecord& header = b.wb.styleOf(b.cell(u"B2")->s);
    EXPECT_TRUE(header.bold.value_or(false));
    const StyleRecord& hot = b.wb.styleOf(b.cell(u"D3")->s);
    EXPECT_TRUE(hot.italic.value_or(false));
    EXPECT_EQ(hot.color, std::u16string(u"#c9211e"));
    EXPECT_EQ(hot.fill, std::u16string(u"#ffff00"));
    EXPECT_EQ(b.wb.undoLabel(), u"Paste");
}
