#include "formula/functions/criteria_columns.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/hash.h"
#include "core/workbook.h"
#include "formula/functions/pass_stamp.h"

namespace cellora {

namespace {

// Exact identity of a value; -0 and 0 are one value, as every criterion sees them.
struct ValueHash {
    std::size_t operator()(const Value& v) const noexcept {
        switch (v.kind()) {
            case ValueKind::Number: {
                const double x = v.asNumber() == 0 ? 0.0 : v.asNumber();
                uint64_t bits;
                std::memcpy(&bits, &x, sizeof bits);
                return static_cast<std::size_t>(mix64Half(bits));
            }
            case ValueKind::Text:
                return std::hash<std::u16string_view>{}(v.asText());
            case ValueKind::Logical:
                return v.asLogical() ? 1 : 2;
            case ValueKind::Error:
                return 3 + static_cast<std::size_t>(v.asError());
            case ValueKind::Blank:
                return 0;
        }
        return 0;
    }
};

}  // namespace

CriteriaColumn::CriteriaColumn(const RangeValue& range) {
    const CellStore& cells = range.sheet->cells;
    // Below the sheet's last filled row every cell is blank, styled or not.
    const int32_t bottom = std::min(range.r2, range.sheet->maxRow);
    const int32_t last = cells.lastRowIn(range.c1, range.r1, bottom);
    if (last >= range.r1)
        classOf_.assign(static_cast<std::size_t>(last - range.r1 + 1), BlankClass);
    values_.emplace_back();
    std::unordered_map<Value, uint32_t, ValueHash> ids;
    ids.emplace(Value(), BlankClass);
    cells.forEachInColumn(
        range.c1, range.r1, bottom, [&](int32_t r, int32_t, const CellRecord& rec) {
            auto [it, fresh] = ids.try_emplace(rec.v, static_cast<uint32_t>(values_.size()));
            if (fresh) values_.push_back(rec.v);
            classOf_[static_cast<std::size_t>(r - range.r1)] = it->second;
        });
    // Offsets grouped by class by a counting sort, so each group stays in rising order.
    start_.assign(values_.size() + 1, 0);
    for (uint32_t c : classOf_) ++start_[c + 1];
    for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
    offsets_.resize(classOf_.size());
    std::vector<int32_t> next(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < classOf_.size(); ++i) {
        offsets_[static_cast<std::size_t>(next[classOf_[i]]++)] = static_cast<int32_t>(i);
    }
}

namespace {

// Ranges shorter than this are scanned: the scan costs less than grouping them.
constexpr int64_t MinGroupedRows = 64;
// About 8 bytes a stored row: at most 128 MB of groupings, and a bounded number of ranges.
constexpr std::size_t MaxCachedRows = std::size_t{1} << 24;
constexpr std::size_t MaxCachedRanges = 4096;

struct RangeKey {
    int32_t sheet, r1, r2, c;
    friend bool operator==(const RangeKey&, const RangeKey&) = default;
};

struct RangeKeyHash {
    std::size_t operator()(const RangeKey& k) const noexcept {
        uint64_t h = static_cast<uint64_t>(k.sheet) * GoldenRatio64;
        for (int32_t v : {k.r1, k.r2, k.c}) h = fnvStep(h, static_cast<uint32_t>(v));
        return static_cast<std::size_t>(mix64Half(h));
    }
};

using ColumnCache = PassCache<RangeKey, RangeKeyHash, CriteriaColumn>;

ColumnCache& cache() {
    // One per thread: a workbook opened on a worker thread calculates while the window's does.
    thread_local ColumnCache c(MaxCachedRanges, MaxCachedRows);
    return c;
}

}  // namespace

std::shared_ptr<const CriteriaColumn> criteriaColumnFor(const Workbook& wb,
                                                        const RangeValue& range) {
    if (!range.sheet || range.cols() != 1 || range.rows() < MinGroupedRows) return nullptr;
    const RangeKey key{range.sheet->id, range.r1, range.r2, range.c1};
    // A grouping holds at most one column's rows, so it is always kept.
    return cache().find(
        wb, key, [&] { return std::make_shared<const CriteriaColumn>(range); },
        [](const CriteriaColumn& column) { return static_cast<std::size_t>(column.stored()); });
}

}  // namespace cellora
