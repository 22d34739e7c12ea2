// Geometry of the grid: position maps, hit tests, freezing, scrolling by steps, pages, scroll
// bars, zoom, automatic scrolling and panning, and the view-state record.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/ranges/RangeList.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/UserTypes.h"

#include <functional>
#include <vector>

namespace {

using viewtest::ViewTest;

class Geometry : public ViewTest {};

TEST_F(Geometry, MapsFillThePaneAndBordersGoToTheEarlierIndex)
{
    CSGridView& g = grid();
    // 500 x 300 less the 40 x 20 headers, default cells 80 x 20: the windows reach past the edge.
    EXPECT_EQ(g.ColumnMap().m_nFirst, 0);
    EXPECT_EQ(g.ColumnMap().m_nLast, 5);
    EXPECT_EQ(g.RowMap().m_nLast, 14);
    const struct {
        int y;
        int row;
    } hits[] = {{0, 0}, {20, 0}, {21, 1}, {60, 2}, {61, 3}, {g.RowMap().Span(), 14}};
    for (const auto& h : hits)
        EXPECT_EQ(g.RowAtPosition(h.y), h.row) << "y " << h.y;
    // A hidden row gets no pixels: its neighbours share a border, which goes to the row above.
    CSRangeNode hidden(&sheet(), CSRange{0, 3, 255, 3});
    sheet().HideRows(hidden);
    g.RecalcRowMaps();
    int top = 0, bottom = 0;
    g.GetRowExtent(3, &top, &bottom);
    EXPECT_EQ(top, bottom);
    EXPECT_EQ(g.RowAtPosition(60), 2);
    EXPECT_EQ(g.RowAtPosition(61), 4);
    // Window pixels: the header strip is above the cells.
    EXPECT_EQ(g.CellAtClientPoint(POINT{41, 21}).x, 0);
    EXPECT_EQ(g.CellAtClientPoint(POINT{121, 41}).x, 1);
    EXPECT_EQ(g.PaneAtPoint(POINT{10, 10}), 0);
}

TEST_F(Geometry, FrozenRowsBoundScrollingAndOffsetTheBar)
{
    CSGridView& g = grid();
    const int rows[2] = {0, 2};
    g.SetFrozenPanes(nullptr, rows);
    EXPECT_TRUE(g.HasFrozenRows());
    // A second freeze while frozen changes nothing.
    const int other[2] = {0, 5};
    g.SetFrozenPanes(nullptr, other);
    EXPECT_EQ(g.FrozenRowMap().m_nLast, 2);
    EXPECT_EQ(g.RowMap().m_nFirst, 3);
    g.SetFirstRow(4, 0);
    g.ScrollRows(-5);
    EXPECT_EQ(g.RowMap().m_nFirst, 3);
    g.SetFirstRow(10, 0);
    EXPECT_EQ(::GetScrollPos(hwnd(), SB_VERT), 7);
    // A point in the frozen band maps through the frozen map, one below it through the scrolling one.
    EXPECT_EQ(g.RowAtPosition(g.ClientToSheetY(21 + 20)), 1);
    EXPECT_EQ(g.RowAtPosition(g.ClientToSheetY(21 + 60)), 10);
    EXPECT_EQ(g.PaneAtPoint(CellCenter(1, 1)), 0);
    // Unfreezing first, then freezing again works.
    g.SetFrozenPanes(nullptr, nullptr);
    g.SetFrozenPanes(nullptr, other);
    EXPECT_EQ(g.FrozenRowMap().m_nLast, 5);
}

TEST_F(Geometry, PagesKeepTheLastWholeRowAndCellsScrollUntilWhole)
{
    CSGridView& g = grid();
    // Row 14 is cut off at the bottom: the next page starts at row 13, the last whole row.
    g.PageRows(1);
    EXPECT_EQ(g.RowMap().m_nFirst, 13);
    // Paging back makes the old top row the new bottom row.
    g.PageRows(-1);
    EXPECT_EQ(g.GetFullyVisibleRange(0).bottom, 13);
    g.SetFirstRow(0, 0);
    // The partly visible last column scrolls until it is whole at the right edge.
    g.ScrollCellIntoView(POINT{5, 0});
    int left = 0, right = 0;
    g.ColumnMap().GetSpan(5, &left, &right);
    EXPECT_LE(right, g.ColumnMap().GetExtent());
    EXPECT_EQ(g.ColumnMap().m_nFirst, 1);
    // A row taller than the pane is alone in its window.
    sheet().SetRowHeight(40, 600);
    g.RecalcRowMaps();
    CSDataViewMap& rows = const_cast<CSDataViewMap&>(g.RowMap());
    rows.FillTo(40);
    EXPECT_EQ(rows.m_nFirst, 40);
}

TEST_F(Geometry, ZoomConvertsWindowToSheetPixels)
{
    CSGridView& g = grid();
    g.SetViewOptions(g.GetOptionMask(), g.GetOptionValues() & ~DWORD(0x6)); // no headers
    sheet().SetZoom(200);
    g.SetupZoom(nullptr);
    g.RecalcAllMaps();
    EXPECT_EQ(g.GetScaleX(), 192);
    EXPECT_EQ(g.ClientToSheetX(400), 200);
    EXPECT_EQ(g.ColumnAtPosition(g.ClientToSheetX(400)), 2);
    EXPECT_EQ(g.LogicalToDeviceX(80), 160);
}

// The conversions between cells, sheet pixels and window pixels agree at 200 %, scrolled.
TEST_F(Geometry, CellSheetAndWindowRectanglesAgreeWhenZoomed)
{
    CSGridView& g = grid();
    sheet().SetZoom(200);
    g.SetupZoom(nullptr);
    g.RecalcAllMaps();
    g.ScrollColumns(2);
    g.ScrollRows(3);
    const RECT cell = g.CellToClientRect(0, POINT{3, 5});
    const RECT range = g.RangeToClientRect(RECT{3, 5, 3, 5}, 0);
    EXPECT_TRUE(EqualRect(&cell, &range));
    const RECT sheetRect = g.ClientRectToSheetRect(cell);
    int left = 0, right = 0, top = 0, bottom = 0;
    g.GetColumnExtent(3, &left, &right);
    g.GetRowExtent(5, &top, &bottom);
    EXPECT_EQ(sheetRect.left, left);
    EXPECT_EQ(sheetRect.top, top);
    EXPECT_EQ(sheetRect.right - sheetRect.left, (cell.right - cell.left) / 2);
    const POINT back = g.SheetPointToClient(0, POINT{left, top});
    EXPECT_EQ(back.x, cell.left);
    EXPECT_EQ(back.y, cell.top);
}

TEST_F(Geometry, AThumbReleasedScrollsOnceAndEndScrollAloneDoesNothing)
{
    CSGridView& g = grid();
    g.OnVScroll(SB_THUMBTRACK, 5);
    g.OnVScroll(SB_THUMBTRACK, 30);
    EXPECT_EQ(g.RowMap().m_nFirst, 0);
    g.OnVScroll(SB_ENDSCROLL, 0);
    EXPECT_EQ(g.RowMap().m_nFirst, 0);
    // The release takes the last tracked position, not the one it carries.
    g.OnVScroll(SB_THUMBPOSITION, 2);
    EXPECT_TRUE(g.RowMap().ContainsIndex(30));
    EXPECT_LT(g.RowMap().m_nLast, 32);
    const int first = g.RowMap().m_nFirst;
    g.OnVScroll(SB_ENDSCROLL, 0);
    EXPECT_EQ(g.RowMap().m_nFirst, first);
    g.OnVScroll(SB_LINEDOWN, 3);
    EXPECT_EQ(g.RowMap().m_nFirst, first + 3);
}

TEST_F(Geometry, AutoScrollStepsGrowWithTheDistanceAndPanFollowsThePointer)
{
    CSGridView& g = grid();
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    const struct {
        int beyond;
        int step;
    } cases[] = {{5, 1}, {20, 10}, {30, 20}};
    for (const auto& c : cases) {
        g.SetFirstColumn(0, 0);
        g.AutoScroll(POINT{client.right - 1 + c.beyond, 100});
        EXPECT_EQ(g.ColumnMap().m_nFirst, c.step) << c.beyond;
        EXPECT_NE(g.GetScrollTimer(), 0u);
    }
    g.AutoScroll(CellCenter(g.ColumnMap().m_nFirst, 2));
    EXPECT_EQ(g.GetScrollTimer(), 0u);
    // Pan: a step per 20 pixels from the anchor, toward zero.
    g.OnMButtonDown(0, 100, 100);
    ASSERT_TRUE(g.IsPanMode());
    const int row = g.RowMap().m_nFirst;
    g.AutoScroll(POINT{100, 145});
    EXPECT_EQ(g.RowMap().m_nFirst, row + 2);
    g.AutoScroll(POINT{100, 119});
    EXPECT_EQ(g.RowMap().m_nFirst, row + 2);
    g.OnMButtonDown(0, 100, 100);
    EXPECT_FALSE(g.IsPanMode());
    EXPECT_EQ(g.GetScrollTimer(), 0u);
}

TEST_F(Geometry, TheViewStateRoundTripsAndABadRecordChangesNothing)
{
    CSGridView& g = grid();
    const int cols[2] = {0, 1};
    g.SetFrozenPanes(cols, nullptr);
    g.SetFirstRow(7, 0);
    g.SelectRange(RECT{3, 3, 1, 1});
    g.AddRange(RECT{5, 9, 6, 12}, POINT{6, 12});
    const std::vector<BYTE> state = g.SaveViewState();

    g.SelectRange(RECT{0, 0, 0, 0});
    g.SetActiveCell(POINT{0, 0});
    g.SetFrozenPanes(nullptr, nullptr);
    g.SetFirstRow(0, 0);
    ASSERT_TRUE(g.LoadViewState(state));
    ASSERT_EQ(g.CountRanges(), 2);
    EXPECT_EQ(g.GetRangeList()[1].range.bottom, 12);
    EXPECT_EQ(g.GetActiveCell().y, 12);
    EXPECT_TRUE(g.HasFrozenColumns());
    EXPECT_EQ(g.RowMap().m_nFirst, 7);
    EXPECT_EQ(g.SaveViewState(), state);

    // Damaged records: short, a count beyond the bytes left, a cell outside the sheet, a
    // frozen range outside it.
    std::vector<std::vector<BYTE>> bad;
    bad.emplace_back(state.begin(), state.begin() + 10);
    bad.push_back(state);
    bad.back()[0] = 0xFF;
    bad.back()[1] = 0xFF;
    bad.push_back(state);
    bad.back()[4 + 3 * 4 - 1] = 0x7F; // the first range's bottom row
    bad.push_back(state);
    bad.back()[bad.back().size() - 4 * 6 - 1] = 0x7F; // the frozen column map's last
    g.SelectRange(RECT{2, 2, 2, 2});
    for (const auto& b : bad) {
        EXPECT_FALSE(g.LoadViewState(b));
        EXPECT_EQ(g.CountRanges(), 1);
        EXPECT_EQ(g.GetRangeList()[0].range.left, 2);
    }
}

TEST_F(Geometry, ARenderStateComesBackExactly)
{
    CSGridView& g = grid();
    const int rows[2] = {0, 1};
    g.SetFrozenPanes(nullptr, rows);
    g.SetFirstRow(9, 0);
    g.SetFirstColumn(2, 0);
    g.SelectRangeWithActive(RECT{3, 10, 4, 12}, POINT{4, 11});
    const std::vector<BYTE> before = g.SaveViewState();
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 7, 9, nullptr);
    const std::vector<BYTE> block = g.SaveRenderState(dc);
    EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
    // The picture's paint may move anything; the block puts it back.
    g.SetFrozenPanes(nullptr, nullptr);
    g.SelectRange(RECT{0, 0, 0, 0});
    g.SetFirstRow(0, 0);
    ASSERT_TRUE(g.RestoreRenderState(dc, block));
    EXPECT_EQ(g.SaveViewState(), before);
    EXPECT_EQ(g.RowMap().m_nFirst, 9);
    EXPECT_EQ(g.GetActiveCell().y, 11);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 7);
    EXPECT_EQ(origin.y, 9);
    // A damaged block changes nothing.
    std::vector<BYTE> cut(block.begin(), block.end() - 3);
    g.SelectRange(RECT{1, 1, 1, 1});
    EXPECT_FALSE(g.RestoreRenderState(dc, cut));
    EXPECT_EQ(g.GetRangeList().back().range.left, 1);
    DeleteDC(dc);
}

} // namespace

namespace {

// Selection, scrolling and size changes mark the workbook modified only while it asks for it.
TEST_F(Geometry, ViewChangesMarkTheWorkbookOnlyWhenItAsks)
{
    CSGridView& g = grid();
    struct Change {
        const char* what;
        std::function<void()> run;
    };
    const Change changes[] = {
        {"scrolling rows", [&] { g.ScrollRows(3); }},
        {"scrolling columns", [&] { g.ScrollColumns(2); }},
        {"moving the active cell", [&] { g.MoveToCell(POINT{4, 7}); }},
        {"adding a range", [&] { g.AddRange(RECT{6, 1, 7, 2}, POINT{6, 1}); }},
        {"resizing the window", [&] { ::SetWindowPos(hwnd(), nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER); }},
        {"paging rows", [&] { g.PageRows(1); }},
        {"paging columns", [&] { g.PageColumns(1); }},
        {"starting the pane at a row", [&] { g.SetFirstRow(g.RowMap().m_nFirst + 5, 0); }},
        {"starting the pane at a column", [&] { g.SetFirstColumn(g.ColumnMap().m_nFirst + 2, 0); }},
    };
    for (bool asks : {false, true}) {
        book->SetViewChangeFlag(asks);
        for (const Change& c : changes) {
            book->SetModifiedFlag(FALSE);
            c.run();
            EXPECT_EQ(book->IsModified() != FALSE, asks) << c.what << (asks ? " with" : " without") << " the flag";
        }
    }
    book->SetViewChangeFlag(false);
}

} // namespace
