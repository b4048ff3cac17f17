// The controller's menus over the grid: the context menus of cells, column headings and row
// headings, and the AutoFilter drop-down of a column. Also the fill handle's end.

#include "core/workbook.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "shell/app.h"
#include "shell/data_commands.h"
#include "shell/main_window.h"
#include "shell/widgets/filter_menu.h"
#include "shell/widgets/menu.h"
#include "tools/fill.h"

namespace cellora {

namespace {

// Builds one menu row whose action goes through App::run, so the command's flags (committing an
// open edit, editor handling) apply just as for a button or shortcut.
MenuItem entry(App& app, const char* label, const char* id, QVariant arg = {},
               const char* icon = nullptr, const char* shortcut = nullptr) {
    MenuItem m;
    // Labels are read as UTF-8 because some contain the ellipsis character; icon and shortcut
    // names are plain ASCII.
    m.label = QString::fromUtf8(label);
    if (icon) m.icon = QString::fromLatin1(icon);
    if (shortcut) m.shortcut = QString::fromLatin1(shortcut);
    // Captures the app by reference and the id as a pointer, so both must outlive the menu. Every
    // shown caller passes a string literal, so the id text always stays valid.
    m.cmd = [&app, id, arg] { app.run(QString::fromLatin1(id), arg); };
    return m;
}

std::vector<MenuItem> cellMenu(App& app) {
    MenuItem special;
    special.label = QStringLiteral("Paste Special");
    // Each mode entry runs the ordinary paste command with a mode name; only the last entry opens
    // the dialog for choosing a mode.
    special.submenu = {entry(app, "Values", "paste", QStringLiteral("values")),
                       entry(app, "Formulas", "paste", QStringLiteral("formulas")),
                       entry(app, "Formats", "paste", QStringLiteral("formats")),
                       entry(app, "Transpose", "paste", QStringLiteral("transpose")),
                       MenuItem::separator(),
                       entry(app, "Paste Special…", "pasteSpecial")};
    MenuItem sort;
    sort.label = QStringLiteral("Sort");
    sort.icon = QStringLiteral("sort");
    sort.submenu = {entry(app, "Sort A to Z", "sort", QStringLiteral("asc")),
                    entry(app, "Sort Z to A", "sort", QStringLiteral("desc")),
                    entry(app, "Custom Sort…", "sortDialog")};
    return {std::move(special),
            MenuItem::separator(),
            entry(app, "Insert…", "insertDialog"),
            entry(app, "Delete…", "deleteDialog"),
            entry(app, "Clear Contents", "clear", QStringLiteral("contents")),
            MenuItem::separator(),
            std::move(sort),
            entry(app, "Filter", "filter", {}, "filter"),
            MenuItem::separator(),
            entry(app, "Format Cells…", "formatCells", {}, "formatCells", "Ctrl+1")};
}

std::vector<MenuItem> headingMenu(App& app, bool cols) {
    // Starts with a separator because App::contextMenu puts Cut, Copy and Paste above these rows.
    return {MenuItem::separator(),
            entry(app, "Insert", cols ? "insertCols" : "insertRows"),
            entry(app, "Delete", cols ? "deleteCols" : "deleteRows"),
            entry(app, "Clear Contents", "clear", QStringLiteral("contents")),
            MenuItem::separator(),
            entry(app, "Format Cells…", "formatCells", {}, "formatCells"),
            cols ? entry(app, "Column Width…", "colWidth") : entry(app, "Row Height…", "rowHeight"),
            cols ? entry(app, "AutoFit Column Width", "autofitCols")
                 : entry(app, "AutoFit Row Height", "autofitRows"),
            entry(app, "Hide", cols ? "hideCols" : "hideRows"),
            entry(app, "Unhide", cols ? "unhideCols" : "unhideRows")};
}

}  // namespace

void App::contextMenu(QPoint windowPos, ContextKind kind) {
    // Cut, Copy and Paste head every kind of context menu; the kind only decides what is appended
    // after them.
    std::vector<MenuItem> items = {entry(*this, "Cut", "cut", {}, "cut", "Ctrl+X"),
                                   entry(*this, "Copy", "copy", {}, "copy", "Ctrl+C"),
                                   entry(*this, "Paste", "paste", {}, "paste", "Ctrl+V")};
    std::vector<MenuItem> rest =
        kind == ContextKind::Cell ? cellMenu(*this) : headingMenu(*this, kind == ContextKind::Col);
    for (MenuItem& m : rest) items.push_back(std::move(m));
    showMenuAt(window_, windowPos, std::move(items));
}

void App::filterButton(int32_t col, const QRect& button) {
    FilterMenuContext context;
    context.wb = wb_.get();
    context.sheet = &sheet();
    // Sorting from the drop-down works only while the sheet still has a filter. It sorts the whole
    // filter range, treating its first row as the header.
    context.sort = [this](int32_t c, bool asc) {
        if (!sheet().filter) return;
        guarded([&] { sortWith(*this, {SortLevel{c, asc}}, true, sheet().filter->rect); });
    };
    // After the filter menu changes visibility, the grid is repainted and the rest of the window
    // is refreshed later.
    context.changed = [this] {
        grid().invalidate();
        scheduleRefresh();
    };
    showFilterMenu(window_, context, col, button);
}

void App::fillDone(const Rect& src, FillDir dir, int64_t count) {
    // Indexed by int(dir), so this order must match the order of FillDir's enumerators.
    static constexpr FillDirection Directions[] = {FillDirection::Down, FillDirection::Up,
                                                   FillDirection::Right, FillDirection::Left};
    guarded([&] {
        const auto filled = fillFrom(*wb_, sheet(), src, Directions[int(dir)], count);
        if (!filled) return;
        // The new selection spans both the source and the filled cells. Example: a source in rows
        // 2 to 3 filled down into rows 4 to 9 becomes a selection of rows 2 to 9.
        grid().selectRect(makeRect(std::min(src.r1, filled->r1), std::min(src.c1, filled->c1),
                                   std::max(src.r2, filled->r2), std::max(src.c2, filled->c2)));
    });
}

}  // namespace cellora
