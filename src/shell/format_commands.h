#pragma once
// The formatting commands: style patches over the selection (font, size, colours, the flags,
// alignment, wrap, indent, number formats, decimals, cell styles), borders and the format
// painter. Each is one undoable step; the active cell decides the direction of a toggle.

#include <QString>
#include <QVariant>
#include <unordered_map>
#include <vector>

#include "core/address.h"
#include "core/style.h"

namespace cellora {

class App;
class Workbook;
class Sheet;

// The accounting code of the "$" number format.
extern const char16_t* const AccountingCode;

// A rectangle cut down before a style patch: past 200,000 cells a rectangle reaching the last row
// (column) ends at the used last row (column) or 200 rows (30 columns) past its start, whichever
// is later; still past 400,000 cells, its last row is cut so that it holds about 400,000 cells,
// but never above the used last row, so every stored cell of the selection is formatted.
Rect cutForPatch(const Sheet& sheet, const Rect& rect);

// Patches every cell position of `rect` (cut first), computing each distinct patched style once
// through `memo`. Callers open the transaction; inside a snapshot transaction a large rectangle
// is written page by page.
void patchRect(Workbook& wb, Sheet& sheet, const Rect& rect, const StylePatch& patch,
               std::unordered_map<StyleId, StyleId>& memo);

// Whether a patch over the ranges is large enough to be recorded as a snapshot (patchRect then
// writes whole pages).
bool patchIsLarge(const Sheet& sheet, const std::vector<Rect>& ranges);

// Applies the patch to every selected range, each widened over its merges, in one transaction
// under `label`. When the patch turns wrap on, the heights of the first 501 rows of each range
// that have no height of their own are fitted to their contents.
void formatSelection(App& app, const StylePatch& patch,
                     const QString& label = QStringLiteral("Format"));

// The cell style table: name and patch, in menu order, grouped.
struct CellStyleEntry {
    const char* group;
    const char* name;
    StylePatch patch;
};
const std::vector<CellStyleEntry>& cellStyles();

void boldCommand(App& app, const QVariant& arg);
void italicCommand(App& app, const QVariant& arg);
void underlineCommand(App& app, const QVariant& arg);
void strikeCommand(App& app, const QVariant& arg);
void fontCommand(App& app, const QVariant& arg);
void sizeCommand(App& app, const QVariant& arg);
void sizeIncCommand(App& app, const QVariant& arg);
void sizeDecCommand(App& app, const QVariant& arg);
void fontColorCommand(App& app, const QVariant& arg);
void fillColorCommand(App& app, const QVariant& arg);
void halignCommand(App& app, const QVariant& arg);
void valignCommand(App& app, const QVariant& arg);
void wrapCommand(App& app, const QVariant& arg);
void indentCommand(App& app, const QVariant& arg);
void numFmtCommand(App& app, const QVariant& arg);
void currencyCommand(App& app, const QVariant& arg);
void percentCommand(App& app, const QVariant& arg);
void commaCommand(App& app, const QVariant& arg);
void decIncCommand(App& app, const QVariant& arg);
void decDecCommand(App& app, const QVariant& arg);
void cellStyleCommand(App& app, const QVariant& arg);
void bordersCommand(App& app, const QVariant& arg);
void painterCommand(App& app, const QVariant& arg);

// The next size of the list 8 … 72 above (or below) `size`; past its ends, size + 2 or
// size − 1 (never below 1).
double nextFontSize(double size, bool larger);

}  // namespace cellora
