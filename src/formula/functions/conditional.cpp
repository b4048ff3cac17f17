// Conditional counting and aggregation: COUNTIF and its relatives, on the criteria scan.

#include <algorithm>
#include <limits>

#include "formula/args.h"
#include "formula/criteria.h"

namespace cellora {

namespace {

EvalValue countMatches(std::vector<CriteriaPair> pairs, const EvalContext& ctx) {
    int64_t count = 0;
    ScanResult scan = scanCriteria(pairs, ctx, [&](int32_t, int32_t) { ++count; });
    if (scan.error) return EvalValue::error(*scan.error);
    return EvalValue::number(static_cast<double>(count + scan.blankMatchesBeyond));
}

EvalValue countif(Args args, const EvalContext& ctx) {
    return countMatches({CriteriaPair{args[0], args[1]}}, ctx);
}

EvalValue countifs(Args args, const EvalContext& ctx) {
    if (args.size() % 2 != 0) return EvalValue::error(ErrorCode::Value);
    std::vector<CriteriaPair> pairs;
    for (std::size_t i = 0; i < args.size(); i += 2) pairs.push_back({args[i], args[i + 1]});
    return countMatches(std::move(pairs), ctx);
}

enum class Aggregate { Sum, Average, Min, Max };

struct Totals {
    double sum = 0;
    int64_t count = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    std::optional<ErrorCode> error;
};

EvalValue aggregate(Aggregate kind, RangeValue target, std::vector<CriteriaPair> pairs,
                    const EvalContext& ctx) {
    Totals t;
    ScanResult scan = scanCriteria(
        pairs, ctx,
        [&](int32_t dr, int32_t dc) {
            const CellRecord* rec = target.sheet->get(target.r1 + dr, target.c1 + dc);
            if (!rec) return;
            if (rec->v.isNumber()) {
                const double x = rec->v.asNumber();
                t.sum += x;
                ++t.count;
                t.min = std::min(t.min, x);
                t.max = std::max(t.max, x);
            } else if (rec->v.isError()) {
                t.error = rec->v.asError();
            }
        },
        {target});
    if (scan.error) return EvalValue::error(*scan.error);
    if (t.error) return EvalValue::error(*t.error);
    switch (kind) {
        case Aggregate::Sum: return EvalValue::number(t.sum);
        case Aggregate::Average:
            if (t.count == 0) return EvalValue::error(ErrorCode::Div0);
            return EvalValue::number(t.sum / static_cast<double>(t.count));
        case Aggregate::Min: return EvalValue::number(t.count ? t.min : 0);
        case Aggregate::Max: return EvalValue::number(t.count ? t.max : 0);
    }
    return EvalValue::error(ErrorCode::Value);
}

// SUMIF and AVERAGEIF: (range, criteria, [aggregation range]); a differently sized aggregation
// range is read as the block of the criteria range's size at its top-left cell.
template <Aggregate Kind>
EvalValue singlePair(Args args, const EvalContext& ctx) {
    const EvalValue& target = args.size() > 2 ? args[2] : args[0];
    auto range = requireRange(target);
    if (!range) return EvalValue::error(ErrorCode::Value);
    if (args[0].isRange()) {
        const RangeValue& crit = args[0].range();
        if (crit.rows() != range->rows() || crit.cols() != range->cols()) {
            range->r2 = static_cast<int32_t>(std::min<int64_t>(range->r1 + crit.rows() - 1, MaxRows - 1));
            range->c2 = static_cast<int32_t>(std::min<int64_t>(range->c1 + crit.cols() - 1, MaxCols - 1));
        }
    }
    return aggregate(Kind, *range, {CriteriaPair{args[0], args[1]}}, ctx);
}

// SUMIFS, AVERAGEIFS, MINIFS, MAXIFS: (aggregation range, then pairs).
template <Aggregate Kind>
EvalValue multiPair(Args args, const EvalContext& ctx) {
    if ((args.size() - 1) % 2 != 0) return EvalValue::error(ErrorCode::Value);
    auto range = requireRange(args[0]);
    if (!range) return EvalValue::error(ErrorCode::Value);
    std::vector<CriteriaPair> pairs;
    for (std::size_t i = 1; i < args.size(); i += 2) pairs.push_back({args[i], args[i + 1]});
    if (pairs[0].range.isRange()) {
        const RangeValue& crit = pairs[0].range.range();
        if (crit.rows() != range->rows() || crit.cols() != range->cols()) {
            return EvalValue::error(ErrorCode::Value);
        }
    }
    return aggregate(Kind, *range, std::move(pairs), ctx);
}

constexpr std::u16string_view Aggregates = u"Conditionally aggregates the cells that meet the criteria.";

constexpr FunctionSpec Table[] = {
    // name          min max        category                volatile body                           lazy     sig / desc
    {u"AVERAGEIF",   2,  3,         Category::Statistical, false, singlePair<Aggregate::Average>, nullptr, u"range, criteria, [sum_range]", Aggregates},
    {u"AVERAGEIFS",  3,  Unbounded, Category::Statistical, false, multiPair<Aggregate::Average>,  nullptr, u"average_range, criteria_range1, criteria1, ...", Aggregates},
    {u"COUNTIF",     2,  2,         Category::Statistical, false, countif,                        nullptr, u"range, criteria", u"Counts the number of cells that meet a criterion."},
    {u"COUNTIFS",    2,  Unbounded, Category::Statistical, false, countifs,                       nullptr, u"criteria_range1, criteria1, ...", u"Counts the cells that meet multiple criteria."},
    {u"MAXIFS",      3,  Unbounded, Category::Statistical, false, multiPair<Aggregate::Max>,      nullptr, u"average_range, criteria_range1, criteria1, ...", Aggregates},
    {u"MINIFS",      3,  Unbounded, Category::Statistical, false, multiPair<Aggregate::Min>,      nullptr, u"average_range, criteria_range1, criteria1, ...", Aggregates},
    {u"SUMIF",       2,  3,         Category::Math,        false, singlePair<Aggregate::Sum>,     nullptr, u"range, criteria, [sum_range]", Aggregates},
    {u"SUMIFS",      3,  Unbounded, Category::Math,        false, multiPair<Aggregate::Sum>,      nullptr, u"sum_range, criteria_range1, criteria1, ...", Aggregates},
};

}  // namespace

std::span<const FunctionSpec> conditionalFunctions() { return Table; }

}  // namespace cellora
