#pragma once
// Moving a block of cells: a cut pasted elsewhere, a selection dragged to a new place. The cells
// move with their values, formulas and styles, the merged areas inside the block go with them,
// the notes, hyperlinks, validations and conditional-format rules over the block follow, and
// every reference in the workbook that pointed into the block points at its new place.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"

namespace cellora {

class Workbook;
class Sheet;

// Moves the cells of `src` on `from` so that its top-left lands at (r, c) of `to`, in one
// transaction labelled "Move cells" (whole when a sheet holds notes, links, validations or rules,
// or merged areas are touched). What the target held is replaced. A move that would pass the
// sheet's last row or column does nothing and gives `src`; otherwise the moved rectangle.
//
// Formula texts of the moved cells stay as written (across sheets, their unqualified references
// first name the source sheet). Then every reference in the workbook (cell formulas, rule and
// validation formulas, hyperlink locations) that points into `src` on `from` moves with it; a
// range moves only when both corners lie in `src`; whole rows and columns never move; across
// sheets a moved reference names `to`. Defined names are not adjusted.
Rect moveBlock(Workbook& wb, Sheet& from, const Rect& src, Sheet& to, int32_t r, int32_t c);

// What moveAttached made: the rules and validations that came over with the block (as opposed
// to the pieces left behind).
struct AttachedCopies {
    std::vector<int64_t> ruleIds;
    // Appended at the end of the target sheet's list.
    std::size_t validations = 0;
};

// Moves the notes, hyperlinks, validations and conditional-format rules over `src` on `from` by
// (dr, dc) onto `to`. What lay in the cleared regions (`src` and its moved place) is cut away:
// areas split into the pieces left around the regions, records wholly inside them dropped.
// Rules that judge their whole area (duplicates, top, average, colour scales, data bars) are
// never split: kept whole unless wholly inside a cleared region, and copied only when wholly
// inside `src`. Formulas of split or moved rules and validations are re-anchored to their new
// top-left cells; across sheets their unqualified references first name `from`. Changes records
// directly, under a snapshot transaction of its own (nested in the caller's).
AttachedCopies moveAttached(Workbook& wb, Sheet& from, const Rect& src, Sheet& to, int32_t dr,
                            int32_t dc);

// Drops the notes, hyperlinks, validations and rules over `region` as a move into it would.
void clearAttached(Workbook& wb, Sheet& sheet, const Rect& region);

// Rewrites references pointing into `src` on the sheet `fromName` by (dr, dc), naming `toName`
// when given. Unqualified references belong to `own`. Nothing when no reference moved.
std::optional<std::u16string> moveRefs(std::u16string_view text, std::u16string_view own,
                                       std::u16string_view fromName, const Rect& src, int32_t dr,
                                       int32_t dc, const std::u16string* toName);

// Names `sheetName` in every reference of `text` that names no sheet.
std::u16string qualifyRefs(std::u16string_view text, std::u16string_view sheetName);

}  // namespace cellora
