// The picture grids: geometry, selection by mouse and index, scrolling and the pictures.
#include "libs/qvctrls/grid/PictureGrid.h"
#include "platform/com/OleCtl.h"
#include "platform/mfcui/Dc.h"

#include "CtrlTestSupport.h"

namespace {

using ctrltest::Received;

class CountingGrid : public CPictureGridAdv {
public:
    std::vector<int> drawn;

protected:
    // Notes the index in place of painting, so a test can read which elements were asked for and
    // in what order.
    void DrawElement(CDC*, int index, const CRect&) override { drawn.push_back(index); }
};

class PictureGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.Make());
        ctrltest::g_received.clear();
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        // Delivers messages still queued before the log is cleared; otherwise they could show up
        // in the next test.
        TestPumpMessages();
        ctrltest::g_received.clear();
    }
    // Mouse input and the notifications are queued, so the pump belongs to each press; without it
    // the log would be read too early.
    void Press(CWnd& grid, CPoint p, UINT msg = WM_LBUTTONDOWN)
    {
        TestInputMouseAt(grid.m_hWnd, msg, p.x, p.y);
        TestPumpMessages();
    }
    // Picks one message out of the log and keeps the order of arrival.
    static std::vector<Received> Sent(UINT msg)
    {
        std::vector<Received> out;
        for (const Received& r : ctrltest::g_received)
            if (r.msg == msg)
                out.push_back(r);
        return out;
    }
    ctrltest::LogWnd m_parent;
};

TEST_F(PictureGridTest, SevenPicturesInThreeColumns)
{
    CPictureGrid grid;
    ASSERT_TRUE(grid.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 200), &m_parent, 80));
    // The grid adds the scroll bar style itself; Create was not given it.
    EXPECT_NE(grid.GetStyle() & WS_VSCROLL, 0u);
    // Pictures of 20 x 20 in 3 columns, 7 in all, which makes rows of 3, 3 and 1.
    CPictureGrid::Data d{20, 20, 3, 7};
    ASSERT_TRUE(grid.Init(d));
    int lo = 0, hi = 0;
    grid.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_LE(hi, 0) << "all rows fit: no scrolling";
    // The point is column, then row. Cells are 22 wide, the picture and a pixel on each side, and
    // repeat every 23 from 1: the left edge is 1 + 23 = 24, the top 1 + 2 * 23 = 47.
    EXPECT_EQ(grid.RCToClient(CPoint(1, 2)), CRect(24, 47, 46, 69));
    // Column 1 of row 2 would be index 2 * 3 + 1 = 7, one past the last picture, 6.
    Press(grid, grid.RCToClient(CPoint(1, 2)).CenterPoint());
    Press(grid, grid.RCToClient(CPoint(1, 2)).CenterPoint(), WM_LBUTTONUP);
    EXPECT_TRUE(Sent(PGN_SELCHANGE).empty()) << "beside the last picture there is no cell";
    Press(grid, grid.RCToClient(CPoint(1, 1)).CenterPoint());
    Press(grid, grid.RCToClient(CPoint(1, 1)).CenterPoint(), WM_LBUTTONUP);
    // wParam is the index, 1 * 3 + 1 = 4, and lParam the grid's control id.
    EXPECT_EQ(Sent(PGN_SELCHANGE), (std::vector<Received>{{PGN_SELCHANGE, 4, 80}}));
    EXPECT_EQ(grid.GetSelectedIndex(), 4);
    Press(grid, CPoint(110, 190), WM_LBUTTONDBLCLK);
    // The 0 is not the selection, which is 4 at this point; a receiver has to ask the grid for it.
    EXPECT_EQ(Sent(PGN_DBLCLK), (std::vector<Received>{{PGN_DBLCLK, 0, 80}})) << "even over an empty area";
    grid.Select(6);
    EXPECT_EQ(grid.GetSelectedIndex(), 6);
}

TEST_F(PictureGridTest, ScrollMaximumAndDraggingPastTheEdges)
{
    CPictureGrid grid;
    ASSERT_TRUE(grid.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 50), &m_parent, 81));
    CRect client;
    grid.GetClientRect(&client);
    CPictureGrid::Data d{20, 20, 3, 30};
    grid.Init(d);
    int lo = 0, hi = 0;
    grid.GetScrollRange(SB_VERT, &lo, &hi);
    // 30 pictures in 3 columns are 10 rows. A client height of 50 holds 50 / 20 = 2 of them, so
    // the maximum is 8.
    EXPECT_EQ(hi, 10 - client.Height() / 20) << "the spacing is not counted";
    grid.SendMessage(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), hi);
    Press(grid, CPoint(5, 5));
    // The press inside started a drag. Each move above the top edge scrolls up one row, however
    // far outside the pointer is.
    TestInputMouseAt(grid.m_hWnd, WM_MOUSEMOVE, 5, -5);
    TestInputMouseAt(grid.m_hWnd, WM_MOUSEMOVE, 5, -6);
    TestPumpMessages();
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), hi - 2) << "one row a move";
    Press(grid, CPoint(5, 5), WM_LBUTTONUP);
    // The wheel's turn is the signed high word of wParam; -120 is one notch towards the user and
    // scrolls one row down.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), hi - 1);
    grid.SendMessage(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), hi - 1) << "no page size";
}

TEST_F(PictureGridTest, PicturesAreDrawnAndTheirReferencesTakenOver)
{
    CDC screen;
    screen.CreateDC(u"DISPLAY", nullptr, nullptr, nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 8, 8);
    {
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, 8, 8, RGB(0, 200, 0));
        // A bitmap can be selected into one device context at a time, so it is released here
        // before the picture uses it.
        memory.SelectObject(old);
    }
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = static_cast<HBITMAP>(bitmap.m_hObject);
    IPicture* picture = nullptr;
    // FALSE leaves the bitmap with the CBitmap above, which therefore has to outlive the picture.
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, FALSE, reinterpret_cast<void**>(&picture)), S_OK);
    picture->AddRef(); // ours; the grid takes over the other
    {
        // The scope destroys the grid before the count is checked.
        CPictureGrid grid;
        ASSERT_TRUE(grid.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 100), &m_parent, 82));
        // Two cells but one picture, so the second cell shows what is drawn when a picture is
        // missing.
        CPictureGrid::Data d{20, 20, 3, 2};
        grid.Init(d);
        std::vector<IPicture*> pictures{picture};
        grid.SetImages(pictures);
        ctrltest::Picture p(grid.m_hWnd);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.at(12, 12), RGB(0, 200, 0)) << "stretched into the first cell";
        EXPECT_EQ(p.at(23 + 12, 12), GetSysColor(COLOR_BTNFACE)) << "a cell beyond the pictures stays empty";
        EXPECT_EQ(p.at(1, 1), RGB(255, 0, 0)) << "the selected cell's red frame";
    }
    // Release answers the count that is left: 0 means that the test's own reference was the last
    // one.
    EXPECT_EQ(picture->Release(), 0u) << "the grid released its reference";
}

TEST_F(PictureGridTest, AdvancedGridRowsOfTheirOwnLengths)
{
    CountingGrid grid;
    ASSERT_TRUE(grid.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 100), &m_parent, 83));
    CPictureGrid::Data d{20, 20, 3, 6};
    grid.Init(d);
    grid.SetRowCount(3);
    // Rows of 3, 1 and 2 elements start at the indices 0, 3 and 4, so index 4 is the first of row
    // 2.
    grid.SetElementsPerRow(0, 3);
    grid.SetElementsPerRow(1, 1);
    grid.SetElementsPerRow(2, 2);
    grid.Select(4);
    int column = -1, row = -1;
    grid.GetSelection(column, row);
    EXPECT_EQ(CPoint(column, row), CPoint(0, 2));
    grid.Select(9);
    grid.GetSelection(column, row);
    EXPECT_EQ(CPoint(column, row), CPoint(0, 2)) << "past the last row: unchanged";
    grid.UpdateWindow();
    // The elements are drawn row by row, each index once, with nothing for the gaps in the shorter
    // rows.
    EXPECT_EQ(grid.drawn, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The rectangle is column 1 of row 1, written out by hand with the same step of 23.
    Press(grid, CRect(24, 24, 46, 46).CenterPoint());
    EXPECT_TRUE(Sent(PGN_SELCHANGE).empty()) << "row 1 has one element";
    Press(grid, CRect(24, 47, 46, 69).CenterPoint());
    // Three and one elements come before row 2, so its column 1 is index 3 + 1 + 1 = 5.
    EXPECT_EQ(Sent(PGN_SELCHANGE), (std::vector<Received>{{PGN_SELCHANGE, 5, 83}}));
    Press(grid, CRect(24, 47, 46, 69).CenterPoint());
    EXPECT_EQ(Sent(PGN_SELCHANGE).size(), 1u) << "the selected element again: nothing";
    grid.ClearSelection();
    grid.GetSelection(column, row);
    // No selection is reported as -1 for both column and row, which a caller must check before
    // using them.
    EXPECT_EQ(CPoint(column, row), CPoint(-1, -1));
}

} // namespace
