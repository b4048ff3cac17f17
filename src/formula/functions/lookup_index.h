#pragma once
// Exact matching for the lookup functions, and the index that keeps it from being quadratic:
// ten thousand VLOOKUPs into one 100,000-row column must not scan it ten thousand times.
//
// An index maps the hash of each normalised key (numbers by value, texts lower-cased, logicals)
// of one searched line of a sheet to the first and last positions holding it. It stores no
// values: a hit is confirmed by reading the cell, and a hash that collides with another key
// sends the caller back to a linear scan, so a collision costs time, never a wrong answer.
//
// Indexes live for one recalculation pass of one workbook: they are keyed by the workbook's
// serial, the sheet and the line, and all of them are dropped as soon as the workbook's data
// version or calculation generation moves (or another workbook asks). The cache is bounded and
// emptied whole when full. The engine is single-threaded, and so is this cache.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"

namespace cellora {

class Sheet;
class Workbook;

// One column or one row of a sheet, as far as a lookup searches it.
struct SheetLine {
    const Sheet* sheet = nullptr;
    int32_t r = 0, c = 0;  // the first cell
    int32_t length = 0;    // cells along the line
    bool down = true;      // down a column, else along a row
    Value at(int32_t i) const;
};

// A lookup value prepared for exact comparison with many candidates. A blank candidate never
// matches; texts match without regard to letter case; other values match when of one kind and
// equal (the number 1 does not match the text "1").
class ExactKey {
  public:
    explicit ExactKey(const Value& key);
    bool matches(const Value& candidate) const;
    const Value& value() const noexcept { return key_; }
    // The key's hash as the index computes it for a candidate; 0 for keys no candidate matches.
    uint64_t hash() const noexcept { return hash_; }

  private:
    Value key_;
    std::u16string lowered_;  // texts only
    bool ascii_ = true;
    uint64_t hash_ = 0;
};

class ExactIndex {
  public:
    static constexpr int32_t NotFound = -1;
    // A hash matched but its cell holds another key: scan the line instead.
    static constexpr int32_t Unsure = -2;

    explicit ExactIndex(const SheetLine& line);
    // The first (or last) position along the line holding the key, NotFound, or Unsure.
    int32_t find(const ExactKey& key, bool last = false) const;
    std::size_t slots() const noexcept { return slots_.size(); }

  private:
    struct Slot {
        uint64_t hash = 0;  // 0 marks an empty slot
        int32_t first = 0;
        int32_t last = 0;
    };
    void insert(uint64_t hash, int32_t pos);

    SheetLine line_;
    std::vector<Slot> slots_;
};

// The index of `line` for the current recalculation pass, or null when a linear scan is the
// cheaper answer: the line is short, it is searched for the first time in this pass, or its
// index alone would exceed the cache's bound.
std::shared_ptr<const ExactIndex> exactIndexFor(const Workbook& wb, const SheetLine& line);

}  // namespace cellora
