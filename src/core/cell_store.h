#pragma once
// The cells of one sheet: a sparse, column-major store of pages of 64 rows. A page keeps a
// 64-bit occupancy mask and its records in row order, so an empty region costs nothing and a
// dense column costs little more than its records.
//
// Pages are shared between copies of a store and copied on the first write (copy on write):
// an undo snapshot of a million cells copies page pointers, not cells.

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/address.h"
#include "core/cell_record.h"

namespace cellora {

class CellStore {
    struct Page;
    struct Block;
    using Column = std::vector<Block>;  // sorted by block index

  public:
    static constexpr int PageShift = 6;
    static constexpr int PageRows = 1 << PageShift;

    const CellRecord* get(int32_t r, int32_t c) const noexcept;
    const CellRecord* get(CellKey k) const noexcept { return get(rowOfKey(k), colOfKey(k)); }
    // Stores a record; an empty record erases the cell instead. Returns the old record.
    std::optional<CellRecord> put(int32_t r, int32_t c, CellRecord rec);
    std::optional<CellRecord> erase(int32_t r, int32_t c);
    void clear() noexcept;
    // Replaces rows r1 .. r1 + recs.size() - 1 of column c with `recs` (moved from; an empty
    // record leaves its cell empty) in one pass that builds fresh pages: a page shared with a
    // snapshot is left to it instead of being copied. For bulk rewrites such as a sort; the
    // caller keeps the dependency index in step.
    void replaceRows(int32_t c, int32_t r1, std::vector<CellRecord>& recs);
    // Writes a formula's computed value into its record in place, even where the page is shared
    // with an undo snapshot: the value is derived data.
    void storeComputedValue(int32_t r, int32_t c, Value v) noexcept;
    // The record at (r, c) for a recalculation that reads its formula and then stores the
    // computed value into `v` the way storeComputedValue does; nothing else of it may change.
    // Null when the cell is empty. Valid until the next put or erase. `shared` tells whether
    // the page is shared with a snapshot, whose copy of the value then changes with it.
    CellRecord* recordForCompute(int32_t r, int32_t c, bool& shared) noexcept;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    // The smallest rectangle holding every stored cell; nothing when empty.
    std::optional<Rect> bounds() const noexcept;
    // The smallest rectangle holding every cell with a value or a formula; cells holding only
    // a style are left out, so a styled row out to the last column widens nothing. Costs the
    // columns plus the style-only cells at the ends of each column.
    std::optional<Rect> contentBounds() const noexcept;
    // One past the highest column that may hold cells.
    int32_t columnLimit() const noexcept { return static_cast<int32_t>(columns_.size()); }

    // The last stored row of column c within r1..r2, or -1.
    int32_t lastRowIn(int32_t c, int32_t r1, int32_t r2) const noexcept;

    // Fills a store the way a loader meets cells: row after row, columns rising within a row.
    // Each column's page is gathered whole and stored once, sized to its cells, instead of
    // growing cell by cell. Cells out of that order (a row met twice, a row going back) are
    // put one by one, so any order gives the same store; a later cell replaces an earlier one.
    // The store is complete once finish() has run; cells still gathered when an appender is
    // dropped without it (a load that failed half way) are lost.
    class Appender {
      public:
        explicit Appender(CellStore& store) noexcept : store_(store) {}
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;
        void put(int32_t r, int32_t c, CellRecord rec);
        void finish();

      private:
        struct Pending {
            int32_t block = -1;
            uint64_t mask = 0;
            std::vector<CellRecord> recs;
        };
        void flush(int32_t c, Pending& p);
        CellStore& store_;
        std::vector<Pending> pending_;  // by column
    };

    // Reads one column at rising rows, remembering the page it is on, so a walk down a column
    // costs a mask test per row rather than a search.
    class ColumnCursor {
      public:
        ColumnCursor(const CellStore& store, int32_t c) noexcept;
        const CellRecord* get(int32_t r) noexcept;

      private:
        const Column* col_ = nullptr;
        std::size_t next_ = 0;  // position of the first block not yet passed
        int32_t block_ = -1;
        const Page* page_ = nullptr;
    };

    // Visits stored cells column by column, rows ascending: fn(r, c, record).
    template <typename Fn>
    void forEach(Fn&& fn) const {
        forEachInRect(Rect{0, 0, MaxRows - 1, MaxCols - 1}, fn);
    }
    template <typename Fn>
    void forEachInRect(const Rect& rect, Fn&& fn) const;
    template <typename Fn>
    void forEachInColumn(int32_t c, int32_t r1, int32_t r2, Fn&& fn) const;
    // Visits stored cells row by row, columns ascending: fn(r, c, record).
    template <typename Fn>
    void forEachRowMajor(const Rect& rect, Fn&& fn) const;

  private:
    struct Page {
        uint64_t mask = 0;
        std::vector<CellRecord> recs;  // one per set bit, in row order
    };
    using PagePtr = std::shared_ptr<Page>;
    struct Block {
        int32_t index;  // row >> PageShift
        PagePtr page;
    };

    static int slotOf(const Page& p, int bit) noexcept {
        return std::popcount(p.mask & ((uint64_t{1} << bit) - 1));
    }
    const Block* findBlock(int32_t c, int32_t block) const noexcept;
    const Page* findPage(int32_t c, int32_t block) const noexcept;
    // Position of the first block with index >= block in a column.
    static std::size_t lowerBlock(const Column& col, int32_t block) noexcept;

    std::vector<Column> columns_;
    std::size_t size_ = 0;
};

template <typename Fn>
void CellStore::forEachInColumn(int32_t c, int32_t r1, int32_t r2, Fn&& fn) const {
    if (c < 0 || c >= columnLimit() || r1 > r2) return;
    const Column& col = columns_[c];
    for (std::size_t i = lowerBlock(col, r1 >> PageShift); i < col.size(); ++i) {
        const Block& b = col[i];
        const int32_t base = b.index << PageShift;
        if (base > r2) break;
        const Page& page = *b.page;
        uint64_t m = page.mask;
        if (base < r1) m &= ~uint64_t{0} << (r1 - base);
        if (r2 - base < PageRows - 1) m &= (uint64_t{1} << (r2 - base + 1)) - 1;
        if (!m) continue;
        // The bits left are consecutive records of the page.
        std::size_t slot = static_cast<std::size_t>(slotOf(page, std::countr_zero(m)));
        while (m) {
            const int bit = std::countr_zero(m);
            m &= m - 1;
            fn(base + bit, c, page.recs[slot++]);
        }
    }
}

template <typename Fn>
void CellStore::forEachInRect(const Rect& rect, Fn&& fn) const {
    const int32_t cEnd = std::min(rect.c2, columnLimit() - 1);
    for (int32_t c = rect.c1; c <= cEnd; ++c) forEachInColumn(c, rect.r1, rect.r2, fn);
}

template <typename Fn>
void CellStore::forEachRowMajor(const Rect& rect, Fn&& fn) const {
    const int32_t c1 = std::max(rect.c1, 0);
    const int32_t cEnd = std::min(rect.c2, columnLimit() - 1);
    if (cEnd < c1) return;
    // One cursor per column walks its blocks in step with the block being visited.
    std::vector<std::size_t> cursor(static_cast<std::size_t>(cEnd - c1 + 1));
    int32_t next = MaxRows;  // the smallest block index any column still has
    for (int32_t c = c1; c <= cEnd; ++c) {
        auto& k = cursor[c - c1];
        k = lowerBlock(columns_[c], rect.r1 >> PageShift);
        if (k < columns_[c].size()) next = std::min(next, columns_[c][k].index);
    }
    struct InBlock {
        int32_t c;
        const Page* page;
        std::size_t slot;  // of the next record to visit
    };
    std::vector<InBlock> pages;
    while (next < MaxRows && (next << PageShift) <= rect.r2) {
        const int32_t block = next;
        next = MaxRows;
        pages.clear();
        for (int32_t c = c1; c <= cEnd; ++c) {
            auto& k = cursor[c - c1];
            const Column& col = columns_[c];
            if (k < col.size() && col[k].index == block) {
                pages.push_back(InBlock{c, col[k].page.get(), 0});
                ++k;
            }
            if (k < col.size()) next = std::min(next, col[k].index);
        }
        const int32_t base = block << PageShift;
        const int first = std::max(0, rect.r1 - base);
        const int last = std::min(PageRows - 1, rect.r2 - base);
        for (InBlock& p : pages) p.slot = static_cast<std::size_t>(slotOf(*p.page, first));
        for (int bit = first; bit <= last; ++bit) {
            const uint64_t m = uint64_t{1} << bit;
            for (InBlock& p : pages) {
                if (p.page->mask & m) fn(base + bit, p.c, p.page->recs[p.slot++]);
            }
        }
    }
}

}  // namespace cellora
