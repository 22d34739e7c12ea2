// The tab strip's window by its pixels: tabs filled by their state (checkerboard, solid), text
// white on a dark tab, scroll buttons raised and sunk while pressed, disabled arrows greyed, and
// the tab fonts replaced.
#include "apps/qvcalc/frame/SheetTabCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/look/PaintManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The manager is created on first use, so a colour can be asked for before anything else has set a
// theme.
COLORREF Theme(UINT index)
{
    if (!XTPPaintManager())
        CXTPPaintManager::SetTheme(0);
    return XTPPaintManager()->GetXtremeColor(index);
}

// The strip's picture, read back for its pixels.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    // The window goes through a PNG file, which loses nothing, so colours can be compared exactly.
    // If saving or loading fails, bm stays null; tests check it before they trust the pixels.
    explicit Picture(HWND window)
    {
        const std::string path =
            std::string(::testing::TempDir()) + "qvcalc-strip-" + std::to_string(getpid()) + ".png";
        if (UserSaveWindowPng(window, path.c_str()))
            bm = GdiLoadBitmapPng(path.c_str());
        // The file is needed only until the bitmap is loaded, and is removed on failure as well.
        std::remove(path.c_str());
        dc = CreateCompatibleDC(nullptr);
        if (bm)
            old = SelectObject(dc, bm);
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
    // first.
    ~Picture()
    {
        if (bm) {
            SelectObject(dc, old);
            DeleteObject(bm);
        }
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    // The right column and bottom row of the rectangle are left out, as usual for a RECT; an empty
    // one counts 0.
    int Count(const RECT& r, COLORREF c) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == c ? 1 : 0;
        return n;
    }
};

class TabStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp, and the test body is then not run, so the tests can
        // rely on both windows.
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Strip", WS_OVERLAPPEDWINDOW, 0, 0, 600, 200, nullptr, nullptr));
        frame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(strip.Create(&frame));
        // 500 pixels leave room for all three tabs, which is why the arrows start out disabled.
        strip.MoveWindow(0, 0, 500, ::GetSystemMetrics(SM_CYHSCROLL) + 1, FALSE);
        CSSheetTabs& tabs = strip.Tabs();
        // Inserting at the current count appends, so the indexes 0, 1 and 2 used for the colours
        // follow the order of the labels.
        for (const char16_t* label : {u"Dark", u"Red", u"Light"})
            tabs.InsertTab(tabs.GetCount(), label);
        tabs.SetColor(0, RGB(0, 0, 0));
        tabs.SetColor(1, RGB(200, 0, 0));
        tabs.SetColor(2, RGB(255, 255, 255));
        tabs.RecalcLayout();
        // The red tab in the middle becomes the active one, leaving a dark and a light tab
        // inactive.
        tabs.ActivateTab(1);
        Repaint();
    }
    void TearDown() override { frame.DestroyWindow(); }
    // UpdateWindow paints at once instead of waiting for the message loop, which these tests do
    // not run. Without it a picture could show the state before the change.
    void Repaint()
    {
        ::InvalidateRect(strip.m_hWnd, nullptr, TRUE);
        ::UpdateWindow(strip.m_hWnd);
    }
    // The middle row of the tab, between its slanted sides.
    RECT Inside(int tab) const
    {
        // 8 pixels come off at each side to stay clear of the slants and 2 at top and bottom to
        // stay clear of the borders.
        const RECT box = const_cast<CSSheetTabCtrl&>(strip).Tabs().TabBox(tab);
        return RECT{box.left + 8, box.top + 2, box.right - 8, box.bottom - 2};
    }

    CFrameWnd frame;
    CSSheetTabCtrl strip;
};

TEST_F(TabStrip, TabsAreFilledByTheirStateAndLabelledInAContrastingColour)
{
    Picture p(strip.m_hWnd);
    ASSERT_NE(p.bm, nullptr);
    // Inactive tabs: a checkerboard of the colour and its shade, the label over it.
    struct Case {
        int tab;
        COLORREF colour, shade, text;
    };
    for (const Case& c : {Case{0, RGB(0, 0, 0), RGB(70, 70, 70), RGB(255, 255, 255)},
                          Case{2, RGB(255, 255, 255), RGB(185, 185, 185), RGB(0, 0, 0)}}) {
        const RECT r = Inside(c.tab);
        const int colour = p.Count(r, c.colour), shade = p.Count(r, c.shade);
        EXPECT_GT(colour, 10) << c.tab;
        EXPECT_GT(shade, 10) << c.tab;
        // In a pure checkerboard the two counts are about equal. A third of the area is allowed
        // between them because the label covers some of the pixels.
        EXPECT_LT(std::abs(colour - shade), (r.right - r.left) * (r.bottom - r.top) / 3) << "alternating, tab " << c.tab;
        // Side by side the two alternate somewhere in the tab's first column of fill.
        bool alternates = false;
        // Equal counts could also come from stripes or two halves, so neighbouring pixels are
        // compared. Either order passes, as the pattern may start with the colour or the shade.
        for (int y = r.top; y < r.bottom && !alternates; ++y)
            alternates = (p.At(r.left, y) == c.colour && p.At(r.left + 1, y) == c.shade) ||
                         (p.At(r.left, y) == c.shade && p.At(r.left + 1, y) == c.colour);
        EXPECT_TRUE(alternates) << c.tab;
        if (c.tab == 0) {
            EXPECT_GT(p.Count(r, c.text), 3) << "white text on the black tab";
        }
    }
    // The active tab: solid, no shade in it.
    const RECT active = Inside(1);
    // More than half the area is enough, since the label takes the rest.
    EXPECT_GT(p.Count(active, RGB(200, 0, 0)), (active.right - active.left) * (active.bottom - active.top) / 2);
    EXPECT_EQ(p.Count(active, CSSheetTabs::ContrastShade(RGB(200, 0, 0))), 0);
}

TEST_F(TabStrip, ScrollButtonsAreRaisedSinkWhilePressedAndGreyWhenDisabled)
{
    const UINT first = CSSheetTabs::kFirst;
    const RECT r = strip.Tabs().ButtonRect(first);
    // The shadow's outer line lies one column inside the rectangle's last one, hence 2 on the
    // right but 1 at the bottom.
    const int right = r.right - 2, bottom = r.bottom - 1;
    {
        Picture p(strip.m_hWnd);
        ASSERT_NE(p.bm, nullptr);
        EXPECT_EQ(p.At(r.left, r.top + 3), Theme(51)) << "raised: light on the left";
        EXPECT_EQ(p.At(right, r.top + 3), Theme(52)) << "its shadow on the right";
        EXPECT_EQ(p.At(right - 1, r.top + 3), Theme(52)) << "and a second line inside it";
        EXPECT_EQ(p.At(r.left + 3, r.top), Theme(39)) << "the border";
        // Every tab fits: all four arrows are disabled.
        EXPECT_GT(p.Count(r, Theme(35)), 3);
        // An enabled arrow would bring black pixels; here the grey ones counted above are all
        // there is of the arrows.
        EXPECT_EQ(p.Count(r, RGB(0, 0, 0)), 0);
    }
    ::SendMessageW(strip.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    // The message was sent, not posted, so the press has been handled by now. The button stays
    // pressed until the release, and 0 then means that none is.
    EXPECT_EQ(strip.GetPressedButton(), first) << "a disabled button shows pressed too";
    ::UpdateWindow(strip.m_hWnd);
    {
        // A picture does not follow the window, so a new one is taken after each change of state.
        Picture p(strip.m_hWnd);
        EXPECT_EQ(p.At(r.left, r.top + 3), Theme(52)) << "sunken: two dark columns on the left";
        EXPECT_EQ(p.At(r.left + 1, r.top + 3), Theme(52));
        EXPECT_EQ(p.At(r.left + 3, r.top + 2), Theme(52)) << "and two rows on top";
        EXPECT_EQ(p.At(right - 1, bottom - 2), Theme(30)) << "no inner shadow line";
    }
    ::SendMessageW(strip.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(strip.GetPressedButton(), 0u);
    ::UpdateWindow(strip.m_hWnd);
    // The release must restore the light left edge, not just clear the pressed state.
    Picture p(strip.m_hWnd);
    EXPECT_EQ(p.At(r.left, r.top + 3), Theme(51)) << "raised again";
}

TEST_F(TabStrip, ReplacedFontsAreCopiesAndTheActiveOneSetsTheWidths)
{
    // The width is taken before any font changes, as the base for the comparisons below.
    const int before = strip.Tabs().GetTab(0)->width;
    LOGFONTW lf{};
    lf.lfHeight = 30;
    lf.lfWeight = FW_BOLD;
    const char16_t face[] = u"Liberation Sans";
    // The end of the array lies behind its terminator, so that is copied too.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    HFONT big = ::CreateFontIndirectW(&lf);
    // Index 2 is the active tab's font and 1 the selected tabs' font; 3 is out of range and is
    // refused with 0, as is a null font.
    HFONT old = strip.GetTabFont(2);
    EXPECT_EQ(strip.ReplaceTabFont(nullptr, 2, TRUE), 0);
    EXPECT_EQ(strip.GetTabFont(2), old) << "a failed copy keeps the font";
    EXPECT_EQ(strip.ReplaceTabFont(big, 3, TRUE), 0);
    ASSERT_EQ(strip.ReplaceTabFont(big, 2, TRUE), 1);
    // Since the strip holds its own copy, the same font can be passed again for index 1 and
    // deleted by the test at the end.
    EXPECT_NE(strip.GetTabFont(2), big) << "a copy, the caller keeps its font";
    const int wide = strip.Tabs().GetTab(0)->width;
    EXPECT_GT(wide, before) << "widths follow the active font";
    // The replacement succeeds, but the layout does not measure with this font, so the width must
    // stay exactly as it was.
    ASSERT_EQ(strip.ReplaceTabFont(big, 1, FALSE), 1);
    EXPECT_EQ(strip.Tabs().GetTab(0)->width, wide) << "the selected tabs' font sets no width";
    ::DeleteObject(big);
}

} // namespace
