#pragma once
// The dependency index and recalculation (the index in dependency_graph.cpp, the ordering and
// the passes in recalc.cpp). Every formula cell is indexed by the cells and ranges
// it reads: single cells by key, ranges by 64-row bands of their sheet, and ranges too tall for
// the bands in a per-sheet list. A change queues the cell; the flush that ends the outermost
// transaction finds the dependents, orders them with an explicit stack (long chains cannot
// exhaust the call stack), marks cells on a cycle "#CIRC!" and evaluates the rest.
//
// Formulas are known inside by dense slot numbers, so reader sets, visit marks and orderings are
// plain arrays rather than maps keyed by cell. A full recalculation orders every formula once
// and keeps that order (the plan); later edits of constants mark their dependents in the plan,
// through reader lists built for the first of them, and evaluate them in its order. Any
// change to the set of formulas or to what they read drops the plan; until the next full pass,
// an edit orders just the cells it makes dirty. Where the workbook holds a cycle, edits always
// order their own dirty cells, since which cells of a cycle are marked depends on that walk.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/address.h"
#include "core/value.h"
#include "formula/id_set.h"
#include "formula/key_index.h"

namespace cellora {

class Workbook;
class Sheet;
struct CellRecord;
struct CollectedRefs;

// One distinct block of cells that formulas read, with every formula that reads it. Formulas
// that read the same block (10,000 lookups into one table) share one entry, so finding the
// dependents of a cell costs the number of distinct blocks around it, not of formulas.
struct RangeDep {
    int32_t sheet;
    int32_t r1, c1, r2, c2;
    bool contains(int32_t s, int32_t r, int32_t c) const noexcept {
        return s == sheet && r >= r1 && r <= r2 && c >= c1 && c <= c2;
    }
};

class DependencyGraph {
  public:
    explicit DependencyGraph(Workbook& wb);
    ~DependencyGraph();

    void registerCell(const Sheet& sheet, GlobalKey g, const CellRecord& rec);
    void unregisterCell(GlobalKey g);
    void rebuild();
    void dependentsOf(GlobalKey g, const std::function<void(GlobalKey)>& visit) const;

    // Runs what is due: stale work was queued by the store's setters.
    void flush(std::vector<GlobalKey>& pending);
    void recalc(const std::vector<GlobalKey>& changed);
    void recalcAll();
    // Orders the given formula cells among themselves and evaluates them.
    void evalDirty(const std::vector<GlobalKey>& dirty);
    void evalFormulaCell(GlobalKey g, bool circular);
    // The top-left cells of the array formulas registered on a sheet.
    std::vector<CellKey> arrayAnchors(int32_t sheetId) const;

    bool fullRecalcPending = false;
    bool autoCalc = true;
    bool hasVolatile() const noexcept { return !volatile_.empty(); }
    std::size_t formulaCount() const noexcept { return depsIndex_.size(); }

  private:
    static constexpr uint32_t None = UINT32_MAX;

    struct RangeGroup {
        RangeDep block;
        uint32_t nextSameHash = None;  // the next group whose block has the same hash
        IdSet readers;                 // formula slots
        // Whether cells of the current ordering lie in the block, found once for all readers.
        uint32_t walk = 0;
        bool hasMembers = false;
    };
    // Tall blocks of one sheet, by column; blocks wider than a few columns are kept apart.
    struct TallIndex {
        std::unordered_map<int32_t, IdSet> byColumn;
        IdSet wide;
    };
    static constexpr int32_t WideColumns = 64;

    // What one formula reads, as a run of reads_.
    struct DepsEntry {
        GlobalKey key = -1;  // -1 while the slot is free
        uint32_t readsBegin = 0, readsCount = 0;
    };
    // Groups in fixed chunks: the store grows without copying what it holds, and without room
    // it does not use.
    class GroupStore {
      public:
        RangeGroup& operator[](uint32_t i) noexcept { return chunks_[i >> ChunkBits][i & Mask]; }
        const RangeGroup& operator[](uint32_t i) const noexcept {
            return chunks_[i >> ChunkBits][i & Mask];
        }
        uint32_t size() const noexcept { return size_; }
        // A fresh group at the end; returns its number.
        uint32_t add() {
            if ((size_ >> ChunkBits) == chunks_.size()) {
                chunks_.push_back(std::make_unique<RangeGroup[]>(Mask + 1));
            }
            return size_++;
        }
        void clear() noexcept {
            chunks_.clear();
            size_ = 0;
        }

      private:
        static constexpr uint32_t ChunkBits = 8, Mask = (1u << ChunkBits) - 1;
        std::vector<std::unique_ptr<RangeGroup[]>> chunks_;
        uint32_t size_ = 0;
    };

    // Nodes of one sheet by column, then row: listed, or (list empty) the run of `count` nodes
    // from `first`, as a full pass numbers them.
    struct SortedCells {
        std::vector<uint32_t> nodes;
        uint32_t first = 0, count = 0;
        // Each column holding cells, with the position of its first cell, in column order: a
        // block over columns without formulas is passed over without a search.
        std::vector<std::pair<int32_t, uint32_t>> columns;
        uint32_t size() const noexcept {
            return nodes.empty() ? count : static_cast<uint32_t>(nodes.size());
        }
        uint32_t operator[](uint32_t i) const noexcept {
            return nodes.empty() ? first + i : nodes[i];
        }
    };

    // An ordering of formula cells: the cells ("nodes"), what each reads among them, and the
    // order of evaluation with the cells found on a cycle.
    struct Walk {
        uint32_t count = 0;           // nodes
        std::vector<GlobalKey> keys;  // node → cell
        std::vector<uint32_t> slots;  // node → slot; None for a formula not in the index
        // The formulas of the index taken in slot order (as after a rebuild): each node is its
        // slot and its cell is the slot's, so keys, slots and a map from slots to nodes are
        // left empty.
        bool slotsAreNodes = false;
        std::vector<uint32_t> order;    // every node after the nodes it reads
        std::vector<uint8_t> circular;  // node → on a cycle
        // Per sheet, the nodes sorted by column then row, to find those inside a block.
        std::unordered_map<int32_t, SortedCells> bySheet;
        bool sorted = false;  // bySheet is filled
    };
    // The ordering of every formula, kept until the formulas or what they read change.
    struct Plan {
        bool valid = false;
        uint64_t epoch = 0;
        std::vector<Sheet*> sheets;
        Walk walk;
        std::vector<uint32_t> nodeOfSlot;  // slot → node, None outside the plan; see slotsAreNodes
        // Built for the first edit that goes through the plan, as a full pass needs neither.
        std::vector<uint32_t> rank;                // node → position in walk.order
        std::vector<uint32_t> readStart, readers;  // node → the nodes that read it
        bool readersBuilt = false;
        bool acyclic = false;  // no cell was found on a cycle
    };

    static bool isTall(const RangeDep& d) noexcept { return (d.r2 >> 6) - (d.r1 >> 6) > 64; }
    static int64_t bucketKey(int32_t sheet, int32_t band) noexcept {
        return int64_t{sheet} * 65536 + band;
    }
    IdSet& bandGroups(int32_t sheet, int32_t band);
    void dropFromBand(int32_t sheet, int32_t band, uint32_t id);
    uint32_t takeSlot(GlobalKey g);
    // Evaluates the array formula whose top-left cell is (r, c) and spreads its result over the
    // cells of its rectangle; any other cell of the rectangle was filled that way already.
    void evalArrayCell(Sheet& sheet, int32_t r, int32_t c, const CellRecord& rec, bool circular);
    // Stores a result in place, telling the workbook when it changes a value a snapshot shares.
    void storeComputed(CellRecord& rec, bool shared, Value v);
    void storeComputed(Sheet& sheet, int32_t r, int32_t c, Value v);
    uint32_t addReader(const RangeDep& block, uint32_t slot);
    void dropReader(uint32_t group, uint32_t slot);
    void addPointReader(GlobalKey p, uint32_t slot);
    void dropPointReader(GlobalKey p, uint32_t slot);
    void compactReads();
    void structureChanged() noexcept { ++epoch_; }

    // Visit the slot of every formula that reads cell g directly, or through a block.
    template <typename Fn>
    void forEachPointReader(GlobalKey g, Fn&& fn) const;
    template <typename Fn>
    void forEachBlockReader(GlobalKey g, Fn&& fn) const;

    void sortWalk(Walk& walk) const;
    void indexColumns(const Walk& walk, SortedCells& cells) const;
    // Whether cells of the walk lie in the block of group `id`, found once per ordering for
    // all the block's readers.
    bool blockHasCells(Walk& walk, uint32_t id);
    // The next column run of cells inside block d, searching from column `col`; sets
    // [begin, end) and moves col past the run. False when none is left.
    bool nextRunInBlock(const Walk& walk, const SortedCells& cells, const RangeDep& d, int32_t& col,
                        uint32_t& begin, uint32_t& end) const;
    // Orders the nodes by what their formulas read, starting from each node in the order
    // listed; nodeOfSlot maps the slots of the walk's formulas to its nodes.
    void orderWalk(Walk& walk, const std::vector<uint32_t>& nodeOfSlot);
    GlobalKey keyOf(const Walk& walk, uint32_t node) const noexcept {
        return walk.slotsAreNodes ? entries_[node].key : walk.keys[node];
    }
    static uint32_t slotOf(const Walk& walk, uint32_t node) noexcept {
        return walk.slotsAreNodes ? node : walk.slots[node];
    }
    static uint32_t nodeOf(const Walk& walk, const std::vector<uint32_t>& nodeOfSlot,
                           uint32_t slot) noexcept {
        if (walk.slotsAreNodes) return slot < walk.count ? slot : None;
        return slot < nodeOfSlot.size() ? nodeOfSlot[slot] : None;
    }
    void evaluateNodes(const Walk& walk, const std::vector<uint32_t>& nodes);
    bool planUsable() const;
    void buildPlan();
    void buildReaders();
    // Recalculation through the plan; false when some dirty cell is outside it.
    bool recalcWithPlan(const std::vector<GlobalKey>& changed);

    Workbook& wb_;
    // What registerCell gathers from a formula's tree, kept to reuse its memory.
    std::unique_ptr<CollectedRefs> collected_;
    std::vector<uint32_t> blocksRead_;
    uint64_t epoch_ = 1;
    uint32_t walkSerial_ = 0;

    // One entry per registered formula, found through a flat index; freed slots are reused.
    KeyIndex depsIndex_;
    std::vector<DepsEntry> entries_;
    std::vector<uint32_t> freeEntries_;
    // What formulas read, one run per formula: the keys of the single cells it reads, then the
    // complement (~id, negative) of each group whose block it reads.
    std::vector<int64_t> reads_;
    std::size_t readsGarbage_ = 0;

    // Readers of single cells: the cell's key to its one reader's slot tagged with OneReader,
    // or to a set in pointReaders_ when two or more formulas read it.
    static constexpr uint32_t OneReader = 0x80000000u;
    KeyIndex pointIndex_;
    bool rebuilding_ = false;  // registerCell leaves pointIndex_ to the end of rebuild()
    std::vector<IdSet> pointReaders_;
    std::vector<uint32_t> freePointSets_;

    // Distinct blocks: a hash of the block to the first group with that hash.
    KeyIndex groupIndex_;
    GroupStore groups_;
    std::vector<uint32_t> freeGroups_;
    // The groups of short blocks by 64-row band: a band's key (bucketKey) to its set in bands_.
    KeyIndex bandIndex_;
    std::vector<IdSet> bands_;
    std::vector<uint32_t> freeBands_;
    std::unordered_map<int32_t, TallIndex> tallRanges_;
    IdSet volatile_;
    // The top-left cells of array formulas. The other cells of an array are registered as
    // formulas reading the top-left one: they are ordered after it, and what reads them follows.
    std::unordered_set<GlobalKey> arrayAnchors_;

    Plan plan_;
    // Scratch of the recalculation passes, kept to reuse their memory.
    std::vector<uint32_t> stamp_;  // slot → the pass that last marked it
    uint32_t stampSerial_ = 0;
    std::vector<uint32_t> scratchNodeOfSlot_;
    std::vector<uint64_t> dirtyBits_;
    Sheet* lastSheet_ = nullptr;
};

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
    if (bandIndex_.size() == 0 && tallRanges_.empty()) return;
    const int32_t sheet = sheetOfGlobal(g);
    const CellKey k = cellOfGlobal(g);
    const int32_t r = rowOfKey(k), c = colOfKey(k);
    auto visitGroup = [&](uint32_t id) {
        const RangeGroup& group = groups_[id];
        if (group.block.contains(sheet, r, c)) group.readers.forEach(fn);
    };
    if (const uint32_t band = bandIndex_.find(bucketKey(sheet, r >> 6)); band != KeyIndex::None) {
        bands_[band].forEach(visitGroup);
    }
    if (auto it = tallRanges_.find(sheet); it != tallRanges_.end()) {
        if (auto col = it->second.byColumn.find(c); col != it->second.byColumn.end()) {
            col->second.forEach(visitGroup);
        }
        it->second.wide.forEach(visitGroup);
    }
}

}  // namespace cellora
