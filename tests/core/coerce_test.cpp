/*
 * Tests the value coercions: parsing numbers and dates from text, rounding to significant digits,
 * and converting values to number, text and logical. It also covers canonical number printing, the
 * ordering of values of mixed kinds, and error-code lookup. The helpers in the anonymous namespace
 * build a Value of each kind so the case tables stay short. Failing cases print the input text as
 * UTF-8 so the message shows which row broke.
 */
#include "core/coerce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/dates.h"

using namespace cellora;

namespace {
Value num(double d) {
    return Value::number(d);
}
Value txt(const char16_t* s) {
    return Value::text(s);
}
Value logi(bool b) {
    return Value::logical(b);
}
Value err(ErrorCode e) {
    return Value::error(e);
}
}  // namespace

TEST(ParseNumberText, Shapes) {
    struct Case {
        const char16_t* text;
        std::optional<double> want;
    };
    // Parentheses negate and a trailing % divides by 100. A currency sign may follow the minus but
    // not precede it. Grouping commas must leave groups of three, so 12,34 and 1,000,00 fail. An
    // overflowing exponent such as 1e999 is refused rather than becoming infinity.
    const Case cases[] = {
        {u" 1e3 ", 1000},
        {u"-2.5", -2.5},
        {u"+.5", 0.5},
        {u"5.", 5},
        {u"1,234,567.8", 1234567.8},
        {u"$1,234.50", 1234.5},
        {u"-12%", -0.12},
        {u"5 %", 0.05},
        {u"-$ 5", -5},
        {u"(1,000)", -1000},
        {u"(1,2)", -12},
        {u"($3.5)", -3.5},
        {u"12,34", std::nullopt},
        {u"1,2", std::nullopt},
        {u"$-5", std::nullopt},
        {u".", std::nullopt},
        {u"", std::nullopt},
        {u"1e", std::nullopt},
        {u"1,234e3", std::nullopt},
        {u"abc", std::nullopt},
        {u"1e999", std::nullopt},
        {u"1 2", std::nullopt},
        {u"%", std::nullopt},
        {u"1,000,00", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseNumberText(c.text), c.want) << toUtf8(c.text);
    }
}

TEST(ParseDateTimeText, Shapes) {
    // Expected serials are built with dateToSerial, so these cases test only the text shapes.
    const double d2024 = dateToSerial(2024, 3, 14);
    struct Case {
        const char16_t* text;
        std::optional<double> want;
    };
    // 2024 has 29 February, so 2/30 carries into 1 March. Two-digit years below 30 fall in the
    // 2000s and 30 upward in the 1900s. Minutes need two digits, and a time alone gives a fraction
    // of one day.
    const Case cases[] = {
        {u"3/14/2024", d2024},
        {u"3/14/2024 9:30", d2024 + 9.5 / 24},
        {u"2024-03-14T09:30", d2024 + 9.5 / 24},
        {u"2024-3-5 7:05:30.5", dateToSerial(2024, 3, 5) + (7 * 3600 + 5 * 60 + 30.5) / 86400},
        {u"14-Mar-24", d2024},
        {u"14-march-2024", d2024},
        {u"March 14, 2024", d2024},
        {u"Sept 14 2024", dateToSerial(2024, 9, 14)},
        {u"Mayday 1, 2024", dateToSerial(2024, 5, 1)},
        {u"2/30/2024", dateToSerial(2024, 3, 1)},
        {u"1/1/29", dateToSerial(2029, 1, 1)},
        {u"1/1/30", dateToSerial(1930, 1, 1)},
        {u"12:00 AM", 0},
        {u"12:30 PM", 12.5 / 24},
        {u"1:15 p", 13.25 / 24},
        {u"23:59:59", (86400 - 1) / 86400.0},
        {u"13:00 PM", std::nullopt},
        {u"24:00", std::nullopt},
        {u"9:5", std::nullopt},
        {u"3/14/2024 noon", std::nullopt},
        {u"13/1/2024", std::nullopt},
        {u"14-Foo-24", std::nullopt},
        {u"March 14, 24", std::nullopt},
        {u"hello", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = parseDateTimeText(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << toUtf8(c.text);
        if (got) {
            // Times are fractions of a day such as 9.5 / 24, which are not exact in binary, hence
            // the tolerance.
            EXPECT_NEAR(*got, *c.want, 1e-9) << toUtf8(c.text);
        }
    }
}

// Whole numbers that fit in the digits are returned as they are; longer ones and fractions are
// rounded to the digits, whole or not.
TEST(RoundToSignificant, WholeNumbersAndFractions) {
    struct Case {
        double x;
        int digits;
        double expected;
    };
    // The literal 9007199254740993 is 2^53 + 1, which a double cannot hold. It becomes
    // 9007199254740992 before the call, and rounding that to 15 digits gives ...990.
    const Case cases[] = {
        {42, 15, 42},
        {-987654321, 15, -987654321},
        {999999999999999, 15, 999999999999999},
        {1234567890123456, 15, 1234567890123460},
        {-1234567890123456, 15, -1234567890123460},
        {9007199254740993.0, 15, 9007199254740990},
        {0.1 + 0.2, 15, 0.3},
        {1.0 / 3.0, 15, 0.333333333333333},
        {17, 1, 20},
        {17, 2, 17},
        {123456, 3, 123000},
        {0, 15, 0},
        {1e300, 15, 1e300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundToSignificant(c.x, c.digits), c.expected) << c.x << " to " << c.digits;
    }
    // Infinity passes through rather than turning into NaN.
    EXPECT_TRUE(std::isinf(roundToSignificant(std::numeric_limits<double>::infinity(), 15)));
}

TEST(Coercions, ToNumber) {
    // A blank counts as 0, TRUE as 1 and date text as its serial. Text is trimmed before parsing,
    // while empty text and the word TRUE give #VALUE!.
    EXPECT_EQ(toNumber(Value()).value, 0);
    EXPECT_EQ(toNumber(logi(true)).value, 1);
    EXPECT_EQ(toNumber(txt(u"3/14/2024")).value, 45365);
    EXPECT_EQ(toNumber(txt(u" 12 ")).value, 12);
    EXPECT_EQ(toNumber(txt(u"")).error, ErrorCode::Value);
    EXPECT_EQ(toNumber(txt(u"TRUE")).error, ErrorCode::Value);
    // An error input returns its own code instead of #VALUE!.
    EXPECT_EQ(toNumber(err(ErrorCode::NA)).error, ErrorCode::NA);
}

TEST(Coercions, ToTextAndToBoolean) {
    EXPECT_EQ(toText(Value()).value.view(), u"");
    // 0.1 + 0.2 prints as 0.3 because text conversion goes through the 15-digit canonical form.
    EXPECT_EQ(toText(num(0.1 + 0.2)).value.view(), u"0.3");
    EXPECT_EQ(toText(logi(false)).value.view(), u"FALSE");
    EXPECT_EQ(toText(err(ErrorCode::Ref)).error, ErrorCode::Ref);

    EXPECT_EQ(toBoolean(Value()).value, false);
    EXPECT_EQ(toBoolean(num(-2)).value, true);
    EXPECT_EQ(toBoolean(num(0)).value, false);
    // Text must spell TRUE or FALSE in any case but is not trimmed, unlike toNumber, so " TRUE"
    // gives #VALUE!.
    EXPECT_EQ(toBoolean(txt(u"tRuE")).value, true);
    EXPECT_EQ(toBoolean(txt(u"yes")).error, ErrorCode::Value);
    EXPECT_EQ(toBoolean(txt(u" TRUE")).error, ErrorCode::Value);
    EXPECT_EQ(toBoolean(err(ErrorCode::Div0)).error, ErrorCode::Div0);
}

TEST(NumberText, CanonicalForms) {
    struct Case {
        double x;
        const char16_t* text;
    };
    // Numbers print with at most 15 significant digits, so 123456789012345678 ends in zeros. Very
    // large or very small magnitudes switch to E notation with a signed two-digit exponent, and
    // negative zero prints as 0.
    const Case cases[] = {
        {1.0 / 3, u"0.333333333333333"},
        {0.1 + 0.2, u"0.3"},
        {123456789012345678.0, u"123456789012346000"},
        {0.000000123, u"1.23E-07"},
        {2.5e21, u"2.5E+21"},
        {1e21, u"1E+21"},
        {0.000001, u"0.000001"},
        {1e15, u"1000000000000000"},
        {-0.5, u"-0.5"},
        {-0.0, u"0"},
        {-42, u"-42"},
        {999999999999999, u"999999999999999"},
        {1e-300, u"1E-300"},
        {1.5e100, u"1.5E+100"},
        {123.456, u"123.456"},
        {2.0 / 3 * 1e10, u"6666666666.66667"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.x), c.text) << c.x;
    }
}

TEST(CompareValues, OrderAcrossKinds) {
    struct Case {
        Value a, b;
        int sign;
    };
    // The cases order the kinds as numbers, then text, then logicals, then errors. A blank
    // compares equal to 0, to empty text and to FALSE, and text compares without regard to case.
    const Case cases[] = {
        {num(2), txt(u"1"), -1},
        {txt(u"abc"), txt(u"ABC"), 0},
        {logi(true), txt(u"zzz"), 1},
        {Value(), num(0), 0},
        {Value(), txt(u""), 0},
        {logi(false), Value(), 0},
        {logi(false), logi(true), -1},
        {logi(true), logi(false), 1},
        {err(ErrorCode::NA), logi(true), 1},
        {err(ErrorCode::NA), err(ErrorCode::NA), 0},
        {txt(u"ab"), txt(u"abc"), -1},
        {txt(u"Straße"), txt(u"STRASSE"), 1},  // lower-cased, not case-folded: ß > s
        {txt(u"ÉCOLE"), txt(u"école"), 0},
        {num(-1), Value(), -1},
        {Value(), Value(), 0},
    };
    for (const auto& c : cases) {
        int got = compareValues(c.a, c.b);
        // compareValues may return any magnitude, so only its sign is checked.
        int sign = (got > 0) - (got < 0);
        EXPECT_EQ(sign, c.sign) << toUtf8(toText(c.a).value) << " vs " << toUtf8(toText(c.b).value);
    }
}

TEST(Values, ErrorsByCodeAnyCase) {
    EXPECT_EQ(errorByCode(u"#n/a"), ErrorCode::NA);
    EXPECT_EQ(errorByCode(u"#DIV/0!"), ErrorCode::Div0);
    EXPECT_EQ(errorByCode(u"#circ!"), ErrorCode::Circ);
    // Lookup ignores case but not surrounding spaces.
    EXPECT_EQ(errorByCode(u"#N/A "), std::nullopt);
    EXPECT_EQ(errorText(ErrorCode::Name), u"#NAME?");
    Value t = Value::text(u"shared");
    Value copy = t;
    // A copied text value shares its buffer with the original.
    EXPECT_TRUE(copy.textHandle().sameBuffer(t.textHandle()));
}
