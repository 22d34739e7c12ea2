// CRichEditCtrl over the riched20 library that AfxInitRichEdit2 loads by name.
#include "platform/mfcui/RichEditCtrl.h"

#include "platform/gdi/Gdi.h"
#include "platform/richedit/public/TextServ.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<UINT> g_codes;

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND && lp)
        g_codes.push_back(HIWORD(wp));
    return DefWindowProcW(h, msg, wp, lp);
}

class RichEditCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!AfxInitRichEdit2())
            GTEST_SKIP() << "riched20 is not built beside the tests";
        static ATOM cls = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = u"RichEditCtrlTestParent";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(cls, 0);
        g_codes.clear();
        parent = CreateWindowExW(0, u"RichEditCtrlTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_TRUE(parentWnd.Attach(parent));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_SAVESEL, RECT{0, 0, 200, 120},
                                &parentWnd, 18061));
    }
    void TearDown() override
    {
        if (parent) {
            edit.DestroyWindow();
            parentWnd.Detach();
            DestroyWindow(parent);
        }
    }
    HWND parent = nullptr;
    CWnd parentWnd;
    CRichEditCtrl edit;
};

TEST_F(RichEditCtrlTest, TextSelectionAndFormats)
{
    EXPECT_EQ(AfxInitRichEdit(), TRUE);
    EXPECT_EQ(edit.GetDlgCtrlID(), 18061);
    edit.SetWindowText(u"Notes for the slide");
    EXPECT_EQ(edit.GetTextLength(), 19);
    edit.SetSel(6, 9);
    EXPECT_EQ(edit.GetSelText(), CString(u"for"));
    CHARFORMAT bold{}; // the small record: the control takes its size from the type
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    EXPECT_TRUE(edit.SetSelectionCharFormat(bold));
    CHARFORMAT2 read{};
    EXPECT_TRUE(edit.GetSelectionCharFormat(read) & CFM_BOLD);
    EXPECT_TRUE(read.dwEffects & CFE_BOLD);
    EXPECT_EQ(read.cbSize, sizeof(CHARFORMAT2));
    CHARFORMAT2 def{};
    def.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD;
    std::memcpy(def.szFaceName, u"Courier New", 24);
    def.yHeight = 200;
    EXPECT_TRUE(edit.SetDefaultCharFormat(def));
    CHARFORMAT2 got{};
    edit.GetDefaultCharFormat(got);
    EXPECT_EQ(CString(got.szFaceName), CString(u"Courier New"));
    PARAFORMAT2 pf{};
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    EXPECT_TRUE(edit.SetParaFormat(pf));
    PARAFORMAT back{};
    edit.GetParaFormat(back);
    EXPECT_EQ(back.wAlignment, PFA_CENTER);
    CString range;
    EXPECT_EQ(edit.GetTextRange(0, 5, range), 5);
    EXPECT_EQ(range, CString(u"Notes"));
    EXPECT_EQ(edit.LineFromChar(10), 0);
    COLORREF old = edit.SetBackgroundColor(FALSE, RGB(255, 255, 225));
    EXPECT_EQ(old, GetSysColor(COLOR_WINDOW));
}

TEST_F(RichEditCtrlTest, ChangesUndoAndTheOleInterface)
{
    edit.SetWindowText(u"abc");
    EXPECT_EQ(edit.GetEventMask(), 0);
    edit.SetEventMask(ENM_CHANGE);
    edit.SetSel(3, 3);
    edit.ReplaceSel(u"def", TRUE);
    EXPECT_EQ(std::count(g_codes.begin(), g_codes.end(), UINT(EN_CHANGE)), 1);
    EXPECT_TRUE(edit.CanUndo());
    EXPECT_TRUE(edit.Undo());
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(u"abc"));
    EXPECT_TRUE(edit.CanRedo());
    IRichEditOle* ole = edit.GetIRichEditOle();
    ASSERT_NE(ole, nullptr);
    ITextServices* services = nullptr;
    EXPECT_EQ(ole->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&services)), S_OK);
    services->Release();
    ole->Release();
    edit.SetReadOnly(TRUE);
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    EXPECT_FALSE(edit.CanPaste());
}

} // namespace
