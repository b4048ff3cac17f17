// Math and trigonometry.

#include <cmath>
#include <random>

#include "formula/args.h"
#include "formula/functions/random.h"

namespace cellora {

namespace {

EvalValue sum(Args args, const EvalContext& ctx) {
    double total = 0;
    if (auto e = forEachNumber(args, ctx, [&](double d) { total += d; })) return EvalValue::error(*e);
    return EvalValue::number(roundToSignificant(total, 15));
}

EvalValue abs(Args args, const EvalContext& ctx) {
    auto x = argNumber(args[0], ctx);
    if (!x.ok()) return EvalValue::error(*x.error);
    return EvalValue::number(std::fabs(x.value));
}

// ROUND, ROUNDUP and ROUNDDOWN share the scaling; 15 significant digits absorb binary error
// such as 1.005 * 100 = 100.49999...
template <double (*Step)(double)>
EvalValue roundWith(Args args, const EvalContext& ctx) {
    auto x = argNumber(args[0], ctx);
    if (!x.ok()) return EvalValue::error(*x.error);
    auto d = argNumber(args[1], ctx);
    if (!d.ok()) return EvalValue::error(*d.error);
    const double m = std::pow(10.0, std::trunc(d.value));
    const double a = roundToSignificant(std::fabs(x.value) * m, 15);
    const double s = Step(a);
    const double r = (x.value < 0 ? -s : s) / m;
    return EvalValue::number(r == 0 ? 0 : r);
}

double halfUp(double a) { return std::floor(a + 0.5); }
double up(double a) { return std::ceil(a); }
double down(double a) { return std::floor(a); }

EvalValue rand(Args, const EvalContext&) { return EvalValue::number(uniformRandom()); }

constexpr FunctionSpec Table[] = {
    // name         min max  category        volatile  body                 lazy     sig / desc
    {u"ABS",        1,  1,  Category::Math, false, abs,                 nullptr, u"number", u"Returns the absolute value of a number."},
    {u"RAND",       0,  0,  Category::Math, true,  rand,                nullptr, u"", u"Returns a random number between 0 and 1."},
    {u"ROUND",      2,  2,  Category::Math, false, roundWith<halfUp>,   nullptr, u"number, num_digits", u"Rounds a number to a specified number of digits."},
    {u"ROUNDDOWN",  2,  2,  Category::Math, false, roundWith<down>,     nullptr, u"number, num_digits", u"Rounds a number down, toward zero."},
    {u"ROUNDUP",    2,  2,  Category::Math, false, roundWith<up>,       nullptr, u"number, num_digits", u"Rounds a number up, away from zero."},
    {u"SUM",        1,  Unbounded, Category::Math, false, sum,          nullptr, u"number1, [number2], ...", u"Adds all the numbers in a range of cells."},
};

}  // namespace

std::span<const FunctionSpec> mathFunctions() { return Table; }

}  // namespace cellora
