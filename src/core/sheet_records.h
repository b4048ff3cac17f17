#pragma once
// The per-sheet records that travel with cells: hyperlinks, notes, data validations,
// conditional-format rules and the AutoFilter. They are kept, moved with their cells and
// saved; the grid neither draws links and notes nor enforces validations.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/address.h"

namespace cellora {

struct HyperlinkRecord {
    Rect rect;
    std::optional<std::u16string> target;    // an external address
    std::optional<std::u16string> location;  // a place inside the workbook
    std::optional<std::u16string> display;
    std::optional<std::u16string> tooltip;
    friend bool operator==(const HyperlinkRecord&, const HyperlinkRecord&) = default;
};

struct CommentRecord {
    int32_t r = 0;
    int32_t c = 0;
    std::u16string author;
    std::u16string text;
    friend bool operator==(const CommentRecord&, const CommentRecord&) = default;
};

struct ValidationRecord {
    std::vector<Rect> rects;
    std::map<std::u16string, std::u16string> attrs;
    std::optional<std::u16string> f1, f2;  // formula texts without "="
    friend bool operator==(const ValidationRecord&, const ValidationRecord&) = default;
};

struct CfStyle {
    std::optional<std::u16string> color, fill;
    std::optional<bool> bold, italic;
    friend bool operator==(const CfStyle&, const CfStyle&) = default;
};

// One conditional-format rule; a sheet keeps them in priority order, the first one highest.
struct CfRule {
    int64_t id = 0;
    Rect rect;
    std::u16string type;  // cell, text, dup, unique, top, bottom, above, below, formula, scale, bar
    std::optional<std::u16string> op;
    std::optional<std::u16string> v1, v2;
    std::optional<double> n;
    std::optional<bool> percent;
    std::optional<bool> equal;
    std::optional<int32_t> stdDev;
    std::optional<CfStyle> style;
    std::optional<bool> stop;
    std::optional<std::vector<std::u16string>> colors;
    std::optional<std::u16string> barColor;
    friend bool operator==(const CfRule&, const CfRule&) = default;
};

// An AutoFilter: its area and, per filtered column (absolute index), the displayed texts
// that stay shown.
struct FilterState {
    Rect rect;
    std::map<int32_t, std::set<std::u16string>> cols;
    friend bool operator==(const FilterState&, const FilterState&) = default;
};

struct Selection {
    int32_t r = 0, c = 0, r2 = 0, c2 = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
};

}  // namespace cellora
