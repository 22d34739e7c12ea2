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
