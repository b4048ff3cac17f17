// Logical functions. IF, IFS, IFERROR, IFNA and SWITCH are lazy: they evaluate only the
// arguments they need, so an error in an unchosen branch never surfaces.

#include <algorithm>

#include "formula/args.h"

namespace cellora {

namespace {

// A test as IF reads it: the value, intersected, through toBoolean ("yes" is #VALUE!).
Coerced<bool> testOf(const EvalValue& v, const EvalContext& ctx) {
    return toBoolean(intersectValue(v, ctx));
}

EvalValue ifLazy(const LazyArgs& args, const EvalContext& ctx) {
    // Only the test is evaluated before a branch is chosen; a test that fails to convert returns
    // its error and neither branch is touched.
    auto test = testOf(args[0], ctx);
    if (!test.ok()) return EvalValue::error(*test.error);
    // Only the chosen branch is returned, so the other is never indexed and its errors never
    // surface.
    if (test.value) return args[1];
    if (args.size() > 2) return args[2];
    // With no value_if_false given, a false test yields FALSE.
    return Value::logical(false);
}

EvalValue ifsLazy(const LazyArgs& args, const EvalContext& ctx) {
    // Tests and values must come in pairs: IFS(A1>0, 1, A2>0) has three arguments and is #VALUE!
    // before any test runs.
    if (args.size() % 2 != 0) return EvalValue::error(ErrorCode::Value);
    for (std::size_t i = 0; i < args.size(); i += 2) {
        // Tests are read in order and the first true one wins. A test that errors stops the walk,
        // even if a later test would have been true.
        auto test = testOf(args[i], ctx);
        if (!test.ok()) return EvalValue::error(*test.error);
        if (test.value) return args[i + 1];
    }
    // When no test is true, the result is #N/A.
    return EvalValue::error(ErrorCode::NA);
}

// IFERROR, and IFNA when only #N/A should trigger. The first value is returned as it came, so
// a range stays a range.
template <bool OnlyNA>
EvalValue ifErrorLazy(const LazyArgs& args, const EvalContext& ctx) {
    // The argument is kept as given; only the intersected copy is used to decide, so a range
    // result is returned whole.
    EvalValue first = args[0];
    const Value v = intersectValue(first, ctx);
    // IFNA over #DIV/0! does not trigger and returns #DIV/0!, while IFERROR over the same value
    // returns its second argument.
    const bool trigger = v.isError() && (!OnlyNA || v.asError() == ErrorCode::NA);
    return trigger ? args[1] : first;
}

// Matches as comparison does: text ignores case and a blank expression matches 0.
EvalValue switchLazy(const LazyArgs& args, const EvalContext& ctx) {
    const Value expr = intersectValue(args[0], ctx);
    // An error in the expression is returned before any case is compared.
    if (expr.isError()) return expr;
    std::size_t i = 1;
    // Cases are consumed as value and result pairs. SWITCH(x, 1, "a", 2, "b", "z") has six
    // arguments: i runs 1 and 3, then i = 5 is the leftover default. With five arguments i ends at
    // 5, equal to the size, so there is no default.
    for (; i + 1 < args.size(); i += 2) {
        if (compareValues(expr, intersectValue(args[i], ctx)) == 0) return args[i + 1];
    }
    if (i < args.size()) return args[i];  // the default
    // Neither a match nor a default gives #N/A.
    return EvalValue::error(ErrorCode::NA);
}

enum class Fold { All, Any, Odd };

template <Fold Kind>
EvalValue logicalFold(Args args, const EvalContext& ctx) {
    auto logicals = collectLogicals(args, ctx);
    if (!logicals.ok()) return EvalValue::error(*logicals.error);
    const auto& v = logicals.value;
    // Only the number of TRUE values matters to all three folds.
    const auto trues = std::count(v.begin(), v.end(), true);
    // XOR is decided before the empty check, so when no logicals are collected it is FALSE rather
    // than #VALUE!.
    if (Kind == Fold::Odd) return Value::logical(trues % 2 == 1);
    // AND and OR with no logical collected from their arguments give #VALUE!.
    if (v.empty()) return EvalValue::error(ErrorCode::Value);
    // AND is TRUE only when every collected logical is TRUE.
    if (Kind == Fold::All) return Value::logical(trues == static_cast<std::ptrdiff_t>(v.size()));
    return Value::logical(trues > 0);
}

EvalValue notOf(Args args, const EvalContext& ctx) {
    // The argument is intersected to one value and converted as IF's test is, so an unconvertible
    // value returns its error.
    auto b = toBoolean(argValue(args[0], ctx));
    if (!b.ok()) return EvalValue::error(*b.error);
    return Value::logical(!b.value);
}

template <bool B>
EvalValue constant(Args, const EvalContext&) {
    return Value::logical(B);
}

constexpr std::u16string_view Logicals = u"logical1, [logical2], ...";

// clang-format off
constexpr FunctionSpec Table[] = {
    // name      min max        category           volatile body                    lazy                sig                                                                desc
    {u"AND",     1,  Unbounded, Category::Logical, false, logicalFold<Fold::All>, nullptr,            Logicals,                                                          u"Returns TRUE if all arguments are TRUE."},
    {u"FALSE",   0,  0,         Category::Logical, false, constant<false>,        nullptr,            u"",                                                               u"Returns the logical value FALSE."},
    {u"IF",      2,  3,         Category::Logical, false, nullptr,                ifLazy,             u"logical_test, value_if_true, [value_if_false]",                 u"Checks a condition and returns one value if TRUE, another if FALSE."},
    {u"IFERROR", 2,  2,         Category::Logical, false, nullptr,                ifErrorLazy<false>, u"value, value_if_error",                                          u"Returns a value you specify if a formula evaluates to an error."},
    {u"IFNA",    2,  2,         Category::Logical, false, nullptr,                ifErrorLazy<true>,  u"value, value_if_na",                                             u"Returns a value you specify if the formula returns #N/A."},
    {u"IFS",     2,  Unbounded, Category::Logical, false, nullptr,                ifsLazy,            u"logical_test1, value_if_true1, ...",                             u"Checks multiple conditions and returns the first match."},
    {u"NOT",     1,  1,         Category::Logical, false, notOf,                  nullptr,            u"logical",                                                        u"Reverses the logic of its argument."},
    {u"OR",      1,  Unbounded, Category::Logical, false, logicalFold<Fold::Any>, nullptr,            Logicals,                                                          u"Returns TRUE if any argument is TRUE."},
    {u"SWITCH",  3,  Unbounded, Category::Logical, false, nullptr,                switchLazy,         u"expression, value1, result1, [default_or_value2, result2], ...", u"Evaluates an expression against a list of values and returns the matching result."},
    {u"TRUE",    0,  0,         Category::Logical, false, constant<true>,         nullptr,            u"",                                                               u"Returns the logical value TRUE."},
    {u"XOR",     1,  Unbounded, Category::Logical, false, logicalFold<Fold::Odd>, nullptr,            Logicals,                                                          u"Returns a logical exclusive OR of all arguments."},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> logicalFunctions() {
    return Table;
}

}  // namespace cellora
