// The command bars' pickers: the zoom box (presets, the view's zoom text both ways, the command
// it sends) and the border-style grid (rows, hit test, the style it sets, its samples).
#include "apps/qvwrite/frames/BorderStyleSelector.h"
#include "apps/qvwrite/frames/CalloutCombos.h"
#include "apps/qvwrite/frames/IPZoomCombo.h"
#include "apps/qvwrite/frames/ZoomCombo.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/look/PaintManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text that stands in for the presets, borrowed from the innermost scope. Null plays a string
// that is missing from the table.
const char16_t* g_zoomString = nullptr;

// Answers for the presets' id alone and reports failure for any other string as long as the loader
// is installed.
BOOL ZoomLoader(HINSTANCE, UINT nID, std::u16string& out)
{
    if (nID != CWZoomCombo::IdZoomPresets || g_zoomString == nullptr)
        return FALSE;
    out = g_zoomString;
    return TRUE;
}

// The number of living scopes: the first installs the loader and the last removes it, so an inner
// scope that ends leaves the outer one working.
int g_zoomScopes = 0;

// Puts a zoom string of our own in place of the string table; scopes nest.
struct ZoomStringScope {
    // Keeps the pointer, not a copy, so the text must outlive the scope.
    explicit ZoomStringScope(const char16_t* text) : previous(g_zoomString)
    {
        g_zoomString = text;
        if (g_zoomScopes++ == 0)
            qvmfc::SetStringLoader(&ZoomLoader);
    }
    ~ZoomStringScope()
    {
        // Gives the enclosing scope its text back, which relies on scopes ending in the reverse of
        // their order of creation.
        g_zoomString = previous;
        if (--g_zoomScopes == 0)
            qvmfc::SetStringLoader(nullptr);
    }
    const char16_t* previous;
};

std::vector<std::u16string> Items(const CXTPControlComboBox& combo)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < combo.GetCount(); ++i)
        out.emplace_back(LPCTSTR(combo.GetLBText(i)));
    return out;
}

TEST(ZoomCombo, PresetsEndAtEightOrAnEmptyEntry)
{
    const std::u16string longName(40, u'x');
    // Ten names are cut to eight, an empty entry ends the list so that the 75% behind it is lost,
    // and a name of 40 characters is shortened to 29.
    struct Case {
        std::u16string text;
        std::vector<std::u16string> items;
    } const cases[] = {
        {u"1,2,3,4,5,6,7,8,9,10", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"}},
        {u"50%,,75%", {u"50%"}},
        {u"100%," + longName, {u"100%", std::u16string(29, u'x')}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        ZoomStringScope scope(c.text.c_str());
        CWZoomCombo combo;
        EXPECT_EQ(combo.Fill(), 1);
        EXPECT_EQ(Items(combo), c.items) << std::string(c.text.begin(), c.text.end());
        // One past the last preset gives an empty string and no leftover of a longer list: after
        // the first case, index 8 is empty.
        EXPECT_EQ(CWZoomCombo::GetPreset(int(c.items.size())), CString());
    }
}

TEST(ZoomCombo, MissingStringKeepsTheList)
{
    CWZoomCombo combo;
    {
        ZoomStringScope scope(u"75%,100%");
        ASSERT_EQ(combo.Fill(), 1);
    }
    // A null text makes loading fail. Fill then returns 0 and must not have emptied the list
    // beforehand.
    ZoomStringScope missing(nullptr);
    EXPECT_EQ(combo.Fill(), 0);
    EXPECT_EQ(Items(combo), (std::vector<std::u16string>{u"75%", u"100%"}));
    EXPECT_EQ(combo.GetWidth(), 85);
    EXPECT_EQ(combo.GetDropDownWidth(), 85);
    EXPECT_TRUE(combo.GetDropDownListStyle());
}

// A frame that records the command bars' notifications.
class SiteFrame : public CFrameWnd {
public:
    std::vector<std::pair<UINT, int>> notes; // code, control id
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded and swallowed; the base class never sees it.
        if (message == WM_NOTIFY) {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            notes.emplace_back(hdr->code, int(wParam));
            return 0;
        }
        // Only commands without a control's window are taken, and code 0 tells them from
        // notifications. A command with a window goes on to the base class, which reflects it to
        // the control; the in-place zoom box depends on that.
        if (message == WM_COMMAND && lParam == 0) {
            notes.emplace_back(0u, int(LOWORD(wParam)));
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// A running application with its view, and beside it a separate set of controls whose messages end
// in the site frame's list. The controls act on the application's view while the test reads what
// they send.
class Pickers : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        // A frame deletes itself when its window goes.
        pSite = new SiteFrame;
        ASSERT_TRUE(pSite->Create(nullptr, u"site"));
        // The chain a control's message takes: from the collection to the command bars and on to
        // the site.
        bars.SetSite(pSite);
        controls.SetCommandBars(&bars);
        // The last applied text is shared state, and a repeat of it is ignored. No test applies
        // this one, so the first text in each test gets through.
        CWCustomFrameData::LastZoomText() = u"GGG";
    }
    void TearDown() override
    {
        // The controls go while their bars and the site window still exist.
        controls.RemoveAll();
        // Null when SetUp stopped early. Destroying the window also deletes the frame object.
        if (pSite && pSite->m_hWnd)
            pSite->DestroyWindow();
        if (app)
            Finish(*app);
        // The zoom tests change the zoom new views start with.
        CWView::ResetLastZoomForTesting();
        AppFixture::TearDown();
    }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    SiteFrame* pSite = nullptr;
    // Declared before the collection that refers to it, so it is destroyed after it.
    CXTPCommandBars bars;
    CXTPControls controls;
};

TEST_F(Pickers, ZoomTextFollowsTheViewBothWays)
{
    ZoomStringScope scope(u"200%,150%,100%,75%,Page Width,Text Width,Whole Page");
    auto* combo = static_cast<CWZoomCombo*>(controls.Add(new CWZoomCombo, 38905));
    ASSERT_EQ(combo->Fill(), 1);

    // Mode 4 is the one with a percentage of its own. 150% is the second preset, hence index 1
    // below.
    view->SetZoom(4, 150);
    combo->OnUpdateControl();
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetEditText(), CString(u"150%"));
    // 120% is not among the presets, so the box can show it only as text.
    view->SetZoom(4, 120);
    combo->OnUpdateControl();
    EXPECT_EQ(combo->GetEditText(), CString(u"120%"));

    // Percentages are held between 50 and 400: 500% becomes 400, while 10 and a text without a
    // number become 50. Spaces around the number do no harm. No text equals the one before it,
    // since a repeat would not be applied.
    struct Case {
        const char16_t* text;
        int mode, percent; // percent -1: whatever the mode computes
    } const cases[] = {
        {u"120", 4, 120}, {u" 75 %", 4, 75}, {u"500%", 4, 400}, {u"abc", 4, 50},
        {u"Whole Page", 1, -1}, {u"Text Width", 3, -1}, {u"Page Width", 0, -1}, {u"10", 4, 50},
    };
    for (const Case& c : cases) {
        pSite->notes.clear();
        combo->SetEditText(c.text);
        combo->OnExecute();
        EXPECT_EQ(view->GetZoomMode(), c.mode) << std::u16string(c.text).size();
        if (c.percent >= 0) {
            EXPECT_EQ(view->GetZoomPercent(), c.percent);
        }
        // A named mode comes back as its own text, a percentage in its normal form after limiting:
        // 500% reads back as 400%.
        CString expected = c.text;
        if (c.mode == 4)
            expected.Format(u"%d%%", c.percent);
        EXPECT_EQ(CWZoomCombo::GetViewZoomText(*view), expected);
        // One notification for each execution, even when the text had to be corrected.
        ASSERT_EQ(pSite->notes.size(), 1u);
        EXPECT_EQ(pSite->notes[0], std::make_pair(UINT(CBN_XTP_EXECUTE), 38905));
    }
}

TEST_F(Pickers, SameZoomTextTwiceAppliesOnce)
{
    ZoomStringScope scope(u"200%,150%,100%,75%,Page Width,Text Width,Whole Page");
    CWZoomCombo::SetViewZoomText(*view, u"130");
    EXPECT_EQ(view->GetZoomPercent(), 130);
    // Changes the zoom without touching the remembered text, so the repeat that follows would show
    // if it were applied.
    view->SetZoom(4, 90);
    CWZoomCombo::SetViewZoomText(*view, u"130");
    EXPECT_EQ(view->GetZoomPercent(), 90);
    // A reset of the last text (a new view, a document read) lets it through again.
    INT zoom = 0;
    // Only the remembered text matters here. The number goes into a local variable, so the view
    // stays at 90 until the next call.
    CWCustomFrameData::SetZoomAndResetZoomText(zoom, 130);
    CWZoomCombo::SetViewZoomText(*view, u"130");
    EXPECT_EQ(view->GetZoomPercent(), 130);
}

TEST_F(Pickers, BorderStyleRowsHitAndSetTheViewsStyle)
{
    auto* grid = static_cast<CWBorderStyleControlSelector*>(controls.Add(new CWBorderStyleControlSelector, 38931));
    // The sizes fit together: 9 rows of 23 pixels and 8 pixels of border above and below make 223,
    // and 23 + 2 * 8 = 39 across. With this offset the cells begin at (18, 28).
    grid->SetRect(CRect(10, 20, 49, 243));
    EXPECT_EQ(grid->GetSize(nullptr), CSize(39, 223));
    EXPECT_EQ(grid->GetFlags(), DWORD(16));
    // Tries the edges: x from 18 to 40 lies in a cell, 17 and 41 do not. Row 8 ends at y = 28 +
    // 184 + 22 = 234, and one pixel further is a miss.
    struct Hit {
        CPoint pt;
        int row;
    } const hits[] = {
        {{18, 28}, 0}, {{40, 50}, 0}, {{41, 28}, -1}, {{17, 28}, -1}, {{18, 28 + 23 * 5}, 5},
        {{30, 28 + 23 * 8 + 22}, 8}, {{30, 28 + 23 * 9}, -1}, {{5, 5}, -1},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(grid->HitTest(h.pt), h.row) << h.pt.x << "," << h.pt.y;

    grid->OnMouseMove(CPoint(30, 28 + 23 * 3));
    EXPECT_EQ(grid->GetHotRow(), 3);
    grid->OnMouseMove(CPoint(5, 5)); // a miss keeps the row
    EXPECT_EQ(grid->GetHotRow(), 3);
    grid->OnSetSelected(FALSE);
    EXPECT_EQ(grid->GetHotRow(), -1);

    view->m_nBorderStyle = 0;
    // A pen style none of the clicks below sets, so a click that failed to write it would show.
    view->m_nBorderPenStyle = 5;
    pSite->notes.clear();
    grid->OnClick(FALSE, CPoint(5, 5));
    EXPECT_TRUE(pSite->notes.empty());
    grid->OnClick(FALSE, CPoint(30, 28 + 23 * 7 + 5));
    EXPECT_EQ(view->m_nBorderStyle, 7);
    EXPECT_EQ(view->m_nBorderPenStyle, PS_DOT);
    ASSERT_EQ(pSite->notes.size(), 1u);
    // The grid reports with a plain command, which the site records as code 0, unlike the zoom box
    // with its notification.
    EXPECT_EQ(pSite->notes[0], std::make_pair(0u, 38931));
    // The first argument makes no difference to the result: the row under the point is set either
    // way.
    grid->OnClick(TRUE, CPoint(30, 28 + 23 * 2 + 5));
    EXPECT_EQ(view->m_nBorderStyle, 2);
    EXPECT_EQ(view->m_nBorderPenStyle, PS_SOLID);
    grid->SetEnabled(FALSE);
    // A disabled grid ignores the click on row 4, and the style stays at 2.
    grid->OnClick(FALSE, CPoint(30, 28 + 23 * 4 + 5));
    EXPECT_EQ(view->m_nBorderStyle, 2);

    // The copy is in no collection, so the test owns it and deletes it.
    std::unique_ptr<CXTPControl> clone(grid->Clone());
    EXPECT_NE(dynamic_cast<CWBorderStyleControlSelector*>(clone.get()), nullptr);
}

// Rows of the given colour in column x of a row's cell.
int ThickRows(CDC& dc, const CRect& cell, int x, COLORREF colour)
{
    int n = 0;
    // Counts matches over the full height, so the result is a thickness only where nothing else in
    // the cell has the colour.
    for (int y = cell.top; y < cell.bottom; ++y)
        n += dc.GetPixel(x, y) == colour;
    return n;
}

TEST_F(Pickers, BorderStyleSamplesShowTheirThickness)
{
    auto* grid = static_cast<CWBorderStyleControlSelector*>(controls.Add(new CWBorderStyleControlSelector, 38931));
    grid->SetRect(CRect(0, 0, 39, 223));
    // A colour that neither the white ground nor the highlight is expected to have, so each pixel
    // of it belongs to a sample.
    view->m_crBorder = RGB(200, 0, 0);
    view->m_nBorderStyle = 4;
    view->m_nBorderPenStyle = PS_SOLID;
    CDC screen;
    // A DC from GetDC has to go back through ReleaseDC. It is detached at the end, so that the
    // wrapper does not delete it.
    screen.Attach(::GetDC(nullptr));
    CBitmap bitmap;
    // Made to match the screen and not the memory DC, which starts with a monochrome bitmap and
    // would lose the colours.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 39, 223));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    CBrush white(RGB(255, 255, 255));
    dc.FillRect(CRect(0, 0, 39, 223), &white);
    grid->Draw(&dc);
    // Rows 0 to 5 are solid lines of growing thickness, rows 6 to 8 patterned lines one pixel
    // thick. They are measured at column 11, the middle of a 23-pixel cell.
    const int widths[] = {1, 2, 3, 4, 6, 8, 1, 1, 1};
    for (int i = 0; i < 9; ++i) {
        const CRect cell = grid->GetRowRect(i);
        EXPECT_EQ(ThickRows(dc, cell, cell.left + 11, RGB(200, 0, 0)), widths[i]) << i;
        // The sample stays 3 pixels inside the cell.
        EXPECT_NE(dc.GetPixel(cell.left + 1, (cell.top + cell.bottom) / 2), RGB(200, 0, 0)) << i;
    }
    // The dotted and dash-dotted rows have gaps along their line (a dash is longer than a cell).
    for (int i = 7; i < 9; ++i) {
        const CRect cell = grid->GetRowRect(i);
        int gaps = 0;
        // Looks only at the 17 columns the line may cover, 23 less 3 on each side, so the clear
        // border does not count as a gap.
        for (int x = cell.left + 3; x < cell.right - 3; ++x)
            gaps += dc.GetPixel(x, (cell.top + cell.bottom) / 2) != RGB(200, 0, 0);
        EXPECT_GT(gaps, 0) << i;
    }
    // The view's own style (row 4) is highlighted: its corner is not the white background.
    EXPECT_NE(dc.GetPixel(grid->GetRowRect(4).left + 1, grid->GetRowRect(4).top + 1), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(grid->GetRowRect(3).left + 1, grid->GetRowRect(3).top + 1), RGB(255, 255, 255));
    // Disabled: highlight only, no samples.
    dc.FillRect(CRect(0, 0, 39, 223), &white);
    // The bitmap was wiped just before, otherwise samples from the first drawing would still be
    // found. Row 5 is checked because its 8 pixels are the thickest.
    grid->SetEnabled(FALSE);
    grid->Draw(&dc);
    EXPECT_EQ(ThickRows(dc, grid->GetRowRect(5), grid->GetRowRect(5).left + 11, RGB(200, 0, 0)), 0);
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}

TEST_F(Pickers, CalloutLineStylesDrawMeasureAndSort)
{
    CWCalloutLineStyleComboBox combo;
    // Asked before the window exists, so the text height must not depend on one.
    EXPECT_GT(combo.GetTextHeight(), 0);
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 120, 10), pSite, 100));
    for (int i = 0; i < 9; ++i)
        combo.SetItemData(combo.AddString(u""), DWORD_PTR(i));

    MEASUREITEMSTRUCT mis{};
    // The height is the larger of the box's own height and the text height, so a very low box
    // still gets readable items.
    combo.MeasureItem(&mis);
    CRect window;
    combo.GetWindowRect(&window);
    EXPECT_EQ(int(mis.itemWidth), 120);
    EXPECT_EQ(int(mis.itemHeight), std::max<int>(window.Height(), combo.GetTextHeight()));

    // Lower indexes come first. An index of -1 on either side gives -1, even as the second of the
    // pair.
    struct Order {
        int a, b, result;
    } const orders[] = {{2, 5, -1}, {5, 2, 1}, {3, 3, 0}, {-1, 3, -1}, {3, -1, -1}};
    for (const Order& o : orders) {
        COMPAREITEMSTRUCT cis{};
        cis.itemID1 = UINT(o.a);
        cis.itemID2 = UINT(o.b);
        EXPECT_EQ(combo.CompareItem(&cis), o.result) << o.a << " " << o.b;
    }

    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 120, 20));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    // Serves twice: it is the fill expected for unselected items, and the value that must still be
    // set after each drawing.
    dc.SetBkColor(RGB(255, 255, 255));
    // Items 0, 3 and 5 are solid lines, item 6 a broken one, and item 12 lies beyond the nine
    // styles, so only its background is drawn.
    struct Draw {
        int item;
        bool selected;
        int thickness;
    } const draws[] = {{5, false, 8}, {0, false, 1}, {3, true, 4}, {6, false, 1}, {12, false, 0}};
    for (const Draw& d : draws) {
        DRAWITEMSTRUCT dis{};
        dis.hDC = dc.GetSafeHdc();
        dis.itemID = UINT(d.item);
        dis.rcItem = CRect(0, 0, 120, 20);
        dis.itemState = d.selected ? ODS_SELECTED : 0;
        dis.itemAction = ODA_DRAWENTIRE;
        combo.DrawItem(&dis);
        // A selected item takes both colours from the current theme, so they are asked for and not
        // written as fixed values.
        const COLORREF back = d.selected ? XTPPaintManager()->GetXtremeColor(31) : RGB(255, 255, 255);
        const COLORREF line = d.selected ? XTPPaintManager()->GetXtremeColor(45) : RGB(0, 0, 0);
        EXPECT_EQ(dc.GetPixel(2, 2), back) << d.item;
        int rows = 0;
        for (int y = 0; y < 20; ++y)
            rows += dc.GetPixel(60, y) == line;
        // The toolkit's theme may give the selected line the fill's own colour.
        if (line != back) {
            EXPECT_EQ(rows, d.thickness) << d.item;
        }
        if (d.item == 6) {
            int gaps = 0;
            // A tenth of 120 is 12, so the line runs from 12 to 107; the scan stays one pixel
            // inside, and the background it finds is a gap in the line.
            for (int x = 13; x < 107; ++x)
                gaps += dc.GetPixel(x, 10) != line;
            EXPECT_GT(gaps, 0);
        }
        // A tenth of the width stays clear at each end.
        EXPECT_EQ(dc.GetPixel(11, 10), back) << d.item;
        EXPECT_EQ(dc.GetPixel(108, 10), back) << d.item;
        // The DC comes back as it was.
        EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
    }
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
    // Destroyed while both the object and its parent window still exist.
    combo.DestroyWindow();
}


TEST(IPZoomCombo, NamesLiveWithTheirBoxes)
{
    {
        ZoomStringScope scope(u"1,2,3,4,5,6,7,8,9,10");
        CWIPZoomCombo first;
        {
            ZoomStringScope missing(nullptr);
            // With the string missing this box does not join the count, neither when it is made
            // nor when it goes. The count stays at 1 with two boxes alive.
            CWIPZoomCombo uncounted; // keeps the names there are
            EXPECT_EQ(CWIPZoomCombo::LivingCountForTesting(), 1);
        }
        CWIPZoomCombo second;
        EXPECT_EQ(CWIPZoomCombo::LivingCountForTesting(), 2);
        // The in-place box keeps seven names, one fewer than the bar's box: index 6 is the last
        // and index 7 is empty.
        EXPECT_EQ(CWIPZoomCombo::NameForTesting(6), CString(u"7"));
        EXPECT_EQ(CWIPZoomCombo::NameForTesting(7), CString());
    }
    // The names are shared by the boxes and go with the last counted one.
    EXPECT_EQ(CWIPZoomCombo::LivingCountForTesting(), 0);
    EXPECT_EQ(CWIPZoomCombo::NameForTesting(0), CString());
}

TEST_F(Pickers, InPlaceZoomBoxAppliesOnceAndKeepsTyping)
{
    ZoomStringScope scope(u"200%,150%,100%,75%,Page Width,Text Width,Whole Page");
    CWIPZoomCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN, CRect(0, 0, 94, 200), pSite, 38638));
    EXPECT_EQ(combo.GetCount(), 7);
    // Index 4 is Page Width in the string above.
    EXPECT_EQ(combo.GetCurSel(), 4);
    // Sent with the box's window as lParam, so the site passes it to its base class and it comes
    // back to the box by reflection.
    auto notify = [&](WORD code) { pSite->SendMessage(WM_COMMAND, MAKEWPARAM(38638, code), LPARAM(combo.m_hWnd)); };
    // Hands the key straight to the box; the result tells whether the box kept it for itself.
    auto key = [&](UINT vk) {
        MSG msg{};
        msg.hwnd = combo.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return combo.PreTranslateMessage(&msg);
    };
    auto text = [&] {
        CString t;
        combo.GetWindowText(t);
        return t;
    };

    // A list choice applies once: the loss of focus after it does not apply again.
    view->SetZoom(4, 90);
    // Selecting from code sends no notification, so the change is announced by hand. Index 2 is
    // 100%.
    combo.SetCurSel(2);
    notify(CBN_SELCHANGE);
    EXPECT_EQ(view->GetZoomPercent(), 100);
    EXPECT_TRUE(combo.GetSkipNextApply());
    view->SetZoom(4, 90);
    // With the remembered text out of the way, only the box's own flag can keep the loss of focus
    // from setting 100% again.
    CWCustomFrameData::LastZoomText() = u"GGG";
    notify(CBN_KILLFOCUS);
    EXPECT_EQ(view->GetZoomPercent(), 90);
    // The flag holds for one loss of focus; the next one applies again.
    EXPECT_FALSE(combo.GetSkipNextApply());

    // Typed text with Return applies; with Escape it does not, and the next update restores it.
    combo.SetCurSel(-1);
    combo.SetWindowText(u"120");
    // Return is consumed. The zoom is checked only after the loss of focus, which must not undo or
    // block the typed 120.
    EXPECT_TRUE(key(VK_RETURN));
    notify(CBN_KILLFOCUS);
    EXPECT_EQ(view->GetZoomPercent(), 120);
    // A value different from the present one, so that applying it in spite of Escape would show.
    combo.SetWindowText(u"140");
    EXPECT_TRUE(key(VK_ESCAPE));
    notify(CBN_KILLFOCUS);
    EXPECT_EQ(view->GetZoomPercent(), 120);
    combo.SendMessage(WM_UPDATECONTROL, 0, 0);
    EXPECT_EQ(text(), CString(u"120%"));
    // Ordinary keys are not consumed and reach the edit field as usual.
    EXPECT_FALSE(key('A'));

    // While the focus is in the box the update leaves the typing alone.
    combo.SetFocus();
    // A half-typed number: an update that wrote the view's 120% now would wipe it out.
    combo.SetWindowText(u"13");
    combo.SendMessage(WM_UPDATECONTROL, 0, 0);
    EXPECT_EQ(text(), CString(u"13"));
    // Before the local object ends and before TearDown destroys the parent window.
    combo.DestroyWindow();
}

} // namespace
