#pragma once
// The coercions every layer shares, so that a value means the same in formulas, input,
// sorting and formats.

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace cellora {

// A coerced value, or the error that stopped the coercion.
template <typename T>
struct Coerced {
    T value{};
    std::optional<ErrorCode> error;
    bool ok() const noexcept { return !error.has_value(); }
};

std::optional<double> parseNumberText(std::u16string_view text);
std::optional<double> parseDateTimeText(std::u16string_view text);

Coerced<double> toNumber(const Value& v);
Coerced<Text> toText(const Value& v);
Coerced<bool> toBoolean(const Value& v);

// The canonical text of a number: integers below 1e15 in full, everything else rounded to
// 15 significant digits and printed in its shortest form.
std::u16string numberText(double x);

// Round to 15 significant digits, as numberText does before printing.
double roundToSignificant(double x, int digits = 15);

// Negative, zero or positive. Numbers < texts < logicals and errors; texts compare
// case-insensitively after full Unicode lower-casing.
int compareValues(const Value& a, const Value& b);
int compareTextIgnoreCase(std::u16string_view a, std::u16string_view b);

}  // namespace cellora
