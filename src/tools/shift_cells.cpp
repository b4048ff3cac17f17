#include "tools/shift_cells.h"

#include <algorithm>
#include <vector>

#include "core/workbook.h"
#include "tools/array_carry.h"
#include "tools/move_block.h"

namespace cellora {

std::optional<ShiftDirection> shiftDirectionOf(std::u16string_view name) {
    if (name == u"right") return ShiftDirection::Right;
    if (name == u"down") return ShiftDirection::Down;
    if (name == u"left") return ShiftDirection::Left;
    if (name == u"up") return ShiftDirection::Up;
    return std::nullopt;
}

void shiftCells(Workbook& wb, Sheet& sheet, const Rect& range, ShiftDirection direction) {
    const bool across = direction == ShiftDirection::Right || direction == ShiftDirection::Left;
    const bool insert = direction == ShiftDirection::Right || direction == ShiftDirection::Down;
    const int64_t m = across ? range.colCount() : range.rowCount();
    const int64_t p = across ? range.c1 : range.r1;
    const int64_t limit = across ? MaxCols : MaxRows;
    // The band from the start to the sheet's edge, and a band rectangle over part of the axis.
    const auto part = [&](int64_t lo, int64_t hi) {
        const auto a = static_cast<int32_t>(lo), b = static_cast<int32_t>(hi);
        return across ? Rect{range.r1, a, range.r2, b} : Rect{a, range.c1, b, range.c2};
    };
    const bool records = std::any_of(wb.sheets().begin(), wb.sheets().end(), [](const Sheet* s) {
        return !s->comments.empty() || !s->hyperlinks.empty() || !s->validations.empty() ||
               !s->cf.empty();
    });

    // Array formulas move whole or not at all: none may straddle the band's edge, lose part of
    // itself to the deleted cells, or be pushed partly off the sheet.
    wb.refusePartOfArray(sheet, part(p, limit - 1));
    if (!insert) wb.refusePartOfArray(sheet, part(p, p + m - 1));
    if (insert) wb.refusePartOfArray(sheet, part(std::max(p, limit - m), limit - 1));

    wb.transact(
        u"Shift cells",
        [&] {
            // Copies: the writes below change the store under the records.
            std::vector<std::pair<CellAddress, CellRecord>> cells;
            sheet.cells.forEachInRect(part(p, limit - 1),
                                      [&](int32_t r, int32_t c, const CellRecord& rec) {
                                          cells.push_back({CellAddress{r, c}, rec});
                                      });
            // Old positions first, so that a position that receives a cell is not emptied after.
            for (const auto& [at, rec] : cells) wb.setCell(sheet, at.r, at.c, std::nullopt);
            ArrayCarry arrays(across ? 0 : static_cast<int32_t>(insert ? m : -m),
                              across ? static_cast<int32_t>(insert ? m : -m) : 0);
            for (auto& [at, rec] : cells) {
                int64_t pos = across ? at.c : at.r;
                if (insert) {
                    pos += m;
                    if (pos >= limit) continue;
                } else {
                    if (pos < p + m) continue;
                    pos -= m;
                }
                const auto to = static_cast<int32_t>(pos);
                if (rec.arrayAt(at.r, at.c)) rec.f = arrays.carry(rec, at.r, at.c);
                wb.setCell(sheet, across ? at.r : to, across ? to : at.c, std::move(rec));
            }

            const auto offset = static_cast<int32_t>(insert ? m : -m);
            const int64_t first = insert ? p : p + m;
            const int64_t last = insert ? limit - 1 - m : limit - 1;
            if (first <= last) {
                moveAttached(wb, sheet, part(first, last), sheet, across ? 0 : offset,
                             across ? offset : 0);
            } else {
                // Nothing is left to move: the whole band beyond the start is pushed off or
                // deleted.
                clearAttached(wb, sheet, part(p, limit - 1));
            }
        },
        records);
}

}  // namespace cellora
