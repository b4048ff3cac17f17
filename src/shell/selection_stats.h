#pragma once
// The statistics of the selection shown in the status bar: Average, Count, Min, Max and Sum of
// the stored cells the selected ranges cover. A cell in two overlapping ranges counts twice;
// empty values and cells in hidden rows or columns are skipped.

#include <QString>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/address.h"

namespace cellora {

class Sheet;

struct SelectionStats {
    int64_t count = 0;    // cells holding any value
    int64_t numbers = 0;  // of which numbers
    double sum = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
};

// The number of cells the ranges cover together; a whole sheet is 2^34, so 64 bits.
int64_t selectionArea(const std::vector<Rect>& ranges);
SelectionStats selectionStats(const Sheet& sheet, const std::vector<Rect>& ranges);
// "Average: 15    Count: 2    Min: 10    Max: 20    Sum: 30", with only the entries that apply.
QString statsText(const SelectionStats& stats);
// A number as the status bar writes it: US thousands separators; integers as they are, other
// numbers rounded to 10 significant digits with at most 10 decimals.
QString statsNumber(double value);
// A count with US thousands separators ("1,234").
QString usCount(int64_t n);

}  // namespace cellora
