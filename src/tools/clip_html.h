#pragma once
// HTML tables from other programs' clipboards: spreadsheets (LibreOffice, Gnumeric), office
// programs and web browsers offer a copied range as an HTML table beside its plain text. The
// table gives what the text cannot: bold, italic, text and fill colours, and in some dialects
// the exact number behind a displayed text.
//
// The reader is forgiving, as browsers are: tags and attributes in any case, attribute values
// quoted or not, missing end tags for cells and rows, comments, styles and scripts skipped. Only
// the first table is read; a table inside a cell gives its text to that cell. Cell spans take
// their room in the grid (the covered positions stay untouched) but make no merged areas.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"

namespace cellora {

class Workbook;
class Sheet;

struct HtmlCell {
    std::u16string text;  // with white space collapsed as a browser shows it; <br> is a line break
    // The value a spreadsheet wrote beside the text (LibreOffice's sdval, Excel's x:num).
    std::optional<double> number;
    bool bold = false;
    bool italic = false;
    std::optional<std::u16string> color;  // "#rrggbb"
    std::optional<std::u16string> fill;
};

struct HtmlTable {
    // Rows of positions; nothing where a span from another cell covers the position.
    std::vector<std::vector<std::optional<HtmlCell>>> rows;
    int64_t cols() const noexcept;
};

// The first table of an HTML text; nothing when it holds none.
std::optional<HtmlTable> parseHtmlTable(std::u16string_view html);

// A colour as CSS and HTML attributes write it ("#f00", "#FF0000", "rgb(255, 0, 0)", "red") in
// the program's form "#ff0000"; nothing for "transparent" and what it does not know.
std::optional<std::u16string> parseCssColor(std::u16string_view text);

// Enters the table from (r0, c0) in one transaction labelled "Paste": each cell's text as if
// typed, or the number written beside it, which is exact where the text is rounded or written
// for another locale (the text's format is adopted when it reads as about that number). Bold,
// italic and the colours are set on the cells that have them; black text and white fill, which
// every page has, are not. Positions a span covers stay untouched. Returns the pasted rectangle,
// cut at the sheet's edge.
Rect pasteHtmlTable(Workbook& wb, Sheet& sheet, int32_t r0, int32_t c0, const HtmlTable& table);

}  // namespace cellora
