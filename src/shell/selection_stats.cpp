/*
 * Computes and formats the status-bar figures for a selection. selectionStats walks the stored
 * cells of each range, drops empty values and cells whose row or column hiddenIn reports hidden,
 * and accumulates count, numeric count, sum, min and max into one SelectionStats. statsText then
 * picks the entries that apply and formats each number through statsNumber, which groups thousands
 * and rounds non-integers to ten significant digits. selectionArea counts covered cells from the
 * rectangles alone, without looking at contents.
 */
#include "shell/selection_stats.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/sheet.h"

namespace cellora {

namespace {

// The hidden indices of an axis within lo..hi, sorted: a handful at most in real sheets, so a
// visit tests membership by binary search instead of asking the sizes for every cell.
std::vector<int32_t> hiddenIn(const AxisSizes& axis, int32_t lo, int32_t hi) {
    std::vector<int32_t> hidden;
    const auto& sizes = axis.sizes();
    // The sizes are walked in key order from lo, so the collected indices come out sorted, as
    // contains needs. A stored size of zero marks the index as hidden.
    for (auto it = sizes.lower_bound(lo); it != sizes.end() && it->first <= hi; ++it) {
        if (it->second == 0) hidden.push_back(it->first);
    }
    return hidden;
}

bool contains(const std::vector<int32_t>& sorted, int32_t i) {
    return !sorted.empty() && std::binary_search(sorted.begin(), sorted.end(), i);
}

QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Expects bare digits with no sign. A comma goes before each digit whose remaining count
        // is a multiple of three: "1234567" (n=7) gets commas before i=1 and i=4, giving
        // "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += digits[i];
    }
    return out;
}

}  // namespace

int64_t selectionArea(const std::vector<Rect>& ranges) {
    int64_t area = 0;
    for (const Rect& r : ranges) {
        // Bounds are inclusive, so a single cell is 1×1. Both factors are widened before
        // multiplying so a sheet-wide range does not overflow 32 bits. Overlapping ranges add
        // their shared cells again.
        area += int64_t(r.r2 - r.r1 + 1) * int64_t(r.c2 - r.c1 + 1);
    }
    return area;
}

SelectionStats selectionStats(const Sheet& sheet, const std::vector<Rect>& ranges) {
    SelectionStats s;
    for (const Rect& range : ranges) {
        const std::vector<int32_t> hiddenRows = hiddenIn(sheet.rows, range.r1, range.r2);
        const std::vector<int32_t> hiddenCols = hiddenIn(sheet.cols, range.c1, range.c2);
        sheet.cells.forEachInRect(range, [&](int32_t r, int32_t c, const CellRecord& rec) {
            const Value& v = rec.v;
            // Text that is empty counts like a blank cell: it is neither counted nor averaged.
            if (v.isBlank() || (v.isText() && v.asText().empty())) return;
            if (contains(hiddenRows, r) || contains(hiddenCols, c)) return;
            ++s.count;
            if (v.isNumber()) {
                const double x = v.asNumber();
                ++s.numbers;
                s.sum += x;
                // min and max start at ±infinity, so the first number replaces both. With no
                // numbers they stay infinite, but statsText never prints them unless at least two
                // numbers were seen.
                s.min = std::min(s.min, x);
                s.max = std::max(s.max, x);
            }
        });
    }
    return s;
}

QString statsNumber(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // Whole values below 1e15 are printed exactly through qlonglong and grouped, with the sign put
    // back in front: -1234.0 gives "-1,234".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        const QString digits = QString::number(static_cast<qlonglong>(std::fabs(value)));
        return (value < 0 ? QStringLiteral("-") : QString()) + groupThousands(digits);
    }
    // Ten significant digits, then at most ten decimals, trailing zeros dropped. The decimals
    // are counted from the rounded value's magnitude so that binary noise past the tenth
    // significant digit is never printed.
    char buf[64];
    // "%.9e" keeps ten significant digits, and strtod reads that rounded value back. For example
    // 0.1+0.2 (0.30000000000000004) becomes "3.000000000e-01", then 0.3.
    std::snprintf(buf, sizeof buf, "%.9e", value);
    const double rounded = std::strtod(buf, nullptr);
    const double magnitude = std::fabs(rounded);
    // whole is the count of digits before the point. For 1234.5678, log10 is about 3.09, so whole
    // is 4, leaving 6 decimals: "1234.567800", which is trimmed to "1234.5678" and printed as
    // "1,234.5678".
    const int whole = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 0;
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(10 - whole, 0, 10), magnitude);
    QString text = QString::fromLatin1(buf);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    const qsizetype dot = text.indexOf(u'.');
    QString out =
        groupThousands(dot < 0 ? text : text.left(dot)) + (dot < 0 ? QString() : text.mid(dot));
    // The sign is added after formatting the magnitude, and skipped when the result is "0". For
    // example -1e-12 prints as "0.0000000000", which is trimmed to "0", not "-0".
    if (rounded < 0 && out != QStringLiteral("0")) out.prepend(u'-');
    return out;
}

QString usCount(int64_t n) {
    return statsNumber(static_cast<double>(n));
}

QString statsText(const SelectionStats& s) {
    QStringList entries;
    // Average and Sum need one number among at least two non-empty cells, and Min and Max need two
    // numbers. So one number beside one text cell shows Average, Count and Sum only.
    if (s.numbers > 0 && s.count > 1) {
        entries << QStringLiteral("Average: ") + statsNumber(s.sum / double(s.numbers));
    }
    if (s.count > 1) entries << QStringLiteral("Count: ") + usCount(s.count);
    if (s.numbers > 1) {
        entries << QStringLiteral("Min: ") + statsNumber(s.min);
        entries << QStringLiteral("Max: ") + statsNumber(s.max);
    }
    if (s.numbers > 0 && s.count > 1) entries << QStringLiteral("Sum: ") + statsNumber(s.sum);
    return entries.join(QStringLiteral("    "));
}

}  // namespace cellora
