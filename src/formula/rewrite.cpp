/*
 * Prints references and rewrites the references inside formula text. Each rewriter tokenizes the
 * text once and copies non-reference tokens as their original substring. rewriteRefs rebuilds each
 * reference from the endpoints its callback returns. relocateFormula drives rewriteRefs with a
 * callback that shifts the relative parts. renameSheetRefs swaps only the sheet prefix of matching
 * references. quoteSheetName decides when a sheet name needs apostrophes, using the shape tests in
 * the anonymous namespace.
 */
#include "formula/rewrite.h"

#include <string>

#include "core/address.h"
#include "core/ascii.h"
#include "core/text.h"

namespace cellora {

namespace {

// Returns the first index at or after i that fails pred, or s.size() if none does.
std::size_t skipWhile(std::u16string_view s, std::size_t i, bool (*pred)(char16_t)) {
    while (i < s.size() && pred(s[i])) ++i;
    return i;
}

bool isPlainIdentifier(std::u16string_view s) {
    if (s.empty() || !(isAsciiLetter(s[0]) || s[0] == '_')) return false;
    for (char16_t c : s) {
        // A dot is allowed after the first character, so "Q1.data" stays bare.
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '.')) return false;
    }
    return true;
}

// The shape of a cell reference, whether or not the cell exists: one to three letters, then
// digits: ‘Q1’, ‘XFE1’, ‘A0’. A sheet named so must be quoted.
bool isCellShaped(std::u16string_view s) {
    std::size_t letters = skipWhile(s, 0, isAsciiLetter);
    if (letters == 0 || letters > 3) return false;
    std::size_t digits = skipWhile(s, letters, isAsciiDigit);
    // digits is an end index, so digits > letters means at least one digit: "XFE1" gives 3 and 4,
    // which is true; "A1B" ends at 2 of 3, which is false.
    return digits > letters && digits == s.size();
}

// The shape of an R1C1 cell reference: R, optional digits, C, optional digits, in either case:
// ‘RC’, ‘r1c2’, ‘R2C’.
bool isRcShaped(std::u16string_view s) {
    if (s.empty() || (s[0] != 'R' && s[0] != 'r')) return false;
    std::size_t i = skipWhile(s, 1, isAsciiDigit);
    // A lone "R" fails here because i reaches the end; "RC" passes with i = 1.
    if (i >= s.size() || (s[i] != 'C' && s[i] != 'c')) return false;
    return skipWhile(s, i + 1, isAsciiDigit) == s.size();
}

// A whole column prints only its letters and column dollar; a whole row prints only its number and
// row dollar.
void appendEnd(std::u16string& out, const RefEndpoint& e, Whole whole) {
    switch (whole) {
        case Whole::Col:
            if (e.absC) out += u'$';
            return appendColumnLetters(out, e.c);
        case Whole::Row:
            if (e.absR) out += u'$';
            return appendRowNumber(out, e.r);
        case Whole::None:
            return appendCellText(out, e.r, e.c, e.absR, e.absC);
    }
}

// Shifts the relative parts; false when the endpoint leaves the sheet.
bool shift(RefEndpoint& e, Whole whole, int32_t dRows, int32_t dCols) {
    // The sum is done in 64 bits, so a large offset cannot overflow before the range check.
    int64_t r = e.r, c = e.c;
    if (!e.absR && whole != Whole::Col) r += dRows;
    if (!e.absC && whole != Whole::Row) c += dCols;
    // For example, A1 moved by dRows = -1 gives r = -1, so the reference becomes "#REF!".
    if (r < 0 || r >= MaxRows || c < 0 || c >= MaxCols) return false;
    e.r = static_cast<int32_t>(r);
    e.c = static_cast<int32_t>(c);
    return true;
}

}  // namespace

std::u16string quoteSheetName(std::u16string_view name) {
    // "Sales" stays bare, while "Q1", "RC" and "My Sheet" are quoted; "a'b" becomes "'a''b'".
    if (isPlainIdentifier(name) && !isCellShaped(name) && !isRcShaped(name)) {
        return std::u16string(name);
    }
    std::u16string out = u"'";
    for (char16_t c : name) {
        if (c == '\'') out += u'\'';
        out += c;
    }
    out += u'\'';
    return out;
}

std::u16string refText(const RefEndpoint& a, const std::optional<RefEndpoint>& b, Whole whole) {
    std::u16string out;
    appendRefText(out, a, b, whole);
    return out;
}

void appendRefText(std::u16string& out, const RefEndpoint& a, const std::optional<RefEndpoint>& b,
                   Whole whole) {
    appendEnd(out, a, whole);
    // A single cell prints alone, but a whole row without b repeats a, so row 3 prints "3:3".
    if (!b && whole == Whole::None) return;
    out += u':';
    appendEnd(out, b ? *b : a, whole);
}

std::u16string rewriteRefs(std::u16string_view text, const RefCallback& callback) {
    std::u16string out;
    out.reserve(text.size() + 8);
    for (const FormulaToken& t : tokenizeFormula(text)) {
        if (t.kind != TokenKind::Ref) {
            out.append(text.substr(t.start, t.end - t.start));
            continue;
        }
        // A reference's start and end are not copied; the reference is always reprinted from its
        // endpoints.
        auto result = callback(t.sheet, t.range.a, t.range.b, t.range.whole);
        if (!result) {
            out += u"#REF!";
            continue;
        }
        // A sheet from the callback replaces the token's own qualifier; otherwise the written
        // qualifier is kept but re-quoted canonically.
        const std::optional<std::u16string>& sheet = result->sheet ? result->sheet : t.sheet;
        if (sheet) {
            out += quoteSheetName(*sheet);
            out += u'!';
        }
        // The whole-row or whole-column kind always comes from the token, because the callback
        // cannot change it.
        out += refText(result->a, result->b, t.range.whole);
    }
    return out;
}

std::u16string relocateFormula(std::u16string_view text, int32_t dRows, int32_t dCols) {
    if (dRows == 0 && dCols == 0) return std::u16string(text);
    return rewriteRefs(
        text,
        [&](const std::optional<std::u16string>&, const RefEndpoint& a,
            const std::optional<RefEndpoint>& b, Whole whole) -> std::optional<RefRewrite> {
            RefRewrite moved{a, b, std::nullopt};
            if (!shift(moved.a, whole, dRows, dCols)) return std::nullopt;
            // A range becomes "#REF!" if either of its endpoints leaves the sheet.
            if (moved.b && !shift(*moved.b, whole, dRows, dCols)) return std::nullopt;
            return moved;
        });
}

std::u16string renameSheetRefs(std::u16string_view text, std::u16string_view oldName,
                               std::u16string_view newName) {
    std::u16string out;
    out.reserve(text.size() + 8);
    const std::u16string prefix = quoteSheetName(newName) + u"!";
    for (const FormulaToken& t : tokenizeFormula(text)) {
        auto written = text.substr(t.start, t.end - t.start);
        // The sheet name is compared ignoring case, so "sheet1!A1" matches a rename of "Sheet1".
        if (t.kind == TokenKind::Ref && t.sheet && equalsIgnoreCase(*t.sheet, oldName)) {
            out += prefix;
            // Everything after the last "!" is kept as written, so "old!$a1" becomes "New!$a1" and
            // is not canonicalised.
            out.append(written.substr(written.rfind(u'!') + 1));
        } else {
            out.append(written);
        }
    }
    return out;
}

}  // namespace cellora
