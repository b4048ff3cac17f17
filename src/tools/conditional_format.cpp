// Conditional formatting. Quirks kept on purpose: an empty cell matches a "<>" cell rule and a
// formula rule, but no text, duplicate or number rule; a cell rule comparing different kinds of
// value matches only "<>"; "between" wants numbers on all three sides; a bound typed as a date
// or time ("1/1/2024", "9:30") reads as its serial number, as everywhere else in the program.

#include "tools/conditional_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <unordered_set>

#include "core/ascii.h"
#include "core/coerce.h"
#include "core/hash.h"
#include "core/workbook.h"
#include "format/number_format.h"
#include "formula/evaluator.h"
#include "formula/parser.h"
#include "formula/rewrite.h"

namespace cellora {

namespace {

constexpr std::u16string_view DefaultLowColor = u"#f8696b";
constexpr std::u16string_view DefaultHighColor = u"#63be7b";
constexpr std::u16string_view DefaultBarColor = u"#638ec6";
// The parse cache is cleared when it holds more than this many entries, so at most one more than
// this many are ever kept.
constexpr std::size_t ParseCacheLimit = 2000;

// Parses of rule formulas and "=" bounds, by formula text; null for a text that does not parse.
// Shared by every rule of every workbook and emptied whole when it would grow past its limit.
FormulaAst cachedParse(std::u16string_view text) {
    // The key is a copy of the formula text, so a cached entry does not depend on the caller's
    // buffer.
    static std::unordered_map<std::u16string, FormulaAst> cache;
    const std::u16string key(text);
    // A cached null is returned as well, so a text that failed to parse is not parsed again.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    FormulaAst ast;
    try {
        ast = parseFormula(text);
    } catch (const FormulaError&) {
        ast = nullptr;
    }
    // The whole cache is dropped rather than evicting single entries; the new parse is then stored
    // in the emptied map.
    if (cache.size() > ParseCacheLimit) cache.clear();
    cache.emplace(key, ast);
    return ast;
}

// Gives nothing when the text does not parse or when evaluation throws any std::exception; each
// call starts from a fresh EvalState.
std::optional<Value> evaluateText(const Workbook& wb, const Sheet& sheet, int32_t row, int32_t col,
                                  std::u16string_view formula) {
    const FormulaAst ast = cachedParse(formula);
    if (!ast) return std::nullopt;
    try {
        EvalState state;
        return evaluateForCell(*ast, EvalContext{wb, &sheet, row, col, &state});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Stops at the first non-ASCII character and lowers the whole original view through toLower, so
// the part already lowered is discarded; "ABc" stays on the fast path and gives "abc".
std::u16string lowerText(std::u16string_view s) {
    // Most texts are ASCII: lower them without a trip through the Unicode tables.
    std::u16string out(s);
    for (char16_t& c : out) {
        if (c >= 0x80) return toLower(s);
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return out;
}

// The number as numberText would print it, so that two numbers showing the same digits are the
// same value: whole numbers below 1e15 as they are, the rest rounded to 15 significant digits.
double numberKey(double x) {
    if (x == 0) return 0;  // -0 shows as 0
    // With this, 0.1 + 0.2 rounds to the same key as 0.3, while 123456 is kept exactly.
    if (x == std::trunc(x) && std::fabs(x) < 1e15) return x;
    return roundToSignificant(x, 15);
}

// A matching rule without a style still gives a result, an empty one, and evaluate counts that as
// a match for its stop flag.
CfResult styleVerdict(const CfRule& rule) {
    CfResult out;
    if (rule.style) {
        out.color = rule.style->color;
        out.fill = rule.style->fill;
        out.bold = rule.style->bold;
        out.italic = rule.style->italic;
    }
    return out;
}

// Reads "#rrggbb" into three channels from 0 to 255; any other form, or a bad hex digit, gives
// white.
std::array<int, 3> channels(std::u16string_view color) {
    if (color.size() == 7 && color[0] == u'#') {
        std::array<int, 3> out{};
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            const int hi = hexDigit(color[1 + 2 * i]), lo = hexDigit(color[2 + 2 * i]);
            ok = hi >= 0 && lo >= 0;
            out[i] = hi * 16 + lo;
        }
        if (ok) return out;
    }
    return {255, 255, 255};
}

// Blanks and errors are never of the same kind, not even as each other.
bool sameKind(const Value& a, const Value& b) {
    return a.kind() == b.kind() && !a.isBlank() && !a.isError();
}

// An absent string reads as an empty view; the view points into the optional's string and lives
// only as long as it.
std::u16string_view trimmed(const std::optional<std::u16string>& s) {
    return s ? trim(*s) : std::u16string_view();
}

}  // namespace

// Numbers and texts cannot share a key because of the 'n' or 't' mark. On a non-ASCII character
// the key is cut back to its mark, and the whole text, lowered through toLower, is appended.
void ValueCounts::keyOf(const Value& v, std::u16string& key) {
    // A mark for the kind, then the bits of a number as its text shows it, or the lower-cased
    // text.
    key.clear();
    if (v.isNumber()) {
        const uint64_t bits = std::bit_cast<uint64_t>(numberKey(v.asNumber()));
        key.push_back(u'n');
        for (int i = 0; i < 4; ++i) key.push_back(static_cast<char16_t>(bits >> (16 * i)));
        return;
    }
    key.push_back(u't');
    const std::u16string_view text = v.asText();
    for (char16_t c : text) {
        if (c >= 0x80) {
            key.resize(1);
            key.append(toLower(text));
            return;
        }
        key.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
    }
}

// Only the low 32 bits are kept; slots store them so most mismatches are rejected without
// comparing keys.
uint32_t ValueCounts::hashOf(std::u16string_view key) {
    return static_cast<uint32_t>(mix64(fnvText(key)));
}

// Linear probing that returns the slot holding the key or the first empty slot after the probe
// start. The table must be non-empty, its size a power of two, and at least one slot empty, or the
// loop never ends.
std::size_t ValueCounts::slotFor(std::u16string_view key, uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.count == 0) return i;
        if (s.hash == hash && std::u16string_view(keys_).substr(s.offset, s.length) == key) {
            return i;
        }
    }
}

// Sizes the table at twice the expected values, rounded up to a power of two: 100 values give 256
// slots.
void ValueCounts::reserve(std::size_t values) {
    if (values * 2 > slots_.size()) rehash(std::bit_ceil(values * 2));
}

// Slots are re-placed by their stored hash, and keys are not rebuilt; keys_ is untouched, so
// offsets stay valid.
void ValueCounts::rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    // Never fewer than 64 slots: the first add on an empty table calls rehash(0) and gets 64.
    slots_.assign(std::max<std::size_t>(64, slots), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.count == 0) continue;
        std::size_t i = s.hash & mask;
        while (slots_[i].count != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void ValueCounts::add(const Value& v) {
    // Blanks are not counted; logicals and errors go to fixed arrays instead of the hash table.
    switch (v.kind()) {
        case ValueKind::Blank:
            return;
        case ValueKind::Logical:
            ++logicals_[v.asLogical() ? 1 : 0];
            return;
        case ValueKind::Error:
            ++errors_[static_cast<int>(v.asError())];
            return;
        case ValueKind::Number:
        case ValueKind::Text:
            break;
    }
    // Grows before inserting so at least half the slots stay empty: with 32 used of 64, adding one
    // more doubles the table to 128.
    if ((used_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
    keyOf(v, scratch_);
    const uint32_t hash = hashOf(scratch_);
    Slot& slot = slots_[slotFor(scratch_, hash)];
    // A new key is appended to keys_ and its slot starts at zero, so the increment below counts it
    // once.
    if (slot.count == 0) {
        slot = Slot{hash, static_cast<uint32_t>(keys_.size()),
                    static_cast<uint32_t>(scratch_.size()), 0};
        keys_.append(scratch_);
        ++used_;
    }
    ++slot.count;
}

// Blanks always count zero, so duplicate and unique rules never treat empty cells as repeats.
int64_t ValueCounts::count(const Value& v) const {
    switch (v.kind()) {
        case ValueKind::Blank:
            return 0;
        case ValueKind::Logical:
            return logicals_[v.asLogical() ? 1 : 0];
        case ValueKind::Error:
            return errors_[static_cast<int>(v.asError())];
        case ValueKind::Number:
        case ValueKind::Text:
            break;
    }
    // Guards against probing a table that no add has yet created.
    if (slots_.empty()) return 0;
    std::u16string key;
    keyOf(v, key);
    return slots_[slotFor(key, hashOf(key))].count;
}

// The order of tests matters: "=" evaluates at once, unrelocated; then a number; then a date or
// time, so "1/1/2024" becomes its serial; then quotes, so "\"12\"" stays the text 12; then TRUE or
// FALSE in any case; otherwise plain text. Blank or white-space input gives nothing.
std::optional<Value> criterionValue(const Workbook& wb, const Sheet& sheet, int32_t row,
                                    int32_t col, std::u16string_view text) {
    const std::u16string_view t = trim(text);
    if (t.empty()) return std::nullopt;
    if (t[0] == u'=') return evaluateText(wb, sheet, row, col, t.substr(1));
    if (auto n = parseNumberText(t)) return Value::number(*n);
    if (auto d = parseDateTimeText(t)) return Value::number(*d);
    if (t.size() >= 2 && t.front() == u'"' && t.back() == u'"') {
        return Value::text(t.substr(1, t.size() - 2));
    }
    if (equalsIgnoreCase(t, u"TRUE")) return Value::logical(true);
    if (equalsIgnoreCase(t, u"FALSE")) return Value::logical(false);
    return Value::text(t);
}

// Blends channel by channel, rounding halves up and clamping, so t outside 0 to 1 cannot overflow
// a channel. Black to white at t = 0.5 gives 127.5, rounded to 128, "#808080". A colour channels
// cannot read counts as white.
std::u16string blendColor(std::u16string_view a, std::u16string_view b, double t) {
    const auto x = channels(a), y = channels(b);
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    std::u16string out = u"#";
    for (int i = 0; i < 3; ++i) {
        const double v = x[i] + (y[i] - x[i]) * t;
        const int c = std::clamp(static_cast<int>(std::floor(v + 0.5)), 0, 255);
        out += Hex[c >> 4];
        out += Hex[c & 15];
    }
    return out;
}

// Rules are tried in sheet order; each property comes from the first matching rule that sets it. A
// stop flag ends the walk only on a rule that matched. Nothing is returned when no rule matches.
std::optional<CfResult> CfEngine::evaluate(const Sheet& sheet, int32_t row, int32_t col) {
    if (sheet.cf.empty()) return std::nullopt;
    // A position without a record is evaluated as a blank value, so "<>" and formula rules can
    // still match it.
    static const Value blank;
    const CellRecord* rec = sheet.get(row, col);
    const Value& value = rec ? rec->v : blank;
    std::optional<CfResult> out;
    for (const CfRule& rule : sheet.cf) {
        if (!rule.rect.contains(row, col)) continue;
        std::optional<CfResult> verdict = applyRule(sheet, rule, row, col, value);
        if (!verdict) continue;
        if (!out) out.emplace();
        if (!out->color) out->color = std::move(verdict->color);
        if (!out->fill) out->fill = std::move(verdict->fill);
        if (!out->bar) out->bar = std::move(verdict->bar);
        if (!out->bold) out->bold = verdict->bold;
        if (!out->italic) out->italic = verdict->italic;
        if (rule.stop.value_or(false)) break;
    }
    return out;
}

namespace {

// A bound written with "=" follows the cell: it is relocated by the cell's offset from the
// rule's top-left cell before it is evaluated.
std::optional<Value> boundValue(const Workbook& wb, const Sheet& sheet, const CfRule& rule,
                                int32_t row, int32_t col, std::u16string_view text) {
    // The offset is from the rule's top-left cell: for cell B5 in a rule whose rect starts at B2,
    // the formula moves three rows and no columns.
    if (!text.empty() && text[0] == u'=') {
        const std::u16string moved =
            relocateFormula(text.substr(1), row - rule.rect.r1, col - rule.rect.c1);
        return evaluateText(wb, sheet, row, col, moved);
    }
    return criterionValue(wb, sheet, row, col, text);
}

bool cellRuleMatches(const Workbook& wb, const Sheet& sheet, const CfRule& rule, int32_t row,
                     int32_t col, const Value& value) {
    // A cell rule without an operator compares with ">".
    const std::u16string_view op = rule.op ? std::u16string_view(*rule.op) : u">";
    // A blank cell matches only "<>", decided before any bound is evaluated.
    if (value.isBlank()) return op == u"<>";
    if (value.isError()) return false;
    const auto first = boundValue(wb, sheet, rule, row, col, trimmed(rule.v1));
    if (op == u"between" || op == u"notbetween") {
        const auto second = boundValue(wb, sheet, rule, row, col, trimmed(rule.v2));
        // Both bounds may come in either order: with 10 and 5 as bounds, 7 lies inside. Both ends
        // count as inside.
        if (!value.isNumber() || !first || !first->isNumber() || !second || !second->isNumber()) {
            return false;
        }
        const double lo = std::min(first->asNumber(), second->asNumber());
        const double hi = std::max(first->asNumber(), second->asNumber());
        const bool inside = value.asNumber() >= lo && value.asNumber() <= hi;
        return op == u"between" ? inside : !inside;
    }
    // A missing bound, or one of another kind than the cell, matches only "<>".
    if (!first || !sameKind(value, *first)) return op == u"<>";
    const int c = compareValues(value, *first);
    if (op == u">") return c > 0;
    if (op == u"<") return c < 0;
    if (op == u">=") return c >= 0;
    if (op == u"<=") return c <= 0;
    if (op == u"=") return c == 0;
    if (op == u"<>") return c != 0;
    // An unknown operator never matches.
    return false;
}

// Matches against the text the cell shows under its number format, with both sides lowered. An
// empty needle makes "contains" match every non-blank cell. Any operator other than the three
// named ones is treated as "ends with".
bool textRuleMatches(const Workbook& wb, const Sheet& sheet, const CfRule& rule, int32_t row,
                     int32_t col, const Value& value) {
    if (value.isBlank()) return false;
    const CellRecord* rec = sheet.get(row, col);
    const std::optional<std::u16string>& code = wb.styleOf(rec ? rec->s : 0).fmt;
    const std::u16string shown =
        lowerText(displayText(value, code ? std::u16string_view(*code) : std::u16string_view()));
    const std::u16string needle = lowerText(rule.v1 ? std::u16string_view(*rule.v1) : u"");
    const std::u16string_view op = rule.op ? std::u16string_view(*rule.op) : u"contains";
    const std::u16string_view s = shown;
    if (op == u"contains") return s.find(needle) != std::u16string_view::npos;
    if (op == u"notcontains") return s.find(needle) == std::u16string_view::npos;
    if (op == u"begins") return s.starts_with(needle);
    return s.ends_with(needle);
}

// The leading "=" is optional. The formula is relocated like a bound. It matches only on TRUE or a
// non-zero number; text, errors, blanks and failed evaluation do not match. Blank cells are
// evaluated as well.
bool formulaRuleMatches(const Workbook& wb, const Sheet& sheet, const CfRule& rule, int32_t row,
                        int32_t col) {
    std::u16string_view text = trimmed(rule.v1);
    if (!text.empty() && text[0] == u'=') text.remove_prefix(1);
    if (text.empty()) return false;
    const std::u16string moved = relocateFormula(text, row - rule.rect.r1, col - rule.rect.c1);
    const auto result = evaluateText(wb, sheet, row, col, moved);
    if (!result) return false;
    if (result->isLogical()) return result->asLogical();
    return result->isNumber() && result->asNumber() != 0;
}

std::u16string scaleColor(const CfRule& rule, const RuleStats& st, double x) {
    std::vector<std::u16string_view> c;
    // Fewer than two colours fall back to the two defaults. With four or more, only the first two
    // are used.
    if (rule.colors && rule.colors->size() >= 2) {
        for (const auto& color : *rule.colors) c.push_back(color);
    } else {
        c = {DefaultLowColor, DefaultHighColor};
    }
    // When every number is equal, the first colour is used, which avoids dividing by zero.
    if (st.max == st.min) return std::u16string(c[0]);
    // Three colours meet at the median: values up to it blend the first two, values above blend
    // the last two.
    if (c.size() == 3) {
        if (x <= st.mid) {
            const double t = st.mid == st.min ? 1 : (x - st.min) / (st.mid - st.min);
            return blendColor(c[0], c[1], t);
        }
        const double t = st.max == st.mid ? 1 : (x - st.mid) / (st.max - st.mid);
        return blendColor(c[1], c[2], t);
    }
    // Two colours: with min 0 and max 10, a value of 5 blends halfway.
    return blendColor(c[0], c[1], (x - st.min) / (st.max - st.min));
}

}  // namespace

// Chooses the test by rule type. Scale and bar rules return their own result without the rule's
// style. An unknown type never matches.
std::optional<CfResult> CfEngine::applyRule(const Sheet& sheet, const CfRule& rule, int32_t row,
                                            int32_t col, const Value& value) {
    const std::u16string_view type = rule.type;
    bool match = false;
    if (type == u"cell") {
        match = cellRuleMatches(wb_, sheet, rule, row, col, value);
    } else if (type == u"text") {
        match = textRuleMatches(wb_, sheet, rule, row, col, value);
    } else if (type == u"dup" || type == u"unique") {
        // Blank cells are neither duplicate nor unique.
        if (value.isBlank()) return std::nullopt;
        const int64_t n = statsFor(sheet, rule).counts.count(value);
        match = type == u"dup" ? n > 1 : n == 1;
    } else if (type == u"top" || type == u"bottom") {
        if (!value.isNumber()) return std::nullopt;
        const std::vector<double>& sorted = statsFor(sheet, rule).sorted;
        const int64_t len = static_cast<int64_t>(sorted.size());
        if (len == 0) return std::nullopt;
        const double n = rule.n.value_or(10);
        // With eight values and 10 percent, floor(0.8) is 0, raised to 1, so "top" matches only
        // cells at least equal to the largest. Ties at the threshold all match, so more than k
        // cells may be marked.
        const double wanted = std::floor(rule.percent.value_or(false) ? len * n / 100 : n);
        const auto k = static_cast<int64_t>(std::clamp(wanted, 1.0, static_cast<double>(len)));
        const double x = value.asNumber();
        match = type == u"top" ? x >= sorted[std::max<int64_t>(0, len - k)]
                               : x <= sorted[std::min(len - 1, k - 1)];
    } else if (type == u"above" || type == u"below") {
        if (!value.isNumber()) return std::nullopt;
        const RuleStats& st = statsFor(sheet, rule);
        // The standard deviation is scaled by the rule's multiplier; without one, the plain
        // average is the threshold.
        const double offset = rule.stdDev.value_or(0) * st.sd;
        const double x = value.asNumber();
        const bool equal = rule.equal.value_or(false);
        if (type == u"above") {
            match = equal ? x >= st.avg + offset : x > st.avg + offset;
        } else {
            match = equal ? x <= st.avg - offset : x < st.avg - offset;
        }
    } else if (type == u"formula") {
        match = formulaRuleMatches(wb_, sheet, rule, row, col);
    } else if (type == u"scale") {
        if (!value.isNumber()) return std::nullopt;
        CfResult out;
        out.fill = scaleColor(rule, statsFor(sheet, rule), value.asNumber());
        return out;
    } else if (type == u"bar") {
        if (!value.isNumber()) return std::nullopt;
        const RuleStats& st = statsFor(sheet, rule);
        // Bars start at zero, or at the minimum when it is negative. With min 5 and max 20, the
        // value 5 fills 0.25. Bars never go below 0.03 or above 1. When max equals the base, every
        // bar is full.
        const double low = std::min(0.0, st.min);
        const double pct =
            st.max == low
                ? 1
                : std::min(1.0, std::max(0.03, (value.asNumber() - low) / (st.max - low)));
        CfResult out;
        out.bar = CfBar{pct, rule.barColor ? *rule.barColor : std::u16string(DefaultBarColor)};
        return out;
    }
    if (!match) return std::nullopt;
    return styleVerdict(rule);
}

// Statistics are cached by rule id and reused while the workbook's data version, the rule's rect
// and its type all stay the same. Otherwise they are computed again from the stored cells.
const RuleStats& CfEngine::statsFor(const Sheet& sheet, const CfRule& rule) {
    if (auto it = stats_.find(rule.id); it != stats_.end()) {
        const RuleStats& cached = it->second;
        if (cached.version == wb_.dataVersion() && cached.rect == rule.rect &&
            cached.type == rule.type) {
            return cached;
        }
    }
    RuleStats st;
    st.version = wb_.dataVersion();
    st.rect = rule.rect;
    st.type = rule.type;
    const bool counting = rule.type == u"dup" || rule.type == u"unique";
    const bool ranking = rule.type == u"top" || rule.type == u"bottom";
    // The store is walked by columns of stored pages, so a whole-column rule over a sparse sheet
    // costs what the sheet holds, and a dense block what the block holds.
    Rect area = rule.rect;
    // The area is cut to the sheet's used extent but never above its own first row or column: a
    // whole-column rule on a sheet whose maxRow is 99 stops at row 99.
    area.r2 = std::min(area.r2, std::max(area.r1, sheet.maxRow));
    area.c2 = std::min(area.c2, std::max(area.c1, sheet.maxCol));
    std::vector<double> numbers;
    if (counting) {
        // Sized for the usual case up front; a larger area grows the table as it fills.
        const auto cells =
            std::min<std::size_t>(static_cast<std::size_t>(area.cellCount()), sheet.cells.size());
        // Reservation is capped at 2^18 values; beyond that, add grows the table as it fills.
        st.counts.reserve(std::min<std::size_t>(cells, std::size_t{1} << 18));
    }
    // Only stored records are visited, so empty positions add nothing to any statistic. Numbers
    // are gathered for every type; counts are kept only for duplicate and unique rules.
    sheet.cells.forEachInRect(area, [&](int32_t, int32_t, const CellRecord& rec) {
        if (rec.v.isNumber()) numbers.push_back(rec.v.asNumber());
        if (counting) st.counts.add(rec.v);
    });
    if (!numbers.empty()) {
        const std::size_t n = numbers.size();
        double sum = 0;
        for (double x : numbers) sum += x;
        st.avg = sum / static_cast<double>(n);
        double squares = 0;
        for (double x : numbers) squares += (x - st.avg) * (x - st.avg);
        // This is the population deviation: it divides by n, not n - 1.
        st.sd = std::sqrt(squares / static_cast<double>(n));
        const auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
        st.min = *lo;
        st.max = *hi;
        // The median needs only a partial order; a full sort is kept for the rules that rank.
        auto middle = numbers.begin() + static_cast<std::ptrdiff_t>(n / 2);
        std::nth_element(numbers.begin(), middle, numbers.end());
        st.mid = *middle;
        // For an even count, the element at n / 2 is averaged with the largest below it: {1, 2, 3,
        // 4} gives (2 + 3) / 2 = 2.5.
        if (n % 2 == 0) st.mid = (*std::max_element(numbers.begin(), middle) + st.mid) / 2;
        if (ranking) {
            std::sort(numbers.begin(), numbers.end());
            st.sorted = std::move(numbers);
        }
    }
    // Pruning runs before the new entry is stored, so stale entries from deleted rules do not pile
    // up.
    pruneStats();
    return stats_[rule.id] = std::move(st);
}

// Drops cached statistics of rules no longer on any sheet. The sweep runs only when the cache
// holds more entries than there are live rules.
void CfEngine::pruneStats() {
    std::unordered_set<int64_t> ids;
    for (const Sheet* sheet : wb_.sheets()) {
        for (const CfRule& rule : sheet->cf) ids.insert(rule.id);
    }
    if (stats_.size() <= ids.size()) return;
    std::erase_if(stats_, [&](const auto& entry) { return !ids.count(entry.first); });
}

int64_t addRule(Workbook& wb, Sheet& sheet, CfRule rule, bool first, std::u16string_view label) {
    // The id is taken before the transaction starts.
    rule.id = wb.takeRuleId();
    // It is copied out because the rule is moved into the sheet inside the transaction.
    const int64_t id = rule.id;
    wb.transact(
        label,
        [&] {
            // Inserting first gives the new rule precedence in evaluate.
            auto at = first ? sheet.cf.begin() : sheet.cf.end();
            sheet.cf.insert(at, std::move(rule));
        },
        true);
    return id;
}

void deleteRule(Workbook& wb, Sheet& sheet, std::size_t index) {
    // An index out of range does nothing, and no transaction is opened.
    if (index >= sheet.cf.size()) return;
    wb.transact(
        u"Delete rule",
        [&] { sheet.cf.erase(sheet.cf.begin() + static_cast<std::ptrdiff_t>(index)); }, true);
}

void moveRule(Workbook& wb, Sheet& sheet, std::size_t index, int delta) {
    const int64_t to = static_cast<int64_t>(index) + delta;
    // Delta swaps two positions rather than shifting the rules in between: index 0 with delta 2
    // swaps rules 0 and 2 and leaves rule 1 in place. A target beyond either end does nothing.
    if (index >= sheet.cf.size() || to < 0 || to >= static_cast<int64_t>(sheet.cf.size())) return;
    wb.transact(
        u"Move rule", [&] { std::swap(sheet.cf[index], sheet.cf[static_cast<std::size_t>(to)]); },
        true);
}

void clearRules(Workbook& wb, Sheet& sheet, std::optional<Rect> within) {
    // Without a rectangle every rule goes. With one, only rules lying wholly inside it go; rules
    // that merely overlap it stay.
    auto doomed = [&](const CfRule& rule) {
        return !within || (rule.rect.r1 >= within->r1 && rule.rect.r2 <= within->r2 &&
                           rule.rect.c1 >= within->c1 && rule.rect.c2 <= within->c2);
    };
    // When no rule would be removed, no transaction is opened.
    if (std::none_of(sheet.cf.begin(), sheet.cf.end(), doomed)) return;
    wb.transact(
        u"Clear rules", [&] { std::erase_if(sheet.cf, doomed); }, true);
}

}  // namespace cellora
