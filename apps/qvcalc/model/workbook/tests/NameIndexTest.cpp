// The defined names found by position: through the index of their boxes, which follows
// definition, redefinition, deletion, moved rows and moved sheets.
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

using booktest::BookTest;

namespace {

class NameIndex : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 2;
        m_wb = NewBook();
    }
    void TearDown() override
    {
        Close(m_wb);
        BookTest::TearDown();
    }
    CSNameManager& Names() { return m_wb->GetNameManager(); }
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
        EXPECT_EQ(any, !found.empty());
        return Joined(found);
    }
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
    EXPECT_EQ(ForRange(0, {1, 1, 3, 4}), "");
    EXPECT_EQ(InRange(0, {0, 0, 10, 10}), "Block Twin Corner");
    EXPECT_EQ(InRange(0, {2, 2, 3, 3}), "Corner");
}

TEST_F(NameIndex, TheIndexFollowsRedefinitionDeletionAndReading)
{
    ASSERT_TRUE(Define(0, u"=B2:D4", u"Block"));
    ASSERT_TRUE(Define(0, u"=B2:D4", u"Twin"));
    ASSERT_TRUE(Define(0, u"=F6", u"Block")); // redefined: its old box goes
    EXPECT_EQ(At(0, 2, 2), "Twin");
    EXPECT_EQ(At(0, 5, 5), "Block");
    ASSERT_TRUE(Names().DeleteName(u"Twin"));
    EXPECT_EQ(At(0, 2, 2), "");

    // Read back from the stream, the names are indexed again.
    ASSERT_TRUE(Define(0, u"=A1:A3", u"Stack"));
    CSDoc& s = *m_wb->GetSheet(0);
    const auto bytes = calctest::Store([&](CArchive& ar) { Names().WriteAllItems(ar, *s.ctx()); });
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
    Names().ItemsAfterInsert(0, {0, 0, 255, 1}, false); // two rows above Table, at Banner
    EXPECT_EQ(At(0, 1, 4), "");
    EXPECT_EQ(At(0, 1, 6), "Table");
    EXPECT_EQ(At(0, 1, 2), "Banner");
    Names().ItemsAfterDelete(0, {0, 6, 255, 10}, false); // Table's rows go
    EXPECT_EQ(At(0, 1, 6), "");
    EXPECT_EQ(Names().FindName(u"Table")->areas.GetCount(), 0);

    // A sheet inserted before the names' sheet moves them to the next index.
    ASSERT_TRUE(Define(1, u"=D4", u"Later"));
    ASSERT_TRUE(m_wb->InsertSheetNamed(u"First"));
    ASSERT_EQ(Names().FindName(u"Later")->sheet, 2);
    EXPECT_EQ(At(1, 3, 3), "");
    EXPECT_EQ(At(2, 3, 3), "Later");
    EXPECT_EQ(At(1, 1, 2), "Banner");
}
