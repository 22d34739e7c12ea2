// The callout page: the point a new callout gets, its controls, Apply, and the preview.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/CalloutDlg.h"
#include "apps/qvwrite/dialogs/FrameDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"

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
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(0, 0, 200)), 55283);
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
