#pragma once
// Inserting and deleting cells within a band of rows or columns: the cells at and beyond the
// selection slide right or down to make room, or left or up to close the gap.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/address.h"

namespace cellora {

class Workbook;
class Sheet;

enum class ShiftDirection : uint8_t { Right, Down, Left, Up };

// "right", "down", "left", "up"; anything else is nothing.
std::optional<ShiftDirection> shiftDirectionOf(std::u16string_view name);

// Shifts the cells of the band of `range` (its rows for right and left, its columns for down and
// up) that lie at or beyond its start, by its width or height, in one transaction labelled
// "Shift cells" (whole when a sheet holds notes, links, validations or rules). Inserting pushes
// cells off the sheet's edge; deleting drops the cells of `range`. Formula texts are not changed
// and references elsewhere are not adjusted; merged areas stay. Notes, links, validations and
// rules of the band move with the cells.
void shiftCells(Workbook& wb, Sheet& sheet, const Rect& range, ShiftDirection direction);

}  // namespace cellora
