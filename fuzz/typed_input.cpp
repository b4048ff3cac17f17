// Typed input: any text, under any current format code, is recognised as some content, and
// stored into a cell either as that content or refused as a formula that does not parse; the
// editor's text of the stored cell is then made without failing.

#include <string_view>

#include "core/text.h"
#include "core/workbook.h"
#include "formula/parser.h"
#include "input/input.h"
#include "fuzz/fuzz_target.h"

using namespace cellora;

FUZZ_TARGET(typed_input) {
    // The text, then after the first newline, if any, the cell's current format code.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto split = bytes.find('\n');
    const std::u16string text = fromUtf8(bytes.substr(0, split));
    std::optional<std::u16string> code;
    if (split != std::string_view::npos) code = fromUtf8(bytes.substr(split + 1));

    (void)parseInput(text, code ? std::optional<std::u16string_view>(*code) : std::nullopt);

    Workbook wb;
    Sheet& sheet = *wb.sheets()[0];
    if (code) {
        StyleRecord style;
        style.fmt = *code;
        wb.putRaw(sheet, cellKeyOf(0, 0), CellRecord::ofValue({}, wb.styleIndex(style)));
    }
    try {
        setCellFromInput(wb, sheet, 0, 0, text);
    } catch (const FormulaInputError&) {
        return 0;
    }
    const CellRecord* cell = sheet.get(0, 0);
    (void)editText(cell, wb.styleOf(cell ? cell->s : 0));
    return 0;
}
