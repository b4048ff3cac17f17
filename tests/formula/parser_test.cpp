/*
 * Tests the formula parser through what it produces: trees printed as S-expressions by dump, node
 * fields read directly, syntax-error messages caught from FormulaSyntaxError, and the limits on
 * nesting depth and on the binary-operator count. validateFormula is checked to raise
 * FormulaInputError for the same inputs. The last test applies row and column inserts through
 * insertRows and insertColumns, then uses sameTree to compare each rewritten formula's stored tree
 * with a fresh parse of its new text. dump, syntaxError and repeat are helpers shared by several
 * tests.
 */
#include "formula/parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/address.h"
#include "core/coerce.h"
#include "core/workbook.h"
#include "formula/registry.h"
#include "formula/rewrite.h"
#include "formula/structure.h"

using namespace cellora;

namespace {

// Gives each binary and unary operator its formula spelling for dump; unary minus and plus reuse
// Minus and Plus.
const char* opName(Op op) {
    switch (op) {
        case Op::Plus:
            return "+";
        case Op::Minus:
            return "-";
        case Op::Times:
            return "*";
        case Op::Divide:
            return "/";
        case Op::Power:
            return "^";
        case Op::Concat:
            return "&";
        case Op::Eq:
            return "=";
        case Op::Ne:
            return "<>";
        case Op::Lt:
            return "<";
        case Op::Gt:
            return ">";
        case Op::Le:
            return "<=";
        case Op::Ge:
            return ">=";
    }
    // Reached only for an Op value outside the listed cases, since the switch has no default.
    return "?";
}

// The tree as an S-expression: operators prefix, calls as NAME(args), "_" for a missing argument.
std::string dump(const FormulaNode& n) {
    // Empty when the node has no sheet qualifier; otherwise the sheet text unquoted, as in "My
    // Sheet!$A:A".
    auto sheet = [&] { return n.sheet() ? toUtf8(n.sheet()->view()) + "!" : std::string(); };
    switch (n.kind) {
        case NodeKind::Num:
            return toUtf8(numberText(n.num()));
        case NodeKind::Str:
            return "\"" + toUtf8(n.str().view()) + "\"";
        case NodeKind::Bool:
            return n.logical ? "TRUE" : "FALSE";
        case NodeKind::Err:
            return toUtf8(errorText(n.error));
        case NodeKind::Missing:
            return "_";
        case NodeKind::Ref:
            return sheet() + toUtf8(refText(n.a()));
        case NodeKind::Range:
            // `whole` lets refText print whole columns and rows as A:A or 1:$3 rather than as cell
            // ranges.
            return sheet() + toUtf8(refText(n.a(), n.b(), n.whole));
        case NodeKind::Name:
            return toUtf8(n.name());
        case NodeKind::Unary:
            return std::string("(") + opName(n.op) + " " + dump(n.children()[0]) + ")";
        case NodeKind::Percent:
            return "(% " + dump(n.children()[0]) + ")";
        case NodeKind::Binary:
            return std::string("(") + opName(n.op) + " " + dump(n.children()[0]) + " " +
                   dump(n.children()[1]) + ")";
        case NodeKind::Call: {
            std::string out = toUtf8(n.name()) + "(";
            for (std::size_t i = 0; i < n.children().size(); ++i) {
                out += (i ? ", " : "") + dump(n.children()[i]);
            }
            return out + ")";
        }
        case NodeKind::Array: {
            std::string out = "{";
            for (std::size_t i = 0; i < n.children().size(); ++i) {
                // Children are stored row after row, so a new row starts when i is a multiple of
                // the column count: for {1,2;3,4}, i = 2 prints "; " and i = 1 and 3 print " ".
                if (i) out += i % n.columns() ? " " : "; ";
                out += dump(n.children()[i]);
            }
            return out + "}";
        }
    }
    return "?";
}

std::string dump(std::string_view formula) {
    return dump(*parseFormula(fromUtf8(formula)));
}

// The message of the syntax error, or "" when the formula parses.
std::string syntaxError(std::u16string_view formula) {
    // Only FormulaSyntaxError is caught; any other exception escapes and fails the test.
    try {
        parseFormula(formula);
    } catch (const FormulaSyntaxError& e) {
        return toUtf8(e.message());
    }
    return "";
}

// `out` followed by n copies of `piece`.
std::u16string repeat(std::u16string_view piece, int n, std::u16string out = {}) {
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

}  // namespace

// The cases show the precedence rules. ^ binds left (2^3^2 is (2^3)^2). Unary minus binds tighter
// than ^, and % binds tighter than unary minus. & sits below + and *, and comparisons sit below &.
// Names are uppercased. ; also separates arguments. A second sheet name after ":" is dropped.
TEST(Parser, PrecedenceAndShape) {
    struct Case {
        const char* formula;
        const char* tree;
    };
    const Case cases[] = {
        {"1+2*3", "(+ 1 (* 2 3))"},
        {"(1+2)*3", "(* (+ 1 2) 3)"},
        {"2^3^2", "(^ (^ 2 3) 2)"},
        {"-2^2", "(^ (- 2) 2)"},
        {"-50%", "(- (% 50))"},
        {"10%%", "(% (% 10))"},
        {"1-2-3", "(- (- 1 2) 3)"},
        {"1&2=\"12\"", "(= (& 1 2) \"12\")"},
        {"1=2<>3<=4", "(<= (<> (= 1 2) 3) 4)"},
        {"1+2&3*4^5>6", "(> (& (+ 1 2) (* 3 (^ 4 5))) 6)"},
        {"1/2*3", "(* (/ 1 2) 3)"},
        {"--A1", "(- (- A1))"},
        {"+-1", "(+ (- 1))"},
        {"2*-3", "(* 2 (- 3))"},
        {"A1%", "(% A1)"},
        {" 1 +\n2 ", "(+ 1 2)"},
        {"SUM(1,,2)", "SUM(1, _, 2)"},
        {"SUM()", "SUM()"},
        {"SUM(1,)", "SUM(1, _)"},
        {"F(,)", "F(_, _)"},
        {"f(;1)", "F(_, 1)"},
        {"IF(A1>0,\"a\"\"b\",FALSE)", "IF((> A1 0), \"a\"b\", FALSE)"},
        {"sum(a1:a3)", "SUM(A1:A3)"},
        {"A1 : B2", "A1:B2"},
        {"Sheet1!A1:Sheet2!B2", "Sheet1!A1:B2"},
        {"'My Sheet'!$A:A", "My Sheet!$A:A"},
        {"1:$3", "1:$3"},
        {"#n/a", "#N/A"},
        {"true", "TRUE"},
        {"Rate?*2", "(* Rate? 2)"},
        {"\\Tax", "\\Tax"},
        {"1.5e3+.25", "(+ 1500 0.25)"},
        {"Données!A1+données", "(+ Données!A1 données)"},
        {"{1,2;3,4}", "{1 2; 3 4}"},
        {"{ -1.5 , \"a\"\"b\" ; TRUE , #n/a }", "{-1.5 \"a\"b\"; TRUE #N/A}"},
        {"{1;2;3}", "{1; 2; 3}"},
        {"{-0}", "{0}"},
        {"SUM({1,2},{3;4})", "SUM({1 2}, {3; 4})"},
        {"f(1;{1;2})", "F(1, {1; 2})"},
        {"-{1,2}%", "(- (% {1 2}))"},
        {"A1={\"a\",\"b\"}", "(= A1 {\"a\" \"b\"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dump(c.formula), c.tree) << c.formula;
    }
}

// A RefEndpoint is row, column, then two absolute flags: A3 becomes {2, 0, …}. A whole column C:C
// ends at {MaxRows - 1, 2} with its row flag set. A doubled quote in a sheet name reads as one
// quote. A literal past the double range becomes infinity, and one below it becomes 0.
TEST(Parser, NodeFields) {
    auto call = parseFormula(u"sum(a1:a3)");
    ASSERT_EQ(call->kind, NodeKind::Call);
    EXPECT_EQ(call->name(), u"SUM");
    EXPECT_EQ(call->fn(), FunctionRegistry::instance().find(u"SUM"));
    EXPECT_GE(call->fn(), 0);
    ASSERT_EQ(call->children().size(), 1u);
    const FormulaNode& range = call->children()[0];
    EXPECT_EQ(range.kind, NodeKind::Range);
    EXPECT_EQ(range.a(), (RefEndpoint{0, 0, false, false}));
    EXPECT_EQ(range.b(), (RefEndpoint{2, 0, false, false}));
    EXPECT_EQ(range.whole, Whole::None);
    EXPECT_EQ(range.sheet(), nullptr);

    // An unknown function keeps its name for the #NAME? it evaluates to.
    auto unknown = parseFormula(u"nosuch(1, 2)");
    EXPECT_EQ(unknown->fn(), -1);
    EXPECT_EQ(unknown->name(), u"NOSUCH");
    EXPECT_EQ(unknown->children().size(), 2u);

    auto ref = parseFormula(u"'Bob''s'!$B$2");
    EXPECT_EQ(ref->kind, NodeKind::Ref);
    EXPECT_EQ(ref->sheet()->view(), u"Bob's");
    EXPECT_EQ(ref->a(), (RefEndpoint{1, 1, true, true}));

    auto column = parseFormula(u"C:C");
    EXPECT_EQ(column->whole, Whole::Col);
    EXPECT_EQ(column->b(), (RefEndpoint{MaxRows - 1, 2, true, false}));

    EXPECT_EQ(parseFormula(u"#DIV/0!")->error, ErrorCode::Div0);
    EXPECT_EQ(parseFormula(u"1e400")->num(), INFINITY);
    EXPECT_EQ(parseFormula(u"1e-400")->num(), 0.0);
    EXPECT_EQ(parseFormula(u"0.1")->num(), 0.1);
}

// An argument written with ";" is reported as "," in the message. A space before "(" leaves a name
// rather than a call. XFE lies beyond the last column, so "Sheet1!XFE1" fails at the "!". Array
// constants must be rectangular and may not be empty.
TEST(Parser, Errors) {
    struct Case {
        const char* formula;
        const char* message;
    };
    const Case cases[] = {
        {"", "Empty formula"},
        {"   ", "Empty formula"},
        {"1+", "Unexpected end"},
        {"-", "Unexpected end"},
        {"(", "Unexpected end"},
        {"(1", "Missing )"},
        {"(1 2)", "Missing )"},
        {"SUM(1", "Missing )"},
        {"SUM(", "Missing )"},
        {"SUM(1,", "Missing )"},
        {"1 2", "Unexpected 2"},
        {")", "Unexpected )"},
        {"SUM(1 2)", "Unexpected 2"},
        {"A1:B2:C3", "Unexpected :"},
        {"A1:B", "Unexpected :"},
        {"1,2", "Unexpected ,"},
        {"1;2", "Unexpected ,"},
        {"\"abc", "Unexpected \"abc"},
        {"1&\"abc", "Unexpected \"abc"},
        {"1 \"x\"", "Unexpected x"},
        {"*1", "Unexpected *"},
        {"=1", "Unexpected ="},
        {"1+%", "Unexpected %"},
        {"1+#FOO", "Unexpected #"},
        {"SUM (A1)", "Unexpected ("},
        {"Sheet1!XFE1", "Unexpected !"},
        {"SUM(1))", "Unexpected )"},
        {"{1,2;3}", "Every row of an array constant needs as many values as the first"},
        {"{1;2,3}", "Every row of an array constant needs as many values as the first"},
        {"{A1}", "An array constant can hold only numbers, text, TRUE, FALSE and errors"},
        {"{1+2}", "An array constant can hold only numbers, text, TRUE, FALSE and errors"},
        {"{1,SUM(1)}", "An array constant can hold only numbers, text, TRUE, FALSE and errors"},
        {"{-\"a\"}", "An array constant can hold only numbers, text, TRUE, FALSE and errors"},
        {"{{1}}", "An array constant can hold only numbers, text, TRUE, FALSE and errors"},
        {"{}", "An array constant can hold only numbers, text, TRUE, FALSE and errors"},
        {"{1,}", "An array constant can hold only numbers, text, TRUE, FALSE and errors"},
        {"{1", "Missing }"},
        {"{1,2;", "Missing }"},
        {"{-", "Missing }"},
        {"1}", "Unexpected }"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(syntaxError(fromUtf8(c.formula)), c.message) << c.formula;
    }
}

TEST(Parser, ErrorTextsInBothEncodings) {
    try {
        // The error text is kept as UTF-16 in message(); what() gives the same text as UTF-8
        // bytes.
        parseFormula(u"1+¬");
        FAIL() << "expected a syntax error";
    } catch (const FormulaSyntaxError& e) {
        EXPECT_EQ(e.message(), u"Unexpected ¬");
        EXPECT_STREQ(e.what(), "Unexpected \xC2\xAC");
    }
}

// validateFormula reports every syntax failure as FormulaInputError, including the nesting limit
// that 5000 opening parentheses reach.
TEST(Parser, ValidateFormulaRaisesInputErrors) {
    EXPECT_NO_THROW(validateFormula(u"SUM(A1:B2)*2"));
    try {
        validateFormula(u"SUM(1");
        FAIL() << "expected an input error";
    } catch (const FormulaInputError& e) {
        EXPECT_EQ(e.message(), u"Missing )");
    }
    EXPECT_THROW(validateFormula(repeat(u"(", 5000) + u"1"), FormulaInputError);
}

// The formula itself is level 1, so 499 wrappers reach level 500 and the 500th is one too many.
TEST(Parser, NestingLimit) {
    const char* tooDeep = "Formula is nested too deeply";
    struct Case {
        const char16_t* open;
        const char16_t* close;
    };
    const Case wrappers[] = {
        {u"(", u")"},     // parentheses
        {u"-", u""},      // unary signs
        {u"SUM(", u")"},  // function arguments
    };
    for (const auto& w : wrappers) {
        // n opening pieces, then "1", then n closing pieces; for the unary sign the closing piece
        // is empty.
        auto wrapped = [&](int n) { return repeat(w.open, n) + u"1" + repeat(w.close, n); };
        EXPECT_EQ(syntaxError(wrapped(499)), "") << toUtf8(w.open);
        EXPECT_EQ(syntaxError(wrapped(500)), tooDeep) << toUtf8(w.open);
    }
    // Every "%" is a level too, so a percent chain cannot grow the tree without bound.
    EXPECT_EQ(syntaxError(repeat(u"%", 499, u"1")), "");
    EXPECT_EQ(syntaxError(repeat(u"%", 500, u"1")), tooDeep);
    // Right operands nest: in 1^(1^(…)) each "^" and each "(" adds a level.
    EXPECT_EQ(syntaxError(repeat(u"1^(", 249) + repeat(u")", 249, u"1")), "");
    EXPECT_EQ(syntaxError(repeat(u"1^(", 250) + repeat(u")", 250, u"1")), tooDeep);
    // Far past the limit the parser stops early instead of exhausting its stack.
    EXPECT_EQ(syntaxError(repeat(u"(", 20000)), tooDeep);
    EXPECT_EQ(syntaxError(repeat(u"-", 20000) + u"1"), tooDeep);
    EXPECT_EQ(syntaxError(repeat(u"%", 20000, u"1")), tooDeep);
}

TEST(Parser, BinaryOperatorLimit) {
    // "1" followed by `ops` copies of "+1", so the formula has exactly `ops` binary operators.
    auto chain = [](int ops) { return repeat(u"+1", ops, u"1"); };
    EXPECT_EQ(syntaxError(chain(2000)), "");
    EXPECT_EQ(syntaxError(chain(2001)), "Formula is too long");
    EXPECT_EQ(syntaxError(chain(20000)), "Formula is too long");
    // The count is per formula, not per level.
    EXPECT_EQ(syntaxError(std::u16string(u"SUM(") + chain(1000) + u"," + chain(1001) + u")"),
              "Formula is too long");
    // Unary signs and percent are not binary operators.
    EXPECT_EQ(syntaxError(repeat(u"+-1%", 2000, u"-1%")), "");
}

namespace {

// Compares two trees field by field, without printing them. Kind, operator, whole-row or
// whole-column flag, logical, error and child count are checked for every node; each kind then
// adds its own fields. Sheet names are compared by text, not by pointer. Kinds not listed in the
// switch rely on the common fields and their children alone.
bool sameTree(const FormulaNode& x, const FormulaNode& y) {
    if (x.kind != y.kind || x.op != y.op || x.whole != y.whole || x.logical != y.logical ||
        x.error != y.error || x.children().size() != y.children().size()) {
        return false;
    }
    switch (x.kind) {
        case NodeKind::Num:
            if (x.num() != y.num()) return false;
            break;
        case NodeKind::Str:
            if (x.str().view() != y.str().view()) return false;
            break;
        case NodeKind::Ref:
        case NodeKind::Range:
            if (x.a() != y.a() || (x.kind == NodeKind::Range && x.b() != y.b())) return false;
            if ((x.sheet() == nullptr) != (y.sheet() == nullptr)) return false;
            if (x.sheet() && x.sheet()->view() != y.sheet()->view()) return false;
            break;
        case NodeKind::Call:
            if (x.fn() != y.fn() || x.name() != y.name()) return false;
            break;
        case NodeKind::Name:
            if (x.name() != y.name()) return false;
            break;
        case NodeKind::Array:
            if (x.columns() != y.columns()) return false;
            break;
        default:
            break;
    }
    for (std::size_t i = 0; i < x.children().size(); ++i) {
        if (!sameTree(x.children()[i], y.children()[i])) return false;
    }
    return true;
}

}  // namespace

// An insert gives the rewritten formulas of the edited sheet the old trees with their
// references moved, instead of parsing the new texts; each must be the tree the new text parses
// to: whole columns and rows (which an insert before the first row or column leaves alone),
// ranges written backwards, references before, at and after the insert, ends pushed to the
// sheet's edge, two cells joined by ":", nested calls, arrays and names. Texts with a sheet
// qualifier are parsed afresh.
TEST(StructureRewrite, InsertedRowsAndColumnsLeaveTreesEqualToAFreshParse) {
    const std::u16string formulas[] = {
        u"SUM($A$1:$A$10)+B7*C7",
        u"A:A",
        u"SUM(3:5)+COUNT(B:C)",
        u"B9:B2",
        u"IF(A3>2,INDEX(A1:C20,2,$B$4),\"x\")&D1048576",
        u"A1048570+XFD1+XFA2",
        u"-A4%+{1,2;3,4}+SUM(A1,A2:A3,,4)",
        u"MyName+A5",
        u"A1 : B8",
        u"Sheet1!A5+A6",
        u"SUM(Sheet1!A1:A10)",
    };
    struct Insert {
        bool rows;
        int32_t at, count;
    };
    // The edits cover inserts inside the block, inserts at row and column 0, which leave whole
    // columns and rows alone, and inserts near the last row and column, which push range ends to
    // the sheet's edge.
    for (const Insert& edit :
         {Insert{true, 4, 10}, Insert{false, 1, 3}, Insert{true, 0, 2}, Insert{false, 0, 1},
          Insert{true, 1048570, 3}, Insert{false, 16380, 2}}) {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(formulas)); ++i) {
            wb.setCell(s, 0, 5 + i, CellRecord::ofFormula(formulas[i]));
        }
        if (edit.rows) {
            insertRows(wb, s, edit.at, edit.count);
        } else {
            insertColumns(wb, s, edit.at, edit.count);
        }
        // Visits every cell that still holds a formula after the insert, wherever it moved to, and
        // compares its stored tree with a parse of its rewritten text.
        s.cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (!rec.hasFormula()) return;
            const FormulaAst fresh = parseFormula(rec.formula());
            // ASSERT_TRUE here returns only from this lambda call, so the walk goes on to the next
            // cell.
            ASSERT_TRUE(fresh) << toUtf8(rec.formula());
            EXPECT_TRUE(sameTree(*rec.f->ast(), *fresh))
                << toUtf8(rec.formula()) << " at " << r << "," << c << ", " << edit.count
                << (edit.rows ? " rows" : " columns") << " at " << edit.at;
        });
    }
}
