/*
 * Cleans up merge areas and handles the "_xHHHH_" escape used in package strings. cleanMerges
 * sorts positions rather than the areas themselves, so it can still return the survivors in their
 * input order. The decoder and the literal-escaper test escapes with the same escapeAt check, so
 * the text the writer protects is exactly the text the reader would otherwise decode.
 */
#include "io/xlsx_common.h"

#include <algorithm>
#include <numeric>

namespace cellora {

namespace {

// Bounds are inclusive: A1:A2 and A2:B3 overlap at A2, while A1:A2 and A3:A4 do not.
bool overlaps(const Rect& a, const Rect& b) noexcept {
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

bool isHex(char16_t c) noexcept {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(char16_t c) noexcept {
    if (c <= u'9') return c - u'0';
    // Setting bit 0x20 lowercases 'A'..'F': 'B' (0x42) becomes 'b' (0x62), which gives 11.
    return (c | 0x20) - u'a' + 10;
}

// "_xHHHH_" starting at i.
bool escapeAt(std::u16string_view s, std::size_t i) noexcept {
    return i + 7 <= s.size() && s[i] == u'_' && s[i + 1] == u'x' && isHex(s[i + 2]) &&
           isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == u'_';
}

}  // namespace

std::vector<Rect> cleanMerges(const std::vector<Rect>& areas) {
    std::vector<std::size_t> order(areas.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return areas[a].r1 < areas[b].r1; });
    std::vector<bool> keep(areas.size(), false);
    std::vector<Rect> kept;
    for (std::size_t i : order) {
        const Rect& a = areas[i];
        // A single cell, or an area holding no cells, is no merge.
        if (a.cellCount() <= 1) continue;
        if (std::any_of(kept.begin(), kept.end(), [&](const Rect& k) { return overlaps(a, k); }))
            continue;
        kept.push_back(a);
        keep[i] = true;
    }
    std::vector<Rect> out;
    // The keep flags restore the input order, which the sort by top row changed.
    for (std::size_t i = 0; i < areas.size(); ++i)
        if (keep[i]) out.push_back(areas[i]);
    return out;
}

std::u16string decodeXlsxEscapes(std::u16string_view s) {
    if (s.find(u"_x") == std::u16string_view::npos) return std::u16string(s);
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (escapeAt(s, i)) {
            // Four hex digits make one UTF-16 unit: "_x000D_" becomes U+000D, and then all seven
            // units are skipped.
            out += static_cast<char16_t>(hexValue(s[i + 2]) << 12 | hexValue(s[i + 3]) << 8 |
                                         hexValue(s[i + 4]) << 4 | hexValue(s[i + 5]));
            i += 7;
        } else {
            out += s[i++];
        }
    }
    return out;
}

std::u16string escapeXlsxLiteral(std::u16string_view s) {
    if (s.find(u"_x") == std::u16string_view::npos) return std::u16string(s);
    std::u16string out;
    out.reserve(s.size() + 7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "_x0041_" becomes "_x005F_x0041_": the prefix goes in front, and the loop then copies
        // the original escape unit by unit. A reader turns "_x005F_" into "_" and leaves "x0041_"
        // as text.
        if (escapeAt(s, i)) out += u"_x005F";
        out += s[i];
    }
    return out;
}

}  // namespace cellora
