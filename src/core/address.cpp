/*
 * Converts between 0-based (row, column) pairs and A1 text. Columns are written in bijective base
 * 26, and rows one higher than their index. The printers build each text backwards in a small
 * stack buffer and append it in one piece. Parsing accepts an optional $ before the letters and
 * before the digits, at most three letters and nine digits, and rejects anything past MaxRows or
 * MaxCols. Range parsing strips every $, then tries a cell pair, a column pair and a row pair in
 * that order, normalising each through makeRect.
 */
#include "core/address.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/text.h"

namespace cellora {

namespace {

// Digits as a row number, or -1 when the run is empty or too long to be a row.
int64_t digitsValue(std::u16string_view s) {
    // Nine digits at most keeps the sum far from overflow; whether the number is a valid row is
    // left to the caller.
    if (s.empty() || s.size() > 9) return -1;
    int64_t v = 0;
    for (char16_t ch : s) {
        if (!isAsciiDigit(ch)) return -1;
        v = v * 10 + (ch - '0');
    }
    return v;
}

// Three letters at most, enough for the last column: XFD gives index 16383, which is MaxCols - 1.
bool allLetters(std::u16string_view s) {
    return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), isAsciiLetter);
}
}  // namespace

Rect makeRect(int32_t ra, int32_t ca, int32_t rb, int32_t cb) noexcept {
    return Rect{std::min(ra, rb), std::min(ca, cb), std::max(ra, rb), std::max(ca, cb)};
}

std::u16string columnLetters(int32_t index) {
    std::u16string out;
    appendColumnLetters(out, index);
    return out;
}

namespace {

// Writes the letters of a column backwards from `end`; returns where they begin.
char16_t* lettersBefore(char16_t* end, int32_t index) {
    // i is index + 1 in 64 bits, and each step takes one letter off it: index 27 gives i = 28,
    // which writes B, then i = 1 writes A, leaving AB.
    for (int64_t i = int64_t{index} + 1; i > 0; i = (i - 1) / 26) {
        *--end = static_cast<char16_t>(u'A' + (i - 1) % 26);
    }
    return end;
}

char16_t* digitsBefore(char16_t* end, int32_t r) {
    int64_t i = int64_t{r} + 1;
    do {
        *--end = static_cast<char16_t>(u'0' + i % 10);
        i /= 10;
    } while (i > 0);
    return end;
}

}  // namespace

// The texts are made in a small buffer from the end, then added in one piece.
void appendColumnLetters(std::u16string& out, int32_t index) {
    char16_t buffer[16];
    char16_t* end = buffer + 16;
    out.append(lettersBefore(end, index), end);
}

void appendRowNumber(std::u16string& out, int32_t r) {
    char16_t buffer[24];
    char16_t* end = buffer + 24;
    out.append(digitsBefore(end, r), end);
}

void appendCellText(std::u16string& out, int32_t r, int32_t c, bool absR, bool absC) {
    char16_t buffer[48];
    char16_t* end = buffer + 48;
    // Built from the right: row digits, their $, the letters, their $; r = 9, c = 1 with both
    // absolute gives $B$10.
    char16_t* p = digitsBefore(end, r);
    if (absR) *--p = u'$';
    p = lettersBefore(p, c);
    if (absC) *--p = u'$';
    out.append(p, end);
}

int32_t columnIndex(std::u16string_view letters) noexcept {
    int64_t total = 0;
    for (char16_t ch : letters) {
        int v = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 1 : ch - 'A' + 1;
        total = total * 26 + v;
        // Once total passes MaxCols * 26, the returned index is already at least MaxCols, which
        // every caller here rejects.
        if (total > MaxCols * 26) break;  // keep garbage input from overflowing
    }
    return static_cast<int32_t>(total - 1);
}

std::u16string cellText(int32_t r, int32_t c, bool absR, bool absC) {
    std::u16string out;
    appendCellText(out, r, c, absR, absC);
    return out;
}

std::u16string rectText(const Rect& rect) {
    if (rect.r1 == rect.r2 && rect.c1 == rect.c2) return cellText(rect.r1, rect.c1);
    // Tested before whole rows, so a rectangle covering the whole sheet prints as A:XFD.
    if (rect.wholeColumns()) return columnLetters(rect.c1) + u":" + columnLetters(rect.c2);
    if (rect.wholeRows()) {
        return asciiToU16(std::to_string(rect.r1 + 1) + ":" + std::to_string(rect.r2 + 1));
    }
    return cellText(rect.r1, rect.c1) + u":" + cellText(rect.r2, rect.c2);
}

std::optional<CellAddress> parseCellText(std::u16string_view text) {
    auto s = trim(text);
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    std::size_t letters = i;
    while (i < s.size() && isAsciiLetter(s[i])) ++i;
    auto col = s.substr(letters, i - letters);
    if (col.empty() || col.size() > 3) return std::nullopt;
    if (i < s.size() && s[i] == '$') ++i;
    int64_t row = digitsValue(s.substr(i));
    if (row < 1 || row > MaxRows) return std::nullopt;
    int32_t c = columnIndex(col);
    if (c >= MaxCols) return std::nullopt;
    return CellAddress{static_cast<int32_t>(row - 1), c};
}

std::optional<Rect> parseRangeText(std::u16string_view text) {
    std::u16string s;
    for (char16_t ch : trim(text)) {
        if (ch != '$') s += ch;
    }
    auto colon = s.find(u':');
    if (colon == std::u16string::npos) {
        auto cell = parseCellText(s);
        if (!cell) return std::nullopt;
        return Rect{cell->r, cell->c, cell->r, cell->c};
    }
    std::u16string_view a(s.data(), colon), b(s.data() + colon + 1, s.size() - colon - 1);
    if (b.find(u':') != std::u16string_view::npos) return std::nullopt;
    auto ca = parseCellText(a), cb = parseCellText(b);
    if (ca && cb) return makeRect(ca->r, ca->c, cb->r, cb->c);
    // Tried only after the cell pair fails, so A1:B2 is never read as columns; C:A comes back as
    // columns 0 to 2 over every row.
    if (allLetters(a) && allLetters(b)) {
        int32_t x = columnIndex(a), y = columnIndex(b);
        if (x >= MaxCols || y >= MaxCols) return std::nullopt;
        return makeRect(0, x, MaxRows - 1, y);
    }
    int64_t x = digitsValue(a), y = digitsValue(b);
    if (x >= 1 && x <= MaxRows && y >= 1 && y <= MaxRows) {
        return makeRect(static_cast<int32_t>(x - 1), 0, static_cast<int32_t>(y - 1), MaxCols - 1);
    }
    return std::nullopt;
}

}  // namespace cellora
