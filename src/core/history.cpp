/*
 * Implements the workbook's transactions and its undo and redo stacks. begin opens a transaction
 * or deepens the one already open; while it is open, cell writes are journaled, and a snapshot of
 * sheets and names can be taken. When the outermost close arrives, closeTransaction recalculates
 * and turns the snapshot, or failing that the journal, into an UndoEntry on undoStack_, which
 * clears redoStack_. undo and redo move one entry between the stacks, applying it through swap,
 * which leaves the state it replaced inside the entry.
 */
#include "core/history.h"

#include <algorithm>

#include "core/workbook.h"

namespace cellora {

// Copies each sheet's content and counts its stored cells, which become the entry's size. settled
// is false when results are stale or the open transaction has already journaled writes.
std::shared_ptr<WorkbookSnapshot> Workbook::snapshot() const {
    auto s = std::make_shared<WorkbookSnapshot>();
    s->sheets.reserve(sheets_.size());
    for (Sheet* sheet : sheets_) {
        s->sheets.push_back(WorkbookSnapshot::SheetState{sheet, sheet->content()});
        s->storedCells += sheet->cells.size();
    }
    s->names = names();
    s->settled = resultsCurrent() && (!tx_ || tx_->journal.empty());
    s->sharedValueWrites = sharedValueWrites_;
    return s;
}

void Workbook::restore(const WorkbookSnapshot& s) {
    // The sheet list is rebuilt from the snapshot, so sheets added after it leave the list and
    // removed ones return; the Sheet objects themselves are reused through their pointers.
    sheets_.clear();
    for (const auto& st : s.sheets) {
        Sheet& sheet = *st.sheet;
        sheet.content() = st.content;
        sheet.recomputeBounds();
        sheets_.push_back(&sheet);
    }
    // Names go back before rebuildDeps, so dependencies are built against the restored names.
    replaceNames(s.names);
    rebuildDeps();
    // Recalculation is skipped only when the snapshot was settled, no shared value write has
    // happened since it was taken, and automatic calculation is on; every other case recalculates
    // everything.
    if (s.settled && s.sharedValueWrites == sharedValueWrites_ && autoCalc()) {
        // The cells put back hold the results they had with one another; only the volatile
        // formulas are due, as after any other change.
        bumpDataVersion();
        pending_.clear();
        flush();
        return;
    }
    recalcAll();
}

// Only the outermost call creates a transaction and keeps its label; nested calls add depth, and
// each call needs its own matching commit or close.
void Workbook::begin(std::u16string_view label, bool wantSnapshot) {
    if (tx_) {
        ++tx_->depth;
        if (wantSnapshot && !tx_->meta) {
            // Show the workbook as it was when the outermost transaction opened: put back what
            // the journal holds for every cell written so far.
            tx_->meta = snapshot();
            // Cells put back from the journal may disagree with the results of formulas
            // already recalculated from them.
            tx_->meta->settled = false;
            // A journal entry without an old record was a cell that did not exist, so the rewound
            // copy erases it.
            for (const auto& [g, old] : tx_->journal) {
                for (auto& st : tx_->meta->sheets) {
                    if (st.sheet->id != sheetOfGlobal(g)) continue;
                    const CellKey k = cellOfGlobal(g);
                    if (old) {
                        st.content.cells.put(rowOfKey(k), colOfKey(k), *old);
                    } else {
                        st.content.cells.erase(rowOfKey(k), colOfKey(k));
                    }
                }
            }
        }
        return;
    }
    tx_ = std::make_unique<Transaction>();
    tx_->label = std::u16string(label);
    if (wantSnapshot) tx_->meta = snapshot();
}

void Workbook::commit() {
    closeTransaction(true);
}

// Only the close that brings depth to zero acts. A transaction that leaves part of an array
// formula is rolled back, and commit passes true so that the caller gets ArrayEditError.
void Workbook::closeTransaction(bool refuse) {
    if (!tx_) return;
    if (--tx_->depth > 0) return;
    // tx_ is emptied first, so a begin during rollback or flush opens a new transaction instead of
    // nesting in this one.
    std::unique_ptr<Transaction> tx = std::move(tx_);
    if (!tx->arrays.empty() && leavesPartOfArray(*tx)) {
        rollBack(*tx);
        if (refuse) throw ArrayEditError();
        return;
    }
    flush();
    UndoEntry entry;
    entry.label = tx->label;
    if (tx->rect) {
        entry.sheetId = tx->sheetId;
        entry.rect = tx->rect;
    }
    // A snapshot wins over the journal. With neither, nothing is pushed and the redo stack is
    // kept, though listeners are still told.
    if (tx->meta) {
        entry.size = static_cast<int64_t>(tx->meta->storedCells);
        entry.snapshot = std::move(tx->meta);
        pushUndo(std::move(entry));
    } else if (!tx->journal.empty()) {
        entry.size = static_cast<int64_t>(tx->journal.size());
        entry.journal = std::move(tx->journal);
        pushUndo(std::move(entry));
    }
    notifyChange();
}

// Keeps at most 200 entries, then drops the oldest until the summed sizes, each counted as at
// least 1, fit in MaxUndoSize; the newest stays even if it alone is larger. A new action
// invalidates redo.
void Workbook::pushUndo(UndoEntry entry) {
    undoStack_.push_back(std::move(entry));
    if (undoStack_.size() > MaxUndoEntries) undoStack_.erase(undoStack_.begin());
    int64_t total = 0;
    for (const auto& e : undoStack_) total += std::max<int64_t>(e.size, 1);
    while (total > MaxUndoSize && undoStack_.size() > 1) {
        total -= std::max<int64_t>(undoStack_.front().size, 1);
        undoStack_.erase(undoStack_.begin());
    }
    redoStack_.clear();
}

std::optional<std::u16string> Workbook::undoLabel() const {
    if (undoStack_.empty()) return std::nullopt;
    return undoStack_.back().label;
}

std::optional<std::u16string> Workbook::redoLabel() const {
    if (redoStack_.empty()) return std::nullopt;
    return redoStack_.back().label;
}

// Applying an entry leaves in it the state it replaced, so the same entry can be applied again in
// the other direction.
void Workbook::swap(UndoEntry& entry) {
    if (entry.snapshot) {
        auto current = snapshot();
        restore(*entry.snapshot);
        entry.snapshot = std::move(current);
        return;
    }
    for (auto& [g, rec] : entry.journal) {
        Sheet* sheet = sheetById(sheetOfGlobal(g));
        // A cell whose sheet no longer exists is skipped, and its record stays in the entry as it
        // was.
        if (!sheet) continue;
        const CellKey k = cellOfGlobal(g);
        const CellRecord* now = sheet->get(rowOfKey(k), colOfKey(k));
        std::optional<CellRecord> replaced = now ? std::optional<CellRecord>(*now) : std::nullopt;
        putRaw(*sheet, k, std::move(rec));
        rec = std::move(replaced);
        queue(g);  // the raw write has counted the change in dataVersion
    }
    // Recalculation runs once, after every cell has been written back.
    flush();
}

std::optional<UndoInfo> Workbook::undo() {
    if (undoStack_.empty()) return std::nullopt;
    UndoEntry entry = std::move(undoStack_.back());
    undoStack_.pop_back();
    swap(entry);
    // Read before the move, since the entry then belongs to the redo stack.
    UndoInfo info{entry.label, entry.sheetId, entry.rect};
    redoStack_.push_back(std::move(entry));
    notifyChange();
    return info;
}

std::optional<UndoInfo> Workbook::redo() {
    if (redoStack_.empty()) return std::nullopt;
    UndoEntry entry = std::move(redoStack_.back());
    redoStack_.pop_back();
    swap(entry);
    UndoInfo info{entry.label, entry.sheetId, entry.rect};
    undoStack_.push_back(std::move(entry));
    notifyChange();
    return info;
}

void Workbook::clearHistory() {
    undoStack_.clear();
    redoStack_.clear();
}

}  // namespace cellora
