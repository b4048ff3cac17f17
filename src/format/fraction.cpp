// Numbers as fractions ("# ?/?", "?/??", "# ?/8").
//
// The closest fraction under a bound on the denominator comes from the continued fraction of
// the value: every candidate is a convergent or a semiconvergent of it. That takes a few dozen
// steps for any bound, where trying every denominator would take 10^d steps for d placeholders,
// and it gives the same fraction as that search: the closest, the smaller denominator winning
// among fractions within 1e-12 of each other.

#include <algorithm>
#include <cmath>

#include "format/format_render.h"

namespace cellora {

namespace {

using Kind = FormatTokenKind;

// Denominators beyond 15 digits exceed what a double can tell apart.
int64_t largestDenominator(int digits) {
    int64_t q = 1;
    for (int i = 0; i < std::clamp(digits, 1, 15); ++i) q *= 10;
    return q - 1;
}

}  // namespace

Fraction bestFraction(double r, int64_t maxDen) noexcept {
    if (!(r > 0) || r >= 1 || maxDen < 1) return {};
    // Every numerator rounds to zero: 0/1 is as close as any fraction gets.
    if (r * static_cast<double>(maxDen) < 0.5) return {};
    // r is exactly m / 2^e, so the expansion runs exactly on those integers. The test above
    // keeps e within 104 bits (r >= 0.5 / 1e15), and the expansion within 160 terms.
    using u128 = unsigned __int128;
    int e2 = 0;
    const double frac = std::frexp(r, &e2);
    uint64_t m = static_cast<uint64_t>(std::ldexp(frac, 53));
    int e = 53 - e2;
    while ((m & 1) == 0 && e > 0) m >>= 1, --e;
    // r = [0; a1, a2, ...]: start from 1/r.
    u128 num = u128{1} << e;
    u128 den = m;

    // The partial quotients, up to the first convergent past the bound (that one capped).
    int64_t quot[200];
    int count = 0;
    int64_t p0 = 1, q0 = 0, p1 = 0, q1 = 1;
    bool exact = false;
    while (count < 200) {
        const u128 a = num / den;
        const int64_t room = (maxDen - q0) / q1;
        const int64_t a64 = a > static_cast<u128>(room) ? room + 1 : static_cast<int64_t>(a);
        quot[count++] = a64;
        if (a64 > room) break;
        const int64_t p2 = p0 + a64 * p1, q2 = q0 + a64 * q1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        const u128 rest = num - a * den;
        num = den;
        den = rest;
        if (den == 0) {
            exact = true;
            break;
        }
    }
    auto error = [r](int64_t p, int64_t q) {
        return std::fabs(r - static_cast<double>(p) / static_cast<double>(q));
    };
    // The closest fraction is the last convergent or the semiconvergent just within the bound.
    double closest = error(p1, q1);
    if (!exact) {
        const int64_t k = (maxDen - q0) / q1;
        closest = std::min(closest, error(p0 + k * p1, q0 + k * q1));
    }

    // Fractions within 1e-12 of the closest count as equally close, and the smallest
    // denominator among them wins. Walking the convergents and semiconvergents in order of
    // their denominators finds it; within one term they approach r from one side, so the
    // first one close enough is found by bisection.
    const double limit = closest + 1e-12;
    if (r <= limit) return {};
    p0 = 1, q0 = 0, p1 = 0, q1 = 1;
    for (int i = 0; i < count; ++i) {
        const int64_t room = (maxDen - q0) / q1;
        int64_t hi = std::min(quot[i], room);
        if (hi >= 1 && error(p0 + hi * p1, q0 + hi * q1) <= limit) {
            int64_t lo = 1;
            while (lo < hi) {
                const int64_t mid = lo + (hi - lo) / 2;
                if (error(p0 + mid * p1, q0 + mid * q1) <= limit) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            return {p0 + lo * p1, q0 + lo * q1};
        }
        if (quot[i] > room) break;
        const int64_t p2 = p0 + quot[i] * p1, q2 = q0 + quot[i] * q1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    }
    return {p1, q1};
}

void renderFraction(const FormatSection& s, double v, std::u16string& out) {
    const NumberLayout& L = s.layout;
    double m = std::fabs(v);
    for (int i = 0; i < L.percents && std::isfinite(m); ++i) m *= 100;
    if (!std::isfinite(m)) {
        out += u"#NUM!";
        return;
    }
    double whole = std::floor(m);
    const double r = m - whole;
    Fraction f;
    if (L.fixedDen > 0) {
        f.q = L.fixedDen;
        f.p = static_cast<int64_t>(std::floor(r * static_cast<double>(f.q) + 0.5));
    } else {
        f = bestFraction(r, largestDenominator(L.denDigits));
    }
    if (f.p == f.q) {
        whole += 1;
        f.p = 0;
    }

    const bool minus = v < 0;
    for (int32_t i = 0; i < L.firstDigit; ++i) {
        if (minus && i == L.minusBefore) out += u'-';
        appendTokenText(s, s.toks[i], v, out);
    }
    if (minus && L.minusBefore < 0) out += u'-';
    if (L.mixed) {
        if (whole != 0) {
            appendWhole(out, whole);
            for (int32_t i = L.intLast + 1; i < L.numStart; ++i) {
                appendTokenText(s, s.toks[i], v, out);
            }
        } else if (f.p == 0) {
            out += u'0';
        }
        if (f.p != 0) {
            appendPadded(out, f.p, 0);
            out += u'/';
            appendPadded(out, f.q, 0);
        }
    } else {
        const double numerator = static_cast<double>(f.p) + whole * static_cast<double>(f.q);
        appendWhole(out, numerator);
        if (numerator != 0) {
            out += u'/';
            appendPadded(out, f.q, 0);
        }
    }
    for (int32_t i = L.denEnd; i < static_cast<int32_t>(s.toks.size()); ++i) {
        if (s.toks[i].t != Kind::Comma) appendTokenText(s, s.toks[i], v, out);
    }
}

}  // namespace cellora
