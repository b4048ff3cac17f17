#pragma once
// Signed whole numbers of any length, for series over texts that end in long digit runs
// ("SKU 12345678901234567890" continues as "...891", which no double can hold). Only what a
// series needs: reading digits, subtracting, adding, multiplying by a count, printing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cellora {

class BigInteger {
  public:
    BigInteger() = default;
    explicit BigInteger(int64_t v);
    // ASCII digits only; leading zeros are allowed.
    static BigInteger fromDigits(std::u16string_view digits);

    bool negative() const noexcept { return negative_; }
    bool isZero() const noexcept { return limbs_.empty(); }
    // "-" and the digits, without leading zeros.
    std::u16string toText() const;

    friend BigInteger operator+(const BigInteger& a, const BigInteger& b);
    friend BigInteger operator-(const BigInteger& a, const BigInteger& b);
    friend BigInteger operator*(const BigInteger& a, uint64_t m);
    friend bool operator==(const BigInteger&, const BigInteger&) = default;

  private:
    static constexpr uint32_t Base = 1000000000;  // nine decimal digits a limb
    static int compareMagnitude(const BigInteger& a, const BigInteger& b) noexcept;
    static BigInteger addMagnitudes(const BigInteger& a, const BigInteger& b);
    // |a| - |b|, with |a| >= |b|.
    static BigInteger subtractMagnitudes(const BigInteger& a, const BigInteger& b);
    void trim() noexcept;

    std::vector<uint32_t> limbs_;  // least significant first; empty for zero
    bool negative_ = false;        // never set for zero
};

}  // namespace cellora
