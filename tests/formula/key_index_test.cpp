#include "formula/key_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

using namespace cellora;

// Random insertions and removals of cell keys on three sheets, checked against a reference map.
// Removal moves later keys of a probe run back into the hole, runs that wrap past the end of
// the table included; shrinking keeps every key; after every key is removed, nothing is found.
TEST(KeyIndex, AgreesWithAReferenceMap) {
    KeyIndex index;
    std::unordered_map<GlobalKey, uint32_t> model;
    std::vector<GlobalKey> space;
    for (int32_t sheet = 0; sheet < 3; ++sheet) {
        for (int32_t r = 0; r < 400; ++r) {
            for (int32_t c = 0; c < 4; ++c) space.push_back(globalKeyOf(sheet, cellKeyOf(r, c)));
        }
    }
    auto agrees = [&] {
        for (GlobalKey k : space) {
            auto it = model.find(k);
            if (index.find(k) != (it == model.end() ? KeyIndex::None : it->second)) return false;
        }
        return index.size() == model.size();
    };
    std::mt19937 rng(5);
    for (uint32_t step = 0; step < 40000; ++step) {
        const GlobalKey k = space[rng() % space.size()];
        if (rng() % 3 == 0) {
            ASSERT_EQ(index.erase(k), model.erase(k) == 1) << step;
        } else {
            const auto [it, added] = model.emplace(k, step);
            ASSERT_EQ(index.insert(k, step), it->second) << step;
        }
        if (step < 200 || step % 500 == 0) {
            ASSERT_TRUE(agrees()) << step;
        }
    }
    // Values change in place.
    for (auto& [k, v] : model) {
        v += 1;
        ++*index.value(k);
    }
    ASSERT_TRUE(agrees());

    std::vector<GlobalKey> keys;
    for (const auto& entry : model) keys.push_back(entry.first);
    std::shuffle(keys.begin(), keys.end(), rng);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(index.erase(keys[i]));
        model.erase(keys[i]);
        if (i % 512 == 0) {
            ASSERT_TRUE(agrees()) << i;
        }
        if (i == keys.size() * 9 / 10) {
            index.shrinkToFit();  // a tenth of the keys left: the table is rebuilt smaller
            ASSERT_TRUE(agrees());
        }
    }
    EXPECT_TRUE(agrees());
    EXPECT_EQ(index.size(), 0u);
    EXPECT_FALSE(index.erase(space[0]));
    EXPECT_EQ(index.value(space[0]), nullptr);
}
