// The check-box list: clicks toggle only in the check-box column and tell the parent (item,
// control id) each time; the count follows; a disabled list shows no selection.
#include "apps/qvcalc/datadlg/SubtotalsDialog.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class NoticeFrame : public CFrameWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CSWM_CHECKLIST_CHANGED)
            notices.emplace_back(wParam, lParam);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class CheckBoxList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, u"Checks", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 200, 100), &m_frame, 21011));
        for (const char16_t* text : {u"Region", u"Sales", u"Units"})
            m_list.AddString(text);
        m_row = int(m_list.SendMessage(LB_GETITEMHEIGHT, 0, 0));
    }
    void TearDown() override { m_frame.DestroyWindow(); }
    void Click(int x, int item)
    {
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, item * m_row + m_row / 2));
        m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, item * m_row + m_row / 2));
    }

    NoticeFrame m_frame;
    CSCheckBoxListCtrl m_list;
    int m_row = 16;
};

TEST_F(CheckBoxList, OnlyTheCheckBoxColumnTogglesAndEachToggleIsTold)
{
    Click(2, 1);
    EXPECT_FALSE(m_list.GetCheck(1)) << "left of the column";
    EXPECT_TRUE(m_frame.notices.empty());

    Click(3, 1);
    EXPECT_TRUE(m_list.GetCheck(1));
    EXPECT_EQ(m_list.GetCheckedCount(), 1);
    Click(3 + m_row + 1, 2);
    EXPECT_FALSE(m_list.GetCheck(2)) << "right of the column";
    Click(3 + m_row, 1);
    EXPECT_FALSE(m_list.GetCheck(1)) << "the column's last pixel toggles back";
    EXPECT_EQ(m_list.GetCheckedCount(), 0);
    const std::vector<std::pair<WPARAM, LPARAM>> told{{1, 21011}, {1, 21011}};
    EXPECT_EQ(m_frame.notices, told);

    // Checking in code neither counts twice nor tells anyone.
    m_list.SetCheck(0);
    m_list.SetCheck(0);
    EXPECT_TRUE(m_list.GetCheck(0));
    EXPECT_EQ(m_list.GetCheckedCount(), 1);
    EXPECT_EQ(m_frame.notices.size(), 2u);
    m_list.ResetContent();
    EXPECT_EQ(m_list.GetCheckedCount(), 0);
    EXPECT_FALSE(m_list.GetCheck(0));
}

TEST_F(CheckBoxList, ADisabledListDrawsNoItemSelected)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, m_row);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.itemID = 0;
    item.itemState = ODS_SELECTED;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 200, m_row};
    // A point right of any text shows the background.
    m_list.DrawItem(&item);
    EXPECT_EQ(::GetPixel(dc, 190, m_row / 2), ::GetSysColor(COLOR_HIGHLIGHT));
    m_list.EnableWindow(FALSE);
    m_list.DrawItem(&item);
    EXPECT_EQ(::GetPixel(dc, 190, m_row / 2), ::GetSysColor(COLOR_WINDOW));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

} // namespace
