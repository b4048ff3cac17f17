#pragma once
// Typed input: the one way text becomes cell content, and cell content becomes the text the
// editor shows. Committing the edit text unchanged gives back the same content.

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace cellora {

class Workbook;
class Sheet;
struct CellRecord;
struct StyleRecord;

struct ParsedInput {
    Value v;                            // blank for a formula, or for input that clears the cell
    std::optional<std::u16string> f;    // a formula's text without "="
    std::optional<std::u16string> fmt;  // a number format the typing suggests
};

// `currentCode` is the cell's format code; absent means General.
ParsedInput parseInput(std::u16string_view s, std::optional<std::u16string_view> currentCode);

// Stores what `s` means into the cell. A formula that does not parse raises FormulaInputError
// and writes nothing. Callers wrap this in a transaction. In a cell of an array formula, any
// other content is a change of part of the array (see Workbook::setCell), except "{=...}",
// which gives the array's cell a new formula (Workbook::rewriteArrayCell).
void setCellFromInput(Workbook& wb, Sheet& sheet, int32_t r, int32_t c, std::u16string_view s);

// A formula as "=" and its text; a cell of an array formula as the array's formula in braces
// ("{=SUM(LEN(A1:A5))}"), as other programs show it.
std::u16string editText(const CellRecord* cell, const StyleRecord& style);

}  // namespace cellora
