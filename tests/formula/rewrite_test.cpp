/*
 * Checks the functions that print, relocate and requalify references inside formula text, each
 * against a table of inputs and expected outputs. Across them, references that a rewrite leaves
 * alone keep their original spelling, references that end up off the grid or are rejected print as
 * "#REF!", and string literals are left as written.
 */
#include "formula/rewrite.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/address.h"
#include "core/text.h"

using namespace cellora;

// Endpoint fields are zero-based row, column, then "$" on the row and "$" on the column, so {9,
// 27, true, false} prints "AB$10". Whole::Col prints only columns and Whole::Row only rows; a lone
// endpoint is printed as both ends, giving "C:C".
TEST(RewriteRefText, PrintsMarkersAndWholeRanges) {
    struct Case {
        RefEndpoint a;
        std::optional<RefEndpoint> b;
        Whole whole;
        const char16_t* text;
    };
    const int32_t lastRow = MaxRows - 1, lastCol = MaxCols - 1;
    const Case cases[] = {
        {{0, 0, false, false}, std::nullopt, Whole::None, u"A1"},
        {{0, 0, true, true}, std::nullopt, Whole::None, u"$A$1"},
        {{9, 27, true, false}, std::nullopt, Whole::None, u"AB$10"},
        {{lastRow, lastCol, false, true}, std::nullopt, Whole::None, u"$XFD1048576"},
        {{0, 0, false, false}, {{1, 1, true, true}}, Whole::None, u"A1:$B$2"},
        {{0, 0, true, true}, {{lastRow, 2, true, false}}, Whole::Col, u"$A:C"},
        {{0, 0, false, true}, {{2, lastCol, true, true}}, Whole::Row, u"1:$3"},
        {{0, 2, true, false}, std::nullopt, Whole::Col, u"C:C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refText(c.a, c.b, c.whole), c.text);
    }
}

// Quoted names have inner apostrophes doubled; names shaped like cell or row-column addresses,
// names starting with a digit, and names holding a space, "?", "!" or a non-ASCII letter are
// quoted, while look-alikes such as "ABCD1", "RCX" and "TRUE" stay bare.
TEST(RewriteQuoteSheetName, QuotesOnlyWhenNeeded) {
    struct Case {
        const char16_t* name;
        const char16_t* quoted;
    };
    const Case cases[] = {
        {u"Sheet1", u"Sheet1"},
        {u"_x.y", u"_x.y"},
        {u"ABCD1", u"ABCD1"},
        {u"RCX", u"RCX"},
        {u"TRUE", u"TRUE"},
        {u"A1.x", u"A1.x"},
        {u"My Sheet", u"'My Sheet'"},
        {u"Q1", u"'Q1'"},
        {u"xfe1", u"'xfe1'"},
        {u"Bob's", u"'Bob''s'"},
        {u"Données", u"'Données'"},
        {u"R1C1", u"'R1C1'"},
        {u"rc", u"'rc'"},
        {u"R2C", u"'R2C'"},
        {u"2020", u"'2020'"},
        {u"Rate?", u"'Rate?'"},
        {u"a!b", u"'a!b'"},
        {u"x'", u"'x'''"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoteSheetName(c.name), c.quoted) << toUtf8(c.name);
        // Whatever the quoting, the tokenizer reads the same sheet back.
        auto tokens = tokenizeFormula(quoteSheetName(c.name) + u"!A1");
        ASSERT_EQ(tokens.size(), 1u) << toUtf8(c.name);
        EXPECT_EQ(tokens[0].kind, TokenKind::Ref) << toUtf8(c.name);
        EXPECT_EQ(tokens[0].sheet, std::u16string(c.name));
    }
}

// Only parts without "$" shift, so "C$3" by (1, 1) becomes "D$3", and a whole column ignores the
// row shift. A reference pushed off the grid, or a range with either end pushed off, becomes
// "#REF!". Moved references are reprinted in upper case without needless quotes; a zero shift
// keeps the text as written.
TEST(RewriteRelocate, MovesRelativePartsOnly) {
    struct Case {
        const char16_t* text;
        int32_t dRows, dCols;
        const char16_t* moved;
    };
    const Case cases[] = {
        {u"A1+$B$2+C$3+$D4", 1, 1, u"B2+$B$2+D$3+$D5"},
        {u"A1", -1, 0, u"#REF!"},
        {u"SUM(A:A)", 5, 1, u"SUM(B:B)"},
        {u"SUM(1:1)", 1, 5, u"SUM(2:2)"},
        {u"a1", 0, 0, u"a1"},
        {u"'Sheet1'!a1", 0, 0, u"'Sheet1'!a1"},
        {u"a1", 1, 0, u"A2"},
        {u"'Sheet1'!A1", 1, 0, u"Sheet1!A2"},
        {u"'My Sheet'!A1:B2*2", 0, 1, u"'My Sheet'!B1:C2*2"},
        {u"\"A1\"&A1", 0, 1, u"\"A1\"&B1"},
        {u"sum( A1 ; 1 )", 1, 0, u"sum( A2 ; 1 )"},
        {u"A1 : B2", 1, 0, u"A2 : B3"},
        {u"XFD1+1", 0, 1, u"#REF!+1"},
        {u"A1048576", 1, 0, u"#REF!"},
        {u"Sheet2!A1:B2", 0, -1, u"#REF!"},
        {u"$A$1:B2", -1, -1, u"$A$1:A1"},
        {u"A:A", 0, -1, u"#REF!"},
        {u"$A:B", 3, 1, u"$A:C"},
        {u"1:$3", 2, 7, u"3:$3"},
        {u"Rate?+A1?", 1, 1, u"Rate?+A1?"},
        {u"SUM(A1", 1, 0, u"SUM(A2"},
        // An array constant is kept exactly as written, spacing and separators included.
        {u"SUMPRODUCT({1, 2 ;3,4},a1:b2)", 1, 1, u"SUMPRODUCT({1, 2 ;3,4},B2:C3)"},
        {u"{A1;b2}+A1", 1, 0, u"{A1;b2}+A2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relocateFormula(c.text, c.dRows, c.dCols), c.moved)
            << toUtf8(c.text) << " by " << c.dRows << "," << c.dCols;
    }
}

// The old name matches regardless of case or quoting, and the new name is quoted only when needed,
// as with "Q1"; strings, "OldX" and the bare word "Old" stay as they are.
TEST(RewriteRenameSheet, RequalifiesMatchingSheetsOnly) {
    struct Case {
        const char16_t* text;
        const char16_t* oldName;
        const char16_t* newName;
        const char16_t* renamed;
    };
    const Case cases[] = {
        {u"Old!A1+'old'!B2+A3", u"OLD", u"New Data", u"'New Data'!A1+'New Data'!B2+A3"},
        {u"Other!A1+old!$a$1:b2", u"Old", u"Q1", u"Other!A1+'Q1'!$a$1:b2"},
        {u"'Bob''s'!A:A", u"bob's", u"Plain", u"Plain!A:A"},
        {u"Old!A1", u"Old", u"Bob's", u"'Bob''s'!A1"},
        {u"'a!b'!C3", u"A!B", u"c", u"c!C3"},
        {u"\"Old!A1\"&OldX!A1&Old", u"Old", u"New", u"\"Old!A1\"&OldX!A1&Old"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(renameSheetRefs(c.text, c.oldName, c.newName), c.renamed) << toUtf8(c.text);
    }
}

// The callback runs once per reference in text order; returning nothing prints "#REF!". A whole
// column arrives with its second end on the last row and both markers set.
TEST(RewriteRefs, CallbackSeesEachReferenceAndDecides) {
    struct Seen {
        std::optional<std::u16string> sheet;
        RefEndpoint a;
        std::optional<RefEndpoint> b;
        Whole whole;
    };
    std::vector<Seen> seen;
    auto dropSheet2 = [&](const std::optional<std::u16string>& sheet, const RefEndpoint& a,
                          const std::optional<RefEndpoint>& b,
                          Whole whole) -> std::optional<RefRewrite> {
        seen.push_back({sheet, a, b, whole});
        if (sheet && *sheet == u"Sheet2") return std::nullopt;
        return RefRewrite{a, b, std::nullopt};
    };
    EXPECT_EQ(rewriteRefs(u"SUM(Sheet2!A1:B2)+sum('Sheet1'!a1, c:$c)", dropSheet2),
              u"SUM(#REF!)+sum(Sheet1!A1, C:$C)");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].sheet, u"Sheet2");
    EXPECT_EQ(seen[0].b, (RefEndpoint{1, 1, false, false}));
    EXPECT_EQ(seen[1].sheet, u"Sheet1");
    EXPECT_EQ(seen[1].a, (RefEndpoint{0, 0, false, false}));
    EXPECT_FALSE(seen[1].b.has_value());
    EXPECT_FALSE(seen[2].sheet.has_value());
    EXPECT_EQ(seen[2].whole, Whole::Col);
    EXPECT_EQ(seen[2].b, (RefEndpoint{MaxRows - 1, 2, true, true}));

    // A returned sheet replaces the token's own; a returned second end turns a cell into a range.
    auto toData = [](const std::optional<std::u16string>&, const RefEndpoint& a,
                     const std::optional<RefEndpoint>& b, Whole) -> std::optional<RefRewrite> {
        // A lone cell gets a second end one row down and one column right, and each reference
        // moves to the quoted sheet "Data 2".
        return RefRewrite{a, b ? b : RefEndpoint{a.r + 1, a.c + 1, false, false}, u"Data 2"};
    };
    EXPECT_EQ(rewriteRefs(u"A1+x!B2:C3 & \"A1\"", toData),
              u"'Data 2'!A1:B2+'Data 2'!B2:C3 & \"A1\"");
}
