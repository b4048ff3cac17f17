// What the editor reads out of a formula being typed: reference colours, suggestions, the
// argument hint, F4 and where a reference may be pointed.

#include "grid/formula_assist.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "formula/registry.h"

namespace cellora::testing {
namespace {

// Collects each suggestion's label in order. No suggestions give an empty list, so comparing with
// a non-empty list also checks that suggestions exist.
QStringList labels(const std::optional<Suggestions>& s) {
    QStringList out;
    if (s) {
        for (const Suggestion& item : s->items) out << item.label;
    }
    return out;
}

TEST(FormulaAssist, ReferencesShareAColourByWhatTheyName) {
    // Here refs[0..2] are A1, a1 and $A$1, one cell written three ways, so they share a colour
    // whatever the case and $. refs[3] is B1, refs[4] is Sheet2!A1, and refs[5] is C1:D2 inside
    // SUM.
    const auto refs = colourReferences("=A1+a1+$A$1+B1+Sheet2!A1+SUM(C1:D2)");
    ASSERT_EQ(refs.size(), 6u);
    EXPECT_EQ(refs[0].color, refs[1].color);
    EXPECT_EQ(refs[0].color, refs[2].color);
    EXPECT_EQ(refs[0].color, QColor("#2e75b6"));
    EXPECT_EQ(refs[3].color, QColor("#548235"));
    EXPECT_EQ(refs[4].color, QColor("#7030a0"));  // another sheet's A1 is another reference
    EXPECT_EQ(*refs[4].sheet, u"Sheet2");
    // C1:D2 covers rows 0..1 and columns 2..3. Counting from "=" at 0, "C1:D2" occupies 29..33, so
    // end 34 is one past its last character.
    EXPECT_EQ(refs[5].rect, (Rect{0, 2, 1, 3}));
    EXPECT_EQ(refs[5].start, 29);
    EXPECT_EQ(refs[5].end, 34);
    EXPECT_TRUE(colourReferences("A1+B1").empty());  // not a formula

    // The ninth reference takes the first colour again.
    const auto nine = colourReferences("=A1+A2+A3+A4+A5+A6+A7+A8+A9");
    ASSERT_EQ(nine.size(), 9u);
    // The nine cells are distinct, so colours repeat only because the eighth colour is the last of
    // the cycle.
    EXPECT_EQ(nine[7].color, QColor("#6b6b6b"));
    EXPECT_EQ(nine[8].color, nine[0].color);
}

TEST(FormulaAssist, SuggestionsAreTheWordsTheFragmentBegins) {
    // The expected order is shorter names first, then alphabetical among names of equal length:
    // SUM, then SUMIF before SUMSQ, then SUMIFS, then SUBSTITUTE before SUMPRODUCT.
    EXPECT_EQ(labels(suggestionsAt("=su", 3, {})),
              QStringList({"SUM", "SUMIF", "SUMSQ", "SUMIFS", "SUBSTITUTE", "SUMPRODUCT"}));
    // fragStart is the offset where the word begins. In "=1+su" the word follows "+", at 3.
    EXPECT_EQ(suggestionsAt("=1+su", 5, {})->fragStart, 3);
    const auto first = suggestionsAt("=SUMP", 5, {});
    ASSERT_TRUE(first);
    // A function's insert text carries its opening parenthesis.
    EXPECT_EQ(first->items[0].insert, "SUMPRODUCT(");
    EXPECT_EQ(first->items[0].desc,
              "Returns the sum of the products of corresponding ranges or arrays.");

    // Defined names come after every function, described as such.
    const auto named = suggestionsAt("=s", 2, {"Sales", "Costs", "sheetTotal"});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->items.size(), 12u);  // the first twelve candidates only
    const auto names = suggestionsAt("=sal", 4, {"Sales", "Costs"});
    EXPECT_EQ(labels(names), QStringList({"Sales"}));
    EXPECT_EQ(names->items[0].desc, "Defined name");
    // fn is false for a defined name.
    EXPECT_FALSE(names->items[0].fn);

    // Nothing where no word is being completed.
    const char* none[] = {"=A1", "=AB12", "su", "=Sheet1!su", "=$A", "='su", "=1su"};
    for (const char* text : none) {
        EXPECT_FALSE(suggestionsAt(text, qsizetype(strlen(text)), {})) << text;
    }
    // Caret 6 sits before "(" after a complete SUMSQ, so nothing is offered. In "=sum(" with caret
    // 4, longer names still match.
    EXPECT_FALSE(suggestionsAt("=sumsq(", 6, {}));  // complete and already followed by "("
    EXPECT_EQ(labels(suggestionsAt("=sumsq", 6, {})), QStringList({"SUMSQ"}));
    EXPECT_TRUE(suggestionsAt("=sum(", 4, {}));   // SUM is complete, SUMIF and others are not
    EXPECT_FALSE(suggestionsAt("=sumx", 3, {}));  // the caret inside a word
    EXPECT_FALSE(suggestionsAt("=", 1, {}));
    EXPECT_FALSE(suggestionsAt("=zzz", 4, {}));
}

TEST(FormulaAssist, EveryFunctionIsOffered) {
    const auto& all = FunctionRegistry::instance().all();
    EXPECT_GE(all.size(), 132u);
    for (const FunctionSpec& f : all) {
        const QString name = QString::fromUtf16(f.name.data(), qsizetype(f.name.size()));
        // A name written like a cell (LOG10) is offered from its letters.
        QString typed = name.toLower();
        // LOG10 lowered is "log10", which reads as a cell, so its digits are dropped and LOG10
        // must be offered for "=log".
        if (QRegularExpression("^[a-z]{1,3}[0-9]+$").match(typed).hasMatch())
            typed.remove(QRegularExpression("[0-9]"));
        const QString text = u'=' + typed;
        const auto s = suggestionsAt(text, text.size(), {});
        ASSERT_TRUE(s) << name.toStdString();
        EXPECT_TRUE(labels(s).contains(name)) << name.toStdString();
    }
}

TEST(FormulaAssist, TheHintBoldsTheArgumentBeingTyped) {
    struct Case {
        const char* text;
        const char* hint;
        const char* bold;
    };
    // clang-format off
    const Case cases[] = {
        {"=SUM(",                "SUM(number1, [number2], ...)", "number1"},
        {"=SUM(A1,",             "SUM(number1, [number2], ...)", "[number2]"},
        {"=SUM(A1,B1,C1,",       "SUM(number1, [number2], ...)", "[number2]"},
        {"=IF(A1>0,SUM(B1,",     "SUM(number1, [number2], ...)", "[number2]"},
        {"=IF(A1>0,SUM(B1),",    "IF(logical_test, value_if_true, [value_if_false])", "[value_if_false]"},
        {"=IF(A1,(1+",           "IF(logical_test, value_if_true, [value_if_false])", "value_if_true"},
        {"=round(a1, 2, 3",      "ROUND(number, num_digits)", "num_digits"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const QString text = c.text;
        const auto hint = argumentHintAt(text, text.size());
        ASSERT_TRUE(hint) << c.text;
        EXPECT_EQ(hint->text(), c.hint) << c.text;
        ASSERT_GE(hint->bold, 0) << c.text;
        // args holds each argument's text as shown in the hint. In "=IF(A1,(1+", the inner
        // parenthesis belongs to no function, so the hint stays on IF's second argument. In
        // "=round(a1, 2, 3", an argument past the last keeps num_digits bold.
        EXPECT_EQ(hint->args[hint->bold], c.bold) << c.text;
    }
    EXPECT_FALSE(argumentHintAt("=SUM(A1)", 8));
    EXPECT_FALSE(argumentHintAt("=A1+", 4));
    EXPECT_FALSE(argumentHintAt("=NOSUCH(", 8));
    EXPECT_FALSE(argumentHintAt("SUM(", 4));
    // No hint once the closing parenthesis is behind the caret. Caret 7 sits before it, still
    // inside SUM.
    EXPECT_TRUE(argumentHintAt("=SUM(A1)", 7));  // the caret before the closing parenthesis
}

TEST(FormulaAssist, F4CyclesTheReferenceAtTheCaret) {
    QString text = "=A1";
    const QStringList cycle = {"=$A$1", "=A$1", "=$A1", "=A1"};
    for (const QString& expected : cycle) {
        const auto r = toggleAbsolute(text, text.size());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, expected);
        // The caret returns to the end of the rewritten reference, here the end of the text.
        EXPECT_EQ(r->caret, expected.size());
        text = r->text;
    }
    EXPECT_EQ(toggleAbsolute("=SUM(B2:C3)+1", 5)->text, "=SUM($B$2:$C$3)+1");
    // Caret 5 sits just after "(". Both ends of the range become absolute, and the caret moves to
    // 14, the end of "$B$2:$C$3" (5 + 9).
    EXPECT_EQ(toggleAbsolute("=SUM(B2:C3)+1", 5)->caret, 14);
    // Caret 8 follows "b2". The sheet prefix and the letter's case are kept.
    EXPECT_EQ(toggleAbsolute("=Data!b2*2", 8)->text, "=Data!$b$2*2");
    // A whole-column reference yields a result, but its text is unchanged.
    EXPECT_EQ(toggleAbsolute("=A:A", 4)->text, "=A:A");
    EXPECT_FALSE(toggleAbsolute("=1+2", 2));
    EXPECT_FALSE(toggleAbsolute("A1", 2));
}

TEST(FormulaAssist, PointingFollowsAnOperatorOrTheLastPointedReference) {
    struct Case {
        const char* text;
        bool can;
    };
    // Pointing is allowed after "=", "(", a comma, ":" or an operator, also with spaces between.
    // It is not allowed right after a typed reference or outside a formula.
    const Case cases[] = {{"=", true},        {"=SUM(", true}, {"=A1+", true}, {"=A1 + ", true},
                          {"=SUM(A1,", true}, {"=A1:", true},  {"=A1", false}, {"=SUM(A1", false},
                          {"A1+", false},     {"=1&", true},   {"=1^", true},  {"=x<", true}};
    for (const Case& c : cases) {
        const QString text = c.text;
        EXPECT_EQ(canPointAt(text, text.size(), std::nullopt), c.can) << c.text;
    }
    // Given the span of the last pointed reference (1..3 covers B3), pointing continues with the
    // caret at its end, 3, but not inside it, at 2.
    EXPECT_TRUE(canPointAt("=B3", 3, Span{1, 3}));
    EXPECT_FALSE(canPointAt("=B3", 2, Span{1, 3}));
    // A one-cell Rect gives a cell address and a larger one gives a range, with row 2, column 1
    // written as B3.
    EXPECT_EQ(pointedReference(Rect{2, 1, 2, 1}), "B3");
    EXPECT_EQ(pointedReference(Rect{2, 1, 4, 3}), "B3:D5");
}

}  // namespace
}  // namespace cellora::testing
