#pragma once
// Formula text to a node tree, for evaluation and dependency collection. The tree is a cache of
// the stored text: it is never printed back into a formula. A tree is shared by pointer to its
// root node, which keeps the whole block alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"
#include "core/text.h"
#include "core/value.h"
#include "formula/tokenizer.h"

namespace cellora {

inline constexpr int MaxParseDepth = 500;  // nested levels, the whole formula being the first
inline constexpr int MaxBinaryOps = 2000;  // binary operators in one formula

enum class NodeKind : uint8_t {
    Num,
    Str,
    Bool,
    Err,
    Missing,  // an empty argument, as in SUM(1,,2)
    Ref,      // one cell
    Range,    // a rectangle, endpoints as written
    Name,     // a defined name
    Unary,    // + or - before one child
    Percent,  // one child divided by 100
    Binary,   // left and right children
    Call,     // a function over its arguments
    Array,    // an array constant: its values row by row, each a Num, Str, Bool or Err child
};

// Unary nodes use only Plus and Minus.
enum class Op : uint8_t { Plus, Minus, Times, Divide, Power, Concat, Eq, Ne, Lt, Gt, Le, Ge };

// One node of a parsed formula. The nodes of a formula live in one block, a node's children side
// by side further on, so a node reaches them from its own address and needs no list of its own:
// a tree of "=A1*B1+A2/2-1" is one allocation of nine 40-byte nodes. Nodes are therefore never
// copied out of their block; they are read where they lie.
class FormulaNode {
  public:
    NodeKind kind = NodeKind::Missing;
    Op op = Op::Plus;                    // Unary, Binary
    Whole whole = Whole::None;           // Range
    bool logical = false;                // Bool
    ErrorCode error = ErrorCode::Value;  // Err

    double num() const noexcept { return payload_.num; }                   // Num
    RefEndpoint a() const noexcept { return payload_.refs.a.endpoint(); }  // Ref, Range
    RefEndpoint b() const noexcept { return payload_.refs.b.endpoint(); }  // Range
    // Call: the function's index in the registry, -1 when no function has the name.
    int32_t fn() const noexcept { return payload_.fn; }
    // Array: values in a row; the rows are children().size() / columns().
    uint32_t columns() const noexcept { return payload_.columns; }
    const Text& str() const noexcept { return text_; }  // Str
    // Name: as written. Call: upper-cased.
    std::u16string_view name() const noexcept;
    // Ref, Range: the qualifying sheet, unquoted; null when the formula names none.
    const Text* sheet() const noexcept { return hasSheet_ ? &text_ : nullptr; }
    // Unary, Percent: one; Binary: left, right; Call: the arguments; Array: the values.
    std::span<const FormulaNode> children() const noexcept {
        return {this + childOffset_, childCount_};
    }

  private:
    friend class FormulaTreeBuilder;
    friend std::shared_ptr<const FormulaNode> remapReferences(
        const FormulaNode&, const std::function<void(const FormulaNode&, RefEndpoint&)>&);
    // An endpoint in 8 bytes rather than 12: columns fit in 16 bits.
    struct PackedEndpoint {
        int32_t r;
        uint16_t c;
        uint8_t absolute;  // 1: the row, 2: the column
        RefEndpoint endpoint() const noexcept {
            return RefEndpoint{r, c, (absolute & 1) != 0, (absolute & 2) != 0};
        }
        static PackedEndpoint of(const RefEndpoint& e) noexcept {
            return PackedEndpoint{e.r, static_cast<uint16_t>(e.c),
                                  static_cast<uint8_t>((e.absR ? 1 : 0) | (e.absC ? 2 : 0))};
        }
    };
    static_assert(MaxCols <= 65536);
    struct Refs {
        PackedEndpoint a, b;
    };
    union Payload {
        Payload() noexcept : num(0) {}
        double num;
        Refs refs;
        int32_t fn;
        uint32_t columns;
    };

    bool hasSheet_ = false;
    uint32_t childOffset_ = 0;  // in nodes, from this one to its first child
    uint32_t childCount_ = 0;
    Payload payload_;
    Text text_;  // Str: the text; Name, Call: the name; Ref, Range: the sheet
};

using FormulaAst = std::shared_ptr<const FormulaNode>;

// A formula's one problem, as a text for the user. what() gives it in UTF-8.
class FormulaError : public std::runtime_error {
  public:
    explicit FormulaError(std::u16string message)
        : std::runtime_error(toUtf8(message)), message_(std::move(message)) {}
    const std::u16string& message() const noexcept { return message_; }

  private:
    std::u16string message_;
};

// Raised by parseFormula.
class FormulaSyntaxError : public FormulaError {
  public:
    using FormulaError::FormulaError;
};

// Raised by validateFormula for typed input; the application words its own refusal from it.
class FormulaInputError : public FormulaError {
  public:
    using FormulaError::FormulaError;
};

// The text is the formula without its leading "=". Nesting and operator counts are bounded, so
// the tree is at most about 2,500 nodes deep and a recursive walk over it is safe.
FormulaAst parseFormula(std::u16string_view text);

// A copy of a tree with the endpoints of every reference passed through `move` (a Ref node's
// one, a Range node's two), which sees the node for its sheet and its wholeness. For rewrites
// that change nothing but where references point, so the rewritten text needs no parse.
FormulaAst remapReferences(const FormulaNode& root,
                           const std::function<void(const FormulaNode&, RefEndpoint&)>& move);

// Parses and drops the tree; a syntax error comes out as a FormulaInputError.
void validateFormula(std::u16string_view text);

}  // namespace cellora
