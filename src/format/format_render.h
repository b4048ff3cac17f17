#pragma once
// The renderers of each kind of section, shared by the files of the format engine. Each appends
// to `out` the text of `v`, the value as the chosen section shows it: negative only when the
// section keeps the sign, in which case a minus is written.

#include <cstdint>
#include <string>

#include "format/format_code.h"

namespace cellora {

void appendGeneral(std::u16string& out, double x);
// Digits of a whole number held in a double.
void appendWhole(std::u16string& out, double w);
void appendPadded(std::u16string& out, int64_t n, int width);
// What a token writes outside the digits: literals, "%", the fill marker, "/", "."; a
// "General" or "@" token writes the General form of the value.
void appendTokenText(const FormatSection& s, const FormatToken& t, double v, std::u16string& out);

void renderNumber(const FormatSection& s, double v, std::u16string& out);
void renderLiteral(const FormatSection& s, double v, std::u16string& out);
void renderFraction(const FormatSection& s, double v, std::u16string& out);
void renderDate(const FormatSection& s, double v, std::u16string& out);

struct Fraction {
    int64_t p = 0;
    int64_t q = 1;
};
// The fraction p/q closest to r (0 <= r < 1) with q <= maxDen, the smaller denominator winning
// when two are within 1e-12 of each other.
Fraction bestFraction(double r, int64_t maxDen) noexcept;

}  // namespace cellora
