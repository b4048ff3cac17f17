// cellora-cli format VALUE CODE: one value through one number format code.

#include <charconv>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "core/text.h"
#include "core/value.h"
#include "format/number_format.h"

namespace cellora::cli {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain decimal: optional sign, digits with an optional point and fraction, optional exponent.
bool plainDecimal(const std::string& s, double& out) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // The digits start after the sign, and the sign is applied at the end from s[0].
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // A lone sign or point, such as "-" or ".", has no digits and is refused, while ".5" and "5."
    // pass.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t expStart = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        // An exponent marker without digits, as in "1e" or "1e+", makes the whole text
        // non-numeric.
        if (j == expStart) return false;
        i = j;
    }
    // Anything left over, as in "12abc", means the text is not a plain decimal.
    if (i != s.size()) return false;
    double v = 0;
    const auto res = std::from_chars(s.data() + start, s.data() + s.size(), v);
    // from_chars also fails on an out-of-range value such as "1e999", which then falls through to
    // be read as text.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    out = s[0] == '-' ? -v : v;
    return true;
}

// The checks run in this order: a plain decimal, TRUE or FALSE in any case, a known error code,
// and otherwise text. So "1,234" stays text here.
Value readValue(const std::string& text) {
    double number = 0;
    if (plainDecimal(text, number)) return Value::number(number);
    const std::u16string u = fromUtf8(text);
    if (equalsIgnoreCase(u, u"TRUE")) return Value::logical(true);
    if (equalsIgnoreCase(u, u"FALSE")) return Value::logical(false);
    if (auto e = errorByCode(u)) return Value::error(*e);
    return Value::text(u);
}

}  // namespace

int runFormat(const Args& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "Usage: cellora-cli format VALUE CODE\n");
        return 2;
    }
    const Value value = readValue(args[0]);
    const FormatResult r = formatValue(value, fromUtf8(args[1]));
    std::u16string text = r.text;
    // The fill marker is removed from the printed text.
    std::erase(text, FillMarker);
    std::printf("%s\n", toUtf8(text).c_str());
    // A colour goes on a second line only when the format code gave one.
    if (!r.color.empty()) std::printf("%s\n", toUtf8(r.color).c_str());
    return 0;
}

}  // namespace cellora::cli
