#pragma once
// An open-addressing map from cell keys to small integers, for the dependency index and the
// recalculation passes that touch every formula several times: a node-based map would allocate
// once per key. A key and its value share one slot, so a lookup costs one cache line.

#include <cstdint>
#include <cstddef>
#include <vector>

#include "core/address.h"

namespace cellora {

class KeyIndex {
public:
    static constexpr uint32_t None = UINT32_MAX;

    explicit KeyIndex(std::size_t expected = 16) { reset(expected); }

    void reset(std::size_t expected) {
        std::size_t cap = 16;
        while (cap < expected * 2) cap <<= 1;
        slots_.assign(cap, Slot{});
        size_ = 0;
        used_ = 0;
    }
    // The value stored for k, or None.
    uint32_t find(GlobalKey k) const noexcept {
        for (std::size_t i = slot(k);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == k) return slots_[i].value;
            if (slots_[i].key == Empty) return None;
        }
    }
    // Removes k; its slot stays a tombstone until the next growth.
    bool erase(GlobalKey k) noexcept {
        for (std::size_t i = slot(k);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == k) {
                slots_[i] = Slot{Deleted, None};
                --size_;
                return true;
            }
            if (slots_[i].key == Empty) return false;
        }
    }
    void clear() { reset(16); }
    bool contains(GlobalKey k) const noexcept { return find(k) != None; }
    // Inserts k with v unless present; returns the value now stored.
    uint32_t insert(GlobalKey k, uint32_t v) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        std::size_t tomb = SIZE_MAX;
        for (std::size_t i = slot(k);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == k) return slots_[i].value;
            if (slots_[i].key == Deleted && tomb == SIZE_MAX) tomb = i;
            if (slots_[i].key == Empty) {
                if (tomb != SIZE_MAX) {
                    i = tomb;
                } else {
                    ++used_;
                }
                slots_[i] = Slot{k, v};
                ++size_;
                return v;
            }
        }
    }
    std::size_t size() const noexcept { return size_; }

private:
    static constexpr GlobalKey Empty = -1;
    static constexpr GlobalKey Deleted = -2;
    // Cell keys step by whole rows (multiples of 16,384): mix every bit before masking.
    std::size_t slot(GlobalKey k) const noexcept {
        uint64_t h = static_cast<uint64_t>(k);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return static_cast<std::size_t>(h) & (slots_.size() - 1);
    }
    // Doubles when live keys fill half the table; otherwise rehashes in place to drop
    // tombstones.
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const std::size_t cap = (size_ + 1) * 4 > old.size() ? old.size() * 2 : old.size();
        slots_.assign(cap, Slot{});
        size_ = 0;
        used_ = 0;
        for (const Slot& s : old) {
            if (s.key >= 0) insert(s.key, s.value);
        }
    }
    struct Slot {
        GlobalKey key = Empty;
        uint32_t value = None;
    };
    std::vector<Slot> slots_;
    std::size_t size_ = 0;  // live keys
    std::size_t used_ = 0;  // live keys and tombstones
};

}  // namespace cellora
