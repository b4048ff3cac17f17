/*
 * Turns a finite, non-negative double into its shortest decimal digits and exponent, then into
 * fixed-point digits rounded half away from zero. decimalDigits feeds toFixed, which rounds on
 * those digits. toFixedDirect works straight from the double and returns false whenever the
 * rounding could depend on the shortest digits; the caller then goes through decimalDigits and
 * toFixed.
 */
#include "format/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cellora {

DecimalDigits decimalDigits(double magnitude) noexcept {
    DecimalDigits x;
    if (magnitude == 0) return x;
    // Whole numbers are the common case and print without the shortest-round-trip search.
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        uint64_t u = static_cast<uint64_t>(magnitude);
        char tmp[20];
        int len = 0;
        while (u) {
            tmp[len++] = static_cast<char>('0' + u % 10);
            u /= 10;
        }
        for (int i = 0; i < len; ++i) x.d[i] = tmp[len - 1 - i];
        x.n = len;
        x.point = len;
        return x;
    }
    char tmp[40];
    // Scientific form without a precision is the shortest text that reads back as the same double.
    // For 0.0125 that is "1.25e-02", which gives digits "125" and exponent -2, so point is -1
    // (0.125 × 10^-1).
    const auto res = std::to_chars(tmp, tmp + sizeof tmp, magnitude, std::chars_format::scientific);
    const char* p = tmp;
    while (p < res.ptr && *p != 'e') {
        if (*p != '.') x.d[x.n++] = *p;
        ++p;
    }
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exp);
    while (x.n > 1 && x.d[x.n - 1] == '0') --x.n;
    x.point = exp + 1;
    return x;
}

bool toFixed(const DecimalDigits& x, int decimals, FixedDigits& out) noexcept {
    if (x.n > 0 && x.point > FixedDigits::MaxInt - 1) return false;
    const int intLen = x.n > 0 && x.point > 0 ? x.point : 0;
    const int total = intLen + decimals;
    const int shift = x.point - intLen;  // digit j of x sits at position j - shift
    char* b = out.buf + 1;
    for (int i = 0; i < total; ++i) {
        const int j = i + shift;
        b[i] = (j >= 0 && j < x.n) ? x.d[j] : '0';
    }
    // For 1.005 at two places: d is "1005" and point is 1, so b holds "100" and r is 3. Since d[3]
    // is '5', the last kept digit goes up, giving integer "1" and fraction "01".
    const int r = x.point + decimals;  // the first digit that is dropped
    bool carryOut = false;
    if (r >= 0 && r < x.n && x.d[r] >= '5') {
        int k = total - 1;
        while (k >= 0 && b[k] == '9') b[k--] = '0';
        if (k >= 0) {
            ++b[k];
        } else {
            carryOut = true;
        }
    }
    if (carryOut || intLen == 0) {
        // The digit in front is the carry, or the "0" of a number below one.
        out.buf[0] = carryOut ? '1' : '0';
        out.start = 0;
        out.intLen = intLen + 1;
    } else {
        out.start = 1;
        out.intLen = intLen;
    }
    out.fracLen = decimals;
    return true;
}

bool toFixedDirect(double magnitude, int decimals, FixedDigits& out) noexcept {
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals < 0 || decimals > 15) return false;
    const double y = magnitude * powers[decimals];
    if (!(y >= 0 && y < 4e15)) return false;
    const double whole = std::floor(y);
    const double above = y - whole;
    // A fraction lying within about y·2^-48 of one half could be tipped either way by earlier
    // roundings, so such values are left to the slower path.
    if (std::fabs(above - 0.5) <= y * 0x1p-48) return false;
    const uint64_t n = static_cast<uint64_t>(whole) + (above > 0.5);
    char digits[24];
    const int len = static_cast<int>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    const int pad = std::max(0, decimals + 1 - len);  // "0.05" has more digits than 5
    std::memset(out.buf, '0', static_cast<std::size_t>(pad));
    std::memcpy(out.buf + pad, digits, static_cast<std::size_t>(len));
    out.start = 0;
    out.intLen = pad + len - decimals;
    out.fracLen = decimals;
    return true;
}

}  // namespace cellora
