/*
 * Carries out the view and calculation commands, each taking the App and an argument. Toggles flip
 * a flag kept on App and push it to the grid or the formula bar. Undo and redo go to the
 * workbook's history. Zoom, calculation mode and orientation read their argument and ignore any
 * value they don't accept.
 */
#include "shell/view_commands.h"

#include "core/workbook.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/formula_bar.h"

namespace cellora {

void undoCommand(App& app, const QVariant&) {
    // The workbook's history is left alone while a formula is being edited. afterHistory runs only
    // when undo returns a value.
    if (app.formulaEditing()) return;
    if (const auto info = app.wb().undo()) app.afterHistory(*info);
}

void redoCommand(App& app, const QVariant&) {
    if (app.formulaEditing()) return;
    if (const auto info = app.wb().redo()) app.afterHistory(*info);
}

void selectAllCommand(App& app, const QVariant&) {
    app.grid().selectAll();
}

void showFormulasCommand(App& app, const QVariant&) {
    // The flag on App holds the state, and the grid is given the new value after each flip.
    app.showFormulas = !app.showFormulas;
    app.grid().setShowFormulas(app.showFormulas);
}

void gridlinesCommand(App& app, const QVariant&) {
    app.gridlines = !app.gridlines;
    app.grid().setGridlines(app.gridlines);
}

void headingsCommand(App& app, const QVariant&) {
    app.headings = !app.headings;
    app.grid().setHeadings(app.headings);
}

void formulaBarCommand(App& app, const QVariant&) {
    app.showFormulaBar = !app.showFormulaBar;
    app.formulaBar().setVisible(app.showFormulaBar);
}

void zoomCommand(App& app, const QVariant& arg) {
    bool ok = false;
    // The argument is a percentage, so 150 becomes a zoom of 1.5. Text that is not a number,
    // infinity and NaN leave the zoom unchanged.
    const double percent = arg.toDouble(&ok);
    if (!ok || !std::isfinite(percent)) return;
    app.grid().setZoom(percent / 100);
}

void calcNowCommand(App& app, const QVariant&) {
    // Recomputes every formula, then invalidates the grid so the new values are drawn.
    app.wb().recalcAll();
    app.grid().invalidate();
}

void calcModeCommand(App& app, const QVariant& arg) {
    const QString mode = arg.toString();
    // Only the exact strings "auto" and "manual" are accepted; anything else leaves the mode and
    // the grid as they were.
    if (mode != QStringLiteral("auto") && mode != QStringLiteral("manual")) return;
    app.wb().setAutoCalc(mode == QStringLiteral("auto"));
    app.grid().invalidate();
}

void orientationCommand(App& app, const QVariant& arg) {
    const QString value = arg.toString();
    // Any other value leaves the orientation unchanged.
    if (value == QStringLiteral("portrait") || value == QStringLiteral("landscape"))
        app.orientation = value;
}

void printGridlinesCommand(App& app, const QVariant&) {
    // Only the flag flips; nothing on screen is updated here.
    app.printGridlines = !app.printGridlines;
}

}  // namespace cellora
