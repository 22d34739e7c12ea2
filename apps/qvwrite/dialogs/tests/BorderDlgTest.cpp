// The borders page: side buttons, the current line and colour, the distance and the preview.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/BorderDlg.h"
#include "apps/qvwrite/dialogs/TextProp.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"

using namespace wpdtest;

namespace {
class BordersPage : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1;
    }
};

std::vector<INT> Entry(const INT* e) { return {e[0], e[1], e[2]}; }
} // namespace

TEST(BorderPage, ButtonsToggleSidesAndGiveThemTheCurrentLine)
{
    BorderGroup borders{};
    CWBorderDlg page(&borders);
    page.m_nStyle = 7;
    page.m_colour = RGB(255, 0, 0);
    page.PressButton(CWBorderDlg::Left);
    EXPECT_EQ(page.m_work.sides, 1);
    page.m_colour = RGB(0, 0, 255);
    page.PressButton(CWBorderDlg::Left);
    EXPECT_EQ(page.m_work.sides, 0);
    // Switched off, the side still took the current line.
    EXPECT_EQ(Entry(page.m_work.left), (std::vector<INT>{INT(RGB(0, 0, 255)), 2, 7}));
    page.PressButton(CWBorderDlg::TopBottom);
    EXPECT_EQ(page.m_work.sides, 12);
    page.PressButton(CWBorderDlg::Top);
    EXPECT_EQ(page.m_work.sides, 8);
    page.PressButton(CWBorderDlg::Box);
    EXPECT_EQ(page.m_work.sides, 15);
    // A new style reaches the sides of the last button: all four after the box.
    page.SetLineStyle(4);
    for (const INT* e : {page.m_work.top, page.m_work.bottom, page.m_work.left, page.m_work.right})
        EXPECT_EQ(Entry(e), (std::vector<INT>{INT(RGB(0, 0, 255)), 0, 4}));
    // After "none" neither colour nor style changes a side.
    page.PressButton(CWBorderDlg::None);
    EXPECT_EQ(page.m_work.sides, 0);
    page.SetLineStyle(8);
    page.SetColour(RGB(0, 255, 0));
    EXPECT_EQ(Entry(page.m_work.right), (std::vector<INT>{INT(RGB(0, 0, 255)), 0, 4}));
    // The picker's automatic colour is black.
    page.PressButton(CWBorderDlg::Right);
    page.SetColour(CLR_QV_DEFAULT);
    EXPECT_EQ(page.m_work.right[0], 0);
    EXPECT_EQ(page.m_work.right[1], 3);
}

TEST(BorderPage, PreviewGapsMarginsAndBars)
{
    BorderGroup borders{};
    CWBorderDlg page(&borders);
    struct Case {
        int distance, gap;
    };
    for (Case c : {Case{200, 11}, Case{176, 11}, Case{175, 10}, Case{15, 0}, Case{16, 1}}) {
        page.m_work.distance = c.distance;
        EXPECT_EQ(page.Layout(RECT{0, 0, 200, 200}).gap, c.gap) << c.distance;
    }
    // Narrower than 100 pixels: 20 pixels at each side; otherwise a fifth.
    EXPECT_EQ(page.Layout(RECT{0, 0, 92, 202}).text.left, 20);
    EXPECT_EQ(page.Layout(RECT{0, 0, 202, 202}).text.left, 40);
    EXPECT_EQ(page.Layout(RECT{0, 0, 202, 92}).text.left, 20);

    page.m_work.distance = 32; // gap 2
    page.m_nStyle = 2;         // 3 points
    page.m_colour = RGB(200, 0, 0);
    page.PressButton(CWBorderDlg::Box);
    const auto layout = page.Layout(RECT{0, 0, 202, 202}); // text 40..160
    ASSERT_EQ(layout.bars.size(), 4u);
    const RECT top = layout.bars[0].rect, left = layout.bars[2].rect;
    EXPECT_EQ(top.left, 38);
    EXPECT_EQ(top.right, 162);
    EXPECT_EQ(top.bottom, 38);
    EXPECT_EQ(top.top, 35);
    EXPECT_EQ(left.right, 38);
    EXPECT_EQ(left.left, 35);
    EXPECT_EQ(left.top, 35); // over the corner by the gap and the top bar
    EXPECT_EQ(left.bottom, 165);
    ASSERT_EQ(layout.lines.size(), 9u);
    EXPECT_EQ(layout.lines[0].left, 45);
    EXPECT_EQ(layout.lines[1].left, 41);
    EXPECT_EQ(layout.lines[2].right, 145);
    EXPECT_EQ(layout.lines[3].top, 40 + 1 + 18);

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 202, 202);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    page.PaintPreview(dc, RECT{0, 0, 202, 202});
    EXPECT_EQ(::GetPixel(dc, 100, 36), RGB(200, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 36, 100), RGB(200, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 50, 42), RGB(128, 128, 128));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

TEST_F(BordersPage, TheSheetReportsOnlyChangedBorders)
{
    BorderGroup borders{};
    borders.start = 3;
    borders.end = 9;
    {
        CWTextProp::Inputs in;
        in.borders = &borders;
        CWTextProp sheet(in);
        HeadlessScriptSetForTesting({{u"Text Properties", IDOK, {}}});
        EXPECT_EQ(sheet.DoModal(), 1);
        EXPECT_EQ(sheet.m_in.borders, nullptr);
    }
    CWTextProp::Inputs in;
    in.borders = &borders;
    CWTextProp sheet(in);
    HeadlessScriptSetForTesting({{u"Text Properties", IDOK, {{55199, u"50"}}}});
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_EQ(sheet.m_in.borders, &borders);
    EXPECT_EQ(borders.distance, 50);
    EXPECT_EQ(borders.start, 3);
    EXPECT_EQ(borders.end, 9);
}

TEST_F(BordersPage, TheStylePickerShowsTheNineLines)
{
    BorderGroup borders{};
    auto page = std::make_unique<CWBorderDlg>(&borders);
    CPropertySheet sheet(u"Borders");
    sheet.AddPage(page.get());
    ASSERT_TRUE(sheet.Create(frame));
    ASSERT_EQ(page->m_styles.GetCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NE(page->m_styles.GetItemDataPtr(i), nullptr) << i;
    page->m_styles.SetCurSel(6);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55277, CBN_SELCHANGE), LPARAM(page->m_styles.m_hWnd));
    EXPECT_EQ(page->m_work.top[2], 6);
    EXPECT_EQ(page->m_work.top[1], 1);
    page->SendMessage(CPN_SELENDOK, WPARAM(RGB(1, 2, 3)), 55278);
    EXPECT_EQ(page->m_work.left[0], INT(RGB(1, 2, 3)));
    EXPECT_TRUE(UserSaveWindowPng(page->m_preview.m_hWnd, (root / "borders.png").c_str()));
    sheet.DestroyWindow();
}

TEST_F(BordersPage, TheBorderButtonsShowTheirPictures)
{
    BorderGroup borders{};
    auto page = std::make_unique<CWBorderDlg>(&borders);
    CPropertySheet sheet(u"Borders");
    sheet.AddPage(page.get());
    ASSERT_TRUE(sheet.Create(frame));
    for (int b = 0; b < 8; ++b) {
        ASSERT_TRUE(page->m_pictures.HasPicture(b)) << CWBorderDlg::ButtonImages[b];
        HWND button = ::GetDlgItem(page->m_hWnd, CWBorderDlg::ButtonIds[b]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(DWORD(::GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
    }
    // The box button's picture is drawn at the button's centre: its four black sides differ
    // from the none button's grey guides at the same place.
    auto centrePixels = [&](int id) {
        HWND button = ::GetDlgItem(page->m_hWnd, id);
        RECT client{};
        ::GetClientRect(button, &client);
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        ::SendMessageW(button, WM_PRINTCLIENT, WPARAM(dc), 0);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = UINT(id);
        item.hwndItem = button;
        item.hDC = dc;
        item.rcItem = client;
        page->SendMessage(WM_DRAWITEM, WPARAM(id), LPARAM(&item));
        const int left = (client.right - 20) / 2, top = (client.bottom - 20) / 2;
        std::vector<COLORREF> pixels;
        for (int i = 2; i < 18; ++i)
            pixels.push_back(::GetPixel(dc, left + 2, top + i)); // the left side
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
        return pixels;
    };
    for (COLORREF c : centrePixels(55282))
        EXPECT_EQ(c, RGB(0, 0, 0));
    const std::vector<COLORREF> none = centrePixels(55295);
    EXPECT_EQ(none[0], RGB(160, 160, 160));
    EXPECT_EQ(none[1], RGB(255, 255, 255));
    EXPECT_EQ(centrePixels(55288), centrePixels(55282)) << "the left button draws the left side";
    EXPECT_EQ(centrePixels(55297), none) << "the right button leaves the left side a guide";
    EXPECT_TRUE(UserSaveWindowPng(page->m_hWnd, (root / "borders-page.png").c_str()));
    sheet.DestroyWindow();
}
