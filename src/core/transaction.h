#pragma once
// The open transaction: the cell journal that undo swaps back, and where the writes landed.

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/address.h"
#include "core/cell_record.h"
#include "core/history.h"

namespace cellora {

struct Transaction {
    std::u16string label;
    int depth = 1;
    // The record each cell held before the transaction first wrote it (nothing when the cell
    // did not exist), in the order of first writes.
    std::vector<std::pair<GlobalKey, std::optional<CellRecord>>> journal;
    std::unordered_map<GlobalKey, std::size_t> journalIndex;
    int32_t sheetId = 0;
    std::optional<Rect> rect;
    // The workbook as it was when the outermost transaction opened, when a snapshot entry was
    // asked for.
    std::shared_ptr<WorkbookSnapshot> meta;
    // Array formulas that lost or gained cells here, with their sheet's id: at the commit each
    // must hold all of its rectangle or none of it.
    std::vector<std::pair<int32_t, FormulaRef>> arrays;
    // A duplicated sheet shares its arrays' formulas with its source: noted per sheet.
    std::set<std::pair<int32_t, const Formula*>> arraysNoted;
    // Array formulas given a new text cell by cell: the old formula and the new one that every
    // rewritten cell of it shares.
    std::vector<std::pair<FormulaRef, FormulaRef>> arrayTexts;

    void record(GlobalKey g, const CellRecord* old, int32_t sheet, int32_t r, int32_t c) {
        if (journalIndex.emplace(g, journal.size()).second) {
            journal.emplace_back(g, old ? std::optional<CellRecord>(*old) : std::nullopt);
        }
        sheetId = sheet;
        if (!rect) {
            rect = Rect{r, c, r, c};
        } else {
            rect = makeRect(std::min(rect->r1, r), std::min(rect->c1, c), std::max(rect->r2, r),
                            std::max(rect->c2, c));
        }
    }
};

}  // namespace cellora
