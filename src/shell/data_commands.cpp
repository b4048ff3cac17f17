/*
 * Chooses what a sort or filter command works on and hands the choice to the engine. One selected
 * cell widens to the current region around it. The key column is taken from the active cell, and
 * the header row is guessed from the cell types. The filter command toggles: it removes an
 * existing filter rather than adding a second one.
 */
#include "shell/data_commands.h"

#include "core/workbook.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"
#include "tools/autofilter.h"

namespace cellora {

namespace {

bool holdsValue(const CellRecord* cell) {
    // Missing, blank and empty-text cells all count as holding nothing.
    return cell && !cell->v.isBlank() && !(cell->v.isText() && cell->v.asText().empty());
}

// The primary range, or the current region around the active cell when one cell is selected.
Rect blockToWorkOn(App& app) {
    const Rect range = app.selRect();
    // Any range of more than one cell is used as it stands.
    if (range.r1 != range.r2 || range.c1 != range.c2) return range;
    const CellAddress at = app.activeCell();
    return currentRegion(app.sheet(), at.r, at.c);
}

}  // namespace

bool guessHeaders(const Workbook&, const Sheet& sheet, const Rect& block) {
    // A single-row block has no data under a header, so it never has one.
    if (block.r2 <= block.r1) return false;
    bool any = false;
    for (int32_t c = block.c1; c <= block.c2; ++c) {
        const CellRecord* cell = sheet.get(block.r1, c);
        // Empty header cells are skipped, but any number or other non-text value rules out a
        // header.
        if (!holdsValue(cell)) continue;
        if (!cell->v.isText()) return false;
        any = true;
    }
    if (!any) return false;
    // With one column, text over text reads as plain data. For example, "Name" above "Bob" gives
    // no header, while "Name" above 42 does.
    if (block.c1 == block.c2) {
        const CellRecord* below = sheet.get(block.r1 + 1, block.c1);
        return holdsValue(below) && !below->v.isText();
    }
    return true;
}

void sortWith(App& app, const std::vector<SortLevel>& levels, bool hasHeader, const Rect& block) {
    // The block stays selected afterwards so the sorted rows remain visible as one range.
    sortBlock(app.wb(), app.sheet(), block, levels, hasHeader);
    app.grid().selectRect(block);
}

void sortCommand(App& app, const QVariant& arg) {
    const Rect block = blockToWorkOn(app);
    // A one-row block has nothing to reorder.
    if (block.r1 == block.r2) return;
    const CellAddress at = app.activeCell();
    // Example: with a block spanning columns 2 to 5 and the active cell in column 7, the sort key
    // falls back to column 2.
    const int32_t key = at.c >= block.c1 && at.c <= block.c2 ? at.c : block.c1;
    // Any argument other than exactly "desc", including none, sorts ascending.
    const bool asc = arg.toString() != QStringLiteral("desc");
    sortWith(app, {SortLevel{key, asc}}, guessHeaders(app.wb(), app.sheet(), block), block);
}

void filterCommand(App& app, const QVariant&) {
    Sheet& sheet = app.sheet();
    if (sheet.filter) {
        removeFilter(app.wb(), sheet);
        return;
    }
    const Rect block = blockToWorkOn(app);
    // A lone empty cell means the current region found no data around the active cell.
    if (block.r1 == block.r2 && block.c1 == block.c2 && !sheet.get(block.r1, block.c1)) {
        showMessage(
            &app.window(), QStringLiteral("Cellora"),
            QStringLiteral("Select a cell inside your data first, then turn on the filter."));
        return;
    }
    createFilter(app.wb(), sheet, block);
}

void filterClearCommand(App& app, const QVariant&) {
    // Both commands do nothing on a sheet without a filter.
    if (app.sheet().filter) clearFilter(app.wb(), app.sheet());
}

void filterReapplyCommand(App& app, const QVariant&) {
    if (app.sheet().filter) applyFilter(app.wb(), app.sheet());
}

}  // namespace cellora
