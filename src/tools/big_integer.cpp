/*
 * Sign-and-magnitude integers on base-1e9 limbs, least significant first. addMagnitudes and
 * subtractMagnitudes work on the limb vectors without signs; operator+ chooses between them by the
 * two signs and magnitudes, operator- negates its right side and adds, and operator* scales by an
 * unsigned count. trim keeps zero with no limbs and no sign, which the defaulted == relies on.
 */
#include "tools/big_integer.h"

#include <algorithm>

namespace cellora {

BigInteger::BigInteger(int64_t v) {
    negative_ = v < 0;
    // Through unsigned arithmetic so that the most negative value does not overflow.
    uint64_t m = negative_ ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    while (m) {
        // 1234567890123 becomes the limbs {567890123, 1234}.
        limbs_.push_back(static_cast<uint32_t>(m % Base));
        m /= Base;
    }
}

BigInteger BigInteger::fromDigits(std::u16string_view digits) {
    BigInteger out;
    // Limbs are read from the end of the text, nine digits at a time.
    for (std::size_t end = digits.size(); end > 0;) {
        const std::size_t start = end >= 9 ? end - 9 : 0;
        uint32_t limb = 0;
        // Characters are taken as digits without a check. "12345678901" gives the limb 345678901,
        // then 12.
        for (std::size_t i = start; i < end; ++i) limb = limb * 10 + (digits[i] - u'0');
        out.limbs_.push_back(limb);
        end = start;
    }
    // Leading zeros leave zero limbs on top, which are trimmed, so "000" is zero.
    out.trim();
    return out;
}

std::u16string BigInteger::toText() const {
    if (limbs_.empty()) return u"0";
    std::u16string out = negative_ ? u"-" : u"";
    std::string top = std::to_string(limbs_.back());
    out.append(top.begin(), top.end());
    // Lower limbs are padded to nine digits, so the limbs {5, 1} print as "1000000005".
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
        std::string part = std::to_string(limbs_[i]);
        out.append(9 - part.size(), u'0');
        out.append(part.begin(), part.end());
    }
    return out;
}

void BigInteger::trim() noexcept {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    if (limbs_.empty()) negative_ = false;
}

int BigInteger::compareMagnitude(const BigInteger& a, const BigInteger& b) noexcept {
    // More limbs means a larger magnitude because trimmed values have no zero top limb.
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
}

BigInteger BigInteger::addMagnitudes(const BigInteger& a, const BigInteger& b) {
    BigInteger out;
    const std::size_t n = std::max(a.limbs_.size(), b.limbs_.size());
    out.limbs_.reserve(n + 1);
    uint32_t carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t sum = carry;
        if (i < a.limbs_.size()) sum += a.limbs_[i];
        if (i < b.limbs_.size()) sum += b.limbs_[i];
        // A sum is at most 2 × 999999999 + 1, which fits in 32 bits.
        carry = sum >= Base ? 1 : 0;
        out.limbs_.push_back(sum - carry * Base);
    }
    // 999999999 + 1 leaves the limb 0 and a carried 1: the limbs {0, 1}.
    if (carry) out.limbs_.push_back(carry);
    return out;
}

BigInteger BigInteger::subtractMagnitudes(const BigInteger& a, const BigInteger& b) {
    BigInteger out;
    out.limbs_.reserve(a.limbs_.size());
    int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        int64_t d = int64_t{a.limbs_[i]} - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0);
        borrow = d < 0 ? 1 : 0;
        // A limb of 0 minus 1 gives d = -1 and a borrow of 1, and stores 999999999.
        out.limbs_.push_back(static_cast<uint32_t>(d + borrow * Base));
    }
    // High limbs can become zero: 1000000000 - 1 leaves one limb.
    out.trim();
    return out;
}

BigInteger operator+(const BigInteger& a, const BigInteger& b) {
    if (a.negative_ == b.negative_) {
        BigInteger out = BigInteger::addMagnitudes(a, b);
        // Two negatives keep their sign; the isZero check keeps zero from becoming negative.
        out.negative_ = a.negative_ && !out.isZero();
        return out;
    }
    // Opposite signs: the larger magnitude keeps its sign.
    const bool aLarger = BigInteger::compareMagnitude(a, b) >= 0;
    BigInteger out =
        aLarger ? BigInteger::subtractMagnitudes(a, b) : BigInteger::subtractMagnitudes(b, a);
    // For -5 + 3, |-5| >= 3, 5 - 3 = 2 and a's sign gives -2; 5 + -5 is zero and not negative.
    out.negative_ = (aLarger ? a.negative_ : b.negative_) && !out.isZero();
    return out;
}

BigInteger operator-(const BigInteger& a, const BigInteger& b) {
    BigInteger negated = b;
    // Negating zero leaves it non-negative.
    negated.negative_ = !b.negative_ && !b.isZero();
    return a + negated;
}

BigInteger operator*(const BigInteger& a, uint64_t m) {
    BigInteger out;
    if (a.isZero() || m == 0) return out;
    // Limb by limb with a 128-bit carry: m may be as large as a fill count, a limb below 1e9.
    unsigned __int128 carry = 0;
    out.limbs_.reserve(a.limbs_.size() + 3);
    for (uint32_t limb : a.limbs_) {
        // A limb below 1e9 times m up to 2^64, plus the carry, stays within 128 bits.
        unsigned __int128 p = static_cast<unsigned __int128>(limb) * m + carry;
        out.limbs_.push_back(static_cast<uint32_t>(p % BigInteger::Base));
        carry = p / BigInteger::Base;
    }
    while (carry) {
        out.limbs_.push_back(static_cast<uint32_t>(carry % BigInteger::Base));
        carry /= BigInteger::Base;
    }
    // The sign is a's, because m is unsigned and the result is non-zero here.
    out.negative_ = a.negative_;
    return out;
}

}  // namespace cellora
