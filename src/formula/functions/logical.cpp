// Logical functions. IF, IFS, IFERROR, IFNA and SWITCH are lazy: they evaluate only the
// arguments they need.

#include "formula/args.h"

namespace cellora {

namespace {

EvalValue ifLazy(const LazyArgs& args, const EvalContext& ctx) {
    auto test = toBoolean(intersectValue(args[0], ctx));
    if (!test.ok()) return EvalValue::error(*test.error);
    if (test.value) return args[1];
    if (args.size() > 2) return args[2];
    return Value::logical(false);
}

template <bool OnlyNA>
EvalValue ifErrorLazy(const LazyArgs& args, const EvalContext& ctx) {
    EvalValue first = args[0];
    const Value v = intersectValue(first, ctx);
    const bool trigger = v.isError() && (!OnlyNA || v.asError() == ErrorCode::NA);
    return trigger ? args[1] : first;
}

constexpr FunctionSpec Table[] = {
    // name       min max category            volatile body     lazy                sig / desc
    {u"IF",       2,  3,  Category::Logical, false, nullptr, ifLazy,             u"logical_test, value_if_true, [value_if_false]", u"Checks a condition and returns one value if TRUE, another if FALSE."},
    {u"IFERROR",  2,  2,  Category::Logical, false, nullptr, ifErrorLazy<false>, u"value, value_if_error", u"Returns a value you specify if a formula evaluates to an error."},
    {u"IFNA",     2,  2,  Category::Logical, false, nullptr, ifErrorLazy<true>,  u"value, value_if_na", u"Returns a value you specify if the formula returns #N/A."},
};

}  // namespace

std::span<const FunctionSpec> logicalFunctions() { return Table; }

}  // namespace cellora
