// The undo and redo list: a block of steps from the first down to the one the mouse or the
// keys point at.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/UndoListDlg.h"
#include "platform/mfcui/DialogControls.h"

using namespace wpdtest;

namespace {
class UndoList : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        dlg.m_strTitle = CString(u"Undo");
        for (const char16_t* d : {u"Typing", u"Bold", u"Paste", u"Delete", u"Italic", u"Typing", u"Cut"})
            dlg.m_descriptions.emplace_back(d);
    }
    void TearDown() override
    {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        DialogTest::TearDown();
    }
    std::vector<int> Selected() const
    {
        std::vector<int> out;
        for (int i = 0; i < dlg.m_list.GetCount(); ++i)
            if (dlg.m_list.GetSel(i) > 0)
                out.push_back(i);
        return out;
    }
    CWURDlg dlg;
};
} // namespace

TEST_F(UndoList, OkAtOnceIsOneStep)
{
    HeadlessScriptSetForTesting({{u"#14133", IDOK, {}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nCount, 1);
    CWURDlg empty;
    empty.m_strTitle = CString(u"Redo");
    HeadlessScriptSetForTesting({{u"#14133", IDOK, {}}});
    EXPECT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(empty.m_nCount, 1);
}

TEST_F(UndoList, TheMouseChoosesAndClickEnds)
{
    ASSERT_TRUE(dlg.Create(CWURDlg::IDD, frame));
    HWND list = dlg.m_list.m_hWnd;
    ASSERT_EQ(dlg.m_list.GetCount(), 7);
    CString first;
    dlg.m_list.GetText(0, first);
    EXPECT_EQ(std::u16string(first.GetString()), u"Typing");
    EXPECT_EQ(Selected(), std::vector<int>{0});
    const int row = int(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)); // its font's height
    ::SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, 4 * row + 3));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dlg.m_nCount, 5);
    EXPECT_EQ(dlg.PreviewText(), CString(u"Undo 5 actions"));
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 4 * row + 3));
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 4 * row + 3));
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, dlg.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), IDOK);
    EXPECT_EQ(dlg.m_nCount, 5);
}

TEST_F(UndoList, KeysMoveTheEndOfTheBlock)
{
    ASSERT_TRUE(dlg.Create(CWURDlg::IDD, frame));
    HWND list = dlg.m_list.m_hWnd;
    ::SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    ::SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    ::SendMessageW(list, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    EXPECT_EQ(dlg.m_nCount, 2);
    EXPECT_EQ(dlg.PreviewText(), CString(u"Undo 2 actions"));
    ::SendMessageW(list, WM_KEYDOWN, VK_NEXT, 0);
    ::SendMessageW(list, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(dlg.m_nCount, 7);
    ::SendMessageW(list, WM_KEYDOWN, VK_PRIOR, 0);
    ::SendMessageW(list, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(dlg.m_nCount, 1);
    EXPECT_EQ(dlg.PreviewText(), CString(u"Undo 1 action"));
}
