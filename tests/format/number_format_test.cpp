// Numbers through digit placeholders: sections, rounding, separators, scaling, percent,
// scientific notation, literals and the place of the minus sign.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/workbook.h"
#include "format_test_util.h"

using namespace cellora;
using cellora::test::Fill;
using cellora::test::formatted;

namespace {

// want is a std::string so that rows can join the Fill marker to literal text.
struct Case {
    const char* code;
    double value;
    std::string want;
};

// Every row is checked, and a failure reports both the code and the value.
void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.value, c.code), c.want) << "code " << c.code << " value " << c.value;
    }
}

}  // namespace

TEST(NumberFormat, RoundsHalfAwayFromZeroAtTheLastShownDigit) {
    // Rounding is done on the decimal form of the value, so 9.995 carries into a new whole digit,
    // giving 10.00. Large values are written out in full: 1e21 gets every digit and separator
    // rather than scientific notation.
    expectAll({
        {"0.00", 2.345, "2.35"},
        {"0.00", -2.345, "-2.35"},
        {"0.00", 1.005, "1.01"},  // the double is just below 1.005; the decimal text is not
        {"0.00", 1.255, "1.26"},
        {"0", 0.5, "1"},
        {"0", 2.5, "3"},
        {"0", -0.5, "-1"},
        {"0", 0.4999, "0"},
        {"0.0", 0.05, "0.1"},
        {"0.000", 0.0005, "0.001"},
        {"0.00", 9.995, "10.00"},
        {"0.00", 0.001, "0.00"},
        {"0.00", -0.001, "-0.00"},  // the section is chosen before rounding
        {"0", 123456789012345678.0, "123456789012345680"},
        {"#,##0", 1e21, "1,000,000,000,000,000,000,000"},
        {"0.00000000000000000000", 0.1, "0.10000000000000000000"},
    });
}

TEST(NumberFormat, Placeholders) {
    expectAll({
        {"0.0#", 1, "1.0"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 1.567, "1.57"},
        {"#.00", 0.5, ".50"},
        {"#,###", 0, ""},
        {"#", 0, ""},
        {"0", 0, "0"},
        {"00000", 123, "00123"},
        {"0", 123456, "123456"},    // digits beyond the placeholders all show
        {"???.??", 1.5, "  1.50"},  // "?" after the point shows its digit like "0"
        {"?.?", 12.25, "12.3"},
        {"000-00-0000", 123456789, "123-45-6789"},
        {"0.", 5, "5."},
        {"0.00?", 1.5, "1.500"},
    });
}

TEST(NumberFormat, ThousandsSeparatorsAndScaling) {
    // A comma after the last digit placeholder divides by 1000 for each comma. For example, "0,"
    // on 12345 gives 12.345, shown as 12, and "0.0,," on 1234567 gives 1.234567, shown as 1.2. In
    // "#,##0," one comma groups the digits and the trailing one scales.
    expectAll({
        {"#,##0", 1234567.5, "1,234,568"},
        {"#,##0", 999, "999"},
        {"#,##0", -1234, "-1,234"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"0,000", 5, "0,005"},
        {"#,##0", 0, "0"},
        {"?,??0", 5, "   5"},  // padding spaces never take a separator
        {"0,", 12345, "12"},
        {"0.0,,", 1234567, "1.2"},
        {"#,##0,", 1234567, "1,235"},
        {"0,,,", 5e9, "5"},
    });
}

TEST(NumberFormat, Percent) {
    // Each unescaped "%" multiplies by 100, so "0%%" on 0.01 shows 100%%.
    expectAll({
        {"0%", 0.125, "13%"},
        {"0%", 0.285, "29%"},  // scaled in decimal: 0.285 * 100 is 28.499999... in binary
        {"0.00%", 0.12345, "12.35%"},
        {"0%", -0.5, "-50%"},
        {"0%%", 0.01, "100%%"},
        {"0\\%", 5, "5%"},  // an escaped percent is a literal and does not scale
    });
}

TEST(NumberFormat, Scientific) {
    // "E+" always writes the exponent's sign, while "E-" writes only a minus. With "##0" before
    // the point the exponent is kept to a multiple of three: 12345 becomes 12.3E+3, and 0.00012345
    // becomes 123.5E-6.
    expectAll({
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E+00", -12345, "-1.23E+04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"0.00E-00", 0.000123, "1.23E-04"},
        {"0.00E+00", 9.996, "1.00E+01"},
        {"0.00E+0", 1e100, "1.00E+100"},
        {"##0.0E+0", 12345, "12.3E+3"},
        {"##0.0E+0", 0.00012345, "123.5E-6"},
        {"##0.0E+0", 999960, "1.0E+6"},  // rounding up moves to the next group of three
        {"0E+0", 5, "5E+0"},
        {"0.0E+0\" m\"", 1500, "1.5E+3 m"},
    });
}

TEST(NumberFormat, MinusGoesBeforeTheFirstLiteralWithoutSpace) {
    // The minus goes before "$". A prefix that ends in a space, "USD ", keeps the minus next to
    // the digits. A "[$-409]" tag with no symbol adds no text, and each "_(" and "_)" leaves one
    // space.
    expectAll({
        {"\"$\"#,##0.00", -5, "-$5.00"},
        {"\"USD \"0", -5, "USD -5"},
        {"[$\xE2\x82\xAC-2] #,##0.00", 1234.5, "\xE2\x82\xAC 1,234.50"},
        {"[$\xE2\x82\xAC-2] #,##0.00", -1, "-\xE2\x82\xAC 1.00"},
        {"[$-409]0", -5, "-5"},
        {"_(0_)", -5, " -5 "},
    });
}

TEST(NumberFormat, SectionsByValue) {
    // The second section serves negatives and drops their sign, whatever its text says. The third
    // serves zero. An empty section shows nothing, and ";;;" hides every number. A value of -0.001
    // takes the negative section although it rounds to 0.
    expectAll({
        {"#,##0 ;(#,##0)", -1234, "(1,234)"},
        {"#,##0 ;(#,##0)", 1234, "1,234 "},
        {"0;-0;\"zero\"", 0, "zero"},
        {"0;-0;\"zero\"", -3, "-3"},
        {"0;(0)", -0.001, "(0)"},
        {"0;", -5, ""},
        {"0;;", 0, ""},
        {";;;", 5, ""},
        {";;;", -5, ""},
        {";;;", 0, ""},
        {"0.0;0;0;\"text\"", 0, "0"},
        {"\"x\"", -5, "-x"},  // a one-section literal code keeps the sign
        {"\"neg\";\"pos\"", -5, "pos"},
    });
}

TEST(NumberFormat, SectionsByCondition) {
    // A condition in brackets picks a section by comparing the value. Only a section chosen as the
    // negative one loses its sign: -500 under "[<-100]0.00" shows 500.00, while -5 under the
    // unconditioned fallback shows -5.
    expectAll({
        {"[>100]0.0;0", 500, "500.0"},
        {"[>100]0.0;0", 5, "5"},
        {"[>100]0.0;[<-100]0.00;0", 5, "5"},
        {"[>100]0.0;[<-100]0.00;0", -500, "500.00"},
        // A section chosen by its condition, or the fallback, keeps the sign.
        {"[>100]0.0;[<-100]0.00;0", -5, "-5"},
        {"[<0]0;0", -5, "-5"},
        {"[<0]0;0", 5, "5"},
        {"[=1]\"one\";[=2]\"two\";\"many\"", 1, "one"},
        {"[=1]\"one\";[=2]\"two\";\"many\"", 2, "two"},
        {"[=1]\"one\";[=2]\"two\";\"many\"", 3, "many"},
        {"[>0]0;[<0]0", 0, "0"},  // every section has a condition: the last one serves
        {"[<>0]0.0;0", 0, "0"},
        {"[<=-5.5]\"low\";0", -5.5, "-low"},  // the first section keeps the sign
        {"[>= 10]\"big\";0", 10, "big"},
    });
}

TEST(NumberFormat, GeneralAmongOtherTokens) {
    // General may sit among literals and colours. It still switches to scientific form for large
    // values, and a second General section drops the minus.
    expectAll({
        {"[Red]General", 12.5, "12.5"},
        {"\"Total: \"General", 12.5, "Total: 12.5"},
        {"\"Total: \"General", -12.5, "Total: -12.5"},
        {"General;(General)", -12.5, "(12.5)"},
        {"General\" kg\"", 1234567890123.0, "1.23457E+12 kg"},
        {"@", 12.5, "12.5"},  // a number under a text-only code shows in General form
        {"\"n=\"@", -3, "n=-3"},
    });
}

TEST(NumberFormat, LiteralsFillsAndMalformedCodes) {
    // Malformed pieces are forgiven rather than rejected. The very long run of "%" scales 1e300 by
    // 100 for each sign, which takes it past the range of a double, so the result is #NUM!.
    expectAll({
        {"0_)", 5, "5 "},
        {"0*-", 5, "5" + Fill},
        {"*x0", 5, Fill + "5"},
        {"0\" units", 5, "5 units"},  // an unclosed quote takes the rest of the section
        {"0[Red", 5, "5"},            // an unclosed bracket ends the section
        {"[Color10]0", 5, "5"},       // unknown bracket contents are ignored
        {"0 E", 5, "5 E"},            // an E without a sign is a literal
        {"0\\", 5, "5"},              // a trailing backslash escapes nothing
        {"\"a;b\"0;0", -5, "5"},      // a quoted ";" does not split
        {"\\;0;0", 5, ";5"},          // nor an escaped one
        {"0 (Q)", 5, "5 (Q)"},
        {".00", 5, "5.00"},  // a point before every placeholder starts the decimals
        {".00", 0.5, ".50"},
        {"E+0", 5, "5"},  // an exponent with no mantissa is dropped
        {"0.0E+", 5, "5.0E+0"},
        {"0%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%"
         "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%"
         "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
         1e300, "#NUM!"},
    });
}

TEST(NumberFormat, ColourOfTheChosenSection) {
    using cellora::test::colorOf;
    // The colour comes from the section that formats the value, so a positive value under a code
    // with only a red negative section gets no colour.
    EXPECT_EQ(colorOf(-1234, "#,##0 ;[Red](#,##0)"), "#e00000");
    EXPECT_EQ(formatted(-1234, "#,##0 ;[Red](#,##0)"), "(1,234)");
    EXPECT_EQ(colorOf(1234, "#,##0 ;[Red](#,##0)"), "");
    EXPECT_EQ(colorOf(5, "[BLUE]0"), "#0000ff");
    // Colour names match in any letter case.
    EXPECT_EQ(colorOf(5, "[Red][green]0"), "#007a00");  // the later colour wins
    EXPECT_EQ(colorOf(0, "0;0;[Yellow]0"), "#c8a800");
    EXPECT_EQ(colorOf(-5, "[Magenta][<0]0;[Cyan]0"), "#cc00cc");
    EXPECT_EQ(colorOf(5, "[Black]0;[White]0"), "#000000");
    EXPECT_EQ(colorOf(-5, "[Black]0;[White]0"), "#ffffff");
    // A logical value gets no colour even under a coloured code.
    EXPECT_EQ(toUtf8(formatValue(Value::logical(true), u"[Red]0").color), "");
}

TEST(NumberFormat, TextLogicalErrorAndBlankValues) {
    using cellora::test::formatted;
    const Value text = Value::text(u"Bob");
    // A text value ignores the numeric sections. Only a section containing "@" formats it, and
    // each "@" repeats the text, as in "0;@@".
    EXPECT_EQ(formatted(text, "0.00"), "Bob");
    EXPECT_EQ(formatted(text, "\"Name: \"@"), "Name: Bob");
    EXPECT_EQ(formatted(text, "0;0;0;\"[\"@\"]\""), "[Bob]");
    EXPECT_EQ(formatted(text, "0;0;0;"), "");  // an empty fourth section hides text
    EXPECT_EQ(formatted(text, ";;;"), "");     // four empty sections hide everything
    EXPECT_EQ(formatted(text, ";;"), "Bob");   // three sections: none for text
    EXPECT_EQ(formatted(text, "0;@@"), "BobBob");
    EXPECT_EQ(formatted(text, "@*."), "Bob" + Fill);
    // The text section of the accounting code puts one space on each side of the text.
    EXPECT_EQ(formatted(text, std::string(AccountingFormat.begin(), AccountingFormat.end())),
              "\x20"
              "Bob\x20");
    EXPECT_EQ(toUtf8(formatValue(text, u"[Blue]@").color), "#0000ff");
    EXPECT_FALSE(formatValue(text, u"0").isNumber);

    // Logical, error and blank values ignore the code entirely, including a date code and "@".
    // Only a number reports isNumber.
    for (const char* code : {"", "General", "0.00", "[Red]0;[Blue]0", "m/d/yyyy", "@"}) {
        EXPECT_EQ(formatted(Value::logical(true), code), "TRUE");
        EXPECT_EQ(formatted(Value::logical(false), code), "FALSE");
        EXPECT_EQ(formatted(Value::error(ErrorCode::Div0), code), "#DIV/0!");
        EXPECT_EQ(formatted(Value::error(ErrorCode::NA), code), "#N/A");
        EXPECT_EQ(formatted(Value(), code), "");
        EXPECT_FALSE(formatValue(Value::logical(true), fromUtf8(code)).isNumber);
        EXPECT_TRUE(formatValue(Value::number(1), fromUtf8(code)).isNumber);
    }
}

TEST(NumberFormat, AccountingAndCurrencyCodes) {
    const std::string acc(AccountingFormat.begin(), AccountingFormat.end());
    // The accounting code puts the fill between "$" and the digits. Negatives take parentheses,
    // and zero shows "-" followed by spaces.
    EXPECT_EQ(formatted(1234.5, acc), " $" + Fill + "1,234.50 ");
    EXPECT_EQ(formatted(-1234.5, acc), " $" + Fill + "(1,234.50)");
    EXPECT_EQ(formatted(0, acc), " $" + Fill + "-   ");
    EXPECT_EQ(formatted(1234.5, std::string(CurrencyFormat.begin(), CurrencyFormat.end())),
              "$1,234.50");
}

TEST(NumberFormat, NonFiniteNumbersShowAsNumError) {
    // Infinities and NaN become #NUM! under any code, including a date code.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formatted(inf, "0.00"), "#NUM!");
    EXPECT_EQ(formatted(-inf, "General"), "#NUM!");
    EXPECT_EQ(formatted(std::nan(""), "m/d/yyyy"), "#NUM!");
}

TEST(NumberFormat, DisplayTextDropsFillMarkers) {
    // displayText removes the fill marker that formatValue leaves in its text, so "$" and 5 come
    // out adjacent.
    EXPECT_EQ(displayText(Value::number(5), u"\"$\"* 0"), u"$5");
    EXPECT_EQ(displayText(Value::number(1234.5), u""), u"1234.5");
    EXPECT_EQ(displayText(Value(), u"0.00"), u"");
}

TEST(NumberFormat, BuiltinCodesFormatTheirSample) {
    // Every built-in code, shown on 1234.5 (and a date, the time of day, text for "@").
    const std::vector<std::pair<int, std::string>> want = {
        {0, "1234.5"},
        {1, "1235"},
        {2, "1234.50"},
        {3, "1,235"},
        {4, "1,234.50"},
        {9, "123450%"},
        {10, "123450.00%"},
        {11, "1.23E+03"},
        {12, "1234 1/2"},
        {13, "1234 1/2"},
        {14, "5/18/1903"},
        {15, "18-May-03"},
        {16, "18-May"},
        {17, "May-03"},
        {18, "12:00 PM"},
        {19, "12:00:00 PM"},
        {20, "12:00"},
        {21, "12:00:00"},
        {22, "5/18/1903 12:00"},
        {37, "1,235 "},
        {38, "1,235 "},
        {39, "1,234.50"},
        {40, "1,234.50"},
        {41, " " + Fill + "1,235 "},
        {42, " $" + Fill + "1,235 "},
        {43, " " + Fill + "1,234.50 "},
        {44, " $" + Fill + "1,234.50 "},
        {45, "00:00"},
        {46, "29628:00:00"},
        {47, "0000.0"},
        {48, "1.2E+3"},
        {49, "1234.5"},
    };
    // The table must list every built-in code, in order of id.
    ASSERT_EQ(builtinFormats.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(builtinFormats[i].id, want[i].first);
        const std::u16string_view code = builtinFormatCode(want[i].first);
        EXPECT_EQ(toUtf8(formatValue(Value::number(1234.5), code).text), want[i].second)
            << "id " << want[i].first;
        // Looking up the code's text must give back its own id, so no two built-in codes share
        // text.
        EXPECT_EQ(builtinFormatId(code), want[i].first);
    }
    // Ids without a built-in code give an empty code, and an unlisted code has no id.
    EXPECT_EQ(builtinFormatCode(5), u"");
    EXPECT_EQ(builtinFormatCode(36), u"");
    EXPECT_EQ(builtinFormatCode(50), u"");
    EXPECT_EQ(builtinFormatId(u"0.000"), std::nullopt);
    EXPECT_EQ(builtinFormatCode(44), AccountingFormat);
}

TEST(NumberFormat, DisplayTextOfACellUsesItsStyle) {
    // A cell's display text uses the number code of its style. A style with only bold set has no
    // code and falls back to General. Both an empty cell and a null cell pointer give empty text.
    Workbook wb;
    StyleRecord money;
    money.fmt = u"\"$\"* #,##0.00";
    const StyleId moneyId = wb.styleIndex(money);
    StyleRecord bold;
    bold.bold = true;
    const StyleId boldId = wb.styleIndex(bold);
    const CellRecord priced = CellRecord::ofValue(Value::number(1234.5), moneyId);
    const CellRecord plain = CellRecord::ofValue(Value::number(0.1 + 0.2), boldId);
    const CellRecord empty = CellRecord::ofValue(Value(), moneyId);
    EXPECT_EQ(displayText(wb, &priced), u"$1,234.50");
    EXPECT_EQ(displayText(wb, &plain), u"0.3");  // no code: General
    EXPECT_EQ(displayText(wb, &empty), u"");
    EXPECT_EQ(displayText(wb, nullptr), u"");
}
