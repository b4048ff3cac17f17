#pragma once
// Helpers for the format tests: cases are written in UTF-8 so that a failure prints readably.

#include <string>

#include "core/text.h"
#include "core/value.h"
#include "format/number_format.h"

namespace cellora::test {

// The fill marker, in UTF-8.
inline const std::string Fill = "\xEE\x80\x80";

inline std::string formatted(const Value& v, const std::string& code) {
    return toUtf8(formatValue(v, fromUtf8(code)).text);
}

inline std::string formatted(double x, const std::string& code) {
    return formatted(Value::number(x), code);
}

inline std::string colorOf(double x, const std::string& code) {
    return toUtf8(formatValue(Value::number(x), fromUtf8(code)).color);
}

}  // namespace cellora::test
