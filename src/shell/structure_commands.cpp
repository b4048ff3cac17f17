/*
 * Turns the selection into structural edits: each command widens the primary range over the merges
 * it touches, then inserts or deletes rows or columns from its first index through its last.
 */
#include "shell/structure_commands.h"

#include "formula/structure.h"
#include "grid/grid.h"
#include "shell/app.h"

namespace cellora {

namespace {

// The primary range widened over the merges it touches.
Rect sel(App& app) {
    return app.grid().expandForMerges(app.selRect());
}

}  // namespace

void insertRowsCommand(App& app, const QVariant&) {
    // Bounds are inclusive, so a range over rows 3 to 5 gives a count of 5 - 3 + 1 = 3.
    const Rect r = sel(app);
    insertRows(app.wb(), app.sheet(), r.r1, r.r2 - r.r1 + 1);
}

void insertColsCommand(App& app, const QVariant&) {
    const Rect r = sel(app);
    insertColumns(app.wb(), app.sheet(), r.c1, r.c2 - r.c1 + 1);
}

void deleteRowsCommand(App& app, const QVariant&) {
    const Rect r = sel(app);
    deleteRows(app.wb(), app.sheet(), r.r1, r.r2 - r.r1 + 1);
}

void deleteColsCommand(App& app, const QVariant&) {
    const Rect r = sel(app);
    deleteColumns(app.wb(), app.sheet(), r.c1, r.c2 - r.c1 + 1);
}

}  // namespace cellora
