/*
 * Turns parsed JSON values from a Cellora file into typed records (styles, size maps,
 * conditional-format rules, links, notes, validation checks and a filter), and supplies the number
 * parsing and formatting helpers they rely on. Each RecordDecoder method first checks the value's
 * kind, then reads required members, optional members and range-limited numbers through shared
 * helpers. Those helpers take a lambda that builds a readable path such as "\"rect\" of rule 3 of
 * \"cf\"". damaged() throws FileReadError with the decoder's where_ text in front, so decoding
 * ends at that point.
 */
#include "io/native_records.h"

#include <charconv>
#include <cmath>

#include "core/address.h"
#include "io/native_keys.h"

namespace cellora::native {

// Parses a decimal double. An out-of-range result with a negative exponent is underflow and
// becomes a zero with the input's sign: "1e-400" gives 0.0 and "-1e-400" gives -0.0. Overflow such
// as "1e400" yields nullopt.
std::optional<double> readNumber(std::string_view s) {
    double d = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), d);
    if (res.ec == std::errc::result_out_of_range) {
        const auto e = s.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-') {
            return s.front() == '-' ? -0.0 : 0.0;
        }
        return std::nullopt;
    }
    if (res.ec != std::errc()) return std::nullopt;
    return d;
}

// Tries an exact integer parse of the whole string first, then falls back to readNumber so values
// written as doubles still count when they are whole. For example, "1e3" stops the integer parse
// at 'e', reads as 1000.0 and returns 1000. "2.5" fails the floor test. An integer too large for
// int64 also falls back, and the range check against hi rejects it.
std::optional<int64_t> readInteger(std::string_view s, int64_t lo, int64_t hi) {
    int64_t n = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), n);
    if (res.ec == std::errc() && res.ptr == s.data() + s.size()) {
        if (n < lo || n > hi) return std::nullopt;
        return n;
    }
    auto d = readNumber(s);
    if (!d || *d != std::floor(*d) || *d < static_cast<double>(lo) ||
        *d > static_cast<double>(hi)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(*d);
}

// Whole values below 1e15 in magnitude print as plain integers: 3.0 gives "3" and -0.0 gives "0".
// Everything else uses to_chars' shortest round-trip form, so 2.5 gives "2.5" and 1e20 gives
// "1e+20".
std::string shortest(double d) {
    if (d == std::floor(d) && std::abs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    // 32 characters cover the longest shortest-form double, which is about 24 characters.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

// Wraps a key in double quotes for error messages; the key itself is not escaped.
std::string quoted(std::string_view key) {
    std::string out(1, '"');
    out += key;
    out += '"';
    return out;
}

// Message fragment naming an inclusive range, so (0, 250) gives "a whole number from 0 to 250".
std::string wholeNumbers(int64_t lo, int64_t hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// Never returns normally. It always throws, with where_ placed before detail so the message
// locates the part of the file being read.
void RecordDecoder::damaged(const std::string& detail) const {
    throw FileReadError(fromUtf8("The Cellora file is damaged: " + where_ + detail + "."));
}

StyleRecord RecordDecoder::style(JsonRef v, std::size_t index) const {
    // Names are passed as lambdas so their text is built only when a helper calls them.
    auto what = [&] { return "style " + std::to_string(index); };
    expect(v, Kind::Object, what, "an object");
    StyleRecord s;
    v.forEachMember([&](std::string_view k, JsonRef x) {
        auto field = [&] { return quoted(k) + " of " + what(); };
        auto edge = [&]() -> BorderEdge {
            expect(x, Kind::Object, field, "a border {\"style\", \"color\"}");
            return BorderEdge{optionalText(x, "style", field).value_or(u""),
                              optionalText(x, "color", field).value_or(u"")};
        };
        // Keys that are not style fields are dropped, as interning drops them.
        using S = StyleRecord;
        // Each table pairs a JSON key with a pointer to the StyleRecord member it fills, and the
        // loops below assign through s.*member. All keys are distinct across the tables and the
        // size/indent checks, so a key fills at most one member, and a key seen twice keeps its
        // last value.
        static constexpr std::pair<std::string_view, std::optional<std::u16string> S::*> texts[] = {
            {"font", &S::font}, {"color", &S::color}, {"fill", &S::fill},
            {"h", &S::h},       {"v", &S::v},         {"fmt", &S::fmt}};
        static constexpr std::pair<std::string_view, std::optional<bool> S::*> flags[] = {
            {"bold", &S::bold},
            {"italic", &S::italic},
            {"underline", &S::underline},
            {"strike", &S::strike},
            {"wrap", &S::wrap}};
        static constexpr std::pair<std::string_view, std::optional<BorderEdge> S::*> borders[] = {
            {"bl", &S::bl}, {"br", &S::br}, {"bt", &S::bt}, {"bb", &S::bb}};
        for (const auto& [name, member] : texts) {
            if (k == name) s.*member = text(x, field);
        }
        for (const auto& [name, member] : flags) {
            if (k == name) s.*member = flag(x, field);
        }
        for (const auto& [name, member] : borders) {
            if (k == name) s.*member = edge();
        }
        if (k == "size") s.size = number(x, 0, 4096, field);
        // Indent must be a whole number from 0 to 250 but is stored in a double field.
        if (k == "indent") s.indent = static_cast<double>(integer(x, 0, 250, field));
    });
    return s;
}

// Adds entries to out without clearing it first; a repeated index overwrites the earlier size.
void RecordDecoder::sizes(JsonRef v, std::string_view key, int64_t limit,
                          std::map<int32_t, double>& out) const {
    auto list = [&] { return quoted(key); };
    expect(v, Kind::Array, list, "a list of [index, size] pairs");
    std::size_t i = 0;
    v.forEachItem([&](JsonRef pair) {
        // Incremented before use, so entries are numbered from 1 in messages.
        ++i;
        auto what = [&] { return "entry " + std::to_string(i) + " of " + quoted(key); };
        if (!pair.is(Kind::Array) || pair.itemCount() != 2)
            damaged(what() + " is not [index, size]");
        // The index must lie in 0..limit-1 and the size in 0..MaxSize, so [2, 18.5] stores out[2]
        // = 18.5.
        const auto index = integer(*pair.item(0), 0, limit - 1, what);
        out[static_cast<int32_t>(index)] = number(*pair.item(1), 0, MaxSize, what);
    });
}

CfRule RecordDecoder::rule(JsonRef v, std::size_t index) const {
    auto what = [&] { return "rule " + std::to_string(index) + " of \"cf\""; };
    expect(v, Kind::Object, what, "an object");
    CfRule r;
    r.rect = area(required(v, "rect", what), [&] { return "\"rect\" of " + what(); });
    r.type = text(required(v, "type", what), [&] { return "\"type\" of " + what(); });
    // Returns a name lambda for key k. k is captured by value so each returned lambda keeps its
    // own key, while what is captured by reference and lives for the whole call.
    auto field = [&](std::string_view k) { return [&, k] { return quoted(k) + " of " + what(); }; };
    r.op = optionalText(v, "op", what);
    r.v1 = optionalText(v, "v1", what);
    r.v2 = optionalText(v, "v2", what);
    if (auto x = v.member("n")) r.n = number(*x, -1e9, 1e9, field("n"));
    if (auto x = v.member("percent")) r.percent = flag(*x, field("percent"));
    if (auto x = v.member("equal")) r.equal = flag(*x, field("equal"));
    if (auto x = v.member("stdDev")) {
        r.stdDev = static_cast<int32_t>(integer(*x, -1000, 1000, field("stdDev")));
    }
    // Only color, fill, bold and italic are read from a rule's style; any other keys in it are
    // ignored.
    if (auto x = v.member("style")) {
        auto sw = field("style");
        expect(*x, Kind::Object, sw, "an object");
        CfStyle s;
        s.color = optionalText(*x, "color", sw);
        s.fill = optionalText(*x, "fill", sw);
        if (auto b = x->member("bold")) s.bold = flag(*b, sw);
        if (auto b = x->member("italic")) s.italic = flag(*b, sw);
        r.style = std::move(s);
    }
    if (auto x = v.member("stop")) r.stop = flag(*x, field("stop"));
    if (auto x = v.member("colors")) {
        auto cw = field("colors");
        expect(*x, Kind::Array, cw, "a list of colours");
        std::vector<std::u16string> colors;
        x->forEachItem([&](JsonRef c) { colors.push_back(text(c, cw)); });
        r.colors = std::move(colors);
    }
    r.barColor = optionalText(v, "barColor", what);
    return r;
}

HyperlinkRecord RecordDecoder::link(JsonRef v, std::size_t index) const {
    auto what = [&] { return "link " + std::to_string(index); };
    expect(v, Kind::Object, what, "an object");
    HyperlinkRecord l;
    l.rect = area(required(v, "rect", what), [&] { return "\"rect\" of " + what(); });
    l.target = optionalText(v, "target", what);
    l.location = optionalText(v, "location", what);
    l.display = optionalText(v, "display", what);
    l.tooltip = optionalText(v, "tooltip", what);
    return l;
}

CommentRecord RecordDecoder::note(JsonRef v, std::size_t index) const {
    auto what = [&] { return "note " + std::to_string(index); };
    expect(v, Kind::Object, what, "an object");
    CommentRecord n;
    // Row and column are required and must fall inside the sheet bounds; a missing author or text
    // becomes an empty string.
    n.r = static_cast<int32_t>(integer(required(v, "r", what), 0, MaxRows - 1, what));
    n.c = static_cast<int32_t>(integer(required(v, "c", what), 0, MaxCols - 1, what));
    n.author = optionalText(v, "author", what).value_or(u"");
    n.text = optionalText(v, "text", what).value_or(u"");
    return n;
}

ValidationRecord RecordDecoder::check(JsonRef v, std::size_t index) const {
    auto what = [&] { return "check " + std::to_string(index); };
    expect(v, Kind::Object, what, "an object");
    ValidationRecord c;
    const JsonRef rects = required(v, "rects", what);
    auto rw = [&] { return "\"rects\" of " + what(); };
    expect(rects, Kind::Array, rw, "a list of areas");
    rects.forEachItem([&](JsonRef r) { c.rects.push_back(area(r, rw)); });
    // A check must cover at least one area.
    if (c.rects.empty()) damaged(rw() + " is empty");
    if (auto attrs = v.member("attrs")) {
        auto aw = [&] { return "\"attrs\" of " + what(); };
        expect(*attrs, Kind::Object, aw, "an object");
        attrs->forEachMember([&](std::string_view k, JsonRef x) {
            std::u16string name;
            assignUtf16(name, k);
            // The value is read as text before the name is tested, so a non-text value fails even
            // under a key that is then discarded.
            std::u16string value = text(x, [&] { return quoted(k) + " of " + aw(); });
            if (isValidationAttribute(name)) c.attrs[std::move(name)] = std::move(value);
        });
    }
    c.f1 = optionalText(v, "f1", what);
    c.f2 = optionalText(v, "f2", what);
    return c;
}

FilterState RecordDecoder::filter(JsonRef v) const {
    auto what = [] { return std::string("\"filter\""); };
    expect(v, Kind::Object, what, "an object");
    FilterState f;
    f.rect = area(required(v, "rect", what), [] { return std::string("\"rect\" of \"filter\""); });
    auto cols = v.member("cols");
    // Without "cols", the filter keeps only its area.
    if (!cols) return f;
    auto cw = [] { return std::string("\"cols\" of \"filter\""); };
    expect(*cols, Kind::Array, cw, "a list of [column, [text, ...]] pairs");
    cols->forEachItem([&](JsonRef pair) {
        // The count test runs first and || short-circuits, so item(1) exists before it is
        // dereferenced.
        if (!pair.is(Kind::Array) || pair.itemCount() != 2 || !pair.item(1)->is(Kind::Array)) {
            damaged(cw() + " is not a list of [column, [text, ...]] pairs");
        }
        const auto col = static_cast<int32_t>(integer(*pair.item(0), 0, MaxCols - 1, cw));
        // operator[] reuses an existing entry, so a column listed twice adds both text lists to
        // the same entry.
        auto& shown = f.cols[col];
        pair.item(1)->forEachItem([&](JsonRef t) { shown.insert(text(t, cw)); });
    });
    return f;
}

}  // namespace cellora::native
