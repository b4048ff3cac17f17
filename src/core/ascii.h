#pragma once
// Character tests of the ASCII range, for the syntax the engine reads (references, numbers,
// colours, escapes) and for the fast paths that skip ICU when a text is plain ASCII.

#include <string_view>

namespace cellora {

constexpr bool isAsciiDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

constexpr bool isAsciiLetter(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The value of a hexadecimal digit in either case; -1 for any other character.
constexpr int hexDigit(char16_t c) noexcept {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

constexpr bool isAscii(std::u16string_view s) noexcept {
    for (char16_t c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Lower case for ASCII letters; every other unit as it is. For an ASCII text this is the whole
// of lower-casing.
constexpr char16_t foldAscii(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

}  // namespace cellora
