// Robustness over random formula-like text: the tokenizer covers every input, the parser either
// builds a tree or reports one of its messages, and reference rewrites keep parsable formulas
// meaning the same.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text.h"
#include "formula/parser.h"
#include "formula/rewrite.h"
#include "fuzz/same_tree.h"

using namespace cellora;

namespace {

// Pieces that make both valid formulas and near misses when strung together.
const std::vector<std::u16string> Pieces = {
    u"A1",   u"$B$2",  u"c3",   u"XFD1048576", u"A:A",   u"1:3", u"B2:C3", u"Sheet1!", u"'My ''S'!",
    u"'",    u"!",     u"SUM(", u"if(",        u"(",     u")",   u",",     u";",       u"+",
    u"-",    u"*",     u"/",    u"^",          u"&",     u"=",   u"<>",    u"<=",      u"%",
    u":",    u" ",     u"1",    u"2.5",        u"1e3",   u".",   u"\"x\"", u"\"",      u"\"\"\"",
    u"TRUE", u"#REF!", u"#N/A", u"#",          u"Rate?", u"\\n", u"é",     u"$",       u"XFE1",
    u"A0",   u"{",     u"}",    u"{1,2;3,4}",  u"{-1}",
};

const char* const Messages[] = {
    "Empty formula",
    "Unexpected end",
    "Missing )",
    "Missing }",
    "Expected (",
    "Formula is nested too deeply",
    "Formula is too long",
    "Every row of an array constant needs as many values as the first",
    "An array constant can hold only numbers, text, TRUE, FALSE and errors"};

bool knownMessage(const std::u16string& m) {
    if (m.rfind(u"Unexpected ", 0) == 0) return true;
    for (const char* known : Messages) {
        if (m == fromUtf8(known)) return true;
    }
    return false;
}

FormulaAst tryParse(std::u16string_view text) {
    try {
        return parseFormula(text);
    } catch (const FormulaSyntaxError& e) {
        EXPECT_TRUE(knownMessage(e.message())) << toUtf8(e.message());
        return nullptr;
    }
}

}  // namespace

TEST(FormulaFuzz, RandomTextKeepsEveryContract) {
    std::mt19937 rng(20240314);
    std::uniform_int_distribution<std::size_t> pick(0, Pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    auto identity = [](const std::optional<std::u16string>&, const RefEndpoint& a,
                       const std::optional<RefEndpoint>& b, Whole) -> std::optional<RefRewrite> {
        return RefRewrite{a, b, {}};
    };
    int parsed = 0;
    for (int round = 0; round < 24000; ++round) {
        std::u16string text;
        for (int n = length(rng); n > 0; --n) text += Pieces[pick(rng)];
        SCOPED_TRACE(toUtf8(text));

        std::size_t at = 0;
        for (const auto& t : tokenizeFormula(text)) {
            ASSERT_EQ(t.start, at);
            ASSERT_LT(t.start, t.end);
            at = t.end;
        }
        ASSERT_EQ(at, text.size());

        FormulaAst tree = tryParse(text);
        std::u16string canonical = rewriteRefs(text, identity);
        EXPECT_EQ(rewriteRefs(canonical, identity), canonical);
        if (!tree) continue;
        ++parsed;

        // Canonical printing changes spelling, never meaning.
        FormulaAst reread = tryParse(canonical);
        ASSERT_TRUE(reread);
        EXPECT_TRUE(sameTree(*tree, *reread)) << toUtf8(canonical);

        // Moving there and back restores every reference that stayed on the sheet.
        std::u16string there = relocateFormula(text, 7, 3);
        if (there.find(u"#REF!") == std::u16string::npos) {
            FormulaAst back = tryParse(relocateFormula(there, -7, -3));
            ASSERT_TRUE(back) << toUtf8(there);
            EXPECT_TRUE(sameTree(*tree, *back)) << toUtf8(there);
        }
    }
    // The pieces must make enough valid formulas for the rewrite checks to mean something.
    EXPECT_GT(parsed, 1000);
}
