#include "platform/gdi/Gdi.h"
#include "platform/mfcui/StatusBar.h"
#include "platform/mfcui/ToolBar.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

namespace {

// A child's rectangle in its parent's client coordinates.
CRect RectInParent(const CWnd& child)
{
    CRect r;
    child.GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(child.m_hWnd), reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

// Text extent and line height in hFont (null: DEFAULT_GUI_FONT), measured here apart from the bars.
struct Measured {
    CSize extent;
    int lineHeight;
};
Measured Measure(HFONT hFont, const CString& text)
{
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, hFont ? static_cast<HGDIOBJ>(hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return {CSize(size.cx, size.cy), tm.tmHeight};
}

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_OVR};

class FrameBarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInputResetForTesting();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Bars", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr));
        ASSERT_TRUE(toolBar.Create(&frame));
        ASSERT_TRUE(toolBar.LoadToolBar(u"MAINTOOLBAR"));
        ASSERT_TRUE(statusBar.Create(&frame));
        ASSERT_TRUE(statusBar.SetIndicators(kIndicators, 4));
        ASSERT_TRUE(view.Create(nullptr, u"", WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST));
        frame.RecalcLayout();
    }
    void TearDown() override
    {
        TestInputResetForTesting();
        frame.DestroyWindow();
    }

    CFrameWnd frame;
    CToolBar toolBar;
    CStatusBar statusBar;
    CWnd view;
};

TEST_F(FrameBarsTest, BarsJoinTheFrameListAndLeaveItWithTheirWindow)
{
    EXPECT_EQ(frame.m_listControlBars.GetCount(), 2);
    EXPECT_EQ(frame.GetControlBar(AFX_IDW_TOOLBAR), &toolBar);
    EXPECT_EQ(frame.GetControlBar(AFX_IDW_STATUS_BAR), &statusBar);
    EXPECT_EQ(frame.GetControlBar(0xE810), nullptr);
    EXPECT_EQ(toolBar.m_pDockSite, &frame);

    // A bar that deletes itself with its window: GetControlBar walks the list afterwards, so a
    // pointer left behind would be read after its free.
    auto* extra = new CStatusBar;
    extra->m_bAutoDelete = TRUE;
    ASSERT_TRUE(extra->Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE810));
    EXPECT_EQ(frame.GetControlBar(0xE810), extra);
    extra->DestroyWindow();
    EXPECT_EQ(frame.GetControlBar(0xE810), nullptr);
    EXPECT_EQ(frame.m_listControlBars.GetCount(), 2);

    // A bar object going out of scope takes its window and its entry along.
    {
        CToolBar scoped;
        ASSERT_TRUE(scoped.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE811));
        EXPECT_EQ(frame.m_listControlBars.GetCount(), 3);
    }
    EXPECT_EQ(frame.GetControlBar(0xE811), nullptr);
    EXPECT_EQ(frame.m_listControlBars.GetCount(), 2);

    // A bar on a window that is no frame belongs to no list.
    CWnd panel;
    ASSERT_TRUE(panel.Create(nullptr, u"", WS_VISIBLE, CRect(0, 0, 100, 40), &frame, 0x101));
    CStatusBar onPanel;
    ASSERT_TRUE(onPanel.Create(&panel, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE812));
    EXPECT_EQ(onPanel.m_pDockSite, nullptr);
    EXPECT_EQ(frame.GetControlBar(0xE812), nullptr);
}

TEST(FrameBars, BarOutlivingItsFrameObjectForgetsIt)
{
    CStatusBar bar;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, u"Short", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(bar.Create(frame));
    EXPECT_EQ(bar.m_pDockSite, frame);
    delete frame; // its window, and the bar's with it, go from CWnd's destructor
    EXPECT_EQ(bar.m_hWnd, nullptr);
    EXPECT_EQ(bar.m_pDockSite, nullptr);
}

TEST_F(FrameBarsTest, ViewMenuCommandsHideAndShowTheirBarAndTheViewTakesTheRoom)
{
    CRect client;
    frame.GetClientRect(&client);
    const CRect before = RectInParent(view);
    ASSERT_GT(before.top, 0);
    ASSERT_LT(before.bottom, client.bottom);
    struct Case {
        UINT id;
        CControlBar* bar;
        CRect hidden; // the view while the bar is hidden
    } cases[] = {
        {ID_VIEW_TOOLBAR, &toolBar, CRect(0, 0, client.right, before.bottom)},
        {ID_VIEW_STATUS_BAR, &statusBar, CRect(0, before.top, client.right, client.bottom)},
    };
    for (const Case& c : cases) {
        frame.SendMessage(WM_COMMAND, c.id);
        EXPECT_FALSE(c.bar->GetStyle() & WS_VISIBLE) << c.id;
        EXPECT_EQ(RectInParent(view), c.hidden) << c.id;
        frame.SendMessage(WM_COMMAND, c.id);
        EXPECT_TRUE(c.bar->GetStyle() & WS_VISIBLE) << c.id;
        EXPECT_EQ(RectInParent(view), before) << c.id;
    }

    // Shown and hidden directly, the layout follows at once too.
    frame.ShowControlBar(&toolBar, FALSE, FALSE);
    frame.ShowControlBar(&statusBar, FALSE, FALSE);
    EXPECT_EQ(RectInParent(view), client);
    frame.ShowControlBar(&toolBar, TRUE, FALSE);
    frame.ShowControlBar(&statusBar, TRUE, FALSE);
    EXPECT_EQ(RectInParent(view), before);
}

TEST_F(FrameBarsTest, ViewMenuItemsAreCheckedWhileTheirBarIsVisible)
{
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, ID_VIEW_TOOLBAR, u"&Toolbar");
    ::AppendMenuW(menu, MF_STRING, ID_VIEW_STATUS_BAR, u"&Status Bar");
    auto state = [&](UINT id) {
        frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
        return ::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED);
    };
    EXPECT_EQ(state(ID_VIEW_TOOLBAR), UINT(MF_CHECKED));
    EXPECT_EQ(state(ID_VIEW_STATUS_BAR), UINT(MF_CHECKED));

    frame.SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_EQ(state(ID_VIEW_TOOLBAR), 0u) << "hidden: unchecked, still enabled";

    // Without a bar of that id the item is disabled and its command does nothing.
    statusBar.DestroyWindow();
    EXPECT_EQ(state(ID_VIEW_STATUS_BAR), UINT(MF_GRAYED));
    EXPECT_EQ(frame.SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR), 0);
    ::DestroyMenu(menu);
}

TEST_F(FrameBarsTest, DelayedShowAndLayoutHappenAtIdle)
{
    TempConfigDir dir;
    CWinApp app(u"QvFrameBarsApp");
    app.m_pMainWnd = &frame;
    frame.ShowWindow(SW_SHOW); // idle updates reach visible main windows only
    const CRect before = RectInParent(view);

    frame.ShowControlBar(&toolBar, FALSE, TRUE);
    EXPECT_TRUE(toolBar.IsWindowVisible()) << "not before idle";
    EXPECT_FALSE(toolBar.IsVisible()) << "but as good as hidden";
    EXPECT_EQ(RectInParent(view), before);
    app.OnIdle(0);
    EXPECT_FALSE(toolBar.IsWindowVisible());
    EXPECT_EQ(RectInParent(view).top, 0);

    // Shown again with a delay and hidden at once: the later word wins.
    frame.ShowControlBar(&toolBar, TRUE, TRUE);
    EXPECT_TRUE(toolBar.IsVisible());
    frame.ShowControlBar(&toolBar, FALSE, FALSE);
    app.OnIdle(0);
    EXPECT_FALSE(toolBar.IsWindowVisible());

    // A larger font makes the status bar taller once the delayed layout runs.
    HFONT big = ::CreateFontW(-28, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Sans");
    ASSERT_NE(big, nullptr);
    const int heightBefore = RectInParent(statusBar).Height();
    statusBar.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    EXPECT_EQ(statusBar.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(big));
    frame.DelayRecalcLayout();
    EXPECT_EQ(RectInParent(statusBar).Height(), heightBefore);
    app.OnIdle(0);
    EXPECT_GT(RectInParent(statusBar).Height(), heightBefore);
    EXPECT_GE(RectInParent(statusBar).Height(), Measure(big, u"").lineHeight);
    EXPECT_EQ(RectInParent(view).bottom, RectInParent(statusBar).top);
    EXPECT_EQ(frame.m_nIdleFlags & CFrameWnd::idleLayout, 0u);

    // A layout made before idle takes the pending one with it.
    frame.DelayRecalcLayout();
    frame.RecalcLayout();
    EXPECT_EQ(frame.m_nIdleFlags & CFrameWnd::idleLayout, 0u);

    statusBar.DestroyWindow();
    ::DeleteObject(big);
    app.m_pMainWnd = nullptr;
}

TEST_F(FrameBarsTest, IndicatorPanesAreAsWideAsTheirTextInTheBarsFont)
{
    HFONT big = ::CreateFontW(-28, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Sans");
    ASSERT_NE(big, nullptr);
    CStatusBar bigBar;
    ASSERT_TRUE(bigBar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE810));
    bigBar.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    ASSERT_TRUE(bigBar.SetIndicators(kIndicators, 4));
    frame.RecalcLayout();

    struct Case {
        CStatusBar* bar;
        HFONT font;
    } cases[] = {{&statusBar, nullptr}, {&bigBar, big}};
    for (const Case& c : cases) {
        for (int i = 1; i < 4; ++i) {
            const Measured m = Measure(c.font, c.bar->GetPaneText(i));
            ASSERT_GT(m.extent.cx, 0);
            UINT id = 0, style = 0;
            int width = 0;
            c.bar->GetPaneInfo(i, id, style, width);
            EXPECT_EQ(width, m.extent.cx) << i;
            CRect pane;
            c.bar->GetItemRect(i, &pane);
            EXPECT_GE(pane.Width(), m.extent.cx) << i;
            EXPECT_GE(pane.Height(), m.lineHeight) << i;
        }
        // One line of the font high, with the edges.
        EXPECT_GE(c.bar->CalcFixedLayout(TRUE, TRUE).cy, Measure(c.font, u"").lineHeight);
    }
    UINT id = 0, style = 0;
    int small = 0, large = 0;
    statusBar.GetPaneInfo(1, id, style, small);
    bigBar.GetPaneInfo(1, id, style, large);
    EXPECT_GT(large, small);
    EXPECT_GT(bigBar.CalcFixedLayout(TRUE, TRUE).cy, statusBar.CalcFixedLayout(TRUE, TRUE).cy);

    // A width set by the program stays as given.
    bigBar.SetPaneInfo(1, ID_INDICATOR_CAPS, SBPS_NORMAL, 200);
    bigBar.GetPaneInfo(1, id, style, large);
    EXPECT_EQ(large, 200);

    bigBar.DestroyWindow();
    ::DeleteObject(big);
}

TEST_F(FrameBarsTest, MessageTextAndKeyIndicatorsReachTheStatusBar)
{
    EXPECT_EQ(frame.GetMessageBar(), &statusBar);
    frame.SetMessageText(u"Copying");
    EXPECT_EQ(statusBar.GetPaneText(0), CString(u"Copying"));

    // The frame's own handlers answer for the key indicators.
    class CStateUI : public CCmdUI {
    public:
        void Enable(BOOL bOn) override
        {
            m_bEnableChanged = TRUE;
            m_enabled = bOn;
        }
        BOOL m_enabled = -1;
    };
    frame.ShowWindow(SW_SHOW);
    struct Case {
        UINT id;
        UINT vk;
    } cases[] = {{ID_INDICATOR_CAPS, VK_CAPITAL}, {ID_INDICATOR_NUM, VK_NUMLOCK}, {ID_INDICATOR_SCRL, VK_SCROLL}};
    for (const Case& c : cases) {
        CStateUI ui;
        ui.m_nID = c.id;
        EXPECT_TRUE(ui.DoUpdate(&frame, FALSE));
        EXPECT_FALSE(ui.m_enabled) << c.id;
        TestInputKeyPress(c.vk);
        TestPumpMessages();
        EXPECT_TRUE(ui.DoUpdate(&frame, FALSE));
        EXPECT_TRUE(ui.m_enabled) << c.id;
    }
}

} // namespace
