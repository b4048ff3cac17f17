/*
 * Turns the dialog's direction text into a shift direction and ignores text it does not recognise.
 * It then shifts the cells of the selection rectangle on the active sheet and invalidates the
 * grid.
 */
#include "shell/shift_cells.h"

#include "grid/grid.h"
#include "shell/app.h"
#include "tools/shift_cells.h"

namespace cellora {

void shiftCellsCommand(App& app, const QVariant& arg) {
    const auto direction = shiftDirectionOf(arg.toString().toStdU16String());
    if (!direction) return;
    shiftCells(app.wb(), app.sheet(), app.selRect(), *direction);
    app.grid().invalidate();
}

}  // namespace cellora
