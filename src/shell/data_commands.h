#pragma once
// Sorting and filtering the active sheet from the ribbon, menus and the filter drop-down. The
// engine sorts and filters; these commands choose the block, the key and the header row.

#include <QVariant>
#include <vector>

#include "core/address.h"
#include "tools/sort.h"

namespace cellora {

class App;
class Workbook;
class Sheet;

// Whether the block's first row reads as a header: at least two rows, and a first row holding
// values that are all text; for one column, the cell below must hold a value that is not text.
bool guessHeaders(const Workbook& wb, const Sheet& sheet, const Rect& block);
// Sorts `block` by the levels and selects it.
void sortWith(App& app, const std::vector<SortLevel>& levels, bool hasHeader, const Rect& block);

void sortCommand(App& app, const QVariant& arg);  // "asc" or "desc"
void filterCommand(App& app, const QVariant& arg);
void filterClearCommand(App& app, const QVariant& arg);
void filterReapplyCommand(App& app, const QVariant& arg);

}  // namespace cellora
