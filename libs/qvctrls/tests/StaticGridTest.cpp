// The static grid: scroll bars, presses, keys and the default cell drawing.
#include "libs/qvctrls/grid/StaticGrid.h"

#include "CtrlTestSupport.h"

namespace {

using ctrltest::Received;

// Fixture with a recording parent and a grid that each test creates itself through Make, so
// options can be set before the window exists.
class StaticGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.Make(600, 600));
        ctrltest::g_received.clear();
    }
    void TearDown() override
    {
        // The child goes before its parent. The pump then delivers what is still queued, and the
        // record is cleared last so that none of it reaches the next test.
        m_grid.DestroyWindow();
        m_parent.DestroyWindow();
        TestPumpMessages();
        ctrltest::g_received.clear();
    }
    // Creates the grid with control id 10023, the value expected later as the last field of each
    // notification, and then calls UpdateUI so that the checks see an updated control.
    void Make(CRect rect = CRect(0, 0, 200, 150))
    {
        ASSERT_TRUE(m_grid.Create(u"", WS_CHILD | WS_VISIBLE, rect, &m_parent, 10023));
        m_grid.UpdateUI();
    }
    // Takes the selection and double-click notifications out of the record in order of arrival.
    // The whole record is emptied, so a second call returns just what came in between.
    std::vector<Received> Selections()
    {
        std::vector<Received> out;
        for (const Received& r : ctrltest::g_received)
            if (r.msg == SGN_SELCHANGE || r.msg == SGN_DBLCLK)
                out.push_back(r);
        ctrltest::g_received.clear();
        return out;
    }
    ctrltest::LogWnd m_parent;
    CStaticGrid m_grid;
};

TEST_F(StaticGridTest, BothBarsWhenTheWindowIsSmallerThanTheCells)
{
    Make();
    EXPECT_EQ(m_grid.PitchX(), 36);
    int lo = 0, hi = 0;
    CRect client;
    // The client size is read after creation because scroll bars take room from it. The range is
    // the number of cells that don't fit whole: a client 184 wide shows 184 / 36 = 5 of 10
    // columns, which leaves 5.
    m_grid.GetClientRect(&client);
    m_grid.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 10 - client.Width() / 36);
    m_grid.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 10 - client.Height() / 36);
    m_grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(m_grid.GetScrollPos(SB_VERT), 0) << "no page size set";
    m_grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(m_grid.GetScrollPos(SB_VERT), 1);
    m_grid.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(m_grid.GetScrollPos(SB_VERT), 0);
}

TEST_F(StaticGridTest, PressesSelectCellsInsideTheGrid)
{
    // Set before Make, so the window is created with a grid of 3 by 2 cells, 108 by 72 pixels in a
    // larger window.
    m_grid.GetOptions().columns = 3;
    m_grid.GetOptions().rows = 2;
    Make(CRect(0, 0, 300, 300));
    auto press = [&](int x, int y) {
        TestInputResetForTesting(); // no double click with an earlier press
        TestInputMouseAt(m_grid.m_hWnd, WM_LBUTTONDOWN, x, y);
        TestInputMouseAt(m_grid.m_hWnd, WM_LBUTTONUP, x, y);
        TestPumpMessages();
        return Selections();
    };
    // 40 / 36 is 1 both ways, so the cell is row 1 * 3 columns + column 1 = 4.
    EXPECT_EQ(press(40, 40), (std::vector<Received>{{SGN_SELCHANGE, 4, 10023}}));
    EXPECT_EQ(press(40, 40), (std::vector<Received>{{SGN_SELCHANGE, 4, 10023}})) << "again for the same cell";
    // 120 / 36 gives column 3 where the last is 2, and below 80 / 36 gives row 2 where the last is
    // 1. Without the column check the first press would run over into the next row's cells.
    EXPECT_TRUE(press(120, 10).empty()) << "right of the last column";
    EXPECT_TRUE(press(10, 80).empty()) << "below the last row";
    // The reset keeps the first press from pairing with an earlier one; the next two then form the
    // double click themselves.
    TestInputResetForTesting();
    TestInputMouseAt(m_grid.m_hWnd, WM_LBUTTONDOWN, 5, 5);
    TestInputMouseAt(m_grid.m_hWnd, WM_LBUTTONUP, 5, 5);
    TestInputMouseAt(m_grid.m_hWnd, WM_LBUTTONDOWN, 5, 5); // within the double-click time
    TestPumpMessages();
    // Just the last notification is compared, since the presses before it may report a selection
    // as well.
    EXPECT_EQ(Selections().back(), (Received{SGN_DBLCLK, 0, 10023}));
}

TEST_F(StaticGridTest, SetCellScrollsTheCellIntoView)
{
    Make();
    EXPECT_EQ(m_grid.GetScrollPos(SB_VERT), 0) << "no selection: no scrolling";
    // Cell 95 is row 9, column 5. A window 150 high shows at most four whole rows of 36, so the
    // grid has to scroll to reach it.
    m_grid.SetCell(95);
    EXPECT_EQ(m_grid.GetOptions().selected, 95);
    EXPECT_GT(m_grid.GetScrollPos(SB_VERT), 0);
}

TEST_F(StaticGridTest, KeysMoveTheSelectionWithinTheItems)
{
    // Ten cells of 36 need 360 pixels, so nothing has to scroll and the cases test the selection
    // alone.
    Make(CRect(0, 0, 400, 400));
    struct Case {
        int from;
        UINT key;
        UINT repeat;
        int to;
    };
    // Up and Down move by the 10 columns, Left and Right by the repeat count. From -1, Down gives
    // -1 + 10 = 9 and Right three times gives 2. A move that would leave 0 to 99 is refused, not
    // clipped: 95 Down would be 105, so 95 stays.
    const Case cases[] = {
        {-1, VK_SPACE, 1, 0}, {-1, VK_DOWN, 1, 9}, {-1, VK_RIGHT, 3, 2}, {5, VK_UP, 1, 5},
        {15, VK_UP, 1, 5},    {95, VK_DOWN, 1, 95}, {85, VK_DOWN, 1, 95}, {0, VK_LEFT, 1, 0},
        {99, VK_RIGHT, 1, 99}, {12, VK_LEFT, 2, 10},
    };
    for (const Case& c : cases) {
        // Writing the option directly places the start cell; the record is then cleared so that
        // the key's own effect is counted.
        m_grid.GetOptions().selected = c.from;
        ctrltest::g_received.clear();
        m_grid.SendMessage(WM_KEYDOWN, c.key, LPARAM(c.repeat));
        EXPECT_EQ(m_grid.GetOptions().selected, c.to) << c.from << " key " << c.key;
        // One notification for a real move, none when the key leaves the selection where it was.
        EXPECT_EQ(Selections().size(), c.to != c.from ? 1u : 0u) << c.from << " key " << c.key;
    }
}

TEST_F(StaticGridTest, TheSelectedCellIsPinkAroundAWhiteInside)
{
    m_grid.GetOptions().selected = 1;
    Make(CRect(0, 0, 400, 400));
    ctrltest::Picture p(m_grid.m_hWnd);
    ASSERT_TRUE(p.ok());
    // Cell 1 starts at x = 36. One pixel in lies on the pink edge, four pixels in on the white
    // inside; cell 0, not selected, is white right at its edge.
    EXPECT_EQ(p.at(36 + 1, 1), RGB(255, 192, 192));
    EXPECT_EQ(p.at(36 + 4, 4), RGB(255, 255, 255));
    EXPECT_EQ(p.at(1, 1), RGB(255, 255, 255));
}

} // namespace
