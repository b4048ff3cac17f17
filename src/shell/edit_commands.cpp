/*
 * Collects the selected columns or rows, first widened by expandForMerges so merged cells are
 * covered in full, and passes them to the grid to AutoFit. insertFnCommand forwards a function
 * name given as the argument to the App.
 */
#include "shell/edit_commands.h"

#include <vector>

#include "grid/grid.h"
#include "shell/app.h"

namespace cellora {

void insertFnCommand(App& app, const QVariant& arg) {
    const QString name = arg.toString().trimmed();
    // Names that are empty or only whitespace are ignored, so the App is never asked for a
    // nameless function.
    if (!name.isEmpty()) app.insertFunctionByName(name);
}

void autofitColsCommand(App& app, const QVariant&) {
    const Rect sel = app.grid().expandForMerges(app.selRect());
    std::vector<int32_t> cols;
    // At most 1001 columns are fitted, counting from the first selected one: a whole-row selection
    // over columns 0 to 16383 fits columns 0 to 1000 only.
    for (int32_t c = sel.c1; c <= sel.c2 && c - sel.c1 <= 1000; ++c) cols.push_back(c);
    app.grid().autofitCols(cols);
}

void autofitRowsCommand(App& app, const QVariant&) {
    const Rect sel = app.grid().expandForMerges(app.selRect());
    std::vector<int32_t> rows;
    // At most 5001 rows are fitted in the same way, so selecting a whole column does not measure
    // every row of the sheet.
    for (int32_t r = sel.r1; r <= sel.r2 && r - sel.r1 <= 5000; ++r) rows.push_back(r);
    app.grid().autofitRows(rows);
}

}  // namespace cellora
