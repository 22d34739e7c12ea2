// A chart's own data ("Orvanta Spreadsheet Chart") pasted or dropped on the sheet window become
// an embedded chart over the workbook's cells, with no embedded object in the data.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "apps/qvcalc/views/tests/ChartDataTesting.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Puts a chart's data on the clipboard and pastes them into the grid as an embedded chart. The
// servers are registered once for the suite, and without them the tests are skipped. The clipboard
// is emptied before and after each test, and A1:A3 get a text and two numbers for the chart to
// read. ChartImageOnly draws the chart and leaves its range in m_range, with which the pasted
// chart's range is compared.
class ChartDataPaste : public ViewTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        frame.SetActiveView(view, FALSE);
        // The clipboard outlives a test, so data left by another one could be pasted here.
        OleSetClipboard(nullptr);
        sheet().SetCellText(0, 0, u"a");
        sheet().SetCellText(0, 1, u"4");
        sheet().SetCellText(0, 2, u"6");
    }
    void TearDown() override
    {
        OleSetClipboard(nullptr);
        ViewTest::TearDown();
    }
    CSObjectView& objects() { return dynamic_cast<CSObjectView&>(grid()); }
    COleDataSource* ChartImageOnly()
    {
        return viewtest::DrawChartImage(dynamic_cast<CSGridView&>(grid()), sheet(), m_range);
    }
    static inline bool s_ready = false;
    std::u16string m_range;
};

} // namespace

TEST_F(ChartDataPaste, TheChartsOwnDataPasteAsAnEmbeddedChartOverTheSameCells)
{
    COleDataSource* source = ChartImageOnly();
    ASSERT_NE(source, nullptr);
    ASSERT_FALSE(m_range.empty());
    // From here the clipboard holds the data source, so the test does not delete it.
    source->SetClipboard();
    EXPECT_TRUE(CSObjectView::CanPasteObject());
    grid().MoveToCell(POINT{3, 4});
    CQVOleRectItem* item = objects().PasteItemFromData(nullptr, false, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(objects().SheetItems().size(), 1u);
    EXPECT_EQ(objects().GetSelectedItem(), item);
    EXPECT_TRUE(objects().IsChartSelected());
    EXPECT_EQ(viewtest::ObjectChartRange(item->GetObjectUnknown()), m_range) << "the chart reads the cells it read";
    const CRect placed = CSObjectView::ContainerOf(item)->m_rect;
    // The object lands at the active cell, column 3 and row 4 counted from zero.
    EXPECT_EQ(placed.left, grid().CellRangeToRect(RECT{3, 4, 3, 4}).left);
    EXPECT_GT(placed.Width(), 0);
    // One undo step, as any pasted object.
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_TRUE(objects().SheetItems().empty());
}

TEST_F(ChartDataPaste, DataWithoutAChartOrAnObjectMakeNothing)
{
    auto* source = new COleDataSource;
    const char16_t text[] = u"plain";
    // Clipboard memory has to be movable, and the size includes the terminator that CF_UNICODETEXT
    // needs: 6 characters, 12 bytes.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(::GlobalLock(h), text, sizeof text);
    ::GlobalUnlock(h);
    // The block belongs to the data source now and is not freed by the test.
    source->CacheGlobalData(CF_UNICODETEXT, h);
    source->SetClipboard();
    EXPECT_FALSE(CSObjectView::CanPasteObject());
    EXPECT_EQ(objects().PasteItemFromData(nullptr, false, nullptr), nullptr);
    EXPECT_TRUE(objects().SheetItems().empty());
    EXPECT_NE(sheet().GetCurrentAction(), CSOBJ_INSERTED) << "no step for an object that was not made";
}
