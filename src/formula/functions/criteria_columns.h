#pragma once
// One-column criteria ranges with their cells grouped by distinct value, so that a thousand
// SUMIFS over the same 100,000-row column test each criterion once per distinct value instead
// of once per cell, and visit only the rows holding accepted values.
//
// A criterion is a pure function of a cell's value, so grouping by exact value (numbers by
// value, texts by their exact code units, logicals, error codes, blank) loses nothing: a class
// accepted by a criterion is accepted in every row that holds it.
//
// Groupings live for one recalculation pass of one workbook, like the lookup indexes: they are
// keyed by the workbook's serial, the sheet and the exact range, and all are dropped as soon as
// the workbook's data version or calculation generation moves. Every cell of a range is a
// precedent of the formula that reads it, so its value is final before the first reader builds
// the grouping. The cache is bounded and emptied whole when full; single-threaded, like the
// engine.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formula/eval_value.h"

namespace cellora {

class Workbook;

class CriteriaColumn {
  public:
    static constexpr uint32_t BlankClass = 0;

    // The cells of `range` (one column) down to its last stored cell.
    explicit CriteriaColumn(const RangeValue& range);

    // Offsets from the range's first row; at and past stored() every cell is blank.
    int32_t stored() const noexcept { return static_cast<int32_t>(classOf_.size()); }
    uint32_t classAt(int64_t offset) const noexcept {
        return offset < stored() ? classOf_[static_cast<std::size_t>(offset)] : BlankClass;
    }
    std::size_t classCount() const noexcept { return values_.size(); }
    const Value& valueOf(uint32_t cls) const { return values_[cls]; }
    // The offsets holding a class, rising; blanks past stored() are not listed.
    std::span<const int32_t> offsetsOf(uint32_t cls) const {
        return {offsets_.data() + start_[cls], offsets_.data() + start_[cls + 1]};
    }

  private:
    std::vector<Value> values_;      // one per class; class 0 is blank
    std::vector<uint32_t> classOf_;  // one per offset below stored()
    std::vector<int32_t> start_;     // class k lists offsets_[start_[k] .. start_[k + 1])
    std::vector<int32_t> offsets_;
};

// The grouping of a one-column range for the current recalculation pass, or null when a plain
// scan is the cheaper answer: the range is short, read for the first time in this pass, or too
// large for the cache.
std::shared_ptr<const CriteriaColumn> criteriaColumnFor(const Workbook& wb,
                                                        const RangeValue& range);

}  // namespace cellora
