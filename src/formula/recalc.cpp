// Recalculation: ordering formula cells by what they read (an explicit stack, so long chains
// cannot exhaust the call stack; cells on a cycle marked "#CIRC!"), the kept order of a full
// pass (the plan) and the passes that evaluate through it or through an ordering of their own
// dirty cells. What each formula reads comes from the index in dependency_graph.cpp.
#include <algorithm>
#include <bit>
#include <exception>

#include "core/workbook.h"
#include "formula/dependency_graph.h"
#include "formula/evaluator.h"

namespace cellora {

namespace {

constexpr int64_t DenseBlockLimit = 2048;
enum : uint8_t { Unvisited = 0, InProgress = 1, Done = 2 };

// Where a cell falls when a sheet's cells are sorted by column, then row.
int64_t columnMajor(GlobalKey g) noexcept {
    const CellKey k = cellOfGlobal(g);
    return int64_t{colOfKey(k)} * MaxRows + rowOfKey(k);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ordering

bool DependencyGraph::nextRunInBlock(const Walk& walk, const SortedCells& cells, const RangeDep& d,
                                     int32_t& col, uint32_t& begin, uint32_t& end) const {
    auto rowAt = [&](uint32_t i) { return rowOfKey(cellOfGlobal(keyOf(walk, cells[i]))); };
    // The first position of [lo, hi) whose row lies after r (or at r, when `after` is false).
    auto bound = [&](uint32_t lo, uint32_t hi, int32_t r, bool after) {
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            const int32_t at = rowAt(mid);
            if (after ? at <= r : at < r) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    };
    const auto& columns = cells.columns;
    auto it = std::lower_bound(columns.begin(), columns.end(), col,
                               [](const auto& entry, int32_t c) { return entry.first < c; });
    for (; it != columns.end() && it->first <= d.c2; ++it) {
        const uint32_t columnEnd = it + 1 == columns.end() ? cells.size() : (it + 1)->second;
        const uint32_t lo = bound(it->second, columnEnd, d.r1, false);
        if (lo < columnEnd && rowAt(lo) <= d.r2) {
            begin = lo;
            end = bound(lo, columnEnd, d.r2, true);
            col = it->first + 1;
            return true;
        }
    }
    col = d.c2 + 1;
    return false;
}

void DependencyGraph::indexColumns(const Walk& walk, SortedCells& cells) const {
    cells.columns.clear();
    for (uint32_t i = 0; i < cells.size(); ++i) {
        const int32_t c = colOfKey(cellOfGlobal(keyOf(walk, cells[i])));
        if (cells.columns.empty() || cells.columns.back().first != c) {
            cells.columns.emplace_back(c, i);
        }
    }
}

void DependencyGraph::sortWalk(Walk& walk) const {
    if (walk.sorted) return;
    walk.bySheet.clear();
    for (uint32_t node = 0; node < walk.count; ++node) {
        walk.bySheet[sheetOfGlobal(keyOf(walk, node))].nodes.push_back(node);
    }
    // Column-major order lets one binary search find a column's run of rows.
    for (auto& [id, cells] : walk.bySheet) {
        std::vector<uint32_t>& nodes = cells.nodes;
        std::sort(nodes.begin(), nodes.end(), [&](uint32_t a, uint32_t b) {
            return columnMajor(keyOf(walk, a)) < columnMajor(keyOf(walk, b));
        });
        indexColumns(walk, cells);
    }
    walk.sorted = true;
}

bool DependencyGraph::blockHasCells(Walk& walk, uint32_t id) {
    RangeGroup& group = groups_[id];
    if (group.walk != walkSerial_) {
        sortWalk(walk);
        group.walk = walkSerial_;
        group.hasMembers = false;
        if (auto it = walk.bySheet.find(group.block.sheet); it != walk.bySheet.end()) {
            int32_t col = group.block.c1;
            uint32_t begin = 0, end = 0;
            group.hasMembers = nextRunInBlock(walk, it->second, group.block, col, begin, end);
        }
    }
    return group.hasMembers;
}

void DependencyGraph::orderWalk(Walk& walk, const std::vector<uint32_t>& nodeOfSlot) {
    if (++walkSerial_ == 0) {
        for (uint32_t id = 0; id < groups_.size(); ++id) groups_[id].walk = 0;
        walkSerial_ = 1;
    }
    const uint32_t n = walk.count;
    std::vector<uint8_t> state(n, Unvisited);
    walk.circular.assign(n, 0);
    walk.order.clear();
    walk.order.reserve(n);

    // A node's frame walks what its formula reads, straight from the index: single cells first,
    // then blocks. A block's frame, pushed above the node that reads the block, walks the
    // block's cells of the walk column by column.
    // A block of at most DenseBlockLimit cells is visited row by row, as a lookup of each of
    // its cells would find them; its cells wait in `rows`, popped with the frame.
    struct Frame {
        uint32_t node;  // None for a block's frame
        uint32_t next, end;
        // A block's frame: the block, its sheet's cells and the next column to search, or
        // (block null) positions in `rows`.
        const RangeDep* block;
        const SortedCells* cells;
        int32_t col;
        uint32_t rowsBegin = 0;
    };
    std::vector<Frame> stack;
    std::vector<uint32_t> rows;
    auto push = [&](uint32_t node) {
        state[node] = InProgress;
        const uint32_t slot = slotOf(walk, node);
        const uint32_t reads = slot == None ? 0 : entries_[slot].readsCount;
        stack.push_back(Frame{node, 0, reads, nullptr, nullptr, 0});
    };
    auto pushBlock = [&](const RangeDep& block) {
        const SortedCells& cells = walk.bySheet.find(block.sheet)->second;
        const int64_t area =
            (int64_t{block.r2} - block.r1 + 1) * (int64_t{block.c2} - block.c1 + 1);
        if (block.c1 == block.c2 || area > DenseBlockLimit) {
            stack.push_back(Frame{None, 0, 0, &block, &cells, block.c1});
            return;
        }
        const auto begin = static_cast<uint32_t>(rows.size());
        int32_t col = block.c1;
        uint32_t from = 0, to = 0;
        while (nextRunInBlock(walk, cells, block, col, from, to)) {
            for (uint32_t i = from; i < to; ++i) rows.push_back(cells[i]);
            from = to;
        }
        // One sheet: key order is row order.
        std::sort(rows.begin() + begin, rows.end(),
                  [&](uint32_t a, uint32_t b) { return keyOf(walk, a) < keyOf(walk, b); });
        stack.push_back(
            Frame{None, begin, static_cast<uint32_t>(rows.size()), nullptr, nullptr, 0, begin});
    };
    for (uint32_t start = 0; start < n; ++start) {
        if (state[start] != Unvisited) continue;
        push(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            uint32_t p;
            if (top.node != None) {
                if (top.next == top.end) {
                    const uint32_t node = top.node;
                    stack.pop_back();
                    state[node] = Done;
                    walk.order.push_back(node);
                    continue;
                }
                const DepsEntry& entry = entries_[slotOf(walk, top.node)];
                const uint32_t i = top.next++;
                const int64_t read = reads_[entry.readsBegin + i];
                if (read < 0) {
                    const auto id = static_cast<uint32_t>(~read);
                    if (blockHasCells(walk, id)) pushBlock(groups_[id].block);
                    continue;
                }
                const uint32_t s = depsIndex_.find(read);
                p = nodeOf(walk, nodeOfSlot, s);
                if (p == None) continue;
            } else if (!top.block) {
                if (top.next == top.end) {
                    rows.resize(top.rowsBegin);
                    stack.pop_back();
                    continue;
                }
                p = rows[top.next++];
            } else {
                if (top.next == top.end &&
                    !nextRunInBlock(walk, *top.cells, *top.block, top.col, top.next, top.end)) {
                    stack.pop_back();
                    continue;
                }
                p = (*top.cells)[top.next++];
            }
            if (state[p] == Unvisited) {
                push(p);
            } else if (state[p] == InProgress) {
                for (std::size_t i = stack.size(); i-- > 0;) {
                    if (stack[i].node == None) continue;
                    walk.circular[stack[i].node] = 1;
                    if (stack[i].node == p) break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Recalculation

void DependencyGraph::flush(std::vector<GlobalKey>& pending) {
    if (fullRecalcPending) {
        fullRecalcPending = false;
        pending.clear();
        recalcAll();
        return;
    }
    if (pending.empty() && volatile_.empty()) return;
    std::vector<GlobalKey> changed;
    changed.swap(pending);
    if (autoCalc) recalc(changed);
}

bool DependencyGraph::planUsable() const {
    return plan_.valid && plan_.epoch == epoch_ && plan_.sheets == wb_.sheets();
}

void DependencyGraph::buildPlan() {
    plan_ = Plan{};
    Plan& plan = plan_;
    Walk& walk = plan.walk;
    walk.slotsAreNodes = true;
    uint32_t& n = walk.count;
    // Sheets in tab order, each column by column: the order of a full pass, and each sheet's
    // run of nodes is already sorted for the block searches.
    for (const Sheet* sheet : wb_.sheets()) {
        const uint32_t first = n;
        sheet->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (!rec.hasFormula()) return;
            const GlobalKey g = globalKeyOf(sheet->id, cellKeyOf(r, c));
            if (walk.slotsAreNodes) {
                if (n < entries_.size() && entries_[n].key == g) {
                    ++n;
                    return;
                }
                // The first formula out of slot order: from here on, nodes are listed.
                walk.slotsAreNodes = false;
                walk.keys.reserve(formulaCount());
                walk.slots.reserve(formulaCount());
                for (uint32_t node = 0; node < n; ++node) {
                    walk.keys.push_back(entries_[node].key);
                    walk.slots.push_back(node);
                }
            }
            walk.keys.push_back(g);
            walk.slots.push_back(depsIndex_.find(g));
            ++n;
        });
        SortedCells& sorted = walk.bySheet[sheet->id];
        sorted.first = first;
        sorted.count = n - first;
        indexColumns(walk, sorted);
    }
    walk.sorted = true;
    if (!walk.slotsAreNodes) {
        plan.nodeOfSlot.assign(entries_.size(), None);
        for (uint32_t node = 0; node < n; ++node) {
            if (walk.slots[node] != None) plan.nodeOfSlot[walk.slots[node]] = node;
        }
    }
    orderWalk(walk, plan.nodeOfSlot);
    // A full pass needs only the order: what the ordering used goes before evaluation starts.
    walk.slots = {};
    walk.bySheet = {};
    walk.sorted = false;
    plan.acyclic = std::find(walk.circular.begin(), walk.circular.end(), 1) == walk.circular.end();
    plan.readersBuilt = false;
    plan.valid = true;
    plan.epoch = epoch_;
    plan.sheets = wb_.sheets();
}

void DependencyGraph::buildReaders() {
    const Walk& walk = plan_.walk;
    const uint32_t n = walk.count;
    plan_.rank.resize(n);
    for (uint32_t i = 0; i < n; ++i) plan_.rank[walk.order[i]] = i;
    // Single-cell references only: the readers of a block are found through the block index.
    std::vector<uint32_t>& start = plan_.readStart;
    std::vector<uint32_t>& readers = plan_.readers;
    start.assign(n + 1, 0);
    readers.clear();
    for (uint32_t node = 0; node < n; ++node) {
        start[node] = static_cast<uint32_t>(readers.size());
        forEachPointReader(keyOf(walk, node), [&](uint32_t slot) {
            const uint32_t m = nodeOf(walk, plan_.nodeOfSlot, slot);
            if (m != None) readers.push_back(m);
        });
    }
    start[n] = static_cast<uint32_t>(readers.size());
    readers.shrink_to_fit();
    plan_.readersBuilt = true;
}

void DependencyGraph::evaluateNodes(const Walk& walk, const std::vector<uint32_t>& nodes) {
    wb_.bumpCalcGeneration();
    lastSheet_ = nullptr;
    for (uint32_t node : nodes) evalFormulaCell(keyOf(walk, node), walk.circular[node] != 0);
}

bool DependencyGraph::recalcWithPlan(const std::vector<GlobalKey>& changed) {
    if (!plan_.readersBuilt) buildReaders();
    const Walk& walk = plan_.walk;
    const uint32_t n = walk.count;
    dirtyBits_.assign((n + 63) / 64, 0);
    std::vector<uint32_t> queue;
    bool outside = false;
    auto markNode = [&](uint32_t node) {
        const uint32_t pos = plan_.rank[node];
        uint64_t& word = dirtyBits_[pos >> 6];
        const uint64_t bit = uint64_t{1} << (pos & 63);
        if (word & bit) return;
        word |= bit;
        queue.push_back(node);
    };
    auto markSlot = [&](uint32_t slot) {
        const uint32_t node = nodeOf(plan_.walk, plan_.nodeOfSlot, slot);
        if (node == None) {
            outside = true;
        } else {
            markNode(node);
        }
    };
    for (GlobalKey g : changed) {
        if (const uint32_t slot = depsIndex_.find(g); slot != KeyIndex::None) {
            markSlot(slot);  // its readers follow from it below
        } else {
            forEachPointReader(g, markSlot);
            forEachBlockReader(g, markSlot);
        }
    }
    volatile_.forEach(markSlot);
    for (std::size_t i = 0; i < queue.size() && !outside; ++i) {
        const uint32_t node = queue[i];
        for (uint32_t k = plan_.readStart[node]; k < plan_.readStart[node + 1]; ++k) {
            markNode(plan_.readers[k]);
        }
        forEachBlockReader(keyOf(walk, node), markSlot);
    }
    if (outside) return false;
    // The marked positions in rising order are the plan's order restricted to the dirty cells.
    std::vector<uint32_t> nodes;
    nodes.reserve(queue.size());
    for (std::size_t w = 0; w < dirtyBits_.size(); ++w) {
        for (uint64_t bits = dirtyBits_[w]; bits; bits &= bits - 1) {
            nodes.push_back(walk.order[w * 64 + std::countr_zero(bits)]);
        }
    }
    evaluateNodes(walk, nodes);
    return true;
}

void DependencyGraph::recalc(const std::vector<GlobalKey>& changed) {
    // Which cells of a cycle show "#CIRC!" depends on the order the dirty cells are walked in, so
    // the kept order stands in for that walk only where there is no cycle at all.
    if (planUsable() && plan_.acyclic && recalcWithPlan(changed)) return;
    if (++stampSerial_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        stampSerial_ = 1;
    }
    stamp_.resize(entries_.size(), 0);
    const uint32_t serial = stampSerial_;
    std::vector<GlobalKey> dirty, work;
    auto addDirty = [&](uint32_t slot) {
        if (stamp_[slot] == serial) return;
        stamp_[slot] = serial;
        dirty.push_back(entries_[slot].key);
        work.push_back(entries_[slot].key);
    };
    for (GlobalKey g : changed) {
        if (const uint32_t slot = depsIndex_.find(g); slot != KeyIndex::None) {
            addDirty(slot);
        } else {
            work.push_back(g);  // a changed constant is a source of change, not a cell to evaluate
        }
    }
    volatile_.forEach(addDirty);
    for (std::size_t i = 0; i < work.size(); ++i) {
        forEachPointReader(work[i], addDirty);
        forEachBlockReader(work[i], addDirty);
    }
    // Ordering most of the formulas costs about what ordering all of them does; the plan then
    // serves the edits that follow.
    if (dirty.size() >= 4096 && dirty.size() * 2 >= formulaCount() && !planUsable()) {
        buildPlan();
        if (plan_.acyclic && recalcWithPlan(changed)) return;
    }
    evalDirty(dirty);
}

void DependencyGraph::recalcAll() {
    if (!planUsable()) buildPlan();
    evaluateNodes(plan_.walk, plan_.walk.order);
    wb_.bumpDataVersion();
}

void DependencyGraph::evalDirty(const std::vector<GlobalKey>& dirty) {
    Walk walk;
    walk.count = static_cast<uint32_t>(dirty.size());
    walk.keys = dirty;
    walk.slots.resize(dirty.size());
    scratchNodeOfSlot_.resize(entries_.size(), None);
    for (uint32_t node = 0; node < dirty.size(); ++node) {
        const uint32_t slot = depsIndex_.find(dirty[node]);
        walk.slots[node] = slot;
        if (slot != KeyIndex::None) scratchNodeOfSlot_[slot] = node;
    }
    orderWalk(walk, scratchNodeOfSlot_);
    for (uint32_t slot : walk.slots) {
        if (slot != KeyIndex::None) scratchNodeOfSlot_[slot] = None;
    }
    evaluateNodes(walk, walk.order);
}

void DependencyGraph::evalFormulaCell(GlobalKey g, bool circular) {
    const int32_t sheetId = sheetOfGlobal(g);
    if (!lastSheet_ || lastSheet_->id != sheetId) lastSheet_ = wb_.sheetById(sheetId);
    Sheet* sheet = lastSheet_;
    if (!sheet) return;
    const CellKey k = cellOfGlobal(g);
    const int32_t r = rowOfKey(k), c = colOfKey(k);
    bool shared = false;
    CellRecord* rec = sheet->cells.recordForCompute(r, c, shared);
    if (!rec || !rec->hasFormula()) return;
    if (rec->f->arrayRect()) {
        evalArrayCell(*sheet, r, c, *rec, circular);
        return;
    }
    Value v;
    if (circular) {
        v = Value::error(ErrorCode::Circ);
    } else if (const FormulaAst& ast = rec->f->ast(); !ast) {
        v = Value::error(ErrorCode::Name);
    } else {
        try {
            v = evaluateForCell(*ast, EvalContext{wb_, sheet, r, c});
        } catch (const std::exception&) {
            v = Value::error(ErrorCode::Value);
        }
    }
    // One lookup for the read and the write: evaluation only reads the store.
    storeComputed(*rec, shared, std::move(v));
}

void DependencyGraph::storeComputed(CellRecord& rec, bool shared, Value v) {
    if (shared && !(rec.v == v)) wb_.noteSharedValueWrite();
    rec.v = std::move(v);
}

void DependencyGraph::storeComputed(Sheet& sheet, int32_t r, int32_t c, Value v) {
    bool shared = false;
    if (CellRecord* rec = sheet.cells.recordForCompute(r, c, shared)) {
        storeComputed(*rec, shared, std::move(v));
    }
}

void DependencyGraph::evalArrayCell(Sheet& sheet, int32_t r, int32_t c, const CellRecord& rec,
                                    bool circular) {
    const Rect* area = rec.arrayAt(r, c);
    if (!area) {
        // A stray copy of an array's cell: an ordinary formula here.
        Value v = Value::error(ErrorCode::Circ);
        if (!circular) {
            const FormulaAst& ast = rec.f->ast();
            v = ast ? evaluateForCell(*ast, EvalContext{wb_, &sheet, r, c})
                    : Value::error(ErrorCode::Name);
        }
        storeComputed(sheet, r, c, std::move(v));
        return;
    }
    if (r != area->r1 || c != area->c1) {
        // Spread by the top-left cell, which was evaluated first; on a cycle it is marked.
        if (circular) storeComputed(sheet, r, c, Value::error(ErrorCode::Circ));
        return;
    }
    // Built in place rather than assigned: GCC 12 takes the temporary error values for texts
    // and warns (-Warray-bounds) once this is inlined.
    const EvalValue result = [&] {
        if (circular) return EvalValue::error(ErrorCode::Circ);
        const FormulaAst& ast = rec.f->ast();
        if (!ast) return EvalValue::error(ErrorCode::Name);
        try {
            return evaluateArrayFormula(*ast, EvalContext{wb_, &sheet, r, c});
        } catch (const std::exception&) {
            return EvalValue::error(ErrorCode::Value);
        }
    }();
    const ArraySpread spread(result, static_cast<int32_t>(area->rowCount()),
                             static_cast<int32_t>(area->colCount()));
    const Formula* f = rec.f.get();
    // Column by column, as the store keeps its pages; only cells still holding this array.
    for (int32_t col = area->c1; col <= area->c2; ++col) {
        for (int32_t row = area->r1; row <= area->r2; ++row) {
            const CellRecord* cell = sheet.get(row, col);
            if (cell && cell->f.get() == f) {
                storeComputed(sheet, row, col, spread.at(row - area->r1, col - area->c1));
            }
        }
    }
}

std::vector<CellKey> DependencyGraph::arrayAnchors(int32_t sheetId) const {
    std::vector<CellKey> out;
    for (GlobalKey g : arrayAnchors_) {
        if (sheetOfGlobal(g) == sheetId) out.push_back(cellOfGlobal(g));
    }
    return out;
}

}  // namespace cellora
