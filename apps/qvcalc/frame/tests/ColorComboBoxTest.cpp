// The dialogs' colour box: palette indexes in both modes, the popup's grid, a swatch chosen
// through the popup reaching the dialog, and a click on the box that closes the popup.
#include "apps/qvcalc/frame/ColorComboBox.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A dialog stand-in that records the commands its controls send.
class Parent : public CFrameWnd {
public:
    std::vector<std::pair<UINT, UINT>> commands; // id, code

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && lParam)
            commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class ColorComboBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildAppPalettes();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Dialog", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(box.Create(RECT{20, 30, 120, 50}, &parent, 1299));
    }
    void TearDown() override
    {
        box.DestroyWindow();
        parent.DestroyWindow();
    }
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
    static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    Parent parent;
    CSColorComboBox box;
};

} // namespace

TEST_F(ColorComboBox, PaletteIndexesMapToSwatchesInBothModes)
{
    struct Case {
        int index;
        int swatch;
        LRESULT answer; // CB_GETCURSEL
    } forty[] = {{16, 0, 16}, {15, 0, 16}, {55, 39, 55}, {56, 0, 16}, {-1, 0, 16}, {30, 14, 30}},
      sixteen[] = {{0, 0, 0}, {15, 15, 15}, {16, 0, 0}, {7, 7, 7}};
    for (const Case& c : forty) {
        box.SelectPaletteIndex(c.index);
        EXPECT_EQ(box.GetSelected(), c.swatch) << c.index;
        EXPECT_EQ(box.SendMessage(CB_GETCURSEL), c.answer) << c.index;
    }
    EXPECT_EQ(box.SwatchColour(0), ColourPaletteIndexToRGB(16)) << "black leads the forty";
    box.SelectColour(ColourPaletteIndexToRGB(16 + 21));
    EXPECT_EQ(box.GetSelected(), 21);
    box.SetColourPalette(false);
    EXPECT_EQ(box.SwatchColour(16), GreyOfRGB(ColourPaletteIndexToRGB(32)));
    box.SetColourPalette(true);

    box.SetSixteenColours();
    for (const Case& c : sixteen) {
        box.SelectPaletteIndex(c.index);
        EXPECT_EQ(box.GetSelected(), c.swatch) << c.index;
        EXPECT_EQ(box.SendMessage(CB_GETCURSEL), c.answer) << c.index;
    }
}

TEST_F(ColorComboBox, ThePopupsGridAndHitTest)
{
    CSColorPopupWnd& popup = box.Popup();
    EXPECT_EQ(popup.GetWidth(), 154);
    EXPECT_EQ(popup.GetHeight(), 116);
    const struct {
        POINT p;
        int index;
    } forty[] = {{{5, 16}, 0},   {{4, 16}, -1},  {{5, 15}, -1},         {{22, 33}, 0},
                 {{23, 16}, 1},  {{5, 34}, 8},   {{5 + 18 * 7 + 17, 16 + 18 * 4 + 17}, 39},
                 {{149, 16}, -1}, {{5, 106}, -1}};
    for (const auto& c : forty)
        EXPECT_EQ(popup.HitTest(c.p), c.index) << c.p.x << "," << c.p.y;
    popup.SetFortyColours(false);
    EXPECT_EQ(popup.GetWidth(), 82);
    EXPECT_EQ(popup.GetHeight(), 98);
    EXPECT_EQ(popup.HitTest(POINT{5 + 18 * 3, 16 + 18 * 3}), 15);
    EXPECT_EQ(popup.HitTest(POINT{5 + 18 * 4, 16}), -1);
    popup.SetFortyColours(true);
    CSColorPopupWnd orphan;
    EXPECT_FALSE(orphan.Open(nullptr, 1010)) << "no owner, no popup";
}

TEST_F(ColorComboBox, AChosenSwatchReachesTheDialog)
{
    box.SelectPaletteIndex(16 + 3);
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{10, 10}));
    CSColorPopupWnd& popup = box.Popup();
    ASSERT_NE(popup.m_hWnd, nullptr);
    EXPECT_TRUE(box.IsDropped());
    RECT boxRect{}, popupRect{};
    ::GetWindowRect(box.m_hWnd, &boxRect);
    ::GetWindowRect(popup.m_hWnd, &popupRect);
    EXPECT_EQ(popupRect.left, boxRect.left);
    EXPECT_EQ(popupRect.top, boxRect.bottom) << "opened below the box";
    EXPECT_EQ(popup.GetSelected(), 3);
    box.SendMessage(WM_LBUTTONUP, 0, At(POINT{10, 10}));
    EXPECT_TRUE(popup.IsCapturing()) << "the release hands the mouse to the popup";

    const POINT swatch = Centre(popup.SwatchRect(9));
    popup.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(swatch));
    popup.SendMessage(WM_LBUTTONUP, 0, At(swatch));
    Pump();
    EXPECT_EQ(popup.m_hWnd, nullptr) << "closed";
    EXPECT_FALSE(box.IsDropped());
    EXPECT_EQ(box.GetSelected(), 9);
    EXPECT_EQ(box.SendMessage(CB_GETCURSEL), 25);
    ASSERT_FALSE(parent.commands.empty());
    EXPECT_EQ(parent.commands.back(), std::make_pair(UINT(1299), UINT(CBN_SELENDOK)));

    // A drag off the grid before the release keeps the choice.
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{10, 10}));
    ASSERT_NE(popup.m_hWnd, nullptr);
    popup.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(popup.SwatchRect(2))));
    popup.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(POINT{1, 1}));
    popup.SendMessage(WM_LBUTTONUP, 0, At(POINT{1, 1}));
    Pump();
    EXPECT_EQ(popup.m_hWnd, nullptr);
    EXPECT_EQ(box.GetSelected(), 9);
}

TEST_F(ColorComboBox, AClickOnTheBoxClosesAnOpenPopupWithoutReopeningIt)
{
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{10, 10}));
    ASSERT_NE(box.Popup().m_hWnd, nullptr);
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{10, 10}));
    Pump();
    EXPECT_EQ(box.Popup().m_hWnd, nullptr);
    EXPECT_FALSE(box.IsDropped());
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{10, 10}));
    EXPECT_NE(box.Popup().m_hWnd, nullptr) << "the next click opens it again";
    // A click beside the grid closes it too.
    box.Popup().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{1, 1}));
    Pump();
    EXPECT_EQ(box.Popup().m_hWnd, nullptr);
}

// From the keyboard: the arrows step through the colours with the box closed, Alt+Down opens
// it, the arrows move over its grid, Enter chooses and Escape keeps the old colour.
TEST_F(ColorComboBox, TheKeyboardStepsOpensAndChooses)
{
    EXPECT_EQ(box.SendMessage(WM_GETDLGCODE) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    box.SelectPaletteIndex(16 + 3);
    parent.commands.clear();
    box.SendMessage(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(box.GetSelected(), 4);
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands.back(), std::make_pair(UINT(1299), UINT(CBN_SELENDOK)));
    box.SendMessage(WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(box.GetSelected(), 0);
    box.SendMessage(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(box.GetSelected(), 0) << "no step before the first";

    CSColorPopupWnd& popup = box.Popup();
    box.SendMessage(WM_SYSKEYDOWN, VK_DOWN);
    ASSERT_NE(popup.m_hWnd, nullptr) << "Alt+Down opens";
    EXPECT_EQ(box.SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);
    popup.SendMessage(WM_KEYDOWN, VK_DOWN);  // row 2
    popup.SendMessage(WM_KEYDOWN, VK_RIGHT); // column 2
    EXPECT_EQ(popup.GetHot(), 9);
    popup.SendMessage(WM_KEYDOWN, VK_RETURN);
    Pump();
    EXPECT_EQ(popup.m_hWnd, nullptr);
    EXPECT_EQ(box.GetSelected(), 9);

    box.SendMessage(WM_KEYDOWN, VK_F4);
    ASSERT_NE(popup.m_hWnd, nullptr) << "F4 opens";
    popup.SendMessage(WM_KEYDOWN, VK_END);
    popup.SendMessage(WM_KEYDOWN, VK_ESCAPE);
    Pump();
    EXPECT_EQ(popup.m_hWnd, nullptr);
    EXPECT_EQ(box.GetSelected(), 9) << "Escape keeps the colour";
}
