// Information functions. Each reads the value of its argument (a range is reduced by implicit
// intersection, so ISBLANK(A1) sees A1 itself), and the IS functions never return an error.

#include <cmath>

#include "formula/args.h"

namespace cellora {

namespace {

// Each IS function is one instance of this template over a predicate. The argument is reduced to
// one value by argValue, and the predicate's answer is wrapped as a logical, so an error argument
// is tested rather than passed on.
template <bool (*Test)(const Value&)>
EvalValue is(Args args, const EvalContext& ctx) {
    return Value::logical(Test(argValue(args[0], ctx)));
}

bool number(const Value& v) {
    return v.isNumber();
}
bool text(const Value& v) {
    return v.isText();
}
// This is the plain negation of the text test, so a blank, a number, a logical and an error all
// give TRUE.
bool nonText(const Value& v) {
    return !v.isText();
}
bool logical(const Value& v) {
    return v.isLogical();
}
bool blank(const Value& v) {
    return v.isBlank();
}  // the empty text is not blank
bool error(const Value& v) {
    return v.isError();
}
// Every error except #N/A counts, so ISERR(NA()) is FALSE while ISERROR(NA()) is TRUE.
bool errorButNA(const Value& v) {
    return v.isError() && v.asError() != ErrorCode::NA;
}
bool na(const Value& v) {
    return v.isError() && v.asError() == ErrorCode::NA;
}

// ISEVEN and ISODD look at the integer part of the magnitude: ISEVEN(-3.5) is FALSE.
template <bool Odd>
EvalValue parity(Args args, const EvalContext& ctx) {
    auto x = argNumber(args[0], ctx);
    // Unlike the predicate tests, an argument that does not convert to a number returns its
    // conversion error.
    if (!x.ok()) return EvalValue::error(*x.error);
    // The sign and the fraction are dropped first: -4.7 gives fabs 4.7, floor 4, fmod 0, so it
    // counts as even.
    const bool odd = std::fmod(std::floor(std::fabs(x.value)), 2.0) == 1.0;
    return Value::logical(odd == Odd);
}

// Both arguments are ignored; the table gives NA no parameters.
EvalValue naOf(Args, const EvalContext&) {
    return EvalValue::error(ErrorCode::NA);
}

EvalValue n(Args args, const EvalContext& ctx) {
    const Value v = argValue(args[0], ctx);
    // An error passes through unchanged rather than being converted.
    if (v.isNumber() || v.isError()) return v;
    if (v.isLogical()) return EvalValue::number(v.asLogical() ? 1 : 0);
    // Text and blank both fall through to 0.
    return EvalValue::number(0);
}

constexpr std::u16string_view One = u"value";

// clang-format off
constexpr FunctionSpec Table[] = {
    // name        min max category               volatile body               lazy     sig        desc
    {u"ISBLANK",   1,  1,  Category::Information, false, is<blank>,          nullptr, One,       u"Returns TRUE if the value is blank."},
    {u"ISERR",     1,  1,  Category::Information, false, is<errorButNA>,     nullptr, One,       u"Returns TRUE if the value is an error other than #N/A."},
    {u"ISERROR",   1,  1,  Category::Information, false, is<error>,          nullptr, One,       u"Returns TRUE if the value is any error value."},
    {u"ISEVEN",    1,  1,  Category::Information, false, parity<false>,      nullptr, u"number", u"Returns TRUE if the number is even."},
    {u"ISLOGICAL", 1,  1,  Category::Information, false, is<logical>,        nullptr, One,       u"Returns TRUE if the value is a logical value."},
    {u"ISNA",      1,  1,  Category::Information, false, is<na>,             nullptr, One,       u"Returns TRUE if the value is #N/A."},
    {u"ISNONTEXT", 1,  1,  Category::Information, false, is<nonText>,        nullptr, One,       u"Returns TRUE if the value is not text."},
    {u"ISNUMBER",  1,  1,  Category::Information, false, is<number>,         nullptr, One,       u"Returns TRUE if the value is a number."},
    {u"ISODD",     1,  1,  Category::Information, false, parity<true>,       nullptr, u"number", u"Returns TRUE if the number is odd."},
    {u"ISTEXT",    1,  1,  Category::Information, false, is<text>,           nullptr, One,       u"Returns TRUE if the value is text."},
    {u"N",         1,  1,  Category::Information, false, n,                  nullptr, One,       u"Returns a value converted to a number."},
    {u"NA",        0,  0,  Category::Information, false, naOf,               nullptr, u"",       u"Returns the error value #N/A."},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> informationFunctions() {
    return Table;
}

}  // namespace cellora
