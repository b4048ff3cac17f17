// Conditional counting and aggregation: COUNTIF and its relatives, on the criteria scan.
//
// Two scans give the same matches in the same (row-major) order. The general one is
// scanCriteria, which walks stored cells or a dense block. The grouped one serves the common
// case of one-column criteria ranges read again and again in a recalculation (a thousand SUMIFS
// over the same columns): each criterion is tested once per distinct value of its column, and
// only the rows holding accepted values are visited. It applies only when some criterion refuses
// blanks, so every match is a stored cell and blanks below the data never need counting.

#include <algorithm>
#include <limits>

#include "formula/args.h"
#include "formula/criteria.h"
#include "formula/functions/criteria_columns.h"

namespace cellora {

namespace {

struct GroupedPair {
    std::shared_ptr<const CriteriaColumn> column;
    std::vector<uint8_t> accepts;  // one per class of the column
};

// Builds the grouped pairs, or nothing when the grouped scan does not apply.
std::optional<std::vector<GroupedPair>> groupPairs(const std::vector<CriteriaPair>& pairs,
                                                   const EvalContext& ctx) {
    if (pairs.empty()) return std::nullopt;
    for (const auto& p : pairs) {
        if (!p.range.isRange()) return std::nullopt;
        const RangeValue& r = p.range.range();
        if (r.cols() != 1 || r.rows() != pairs[0].range.range().rows()) return std::nullopt;
    }
    std::vector<GroupedPair> grouped;
    grouped.reserve(pairs.size());
    for (const auto& p : pairs) {
        auto column = criteriaColumnFor(ctx.wb, p.range.range());
        if (!column) return std::nullopt;
        const Criterion criterion = makeCriterion(intersectValue(p.criterion, ctx));
        GroupedPair g{std::move(column), {}};
        g.accepts.resize(g.column->classCount());
        for (uint32_t k = 0; k < g.accepts.size(); ++k) {
            g.accepts[k] = criterion.matches(g.column->valueOf(k));
        }
        grouped.push_back(std::move(g));
    }
    return grouped;
}

// The pair that drives the grouped scan: one refusing blanks, whose accepted values fill the
// fewest rows. Its candidates are exactly those rows; the other pairs only confirm them.
struct Driver {
    const GroupedPair* pair = nullptr;
    std::vector<uint32_t> accepted;  // classes
    int64_t rows = std::numeric_limits<int64_t>::max();
};

Driver chooseDriver(const std::vector<GroupedPair>& grouped) {
    Driver best;
    for (const GroupedPair& g : grouped) {
        if (g.accepts[CriteriaColumn::BlankClass]) continue;
        Driver d{&g, {}, 0};
        for (uint32_t k = 0; k < g.accepts.size(); ++k) {
            if (!g.accepts[k]) continue;
            d.accepted.push_back(k);
            d.rows += static_cast<int64_t>(g.column->offsetsOf(k).size());
        }
        if (d.rows < best.rows) best = std::move(d);
    }
    return best;
}

// The driver's candidate offsets, rising: one class's list as it stands, a few lists merged by
// a sort, many by one pass over the column.
template <typename Visit>
void forEachCandidate(const Driver& driver, Visit&& visit) {
    const CriteriaColumn& column = *driver.pair->column;
    if (driver.accepted.size() == 1) {
        for (int32_t offset : column.offsetsOf(driver.accepted[0])) visit(offset);
    } else if (driver.rows * 8 < column.stored()) {
        std::vector<int32_t> offsets;
        offsets.reserve(static_cast<std::size_t>(driver.rows));
        for (uint32_t k : driver.accepted) {
            const auto some = column.offsetsOf(k);
            offsets.insert(offsets.end(), some.begin(), some.end());
        }
        std::sort(offsets.begin(), offsets.end());
        for (int32_t offset : offsets) visit(offset);
    } else {
        for (int32_t offset = 0; offset < column.stored(); ++offset) {
            if (driver.pair->accepts[column.classAt(offset)]) visit(offset);
        }
    }
}

// The grouped scan: onMatch(dr, 0) at rising offsets. False when it does not apply.
template <typename OnMatch>
bool scanGrouped(const std::vector<CriteriaPair>& pairs, const EvalContext& ctx, OnMatch& onMatch) {
    auto grouped = groupPairs(pairs, ctx);
    if (!grouped) return false;
    const Driver driver = chooseDriver(*grouped);
    if (!driver.pair) return false;  // blanks may match everywhere: the general scan counts them
    forEachCandidate(driver, [&](int32_t offset) {
        for (const GroupedPair& g : *grouped) {
            if (&g != driver.pair && !g.accepts[g.column->classAt(offset)]) return;
        }
        onMatch(offset, 0);
    });
    return true;
}

// Every matching offset, in row-major order, by whichever scan applies. `alsoRead` lists the
// aggregation range, which the general scan must cover too.
template <typename OnMatch>
ScanResult scan(const std::vector<CriteriaPair>& pairs, const EvalContext& ctx,
                const std::vector<RangeValue>& alsoRead, OnMatch&& onMatch) {
    if (scanGrouped(pairs, ctx, onMatch)) return {};
    return scanCriteria(pairs, ctx, onMatch, alsoRead);
}

// --- Counting ----------------------------------------------------------------------------

EvalValue countMatches(const std::vector<CriteriaPair>& pairs, const EvalContext& ctx) {
    int64_t count = 0;
    ScanResult result = scan(pairs, ctx, {}, [&](int32_t, int32_t) { ++count; });
    if (result.error) return EvalValue::error(*result.error);
    return EvalValue::number(static_cast<double>(count + result.blankMatchesBeyond));
}

EvalValue countif(Args args, const EvalContext& ctx) {
    return countMatches({CriteriaPair{args[0], args[1]}}, ctx);
}

EvalValue countifs(Args args, const EvalContext& ctx) {
    if (args.size() % 2 != 0) return EvalValue::error(ErrorCode::Value);
    std::vector<CriteriaPair> pairs;
    for (std::size_t i = 0; i < args.size(); i += 2) pairs.push_back({args[i], args[i + 1]});
    return countMatches(pairs, ctx);
}

// --- Aggregation -------------------------------------------------------------------------

enum class Aggregate { Sum, Average, Min, Max };

// What the matched cells of the aggregation range add up to. Numbers count; a later error
// replaces an earlier one; anything else is ignored.
struct Totals {
    double sum = 0;
    int64_t count = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    std::optional<ErrorCode> error;

    void take(const Value& v) {
        if (v.isNumber()) {
            const double x = v.asNumber();
            sum += x;
            ++count;
            min = std::min(min, x);
            max = std::max(max, x);
        } else if (v.isError()) {
            error = v.asError();
        }
    }

    EvalValue result(Aggregate kind) const {
        if (error) return EvalValue::error(*error);
        switch (kind) {
            case Aggregate::Sum:
                return EvalValue::number(sum);
            case Aggregate::Average:
                if (count == 0) return EvalValue::error(ErrorCode::Div0);
                return EvalValue::number(sum / static_cast<double>(count));
            case Aggregate::Min:
                return EvalValue::number(count ? min : 0);
            case Aggregate::Max:
                return EvalValue::number(count ? max : 0);
        }
        return EvalValue::error(ErrorCode::Value);
    }
};

// Reads the aggregation range at matched offsets, which come row by row: from the range's
// grouping when this pass has one (a small array, where the cells themselves lie far apart),
// else with a cursor down one column, else cell by cell.
class TargetReader {
  public:
    TargetReader(const RangeValue& target, const EvalContext& ctx)
        : target_(target),
          grouped_(criteriaColumnFor(ctx.wb, target)),
          cursor_(target.sheet->cells, target.c1) {}

    const Value* at(int32_t dr, int32_t dc) {
        if (dr >= target_.rows() || dc >= target_.cols()) return nullptr;  // past the sheet's edge
        if (grouped_) return &grouped_->valueOf(grouped_->classAt(dr));
        const CellRecord* rec = target_.cols() == 1
                                    ? cursor_.get(target_.r1 + dr)
                                    : target_.sheet->get(target_.r1 + dr, target_.c1 + dc);
        return rec ? &rec->v : nullptr;
    }

  private:
    const RangeValue& target_;
    std::shared_ptr<const CriteriaColumn> grouped_;
    CellStore::ColumnCursor cursor_;
};

EvalValue aggregate(Aggregate kind, const RangeValue& target,
                    const std::vector<CriteriaPair>& pairs, const EvalContext& ctx) {
    Totals totals;
    TargetReader reader(target, ctx);
    ScanResult result = scan(pairs, ctx, {target}, [&](int32_t dr, int32_t dc) {
        if (const Value* v = reader.at(dr, dc)) totals.take(*v);
    });
    if (result.error) return EvalValue::error(*result.error);
    return totals.result(kind);
}

// SUMIF and AVERAGEIF: (range, criteria, [aggregation range]); a differently sized aggregation
// range is read as the block of the criteria range's size at its top-left cell.
template <Aggregate Kind>
EvalValue singlePair(Args args, const EvalContext& ctx) {
    auto target = requireRange(args.size() > 2 ? args[2] : args[0]);
    if (!target) return EvalValue::error(ErrorCode::Value);
    if (args[0].isRange()) {
        const RangeValue& crit = args[0].range();
        target->r2 =
            static_cast<int32_t>(std::min<int64_t>(target->r1 + crit.rows() - 1, MaxRows - 1));
        target->c2 =
            static_cast<int32_t>(std::min<int64_t>(target->c1 + crit.cols() - 1, MaxCols - 1));
    }
    return aggregate(Kind, *target, {CriteriaPair{args[0], args[1]}}, ctx);
}

// SUMIFS, AVERAGEIFS, MINIFS, MAXIFS: (aggregation range, then pairs).
template <Aggregate Kind>
EvalValue multiPair(Args args, const EvalContext& ctx) {
    if ((args.size() - 1) % 2 != 0) return EvalValue::error(ErrorCode::Value);
    auto target = requireRange(args[0]);
    if (!target) return EvalValue::error(ErrorCode::Value);
    std::vector<CriteriaPair> pairs;
    for (std::size_t i = 1; i < args.size(); i += 2) pairs.push_back({args[i], args[i + 1]});
    if (pairs[0].range.isRange()) {
        const RangeValue& crit = pairs[0].range.range();
        if (crit.rows() != target->rows() || crit.cols() != target->cols()) {
            return EvalValue::error(ErrorCode::Value);
        }
    }
    return aggregate(Kind, *target, pairs, ctx);
}

constexpr std::u16string_view Aggregates =
    u"Conditionally aggregates the cells that meet the criteria.";
constexpr std::u16string_view PairsAfter = u"average_range, criteria_range1, criteria1, ...";
constexpr auto Stat = Category::Statistical;

// clang-format off
constexpr FunctionSpec Table[] = {
    // name         min max        category        volatile body                            lazy     sig                                          desc
    {u"AVERAGEIF",  2,  3,         Stat,           false, singlePair<Aggregate::Average>, nullptr, u"range, criteria, [sum_range]",               Aggregates},
    {u"AVERAGEIFS", 3,  Unbounded, Stat,           false, multiPair<Aggregate::Average>,  nullptr, PairsAfter,                                    Aggregates},
    {u"COUNTIF",    2,  2,         Stat,           false, countif,                        nullptr, u"range, criteria",                            u"Counts the number of cells that meet a criterion."},
    {u"COUNTIFS",   2,  Unbounded, Stat,           false, countifs,                       nullptr, u"criteria_range1, criteria1, ...",            u"Counts the cells that meet multiple criteria."},
    {u"MAXIFS",     3,  Unbounded, Stat,           false, multiPair<Aggregate::Max>,      nullptr, PairsAfter,                                    Aggregates},
    {u"MINIFS",     3,  Unbounded, Stat,           false, multiPair<Aggregate::Min>,      nullptr, PairsAfter,                                    Aggregates},
    {u"SUMIF",      2,  3,         Category::Math, false, singlePair<Aggregate::Sum>,     nullptr, u"range, criteria, [sum_range]",               Aggregates},
    {u"SUMIFS",     3,  Unbounded, Category::Math, false, multiPair<Aggregate::Sum>,      nullptr, u"sum_range, criteria_range1, criteria1, ...", Aggregates},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> conditionalFunctions() {
    return Table;
}

}  // namespace cellora
