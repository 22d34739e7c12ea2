// Owner-drawn buttons and combo boxes: the parent draws and measures them; buttons click with
// the mouse.
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

LRESULT CALLBACK DrawingParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DRAWITEM) {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        g_log.push_back("draw " + std::to_string(d->CtlType) + " item " + std::to_string(int(d->itemID)) +
                        " state " + std::to_string(d->itemState) + " width " +
                        std::to_string(d->rcItem.right - d->rcItem.left));
        return TRUE;
    }
    if (msg == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        g_log.push_back("measure item " + std::to_string(int(m->itemID)) + " data " + std::to_string(m->itemData));
        m->itemHeight = m->itemID == UINT(-1) ? 20 : 12 + UINT(m->itemData);
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        g_log.push_back("command " + std::to_string(HIWORD(wParam)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class OwnerDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxRegisterControlClasses());
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &DrawingParent;
            wc.lpszClassName = u"OwnerDrawParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_parent = CreateWindowExW(0, u"OwnerDrawParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                   nullptr, nullptr, nullptr);
        g_log.clear();
    }
    void TearDown() override
    {
        DestroyWindow(m_parent);
        g_log.clear();
    }
    HWND m_parent = nullptr;
};

TEST_F(OwnerDraw, ButtonIsDrawnByItsParentAndClicksWhenReleasedOverIt)
{
    HWND b = CreateWindowExW(0, u"Button", u"Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 80, 24, m_parent,
                             reinterpret_cast<HMENU>(INT_PTR(5)), nullptr, nullptr);
    ASSERT_TRUE(b);
    TestPumpMessages();
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back(), "draw 4 item 0 state 0 width 80");
    g_log.clear();
    TestInputMouseAt(b, WM_LBUTTONDOWN, 5, 5);
    TestPumpMessages();
    EXPECT_NE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back(), "draw 4 item 0 state 17 width 80"); // selected and focused
    TestInputMouseAt(b, WM_LBUTTONUP, 5, 5);
    TestPumpMessages();
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "command 0"), g_log.end());
    g_log.clear();
    TestInputMouseAt(b, WM_LBUTTONDOWN, 5, 5);
    TestInputMouseAt(b, WM_LBUTTONUP, 200, 100); // released outside: no click
    TestPumpMessages();
    EXPECT_EQ(std::find(g_log.begin(), g_log.end(), "command 0"), g_log.end());
}

TEST_F(OwnerDraw, ComboMeasuresKeepsDataAndDrawsItsSelectionField)
{
    HWND c = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE,
                             10, 10, 120, 24, m_parent, reinterpret_cast<HMENU>(INT_PTR(6)), nullptr, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(g_log, std::vector<std::string>{"measure item -1 data 0"});
    EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, WPARAM(-1), 0), 20);
    EXPECT_EQ(SendMessageW(c, CB_ADDSTRING, 0, 7), 0) << "without CBS_HASSTRINGS the lParam is the data";
    EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 0, 0), 7);
    EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), 19);
    EXPECT_EQ(SendMessageW(c, CB_SETITEMHEIGHT, 0, 30), 0);
    EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), 30);
    EXPECT_EQ(SendMessageW(c, CB_SETITEMHEIGHT, 0, 300), CB_ERR);
    SendMessageW(c, CB_SETCURSEL, 0, 0);
    g_log.clear();
    InvalidateRect(c, nullptr, TRUE);
    TestPumpMessages();
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back(), "draw 3 item 0 state 4096 width " + std::to_string(120 - GetSystemMetrics(SM_CXVSCROLL)));
    EXPECT_EQ(SendMessageW(c, CB_SETDROPPEDWIDTH, 50, 0), 120);
    EXPECT_EQ(SendMessageW(c, CB_SETDROPPEDWIDTH, 200, 0), 200);
    g_log.clear();
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 7", "command 8"}));
}

TEST_F(OwnerDraw, FixedComboAsksForOneItemHeight)
{
    HWND c = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             10, 10, 120, 24, m_parent, reinterpret_cast<HMENU>(INT_PTR(7)), nullptr, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(g_log, (std::vector<std::string>{"measure item -1 data 0", "measure item 0 data 0"}));
    SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"text"));
    EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 3, 0), 12);
    WCHAR buf[8];
    EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 4);
}


TEST_F(OwnerDraw, DroppedListsRowsAreDrawnByTheParentLeftOfItsScrollBar)
{
    // Fixed rows of 12 pixels; ten items, five shown: the list has a scroll bar.
    HWND c = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                             10, 10, 120, 24, m_parent, reinterpret_cast<HMENU>(INT_PTR(6)), nullptr, nullptr);
    ASSERT_TRUE(c);
    for (int i = 0; i < 10; ++i)
        SendMessageW(c, CB_ADDSTRING, 0, i);
    SendMessageW(c, CB_SETMINVISIBLE, 5, 0);
    SendMessageW(c, CB_SETCURSEL, 7, 0);
    TestPumpMessages();
    g_log.clear();
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = FindWindowW(u"ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    UpdateWindow(list);
    const std::string width = std::to_string(120 - 2 - GetSystemMetrics(SM_CXVSCROLL));
    // The selection at the top, as far as the rows below it fill the list: items 5 to 9.
    std::vector<std::string> want{"command 7"};
    for (int i = 5; i < 10; ++i)
        want.push_back("draw 3 item " + std::to_string(i) + " state " + (i == 7 ? "1" : "0") + " width " + width);
    EXPECT_EQ(g_log, want);
    SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
}

} // namespace
