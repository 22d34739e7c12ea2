/*
 * Checks container items in four areas: their stored forms, how each placement mode moves its
 * rectangle when rows grow, the default rectangle for a cell, and what placing an item tells the
 * workbook. The first three need at most a bare sheet and read the item's public members directly.
 * The last one needs an open workbook, whose recorded notifications are compared for two kinds of
 * item.
 */
#include "apps/qvcalc/model/objects/CntrItem.h"

#include "apps/qvcalc/model/sheet/ViewTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "support/qvcells/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<int> Rect(const CRect& r)
{
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

} // namespace

TEST(CntrItem, ANewItemAndItsStoredForms)
{
    CSCntrItem item;
    EXPECT_EQ(Rect(item.m_rect), (std::vector<int>{0, 0, 96, 96}));
    EXPECT_EQ(item.m_placement, 1);
    EXPECT_EQ(item.m_onSheet, 1);
    EXPECT_FALSE(item.m_positionPending);
    // The short form takes 12 + 16 + 40 = 68 bytes and starts with 0. An item on sheet 2 starts
    // with 1 and adds one byte at the end for the index, 69 in all.
    const std::vector<BYTE> first = calctest::Store([&](CArchive& ar) { item.Serialize(ar); });
    EXPECT_EQ(first.size(), 4u * 3 + 16 + 8 * 5);
    EXPECT_EQ(first[0], 0);
    CSCntrItem onThird(2);
    onThird.m_rect = CRect(1, 2, 3, 4);
    const std::vector<BYTE> third = calctest::Store([&](CArchive& ar) { onThird.Serialize(ar); });
    EXPECT_EQ(third.size(), first.size() + 1);
    EXPECT_EQ(third[0], 1);
    EXPECT_EQ(third.back(), 2);
    // Starts from an index other than the stored one, so a 2 afterwards can have come from nowhere
    // but the archive.
    CSCntrItem back(9);
    calctest::Load(third, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_sheetIndex, 2);
    EXPECT_EQ(Rect(back.m_rect), (std::vector<int>{1, 2, 3, 4}));
    // The short form carries no sheet index, so the 5 given at construction must survive the load.
    CSCntrItem fromFirst(5);
    calctest::Load(first, [&](CArchive& ar) { fromFirst.Serialize(ar); });
    EXPECT_EQ(fromFirst.m_sheetIndex, 5);
    // Leaves 66 of the 69 bytes, less than even the short form needs, so the load must run out of
    // data.
    std::vector<BYTE> cut(third.begin(), third.end() - 3);
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(cut, [&](CArchive& ar) { back.Serialize(ar); }); }),
              CArchiveException::endOfFile);
}

TEST(CntrItem, ModesFollowTheirCellsAfterRowsGrow)
{
    calctest::FormatTables tables;
    CSViewTable sheet(u"S");
    const int w = sheet.GetDefaultColumnWidth(), h = sheet.GetDefaultRowHeight();
    // With default sizes the top left corner lies 5 into column 1 and 3 into row 2, and the bottom
    // right corner 7 into column 3 and 4 into row 6.
    const CRect placed(w + 5, 2 * h + 3, 3 * w + 7, 6 * h + 4);
    CSCntrItem follow, corners, fixed;
    corners.m_placement = CSPLACE_CORNERS;
    fixed.m_placement = CSPLACE_FRAME;
    for (CSCntrItem* item : {&follow, &corners, &fixed})
        item->PlaceAtRect(&sheet, placed);
    EXPECT_EQ(follow.m_startCell, CPoint(1, 2));
    EXPECT_EQ(follow.m_startOffset, CPoint(5, 3));
    sheet.SetRowHeight(0, h + 10); // above the object
    sheet.SetRowHeight(4, h + 20); // inside it
    for (CSCntrItem* item : {&follow, &corners, &fixed})
        item->UpdatePosition(&sheet);
    // Growth of 10 above shifts top and bottom alike, so the height stays 4 * h + 1.
    EXPECT_EQ(Rect(follow.m_rect), (std::vector<int>{w + 5, 2 * h + 13, 3 * w + 7, 6 * h + 14}));
    // Both corners stay on their cells: the top moves by 10, the bottom by 10 + 20 because row 4
    // lies between them.
    EXPECT_EQ(Rect(corners.m_rect), (std::vector<int>{w + 5, 2 * h + 13, 3 * w + 7, 6 * h + 34}));
    EXPECT_EQ(Rect(fixed.m_rect), Rect(placed));
    CSCntrItem pending;
    pending.UpdatePosition(nullptr);
    EXPECT_TRUE(pending.m_positionPending);
}

TEST(CntrItem, DefaultRectangleFitsTheBlockOnTheSheet)
{
    calctest::FormatTables tables;
    CSViewTable sheet(u"S");
    EXPECT_EQ(Rect(CSCntrItem::DefaultRect(nullptr, 0, 0)), (std::vector<int>{0, 0, 288, 192}));
    const int w = sheet.GetDefaultColumnWidth(), h = sheet.GetDefaultRowHeight();
    // From cell 1, 1 the block covers columns 1 to 5 and rows 1 to 10, with left and top moved in
    // by one.
    EXPECT_EQ(Rect(CSCntrItem::DefaultRect(&sheet, 1, 1)), (std::vector<int>{w + 1, h + 1, 6 * w, 11 * h}));
    // Five columns from 254 and ten rows from 65534 would run past the last cell, so the block
    // moves back to start at column 251 and row 65526, ending at 255 and 65535.
    const CRect last = CSCntrItem::DefaultRect(&sheet, 254, 65534);
    EXPECT_EQ(last.left, LONG(251 * w + 1));
    EXPECT_EQ(last.top, LONG(65526 * h + 1));
}

using ContainerPlacing = booktest::BookTest;

// A field placed on a sheet may stand on another page: the workbook recalculates its page
// items; any other object only marks the workbook modified.
TEST_F(ContainerPlacing, APlacedFieldBringsTheWorkbooksPageItemsUpToDate)
{
    auto* book = new booktest::ItemsBook;
    CSDoc* sheet = book->GetSheet(0);
    auto* field = new CQVCell(book, new CSCntrItem(0), u"Field1");
    auto* plain = new CQVOleRectItem(book, new CSCntrItem(0));
    const struct {
        const char* what;
        CQVOleRectItem* item;
        bool pageItems;
    } cases[] = {{"a field", field, true}, {"an object", plain, false}};
    for (const auto& c : cases) {
        auto* container = dynamic_cast<CSCntrItem*>(c.item->GetOleItem());
        ASSERT_NE(container, nullptr) << c.what;
        // Both the record and the modified flag are reset for each case, otherwise the second case
        // would pass or fail on what the first one left.
        book->heard.clear();
        book->SetModifiedFlag(FALSE);
        container->PlaceAtRect(sheet, CRect(10, 20, 110, 60));
        EXPECT_EQ(std::count(book->heard.begin(), book->heard.end(), DRT_PAGE), c.pageItems ? 1 : 0) << c.what;
        EXPECT_EQ(book->heard.size(), c.pageItems ? 1u : 0u) << c.what;
        EXPECT_TRUE(book->IsModified()) << c.what;
        EXPECT_EQ(Rect(container->m_rect), (std::vector<int>{10, 20, 110, 60})) << c.what;
    }
    field->Delete(TRUE);
    plain->Delete(TRUE);
    Close(book);
}
