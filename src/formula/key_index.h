#pragma once
// An open-addressing map from cell keys to small integers, for the recalculation passes that
// touch every dirty formula several times: a node-based map would allocate once per key.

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
        keys_.assign(cap, Empty);
        values_.assign(cap, None);
        size_ = 0;
        used_ = 0;
    }
    // The value stored for k, or None.
    uint32_t find(GlobalKey k) const noexcept {
        for (std::size_t i = slot(k);; i = (i + 1) & (keys_.size() - 1)) {
            if (keys_[i] == k) return values_[i];
            if (keys_[i] == Empty) return None;
        }
    }
    // Removes k; its slot stays a tombstone until the next growth.
    bool erase(GlobalKey k) noexcept {
        for (std::size_t i = slot(k);; i = (i + 1) & (keys_.size() - 1)) {
            if (keys_[i] == k) {
                keys_[i] = Deleted;
                values_[i] = None;
                --size_;
                return true;
            }
            if (keys_[i] == Empty) return false;
        }
    }
    void clear() { reset(16); }
    bool contains(GlobalKey k) const noexcept { return find(k) != None; }
    // Inserts k with v unless present; returns the value now stored.
    uint32_t insert(GlobalKey k, uint32_t v) {
        if ((used_ + 1) * 2 > keys_.size()) grow();
        std::size_t tomb = SIZE_MAX;
        for (std::size_t i = slot(k);; i = (i + 1) & (keys_.size() - 1)) {
            if (keys_[i] == k) return values_[i];
            if (keys_[i] == Deleted && tomb == SIZE_MAX) tomb = i;
            if (keys_[i] == Empty) {
                if (tomb != SIZE_MAX) {
                    i = tomb;
                } else {
                    ++used_;
                }
                keys_[i] = k;
                values_[i] = v;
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
        return static_cast<std::size_t>(h) & (keys_.size() - 1);
    }
    // Doubles when live keys fill half the table; otherwise rehashes in place to drop
    // tombstones.
    void grow() {
        std::vector<GlobalKey> oldKeys;
        std::vector<uint32_t> oldValues;
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        const std::size_t cap = (size_ + 1) * 4 > oldKeys.size() ? oldKeys.size() * 2 : oldKeys.size();
        keys_.assign(cap, Empty);
        values_.assign(cap, None);
        size_ = 0;
        used_ = 0;
        for (std::size_t i = 0; i < oldKeys.size(); ++i) {
            if (oldKeys[i] >= 0) insert(oldKeys[i], oldValues[i]);
        }
    }
    std::vector<GlobalKey> keys_;
    std::vector<uint32_t> values_;
    std::size_t size_ = 0;  // live keys
    std::size_t used_ = 0;  // live keys and tombstones
};

}  // namespace cellora
