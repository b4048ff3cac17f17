#pragma once
// An open-addressing map from cell keys to small integers, for the dependency index and the
// recalculation passes that touch every formula several times: a node-based map would allocate
// once per key. A key and its value share one 12-byte slot, so a lookup costs one cache line.
//
// The table grows when three quarters full, to half full (linear probing stays short below
// that), and its length is not tied to a power of two, so a table sized for a known count
// carries little slack. Removal shifts the following run back instead of leaving tombstones.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/address.h"
#include "core/hash.h"

namespace cellora {

class KeyIndex {
  public:
    static constexpr uint32_t None = UINT32_MAX;

    explicit KeyIndex(std::size_t expected = 0) { reset(expected); }

    // Empties the index, sized so that `expected` keys go in without growing it.
    void reset(std::size_t expected) {
        std::vector<Slot>().swap(slots_);
        slots_.resize(std::max<std::size_t>(MinCapacity, expected + expected / 2));
        size_ = 0;
    }
    void clear() { reset(0); }
    // Gives back room when less than a third of the table is used.
    void shrinkToFit() {
        if (size_ * 3 < slots_.size() && slots_.size() > MinCapacity) {
            rehash(std::max<std::size_t>(MinCapacity, size_ + size_ / 2));
        }
    }
    std::size_t size() const noexcept { return size_; }

    // The value stored for k, or None.
    uint32_t find(GlobalKey k) const noexcept {
        const std::size_t i = locate(k);
        return i == Absent ? None : slots_[i].value;
    }
    bool contains(GlobalKey k) const noexcept { return locate(k) != Absent; }
    // The value stored for k, to change in place until the next insertion or removal; null
    // when absent.
    uint32_t* value(GlobalKey k) noexcept {
        const std::size_t i = locate(k);
        return i == Absent ? nullptr : &slots_[i].value;
    }
    // Inserts k with v unless present; returns the value now stored.
    uint32_t insert(GlobalKey k, uint32_t v) { return findOrInsert(k, v); }
    // The value stored for k, inserting v first when k is absent; valid as value() is.
    uint32_t& findOrInsert(GlobalKey k, uint32_t v) {
        if ((size_ + 1) * 4 > slots_.size() * 3) grow();
        for (std::size_t i = home(k);; i = next(i)) {
            Slot& s = slots_[i];
            if (s.empty()) {
                s = Slot::of(k, v);
                ++size_;
                return s.value;
            }
            if (s.key() == k) return s.value;
        }
    }
    // Removes k; returns whether it was present.
    bool erase(GlobalKey k) noexcept {
        std::size_t hole = locate(k);
        if (hole == Absent) return false;
        // Each later key of the run moves into the hole unless its home lies after the hole,
        // where a lookup starting from that home would no longer pass through it.
        for (std::size_t j = next(hole); !slots_[j].empty(); j = next(j)) {
            const std::size_t h = home(slots_[j].key());
            const bool staysPut = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
            if (staysPut) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole] = Slot{};
        --size_;
        return true;
    }

  private:
    static constexpr std::size_t MinCapacity = 8;
    static constexpr std::size_t Absent = SIZE_MAX;

    // The key in two halves keeps the slot at 12 bytes; cell keys are never negative, so an
    // empty slot is one whose high half has the sign bit set.
    struct Slot {
        uint32_t lo = UINT32_MAX, hi = UINT32_MAX;
        uint32_t value = None;
        static Slot of(GlobalKey k, uint32_t v) noexcept {
            const auto u = static_cast<uint64_t>(k);
            return Slot{static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32), v};
        }
        bool empty() const noexcept { return hi >= 0x80000000u; }
        GlobalKey key() const noexcept { return static_cast<GlobalKey>((uint64_t{hi} << 32) | lo); }
    };
    static_assert(sizeof(Slot) == 12);

    // Cell keys step by whole rows (multiples of 16,384): mix every bit, then scale the high
    // half onto the table's length.
    std::size_t home(GlobalKey k) const noexcept {
        const uint64_t h = mix64(static_cast<uint64_t>(k));
        return static_cast<std::size_t>(((h >> 32) * slots_.size()) >> 32);
    }
    std::size_t next(std::size_t i) const noexcept { return i + 1 == slots_.size() ? 0 : i + 1; }
    std::size_t locate(GlobalKey k) const noexcept {
        for (std::size_t i = home(k);; i = next(i)) {
            const Slot& s = slots_[i];
            if (s.empty()) return Absent;
            if (s.key() == k) return i;
        }
    }
    // Half full again after growing.
    void grow() { rehash(std::max<std::size_t>(MinCapacity, (size_ + 1) * 2)); }
    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        size_ = 0;
        for (const Slot& s : old) {
            if (!s.empty()) insert(s.key(), s.value);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace cellora
