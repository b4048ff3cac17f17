#pragma once
// Which recalculation pass of which workbook a cache of cell values was filled in, and the
// cache that holds for one pass. The lookup
// indexes and the criteria groupings hold for one pass at most: formula values may change at
// the next pass without a cell write (volatile functions), and any write moves the data version.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/workbook.h"

namespace cellora {

class PassStamp {
  public:
    // True when the stamp was taken in another pass (or for another workbook) and has now moved
    // to the current one: the caller drops everything it cached.
    bool renew(const Workbook& wb) noexcept {
        if (serial_ == wb.serial() && dataVersion_ == wb.dataVersion() &&
            calcGeneration_ == wb.calcGeneration()) {
            return false;
        }
        serial_ = wb.serial();
        dataVersion_ = wb.dataVersion();
        calcGeneration_ = wb.calcGeneration();
        return true;
    }

  private:
    uint64_t serial_ = 0;  // workbook serials start at 1
    uint64_t dataVersion_ = 0;
    uint64_t calcGeneration_ = 0;
};

// What one recalculation pass built from ranges it read, by where they lie: the first use of a key
// only marks it, the second builds (a range read once is cheaper scanned), later ones share what
// was built. Bounded by a count of keys and a total weight (rows, slots); past either it starts
// over, and a thing heavier than the whole bound is handed out without being kept.
template <typename Key, typename Hash, typename T>
class PassCache {
  public:
    PassCache(std::size_t maxKeys, std::size_t maxWeight)
        : maxKeys_(maxKeys), maxWeight_(maxWeight) {}

    // `build()` makes the shared thing, `weigh(thing)` tells its weight.
    template <typename Build, typename Weigh>
    std::shared_ptr<const T> find(const Workbook& wb, const Key& key, Build&& build,
                                  Weigh&& weigh) {
        if (pass_.renew(wb)) clear();
        auto it = built_.find(key);
        if (it == built_.end()) {
            if (built_.size() >= maxKeys_) clear();
            built_.emplace(key, nullptr);
            return nullptr;
        }
        if (it->second) return it->second;
        std::shared_ptr<const T> made = build();
        const std::size_t weight = weigh(*made);
        if (weight_ + weight > maxWeight_) {
            clear();
            if (weight > maxWeight_) return made;
            it = built_.emplace(key, nullptr).first;
        }
        weight_ += weight;
        it->second = made;
        return made;
    }

  private:
    void clear() {
        built_.clear();
        weight_ = 0;
    }

    PassStamp pass_;
    std::unordered_map<Key, std::shared_ptr<const T>, Hash> built_;
    std::size_t weight_ = 0;
    const std::size_t maxKeys_, maxWeight_;
};

}  // namespace cellora
