#pragma once
// The AutoFilter drop-down of one column: sort entries, "Clear Filter From …", a search field,
// "(Select All)" and a check box per displayed text (at most 1,000 listed), OK and Cancel.

#include <QRect>
#include <cstdint>
#include <functional>

class QWidget;

namespace cellora {

class Workbook;
class Sheet;

struct FilterMenuContext {
    Workbook* wb = nullptr;
    Sheet* sheet = nullptr;
    // Sorts the filter's rectangle by the column, its first row a header (the controller's sort).
    std::function<void(int32_t col, bool ascending)> sort;
    // After the filter changed: the controller redraws and refreshes.
    std::function<void()> changed;
};

// Opens the drop-down of sheet column `col` below `button` (window coordinates), its right edge
// at the button's right edge. Nothing happens when the sheet has no filter.
void showFilterMenu(QWidget* window, const FilterMenuContext& context, int32_t col,
                    const QRect& button);

}  // namespace cellora
