/*
 * Holds a sheet's cells sparsely: one vector of blocks per column, sorted by block index, each
 * pointing to a page with a 64-bit mask of occupied rows and its records packed in row order.
 * Pages are shared through shared_ptr with snapshots; put and erase copy a page whose use count is
 * above one, and replaceRows builds new pages. size_ counts stored records and is adjusted by each
 * path that adds or drops one. Appender batches rising rows into whole pages, and ColumnCursor
 * reads one column downward without searching for each row.
 */
#include "core/cell_store.h"

#include <algorithm>
#include <iterator>

namespace cellora {

// Returns the position of the block, or where it would be inserted; a column with blocks 0, 1, 2
// asked for block 1 answers 1 at once.
std::size_t CellStore::lowerBlock(const Column& col, int32_t block) noexcept {
    // Columns filled from the top have block i at position i: try that before searching.
    if (block >= 0 && static_cast<std::size_t>(block) < col.size() && col[block].index == block) {
        return static_cast<std::size_t>(block);
    }
    auto it = std::lower_bound(col.begin(), col.end(), block,
                               [](const Block& b, int32_t i) { return b.index < i; });
    return static_cast<std::size_t>(it - col.begin());
}

const CellStore::Block* CellStore::findBlock(int32_t c, int32_t block) const noexcept {
    if (c < 0 || c >= columnLimit()) return nullptr;
    const Column& col = columns_[c];
    std::size_t i = lowerBlock(col, block);
    if (i < col.size() && col[i].index == block) return &col[i];
    return nullptr;
}

const CellStore::Page* CellStore::findPage(int32_t c, int32_t block) const noexcept {
    const Block* b = findBlock(c, block);
    return b ? b->page.get() : nullptr;
}

// The pointer leads into the page's record vector, so a later write to that page may move the
// record it points at.
const CellRecord* CellStore::get(int32_t r, int32_t c) const noexcept {
    const Page* p = findPage(c, r >> PageShift);
    if (!p) return nullptr;
    const int bit = r & (PageRows - 1);
    if (!(p->mask & (uint64_t{1} << bit))) return nullptr;
    return &p->recs[slotOf(*p, bit)];
}

// Returns the record that was replaced, or nothing when the row was empty; an empty record turns
// the call into erase.
std::optional<CellRecord> CellStore::put(int32_t r, int32_t c, CellRecord rec) {
    if (rec.empty()) return erase(r, c);
    if (c >= columnLimit()) columns_.resize(static_cast<std::size_t>(c) + 1);
    Column& col = columns_[c];
    const int32_t block = r >> PageShift;
    std::size_t i = lowerBlock(col, block);
    if (i == col.size() || col[i].index != block) {
        col.insert(col.begin() + static_cast<std::ptrdiff_t>(i),
                   Block{block, std::make_shared<Page>()});
    } else if (col[i].page.use_count() > 1) {
        col[i].page = std::make_shared<Page>(*col[i].page);  // shared with a snapshot
    }
    Page& p = *col[i].page;
    const int bit = r & (PageRows - 1);
    const uint64_t m = uint64_t{1} << bit;
    const auto slot = static_cast<std::size_t>(slotOf(p, bit));
    if (p.mask & m) {
        std::optional<CellRecord> old(std::move(p.recs[slot]));
        p.recs[slot] = std::move(rec);
        return old;
    }
    p.recs.insert(p.recs.begin() + static_cast<std::ptrdiff_t>(slot), std::move(rec));
    p.mask |= m;
    ++size_;
    return std::nullopt;
}

std::optional<CellRecord> CellStore::erase(int32_t r, int32_t c) {
    if (c < 0 || c >= columnLimit()) return std::nullopt;
    Column& col = columns_[c];
    const int32_t block = r >> PageShift;
    std::size_t i = lowerBlock(col, block);
    if (i == col.size() || col[i].index != block) return std::nullopt;
    const int bit = r & (PageRows - 1);
    const uint64_t m = uint64_t{1} << bit;
    // Checked before the copy, so erasing a cell that is not there never unshares a page.
    if (!(col[i].page->mask & m)) return std::nullopt;
    if (col[i].page.use_count() > 1) col[i].page = std::make_shared<Page>(*col[i].page);
    Page& p = *col[i].page;
    const auto slot = static_cast<std::size_t>(slotOf(p, bit));
    std::optional<CellRecord> old(std::move(p.recs[slot]));
    p.recs.erase(p.recs.begin() + static_cast<std::ptrdiff_t>(slot));
    p.mask &= ~m;
    --size_;
    if (p.mask == 0) col.erase(col.begin() + static_cast<std::ptrdiff_t>(i));
    while (!columns_.empty() && columns_.back().empty()) columns_.pop_back();
    return old;
}

// Walks blocks backwards from the first one past r2's block and stops once a block ends above r1.
// Each mask is cut to r1..r2, and its highest bit is the answer; the result is -1 when no bit
// remains.
int32_t CellStore::lastRowIn(int32_t c, int32_t r1, int32_t r2) const noexcept {
    if (c < 0 || c >= columnLimit() || r1 > r2) return -1;
    const Column& col = columns_[c];
    std::size_t i = lowerBlock(col, (r2 >> PageShift) + 1);
    while (i-- > 0) {
        const Block& b = col[i];
        const int32_t base = b.index << PageShift;
        if (base + PageRows - 1 < r1) break;
        uint64_t m = b.page->mask;
        // Skipped when r2 reaches the page's last row, where no bits need clearing and the shift
        // would span the whole width of the mask.
        if (r2 - base < PageRows - 1) m &= (uint64_t{1} << (r2 - base + 1)) - 1;
        if (base < r1) m &= ~uint64_t{0} << (r1 - base);
        if (m) return base + 63 - std::countl_zero(m);
    }
    return -1;
}

CellStore::ColumnCursor::ColumnCursor(const CellStore& store, int32_t c) noexcept {
    if (c >= 0 && c < store.columnLimit()) col_ = &store.columns_[c];
}

// Remembers the current block and the position of the next one; reading downward, next_ usually
// points at the following block already, so lowerBlock runs only on a jump. The column must not
// change while the cursor is in use.
const CellRecord* CellStore::ColumnCursor::get(int32_t r) noexcept {
    if (!col_) return nullptr;
    const int32_t block = r >> PageShift;
    if (block != block_) {
        block_ = block;
        page_ = nullptr;
        if (next_ >= col_->size() || (*col_)[next_].index != block)
            next_ = lowerBlock(*col_, block);
        if (next_ < col_->size() && (*col_)[next_].index == block)
            page_ = (*col_)[next_++].page.get();
    }
    if (!page_) return nullptr;
    const int bit = r & (PageRows - 1);
    if (!(page_->mask & (uint64_t{1} << bit))) return nullptr;
    return &page_->recs[slotOf(*page_, bit)];
}

// Writes through recordForCompute without copying the page, and does nothing when no record is
// stored at (r, c).
void CellStore::storeComputedValue(int32_t r, int32_t c, Value v) noexcept {
    bool shared = false;
    if (CellRecord* rec = recordForCompute(r, c, shared)) rec->v = std::move(v);
}

CellRecord* CellStore::recordForCompute(int32_t r, int32_t c, bool& shared) noexcept {
    const Block* b = findBlock(c, r >> PageShift);
    if (!b) return nullptr;
    Page& p = *b->page;
    const int bit = r & (PageRows - 1);
    if (!(p.mask & (uint64_t{1} << bit))) return nullptr;
    shared = b->page.use_count() > 1;
    return &p.recs[slotOf(p, bit)];
}

// Rewrites rows r1 to r1 + recs.size() - 1 of column c from recs, where an empty record means no
// cell. It builds a new page for every block the range touches and splices them over the old ones;
// records are moved out of recs, and blocks left empty disappear.
void CellStore::replaceRows(int32_t c, int32_t r1, std::vector<CellRecord>& recs) {
    if (recs.empty()) return;
    const int32_t r2 = r1 + static_cast<int32_t>(recs.size()) - 1;
    if (c >= columnLimit()) columns_.resize(static_cast<std::size_t>(c) + 1);
    Column& col = columns_[c];
    const int32_t b1 = r1 >> PageShift, b2 = r2 >> PageShift;
    const std::size_t i1 = lowerBlock(col, b1), i2 = lowerBlock(col, b2 + 1);
    Column fresh;
    fresh.reserve(static_cast<std::size_t>(b2 - b1 + 1));
    std::size_t old = i1;
    for (int32_t b = b1; b <= b2; ++b) {
        const Page* was = nullptr;
        // old steps through the existing blocks together with b; both rise in block order, so a
        // block that did not exist before is simply not matched.
        if (old < i2 && col[old].index == b) {
            was = col[old].page.get();
            size_ -= static_cast<std::size_t>(std::popcount(was->mask));
        }
        const int32_t base = b << PageShift;
        // Rows of the page outside r1..r2 keep what they hold.
        uint64_t mask = 0;
        for (int bit = 0; bit < PageRows; ++bit) {
            const int32_t r = base + bit;
            const uint64_t m = uint64_t{1} << bit;
            // Inside the range the new record decides; outside it, the old page's bit does.
            if (r >= r1 && r <= r2 ? !recs[static_cast<std::size_t>(r - r1)].empty()
                                   : was && (was->mask & m)) {
                mask |= m;
            }
        }
        if (was) ++old;
        if (mask == 0) continue;
        auto page = std::make_shared<Page>();
        page->mask = mask;
        page->recs.reserve(static_cast<std::size_t>(std::popcount(mask)));
        for (uint64_t rest = mask; rest; rest &= rest - 1) {
            const int bit = std::countr_zero(rest);
            const int32_t r = base + bit;
            if (r >= r1 && r <= r2) {
                page->recs.push_back(std::move(recs[static_cast<std::size_t>(r - r1)]));
            } else {
                // Rows outside the range are copied, not moved, since the old page may still
                // belong to a snapshot.
                page->recs.push_back(was->recs[slotOf(*was, bit)]);
            }
        }
        size_ += page->recs.size();
        fresh.push_back(Block{b, std::move(page)});
    }
    col.erase(col.begin() + static_cast<std::ptrdiff_t>(i1),
              col.begin() + static_cast<std::ptrdiff_t>(i2));
    col.insert(col.begin() + static_cast<std::ptrdiff_t>(i1),
               std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    while (!columns_.empty() && columns_.back().empty()) columns_.pop_back();
}

// Gathers each column's records for one page while rows keep rising inside it; another page, or a
// row not after every pending one, flushes first. Nothing reaches the store until a flush.
void CellStore::Appender::put(int32_t r, int32_t c, CellRecord rec) {
    if (rec.empty()) {
        // The pending rows go in first, so a pending record for this same row cannot land after
        // the erase and undo it.
        if (static_cast<std::size_t>(c) < pending_.size()) flush(c, pending_[c]);
        store_.erase(r, c);
        return;
    }
    if (static_cast<std::size_t>(c) >= pending_.size())
        pending_.resize(static_cast<std::size_t>(c) + 1);
    Pending& p = pending_[c];
    const int32_t block = r >> PageShift;
    const int bit = r & (PageRows - 1);
    if (block != p.block) {
        flush(c, p);
        p.block = block;
    } else if (p.mask >> bit) {
        // Not below the page's last cell: let the store place it.
        flush(c, p);
        store_.put(r, c, std::move(rec));
        return;
    }
    p.mask |= uint64_t{1} << bit;
    p.recs.push_back(std::move(rec));
}

// Records were pushed in rising bit order, so walking the mask from its lowest bit pairs each bit
// with its record; either way the pending state ends empty with block -1.
void CellStore::Appender::flush(int32_t c, Pending& p) {
    if (p.mask == 0) {
        p.block = -1;
        return;
    }
    const int32_t base = p.block << PageShift;
    if (c >= store_.columnLimit()) store_.columns_.resize(static_cast<std::size_t>(c) + 1);
    Column& col = store_.columns_[c];
    const std::size_t i = lowerBlock(col, p.block);
    if (i < col.size() && col[i].index == p.block) {
        // The page exists already (a row met earlier): merge cell by cell.
        std::size_t k = 0;
        for (uint64_t m = p.mask; m; m &= m - 1)
            store_.put(base + std::countr_zero(m), c, std::move(p.recs[k++]));
    } else {
        auto page = std::make_shared<Page>();
        page->mask = p.mask;
        page->recs.reserve(p.recs.size());
        std::move(p.recs.begin(), p.recs.end(), std::back_inserter(page->recs));
        store_.size_ += page->recs.size();
        col.insert(col.begin() + static_cast<std::ptrdiff_t>(i), Block{p.block, std::move(page)});
    }
    p.recs.clear();
    p.mask = 0;
    p.block = -1;
}

// Must run after the last put, or the records still pending never reach the store.
void CellStore::Appender::finish() {
    for (std::size_t c = 0; c < pending_.size(); ++c) flush(static_cast<int32_t>(c), pending_[c]);
    pending_.clear();
}

void CellStore::clear() noexcept {
    columns_.clear();
    size_ = 0;
}

// Counts every record, style-only ones included: a column's top comes from its first block's
// lowest bit and its bottom from its last block's highest bit. Columns are scanned left to right,
// so c1 is the first nonempty one; an empty store gives nothing.
std::optional<Rect> CellStore::bounds() const noexcept {
    std::optional<Rect> out;
    for (int32_t c = 0; c < columnLimit(); ++c) {
        const Column& col = columns_[c];
        if (col.empty()) continue;
        const int32_t top =
            (col.front().index << PageShift) + std::countr_zero(col.front().page->mask);
        const int32_t bottom =
            (col.back().index << PageShift) + 63 - std::countl_zero(col.back().page->mask);
        if (!out) {
            out = Rect{top, c, bottom, c};
        } else {
            out->r1 = std::min(out->r1, top);
            out->r2 = std::max(out->r2, bottom);
            out->c2 = c;
        }
    }
    return out;
}

// Like bounds, but only for records with a value or a formula: each column is scanned from the top
// and from the bottom for the first such record, and a column holding only styles adds nothing.
std::optional<Rect> CellStore::contentBounds() const noexcept {
    std::optional<Rect> out;
    auto include = [&](int32_t r1, int32_t r2, int32_t c) {
        if (!out) {
            out = Rect{r1, c, r2, c};
        } else {
            out->r1 = std::min(out->r1, r1);
            out->r2 = std::max(out->r2, r2);
            out->c2 = c;
        }
    };
    for (int32_t c = 0; c < columnLimit(); ++c) {
        const Column& col = columns_[c];
        int32_t top = -1;
        for (auto b = col.begin(); b != col.end() && top < 0; ++b) {
            const Page& p = *b->page;
            for (uint64_t m = p.mask; m; m &= m - 1) {
                const int bit = std::countr_zero(m);
                if (p.recs[slotOf(p, bit)].hasContent()) {
                    top = (b->index << PageShift) + bit;
                    break;
                }
            }
        }
        if (top < 0) continue;
        int32_t bottom = top;
        for (auto b = col.rbegin(); b != col.rend(); ++b) {
            const Page& p = *b->page;
            int32_t found = -1;
            for (uint64_t m = p.mask; m;) {
                const int bit = 63 - std::countl_zero(m);
                m &= ~(uint64_t{1} << bit);
                if (p.recs[slotOf(p, bit)].hasContent()) {
                    found = (b->index << PageShift) + bit;
                    break;
                }
            }
            if (found >= 0) {
                bottom = found;
                break;
            }
        }
        include(top, bottom, c);
    }
    return out;
}

}  // namespace cellora
