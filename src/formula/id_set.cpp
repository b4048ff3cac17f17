/*
 * Keeps a set of uint32 ids in one of three layouts chosen by capacity_: up to InlineCount ids
 * inline with no allocation (capacity_ 0), an unordered heap list searched linearly while
 * capacity_ is at most ListLimit, and above that an open-addressing hash table with linear probing
 * and Empty/Tomb markers. Insert moves a set up through these layouts as it fills, and erase moves
 * it back inline or releases it. Ids must lie below Tomb, since rehash treats any slot value at or
 * above Tomb as a marker.
 */
#include "formula/id_set.h"

#include <algorithm>
#include <bit>

#include "core/hash.h"

namespace cellora {

namespace {

// Multiplies the id by GoldenRatio64, keeps the high 32 bits of the product and masks them to a
// slot; mask is capacity_ - 1, so it only works while capacity_ is a power of two.
std::size_t idSlot(uint32_t x, std::size_t mask) noexcept {
    return static_cast<std::size_t>((x * GoldenRatio64) >> 32) & mask;
}

}  // namespace

IdSet::IdSet(IdSet&& other) noexcept : inline_{0, 0} {
    *this = std::move(other);
}

IdSet& IdSet::operator=(IdSet&& other) noexcept {
    if (this == &other) return *this;
    release();
    if (other.capacity_ == 0) {
        inline_[0] = other.inline_[0];
        inline_[1] = other.inline_[1];
    } else {
        heap_ = other.heap_;
    }
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.inline_[0] = other.inline_[1] = 0;
    other.size_ = other.capacity_ = 0;
    return *this;
}

void IdSet::release() noexcept {
    if (capacity_ != 0) delete[] heap_;
    inline_[0] = inline_[1] = 0;
    size_ = 0;
    capacity_ = 0;
}

// Probes from the id's slot until it finds the id (a duplicate, no change) or an Empty slot; the
// first tombstone passed is reused, and only a fresh Empty slot raises tableUsed. Termination
// needs an Empty slot, which insert's load check keeps.
void IdSet::tableInsert(uint32_t x) {
    const std::size_t mask = capacity_ - 1;
    std::size_t tomb = SIZE_MAX;
    for (std::size_t i = idSlot(x, mask);; i = (i + 1) & mask) {
        if (heap_[i] == x) return;
        if (heap_[i] == Tomb && tomb == SIZE_MAX) tomb = i;
        if (heap_[i] == Empty) {
            if (tomb != SIZE_MAX) {
                i = tomb;
            } else {
                ++tableUsed();
            }
            heap_[i] = x;
            ++size_;
            return;
        }
    }
}

// From a full list or a table to a table of the given length (a power of two).
void IdSet::rehash(uint32_t capacity) {
    uint32_t* old = heap_;
    const uint32_t oldCapacity = capacity_, count = size_;
    heap_ = new uint32_t[capacity + 1];
    std::fill(heap_, heap_ + capacity, Empty);
    capacity_ = capacity;
    size_ = 0;
    tableUsed() = 0;
    // A list keeps its ids packed in the first count entries, while a table has markers scattered
    // among them and must be scanned in full.
    if (oldCapacity <= ListLimit) {
        for (uint32_t i = 0; i < count; ++i) tableInsert(old[i]);
    } else {
        for (uint32_t i = 0; i < oldCapacity; ++i) {
            if (old[i] < Tomb) tableInsert(old[i]);
        }
    }
    delete[] old;
}

void IdSet::growList() {
    const uint32_t capacity = capacity_ == 0 ? 4 : capacity_ * 2;
    auto* list = new uint32_t[capacity];
    const uint32_t* from = capacity_ == 0 ? inline_ : heap_;
    std::copy(from, from + size_, list);
    if (capacity_ != 0) delete[] heap_;
    heap_ = list;
    capacity_ = capacity;
}

void IdSet::insert(uint32_t x) {
    if (capacity_ > ListLimit) {
        // Occupied slots, tombstones included, are kept to at most half the table. With capacity
        // 16 and 8 used, 9 * 2 = 18 > 16 rehashes: 5 live ids give 24 > 16 and double to 32, while
        // 3 live ids give 16 and rebuild at 16, dropping the tombstones.
        if ((tableUsed() + 1) * 2 > capacity_) {
            rehash((size_ + 1) * 4 > capacity_ ? capacity_ * 2 : capacity_);
        }
        tableInsert(x);
        return;
    }
    const uint32_t* items = capacity_ == 0 ? inline_ : heap_;
    if (std::find(items, items + size_, x) != items + size_) return;
    insertAbsent(x);
}

void IdSet::insertAbsent(uint32_t x) {
    if (capacity_ > ListLimit) {
        insert(x);
        return;
    }
    if (capacity_ == 0 && size_ < InlineCount) {
        inline_[size_++] = x;
        return;
    }
    // The ListLimit-th id switches to a table at four times ListLimit, which keeps it within half
    // load.
    if (size_ == ListLimit) {
        static_assert(std::has_single_bit(ListLimit * 4), "a table's length is a power of two");
        rehash(ListLimit * 4);
        tableInsert(x);
        return;
    }
    if (size_ == capacity_ || capacity_ == 0) growList();
    heap_[size_++] = x;
}

void IdSet::erase(uint32_t x) {
    if (capacity_ > ListLimit) {
        const std::size_t mask = capacity_ - 1;
        for (std::size_t i = idSlot(x, mask);; i = (i + 1) & mask) {
            if (heap_[i] == x) {
                heap_[i] = Tomb;
                // An emptied table frees its memory instead of keeping tombstones.
                if (--size_ == 0) release();
                return;
            }
            if (heap_[i] == Empty) return;
        }
    }
    uint32_t* items = capacity_ == 0 ? inline_ : heap_;
    uint32_t* it = std::find(items, items + size_, x);
    if (it == items + size_) return;
    *it = items[--size_];
    if (capacity_ != 0 && size_ <= InlineCount) {
        // Back inline: a set that shrank to one or two ids holds no memory.
        uint32_t* list = heap_;
        inline_[0] = size_ > 0 ? list[0] : 0;
        inline_[1] = size_ > 1 ? list[1] : 0;
        delete[] list;
        capacity_ = 0;
    }
}

}  // namespace cellora
