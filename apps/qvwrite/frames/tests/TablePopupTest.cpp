// The border-pattern grid and its split button: the grid's geometry, a press and release on one
// cell choosing it, a release elsewhere closing without a choice, and the button opening the
// grid from its arrow part and showing the last chosen pattern.
#include "apps/qvwrite/frames/TablePopup.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Holds wParam and lParam of each command the parent gets. It is global, so SetUp empties it
// before every test.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;

class GridParent : public CWnd {
public:
    BOOL Make() { return CreateEx(0, AfxRegisterWndClass(0), u"Borders", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The command is noted and then still passed on to CWnd.
        if (msg == WM_COMMAND)
            g_commands.emplace_back(wParam, lParam);
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

class TableGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.Make());
        g_commands.clear();
        // LastPattern returns a reference to one value shared by the grids and the button, so it
        // is reset both before and after each test.
        CXTablePopupWnd::LastPattern() = 0;
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        TestPumpMessages();
        CXTablePopupWnd::LastPattern() = 0;
    }
    // The cell's rectangle is in the grid's client coordinates, the ones the mouse messages carry,
    // so the result can be packed into lParam as it is.
    static CPoint Centre(CXTablePopupWnd& grid, int cell)
    {
        CRect r;
        grid.GetCellRect(cell, r);
        return r.CenterPoint();
    }
    GridParent m_parent;
};

} // namespace

TEST_F(TableGrid, GeometryOfTheTenPatterns)
{
    // The grid is not deleted here: it goes with its window, which the test closes at its end.
    auto* grid = new CXTablePopupWnd(38629);
    CRect r;
    // With five columns, cell 7 is row 1, column 2. The geometry needs no window, so it is checked
    // before CreatePopup.
    grid->GetCellRect(7, r);
    EXPECT_EQ(r, CRect(5 + 2 * 22, 14 + 22, 5 + 3 * 22, 14 + 44));
    grid->GetGridRect(r);
    EXPECT_EQ(r, CRect(5, 14, 115, 58));
    // The right and bottom edges do not belong to the grid: (114, 57) is the last pixel of cell 9,
    // and x = 115 is a miss. The point (71, 36) is column 3 of row 1, cell 5 + 3 = 8.
    struct Hit {
        int x, y, cell;
    } const hits[] = {{5, 14, 0}, {4, 14, -1}, {114, 57, 9}, {115, 20, -1}, {5 + 22 * 3, 14 + 22, 8}, {60, 10, -1}};
    for (const Hit& h : hits)
        EXPECT_EQ(grid->HitTest(h.x, h.y), h.cell) << h.x << "," << h.y;
    ASSERT_TRUE(grid->CreatePopup(40, 40, &m_parent, 0));
    CRect window;
    grid->GetWindowRect(&window);
    // To the 110 by 44 pixels of the cells come 5 on the left and right, 14 above and 5 below, and
    // then the window's own border.
    EXPECT_EQ(window.Size(), CSize(5 * 22 + 10 + 2 * GetSystemMetrics(SM_CXBORDER), 2 * 22 + 19 + 2 * GetSystemMetrics(SM_CYBORDER)));
    EXPECT_EQ(grid->GetToolTip().GetToolCount(), 10);
    // The grid holds the mouse from the moment it opens, so a press or release outside its window
    // reaches it too.
    EXPECT_EQ(CWnd::GetCapture(), grid);
    grid->SendMessage(WM_CLOSE);
    TestPumpMessages();
}

TEST_F(TableGrid, PressMoveOffAndBackThenReleaseChooses)
{
    auto* grid = new CXTablePopupWnd(38629);
    ASSERT_TRUE(grid->CreatePopup(40, 40, &m_parent, 0));
    // The handle is kept because the grid object cannot be asked for it once the choice has closed
    // the window.
    const HWND hwnd = grid->GetSafeHwnd();
    const CPoint inside = Centre(*grid, 8), other = Centre(*grid, 2);
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(grid->GetPressedCell(), 8);
    // While the button is down, the hot cell follows the mouse. The pressed cell stays 8, which is
    // why coming back and releasing there still chooses it.
    grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(other.x, other.y));
    EXPECT_EQ(grid->GetHotCell(), 2);
    grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(grid->GetHotCell(), 8);
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    TestPumpMessages();
    EXPECT_FALSE(::IsWindow(hwnd)) << "closed after the choice";
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].first, WPARAM(38629));
    // The command carries the grid's own window as lParam, so the receiver can tell where it came
    // from; by now that handle is no longer valid.
    EXPECT_EQ(g_commands[0].second, reinterpret_cast<LPARAM>(hwnd));
    EXPECT_EQ(CXTablePopupWnd::LastPattern(), 8) << "inside vertical";

    // Released on another cell than the pressed one: closed, nothing chosen.
    grid = new CXTablePopupWnd(38629);
    ASSERT_TRUE(grid->CreatePopup(40, 40, &m_parent, 0));
    const HWND second = grid->GetSafeHwnd();
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    // The release is on cell 2 and the press was on cell 8. The window closes all the same, but no
    // command is sent and the last pattern stays.
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(other.x, other.y));
    TestPumpMessages();
    EXPECT_FALSE(::IsWindow(second));
    EXPECT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(CXTablePopupWnd::LastPattern(), 8);
}

TEST_F(TableGrid, ButtonOpensFromItsArrowAndShowsTheLastPattern)
{
    CXTableBtn button;
    button.m_nCommand = 38629;
    button.m_pPopupOwner = &m_parent;
    // The size is worked out before the button is placed, because GetRect below depends on both.
    button.RecalcSize();
    button.SetPos(10, 10);
    EXPECT_EQ(button.m_cx, 16 + 6 + CXTableBtn::ArrowWidth);
    const CRect r = button.GetRect();
    // The value returned is the command for the caller to send. The left part does not open the
    // grid.
    EXPECT_EQ(button.OnLButtonUp(CPoint(r.left + 3, r.top + 5)), UINT(38629)) << "the left part sends the command";
    EXPECT_EQ(CXTablePopupWnd::Current(), nullptr);
    // Three pixels in from the right edge is the arrow part. It opens the grid itself and returns
    // 0, so there is no command to send yet.
    EXPECT_EQ(button.OnLButtonUp(CPoint(r.right - 3, r.top + 5)), 0u);
    // The button opened this grid, and Current() is how the test gets hold of it; it is null again
    // once the window is gone.
    CXTablePopupWnd* grid = CXTablePopupWnd::Current();
    ASSERT_NE(grid, nullptr);
    const CPoint cell = Centre(*grid, 1);
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.x, cell.y));
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.x, cell.y));
    TestPumpMessages();
    EXPECT_EQ(CXTablePopupWnd::Current(), nullptr) << "gone with its window";
    EXPECT_EQ(CXTablePopupWnd::LastPattern(), 1);

    // The left part now shows the top border alone: a solid top line, a dotted bottom one.
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 80, 40);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 80, 40, RGB(255, 255, 255));
    button.Draw(&dc, TRUE);
    EXPECT_EQ(button.GetShownPattern(), 1);
    // The picture is in the left 16 + 6 = 22 pixels, without the arrow. Shrinking by 22 / 4 - 1 =
    // 4 on each side leaves a width of 14.
    CRect area(r.left, r.top, r.left + 22, r.bottom);
    area.DeflateRect(area.Width() / 4 - 1, area.Height() / 4 - 1);
    // The line moves down a pixel when left plus top is odd, so the row to read is worked out in
    // the same way.
    const int top = area.top + ((area.left + area.top) % 2);
    int solid = 0;
    // The line is one pixel shorter than the area, 13 of 14. A dotted line would give about half
    // that count, so the full number proves it solid.
    for (int x = area.left; x < area.right - 1; ++x)
        solid += dc.GetPixel(x, top) == RGB(0, 0, 0);
    EXPECT_EQ(solid, area.Width() - 1);
    // The bitmap is taken out of dc before it is destroyed, since it goes before the context does.
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}
