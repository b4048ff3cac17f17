// Numbers through digit placeholders, and the General form.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "format/decimal_digits.h"
#include "format/format_render.h"

namespace cellora {

namespace {

using Kind = FormatTokenKind;

// Widening through append(first, last) would build a temporary string; this does not.
void appendAscii(std::u16string& out, std::string_view s) {
    const std::size_t at = out.size();
    out.resize(at + s.size());
    // Each byte is widened on its own, so only ASCII input keeps its meaning.
    for (std::size_t i = 0; i < s.size(); ++i) out[at + i] = static_cast<char16_t>(s[i]);
}

// Rounds toward negative infinity, unlike "/": floorDiv(-4, 3) is -2, while -4 / 3 is -1.
int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Strips trailing '0' characters; "2500" becomes "25" and an all-zero string becomes empty.
std::string_view trimZeros(std::string_view s) {
    while (!s.empty() && s.back() == '0') s.remove_suffix(1);
    return s;
}

}  // namespace

void appendPadded(std::u16string& out, int64_t n, int width) {
    // Width 1 writes a single digit below ten: 7 gives "7" at width 1 and "07" at width 2.
    if (n >= 0 && n < 100 && width <= 2) {  // the parts of dates and times
        if (n >= 10 || width == 2) out += static_cast<char16_t>(u'0' + n / 10);
        out += static_cast<char16_t>(u'0' + n % 10);
        return;
    }
    if (n >= 1000 && n < 10000 && width <= 4) {  // years
        const int64_t d[] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
        for (int64_t x : d) out += static_cast<char16_t>(u'0' + x);
        return;
    }
    char tmp[24];
    int len = 0;
    // Negating in unsigned arithmetic keeps the most negative int64 in range.
    uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    do {
        tmp[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0) out += u'-';
    // Zero padding goes after the minus: -5 at width 3 is "-005".
    for (int i = len; i < width; ++i) out += u'0';
    while (len) out += static_cast<char16_t>(tmp[--len]);
}

// Writes the magnitude rounded to a whole number, without a sign, or "#NUM!" when toFixed fails.
void appendWhole(std::u16string& out, double w) {
    FixedDigits f;
    if (!toFixed(decimalDigits(std::fabs(w)), 0, f)) {
        out += u"#NUM!";
        return;
    }
    appendAscii(out, f.integer());
}

void appendGeneral(std::u16string& out, double x) {
    // Zero returns early, so -0 shows as "0".
    if (x == 0) {
        out += u'0';
        return;
    }
    if (!std::isfinite(x)) {
        out += u"#NUM!";
        return;
    }
    const double m = std::fabs(x);
    FixedDigits f;
    // From 1e11 and below 1e-9, the digits are rescaled to one before the point and rounded to
    // five decimals. If rounding carries to two integer digits, the exponent rises by one and
    // rounding is redone with the point before the digits.
    if (m >= 1e11 || m < 1e-9) {
        DecimalDigits d = decimalDigits(m);
        int exponent = d.point - 1;
        d.point = 1;
        toFixed(d, 5, f);
        if (f.intLen > 1) {
            ++exponent;
            d.point = 0;
            toFixed(d, 5, f);
        }
        if (x < 0) out += u'-';
        appendAscii(out, f.integer());
        if (auto frac = trimZeros(f.fraction()); !frac.empty()) {
            out += u'.';
            appendAscii(out, frac);
        }
        out += exponent < 0 ? u"E-" : u"E+";
        // Exponents pad to two digits: 5 shows as "E+05".
        appendPadded(out, exponent < 0 ? -exponent : exponent, 2);
        return;
    }
    // Ten significant digits, and no decimals at all from 1e10.
    int intDigits = 1;
    // intDigits counts integer digits up to 11. For 1234.5 it is 4, leaving 6 decimals for ten
    // significant digits.
    for (double p = 10; intDigits < 11 && m >= p; p *= 10) ++intDigits;
    const int decimals = std::max(0, 10 - intDigits);
    // When toFixedDirect reports failure, the decimal-digit path rounds instead.
    if (!toFixedDirect(m, decimals, f)) toFixed(decimalDigits(m), decimals, f);
    const std::string_view frac = trimZeros(f.fraction());
    // No minus goes before a result that rounded to a bare "0".
    if (x < 0 && (frac.size() || f.integer() != "0")) out += u'-';
    appendAscii(out, f.integer());
    if (!frac.empty()) {
        out += u'.';
        appendAscii(out, frac);
    }
}

std::u16string formatGeneral(double x) {
    std::u16string out;
    appendGeneral(out, x);
    return out;
}

// Rounds to `digits` significant digits through "%.*e". Results at or above 1e11, or non-zero and
// below 1e-4, keep printf's mantissa with an unpadded exponent: 0.0000123 at three digits is
// "1.23E-5".
std::u16string shortGeneral(double x, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
    const double rounded = std::strtod(buf, nullptr);
    const double a = std::fabs(rounded);
    if (a >= 1e11 || (a != 0 && a < 1e-4)) {
        const char* e = buf;
        while (*e && *e != 'e') ++e;
        const int exponent = std::atoi(e + 1);
        std::u16string out(static_cast<const char*>(buf), e);
        out += exponent < 0 ? u"E-" : u"E+";
        const std::string digitsText = std::to_string(std::abs(exponent));
        out.append(digitsText.begin(), digitsText.end());
        return out;
    }
    return formatGeneral(rounded);
}

// Digit, comma, exponent, date and AM/PM tokens write nothing here, so callers handle them.
// General and "@" write the value's General form, its minus included.
void appendTokenText(const FormatSection& s, const FormatToken& t, double v, std::u16string& out) {
    switch (t.t) {
        case Kind::Lit:
            out.append(s.text(t));
            break;
        case Kind::Pct:
            out += u'%';
            break;
        case Kind::Fill:
            out += FillMarker;
            break;
        case Kind::Slash:
            out += u'/';
            break;
        case Kind::Dec:
            out += u'.';
            break;
        case Kind::General:
        case Kind::Text:
            appendGeneral(out, v);
            break;
        default:
            break;
    }
}

void renderLiteral(const FormatSection& s, double v, std::u16string& out) {
    // The minus is skipped when a General or "@" token will write the signed value itself.
    if (v < 0 && !s.layout.valueText) out += u'-';
    for (const auto& t : s.toks) appendTokenText(s, t, v, out);
}

namespace {

// The integer part, walked from the right: each placeholder takes the next digit. It is written
// backwards onto the end of `out` and turned round once complete.
void appendIntegerPart(const FormatSection& s, std::string_view digits, double v,
                       std::u16string& out) {
    const NumberLayout& L = s.layout;
    const std::size_t start = out.size();
    std::size_t k = digits.size();
    int count = 0;
    auto put = [&](char c) {
        // A separator precedes every fourth, seventh and later character counted from the right,
        // so 1234567 reads "1,234,567" once turned round. Spaces from "?" count too.
        if (L.thousands && count > 0 && count % 3 == 0) out += u',';
        out += static_cast<char16_t>(c);
        ++count;
    };
    for (int32_t i = L.intEnd - 1; i >= L.firstDigit; --i) {
        const FormatToken& t = s.toks[i];
        if (t.t == Kind::Digit) {
            if (k > 0) {
                put(digits[--k]);
            } else if (t.c == '0') {
                put('0');
            } else if (t.c == '?') {
                out += u' ';
                ++count;
            }
        } else if (t.t != Kind::Comma) {
            // Text between placeholders is reversed in place so the final turn restores it.
            // 1234567 under "000-0000" is "123-4567".
            const std::size_t mark = out.size();
            appendTokenText(s, t, v, out);
            std::reverse(out.begin() + static_cast<std::ptrdiff_t>(mark), out.end());
        }
    }
    // Digits the placeholders did not take go to the left of the leftmost one.
    while (k > 0) put(digits[--k]);
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
}

void appendDecimalPart(const FormatSection& s, std::string_view frac, double v,
                       std::u16string& out) {
    const NumberLayout& L = s.layout;
    // Only zeros under trailing "#" are dropped: 1.50 under "0.0#" is "1.5", while "0.00" keeps
    // "1.50".
    for (int i = 0; i < L.trailingHashes && !frac.empty() && frac.back() == '0'; ++i) {
        frac.remove_suffix(1);
    }
    // The point is omitted only when every decimal placeholder is "#" and no digit is left: 3
    // under "0.##" is "3".
    if (!frac.empty() || !L.decimalsAllHash) out += u'.';
    std::size_t k = 0;
    for (int32_t i = L.decPos + 1; i < L.fracEnd; ++i) {
        const FormatToken& t = s.toks[i];
        if (t.t == Kind::Digit) {
            if (k < frac.size()) {
                out += static_cast<char16_t>(frac[k++]);
            } else if (t.c == '?') {
                out += u' ';
            } else if (t.c == '0') {
                out += u'0';  // only past the hundredth decimal, where every digit is zero
            }
        } else if (t.t != Kind::Comma) {
            appendTokenText(s, t, v, out);
        }
    }
}

}  // namespace

void renderNumber(const FormatSection& s, double v, std::u16string& out) {
    const NumberLayout& L = s.layout;
    // Placeholders past FixedDigits::MaxFrac get no rounded digit.
    const int decimals = std::min<int>(L.decimals, FixedDigits::MaxFrac);
    FixedDigits f;
    int exponent = 0;
    bool ok = false;
    // The quick path scales the double itself, and only when there is no exponent and at most two
    // percent or scaling marks in all. If it reports failure, the decimal-digit path runs.
    if (L.expPos < 0 && L.percents + L.scale <= 2) {
        double m = std::fabs(v);
        for (int i = 0; i < L.percents; ++i) m *= 100;
        for (int i = 0; i < L.scale; ++i) m /= 1000;
        ok = toFixedDirect(m, decimals, f);
    }
    if (!ok) {
        DecimalDigits d = decimalDigits(std::fabs(v));
        // Percent and scaling shift the decimal digits, so 0.285 shows as 29% and not 28%.
        d.point += 2 * L.percents - 3 * L.scale;
        if (L.expPos >= 0) {
            const int g = L.intDigits;
            const int step = std::max(1, g);
            // The exponent is the power of the leading digit; a value with no digits gets 0.
            exponent = d.n ? d.point - 1 : 0;
            // "##0.0E+0" keeps exponents at multiples of three: engineering notation.
            if (g > 1) exponent = floorDiv(exponent, g) * g;
            DecimalDigits mantissa = d;
            mantissa.point = d.point - exponent;
            ok = toFixed(mantissa, decimals, f);
            if (ok && f.intLen > step) {
                // Rounding reached the next power: 9.996 at two places is 1.00E+1, not 10.00E+0.
                exponent += step;
                mantissa.point -= step;
                ok = toFixed(mantissa, decimals, f);
            }
        } else {
            ok = toFixed(d, decimals, f);
        }
    }
    if (!ok) {
        out += u"#NUM!";
        return;
    }
    std::string_view intDigits = f.integer();
    // 0.5 under "#.0" shows ".5".
    if (intDigits == "0" && !L.intHasZero) intDigits = {};

    const bool minus = v < 0;
    for (int32_t i = 0; i < L.firstDigit; ++i) {
        // The minus goes before the prefix token named by minusBefore, otherwise right before the
        // integer part.
        if (minus && i == L.minusBefore) out += u'-';
        appendTokenText(s, s.toks[i], v, out);
    }
    if (minus && L.minusBefore < 0) out += u'-';
    appendIntegerPart(s, intDigits, v, out);
    if (L.decPos >= 0) appendDecimalPart(s, f.fraction(), v, out);
    // Trailing text starts after the last placeholder and after the exponent. Commas there are
    // scaling commas and write nothing.
    int32_t suffix = L.lastDigit + 1;
    if (L.expPos >= 0) {
        out += u'E';
        if (exponent < 0) {
            out += u'-';
        } else if (s.toks[L.expPos].c == '+') {
            out += u'+';
        }
        appendPadded(out, exponent < 0 ? -exponent : exponent, L.expDigits);
        suffix = std::max(suffix, L.expPos + 1);
    }
    for (int32_t i = suffix; i < static_cast<int32_t>(s.toks.size()); ++i) {
        if (s.toks[i].t != Kind::Comma) appendTokenText(s, s.toks[i], v, out);
    }
}

}  // namespace cellora
