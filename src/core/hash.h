#pragma once
// The engine's one string and key hash: FNV-1a steps, then the 64-bit finaliser of MurmurHash3,
// since FNV's low bits see only the low bits of each unit and tables mask with the low bits.

#include <cstdint>
#include <string_view>

namespace cellora {

inline constexpr uint64_t FnvOffset = 0xcbf29ce484222325ull;
inline constexpr uint64_t FnvPrime = 0x100000001b3ull;
// The golden-ratio multiplier: spreads a small integer (a sheet id, a length) over 64 bits.
inline constexpr uint64_t GoldenRatio64 = 0x9E3779B97F4A7C15ull;

constexpr uint64_t fnvStep(uint64_t h, uint64_t unit) noexcept {
    return (h ^ unit) * FnvPrime;
}

// FNV-1a over the code units of a text.
constexpr uint64_t fnvText(std::u16string_view s, uint64_t h = FnvOffset) noexcept {
    for (char16_t c : s) h = fnvStep(h, c);
    return h;
}

// Every bit of the result depends on every bit of h.
constexpr uint64_t mix64(uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

// The first half of mix64, enough where the input is already spread.
constexpr uint64_t mix64Half(uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 33);
}

}  // namespace cellora
