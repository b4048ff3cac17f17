// Rounding on decimal digits, and the shortcut that rounds straight from the double.

#include "format/decimal_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace cellora;

namespace {

// Puts a point between the integer and fraction digits even when the fraction is empty, so a
// result at zero decimals reads like "3.".
std::string fixedText(const FixedDigits& f) {
    return std::string(f.integer()) + "." + std::string(f.fraction());
}

// Reference path: the shortest decimal digits of the double first, then rounding on those digits;
// a failed toFixed fails the test.
std::string viaDigits(double m, int decimals) {
    FixedDigits f;
    EXPECT_TRUE(toFixed(decimalDigits(m), decimals, f));
    return fixedText(f);
}

}  // namespace

TEST(FormatDigits, RoundsTheShortestDecimalHalfUp) {
    struct Case {
        double value;
        int decimals;
        const char* want;
    };
    const Case cases[] = {
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {2.5, 0, "3."},
        {0.0005, 3, "0.001"},
        {0.0004, 3, "0.000"},
        {9.995, 2, "10.00"},
        {0.996, 2, "1.00"},
        {0, 2, "0.00"},
        {123456789, 0, "123456789."},
        {1e21, 1, "1000000000000000000000.0"},
        {5e-7, 6, "0.000001"},
        {0.1, 20, "0.10000000000000000000"},
    };
    // 1.005 at two decimals gives "1.01" because rounding works on the shortest decimal "1.005",
    // not on the binary double, which lies just below it.
    for (const auto& c : cases) EXPECT_EQ(viaDigits(c.value, c.decimals), c.want) << c.value;
}

TEST(FormatDigits, DirectRoundingAgreesWithDecimalDigits) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> exponent(-12, 16);
    std::uniform_int_distribution<int64_t> cents(0, 100000000);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) values.push_back(std::pow(10.0, exponent(rng)));
    // Decimal-looking values sit exactly on the halves that binary rounding gets wrong.
    for (int i = 0; i < 20000; ++i) {
        const double k = static_cast<double>(cents(rng));
        values.push_back(k / 1000);
        values.push_back(k / 1000 + 0.0005);
        values.push_back(k / 100000);
    }
    int direct = 0;
    for (double m : values) {
        for (int decimals = 0; decimals <= 15; ++decimals) {
            FixedDigits f;
            // The shortcut may decline a value and decimals pair; only the results it accepts are
            // compared.
            if (!toFixedDirect(m, decimals, f)) continue;
            ++direct;
            ASSERT_EQ(fixedText(f), viaDigits(m, decimals)) << m << " at " << decimals;
        }
        FixedDigits f;
        // Multiplying by 100 in binary and rounding must agree with moving the shortest digits'
        // point two places right and rounding there, the way a percent is shown.
        if (toFixedDirect(m * 100, 2, f)) {  // as a percent
            DecimalDigits d = decimalDigits(m);
            d.point += 2;
            FixedDigits g;
            toFixed(d, 2, g);
            ASSERT_EQ(fixedText(f), fixedText(g)) << m << " as a percent";
        }
    }
    EXPECT_GT(direct, 300000);  // the shortcut serves most values
}
