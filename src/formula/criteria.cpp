/*
 * Parses a criterion value into a Criterion, tests cell values against it, and scans several
 * equally shaped ranges for offsets where every criterion holds. makeCriterion reads an optional
 * comparison prefix, then classifies the operand as a number or date, as text equality with an
 * optional WildcardPattern, or as text ordering; Criterion::matches applies that choice to one
 * Value. scanCriteria builds one Criterion per pair. When no criterion accepts a blank it walks
 * only the stored cells of the first range; otherwise it walks densely up to the last stored cell
 * of every range read. Either way it reports matches in row-major order.
 */
#include "formula/criteria.h"

#include <algorithm>

#include "core/coerce.h"

namespace cellora {

namespace {

// Largest block, in cells, the dense walk may visit; a bigger one makes scanCriteria return
// #VALUE, e.g. 3000 rows by 2000 columns (6,000,000) fails.
constexpr int64_t MaxDenseScan = 5000000;

std::u16string lowered(std::u16string_view s) {
    return toLower(s);
}

}  // namespace

bool hasWildcard(std::u16string_view text) noexcept {
    return text.find_first_of(u"*?~") != std::u16string_view::npos;
}

// The text is lowered once, so Char pieces compare against lowered cell text in matches. "~" takes
// the next character as a literal, and a final "~" with nothing after it becomes a literal "~".
// Runs of "*" collapse into one Any piece, e.g. "a**b" gives Char a, Any, Char b.
WildcardPattern::WildcardPattern(std::u16string_view text) {
    const std::u16string low = lowered(text);
    for (std::size_t i = 0; i < low.size(); ++i) {
        const char16_t c = low[i];
        if (c == '~' && i + 1 < low.size()) {
            pieces_.push_back({Kind::Char, low[++i]});
        } else if (c == '*') {
            if (pieces_.empty() || pieces_.back().kind != Kind::Any)
                pieces_.push_back({Kind::Any, 0});
        } else if (c == '?') {
            pieces_.push_back({Kind::One, 0});
        } else {
            pieces_.push_back({Kind::Char, c});
        }
    }
}

// On a mismatch after an Any piece, the piece index goes back to just past that Any and the text
// restarts one character later, so the star swallows one more character. Example: "a*c" against
// "abc": 'a' matches, Any records text position 1, 'c' fails on 'b', retry from text 2 where 'c'
// matches, and both are used up.
bool WildcardPattern::matches(std::u16string_view text) const {
    const std::u16string low = lowered(text);
    // Greedy with one backtrack point per "*": linear for the patterns people write.
    std::size_t p = 0, t = 0, starP = std::u16string::npos, starT = 0;
    while (t < low.size()) {
        if (p < pieces_.size() && pieces_[p].kind == Kind::Any) {
            starP = p++;
            starT = t;
        } else if (p < pieces_.size() &&
                   (pieces_[p].kind == Kind::One || pieces_[p].ch == low[t])) {
            ++p;
            ++t;
        } else if (starP != std::u16string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pieces_.size() && pieces_[p].kind == Kind::Any) ++p;
    // Unused Any pieces match the empty rest, so "ab*" matches "ab"; any other leftover piece
    // means the text ended too soon.
    return p == pieces_.size();
}

WildcardPattern wildcardPattern(std::u16string_view text) {
    return WildcardPattern(text);
}

// Non-text criteria become exact tests with the comparison left at Eq, so the number 5 as a
// criterion never matches the text "5".
Criterion makeCriterion(const Value& criterion) {
    Criterion c;
    switch (criterion.kind()) {
        case ValueKind::Number:
            c.kind_ = Criterion::Kind::Number;
            c.number_ = criterion.asNumber();
            return c;
        case ValueKind::Logical:
            c.kind_ = Criterion::Kind::Logical;
            c.logical_ = criterion.asLogical();
            return c;
        case ValueKind::Blank:
            c.kind_ = Criterion::Kind::Blank;
            return c;
        case ValueKind::Error:
            c.kind_ = Criterion::Kind::Error;
            c.error_ = criterion.asError();
            return c;
        case ValueKind::Text:
            break;
    }
    std::u16string_view s = criterion.asText();
    // Two-character operators come before their one-character prefixes, so "<=5" is read as Le
    // with "5" rather than Lt with "=5"; text with no operator keeps Eq.
    static const std::pair<std::u16string_view, Criterion::Cmp> prefixes[] = {
        {u"<=", Criterion::Cmp::Le}, {u">=", Criterion::Cmp::Ge}, {u"<>", Criterion::Cmp::Ne},
        {u"<", Criterion::Cmp::Lt},  {u">", Criterion::Cmp::Gt},  {u"=", Criterion::Cmp::Eq}};
    for (const auto& [prefix, cmp] : prefixes) {
        if (s.substr(0, prefix.size()) == prefix) {
            c.cmp_ = cmp;
            s.remove_prefix(prefix.size());
            break;
        }
    }
    // An operand blank after trimming is never parsed; otherwise a number is tried, then a date or
    // time, e.g. ">=10" gives a Numeric criterion Ge 10.
    if (!trim(s).empty()) {
        std::optional<double> n = parseNumberText(s);
        if (!n) n = parseDateTimeText(s);
        if (n) {
            c.kind_ = Criterion::Kind::Numeric;
            c.number_ = *n;
            return c;
        }
    }
    // With = or <>, text becomes case-insensitive equality, with a pattern only when a wildcard
    // character appears; "" and "=" both leave empty text, which matches blanks.
    if (c.cmp_ == Criterion::Cmp::Eq || c.cmp_ == Criterion::Cmp::Ne) {
        c.kind_ = Criterion::Kind::TextEqual;
        c.text_ = lowered(s);
        if (hasWildcard(s)) c.pattern_.emplace(s);
        return c;
    }
    // Any other operator orders text by upper-cased code units, e.g. "<b" keeps Lt against "B", so
    // "apple" passes.
    c.kind_ = Criterion::Kind::TextOrder;
    c.text_ = toUpper(s);
    return c;
}

bool Criterion::matches(const Value& v) const {
    // An error in a criteria range matches an error criterion of its code, and "<>" with any
    // operand: "<>" takes exactly the cells "=" leaves, and "=" never takes an error.
    if (v.isError() && kind_ != Kind::Error)
        return cmp_ == Cmp::Ne && (kind_ == Kind::Numeric || kind_ == Kind::TextEqual);
    switch (kind_) {
        case Kind::Number:
            return v.isNumber() && v.asNumber() == number_;
        case Kind::Logical:
            return v.isLogical() && v.asLogical() == logical_;
        case Kind::Blank:
            return v.isBlank();
        case Kind::Error:
            return v.isError() && v.asError() == error_;
        case Kind::Numeric: {
            // Text, blank and logical cells fail every numeric operator except <>, which accepts
            // them.
            if (!v.isNumber()) return cmp_ == Cmp::Ne;
            const double x = v.asNumber();
            switch (cmp_) {
                case Cmp::Eq:
                    return x == number_;
                case Cmp::Ne:
                    return x != number_;
                case Cmp::Lt:
                    return x < number_;
                case Cmp::Gt:
                    return x > number_;
                case Cmp::Le:
                    return x <= number_;
                case Cmp::Ge:
                    return x >= number_;
            }
            return false;
        }
        case Kind::TextEqual: {
            bool eq;
            if (text_.empty()) {
                eq = v.isBlank() || (v.isText() && v.asText().empty());
            } else if (v.isText()) {
                // The plain comparison runs as well, so a cell equal to the criterion text,
                // ignoring case, matches even when the pattern does not.
                eq = (pattern_ && pattern_->matches(v.asText())) ||
                     equalsIgnoreCase(v.asText(), text_);
            } else if (v.isLogical()) {
                eq = equalsIgnoreCase(v.asLogical() ? u"TRUE" : u"FALSE", text_);
            } else {
                eq = false;
            }
            return cmp_ == Cmp::Eq ? eq : !eq;
        }
        case Kind::TextOrder: {
            // Numbers, logicals and blanks fail every ordering; Eq and Ne never reach the default,
            // since makeCriterion sends them to TextEqual.
            if (!v.isText()) return false;
            std::u16string cell = toUpper(v.asText());
            const int c = cell.compare(text_);
            switch (cmp_) {
                case Cmp::Lt:
                    return c < 0;
                case Cmp::Gt:
                    return c > 0;
                case Cmp::Le:
                    return c <= 0;
                case Cmp::Ge:
                    return c >= 0;
                default:
                    return false;
            }
        }
    }
    return false;
}

namespace {

// The part of a range that may hold a value or a formula; below and right of it every cell is
// blank, styled or not, so a style saved out to the last row costs nothing to scan.
Rect filledPart(const RangeValue& r) {
    return Rect{r.r1, r.c1, std::min(r.r2, r.sheet->maxRow), std::min(r.c2, r.sheet->maxCol)};
}

// The largest row and column offsets of any stored cell inside the filled part of a range; -1
// when none.
std::pair<int64_t, int64_t> lastStoredOffsets(const RangeValue& range) {
    // Columns are visited left to right, so lastCol ends at the rightmost column holding a stored
    // cell while lastRow keeps the greatest row offset of any column. Example: a range at C5 with
    // stored cells at C9 and E6 gives row offset 4 and column offset 2.
    int64_t lastRow = -1, lastCol = -1;
    const CellStore& cells = range.sheet->cells;
    const Rect r = filledPart(range);
    const int32_t cEnd = std::min(r.c2, cells.columnLimit() - 1);
    for (int32_t c = r.c1; c <= cEnd; ++c) {
        const int32_t row = cells.lastRowIn(c, r.r1, r.r2);
        if (row < 0) continue;
        lastRow = std::max<int64_t>(lastRow, row - r.r1);
        lastCol = c - r.c1;
    }
    return {lastRow, lastCol};
}

}  // namespace

ScanResult scanCriteria(const std::vector<CriteriaPair>& pairs, const EvalContext& ctx,
                        const std::function<void(int32_t, int32_t)>& onMatch,
                        const std::vector<RangeValue>& alsoRead) {
    ScanResult result;
    if (pairs.empty()) return result;
    std::vector<RangeValue> ranges;
    std::vector<Criterion> criteria;
    for (const auto& pair : pairs) {
        if (!pair.range.isRange()) {
            result.error = ErrorCode::Value;
            return result;
        }
        ranges.push_back(pair.range.range());
        criteria.push_back(makeCriterion(intersectValue(pair.criterion, ctx)));
    }
    const RangeValue& first = ranges[0];
    for (const auto& r : ranges) {
        // Every offset is read in every range, so all must share the first range's shape; A1:A10
        // with B1:B9 gives #VALUE.
        if (r.rows() != first.rows() || r.cols() != first.cols()) {
            result.error = ErrorCode::Value;
            return result;
        }
    }
    const Value blank;
    // Testing each criterion on an empty Value decides the walk: none accepting blank allows the
    // sparse path, all accepting it lets unwalked cells be counted in bulk.
    bool anyBlankMatch = false, allBlankMatch = true;
    for (const auto& c : criteria) {
        const bool m = c.matches(blank);
        anyBlankMatch = anyBlankMatch || m;
        allBlankMatch = allBlankMatch && m;
    }

    auto matchesAt = [&](int32_t dr, int32_t dc) {
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            const CellRecord* rec = ranges[k].sheet->get(ranges[k].r1 + dr, ranges[k].c1 + dc);
            if (!criteria[k].matches(rec ? rec->v : blank)) return false;
        }
        return true;
    };

    const int64_t area = first.area();
    const int64_t stored = static_cast<int64_t>(first.sheet->cells.size());
    // The sparse path runs only when the first range exceeds 64 cells and is more than twice the
    // cells stored on its sheet, e.g. A1:A100000 on a sheet of 500 stored cells.
    if (!anyBlankMatch && area > 64 && area > 2 * stored) {
        // Blanks cannot match: only the first range's stored cells are candidates.
        first.sheet->cells.forEachRowMajor(
            filledPart(first), [&](int32_t r, int32_t c, const CellRecord& rec) {
                const int32_t dr = r - first.r1, dc = c - first.c1;
                if (!criteria[0].matches(rec.v)) return;
                for (std::size_t k = 1; k < ranges.size(); ++k) {
                    const CellRecord* other =
                        ranges[k].sheet->get(ranges[k].r1 + dr, ranges[k].c1 + dc);
                    if (!criteria[k].matches(other ? other->v : blank)) return;
                }
                onMatch(dr, dc);
            });
        return result;
    }

    // Dense walk up to the last stored cell of every range read; past it everything is blank.
    int64_t limR = -1, limC = -1;
    for (const auto& r : ranges) {
        auto [lr, lc] = lastStoredOffsets(r);
        limR = std::max(limR, lr);
        limC = std::max(limC, lc);
    }
    for (const auto& r : alsoRead) {
        if (!r.sheet) continue;
        auto [lr, lc] = lastStoredOffsets(r);
        limR = std::max(limR, std::min(lr, first.rows() - 1));
        limC = std::max(limC, std::min(lc, first.cols() - 1));
    }
    const int64_t walkRows = limR + 1, walkCols = limC + 1;
    // The walked block runs from offset 0 to the furthest stored cell; with none, both limits stay
    // -1 and nothing is walked. Example: last offsets row 9 and column 2 walk 10 by 3 cells.
    if (walkRows * walkCols > MaxDenseScan) {
        result.error = ErrorCode::Value;
        return result;
    }
    // E.g. a 1000-row single column walked to 10 rows leaves 990 blank matches for counting
    // functions to add.
    if (allBlankMatch) result.blankMatchesBeyond = area - walkRows * walkCols;

    if (walkCols == 1) {
        // One column: walk every range with a cursor instead of a search per cell.
        std::vector<CellStore::ColumnCursor> cursors;
        cursors.reserve(ranges.size());
        for (const auto& r : ranges) cursors.emplace_back(r.sheet->cells, r.c1);
        for (int32_t dr = 0; dr < walkRows; ++dr) {
            bool ok = true;
            for (std::size_t k = 0; k < ranges.size() && ok; ++k) {
                const CellRecord* rec = cursors[k].get(ranges[k].r1 + dr);
                ok = criteria[k].matches(rec ? rec->v : blank);
            }
            if (ok) onMatch(dr, 0);
        }
        return result;
    }
    for (int32_t dr = 0; dr < walkRows; ++dr) {
        for (int32_t dc = 0; dc < walkCols; ++dc) {
            if (matchesAt(dr, dc)) onMatch(dr, dc);
        }
    }
    return result;
}

}  // namespace cellora
