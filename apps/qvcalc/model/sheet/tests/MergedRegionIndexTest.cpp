/*
 * Checks the merged region index against a plain list searched from end to end. Both take the same
 * adds and removes, so each query must find the same regions in each. The random engine has a
 * fixed seed and its raw output is reduced with %, so every run builds the same rectangles. A
 * second test covers equal regions, which count separately.
 */
#include "apps/qvcalc/model/sheet/MergedRegionIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace {

bool Meets(const CSRange& a, const CSRange& b)
{
    // All four edges are inclusive, so a region ending in row 63 meets a rectangle starting there.
    // An empty rectangle isn't screened out: 5,5:4,5 would still meet a region over columns 4 to 5
    // of row 5.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::vector<CSRange> Sorted(std::vector<CSRange> v)
{
    // Comparing all four fields leaves only equal regions tied, so the sorted list has one
    // possible form.
    std::sort(v.begin(), v.end(), [](const CSRange& a, const CSRange& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
    return v;
}

// What the index answers, found by walking the whole list.
struct Brute {
    std::vector<CSRange> list;
    std::vector<CSRange> Meeting(const CSRange& rect) const
    {
        std::vector<CSRange> out;
        for (const CSRange& m : list)
            if (Meets(m, rect))
                out.push_back(m);
        return Sorted(out);
    }
};

} // namespace

TEST(MergedRegionIndex, AnswersAsAWalkOfEveryRegionThroughAddsAndRemoves)
{
    // Short regions inside a block and across block edges, tall ones (whole columns among them),
    // rectangles of a cell, of a page and of the whole sheet; regions taken out again.
    std::mt19937 random(149);
    CSMergedRegionIndex index;
    Brute brute;
    const auto region = [&](int maxHeight) {
        // The right edge stays within 249 + 4 = 253. Only the tall regions can pass the last row,
        // as 64999 + 4999 does, and are cut to 65535.
        const int left = int(random() % 250), top = int(random() % 65000);
        return CSRange{left, top, left + int(random() % 5), std::min(65535, top + int(random() % maxHeight))};
    };
    for (int i = 0; i < 3000; ++i) {
        const CSRange r = region(i % 100 == 0 ? 5000 : 70);
        index.Add(r);
        brute.list.push_back(r);
    }
    const CSRange column{7, 0, 7, 65535};
    index.Add(column);
    brute.list.push_back(column);
    for (int i = 0; i < 1000; ++i) {
        // A copy, because the erase below shifts the elements that a reference would point into.
        const CSRange taken = brute.list[size_t(random() % brute.list.size())];
        brute.list.erase(std::find(brute.list.begin(), brute.list.end(), taken));
        index.Remove(taken);
    }
    index.Remove(CSRange{300, 1, 300, 2}); // never held
    std::vector<CSRange> rects{{0, 0, 255, 65535}, {7, 65535, 7, 65535}, {0, 63, 255, 64}, {0, 0, 0, 0}};
    for (int i = 0; i < 500; ++i) {
        const int left = int(random() % 256), top = int(random() % 65536);
        // Odd rounds take % 1, which is 0, and so give a rectangle one column wide.
        const int right = std::min(255, left + int(random() % (i % 2 ? 1 : 20)));
        const int bottom = std::min(65535, top + int(random() % (i % 3 ? 60 : 3000)));
        rects.push_back({left, top, right, bottom});
    }
    for (const CSRange& rect : rects) {
        std::vector<CSRange> got{{-1, -1, -1, -1}}; // appended after what is there
        index.AppendMeeting(rect, got);
        got.erase(got.begin());
        const std::vector<CSRange> want = brute.Meeting(rect);
        // The index's answer is not sorted here, so it must already come ordered by top, then
        // left.
        ASSERT_EQ(got, want) << rect.left << "," << rect.top << ":" << rect.right << "," << rect.bottom;
        EXPECT_EQ(index.AnyMeeting(rect), !want.empty());
        // Random regions may overlap, so any region holding the cell is accepted.
        const CSRange* at = index.FindAt(rect.left, rect.top);
        const std::vector<CSRange> holding = brute.Meeting({rect.left, rect.top, rect.left, rect.top});
        ASSERT_EQ(at != nullptr, !holding.empty());
        if (at) {
            EXPECT_NE(std::find(holding.begin(), holding.end(), *at), holding.end());
        }
    }
    // An empty rectangle meets nothing; a cleared index holds nothing.
    EXPECT_FALSE(index.AnyMeeting({5, 5, 4, 5}));
    index.Clear();
    EXPECT_TRUE(index.IsEmpty());
    EXPECT_EQ(index.FindAt(7, 100), nullptr);
}

TEST(MergedRegionIndex, EqualRegionsAreHeldAndTakenOutOneAtATime)
{
    CSMergedRegionIndex index;
    for (const CSRange r : {CSRange{1, 1, 2, 2}, CSRange{0, 0, 0, 40000}}) {
        index.Add(r);
        index.Add(r);
        std::vector<CSRange> got;
        index.AppendMeeting(r, got);
        EXPECT_EQ(got.size(), 2u);
        index.Remove(r);
        // Without this the next append would add to the two already there and give 3.
        got.clear();
        index.AppendMeeting(r, got);
        EXPECT_EQ(got.size(), 1u);
        index.Remove(r);
        EXPECT_FALSE(index.AnyMeeting(r));
    }
    EXPECT_TRUE(index.IsEmpty());
}
