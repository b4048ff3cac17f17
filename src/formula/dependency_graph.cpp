/*
 * Keeps, for each formula cell, what it reads, and in reverse, the formulas reading each cell or
 * rectangle. registerCell gathers references from a formula's tree and the names it uses. It
 * stores them as one run in reads_, with cell keys as they are and rectangle groups as the
 * complement of their id. It also files the formula under a per-cell reader entry or a shared
 * RangeGroup, which is indexed by row band or by column. unregisterCell undoes each read by its
 * sign, and rebuild refills every table in bulk, deferring single-cell readers until their count
 * is known; freed slots, groups, sets and bands are reused from free lists.
 */
#include "formula/dependency_graph.h"

#include <algorithm>
#include <unordered_set>

#include "core/hash.h"
#include "core/workbook.h"
#include "formula/parser.h"
#include "formula/registry.h"

namespace cellora {

namespace {

// Name expansion covers levels 0 to 8, so names nested deeper add no references; a name met twice
// is expanded once.
constexpr int MaxNameDepth = 8;

}  // namespace

// What a formula's tree reads, gathered before it is indexed.
struct CollectedRefs {
    struct Ref {
        const Text* sheet;  // null when unqualified
        int32_t r1, c1, r2, c2;
    };
    std::vector<Ref> refs;
    std::vector<Text> names;
    bool isVolatile = false;
    void clear() noexcept {
        refs.clear();
        names.clear();
        isVolatile = false;
    }
};

namespace {

using Collected = CollectedRefs;

// Ref and Range nodes become rectangles with their corners ordered, so B5:A2 and A2:B5 give the
// same rectangle. Name nodes are only queued for registerCell to expand, calls mark the tree
// volatile when the registry flags the function, and other node kinds read nothing.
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

// Different blocks with equal hashes are told apart by sameBlock along the chain in groups_.
int64_t blockHash(const RangeDep& b) noexcept {
    uint64_t h = static_cast<uint32_t>(b.sheet);
    for (int32_t v : {b.r1, b.c1, b.r2, b.c2}) h = fnvStep(h, static_cast<uint32_t>(v));
    h = mix64Half(h);
    return static_cast<int64_t>(h >> 2);  // the index reserves negative keys
}

bool sameBlock(const RangeDep& a, const RangeDep& b) noexcept {
    return a.sheet == b.sheet && a.r1 == b.r1 && a.c1 == b.c1 && a.r2 == b.r2 && a.c2 == b.c2;
}

}  // namespace

DependencyGraph::DependencyGraph(Workbook& wb)
    : wb_(wb), collected_(std::make_unique<CollectedRefs>()) {}

DependencyGraph::~DependencyGraph() = default;

// ---------------------------------------------------------------------------------------------
// The index

namespace {

// A place in `items`: one given back earlier when there is one, else a new one at the end.
template <typename T>
uint32_t takeFreePlace(std::vector<T>& items, std::vector<uint32_t>& freed) {
    // A reused place keeps what it held; callers either reset items before freeing them or
    // overwrite them on reuse.
    if (freed.empty()) {
        items.emplace_back();
        return static_cast<uint32_t>(items.size() - 1);
    }
    const uint32_t place = freed.back();
    freed.pop_back();
    return place;
}

}  // namespace

// The slot is the formula's id in every table: point entries, group readers and volatile_ hold
// slots, and entries_[slot].key maps back to the cell.
uint32_t DependencyGraph::takeSlot(GlobalKey g) {
    const uint32_t slot = takeFreePlace(entries_, freeEntries_);
    entries_[slot] = DepsEntry{g};
    depsIndex_.insert(g, slot);
    return slot;
}

void DependencyGraph::registerCell(const Sheet& sheet, GlobalKey g, const CellRecord& rec) {
    // While rebuilding, the tables start empty, so no old reads need dropping.
    if (!rebuilding_ && depsIndex_.contains(g)) unregisterCell(g);
    structureChanged();
    const uint32_t slot = takeSlot(g);
    const CellKey k = cellOfGlobal(g);
    // A cell of an array area other than its top-left anchor gets one point read, the anchor, and
    // none from its own formula; the anchor is recorded in arrayAnchors_ and registers normally.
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

    Collected& found = *collected_;
    found.clear();
    collectRefs(*ast, found);
    if (!found.names.empty()) {
        // Names the formula uses are at depth 0, names those use at depth 1, and so on. The
        // trees stay alive in the name cache while their references are read below.
        std::vector<FormulaAst> nameTrees;
        std::unordered_set<std::u16string> expanded;
        // Names are expanded breadth-first: each level's trees add their references to found and
        // their own names form the next level; duplicates are caught on lowered text, and getName
        // is given the formula's sheet.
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
    std::vector<uint32_t>& blocks = blocksRead_;
    blocks.clear();
    for (const auto& ref : found.refs) {
        // An unqualified reference, in the formula or in a name, resolves to the formula's sheet;
        // a sheet name that finds no sheet drops the reference.
        const Sheet* target = ref.sheet ? wb_.sheetByName(ref.sheet->view()) : &sheet;
        if (!target) continue;
        if (ref.r1 == ref.r2 && ref.c1 == ref.c2) {
            const GlobalKey p = globalKeyOf(target->id, cellKeyOf(ref.r1, ref.c1));
            reads_.push_back(p);
            // During rebuild the key is written to reads_ now and its reader added later in one
            // pass.
            if (!rebuilding_) addPointReader(p, slot);
            continue;
        }
        const uint32_t group =
            addReader(RangeDep{target->id, ref.r1, ref.c1, ref.r2, ref.c2}, slot);
        // A block read twice by one formula appears once in its run.
        if (std::find(blocks.begin(), blocks.end(), group) == blocks.end()) blocks.push_back(group);
    }
    // Blocks after single cells: the order in which an ordering visits what a formula reads.
    for (uint32_t group : blocks) reads_.push_back(~int64_t{group});
    DepsEntry& entry = entries_[slot];
    entry.readsBegin = begin;
    entry.readsCount = static_cast<uint32_t>(reads_.size()) - begin;
}

void DependencyGraph::addPointReader(GlobalKey p, uint32_t slot) {
    // An entry holds either OneReader with the only reader's slot, or the index of a set in
    // pointReaders_. Example: slot 5 reads a cell, then slot 9 does: the entry goes from
    // OneReader|5 to a new set {5, 9}.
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
    // With one reader left, the entry goes back to holding that slot inline; with none, the cell
    // leaves the index; either way the set is emptied and freed.
    if (readers.size() > 1) return;
    if (readers.empty()) {
        pointIndex_.erase(p);
    } else {
        readers.forEach([&](uint32_t last) { *entry = OneReader | last; });
    }
    readers = IdSet{};
    freePointSets_.push_back(set);
}

// Equal blocks share one group; a new group joins the tail of its hash chain. Blocks that are not
// tall go into every 64-row band they touch, e.g. rows 100 to 200 into bands 1 to 3. Tall blocks
// go into the sheet's wide set when c2 - c1 reaches WideColumns, else into each of their columns.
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
            bandGroups(block.sheet, band).insertAbsent(id);
        }
    } else if (block.c2 - block.c1 >= WideColumns) {
        tallRanges_[block.sheet].wide.insertAbsent(id);
    } else {
        TallIndex& tall = tallRanges_[block.sheet];
        for (int32_t c = block.c1; c <= block.c2; ++c) tall.byColumn[c].insertAbsent(id);
    }
    group.readers.insertAbsent(slot);
    return id;
}

IdSet& DependencyGraph::bandGroups(int32_t sheet, int32_t band) {
    uint32_t& place = bandIndex_.findOrInsert(bucketKey(sheet, band), None);
    if (place == None) place = takeFreePlace(bands_, freeBands_);
    return bands_[place];
}

void DependencyGraph::dropFromBand(int32_t sheet, int32_t band, uint32_t id) {
    const int64_t key = bucketKey(sheet, band);
    const uint32_t place = bandIndex_.find(key);
    if (place == KeyIndex::None) return;
    IdSet& groups = bands_[place];
    groups.erase(id);
    if (!groups.empty()) return;
    bandIndex_.erase(key);
    groups = IdSet{};
    freeBands_.push_back(place);
}

// Only the last reader leaving removes the group: it leaves the band, wide or column sets
// addReader used, the sheet's tall index goes once empty, and the group is unlinked from its hash
// chain before its id is freed.
void DependencyGraph::dropReader(uint32_t id, uint32_t slot) {
    RangeGroup& group = groups_[id];
    group.readers.erase(slot);
    if (!group.readers.empty()) return;
    const RangeDep& block = group.block;
    if (!isTall(block)) {
        for (int32_t band = block.r1 >> 6; band <= block.r2 >> 6; ++band) {
            dropFromBand(block.sheet, band, id);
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
    // A chain head is replaced by its successor or leaves the index; otherwise its predecessor is
    // relinked past it.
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
    // Each read is undone by its sign: cell keys leave the point index, complemented ids leave
    // their group.
    for (uint32_t i = entry.readsBegin; i < entry.readsBegin + entry.readsCount; ++i) {
        if (reads_[i] >= 0) {
            dropPointReader(reads_[i], slot);
        } else {
            dropReader(static_cast<uint32_t>(~reads_[i]), slot);
        }
    }
    // The run stays in reads_ as garbage until over 4096 entries are dead and they exceed half of
    // reads_, e.g. 5000 of 9000 compacts, 5000 of 12000 does not.
    readsGarbage_ += entry.readsCount;
    entry = DepsEntry{};
    depsIndex_.erase(g);
    freeEntries_.push_back(slot);
    if (readsGarbage_ > 4096 && readsGarbage_ * 2 > reads_.size()) compactReads();
}

// Copies each live run, in slot order, into a fresh vector and moves its readsBegin; entries with
// a negative key are skipped.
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
    // Counting formulas first sizes the key index and entries_ once.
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
    // Sized for a distinct block per formula, given back below when fewer were met.
    groupIndex_.reset(formulas);
    groups_.clear();
    freeGroups_.clear();
    bandIndex_.clear();
    bands_.clear();
    freeBands_.clear();
    tallRanges_.clear();
    volatile_ = IdSet{};
    arrayAnchors_.clear();
    plan_ = Plan{};
    // With rebuilding_ set, registerCell neither unregisters nor adds point readers, but still
    // creates groups as it goes.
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
    // Each non-negative entry of reads_ is a point read, so this counts them, repeats included, to
    // size pointIndex_ before any insert.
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
    groupIndex_.shrinkToFit();
}

// Visits formulas reading the cell directly, then those reading a block that holds it, by the key
// of each reader's slot.
void DependencyGraph::dependentsOf(GlobalKey g, const std::function<void(GlobalKey)>& visit) const {
    auto bySlot = [&](uint32_t slot) { visit(entries_[slot].key); };
    forEachPointReader(g, bySlot);
    forEachBlockReader(g, bySlot);
}

}  // namespace cellora
