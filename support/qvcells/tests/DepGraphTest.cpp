// The graph's index of ranges answers which live ranges hold a cell as a search of every range
// would, whenever it is asked: between additions, after removals, across its compaction, and
// through ForEachNewRangeAt as through RangesAt.
#include "support/qvcells/internal/DepGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

struct Mix {
    const char* what;
    int steps;
    int removePercent; // of the steps that remove a dependent
    int queryPercent;  // of the steps that ask
    int maxRows;       // a range's height at most
};

class DepGraphRanges : public ::testing::TestWithParam<Mix> {};

TEST_P(DepGraphRanges, AgreeWithASearchOfEveryRange)
{
    const Mix mix = GetParam();
    std::mt19937 random(11);
    cells::DepGraph graph;
    struct Rect {
        int c1, r1, c2, r2;
    };
    std::map<uint32_t, Rect> live;                  // range id -> cells
    std::map<uint32_t, std::set<cells::DepKey>> users; // range id -> its dependents
    uint32_t stamp = 1;
    auto expected = [&](int col, int row) {
        std::vector<uint32_t> out;
        for (const auto& [id, r] : live)
            if (col >= r.c1 && col <= r.c2 && row >= r.r1 && row <= r.r2)
                out.push_back(id);
        return out;
    };
    for (int step = 0; step < mix.steps; ++step) {
        const int roll = int(random() % 100);
        if (roll < mix.queryPercent) {
            const int col = int(random() % 6), row = int(random() % 300);
            std::vector<uint32_t> got;
            graph.RangesAt(col, row, got);
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, expected(col, row)) << "step " << step << " at " << col << "," << row;
            std::vector<uint32_t> fresh;
            graph.ForEachNewRangeAt(col, row, ++stamp, [&](uint32_t id) { fresh.push_back(id); });
            std::sort(fresh.begin(), fresh.end());
            ASSERT_EQ(fresh, got) << "step " << step;
        } else if (roll < mix.queryPercent + mix.removePercent && !users.empty()) {
            auto it = users.begin();
            std::advance(it, long(random() % users.size()));
            const uint32_t id = it->first;
            const cells::DepKey who = *it->second.begin();
            graph.RemoveRangeDep(id, who);
            it->second.erase(who);
            if (it->second.empty()) {
                users.erase(it);
                live.erase(id);
            }
        } else {
            const int c1 = int(random() % 6), r1 = int(random() % 300);
            const Rect r{c1, r1, std::min(5, c1 + int(random() % 2)), std::min(299, r1 + int(random() % mix.maxRows))};
            const cells::DepKey who = cells::MakeKey(1, uint32_t(step));
            const uint32_t id = graph.AddRangeDep(r.c1, r.r1, r.c2, r.r2, who, true);
            live[id] = r;
            users[id].insert(who);
        }
    }
    EXPECT_EQ(graph.RangeCount(), live.size());
}

const Mix kMixes[] = {
    {"OnlyAdditions", 3000, 0, 5, 300},
    {"AdditionsAndRemovals", 6000, 40, 5, 40},
    // Enough gone ranges for the index to be rebuilt several times, asked seldom.
    {"MostlyRemovals", 20000, 48, 1, 300},
};

INSTANTIATE_TEST_SUITE_P(Mixes, DepGraphRanges, ::testing::ValuesIn(kMixes),
                         [](const ::testing::TestParamInfo<Mix>& info) { return std::string(info.param.what); });

} // namespace
