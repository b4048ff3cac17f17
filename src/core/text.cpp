/*
 * Keeps strings as UTF-16 and converts at the edges. A Text handle points at one malloc'd block
 * holding a reference count, the length and the characters followed by a zero; the constructor
 * owns the first reference and each copy adds one. The UTF-8 converters never fail: every
 * malformed or out-of-range sequence becomes U+FFFD. The casing functions keep to an ASCII path
 * that preserves lengths and hand anything wider to ICU in the root locale.
 */
#include "core/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace cellora {

Text::Rep* Text::allocate(std::u16string_view s) {
    // One block holds the two counters and then size + 1 units, so a zero always follows the text.
    void* mem = std::malloc(offsetof(Rep, data) + (s.size() + 1) * sizeof(char16_t));
    if (!mem) throw std::bad_alloc();
    auto* rep = static_cast<Rep*>(mem);
    // The count starts at zero, so whoever calls allocate must retain, as the constructor does, to
    // bring it to one.
    rep->refs = 0;
    rep->size = static_cast<uint32_t>(s.size());
    if (!s.empty()) std::memcpy(rep->data, s.data(), s.size() * sizeof(char16_t));
    rep->data[s.size()] = 0;
    return rep;
}

Text::Text(std::u16string_view s) : rep_(allocate(s)) {
    retain();
}

Text& Text::operator=(const Text& o) noexcept {
    // Retaining the source before releasing this handle, and skipping shared buffers, means
    // assigning a copy of itself never frees the block it is about to keep.
    if (rep_ != o.rep_) {
        o.retain();
        release();
        rep_ = o.rep_;
    }
    return *this;
}

Text& Text::operator=(Text&& o) noexcept {
    if (this != &o) {
        release();
        rep_ = o.rep_;
        o.rep_ = nullptr;
    }
    return *this;
}

void Text::freeRep(Rep* rep) noexcept {
    std::free(rep);
}

void Text::release() noexcept {
    // Nulling the handle means a later release or the destructor finds nothing to drop.
    if (rep_ && --rep_->refs == 0) freeRep(rep_);
    rep_ = nullptr;
}

void appendCodePoint(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // A high unit followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10)
            // + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        appendCodePoint(out, cp);  // a lone surrogate comes out as U+FFFD
    }
    return out;
}

std::u16string fromUtf8(std::string_view s) {
    std::u16string out;
    // Each byte yields at most one unit, and four bytes yield two, so the byte count bounds the
    // output.
    out.reserve(s.size());
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto cont = [&](std::size_t k) {
        return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
    };
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        std::size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(i + 1)) {
            cp = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
            // Overlong forms and encoded surrogates still consume all three bytes but yield a
            // single U+FFFD.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                 (s[i + 3] & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        } else {
            cp = 0xFFFD;  // malformed byte: replaced, never dropped silently
            // A truncated sequence such as E2 82 at the end gives two U+FFFD, one per byte,
            // because the lone continuation byte is then read as a lead.
            len = 1;
        }
        if (cp >= 0x10000) {
            // Split back into a pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::u16string asciiToU16(std::string_view s) {
    return std::u16string(s.begin(), s.end());
}

bool isSpace(char16_t c) noexcept {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
    if (c < 0x80) return false;
    return c == 0xFEFF || u_isUWhiteSpace(c);
}

// Returns a view into s, valid only while the caller's string lives; input made only of spaces
// gives an empty view.
std::u16string_view trim(std::u16string_view s) noexcept {
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

namespace {
template <typename Fn>
std::u16string mapAscii(std::u16string_view s, Fn fn) {
    std::u16string out(s);
    for (auto& c : out) c = static_cast<char16_t>(fn(c));
    return out;
}
}  // namespace

std::u16string toLower(std::u16string_view s) {
    bool ascii = true;
    for (char16_t c : s) ascii = ascii && c < 0x80;
    if (ascii) return mapAscii(s, [](char16_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
    // The first call guesses with slack. On overflow ICU reports the exact length and the second
    // call gets just that, leaving no room for a terminator, which ICU counts as a warning, not a
    // failure.
    std::u16string out(s.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                             reinterpret_cast<const UChar*>(s.data()),
                             static_cast<int32_t>(s.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(n), u'\0');
        status = U_ZERO_ERROR;
        n = u_strToLower(reinterpret_cast<UChar*>(out.data()), n,
                         reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                         "", &status);
    }
    // On an ICU error the text comes back unchanged rather than empty.
    if (U_FAILURE(status)) return std::u16string(s);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::u16string toUpper(std::u16string_view s) {
    bool ascii = true;
    for (char16_t c : s) ascii = ascii && c < 0x80;
    if (ascii) return mapAscii(s, [](char16_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; });
    // Upper-casing can lengthen text, as ß becomes SS, which is what the slack and the second call
    // are for.
    std::u16string out(s.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strToUpper(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                             reinterpret_cast<const UChar*>(s.data()),
                             static_cast<int32_t>(s.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(n), u'\0');
        status = U_ZERO_ERROR;
        n = u_strToUpper(reinterpret_cast<UChar*>(out.data()), n,
                         reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                         "", &status);
    }
    if (U_FAILURE(status)) return std::u16string(s);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    bool ascii = true;
    // With equal lengths, ASCII units are compared folded one by one. The first non-ASCII unit on
    // either side stops the loop and hands the answer to full lower-casing. An ASCII mismatch
    // before that is final, since each ASCII unit lower-cases to exactly one unit.
    if (a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            char16_t x = a[i], y = b[i];
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
            if (x != y) return false;
        }
        if (ascii) return true;
    } else {
        for (char16_t c : a) ascii = ascii && c < 0x80;
        for (char16_t c : b) ascii = ascii && c < 0x80;
        // ASCII lower-casing keeps lengths, so ASCII texts of different lengths differ.
        if (ascii) return false;
    }
    // Full lower-casing can change lengths, as U+0130 becomes i plus a combining dot, so texts of
    // different lengths may still match here.
    return toLower(a) == toLower(b);
}

}  // namespace cellora
