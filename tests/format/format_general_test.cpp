// The General form and its width rules: ten significant digits, eleven whole digits from 1e10,
// scientific notation from 1e11 and below 1e-9.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "format_test_util.h"

using namespace cellora;

// Each value is checked three ways, through formatGeneral, the code "General" and the empty code,
// so all three paths must agree.
TEST(FormatGeneral, WidthRules) {
    struct Case {
        double value;
        const char* want;
    };
    // 9999999999.5 rounds up to eleven whole digits and stays below 1e11, so it is not put in
    // scientific form. 123456789012 is at least 1e11 and keeps six significant digits,
    // 1.23457E+11. 1.5e-9 is not below 1e-9, so it stays fixed and rounds to 0.000000002.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333"},
        {2.0 / 3, "0.666666667"},
        {-2.0 / 3, "-0.666666667"},
        {0.123456789012, "0.123456789"},
        {1234567890.12, "1234567890"},
        {123456.789012, "123456.789"},
        {9999999999.5, "10000000000"},
        {12345678901, "12345678901"},
        {99999999999, "99999999999"},
        {1e11, "1E+11"},
        {123456789012, "1.23457E+11"},
        {999999999999, "1E+12"},
        {-1.23456789e20, "-1.23457E+20"},
        {1e100, "1E+100"},
        {1e-9, "0.000000001"},
        {1.5e-9, "0.000000002"},
        {1.5e-10, "1.5E-10"},
        {1e-300, "1E-300"},
        {0.00001234, "0.00001234"},
        {1e15, "1E+15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUtf8(formatGeneral(c.value)), c.want) << c.value;
        EXPECT_EQ(cellora::test::formatted(c.value, "General"), c.want) << c.value;
        EXPECT_EQ(cellora::test::formatted(c.value, ""), c.want) << c.value;
    }
}

// The word matches in any letter case. A code with two General sections is not treated as the
// plain General code.
TEST(FormatGeneral, AnyLetterCaseOfTheWordIsGeneral) {
    EXPECT_EQ(cellora::test::formatted(0.5, "GENERAL"), "0.5");
    EXPECT_EQ(cellora::test::formatted(0.5, "general"), "0.5");
    EXPECT_TRUE(isGeneralCode(u""));
    EXPECT_TRUE(isGeneralCode(u"gEnErAl"));
    EXPECT_FALSE(isGeneralCode(u"General;General"));
}

// shortGeneral keeps the given count of significant digits. In scientific form it pads with zeros,
// so nine digits of 0.000012345 give 1.23450000E-5, and the exponent is not padded. A value that
// fits, such as 123.456, keeps its fixed form.
TEST(FormatGeneral, ShortGeneralForms) {
    const std::tuple<double, int, std::u16string> cases[] = {
        {1234567890123, 6, u"1.23457E+12"},
        {1234567890123, 5, u"1.2346E+12"},
        {1234567890123, 1, u"1E+12"},
        {-1234567890123, 3, u"-1.23E+12"},
        {0.000012345, 9, u"1.23450000E-5"},
        {0.000012345, 3, u"1.23E-5"},
        {123.456, 4, u"123.5"},
        {0.5, 9, u"0.5"},
    };
    for (const auto& [x, digits, text] : cases)
        EXPECT_EQ(shortGeneral(x, digits), text) << x << " " << digits;
}
