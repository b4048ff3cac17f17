/*
 * Converts cell values between kinds: it reads text as a number (plain decimal, currency or
 * percent with comma grouping, parenthesised negative) or as a date and time of day in serial
 * form, writes numbers as text to 15 significant digits, and orders values for sorting and
 * comparison. Parsing runs on a small Cursor over ASCII text. Each shape function either reads its
 * form or gives nothing, and the public parsers try the shapes in a fixed order, keeping the first
 * that fits. toNumber, toText and toBoolean return a value together with an optional error code.
 */
#include "core/coerce.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ascii.h"
#include "core/dates.h"

namespace cellora {

namespace {

bool isLetter(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char16_t lowerAscii(char16_t c) {
    // Adding 32 maps 'A'..'Z' onto 'a'..'z'; every other code unit, non-ASCII included, is
    // returned unchanged.
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Reads a plain decimal already checked to be ASCII. Overflow to infinity gives nothing;
// underflow gives a zero of the right sign.
std::optional<double> readDecimal(const std::string& s) {
    const char* b = s.data();
    const char* e = b + s.size();
    // The sign is taken off here because from_chars accepts a leading '-' but not '+'; handling
    // both here keeps them alike.
    bool neg = false;
    if (b < e && (*b == '+' || *b == '-')) {
        neg = *b == '-';
        ++b;
    }
    double v = 0;
    auto res = std::from_chars(b, e, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports both directions the same way; strtod tells them apart.
        v = std::strtod(std::string(b, e).c_str(), nullptr);
        // strtod returns infinity on overflow and a tiny value or zero on underflow, so "1e400"
        // gives nothing while "1e-400" gives 0.
        if (std::isinf(v)) return std::nullopt;
    } else if (res.ec != std::errc() || res.ptr != e) {
        return std::nullopt;
    }
    // The sign goes on last, so "-1e-400" reads as negative zero.
    return neg ? -v : v;
}

// A cursor over ASCII-only text for the hand-written shapes below.
struct Cursor {
    std::u16string_view s;
    std::size_t i = 0;
    bool end() const { return i >= s.size(); }
    // Past the end peek gives 0, which matches no digit or expected character, so callers need no
    // separate end test.
    char16_t peek() const { return end() ? 0 : s[i]; }
    bool eat(char16_t c) {
        if (peek() == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Returns the count so that callers can require at least one space as a separator.
    std::size_t spaces() {
        std::size_t n = 0;
        while (!end() && isSpace(s[i])) ++i, ++n;
        return n;
    }
    // Digits, between min and max of them; -1 when fewer than min.
    int64_t digits(std::size_t min, std::size_t max, std::size_t* count = nullptr) {
        std::size_t start = i;
        int64_t v = 0;
        while (!end() && isAsciiDigit(s[i]) && i - start < max) v = v * 10 + (s[i++] - '0');
        if (count) *count = i - start;
        if (i - start < min) {
            // Rewinds on failure, so a failed read leaves the cursor where it was.
            i = start;
            return -1;
        }
        return v;
    }
};

// The digits-and-commas part with an optional fraction. Returns the value text without
// commas, or nothing when there is no digit; sets hasComma and checks grouping when asked.
std::optional<std::string> digitPart(Cursor& cur, bool& hasComma) {
    std::string out;
    std::u16string_view::size_type start = cur.i;
    bool anyDigit = false;
    hasComma = false;
    while (!cur.end() && (isAsciiDigit(cur.peek()) || cur.peek() == ',')) {
        if (cur.peek() == ',') {
            hasComma = true;
        } else {
            out += static_cast<char>(cur.peek());
            anyDigit = true;
        }
        ++cur.i;
    }
    // The integer part keeps its commas for the grouping check below; out has already dropped
    // them.
    std::u16string_view intPart = cur.s.substr(start, cur.i - start);
    if (cur.eat('.')) {
        out += '.';
        while (!cur.end() && isAsciiDigit(cur.peek())) {
            out += static_cast<char>(cur.peek());
            ++cur.i;
            anyDigit = true;
        }
    }
    // Commas or a lone '.' with no digit give nothing.
    if (!anyDigit) return std::nullopt;
    if (hasComma) {
        // One to three digits, then groups of exactly three led by a comma.
        auto first = intPart.find(u',');
        // A comma first, or more than three digits before the first comma ("1234,567"), rules the
        // text out.
        if (first == 0 || first > 3) return std::nullopt;
        // Each step needs a comma followed by three digits, and the size test rejects a short last
        // group. "12,345,678" passes with k = 2 and then 6, stopping at 10; "1,23" fails at k = 1
        // because only three characters remain.
        for (std::size_t k = first; k < intPart.size(); k += 4) {
            if (intPart[k] != ',' || intPart.size() - k < 4) return std::nullopt;
            for (std::size_t j = k + 1; j <= k + 3; ++j) {
                if (!isAsciiDigit(intPart[j])) return std::nullopt;
            }
        }
    }
    return out;
}

// Accepts an optional sign, digits, an optional fraction and an optional exponent with nothing
// after them; "1." and ".5" pass, "." does not. The text is rebuilt as a char string for
// readDecimal, and 'E' becomes 'e'.
std::optional<double> plainDecimal(std::u16string_view t) {
    Cursor cur{t};
    std::string ascii;
    if (cur.peek() == '+' || cur.peek() == '-') ascii += static_cast<char>(t[cur.i++]);
    std::size_t intDigits = 0, fracDigits = 0;
    while (isAsciiDigit(cur.peek())) ascii += static_cast<char>(t[cur.i++]), ++intDigits;
    if (cur.eat('.')) {
        ascii += '.';
        while (isAsciiDigit(cur.peek())) ascii += static_cast<char>(t[cur.i++]), ++fracDigits;
    }
    if (intDigits == 0 && fracDigits == 0) return std::nullopt;
    if (cur.peek() == 'e' || cur.peek() == 'E') {
        ascii += 'e';
        ++cur.i;
        if (cur.peek() == '+' || cur.peek() == '-') ascii += static_cast<char>(t[cur.i++]);
        std::size_t expDigits = 0;
        while (isAsciiDigit(cur.peek())) ascii += static_cast<char>(t[cur.i++]), ++expDigits;
        // An exponent marker with no digits, as in "1e", rules the text out.
        if (expDigits == 0) return std::nullopt;
    }
    if (!cur.end()) return std::nullopt;
    return readDecimal(ascii);
}

// The sign must come before the '$', and spaces may follow the '$' and precede the '%':
// "-$1,234.50" gives -1234.5 and "50 %" gives 0.5.
std::optional<double> currencyForm(std::u16string_view t) {
    Cursor cur{t};
    bool neg = false;
    if (cur.peek() == '+' || cur.peek() == '-') neg = t[cur.i++] == '-';
    cur.eat('$');
    cur.spaces();
    bool hasComma = false;
    auto digits = digitPart(cur, hasComma);
    if (!digits) return std::nullopt;
    cur.spaces();
    bool pct = cur.eat('%');
    if (!cur.end()) return std::nullopt;
    auto v = readDecimal(*digits);
    if (!v) return std::nullopt;
    // The percent divides the value after it has been read, so "12.5%" gives 0.125.
    double x = pct ? *v / 100 : *v;
    return neg ? -x : x;
}

// Only the exact shape "(" [$] digits [.digits] ")" with no spaces is accepted; "($1,200.5)" gives
// -1200.5.
std::optional<double> parenthesisedForm(std::u16string_view t) {
    Cursor cur{t};
    if (!cur.eat('(')) return std::nullopt;
    cur.eat('$');
    std::string out;
    bool anyDigit = false;
    while (isAsciiDigit(cur.peek()) || cur.peek() == ',') {
        if (cur.peek() != ',') out += static_cast<char>(cur.peek()), anyDigit = true;
        ++cur.i;
    }
    if (cur.eat('.')) {
        out += '.';
        while (isAsciiDigit(cur.peek())) out += static_cast<char>(t[cur.i++]), anyDigit = true;
    }
    if (!anyDigit || !cur.eat(')') || !cur.end()) return std::nullopt;
    auto v = readDecimal(out);
    if (!v) return std::nullopt;
    return -*v;
}

int64_t expandYear(int64_t y, std::size_t digits) {
    // Only two-digit years move: "29" becomes 2029 and "30" becomes 1930. Three- and four-digit
    // years are kept as read.
    if (digits == 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// A month name of 3 to 9 letters, recognised by its first three; 0 when unknown.
int monthName(Cursor& cur) {
    std::size_t start = cur.i;
    while (isLetter(cur.peek())) ++cur.i;
    std::size_t n = cur.i - start;
    if (n < 3 || n > 9) return 0;
    for (int m = 0; m < 12; ++m) {
        auto a = MonthAbbrevs[m];
        // The three input letters are lowered before being compared with the table entry.
        if (lowerAscii(cur.s[start]) == a[0] && lowerAscii(cur.s[start + 1]) == a[1] &&
            lowerAscii(cur.s[start + 2]) == a[2])
            return m + 1;
    }
    return 0;
}

// The time of day of a complete time text, as a fraction of a day.
std::optional<double> timeText(std::u16string_view t) {
    Cursor cur{t};
    // The hour takes one or two digits and the minutes exactly two: "9:05" is read, "9:5" is not.
    int64_t h = cur.digits(1, 2);
    if (h < 0 || !cur.eat(':')) return std::nullopt;
    std::size_t n = 0;
    int64_t mi = cur.digits(2, 2, &n);
    if (mi < 0) return std::nullopt;
    double sec = 0;
    if (cur.eat(':')) {
        int64_t s = cur.digits(2, 2);
        if (s < 0) return std::nullopt;
        sec = static_cast<double>(s);
        // The fraction is built as "0." plus its digits for strtod; a lone '.' leaves "0."
        // unchanged and adds nothing. "12:00:30.25" adds 0.25 second.
        if (cur.peek() == '.') {
            std::string frac = "0.";
            ++cur.i;
            while (isAsciiDigit(cur.peek())) frac += static_cast<char>(t[cur.i++]);
            if (frac.size() > 2) sec += std::strtod(frac.c_str(), nullptr);
        }
    }
    // A digit here means a field ran past its width, as in "12:345".
    if (isAsciiDigit(cur.peek())) return std::nullopt;
    cur.spaces();
    char16_t marker = 0;
    // The marker is 'a' or 'p' with an optional 'm', in either case, and it must end the text, so
    // "3:00 p" is read.
    if (!cur.end()) {
        char16_t c = lowerAscii(cur.peek());
        if (c != 'a' && c != 'p') return std::nullopt;
        marker = c;
        ++cur.i;
        if (lowerAscii(cur.peek()) == 'm') ++cur.i;
        if (!cur.end()) return std::nullopt;
    }
    // With a marker the hour must be 1..12; 12 AM becomes 0 and 1..11 PM gain 12, so "12:30 am" is
    // 00:30.
    if (marker) {
        if (h < 1 || h > 12) return std::nullopt;
        if (marker == 'p' && h < 12) h += 12;
        if (marker == 'a' && h == 12) h = 0;
    }
    // The 24-hour limits are checked after the conversion; seconds of 60 or more, fraction
    // included, are rejected.
    if (h > 23 || mi > 59 || sec >= 60) return std::nullopt;
    // 18:00 gives 64800 / 86400 = 0.75.
    return (static_cast<double>(h) * 3600 + static_cast<double>(mi) * 60 + sec) / 86400;
}

// Each shape reads a date at the start and leaves the cursor after it.
std::optional<double> slashDate(Cursor& cur) {
    // Month first, then day, then a year of 2 to 4 digits: "3/4/25" is 4 March 2025 and "1/2/3"
    // fails. The day is checked here only against 1..31.
    int64_t m = cur.digits(1, 2);
    if (m < 0 || !cur.eat('/')) return std::nullopt;
    int64_t d = cur.digits(1, 2);
    if (d < 0 || !cur.eat('/')) return std::nullopt;
    std::size_t n = 0;
    int64_t y = cur.digits(2, 4, &n);
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return dateToSerial(expandYear(y, n), m, d);
}

std::optional<double> isoDate(Cursor& cur) {
    // The year must have exactly four digits and is never expanded.
    int64_t y = cur.digits(4, 4);
    if (y < 0 || !cur.eat('-')) return std::nullopt;
    int64_t m = cur.digits(1, 2);
    if (m < 0 || !cur.eat('-')) return std::nullopt;
    int64_t d = cur.digits(1, 2);
    if (d < 0 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return dateToSerial(y, m, d);
}

std::optional<double> dayMonthNameDate(Cursor& cur) {
    // Reads "5-Mar-2024" or "5-March-24".
    int64_t d = cur.digits(1, 2);
    if (d < 0 || !cur.eat('-')) return std::nullopt;
    int m = monthName(cur);
    if (m == 0 || !cur.eat('-')) return std::nullopt;
    std::size_t n = 0;
    int64_t y = cur.digits(2, 4, &n);
    if (y < 0) return std::nullopt;
    return dateToSerial(expandYear(y, n), m, d);
}

std::optional<double> monthNameDayDate(Cursor& cur) {
    // Reads "March 5, 2024", "Mar 5 2024" or "Mar 5,2024". There must be a space after the month
    // and a space or comma before the year, and the year must be exactly four digits with no fifth
    // one after it.
    int m = monthName(cur);
    if (m == 0 || cur.spaces() == 0) return std::nullopt;
    int64_t d = cur.digits(1, 2);
    if (d < 0) return std::nullopt;
    std::size_t gap = cur.spaces();
    if (cur.eat(',')) gap += 1 + cur.spaces();
    if (gap == 0) return std::nullopt;
    std::size_t n = 0;
    int64_t y = cur.digits(4, 4, &n);
    if (y < 0 || isAsciiDigit(cur.peek())) return std::nullopt;
    return dateToSerial(y, m, d);
}

// Numbers sort before text, and everything else, logicals and errors alike, comes after both.
int kindRank(ValueKind k) {
    switch (k) {
        case ValueKind::Number:
            return 1;
        case ValueKind::Text:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

std::optional<double> parseNumberText(std::u16string_view text) {
    auto t = trim(text);
    if (t.empty()) return std::nullopt;
    // Trimming comes first, so surrounding spaces never stop a match. The shapes are then tried in
    // a fixed order: plain, then currency, then parenthesised.
    for (char16_t c : t) {
        if (c >= 0x80) return std::nullopt;  // every accepted shape is ASCII
    }
    if (auto v = plainDecimal(t)) return v;
    // A comma that is not a correct grouping rules the text out without trying the
    // parenthesised form, which begins with "(" and so never reaches here with a comma.
    if (auto v = currencyForm(t)) return v;
    return parenthesisedForm(t);
}

// The first date shape that reads sets the date. If text follows, it must be separated by 'T' (ISO
// form only) or by at least one space, and the rest must be a valid time. Otherwise the whole text
// fails without later shapes being tried. When no date shape fits, the text is read as a time
// alone: "2024-03-05T18:00" gives the date's serial plus 0.75.
std::optional<double> parseDateTimeText(std::u16string_view text) {
    auto t = trim(text);
    if (t.empty()) return std::nullopt;
    using Shape = std::optional<double> (*)(Cursor&);
    static const Shape shapes[] = {slashDate, isoDate, dayMonthNameDate, monthNameDayDate};
    for (std::size_t k = 0; k < 4; ++k) {
        // Each attempt starts from a fresh cursor, so what one shape consumed does not affect the
        // next.
        Cursor cur{t};
        auto date = shapes[k](cur);
        if (!date) continue;
        if (cur.end()) return date;
        // Index 1 in shapes is isoDate.
        bool iso = k == 1;
        if (iso && (cur.peek() == 'T' || cur.peek() == 't')) {
            ++cur.i;
        } else if (cur.spaces() == 0) {
            return std::nullopt;
        }
        auto time = timeText(t.substr(cur.i));
        if (!time) return std::nullopt;
        return *date + *time;
    }
    return timeText(t);
}

Coerced<double> toNumber(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Blank:
            return {0.0, std::nullopt};
        case ValueKind::Number:
            return {v.asNumber(), std::nullopt};
        case ValueKind::Logical:
            return {v.asLogical() ? 1.0 : 0.0, std::nullopt};
        case ValueKind::Error:
            return {0.0, v.asError()};
        // Text is tried as a number before a date, so "2024" is the number 2024, not a year.
        case ValueKind::Text: {
            if (auto n = parseNumberText(v.asText())) return {*n, std::nullopt};
            if (auto d = parseDateTimeText(v.asText())) return {*d, std::nullopt};
            return {0.0, ErrorCode::Value};
        }
    }
    return {0.0, ErrorCode::Value};
}

Coerced<Text> toText(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Blank:
            return {Text(u""), std::nullopt};
        case ValueKind::Text:
            // The text handle is returned as it is rather than rebuilt.
            return {v.textHandle(), std::nullopt};
        case ValueKind::Number:
            return {Text(numberText(v.asNumber())), std::nullopt};
        case ValueKind::Logical:
            return {Text(v.asLogical() ? u"TRUE" : u"FALSE"), std::nullopt};
        case ValueKind::Error:
            // An error gives empty text and passes its code on.
            return {Text(), v.asError()};
    }
    return {Text(), ErrorCode::Value};
}

Coerced<bool> toBoolean(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Blank:
            return {false, std::nullopt};
        case ValueKind::Logical:
            return {v.asLogical(), std::nullopt};
        case ValueKind::Number:
            // Any nonzero number is true, NaN included, since NaN != 0.
            return {v.asNumber() != 0, std::nullopt};
        case ValueKind::Error:
            return {false, v.asError()};
        case ValueKind::Text: {
            auto s = v.asText();
            // Only "TRUE" and "FALSE", in any case, convert; text such as "1" gives #VALUE!.
            if (equalsIgnoreCase(s, u"TRUE")) return {true, std::nullopt};
            if (equalsIgnoreCase(s, u"FALSE")) return {false, std::nullopt};
            return {false, ErrorCode::Value};
        }
    }
    return {false, ErrorCode::Value};
}

double roundToSignificant(double x, int digits) {
    if (x == 0 || !std::isfinite(x)) return x;
    // A whole number of at most `digits` digits is its own rounding; sums and products of
    // whole numbers are the common case, and the round trip through text costs a microsecond.
    static constexpr double Pow10[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    // With 15 digits, 12345.0 is returned at once.
    if (digits >= 1 && digits <= 17 && std::fabs(x) < Pow10[digits] && x == std::trunc(x)) {
        return x;
    }
    // Decimal rounding through text is exact where scaling by a power of ten is not.
    char buf[64];
    // Scientific form with digits - 1 fraction digits keeps `digits` significant digits: 0.1 + 0.2
    // with 15 prints as 3.00000000000000e-01 and reads back as 0.3.
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
    double out = x;
    // If the read fails, out keeps x.
    std::from_chars(buf, res.ptr, out);
    return out;
}

std::u16string numberText(double x) {
    // NaN is shown as the #NUM! error text.
    if (std::isnan(x)) return u"#NUM!";
    if (std::isinf(x)) return x > 0 ? u"Infinity" : u"-Infinity";
    // Negative zero also compares equal to 0 and prints as "0".
    if (x == 0) return u"0";
    // Whole numbers below 1e15 fit int64 exactly and have at most 15 digits, so they are printed
    // directly.
    if (x == std::trunc(x) && std::fabs(x) < 1e15) {
        return asciiToU16(std::to_string(static_cast<int64_t>(x)));
    }
    double y = roundToSignificant(x, 15);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci is "[-]d[.ddd]e[+-]XX": split into sign, digits and exponent.
    bool neg = sci[0] == '-';
    if (neg) sci.erase(0, 1);
    auto epos = sci.find('e');
    // The exponent is read from the text after the 'e'.
    int exp = std::atoi(sci.c_str() + epos + 1);
    std::string digits;
    for (std::size_t i = 0; i < epos; ++i) {
        if (sci[i] != '.') digits += sci[i];
    }
    std::string out = neg ? "-" : "";
    double mag = std::fabs(y);
    if (mag >= 1e-6 && mag < 1e21) {
        if (exp < 0) {
            // A negative exponent gives leading zeros: 0.00123 has digits "123" and exp -3, so it
            // becomes "0." + "00" + "123".
            out += "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
        } else if (static_cast<std::size_t>(exp) + 1 >= digits.size()) {
            // When every digit lies left of the point, zeros pad out the integer: digits "15" with
            // exp 15 gives "15" followed by 14 zeros.
            out += digits + std::string(exp + 1 - digits.size(), '0');
        } else {
            // Otherwise the point goes after exp + 1 digits: 123.45 has digits "12345" and exp 2,
            // giving "123.45".
            out.append(digits, 0, static_cast<std::size_t>(exp) + 1);
            out += '.';
            out.append(digits, static_cast<std::size_t>(exp) + 1);
        }
    } else {
        // Outside 1e-6 .. 1e21 the number is written as d.ddd with the exponent padded to two
        // digits: 1.5e-7 becomes "1.5E-07".
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        out += e;
    }
    return asciiToU16(out);
}

int compareTextIgnoreCase(std::u16string_view a, std::u16string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = a[i], y = b[i];
        // The first non-ASCII unit met before any difference switches to lowering both whole texts
        // with toLower and comparing the results.
        if (x >= 0x80 || y >= 0x80) {
            // Lower-casing can depend on context (final sigma): lower the whole texts.
            auto la = toLower(a), lb = toLower(b);
            return la.compare(lb) < 0 ? -1 : (la == lb ? 0 : 1);
        }
        x = lowerAscii(x);
        y = lowerAscii(y);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter comes first: "ab" sorts before "abc".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int compareValues(const Value& a, const Value& b) {
    if (a.isBlank() && b.isBlank()) return 0;
    // A blank stands for the neutral value of the other side's kind.
    if (a.isBlank() || b.isBlank()) {
        // An error or a number on the other side stands against 0. For example, a blank against
        // "a" compares "" with "a" and gives -1.
        const Value& other = a.isBlank() ? b : a;
        Value stand;
        if (other.isText()) {
            stand = Value::text(Text(u""));
        } else if (other.isLogical()) {
            stand = Value::logical(false);
        } else {
            stand = Value::number(0);
        }
        return a.isBlank() ? compareValues(stand, b) : compareValues(a, stand);
    }
    int ra = kindRank(a.kind()), rb = kindRank(b.kind());
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) {
        double x = a.asNumber(), y = b.asNumber();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ra == 2) return compareTextIgnoreCase(a.asText(), b.asText());
    // Within the last rank, equal values give 0. Otherwise the result is 1 when a is an error or
    // TRUE and -1 when it is not, so FALSE sorts before TRUE.
    if (a == b) return 0;
    if (a.isError() || (a.isLogical() && a.asLogical())) return 1;
    return -1;
}

}  // namespace cellora
