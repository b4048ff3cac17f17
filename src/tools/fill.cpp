// Fill and series. Quirks kept on purpose: only the first two seeds decide the step of a name
// list or a trailing number (the later ones need only belong to the list or share prefix and
// suffix); "May" is found among the full month names before the abbreviations; the digits of a
// trailing number are any length and their arithmetic is exact, never through a double.

#include "tools/fill.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/ascii.h"
#include "core/text.h"
#include "core/workbook.h"
#include "formula/rewrite.h"
#include "tools/big_integer.h"

namespace cellora {

namespace {

constexpr std::array<std::u16string_view, 7> DayList = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
constexpr std::array<std::u16string_view, 7> DayShortList = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                             u"Thu", u"Fri", u"Sat"};
// "May" sits at position 4 of both month lists; with the full names tried first, a lone "May"
// steps by one to "June".
constexpr std::array<std::u16string_view, 12> MonthList = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr std::array<std::u16string_view, 12> MonthShortList = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
// In the order they are tried.
constexpr std::array<std::span<const std::u16string_view>, 4> NameLists = {
    std::span<const std::u16string_view>(DayList),
    std::span<const std::u16string_view>(DayShortList),
    std::span<const std::u16string_view>(MonthList),
    std::span<const std::u16string_view>(MonthShortList)};

// An empty seed (null) or a formula seed is not constant, so seriesPredictor makes no series for a
// line holding one and fillFrom copies that line.
bool isConstant(const CellRecord* rec) {
    return rec && !rec->hasFormula();
}

std::optional<SeriesPredictor> numberSeries(std::span<const CellRecord* const> seeds) {
    const std::size_t n = seeds.size();
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = seeds[i]->v.asNumber();
    // A single number has no step: every target repeats it.
    if (n == 1) {
        const double only = v[0];
        return SeriesPredictor([only](int64_t) { return Value::number(only); });
    }
    // Least-squares slope of the values against their positions 0 .. n-1.
    const double centre = (static_cast<double>(n) - 1) / 2;
    double mean = 0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(n);
    double num = 0, den = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(i) - centre;
        num += d * (v[i] - mean);
        den += d * d;
    }
    // n is at least 2 here, so den is positive. Example: seeds 1, 3, 5 give centre 1, mean 3, num
    // 4, den 2 and slope 2.
    const double slope = num / den;
    bool linear = true;
    // The values form a line when each lies within a relative 1e-9 (absolute below magnitude 1) of
    // the first value plus slope times its position; 1, 3, 5 pass.
    for (std::size_t i = 0; i < n && linear; ++i) {
        const double expected = v[0] + slope * static_cast<double>(i);
        linear = std::fabs(v[i] - expected) < 1e-9 * std::max(1.0, std::fabs(v[i]));
    }
    if (linear) {
        // An exact progression continues from the last seed itself: 1, 3, 5 yields 7, 9, 11 for k
        // = 0, 1, 2.
        const double last = v[n - 1];
        return SeriesPredictor([last, slope](int64_t k) {
            return Value::number(last + slope * static_cast<double>(k + 1));
        });
    }
    // Otherwise the targets follow the least-squares line, whose value at position x is mean +
    // slope * (x - centre); target k sits at position n + k, hence base = n - centre. Seeds 1, 2,
    // 4 give mean 7/3, slope 1.5, base 2, so k = 0 yields about 5.33.
    const double base = static_cast<double>(n) - centre;
    return SeriesPredictor([mean, slope, base](int64_t k) {
        return Value::number(mean + slope * (base + static_cast<double>(k)));
    });
}

// True when case mapping leaves the text as it is; a text without letters counts as both all upper
// and all lower.
bool isAllCase(std::u16string_view s, bool upper) {
    const std::u16string cased = upper ? toUpper(s) : toLower(s);
    return cased == s;
}

// The lists are tried in NameLists order and every seed must name an entry of the same list,
// ignoring case; when no list takes them all the result is nothing.
std::optional<SeriesPredictor> nameSeries(std::span<const CellRecord* const> seeds) {
    for (auto list : NameLists) {
        std::vector<int64_t> positions;
        for (const CellRecord* seed : seeds) {
            const std::u16string_view text = seed->v.asText();
            for (std::size_t p = 0; p < list.size(); ++p) {
                if (equalsIgnoreCase(text, list[p])) {
                    positions.push_back(static_cast<int64_t>(p));
                    break;
                }
            }
        }
        if (positions.size() != seeds.size()) continue;
        const int64_t len = static_cast<int64_t>(list.size());
        // One seed steps forward by one entry. Example: "Mon", "Wed" fail the full day names, then
        // sit at 1 and 3 of the short ones: step 2, last 3, so k = 0 gives "Fri".
        const int64_t step = positions.size() > 1 ? positions[1] - positions[0] : 1;
        const int64_t last = positions.back();
        const std::u16string_view first = seeds[0]->v.asText();
        // The first seed decides the casing: all capitals (more than one character) give capitals,
        // all lower case gives lower case, and anything else uses the list's own spelling, so
        // "MON" continues as "TUE".
        enum class Casing { List, Upper, Lower } casing = Casing::List;
        if (first.size() > 1 && isAllCase(first, true)) {
            casing = Casing::Upper;
        } else if (isAllCase(first, false)) {
            casing = Casing::Lower;
        }
        return SeriesPredictor([list, len, step, last, casing](int64_t k) {
            // The step is below the list's length, so the product stays far from overflow for
            // any fill the sheet can hold.
            int64_t p = (last + step * (k + 1)) % len;
            // The remainder of a negative sum is negative: "Wed", "Mon" give step -2 and last 1,
            // so k = 0 yields -1, lifted to 6, "Sat".
            if (p < 0) p += len;
            const std::u16string_view name = list[static_cast<std::size_t>(p)];
            if (casing == Casing::Upper) return Value::text(toUpper(name));
            if (casing == Casing::Lower) return Value::text(toLower(name));
            return Value::text(name);
        });
    }
    return std::nullopt;
}

// A text cut around its last run of ASCII digits: what precedes it, the digits, and what follows.
struct TrailingNumber {
    std::u16string_view prefix, digits, suffix;
};

// Walks back over the non-digits at the end, then over the digits before them. "Item 12b" splits
// into "Item ", "12" and "b"; a text without digits gives nothing.
std::optional<TrailingNumber> splitTrailingNumber(std::u16string_view s) {
    std::size_t end = s.size();
    while (end > 0 && !isAsciiDigit(s[end - 1])) --end;
    if (end == 0) return std::nullopt;
    std::size_t start = end;
    while (start > 0 && isAsciiDigit(s[start - 1])) --start;
    return TrailingNumber{s.substr(0, start), s.substr(start, end - start), s.substr(end)};
}

// Every seed must have a trailing number and the first seed's prefix and suffix, or no series is
// made.
std::optional<SeriesPredictor> trailingNumberSeries(std::span<const CellRecord* const> seeds) {
    std::vector<TrailingNumber> parts;
    for (const CellRecord* seed : seeds) {
        auto part = splitTrailingNumber(seed->v.asText());
        if (!part) return std::nullopt;
        if (!parts.empty() &&
            (part->prefix != parts[0].prefix || part->suffix != parts[0].suffix)) {
            return std::nullopt;
        }
        parts.push_back(*part);
    }
    const BigInteger last = BigInteger::fromDigits(parts.back().digits);
    // Example: "Row 8", "Row 10" give last 10 and step 2, so the targets read "Row 12", "Row 14".
    const BigInteger step = parts.size() > 1 ? BigInteger::fromDigits(parts[1].digits) -
                                                   BigInteger::fromDigits(parts[0].digits)
                                             : BigInteger(1);
    // Example: "007", "008" give width 3, last 8 and step 1, so k = 0 yields "009"; a first seed
    // "7" without a leading zero gets no padding.
    const std::u16string_view firstDigits = parts[0].digits;
    // A leading zero in the first seed ("007") asks for that many digits.
    const std::size_t width =
        firstDigits.size() > 1 && firstDigits[0] == u'0' ? firstDigits.size() : 0;
    // The prefix and suffix are copied into owned strings, so the predictor does not depend on the
    // seed texts staying alive.
    return SeriesPredictor([prefix = std::u16string(parts[0].prefix),
                            suffix = std::u16string(parts[0].suffix), last, step,
                            width](int64_t k) {
        const BigInteger number = last + step * static_cast<uint64_t>(k + 1);
        std::u16string digits = number.toText();
        // Padding applies to non-negative results only; a negative number is written as toText
        // gives it.
        if (!number.negative() && digits.size() < width) {
            digits.insert(0, width - digits.size(), u'0');
        }
        return Value::text(prefix + digits + suffix);
    });
}

}  // namespace

// An empty line, a null or formula seed, or a mix of numbers and texts yields nothing and so a
// copy. Texts try the name lists before trailing numbers, and trailingNumberSeries may still find
// no pattern.
std::optional<SeriesPredictor> seriesPredictor(std::span<const CellRecord* const> seeds) {
    if (seeds.empty()) return std::nullopt;
    auto all = [&](auto test) {
        for (const CellRecord* s : seeds) {
            if (!isConstant(s) || !test(s->v)) return false;
        }
        return true;
    };
    if (all([](const Value& v) { return v.isNumber(); })) return numberSeries(seeds);
    if (all([](const Value& v) { return v.isText(); })) {
        if (auto names = nameSeries(seeds)) return names;
        return trailingNumberSeries(seeds);
    }
    return std::nullopt;
}

namespace {

// Where the k-th cell away from the source lies along the fill, and where its seed lies.
struct FillGeometry {
    // Begins as the source rectangle; geometryOf replaces only the rows of a vertical fill or the
    // columns of a horizontal one, so the cross extent stays the source's.
    Rect target;
    bool vertical;
    int32_t step;         // +1 down or right, -1 up or left
    int32_t firstSeed;    // row or column of the first seed in fill order
    int32_t firstTarget;  // row or column nearest the source
    int32_t seedCount;
    int32_t length;  // rows or columns of the target
};

// Example: filling down rows 2 to 4 by 3 gives targets 5 to 7, first seed 2, first target 5, three
// seeds and length 3. Filling up the same rows by 5 clips at row 0: targets 0 to 1, step -1, first
// seed 4, first target 1, length 2.
std::optional<FillGeometry> geometryOf(const Rect& src, FillDirection dir, int64_t count) {
    FillGeometry g{src, dir == FillDirection::Down || dir == FillDirection::Up, 1, 0, 0, 0, 0};
    const int64_t limit = (g.vertical ? MaxRows : MaxCols) - 1;
    count = std::min(count, limit + 1);  // nothing lies beyond the sheet
    const int64_t lo = g.vertical ? src.r1 : src.c1;
    const int64_t hi = g.vertical ? src.r2 : src.c2;
    int64_t t1, t2;
    // Seeds are read from the far end toward the target, so in either direction the last seed is
    // the one beside the first target.
    if (dir == FillDirection::Down || dir == FillDirection::Right) {
        t1 = hi + 1;
        // With count clipped to at most limit + 1, hi + count stays small, and the min keeps the
        // last target on the sheet.
        t2 = std::min(limit, hi + count);
        g.firstSeed = static_cast<int32_t>(lo);
        g.firstTarget = static_cast<int32_t>(t1);
    } else {
        t1 = std::max<int64_t>(0, lo - count);
        t2 = lo - 1;
        g.step = -1;
        g.firstSeed = static_cast<int32_t>(hi);
        g.firstTarget = static_cast<int32_t>(t2);
    }
    // A source against the sheet's edge leaves no room: filling up from row 0 gives t1 = 0 and t2
    // = -1.
    if (t1 > t2) return std::nullopt;
    if (g.vertical) {
        g.target.r1 = static_cast<int32_t>(t1);
        g.target.r2 = static_cast<int32_t>(t2);
    } else {
        g.target.c1 = static_cast<int32_t>(t1);
        g.target.c2 = static_cast<int32_t>(t2);
    }
    g.seedCount = static_cast<int32_t>(hi - lo + 1);
    g.length = static_cast<int32_t>(t2 - t1 + 1);
    return g;
}

}  // namespace

std::optional<Rect> fillFrom(Workbook& wb, Sheet& sheet, const Rect& source,
                             FillDirection direction, int64_t count, FillMode mode) {
    if (count <= 0) return std::nullopt;
    const auto geo = geometryOf(source, direction, count);
    if (!geo) return std::nullopt;
    const FillGeometry& g = *geo;
    // The lines run across the fill: each column of a vertical fill, or each row of a horizontal
    // one, is predicted on its own.
    const int32_t lineFirst = g.vertical ? source.c1 : source.r1;
    const int32_t lineLast = g.vertical ? source.c2 : source.r2;
    wb.transact(u"Fill", [&] {
        // Sized once before the loop, so the pointers in seedPtrs into these optionals stay valid
        // while each line refills them.
        std::vector<std::optional<CellRecord>> seeds(static_cast<std::size_t>(g.seedCount));
        std::vector<const CellRecord*> seedPtrs(seeds.size());
        for (int32_t line = lineFirst; line <= lineLast; ++line) {
            auto at = [&](int32_t along) {
                return g.vertical ? CellAddress{along, line} : CellAddress{line, along};
            };
            // Copies, not pointers: writing the targets may move records inside the store.
            for (int32_t i = 0; i < g.seedCount; ++i) {
                const CellAddress a = at(g.firstSeed + g.step * i);
                const CellRecord* rec = sheet.get(a.r, a.c);
                seeds[i] = rec ? std::optional<CellRecord>(*rec) : std::nullopt;
                seedPtrs[i] = rec ? &*seeds[i] : nullptr;
            }
            std::optional<SeriesPredictor> predictor;
            // Copy mode never predicts; in series mode a line with no recognised pattern gets no
            // predictor and is copied.
            if (mode == FillMode::Series) predictor = seriesPredictor(seedPtrs);
            for (int32_t k = 0; k < g.length; ++k) {
                // Seeds repeat in a cycle: two seeds filled over five targets use seeds 0, 1, 0,
                // 1, 0.
                const int32_t i = k % g.seedCount;
                const CellAddress from = at(g.firstSeed + g.step * i);
                const CellAddress to = at(g.firstTarget + g.step * k);
                const CellRecord* seed = seedPtrs[i];
                if (!seed) {
                    wb.setCell(sheet, to.r, to.c, std::nullopt);
                } else if (seed->hasFormula()) {
                    // The formula moves by the distance from its own seed to the target: a seed on
                    // row 0 written to row 4 shifts its relative references by 4 rows. The cached
                    // value and style are kept.
                    const std::u16string moved =
                        relocateFormula(seed->formula(), to.r - from.r, to.c - from.c);
                    wb.setCell(sheet, to.r, to.c, CellRecord::ofFormula(moved, seed->v, seed->s));
                } else {
                    // A predictor exists only when every seed of the line is a constant, so
                    // formula seeds never reach it.
                    Value v = predictor ? (*predictor)(k) : seed->v;
                    wb.setCell(sheet, to.r, to.c, CellRecord::ofValue(std::move(v), seed->s));
                }
            }
        }
    });
    return g.target;
}

}  // namespace cellora
