// Sorting rows. Every key is computed once per row and level and becomes one 64-bit code (a text
// its rank among the level's distinct texts), so ordering the rows is a few sorts of plain
// integer pairs; the cells are then written back one column at a time.
//
// The block is first cut to the sheet's used rows and columns: rows below the last used row are
// blank at every level, and blanks go last and keep their order, so they would stay where they
// are anyway. A whole-column sort therefore costs what the data costs.
//
// A large sort is recorded as a whole-workbook snapshot rather than a cell journal and rebuilds
// the rows of each column of the store in one pass, leaving the old pages to the snapshot; as
// after a structural edit, the formula index is rebuilt and everything recalculated once at the
// commit. A journal of millions of cells would cost more to build than the sort itself.

#include "tools/sort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "core/coerce.h"
#include "core/hash.h"
#include "core/workbook.h"
#include "formula/rewrite.h"
#include "tools/autofilter.h"
#include "tools/sort_records.h"

namespace cellora {

namespace {

// A sort is written straight into the store under a snapshot from this many cells up, when the
// journal would also weigh at least half of what a snapshot of the workbook weighs.
constexpr int64_t LargeSortCells = 65536;

// Every key becomes one unsigned 64-bit code whose order is the sort order of an ascending
// level: numbers by their bits, made order-preserving; above every number (in the space the
// bits of NaN would take) texts by rank, then FALSE and TRUE, then errors, all equal; blank
// last. A descending level reflects every code but blank's, so blanks stay last.
constexpr uint64_t TextBase = 0xFFF1000000000000ull;
constexpr uint64_t LogicalBase = 0xFFF4000000000000ull;
constexpr uint64_t ErrorKey = 0xFFF5000000000000ull;
constexpr uint64_t BlankKey = ~uint64_t{0};

uint64_t numberKey(double x) {
    if (x == 0) return uint64_t{1} << 63;             // -0 equals 0
    if (std::isnan(x)) return 0xFFF0000000000000ull;  // never stored; kept below the texts
    const auto u = std::bit_cast<uint64_t>(x);
    return (u >> 63) ? ~u : u | (uint64_t{1} << 63);
}

// Distinct texts by exact content: an open-addressing table of indices into `distinct`, far
// cheaper per lookup than a node-based map when a million cells are hashed.
class DistinctTexts {
  public:
    uint32_t indexOf(std::u16string_view text) {
        if ((distinct.size() + 1) * 2 > slots_.size()) grow();
        const uint64_t h = hash(text);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.index == Empty) {
                slot = Slot{h, static_cast<uint32_t>(distinct.size())};
                distinct.push_back(text);
                return slot.index;
            }
            if (slot.hash == h && distinct[slot.index] == text) return slot.index;
        }
    }
    std::vector<std::u16string_view> distinct;

  private:
    static constexpr uint32_t Empty = ~uint32_t{0};
    // The hash sits beside the index so that a probe that misses reads one cache line.
    struct Slot {
        uint64_t hash = 0;
        uint32_t index = Empty;
    };
    static uint64_t hash(std::u16string_view s) { return mix64(fnvText(s)); }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.index == Empty) continue;
            std::size_t i = s.hash & mask_;
            while (slots_[i].index != Empty) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// Ranks of the distinct texts, compared without regard to case, so that texts equal but for
// case share a rank.
std::vector<uint64_t> textRanks(const std::vector<std::u16string_view>& distinct) {
    std::vector<uint32_t> order(distinct.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return compareTextIgnoreCase(distinct[a], distinct[b]) < 0;
    });
    std::vector<uint64_t> rankOf(distinct.size());
    uint64_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compareTextIgnoreCase(distinct[order[i - 1]], distinct[order[i]]) != 0) ++rank;
        rankOf[order[i]] = rank;
    }
    return rankOf;
}

// The codes of one level for the data rows first..last. A text first gets the index of its
// distinct content and, once the distinct texts are ranked, its rank: a column of a million
// cells usually holds far fewer distinct texts, so only those are sorted.
void levelKeys(const Sheet& sheet, int32_t first, const SortLevel& level,
               std::vector<uint64_t>& keys) {
    const std::size_t n = keys.size();
    CellStore::ColumnCursor cursor(sheet.cells, level.col);
    DistinctTexts texts;
    const char16_t* lastText = nullptr;  // texts loaded from a file share repeated buffers
    std::size_t lastSize = 0;
    uint64_t lastKey = 0;
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = BlankKey;
        const CellRecord* rec = cursor.get(first + static_cast<int32_t>(i));
        if (!rec) continue;
        const Value& v = rec->v;
        switch (v.kind()) {
            case ValueKind::Blank:
                break;
            case ValueKind::Number:
                keys[i] = numberKey(v.asNumber());
                break;
            case ValueKind::Text: {
                const std::u16string_view t = v.asText();
                if (t.data() != lastText || t.size() != lastSize) {
                    lastText = t.data();
                    lastSize = t.size();
                    lastKey = TextBase + texts.indexOf(t);
                }
                keys[i] = lastKey;
                break;
            }
            case ValueKind::Logical:
                keys[i] = LogicalBase + (v.asLogical() ? 1 : 0);
                break;
            case ValueKind::Error:
                keys[i] = ErrorKey;
                break;
        }
    }
    if (!texts.distinct.empty()) {
        const std::vector<uint64_t> rankOf = textRanks(texts.distinct);
        for (uint64_t& k : keys) {
            if (k >= TextBase && k < LogicalBase) k = TextBase + rankOf[k - TextBase];
        }
    }
    if (!level.asc) {
        for (uint64_t& k : keys) {
            if (k != BlankKey) k = BlankKey - 1 - k;
        }
    }
}

// order[t] = the index of the data row that goes to position t. Levels are applied from the
// last to the first, each a sort of (code, position so far) pairs: a total order, so the result
// is that of a stable sort by all levels, and each pass reads its keys in sequence.
std::vector<uint32_t> sortedOrder(const Sheet& sheet, int32_t first, std::size_t n,
                                  const std::vector<SortLevel>& levels) {
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    struct Item {
        uint64_t key;
        uint32_t pos;
        uint32_t row;
    };
    std::vector<Item> items(n);
    std::vector<uint64_t> keys(n);
    for (std::size_t l = levels.size(); l-- > 0;) {
        levelKeys(sheet, first, levels[l], keys);
        if (std::all_of(keys.begin(), keys.end(), [&](uint64_t k) { return k == keys[0]; })) {
            continue;  // an all-blank or constant level decides nothing
        }
        for (std::size_t i = 0; i < n; ++i) {
            items[i] = Item{keys[order[i]], static_cast<uint32_t>(i), order[i]};
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.key != b.key ? a.key < b.key : a.pos < b.pos;
        });
        for (std::size_t i = 0; i < n; ++i) order[i] = items[i].row;
    }
    return order;
}

int64_t storedCells(const Workbook& wb) {
    int64_t total = 0;
    for (const Sheet* s : wb.sheets()) total += static_cast<int64_t>(s->cells.size());
    return total;
}

// Direct writes bypass the journal; the entry must still tell the view where the change is.
void markWritten(Transaction& tx, int32_t sheetId, const Rect& area) {
    tx.sheetId = sheetId;
    tx.rect = tx.rect ? makeRect(std::min(tx.rect->r1, area.r1), std::min(tx.rect->c1, area.c1),
                                 std::max(tx.rect->r2, area.r2), std::max(tx.rect->c2, area.c2))
                      : area;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

// Scratch space for one column at a time, reused across the block's columns.
struct ColumnBuffers {
    std::vector<const CellRecord*> before;  // into the store, valid until the column is written
    std::vector<CellRecord> after;
    bool formulas = false;  // a formula was among the records moved
};

// Rewrites column c of the data rows in the new order. Written straight into the store (only
// while a snapshot covers the change), or through the journal cell by cell.
void writeColumn(Workbook& wb, Sheet& sheet, int32_t c, int32_t first,
                 const std::vector<uint32_t>& order, bool direct, ColumnBuffers& buf) {
    const std::size_t n = order.size();
    std::vector<const CellRecord*>& before = buf.before;
    std::vector<CellRecord>& after = buf.after;
    before.assign(n, nullptr);
    CellStore::ColumnCursor cursor(sheet.cells, c);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        before[i] = cursor.get(first + static_cast<int32_t>(i));
        any = any || before[i];
    }
    if (!any) return;
    // The records in their new order. The reads are random; gathered in a loop of their own
    // (with the next ones fetched ahead) they overlap instead of waiting one by one.
    constexpr std::size_t Ahead = 16;
    after.resize(n);
    for (std::size_t t = 0; t < n; ++t) {
        if (t + Ahead < n) __builtin_prefetch(before[order[t + Ahead]]);
        const CellRecord* src = before[order[t]];
        after[t] = src ? *src : CellRecord{};
    }
    for (std::size_t t = 0; t < n; ++t) {
        CellRecord& rec = after[t];
        if (!rec.hasFormula()) continue;
        buf.formulas = true;
        // Relative rows follow the row; absolute ones and columns stay.
        const int32_t dr = static_cast<int32_t>(t) - static_cast<int32_t>(order[t]);
        if (dr != 0) {
            rec = CellRecord::ofFormula(relocateFormula(rec.formula(), dr, 0), rec.v, rec.s);
        }
    }
    if (direct) {
        sheet.cells.replaceRows(c, first, after);
        return;
    }
    // Through the journal: compare with the records before any write, then write.
    std::vector<std::pair<int32_t, std::optional<CellRecord>>> writes;
    for (std::size_t t = 0; t < n; ++t) {
        if (order[t] == t) continue;
        CellRecord& rec = after[t];
        if (before[t] ? rec == *before[t] : rec.empty()) continue;
        writes.emplace_back(first + static_cast<int32_t>(t),
                            rec.empty() ? std::nullopt : std::optional<CellRecord>(std::move(rec)));
    }
    for (auto& [r, rec] : writes) wb.setCell(sheet, r, c, std::move(rec));
}

}  // namespace

void sortBlock(Workbook& wb, Sheet& sheet, const Rect& block, const std::vector<SortLevel>& levels,
               bool hasHeader) {
    if (levels.empty() || sheet.maxRow < 0) return;
    const int32_t first = hasHeader ? block.r1 + 1 : block.r1;
    const int32_t last = std::min(block.r2, sheet.maxRow);
    if (last - first + 1 < 2) return;
    const int32_t c2 = std::min(block.c2, sheet.maxCol);
    const std::size_t n = static_cast<std::size_t>(last - first + 1);

    const std::vector<uint32_t> order = sortedOrder(sheet, first, n, levels);
    bool moved = false;
    for (std::size_t t = 0; t < n && !moved; ++t) moved = order[t] != t;
    // Rows moving through an array formula would scatter its cells.
    if (moved) {
        const Rect data{first, block.c1, last, std::max(block.c1, c2)};
        for (const FormulaRef& f : wb.arrays(sheet)) {
            if (overlaps(*f->arrayRect(), data)) throw ArrayEditError();
        }
    }

    const bool records =
        !sheet.comments.empty() || !sheet.hyperlinks.empty() || !sheet.validations.empty();
    const bool refilter =
        sheet.filter && !sheet.filter->cols.empty() && overlaps(block, sheet.filter->rect);
    const int64_t cells = static_cast<int64_t>(n) * std::max(0, c2 - block.c1 + 1);
    const bool large = cells >= LargeSortCells && 2 * cells >= storedCells(wb);

    wb.transact(
        u"Sort",
        [&] {
            if (moved) {
                const bool direct = wb.transaction()->meta != nullptr;
                ColumnBuffers buffers;
                for (int32_t c = block.c1; c <= c2; ++c) {
                    writeColumn(wb, sheet, c, first, order, direct, buffers);
                }
                if (direct) {
                    // As after a structural edit: formulas moved without the setters, so the
                    // index is rebuilt and everything recalculated once at the commit.
                    markWritten(*wb.transaction(), sheet.id, Rect{first, block.c1, last, c2});
                    if (buffers.formulas) wb.rebuildDeps();
                    wb.bumpDataVersion();
                    wb.requestFullRecalc();
                }
                if (records) {
                    const Rect data{first, block.c1, last, block.c2};
                    moveRecordsWithRows(sheet, data, order);
                }
            }
            if (refilter) applyFilter(wb, sheet);
        },
        records || refilter || large);
}

namespace {

bool filled(const CellRecord* rec) {
    return rec && (!rec->v.isBlank() || rec->hasFormula());
}

bool rowHasFilled(const Sheet& sheet, int32_t r, int32_t c1, int32_t c2) {
    if (r < 0 || r >= MaxRows || r > sheet.maxRow) return false;
    c1 = std::max(c1, 0);
    c2 = std::min({c2, MaxCols - 1, sheet.cells.columnLimit() - 1});
    for (int32_t c = c1; c <= c2; ++c) {
        if (filled(sheet.cells.get(r, c))) return true;
    }
    return false;
}

bool columnHasFilled(const Sheet& sheet, int32_t c, int32_t r1, int32_t r2) {
    if (c < 0 || c >= MaxCols) return false;
    r1 = std::max(r1, 0);
    r2 = std::min(r2, MaxRows - 1);
    if (sheet.cells.lastRowIn(c, r1, r2) < 0) return false;
    bool found = false;
    sheet.cells.forEachInColumn(
        c, r1, r2, [&](int32_t, int32_t, const CellRecord& rec) { found = found || filled(&rec); });
    return found;
}

}  // namespace

Rect currentRegion(const Sheet& sheet, int32_t row, int32_t col) {
    // Each side is pushed out for as long as the line beyond it touches a filled cell, and the
    // sides are revisited until none moves. Every step is forced (any closed rectangle around
    // the cell must contain the cell that caused it), so the result is the same whatever the
    // order of the steps, and a long table grows in one sweep rather than a pass per row.
    Rect r{row, col, row, col};
    for (bool grew = true; grew;) {
        grew = false;
        while (rowHasFilled(sheet, r.r1 - 1, r.c1 - 1, r.c2 + 1)) --r.r1, grew = true;
        while (rowHasFilled(sheet, r.r2 + 1, r.c1 - 1, r.c2 + 1)) ++r.r2, grew = true;
        while (columnHasFilled(sheet, r.c1 - 1, r.r1 - 1, r.r2 + 1)) --r.c1, grew = true;
        while (columnHasFilled(sheet, r.c2 + 1, r.r1 - 1, r.r2 + 1)) ++r.c2, grew = true;
    }
    return r;
}

}  // namespace cellora
