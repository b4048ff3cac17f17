#pragma once
// Text is UTF-16 because every length and position the user sees counts UTF-16 code units.
// Files are UTF-8; convert at the edge with toUtf8/fromUtf8.

#include <cstdint>
#include <string>
#include <string_view>

namespace cellora {

// An immutable, shared UTF-16 string. Copies share one buffer. The count is not atomic: the
// engine runs on one thread.
class Text {
  public:
    Text() noexcept : rep_(nullptr) {}
    Text(std::u16string_view s);
    Text(const char16_t* s) : Text(std::u16string_view(s)) {}
    Text(const std::u16string& s) : Text(std::u16string_view(s)) {}
    Text(const Text& o) noexcept : rep_(o.rep_) { retain(); }
    Text(Text&& o) noexcept : rep_(o.rep_) { o.rep_ = nullptr; }
    Text& operator=(const Text& o) noexcept;
    Text& operator=(Text&& o) noexcept;
    ~Text() { release(); }

    std::u16string_view view() const noexcept {
        return rep_ ? std::u16string_view(rep_->data, rep_->size) : std::u16string_view();
    }
    operator std::u16string_view() const noexcept { return view(); }
    std::u16string str() const { return std::u16string(view()); }
    std::size_t size() const noexcept { return rep_ ? rep_->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    // True when both handles share one buffer: a cheap first test before comparing contents.
    bool sameBuffer(const Text& o) const noexcept { return rep_ == o.rep_; }

    friend bool operator==(const Text& a, const Text& b) noexcept {
        return a.rep_ == b.rep_ || a.view() == b.view();
    }

  private:
    friend class Value;
    struct Rep {
        uint32_t refs;
        uint32_t size;
        char16_t data[1];
    };
    explicit Text(Rep* rep) noexcept : rep_(rep) { retain(); }
    void retain() const noexcept {
        if (rep_) ++rep_->refs;
    }
    void release() noexcept;
    static Rep* allocate(std::u16string_view s);
    static void freeRep(Rep* rep) noexcept;

    Rep* rep_;
};

std::string toUtf8(std::u16string_view s);
// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void appendCodePoint(std::string& out, char32_t cp);
std::u16string fromUtf8(std::string_view s);

// ASCII-only conversions for literals and numbers, which never leave that range.
std::u16string asciiToU16(std::string_view s);

// White space as trimming sees it: ASCII white space and the Unicode space characters.
bool isSpace(char16_t c) noexcept;
std::u16string_view trim(std::u16string_view s) noexcept;

// Full Unicode lower and upper casing (root locale); lengths may change.
std::u16string toLower(std::u16string_view s);
std::u16string toUpper(std::u16string_view s);
// Case-insensitive equality through full lower-casing.
bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);

}  // namespace cellora
