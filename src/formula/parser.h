#pragma once
// Formula text to a node tree, for evaluation and dependency collection. The tree is a cache of
// the stored text: it is never printed back into a formula.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
};

// Unary nodes use only Plus and Minus.
enum class Op : uint8_t { Plus, Minus, Times, Divide, Power, Concat, Eq, Ne, Lt, Gt, Le, Ge };

struct FormulaNode {
    NodeKind kind = NodeKind::Missing;
    Op op = Op::Plus;                    // Unary, Binary
    Whole whole = Whole::None;           // Range
    bool logical = false;                // Bool
    ErrorCode error = ErrorCode::Value;  // Err
    // The evaluator caches the resolved function index of a Call here; -1 until it does.
    mutable int32_t fn = -1;
    double num = 0;                     // Num
    RefEndpoint a, b;                   // Ref uses a; Range uses both
    Text str;                           // Str
    Text name;                          // Name as written; Call upper-cased
    std::optional<Text> sheet;          // Ref, Range: the qualifying sheet, unquoted
    std::vector<FormulaNode> children;  // Unary, Percent: one; Binary: left, right; Call: args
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

// Parses and drops the tree; a syntax error comes out as a FormulaInputError.
void validateFormula(std::u16string_view text);

}  // namespace cellora
