#pragma once
// Cell addresses: row and column (0-based), the integer CellKey, A1 text and rectangles.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellora {

inline constexpr int32_t MaxRows = 1048576;
inline constexpr int32_t MaxCols = 16384;

using CellKey = int64_t;
using GlobalKey = int64_t;
inline constexpr int64_t SheetKeyStride = int64_t{1} << 35;

constexpr CellKey cellKeyOf(int32_t r, int32_t c) noexcept {
    return int64_t{r} * MaxCols + c;
}
constexpr int32_t rowOfKey(CellKey k) noexcept {
    return static_cast<int32_t>(k / MaxCols);
}
constexpr int32_t colOfKey(CellKey k) noexcept {
    return static_cast<int32_t>(k % MaxCols);
}
constexpr GlobalKey globalKeyOf(int32_t sheetId, CellKey k) noexcept {
    return int64_t{sheetId} * SheetKeyStride + k;
}
constexpr int32_t sheetOfGlobal(GlobalKey g) noexcept {
    return static_cast<int32_t>(g / SheetKeyStride);
}
constexpr CellKey cellOfGlobal(GlobalKey g) noexcept {
    return g % SheetKeyStride;
}

struct CellAddress {
    int32_t r = 0;
    int32_t c = 0;
    friend bool operator==(const CellAddress&, const CellAddress&) = default;
};

// Inclusive on all sides and always normalised (r1 <= r2, c1 <= c2).
struct Rect {
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool contains(int32_t r, int32_t c) const noexcept {
        return r >= r1 && r <= r2 && c >= c1 && c <= c2;
    }
    bool wholeColumns() const noexcept { return r1 == 0 && r2 == MaxRows - 1; }
    bool wholeRows() const noexcept { return c1 == 0 && c2 == MaxCols - 1; }
    int64_t rowCount() const noexcept { return int64_t{r2} - r1 + 1; }
    int64_t colCount() const noexcept { return int64_t{c2} - c1 + 1; }
    int64_t cellCount() const noexcept { return rowCount() * colCount(); }
};

Rect makeRect(int32_t ra, int32_t ca, int32_t rb, int32_t cb) noexcept;

std::u16string columnLetters(int32_t index);
// Letters A..Z in either case; callers validate them first.
int32_t columnIndex(std::u16string_view letters) noexcept;
std::u16string cellText(int32_t r, int32_t c, bool absR = false, bool absC = false);
// The same texts added to the end of `out`, for printers that build one text of many.
void appendColumnLetters(std::u16string& out, int32_t index);
void appendRowNumber(std::u16string& out, int32_t r);
void appendCellText(std::u16string& out, int32_t r, int32_t c, bool absR, bool absC);
std::u16string rectText(const Rect& rect);
std::optional<CellAddress> parseCellText(std::u16string_view text);
std::optional<Rect> parseRangeText(std::u16string_view text);

}  // namespace cellora
