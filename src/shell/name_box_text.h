#pragma once
// What the name box shows: the active cell's address, or the defined name whose reference is the
// current sheet and the selected range (the last such name in the workbook's order wins).

#include <QString>

#include "core/address.h"

namespace cellora {

class Workbook;
class Sheet;

// $A$1 for one cell, $A$1:$C$4 for a range, $A:$C for whole columns, $2:$5 for whole rows.
QString absRectText(const Rect& rect);
QString nameBoxText(const Workbook& wb, const Sheet& sheet, CellAddress active, const Rect& range);

}  // namespace cellora
