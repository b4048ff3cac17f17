#pragma once
// The function registry: one table per function family, read by the evaluator, the dependency
// collector (volatile flags), listings, the editor's hints and the function dialog. No second
// list of functions exists anywhere.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/eval_value.h"

namespace cellora {

struct EvalContext;
class FormulaNode;

// Evaluates argument nodes for a lazy function, in the order and number it chooses.
class LazyArgs {
  public:
    // With `memo`, each argument is evaluated once however often it is asked for (an array
    // formula calls a function once per element).
    LazyArgs(std::span<const FormulaNode> nodes, const EvalContext& ctx, int depth,
             std::vector<std::optional<EvalValue>>* memo = nullptr)
        : nodes_(nodes), ctx_(ctx), depth_(depth), memo_(memo) {}
    std::size_t size() const noexcept { return nodes_.size(); }
    EvalValue operator[](std::size_t i) const;
    bool missing(std::size_t i) const;
    // The argument nodes themselves, for ROW and COLUMN, which read a reference's position.
    std::span<const FormulaNode> nodes() const noexcept { return nodes_; }

  private:
    std::span<const FormulaNode> nodes_;
    const EvalContext& ctx_;
    int depth_;
    std::vector<std::optional<EvalValue>>* memo_;
};

using Args = std::span<const EvalValue>;
using EagerBody = EvalValue (*)(Args args, const EvalContext& ctx);
using LazyBody = EvalValue (*)(const LazyArgs& args, const EvalContext& ctx);

inline constexpr int Unbounded = -1;

// None: callable but offered in no menu or category list (STDEVP, VARP); its name is empty.
enum class Category : uint8_t {
    Logical,
    Text,
    DateTime,
    Lookup,
    Math,
    Statistical,
    Information,
    None
};
std::u16string_view categoryName(Category c) noexcept;

struct FunctionSpec {
    std::u16string_view name;  // upper case
    int min;
    int max;  // Unbounded for list functions
    Category category;
    bool isVolatile;
    EagerBody fn;  // exactly one of fn and lazy is set
    LazyBody lazy;
    std::u16string_view sig;
    std::u16string_view desc;
};

// Each family exposes its table; the registry joins them once.
std::span<const FunctionSpec> mathFunctions();
std::span<const FunctionSpec> logicalFunctions();
std::span<const FunctionSpec> informationFunctions();
std::span<const FunctionSpec> statisticalFunctions();
std::span<const FunctionSpec> conditionalFunctions();
std::span<const FunctionSpec> textFunctions();
std::span<const FunctionSpec> dateFunctions();
std::span<const FunctionSpec> lookupFunctions();

class FunctionRegistry {
  public:
    static const FunctionRegistry& instance();
    // Index of an upper-case name, or -1.
    int32_t find(std::u16string_view upperName) const;
    const FunctionSpec& at(int32_t index) const { return all_[static_cast<std::size_t>(index)]; }
    const FunctionSpec* byName(std::u16string_view name) const;
    std::span<const FunctionSpec> all() const noexcept { return all_; }

  private:
    FunctionRegistry();
    std::vector<FunctionSpec> all_;
    std::unordered_map<std::u16string_view, int32_t> index_;
};

}  // namespace cellora
