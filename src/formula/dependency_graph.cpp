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

IdSet::IdSet(IdSet&& other) noexcept : inline_{0, 0} {
    *this = std::move(other);
}

IdSet& IdSet::operator=(IdSet&& other) noexcept {
    if (this == &other) return *this;
    release();
    if (other.capacity_ == 0) {
        inline_[0] = other.inline_[0];
        inline_[1] = other.inline_[1];
    } else {
        heap_ = other.heap_;
    }
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.inline_[0] = other.inline_[1] = 0;
    other.size_ = other.capacity_ = 0;
    return *this;
}

void IdSet::release() noexcept {
    if (capacity_ != 0) delete[] heap_;
    inline_[0] = inline_[1] = 0;
    size_ = 0;
    capacity_ = 0;
}

void IdSet::tableInsert(uint32_t x) {
    const std::size_t mask = capacity_ - 1;
    std::size_t tomb = SIZE_MAX;
    for (std::size_t i = idSlot(x, mask);; i = (i + 1) & mask) {
        if (heap_[i] == x) return;
        if (heap_[i] == Tomb && tomb == SIZE_MAX) tomb = i;
        if (heap_[i] == Empty) {
            if (tomb != SIZE_MAX) {
                i = tomb;
            } else {
                ++tableUsed();
            }
            heap_[i] = x;
            ++size_;
            return;
        }
    }
}

// From a full list or a table to a table of the given length (a power of two).
void IdSet::rehash(uint32_t capacity) {
    uint32_t* old = heap_;
    const uint32_t oldCapacity = capacity_, count = size_;
    heap_ = new uint32_t[capacity + 1];
    std::fill(heap_, heap_ + capacity, Empty);
    capacity_ = capacity;
    size_ = 0;
    tableUsed() = 0;
    if (oldCapacity <= ListLimit) {
        for (uint32_t i = 0; i < count; ++i) tableInsert(old[i]);
    } else {
        for (uint32_t i = 0; i < oldCapacity; ++i) {
            if (old[i] < Tomb) tableInsert(old[i]);
        }
    }
    delete[] old;
}

void IdSet::growList() {
    const uint32_t capacity = capacity_ == 0 ? 4 : capacity_ * 2;
    auto* list = new uint32_t[capacity];
    const uint32_t* from = capacity_ == 0 ? inline_ : heap_;
    std::copy(from, from + size_, list);
    if (capacity_ != 0) delete[] heap_;
    heap_ = list;
    capacity_ = capacity;
}

void IdSet::insert(uint32_t x) {
    if (capacity_ > ListLimit) {
        if ((tableUsed() + 1) * 2 > capacity_) {
            rehash((size_ + 1) * 4 > capacity_ ? capacity_ * 2 : capacity_);
        }
        tableInsert(x);
        return;
    }
    const uint32_t* items = capacity_ == 0 ? inline_ : heap_;
    if (std::find(items, items + size_, x) != items + size_) return;
    if (capacity_ == 0 && size_ < InlineCount) {
        inline_[size_++] = x;
        return;
    }
    if (size_ == ListLimit) {
        static_assert(std::has_single_bit(ListLimit * 4), "a table's length is a power of two");
        rehash(ListLimit * 4);
        tableInsert(x);
        return;
    }
    if (size_ == capacity_ || capacity_ == 0) growList();
    heap_[size_++] = x;
}

void IdSet::erase(uint32_t x) {
    if (capacity_ > ListLimit) {
        const std::size_t mask = capacity_ - 1;
        for (std::size_t i = idSlot(x, mask);; i = (i + 1) & mask) {
            if (heap_[i] == x) {
                heap_[i] = Tomb;
                if (--size_ == 0) release();
                return;
            }
            if (heap_[i] == Empty) return;
        }
    }
    uint32_t* items = capacity_ == 0 ? inline_ : heap_;
    uint32_t* it = std::find(items, items + size_, x);
    if (it == items + size_) return;
    *it = items[--size_];
    if (capacity_ != 0 && size_ <= InlineCount) {
        // Back inline: a set that shrank to one or two ids holds no memory.
        uint32_t* list = heap_;
        inline_[0] = size_ > 0 ? list[0] : 0;
        inline_[1] = size_ > 1 ? list[1] : 0;
        delete[] list;
        capacity_ = 0;
    }
}

namespace {

constexpr int MaxNameDepth = 8;
constexpr int64_t DenseBlockLimit = 2048;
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
        case NodeKind::Name:
            out.names.push_back(Text(node.name()));
            return;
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
        default:
            return;
    }
}

// Where a cell falls when a sheet's cells are sorted by column, then row.
int64_t columnMajor(GlobalKey g) noexcept {
    const CellKey k = cellOfGlobal(g);
    return int64_t{colOfKey(k)} * MaxRows + rowOfKey(k);
}

int64_t blockHash(const RangeDep& b) noexcept {
    uint64_t h = static_cast<uint32_t>(b.sheet);
    for (int32_t v : {b.r1, b.c1, b.r2, b.c2})
        h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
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

namespace {

// A place in `items`: one given back earlier when there is one, else a new one at the end.
template <typename T>
uint32_t takeFreePlace(std::vector<T>& items, std::vector<uint32_t>& freed) {
    if (freed.empty()) {
        items.emplace_back();
        return static_cast<uint32_t>(items.size() - 1);
    }
    const uint32_t place = freed.back();
    freed.pop_back();
    return place;
}

}  // namespace

uint32_t DependencyGraph::takeSlot(GlobalKey g) {
    const uint32_t slot = takeFreePlace(entries_, freeEntries_);
    entries_[slot] = DepsEntry{g};
    depsIndex_.insert(g, slot);
    return slot;
}

void DependencyGraph::registerCell(const Sheet& sheet, GlobalKey g, const CellRecord& rec) {
    if (depsIndex_.contains(g)) unregisterCell(g);
    structureChanged();
    const uint32_t slot = takeSlot(g);
    const CellKey k = cellOfGlobal(g);
    if (const Rect* area = rec.arrayAt(rowOfKey(k), colOfKey(k))) {
        const GlobalKey anchor = globalKeyOf(sheet.id, cellKeyOf(area->r1, area->c1));
        if (anchor == g) {
            arrayAnchors_.insert(g);
        } else {
            DepsEntry& entry = entries_[slot];
            entry.readsBegin = static_cast<uint32_t>(reads_.size());
            entry.readsCount = 1;
            reads_.push_back(anchor);
            if (!rebuilding_) addPointReader(anchor, slot);
            return;
        }
    }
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
    const auto begin = static_cast<uint32_t>(reads_.size());
    std::vector<uint32_t> blocks;
    for (const auto& ref : found.refs) {
        const Sheet* target = ref.sheet ? wb_.sheetByName(ref.sheet->view()) : &sheet;
        if (!target) continue;
        if (ref.r1 == ref.r2 && ref.c1 == ref.c2) {
            const GlobalKey p = globalKeyOf(target->id, cellKeyOf(ref.r1, ref.c1));
            reads_.push_back(p);
            if (!rebuilding_) addPointReader(p, slot);
            continue;
        }
        const uint32_t group =
            addReader(RangeDep{target->id, ref.r1, ref.c1, ref.r2, ref.c2}, slot);
        if (std::find(blocks.begin(), blocks.end(), group) == blocks.end()) blocks.push_back(group);
    }
    // Blocks after single cells: the order in which an ordering visits what a formula reads.
    for (uint32_t group : blocks) reads_.push_back(~int64_t{group});
    DepsEntry& entry = entries_[slot];
    entry.readsBegin = begin;
    entry.readsCount = static_cast<uint32_t>(reads_.size()) - begin;
}

void DependencyGraph::addPointReader(GlobalKey p, uint32_t slot) {
    uint32_t& entry = pointIndex_.findOrInsert(p, OneReader | slot);
    if (entry == (OneReader | slot)) return;  // just inserted, or this formula read it before
    if (!(entry & OneReader)) {
        pointReaders_[entry].insert(slot);
        return;
    }
    const uint32_t first = entry & ~OneReader;
    const uint32_t set = takeFreePlace(pointReaders_, freePointSets_);
    pointReaders_[set].insert(first);
    pointReaders_[set].insert(slot);
    entry = set;
}

void DependencyGraph::dropPointReader(GlobalKey p, uint32_t slot) {
    uint32_t* entry = pointIndex_.value(p);
    if (!entry) return;
    if (*entry & OneReader) {
        if ((*entry & ~OneReader) == slot) pointIndex_.erase(p);
        return;
    }
    const uint32_t set = *entry;
    IdSet& readers = pointReaders_[set];
    readers.erase(slot);
    if (readers.size() > 1) return;
    if (readers.empty()) {
        pointIndex_.erase(p);
    } else {
        readers.forEach([&](uint32_t last) { *entry = OneReader | last; });
    }
    readers = IdSet{};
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
        id = groups_.add();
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
    const int64_t h = blockHash(block);
    uint32_t* head = groupIndex_.value(h);
    if (*head == id) {
        if (group.nextSameHash == None) {
            groupIndex_.erase(h);
        } else {
            *head = group.nextSameHash;
        }
    } else {
        for (uint32_t i = *head; i != None; i = groups_[i].nextSameHash) {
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
    if (!arrayAnchors_.empty()) arrayAnchors_.erase(g);
    for (uint32_t i = entry.readsBegin; i < entry.readsBegin + entry.readsCount; ++i) {
        if (reads_[i] >= 0) {
            dropPointReader(reads_[i], slot);
        } else {
            dropReader(static_cast<uint32_t>(~reads_[i]), slot);
        }
    }
    readsGarbage_ += entry.readsCount;
    entry = DepsEntry{};
    depsIndex_.erase(g);
    freeEntries_.push_back(slot);
    if (readsGarbage_ > 4096 && readsGarbage_ * 2 > reads_.size()) compactReads();
}

void DependencyGraph::compactReads() {
    std::vector<int64_t> reads;
    reads.reserve(reads_.size() - readsGarbage_);
    for (DepsEntry& e : entries_) {
        if (e.key < 0) continue;
        const auto begin = static_cast<uint32_t>(reads.size());
        reads.insert(reads.end(), reads_.begin() + e.readsBegin,
                     reads_.begin() + e.readsBegin + e.readsCount);
        e.readsBegin = begin;
    }
    reads_.swap(reads);
    readsGarbage_ = 0;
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
    reads_.clear();
    readsGarbage_ = 0;
    pointIndex_.clear();
    pointReaders_.clear();
    freePointSets_.clear();
    groupIndex_.clear();
    groups_.clear();
    freeGroups_.clear();
    rangeBuckets_.clear();
    tallRanges_.clear();
    volatile_ = IdSet{};
    arrayAnchors_.clear();
    plan_ = Plan{};
    rebuilding_ = true;
    for (const Sheet* sheet : wb_.sheets()) {
        sheet->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (rec.hasFormula())
                registerCell(*sheet, globalKeyOf(sheet->id, cellKeyOf(r, c)), rec);
        });
    }
    rebuilding_ = false;
    // The readers of single cells go in once their count is known, so the index never grows
    // (growing holds the old table and the new at once).
    std::size_t points = 0;
    for (int64_t read : reads_) points += read >= 0;
    pointIndex_.reset(points);
    for (uint32_t slot = 0; slot < entries_.size(); ++slot) {
        const DepsEntry& entry = entries_[slot];
        for (uint32_t i = entry.readsBegin; i < entry.readsBegin + entry.readsCount; ++i) {
            if (reads_[i] >= 0) addPointReader(reads_[i], slot);
        }
    }
    // Many formulas reading the same cells leave it mostly empty.
    pointIndex_.shrinkToFit();
}

template <typename Fn>
void DependencyGraph::forEachPointReader(GlobalKey g, Fn&& fn) const {
    const uint32_t entry = pointIndex_.find(g);
    if (entry == KeyIndex::None) return;
    if (entry & OneReader) {
        fn(entry & ~OneReader);
    } else {
        pointReaders_[entry].forEach(fn);
    }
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

bool DependencyGraph::nextRunInBlock(const Walk& walk, const SortedCells& cells, const RangeDep& d,
                                     int32_t& col, uint32_t& begin, uint32_t& end) const {
    auto position = [&](uint32_t i) { return columnMajor(keyOf(walk, cells[i])); };
    // The first position from lo whose cell lies after x (or at x, when `after` is false).
    auto bound = [&](uint32_t lo, int64_t x, bool after) {
        uint32_t hi = cells.size();
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            const int64_t at = position(mid);
            if (after ? at <= x : at < x) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    };
    uint32_t from = begin;
    while (col <= d.c2) {
        const int64_t first = int64_t{col} * MaxRows + d.r1, last = int64_t{col} * MaxRows + d.r2;
        const uint32_t lo = bound(from, first, false);
        if (lo == cells.size()) break;
        const int64_t at = position(lo);
        if (at <= last) {
            begin = lo;
            end = bound(lo, last, true);
            ++col;
            return true;
        }
        // Jump straight to the next column that has cells of the walk.
        col = std::max(col + 1, static_cast<int32_t>(at / MaxRows));
        from = lo;
    }
    col = d.c2 + 1;
    return false;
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
    const CellRecord* rec = sheet->get(r, c);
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
    sheet->cells.storeComputedValue(r, c, std::move(v));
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
        sheet.cells.storeComputedValue(r, c, std::move(v));
        return;
    }
    if (r != area->r1 || c != area->c1) {
        // Spread by the top-left cell, which was evaluated first; on a cycle it is marked.
        if (circular) sheet.cells.storeComputedValue(r, c, Value::error(ErrorCode::Circ));
        return;
    }
    EvalValue result;
    if (circular) {
        result = EvalValue::error(ErrorCode::Circ);
    } else if (const FormulaAst& ast = rec.f->ast(); !ast) {
        result = EvalValue::error(ErrorCode::Name);
    } else {
        try {
            result = evaluateArrayFormula(*ast, EvalContext{wb_, &sheet, r, c});
        } catch (const std::exception&) {
            result = EvalValue::error(ErrorCode::Value);
        }
    }
    const ArraySpread spread(result, static_cast<int32_t>(area->rowCount()),
                             static_cast<int32_t>(area->colCount()));
    const Formula* f = rec.f.get();
    // Column by column, as the store keeps its pages; only cells still holding this array.
    for (int32_t col = area->c1; col <= area->c2; ++col) {
        for (int32_t row = area->r1; row <= area->r2; ++row) {
            const CellRecord* cell = sheet.get(row, col);
            if (cell && cell->f.get() == f) {
                sheet.cells.storeComputedValue(row, col, spread.at(row - area->r1, col - area->c1));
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
