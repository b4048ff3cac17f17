#pragma once
// A cell as the store keeps it. Records are immutable once stored: copies (undo snapshots,
// clipboard blocks) share the value's text and the formula with its cached parse.

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/shared_ref.h"
#include "core/value.h"

namespace cellora {

class FormulaNode;
using FormulaAst = std::shared_ptr<const FormulaNode>;
using StyleId = uint32_t;

// The formula text of a cell (without the "=") and its parse, made once on first use.
class Formula : public RefCounted {
  public:
    explicit Formula(std::u16string_view text) : text_(text) {}
    std::u16string_view text() const noexcept { return text_.view(); }
    // The parsed tree, or null when the text does not parse (it then evaluates to #NAME?).
    const FormulaAst& ast() const;
    bool parsed() const noexcept { return state_ != State::Unparsed; }
    // Adopts a parse made elsewhere, so that a loader parsing in bulk does not parse twice.
    void setAst(FormulaAst ast) const;

  private:
    enum class State : uint8_t { Unparsed, Parsed, Unparsable };
    Text text_;
    mutable FormulaAst ast_;
    mutable State state_ = State::Unparsed;
};

using FormulaRef = SharedRef<Formula>;

struct CellRecord {
    Value v;        // for a formula cell, the last computed result
    FormulaRef f;   // absent for a constant
    StyleId s = 0;  // 0 is the default style

    bool hasFormula() const noexcept { return f != nullptr; }
    std::u16string_view formula() const noexcept { return f ? f->text() : std::u16string_view(); }
    // A value or a formula: what counts toward the data area. A cell holding only a style
    // does not.
    bool hasContent() const noexcept { return f || !v.isBlank(); }
    // A record with nothing in it deletes the cell rather than being stored.
    bool empty() const noexcept { return v.isBlank() && !f && s == 0; }
    // Same value, same formula text and same style.
    friend bool operator==(const CellRecord& a, const CellRecord& b) noexcept {
        return a.v == b.v && a.s == b.s && a.formula() == b.formula() && !a.f == !b.f;
    }

    static CellRecord ofValue(Value v, StyleId s = 0) {
        return CellRecord{std::move(v), nullptr, s};
    }
    static CellRecord ofFormula(std::u16string_view text, Value v = {}, StyleId s = 0) {
        return CellRecord{std::move(v), FormulaRef::make(text), s};
    }
};

static_assert(sizeof(CellRecord) == 32, "a cell record stays within 32 bytes");

}  // namespace cellora
