// The tool tip control: tools, their texts and the tool under the mouse from relayed messages.
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/user/TestInput.h"

#include "ControlHarness.h"

namespace {

using harness::ControlTest;

class ToolTipTest : public ControlTest {};

MSG mouseAt(HWND hwnd, int x, int y)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(x, y);
    return m;
}

TEST_F(ToolTipTest, KeepsToolsAndFindsTheOneUnderTheMouse)
{
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&m_parentWnd));
    EXPECT_EQ(tip.GetStyle() & WS_POPUP, DWORD(WS_POPUP));
    EXPECT_EQ(GetWindow(tip.m_hWnd, GW_OWNER), m_parent);
    RECT left{0, 0, 50, 50}, right{50, 0, 100, 50};
    ASSERT_TRUE(tip.AddTool(&m_parentWnd, u"Left", &left, 1));
    ASSERT_TRUE(tip.AddTool(&m_parentWnd, u"Right", &right, 2));
    EXPECT_EQ(tip.GetToolCount(), 2);
    tip.UpdateTipText(u"Right side", &m_parentWnd, 2);
    CString text;
    tip.GetText(text, &m_parentWnd, 2);
    EXPECT_EQ(text, CString(u"Right side"));
    tip.GetText(text, &m_parentWnd, 7);
    EXPECT_TRUE(text.IsEmpty());

    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    MSG m = mouseAt(m_parent, 60, 10);
    tip.RelayEvent(&m);
    ASSERT_TRUE(tip.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ti.uId, 2u);
    tip.Activate(FALSE);
    EXPECT_FALSE(tip.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    tip.Activate(TRUE);
    m = mouseAt(m_parent, 300, 10);
    tip.RelayEvent(&m);
    EXPECT_FALSE(tip.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));

    tip.DelTool(&m_parentWnd, 1);
    EXPECT_EQ(tip.GetToolCount(), 1);
}

TEST_F(ToolTipTest, AWholeWindowToolMatchesItsWindow)
{
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&m_parentWnd));
    ASSERT_TRUE(tip.AddTool(&m_parentWnd, u"Everywhere"));
    MSG m = mouseAt(m_parent, 390, 290);
    tip.RelayEvent(&m);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ASSERT_TRUE(tip.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ti.uFlags & TTF_IDISHWND, UINT(TTF_IDISHWND));
}

TEST(ChooseColor, AnsweredByTheScript)
{
    CHOOSECOLORW cc{};
    EXPECT_FALSE(ChooseColorW(&cc)); // wrong size
    EXPECT_FALSE(ChooseColorW(nullptr));
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(1, 2, 3);
    HeadlessScriptSetForTesting({{u"Color", 1, {{1, u"0x00ff00"}}}, {u"Color", 2, {}}});
    EXPECT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(0, 255, 0));
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(0, 255, 0));
    EXPECT_FALSE(ChooseColorW(&cc)); // no answer left: cancelled
    HeadlessScriptSetForTesting({});
    HeadlessLogTakeForTesting();
}

} // namespace
