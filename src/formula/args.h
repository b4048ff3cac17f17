#pragma once
// How function bodies read their arguments. The dispatcher has already checked the count; these
// helpers do the coercions and the range walking, so a body is a few lines over clean values.

#include <optional>
#include <vector>

#include "core/coerce.h"
#include "formula/evaluator.h"
#include "formula/registry.h"

namespace cellora {

// A one-value parameter: ranges and arrays are reduced by implicit intersection.
inline Value argValue(const EvalValue& arg, const EvalContext& ctx) {
    return intersectValue(arg, ctx);
}
Coerced<double> argNumber(const EvalValue& arg, const EvalContext& ctx);
Coerced<Text> argText(const EvalValue& arg, const EvalContext& ctx);
// The argument when it is a range, else the error #VALUE!.
std::optional<RangeValue> requireRange(const EvalValue& arg);

// The SUM family's reading of its arguments: numbers in ranges and arrays, text and logicals
// there skipped; scalars converted, a blank scalar counting as 0. Stops at the first error of an
// array or scalar; a range's first error is returned after the range is walked.
template <typename Fn>
std::optional<ErrorCode> forEachNumber(Args args, const EvalContext& ctx, Fn&& fn);
Coerced<std::vector<double>> collectNumbers(Args args, const EvalContext& ctx);

// AND, OR and XOR: logicals, and numbers as TRUE unless 0, in ranges and arrays; scalars
// through toBoolean.
Coerced<std::vector<bool>> collectLogicals(Args args, const EvalContext& ctx);

template <typename Fn>
std::optional<ErrorCode> forEachNumber(Args args, const EvalContext&, Fn&& fn) {
    for (const EvalValue& arg : args) {
        if (arg.isRange()) {
            std::optional<ErrorCode> firstError;
            forEachValue(arg.range(), [&](const Value& v, int32_t, int32_t) {
                if (v.isNumber()) {
                    fn(v.asNumber());
                } else if (v.isError() && !firstError) {
                    firstError = v.asError();
                }
            });
            if (firstError) return firstError;
        } else if (arg.isArray()) {
            for (const Value& v : arg.array().cells) {
                if (v.isError()) return v.asError();
                if (v.isNumber()) fn(v.asNumber());
            }
        } else {
            const Value& v = arg.scalar();
            if (v.isError()) return v.asError();
            auto n = toNumber(v);
            if (!n.ok()) return n.error;
            fn(n.value);
        }
    }
    return std::nullopt;
}

}  // namespace cellora
