// The standard and custom colour pages driven through their controls.
#include "libs/qvdialogs/colour/ColorPages.h"

#include "DialogsTestSupport.h"
#include "libs/qvctrls/palette/FoGlobal.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/ScrollBar.h"

#include <algorithm>
#include <utility>

namespace {

using dlgtest::LogWnd;

std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

// Digits and the minus sign are ASCII, so widening each char gives the right UTF-16 text.
std::u16string Number(int n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// This reads the control's own style bit. IsWindowVisible would also depend on whether its parents
// are shown.
bool Visible(CWnd& page, int id) { return (::GetWindowLongW(::GetDlgItem(page.m_hWnd, id), GWL_STYLE) & WS_VISIBLE) != 0; }

// The message hook is a plain function without a context argument, so it records into a global.
std::vector<std::u16string> g_messages;
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    g_messages.push_back(text ? text : u"");
    // Answering IDOK at once lets the code that showed the message go on without a user.
    return IDOK;
}

// Whether the framework's range message was shown since the last call.
bool LoggedRangeMessage()
{
    // Taking the list also empties it, so one message cannot satisfy two checks. The search text
    // leaves out the upper limit and so fits both 0 to 100 and 0 to 255.
    const auto lines = std::exchange(g_messages, {});
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::u16string& l) { return l.find(u"between 0 and") != std::u16string::npos; });
}

// The fixture replaces two process-wide things, the screen's colour depth and the message box, and
// puts them back in TearDown. Each test creates its own page under m_parent.
class ColorPagesTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_parent.Make(600, 500));
        m_bits = gfxData.bitsPerPixel;
        // A fixed depth of 32 bits makes the tests independent of the machine. At 4 bits the page
        // opens the colour dialog instead, as a later test shows.
        gfxData.bitsPerPixel = 32;
        qvmfc::SetMessageBoxHook(&RecordMessage);
        g_messages.clear();
    }
    void TearDown() override
    {
        gfxData.bitsPerPixel = m_bits;
        m_parent.DestroyWindow();
        TestPumpMessages();
        // An empty script removes any answers a test has set up, so they cannot reach a dialog in
        // a later test.
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(nullptr);
    }
    LogWnd m_parent;
    int m_bits = 0;
};

TEST_F(ColorPagesTest, StandardPageShowsTheColourAsRgbAndHex)
{
    CStandardColorPage page;
    ASSERT_TRUE(page.Create(CStandardColorPage::IDD, &m_parent));
    page.ShowWindow(SW_SHOW); // the host shows the pages it holds
    EXPECT_EQ(ItemText(page, 55166), u"255,255,255") << "white at first";
    page.SetNewOldColor(RGB(171, 205, 239), RGB(0, 0, 0));
    EXPECT_EQ(page.GetColor(), RGB(171, 205, 239));
    EXPECT_EQ(ItemText(page, 55166), u"171,205,239");
    // The hex text runs red, green, blue: 171 is AB, 205 is CD and 239 is EF. A COLORREF printed
    // as a number would give the reverse order, since red is its low byte.
    EXPECT_EQ(ItemText(page, 55169), u"ABCDEF");
    EXPECT_FALSE(Visible(page, 55220)) << "transparency hidden unless the host asks for it";
    EXPECT_FALSE(Visible(page, 55221));

    // A palette cell chosen.
    page.SendMessage(WM_USER + 220, RGB(0, 128, 255), 0);
    EXPECT_EQ(page.GetColor(), RGB(0, 128, 255));
    EXPECT_EQ(ItemText(page, 55166), u"0,128,255");
    EXPECT_EQ(ItemText(page, 55169), u"0080FF");
    EXPECT_EQ(page.IsColorInCell(RGB(255, 255, 255)), 1);
    EXPECT_EQ(page.IsColorInCell(RGB(1, 2, 3)), 0);
    page.DestroyWindow();
}

TEST_F(ColorPagesTest, StandardPageTransparencyByBarEditAndRange)
{
    CStandardColorPage page;
    // Both settings are made before the window exists, and creation must carry them into the bar
    // and the edit.
    page.DisableTransparency(false);
    page.Transparency(40);
    ASSERT_TRUE(page.Create(CStandardColorPage::IDD, &m_parent));
    page.ShowWindow(SW_SHOW); // the host shows the pages it holds
    EXPECT_TRUE(Visible(page, 55220));
    EXPECT_EQ(ItemText(page, 55221), u"40");
    HWND bar = ::GetDlgItem(page.m_hWnd, 55220);
    EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 40);

    // The steps build on one another, each starting from the value the last one left. The repeated
    // SB_LINERIGHT at 100 and SB_LINELEFT at 0 check that the value stops at its ends.
    const struct {
        UINT code, thumb;
        int expected;
    } steps[] = {{SB_LINERIGHT, 0, 41}, {SB_LINELEFT, 0, 40}, {SB_RIGHT, 0, 100}, {SB_LINERIGHT, 0, 100},
                 {SB_THUMBTRACK, 25, 25}, {SB_LEFT, 0, 0},      {SB_LINELEFT, 0, 0}};
    for (const auto& s : steps) {
        // As with a real scroll bar, the code is in the low word, the thumb position in the high
        // word and the bar's handle in lParam.
        page.SendMessage(WM_HSCROLL, MAKEWPARAM(s.code, s.thumb), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(page.Transparency(), s.expected) << s.code;
        EXPECT_EQ(ItemText(page, 55221), Number(s.expected));
    }
    // A click on the bar's right arrow goes through the control.
    RECT rc;
    ::GetClientRect(bar, &rc);
    // Two pixels in from the right edge is on the arrow. The steps ended at 0, so one click gives
    // 1.
    TestInputMouseAt(bar, WM_LBUTTONDOWN, rc.right - 2, 2);
    TestInputMouseAt(bar, WM_LBUTTONUP, rc.right - 2, 2);
    TestPumpMessages();
    EXPECT_EQ(page.Transparency(), 1);

    // Setting an edit's text notifies its parent as typing does, so the page takes the value over.
    page.SetDlgItemText(55221, u"70");
    EXPECT_EQ(page.Transparency(), 70);
    EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 70) << "the edit moves the bar";
    page.SetDlgItemText(55221, u"150");
    EXPECT_TRUE(LoggedRangeMessage()) << "the framework's range message";
    // A value above 100 is refused, not cut to 100: the earlier 70 stays.
    EXPECT_EQ(page.Transparency(), 70);
    page.DestroyWindow();
}

TEST_F(ColorPagesTest, EyedropperPicksTheScreenPixelUntilEscape)
{
    // A red window elsewhere on the screen.
    CWnd red;
    HBRUSH brush = ::CreateSolidBrush(RGB(200, 30, 40));
    // The popup covers x 700 to 749 and y 100 to 149, clear of the 600 by 500 parent, so the point
    // (720, 120) is on red.
    ASSERT_TRUE(red.CreateEx(0, AfxRegisterWndClass(0, nullptr, brush), u"", WS_POPUP | WS_VISIBLE, 700, 100, 50, 50,
                             nullptr, nullptr));
    // The red window has to be painted before the eyedropper can read its pixel.
    TestPumpMessages();

    CStandardColorPage page;
    ASSERT_TRUE(page.Create(CStandardColorPage::IDD, &m_parent));
    page.ShowWindow(SW_SHOW); // the host shows the pages it holds
    HWND dropper = ::GetDlgItem(page.m_hWnd, 55168);
    ASSERT_TRUE(TestInputMouseAt(dropper, WM_LBUTTONDOWN, 3, 3));
    TestPumpMessages();
    ASSERT_TRUE(page.IsPicking());
    // TestInputMouse takes screen coordinates, while TestInputMouseAt takes those of the window it
    // is given.
    TestInputMouse(WM_MOUSEMOVE, POINT{720, 120});
    TestPumpMessages();
    EXPECT_EQ(page.GetColor(), RGB(200, 30, 40));
    EXPECT_EQ(ItemText(page, 55166), u"200,30,40");
    TestInputMouse(WM_MOUSEMOVE, POINT{3000, 3000});
    TestPumpMessages();
    EXPECT_EQ(page.GetColor(), ::GetSysColor(COLOR_DESKTOP)) << "outside every window: the desktop";
    // Going back to red makes the last picked colour differ from the desktop's, so the check after
    // Escape can tell them apart.
    TestInputMouse(WM_MOUSEMOVE, POINT{720, 120});
    TestPumpMessages();

    MSG escape{page.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(page.PreTranslateMessage(&escape)) << "Escape is consumed while picking";
    EXPECT_FALSE(page.IsPicking());
    // Picking has ended, so this move over the desktop must not change the colour.
    TestInputMouse(WM_MOUSEMOVE, POINT{3000, 3000});
    TestPumpMessages();
    EXPECT_EQ(page.GetColor(), RGB(200, 30, 40)) << "the last picked colour stays";
    EXPECT_FALSE(page.PreTranslateMessage(&escape)) << "not picking: Escape passes on";

    // A press and release picks once and ends.
    TestInputMouseAt(dropper, WM_LBUTTONDOWN, 3, 3);
    TestPumpMessages();
    TestInputMouse(WM_LBUTTONUP, POINT{720, 120});
    TestPumpMessages();
    EXPECT_FALSE(page.IsPicking());
    page.DestroyWindow();
    red.DestroyWindow();
    ::DeleteObject(brush);
}

TEST_F(ColorPagesTest, LowColourScreensGetTheColourDialog)
{
    gfxData.bitsPerPixel = 4;
    // The answer must be in place before Create, since the page asks for the dialog without
    // further action by the test.
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"0x123456"}}}});
    CStandardColorPage page;
    // The result is not checked because the page may end itself while it is being created. The
    // test below accepts a window that is gone or hidden.
    page.Create(CStandardColorPage::IDD, &m_parent);
    TestPumpMessages();
    EXPECT_EQ(page.GetColor(), COLORREF(0x123456));
    if (page.m_hWnd) {
        EXPECT_FALSE(page.IsWindowVisible()) << "the page ended itself";
    }
    page.DestroyWindow();
}

// The low three bits of the index are red, the next three green and the top two blue, each spread
// over 0 to 255. Index 9 is 8 + 1, so red and green are both 1 of 7: 255 / 7 = 36.4, cut to 36.
TEST_F(ColorPagesTest, PaletteOfThreeThreeTwoBits)
{
    const struct {
        int i;
        BYTE r, g, b;
    } cases[] = {{0, 0, 0, 0}, {7, 255, 0, 0}, {56, 0, 255, 0}, {192, 0, 0, 255}, {255, 255, 255, 255}, {9, 36, 36, 0}};
    for (const auto& c : cases) {
        const PALETTEENTRY e = CStandardColorPage::PaletteEntry(c.i);
        EXPECT_EQ(e.peRed, c.r) << c.i;
        EXPECT_EQ(e.peGreen, c.g) << c.i;
        EXPECT_EQ(e.peBlue, c.b) << c.i;
        EXPECT_EQ(e.peFlags, 0);
    }
}

TEST_F(ColorPagesTest, CustomPageFillsItsValuesFromTheColour)
{
    CCustomColorPage page;
    ASSERT_TRUE(page.Create(CCustomColorPage::IDD, &m_parent));
    page.ShowWindow(SW_SHOW); // the host shows the pages it holds
    page.SetNewOldColor(RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(ItemText(page, 55236), u"255");
    EXPECT_EQ(ItemText(page, 55239), u"0");
    EXPECT_EQ(ItemText(page, 55242), u"0");
    EXPECT_EQ(ItemText(page, 55227), u"0");
    EXPECT_EQ(ItemText(page, 55230), u"255");
    // Hue, saturation and luminance are shown on a scale of 0 to 255. Red has luminance 0.5, and
    // 127.5 is cut to 127.
    EXPECT_EQ(ItemText(page, 55233), u"127");
    EXPECT_EQ(page.GetColor(), RGB(255, 0, 0));
    EXPECT_FALSE(Visible(page, 55244));

    // Typed red, green and blue build the colour; field and bar follow.
    page.SetDlgItemText(55239, u"128");
    EXPECT_EQ(page.GetColor(), RGB(255, 128, 0));
    EXPECT_EQ(page.Field().GetColor(), RGB(255, 128, 0));
    EXPECT_EQ(page.Bar().GetColor(), RGB(255, 128, 0));
    int l, s, h;
    // The page's own RGBtoHSL returns integers in the order luminance, saturation, hue, unlike the
    // one in CColorBase.
    CCustomColorPage::RGBtoHSL(RGB(255, 128, 0), &l, &s, &h);
    EXPECT_EQ(ItemText(page, 55227), Number(h));

    // A picked colour from the field.
    page.SendMessage(WM_UPDATECOLOR, RGB(10, 20, 30), 0);
    EXPECT_EQ(page.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(ItemText(page, 55236), u"10");
    EXPECT_EQ(ItemText(page, 55242), u"30");

    page.SetDlgItemText(55236, u"300");
    EXPECT_TRUE(LoggedRangeMessage());
    // 300 is above the limit of 255, so the colour picked from the field stays.
    EXPECT_EQ(page.GetColor(), RGB(10, 20, 30));
    page.DestroyWindow();
}

TEST_F(ColorPagesTest, CustomPageTypedHueGivesHalfLuminance)
{
    CCustomColorPage page;
    ASSERT_TRUE(page.Create(CCustomColorPage::IDD, &m_parent));
    page.ShowWindow(SW_SHOW); // the host shows the pages it holds
    page.SetNewOldColor(RGB(40, 40, 200), 0);
    page.SetDlgItemText(55233, u"50"); // darker
    const COLORREF dark = page.GetColor();
    double h, s, lum;
    CColorBase::RGBtoHSL(dark, &h, &s, &lum);
    // 50 on the 0 to 255 scale is about 0.196. The tolerance allows for the whole-number steps of
    // the edits and channels.
    EXPECT_NEAR(lum, 50 / 255.0, 0.02);

    // 85 / 255 is exactly 1/3. A typed hue takes its colour from the field, so the dark luminance
    // set above is replaced by 0.5.
    page.SetDlgItemText(55227, u"85"); // a third of the circle: green
    const COLORREF c = page.GetColor();
    CColorBase::RGBtoHSL(c, &h, &s, &lum);
    EXPECT_NEAR(lum, 0.5, 0.01) << "the field's colours have luminance 0.5";
    EXPECT_NEAR(h, 1.0 / 3, 0.02);
    EXPECT_EQ(page.Field().GetColor(), c);
    EXPECT_EQ(page.Bar().GetColor(), c);
    EXPECT_EQ(ItemText(page, 55233), u"50") << "the luminance edit keeps what was typed";
    page.DestroyWindow();
}

TEST_F(ColorPagesTest, CustomPageTransparency)
{
    CCustomColorPage page;
    page.DisableTransparency(false);
    ASSERT_TRUE(page.Create(CCustomColorPage::IDD, &m_parent));
    page.ShowWindow(SW_SHOW); // the host shows the pages it holds
    EXPECT_TRUE(Visible(page, 55244));
    // Here the value is set after creation, so the bar must follow the call at once.
    page.Transparency(30);
    HWND bar = ::GetDlgItem(page.m_hWnd, 55244);
    EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 30);
    page.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(page.Transparency(), 31);
    EXPECT_EQ(ItemText(page, 55245), u"31");
    page.SetDlgItemText(55245, u"150");
    EXPECT_TRUE(LoggedRangeMessage());
    EXPECT_EQ(page.Transparency(), 31);
    page.DestroyWindow();
}

} // namespace
