// The hue and saturation field and the luminance bar: conversions, picking, keys and focus.
#include "libs/qvdialogs/colour/ColorBase.h"

#include "DialogsTestSupport.h"
#include "platform/gdi/GdiSurface.h"

#include <cmath>

namespace {

using dlgtest::LogWnd;

// Hue, saturation and luminance all run from 0 to 1. Luminance is the mean of the largest and
// smallest channel, so RGB(255, 128, 128) gives (255 + 128) / 510. Greys have no hue of their own
// and are expected to report 0 for hue and saturation.
TEST(ColorBase, RgbToHsl)
{
    const struct {
        COLORREF rgb;
        double h, s, l;
    } cases[] = {{RGB(255, 0, 0), 0, 1, 0.5},           {RGB(0, 0, 255), 2.0 / 3, 1, 0.5},
                 {RGB(0, 255, 0), 1.0 / 3, 1, 0.5},     {RGB(128, 128, 128), 0, 0, 128 / 255.0},
                 {RGB(255, 0, 255), 5.0 / 6, 1, 0.5},   {RGB(0, 0, 0), 0, 0, 0},
                 {RGB(255, 255, 255), 0, 0, 1},         {RGB(255, 128, 128), 0, 1, (255 + 128) / 510.0}};
    for (const auto& c : cases) {
        double h, s, l;
        CColorBase::RGBtoHSL(c.rgb, &h, &s, &l);
        EXPECT_NEAR(h, c.h, 1e-9) << std::hex << c.rgb;
        EXPECT_NEAR(s, c.s, 1e-9) << std::hex << c.rgb;
        EXPECT_NEAR(l, c.l, 1e-9) << std::hex << c.rgb;
    }
}

// HLStoRGB takes luminance before saturation, while RGBtoHSL returns them the other way round.
// Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
TEST(ColorBase, HlsToRgbTruncates)
{
    const struct {
        double h, l, s;
        COLORREF rgb;
    } cases[] = {{0, 0.5, 1, RGB(255, 0, 0)},       {0.7, 0.5, 0, RGB(127, 127, 127)},
                 {2.0 / 3, 0.5, 1, RGB(0, 0, 255)}, {1.0 / 3, 0.5, 1, RGB(0, 255, 0)},
                 {0, 1, 0, RGB(255, 255, 255)},     {0, 0.75, 1, RGB(255, 127, 127)},
                 {0.5, 0.25, 1, RGB(0, 127, 127)}};
    for (const auto& c : cases)
        EXPECT_EQ(CColorBase::HLStoRGB(c.h, c.l, c.s), c.rgb) << c.h << " " << c.l << " " << c.s;
    // Round trip of a few colours within one step of each channel.
    for (COLORREF rgb : {RGB(171, 205, 239), RGB(10, 200, 30), RGB(250, 250, 5)}) {
        double h, s, l;
        CColorBase::RGBtoHSL(rgb, &h, &s, &l);
        const COLORREF back = CColorBase::HLStoRGB(h, l, s);
        // The cut can lose one step in a channel, so the round trip is compared with a tolerance
        // of 1.
        EXPECT_LE(std::abs(int(GetRValue(back)) - int(GetRValue(rgb))), 1);
        EXPECT_LE(std::abs(int(GetGValue(back)) - int(GetGValue(rgb))), 1);
        EXPECT_LE(std::abs(int(GetBValue(back)) - int(GetBValue(rgb))), 1);
    }
}

// The sizes matter to the expected numbers: the field is 100 by 80 pixels, and the bar is 108
// high, of which 100 rows stand for luminance.
class ColorControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.Make());
        ASSERT_TRUE(m_field.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 90), &m_parent, 55224));
        ASSERT_TRUE(m_bar.Create(u"", WS_CHILD | WS_VISIBLE, CRect(130, 10, 160, 118), &m_parent, 55225));
        TestPumpMessages();
        m_parent.received.clear();
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        TestPumpMessages();
        // The focus value is static and shared by all the controls, so it would carry over into
        // the next test if it were not reset.
        CColorBase::m_eHasFocus = CColorBase::None;
    }
    LogWnd m_parent;
    CColorWnd m_field;
    CColorLum m_bar;
};

TEST_F(ColorControlsTest, CreatedControlsTakeTheMouse)
{
    // Create was not given SS_NOTIFY, so the controls must add it themselves. A static control
    // without it lets mouse input pass through to its parent.
    EXPECT_TRUE(m_field.GetStyle() & SS_NOTIFY);
    EXPECT_TRUE(m_bar.GetStyle() & SS_NOTIFY);
}

TEST_F(ColorControlsTest, FieldPicksHueAcrossAndSaturationUp)
{
    m_field.SetColor(RGB(255, 0, 0), true);
    EXPECT_EQ(m_field.GetCursorPos(), CPoint(0, 0)) << "hue 0 at the left, full saturation at the top";
    m_field.SetColor(RGB(0, 0, 255), true);
    // Hue 2/3 across 100 pixels is 66.67, cut to 66.
    EXPECT_EQ(m_field.GetCursorPos(), CPoint(66, 0));

    ASSERT_TRUE(TestInputMouseAt(m_field.m_hWnd, WM_LBUTTONDOWN, 50, 40));
    TestInputMouseAt(m_field.m_hWnd, WM_LBUTTONUP, 50, 40);
    TestPumpMessages();
    // Column 50 of 100 gives hue 0.5. Rows count down while saturation goes up, so row 40 of 80
    // gives (79 - 40) / 80. The field works at luminance 0.5.
    const COLORREF expected = CColorBase::HLStoRGB(0.5, 0.5, 39.0 / 80);
    auto picked = m_parent.Only(WM_UPDATECOLOR);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(COLORREF(picked[0].wParam), expected);
    EXPECT_EQ(picked[0].lParam, 0);
    EXPECT_EQ(m_field.GetColor(), expected);
    EXPECT_EQ(CColorBase::m_eHasFocus, CColorBase::HueSaturation) << "a click takes the focus";

    // Arrow keys move the cursor one pixel and report the colour under it.
    m_parent.received.clear();
    // Key presses go to the window with the keyboard focus, so these two rely on the click above
    // having given it to the field.
    TestInputKeyPress(VK_RIGHT);
    TestInputKeyPress(VK_UP);
    TestPumpMessages();
    EXPECT_EQ(m_field.GetCursorPos(), CPoint(51, 39));
    picked = m_parent.Only(WM_UPDATECOLOR);
    ASSERT_EQ(picked.size(), 2u);
    // The second message follows both keys: column 51 gives hue 0.51 and row 39 gives saturation
    // (79 - 39) / 80.
    EXPECT_EQ(COLORREF(picked[1].wParam), CColorBase::HLStoRGB(0.51, 0.5, 40.0 / 80));

    // Dragging outside the field moves the cursor but keeps the colour.
    const COLORREF before = m_field.GetColor();
    TestInputMouseAt(m_field.m_hWnd, WM_LBUTTONDOWN, 20, 20);
    TestPumpMessages(); // the capture decides where the move goes
    // Column 150 lies outside the field's 100 columns. The field still gets the move because the
    // press captured the mouse.
    TestInputMouseAt(m_field.m_hWnd, WM_MOUSEMOVE, 150, 20);
    TestInputMouseAt(m_field.m_hWnd, WM_LBUTTONUP, 150, 20);
    TestPumpMessages();
    EXPECT_EQ(m_field.GetCursorPos(), CPoint(150, 20));
    EXPECT_NE(m_field.GetColor(), before);
    // The colour is that of the press at (20, 20): hue 20 / 100 and saturation (79 - 20) / 80.
    EXPECT_EQ(m_field.GetColor(), CColorBase::HLStoRGB(0.2, 0.5, 59.0 / 80)) << "the last colour inside";
}

TEST_F(ColorControlsTest, ArrowKeysGoOnlyToTheControlThatHoldsTheFocusValue)
{
    m_bar.SetFocus();
    TestPumpMessages();
    ASSERT_EQ(CColorBase::m_eHasFocus, CColorBase::Luminance);
    m_bar.SetColor(RGB(255, 0, 0), true);
    const int marker = m_bar.GetMarkerY();
    // The marker counts from the top, where luminance is 1, so 0.5 puts it at 100 - 50.
    EXPECT_EQ(marker, 100 - 50);
    // The message is sent straight to the field, past the keyboard focus, so the shared focus
    // value alone must make it ignore the key.
    m_field.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(m_field.GetCursorPos(), CPoint(0, 0)) << "the field does not hold the focus value";
    TestInputKeyPress(VK_UP);
    TestPumpMessages();
    EXPECT_EQ(m_bar.GetMarkerY(), marker - 1);
    auto picked = m_parent.Only(WM_UPDATECOLOR);
    ASSERT_EQ(picked.size(), 1u);
    // One row up from 50 is row 49, which reads as luminance (100 - 49) / 100 = 0.51. Hue and
    // saturation stay those of red.
    EXPECT_EQ(COLORREF(picked[0].wParam), CColorBase::HLStoRGB(0, (100.0 - 49) / 100, 1));
}

TEST_F(ColorControlsTest, BarReadsItsRowsAndIgnoresRowsOutsideIt)
{
    m_bar.SetColor(RGB(0, 0, 255), true);
    m_bar.SetLuminance(0.75);
    EXPECT_EQ(m_bar.GetMarkerY(), 25);
    EXPECT_EQ(m_bar.GetColor(), CColorBase::HLStoRGB(2.0 / 3, 0.75, 1));
    EXPECT_TRUE(m_parent.Only(WM_UPDATECOLOR).empty()) << "set by the program: no notification";

    const COLORREF before = m_bar.GetColor();
    // Rows 0 to 99 belong to the scale, so 100 is the first one outside. Colour, marker and parent
    // must all stay untouched.
    m_bar.UpdateCursorPos(CPoint(0, 100), true);
    EXPECT_EQ(m_bar.GetColor(), before);
    EXPECT_EQ(m_bar.GetMarkerY(), 25);
    EXPECT_TRUE(m_parent.Only(WM_UPDATECOLOR).empty());
    TestInputMouseAt(m_bar.m_hWnd, WM_LBUTTONDOWN, 5, 0);
    TestInputMouseAt(m_bar.m_hWnd, WM_LBUTTONUP, 5, 0);
    TestPumpMessages();
    EXPECT_EQ(m_bar.GetColor(), RGB(255, 255, 255)) << "the top row is white";
}

TEST_F(ColorControlsTest, AnInvalidColourFreezesTheControl)
{
    // Once CLR_INVALID is set, a later valid colour is not taken over.
    m_field.SetColor(CLR_INVALID, false);
    m_field.SetColor(RGB(255, 0, 0), true);
    EXPECT_EQ(m_field.GetColor(), CLR_INVALID);
}

TEST_F(ColorControlsTest, PaintsTheFieldWithItsCrossHair)
{
    m_field.SetColor(RGB(0, 255, 0), true);
    m_field.UpdateWindow();
    const std::string path = ::testing::TempDir() + "qvdialogs-field.png";
    // The parent is saved, not the field, so each pixel read below adds the control's position in
    // the parent: 10, 10 for the field and 130, 10 for the bar.
    ASSERT_TRUE(UserSaveWindowPng(m_parent.m_hWnd, path.c_str()));
    HBITMAP picture = GdiLoadBitmapPng(path.c_str());
    ASSERT_NE(picture, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    const CPoint c = m_field.GetCursorPos();
    // Green has hue 1/3, so the cursor is at (33, 0) and the arm is read 7 pixels to its left.
    EXPECT_EQ(GetPixel(dc, 10 + c.x - 7, 10 + c.y), RGB(0, 0, 0)) << "an arm, black without the focus";
    // This is the pixel clicked in the picking test, with the same expected colour: what is
    // painted must match what is picked.
    EXPECT_EQ(GetPixel(dc, 10 + 50, 10 + 40), CColorBase::HLStoRGB(0.5, 0.5, 39.0 / 80)) << "the field";
    EXPECT_EQ(GetPixel(dc, 130 + 5, 10 + 4), RGB(255, 255, 255)) << "the bar's top row";
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
}

} // namespace
