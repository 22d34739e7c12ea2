// The callout page: the point a new callout gets, its controls, Apply, and the preview.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/CalloutDlg.h"
#include "apps/qvwrite/dialogs/FrameDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Menu.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/look/PaintManager.h"

#include <functional>

using namespace wpdtest;

namespace {
class Callout : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1;
        doc = new CWDocument;
        main = doc->GetMainBody();
        const int saved = doc->recordUndo;
        doc->recordUndo = 0;
        main->InsertText(0, u"One paragraph.\rAnother one.\rA third.\r", nullptr, FALSE);
        doc->recordUndo = saved;
        doc->LayoutAllBodies();
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    // A frame whose top lies `top` below the page's top edge.
    CFrame* FrameAt(int left, int top)
    {
        auto* content = new CTextBody(doc, CTextBody::FrameBody);
        doc->bodies.push_back(content);
        auto* f = new CFrame(doc, main, content, left, top, 300, 200, 0, 0, 1, 1, 2, 1, 0, 0, 1);
        content->firstFrame = f;
        main->anchoredFrames.Append(f);
        f->UpdateRect(TRUE);
        RECT r{};
        f->GetPageRect(-1, r, FALSE);
        f->y += top - r.top;
        f->x += left - r.left;
        f->UpdateRect(TRUE);
        return f;
    }
    CWDocument* doc = nullptr;
    CTextBody* main = nullptr;
};
} // namespace

TEST_F(Callout, ANewCalloutPointsBesideTheFrame)
{
    CFrame* high = FrameAt(100, 100);
    RECT r{};
    high->GetPageRect(-1, r, FALSE);
    ASSERT_EQ(r.top, 100);
    // 10 mm from the top edge: 18 mm above would leave the text area, so 54 mm below its top.
    EXPECT_EQ(CWCalloutDlg::NewCalloutPoint(high, 0).y, 100 + 540);
    EXPECT_EQ(CWCalloutDlg::NewCalloutPoint(high, 0).x, 100 + 540);
    CFrame* low = FrameAt(1000, 1500);
    EXPECT_EQ(CWCalloutDlg::NewCalloutPoint(low, 0).y, 1500 - 180);
    EXPECT_EQ(CWCalloutDlg::NewCalloutPoint(low, 1).y, 1500 + 100 - 180);
    EXPECT_EQ(CWCalloutDlg::NewCalloutPoint(low, 0).x, 1000 - 180);

    CWFrameSheet sheet(low);
    HeadlessScriptSetForTesting({{u"Frame Properties", IDOK, {{55533, u"1"}, {55116, u"3"}, {55112, u"2"}}}});
    // The radio's click comes through the page; the script sets its state only.
    sheet.m_callout->SetOn(true, 0);
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(low->hasCallout, 1);
    EXPECT_EQ(low->lineEnds1, 3);
    EXPECT_EQ(low->lineEnds2, 3);
    EXPECT_EQ(low->calloutDx, 1000 - 180 - doc->GetSection(0).format.w[4]);
    EXPECT_GE(low->calloutParagraph, 0);
}

TEST_F(Callout, OffKeepsTheStyleAndApplyStays)
{
    CFrame* f = FrameAt(1000, 1500);
    f->hasCallout = 1;
    f->lineStyle = 4;
    f->lineColour = RGB(200, 0, 0);
    CWFrameSheet sheet(f);
    ASSERT_TRUE(sheet.Create(frame));
    sheet.SetActivePage(1);
    CWCalloutDlg& page = *sheet.m_callout;
    ASSERT_NE(page.m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55115)));
    ASSERT_TRUE(UserSaveWindowPng(page.m_preview.m_hWnd, (root / "callout.png").c_str()));
    page.CheckRadioButton(55533, 55536, 55536);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55536, BN_CLICKED), 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55115)));
    EXPECT_EQ(page.m_record.lineStyle, 4);
    page.m_pBarSelector->SetColor(RGB(0, 0, 200)); // the grid's choice comes as its command
    page.SendMessage(WM_COMMAND, 39015, 0);
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_EQ(f->hasCallout, 0);
    EXPECT_EQ(f->lineStyle, 4);
    EXPECT_EQ(f->lineColour, RGB(0, 0, 200));
    sheet.PressButton(PSBTN_CANCEL);
    EXPECT_EQ(f->hasCallout, 0); // Cancel after Apply keeps what Apply wrote
    if (sheet.m_hWnd)
        sheet.DestroyWindow();
}

TEST(CalloutPreview, BoxAndPointer)
{
    CWCalloutDlg page;
    const auto l = page.Layout(RECT{0, 0, 150, 130}); // inner 120 x 110
    EXPECT_EQ(l.inner.right - l.inner.left, 120);
    // e = 110 / 6 = 18, s = 20: both below 20 or not, the small figures become 10.
    EXPECT_EQ(l.boxLeft, l.inner.right - (2 * 10 + 120 / 3));
    EXPECT_EQ(l.boxTop, l.inner.top + 110 / 3 + 2 * 10);
    EXPECT_EQ(l.to.x, l.boxLeft + 20);
    page.m_record.attachment = 1;
    EXPECT_EQ(page.Layout(RECT{0, 0, 150, 130}).from.y, (l.boxTop + l.inner.bottom) / 2);
}

TEST_F(Callout, ColourBarTakesTheGridsAndTheDialogsColour)
{
    CFrame* f = FrameAt(1000, 1500);
    f->hasCallout = 1;
    f->lineColour = RGB(10, 20, 30);
    CWFrameSheet sheet(f);
    ASSERT_TRUE(sheet.Create(frame));
    sheet.SetActivePage(1);
    CWCalloutDlg& page = *sheet.m_callout;
    ASSERT_NE(page.m_colourButton.m_hWnd, nullptr);
    EXPECT_EQ(page.m_colourButton.GetColour(), RGB(10, 20, 30));

    // A click on the swatch pops the bar up; "More Colors" opens the colour dialog over the
    // current colour and takes its answer. The bar's controls were enabled and showed it.
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"200"}}}});
    TestPopupMenuChoose(39025);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55283, BN_CLICKED), LPARAM(page.m_colourButton.m_hWnd));
    EXPECT_EQ(page.m_record.colour, RGB(200, 0, 0));
    EXPECT_TRUE(page.m_pBarSelector->GetEnabled());
    EXPECT_EQ(page.m_pBarSelector->GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(page.m_colourButton.GetColour(), RGB(200, 0, 0));
    ASSERT_TRUE(UserSaveWindowPng(page.m_colourButton.m_hWnd, (root / "swatch.png").c_str()));
    CDC dc;
    dc.Attach(::GetDC(page.m_colourButton.m_hWnd));
    RECT client{};
    ::GetClientRect(page.m_colourButton.m_hWnd, &client);
    page.m_colourButton.Paint(dc.GetSafeHdc(), client);
    EXPECT_EQ(dc.GetPixel(client.right / 2, client.bottom / 2), RGB(200, 0, 0));
    EXPECT_NE(dc.GetPixel(0, 0), RGB(200, 0, 0)) << "the raised edge";
    ::ReleaseDC(page.m_colourButton.m_hWnd, dc.Detach());

    // Cancelled colour dialog: nothing changes.
    HeadlessScriptSetForTesting({{u"Color", IDCANCEL, {}}});
    page.SendMessage(WM_COMMAND, 39025, 0);
    EXPECT_EQ(page.m_record.colour, RGB(200, 0, 0));
    // The grid's choice.
    page.m_pBarSelector->SetColor(RGB(0, 128, 0));
    page.SendMessage(WM_COMMAND, 39015, 0);
    EXPECT_EQ(page.m_record.colour, RGB(0, 128, 0));
    sheet.PressButton(PSBTN_OK);
    EXPECT_EQ(f->lineColour, RGB(0, 128, 0));
    if (sheet.m_hWnd)
        sheet.DestroyWindow();
}

namespace {
// Dark pixels of one owner-drawn item of a list drawn into a white 120 x 20 bitmap.
int DarkPixels(const std::function<void(DRAWITEMSTRUCT&)>& draw, int item, bool selected = false,
               COLORREF* corner = nullptr)
{
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 120, 20);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    CBrush white(RGB(255, 255, 255));
    dc.FillRect(CRect(0, 0, 120, 20), &white);
    dc.SetBkColor(RGB(255, 255, 255));
    DRAWITEMSTRUCT dis{};
    dis.hDC = dc.GetSafeHdc();
    dis.itemID = UINT(item);
    dis.itemState = selected ? ODS_SELECTED : 0;
    dis.rcItem = RECT{0, 0, 120, 20};
    draw(dis);
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
        }
    if (corner)
        *corner = dc.GetPixel(0, 0);
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
    return dark;
}
} // namespace

TEST_F(Callout, ArrowListsShowTheirArrows)
{
    CWCalloutArrowStyleComboBox styles;
    CWCalloutArrowWidthCombo widths;
    CWCalloutArrowLengthCombo lengths;
    auto with = [](CWCalloutArrowCombo& c) { return [&c](DRAWITEMSTRUCT& d) { c.DrawItem(&d); }; };
    // Arrow styles: none, open and filled at the end, at the start, at both ends.
    int style[7];
    for (int i = 0; i < 7; ++i)
        style[i] = DarkPixels(with(styles), i);
    EXPECT_GT(style[0], 0);
    EXPECT_GT(style[1], style[0]);
    EXPECT_GT(style[2], style[1]) << "a filled head";
    EXPECT_NEAR(style[3], style[1], 4) << "the same head at the other end";
    EXPECT_GT(style[5], style[1]);
    EXPECT_GT(style[6], style[5]);
    // Classes 1 to 3 grow the head.
    EXPECT_LT(DarkPixels(with(widths), 0), DarkPixels(with(widths), 2));
    EXPECT_LT(DarkPixels(with(lengths), 0), DarkPixels(with(lengths), 2));
    // Indexes outside the lists draw nothing; a selected item is filled.
    EXPECT_EQ(DarkPixels(with(styles), 7), 0);
    EXPECT_EQ(DarkPixels(with(widths), -1), 0);
    COLORREF corner = 0;
    DarkPixels(with(lengths), 1, true, &corner);
    EXPECT_EQ(corner, XTPPaintManager()->GetXtremeColor(31)) << "the selection's fill";
}

TEST(CalloutPreview, PointerCarriesItsArrowHead)
{
    CWCalloutDlg page;
    page.m_bOn = 1;
    page.m_record.colour = RGB(0, 0, 255);
    auto blue = [&](int arrow) {
        page.m_record.arrowStyle = arrow;
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, 150, 130);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* old = dc.SelectObject(&bitmap);
        page.PaintPreview(dc.GetSafeHdc(), RECT{0, 0, 150, 130});
        int n = 0;
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 150; ++x)
                n += dc.GetPixel(x, y) == RGB(0, 0, 255);
        dc.SelectObject(old);
        ::ReleaseDC(nullptr, screen.Detach());
        return n;
    };
    const int plain = blue(0);
    EXPECT_GT(plain, 0);
    EXPECT_GT(blue(2), plain);
    page.m_bOn = 0;
    EXPECT_EQ(blue(2), 0);
}
