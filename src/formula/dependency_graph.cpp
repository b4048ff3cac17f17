#include "formula/dependency_graph.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <unordered_set>

#include "core/workbook.h"
#include "formula/evaluator.h"
#include "formula/registry.h"

namespace cellora {

namespace {

std::size_t idSlot(uint32_t x, std::size_t mask) noexcept {
    return static_cast<std::size_t>((x * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

void IdSet::reset() {
    std::vector<uint32_t>().swap(heap_);
    size_ = 0;
    used_ = 0;
    mode_ = Mode::Inline;
}

void IdSet::tableInsert(uint32_t x) {
    const std::size_t mask = heap_.size() - 1;
    std::size_t tomb = SIZE_MAX;
    for (std::size_t i = idSlot(x, mask);; i = (i + 1) & mask) {
        if (heap_[i] == x) return;
        if (heap_[i] == Tomb && tomb == SIZE_MAX) tomb = i;
        if (heap_[i] == Empty) {
            if (tomb != SIZE_MAX) {
                i = tomb;
            } else {
                ++used_;
            }
            heap_[i] = x;
            ++size_;
            return;
        }
    }
}

void IdSet::rehash(std::size_t capacity) {
    std::vector<uint32_t> live;
    live.reserve(size_);
    forEach([&](uint32_t x) { live.push_back(x); });
    heap_.assign(capacity, Empty);
    mode_ = Mode::Table;
    size_ = 0;
    used_ = 0;
    for (uint32_t x : live) tableInsert(x);
}

void IdSet::insert(uint32_t x) {
    switch (mode_) {
        case Mode::Inline:
            for (uint32_t i = 0; i < size_; ++i) {
                if (inline_[i] == x) return;
            }
            if (size_ < InlineCount) {
                inline_[size_++] = x;
                return;
            }
            heap_.assign(inline_, inline_ + size_);
            heap_.push_back(x);
            ++size_;
            mode_ = Mode::List;
            return;
        case Mode::List:
            if (std::find(heap_.begin(), heap_.end(), x) != heap_.end()) return;
            heap_.push_back(x);
            ++size_;
            if (size_ > ListLimit) rehash(std::bit_ceil(std::size_t{size_} * 4));
            return;
        case Mode::Table:
            if ((used_ + 1) * 2 > heap_.size()) {
                rehash(std::size_t{size_ + 1} * 4 > heap_.size() ? heap_.size() * 2 : heap_.size());
            }
            tableInsert(x);
            return;
    }
}

void IdSet::erase(uint32_t x) {
    switch (mode_) {
        case Mode::Inline:
            for (uint32_t i = 0; i < size_; ++i) {
                if (inline_[i] == x) {
                    inline_[i] = inline_[--size_];
                    return;
                }
            }
            return;
        case Mode::List: {
            auto it = std::find(heap_.begin(), heap_.end(), x);
            if (it == heap_.end()) return;
            *it = heap_.back();
            heap_.pop_back();
            if (--size_ == 0) reset();
            return;
        }
        case Mode::Table: {
            const std::size_t mask = heap_.size() - 1;
            for (std::size_t i = idSlot(x, mask);; i = (i + 1) & mask) {
                if (heap_[i] == x) {
                    heap_[i] = Tomb;
                    if (--size_ == 0) reset();
                    return;
                }
                if (heap_[i] == Empty) return;
            }
        }
    }
}

namespace {

constexpr int MaxNameDepth = 8;
constexpr int64_t DenseBlockLimit = 2048;
constexpr uint32_t GroupBit = 0x80000000u;
enum : uint8_t { Unvisited = 0, InProgress = 1, Done = 2 };

struct Collected {
    struct Ref {
        const Text* sheet;  // null when unqualified
        int32_t r1, c1, r2, c2;
    };
    std::vector<Ref> refs;
    std::vector<Text> names;
    bool isVolatile = false;
};

void collectRefs(const FormulaNode& node, Collected& out) {
    switch (node.kind) {
        case NodeKind::Ref:
            out.refs.push_back({node.sheet(), node.a().r, node.a().c, node.a().r, node.a().c});
            return;
        case NodeKind::Range: {
            const RefEndpoint& a = node.a();
            const RefEndpoint& b = node.b();
            out.refs.push_back({node.sheet(), std::min(a.r, b.r), std::min(a.c, b.c),
                                std::max(a.r, b.r), std::max(a.c, b.c)});
            return;
        }
        case NodeKind::Name: out.names.push_back(Text(node.name())); return;
        case NodeKind::Call: {
            const int32_t fn = node.fn();
            if (fn >= 0 && FunctionRegistry::instance().at(fn).isVolatile) out.isVolatile = true;
            for (const auto& child : node.children()) collectRefs(child, out);
            return;
        }
        case NodeKind::Unary:
        case NodeKind::Percent:
        case NodeKind::Binary:
            for (const auto& child : node.children()) collectRefs(child, out);
            return;
        default: return;
    }
}

int64_t blockHash(const RangeDep& b) noexcept {
    uint64_t h = static_cast<uint32_t>(b.sheet);
    for (int32_t v : {b.r1, b.c1, b.r2, b.c2}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<int64_t>(h >> 2);  // the index reserves negative keys
}

bool sameBlock(const RangeDep& a, const RangeDep& b) noexcept {
    return a.sheet == b.sheet && a.r1 == b.r1 && a.c1 == b.c1 && a.r2 == b.r2 && a.c2 == b.c2;
}

}  // namespace

DependencyGraph::DependencyGraph(Workbook& wb) : wb_(wb) {}

DependencyGraph::~DependencyGraph() = default;

// ---------------------------------------------------------------------------------------------
// The index

uint32_t DependencyGraph::takeSlot(GlobalKey g) {
    uint32_t slot;
    if (freeEntries_.empty()) {
        slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    } else {
        slot = freeEntries_.back();
        freeEntries_.pop_back();
    }
    entries_[slot] = DepsEntry{g};
    depsIndex_.insert(g, slot);
    return slot;
}

void DependencyGraph::registerCell(const Sheet& sheet, GlobalKey g, const CellRecord& rec) {
    if (depsIndex_.contains(g)) unregisterCell(g);
    structureChanged();
    const uint32_t slot = takeSlot(g);
    const FormulaAst& ast = rec.f->ast();
    if (!ast) return;

    Collected found;
    collectRefs(*ast, found);
    if (!found.names.empty()) {
        // Names the formula uses are at depth 0, names those use at depth 1, and so on. The
        // trees stay alive in the name cache while their references are read below.
        std::vector<FormulaAst> nameTrees;
        std::unordered_set<std::u16string> expanded;
        std::vector<Text> level = std::move(found.names);
        for (int depth = 0; depth <= MaxNameDepth && !level.empty(); ++depth) {
            Collected next;
            for (const Text& name : level) {
                if (!expanded.insert(toLower(name.view())).second) continue;
                const NameRecord* rec2 = wb_.getName(name.view(), &sheet);
                if (!rec2) continue;
                FormulaAst tree = wb_.nameAst(*rec2);
                if (!tree) continue;
                collectRefs(*tree, next);
                nameTrees.push_back(std::move(tree));
            }
            found.refs.insert(found.refs.end(), next.refs.begin(), next.refs.end());
            found.isVolatile = found.isVolatile || next.isVolatile;
            level = std::move(next.names);
        }
    }

    if (found.isVolatile) volatile_.insert(slot);
    const auto ptsBegin = static_cast<uint32_t>(ptsArena_.size());
    const auto rngsBegin = static_cast<uint32_t>(rngsArena_.size());
    for (const auto& ref : found.refs) {
        const Sheet* target = ref.sheet ? wb_.sheetByName(ref.sheet->view()) : &sheet;
        if (!target) continue;
        if (ref.r1 == ref.r2 && ref.c1 == ref.c2) {
            const GlobalKey p = globalKeyOf(target->id, cellKeyOf(ref.r1, ref.c1));
            ptsArena_.push_back(p);
            addPointReader(p, slot);
            continue;
        }
        const uint32_t group = addReader(RangeDep{target->id, ref.r1, ref.c1, ref.r2, ref.c2}, slot);
        if (std::find(rngsArena_.begin() + rngsBegin, rngsArena_.end(), group) == rngsArena_.end()) {
            rngsArena_.push_back(group);
        }
    }
    DepsEntry& entry = entries_[slot];
    entry.ptsBegin = ptsBegin;
    entry.ptsCount = static_cast<uint32_t>(ptsArena_.size()) - ptsBegin;
    entry.rngsBegin = rngsBegin;
    entry.rngsCount = static_cast<uint32_t>(rngsArena_.size()) - rngsBegin;
}

void DependencyGraph::addPointReader(GlobalKey p, uint32_t slot) {
    uint32_t set = pointIndex_.find(p);
    if (set == KeyIndex::None) {
        if (freePointSets_.empty()) {
            set = static_cast<uint32_t>(pointReaders_.size());
            pointReaders_.emplace_back();
        } else {
            set = freePointSets_.back();
            freePointSets_.pop_back();
        }
        pointIndex_.insert(p, set);
    }
    pointReaders_[set].insert(slot);
}

void DependencyGraph::dropPointReader(GlobalKey p, uint32_t slot) {
    const uint32_t set = pointIndex_.find(p);
    if (set == KeyIndex::None) return;
    pointReaders_[set].erase(slot);
    if (!pointReaders_[set].empty()) return;
    pointIndex_.erase(p);
    freePointSets_.push_back(set);
}

uint32_t DependencyGraph::addReader(const RangeDep& block, uint32_t slot) {
    const int64_t h = blockHash(block);
    const uint32_t head = groupIndex_.find(h);
    uint32_t last = None;
    for (uint32_t i = head; i != None; i = groups_[i].nextSameHash) {
        if (sameBlock(groups_[i].block, block)) {
            groups_[i].readers.insert(slot);
            return i;
        }
        last = i;
    }
    uint32_t id;
    if (freeGroups_.empty()) {
        id = static_cast<uint32_t>(groups_.size());
        groups_.emplace_back();
    } else {
        id = freeGroups_.back();
        freeGroups_.pop_back();
    }
    if (last == None) {
        groupIndex_.insert(h, id);
    } else {
        groups_[last].nextSameHash = id;  // two blocks of one hash: rare, chained
    }
    RangeGroup& group = groups_[id];
    group = RangeGroup{};
    group.block = block;
    group.hashKey = h;
    if (!isTall(block)) {
        for (int32_t band = block.r1 >> 6; band <= block.r2 >> 6; ++band) {
            rangeBuckets_[bucketKey(block.sheet, band)].insert(id);
        }
    } else if (block.c2 - block.c1 >= WideColumns) {
        tallRanges_[block.sheet].wide.insert(id);
    } else {
        TallIndex& tall = tallRanges_[block.sheet];
        for (int32_t c = block.c1; c <= block.c2; ++c) tall.byColumn[c].insert(id);
    }
    group.readers.insert(slot);
    return id;
}

void DependencyGraph::dropReader(uint32_t id, uint32_t slot) {
    RangeGroup& group = groups_[id];
    group.readers.erase(slot);
    if (!group.readers.empty()) return;
    const RangeDep& block = group.block;
    if (!isTall(block)) {
        for (int32_t band = block.r1 >> 6; band <= block.r2 >> 6; ++band) {
            auto it = rangeBuckets_.find(bucketKey(block.sheet, band));
            if (it == rangeBuckets_.end()) continue;
            it->second.erase(id);
            if (it->second.empty()) rangeBuckets_.erase(it);
        }
    } else if (auto it = tallRanges_.find(block.sheet); it != tallRanges_.end()) {
        TallIndex& tall = it->second;
        if (block.c2 - block.c1 >= WideColumns) {
            tall.wide.erase(id);
        } else {
            for (int32_t c = block.c1; c <= block.c2; ++c) {
                auto col = tall.byColumn.find(c);
                if (col == tall.byColumn.end()) continue;
                col->second.erase(id);
                if (col->second.empty()) tall.byColumn.erase(col);
            }
        }
        if (tall.wide.empty() && tall.byColumn.empty()) tallRanges_.erase(it);
    }
    const uint32_t head = groupIndex_.find(group.hashKey);
    if (head == id) {
        groupIndex_.erase(group.hashKey);
        if (group.nextSameHash != None) groupIndex_.insert(group.hashKey, group.nextSameHash);
    } else {
        for (uint32_t i = head; i != None; i = groups_[i].nextSameHash) {
            if (groups_[i].nextSameHash == id) {
                groups_[i].nextSameHash = group.nextSameHash;
                break;
            }
        }
    }
    group = RangeGroup{};
    freeGroups_.push_back(id);
}

void DependencyGraph::unregisterCell(GlobalKey g) {
    const uint32_t slot = depsIndex_.find(g);
    if (slot == KeyIndex::None) return;
    structureChanged();
    DepsEntry& entry = entries_[slot];
    volatile_.erase(slot);
    for (uint32_t i = 0; i < entry.ptsCount; ++i) dropPointReader(ptsArena_[entry.ptsBegin + i], slot);
    for (uint32_t i = 0; i < entry.rngsCount; ++i) dropReader(rngsArena_[entry.rngsBegin + i], slot);
    arenaGarbage_ += entry.ptsCount + entry.rngsCount;
    entry = DepsEntry{};
    depsIndex_.erase(g);
    freeEntries_.push_back(slot);
    if (arenaGarbage_ > 4096 && arenaGarbage_ * 2 > ptsArena_.size() + rngsArena_.size()) {
        compactArenas();
    }
}

void DependencyGraph::compactArenas() {
    std::vector<GlobalKey> pts;
    std::vector<uint32_t> rngs;
    pts.reserve(ptsArena_.size());
    rngs.reserve(rngsArena_.size());
    for (DepsEntry& e : entries_) {
        if (e.key < 0) continue;
        const auto p = static_cast<uint32_t>(pts.size());
        pts.insert(pts.end(), ptsArena_.begin() + e.ptsBegin, ptsArena_.begin() + e.ptsBegin + e.ptsCount);
        e.ptsBegin = p;
        const auto r = static_cast<uint32_t>(rngs.size());
        rngs.insert(rngs.end(), rngsArena_.begin() + e.rngsBegin,
                    rngsArena_.begin() + e.rngsBegin + e.rngsCount);
        e.rngsBegin = r;
    }
    ptsArena_.swap(pts);
    rngsArena_.swap(rngs);
    arenaGarbage_ = 0;
}

void DependencyGraph::rebuild() {
    structureChanged();
    std::size_t formulas = 0;
    for (const Sheet* sheet : wb_.sheets()) {
        sheet->cells.forEach([&](int32_t, int32_t, const CellRecord& rec) {
            if (rec.hasFormula()) ++formulas;
        });
    }
    depsIndex_.reset(formulas);
    entries_.clear();
    entries_.reserve(formulas);
    freeEntries_.clear();
    ptsArena_.clear();
    rngsArena_.clear();
    arenaGarbage_ = 0;
    pointIndex_.reset(formulas);
    pointReaders_.clear();
    freePointSets_.clear();
    groupIndex_.clear();
    groups_.clear();
    freeGroups_.clear();
    rangeBuckets_.clear();
    tallRanges_.clear();
    volatile_ = IdSet{};
    plan_ = Plan{};
    for (const Sheet* sheet : wb_.sheets()) {
        sheet->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (rec.hasFormula()) registerCell(*sheet, globalKeyOf(sheet->id, cellKeyOf(r, c)), rec);
        });
    }
}

template <typename Fn>
void DependencyGraph::forEachPointReader(GlobalKey g, Fn&& fn) const {
    if (const uint32_t set = pointIndex_.find(g); set != KeyIndex::None) pointReaders_[set].forEach(fn);
}

template <typename Fn>
void DependencyGraph::forEachBlockReader(GlobalKey g, Fn&& fn) const {
    if (rangeBuckets_.empty() && tallRanges_.empty()) return;
    const int32_t sheet = sheetOfGlobal(g);
    const CellKey k = cellOfGlobal(g);
    const int32_t r = rowOfKey(k), c = colOfKey(k);
    auto visitGroup = [&](uint32_t id) {
        const RangeGroup& group = groups_[id];
        if (group.block.contains(sheet, r, c)) group.readers.forEach(fn);
    };
    if (auto it = rangeBuckets_.find(bucketKey(sheet, r >> 6)); it != rangeBuckets_.end()) {
        it->second.forEach(visitGroup);
    }
    if (auto it = tallRanges_.find(sheet); it != tallRanges_.end()) {
        if (auto col = it->second.byColumn.find(c); col != it->second.byColumn.end()) {
            col->second.forEach(visitGroup);
        }
        it->second.wide.forEach(visitGroup);
    }
}

void DependencyGraph::dependentsOf(GlobalKey g, const std::function<void(GlobalKey)>& visit) const {
    auto bySlot = [&](uint32_t slot) { visit(entries_[slot].key); };
    forEachPointReader(g, bySlot);
    forEachBlockReader(g, bySlot);
}

// ---------------------------------------------------------------------------------------------
// Ordering

bool DependencyGraph::nextRunInBlock(const SortedCells& cells, const RangeDep& d, int32_t& col,
                                     uint32_t& begin, uint32_t& end) {
    auto from = cells.begin() + begin;
    while (col <= d.c2) {
        const int64_t first = int64_t{col} * MaxRows + d.r1, last = int64_t{col} * MaxRows + d.r2;
        auto lo = std::lower_bound(from, cells.end(), std::pair<int64_t, uint32_t>{first, 0});
        if (lo == cells.end()) break;
        if (lo->first <= last) {
            auto hi = std::upper_bound(lo, cells.end(), std::pair<int64_t, uint32_t>{last, None});
            begin = static_cast<uint32_t>(lo - cells.begin());
            end = static_cast<uint32_t>(hi - cells.begin());
            ++col;
            return true;
        }
        // Jump straight to the next column that has cells of the walk.
        col = std::max(col + 1, static_cast<int32_t>(lo->first / MaxRows));
        from = lo;
    }
    col = d.c2 + 1;
    return false;
}

void DependencyGraph::sortWalk(Walk& walk) {
    if (walk.sorted) return;
    walk.bySheet.clear();
    for (uint32_t node = 0; node < walk.keys.size(); ++node) {
        const GlobalKey g = walk.keys[node];
        const CellKey ck = cellOfGlobal(g);
        // Column-major order lets one binary search find a column's run of rows.
        walk.bySheet[sheetOfGlobal(g)].push_back({int64_t{colOfKey(ck)} * MaxRows + rowOfKey(ck), node});
    }
    for (auto& [id, keys] : walk.bySheet) std::sort(keys.begin(), keys.end());
    walk.sorted = true;
}

void DependencyGraph::linkWalk(Walk& walk, const std::vector<uint32_t>& nodeOfSlot) {
    if (++walkSerial_ == 0) {
        for (RangeGroup& group : groups_) group.walk = 0;
        walkSerial_ = 1;
    }
    const uint32_t serial = walkSerial_;
    const auto n = static_cast<uint32_t>(walk.keys.size());
    walk.precStart.assign(n + 1, 0);
    walk.prec.clear();
    for (uint32_t node = 0; node < n; ++node) {
        walk.precStart[node] = static_cast<uint32_t>(walk.prec.size());
        const uint32_t slot = walk.slots[node];
        if (slot == None) continue;
        const DepsEntry& entry = entries_[slot];
        for (uint32_t i = 0; i < entry.ptsCount; ++i) {
            const uint32_t s = depsIndex_.find(ptsArena_[entry.ptsBegin + i]);
            if (s == KeyIndex::None || s >= nodeOfSlot.size()) continue;
            if (const uint32_t m = nodeOfSlot[s]; m != None) walk.prec.push_back(m);
        }
        for (uint32_t i = 0; i < entry.rngsCount; ++i) {
            const uint32_t id = rngsArena_[entry.rngsBegin + i];
            RangeGroup& group = groups_[id];
            if (group.walk != serial) {
                // Whether any cell of the walk lies in the block, once for all its readers.
                sortWalk(walk);
                group.walk = serial;
                group.hasMembers = false;
                if (auto it = walk.bySheet.find(group.block.sheet); it != walk.bySheet.end()) {
                    int32_t col = group.block.c1;
                    uint32_t begin = 0, end = 0;
                    group.hasMembers = nextRunInBlock(it->second, group.block, col, begin, end);
                }
            }
            if (group.hasMembers) walk.prec.push_back(GroupBit | id);
        }
    }
    walk.precStart[n] = static_cast<uint32_t>(walk.prec.size());
}

void DependencyGraph::orderWalk(Walk& walk) const {
    const auto n = static_cast<uint32_t>(walk.keys.size());
    std::vector<uint8_t> state(n, Unvisited);
    walk.circular.assign(n, 0);
    walk.order.clear();
    walk.order.reserve(n);

    // A node's frame walks its precedent list; a block's frame, pushed above the node that reads
    // the block, walks the block's cells of the walk column by column.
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
        stack.push_back(
            Frame{node, walk.precStart[node], walk.precStart[node + 1], nullptr, nullptr, 0});
    };
    auto pushBlock = [&](const RangeDep& block) {
        const SortedCells& cells = walk.bySheet.find(block.sheet)->second;
        const int64_t area = (int64_t{block.r2} - block.r1 + 1) * (int64_t{block.c2} - block.c1 + 1);
        if (block.c1 == block.c2 || area > DenseBlockLimit) {
            stack.push_back(Frame{None, 0, 0, &block, &cells, block.c1});
            return;
        }
        const auto begin = static_cast<uint32_t>(rows.size());
        int32_t col = block.c1;
        uint32_t from = 0, to = 0;
        while (nextRunInBlock(cells, block, col, from, to)) {
            for (uint32_t i = from; i < to; ++i) rows.push_back(cells[i].second);
            from = to;
        }
        // One sheet: key order is row order.
        std::sort(rows.begin() + begin, rows.end(),
                  [&](uint32_t a, uint32_t b) { return walk.keys[a] < walk.keys[b]; });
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
                const uint32_t ref = walk.prec[top.next++];
                if (ref & GroupBit) {
                    pushBlock(groups_[ref & ~GroupBit].block);  // linked only when it has cells
                    continue;
                }
                p = ref;
            } else if (!top.block) {
                if (top.next == top.end) {
                    rows.resize(top.rowsBegin);
                    stack.pop_back();
                    continue;
                }
                p = rows[top.next++];
            } else {
                if (top.next == top.end &&
                    !nextRunInBlock(*top.cells, *top.block, top.col, top.next, top.end)) {
                    stack.pop_back();
                    continue;
                }
                p = (*top.cells)[top.next++].second;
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
    Plan& plan = plan_;
    Walk& walk = plan.walk;
    walk.keys.clear();
    walk.slots.clear();
    walk.bySheet.clear();
    // Sheets in tab order, each column by column: the order of a full pass, and each sheet's
    // run is already sorted for the block searches.
    for (const Sheet* sheet : wb_.sheets()) {
        auto& sorted = walk.bySheet[sheet->id];
        sheet->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (!rec.hasFormula()) return;
            const GlobalKey g = globalKeyOf(sheet->id, cellKeyOf(r, c));
            const auto node = static_cast<uint32_t>(walk.keys.size());
            walk.keys.push_back(g);
            walk.slots.push_back(depsIndex_.find(g));
            sorted.push_back({int64_t{c} * MaxRows + r, node});
        });
    }
    walk.sorted = true;
    const auto n = static_cast<uint32_t>(walk.keys.size());
    plan.nodeOfSlot.assign(entries_.size(), None);
    for (uint32_t node = 0; node < n; ++node) {
        if (walk.slots[node] != None) plan.nodeOfSlot[walk.slots[node]] = node;
    }
    linkWalk(walk, plan.nodeOfSlot);
    orderWalk(walk);
    plan.rank.resize(n);
    for (uint32_t i = 0; i < n; ++i) plan.rank[walk.order[i]] = i;
    plan.acyclic = std::find(walk.circular.begin(), walk.circular.end(), 1) == walk.circular.end();
    plan.readersBuilt = false;
    plan.valid = true;
    plan.epoch = epoch_;
    plan.sheets = wb_.sheets();
}

void DependencyGraph::buildReaders() {
    const Walk& walk = plan_.walk;
    const auto n = static_cast<uint32_t>(walk.keys.size());
    // Single-cell references only: the readers of a block are found through the block index.
    std::vector<uint32_t>& start = plan_.readStart;
    start.assign(n + 1, 0);
    for (uint32_t ref : walk.prec) {
        if (!(ref & GroupBit)) ++start[ref + 1];
    }
    for (uint32_t i = 0; i < n; ++i) start[i + 1] += start[i];
    plan_.readers.resize(start[n]);
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (uint32_t node = 0; node < n; ++node) {
        for (uint32_t i = walk.precStart[node]; i < walk.precStart[node + 1]; ++i) {
            const uint32_t ref = walk.prec[i];
            if (!(ref & GroupBit)) plan_.readers[next[ref]++] = node;
        }
    }
    plan_.readersBuilt = true;
}

void DependencyGraph::evaluateNodes(const Walk& walk, const std::vector<uint32_t>& nodes) {
    wb_.bumpCalcGeneration();
    lastSheet_ = nullptr;
    for (uint32_t node : nodes) evalFormulaCell(walk.keys[node], walk.circular[node] != 0);
}

bool DependencyGraph::recalcWithPlan(const std::vector<GlobalKey>& changed) {
    if (!plan_.readersBuilt) buildReaders();
    const Walk& walk = plan_.walk;
    const auto n = static_cast<uint32_t>(walk.keys.size());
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
        const uint32_t node = slot < plan_.nodeOfSlot.size() ? plan_.nodeOfSlot[slot] : None;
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
        forEachBlockReader(walk.keys[node], markSlot);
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
    walk.keys = dirty;
    walk.slots.resize(dirty.size());
    scratchNodeOfSlot_.resize(entries_.size(), None);
    for (uint32_t node = 0; node < dirty.size(); ++node) {
        const uint32_t slot = depsIndex_.find(dirty[node]);
        walk.slots[node] = slot;
        if (slot != KeyIndex::None) scratchNodeOfSlot_[slot] = node;
    }
    linkWalk(walk, scratchNodeOfSlot_);
    for (uint32_t slot : walk.slots) {
        if (slot != KeyIndex::None) scratchNodeOfSlot_[slot] = None;
    }
    orderWalk(walk);
    evaluateNodes(walk, walk.order);
}

void DependencyGraph::evalFormulaCell(GlobalKey g, bool circular) {
    const int32_t sheetId = sheetOfGlobal(g);
    if (!lastSheet_ || lastSheet_->id != sheetId) lastSheet_ = wb_.sheetById(sheetId);
    Sheet* sheet = lastSheet_;
    if (!sheet) return;
    const CellKey k = cellOfGlobal(g);
    const int32_t r = rowOfKey(k), c = colOfKey(k);
    const CellRecord* rec = sheet->get(r, c);
    if (!rec || !rec->hasFormula()) return;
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
    sheet->cells.storeComputedValue(r, c, std::move(v));
}

}  // namespace cellora
