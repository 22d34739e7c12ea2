#include "apps/qvcalc/model/exchange/RegionIndex.h"

#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/com/Unknwn.h"
#include "support/qvcells/Exchange.h"

#include <gtest/gtest.h>

namespace {

CSRegionBox Box(int c1, int r1, int c2, int r2, int s1 = 0, int s2 = 0)
{
    return {WORD(s1), WORD(s2), BYTE(c1), BYTE(c2), WORD(r1), WORD(r2)};
}

class Recorder : public CCRWBase {
public:
    void WriteCommand(WORD code, const void* data, WORD length) override
    {
        out += std::to_string(code) + ":" +
               calctest::Hex(std::vector<BYTE>(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length)) +
               " ";
    }
    std::string out;
};

struct Counted : IUnknown {
    int refs = 1;
    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++refs); }
    STDMETHOD_(ULONG, Release)() override { return ULONG(--refs); }
};

} // namespace

TEST(RegionIndex, LowerBoundAndExactMatch)
{
    std::vector<CSRegionIndexEntry> index;
    size_t pos = 99;
    EXPECT_FALSE(FindRegionBox(index, Box(1, 1, 2, 2), pos));
    EXPECT_EQ(pos, 0u);
    int a = 0, b = 0;
    index = {{Box(0, 9, 9, 9), nullptr}, {Box(1, 0, 1, 0, 0, 1), &a}, {Box(1, 0, 1, 0, 0, 1), &b},
             {Box(2, 0, 2, 0), nullptr}};
    EXPECT_TRUE(FindRegionBox(index, Box(1, 0, 1, 0, 0, 1), pos));
    EXPECT_EQ(pos, 1u);
    EXPECT_FALSE(FindRegionBox(index, Box(1, 0, 1, 0, 0, 2), pos));
    EXPECT_EQ(pos, 3u);
    EXPECT_FALSE(FindRegionBox(index, Box(1, 0, 1, 0, 0, 0), pos));
    EXPECT_EQ(pos, 1u);
    EXPECT_FALSE(FindRegionBox(index, Box(9, 0, 9, 0), pos));
    EXPECT_EQ(pos, 4u);
    // The first column decides before rows and sheets.
    EXPECT_TRUE(Box(0, 500, 0, 500, 9, 9) < Box(1, 0, 1, 0));
}

TEST(RegionIndex, FrozenPaneRecordsOnlyWhenFrozen)
{
    Recorder r;
    const int rows[2] = {0, 3};
    WriteFrozenPaneRecords(r, nullptr, rows);
    EXPECT_EQ(r.out, "318:0000000003000000 ");
    const int cols[2] = {0, 1};
    r.out.clear();
    WriteFrozenPaneRecords(r, cols, rows);
    EXPECT_EQ(r.out, "316:0000000001000000 318:0000000003000000 ");
    r.out.clear();
    WriteFrozenPaneRecords(r, nullptr, nullptr);
    EXPECT_EQ(r.out, "");
}

TEST(RegionIndex, ChartImportObjectsAreReleasedOnce)
{
    Counted series, font;
    ChartImportState().series = &series;
    ChartImportState().font = &font;
    ReleaseChartImportObjects();
    ReleaseChartImportObjects();
    EXPECT_EQ(series.refs, 0);
    EXPECT_EQ(font.refs, 0);
    EXPECT_EQ(ChartImportState().series, nullptr);
}

TEST(RegionIndex, KeysAreNormalisedAndQueriesFindTheirItems)
{
    EXPECT_EQ(MakeRangeKey(0, 0, 0, 0, 5, 5), Box(0, 5, 0, 5, 0, 0));
    EXPECT_EQ(MakeRangeKey(2, 4, 0, 1, 9, 3), Box(1, 3, 4, 9, 2, 2));
    EXPECT_EQ(MakeRangeKey(3, 0, 1, 0, 0, 0), Box(0, 0, 0, 0, 1, 3));

    int a = 0, b = 0, c = 0;
    CSRegionIndex index;
    index.Add(&a, {Box(0, 0, 3, 3, 1, 1)});
    index.Add(&b, {Box(1, 1, 1, 1, 1, 1), Box(0, 0, 3, 3, 1, 1)}); // the second box is there already
    index.Add(&c, {Box(2, 2, 5, 5, 1, 1)});
    EXPECT_EQ(index.Entries().size(), 3u);
    std::vector<void*> out;
    EXPECT_TRUE(index.NamesContainingRange(Box(1, 1, 1, 1, 1, 1), out));
    EXPECT_EQ(out, (std::vector<void*>{&a, &b}));
    out.clear();
    EXPECT_TRUE(index.NamesInsideRange(Box(0, 0, 3, 3, 1, 1), out));
    EXPECT_EQ(out, (std::vector<void*>{&a, &b}));
    out.clear();
    EXPECT_TRUE(index.NamesEqualToRange(Box(2, 2, 5, 5, 1, 1), out));
    EXPECT_EQ(out, (std::vector<void*>{&c}));
    out.clear();
    EXPECT_TRUE(index.NamesContainingAll({Box(1, 1, 1, 1, 1, 1), Box(3, 3, 3, 3, 1, 1)}, out));
    EXPECT_EQ(out, (std::vector<void*>{&a}));
    out.clear();
    EXPECT_FALSE(index.NamesContainingAll({}, out));
    index.Remove(&a);
    EXPECT_EQ(index.Entries().size(), 2u);
    EXPECT_FALSE(index.NamesContainingRange(Box(0, 0, 0, 0, 1, 1), out));
}

TEST(RegionIndex, NamesFollowInsertedAndDeletedRows)
{
    const CSRegionRect name{1, 4, 2, 8}; // B5:C9
    const struct {
        const char* what;
        bool insert;
        CSRegionRect block;
        bool affected;
        bool whole;
        CSRegionRect after;
    } cases[] = {
        {"insert inside stretches", true, {0, 6, 255, 7}, true, false, {1, 4, 2, 10}},
        {"insert above moves", true, {0, 0, 255, 1}, true, false, {1, 6, 2, 10}},
        {"insert in other columns leaves it", true, {3, 0, 9, 1}, false, false, {1, 4, 2, 8}},
        {"insert below leaves it", true, {0, 9, 255, 9}, false, false, {1, 4, 2, 8}},
        {"delete above moves up", false, {0, 0, 255, 1}, true, false, {1, 2, 2, 6}},
        {"delete exactly its rows", false, {0, 4, 255, 8}, true, true, {1, 4, 2, 8}},
        {"delete inside shrinks", false, {0, 5, 255, 6}, true, false, {1, 4, 2, 6}},
        {"delete from inside past its end", false, {0, 7, 255, 12}, true, false, {1, 4, 2, 6}},
        {"delete from above into it", false, {0, 2, 255, 5}, true, false, {1, 2, 2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSRegionRect r = name;
        bool whole = false;
        const bool affected = c.insert ? InsertRowsAdjust(c.block, r) : DeleteRowsAdjust(c.block, r, whole);
        EXPECT_EQ(affected, c.affected);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(r, c.after);
        // Columns follow the same rules with the axes exchanged.
        CSRegionRect t{name.top, name.left, name.bottom, name.right};
        const CSRegionRect tb{c.block.top, c.block.left, c.block.bottom, c.block.right};
        bool wholeT = false;
        EXPECT_EQ(c.insert ? InsertColumnsAdjust(tb, t) : DeleteColumnsAdjust(tb, t, wholeT), c.affected);
        EXPECT_EQ(t, (CSRegionRect{c.after.top, c.after.left, c.after.bottom, c.after.right}));
    }
}
