#pragma once

#include <cstdint>

namespace cellora {

// A set of small ids (formula slots, block numbers) in 16 bytes. Up to two live inline, a few
// more in a list, and a large set in an open-addressing table: the common reader set allocates
// nothing, and removal from a large one never turns quadratic.
class IdSet {
  public:
    IdSet() noexcept : inline_{0, 0} {}
    IdSet(IdSet&& other) noexcept;
    IdSet& operator=(IdSet&& other) noexcept;
    IdSet(const IdSet&) = delete;
    IdSet& operator=(const IdSet&) = delete;
    ~IdSet() { release(); }

    void insert(uint32_t x);
    // insert() for an id known not to be in the set: skips the search of a list.
    void insertAbsent(uint32_t x);
    void erase(uint32_t x);
    bool empty() const noexcept { return size_ == 0; }
    uint32_t size() const noexcept { return size_; }
    template <typename Fn>
    void forEach(Fn&& fn) const {
        if (capacity_ == 0) {
            for (uint32_t i = 0; i < size_; ++i) fn(inline_[i]);
        } else if (capacity_ <= ListLimit) {
            for (uint32_t i = 0; i < size_; ++i) fn(heap_[i]);
        } else {
            for (uint32_t i = 0; i < capacity_; ++i) {
                if (heap_[i] < Tomb) fn(heap_[i]);
            }
        }
    }

  private:
    static constexpr uint32_t InlineCount = 2;
    static constexpr uint32_t ListLimit = 64;
    static constexpr uint32_t Empty = UINT32_MAX;
    static constexpr uint32_t Tomb = UINT32_MAX - 1;
    void release() noexcept;
    // A table keeps its count of used slots (live ids and tombstones) just past its end.
    uint32_t& tableUsed() noexcept { return heap_[capacity_]; }
    void rehash(uint32_t capacity);
    void tableInsert(uint32_t x);
    void growList();

    union {
        uint32_t inline_[InlineCount];
        uint32_t* heap_;  // the list, or the table
    };
    uint32_t size_ = 0;
    // 0 while inline; up to ListLimit the list's room; beyond it the table's length.
    uint32_t capacity_ = 0;
};

}  // namespace cellora
