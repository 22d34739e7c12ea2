// The font page as a user fills it in: a size typed into its size box (not chosen from its
// list) and the page's OK take effect, as a chosen size does.
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "support/qvshare/dialogs/FontColorPages.h"
#include "support/qvshare/dialogs/PropPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class FontPageInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Main"));
        app.m_pMainWnd = frame;
        TestInputResetForTesting();
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        TestPumpMessages();
        TestInputResetForTesting();
    }
    static std::u16string text(HWND h)
    {
        std::u16string t(size_t(GetWindowTextLengthW(h)) + 1, u'\0');
        t.resize(size_t(std::max(0, GetWindowTextW(h, t.data(), int(t.size())))));
        return t;
    }
    CWinApp app{u"QvShareFontPage"};
    CFrameWnd* frame = nullptr;
};

TEST_F(FontPageInput, ATypedSizeTakesEffectWithOk)
{
    struct Case {
        const char16_t* typed;
        int sizeMM10; // after OK
    };
    const Case cases[] = {
        {u"20", 71},   // points to tenths of a millimetre
        {u"10.5", 37},
    };
    for (const Case& c : cases) {
        CXHelpPropertySheet sheet(u"Format", frame);
        CXFontPage page;
        page.SetFontSizeInMM10(42); // 12 points
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create(frame));
        sheet.ShowWindow(SW_SHOW);
        TestPumpMessages();
        HWND size = ::GetDlgItem(page.m_hWnd, XS_IDC_FONT_SIZE);
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(text(size), u"12");
        // A click on the size box's field, then its text replaced by the typed size.
        ::SendMessageW(size, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        ::SendMessageW(size, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        ASSERT_EQ(::GetFocus(), size);
        TestInputKey(VK_CONTROL, TRUE);
        TestInputKeyPress('A');
        TestInputKey(VK_CONTROL, FALSE);
        TestInputText(c.typed);
        TestPumpMessages();
        EXPECT_EQ(text(size), c.typed);
        EXPECT_NE(page.m_nResult & XFP_CHANGED_SIZE, 0) << "the page heard the typing";
        ASSERT_TRUE(sheet.PressButton(PSBTN_OK));
        TestPumpMessages();
        EXPECT_EQ(page.GetFontSizeInMM10(), c.sizeMM10) << std::string(c.typed, c.typed + 2);
        if (sheet.m_hWnd)
            sheet.DestroyWindow();
    }
}

} // namespace

// A font given by its pixel height shows the whole size it was made from: 11 points at 96
// pixels an inch are 15 pixels (11.25 points), shown as 11, not 11.5.
TEST_F(FontPageInput, ASizeFromAPixelHeightShowsTheSizeThatMadeIt)
{
    struct Case {
        LONG height;
        const char16_t* shown;
    };
    const int ppi = [] {
        HDC dc = ::GetDC(nullptr);
        const int v = GetDeviceCaps(dc, LOGPIXELSY);
        ::ReleaseDC(nullptr, dc);
        return v;
    }();
    ASSERT_EQ(ppi, 96);
    const Case cases[] = {
        {-15, u"11"},   // 11 points
        {-14, u"10.5"}, // 10.5 points exactly
        {-16, u"12"},
        {-13, u"10"},   // 9.75 points: 10 makes 13 pixels
        {-27, u"20"},   // 20 points are 26.67 pixels
    };
    for (const Case& c : cases) {
        CXHelpPropertySheet sheet(u"Format", frame);
        CXFontPage page;
        LOGFONTW lf{};
        lf.lfHeight = c.height;
        lf.lfWeight = 400;
        std::u16string face = u"Calibri";
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        page.SetLOGFONT(lf);
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create(frame));
        TestPumpMessages();
        EXPECT_EQ(text(::GetDlgItem(page.m_hWnd, XS_IDC_FONT_SIZE)), c.shown) << c.height;
        sheet.DestroyWindow();
    }
}

// The sample follows the size box as a size is typed into it, as it follows a size chosen from
// the box's list; text that is not yet a size keeps the sample as it was.
TEST_F(FontPageInput, TheSampleFollowsATypedSize)
{
    CXHelpPropertySheet sheet(u"Format", frame);
    CXFontPage page;
    page.SetFontSizeInMM10(42); // 12 points
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(frame));
    sheet.ShowWindow(SW_SHOW);
    TestPumpMessages();
    HWND size = ::GetDlgItem(page.m_hWnd, XS_IDC_FONT_SIZE);
    HWND sample = ::GetDlgItem(page.m_hWnd, XS_IDC_FONT_SAMPLE);
    ASSERT_NE(size, nullptr);
    ASSERT_NE(sample, nullptr);
    const auto heightNow = [&] {
        LOGFONTW lf{};
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(sample, WM_GETFONT, 0, 0));
        return font != nullptr && GetObjectW(font, sizeof lf, &lf) ? lf.lfHeight : LONG(0);
    };
    EXPECT_EQ(heightNow(), -16) << "12 points at 96 pixels an inch";
    ::SendMessageW(size, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    ::SendMessageW(size, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    ASSERT_EQ(::GetFocus(), size);
    struct Step {
        const char16_t* typed; // replaces the box's text
        LONG height;
    };
    const Step steps[] = {
        {u"36", -48},
        {u"7.5", -10},
        {u"x", -10}, // not a size: the sample stays
    };
    for (const Step& s : steps) {
        TestInputKey(VK_CONTROL, TRUE);
        TestInputKeyPress('A');
        TestInputKey(VK_CONTROL, FALSE);
        TestInputText(s.typed);
        TestPumpMessages();
        EXPECT_EQ(text(size), s.typed);
        EXPECT_EQ(heightNow(), s.height) << std::string(s.typed, s.typed + 1);
    }
    // A size chosen from the list: 20 points.
    const LRESULT twenty = ::SendMessageW(size, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"20"));
    ASSERT_GE(twenty, 0);
    ::SendMessageW(size, CB_SETCURSEL, WPARAM(twenty), 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(XS_IDC_FONT_SIZE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(size));
    TestPumpMessages();
    EXPECT_EQ(heightNow(), -27);
    sheet.DestroyWindow();
}
