// Typed input recognition. Quirks kept on purpose, because people type them and files expect
// them: a fraction such as 1/2 is a date (2 January), "1 000" stays text, "$-5" stays text,
// and a typed format suggestion never replaces a format the user chose.

#include "input/input.h"

#include <cmath>

#include "core/ascii.h"
#include "core/coerce.h"
#include "core/dates.h"
#include "core/workbook.h"
#include "format/format_code.h"
#include "format/number_format.h"
#include "formula/parser.h"

namespace cellora {

namespace {

bool isLetter(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A digit part: a digit then digits and commas with an optional point and digits, or a point
// and digits. Returns the position after it, or npos; `decimals` counts digits after the point.
std::size_t digitPart(std::u16string_view t, std::size_t i, int& decimals) {
    decimals = 0;
    // The integer branch lets commas follow the first digit anywhere, so "1,234.50" ends at 8 with
    // decimals 2. Grouping is not checked here; parseNumberText decides later whether the text is
    // a number.
    if (i < t.size() && isAsciiDigit(t[i])) {
        while (i < t.size() && (isAsciiDigit(t[i]) || t[i] == ',')) ++i;
        if (i < t.size() && t[i] == '.') {
            ++i;
            while (i < t.size() && isAsciiDigit(t[i])) ++i, ++decimals;
        }
        return i;
    }
    // The leading-point form needs a digit after the point, so ".5" gives 2 with decimals 1, while
    // a lone "." gives npos.
    if (i + 1 < t.size() && t[i] == '.' && isAsciiDigit(t[i + 1])) {
        ++i;
        while (i < t.size() && isAsciiDigit(t[i])) ++i, ++decimals;
        return i;
    }
    return std::u16string_view::npos;
}

std::size_t skipSpaces(std::u16string_view t, std::size_t i) {
    while (i < t.size() && isSpace(t[i])) ++i;
    return i;
}

// Builds a format with as many zero decimals as were typed. For example, base "0", 2 decimals and
// tail "%" give "0.00%".
std::u16string withDecimals(std::u16string_view base, int decimals, std::u16string_view tail) {
    std::u16string out(base);
    if (decimals > 0) out += u'.' + std::u16string(static_cast<std::size_t>(decimals), u'0');
    out += tail;
    return out;
}

// Accepts an optional sign, a digit part, optional spaces and then "%" as the last character, as
// in "-12.5 %". The whole text still goes to parseNumberText, and a refusal there means the input
// is not a percentage.
std::optional<ParsedInput> percentInput(std::u16string_view t) {
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    int decimals = 0;
    i = digitPart(t, i, decimals);
    if (i == std::u16string_view::npos) return std::nullopt;
    i = skipSpaces(t, i);
    if (i + 1 != t.size() || t[i] != '%') return std::nullopt;
    auto n = parseNumberText(t);
    if (!n) return std::nullopt;
    return ParsedInput{Value::number(*n), std::nullopt, withDecimals(u"0", decimals, u"%")};
}

// Accepts "$12", "+$12", "-$12" and "($12)". The sign must come before "$", so "$-5" finds no
// digit part and falls through. The "$" is dropped and the rest is rebuilt for parseNumberText.
// For example, "-$1,234.5" becomes "-1,234.5" and suggests "\"$\"#,##0.0".
std::optional<ParsedInput> currencyInput(std::u16string_view t) {
    std::u16string rest;
    std::size_t i = 0;
    const bool paren = !t.empty() && t[0] == '(';
    if (paren) {
        rest = u"(";
        i = 1;
    } else if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        rest = t.substr(0, 1);
        i = 1;
    }
    if (i >= t.size() || t[i] != '$') return std::nullopt;
    i = skipSpaces(t, i + 1);
    int decimals = 0;
    const std::size_t start = i;
    i = digitPart(t, i, decimals);
    if (i == std::u16string_view::npos) return std::nullopt;
    rest += t.substr(start, i - start);
    if (paren) {
        if (i >= t.size() || t[i] != ')') return std::nullopt;
        rest += u')';
        ++i;
    }
    if (i != t.size()) return std::nullopt;
    auto n = parseNumberText(rest);
    if (!n) return std::nullopt;
    return ParsedInput{Value::number(*n), std::nullopt, withDecimals(u"\"$\"#,##0", decimals, u"")};
}

// Only text containing a comma suggests a format. "1,234.50" suggests "#,##0.00", while "1234.50"
// suggests none.
std::optional<ParsedInput> plainNumber(std::u16string_view t) {
    auto n = parseNumberText(t);
    if (!n) return std::nullopt;
    ParsedInput out{Value::number(*n), std::nullopt, std::nullopt};
    if (t.find(u',') != std::u16string_view::npos) {
        int decimals = 0;
        if (auto point = t.find(u'.'); point != std::u16string_view::npos) {
            for (std::size_t k = point + 1; k < t.size() && isAsciiDigit(t[k]); ++k) ++decimals;
        }
        out.fmt = withDecimals(u"#,##0", decimals, u"");
    }
    return out;
}

// A digit, ":" and two digits somewhere in the text; with `seconds`, then ":" and two more.
bool hasClock(std::u16string_view t, bool seconds) {
    for (std::size_t i = 0; i + 4 <= t.size(); ++i) {
        if (!isAsciiDigit(t[i]) || t[i + 1] != ':' || !isAsciiDigit(t[i + 2]) ||
            !isAsciiDigit(t[i + 3]))
            continue;
        if (!seconds) return true;
        if (i + 7 <= t.size() && t[i + 4] == ':' && isAsciiDigit(t[i + 5]) &&
            isAsciiDigit(t[i + 6]))
            return true;
    }
    return false;
}

// A run of three ASCII letters, such as "Jan", marks a month name.
bool hasWordOfThreeLetters(std::u16string_view t) {
    int run = 0;
    for (char16_t c : t) {
        run = isLetter(c) ? run + 1 : 0;
        if (run >= 3) return true;
    }
    return false;
}

// True for one or two digits, ":" and two digits at the start, as in "9:30" or "10:30".
bool beginsWithClock(std::u16string_view t) {
    std::size_t i = 0;
    while (i < t.size() && i < 2 && isAsciiDigit(t[i])) ++i;
    return i > 0 && i + 2 < t.size() && t[i] == ':' && isAsciiDigit(t[i + 1]) &&
           isAsciiDigit(t[i + 2]);
}

// Chooses the suggested format from the shape of the typed text. "2024-01-15" gives "yyyy-mm-dd",
// "15-Jan-24" gives "d-mmm-yy", and "1/15/2024 9:30" gives "m/d/yyyy h:mm". Text that starts with
// a clock is never treated as holding a date part.
std::u16string dateFormatFor(std::u16string_view t) {
    const bool datePart =
        (t.find_first_of(u"/-") != std::u16string_view::npos || hasWordOfThreeLetters(t)) &&
        !beginsWithClock(t);
    const bool timePart = hasClock(t, false);
    if (datePart && timePart) return u"m/d/yyyy h:mm";
    if (datePart) {
        if (t.size() > 4 && isAsciiDigit(t[0]) && isAsciiDigit(t[1]) && isAsciiDigit(t[2]) &&
            isAsciiDigit(t[3]) && t[4] == '-') {
            return u"yyyy-mm-dd";
        }
        for (char16_t c : t) {
            if (isLetter(c)) return u"d-mmm-yy";
        }
        return u"m/d/yyyy";
    }
    // For a time alone, an "A", a "PM" or a final "P" picks the AM/PM form. So "9:30 pm" and
    // "9:30p" both give "h:mm AM/PM".
    const std::u16string upper = toUpper(t);
    if (upper.find(u'A') != std::u16string::npos || upper.find(u"PM") != std::u16string::npos ||
        (!upper.empty() && upper.back() == 'P')) {
        return u"h:mm AM/PM";
    }
    return hasClock(t, true) ? u"h:mm:ss" : u"h:mm";
}

// "3/4": a month and day of the current year.
std::optional<ParsedInput> monthDay(std::u16string_view t) {
    std::size_t i = 0;
    int64_t m = 0, d = 0;
    while (i < t.size() && i < 2 && isAsciiDigit(t[i])) m = m * 10 + (t[i++] - '0');
    if (i == 0 || i >= t.size() || t[i] != '/') return std::nullopt;
    const std::size_t start = ++i;
    while (i < t.size() && i - start < 2 && isAsciiDigit(t[i])) d = d * 10 + (t[i++] - '0');
    if (i == start || i != t.size() || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const DateParts today = serialToDate(todaySerial());
    return ParsedInput{Value::number(dateToSerial(today.y, m, d)), std::nullopt, u"d-mmm"};
}

bool isGeneral(const std::optional<std::u16string>& fmt) {
    return !fmt || isGeneralCode(*fmt);
}

}  // namespace

// Recognition runs in a fixed order: text format, apostrophe, formula, logical, error code,
// percent, currency, plain number, date-time, then month/day. The first match wins.
ParsedInput parseInput(std::u16string_view s, std::optional<std::u16string_view> currentCode) {
    // Empty input gives a blank value with no formula, which setCellFromInput treats as clearing
    // the cell.
    if (s.empty()) return {};
    // Under the "@" format everything is text, even "=1+2". Only a leading apostrophe is removed.
    if (currentCode && *currentCode == u"@") {
        return ParsedInput{Value::text(s.front() == u'\'' ? s.substr(1) : s), std::nullopt,
                           std::nullopt};
    }
    if (s.front() == u'\'')
        return ParsedInput{Value::text(s.substr(1)), std::nullopt, std::nullopt};
    // A lone "=" is not a formula. It falls through and ends up as the text "=".
    if (s.front() == u'=' && s.size() > 1)
        return ParsedInput{Value(), std::u16string(s.substr(1)), std::nullopt};
    // The trimmed copy is used only for recognition. Text results keep the input exactly as typed,
    // spaces included.
    const std::u16string_view t = trim(s);
    // Input made only of spaces is stored as that text rather than clearing the cell.
    if (t.empty()) return ParsedInput{Value::text(s), std::nullopt, std::nullopt};
    if (equalsIgnoreCase(t, u"TRUE"))
        return ParsedInput{Value::logical(true), std::nullopt, std::nullopt};
    if (equalsIgnoreCase(t, u"FALSE"))
        return ParsedInput{Value::logical(false), std::nullopt, std::nullopt};
    if (t.front() == u'#') {
        if (auto e = errorByCode(t))
            return ParsedInput{Value::error(*e), std::nullopt, std::nullopt};
    }
    if (auto p = percentInput(t)) return *p;
    if (auto c = currencyInput(t)) return *c;
    if (auto n = plainNumber(t)) return *n;
    if (auto d = parseDateTimeText(t))
        return ParsedInput{Value::number(*d), std::nullopt, dateFormatFor(t)};
    if (auto md = monthDay(t)) return *md;
    return ParsedInput{Value::text(s), std::nullopt, std::nullopt};
}

void setCellFromInput(Workbook& wb, Sheet& sheet, int32_t r, int32_t c, std::u16string_view s) {
    const CellRecord* rec = sheet.get(r, c);
    // An array formula's cell shows its formula in braces; text of that shape typed back into
    // one rewrites the array's formula (refused unless every cell of it is written so).
    if (rec && rec->arrayAt(r, c) && s.size() > 3 && s.starts_with(u"{=") && s.back() == u'}') {
        const std::u16string_view text = s.substr(2, s.size() - 3);
        // Validation comes before rewriteArrayCell, so a formula that does not parse leaves the
        // array unchanged.
        validateFormula(text);
        wb.rewriteArrayCell(sheet, r, c, text);
        return;
    }
    const StyleId current = rec ? rec->s : 0;
    const StyleRecord& style = wb.styleOf(current);
    // Passing the cell's own format lets a text-formatted cell take "123" as text.
    ParsedInput in =
        parseInput(s, style.fmt ? std::optional<std::u16string_view>(*style.fmt) : std::nullopt);
    // The formula is checked before the style patch and setCell, so a failure writes nothing.
    if (in.f) validateFormula(*in.f);
    StyleId styleId = current;
    if (in.fmt && isGeneral(style.fmt)) {
        StylePatch patch;
        patch.set.fmt = *in.fmt;
        styleId = wb.patchStyle(current, patch);
    }
    // Clearing a cell that carries a style, such as a bold one, keeps a blank cell with that
    // style. With style 0 the record is removed instead.
    if (in.v.isBlank() && !in.f) {
        if (!rec) return;
        wb.setCell(sheet, r, c,
                   styleId ? std::optional<CellRecord>(CellRecord{Value(), nullptr, styleId})
                           : std::nullopt);
        return;
    }
    CellRecord out{std::move(in.v), nullptr, styleId};
    if (in.f) out.f = FormulaRef::make(*in.f);
    wb.setCell(sheet, r, c, std::move(out));
}

namespace {

// The letters of a code outside quoted text and escapes.
void codeLetters(std::u16string_view code, bool& date, bool& time) {
    date = time = false;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char16_t ch = code[i];
        if (ch == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
            continue;
        }
        if (ch == u'[') {  // colours, conditions and elapsed-time brackets
            auto close = code.find(u']', i);
            if (close == std::u16string_view::npos) break;
            auto inner = toLower(code.substr(i + 1, close - i - 1));
            if (!inner.empty() && (inner[0] == u'h' || inner[0] == u's' || inner[0] == u'm'))
                time = true;
            i = close;
            continue;
        }
        const char16_t l = static_cast<char16_t>(ch | 0x20);
        if (l == u'y' || l == u'd') date = true;
        if (l == u'h' || l == u's') time = true;
    }
}

std::u16string formatted(double v, std::u16string_view code) {
    return displayText(Value::number(v), code);
}

// A date or time edit text that reads back as exactly this value, or nothing.
std::optional<std::u16string> dateEditText(double v, std::u16string_view code) {
    if (v < 0 || v >= 2958466) return std::nullopt;  // no calendar text can hold it
    bool date = false, time = false;
    codeLetters(code, date, time);
    // "m" alone counts as a date letter; beside h or s without y or d, it means minutes.
    if (!date && !time) date = true;
    const bool hasTimeOfDay = v != std::floor(v);
    std::u16string_view use;
    // A full date and time is used when a day or a time of day would otherwise be lost. For
    // example, 1.25 under "h:mm" takes "m/d/yyyy h:mm:ss", while 0.5 under "h:mm" gives
    // "12:00:00".
    if ((date && time) || (date && hasTimeOfDay) || (time && v >= 1)) {
        use = u"m/d/yyyy h:mm:ss";
    } else if (date) {
        use = u"m/d/yyyy";
    } else {
        use = u"h:mm:ss";
    }
    std::u16string text = formatted(v, use);
    auto back = parseDateTimeText(text);
    // Values that would not read back exactly, such as fractions of a second, give nothing. The
    // caller then shows the plain number.
    if (!back || *back != v) return std::nullopt;
    return text;
}

}  // namespace

std::u16string editText(const CellRecord* cell, const StyleRecord& style) {
    if (!cell) return u"";
    if (cell->f && cell->f->arrayRect()) return u"{=" + std::u16string(cell->formula()) + u"}";
    if (cell->hasFormula()) return u"=" + std::u16string(cell->formula());
    const Value& v = cell->v;
    switch (v.kind()) {
        case ValueKind::Blank:
            return u"";
        case ValueKind::Error:
            return std::u16string(errorText(v.asError()));
        case ValueKind::Logical:
            return v.asLogical() ? u"TRUE" : u"FALSE";
        case ValueKind::Number: {
            const double x = v.asNumber();
            const std::u16string_view code =
                style.fmt ? std::u16string_view(*style.fmt) : std::u16string_view();
            if (!code.empty() && isDateFormat(code)) {
                if (auto text = dateEditText(x, code)) return *text;
                return numberText(x);
            }
            // Multiplying by 100 and rounding to 15 significant digits removes binary noise. For
            // example, 0.07 gives "7%" rather than "7.000000000000001%".
            if (code.find(u'%') != std::u16string_view::npos) {
                std::u16string pct = numberText(roundToSignificant(x * 100, 15));
                // An exponent cannot be typed back with "%": keep the plain number.
                if (pct.find(u'E') != std::u16string::npos) return numberText(x);
                return pct + u"%";
            }
            return numberText(x);
        }
        case ValueKind::Text: {
            const std::u16string_view t = v.asText();
            if (!t.empty() && (t.front() == u'=' || t.front() == u'\''))
                return u"'" + std::u16string(t);
            // Text that would be recognised as something else when typed back, such as "TRUE" or "
            // 12", gets an apostrophe. This keeps committing the edit text unchanged from turning
            // it into a logical or a number.
            ParsedInput back = parseInput(t, std::nullopt);
            if (back.v.isText() && !back.f && back.v.asText() == t) return std::u16string(t);
            return u"'" + std::u16string(t);
        }
    }
    return u"";
}

}  // namespace cellora
