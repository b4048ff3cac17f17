#pragma once
// The records of a native file that the reader captures whole (styles, rules, links, notes,
// checks, the filter, size pairs, areas), decoded from their captured JSON. Every decoder checks
// JSON types and index ranges and throws FileReadError naming the value it could not use.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/sheet_records.h"
#include "core/style.h"
#include "io/file_error.h"
#include "io/json_tape.h"
#include "io/transcode.h"

namespace cellora::native {

// A JSON number's text (its syntax already checked by the parser). Too large for a double gives
// nothing; too small reads as zero.
std::optional<double> readNumber(std::string_view s);
// A whole number in lo..hi, written plainly ("12") or otherwise ("1.2e1").
std::optional<int64_t> readInteger(std::string_view s, int64_t lo, int64_t hi);

// Pieces of messages: "key" in quotes, "a whole number from lo to hi", a number's short text.
std::string quoted(std::string_view key);
std::string wholeNumbers(int64_t lo, int64_t hi);
std::string shortest(double d);

// Row heights and column widths in pixels; anything larger is damage, not a layout.
inline constexpr double MaxSize = 100000;

class RecordDecoder {
  public:
    using Kind = JsonTape::Kind;

    // "The Cellora file is damaged: " followed by where_ and the detail.
    [[noreturn]] void damaged(const std::string& detail) const;

    // Typed values; `what` builds the value's name for a message, only when one is needed.
    template <typename What>
    void expect(JsonRef v, Kind kind, What&& what, const char* shape) const;
    template <typename What>
    std::u16string text(JsonRef v, What&& what) const;
    template <typename What>
    std::optional<std::u16string> optionalText(JsonRef obj, std::string_view key,
                                               What&& what) const;
    template <typename What>
    bool flag(JsonRef v, What&& what) const;
    template <typename What>
    double number(JsonRef v, double lo, double hi, What&& what) const;
    template <typename What>
    int64_t integer(JsonRef v, int64_t lo, int64_t hi, What&& what) const;
    template <typename What>
    JsonRef required(JsonRef obj, std::string_view key, What&& what) const;
    template <typename What>
    Rect area(JsonRef v, What&& what) const;

    // Records; `index` counts from 1 (from 0 for styles, as the file numbers them).
    StyleRecord style(JsonRef v, std::size_t index) const;
    void sizes(JsonRef v, std::string_view key, int64_t limit,
               std::map<int32_t, double>& out) const;
    // The rule's id is left to the caller: every rule read gets a fresh one.
    CfRule rule(JsonRef v, std::size_t index) const;
    HyperlinkRecord link(JsonRef v, std::size_t index) const;
    CommentRecord note(JsonRef v, std::size_t index) const;
    ValidationRecord check(JsonRef v, std::size_t index) const;
    FilterState filter(JsonRef v) const;

  protected:
    std::string where_;  // "in sheet 2, " while inside a sheet
};

template <typename What>
void RecordDecoder::expect(JsonRef v, Kind kind, What&& what, const char* shape) const {
    if (!v.is(kind)) damaged(what() + " is not " + shape);
}

template <typename What>
std::u16string RecordDecoder::text(JsonRef v, What&& what) const {
    expect(v, Kind::String, what, "text");
    std::u16string out;
    assignUtf16(out, v.text());
    return out;
}

template <typename What>
std::optional<std::u16string> RecordDecoder::optionalText(JsonRef obj, std::string_view key,
                                                          What&& what) const {
    auto v = obj.member(key);
    if (!v) return std::nullopt;
    return text(*v, [&] { return quoted(key) + " of " + what(); });
}

template <typename What>
bool RecordDecoder::flag(JsonRef v, What&& what) const {
    if (!v.is(Kind::True) && !v.is(Kind::False)) damaged(what() + " is not true or false");
    return v.is(Kind::True);
}

template <typename What>
double RecordDecoder::number(JsonRef v, double lo, double hi, What&& what) const {
    expect(v, Kind::Number, what, "a number");
    auto d = readNumber(v.text());
    if (!d || *d < lo || *d > hi) {
        damaged(what() + " is not a number from " + shortest(lo) + " to " + shortest(hi));
    }
    return *d;
}

template <typename What>
int64_t RecordDecoder::integer(JsonRef v, int64_t lo, int64_t hi, What&& what) const {
    auto n = v.is(Kind::Number) ? readInteger(v.text(), lo, hi) : std::nullopt;
    if (!n) damaged(what() + " is not " + wholeNumbers(lo, hi));
    return *n;
}

template <typename What>
JsonRef RecordDecoder::required(JsonRef obj, std::string_view key, What&& what) const {
    auto v = obj.member(key);
    if (!v) damaged(what() + " has no " + quoted(key));
    return *v;
}

template <typename What>
Rect RecordDecoder::area(JsonRef v, What&& what) const {
    expect(v, Kind::Object, what, "an area {\"r1\", \"c1\", \"r2\", \"c2\"}");
    int64_t at[4];
    static constexpr std::string_view corners[] = {"r1", "c1", "r2", "c2"};
    for (int i = 0; i < 4; ++i) {
        const int64_t limit = i % 2 == 0 ? MaxRows : MaxCols;
        at[i] = integer(required(v, corners[i], what), 0, limit - 1,
                        [&] { return quoted(corners[i]) + " of " + what(); });
    }
    return makeRect(static_cast<int32_t>(at[0]), static_cast<int32_t>(at[1]),
                    static_cast<int32_t>(at[2]), static_cast<int32_t>(at[3]));
}

}  // namespace cellora::native
