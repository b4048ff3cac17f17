#pragma once
// Blocks of cells taken from a sheet and put back elsewhere: the program's own clipboard, the
// five ways of pasting a block, and tab-separated text to and from other programs.
//
// A block keeps the stored cells of its rectangle as records (value, formula, style) and the
// merged areas lying wholly inside it, so a paste inside the program gives back formulas, styles
// and merges exactly. Its text form is what other programs read: one line per row, fields
// separated by TAB, every line ended by CR LF, each field the cell's displayed text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"
#include "core/cell_record.h"

namespace cellora {

class Workbook;
class Sheet;

enum class PasteMode : uint8_t { All, Values, Formulas, Formats, Transpose };

// "all", "values", "formulas", "formats", "transpose"; anything else is nothing.
std::optional<PasteMode> pasteModeOf(std::u16string_view name);

// One stored cell of a block, at offsets (r, c) from the block's top-left.
struct ClipCell {
    int32_t r = 0;
    int32_t c = 0;
    CellRecord rec;
};

struct ClipBlock {
    int32_t rows = 0;
    int32_t cols = 0;
    // The stored cells, row by row and left to right; a position not listed held no cell.
    std::vector<ClipCell> cells;
    // Merged areas lying wholly inside the block, relative to its top-left.
    std::vector<Rect> merges;
    std::u16string sheetName;
    CellAddress origin;
    std::u16string tsv;
    bool cut = false;
    Rect rect;

    // The cell at offsets (i, j), or null when that position held none.
    const CellRecord* at(int32_t i, int32_t j) const noexcept;
};

// The block of `rect` on `sheet` with its text form. Reads only.
ClipBlock makeBlock(const Workbook& wb, const Sheet& sheet, const Rect& rect, bool cut);

// Writes the block with its top-left at (r0, c0) in one transaction labelled "Paste" (nested in
// the caller's when one is open); formulas shift by the distance from the block's origin, except
// when transposing. "all", "formats" and "transpose" also replace the merged areas of the pasted
// rectangle by the block's. Positions past the sheet's edge are skipped. Returns the pasted
// rectangle, cut at the sheet's edge.
Rect pasteBlock(Workbook& wb, Sheet& sheet, int32_t r0, int32_t c0, const ClipBlock& block,
                PasteMode mode);

// Pastes a one-cell block into every cell of `target`, its formula shifting for each cell.
void pasteCellOver(Workbook& wb, Sheet& sheet, const Rect& target, const ClipBlock& block,
                   PasteMode mode);

// Enters every field of tab-separated text as if typed, from (r0, c0), in one transaction
// labelled "Paste". A formula that cannot be read is stored as its text; an empty field clears
// the value and keeps the style. Returns the pasted rectangle: as many rows as the text has, as
// many columns as its longest row (at least one), cut at the sheet's edge.
Rect pasteText(Workbook& wb, Sheet& sheet, int32_t r0, int32_t c0, std::u16string_view text);

// Rows of fields. Quotes open only at the start of a field; inside them TAB and line breaks are
// kept and two quotes are one. A final line break makes no empty row.
std::vector<std::vector<std::u16string>> parseTsv(std::u16string_view text);

// The number of rows and the length of the longest row parseTsv would give, without building
// the fields: a size check before a paste of a huge text.
struct TsvShape {
    int64_t rows = 0;
    int64_t cols = 0;
};
TsvShape tsvShape(std::u16string_view text);

// The field as written into the text form: in double quotes, inner quotes doubled, when it holds
// a TAB, CR, LF or double quote; otherwise as it is.
std::u16string quoteTsvField(std::u16string_view field);

// CR LF turned into LF and one final LF dropped: how a pasted text is compared with the text of
// the block last copied.
std::u16string normalizeClipText(std::u16string_view text);

// The block as an HTML table for other programs: one row per block row, each cell's displayed
// text escaped, and on cells that have them the basic styles (bold, italic, text colour, fill)
// as inline CSS and again as bgcolor, <b>, <i> and <font color>, which LibreOffice reads instead.
std::u16string blockHtml(const Workbook& wb, const ClipBlock& block);

}  // namespace cellora
