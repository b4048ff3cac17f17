/*
 * Holds one static table of every command, each row giving an id, the flags that decide what
 * happens to an open cell edit before the command runs, and the function that runs it. The table
 * lives in static storage, so the span handed out by commandTable and the pointers returned by
 * findCommand stay valid for the whole program. Lookup is a linear scan comparing the row's id
 * with the requested QString, exact and case-sensitive. A caller that receives a row is expected
 * to act on its flags before calling its body.
 */
#include "shell/commands.h"

#include <algorithm>

#include "shell/cell_commands.h"
#include "shell/clipboard.h"
#include "shell/data_commands.h"
#include "shell/dialogs/dialogs.h"
#include "shell/edit_commands.h"
#include "shell/file_commands.h"
#include "shell/find_dialog.h"
#include "shell/format_cells/format_cells_dialog.h"
#include "shell/format_commands.h"
#include "shell/sheet_commands.h"
#include "shell/shift_cells.h"
#include "shell/structure_commands.h"
#include "shell/theme_studio/theme_studio.h"
#include "shell/view_commands.h"

namespace cellora {

namespace {

// Single-letter aliases keep the table's rows aligned; each row carries exactly one of the three.
constexpr uint8_t C = CommitsEdit;
// Marks commands that must reach the open cell editor, so clipboard, history, date and formula
// commands act on the typed text.
constexpr uint8_t E = EditorAware;
// No flag at all: the command neither commits nor consults the editor. This suits commands that
// only change what is shown, such as zoom, gridlines or the theme.
constexpr uint8_t V = 0;  // the view only: an open edit stays open

// Every command, in the order of the families. A null body marks a feature that is known by id
// but not built yet; running it does nothing, as an unknown id does.
// clang-format off
constexpr Command Table[] = {
    // Files
    {"new",            C, newCommand},
    {"open",           C, openCommand},
    {"save",           C, saveCommand},
    {"saveAs",         C, saveAsCommand},
    {"exportCsv",      C, exportCsvCommand},
    {"exportPdf",      C, printCommand},
    {"print",          C, printCommand},
    {"backstage",      V, backstageCommand},
    // History and clipboard
    {"undo",           E, undoCommand},
    {"redo",           E, redoCommand},
    {"cut",            E, cutCommand},
    {"copy",           E, copyCommand},
    {"paste",          E, pasteCommand},
    {"pasteSpecial",   C, pasteSpecialCommand},
    {"painter",        C, painterCommand},
    // Cells
    {"clear",          C, clearCommand},
    {"fill",           C, fillCommand},
    {"find",           V, findCommand},
    {"replace",        C, replaceCommand},
    {"goto",           V, goToCommand},
    {"selectAll",      V, selectAllCommand},
    {"insertDate",     E, insertDateCommand},
    {"insertTime",     E, insertTimeCommand},
    // Font, alignment and number formats
    {"bold",           C, boldCommand},
    {"italic",         C, italicCommand},
    {"underline",      C, underlineCommand},
    {"strike",         C, strikeCommand},
    {"font",           C, fontCommand},
    {"size",           C, sizeCommand},
    {"sizeInc",        C, sizeIncCommand},
    {"sizeDec",        C, sizeDecCommand},
    {"fontColor",      C, fontColorCommand},
    {"fillColor",      C, fillColorCommand},
    {"halign",         C, halignCommand},
    {"valign",         C, valignCommand},
    {"wrap",           C, wrapCommand},
    {"indent",         C, indentCommand},
    {"merge",          C, mergeCommand},
    {"borders",        C, bordersCommand},
    {"numFmt",         C, numFmtCommand},
    {"currency",       C, currencyCommand},
    {"percent",        C, percentCommand},
    {"comma",          C, commaCommand},
    {"decInc",         C, decIncCommand},
    {"decDec",         C, decDecCommand},
    {"cellStyle",      C, cellStyleCommand},
    {"formatCells",    C, formatCellsCommand},
    // Conditional formats
    {"cf",             C, ruleDialogCommand},
    {"cfClear",        C, cfClearCommand},
    {"cfManage",       C, rulesManagerCommand},
    {"cfScale",        C, cfScaleCommand},
    {"cfBar",          C, cfBarCommand},
    // Rows, columns and cells
    {"insertDialog",   C, insertDialogCommand},
    {"deleteDialog",   C, deleteDialogCommand},
    {"insertRows",     C, insertRowsCommand},
    {"insertCols",     C, insertColsCommand},
    {"deleteRows",     C, deleteRowsCommand},
    {"deleteCols",     C, deleteColsCommand},
    {"shiftCells",     C, shiftCellsCommand},
    {"rowHeight",      C, rowHeightCommand},
    {"colWidth",       C, colWidthCommand},
    {"autofitRows",    C, autofitRowsCommand},
    {"autofitCols",    C, autofitColsCommand},
    {"hideRows",       C, hideRowsCommand},
    {"hideCols",       C, hideColsCommand},
    {"unhideRows",     C, unhideRowsCommand},
    {"unhideCols",     C, unhideColsCommand},
    // Sheets
    {"addSheet",       C, addSheetCommand},
    {"deleteSheet",    C, deleteSheetCommand},
    {"renameSheet",    C, renameSheetCommand},
    {"dupSheet",       C, dupSheetCommand},
    {"moveSheet",      C, moveSheetCommand},
    {"tabColor",       C, tabColorCommand},
    // Data
    {"sort",           C, sortCommand},
    {"sortDialog",     C, sortDialogCommand},
    {"filter",         C, filterCommand},
    {"filterClear",    C, filterClearCommand},
    {"filterReapply",  C, filterReapplyCommand},
    // Formulas
    {"autosum",        E, autosumCommand},
    {"insertFunction", E, insertFunctionCommand},
    {"insertFn",       E, insertFnCommand},
    {"nameManager",    C, nameManagerCommand},
    {"defineName",     C, defineNameCommand},
    {"showFormulas",   V, showFormulasCommand},
    {"calcNow",        C, calcNowCommand},
    {"calcMode",       C, calcModeCommand},
    // View
    {"freeze",         C, freezeCommand},
    {"zoomDialog",     V, zoomDialogCommand},
    {"zoom",           V, zoomCommand},
    {"zoomSelection",  V, zoomSelectionCommand},
    {"gridlines",      V, gridlinesCommand},
    {"headings",       V, headingsCommand},
    {"formulaBar",     V, formulaBarCommand},
    {"theme",          V, themeCommand},
    {"appearance",     V, appearanceCommand},
    {"orientation",    V, orientationCommand},
    {"printGridlines", V, printGridlinesCommand},
    {"stats",          C, statsCommand},
    {"about",          V, aboutCommand},
};
// clang-format on

}  // namespace

// The span views the array directly, so its length always equals the number of rows in the table.
std::span<const Command> commandTable() {
    return Table;
}

// The name is overloaded with the "find" command's body; the table's row picks that body because
// CommandBody's pointer type fixes which overload is taken.
const Command* findCommand(const QString& id) {
    const auto it = std::find_if(std::begin(Table), std::end(Table), [&](const Command& c) {
        // The id is a string_view with no guaranteed terminator, so its size is passed explicitly.
        // Comparing as Latin-1 against the UTF-16 QString matches the ASCII ids character for
        // character.
        return QLatin1String(c.id.data(), qsizetype(c.id.size())) == id;
    });
    // An unknown id yields null, and so does an id that appears in no row; callers treat both as a
    // command to skip.
    return it == std::end(Table) ? nullptr : it;
}

}  // namespace cellora
