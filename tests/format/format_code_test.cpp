// The parser of format codes: sections, tokens, conditions, colours, malformed codes, the cache,
// and the Increase/Decrease Decimal rewrite.

#include <gtest/gtest.h>

#include <random>

#include "format_test_util.h"

using namespace cellora;
using Kind = FormatTokenKind;

// An empty code yields one empty section and a trailing semicolon adds an empty one; semicolons
// inside quotes, after a backslash or inside brackets do not split, and an unclosed quote keeps
// the rest of the code in its section.
TEST(FormatCode, SplitsSectionsOutsideQuotesAndBrackets) {
    struct Case {
        const char16_t* code;
        std::vector<std::u16string> want;
    };
    const Case cases[] = {
        {u"", {u""}},
        {u"0;", {u"0", u""}},
        {u";;;", {u"", u"", u"", u""}},
        {u"0;(0);\"-\";@", {u"0", u"(0)", u"\"-\"", u"@"}},
        {u"\"a;b\"0;0", {u"\"a;b\"0", u"0"}},
        {u"\\;0;0", {u"\\;0", u"0"}},
        {u"[<0;]0;0", {u"[<0;]0", u"0"}},
        {u"\"open;0", {u"\"open;0"}},
    };
    for (const auto& c : cases) {
        const ParsedFormat pf = parseFormatCode(c.code);
        ASSERT_EQ(pf.sections.size(), c.want.size()) << toUtf8(c.code);
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(pf.sections[i].src, c.want[i]) << toUtf8(c.code);
        }
    }
}

TEST(FormatCode, Tokens) {
    const ParsedFormat pf =
        parseFormatCode(u"[Red][>=-1.5]\"x\"\\y_)*-#,0.?%@/E+ General a/p mm [ss]");
    const FormatSection& s = pf.sections.at(0);
    EXPECT_EQ(s.color, u"#e00000");
    ASSERT_TRUE(s.cond.has_value());
    EXPECT_EQ(s.cond->op, FormatCondition::Op::Ge);
    EXPECT_EQ(s.cond->v, -1.5);
    EXPECT_TRUE(s.isDate);
    // The quoted text, the backslash escape and _) each become a literal, the last one a space; a
    // comma between digits is a Comma token, E+ an Exp token keeping its sign, and a/p one AmPm
    // token.
    const std::vector<Kind> kinds = {
        Kind::Lit,     Kind::Lit,   Kind::Lit,  Kind::Fill, Kind::Digit, Kind::Comma, Kind::Digit,
        Kind::Dec,     Kind::Digit, Kind::Pct,  Kind::Text, Kind::Slash, Kind::Exp,   Kind::Lit,
        Kind::General, Kind::Lit,   Kind::AmPm, Kind::Lit,  Kind::Date,  Kind::Lit,   Kind::Date};
    ASSERT_EQ(s.toks.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(s.toks[i].t, kinds[i]) << i;
    EXPECT_EQ(s.text(s.toks[0]), u"x");
    EXPECT_EQ(s.text(s.toks[1]), u"y");
    EXPECT_EQ(s.text(s.toks[2]), u" ");
    EXPECT_EQ(s.toks[4].c, u'#');
    EXPECT_EQ(s.toks[8].c, u'?');
    EXPECT_EQ(s.toks[12].c, u'+');
    EXPECT_EQ(s.text(s.toks[16]), u"a/p");
    EXPECT_EQ(s.toks[18].part, DatePart::Minute);  // AM/PM stops the search back; seconds follow
    EXPECT_EQ(s.toks[20].part, DatePart::ElapsedSeconds);
    EXPECT_EQ(s.toks[20].n, 2);
}

TEST(FormatCode, BracketContents) {
    struct Case {
        const char16_t* code;
        const char16_t* color;
        bool condition;
        std::size_t tokens;
    };
    // The last colour bracket wins; a condition needs an operator and a number, with spaces
    // allowed around them; [Color10], an unclosed bracket and a bare locale tag set nothing and
    // add no token, while [$USD-409] adds a token of its own, and [hh] alone is a single token.
    const Case cases[] = {
        {u"[CYAN]0", u"#00aaaa", false, 1}, {u"[Red][Blue]0", u"#0000ff", false, 1},
        {u"[<>0]0", u"", true, 1},          {u"[< 100 ]0", u"", true, 1},
        {u"[<abc]0", u"", false, 1},        {u"[=]0", u"", false, 1},
        {u"[$-409]0", u"", false, 1},       {u"[$USD-409]0", u"", false, 2},
        {u"[Color10]0", u"", false, 1},     {u"[hh]", u"", false, 1},
        {u"[hm]0", u"", false, 1},          {u"0[Red", u"", false, 1},
    };
    for (const auto& c : cases) {
        const ParsedFormat pf = parseFormatCode(c.code);
        const FormatSection& s = pf.sections.at(0);
        EXPECT_EQ(s.color, std::u16string_view(c.color)) << toUtf8(c.code);
        EXPECT_EQ(s.cond.has_value(), c.condition) << toUtf8(c.code);
        EXPECT_EQ(s.toks.size(), c.tokens) << toUtf8(c.code);
    }
}

TEST(FormatCode, ConditionsCompare) {
    using Op = FormatCondition::Op;
    EXPECT_TRUE((FormatCondition{Op::Lt, 0}).test(-1));
    EXPECT_FALSE((FormatCondition{Op::Lt, 0}).test(0));
    EXPECT_TRUE((FormatCondition{Op::Le, 0}).test(0));
    EXPECT_TRUE((FormatCondition{Op::Gt, 1}).test(2));
    EXPECT_TRUE((FormatCondition{Op::Ge, 1}).test(1));
    EXPECT_TRUE((FormatCondition{Op::Eq, 0.1}).test(0.1));
    EXPECT_FALSE((FormatCondition{Op::Eq, 0.3}).test(0.1 + 0.2));  // exact
    EXPECT_TRUE((FormatCondition{Op::Ne, 0.3}).test(0.1 + 0.2));
}

TEST(FormatCode, CacheSharesParsesAndStaysBounded) {
    auto a = parseFormat(u"0.00;[Red]-0.00");
    auto b = parseFormat(u"0.00;[Red]-0.00");
    EXPECT_EQ(a.get(), b.get());
    // Each of 1200 distinct codes adds an entry, yet the count never goes above the limit plus
    // one, so the cache is trimmed while it fills.
    for (int i = 0; i < 1200; ++i) {
        parseFormat(asciiToU16("0.00\"" + std::to_string(i) + "\""));
        EXPECT_LE(formatCacheSize(), FormatCacheLimit + 1);
    }
    EXPECT_GT(formatCacheSize(), 0u);
    // A parse held by a caller outlives the cache being emptied.
    EXPECT_EQ(a->sections.size(), 2u);
    EXPECT_EQ(a->sections[1].color, u"#e00000");
}

TEST(FormatCode, AnyCodeFormatsWithoutFailing) {
    // Random codes over the characters that mean something, checked against a fresh parse.
    const std::u16string alphabet = u"0#?.,%@/E+-\"\\[]_*;yYmMdhHsSAP:GeneralRd<>=$ 1.5xh]s]";
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    const double values[] = {0, 1, -1, 0.5, -1234.5678, 45365.75, 1e-12, 1e15, 1e300, -1e-300};
    FormatResult cached;
    FormatResult fresh;
    for (int i = 0; i < 4000; ++i) {
        std::u16string code;
        // Lengths run from 0 to 24 characters drawn from the alphabet, so empty codes and
        // unbalanced quotes and brackets come up.
        for (int n = length(rng); n > 0; --n) code += alphabet[pick(rng)];
        const ParsedFormat parsed = parseFormatCode(code);
        for (double x : values) {
            const Value v = Value::number(x);
            // The overload taking the code text must give the same text as the one taking the
            // parse made here; General codes skip that comparison.
            formatValue(v, code, cached);
            if (isGeneralCode(code)) continue;
            formatValue(v, parsed, fresh);
            ASSERT_EQ(cached.text, fresh.text) << toUtf8(code);
            // Every number, under any code, still counts as a number result, and its text stays
            // under 1000 characters even for 1e300.
            ASSERT_TRUE(cached.isNumber);
            ASSERT_LT(cached.text.size(), 1000u) << toUtf8(code);
        }
        // Stepping decimals both ways on each random code is run without checking its result; only
        // a crash or assertion would fail here.
        stepDecimals(code, 1);
        stepDecimals(code, -1);
    }
}

TEST(FormatCode, StepDecimals) {
    struct Case {
        const char16_t* code;
        const char16_t* more;
        const char16_t* fewer;
    };
    // Adding a decimal to an empty or General code gives 0.0; digits inside quotes or after a
    // backslash stay as they are, every section changes, exponent codes step their mantissa,
    // dates, fractions and text are left alone, and seconds stop at three decimals with the point
    // dropped when the last one goes.
    const Case cases[] = {
        {u"", u"0.0", u"0"},
        {u"General", u"0.0", u"0"},
        {u"0", u"0.0", u"0"},
        {u"0.0", u"0.00", u"0"},
        {u"0.00%", u"0.000%", u"0.0%"},
        {u"#,##0", u"#,##0.0", u"#,##0"},
        {u"\"$\"#,##0.00", u"\"$\"#,##0.000", u"\"$\"#,##0.0"},
        {u"#,##0.00;[Red](#,##0.00)", u"#,##0.000;[Red](#,##0.000)", u"#,##0.0;[Red](#,##0.0)"},
        {u"0.00\" 0.0\"", u"0.000\" 0.0\"", u"0.0\" 0.0\""},
        {u"0\\0", u"0.0\\0", u"0\\0"},
        {u"0.00E+00", u"0.000E+00", u"0.0E+00"},
        {u"##0.0E+0", u"##0.00E+0", u"##0E+0"},
        {u"m/d/yyyy", u"m/d/yyyy", u"m/d/yyyy"},
        {u"mm:ss.0", u"mm:ss.00", u"mm:ss"},
        {u"mm:ss.000", u"mm:ss.000", u"mm:ss.00"},
        {u"# ?/?", u"# ?/?", u"# ?/?"},
        {u"@", u"@", u"@"},
    };
    for (const auto& c : cases) {
        // More decimals first, then fewer, each from the original code rather than chained.
        EXPECT_EQ(stepDecimals(c.code, 1), c.more) << toUtf8(c.code);
        EXPECT_EQ(stepDecimals(c.code, -1), c.fewer) << toUtf8(c.code);
    }
}
