/*
 * A fixed table pairing built-in format ids with their codes, and two linear lookups over it: the
 * code for an id, and the id for a code.
 */
#include "format/number_format.h"

namespace cellora {

const std::array<BuiltinFormat, 32> builtinFormats = {{
    {0, u"General"},
    {1, u"0"},
    {2, u"0.00"},
    {3, u"#,##0"},
    {4, u"#,##0.00"},
    {9, u"0%"},
    {10, u"0.00%"},
    {11, u"0.00E+00"},
    {12, u"# ?/?"},
    {13, u"# ?\?/?\?"},
    {14, u"m/d/yyyy"},
    {15, u"d-mmm-yy"},
    {16, u"d-mmm"},
    {17, u"mmm-yy"},
    {18, u"h:mm AM/PM"},
    {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},
    {21, u"h:mm:ss"},
    {22, u"m/d/yyyy h:mm"},
    {37, u"#,##0 ;(#,##0)"},
    {38, u"#,##0 ;[Red](#,##0)"},
    {39, u"#,##0.00;(#,##0.00)"},
    {40, u"#,##0.00;[Red](#,##0.00)"},
    {41, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {42, u"_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)"},
    {43, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
    {44, AccountingFormat},
    {45, u"mm:ss"},
    {46, u"[h]:mm:ss"},
    {47, u"mmss.0"},
    {48, u"##0.0E+0"},
    {49, u"@"},
}};

// An id missing from the table gives an empty view; the ids are not contiguous, since 5 to 8 and
// 23 to 36 have no entry.
std::u16string_view builtinFormatCode(int id) noexcept {
    for (const auto& b : builtinFormats) {
        if (b.id == id) return b.code;
    }
    return {};
}

// The text must match exactly, letter case included; if two entries held one code, the first id in
// table order would be returned.
std::optional<int> builtinFormatId(std::u16string_view code) noexcept {
    for (const auto& b : builtinFormats) {
        if (b.code == code) return b.id;
    }
    return std::nullopt;
}

}  // namespace cellora
