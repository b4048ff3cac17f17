#pragma once
// Decimal digits of a double and rounding on them. Formats round the number the user sees, the
// shortest decimal text of the double, not its binary value: 1.005 rounds to 1.01 at two places
// even though the double lies a little below 1.005. No allocation: everything is on the stack.

#include <string_view>

namespace cellora {

// The shortest digits that read back as the same double: value = 0.d1 d2 ... dn × 10^point.
struct DecimalDigits {
    char d[24];
    int n = 0;  // 0 for zero
    int point = 0;
};

// `magnitude` is finite and not negative.
DecimalDigits decimalDigits(double magnitude) noexcept;

// A number in fixed form: at least one integer digit, then a fixed count of decimals.
struct FixedDigits {
    static constexpr int MaxInt = 400;
    static constexpr int MaxFrac = 100;
    char buf[MaxInt + MaxFrac + 2];
    int start = 0;
    int intLen = 0;
    int fracLen = 0;
    std::string_view integer() const noexcept { return {buf + start, std::size_t(intLen)}; }
    std::string_view fraction() const noexcept {
        return {buf + start + intLen, std::size_t(fracLen)};
    }
};

// Rounds half away from zero to `decimals` places (0 to MaxFrac). False when the integer part
// would exceed MaxInt digits, which only a code stacking many "%" signs can ask for.
bool toFixed(const DecimalDigits& x, int decimals, FixedDigits& out) noexcept;

// The same fixed form straight from the double, when rounding cannot depend on the decimal
// digits: the value in units of the last decimal is below 4e15 and not within a rounding error
// of a half. False otherwise, and the caller goes through decimalDigits and toFixed. `magnitude`
// may carry a few roundings already (a percent, a scaling): the margin allows for them.
bool toFixedDirect(double magnitude, int decimals, FixedDigits& out) noexcept;

}  // namespace cellora
