/*
 * Implements the whole-sheet commands that App dispatches with a QVariant argument, plus
 * App::renameSheetTo. Each command works on the App's active sheet and calls a workbook edit:
 * addSheet, deleteSheet, duplicateSheet, moveSheet, renameSheet or a transact block. It then
 * refreshes the tabs. Commands that change which sheet is shown go through showSheet, which also
 * makes the sheet active and refreshes everything.
 */
#include "shell/sheet_commands.h"

#include "core/workbook.h"
#include "formula/structure.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/sheet_bar.h"
#include "shell/sheet_tabs.h"
#include "shell/widgets/color_picker.h"
#include "shell/widgets/dialog.h"

namespace cellora {

namespace {

// The active sheet's position in workbook order.
int activeIndex(App& app) {
    return app.wb().sheetIndex(&app.sheet());
}

void showSheet(App& app, Sheet& sheet) {
    app.setActiveSheet(sheet);
    app.renderTabsIfChanged();
    app.refreshAll();
}

}  // namespace

void addSheetCommand(App& app, const QVariant&) {
    // The new sheet goes right after the active one: with the active sheet at index 2, it is
    // inserted at 3. No name is given, so addSheet picks one.
    Sheet& made = addSheet(app.wb(), std::nullopt, std::size_t(activeIndex(app) + 1));
    showSheet(app, made);
}

void deleteSheetCommand(App& app, const QVariant&) {
    Workbook& wb = app.wb();
    // The last remaining sheet is never deleted; the user gets a message instead.
    if (wb.sheets().size() <= 1) {
        showMessage(&app.window(), QStringLiteral("Cellora"),
                    QStringLiteral("A workbook must contain at least one visible worksheet."));
        return;
    }
    Sheet& doomed = app.sheet();
    // Only a sheet holding stored cells asks for confirmation. Any answer other than the "Delete"
    // button text, including closing the box, cancels.
    if (!doomed.cells.empty()) {
        const QString question = QStringLiteral(
                                     "Delete \"%1\"? The data on this sheet will be "
                                     "removed (you can undo this).")
                                     .arg(QString::fromStdU16String(doomed.name));
        const QString answer = showMessage(&app.window(), QStringLiteral("Cellora"), question,
                                           {QStringLiteral("Delete"), QStringLiteral("Cancel")});
        if (answer != QStringLiteral("Delete")) return;
    }
    const int index = activeIndex(app);
    // The grid moves off the sheet before it goes.
    const auto& sheets = wb.sheets();
    // The neighbour to the right is chosen, or the one to the left when the doomed sheet is last.
    // Deleting index 2 of three activates index 1 first.
    Sheet* next = sheets[std::size_t(index + 1 < int(sheets.size()) ? index + 1 : index - 1)];
    app.setActiveSheet(*next);
    deleteSheet(wb, doomed);
    // After deletion, the sheet now at the same index is shown, clamped to the end. Deleting index
    // 0 of three shows the former index 1; deleting index 2 shows index 1.
    const int shown = std::min(index, int(wb.sheets().size()) - 1);
    showSheet(app, *wb.sheets()[std::size_t(shown)]);
}

void renameSheetCommand(App& app, const QVariant&) {
    app.startRenameSheet();
}

void dupSheetCommand(App& app, const QVariant&) {
    Sheet& copy = duplicateSheet(app.wb(), app.sheet());
    showSheet(app, copy);
}

void moveSheetCommand(App& app, const QVariant& arg) {
    const int from = activeIndex(app);
    // Any negative argument moves one place left. Anything else moves right, including 0 or a
    // non-number, for which toInt yields 0.
    const int to = from + (arg.toInt() < 0 ? -1 : 1);
    if (to < 0 || to >= int(app.wb().sheets().size())) return;
    moveSheet(app.wb(), from, to);
    app.renderTabsIfChanged();
}

void moveSheetTo(App& app, int from, int to) {
    const int count = int(app.wb().sheets().size());
    // Out-of-range indices and a drop onto the same place are ignored without touching the
    // workbook.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    moveSheet(app.wb(), from, to);
    app.renderTabsIfChanged();
}

void tabColorCommand(App& app, const QVariant&) {
    // The sheet id is captured rather than a pointer because the picker calls back later. By then
    // the sheet may be gone, so onPick looks it up again and checks that it is still in the
    // workbook.
    const int32_t id = app.sheet().id;
    PickColorOptions options;
    options.noneLabel = QStringLiteral("No Color");
    options.onPick = [&app, id](std::optional<QString> color) {
        Workbook& wb = app.wb();
        Sheet* sheet = wb.sheetById(id);
        if (!sheet || wb.sheetIndex(sheet) < 0) return;
        std::optional<std::u16string> value;
        if (color) value = color->toStdU16String();
        // Picking the colour the tab already has records no edit.
        if (value == sheet->tabColor) return;
        wb.transact(
            u"Tab color", [&] { sheet->tabColor = value; }, true);
        app.renderTabsIfChanged();
    };
    pickColor(&app.sheetBar().tabs(), std::move(options));
}

// Returns the rejection message after showing it, or nothing when the name was accepted or
// unchanged. The check runs on the text as typed, but the rename uses the trimmed text, and
// nothing is renamed when trimming gives back the current name.
std::optional<QString> App::renameSheetTo(Sheet& target, const QString& text) {
    const QString current = QString::fromStdU16String(target.name);
    if (text == current) return std::nullopt;
    if (const auto problem = sheetNameProblem(*wb_, text.toStdU16String(), &target)) {
        const QString message = QString::fromStdU16String(*problem);
        showMessage(window_, QStringLiteral("Cellora"), message);
        return message;
    }
    const QString trimmed = text.trimmed();
    if (trimmed != current) renameSheet(*wb_, target, trimmed.toStdU16String());
    return std::nullopt;
}

}  // namespace cellora
