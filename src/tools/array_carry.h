#pragma once
// Array formulas carried along with cells that move together by one offset (a block moved,
// cells shifted). The first cell of an array met makes the array's formula over its moved
// rectangle; every other cell of it gets the same one, so the array lands whole. Callers move
// whole arrays only: they refuse a move through part of one first (Workbook::refusePartOfArray).

#include <optional>
#include <string>
#include <unordered_map>

#include "core/cell_record.h"

namespace cellora {

class ArrayCarry {
  public:
    ArrayCarry(int32_t dr, int32_t dc) : dr_(dr), dc_(dc) {}

    // The formula of the array cell `rec` of (r, c) where it lands; `text`, when given, the
    // array's new formula text.
    FormulaRef carry(const CellRecord& rec, int32_t r, int32_t c,
                     const std::optional<std::u16string>& text = std::nullopt) {
        const Rect* area = rec.arrayAt(r, c);
        if (!area) return rec.f;
        FormulaRef& made = made_[rec.f.get()];
        if (!made) {
            const Rect to{area->r1 + dr_, area->c1 + dc_, area->r2 + dr_, area->c2 + dc_};
            made = FormulaRef::make(text ? std::u16string_view(*text) : rec.formula(), to);
        }
        return made;
    }

  private:
    int32_t dr_, dc_;
    std::unordered_map<const Formula*, FormulaRef> made_;
};

}  // namespace cellora
