// Text functions. Lengths and positions count UTF-16 code units, so a character outside the
// Basic Multilingual Plane (a surrogate pair) counts as two and LEFT may cut one in half, as
// every other length in the program does.
//
// Choices worth knowing:
// - REPT floors its count before the 32,767-unit limit is checked: REPT("ab", 16383.9) is
//   accepted.
// - PROPER walks code points, so a letter outside the Basic Multilingual Plane is capitalised
//   whole; it capitalises with the one-to-one mapping, keeping lengths.
// - SEARCH matches its pattern against the text from each position in turn; plain ASCII
//   patterns over ASCII texts take a direct scan.

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cmath>

#include "core/ascii.h"
#include "format/number_format.h"
#include "formula/args.h"
#include "formula/criteria.h"

namespace cellora {

namespace {

constexpr double MaxTextLength = 32767;

EvalValue fail(ErrorCode e) {
    return EvalValue::error(e);
}

EvalValue text(std::u16string s) {
    return Value::text(s);
}

// A count from a number already checked to be non-negative, capped at `limit`.
std::size_t countOf(double n, std::size_t limit) {
    const double f = std::floor(n);
    return f >= static_cast<double>(limit) ? limit : static_cast<std::size_t>(f);
}

// CONCAT: ranges and arrays contribute every element, row by row; the first error wins.
EvalValue concat(Args args, const EvalContext& ctx) {
    std::u16string out;
    std::optional<ErrorCode> error;
    auto add = [&](const Value& v) {
        if (error) return;
        auto t = toText(v);
        if (t.ok()) {
            out.append(t.value.view());
        } else {
            error = t.error;
        }
    };
    for (const EvalValue& arg : args) {
        if (arg.isRange()) {
            // Blanks add nothing, so only the stored cells need visiting.
            forEachValue(arg.range(), [&](const Value& v, int32_t, int32_t) { add(v); });
        } else if (arg.isArray()) {
            for (const Value& v : arg.array().cells) add(v);
        } else {
            add(argValue(arg, ctx));
        }
        if (error) return fail(*error);
    }
    return text(std::move(out));
}

EvalValue textjoin(const Text& delimiter, bool ignoreEmpty, Args texts) {
    std::u16string out;
    bool first = true;
    for (const EvalValue& arg : texts) {
        const ArrayRef rows = rangeRows(arg);
        for (const Value& v : rows->cells) {
            auto t = toText(v);
            if (!t.ok()) return fail(*t.error);
            if (ignoreEmpty && t.value.empty()) continue;
            if (!first) out.append(delimiter.view());
            out.append(t.value.view());
            first = false;
        }
    }
    return text(std::move(out));
}

// LEFT and RIGHT.
template <bool FromLeft>
EvalValue edge(const Text& s, NumberOr<1> n) {
    if (n < 0) return fail(ErrorCode::Value);
    const std::u16string_view v = s.view();
    const std::size_t k = countOf(n, v.size());
    return text(std::u16string(FromLeft ? v.substr(0, k) : v.substr(v.size() - k)));
}

EvalValue mid(const Text& s, double start, double n) {
    if (start < 1 || n < 0) return fail(ErrorCode::Value);
    const std::u16string_view v = s.view();
    const std::size_t from = countOf(start, v.size() + 1) - 1;
    return text(std::u16string(v.substr(from, countOf(n, v.size()))));
}

EvalValue len(const Text& s) {
    return EvalValue::number(static_cast<double>(s.size()));
}

// UPPER, LOWER, TRIM, CLEAN and PROPER: one text in, one text out.
template <std::u16string (*Map)(std::u16string_view)>
EvalValue mapText(const Text& s) {
    return text(Map(s.view()));
}

std::u16string upper(std::u16string_view s) {
    return toUpper(s);
}
std::u16string lower(std::u16string_view s) {
    return toLower(s);
}

// Runs of spaces become one space, then one space goes from each end. Only U+0020 counts.
std::u16string trimSpaces(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c == u' ' && !out.empty() && out.back() == u' ') continue;
        out.push_back(c);
    }
    if (!out.empty() && out.front() == u' ') out.erase(0, 1);
    if (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

std::u16string clean(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c >= 0x20) out.push_back(c);
    }
    return out;
}

// Letters for PROPER: A-Z, a-z and everything from U+00C0 up; digits and apostrophes are not.
bool properLetter(UChar32 c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0xC0;
}

std::u16string proper(std::u16string_view s) {
    const std::u16string low = toLower(s);
    std::u16string out;
    out.reserve(low.size());
    bool afterLetter = false;
    for (std::size_t i = 0; i < low.size();) {
        UChar32 c;
        U16_NEXT(low.data(), i, low.size(), c);
        const bool letter = properLetter(c);
        if (letter && !afterLetter) c = u_toupper(c);
        afterLetter = letter;
        if (U_IS_BMP(c)) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(U16_LEAD(c));
            out.push_back(U16_TRAIL(c));
        }
    }
    return out;
}

EvalValue exact(const Text& a, const Text& b) {
    return Value::logical(a.view() == b.view());
}

EvalValue rept(const Text& s, double n) {
    if (n < 0) return fail(ErrorCode::Value);
    const double times = std::floor(n);
    if (s.empty()) return text(u"");
    if (static_cast<double>(s.size()) * times > MaxTextLength) return fail(ErrorCode::Value);
    std::u16string out;
    out.reserve(s.size() * static_cast<std::size_t>(times));
    for (double i = 0; i < times; ++i) out.append(s.view());
    return text(std::move(out));
}

EvalValue charFn(double n) {
    if (n < 1 || n > 255) return fail(ErrorCode::Value);
    return text(std::u16string(1, static_cast<char16_t>(std::floor(n))));
}

EvalValue code(const Text& s) {
    if (s.empty()) return fail(ErrorCode::Value);
    return EvalValue::number(s.view()[0]);
}

EvalValue value(double n) {
    return EvalValue::number(n);
}

// The first position at or after `from` where `find` occurs (letter case ignored, wildcards
// honoured), or npos.
std::size_t searchFrom(std::u16string_view within, std::u16string_view find, std::size_t from) {
    if (!hasWildcard(find) && isAscii(find) && isAscii(within)) {
        for (std::size_t p = from; p + find.size() <= within.size(); ++p) {
            std::size_t k = 0;
            while (k < find.size() && foldAscii(within[p + k]) == foldAscii(find[k])) ++k;
            if (k == find.size()) return p;
        }
        return std::u16string_view::npos;
    }
    // The pattern followed by "*" matches wherever a match starts. A lone "~" ending the
    // pattern stands for itself, so it is doubled before the "*" is added.
    std::u16string pattern(find);
    bool lonelyTilde = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'~') {
            lonelyTilde = i + 1 == pattern.size();
            ++i;
        }
    }
    if (lonelyTilde) pattern.push_back(u'~');
    pattern.push_back(u'*');
    const WildcardPattern matcher(pattern);
    for (std::size_t p = from; p <= within.size(); ++p) {
        if (matcher.matches(within.substr(p))) return p;
    }
    return std::u16string_view::npos;
}

// FIND and SEARCH.
template <bool Search>
EvalValue findText(const Text& find, const Text& within, NumberOr<1> start) {
    const std::u16string_view w = within.view(), f = find.view();
    if (start < 1 || start > static_cast<double>(w.size()) + 1) return fail(ErrorCode::Value);
    const std::size_t from = static_cast<std::size_t>(start.value) - 1;
    const std::size_t at = Search ? searchFrom(w, f, from) : w.find(f, from);
    if (at == std::u16string_view::npos) return fail(ErrorCode::Value);
    return EvalValue::number(static_cast<double>(at + 1));
}

std::u16string replaceAll(std::u16string_view s, std::u16string_view old,
                          std::u16string_view with) {
    std::u16string out;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(old, from)) != std::u16string_view::npos;
         from = at + old.size()) {
        out.append(s.substr(from, at - from));
        out.append(with);
    }
    out.append(s.substr(from));
    return out;
}

// The instance number is read only when there is something to replace: SUBSTITUTE("a", "",
// "b", 1/0) is "a".
EvalValue substitute(const Text& s, const Text& old, const Text& with, Args instanceArg,
                     const EvalContext& ctx) {
    const std::u16string_view v = s.view(), o = old.view();
    if (o.empty()) return Value::text(s);
    if (instanceArg.empty()) return text(replaceAll(v, o, with));
    return withArgs(instanceArg, ctx, [&](double instance) -> EvalValue {
        if (instance < 1) return Value::text(s);
        // Occurrences may overlap: each search starts one unit after the previous match.
        std::size_t at = v.find(o);
        for (double k = std::ceil(instance); k > 1 && at != std::u16string_view::npos; --k) {
            at = v.find(o, at + 1);
        }
        if (at == std::u16string_view::npos) return Value::text(s);
        std::u16string out(v.substr(0, at));
        out.append(with.view());
        out.append(v.substr(at + o.size()));
        return text(std::move(out));
    });
}

EvalValue replace(const Text& s, double start, double n, const Text& with) {
    if (start < 1 || n < 0) return fail(ErrorCode::Value);
    const std::u16string_view v = s.view();
    const std::size_t from = countOf(start, v.size() + 1) - 1;
    const std::size_t count = countOf(n, v.size());
    std::u16string out(v.substr(0, from));
    out.append(with.view());
    if (from + count < v.size()) out.append(v.substr(from + count));
    return text(std::move(out));
}

// TEXT formats through the number format engine; fill markers are dropped, never repeated.
EvalValue textFn(Value v, const Text& format) {
    if (v.isText()) {
        if (auto n = toNumber(v); n.ok()) v = Value::number(n.value);
    }
    return text(displayText(v, format.view()));
}

// The separator arguments are accepted and not read.
EvalValue numbervalue(const Text& s) {
    std::u16string compact;
    for (char16_t c : s.view()) {
        if (!isSpace(c)) compact.push_back(c);
    }
    const auto n = parseNumberText(compact);
    if (!n) return fail(ErrorCode::Value);
    return EvalValue::number(*n);
}

EvalValue t(const Value& v) {
    if (v.isText()) return v;
    return text(u"");
}

constexpr std::u16string_view ConcatSig = u"text1, [text2], ...";

// clang-format off
constexpr FunctionSpec Table[] = {
    // name            min max        category        volatile body                        lazy     sig / desc
    {u"CHAR",          1,  1,         Category::Text, false, typed<charFn>,              nullptr, u"number", u"Returns the character specified by the code number."},
    {u"CLEAN",         1,  1,         Category::Text, false, typed<mapText<clean>>,      nullptr, u"text", u"Removes all nonprintable characters from text."},
    {u"CODE",          1,  1,         Category::Text, false, typed<code>,                nullptr, u"text", u"Returns a numeric code for the first character in a text string."},
    {u"CONCAT",        1,  Unbounded, Category::Text, false, concat,                     nullptr, ConcatSig, u"Combines the text from multiple ranges and/or strings."},
    {u"CONCATENATE",   1,  Unbounded, Category::Text, false, concat,                     nullptr, ConcatSig, u"Joins several text strings into one text string."},
    {u"EXACT",         2,  2,         Category::Text, false, typed<exact>,               nullptr, u"text1, text2", u"Checks whether two text strings are exactly the same."},
    {u"FIND",          2,  3,         Category::Text, false, typed<findText<false>>,     nullptr, u"find_text, within_text, [start_num]", u"Finds one text value within another (case-sensitive)."},
    {u"LEFT",          1,  2,         Category::Text, false, typed<edge<true>>,          nullptr, u"text, [num_chars]", u"Returns the leftmost characters from a text value."},
    {u"LEN",           1,  1,         Category::Text, false, typed<len>,                 nullptr, u"text", u"Returns the number of characters in a text string."},
    {u"LOWER",         1,  1,         Category::Text, false, typed<mapText<lower>>,      nullptr, u"text", u"Converts text to lowercase."},
    {u"MID",           3,  3,         Category::Text, false, typed<mid>,                 nullptr, u"text, start_num, num_chars", u"Returns a specific number of characters from a text string."},
    {u"NUMBERVALUE",   1,  3,         Category::Text, false, typed<numbervalue>,         nullptr, u"text, [decimal_separator], [group_separator]", u"Converts text to number in a locale-independent way."},
    {u"PROPER",        1,  1,         Category::Text, false, typed<mapText<proper>>,     nullptr, u"text", u"Capitalizes the first letter in each word of a text value."},
    {u"REPLACE",       4,  4,         Category::Text, false, typed<replace>,             nullptr, u"old_text, start_num, num_chars, new_text", u"Replaces characters within text."},
    {u"REPT",          2,  2,         Category::Text, false, typed<rept>,                nullptr, u"text, number_times", u"Repeats text a given number of times."},
    {u"RIGHT",         1,  2,         Category::Text, false, typed<edge<false>>,         nullptr, u"text, [num_chars]", u"Returns the rightmost characters from a text value."},
    {u"SEARCH",        2,  3,         Category::Text, false, typed<findText<true>>,      nullptr, u"find_text, within_text, [start_num]", u"Finds one text value within another (not case-sensitive)."},
    {u"SUBSTITUTE",    3,  4,         Category::Text, false, typed<substitute>,          nullptr, u"text, old_text, new_text, [instance_num]", u"Substitutes new text for old text in a text string."},
    {u"T",             1,  1,         Category::Text, false, typed<t>,                   nullptr, u"value", u"Converts its arguments to text."},
    {u"TEXT",          2,  2,         Category::Text, false, typed<textFn>,              nullptr, u"value, format_text", u"Formats a number and converts it to text."},
    {u"TEXTJOIN",      3,  Unbounded, Category::Text, false, typed<textjoin>,            nullptr, u"delimiter, ignore_empty, text1, [text2], ...", u"Combines text from multiple ranges using a delimiter."},
    {u"TRIM",          1,  1,         Category::Text, false, typed<mapText<trimSpaces>>, nullptr, u"text", u"Removes extra spaces from text."},
    {u"UPPER",         1,  1,         Category::Text, false, typed<mapText<upper>>,      nullptr, u"text", u"Converts text to uppercase."},
    {u"VALUE",         1,  1,         Category::Text, false, typed<value>,               nullptr, u"text", u"Converts a text argument to a number."},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> textFunctions() {
    return Table;
}

}  // namespace cellora
