#pragma once
// Cell styles. A field is present only when it differs from the default; styles are interned so
// that a style is an integer and two cells look alike exactly when their indices are equal.

#include <bitset>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/cell_record.h"

namespace cellora {

struct BorderEdge {
    std::u16string style;  // thin, medium, thick, dashed, dotted, double, hair
    std::u16string color;  // "#" and six hex digits
    friend bool operator==(const BorderEdge&, const BorderEdge&) = default;
};

// The seventeen fields in their canonical order.
enum class StyleField : uint8_t {
    Font,
    Size,
    Bold,
    Italic,
    Underline,
    Strike,
    Color,
    Fill,
    H,
    V,
    Wrap,
    Indent,
    Fmt,
    Bl,
    Br,
    Bt,
    Bb
};
inline constexpr int StyleFieldCount = 17;

struct StyleRecord {
    std::optional<std::u16string> font;
    std::optional<double> size;
    std::optional<bool> bold, italic, underline, strike;
    std::optional<std::u16string> color, fill;
    std::optional<std::u16string> h, v;
    std::optional<bool> wrap;
    std::optional<double> indent;
    std::optional<std::u16string> fmt;
    std::optional<BorderEdge> bl, br, bt, bb;

    bool has(StyleField f) const;
    void remove(StyleField f);
    // Copies field f from another style (present or absent).
    void copyField(StyleField f, const StyleRecord& from);
    bool empty() const;
    friend bool operator==(const StyleRecord&, const StyleRecord&) = default;
};

// A change to a style: fields in `set` that are present are set; fields flagged in `remove`
// are removed.
struct StylePatch {
    StyleRecord set;
    std::bitset<StyleFieldCount> remove;
    StylePatch& clear(StyleField f) {
        remove.set(static_cast<std::size_t>(f));
        return *this;
    }
};

// A text key from which equal styles give equal keys and different styles different keys.
std::string styleKey(const StyleRecord& style);

class StyleTable {
  public:
    StyleTable();
    StyleId intern(const StyleRecord& style);
    const StyleRecord& get(std::optional<StyleId> index) const noexcept;
    StyleId patch(std::optional<StyleId> index, const StylePatch& patch);
    std::size_t size() const noexcept { return styles_.size(); }
    const std::vector<StyleRecord>& all() const noexcept { return styles_; }

  private:
    std::vector<StyleRecord> styles_;
    std::unordered_map<std::string, StyleId> map_;
};

}  // namespace cellora
