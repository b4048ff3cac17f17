#pragma once
// UTF-8 <-> UTF-16 into reused buffers. Files hold millions of short strings, most of them
// ASCII; these take a copy loop for those and the full decoder of core/text.h for the rest,
// without a fresh allocation per string.

#include <string>
#include <string_view>

#include "core/text.h"

namespace cellora {

inline bool isAscii(std::string_view s) noexcept {
    for (char ch : s) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

// Replaces `out` with the UTF-16 form of `s`; malformed sequences become U+FFFD.
inline void assignUtf16(std::u16string& out, std::string_view s) {
    if (isAscii(s)) {
        out.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char16_t>(s[i]);
    } else {
        out = fromUtf8(s);
    }
}

// Appends the UTF-8 form of `s` to `out`; a lone surrogate becomes U+FFFD.
inline void appendUtf8(std::string& out, std::u16string_view s) {
    for (char16_t c : s) {
        if (c >= 0x80) {
            out += toUtf8(s);
            return;
        }
    }
    const std::size_t at = out.size();
    out.resize(at + s.size());
    for (std::size_t i = 0; i < s.size(); ++i) out[at + i] = static_cast<char>(s[i]);
}

}  // namespace cellora
