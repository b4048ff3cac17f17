#pragma once
// Undo history. Every entry is a swap: applying it exchanges the workbook's current state with
// the state it holds, so one entry serves for undo and for redo.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cell_store.h"
#include "core/sheet.h"
#include "core/sheet_records.h"

namespace cellora {

class Sheet;
class Workbook;
struct NameRecord;

// Everything about the sheets and names that a structural action can change. Cell maps share
// their pages (and so their records) with the live sheets until one side writes.
struct WorkbookSnapshot {
    struct SheetState {
        Sheet* sheet;
        SheetContent content;
    };
    std::vector<SheetState> sheets;
    std::vector<NameRecord> names;
    std::size_t storedCells = 0;
    // Whether every formula held the result of the cells around it when the snapshot was taken
    // (nothing waiting to be recalculated), and the workbook's count of shared value writes
    // then: while that count stands, a restore need not recalculate what it puts back.
    bool settled = false;
    uint64_t sharedValueWrites = 0;
};

using CellJournal = std::vector<std::pair<GlobalKey, std::optional<CellRecord>>>;

struct UndoEntry {
    std::u16string label;
    std::optional<int32_t> sheetId;
    std::optional<Rect> rect;
    int64_t size = 1;
    // Exactly one of the two is in use.
    CellJournal journal;
    std::shared_ptr<WorkbookSnapshot> snapshot;
};

// What an applied entry tells the view: its label, and the sheet and area to show.
struct UndoInfo {
    std::u16string label;
    std::optional<int32_t> sheetId;
    std::optional<Rect> rect;
};

inline constexpr std::size_t MaxUndoEntries = 200;
inline constexpr int64_t MaxUndoSize = 2000000;

}  // namespace cellora
