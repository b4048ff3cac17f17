#pragma once
// Structural edits: inserting and deleting rows and columns, and adding, renaming, deleting,
// moving and duplicating sheets. Each operation is one snapshot transaction under the label the
// user sees in the undo button, so its undo (and redo) is the snapshot swap of the history. Each
// keeps the whole workbook consistent: cells, sizes, merges, rules, links, notes, validations,
// the AutoFilter and frozen panes move with their rows and columns, every formula text that
// refers to the edited sheet is rewritten (references into deleted rows, columns or sheets
// become "#REF!"), and the edit ends with a rebuilt dependency index and one full recalculation
// (all but a move, which changes no formula).
//
// Arguments that name nothing (a sheet not in the workbook's list, an index off the sheet, a
// count below 1) leave the workbook untouched and push no undo entry.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/address.h"

namespace cellora {

class Sheet;
class Workbook;

enum class Axis : uint8_t { Row, Col };

// One insertion or deletion along an axis: n > 0 inserts n rows or columns before index `at`,
// n < 0 deletes -n of them from `at` on.
struct AxisEdit {
    Axis axis;
    int32_t at;
    int32_t n;

    int32_t limit() const noexcept { return axis == Axis::Row ? MaxRows : MaxCols; }
    // Where an index goes; nothing when it was deleted. The result may reach the limit: an
    // insert pushes the last indices off the sheet, and callers drop or clamp them.
    std::optional<int32_t> index(int32_t i) const noexcept;
    // Where an interval lo..hi goes: it grows when an insert lands inside it, shrinks by the
    // deleted part, and is gone when it lay wholly inside a deletion.
    std::optional<std::pair<int32_t, int32_t>> interval(int32_t lo, int32_t hi) const noexcept;
    // A rectangle shifted along the axis and cut at the sheet's edge; nothing when it is gone or
    // pushed wholly off the sheet.
    std::optional<Rect> rect(const Rect& r) const noexcept;
};

// "Insert rows", "Delete rows", "Insert columns", "Delete columns". A deletion running past the
// sheet's edge stops there.
void insertRows(Workbook& wb, Sheet& sheet, int32_t at, int32_t count);
void deleteRows(Workbook& wb, Sheet& sheet, int32_t at, int32_t count);
void insertColumns(Workbook& wb, Sheet& sheet, int32_t at, int32_t count);
void deleteColumns(Workbook& wb, Sheet& sheet, int32_t at, int32_t count);

// "Rename sheet". The name is taken as given: callers validate it (sheetNameProblem).
void renameSheet(Workbook& wb, Sheet& sheet, const std::u16string& newName);

// "Delete sheet": references to it become "#REF!" and the names scoped to it go. Refused (false)
// when it is the only sheet.
bool deleteSheet(Workbook& wb, Sheet& sheet);

// "Move sheet": takes the sheet at `from` out of the tab order and puts it at `to`. Formulas name
// sheets, not positions, so nothing else changes and nothing is recalculated.
void moveSheet(Workbook& wb, int32_t from, int32_t to);

// "Duplicate sheet": a copy right after the source, named like ‘Budget (2)’, with the source's
// cells, sizes, merges, notes, links, validations, rules (under fresh ids), scoped names, frozen
// panes and tab colour. Formula texts are copied verbatim, so unqualified references in the copy
// read the copy. Returns the copy (the source itself when it is not in the workbook's list).
Sheet& duplicateSheet(Workbook& wb, Sheet& source);

// "Add sheet": a new empty sheet at `index` (appended when absent), named from `name` made
// unique, or "Sheet" and the first free number. Formulas that already named it come alive.
Sheet& addSheet(Workbook& wb, std::optional<std::u16string> name = std::nullopt,
                std::optional<std::size_t> index = std::nullopt);

}  // namespace cellora
