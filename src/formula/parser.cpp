// Recursive descent over the tokens, white space dropped. Each function below implements one rule.
//
//   formula       := expression(1) <end>                nothing at all: "Empty formula"
//   expression(p) := unary { binop expression(prec(binop) + 1) }, while prec(binop) >= p
//   binop         := "=" | "<>" | "<" | ">" | "<=" | ">="   precedence 1
//                  | "&"                                   2
//                  | "+" | "-"                             3
//                  | "*" | "/"                             4
//                  | "^"                                   5, all left-associative
//   unary         := ("+" | "-") unary | postfix          so -2^2 is (-2)^2
//   postfix       := primary { "%" }                      so -50% is -(50%)
//   primary       := NUM | STR | BOOL | ERR | NAME | reference
//                  | FUNC arguments
//                  | "(" expression(1) ")"
//   reference     := REF                                  a range when it has two ends
//                  | REF ":" REF                          two single cells, the first one's sheet
//   arguments     := "(" ")" | "(" argument { "," argument } ")"
//   argument      := <nothing before "," or ")"> | expression(1)
//
// Levels: every expression, every unary sign and every "%" enters one level, and level 501 is
// "Formula is nested too deeply". "%" counts too because otherwise ‘1%%%…’ could build a tree
// deep enough to overflow whatever walks it. So recursion here and in the evaluator stays within
// about 2,500 nodes of depth (500 levels plus a left chain of 2,000 binary operators).

#include "formula/parser.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace cellora {

namespace {

struct BinaryOperator {
    std::u16string_view text;
    Op op;
    int precedence;
};

constexpr BinaryOperator BinaryOperators[] = {
    {u"=", Op::Eq, 1},    {u"<>", Op::Ne, 1},   {u"<", Op::Lt, 1},     {u">", Op::Gt, 1},
    {u"<=", Op::Le, 1},   {u">=", Op::Ge, 1},   {u"&", Op::Concat, 2}, {u"+", Op::Plus, 3},
    {u"-", Op::Minus, 3}, {u"*", Op::Times, 4}, {u"/", Op::Divide, 4}, {u"^", Op::Power, 5},
};

const BinaryOperator* binaryOperator(const FormulaToken* t) {
    if (!t || t->kind != TokenKind::Op) return nullptr;
    for (const auto& b : BinaryOperators) {
        if (b.text == t->text) return &b;
    }
    return nullptr;
}

// Overflow goes to infinity and underflow to zero, which from_chars leaves to the caller.
double decimalValue(std::u16string_view digits) {
    std::string ascii(digits.begin(), digits.end());
    double value = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc::result_out_of_range) return value;
    // Decimal magnitude: the place of the first significant digit, moved by the exponent.
    int64_t place = 0;
    bool seenPoint = false, significant = false;
    std::size_t i = 0;
    for (; i < ascii.size() && ascii[i] != 'e' && ascii[i] != 'E'; ++i) {
        char c = ascii[i];
        if (c == '.') {
            seenPoint = true;
        } else if (!significant && c == '0') {
            if (seenPoint) --place;
        } else {
            significant = true;
            if (!seenPoint) ++place;
        }
    }
    int64_t exponent = 0;
    bool negative = i + 1 < ascii.size() && ascii[i + 1] == '-';
    for (std::size_t k = i + 1; k < ascii.size(); ++k) {
        if (ascii[k] >= '0' && ascii[k] <= '9' && exponent < 100000) {
            exponent = exponent * 10 + (ascii[k] - '0');
        }
    }
    place += negative ? -exponent : exponent;
    return place > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

bool isWord(const FormulaToken& t, std::u16string_view upper) {
    return equalsIgnoreCase(t.text, upper);
}

FormulaNode leaf(NodeKind kind) {
    FormulaNode n;
    n.kind = kind;
    return n;
}

class Parser {
  public:
    explicit Parser(std::vector<FormulaToken> tokens) : tokens_(std::move(tokens)) {}

    // formula := expression(1) <end>
    FormulaNode formula() {
        if (tokens_.empty()) fail(u"Empty formula");
        FormulaNode root = expression(1);
        if (const FormulaToken* left = peek()) unexpected(*left);
        return root;
    }

  private:
    // One nesting level, held for the lifetime of the guard.
    class Level {
      public:
        explicit Level(Parser& p) : p_(p) { p_.enterLevel(); }
        ~Level() { --p_.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

      private:
        Parser& p_;
    };

    // expression(p) := unary { binop expression(prec + 1) }, binop of precedence >= p
    FormulaNode expression(int minPrecedence) {
        Level level(*this);
        FormulaNode left = unary();
        while (const BinaryOperator* b = binaryOperator(peek())) {
            if (b->precedence < minPrecedence) break;
            ++pos_;
            if (++binaryOps_ > MaxBinaryOps) fail(u"Formula is too long");
            FormulaNode node = leaf(NodeKind::Binary);
            node.op = b->op;
            node.children.reserve(2);
            node.children.push_back(std::move(left));
            node.children.push_back(expression(b->precedence + 1));
            left = std::move(node);
        }
        return left;
    }

    // unary := ("+" | "-") unary | postfix
    FormulaNode unary() {
        const FormulaToken* t = peek();
        if (!t || t->kind != TokenKind::Op || (t->text != u"+" && t->text != u"-")) {
            return postfix();
        }
        Level level(*this);
        ++pos_;
        FormulaNode node = leaf(NodeKind::Unary);
        node.op = t->text == u"+" ? Op::Plus : Op::Minus;
        node.children.push_back(unary());
        return node;
    }

    // postfix := primary { "%" }
    FormulaNode postfix() {
        FormulaNode node = primary();
        int levels = 0;
        while (isOp(peek(), u"%")) {
            enterLevel();
            ++levels;
            ++pos_;
            FormulaNode wrapped = leaf(NodeKind::Percent);
            wrapped.children.push_back(std::move(node));
            node = std::move(wrapped);
        }
        depth_ -= levels;
        return node;
    }

    // primary := NUM | STR | BOOL | ERR | NAME | reference | FUNC arguments | "(" expression ")"
    FormulaNode primary() {
        const FormulaToken* t = peek();
        if (!t) fail(u"Unexpected end");
        switch (t->kind) {
            case TokenKind::Num: {
                ++pos_;
                FormulaNode n = leaf(NodeKind::Num);
                n.num = decimalValue(t->text);
                return n;
            }
            case TokenKind::Str: {
                ++pos_;
                FormulaNode n = leaf(NodeKind::Str);
                n.str = Text(t->text);
                return n;
            }
            case TokenKind::Bool: {
                ++pos_;
                FormulaNode n = leaf(NodeKind::Bool);
                n.logical = isWord(*t, u"TRUE");
                return n;
            }
            case TokenKind::Err: {
                ++pos_;
                FormulaNode n = leaf(NodeKind::Err);
                n.error = errorByCode(t->text).value_or(ErrorCode::Name);
                return n;
            }
            case TokenKind::Name: {
                ++pos_;
                FormulaNode n = leaf(NodeKind::Name);
                n.name = Text(t->text);
                return n;
            }
            case TokenKind::Ref:
                return reference();
            case TokenKind::Func:
                return call();
            case TokenKind::LParen:
                return parenthesised();
            default:
                unexpected(*t);
        }
    }

    // reference := REF | REF ":" REF (two single cells)
    FormulaNode reference() {
        const FormulaToken& first = tokens_[pos_++];
        FormulaNode n = leaf(first.range.b ? NodeKind::Range : NodeKind::Ref);
        if (first.sheet) n.sheet = Text(*first.sheet);
        n.a = first.range.a;
        if (first.range.b) {
            n.b = *first.range.b;
            n.whole = first.range.whole;
            return n;
        }
        const FormulaToken* second = pos_ + 1 < tokens_.size() ? &tokens_[pos_ + 1] : nullptr;
        if (isOp(peek(), u":") && second && second->kind == TokenKind::Ref && !second->range.b) {
            pos_ += 2;
            n.kind = NodeKind::Range;
            n.b = second->range.a;
        }
        return n;
    }

    // FUNC arguments, arguments := "(" ")" | "(" argument { "," argument } ")"
    FormulaNode call() {
        const FormulaToken& name = tokens_[pos_++];
        FormulaNode n = leaf(NodeKind::Call);
        n.name = Text(toUpper(name.text));
        const FormulaToken* open = peek();
        if (!open || open->kind != TokenKind::LParen) fail(u"Expected (");
        ++pos_;
        if (isKind(peek(), TokenKind::RParen)) {
            ++pos_;
            return n;
        }
        for (;;) {
            n.children.push_back(argument());
            const FormulaToken* t = peek();
            if (!t) fail(u"Missing )");
            ++pos_;
            if (t->kind == TokenKind::RParen) return n;
            if (t->kind != TokenKind::Comma) unexpected(*t);
        }
    }

    // argument := <nothing before "," or ")"> | expression(1)
    FormulaNode argument() {
        const FormulaToken* t = peek();
        if (!t) fail(u"Missing )");
        if (t->kind == TokenKind::Comma || t->kind == TokenKind::RParen) {
            return leaf(NodeKind::Missing);
        }
        return expression(1);
    }

    // "(" expression(1) ")"; the parentheses leave no node
    FormulaNode parenthesised() {
        ++pos_;
        FormulaNode inner = expression(1);
        if (!isKind(peek(), TokenKind::RParen)) fail(u"Missing )");
        ++pos_;
        return inner;
    }

    const FormulaToken* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
    static bool isKind(const FormulaToken* t, TokenKind kind) { return t && t->kind == kind; }
    static bool isOp(const FormulaToken* t, std::u16string_view text) {
        return t && t->kind == TokenKind::Op && t->text == text;
    }

    void enterLevel() {
        if (++depth_ > MaxParseDepth) fail(u"Formula is nested too deeply");
    }

    [[noreturn]] static void fail(std::u16string_view message) {
        throw FormulaSyntaxError(std::u16string(message));
    }
    [[noreturn]] static void unexpected(const FormulaToken& t) {
        throw FormulaSyntaxError(u"Unexpected " + t.text);
    }

    std::vector<FormulaToken> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int binaryOps_ = 0;
};

std::vector<FormulaToken> withoutWhiteSpace(std::vector<FormulaToken> tokens) {
    std::erase_if(tokens, [](const FormulaToken& t) { return t.kind == TokenKind::Ws; });
    return tokens;
}

}  // namespace

FormulaAst parseFormula(std::u16string_view text) {
    Parser parser(withoutWhiteSpace(tokenizeFormula(text)));
    return std::make_shared<const FormulaNode>(parser.formula());
}

void validateFormula(std::u16string_view text) {
    try {
        Parser parser(withoutWhiteSpace(tokenizeFormula(text)));
        parser.formula();
    } catch (const FormulaSyntaxError& e) {
        throw FormulaInputError(e.message());
    }
}

}  // namespace cellora
