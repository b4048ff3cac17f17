#pragma once
// The failures of the file layer. A reader throws FileReadError before it hands out any workbook;
// a write of bytes to disk throws FileWriteError. Both carry a message for the user; what() gives
// it in UTF-8.

#include <locale.h>
#include <string.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/text.h"

namespace cellora {

class FileError : public std::runtime_error {
  public:
    explicit FileError(std::u16string message)
        : std::runtime_error(toUtf8(message)), message_(std::move(message)) {}
    const std::u16string& message() const noexcept { return message_; }

  private:
    std::u16string message_;
};

class FileReadError : public FileError {
  public:
    using FileError::FileError;
};

class FileWriteError : public FileError {
  public:
    using FileError::FileError;
};

// The system's description of a failure followed by " (os error N)", as every file message
// words it. Taken in the "C" locale: the messages around it are English, and the desktop
// program runs in the user's locale, where strerror would answer in another language.
inline std::string systemErrorText(int err) {
    static const locale_t plain = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    const char* text = plain ? ::strerror_l(err, plain) : std::strerror(err);
    return std::string(text) + " (os error " + std::to_string(err) + ")";
}

// A count as messages show it, with US thousands separators: 1,048,576.
inline std::string groupedCount(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace cellora
