// Small windows and lists: installed fonts through fontconfig, the splash, owner-drawn menus,
// the flat combo box, and the status bar with progress and zoom panes.
#include "ShareTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/ui/EnumFont.h"
#include "support/qvshare/ui/ProgressStatusBar.h"
#include "support/qvshare/ui/Windows.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

using namespace sharetest;

namespace {

// Drains whatever is queued and returns without waiting. PM_REMOVE matters: a message merely
// peeked at would stay in the queue and keep the loop going.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Records the id of every WM_COMMAND that reaches the frame, so a test can check what a child
// control reported and how often. The tests create it with new and finish with DestroyWindow,
// following the MFC convention that a frame window deletes itself.
class CCommandFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word is the command or control id; a control's notification code sits in the
        // high word and is dropped, so tests compare ids only.
        commands.push_back(LOWORD(wParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
};

} // namespace

// Takes one family name straight from fontconfig, then expects the cached list to hold it under
// any letter case. Machines without fonts skip the test.
TEST(EnumFont, ListsTheFamiliesFontconfigKnows)
{
    // fontconfig's own answer for a family it must have: the one "sans-serif" resolves to.
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    // FcFontMatch expects both substitutions first: the configuration's rules, then the defaults
    // for whatever is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* family = nullptr;
    std::string expected;
    // The returned string belongs to the match, so it is copied into expected before the pattern
    // is destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        expected = reinterpret_cast<const char*>(family);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // The skip comes after the fontconfig objects are released, since it leaves the test at once.
    if (expected.empty())
        GTEST_SKIP() << "no fonts installed";

    CXEnumFont fonts;
    int count = fonts.CacheFontItems();
    ASSERT_GT(count, 0);
    EXPECT_EQ(fonts.GetCount(), count);
    // Sorted by name, each family once.
    for (int i = 1; i < count; ++i)
        EXPECT_LT(fonts.GetAt(i - 1)->GetFaceName().CompareNoCase(fonts.GetAt(i)->GetFaceName().GetString()), 0);
    std::u16string wide = Wide(expected);
    int index = fonts.FindFontIndex(wide.c_str());
    ASSERT_GE(index, 0) << expected;
    // The upper-cased name shows that lookup ignores case; it must lead to the very object that
    // the index gives.
    CXFontItem* item = fonts.GetFontByName(CString(wide.c_str()).MakeUpper().GetString());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, fonts.GetAt(index));
    EXPECT_EQ(item->GetFontType(), TRUETYPE_FONTTYPE_X);
    EXPECT_EQ(item->GetCharSet(), 0);
    EXPECT_EQ(fonts.GetFontByName(wide.c_str(), 2), nullptr); // not a symbol face
    EXPECT_EQ(fonts.FindFontIndex(u"No Such Family 12345"), -1);
    // count is one past the last valid index, so this probes the upper bound.
    EXPECT_EQ(fonts.GetAt(count), nullptr);
    EXPECT_EQ(fonts.FindFontIndex(nullptr), -1);

    const CUIntArray& sizes = CXEnumFont::GetTrueTypeFontSizes();
    ASSERT_GT(sizes.GetSize(), 10);
    EXPECT_EQ(sizes[0], 8u);
    for (INT_PTR i = 1; i < sizes.GetSize(); ++i)
        EXPECT_LT(sizes[i - 1], sizes[i]);
}

TEST(Windows, SplashShowsItsBitmapAndGoes)
{
    CXLogoWnd logo(300);
    ASSERT_TRUE(logo.BeginLogo());
    EXPECT_TRUE(logo.IsLogoShown());
    // A second call while the splash is up still reports success.
    EXPECT_TRUE(logo.BeginLogo()); // once
    CRect rc;
    logo.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 20);
    EXPECT_EQ(rc.Height(), 10);
    HDC dc = ::GetDC(logo.m_hWnd);
    EXPECT_EQ(::GetPixel(dc, 5, 5), RGB(200, 0, 0));
    ::ReleaseDC(logo.m_hWnd, dc);
    logo.EndLogo();
    EXPECT_FALSE(logo.IsLogoShown());
    // Ending a splash that has already gone must be harmless.
    logo.EndLogo();

    CXLogoWnd missing(399);
    EXPECT_FALSE(missing.BeginLogo());
}

// Positions matter below: 0 Open, 1 separator, 2 Save As, 3 Fish & Chips, 4 More. The separator
// takes up a position although it is not remapped.
TEST(Windows, OwnerDrawnMenuKeepsTextsAndFindsAccessKeys)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 30, u"&Inner");
    menu.AppendMenu(MF_STRING, 10, u"&Open\tCtrl+O");
    menu.AppendMenu(MF_SEPARATOR, 0, static_cast<LPCTSTR>(nullptr));
    menu.AppendMenu(MF_STRING, 11, u"Save &As...");
    menu.AppendMenu(MF_STRING, 12, u"Fish && &Chips");
    // Detach hands the submenu's handle to the parent menu, which destroys it along with itself;
    // otherwise the local sub would destroy it too.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"&More");

    CXMenu owner;
    ASSERT_TRUE(owner.RemapMenu(&menu));
    EXPECT_EQ(owner.GetRemappedCount(), 5); // four items and the submenu's one
    EXPECT_TRUE(menu.GetMenuState(10, MF_BYCOMMAND) & MF_OWNERDRAW);
    EXPECT_FALSE(menu.GetMenuState(1, MF_BYPOSITION) & MF_OWNERDRAW);
    EXPECT_TRUE(owner.RemapMenu(&menu)); // again: nothing new
    EXPECT_EQ(owner.GetRemappedCount(), 5);
    EXPECT_FALSE(owner.RemapMenu(nullptr));

    // The low word is the item's position and the high word is 2, MNC_EXECUTE, the form a
    // WM_MENUCHAR reply takes. Save As gives 2 because the separator is counted, and a lower-case
    // 'a' finds "&As".
    EXPECT_EQ(owner.FindKeyboardShortcut('a', 0, &menu), MAKELRESULT(2, 2));
    EXPECT_EQ(owner.FindKeyboardShortcut('C', 0, &menu), MAKELRESULT(3, 2));
    EXPECT_EQ(owner.FindKeyboardShortcut('m', 0, &menu), MAKELRESULT(4, 2));
    EXPECT_EQ(owner.FindKeyboardShortcut('f', 0, &menu), 0); // "&&" is a plain ampersand
    EXPECT_EQ(owner.FindKeyboardShortcut('z', 0, &menu), 0);

    // Fetches the value that remapping stored with the item. Measuring and drawing receive it as
    // itemData, just as the system would pass it.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    ::GetMenuItemInfoW(menu.m_hMenu, 10, FALSE, &info);
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = 10;
    mis.itemData = info.dwItemData;
    ASSERT_TRUE(owner.MeasureItem(&mis));
    EXPECT_GT(mis.itemWidth, 40u);
    EXPECT_GE(mis.itemHeight, 20u);

    // Drawn selected: the highlight fills the item.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the memory DC, which starts out with a monochrome
    // bitmap and would yield another one.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 30);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = 10;
    dis.itemData = info.dwItemData;
    dis.itemState = ODS_SELECTED;
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, 200, 30};
    ASSERT_TRUE(owner.DrawItem(&dis));
    // The point lies near the bottom left corner of the 200 by 30 item, where the background is
    // expected, not text.
    EXPECT_EQ(::GetPixel(dc, 2, 28), ::GetSysColor(COLOR_HIGHLIGHT));
    // Item data that the owner never handed out is refused.
    dis.itemData = 9999;
    EXPECT_FALSE(owner.DrawItem(&dis));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    menu.DestroyMenu();
}

TEST(Windows, FlatComboChoosesTheTypedItemOnReturn)
{
    CCommandFrame* frame = new CCommandFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"Combo"));
    CFlatComboBox combo;
    // 77 is the control id that the frame records when the combo reports a choice.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 120, 200), frame, 77));
    EXPECT_TRUE(combo.m_bFlat);
    combo.AddString(u"Arial");
    combo.AddString(u"Courier");
    // This changes the edit text only. The handler itself has to look the text up and select index
    // 1, as without CBS_SORT the items keep the order they were added in.
    combo.SetWindowText(u"Courier");
    // Built by hand and passed directly to PreTranslateMessage, so the test needs neither keyboard
    // focus nor a message loop.
    MSG msg{combo.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(combo.PreTranslateMessage(&msg));
    EXPECT_EQ(combo.GetCurSel(), 1);
    ASSERT_EQ(frame->commands.size(), 1u);
    EXPECT_EQ(frame->commands[0], 77u);

    // Return is still consumed for a text not in the list, but no second command goes out.
    combo.SetWindowText(u"Unknown");
    EXPECT_TRUE(combo.PreTranslateMessage(&msg));
    EXPECT_EQ(frame->commands.size(), 1u);
    MSG other{combo.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_FALSE(combo.PreTranslateMessage(&other));
    frame->DestroyWindow();
}

TEST(Windows, StatusBarShowsProgressAndZoom)
{
    CCommandFrame* frame = new CCommandFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"Status", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 300)));
    CXProgressStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    static const UINT indicators[] = {0};
    bar.SetIndicators(indicators, 1);
    // 900 is the id of the percentage pane, and the slider reports as 901, the next id. The range
    // is 10 to 500. With the one indicator this makes three panes.
    CXStatusBarZoomPane* zoom = bar.AddZoomPane(900, 10, 500);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(bar.GetZoomPane(), zoom);
    EXPECT_EQ(bar.GetPaneCount(), 3);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    Pump();
    bar.SetPaneText(0, u"Ready"); // after the frame's own idle text

    // Nested progress: the outer range counts; the outermost end brings the text back.
    bar.BeginProgress(u"Saving", 200);
    bar.BeginProgress(u"Inner", 5);
    EXPECT_EQ(bar.GetPaneText(0), u"Saving");
    bar.SetProgressPos(100);
    EXPECT_EQ(bar.GetProgressPos(), 0); // nested: only the outer level moves it
    bar.EndProgress();
    // Back at the outer level, the position moves again, and 999 is clamped to the outer range of
    // 200.
    bar.SetProgressPos(100);
    bar.SetProgressPos(999);
    EXPECT_EQ(bar.GetProgressPos(), 200);
    bar.SetProgressPos(100);
    EXPECT_TRUE(bar.IsProgressShown());
    // Paints now, so that the pixels read below show position 100 and not an earlier state.
    bar.UpdateWindow();
    CRect pane = bar.GetPane(0)->GetRect();
    HDC dc = ::GetDC(bar.m_hWnd);
    // Half of the progress part, which takes the right half of the pane, is filled.
    int left = pane.left + 2 + (pane.Width() - 4) / 2;
    int right = pane.right - 2;
    // Samples at one quarter and three quarters of the progress part. For a pane from 0 to 204
    // that part runs from 102 to 202; half filled, it ends at 152, and the samples fall at 127 and
    // 177, one on each side.
    COLORREF done = ::GetPixel(dc, left + (right - left) / 4, pane.CenterPoint().y);
    COLORREF todo = ::GetPixel(dc, right - (right - left) / 4, pane.CenterPoint().y);
    EXPECT_NE(done, todo);
    ::ReleaseDC(bar.m_hWnd, dc);
    bar.EndProgress();
    EXPECT_FALSE(bar.IsProgressShown());
    EXPECT_EQ(bar.GetPaneText(0), u"Ready");
    bar.EndProgress(); // unbalanced: nothing

    // Zoom: both panes follow; the slider clamps; clicks step or jump and tell the frame.
    bar.SetZoom(150);
    EXPECT_EQ(zoom->GetPos(), 150);
    EXPECT_EQ(bar.FindPane(900)->GetText(), u"150%");
    zoom->UpdatePositionByZoom(9000);
    EXPECT_EQ(zoom->GetPos(), 500);
    // Returns to a known position, from which the clicks below are counted.
    bar.SetZoom(150);
    CRect slider = zoom->GetRect();
    ASSERT_GT(slider.Width(), 40);
    // SendMessage returns after the click has been handled, so the position can be read at once. A
    // click at the left end steps down by 10, one at the right end steps up by 10.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(slider.left + 2, slider.CenterPoint().y));
    EXPECT_EQ(zoom->GetPos(), 140);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(slider.right - 2, slider.CenterPoint().y));
    EXPECT_EQ(zoom->GetPos(), 150);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(slider.CenterPoint().x, slider.CenterPoint().y));
    // The middle of the range is (10 + 500) / 2 = 255; the tolerance allows for pixel rounding.
    EXPECT_NEAR(zoom->GetPos(), 255, 10);
    // Three clicks, three commands: the positions set from code added none.
    EXPECT_EQ(std::count(frame->commands.begin(), frame->commands.end(), 901u), 3);
    zoom->SetPartTooltip(60, u"Zoom Out");
    EXPECT_EQ(zoom->GetPartTooltip(60), u"Zoom Out");
    EXPECT_TRUE(zoom->GetPartTooltip(61).IsEmpty());
    frame->DestroyWindow();
}
