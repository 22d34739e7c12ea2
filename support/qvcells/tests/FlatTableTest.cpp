// The dependency graph's flat tables hold what a standard map holds through any mix of
// additions and removals: removals shift probe runs back and move the last entry into the gap,
// which must leave every other key findable (keys a few apart share probe runs). Its short
// lists hold what a vector holds, in place and on the heap, through copies and moves.
#include "support/qvcells/internal/FlatTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

struct Mix {
    const char* what;
    uint32_t keySpan; // keys drawn from [0, keySpan) times stride
    uint32_t stride;
    int steps;
};

class FlatTableTest : public ::testing::TestWithParam<Mix> {};

TEST_P(FlatTableTest, AgreesWithAStandardMapThroughAdditionsAndRemovals)
{
    const Mix mix = GetParam();
    std::mt19937 random(7);
    cells::FlatMap<uint32_t, std::vector<uint64_t>> map;
    cells::FlatSet<uint32_t> set;
    std::map<uint32_t, std::vector<uint64_t>> expectMap;
    std::set<uint32_t> expectSet;
    for (int step = 0; step < mix.steps; ++step) {
        const uint32_t key = (random() % mix.keySpan) * mix.stride;
        // Grow for the first half, then mostly shrink, so that tables empty out again.
        const bool add = random() % 100 < (step < mix.steps / 2 ? 70u : 30u);
        if (add) {
            map[key].push_back(uint64_t(step));
            expectMap[key].push_back(uint64_t(step));
            EXPECT_EQ(set.insert(key), expectSet.insert(key).second);
        } else {
            EXPECT_EQ(map.erase(key), expectMap.erase(key));
            EXPECT_EQ(set.erase(key), expectSet.erase(key));
        }
        ASSERT_EQ(map.size(), expectMap.size()) << "step " << step;
        ASSERT_EQ(set.size(), expectSet.size()) << "step " << step;
        if (step % 97 == 0 || step == mix.steps - 1) {
            for (uint32_t k = 0; k < mix.keySpan; ++k) {
                const uint32_t probe = k * mix.stride;
                const auto* found = map.find(probe);
                auto it = expectMap.find(probe);
                ASSERT_EQ(found != nullptr, it != expectMap.end()) << "key " << probe << " step " << step;
                if (found) {
                    EXPECT_EQ(*found, it->second);
                }
                EXPECT_EQ(set.count(probe), expectSet.count(probe)) << "key " << probe;
            }
            // The dense arrays list each key once.
            std::vector<uint32_t> keys(map.keys());
            std::sort(keys.begin(), keys.end());
            EXPECT_TRUE(std::equal(keys.begin(), keys.end(), expectMap.begin(), expectMap.end(),
                                   [](uint32_t a, const auto& b) { return a == b.first; }));
            std::vector<uint32_t> members(set.begin(), set.end());
            std::sort(members.begin(), members.end());
            EXPECT_EQ(members, std::vector<uint32_t>(expectSet.begin(), expectSet.end()));
        }
    }
    map.clear();
    set.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(0), nullptr);
    EXPECT_EQ(set.count(0), 0u);
    set.insert(5);
    EXPECT_EQ(set.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Mixes, FlatTableTest,
                         ::testing::Values(Mix{"few keys, many repeats", 40, 1, 4000},
                                           Mix{"positions of one column", 3000, 1, 20000},
                                           Mix{"column keys", 600, 1u << 16, 8000},
                                           Mix{"sparse keys", 100000, 13, 20000}),
                         [](const auto& info) {
                             std::string s = info.param.what;
                             std::replace_if(s.begin(), s.end(), [](char c) { return !isalnum(static_cast<unsigned char>(c)); }, '_');
                             return s;
                         });

TEST(FlatTable, SixtyFourBitKeysKeepTheirHighBits)
{
    cells::FlatMap<uint64_t, uint32_t> map;
    for (uint32_t i = 0; i < 500; ++i)
        map[(uint64_t(i) << 48) | 7] = i;
    for (uint32_t i = 0; i < 500; i += 2)
        map.erase((uint64_t(i) << 48) | 7);
    EXPECT_EQ(map.size(), 250u);
    for (uint32_t i = 0; i < 500; ++i) {
        const uint32_t* v = map.find((uint64_t(i) << 48) | 7);
        ASSERT_EQ(v != nullptr, i % 2 == 1) << i;
        if (v) {
            EXPECT_EQ(*v, i);
        }
    }
    EXPECT_EQ(map.find(7), nullptr);
}

TEST(FlatTable, ShortListsHoldWhatAVectorHolds)
{
    std::mt19937 random(11);
    cells::SmallList<uint64_t, 2> list;
    std::vector<uint64_t> expect;
    for (int step = 0; step < 3000; ++step) {
        const unsigned what = random() % 10;
        if (what < 5 || expect.empty()) {
            list.push_back(uint64_t(step) << 33);
            expect.push_back(uint64_t(step) << 33);
        } else if (what < 8) {
            list.pop_back();
            expect.pop_back();
        } else if (what == 8) {
            cells::SmallList<uint64_t, 2> copy(list);
            cells::SmallList<uint64_t, 2> moved(std::move(copy));
            EXPECT_TRUE(copy.empty());
            list = moved;
            moved.push_back(1); // the copy is its own
        } else {
            if (expect.size() > 40)
                expect.resize(1), list.clear(), list.push_back(expect[0]);
            list.shrink_to_fit();
            cells::SmallList<uint64_t, 2> other;
            other = std::move(list);
            list = std::move(other);
        }
        ASSERT_EQ(std::vector<uint64_t>(list.begin(), list.end()), expect) << "step " << step;
    }
}

} // namespace
