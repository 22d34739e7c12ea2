// The sheet window's chart message: a chart over the box around the selection, as one step.
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "servers/qvchart/public/QVChartAutomation.h"

namespace {

// The chart servers are registered once for the whole suite. If that fails, s_ready stays false
// and each test is skipped rather than failed.
class InsertChart : public viewtest::ViewTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        // The base set-up runs before the skip, so the fixture is complete when it is torn down.
        ViewTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
    }
    static inline bool s_ready = false;
};

} // namespace

TEST_F(InsertChart, TheMessageMakesAChartOfTheKindBelowTheSelection)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(0, 1, u"1");
    sheet().SetCellText(1, 3, u"2");
    // Two ranges, A1:A2 and B3:B4, share no cell, so the chart can only be placed by the box
    // around both. That box ends at row index 3, hence the top edge at RowStart(4).
    grid().SelectRangeWithActive(RECT{0, 0, 0, 1}, POINT{0, 0});
    grid().AddRange(RECT{1, 2, 1, 3}, POINT{1, 2});
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_TRUE(stub);
    const size_t steps = sheet().GetUndoStackSize();
    EXPECT_EQ(::SendMessageW(hwnd(), WM_S_INSERT_CHART, 2, 0), 1);
    ASSERT_EQ(stub->count(), 1);
    // Below the box A1:B4, at its first column.
    const qvo::TPtr<qvo::I_base_object> chart = stub->Objects().at(0);
    const qvo::DRect r = qvo::query<qvo::I_anchor>(chart)->get_rect(stub->Context());
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(0, sheet()));
    EXPECT_EQ(r.y0, calcdraw::RowStart(4, sheet()));
    // The pointer comes with a reference that the test has to release. The type read from it is
    // the 2 sent as wParam.
    IQVChart* c = calcdraw::GetDrawingChart(chart, stub->Context());
    ASSERT_TRUE(c);
    qvChartType type{};
    c->get_ChartType(&type);
    EXPECT_EQ(int(type), 2);
    c->Release();
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    sheet().Undo();
    EXPECT_EQ(stub->count(), 0);
}
