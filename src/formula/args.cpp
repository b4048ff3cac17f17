/*
 * Adapters that turn evaluated arguments into the coerced values function bodies use. The
 * one-value readers reduce ranges and arrays by implicit intersection, then coerce, reporting
 * failure in the Coerced error. collectNumbers and collectLogicals walk every argument into a
 * vector and stop at the first error.
 */
#include "formula/args.h"

namespace cellora {

Coerced<double> argNumber(const EvalValue& arg, const EvalContext& ctx) {
    if (arg.isScalar()) return toNumber(arg.scalar());
    return toNumber(intersectValue(arg, ctx));
}

Coerced<Text> argText(const EvalValue& arg, const EvalContext& ctx) {
    if (arg.isScalar()) return toText(arg.scalar());
    return toText(intersectValue(arg, ctx));
}

Coerced<bool> argLogical(const EvalValue& arg, const EvalContext& ctx) {
    // Unlike argNumber and argText, there is no scalar shortcut: every argument goes through
    // intersectValue.
    return toBoolean(intersectValue(arg, ctx));
}

Coerced<Value> argScalar(const EvalValue& arg, const EvalContext& ctx) {
    // An error value is kept and also set as the failure, which makes a typed Value parameter
    // answer it.
    Coerced<Value> out{intersectValue(arg, ctx), std::nullopt};
    if (out.value.isError()) out.error = out.value.asError();
    return out;
}

std::optional<RangeValue> requireRange(const EvalValue& arg) {
    if (arg.isRange()) return arg.range();
    return std::nullopt;
}

Coerced<std::vector<double>> collectNumbers(Args args, const EvalContext& ctx) {
    Coerced<std::vector<double>> out;
    out.error = forEachNumber(args, ctx, [&](double d) { out.value.push_back(d); });
    return out;
}

Coerced<std::vector<bool>> collectLogicals(Args args, const EvalContext&) {
    Coerced<std::vector<bool>> out;
    auto take = [&](const Value& v, std::optional<ErrorCode>& firstError) {
        if (v.isLogical()) {
            out.value.push_back(v.asLogical());
        } else if (v.isNumber()) {
            out.value.push_back(v.asNumber() != 0);
        } else if (v.isError() && !firstError) {
            firstError = v.asError();
        }
    };
    for (const EvalValue& arg : args) {
        // Per argument: a range or array is walked to its end, text and blanks skipped, and only
        // then does its first error end the collection.
        std::optional<ErrorCode> firstError;
        if (arg.isRange()) {
            forEachValue(arg.range(),
                         [&](const Value& v, int32_t, int32_t) { take(v, firstError); });
        } else if (arg.isArray()) {
            for (const Value& v : arg.array().cells) take(v, firstError);
        } else {
            // A scalar that toBoolean rejects ends the collection at once; values gathered so far
            // stay in out.value.
            auto b = toBoolean(arg.scalar());
            if (!b.ok()) {
                out.error = b.error;
                return out;
            }
            out.value.push_back(b.value);
        }
        if (firstError) {
            out.error = firstError;
            return out;
        }
    }
    return out;
}

}  // namespace cellora
