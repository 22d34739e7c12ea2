// The workbook window's splitter follows the view settings: the sheet tabs shown or hidden, the
// scroll bars on or off, the strip alone along the bottom while the horizontal bar is off, and
// its share of the row back when the bar returns.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SSplitterWnd.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"

namespace {

class SplitterSettings : public frametest::ProgramTest {
protected:
    void TearDown() override
    {
        CSAppSettings& s = CSAppSettings::Get();
        s.viewSheetTabs = s.viewHorizontalScrollBar = s.viewVerticalScrollBar = 1;
        ProgramTest::TearDown();
    }
    static RECT WindowRect(HWND h)
    {
        RECT r{};
        ::GetWindowRect(h, &r);
        return r;
    }
};

} // namespace

TEST_F(SplitterSettings, TabsAndScrollBarsFollowTheViewSettings)
{
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    splitter.RecalcLayout();
    CSSheetTabCtrl* strip = splitter.GetTabStrip();
    ASSERT_NE(strip, nullptr);
    HWND hbar = ::GetDlgItem(splitter.GetSafeHwnd(), AFX_IDW_HSCROLL_FIRST);
    ASSERT_NE(hbar, nullptr);
    const LONG shared = WindowRect(strip->GetSafeHwnd()).right - WindowRect(strip->GetSafeHwnd()).left;
    ASSERT_GT(shared, 0);

    CSAppSettings& settings = CSAppSettings::Get();
    settings.viewHorizontalScrollBar = 0;
    settings.viewVerticalScrollBar = 0;
    CSSplitterWnd::RelayoutAll();
    EXPECT_EQ(::GetDlgItem(splitter.GetSafeHwnd(), AFX_IDW_HSCROLL_FIRST), nullptr);
    EXPECT_EQ(::GetDlgItem(splitter.GetSafeHwnd(), AFX_IDW_VSCROLL_FIRST), nullptr);
    EXPECT_TRUE(::IsWindowVisible(strip->GetSafeHwnd()));
    const RECT alone = WindowRect(strip->GetSafeHwnd());
    const RECT pane = WindowRect(splitter.GetPane(0, 0)->GetSafeHwnd());
    EXPECT_LE(pane.bottom, alone.top) << "the pane leaves the strip its row";
    EXPECT_GT(alone.right - alone.left, shared) << "the strip takes the row alone";

    settings.viewSheetTabs = 0;
    CSSplitterWnd::RelayoutAll();
    EXPECT_FALSE(::IsWindowVisible(strip->GetSafeHwnd()));
    EXPECT_FALSE(splitter.AreTabsShown());

    settings.viewVerticalScrollBar = 1;
    settings.viewSheetTabs = 1;
    CSSplitterWnd::RelayoutAll();
    EXPECT_NE(::GetDlgItem(splitter.GetSafeHwnd(), AFX_IDW_VSCROLL_FIRST), nullptr);
    settings.viewHorizontalScrollBar = 1;
    CSSplitterWnd::RelayoutAll();
    hbar = ::GetDlgItem(splitter.GetSafeHwnd(), AFX_IDW_HSCROLL_FIRST);
    ASSERT_NE(hbar, nullptr);
    EXPECT_TRUE(::IsWindowVisible(strip->GetSafeHwnd()));
    const RECT back = WindowRect(strip->GetSafeHwnd());
    EXPECT_EQ(back.right, WindowRect(hbar).left) << "the strip and the bar share the row again";
    EXPECT_NEAR(double(back.right - back.left), double(shared), 2.0) << "with the strip's old share";
}

TEST_F(SplitterSettings, TheStripsRightEdgeSizesIt)
{
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    splitter.RecalcLayout();
    CSSheetTabCtrl* strip = splitter.GetTabStrip();
    ASSERT_NE(strip, nullptr);
    HWND h = strip->GetSafeHwnd();
    const RECT r = WindowRect(h);
    const int arrow = ::GetSystemMetrics(SM_CXHSCROLL);
    const int mid = (r.top + r.bottom) / 2;
    EXPECT_EQ(::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, mid)), LRESULT(HTRIGHT));
    EXPECT_NE(::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(r.right - 20, mid)), LRESULT(HTRIGHT));

    int column = 0, minimum = 0;
    splitter.GetColumnInfo(0, column, minimum);
    MINMAXINFO info{};
    ::SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 5 * arrow);
    EXPECT_EQ(info.ptMaxTrackSize.x, column - 5 * arrow);

    // A drag to 200 pixels: the strip takes them and the bar starts where it ends; a drag past
    // the row's limit stops 5 arrows before its end.
    RECT drag{r.left, r.top, r.left + 200, r.bottom};
    ::SendMessageW(h, WM_SIZING, 2 /* the right edge */, reinterpret_cast<LPARAM>(&drag));
    RECT now = WindowRect(h);
    EXPECT_EQ(now.right - now.left, 200);
    EXPECT_EQ(now.right, WindowRect(::GetDlgItem(splitter.GetSafeHwnd(), AFX_IDW_HSCROLL_FIRST)).left);
    drag = RECT{r.left, r.top, r.left + column * 2, r.bottom};
    ::SendMessageW(h, WM_SIZING, 2, reinterpret_cast<LPARAM>(&drag));
    EXPECT_EQ(drag.right - drag.left, column - 5 * arrow) << "the drag rectangle is held at the limit";
}

TEST_F(SplitterSettings, TheFirstRowAndColumnFollowTheZoom)
{
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    child->MoveWindow(0, 0, 900, 700);
    ASSERT_TRUE(splitter.SplitColumn(150));
    ASSERT_TRUE(splitter.SplitRow(120));
    splitter.RecalcLayout();
    int width = 0, height = 0, minimum = 0;
    splitter.GetColumnInfo(0, width, minimum);
    splitter.GetRowInfo(0, height, minimum);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    splitter.SetZoom(200);
    int wider = 0, taller = 0;
    splitter.GetColumnInfo(0, wider, minimum);
    splitter.GetRowInfo(0, taller, minimum);
    EXPECT_EQ(wider, 2 * width);
    EXPECT_EQ(taller, 2 * height);
    EXPECT_EQ(splitter.GetZoom(), 200);
    splitter.SetZoom(200); // unchanged: nothing moves
    splitter.GetColumnInfo(0, width, minimum);
    EXPECT_EQ(width, wider);
}

TEST_F(SplitterSettings, AHeldNextButtonRepeatsUntilReleased)
{
    for (int i = 0; i < 20; ++i)
        book->InsertSheetNamed(book->MakeDefaultSheetName());
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    splitter.RecalcLayout();
    CSSheetTabCtrl* strip = splitter.GetTabStrip();
    ASSERT_NE(strip, nullptr);
    HWND h = strip->GetSafeHwnd();
    CSSheetTabs& tabs = strip->Tabs();
    // From the first tab on, with more tabs than the strip shows.
    const RECT first = tabs.ButtonRect(CSSheetTabs::kFirst);
    const LPARAM atFirst = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, atFirst);
    ::SendMessageW(h, WM_LBUTTONUP, 0, atFirst);
    ASSERT_EQ(tabs.GetOffset(), 0);
    ASSERT_FALSE(tabs.GetDisabledButtons() & CSSheetTabs::kNext) << "the tabs overflow the strip";

    const RECT next = tabs.ButtonRect(CSSheetTabs::kNext);
    const LPARAM at = MAKELPARAM((next.left + next.right) / 2, (next.top + next.bottom) / 2);
    ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(tabs.GetOffset(), -CSSheetTabs::kScrollStep);
    EXPECT_EQ(strip->GetHeldButton(), UINT(CSSheetTabs::kNext));
    // Each tick of the repeat (300 ms, then every 20 ms) steps again.
    ::SendMessageW(h, WM_TIMER, CSSheetTabCtrl::kRepeatTimer, 0);
    ::SendMessageW(h, WM_TIMER, CSSheetTabCtrl::kRepeatTimer, 0);
    EXPECT_EQ(tabs.GetOffset(), -3 * CSSheetTabs::kScrollStep);
    ::SendMessageW(h, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(strip->GetHeldButton(), 0u);
    ::SendMessageW(h, WM_TIMER, CSSheetTabCtrl::kRepeatTimer, 0);
    EXPECT_EQ(tabs.GetOffset(), -3 * CSSheetTabs::kScrollStep) << "released: no more steps";

    // First does not repeat.
    ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, atFirst);
    EXPECT_EQ(strip->GetHeldButton(), 0u);
    EXPECT_EQ(tabs.GetOffset(), 0);
    ::SendMessageW(h, WM_LBUTTONUP, 0, atFirst);
}
