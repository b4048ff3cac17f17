#include "shell/commands.h"

#include <algorithm>

#include "core/sheet.h"
#include "grid/cell_editor.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "shell/app.h"
#include "shell/data_commands.h"
#include "shell/sheet_commands.h"
#include "shell/structure_commands.h"
#include "shell/view_commands.h"

namespace cellora {

namespace {

// The editor's share of the formula commands: a function name into the edited formula, and the
// AutoSum that writes into the editor rather than into cells.
void insertFnCommand(App& app, const QVariant& arg) {
    const QString name = arg.toString().trimmed();
    if (!name.isEmpty()) app.insertFunctionByName(name);
}

// A cell holds a number when its stored value (a formula's result) is one.
bool holdsNumber(const Sheet& sheet, int32_t r, int32_t c) {
    const CellRecord* rec = sheet.get(r, c);
    return rec && rec->v.isNumber();
}

void autosumCommand(App& app, const QVariant& arg) {
    const QString fn = arg.toString().isEmpty() ? QStringLiteral("SUM") : arg.toString().toUpper();
    if (app.formulaEditing()) {
        app.insertFunctionByName(fn);
        return;
    }
    const Rect range = app.selRect();
    const CellAddress at = app.activeCell();
    const bool single = range.cellCount() == 1;
    const bool numbersBeside = (at.r > 0 && holdsNumber(app.sheet(), at.r - 1, at.c)) ||
                               (at.c > 0 && holdsNumber(app.sheet(), at.r, at.c - 1));
    // Totals written into cells are the cell commands'; here only the edit that the user
    // finishes: nothing to add up beside a single cell.
    if (!single || numbersBeside) return;
    app.gridWidget().beginEdit(EditMode::Enter, u'=' + fn + u'(');
}

void autofitColsCommand(App& app, const QVariant&) {
    const Rect sel = app.grid().expandForMerges(app.selRect());
    std::vector<int32_t> cols;
    for (int32_t c = sel.c1; c <= sel.c2 && c - sel.c1 <= 1000; ++c) cols.push_back(c);
    app.grid().autofitCols(cols);
}

void autofitRowsCommand(App& app, const QVariant&) {
    const Rect sel = app.grid().expandForMerges(app.selRect());
    std::vector<int32_t> rows;
    for (int32_t r = sel.r1; r <= sel.r2 && r - sel.r1 <= 5000; ++r) rows.push_back(r);
    app.grid().autofitRows(rows);
}

constexpr uint8_t C = CommitsEdit;
constexpr uint8_t E = EditorAware;
constexpr uint8_t V = 0;  // the view only: an open edit stays open

// Every command, in the order of the families. A null body marks a feature that is known by id
// but not built yet; running it does nothing, as an unknown id does.
// clang-format off
constexpr Command Table[] = {
    // Files
    {"new",            C, nullptr},
    {"open",           C, nullptr},
    {"save",           C, nullptr},
    {"saveAs",         C, nullptr},
    {"exportCsv",      C, nullptr},
    {"exportPdf",      C, nullptr},
    {"print",          C, nullptr},
    {"backstage",      V, nullptr},
    // History and clipboard
    {"undo",           E, undoCommand},
    {"redo",           E, redoCommand},
    {"cut",            E, nullptr},
    {"copy",           E, nullptr},
    {"paste",          E, nullptr},
    {"pasteSpecial",   C, nullptr},
    {"painter",        C, nullptr},
    // Cells
    {"clear",          C, nullptr},
    {"fill",           C, nullptr},
    {"find",           V, nullptr},
    {"replace",        C, nullptr},
    {"goto",           V, nullptr},
    {"selectAll",      V, selectAllCommand},
    {"insertDate",     E, nullptr},
    {"insertTime",     E, nullptr},
    // Font, alignment and number formats
    {"bold",           C, nullptr},
    {"italic",         C, nullptr},
    {"underline",      C, nullptr},
    {"strike",         C, nullptr},
    {"font",           C, nullptr},
    {"size",           C, nullptr},
    {"sizeInc",        C, nullptr},
    {"sizeDec",        C, nullptr},
    {"fontColor",      C, nullptr},
    {"fillColor",      C, nullptr},
    {"halign",         C, nullptr},
    {"valign",         C, nullptr},
    {"wrap",           C, nullptr},
    {"indent",         C, nullptr},
    {"merge",          C, nullptr},
    {"borders",        C, nullptr},
    {"numFmt",         C, nullptr},
    {"currency",       C, nullptr},
    {"percent",        C, nullptr},
    {"comma",          C, nullptr},
    {"decInc",         C, nullptr},
    {"decDec",         C, nullptr},
    {"cellStyle",      C, nullptr},
    {"formatCells",    C, nullptr},
    // Conditional formats
    {"cf",             C, nullptr},
    {"cfClear",        C, nullptr},
    {"cfManage",       C, nullptr},
    {"cfScale",        C, nullptr},
    {"cfBar",          C, nullptr},
    // Rows, columns and cells
    {"insertDialog",   C, nullptr},
    {"deleteDialog",   C, nullptr},
    {"insertRows",     C, insertRowsCommand},
    {"insertCols",     C, insertColsCommand},
    {"deleteRows",     C, deleteRowsCommand},
    {"deleteCols",     C, deleteColsCommand},
    {"shiftCells",     C, nullptr},
    {"rowHeight",      C, nullptr},
    {"colWidth",       C, nullptr},
    {"autofitRows",    C, autofitRowsCommand},
    {"autofitCols",    C, autofitColsCommand},
    {"hideRows",       C, nullptr},
    {"hideCols",       C, nullptr},
    {"unhideRows",     C, nullptr},
    {"unhideCols",     C, nullptr},
    // Sheets
    {"addSheet",       C, addSheetCommand},
    {"deleteSheet",    C, deleteSheetCommand},
    {"renameSheet",    C, renameSheetCommand},
    {"dupSheet",       C, dupSheetCommand},
    {"moveSheet",      C, moveSheetCommand},
    {"tabColor",       C, tabColorCommand},
    // Data
    {"sort",           C, sortCommand},
    {"sortDialog",     C, nullptr},
    {"filter",         C, filterCommand},
    {"filterClear",    C, filterClearCommand},
    {"filterReapply",  C, filterReapplyCommand},
    // Formulas
    {"autosum",        E, autosumCommand},
    {"insertFunction", E, nullptr},
    {"insertFn",       E, insertFnCommand},
    {"nameManager",    C, nullptr},
    {"defineName",     C, nullptr},
    {"showFormulas",   V, showFormulasCommand},
    {"calcNow",        C, calcNowCommand},
    {"calcMode",       C, calcModeCommand},
    // View
    {"freeze",         C, nullptr},
    {"zoomDialog",     V, nullptr},
    {"zoom",           V, zoomCommand},
    {"zoomSelection",  V, nullptr},
    {"gridlines",      V, gridlinesCommand},
    {"headings",       V, headingsCommand},
    {"formulaBar",     V, formulaBarCommand},
    {"theme",          V, nullptr},
    {"appearance",     V, nullptr},
    {"orientation",    V, orientationCommand},
    {"printGridlines", V, printGridlinesCommand},
    {"stats",          C, nullptr},
    {"about",          V, nullptr},
};
// clang-format on

}  // namespace

std::span<const Command> commandTable() {
    return Table;
}

const Command* findCommand(const QString& id) {
    const auto it = std::find_if(std::begin(Table), std::end(Table), [&](const Command& c) {
        return QLatin1String(c.id.data(), qsizetype(c.id.size())) == id;
    });
    return it == std::end(Table) ? nullptr : it;
}

}  // namespace cellora
