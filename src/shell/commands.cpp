#include "shell/commands.h"

#include <algorithm>

#include "shell/clipboard.h"
#include "shell/data_commands.h"
#include "shell/sheet_commands.h"
#include "shell/shift_cells.h"
#include "shell/structure_commands.h"
#include "shell/view_commands.h"

namespace cellora {

namespace {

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
    {"cut",            E, cutCommand},
    {"copy",           E, copyCommand},
    {"paste",          E, pasteCommand},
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
    {"shiftCells",     C, shiftCellsCommand},
    {"rowHeight",      C, nullptr},
    {"colWidth",       C, nullptr},
    {"autofitRows",    C, nullptr},
    {"autofitCols",    C, nullptr},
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
    {"autosum",        E, nullptr},
    {"insertFunction", E, nullptr},
    {"insertFn",       E, nullptr},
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
