#pragma once
// Sorting the rows of a block by one or more key columns (the Sort dialog offers up to eight),
// and the current region: the block of filled cells around a cell that the sort and filter
// commands use when one cell is selected.

#include <cstdint>
#include <vector>

#include "core/address.h"

namespace cellora {

class Workbook;
class Sheet;

struct SortLevel {
    int32_t col = 0;  // absolute column index
    bool asc = true;
    friend bool operator==(const SortLevel&, const SortLevel&) = default;
};

// Reorders the data rows of `block` (all its rows, or all but the first with `hasHeader`) in one
// transaction labelled "Sort". Numbers come before texts, logicals and errors (reversed when
// descending); blank keys go last in both directions; ties keep their order. Notes, links and
// validations follow their rows; an AutoFilter with criteria over the block is applied again.
void sortBlock(Workbook& wb, Sheet& sheet, const Rect& block, const std::vector<SortLevel>& levels,
               bool hasHeader);

// The smallest rectangle around (row, col) with no filled cell (a value or a formula; a style
// alone does not count) touching it from outside, diagonals included.
Rect currentRegion(const Sheet& sheet, int32_t row, int32_t col);

}  // namespace cellora
