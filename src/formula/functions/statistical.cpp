// Statistics: averages, extremes, order statistics, dispersion and counting. The conditional
// aggregates (COUNTIF, SUMIFS, ...) live in conditional.cpp.
//
// Arguments are read as the SUM family reads them: ranges and arrays give only their numbers,
// scalars are converted, and the first error is the result. A direct reference to one cell is
// a range here, so AVERAGE(A1, 2) with A1 empty is 2. COUNT, COUNTA and COUNTBLANK keep their
// own rules for what counts (below).

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "formula/args.h"

namespace cellora {

namespace {

// The numbers of the arguments, or the error that stopped the reading.
using Numbers = Coerced<std::vector<double>>;

// A statistic over the numbers of all arguments.
template <EvalValue (*F)(std::vector<double>&)>
EvalValue ofNumbers(Args args, const EvalContext& ctx) {
    Numbers xs = collectNumbers(args, ctx);
    if (!xs.ok()) return EvalValue::error(*xs.error);
    return F(xs.value);
}

double total(const std::vector<double>& xs) {
    double s = 0;
    for (double x : xs) s += x;
    return s;
}

// --- Averages and extremes ---------------------------------------------------------------

EvalValue average(std::vector<double>& xs) {
    if (xs.empty()) return EvalValue::error(ErrorCode::Div0);
    return EvalValue::number(total(xs) / static_cast<double>(xs.size()));
}

EvalValue minOf(std::vector<double>& xs) {
    return EvalValue::number(xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end()));
}

EvalValue maxOf(std::vector<double>& xs) {
    return EvalValue::number(xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end()));
}

EvalValue median(std::vector<double>& xs) {
    if (xs.empty()) return EvalValue::error(ErrorCode::Num);
    const std::size_t mid = xs.size() / 2;
    std::nth_element(xs.begin(), xs.begin() + mid, xs.end());
    const double upper = xs[mid];
    if (xs.size() % 2 == 1) return EvalValue::number(upper);
    const double lower = *std::max_element(xs.begin(), xs.begin() + mid);
    return EvalValue::number((lower + upper) / 2);
}

// The number whose count first rose above every earlier count, in argument order: among
// numbers seen equally often, the one that reached that count first wins (MODE(1, 2, 2, 1)
// is 2). Nothing seen twice is #N/A.
EvalValue mode(std::vector<double>& xs) {
    std::unordered_map<double, int64_t> counts;
    int64_t best = 1;
    double winner = 0;
    for (double x : xs) {
        const int64_t c = ++counts[x];
        if (c > best) {
            best = c;
            winner = x;
        }
    }
    if (best < 2) return EvalValue::error(ErrorCode::NA);
    return EvalValue::number(winner);
}

// --- Order statistics --------------------------------------------------------------------

// LARGE and SMALL: the numbers of the first argument; k rounds up (SMALL(A1:A3, 1.5) is the
// second smallest).
template <bool Largest>
EvalValue kth(Args args, const EvalContext& ctx) {
    Numbers xs = collectNumbers(args.first(1), ctx);
    if (!xs.ok()) return EvalValue::error(*xs.error);
    auto k = argNumber(args[1], ctx);
    if (!k.ok()) return EvalValue::error(*k.error);
    auto& v = xs.value;
    if (k.value < 1 || k.value > static_cast<double>(v.size())) {
        return EvalValue::error(ErrorCode::Num);
    }
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(std::ceil(k.value) - 1);
    if (Largest) {
        std::nth_element(v.begin(), at, v.end(), std::greater<>());
    } else {
        std::nth_element(v.begin(), at, v.end());
    }
    return EvalValue::number(*at);
}

// Equal numbers share a rank. The order is ascending when a third argument is given and is
// anything but 0; an error or unconvertible text there also means ascending.
EvalValue rank(Args args, const EvalContext& ctx) {
    auto x = argNumber(args[0], ctx);
    if (!x.ok()) return EvalValue::error(*x.error);
    Numbers list = collectNumbers(args.subspan(1, 1), ctx);
    if (!list.ok()) return EvalValue::error(*list.error);
    bool ascending = false;
    if (args.size() > 2) {
        auto order = argNumber(args[2], ctx);
        ascending = !order.ok() || order.value != 0;
    }
    bool found = false;
    int64_t before = 0;
    for (double y : list.value) {
        found = found || y == x.value;
        if (ascending ? y < x.value : y > x.value) ++before;
    }
    if (!found) return EvalValue::error(ErrorCode::NA);
    return EvalValue::number(static_cast<double>(before + 1));
}

// --- Dispersion --------------------------------------------------------------------------

enum class Form { Sample, Population };

template <Form F, bool Root>
EvalValue dispersion(std::vector<double>& xs) {
    const double n = static_cast<double>(xs.size());
    const double divisor = F == Form::Sample ? n - 1 : n;
    if (divisor <= 0) return EvalValue::error(ErrorCode::Div0);
    const double mean = total(xs) / n;
    double squares = 0;
    for (double x : xs) squares += (x - mean) * (x - mean);
    const double variance = squares / divisor;
    return EvalValue::number(Root ? std::sqrt(variance) : variance);
}

// --- Counting ----------------------------------------------------------------------------

// Ranges and arrays count their numbers; a scalar counts when it is a number, a logical or
// text that converts to a number.
EvalValue count(Args args, const EvalContext&) {
    int64_t n = 0;
    for (const EvalValue& arg : args) {
        if (arg.isRange()) {
            forEachValue(arg.range(), [&](const Value& v, int32_t, int32_t) { n += v.isNumber(); });
        } else if (arg.isArray()) {
            for (const Value& v : arg.array().cells) n += v.isNumber();
        } else {
            const Value& v = arg.scalar();
            n += v.isNumber() || v.isLogical() || (v.isText() && toNumber(v).ok());
        }
    }
    return EvalValue::number(static_cast<double>(n));
}

// Ranges and arrays count every non-blank value (the empty text and errors included); a scalar
// argument always counts, even a missing one.
EvalValue counta(Args args, const EvalContext&) {
    int64_t n = 0;
    for (const EvalValue& arg : args) {
        if (arg.isRange()) {
            forEachValue(arg.range(), [&](const Value&, int32_t, int32_t) { ++n; });
        } else if (arg.isArray()) {
            for (const Value& v : arg.array().cells) n += !v.isBlank();
        } else {
            ++n;
        }
    }
    return EvalValue::number(static_cast<double>(n));
}

// The whole block counts, a whole column all its 1,048,576 cells; the empty text is blank here.
EvalValue countblank(Args args, const EvalContext&) {
    auto range = requireRange(args[0]);
    if (!range) return EvalValue::error(ErrorCode::Value);
    int64_t filled = 0;
    forEachValue(*range, [&](const Value& v, int32_t, int32_t) {
        filled += !(v.isText() && v.asText().empty());
    });
    return EvalValue::number(static_cast<double>(range->area() - filled));
}

constexpr std::u16string_view Nums = u"number1, [number2], ...";
constexpr std::u16string_view StdevText = u"Estimates standard deviation.";
constexpr std::u16string_view VarText = u"Estimates variance.";
constexpr auto Stat = Category::Statistical;

constexpr auto stdevS = ofNumbers<dispersion<Form::Sample, true>>;
constexpr auto stdevP = ofNumbers<dispersion<Form::Population, true>>;
constexpr auto varS = ofNumbers<dispersion<Form::Sample, false>>;
constexpr auto varP = ofNumbers<dispersion<Form::Population, false>>;

// clang-format off
constexpr FunctionSpec Table[] = {
    // name         min max        category        volatile body               lazy     sig                        desc
    {u"AVERAGE",    1,  Unbounded, Stat,           false, ofNumbers<average>, nullptr, Nums,                      u"Returns the average (arithmetic mean) of the arguments."},
    {u"COUNT",      1,  Unbounded, Stat,           false, count,              nullptr, u"value1, [value2], ...",  u"Counts how many numbers are in the list of arguments."},
    {u"COUNTA",     1,  Unbounded, Stat,           false, counta,             nullptr, u"value1, [value2], ...",  u"Counts how many values are in the list of arguments."},
    {u"COUNTBLANK", 1,  1,         Stat,           false, countblank,         nullptr, u"range",                  u"Counts the empty cells in a specified range."},
    {u"LARGE",      2,  2,         Stat,           false, kth<true>,          nullptr, u"array, k",               u"Returns the k-th largest value in a data set."},
    {u"MAX",        1,  Unbounded, Stat,           false, ofNumbers<maxOf>,   nullptr, Nums,                      u"Returns the largest value in a set of values."},
    {u"MEDIAN",     1,  Unbounded, Stat,           false, ofNumbers<median>,  nullptr, Nums,                      u"Returns the median of the given numbers."},
    {u"MIN",        1,  Unbounded, Stat,           false, ofNumbers<minOf>,   nullptr, Nums,                      u"Returns the smallest number in a set of values."},
    {u"MODE",       1,  Unbounded, Stat,           false, ofNumbers<mode>,    nullptr, Nums,                      u"Returns the most frequent value in a data set."},
    {u"RANK",       2,  3,         Stat,           false, rank,               nullptr, u"number, ref, [order]",   u"Returns the rank of a number in a list of numbers."},
    {u"SMALL",      2,  2,         Stat,           false, kth<false>,         nullptr, u"array, k",               u"Returns the k-th smallest value in a data set."},
    {u"STDEV",      1,  Unbounded, Stat,           false, stdevS,             nullptr, Nums,                      StdevText},
    {u"STDEV.P",    1,  Unbounded, Stat,           false, stdevP,             nullptr, Nums,                      StdevText},
    {u"STDEV.S",    1,  Unbounded, Stat,           false, stdevS,             nullptr, Nums,                      StdevText},
    {u"STDEVP",     1,  Unbounded, Category::None, false, stdevP,             nullptr, Nums,                      StdevText},
    {u"VAR",        1,  Unbounded, Stat,           false, varS,               nullptr, Nums,                      VarText},
    {u"VAR.P",      1,  Unbounded, Stat,           false, varP,               nullptr, Nums,                      VarText},
    {u"VAR.S",      1,  Unbounded, Stat,           false, varS,               nullptr, Nums,                      VarText},
    {u"VARP",       1,  Unbounded, Category::None, false, varP,               nullptr, Nums,                      VarText},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> statisticalFunctions() {
    return Table;
}

}  // namespace cellora
