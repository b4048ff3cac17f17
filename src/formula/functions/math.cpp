// Math and trigonometry.
//
// Quirks kept on purpose:
// - SUM rounds its total to 15 significant digits (SUM(0.1, 0.2) is exactly 0.3); PRODUCT,
//   SUMSQ and SUMPRODUCT do not round.
// - ROUND, ROUNDUP, ROUNDDOWN and TRUNC round the scaled magnitude to 15 significant digits
//   before the final step, so binary error (1.005 * 100 = 100.49999...) does not move a digit.
// - LOG is exact for exact powers of its base: base 10 uses the base-10 logarithm, any other
//   base rounds ln x / ln base to 15 significant digits (LOG(125, 5) is 3, not 3.0000000000000004).
// - EXP, PRODUCT and SUMSQ may overflow to an infinite number; only POWER turns that into #NUM!.
// - CEILING and FLOOR make no sign check between the number and the significance.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "formula/args.h"
#include "formula/functions/random.h"

namespace cellora {

namespace {

// x when the argument was inside the function's domain, else #NUM!.
EvalValue inDomain(bool ok, double x) {
    return ok ? EvalValue::number(x) : EvalValue::error(ErrorCode::Num);
}

// -0 is not a value a cell shows; keep it out of results.
EvalValue plain(double x) {
    return EvalValue::number(x == 0 ? 0 : x);
}

// One number argument.
template <EvalValue (*F)(double)>
EvalValue number1(Args args, const EvalContext& ctx) {
    auto x = argNumber(args[0], ctx);
    if (!x.ok()) return EvalValue::error(*x.error);
    return F(x.value);
}

// Two number arguments, read left to right; an absent second one is `Second`.
template <EvalValue (*F)(double, double), double Second = 0.0>
EvalValue number2(Args args, const EvalContext& ctx) {
    auto x = argNumber(args[0], ctx);
    if (!x.ok()) return EvalValue::error(*x.error);
    auto y = args.size() > 1 ? argNumber(args[1], ctx) : Coerced<double>{Second, {}};
    if (!y.ok()) return EvalValue::error(*y.error);
    return F(x.value, y.value);
}

// --- Sums and products -------------------------------------------------------------------

EvalValue sum(Args args, const EvalContext& ctx) {
    double total = 0;
    if (auto e = forEachNumber(args, ctx, [&](double d) { total += d; })) {
        return EvalValue::error(*e);
    }
    return EvalValue::number(roundToSignificant(total, 15));
}

EvalValue sumsq(Args args, const EvalContext& ctx) {
    double total = 0;
    if (auto e = forEachNumber(args, ctx, [&](double d) { total += d * d; })) {
        return EvalValue::error(*e);
    }
    return EvalValue::number(total);
}

EvalValue product(Args args, const EvalContext& ctx) {
    double total = 1;
    if (auto e = forEachNumber(args, ctx, [&](double d) { total *= d; })) {
        return EvalValue::error(*e);
    }
    return EvalValue::number(total);
}

// One SUMPRODUCT operand: the shape of the whole operand, and the part of it that can hold
// anything other than blanks (a range clipped to its sheet's used area).
struct Grid {
    int64_t rows = 1, cols = 1;
    ArrayRef filled;
    const Value* at(int64_t r, int64_t c) const {
        if (r >= filled->rows || c >= filled->cols) return nullptr;
        return &filled->at(static_cast<int32_t>(r), static_cast<int32_t>(c));
    }
};

Grid gridOf(const EvalValue& v) {
    Grid g;
    g.filled = rangeRows(v);
    if (v.isRange()) {
        g.rows = v.range().rows();
        g.cols = v.range().cols();
    } else {
        g.rows = g.filled->rows;
        g.cols = g.filled->cols;
    }
    return g;
}

EvalValue sumproduct(Args args, const EvalContext&) {
    std::vector<Grid> grids;
    grids.reserve(args.size());
    for (const EvalValue& arg : args) {
        grids.push_back(gridOf(arg));
        if (grids.back().rows != grids[0].rows || grids.back().cols != grids[0].cols) {
            return EvalValue::error(ErrorCode::Value);
        }
    }
    // Past every operand's filled part all elements are blank: products of 0, no errors.
    int64_t rows = 0, cols = 0;
    for (const Grid& g : grids) {
        rows = std::max<int64_t>(rows, g.filled->rows);
        cols = std::max<int64_t>(cols, g.filled->cols);
    }
    double total = 0;
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < cols; ++c) {
            double p = 1;
            for (const Grid& g : grids) {
                const Value* v = g.at(r, c);
                if (v && v->isError()) return EvalValue::error(v->asError());
                p *= v && v->isNumber() ? v->asNumber() : 0;
            }
            total += p;
        }
    }
    return EvalValue::number(total);
}

// --- Simple functions of one or two numbers ----------------------------------------------

// clang-format off
EvalValue absOf(double x) { return EvalValue::number(std::fabs(x)); }
EvalValue signOf(double x) { return EvalValue::number(x > 0 ? 1 : x < 0 ? -1 : 0); }
EvalValue intOf(double x) { return plain(std::floor(x)); }
EvalValue sqrtOf(double x) { return inDomain(x >= 0, std::sqrt(x)); }
EvalValue expOf(double x) { return EvalValue::number(std::exp(x)); }
EvalValue lnOf(double x) { return inDomain(x > 0, std::log(x)); }
EvalValue log10Of(double x) { return inDomain(x > 0, std::log10(x)); }
EvalValue sinOf(double x) { return EvalValue::number(std::sin(x)); }
EvalValue cosOf(double x) { return EvalValue::number(std::cos(x)); }
EvalValue tanOf(double x) { return EvalValue::number(std::tan(x)); }
EvalValue atanOf(double x) { return EvalValue::number(std::atan(x)); }
EvalValue degreesOf(double x) { return EvalValue::number(x * 180 / std::numbers::pi); }
EvalValue radiansOf(double x) { return EvalValue::number(x * std::numbers::pi / 180); }
// clang-format on

EvalValue logOf(double x, double base) {
    if (x <= 0 || base <= 0 || base == 1) return EvalValue::error(ErrorCode::Num);
    if (base == 10) return EvalValue::number(std::log10(x));
    return EvalValue::number(roundToSignificant(std::log(x) / std::log(base), 15));
}

// The result takes the sign of the divisor: MOD(-3, 2) is 1, MOD(3, -2) is -1.
EvalValue modOf(double x, double y) {
    if (y == 0) return EvalValue::error(ErrorCode::Div0);
    return plain(x - y * std::floor(x / y));
}

// The rules of the ^ operator: 0^0 is #NUM!, 0^negative #DIV/0!, a non-finite result #NUM!.
EvalValue powerOf(double x, double y) {
    return scalarOp(Op::Power, Value::number(x), Value::number(y));
}

// The 10^-12 keeps exact multiples from moving under binary error: FLOOR(0.7, 0.1) is 0.7.
EvalValue ceilingOf(double x, double s) {
    return s == 0 ? plain(0) : plain(std::ceil(x / s - 1e-12) * s);
}
EvalValue floorOf(double x, double s) {
    return s == 0 ? plain(0) : plain(std::floor(x / s + 1e-12) * s);
}

// --- Rounding ----------------------------------------------------------------------------

// clang-format off
double halfUp(double a) { return std::floor(a + 0.5); }
double up(double a) { return std::ceil(a); }
double down(double a) { return std::floor(a); }
// clang-format on

// ROUND, ROUNDUP, ROUNDDOWN and TRUNC: scale |x| so the kept digits are whole, take 15
// significant digits to absorb binary error (0.29 * 100 is 28.999999999999996), step to an
// integer, and scale back. Scaling by a power of ten above 1 is exact for the integers that
// come back, so a negative digit count multiplies rather than divides by a fraction.
template <double (*Step)(double)>
EvalValue roundTo(double x, double digits) {
    const double d = std::min(std::trunc(digits), 308.0);
    if (d < -308) return plain(0);  // every finite number is below half of 10^309
    const double m = std::pow(10.0, std::fabs(d));
    const double a = d >= 0 ? std::fabs(x) * m : std::fabs(x) / m;
    if (!std::isfinite(a)) return EvalValue::number(x);  // no digit of x lies that far right
    const double s = Step(roundToSignificant(a, 15));
    const double r = std::copysign(d >= 0 ? s / m : s * m, x);
    if (!std::isfinite(r)) return EvalValue::error(ErrorCode::Num);
    return plain(r);
}

// --- Random numbers ----------------------------------------------------------------------

EvalValue rand(Args, const EvalContext&) {
    return EvalValue::number(uniformRandom());
}

EvalValue randBetween(double bottom, double top) {
    const double lo = std::ceil(bottom), hi = std::floor(top);
    if (lo > hi) return EvalValue::error(ErrorCode::Num);
    return plain(lo + std::floor(uniformRandom() * (hi - lo + 1)));
}

EvalValue pi(Args, const EvalContext&) {
    return EvalValue::number(std::numbers::pi);
}

constexpr std::u16string_view Trig = u"Trigonometric function.";
constexpr std::u16string_view Numbers = u"number1, [number2], ...";

// clang-format off
constexpr FunctionSpec Table[] = {
    // name          min max        category        volatile body                           lazy     sig                        desc
    {u"ABS",         1,  1,         Category::Math, false, number1<absOf>,                  nullptr, u"number",                 u"Returns the absolute value of a number."},
    {u"ATAN",        1,  1,         Category::Math, false, number1<atanOf>,                 nullptr, u"number",                 Trig},
    {u"CEILING",     1,  2,         Category::Math, false, number2<ceilingOf, 1.0>,         nullptr, u"number, [significance]", u"Rounds a number up to the nearest multiple of significance."},
    {u"COS",         1,  1,         Category::Math, false, number1<cosOf>,                  nullptr, u"number",                 Trig},
    {u"DEGREES",     1,  1,         Category::Math, false, number1<degreesOf>,              nullptr, u"number",                 Trig},
    {u"EXP",         1,  1,         Category::Math, false, number1<expOf>,                  nullptr, u"number",                 u"Returns e raised to the power of a given number."},
    {u"FLOOR",       1,  2,         Category::Math, false, number2<floorOf, 1.0>,           nullptr, u"number, [significance]", u"Rounds a number down to the nearest multiple of significance."},
    {u"INT",         1,  1,         Category::Math, false, number1<intOf>,                  nullptr, u"number",                 u"Rounds a number down to the nearest integer."},
    {u"LN",          1,  1,         Category::Math, false, number1<lnOf>,                   nullptr, u"number",                 u"Returns the natural logarithm of a number."},
    {u"LOG",         1,  2,         Category::Math, false, number2<logOf, 10.0>,            nullptr, u"number, [base]",         u"Returns the logarithm of a number to a specified base."},
    {u"LOG10",       1,  1,         Category::Math, false, number1<log10Of>,                nullptr, u"number",                 u"Returns the base-10 logarithm of a number."},
    {u"MOD",         2,  2,         Category::Math, false, number2<modOf>,                  nullptr, u"number, divisor",        u"Returns the remainder after a number is divided by a divisor."},
    {u"PI",          0,  0,         Category::Math, false, pi,                              nullptr, u"",                       u"Returns the value of pi."},
    {u"POWER",       2,  2,         Category::Math, false, number2<powerOf>,                nullptr, u"number, power",          u"Returns the result of a number raised to a power."},
    {u"PRODUCT",     1,  Unbounded, Category::Math, false, product,                         nullptr, Numbers,                   u"Multiplies all the numbers given as arguments."},
    {u"RADIANS",     1,  1,         Category::Math, false, number1<radiansOf>,              nullptr, u"number",                 Trig},
    {u"RAND",        0,  0,         Category::Math, true,  rand,                            nullptr, u"",                       u"Returns a random number between 0 and 1."},
    {u"RANDBETWEEN", 2,  2,         Category::Math, true,  number2<randBetween>,            nullptr, u"bottom, top",            u"Returns a random integer between the numbers you specify."},
    {u"ROUND",       2,  2,         Category::Math, false, number2<roundTo<halfUp>>,        nullptr, u"number, num_digits",     u"Rounds a number to a specified number of digits."},
    {u"ROUNDDOWN",   2,  2,         Category::Math, false, number2<roundTo<down>>,          nullptr, u"number, num_digits",     u"Rounds a number down, toward zero."},
    {u"ROUNDUP",     2,  2,         Category::Math, false, number2<roundTo<up>>,            nullptr, u"number, num_digits",     u"Rounds a number up, away from zero."},
    {u"SIGN",        1,  1,         Category::Math, false, number1<signOf>,                 nullptr, u"number",                 u"Returns the sign of a number."},
    {u"SIN",         1,  1,         Category::Math, false, number1<sinOf>,                  nullptr, u"number",                 Trig},
    {u"SQRT",        1,  1,         Category::Math, false, number1<sqrtOf>,                 nullptr, u"number",                 u"Returns a positive square root."},
    {u"SUM",         1,  Unbounded, Category::Math, false, sum,                             nullptr, Numbers,                   u"Adds all the numbers in a range of cells."},
    {u"SUMPRODUCT",  1,  Unbounded, Category::Math, false, sumproduct,                      nullptr, u"array1, [array2], ...",  u"Returns the sum of the products of corresponding ranges or arrays."},
    {u"SUMSQ",       1,  Unbounded, Category::Math, false, sumsq,                           nullptr, Numbers,                   u"Returns the sum of the squares of the arguments."},
    {u"TAN",         1,  1,         Category::Math, false, number1<tanOf>,                  nullptr, u"number",                 Trig},
    // TRUNC is ROUNDDOWN with an optional digit count.
    {u"TRUNC",       1,  2,         Category::Math, false, number2<roundTo<down>>,          nullptr, u"number, [num_digits]",   u"Truncates a number to an integer."},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> mathFunctions() {
    return Table;
}

}  // namespace cellora
