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
//   primary       := NUM | STR | BOOL | ERR | NAME | reference | array
//                  | FUNC arguments
//                  | "(" expression(1) ")"
//   reference     := REF                                  a range when it has two ends
//                  | REF ":" REF                          two single cells, the first one's sheet
//   array         := "{" row { ";" row } "}"              every row as long as the first
//   row           := constant { "," constant }
//   constant      := ["-"] NUM | STR | BOOL | ERR         no reference, name or formula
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

#include "formula/registry.h"

namespace cellora {

// Collects nodes in the order the parser makes them, each with its children as a list, then lays
// them out breadth first so that every node's children sit side by side.
class FormulaTreeBuilder {
  public:
    uint32_t add(NodeKind kind) {
        pool_.emplace_back();
        pool_.back().node.kind = kind;
        return static_cast<uint32_t>(pool_.size() - 1);
    }
    FormulaNode& node(uint32_t i) { return pool_[i].node; }
    void append(uint32_t parent, uint32_t child) {
        Draft& p = pool_[parent];
        if (p.last == None) {
            p.first = child;
        } else {
            pool_[p.last].next = child;
        }
        p.last = child;
        ++p.count;
    }
    void setNum(uint32_t i, double v) { pool_[i].node.payload_.num = v; }
    void setText(uint32_t i, Text t) { pool_[i].node.text_ = std::move(t); }
    void setSheet(uint32_t i, Text t) {
        pool_[i].node.text_ = std::move(t);
        pool_[i].node.hasSheet_ = true;
    }
    void setRefs(uint32_t i, const RefEndpoint& a, const RefEndpoint& b) {
        pool_[i].node.payload_.refs = FormulaNode::Refs{FormulaNode::PackedEndpoint::of(a),
                                                        FormulaNode::PackedEndpoint::of(b)};
    }
    // A known function is kept by its index alone; the name is kept only when nothing has it.
    void setColumns(uint32_t i, uint32_t columns) { pool_[i].node.payload_.columns = columns; }
    void setFunction(uint32_t i, std::u16string_view upperName) {
        FormulaNode& n = pool_[i].node;
        n.payload_.fn = FunctionRegistry::instance().find(upperName);
        if (n.payload_.fn < 0) n.text_ = Text(upperName);
    }

    FormulaAst finish(uint32_t root) {
        const std::size_t count = pool_.size();
        static_assert(sizeof(FormulaNode) == 40);
        std::shared_ptr<FormulaNode[]> block = std::make_shared<FormulaNode[]>(count);
        std::vector<uint32_t> source(count);
        source[0] = root;
        std::size_t placed = 1;
        for (std::size_t i = 0; i < placed; ++i) {
            Draft& d = pool_[source[i]];
            FormulaNode& out = block[i];
            out = std::move(d.node);
            if (d.count == 0) continue;
            out.childOffset_ = static_cast<uint32_t>(placed - i);
            out.childCount_ = d.count;
            for (uint32_t c = d.first; c != None; c = pool_[c].next) source[placed++] = c;
        }
        const FormulaNode* rootNode = &block[0];
        return FormulaAst(std::move(block), rootNode);
    }

  private:
    static constexpr uint32_t None = UINT32_MAX;
    struct Draft {
        FormulaNode node;
        uint32_t first = None, last = None, next = None;
        uint32_t count = 0;
    };
    std::vector<Draft> pool_;
};

std::u16string_view FormulaNode::name() const noexcept {
    if (kind == NodeKind::Call && payload_.fn >= 0) {
        return FunctionRegistry::instance().at(payload_.fn).name;
    }
    return text_.view();
}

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

class Parser {
  public:
    explicit Parser(std::vector<FormulaToken> tokens) : tokens_(std::move(tokens)) {}

    // formula := expression(1) <end>
    uint32_t formula() {
        if (tokens_.empty()) fail(u"Empty formula");
        const uint32_t root = expression(1);
        if (const FormulaToken* left = peek()) unexpected(*left);
        return root;
    }

    FormulaTreeBuilder& tree() { return tree_; }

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
    uint32_t expression(int minPrecedence) {
        Level level(*this);
        uint32_t left = unary();
        while (const BinaryOperator* b = binaryOperator(peek())) {
            if (b->precedence < minPrecedence) break;
            ++pos_;
            if (++binaryOps_ > MaxBinaryOps) fail(u"Formula is too long");
            const uint32_t node = tree_.add(NodeKind::Binary);
            tree_.node(node).op = b->op;
            tree_.append(node, left);
            tree_.append(node, expression(b->precedence + 1));
            left = node;
        }
        return left;
    }

    // unary := ("+" | "-") unary | postfix
    uint32_t unary() {
        const FormulaToken* t = peek();
        if (!t || t->kind != TokenKind::Op || (t->text != u"+" && t->text != u"-")) {
            return postfix();
        }
        Level level(*this);
        ++pos_;
        const uint32_t node = tree_.add(NodeKind::Unary);
        tree_.node(node).op = t->text == u"+" ? Op::Plus : Op::Minus;
        tree_.append(node, unary());
        return node;
    }

    // postfix := primary { "%" }
    uint32_t postfix() {
        uint32_t node = primary();
        int levels = 0;
        while (isOp(peek(), u"%")) {
            enterLevel();
            ++levels;
            ++pos_;
            const uint32_t wrapped = tree_.add(NodeKind::Percent);
            tree_.append(wrapped, node);
            node = wrapped;
        }
        depth_ -= levels;
        return node;
    }

    // primary := NUM | STR | BOOL | ERR | NAME | reference | FUNC arguments | "(" expression ")"
    uint32_t primary() {
        const FormulaToken* t = peek();
        if (!t) fail(u"Unexpected end");
        switch (t->kind) {
            case TokenKind::Num: {
                ++pos_;
                const uint32_t n = tree_.add(NodeKind::Num);
                tree_.setNum(n, decimalValue(t->text));
                return n;
            }
            case TokenKind::Str: {
                ++pos_;
                const uint32_t n = tree_.add(NodeKind::Str);
                tree_.setText(n, Text(t->text));
                return n;
            }
            case TokenKind::Bool: {
                ++pos_;
                const uint32_t n = tree_.add(NodeKind::Bool);
                tree_.node(n).logical = isWord(*t, u"TRUE");
                return n;
            }
            case TokenKind::Err: {
                ++pos_;
                const uint32_t n = tree_.add(NodeKind::Err);
                tree_.node(n).error = errorByCode(t->text).value_or(ErrorCode::Name);
                return n;
            }
            case TokenKind::Name: {
                ++pos_;
                const uint32_t n = tree_.add(NodeKind::Name);
                tree_.setText(n, Text(t->text));
                return n;
            }
            case TokenKind::Ref:
                return reference();
            case TokenKind::Func:
                return call();
            case TokenKind::LParen:
                return parenthesised();
            case TokenKind::LBrace:
                return array();
            default:
                unexpected(*t);
        }
    }

    // array := "{" row { ";" row } "}", row := constant { "," constant }
    uint32_t array() {
        ++pos_;
        const uint32_t n = tree_.add(NodeKind::Array);
        uint32_t columns = 0, inRow = 0;
        for (;;) {
            tree_.append(n, constant());
            ++inRow;
            const FormulaToken* t = peek();
            if (!t) fail(u"Missing }");
            ++pos_;
            if (t->kind == TokenKind::Comma) continue;
            if (t->kind != TokenKind::RowSep && t->kind != TokenKind::RBrace) fail(NotAConstant);
            if (columns == 0) columns = inRow;
            if (inRow != columns)
                fail(u"Every row of an array constant needs as many values as the first");
            inRow = 0;
            if (t->kind == TokenKind::RBrace) break;
        }
        tree_.setColumns(n, columns);
        return n;
    }

    // constant := ["-"] NUM | STR | BOOL | ERR
    uint32_t constant() {
        const FormulaToken* t = peek();
        const bool negative = isOp(t, u"-");
        if (negative) {
            ++pos_;
            t = peek();
        }
        if (!t) fail(u"Missing }");
        if (negative && t->kind != TokenKind::Num) fail(NotAConstant);
        switch (t->kind) {
            case TokenKind::Num: {
                ++pos_;
                const uint32_t n = tree_.add(NodeKind::Num);
                const double v = decimalValue(t->text);
                tree_.setNum(n, negative && v != 0 ? -v : v);
                return n;
            }
            case TokenKind::Str:
            case TokenKind::Bool:
            case TokenKind::Err:
                return primary();
            default:
                fail(NotAConstant);
        }
    }

    static constexpr std::u16string_view NotAConstant =
        u"An array constant can hold only numbers, text, TRUE, FALSE and errors";

    // reference := REF | REF ":" REF (two single cells)
    uint32_t reference() {
        const FormulaToken& first = tokens_[pos_++];
        const uint32_t n = tree_.add(first.range.b ? NodeKind::Range : NodeKind::Ref);
        if (first.sheet) tree_.setSheet(n, Text(*first.sheet));
        if (first.range.b) {
            tree_.setRefs(n, first.range.a, *first.range.b);
            tree_.node(n).whole = first.range.whole;
            return n;
        }
        const FormulaToken* second = pos_ + 1 < tokens_.size() ? &tokens_[pos_ + 1] : nullptr;
        if (isOp(peek(), u":") && second && second->kind == TokenKind::Ref && !second->range.b) {
            pos_ += 2;
            tree_.node(n).kind = NodeKind::Range;
            tree_.setRefs(n, first.range.a, second->range.a);
        } else {
            tree_.setRefs(n, first.range.a, RefEndpoint{});
        }
        return n;
    }

    // FUNC arguments, arguments := "(" ")" | "(" argument { "," argument } ")"
    uint32_t call() {
        const FormulaToken& name = tokens_[pos_++];
        const uint32_t n = tree_.add(NodeKind::Call);
        tree_.setFunction(n, toUpper(name.text));
        const FormulaToken* open = peek();
        if (!open || open->kind != TokenKind::LParen) fail(u"Expected (");
        ++pos_;
        if (isKind(peek(), TokenKind::RParen)) {
            ++pos_;
            return n;
        }
        for (;;) {
            tree_.append(n, argument());
            const FormulaToken* t = peek();
            if (!t) fail(u"Missing )");
            ++pos_;
            if (t->kind == TokenKind::RParen) return n;
            if (t->kind != TokenKind::Comma) unexpected(*t);
        }
    }

    // argument := <nothing before "," or ")"> | expression(1)
    uint32_t argument() {
        const FormulaToken* t = peek();
        if (!t) fail(u"Missing )");
        if (t->kind == TokenKind::Comma || t->kind == TokenKind::RParen) {
            return tree_.add(NodeKind::Missing);
        }
        return expression(1);
    }

    // "(" expression(1) ")"; the parentheses leave no node
    uint32_t parenthesised() {
        ++pos_;
        const uint32_t inner = expression(1);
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
    FormulaTreeBuilder tree_;
};

std::vector<FormulaToken> withoutWhiteSpace(std::vector<FormulaToken> tokens) {
    std::erase_if(tokens, [](const FormulaToken& t) { return t.kind == TokenKind::Ws; });
    return tokens;
}

}  // namespace

FormulaAst parseFormula(std::u16string_view text) {
    Parser parser(withoutWhiteSpace(tokenizeFormula(text)));
    const uint32_t root = parser.formula();
    return parser.tree().finish(root);
}

FormulaAst remapReferences(const FormulaNode& root,
                           const std::function<void(const FormulaNode&, RefEndpoint&)>& move) {
    // The block holds the root and then every node's children, so it ends where the children
    // counted so far do.
    std::size_t count = 1;
    for (std::size_t i = 0; i < count; ++i) count += (&root)[i].childCount_;
    std::shared_ptr<FormulaNode[]> block = std::make_shared<FormulaNode[]>(count);
    for (std::size_t i = 0; i < count; ++i) {
        FormulaNode& node = block[i];
        node = (&root)[i];
        if (node.kind != NodeKind::Ref && node.kind != NodeKind::Range) continue;
        RefEndpoint a = node.a();
        move(node, a);
        node.payload_.refs.a = FormulaNode::PackedEndpoint::of(a);
        if (node.kind == NodeKind::Range) {
            RefEndpoint b = node.b();
            move(node, b);
            node.payload_.refs.b = FormulaNode::PackedEndpoint::of(b);
        }
    }
    const FormulaNode* rootNode = &block[0];
    return FormulaAst(std::move(block), rootNode);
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
