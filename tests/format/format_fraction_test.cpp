// Fractions: mixed and improper, fixed denominators, literals around them, and the closest
// fraction found without trying every denominator.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "format/format_render.h"
#include "format_test_util.h"

using namespace cellora;
using cellora::test::formatted;

TEST(FormatFraction, MixedAndImproper) {
    struct Case {
        const char* code;
        double value;
        const char* want;
    };
    const Case cases[] = {
        {"# ?/?", 0.333, "1/3"},
        {"# ?/?", 1.5, "1 1/2"},
        {"# ?/?", 0.5, "1/2"},
        {"# ?/?", 2, "2 "},
        {"# ?/?", 0, "0"},
        {"# ?/?", 0.99, "1 "},  // 99/100 is nearer to 1 than to any ninth
        {"# ?/?", 0.04, "0"},
        {"# ?/?", -1.5, "-1 1/2"},
        {"# ?\?/??", 0.1234, "10/81"},
        {"# ?\?/??", 3.14159265, "3 14/99"},
        {"# ??\?/???", 3.14159265, "3 16/113"},
        {"?/???", 3.14159265, "355/113"},
        {"?/?", 1.5, "3/2"},
        {"?/?", 2, "2/1"},
        {"?/?", 0, "0"},
        {"?\?/??", 1.5, "3/2"},  // several numerator placeholders are still one numerator
        {"0/0", 0.75, "3/4"},
        // Fixed denominators are kept, not reduced.
        {"# ?/8", 0.3, "2/8"},
        {"# ?/16", 1.3, "1 5/16"},
        {"# ?/10", 0.3, "3/10"},
        {"# ?\?/100", 0.25, "25/100"},
        {"?/4", 1.25, "5/4"},
        {"# ?/4", 0.9, "1 "},
        // Literals stay around the number, and a second section drops the sign.
        {"# ?/?;(# ?/?)", -1.5, "(1 1/2)"},
        {"# ?/?;(# ?/?)", 1.5, "1 1/2"},
        {"\"$\"# ?/?", -0.5, "-$1/2"},
        {"# ?/?\" in\"", 2.25, "2 1/4 in"},
        {"[Blue]# ?/?", 0.5, "1/2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.value, c.code), c.want) << c.code << " " << c.value;
    }
    EXPECT_EQ(cellora::test::colorOf(0.5, "[Blue]# ?/?"), "#0000ff");
}

TEST(FormatFraction, ManyDenominatorDigitsStayExactAndFast) {
    // Twelve denominator digits: trying every denominator would take 10^12 steps. The answer is
    // the smallest denominator within 1e-12 of the value.
    EXPECT_EQ(formatted(0.123456789, "?/????????????"), "1355469/10979299");
    EXPECT_EQ(formatted(0.5, "?/??????????????????????????"), "1/2");
    // The double nearest pi is itself a fraction over 2^48; the smallest denominator within
    // 1e-12 of it is the convergent 4272943/1360120.
    EXPECT_EQ(formatted(M_PI, "?/?????????????????"), "4272943/1360120");
}

namespace {

// Every denominator in turn, the reference the continued-fraction search must agree with.
Fraction tryEveryDenominator(double r, int64_t maxDen) {
    Fraction best;
    double bestError = r;
    for (int64_t q = 1; q <= maxDen; ++q) {
        const int64_t p = static_cast<int64_t>(std::floor(r * static_cast<double>(q) + 0.5));
        const double error = std::fabs(r - static_cast<double>(p) / static_cast<double>(q));
        if (error < bestError - 1e-12) {
            best = {p, q};
            bestError = error;
        }
    }
    return best;
}

}  // namespace

TEST(FormatFraction, ClosestFractionMatchesTryingEveryDenominator) {
    std::mt19937_64 rng(20240314);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> values = {0.5,       1.0 / 3,   2.0 / 3,  1.0 / 18, 0.05,   0.95,
                                  0.999,     0.9999,    1e-4,     1e-12,    0.0625, 0.1234,
                                  0.3183099, 0.7071068, 0.001001, 0.4995,   0.0005, 0.5005};
    for (int i = 0; i < 3000; ++i) values.push_back(uniform(rng));
    // Midpoints between neighbouring fractions, where the smaller denominator must win.
    for (int q = 2; q < 40; ++q) values.push_back((1.0 / q + 1.0 / (q + 1)) / 2);
    for (int64_t maxDen : {9, 99, 999}) {
        for (double r : values) {
            const Fraction want = tryEveryDenominator(r, maxDen);
            const Fraction got = bestFraction(r, maxDen);
            ASSERT_EQ(got.p * want.q, want.p * got.q) << r << " under " << maxDen;
            ASSERT_EQ(got.q, want.q) << r << " under " << maxDen;
        }
    }
}
