#pragma once
// The dependency index and recalculation. Every formula cell is indexed by the cells and ranges
// it reads: single cells by key, ranges by 64-row bands of their sheet, and ranges too tall for
// the bands in a per-sheet list. A change queues the cell; the flush that ends the outermost
// transaction finds the dependents, orders them with an explicit stack (long chains cannot
// exhaust the call stack), marks cells on a cycle "#CIRC!" and evaluates the rest.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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

// A set that stays a plain vector while small and becomes a hash set when it grows, so that the
// common case is compact and removal never turns quadratic.
template <typename T>
class SmallSet {
public:
    void insert(const T& x);
    void erase(const T& x);
    bool empty() const noexcept { return big_ ? big_->empty() : small_.empty(); }
    template <typename Fn>
    void forEach(Fn&& fn) const {
        if (big_) {
            for (const T& x : *big_) fn(x);
        } else {
            for (const T& x : small_) fn(x);
        }
    }

private:
    static constexpr std::size_t Threshold = 32;
    std::vector<T> small_;
    std::unique_ptr<std::unordered_set<T>> big_;
};

class DependencyGraph {
public:
    explicit DependencyGraph(Workbook& wb) : wb_(wb) {}

    void registerCell(const Sheet& sheet, GlobalKey g, const CellRecord& rec);
    void unregisterCell(GlobalKey g);
    void rebuild();
    void dependentsOf(GlobalKey g, const std::function<void(GlobalKey)>& visit) const;

    // Runs what is due: stale work was queued by the store's setters.
    void flush(std::vector<GlobalKey>& pending);
    void recalc(const std::vector<GlobalKey>& changed);
    void recalcAll();
    void evalDirty(const std::vector<GlobalKey>& dirty);
    void evalFormulaCell(GlobalKey g, bool circular);

    bool fullRecalcPending = false;
    bool autoCalc = true;
    bool hasVolatile() const noexcept { return !volatileSet_.empty(); }
    std::size_t formulaCount() const noexcept { return depsIndex_.size(); }

private:
    struct RangeGroup {
        RangeDep block;
        SmallSet<GlobalKey> formulas;
    };
    struct BlockKey {
        int32_t sheet, r1, c1, r2, c2;
        friend bool operator==(const BlockKey&, const BlockKey&) = default;
    };
    struct BlockHash {
        std::size_t operator()(const BlockKey& k) const noexcept {
            uint64_t h = static_cast<uint32_t>(k.sheet);
            for (int32_t v : {k.r1, k.c1, k.r2, k.c2}) h = h * 0x100000001B3ull ^ static_cast<uint32_t>(v);
            return static_cast<std::size_t>(h * 0x9E3779B97F4A7C15ull >> 16);
        }
    };
    // Tall blocks of one sheet, by column; blocks wider than a few columns are kept apart.
    struct TallIndex {
        std::unordered_map<int32_t, SmallSet<RangeGroup*>> byColumn;
        SmallSet<RangeGroup*> wide;
    };
    static constexpr int32_t WideColumns = 64;

    struct DepsEntry {
        std::vector<GlobalKey> pts;
        std::vector<RangeGroup*> rngs;
    };
    static bool isTall(const RangeDep& d) noexcept { return (d.r2 >> 6) - (d.r1 >> 6) > 64; }
    RangeGroup* addReader(const RangeDep& block, GlobalKey g);
    void dropReader(RangeGroup* group, GlobalKey g);
    static int64_t bucketKey(int32_t sheet, int32_t band) noexcept {
        return int64_t{sheet} * 65536 + band;
    }
    // Appends the positions in `dirty` of the dirty cells that formula k reads.
    void dirtyPrecedents(GlobalKey k, const KeyIndex& index, const std::vector<GlobalKey>& dirty,
                         std::vector<uint32_t>& out);

    Workbook& wb_;
    const DepsEntry* entryOf(GlobalKey g) const noexcept {
        const uint32_t i = depsIndex_.find(g);
        return i == KeyIndex::None ? nullptr : &entries_[i];
    }

    // One entry per registered formula, found through a flat index; freed slots are reused.
    KeyIndex depsIndex_;
    std::vector<DepsEntry> entries_;
    std::vector<uint32_t> freeEntries_;
    std::unordered_map<GlobalKey, SmallSet<GlobalKey>> pointDeps_;
    std::unordered_map<BlockKey, std::unique_ptr<RangeGroup>, BlockHash> groups_;
    std::unordered_map<int64_t, SmallSet<RangeGroup*>> rangeBuckets_;
    std::unordered_map<int32_t, TallIndex> tallRanges_;
    std::unordered_set<GlobalKey> volatileSet_;
    // Dirty cells per sheet, sorted by column then row: built once per ordered evaluation to
    // find the dirty cells inside large blocks without scanning the whole dirty set each time.
    std::unordered_map<int32_t, std::vector<std::pair<int64_t, uint32_t>>> dirtyBySheet_;
    bool dirtyIndexBuilt_ = false;
    Sheet* lastSheet_ = nullptr;
};

}  // namespace cellora
