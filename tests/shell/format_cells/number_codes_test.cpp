// The Number tab's categories and the codes its options build.

#include "shell/format_cells/number_codes.h"

#include <gtest/gtest.h>

namespace cellora {
namespace {

// Each code is checked against the category the Number page files it under. The edge cases pinned
// here: an empty code reads as General, a quoted "%" and the symbol-less _(* #,##0_) fall to
// Custom, m/d/yyyy h:mm counts as Date, and mm:ss counts as Time.
TEST(NumberCodes, CategoryOfACode) {
    using C = NumberCategory;
    const struct {
        const char* code;
        NumberCategory expected;
    } cases[] = {
        {"", C::General},
        {"General", C::General},
        {"@", C::Text},
        {"0.00E+00", C::Scientific},
        {"##0.0E-0", C::Scientific},
        {"# ?/?", C::Fraction},
        {"?/?", C::Fraction},
        {"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)", C::Accounting},
        {"_(* #,##0_)", C::Custom},
        {"\"$\"#,##0.00", C::Currency},
        {"[$€-2] #,##0.00", C::Currency},
        {"$#,##0", C::Currency},
        {"0%", C::Percentage},
        {"\"%\"0", C::Custom},
        {"m/d/yyyy", C::Date},
        {"dddd, mmmm d, yyyy", C::Date},
        {"m/d/yyyy h:mm", C::Date},
        {"h:mm AM/PM", C::Time},
        {"[h]:mm:ss", C::Time},
        {"mm:ss", C::Time},
        {"h:mm", C::Time},
        {"0", C::Number},
        {"0.00", C::Number},
        {"#,##0", C::Number},
        {"#,##0.000", C::Number},
        {"#,##0;[Red]-#,##0", C::Custom},
        {"0.0#", C::Custom},
    };
    // Comparing as int makes a failure print both categories as numbers.
    for (const auto& c : cases)
        EXPECT_EQ(int(formatCategory(QString::fromUtf8(c.code))), int(c.expected)) << c.code;
}

// optionsOf reads the decimals, separator and symbol from a code under the given category; when no
// symbol appears it reports $, and every case here expects negative 0.
TEST(NumberCodes, OptionsReadOffTheCode) {
    using C = NumberCategory;
    const struct {
        const char* code;
        NumberCategory category;
        int decimals;
        bool separator;
        const char* symbol;
    } cases[] = {
        {"0.000", C::Number, 3, false, "$"},
        {"#,##0", C::Number, 2, true, "$"},  // no point: two
        {"[$€-2] #,##0.0", C::Currency, 1, true, "€"},
        {"\"£\"0.00", C::Currency, 2, false, "£"},
        {"0.00000%", C::Percentage, 5, false, "$"},
        {"0.0E+00", C::Scientific, 1, false, "$"},
        {"m/d/yyyy", C::Date, 2, false, "$"},
        {"0.0000", C::Custom, 2, false, "$"},  // counted for number categories only
    };
    for (const auto& c : cases) {
        const NumberOptions o = optionsOf(QString::fromUtf8(c.code), c.category);
        EXPECT_EQ(o.decimals, c.decimals) << c.code;
        EXPECT_EQ(o.separator, c.separator) << c.code;
        EXPECT_EQ(o.symbol, QString::fromUtf8(c.symbol)) << c.code;
        EXPECT_EQ(o.negative, 0) << c.code;
    }
}

// The negative index picks the form: 0 is plain, 1 adds [Red], 2 adds parentheses and 3 adds [Red]
// with parentheses, each of the last three adding a second section.
TEST(NumberCodes, CodesBuiltFromTheOptions) {
    using C = NumberCategory;
    const auto opts = [](int d, bool sep, const char* sym, int neg) {
        NumberOptions o;
        o.decimals = d;
        o.separator = sep;
        o.symbol = QString::fromUtf8(sym);
        o.negative = neg;
        return o;
    };
    const struct {
        NumberCategory category;
        NumberOptions options;
        const char* expected;
    } cases[] = {
        {C::General, opts(2, false, "$", 0), "General"},
        {C::Number, opts(2, false, "$", 0), "0.00"},
        {C::Number, opts(0, true, "$", 1), "#,##0;[Red]#,##0"},
        {C::Number, opts(1, true, "$", 2), "#,##0.0;(#,##0.0)"},
        {C::Number, opts(2, false, "$", 3), "0.00;[Red](0.00)"},
        {C::Currency, opts(2, false, "$", 0), "\"$\"#,##0.00"},
        {C::Currency, opts(0, false, "€", 2), "\"€\"#,##0;(\"€\"#,##0)"},
        {C::Currency, opts(1, false, "None", 1), "#,##0.0;[Red]#,##0.0"},
        {C::Accounting, opts(2, false, "$", 0),
         "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)"},
        {C::Accounting, opts(0, false, "$", 0),
         "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"?_);_(@_)"},
        {C::Accounting, opts(3, false, "£", 0),
         "_(\"£\"* #,##0.000_);_(\"£\"* (#,##0.000);_(\"£\"* \"-\"???_);_(@_)"},
        {C::Percentage, opts(0, false, "$", 0), "0%"},
        {C::Percentage, opts(2, false, "$", 0), "0.00%"},
        {C::Scientific, opts(3, false, "$", 0), "0.000E+00"},
        {C::Text, opts(2, false, "$", 0), "@"},
        {C::Date, opts(2, false, "$", 0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildCode(c.category, c.options), QString::fromUtf8(c.expected)) << c.expected;
}

// parseDecimals trims spaces, turns negatives, non-numbers and empty text into 0, caps the value
// at 30, and reads 2.9 as 2.
TEST(NumberCodes, DecimalsFieldClampsAndReadsNonNumbersAsZero) {
    const struct {
        const char* typed;
        int expected;
    } cases[] = {{"3", 3}, {" 7 ", 7}, {"-4", 0}, {"31", 30}, {"abc", 0}, {"", 0}, {"2.9", 2}};
    for (const auto& c : cases) EXPECT_EQ(parseDecimals(c.typed), c.expected) << c.typed;
}

}  // namespace
}  // namespace cellora
