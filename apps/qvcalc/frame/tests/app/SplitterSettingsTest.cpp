// The workbook window's splitter follows the view settings: the sheet tabs shown or hidden, the
// scroll bars on or off, the strip alone along the bottom while the horizontal bar is off, and
// its share of the row back when the bar returns.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SSplitterWnd.h"
#include "apps/qvcalc/frame/StatusBar.h"
#include "apps/qvcalc/views/ZoomCommands.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/statusbar/StatusBarSliderPane.h"

#include <algorithm>
#include <string>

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

// Boxes, bars, intersections and the border take the command bars' theme colours.
TEST_F(SplitterSettings, TheSplitterDrawsInTheThemeColours)
{
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    CClientDC screen(&splitter);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bits;
    ASSERT_TRUE(bits.CreateCompatibleBitmap(&screen, 20, 20));
    CBitmap* old = dc.SelectObject(&bits);
    const CXTPPaintManager* theme = XTPPaintManager();
    ASSERT_NE(theme, nullptr);
    auto colour = [&](UINT index) { return theme->GetXtremeColor(index) & 0xFFFFFF; };
    auto at = [&](int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; };
    const CRect r(0, 0, 10, 10);
    splitter.OnDrawSplitter(&dc, CSplitterWnd::splitBorder, r);
    EXPECT_EQ(at(0, 0), colour(52));
    EXPECT_EQ(at(9, 9), colour(39));
    EXPECT_EQ(at(1, 1), colour(54));
    EXPECT_EQ(at(8, 8), colour(51));
    splitter.OnDrawSplitter(&dc, CSplitterWnd::splitBox, r);
    EXPECT_EQ(at(0, 0), colour(51));
    EXPECT_EQ(at(9, 9), colour(54));
    EXPECT_EQ(at(1, 1), colour(39));
    EXPECT_EQ(at(5, 5), colour(51));
    dc.FillSolidRect(&r, RGB(1, 2, 3));
    splitter.OnDrawSplitter(&dc, CSplitterWnd::splitBar, r);
    EXPECT_EQ(at(5, 5), colour(51));
    dc.SelectObject(old);
}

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

TEST_F(SplitterSettings, ASheetsZoomReachesItsWindowAndTheMainBar)
{
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    sheet->SetZoom(100);
    ASSERT_EQ(splitter.GetZoom(), 100);
    CSStatusBar& bar = frame->GetSheetStatusBar();
    auto* slider = dynamic_cast<CXTPStatusBarSliderPane*>(bar.FindPane(ID_ZOOM_SLIDER_PANE));
    CXTPStatusBarPane* percent = bar.FindPane(ID_S_ZOOM_SLIDER);
    ASSERT_TRUE(slider && percent);
    // Ctrl and the wheel zoom the sheet from its view.
    ::SendMessageW(view->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(short(120))), 0);
    ASSERT_EQ(sheet->GetZoom(), 110);
    EXPECT_EQ(splitter.GetZoom(), 110);
    EXPECT_EQ(slider->GetPos(), 110);
    EXPECT_EQ(percent->GetText(), CString(u"110%"));
    sheet->SetZoom(100);
    EXPECT_EQ(slider->GetPos(), 100);
    EXPECT_EQ(percent->GetText(), CString(u"100%"));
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

namespace {

CWnd* g_chartPane = nullptr;
bool IsTheChartPane(CWnd* pane) { return pane == g_chartPane; }
int g_asked = 0, g_answer = IDNO;
int Answer(LPCWSTR, UINT, UINT)
{
    ++g_asked;
    return g_answer;
}

class SplitterPanes : public SplitterSettings {
protected:
    void SetUp() override
    {
        SplitterSettings::SetUp();
        child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
        ASSERT_NE(child, nullptr);
        splitter = &child->GetSplitter();
        child->MoveWindow(0, 0, 900, 700);
        ASSERT_TRUE(splitter->SplitColumn(300));
        splitter->RecalcLayout();
        ASSERT_EQ(splitter->GetColumnCount(), 2);
        splitter->SetActivePane(0, 0);
        g_asked = 0;
        qvmfc::SetMessageBoxHook(Answer);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        CSSplitterWnd::SetChartPaneTestForTesting(nullptr);
        g_chartPane = nullptr;
        CSView::SetWheelScrollLinesForTesting(0);
        SplitterSettings::TearDown();
    }
    // A point on the bar between the two columns, in the splitter's client coordinates.
    POINT OnTheBar()
    {
        RECT pane{};
        ::GetWindowRect(splitter->GetPane(0, 0)->GetSafeHwnd(), &pane);
        POINT p{pane.right + 2, (pane.top + pane.bottom) / 2};
        ::ScreenToClient(splitter->GetSafeHwnd(), &p);
        return p;
    }
    CSChildFrame* child = nullptr;
    CSSplitterWnd* splitter = nullptr;
};

} // namespace

TEST_F(SplitterPanes, TheWheelScrollsEverySheetPaneOfTheActiveRow)
{
    CSView::SetWheelScrollLinesForTesting(3);
    auto* left = dynamic_cast<CSView*>(splitter->GetPane(0, 0));
    auto* right = dynamic_cast<CSView*>(splitter->GetPane(0, 1));
    ASSERT_TRUE(left && right && left->GetSpreadView() && right->GetSpreadView());
    ::SendMessageW(left->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
    EXPECT_EQ(left->GetSpreadView()->RowMap().m_nFirst, 3);
    EXPECT_EQ(right->GetSpreadView()->RowMap().m_nFirst, 3);
    // Ctrl still zooms the sheet, from the view itself.
    const int zoom = sheet->GetZoom();
    ::SendMessageW(right->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(short(120))), 0);
    EXPECT_EQ(sheet->GetZoom(), std::min(zoom + 10, 400));
    EXPECT_EQ(left->GetSpreadView()->RowMap().m_nFirst, 3);
}

TEST_F(SplitterPanes, ASharedBarsStepScrollsThePanesItStandsFor)
{
    auto* left = dynamic_cast<CSView*>(splitter->GetPane(0, 0));
    auto* right = dynamic_cast<CSView*>(splitter->GetPane(0, 1));
    ASSERT_TRUE(left && right && left->GetSpreadView() && right->GetSpreadView());
    HWND rowBar = ::GetDlgItem(splitter->GetSafeHwnd(), AFX_IDW_VSCROLL_FIRST);
    HWND rightBar = ::GetDlgItem(splitter->GetSafeHwnd(), AFX_IDW_HSCROLL_FIRST + 1);
    ASSERT_TRUE(rowBar && rightBar);
    // The bar's notification as the control sends it to the splitter.
    struct Step {
        UINT message;
        HWND bar;
        UINT code;
        int leftRow, rightRow, leftColumn, rightColumn; // first rows and columns after it
    } steps[] = {
        {WM_VSCROLL, rowBar, SB_LINEDOWN, 1, 1, 0, 0},
        {WM_VSCROLL, rowBar, SB_LINEDOWN, 2, 2, 0, 0},
        {WM_HSCROLL, rightBar, SB_LINERIGHT, 2, 2, 0, 1},
        {WM_VSCROLL, rowBar, SB_LINEUP, 1, 1, 0, 1},
        {WM_HSCROLL, rightBar, SB_LINELEFT, 1, 1, 0, 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE("code " + std::to_string(st.code) + (st.message == WM_VSCROLL ? " of the row's bar" : " of the column's"));
        ::SendMessageW(splitter->GetSafeHwnd(), st.message, MAKEWPARAM(st.code, 0), reinterpret_cast<LPARAM>(st.bar));
        EXPECT_EQ(left->GetSpreadView()->RowMap().m_nFirst, st.leftRow);
        EXPECT_EQ(right->GetSpreadView()->RowMap().m_nFirst, st.rightRow);
        EXPECT_EQ(left->GetSpreadView()->ColumnMap().m_nFirst, st.leftColumn);
        EXPECT_EQ(right->GetSpreadView()->ColumnMap().m_nFirst, st.rightColumn);
        EXPECT_EQ(::GetScrollPos(rowBar, SB_CTL), st.leftRow) << "the row's bar shows its panes' first row";
        EXPECT_EQ(::GetScrollPos(rightBar, SB_CTL), st.rightColumn);
    }
}

TEST_F(SplitterPanes, RemovingAPaneThatShowsAChartAsksFirst)
{
    // No chart: a double click on the bar removes the column that is not active, unasked.
    const POINT bar = OnTheBar();
    ::SendMessageW(splitter->GetSafeHwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(bar.x, bar.y));
    EXPECT_EQ(splitter->GetColumnCount(), 1);
    EXPECT_EQ(g_asked, 0);

    ASSERT_TRUE(splitter->SplitColumn(300));
    splitter->RecalcLayout();
    splitter->SetActivePane(0, 0);
    g_chartPane = splitter->GetPane(0, 1);
    CSSplitterWnd::SetChartPaneTestForTesting(IsTheChartPane);
    // No keeps it; Yes removes it.
    const POINT again = OnTheBar();
    g_answer = IDNO;
    ::SendMessageW(splitter->GetSafeHwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(again.x, again.y));
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(splitter->GetColumnCount(), 2);
    // A drag of the bar to the right edge would squeeze the chart's column out: No leaves it.
    RECT client{};
    ::GetClientRect(splitter->GetSafeHwnd(), &client);
    ::SendMessageW(splitter->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(again.x, again.y));
    ::SendMessageW(splitter->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right - 5, again.y));
    ::SendMessageW(splitter->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(client.right - 5, again.y));
    EXPECT_EQ(g_asked, 2);
    EXPECT_EQ(splitter->GetColumnCount(), 2);
    g_answer = IDYES;
    ::SendMessageW(splitter->GetSafeHwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(again.x, again.y));
    EXPECT_EQ(g_asked, 3);
    EXPECT_EQ(splitter->GetColumnCount(), 1);
}
