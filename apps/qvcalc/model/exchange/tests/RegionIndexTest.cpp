/*
 * Exercises the region index and its helpers through small hand-made boxes and tables of cases.
 * Box builds the expected values, Recorder turns written records into text, and Counted stands in
 * for a COM object so that releases can be counted. Items are the addresses of local ints, since
 * the index treats them as plain pointers. Most expectations depend on the sort order of boxes, so
 * lists are either compared in index order or sorted first.
 */
#include "apps/qvcalc/model/exchange/RegionIndex.h"

#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/com/Unknwn.h"
#include "support/qvcells/Exchange.h"
#include "support/qvcells/Ref.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Takes corners as column, row, column, row and the sheets last, then reorders them for
// CSRegionBox, which is filled by position: sheets, columns, rows. Reordering that struct's fields
// would break this helper.
CSRegionBox Box(int c1, int r1, int c2, int r2, int s1 = 0, int s2 = 0)
{
    return {WORD(s1), WORD(s2), BYTE(c1), BYTE(c2), WORD(r1), WORD(r2)};
}

// Appends each record to out as its number, a colon, the bytes in hex and a space, so a whole
// sequence can be compared as one string.
class Recorder : public CCRWBase {
public:
    void WriteCommand(WORD code, const void* data, WORD length) override
    {
        out += std::to_string(code) + ":" +
               calctest::Hex(std::vector<BYTE>(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length)) +
               " ";
    }
    void WriteCountedCommand(WORD code, const void* data, WORD length) override
    {
        // Counted records also go through WriteCommand and look the same in out; the counter is
        // what tells the two routes apart.
        ++counted;
        WriteCommand(code, data, length);
    }
    std::string out;
    int counted = 0;
};

// Starts with the one reference its holder owns. Release only counts down and deletes nothing, so
// the object can live on the stack and refs can be read after it reaches 0.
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
    // A start value the search cannot give for an empty index, so the check for 0 proves that
    // position is written even when nothing is found.
    size_t pos = 99;
    EXPECT_FALSE(FindRegionBox(index, Box(1, 1, 2, 2), pos));
    EXPECT_EQ(pos, 0u);
    int a = 0, b = 0;
    // Written in sorted order by hand, because FindRegionBox does a binary search and does not
    // sort. Entries 1 and 2 share a box and form a run.
    index = {{Box(0, 9, 9, 9), nullptr}, {Box(1, 0, 1, 0, 0, 1), &a}, {Box(1, 0, 1, 0, 0, 1), &b},
             {Box(2, 0, 2, 0), nullptr}};
    EXPECT_TRUE(FindRegionBox(index, Box(1, 0, 1, 0, 0, 1), pos));
    EXPECT_EQ(pos, 1u);
    // Only the last sheet differs here. Sheet 2 sorts after the run's 1, giving position 3 behind
    // both equal entries; sheet 0 sorts before it, giving position 1.
    EXPECT_FALSE(FindRegionBox(index, Box(1, 0, 1, 0, 0, 2), pos));
    EXPECT_EQ(pos, 3u);
    EXPECT_FALSE(FindRegionBox(index, Box(1, 0, 1, 0, 0, 0), pos));
    EXPECT_EQ(pos, 1u);
    EXPECT_FALSE(FindRegionBox(index, Box(9, 0, 9, 0), pos));
    // The position equals the size of the index: a place to insert at, not an entry to read.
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
    // Clearing the text leaves the counter alone, so the three calls add up: 1 + 2 + 0 = 3 counted
    // records.
    r.out.clear();
    WriteFrozenPaneRecords(r, cols, rows);
    EXPECT_EQ(r.out, "316:0000000001000000 318:0000000003000000 ");
    r.out.clear();
    WriteFrozenPaneRecords(r, nullptr, nullptr);
    EXPECT_EQ(r.out, "");
    // Each goes as a counted record: the native sheet's record count takes them in.
    EXPECT_EQ(r.counted, 3);
}

TEST(RegionIndex, ChartImportObjectsAreReleasedOnce)
{
    Counted series, font;
    // The state outlives this test and now points at stack objects, so it must be emptied before
    // they go out of scope.
    ChartImportState().series = &series;
    ChartImportState().font = &font;
    ReleaseChartImportObjects();
    // The second call must do nothing. Had the pointers stayed set, refs would drop to -1.
    ReleaseChartImportObjects();
    EXPECT_EQ(series.refs, 0);
    EXPECT_EQ(font.refs, 0);
    EXPECT_EQ(ChartImportState().series, nullptr);
}

TEST(RegionIndex, KeysAreNormalisedAndQueriesFindTheirItems)
{
    EXPECT_EQ(MakeRangeKey(0, 0, 0, 0, 5, 5), Box(0, 5, 0, 5, 0, 0));
    // A last sheet of 0 takes sheet 2, while columns 4, 1 and rows 9, 3 are swapped into ascending
    // order.
    EXPECT_EQ(MakeRangeKey(2, 4, 0, 1, 9, 3), Box(1, 3, 4, 9, 2, 2));
    // A last sheet other than 0 is a real bound, so sheets 3 and 1 become the span 1 to 3.
    EXPECT_EQ(MakeRangeKey(3, 0, 1, 0, 0, 0), Box(0, 0, 0, 0, 1, 3));

    int a = 0, b = 0, c = 0;
    CSRegionIndex index;
    index.Add(&a, {Box(0, 0, 3, 3, 1, 1)});
    index.Add(&b, {Box(1, 1, 1, 1, 1, 1), Box(0, 0, 3, 3, 1, 1)});
    index.Add(&c, {Box(2, 2, 5, 5, 1, 1)});
    index.Add(&c, {Box(2, 2, 5, 5, 1, 1)}); // c holds that box already
    // One entry for a, two for b and one for c, whose second Add changes nothing.
    EXPECT_EQ(index.Entries().size(), 4u);
    std::vector<void*> out;
    EXPECT_TRUE(index.NamesContainingRange(Box(1, 1, 1, 1, 1, 1), out));
    // The large box sorts first, and a was added to it before b. The one-cell box then matches for
    // b again without listing it twice.
    EXPECT_EQ(out, (std::vector<void*>{&a, &b}));
    out.clear();
    // Neither corner cell has an entry, so the scan covers the whole index. The box of c starts
    // inside the range but ends at 5, outside it.
    EXPECT_TRUE(index.NamesInsideRange(Box(0, 0, 3, 3, 1, 1), out));
    EXPECT_EQ(out, (std::vector<void*>{&a, &b}));
    out.clear();
    EXPECT_TRUE(index.NamesEqualToRange(Box(2, 2, 5, 5, 1, 1), out));
    EXPECT_EQ(out, (std::vector<void*>{&c}));
    out.clear();
    // The first cell is held by a and b, the second by a, b and c, so the intersection is a and b.
    // It arrives in address order, hence the sort and the min and max below.
    EXPECT_TRUE(index.NamesContainingAll({Box(1, 1, 1, 1, 1, 1), Box(3, 3, 3, 3, 1, 1)}, out));
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<void*>{std::min<void*>(&a, &b), std::max<void*>(&a, &b)})); // not c
    out.clear();
    // Only c reaches cell (5, 5), and c does not hold (1, 1), so nothing is left.
    EXPECT_FALSE(index.NamesContainingAll({Box(1, 1, 1, 1, 1, 1), Box(5, 5, 5, 5, 1, 1)}, out));
    out.clear();
    EXPECT_FALSE(index.NamesContainingAll({}, out));
    index.Remove(&a);
    EXPECT_EQ(index.Entries().size(), 3u);
    // b's box equal to a's stays found once a is gone.
    EXPECT_TRUE(index.NamesContainingRange(Box(0, 0, 0, 0, 1, 1), out));
    EXPECT_EQ(out, (std::vector<void*>{&b}));
}

TEST(RegionIndex, NamesFollowInsertedAndDeletedRows)
{
    // The fields are left, top, right, bottom: columns 1 to 2 and rows 4 to 8, counted from 0.
    const CSRegionRect name{1, 4, 2, 8}; // B5:C9
    // Blocks with columns 0 to 255 span the name and can move it; the block with columns 3 to 9
    // does not, so that insertion has no effect.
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
        // The adjusting functions change the rectangle in place, so each case starts from a fresh
        // copy.
        CSRegionRect r = name;
        // Insertion has no such output, so the initial false is what those cases compare.
        bool whole = false;
        const bool affected = c.insert ? InsertRowsAdjust(c.block, r) : DeleteRowsAdjust(c.block, r, whole);
        EXPECT_EQ(affected, c.affected);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(r, c.after);
        // Columns follow the same rules with the axes exchanged.
        CSRegionRect t{name.top, name.left, name.bottom, name.right};
        // Swapping left with top and right with bottom turns each row case into the matching
        // column case, and the expected rectangle is swapped the same way.
        const CSRegionRect tb{c.block.top, c.block.left, c.block.bottom, c.block.right};
        bool wholeT = false;
        EXPECT_EQ(c.insert ? InsertColumnsAdjust(tb, t) : DeleteColumnsAdjust(tb, t, wholeT), c.affected);
        EXPECT_EQ(t, (CSRegionRect{c.after.top, c.after.left, c.after.bottom, c.after.right}));
    }
}

TEST(RegionIndex, ReferencesGiveTheirKeys)
{
    const CCRCRef cell(3, 7);
    // The corners are given last first, so the key must come out as columns 2 to 5 and rows 10 to
    // 20.
    const CCRegionRef region(5, 20, 2, 10);
    const CCRef3D onOther(77, CCRegionRef(1, 1, 2, 2));
    const CCRef3D onUnknown(78, CCRCRef(0, 0));
    const CCNameRef name(u"Sales");
    // Sheet id 77 is at index 4 and is therefore keyed 5; other ids count as unknown and are keyed
    // 0.
    auto sheetOf = [](DWORD id) { return id == 77 ? 4 : -1; };
    // No reference in the table gives this box, so finding it afterwards shows that key was not
    // written.
    const CSRegionBox untouched = Box(9, 9, 9, 9, 9, 9);
    const struct {
        const char* what;
        const CCRef* ref;
        int sheet;
        bool keyed;
        CSRegionBox key;
    } cases[] = {
        {"one cell on no sheet", &cell, -1, true, Box(3, 7, 3, 7, 0, 0)},
        {"one cell on the third sheet", &cell, 2, true, Box(3, 7, 3, 7, 3, 3)},
        {"a region whatever its corners' order", &region, 0, true, Box(2, 10, 5, 20, 1, 1)},
        {"3-D: its own sheet", &onOther, 0, true, Box(1, 1, 2, 2, 5, 5)},
        {"3-D on a sheet that is gone", &onUnknown, 0, true, Box(0, 0, 0, 0, 0, 0)},
        {"a name is no box", &name, 0, false, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSRegionBox key = untouched;
        EXPECT_EQ(RefToRangeKey(*c.ref, c.sheet, key, sheetOf), c.keyed);
        EXPECT_EQ(key, c.key);
    }
}

TEST(RegionIndex, CellQueriesFindCoveringTouchingAndReachingBoxes)
{
    int wide = 0, cell = 0, later = 0, other = 0;
    // In index order the entries are wide, cell, other, later. The expected lists of the cell
    // cases follow that order, as they are compared without sorting.
    CSRegionIndex index;
    index.Add(&wide, {Box(1, 1, 4, 9, 1, 1)});   // B2:E10 on sheet 1
    index.Add(&cell, {Box(2, 2, 2, 2, 1, 1)});   // C3
    index.Add(&later, {Box(6, 0, 8, 3, 1, 1)});  // G1:I4
    index.Add(&other, {Box(2, 2, 2, 2, 2, 2)});  // C3 on sheet 2
    // Cell (3, 2) lies one column right of C3, so it touches that box without being covered by it.
    // Cell (5, 10) is one past the wide box on both axes and so touches nothing.
    const struct {
        const char* what;
        int col, row;
        std::vector<void*> covering, touching;
    } cases[] = {
        {"inside two boxes", 2, 2, {&wide, &cell}, {&wide, &cell}},
        {"a box's first cell", 1, 1, {&wide}, {&wide}},
        {"a box's last cell", 4, 9, {&wide}, {&wide}},
        {"right of C3, inside the wide box", 3, 2, {&wide}, {&wide, &cell}},
        {"just past the wide box's right edge", 5, 5, {}, {&wide}},
        {"just left of G1:I4", 5, 0, {}, {&later}},
        {"diagonal to the wide box", 5, 10, {}, {}},
        {"below the wide box", 3, 10, {}, {&wide}},
        {"far away", 100, 1000, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<void*> covering, touching;
        EXPECT_EQ(index.NamesCoveringCell(c.col, c.row, 1, 1, covering), !c.covering.empty());
        EXPECT_EQ(covering, c.covering);
        EXPECT_EQ(index.NamesTouchingCell(c.col, c.row, 1, 1, touching), !c.touching.empty());
        EXPECT_EQ(touching, c.touching);
    }
    std::vector<void*> out;
    // The boxes wide and cell hold the same position but on sheet 1, so asking for sheet 2 finds
    // other alone.
    EXPECT_TRUE(index.NamesCoveringCell(2, 2, 2, 2, out));
    EXPECT_EQ(out, (std::vector<void*>{&other}));

    // An end equal to from counts as reached: later ends at row 3, so it is found from row 3 but
    // not from row 4. No box ends at column 9 or beyond.
    const struct {
        bool columns;
        int from;
        std::vector<void*> reaching;
    } reach[] = {
        {false, 4, {&wide}},
        {false, 3, {&wide, &later}},
        {true, 5, {&later}},
        {true, 2, {&wide, &cell, &other, &later}},
        {true, 9, {}},
    };
    for (const auto& r : reach) {
        std::vector<void*> found;
        EXPECT_EQ(index.NamesMatching(r.columns, r.from, found), !r.reaching.empty());
        // Both lists are sorted by address, so these checks compare which items are found and not
        // their order.
        std::sort(found.begin(), found.end());
        std::vector<void*> expected = r.reaching;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << r.columns << " " << r.from;
    }
}
