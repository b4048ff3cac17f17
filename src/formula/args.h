#pragma once
// How function bodies read their arguments. The dispatcher has already checked the count; these
// helpers do the coercions and the range walking, so a body is a few lines over clean values.

#include <cassert>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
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

// --- Typed parameters ---------------------------------------------------------------------
//
// A body may declare its parameters by kind instead of taking `Args`; `typed<body>` in the
// family's table then reads the arguments left to right, as a body would, and answers the first
// error met without calling the body. The kinds:
//
//   double              a number: one value (ranges and arrays intersected), text converted
//   Text                a text: one value, numbers and logicals converted
//   bool                a logical, through toBoolean
//   Value               one value of any kind; an error value is the result
//   const EvalValue&    the argument as given (range, array or value); an error value is the result
//   const EvalValue*    an optional argument as given, errors included; null when not given
//   NumberOr<D>         an optional number, D when not given
//   std::optional<T>    an optional parameter of one of the first four kinds, empty when not given
//   Args                the arguments not read yet; last, for a body that must check something
//                       before reading them (it reads them with `withArgs`)
//   const EvalContext&  the context; reads no argument
//
// A family may add a kind of its own: a type with `static Coerced<T> read(const EvalValue&, const
// EvalContext&)` (datetime.cpp's `Serial`). The table's argument counts must cover the required
// parameters.

// An optional number parameter whose default is D.
template <int D>
struct NumberOr {
    double value = D;
    operator double() const noexcept { return value; }
};

template <typename K>
struct Param {  // a family's own kind
    using Stored = K;
    static std::optional<ErrorCode> read(Stored& out, Args args, std::size_t& next,
                                         const EvalContext& ctx) {
        assert(next < args.size());
        auto r = K::read(args[next++], ctx);
        out = std::move(r.value);
        return r.error;
    }
    static K&& pass(Stored& s) { return std::move(s); }
};

// The one-value kinds share their reading; each names the coercion it applies.
template <typename T, Coerced<T> (*Read)(const EvalValue&, const EvalContext&)>
struct ScalarParam {
    using Stored = T;
    static std::optional<ErrorCode> read(Stored& out, Args args, std::size_t& next,
                                         const EvalContext& ctx) {
        assert(next < args.size());
        auto r = Read(args[next++], ctx);
        out = std::move(r.value);
        return r.error;
    }
    static T&& pass(Stored& s) { return std::move(s); }
};

Coerced<bool> argLogical(const EvalValue& arg, const EvalContext& ctx);
// One value, its error as the failure.
Coerced<Value> argScalar(const EvalValue& arg, const EvalContext& ctx);

template <>
struct Param<double> : ScalarParam<double, argNumber> {};
template <>
struct Param<Text> : ScalarParam<Text, argText> {};
template <>
struct Param<bool> : ScalarParam<bool, argLogical> {};
template <>
struct Param<Value> : ScalarParam<Value, argScalar> {};

template <>
struct Param<EvalValue> {
    using Stored = const EvalValue*;
    static std::optional<ErrorCode> read(Stored& out, Args args, std::size_t& next,
                                         const EvalContext&) {
        assert(next < args.size());
        out = &args[next++];
        if (out->isError()) return out->scalar().asError();
        return std::nullopt;
    }
    static const EvalValue& pass(Stored s) { return *s; }
};

template <>
struct Param<const EvalValue*> {
    using Stored = const EvalValue*;
    static std::optional<ErrorCode> read(Stored& out, Args args, std::size_t& next,
                                         const EvalContext&) {
        out = next < args.size() ? &args[next++] : nullptr;
        return std::nullopt;
    }
    static const EvalValue* pass(Stored s) { return s; }
};

template <int D>
struct Param<NumberOr<D>> {
    using Stored = NumberOr<D>;
    static std::optional<ErrorCode> read(Stored& out, Args args, std::size_t& next,
                                         const EvalContext& ctx) {
        if (next >= args.size()) return std::nullopt;
        auto r = argNumber(args[next++], ctx);
        out.value = r.value;
        return r.error;
    }
    static Stored pass(Stored s) { return s; }
};

template <typename T>
struct Param<std::optional<T>> {
    using Stored = std::optional<T>;
    static std::optional<ErrorCode> read(Stored& out, Args args, std::size_t& next,
                                         const EvalContext& ctx) {
        if (next >= args.size()) return std::nullopt;
        typename Param<T>::Stored value{};
        auto error = Param<T>::read(value, args, next, ctx);
        out = std::move(value);
        return error;
    }
    static Stored&& pass(Stored& s) { return std::move(s); }
};

template <>
struct Param<Args> {
    using Stored = Args;
    static std::optional<ErrorCode> read(Stored& out, Args args, std::size_t& next,
                                         const EvalContext&) {
        out = next < args.size() ? args.subspan(next) : Args();
        next = args.size();
        return std::nullopt;
    }
    static Args pass(Stored s) { return s; }
};

template <>
struct Param<EvalContext> {
    using Stored = const EvalContext*;
    static std::optional<ErrorCode> read(Stored& out, Args, std::size_t&, const EvalContext& ctx) {
        out = &ctx;
        return std::nullopt;
    }
    static const EvalContext& pass(Stored s) { return *s; }
};

namespace detail {

template <typename... Ps>
struct ParamList {};

template <typename F>
struct ParamsOf : ParamsOf<decltype(&F::operator())> {};  // a lambda
template <typename... Ps>
struct ParamsOf<EvalValue (*)(Ps...)> {
    using type = ParamList<Ps...>;
};
template <typename C, typename R, typename... Ps>
struct ParamsOf<R (C::*)(Ps...) const> {
    using type = ParamList<Ps...>;
};

template <typename F, typename... Ps, std::size_t... I>
EvalValue readThenCall(F&& f, [[maybe_unused]] Args args, [[maybe_unused]] const EvalContext& ctx,
                       ParamList<Ps...>, std::index_sequence<I...>) {
    std::tuple<typename Param<std::remove_cvref_t<Ps>>::Stored...> read{};
    [[maybe_unused]] std::size_t next = 0;
    std::optional<ErrorCode> error;
    // Left to right, stopping at the first error, as a body reading them by hand would.
    static_cast<void>((
        ... || (error = Param<std::remove_cvref_t<Ps>>::read(std::get<I>(read), args, next, ctx))));
    if (error) return EvalValue::error(*error);
    return f(Param<std::remove_cvref_t<Ps>>::pass(std::get<I>(read))...);
}

template <typename F, typename... Ps>
EvalValue readThenCall(F&& f, Args args, const EvalContext& ctx, ParamList<Ps...> params) {
    return readThenCall(std::forward<F>(f), args, ctx, params, std::index_sequence_for<Ps...>{});
}

template <auto Body>
EvalValue typedBody(Args args, const EvalContext& ctx) {
    return readThenCall(Body, args, ctx, typename ParamsOf<decltype(Body)>::type{});
}

}  // namespace detail

// The table's entry for a body with typed parameters.
template <auto Body>
inline constexpr EagerBody typed = &detail::typedBody<Body>;

// Reads `args` as the lambda's parameters and calls it, or answers the first error: for the
// arguments a body may read only after a check of its own.
template <typename F>
EvalValue withArgs(Args args, const EvalContext& ctx, F&& f) {
    return detail::readThenCall(std::forward<F>(f), args, ctx,
                                typename detail::ParamsOf<std::remove_cvref_t<F>>::type{});
}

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
