/*
 * Checks the formula tokenizer against tables of input texts. Each text is tokenized with
 * tokenizeFormula, flattened by summary into one "kind:text" string and compared with the expected
 * string. The same text is then run through tokenSpans, and the spans are compared field by field
 * with the tokens. Further tables check UTF-16 positions, the sheet and range decoded for single
 * reference tokens (also through referenceSheet), and which texts parseRangeRef accepts at the
 * grid's limits. The helpers in the anonymous namespace exist so that a whole token list compares
 * as one string, and a failing case prints its full sequence.
 */
#include "formula/tokenizer.h"

#include <gtest/gtest.h>

#include "core/address.h"
#include "core/text.h"

using namespace cellora;

namespace {

// Maps each TokenKind to the label used in the expected strings below, so a changed label breaks
// every summary that contains it. A value that no case names falls through to "?", which no
// expected string contains, so such a token makes its case fail.
std::string kindName(TokenKind k) {
    switch (k) {
        case TokenKind::Ws:
            return "ws";
        case TokenKind::Str:
            return "str";
        case TokenKind::Bad:
            return "bad";
        case TokenKind::Err:
            return "err";
        case TokenKind::Ref:
            return "ref";
        case TokenKind::Num:
            return "num";
        case TokenKind::Func:
            return "func";
        case TokenKind::Bool:
            return "bool";
        case TokenKind::Name:
            return "name";
        case TokenKind::LParen:
            return "lparen";
        case TokenKind::RParen:
            return "rparen";
        case TokenKind::Comma:
            return "comma";
        case TokenKind::Op:
            return "op";
        case TokenKind::LBrace:
            return "lbrace";
        case TokenKind::RBrace:
            return "rbrace";
        case TokenKind::RowSep:
            return "rowsep";
    }
    return "?";
}

// "kind:text" for each token, separated by "|".
std::string summary(const std::vector<FormulaToken>& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        // The separator is added only once something has been written, so an empty token list
        // gives an empty string, as the "" case expects.
        if (!out.empty()) out += '|';
        // The text is converted from UTF-16 to compare with the char literals. For a string token
        // it is the decoded content, so "a""b" in quotes shows as str:a"b. Error tokens show
        // upper-cased, so #n/a becomes #N/A.
        out += kindName(t.kind) + ":" + toUtf8(t.text);
    }
    return out;
}

}  // namespace

TEST(Tokenizer, KindsAndTexts) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // Each case pairs a UTF-8 formula with its expected summary. "A1:B" is not a range because B
    // is a bare column, so the colon falls back to an operator. "12:30" is a whole-row range but
    // "0:3" is two numbers, because row 0 is rejected. "XFE1" and "A1048577" lie past the last
    // column or row and read as names. ";" is a row separator only inside braces and a comma
    // elsewhere.
    const Case cases[] = {
        {"1+2", "num:1|op:+|num:2"},
        {"A1:B2", "ref:A1:B2"},
        {"A1 : B2", "ref:A1|ws: |op::|ws: |ref:B2"},
        {"A1:B", "ref:A1|op::|name:B"},
        {"AB:AC", "ref:AB:AC"},
        {"12:30", "ref:12:30"},
        {"0:3", "num:0|op::|num:3"},
        {"LOG10(1)", "func:LOG10|lparen:(|num:1|rparen:)"},
        {"A1.5", "name:A1.5"},
        {"XFE1", "name:XFE1"},
        {"A0+A1048577", "name:A0|op:+|name:A1048577"},
        {"SUM (A1)", "name:SUM|ws: |lparen:(|ref:A1|rparen:)"},
        {"Rate?*2", "name:Rate?|op:*|num:2"},
        // Inside braces ";" ends a row and nothing is a reference; outside, as always.
        {"{1,-2;\"a\",TRUE}",
         "lbrace:{|num:1|comma:,|op:-|num:2|rowsep:;|str:a|comma:,|bool:TRUE|rbrace:}"},
        {"F({A1;B2};C3)",
         "func:F|lparen:(|lbrace:{|name:A1|rowsep:;|name:B2|rbrace:}|comma:,|ref:C3|rparen:)"},
        {"}A1;", "rbrace:}|ref:A1|comma:,"},
        {"A1?", "name:A1?"},
        {"\\x.y?z", "name:\\x.y?z"},
        {"_n1", "name:_n1"},
        {"Données+x€", "name:Données|op:+|name:x€"},
        {"µ", "bad:µ"},
        {"true+FALSE", "bool:true|op:+|bool:FALSE"},
        {"TRUE()", "func:TRUE|lparen:(|rparen:)"},
        {"#n/a&#DIV/0!&#name?", "err:#N/A|op:&|err:#DIV/0!|op:&|err:#NAME?"},
        {"#REF!A1", "err:#REF!|ref:A1"},
        {"#FOO", "bad:#|name:FOO"},
        {"\"a\"\"b\"", "str:a\"b"},
        {"\"\"", "str:"},
        {"\"abc", "bad:\"abc"},
        {"1;2,3", "num:1|comma:,|num:2|comma:,|num:3"},
        {"a<=b<>c>=d<e>f=g",
         "name:a|op:<=|name:b|op:<>|name:c|op:>=|name:d|op:<|name:e|op:>|name:f|"
         "op:=|name:g"},
        {"-1%^2/3&4", "op:-|num:1|op:%|op:^|num:2|op:/|num:3|op:&|num:4"},
        {"1.5e-3+.5+1.+2E4", "num:1.5e-3|op:+|num:.5|op:+|num:1.|op:+|num:2E4"},
        {"1e+x", "num:1|name:e|op:+|name:x"},
        {".", "bad:."},
        {"$A$1+$", "ref:$A$1|op:+|bad:$"},
        {"Sheet1!A1", "ref:Sheet1!A1"},
        {"Sheet1!XFE1", "name:Sheet1|bad:!|name:XFE1"},
        {"'My Sheet'!A1", "ref:'My Sheet'!A1"},
        {"'unclosed!A1", "bad:'|ref:unclosed!A1"},
        {"''!A1", "bad:'|bad:'|bad:!|ref:A1"},
        {" \t\r\n1", "ws: \t\r\n|num:1"},
        {"1\xC2\xA0", "num:1|bad:\xC2\xA0"},  // a no-break space is not white space here
        {"", ""},
    };
    for (const auto& c : cases) {
        // The text is converted to UTF-16 first, so the start and end offsets checked below count
        // UTF-16 code units, not bytes of the literal.
        auto text = fromUtf8(c.text);
        auto tokens = tokenizeFormula(text);
        EXPECT_EQ(summary(tokens), c.tokens) << c.text;
        // The tokens cover the text end to end, each one non-empty.
        std::size_t at = 0;
        for (const auto& t : tokens) {
            // The first token must start at 0, and each later token must start where the previous
            // one ended. Any gap or overlap fails here.
            EXPECT_EQ(t.start, at) << c.text;
            EXPECT_LT(t.start, t.end) << c.text;
            at = t.end;
        }
        // For the empty text no tokens exist, so at stays 0 and matches the size 0.
        EXPECT_EQ(at, text.size()) << c.text;
        // Without texts, the same tokens.
        std::vector<TokenSpan> spans;
        // tokenSpans gets a fresh vector for each case. ASSERT_EQ on the count ends the case
        // before the loop indexes spans and tokens out of step.
        tokenSpans(text, spans);
        ASSERT_EQ(spans.size(), tokens.size()) << c.text;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].kind, tokens[i].kind) << c.text << " #" << i;
            EXPECT_EQ(spans[i].start, tokens[i].start) << c.text << " #" << i;
            EXPECT_EQ(spans[i].end, tokens[i].end) << c.text << " #" << i;
            // A span carries only a flag for a sheet prefix, not the sheet text. The flag must
            // agree with whether the token's optional sheet is set.
            EXPECT_EQ(spans[i].qualified, tokens[i].sheet.has_value()) << c.text << " #" << i;
            EXPECT_EQ(spans[i].range, tokens[i].range) << c.text << " #" << i;
        }
    }
}

TEST(Tokenizer, PositionsCountCodeUnits) {
    // "é" is one code unit and "😀" two: positions are UTF-16 offsets.
    auto tokens = tokenizeFormula(u"\"é😀\"&'Q1 ö'!$B$2");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].text, u"é😀");
    EXPECT_EQ(tokens[0].start, 0u);
    // Trace: the opening quote, é, the two units of 😀 and the closing quote make 5, so the string
    // ends at 5, and the & operator takes 5..6. Then 'Q1 ö' (6 units), ! and $B$2 (4) take 6..17.
    // The string's text drops the quotes, and the sheet drops its quotes too.
    EXPECT_EQ(tokens[0].end, 5u);
    EXPECT_EQ(tokens[2].start, 6u);
    EXPECT_EQ(tokens[2].end, 17u);
    EXPECT_EQ(tokens[2].sheet, u"Q1 ö");
}

TEST(Tokenizer, ReferenceSheetsAndRanges) {
    struct Case {
        const char16_t* text;
        std::optional<std::u16string> sheet;
        RangeRef range;
    };
    // The last zero-based row and column of the grid. Whole-column and whole-row ranges end on
    // them, and XFD1048576 is expected to decode to exactly this pair.
    const int32_t lastRow = MaxRows - 1, lastCol = MaxCols - 1;
    // The case values list row, column, then a flag for "$" before the row and a flag for "$"
    // before the column. So $A1 gives {0, 0, false, true}. A doubled quote in a sheet name comes
    // back single ("Bob's"). "B2:A1" keeps its written order. Whole-column ranges run from row 0
    // to lastRow with both row flags set, and whole-row ranges run from column 0 to lastCol with
    // both column flags set.
    const Case cases[] = {
        {u"'My Sheet'!A1", u"My Sheet", {{0, 0, false, false}, std::nullopt, Whole::None}},
        {u"'Bob''s'!B2", u"Bob's", {{1, 1, false, false}, std::nullopt, Whole::None}},
        {u"'a!b'!C3", u"a!b", {{2, 2, false, false}, std::nullopt, Whole::None}},
        {u"Sheet.1!$A1:b$2", u"Sheet.1", {{0, 0, false, true}, {{1, 1, true, false}}, Whole::None}},
        {u"B2:A1", std::nullopt, {{1, 1, false, false}, {{0, 0, false, false}}, Whole::None}},
        {u"XFD1048576",
         std::nullopt,
         {{lastRow, lastCol, false, false}, std::nullopt, Whole::None}},
        {u"$A:C", std::nullopt, {{0, 0, true, true}, {{lastRow, 2, true, false}}, Whole::Col}},
        {u"1:$3", std::nullopt, {{0, 0, false, true}, {{2, lastCol, true, true}}, Whole::Row}},
        {u"Données!A:A",
         u"Données",
         {{0, 0, true, false}, {{lastRow, 0, true, false}}, Whole::Col}},
    };
    for (const auto& c : cases) {
        auto tokens = tokenizeFormula(c.text);
        ASSERT_EQ(tokens.size(), 1u) << toUtf8(c.text);
        EXPECT_EQ(tokens[0].kind, TokenKind::Ref) << toUtf8(c.text);
        EXPECT_EQ(tokens[0].text, c.text);
        EXPECT_EQ(tokens[0].sheet, c.sheet) << toUtf8(c.text);
        EXPECT_EQ(tokens[0].range, c.range) << toUtf8(c.text);
        std::vector<TokenSpan> spans;
        tokenSpans(c.text, spans);
        ASSERT_EQ(spans.size(), 1u) << toUtf8(c.text);
        // referenceSheet reads the sheet from the text using the span. An unqualified reference is
        // compared with an empty text.
        EXPECT_EQ(referenceSheet(c.text, spans[0]), c.sheet.value_or(u"")) << toUtf8(c.text);
        EXPECT_EQ(spans[0].range, c.range) << toUtf8(c.text);
    }
}

TEST(Tokenizer, ParseRangeRefLimits) {
    struct Case {
        const char16_t* text;
        bool accepted;
    };
    // Accepted: single cells, whole columns and whole rows up to the limits, and a row written
    // with a leading zero (A01). Rejected: one past the last column or row, row 0, a cell paired
    // with a bare column, a lone column or row, three parts, four letters, a doubled $, a leading
    // space and empty text.
    const Case cases[] = {
        {u"A1", true},     {u"$xfd$1048576", true}, {u"A:XFD", true},      {u"1:1048576", true},
        {u"A01", true},    {u"XFE1", false},        {u"A0", false},        {u"A1048577", false},
        {u"A:XFE", false}, {u"0:1", false},         {u"1:1048577", false}, {u"A1:B", false},
        {u"A", false},     {u"1", false},           {u"A1:B2:C3", false},  {u"ABCD1", false},
        {u"$$A1", false},  {u" A1", false},         {u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseRangeRef(c.text).has_value(), c.accepted) << toUtf8(c.text);
    }
}
