// The defined names found by position: through the index of their boxes, which follows
// definition, redefinition, deletion, moved rows and moved sheets.
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

using booktest::BookTest;

namespace {

// Checks that the name manager's position queries stay right while names are defined, redefined,
// deleted, reloaded and shifted. Each test gets a fresh two-sheet workbook, changes names through
// Define or the manager itself, then asks what lies at a cell or range. The answers are flattened
// into one blank-separated string, so a single comparison covers both which names were found and
// their order. Columns, rows and sheets count from 0, and ranges read left, top, right, bottom:
// B2:D4 is {1, 1, 3, 3}.
class NameIndex : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Set before NewBook, because the tests put names on sheets 0 and 1.
        CSAppSettings::Get().worksheetCount = 2;
        m_wb = NewBook();
    }
    void TearDown() override
    {
        Close(m_wb);
        BookTest::TearDown();
    }
    CSNameManager& Names() { return m_wb->GetNameManager(); }
    // The sheet serves both as the formula context and as the sheet the name belongs to, so a
    // reference without a sheet name such as "=C3" lands on that sheet.
    BOOL Define(int sheet, std::u16string_view text, std::u16string_view name)
    {
        CSDoc& s = *m_wb->GetSheet(sheet);
        return Names().DefineName(text, *s.ctx(), sheet, &s, name);
    }
    // The names at a cell, joined by blanks, in the index's order.
    std::string At(int sheet, int col, int row)
    {
        std::vector<const CSNamedRegion*> found;
        const bool any = Names().FindNamesAtCell(sheet, col, row, found);
        // The returned flag and the filled list must agree; every query helper checks this, so the
        // tests need only compare strings.
        EXPECT_EQ(any, !found.empty());
        return Joined(found);
    }
    // Finds names whose box equals the range exactly, while InRange finds those lying wholly
    // inside it.
    std::string ForRange(int sheet, const CSRange& range)
    {
        std::vector<const CSNamedRegion*> found;
        const bool any = Names().FindNamesForRange(sheet, range, found);
        EXPECT_EQ(any, !found.empty());
        return Joined(found);
    }
    std::string InRange(int sheet, const CSRange& range)
    {
        std::vector<const CSNamedRegion*> found;
        const bool any = Names().FindNamesInRange(sheet, range, found);
        EXPECT_EQ(any, !found.empty());
        return Joined(found);
    }
    // Gives an empty string when nothing was found, which is how the tests express "no name here".
    static std::string Joined(const std::vector<const CSNamedRegion*>& found)
    {
        std::string out;
        for (const CSNamedRegion* n : found)
            out += (out.empty() ? "" : " ") + booktest::U8(n->name);
        return out;
    }
    CSWorkbook* m_wb = nullptr;
};

} // namespace

TEST_F(NameIndex, NamesAreFoundByCellRangeAndSheet)
{
    ASSERT_TRUE(Define(0, u"=B2:D4", u"Block"));
    ASSERT_TRUE(Define(0, u"=C3", u"Corner"));
    ASSERT_TRUE(Define(0, u"=B2:D4", u"Twin")); // the same box as Block
    ASSERT_TRUE(Define(1, u"=C3", u"Elsewhere"));
    // Corner is defined before Twin but listed after it: names sharing a box come out together,
    // not in order of definition.
    const struct {
        const char* what;
        int sheet, col, row;
        const char* names;
    } cells[] = {
        {"inside all three", 0, 2, 2, "Block Twin Corner"},
        {"a corner of the block", 0, 3, 3, "Block Twin"},
        {"outside", 0, 4, 4, ""},
        {"the other sheet", 1, 2, 2, "Elsewhere"},
        {"past the sheet's columns", 0, 300, 2, ""},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(At(c.sheet, c.col, c.row), c.names);
    }
    EXPECT_EQ(ForRange(0, {1, 1, 3, 3}), "Block Twin");
    EXPECT_EQ(ForRange(0, {3, 3, 1, 1}), "Block Twin"); // corners in either order
    // One row taller than Block's box, so the exact match fails.
    EXPECT_EQ(ForRange(0, {1, 1, 3, 4}), "");
    EXPECT_EQ(InRange(0, {0, 0, 10, 10}), "Block Twin Corner");
    // C3:D4 overlaps Block and Twin without containing them, so only Corner counts.
    EXPECT_EQ(InRange(0, {2, 2, 3, 3}), "Corner");
}

TEST_F(NameIndex, TheIndexFollowsRedefinitionDeletionAndReading)
{
    ASSERT_TRUE(Define(0, u"=B2:D4", u"Block"));
    ASSERT_TRUE(Define(0, u"=B2:D4", u"Twin"));
    ASSERT_TRUE(Define(0, u"=F6", u"Block")); // redefined: its old box goes
    // Block and Twin shared a box; taking Block out must leave Twin's entry there.
    EXPECT_EQ(At(0, 2, 2), "Twin");
    EXPECT_EQ(At(0, 5, 5), "Block");
    ASSERT_TRUE(Names().DeleteName(u"Twin"));
    EXPECT_EQ(At(0, 2, 2), "");

    // Read back from the stream, the names are indexed again.
    ASSERT_TRUE(Define(0, u"=A1:A3", u"Stack"));
    CSDoc& s = *m_wb->GetSheet(0);
    const auto bytes = calctest::Store([&](CArchive& ar) { Names().WriteAllItems(ar, *s.ctx()); });
    // Emptied first, so that whatever is found after loading can only come from the stream.
    Names().RemoveAllItems();
    EXPECT_EQ(At(0, 0, 1), "");
    calctest::Load(bytes, [&](CArchive& ar) {
        Names().ReadAllItems(ar, *s.ctx(), {m_wb->GetSheet(0), m_wb->GetSheet(1)});
    });
    EXPECT_EQ(At(0, 0, 1), "Stack");
    EXPECT_EQ(At(0, 5, 5), "Block");
}

TEST_F(NameIndex, MovedRowsAndSheetsMoveTheKeys)
{
    ASSERT_TRUE(Define(0, u"=B5:C9", u"Table"));
    ASSERT_TRUE(Define(0, u"=B1", u"Banner"));
    // Rows 0 and 1 are inserted across all columns: Table goes from rows 4-8 to 6-10, Banner from
    // row 0 to row 2.
    Names().ItemsAfterInsert(0, {0, 0, 255, 1}, false); // two rows above Table, at Banner
    EXPECT_EQ(At(0, 1, 4), "");
    EXPECT_EQ(At(0, 1, 6), "Table");
    EXPECT_EQ(At(0, 1, 2), "Banner");
    Names().ItemsAfterDelete(0, {0, 6, 255, 10}, false); // Table's rows go
    EXPECT_EQ(At(0, 1, 6), "");
    // The name itself outlives its cells: it can still be looked up, but has no area left to be
    // found by.
    EXPECT_EQ(Names().FindName(u"Table")->areas.GetCount(), 0);

    // A sheet inserted before the names' sheet moves them to the next index.
    ASSERT_TRUE(Define(1, u"=D4", u"Later"));
    ASSERT_TRUE(m_wb->InsertSheetNamed(u"First"));
    ASSERT_EQ(Names().FindName(u"Later")->sheet, 2);
    // Index 1 was Later's sheet and now holds the former sheet 0, so an entry left under the old
    // key would show up here.
    EXPECT_EQ(At(1, 3, 3), "");
    EXPECT_EQ(At(2, 3, 3), "Later");
    EXPECT_EQ(At(1, 1, 2), "Banner");
}

TEST_F(NameIndex, TheItemQueriesSeeNamesAndRangeItemsAlike)
{
    ASSERT_TRUE(Define(0, u"B2:C3", u"Box"));
    ASSERT_TRUE(Define(0, u"E5", u"Cell"));
    ASSERT_TRUE(Define(1, u"B2", u"Other"));
    // An item without a name, at column 6, row 6 of sheet 0; the listings below show it as "-".
    CSRegionNew* range = Names().CreateItemForRef(0, CCRCRef(BYTE(6), WORD(6)));
    ASSERT_NE(range, nullptr);

    // Positions: the names in name order, then the range items.
    ASSERT_EQ(Names().ItemCount(), 4u);
    std::string order;
    for (size_t i = 0; i < Names().ItemCount(); ++i) {
        CSRegionNew* item = Names().ItemAt(i);
        EXPECT_EQ(Names().IndexOfItem(item), int(i));
        auto* named = dynamic_cast<CSNamedRegion*>(item);
        order += (i ? " " : "") + (named ? booktest::U8(named->name) : std::string("-"));
    }
    EXPECT_EQ(order, "Box Cell Other -");
    EXPECT_EQ(Names().ItemAt(4), nullptr);
    EXPECT_EQ(Names().IndexOfItem(nullptr), -1);

    auto names = [](const std::vector<CSRegionNew*>& found) {
        std::string out;
        for (CSRegionNew* item : found) {
            auto* named = dynamic_cast<CSNamedRegion*>(item);
            out += (out.empty() ? "" : " ") + (named ? booktest::U8(named->name) : std::string("-"));
        }
        return out;
    };
    // Touching the range is enough here: {2, 2, 6, 6} meets Box only at C3. The sheet bounds
    // include both ends, and column 3 runs between Box and Cell without hitting either.
    const struct {
        CSRange range;
        int first, last;
        const char* expected;
    } cases[] = {
        {{2, 2, 6, 6}, 0, 0, "Box Cell -"},
        {{6, 6, 2, 2}, 0, 0, "Box Cell -"}, // reversed corners
        {{1, 1, 1, 1}, 0, 1, "Box Other"},
        {{1, 1, 1, 1}, 1, 1, "Other"},
        {{3, 0, 3, 10}, 0, 1, ""},
    };
    for (const auto& c : cases) {
        std::vector<CSRegionNew*> found;
        Names().FindItemsInRange(c.range, c.first, c.last, found);
        EXPECT_EQ(names(found), c.expected) << c.range.left << "," << c.range.top << " sheets " << c.first;
    }
    std::vector<CSRegionNew*> found;
    Names().FindItemsForRef(0, CCRegionRef(BYTE(0), WORD(0), BYTE(1), WORD(1)), found);
    EXPECT_EQ(names(found), "Box");

    // Only an item with an area of exactly the range moves; its formulas follow it.
    CSDoc& s = *m_wb->GetSheet(0);
    Enter(s, 1, 1, u"1");
    // D3 lies outside Box for now, so the sum is 1; it becomes Box's top left cell after the move.
    Enter(s, 3, 2, u"5");
    Enter(s, 0, 9, u"=SUM(Box)");
    EXPECT_EQ(Text(s, 0, 9), u"1");
    Names().MoveItemsInRange(0, {1, 1, 3, 3}, 2, 1); // not Box's box: nothing moves
    EXPECT_EQ(At(0, 1, 1), "Box");
    // Box's own corners, reversed. Two columns right and one row down turns {1, 1, 2, 2} into {3,
    // 2, 4, 3}.
    Names().MoveItemsInRange(0, {2, 2, 1, 1}, 2, 1);
    EXPECT_EQ(At(0, 1, 1), "");
    EXPECT_EQ(At(0, 3, 2), "Box");
    EXPECT_EQ(At(0, 4, 3), "Box");
    // The move shifts the name's area, not the cell contents, so SUM(Box) now reads the 5 that was
    // already in D3.
    Names().FindName(u"Box")->ReCalcAllDependents(*s.ctx());
    s.RecalculateAll();
    EXPECT_EQ(Text(s, 0, 9), u"5");
    // Moved off the sheet, an area keeps its place.
    Names().MoveItemsInRange(0, {3, 2, 4, 3}, -10, 0);
    // Ten columns left of column 3 would be column -7.
    EXPECT_EQ(At(0, 3, 2), "Box");

    Names().RemoveItemsInRange(0, {4, 4, 4, 4});
    EXPECT_FALSE(Names().HasName(u"Cell"));
    Names().RemoveItemsInRange(1, {6, 6, 6, 6}); // another sheet's
    // The range item sits at the same position but on sheet 0, so removal on sheet 1 must not
    // reach it.
    EXPECT_EQ(Names().GetRangeItemCount(), 1u);
    Names().RemoveItemsInRange(0, {6, 6, 6, 6});
    EXPECT_EQ(Names().GetRangeItemCount(), 0u);
    EXPECT_TRUE(Names().HasName(u"Box"));
    EXPECT_TRUE(Names().HasName(u"Other"));
}
