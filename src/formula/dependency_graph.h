#pragma once
// The dependency index and recalculation. Every formula cell is indexed by the cells and ranges
// it reads: single cells by key, ranges by 64-row bands of their sheet, and ranges too tall for
// the bands in a per-sheet list. A change queues the cell; the flush that ends the outermost
// transaction finds the dependents, orders them with an explicit stack (long chains cannot
// exhaust the call stack), marks cells on a cycle "#CIRC!" and evaluates the rest.
//
// Formulas are known inside by dense slot numbers, so reader sets, visit marks and orderings are
// plain arrays rather than maps keyed by cell. A full recalculation orders every formula once
// and keeps that order (the plan) with its precedent and reader lists; later edits of constants
// mark their dependents in the plan and evaluate them in its order, without ordering again. Any
// change to the set of formulas or to what they read drops the plan; until the next full pass,
// an edit orders just the cells it makes dirty. Where the workbook holds a cycle, edits always
// order their own dirty cells, since which cells of a cycle are marked depends on that walk.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/address.h"
#include "formula/key_index.h"

namespace cellora {

class Workbook;
class Sheet;
struct CellRecord;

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

// A set of small ids (formula slots, block numbers). Up to two live inline, a few more in a
// list, and a large set in an open-addressing table: the common reader set allocates nothing,
// and removal from a large one never turns quadratic.
class IdSet {
public:
    void insert(uint32_t x);
    void erase(uint32_t x);
    bool empty() const noexcept { return size_ == 0; }
    uint32_t size() const noexcept { return size_; }
    template <typename Fn>
    void forEach(Fn&& fn) const {
        if (mode_ == Mode::Inline) {
            for (uint32_t i = 0; i < size_; ++i) fn(inline_[i]);
        } else if (mode_ == Mode::List) {
            for (uint32_t x : heap_) fn(x);
        } else {
            for (uint32_t x : heap_) {
                if (x < Tomb) fn(x);
            }
        }
    }

private:
    enum class Mode : uint8_t { Inline, List, Table };
    static constexpr uint32_t InlineCount = 2;
    static constexpr uint32_t ListLimit = 32;
    static constexpr uint32_t Empty = UINT32_MAX;
    static constexpr uint32_t Tomb = UINT32_MAX - 1;
    void rehash(std::size_t capacity);
    void tableInsert(uint32_t x);
    void reset();

    std::vector<uint32_t> heap_;  // the list, or the table
    uint32_t inline_[InlineCount] = {};
    uint32_t size_ = 0;
    uint32_t used_ = 0;  // table slots holding a live id or a tombstone
    Mode mode_ = Mode::Inline;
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

    bool fullRecalcPending = false;
    bool autoCalc = true;
    bool hasVolatile() const noexcept { return !volatile_.empty(); }
    std::size_t formulaCount() const noexcept { return depsIndex_.size(); }

private:
    static constexpr uint32_t None = UINT32_MAX;

    struct RangeGroup {
        RangeDep block;
        IdSet readers;              // formula slots
        int64_t hashKey = 0;        // its entry in groupIndex_
        uint32_t nextSameHash = None;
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

    // What one formula reads, as runs of the shared arenas.
    struct DepsEntry {
        GlobalKey key = -1;  // -1 while the slot is free
        uint32_t ptsBegin = 0, ptsCount = 0;
        uint32_t rngsBegin = 0, rngsCount = 0;
    };

    // (column × MaxRows + row, node), rising.
    using SortedCells = std::vector<std::pair<int64_t, uint32_t>>;

    // An ordering of formula cells: the cells ("nodes"), what each reads among them, and the
    // order of evaluation with the cells found on a cycle.
    struct Walk {
        std::vector<GlobalKey> keys;    // node → cell
        std::vector<uint32_t> slots;    // node → slot; None for a formula not in the index
        std::vector<uint32_t> precStart, prec;  // node → the nodes it reads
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
        std::vector<uint32_t> nodeOfSlot;  // slot → node, None outside the plan
        std::vector<uint32_t> rank;        // node → position in walk.order
        std::vector<uint32_t> readStart, readers;  // node → the nodes that read it
        bool readersBuilt = false;
        bool acyclic = false;  // no cell was found on a cycle
    };

    static bool isTall(const RangeDep& d) noexcept { return (d.r2 >> 6) - (d.r1 >> 6) > 64; }
    static int64_t bucketKey(int32_t sheet, int32_t band) noexcept {
        return int64_t{sheet} * 65536 + band;
    }
    uint32_t takeSlot(GlobalKey g);
    uint32_t addReader(const RangeDep& block, uint32_t slot);
    void dropReader(uint32_t group, uint32_t slot);
    void addPointReader(GlobalKey p, uint32_t slot);
    void dropPointReader(GlobalKey p, uint32_t slot);
    void compactArenas();
    void structureChanged() noexcept { ++epoch_; }

    // Visit the slot of every formula that reads cell g directly, or through a block.
    template <typename Fn>
    void forEachPointReader(GlobalKey g, Fn&& fn) const;
    template <typename Fn>
    void forEachBlockReader(GlobalKey g, Fn&& fn) const;

    // Fills walk.prec for every node, with nodeOfSlot mapping slots to the walk's nodes.
    void linkWalk(Walk& walk, const std::vector<uint32_t>& nodeOfSlot);
    static void sortWalk(Walk& walk);
    // The next column run of cells inside block d, searching from column `col` and position
    // `begin`; sets [begin, end) and moves col past the run. False when none is left.
    static bool nextRunInBlock(const SortedCells& cells, const RangeDep& d, int32_t& col,
                               uint32_t& begin, uint32_t& end);
    // Orders the nodes from walk.prec, starting from each node in the order listed.
    void orderWalk(Walk& walk) const;
    void evaluateNodes(const Walk& walk, const std::vector<uint32_t>& nodes);
    bool planUsable() const;
    void buildPlan();
    void buildReaders();
    // Recalculation through the plan; false when some dirty cell is outside it.
    bool recalcWithPlan(const std::vector<GlobalKey>& changed);

    Workbook& wb_;
    uint64_t epoch_ = 1;
    uint32_t walkSerial_ = 0;

    // One entry per registered formula, found through a flat index; freed slots are reused.
    KeyIndex depsIndex_;
    std::vector<DepsEntry> entries_;
    std::vector<uint32_t> freeEntries_;
    std::vector<GlobalKey> ptsArena_;
    std::vector<uint32_t> rngsArena_;
    std::size_t arenaGarbage_ = 0;

    // Readers of single cells: the cell's key to a set in pointReaders_.
    KeyIndex pointIndex_;
    std::vector<IdSet> pointReaders_;
    std::vector<uint32_t> freePointSets_;

    // Distinct blocks: a hash of the block to the first group with that hash.
    KeyIndex groupIndex_;
    std::vector<RangeGroup> groups_;
    std::vector<uint32_t> freeGroups_;
    std::unordered_map<int64_t, IdSet> rangeBuckets_;
    std::unordered_map<int32_t, TallIndex> tallRanges_;
    IdSet volatile_;

    Plan plan_;
    // Scratch of the recalculation passes, kept to reuse their memory.
    std::vector<uint32_t> stamp_;  // slot → the pass that last marked it
    uint32_t stampSerial_ = 0;
    std::vector<uint32_t> scratchNodeOfSlot_;
    std::vector<uint64_t> dirtyBits_;
    Sheet* lastSheet_ = nullptr;
};

}  // namespace cellora
