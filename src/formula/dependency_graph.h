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

struct RangeDep {
    GlobalKey f;  // the formula that reads the block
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
    struct DepsEntry {
        std::vector<GlobalKey> pts;
        std::vector<std::unique_ptr<RangeDep>> rngs;
    };
    bool isTall(const RangeDep& d) const noexcept { return (d.r2 >> 6) - (d.r1 >> 6) > 64; }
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
    std::unordered_map<int64_t, SmallSet<const RangeDep*>> rangeBuckets_;
    std::unordered_map<int32_t, SmallSet<const RangeDep*>> tallRanges_;
    std::unordered_set<GlobalKey> volatileSet_;
    // Dirty cells per sheet, sorted by column then row: built once per ordered evaluation to
    // find the dirty cells inside large blocks without scanning the whole dirty set each time.
    std::unordered_map<int32_t, std::vector<std::pair<int64_t, uint32_t>>> dirtyBySheet_;
    bool dirtyIndexBuilt_ = false;
    Sheet* lastSheet_ = nullptr;
};

}  // namespace cellora
