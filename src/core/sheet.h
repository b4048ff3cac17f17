#pragma once
// One worksheet: its cells and everything else that belongs to it.

#include <optional>
#include <string>
#include <vector>

#include "core/axis_sizes.h"
#include "core/cell_store.h"
#include "core/sheet_records.h"

namespace cellora {

// Everything about a sheet that undo restores and duplication copies, in one place, so that a
// new property cannot escape either by being missed in a list. Array formulas belong to their
// cells' records, so they come with `cells`. What only the view keeps (selection, scroll
// position, gridlines) stays in `Sheet`.
struct SheetContent {
    std::u16string name;
    CellStore cells;
    AxisSizes cols{64};
    AxisSizes rows{20};
    std::vector<Rect> merges;
    std::vector<CfRule> cf;
    std::vector<HyperlinkRecord> hyperlinks;
    std::vector<CommentRecord> comments;
    std::vector<ValidationRecord> validations;
    int32_t freezeRows = 0;
    int32_t freezeCols = 0;
    std::optional<std::u16string> tabColor;
    std::optional<FilterState> filter;
};

class Sheet : public SheetContent {
  public:
    Sheet(int32_t id, std::u16string name) : id(id) { this->name = std::move(name); }

    const CellRecord* get(int32_t r, int32_t c) const noexcept { return cells.get(r, c); }
    bool hiddenRow(int32_t r) const { return rows.size(r) == 0; }
    bool hiddenCol(int32_t c) const { return cols.size(c) == 0; }
    // Every stored cell, styled empty ones included.
    std::optional<Rect> usedRect() const noexcept { return cells.bounds(); }
    // Every cell with a value or a formula: the area exports and bulk operations walk.
    std::optional<Rect> dataRect() const noexcept { return cells.contentBounds(); }
    void recomputeBounds() noexcept;
    SheetContent& content() noexcept { return *this; }
    const SheetContent& content() const noexcept { return *this; }

    int32_t id;
    // Upper bounds on the largest row and column holding a value or a formula (-1 when none);
    // may be too large after deletions until recomputed. Cells holding only a style do not
    // count: a style saved out to the last row must not make every walk of the data area
    // cross a million empty rows.
    int32_t maxRow = -1;
    int32_t maxCol = -1;
    bool showGrid = true;
    Selection sel;
    double scrollX = 0;
    double scrollY = 0;
};

}  // namespace cellora
