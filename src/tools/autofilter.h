#pragma once
// The AutoFilter: one area per sheet whose first row is a header, and per column a set of the
// displayed texts that may show. Rows are matched by what the user sees (the number format
// engine's text, the empty text for an empty cell), and hidden with the ordinary row height of
// 0, so every other consumer skips them without knowing about the filter.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/address.h"

namespace cellora {

class Workbook;
class Sheet;

// Gives the sheet a filter over `area` with no criteria (label "Filter"); no row changes.
void createFilter(Workbook& wb, Sheet& sheet, const Rect& area);

// Shows the rows below the header that pass every criterion and hides the rest, in one
// transaction labelled "Filter" that records the whole state. A row shown again gets the default
// height. Rows below the sheet's last used row are empty: they are shown when empty cells pass
// and left as they are otherwise, so a whole-column filter never hides a million empty rows.
// Nothing happens when the sheet has no filter.
void applyFilter(Workbook& wb, Sheet& sheet);

// Removes every criterion, then applies the filter (label "Filter").
void clearFilter(Workbook& wb, Sheet& sheet);

// Shows every hidden row of the area below its header and removes the filter (label
// "Remove filter").
void removeFilter(Workbook& wb, Sheet& sheet);

// Sets the displayed texts that column `col` lets through (nothing removes the column's
// criterion), then applies the filter (label "Filter"). A column outside the area is ignored.
void setFilterCriterion(Workbook& wb, Sheet& sheet, int32_t col,
                        std::optional<std::set<std::u16string>> allowed);

// The drop-down's sort entries: the filter's area sorted by one column, its first row a header.
void sortFilterColumn(Workbook& wb, Sheet& sheet, int32_t col, bool asc);

struct FilterValue {
    std::u16string text;  // empty for the empty cells, which the drop-down lists as "(Blanks)"
    int64_t count = 0;
    friend bool operator==(const FilterValue&, const FilterValue&) = default;
};

// The distinct displayed texts of a column below the filter's header with their counts: by
// numeric value when both texts begin with a number, otherwise by lower-cased text.
std::vector<FilterValue> filterValues(const Workbook& wb, const Sheet& sheet, int32_t col);

}  // namespace cellora
