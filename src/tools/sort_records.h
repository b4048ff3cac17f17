#pragma once
// How the per-sheet records that belong to cells (notes, hyperlinks, validations) follow the
// rows of a sort.

#include <cstdint>
#include <vector>

#include "core/address.h"

namespace cellora {

class Sheet;

// `data` is the sorted part of the block: its data rows and its columns. order[t] is the index
// (from data.r1) of the row that went to data row t.
//
// A note inside `data` moves to its row's new row. A link or validation area that overlaps
// `data` without spanning all its rows is split: what lies outside the overlap stays, and the
// overlapped rows go to their new rows, regrouped into runs of consecutive rows over the
// overlapped columns. A validation whose areas changed has its formulas shifted by the move of
// its first area's top-left cell. The pieces of a split area take its place in the list, in
// row-major order of their top-left cells.
void moveRecordsWithRows(Sheet& sheet, const Rect& data, const std::vector<uint32_t>& order);

}  // namespace cellora
