#pragma once
// A cell as the store keeps it. Records are immutable once stored: copies (undo snapshots,
// clipboard blocks) share the value's text and the formula with its cached parse.

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/address.h"
#include "core/shared_ref.h"
#include "core/value.h"

namespace cellora {

class FormulaNode;
using FormulaAst = std::shared_ptr<const FormulaNode>;
using StyleId = uint32_t;

// The formula text of a cell (without the "=") and its parse, made once on first use.
//
// An array formula is one formula owning a rectangle of its sheet: every cell of the rectangle
// holds the same Formula, which knows the rectangle. It is evaluated once, from its top-left
// cell, and its result is spread over the rectangle. A record whose array formula's rectangle
// does not hold the record's own cell is no part of it (see CellRecord::arrayAt).
class Formula : public RefCounted {
  public:
    explicit Formula(std::u16string_view text) : text_(text) {}
    Formula(std::u16string_view text, const Rect& array)
        : text_(text), array_(std::make_unique<const Rect>(array)) {}
    std::u16string_view text() const noexcept { return text_.view(); }
    // The parsed tree, or null when the text does not parse (it then evaluates to #NAME?).
    const FormulaAst& ast() const;
    bool parsed() const noexcept { return state_ != State::Unparsed; }
    // Adopts a parse made elsewhere, so that a loader parsing in bulk does not parse twice.
    void setAst(FormulaAst ast) const;
    // The rectangle an array formula owns; null for an ordinary formula.
    const Rect* arrayRect() const noexcept { return array_.get(); }

  private:
    enum class State : uint8_t { Unparsed, Parsed, Unparsable };
    // First, beside the reference count: the object stays at 40 bytes.
    mutable State state_ = State::Unparsed;
    Text text_;
    mutable FormulaAst ast_;
    // Apart, since few formulas are arrays.
    std::unique_ptr<const Rect> array_;
};

static_assert(sizeof(Formula) == 40, "a formula stays within 40 bytes");

using FormulaRef = SharedRef<Formula>;

// 24 bytes: the style sits in the value's tail padding. A Value has a user-written copy, so the
// compiler may lay the next member there when the value is marked [[no_unique_address]], and
// every write through a Value (construction, assignment, swap) touches only its payload and
// kind, never those bytes.
struct CellRecord {
    [[no_unique_address]] Value v;  // for a formula cell, the last computed result
    StyleId s = 0;                  // 0 is the default style
    FormulaRef f;                   // absent for a constant

    CellRecord() noexcept = default;
    CellRecord(Value value, FormulaRef formula, StyleId style = 0) noexcept
        : v(std::move(value)), s(style), f(std::move(formula)) {}

    bool hasFormula() const noexcept { return f != nullptr; }
    std::u16string_view formula() const noexcept { return f ? f->text() : std::u16string_view(); }
    // The rectangle of the array formula this record holds, when the record sits at (r, c)
    // inside it; null for a constant, an ordinary formula, or a stray copy of an array's record.
    const Rect* arrayAt(int32_t r, int32_t c) const noexcept {
        const Rect* a = f ? f->arrayRect() : nullptr;
        return a && a->contains(r, c) ? a : nullptr;
    }
    // A value or a formula: what counts toward the data area. A cell holding only a style
    // does not.
    bool hasContent() const noexcept { return f || !v.isBlank(); }
    // A record with nothing in it deletes the cell rather than being stored.
    bool empty() const noexcept { return v.isBlank() && !f && s == 0; }
    // Same value, same formula text (an array formula over the same rectangle) and same style.
    friend bool operator==(const CellRecord& a, const CellRecord& b) noexcept {
        if (a.v != b.v || a.s != b.s || !a.f != !b.f || a.formula() != b.formula()) return false;
        const Rect* x = a.f ? a.f->arrayRect() : nullptr;
        const Rect* y = b.f ? b.f->arrayRect() : nullptr;
        return !x == !y && (!x || *x == *y);
    }

    static CellRecord ofValue(Value v, StyleId s = 0) {
        return CellRecord{std::move(v), nullptr, s};
    }
    static CellRecord ofFormula(std::u16string_view text, Value v = {}, StyleId s = 0) {
        return CellRecord{std::move(v), FormulaRef::make(text), s};
    }
};

static_assert(sizeof(CellRecord) == 24, "a cell record stays within 24 bytes");

}  // namespace cellora
