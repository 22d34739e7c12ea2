// The mouse over a table: presses in the row margin, the column band and on cells, border drags
// through the window's message queue, drag selections and the cursors.
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <memory>
#include <set>

namespace {

struct TableDeleter {
    void operator()(CTable* t) const { t->Release(); }
};
using TablePtr = std::unique_ptr<CTable, TableDeleter>;

// rows x columns cells of width 100 and height 100, no contents.
TablePtr Grid(int rows, int columns)
{
    TablePtr t(new CTable);
    for (int r = 0; r < rows; ++r) {
        auto* row = new TableRow(t.get(), 100);
        t->m_rows.push_back(row);
        for (int c = 0; c < columns; ++c)
            row->AddItem(new CTableItemCell(row, 100));
    }
    return t;
}

// The selected cells as (row, column) pairs.
std::set<std::pair<int, int>> Selected(const CTable& t)
{
    std::set<std::pair<int, int>> out;
    for (CTableItem* item : t.m_selection) {
        const POINT at = t.FindItem(item->GetCell());
        out.insert({int(at.y), int(at.x)});
    }
    return out;
}

std::set<std::pair<int, int>> Columns(int rows, std::initializer_list<int> columns)
{
    std::set<std::pair<int, int>> out;
    for (int r = 0; r < rows; ++r)
        for (int c : columns)
            out.insert({r, c});
    return out;
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class TableTracking : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        TestInputResetForTesting();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = u"QvTableTrackingTest";
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(0, u"QvTableTrackingTest", u"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        m_wnd.Attach(h);
        tracker.m_pWnd = &m_wnd;
        tracker.m_pCurTable = table.get();
    }
    void TearDown() override
    {
        TestPumpMessages();
        DestroyWindow(m_wnd.Detach());
        TestInputResetForTesting();
        WriteTest::TearDown();
    }
    // Queues a drag from (x, y) by (dx, dy) client pixels ending with the button up, or with
    // Escape; the cursor stands at the start.
    void QueueDrag(int x, int y, int dx, int dy, bool escape)
    {
        const HWND h = m_wnd.m_hWnd;
        PostMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx / 2, y + dy / 2));
        // Not the view's: dispatched on the way.
        PostMessageW(h, WM_TIMER, 7, 0);
        PostMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y + dy));
        if (escape)
            PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
        else
            PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
        POINT start{x, y};
        ClientToScreen(m_wnd.m_hWnd, &start);
        SetCursorPos(start.x, start.y);
    }

    TablePtr table = Grid(3, 4);
    TableTracker tracker;
    CWnd m_wnd;
};

} // namespace

TEST_F(TableTracking, PressesInTheMarginTheBandAndOnCells)
{
    // The row margin ends at x = 2.
    EXPECT_TRUE(tracker.OnLeftButtonDown(0, 2, 150));
    EXPECT_EQ(Selected(*table), (std::set<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
    EXPECT_FALSE(tracker.OnLeftButtonDown(0, 3, 150));
    EXPECT_EQ(Selected(*table), (std::set<std::pair<int, int>>{{1, 0}}));
    // Ctrl adds a cell, and a second Ctrl press on it takes it away again.
    EXPECT_FALSE(tracker.OnLeftButtonDown(8, 250, 250));
    EXPECT_EQ(Selected(*table), (std::set<std::pair<int, int>>{{1, 0}, {2, 2}}));
    tracker.OnLeftButtonDown(8, 250, 250);
    EXPECT_EQ(Selected(*table), (std::set<std::pair<int, int>>{{1, 0}}));
    // The column band: 14 into the first row, above the table included.
    EXPECT_TRUE(tracker.OnLeftButtonDown(0, 150, -30));
    EXPECT_EQ(Selected(*table), Columns(3, {1}));
    EXPECT_TRUE(tracker.OnLeftButtonDown(8, 350, 14));
    EXPECT_EQ(Selected(*table), Columns(3, {1, 3}));
    // Outside the table: nothing selected.
    EXPECT_FALSE(tracker.OnLeftButtonDown(0, 500, 500));
    EXPECT_TRUE(table->m_selection.empty());

    // A part continuing the table from row 1: no column band; the margin selects the rows
    // under the pointer.
    tracker.m_nFirstRow = 1;
    EXPECT_TRUE(tracker.OnLeftButtonDown(0, 0, 150));
    EXPECT_EQ(Selected(*table), (std::set<std::pair<int, int>>{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_FALSE(tracker.OnLeftButtonDown(0, 150, 10));
    EXPECT_EQ(Selected(*table), (std::set<std::pair<int, int>>{{1, 1}}));
}

TEST_F(TableTracking, RightPressSelectsTheCellUnlessItIsSelectedAlready)
{
    table->SelectRow(0);
    EXPECT_FALSE(tracker.OnRightButtonDown(0, 150, 50));
    EXPECT_EQ(Selected(*table), Columns(1, {0, 1, 2, 3}));
    EXPECT_FALSE(tracker.OnRightButtonDown(0, 150, 150));
    EXPECT_EQ(Selected(*table), (std::set<std::pair<int, int>>{{1, 1}}));
}

TEST_F(TableTracking, DraggingARowsBottomMakesItAtLeastAndEscapeChangesNothing)
{
    // The bottom edge of row 0 is at 100 (38 pixels at 96 dpi); a 20-pixel drag down.
    QueueDrag(50, 38, 0, 20, false);
    EXPECT_TRUE(tracker.OnLeftButtonDown(0, 150, 99));
    TableRow* row = table->GetRow(0);
    EXPECT_EQ(row->m_nRule, TableRow::AtLeast);
    EXPECT_EQ(row->m_nHeight, 100 + TableHitScale().Length(20, FALSE));
    EXPECT_EQ(row->m_nMinHeight, row->m_nHeight);
    EXPECT_EQ(TableHitScale().Length(20, FALSE), 53);
    // The button-up goes back to the window for the view's own handling.
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, m_wnd.m_hWnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(GetCapture(), nullptr);

    QueueDrag(50, 76, 0, 30, true);
    EXPECT_TRUE(tracker.OnLeftButtonDown(0, 150, 250));
    EXPECT_EQ(table->GetRow(1)->m_nRule, TableRow::Auto);
    EXPECT_EQ(table->GetRow(1)->m_nHeight, 100);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(table->CheckGrid());
}

TEST_F(TableTracking, DraggingACellsRightEdgeMovesTheBoundaryInItsRun)
{
    // Row 2's boundary at 100 is gone (a cell of 200): the run stops above it.
    TableRow* last = table->GetRow(2);
    last->m_items[0]->SetWidth(200);
    delete last->m_items[1];
    last->m_items.erase(last->m_items.begin() + 1);
    QueueDrag(37, 20, 10, 0, false);
    EXPECT_TRUE(tracker.OnLeftButtonDown(0, 99, 150));
    const int moved = TableHitScale().Length(10, TRUE);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(table->GetRow(r)->m_items[0]->GetWidth(), 100 + moved) << r;
        EXPECT_EQ(table->GetRow(r)->m_items[1]->GetWidth(), 100 - moved) << r;
    }
    EXPECT_EQ(last->m_items[0]->GetWidth(), 200);
    // Past the right neighbour's minimum width: held at it (1 without content).
    table->MoveColumnBorder(table->GetRow(0)->m_items[0]->GetCell(), 100 + moved, 500);
    EXPECT_EQ(table->GetRow(0)->m_items[1]->GetWidth(), 10);
    EXPECT_TRUE(table->CheckGrid());
}

TEST_F(TableTracking, ABoundaryOfACellCoveringThreeRowsMovesOnceInAllThree)
{
    TablePtr merged(new CTable);
    std::vector<CTableItemCell*> cells;
    for (int r = 0; r < 3; ++r) {
        auto* row = new TableRow(merged.get(), 100);
        merged->m_rows.push_back(row);
        if (r == 0) {
            cells.push_back(new CTableItemCell(row, 100));
            row->AddItem(cells.back());
        } else {
            row->AddItem(new CTableItemRef(row, cells[0]));
        }
        row->AddItem(new CTableItemCell(row, 100));
    }
    merged->MoveColumnBorder(cells[0], 100, 30);
    EXPECT_EQ(cells[0]->GetWidth(), 130);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(merged->GetRow(r)->m_items[1]->GetWidth(), 70) << r;
    EXPECT_TRUE(merged->CheckGrid());
}

TEST_F(TableTracking, DragSelectionsFollowThePointer)
{
    // Columns: 1 to 3, then back to 2.
    tracker.BeginDrag(nullptr, 150, 10);
    EXPECT_EQ(tracker.m_bColumnDrag, 1);
    EXPECT_TRUE(tracker.DragTo(350, 10));
    EXPECT_EQ(Selected(*table), Columns(3, {1, 2, 3}));
    EXPECT_TRUE(tracker.DragTo(250, 200));
    EXPECT_EQ(Selected(*table), Columns(3, {1, 2}));
    EXPECT_FALSE(tracker.DragTo(260, 10));

    // Rows on a part shown from row 1: counted from that row.
    tracker.m_nFirstRow = 1;
    tracker.BeginDrag(nullptr, 0, 50);
    EXPECT_EQ(tracker.m_bColumnDrag, 0);
    EXPECT_TRUE(tracker.DragTo(0, 150));
    EXPECT_EQ(Selected(*table), (std::set<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}));
}

TEST_F(TableTracking, CursorsOverTheTable)
{
    struct Case {
        bool ctrl;
        int x, y;
        BOOL found;
        UINT id;
    } cases[] = {
        {false, 1, 150, TRUE, 14274}, {true, 1, 150, TRUE, 14275},  {false, 150, 150, FALSE, 0},
        {true, 150, 150, TRUE, 14271}, {false, 99, 150, TRUE, 14272}, {false, 150, 99, TRUE, 14273},
        {false, 150, 10, TRUE, 14276}, {true, 150, -5, TRUE, 14277},  {false, 150, 20, FALSE, 0},
        {false, 500, 500, FALSE, 0},
    };
    SetFocus(m_wnd.m_hWnd);
    for (const Case& c : cases) {
        TestInputKey(VK_CONTROL, c.ctrl ? TRUE : FALSE);
        TestPumpMessages();
        UINT id = 0;
        EXPECT_EQ(tracker.GetCursor(id, c.x, c.y), c.found) << c.x << "," << c.y;
        if (c.found) {
            EXPECT_EQ(id, c.id) << c.x << "," << c.y;
        }
    }
    TestInputKey(VK_CONTROL, FALSE);
}
