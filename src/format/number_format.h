#pragma once
// The number format engine: a value and a format code give the text a cell shows, its colour and
// whether the value was a number. Codes are parsed once and cached (format_code.h); formatting a
// value is one walk over the tokens of one section, with no allocation once the result's buffer
// has grown to fit.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "format/format_code.h"

namespace cellora {

class Workbook;
struct CellRecord;

struct FormatResult {
    // May hold fill markers (FillMarker); displayText drops them.
    std::u16string text;
    // "#rrggbb" from the section's colour, empty when the section names none.
    std::u16string_view color;
    // True only when the value was a number: the grid then shows "#" instead of clipping.
    bool isNumber = false;
};

// The General form of a number: up to ten significant digits (eleven digits from 1e10 up to
// 1e11), scientific notation from 1e11 and below 1e-9.
std::u16string formatGeneral(double x);
// A General number shortened to fit a cell: rounded to `digits` significant digits, in
// scientific form (with digits - 1 decimals and an unpadded exponent) when its magnitude is 1e11
// or more or below 1e-4.
std::u16string shortGeneral(double x, int digits);

// `code` empty means the General format, as an absent code does.
FormatResult formatValue(const Value& v, std::u16string_view code);
// The same, reusing the storage of `out`: the form to use in loops.
void formatValue(const Value& v, std::u16string_view code, FormatResult& out);
void formatValue(const Value& v, const ParsedFormat& format, FormatResult& out);

// What copy, find, filters, CSV export and printing see: formatValue without fill markers.
// Empty for a blank value.
std::u16string displayText(const Value& v, std::u16string_view code);
// A cell's display text under its style's code; empty for a missing cell.
std::u16string displayText(const Workbook& wb, const CellRecord* cell);

// The code with one decimal place more (direction 1) or fewer (direction -1) in every section.
std::u16string stepDecimals(std::u16string_view code, int direction);

// The built-in format ids of workbook files (ids 5 to 8 and 23 to 36 have no code).
struct BuiltinFormat {
    int id;
    std::u16string_view code;
};
extern const std::array<BuiltinFormat, 32> builtinFormats;
// Empty for an id without a code.
std::u16string_view builtinFormatCode(int id) noexcept;
// The id of a built-in code, compared exactly.
std::optional<int> builtinFormatId(std::u16string_view code) noexcept;

// The codes the Currency and Accounting commands apply.
inline constexpr std::u16string_view CurrencyFormat = u"\"$\"#,##0.00";
inline constexpr std::u16string_view AccountingFormat =
    u"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)";

}  // namespace cellora
