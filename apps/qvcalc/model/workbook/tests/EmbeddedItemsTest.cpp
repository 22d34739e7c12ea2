// The workbook's own objects in a sheet window: the framework's item factory and the object
// items stand on the active sheet, an inserted object is placed at the current cell, closing as
// a server closes the objects active in place, and the older chart sheets take their item and
// give it back.
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "apps/qvcalc/model/workbook/tests/ChartDouble.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include <memory>

namespace {

using viewtest::ViewTest;

class EmbeddedItems : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        book->SetModifiedFlag(FALSE);
    }
    CSObjectView& objects() { return dynamic_cast<CSObjectView&>(grid()); }
    static CSCntrItem* Container(const CQVOleRectItem* item) { return CSObjectView::ContainerOf(item); }
    std::u16string Name(int n) { return std::u16string(book->GetSheetName(n).GetString()); }
};

// An object item whose object is a chart double.
class ChartObjectItem : public CSSpecialOleClientItem {
public:
    ChartObjectItem(COleDocument* doc, CQVOleItem* companion) : CSSpecialOleClientItem(doc, companion) {}
    IUnknown* GetObjectUnknown() const override { return chart.Object(); }
    booktest::ChartDouble chart;
};

TEST_F(EmbeddedItems, NewItemsStandOnTheActiveSheetAndChartsAreNeverBlank)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    book->SetActiveSheet(1);
    std::unique_ptr<CQVOleItem> companion(book->CreateOleItem());
    auto* made = dynamic_cast<CSCntrItem*>(companion.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_sheetIndex, 1);

    CSSpecialOleClientItem* item = book->NewSpecialItem();
    ASSERT_NE(Container(item), nullptr);
    EXPECT_EQ(Container(item)->m_sheetIndex, 1);
    POSITION pos = book->GetStartPosition();
    EXPECT_EQ(book->GetNextItem(pos), item);
    // Class-tagged as the native files know it.
    CRuntimeClass* tagged = CRuntimeClass::FromName(u"CSSpecialOleClientItem");
    ASSERT_EQ(tagged, RUNTIME_CLASS(CSSpecialOleClientItem));
    EXPECT_EQ(tagged->m_wSchema, UINT(1 | VERSIONABLE_SCHEMA));

    // The content's last reference gone: an object is blank, a chart never.
    auto* chart = new ChartObjectItem(book, new CSCntrItem(1));
    for (CQVOleRectItem* each : {static_cast<CQVOleRectItem*>(item), static_cast<CQVOleRectItem*>(chart)}) {
        each->AddDocumentRef();
        each->ReleaseDocumentRef();
    }
    EXPECT_TRUE(item->IsBlank());
    EXPECT_FALSE(chart->IsBlank());
    item->Delete(TRUE);
    chart->Delete(TRUE);
}

TEST_F(EmbeddedItems, AnInsertedObjectGoesInsideTheCurrentCellSelected)
{
    grid().SetActiveCell(POINT{2, 3});
    CSSpecialOleClientItem* item = book->NewSpecialItem();
    ASSERT_TRUE(book->OnCreateItem(item));
    const RECT cell = grid().CellRangeToRect(RECT{2, 3, 2, 3});
    const CRect expected(CPoint(cell.left + 1, cell.top + 1), CSCntrItem::DefaultRect(&sheet(), 2, 3).Size());
    EXPECT_EQ(Container(item)->m_rect, expected);
    EXPECT_EQ(Container(item)->m_startCell, CPoint(2, 3));
    EXPECT_EQ(objects().GetSelectedItem(), item);
    EXPECT_TRUE(book->IsModified());

    // Nothing to place, or an item of another kind: the caller deletes it.
    EXPECT_FALSE(book->OnCreateItem(nullptr));
    auto* plain = new CQVOleRectItem(book, nullptr);
    EXPECT_FALSE(book->OnCreateItem(plain));
    plain->Delete(TRUE);
}

TEST_F(EmbeddedItems, AWorkbookWithoutASheetWindowPlacesNothing)
{
    auto* alone = new CSWorkbook;
    ASSERT_TRUE(alone->OnNewDocument());
    CSSpecialOleClientItem* item = alone->NewSpecialItem();
    const CRect before = Container(item)->m_rect;
    EXPECT_FALSE(alone->OnCreateItem(item));
    EXPECT_EQ(Container(item)->m_rect, before);
    alone->OnCloseDocument();
}

TEST_F(EmbeddedItems, ClosingAsAServerClosesTheObjectsActiveInPlace)
{
    auto* item = book->NewSpecialItem();
    Container(item)->PlaceAtRect(&sheet(), CRect(grid().CellRangeToRect(RECT{1, 1, 2, 3})));
    frame.SetFocus();
    view->SetFocus();
    ASSERT_TRUE(item->DoVerb(0, view));
    ASSERT_TRUE(item->IsInPlaceActive());
    book->OnClose(OLECLOSE_NOSAVE);
    EXPECT_FALSE(item->IsInPlaceActive());
}

TEST_F(EmbeddedItems, AnOlderChartSheetTakesItsItemAndGivesItBack)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    ASSERT_TRUE(book->InsertSheetNamed(u"Third"));
    book->SetActiveSheet(1);
    auto* item = book->NewSpecialItem();
    const int sheets = book->GetSheetCount();
    ASSERT_NE(book->NewChartSheet(u"Plan", *item), nullptr);
    ASSERT_EQ(book->GetSheetCount(), sheets + 1);
    EXPECT_EQ(Name(0), u"Plan");
    EXPECT_TRUE(book->GetSheet(0)->IsChartSheet());
    EXPECT_EQ(Container(item)->m_sheetIndex, 0);
    EXPECT_EQ(book->GetChartSheetItem(0), item);
    EXPECT_EQ(book->GetChartSheetItem(1), nullptr); // a worksheet shows no chart
    EXPECT_EQ(book->GetActiveSheetIndex(), 0);

    // Refused, nothing changed: the chart sheet's own name, a name no sheet can have, and an
    // item that stands on a worksheet.
    EXPECT_FALSE(book->MoveChartToSheet(item, u"Plan"));
    EXPECT_FALSE(book->MoveChartToSheet(item, u""));
    auto* onSheet = book->NewSpecialItem();
    Container(onSheet)->m_sheetIndex = 2;
    EXPECT_FALSE(book->MoveChartToSheet(onSheet, u"Second"));
    EXPECT_EQ(book->GetSheetCount(), sheets + 1);
    EXPECT_EQ(Container(item)->m_sheetIndex, 0);

    // Back onto "Third": the chart sheet goes, the item and the worksheet keep together.
    ASSERT_TRUE(book->MoveChartToSheet(item, u"Third"));
    ASSERT_EQ(book->GetSheetCount(), sheets);
    const int third = book->FindSheetByName(u"Third");
    EXPECT_EQ(Container(item)->m_sheetIndex, third);
    EXPECT_EQ(Container(onSheet)->m_sheetIndex, 1);
    EXPECT_EQ(book->GetActiveSheetIndex(), third);
    EXPECT_FALSE(book->GetSheet(0)->IsChartSheet());
}

TEST_F(EmbeddedItems, AnItemFrameOfAnEmbeddedWorkbookIsItsLastView)
{
    // Not embedded and no template: no frame.
    EXPECT_EQ(book->OpenItemFrame(), nullptr);
    EXPECT_FALSE(book->IsFraming());
    book->m_bEmbedded = TRUE;
    EXPECT_EQ(book->OpenItemFrame(), view);
    EXPECT_NE(view->GetSpreadView(), nullptr) << "the sheet window initialised again";
    book->m_bEmbedded = FALSE;
}

} // namespace
