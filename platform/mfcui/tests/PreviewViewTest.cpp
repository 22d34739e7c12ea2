// The print preview of a view with a known page count: which of its commands can run, which
// pages a paint prints, zooming by clicks, and the frame's pane coming back when it closes.
#include "platform/mfcui/View.h"

#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/SingleDocTemplate.h"
#include "platform/mfcui/tests/FrameTestSupport.h"
#include "platform/user/WinUser.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace frametest;

namespace {

// A view of n pages that records the pages it is asked to print.
class CPagesView : public CView {
public:
    explicit CPagesView(UINT pages) : m_pages(pages) {}
    std::vector<UINT> printed;
    int ended = 0;

protected:
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->SetMaxPage(m_pages);
        return DoPreparePrinting(pInfo);
    }
    void OnPrint(CDC*, CPrintInfo* pInfo) override { printed.push_back(pInfo->m_nCurPage); }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ended; }

private:
    UINT m_pages;
};

class CPreviewApp : public CWinApp {
public:
    CPreviewApp() : CWinApp(u"QvPreviewTest") {}
};

class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessScriptSetForTesting({});
        tmpl = new CSingleDocTemplate(200, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CNoteView));
        app.AddDocTemplate(tmpl);
        app.OnFileNew();
        frame = static_cast<CFrameWnd*>(app.m_pMainWnd);
        pane = frame ? frame->GetActiveView() : nullptr;
    }
    void TearDown() override
    {
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd != nullptr)
            app.m_pMainWnd->DestroyWindow();
        Pump();
    }
    // The preview of a view of `pages` pages; null when it did not start.
    CPreviewView* Start(CPagesView& view)
    {
        auto* state = new CPrintPreviewState;
        if (!view.DoPrintPreview(0, &view, RUNTIME_CLASS(CPreviewView), state)) {
            delete state;
            return nullptr;
        }
        return dynamic_cast<CPreviewView*>(frame->GetActiveView());
    }
    static void Paint(CPreviewView* preview)
    {
        preview->Invalidate(TRUE);
        preview->UpdateWindow();
    }

    TempConfigDir dir;
    CPreviewApp app;
    CSingleDocTemplate* tmpl = nullptr;
    CFrameWnd* frame = nullptr;
    CView* pane = nullptr;
};

} // namespace

TEST_F(PreviewFixture, ItsCommandsRunOnlyWhereThePagesAllowThem)
{
    struct Case {
        UINT pages;
        bool twoPages;
        UINT page;
        bool numPage, next, prev;
    };
    // One page: nothing to turn and no second page to show; five pages, two shown from page 4:
    // page 5 is already in sight.
    for (const Case& c : {Case{1, false, 1, false, false, false}, Case{5, false, 1, true, true, false},
                          Case{5, true, 4, true, false, true}, Case{5, false, 5, true, false, true}}) {
        CPagesView view(c.pages);
        CPreviewView* preview = Start(view);
        ASSERT_NE(preview, nullptr) << c.pages;
        if (c.twoPages)
            preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
        preview->SetCurrentPage(c.page, TRUE);
        EXPECT_EQ(preview->GetCurrentPage(), c.page);
        EXPECT_EQ(preview->GetPagesShown(), c.twoPages ? 2u : 1u);
        EXPECT_EQ(bool(preview->IsCommandEnabled(AFX_ID_PREVIEW_NUMPAGE)), c.numPage) << c.pages << " " << c.page;
        EXPECT_EQ(bool(preview->IsCommandEnabled(AFX_ID_PREVIEW_NEXT)), c.next) << c.pages << " " << c.page;
        EXPECT_EQ(bool(preview->IsCommandEnabled(AFX_ID_PREVIEW_PREV)), c.prev) << c.pages << " " << c.page;
        EXPECT_TRUE(preview->IsCommandEnabled(AFX_ID_PREVIEW_ZOOMIN));
        EXPECT_FALSE(preview->IsCommandEnabled(AFX_ID_PREVIEW_ZOOMOUT));
        // A disabled command changes nothing.
        const UINT before = preview->GetCurrentPage();
        if (!c.next)
            preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
        EXPECT_EQ(preview->GetCurrentPage(), before);
        preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
        EXPECT_EQ(view.ended, 1);
    }
}

TEST_F(PreviewFixture, APaintPrintsThePagesShownAndStopsAtTheLast)
{
    CPagesView view(3);
    CPreviewView* preview = Start(view);
    ASSERT_NE(preview, nullptr);
    Paint(preview);
    EXPECT_EQ(view.printed, (std::vector<UINT>{1}));
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
    view.printed.clear();
    Paint(preview);
    EXPECT_EQ(view.printed, (std::vector<UINT>{2, 3}));
    // The last page in sight: Next does nothing.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    // Two pages from the last: the second place stays blank.
    preview->SetCurrentPage(3, TRUE);
    view.printed.clear();
    Paint(preview);
    EXPECT_EQ(view.printed, (std::vector<UINT>{3}));
    // The shown pages stand side by side, the same size.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PREV);
    Paint(preview);
    const CRect left = preview->PageRect(0), right = preview->PageRect(1);
    EXPECT_FALSE(left.IsRectEmpty());
    EXPECT_EQ(left.Size(), right.Size());
    EXPECT_GT(right.left, left.right);
    EXPECT_EQ(right.top, left.top);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
}

TEST_F(PreviewFixture, ClicksOnAPageZoomInTwiceAndThenOut)
{
    CPagesView view(4);
    CPreviewView* preview = Start(view);
    ASSERT_NE(preview, nullptr);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
    Paint(preview);
    ASSERT_EQ(preview->GetPagesShown(), 2u);
    const CRect second = preview->PageRect(1);
    ASSERT_FALSE(second.IsRectEmpty());
    // The second page clicked: it alone, larger, and current.
    preview->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.CenterPoint().x, second.CenterPoint().y));
    EXPECT_EQ(preview->GetZoomState(), int(CPreviewView::ZoomMiddle));
    EXPECT_EQ(preview->GetPagesShown(), 1u);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    Paint(preview);
    const CRect middle = preview->PageRect(0);
    EXPECT_GT(middle.Height(), second.Height());
    // Twice more: fully in, then out to the two pages again.
    const CPoint at = middle.CenterPoint();
    preview->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(std::max(0, int(at.x)), std::max(0, int(at.y))));
    EXPECT_EQ(preview->GetZoomState(), int(CPreviewView::ZoomIn));
    EXPECT_FALSE(preview->IsCommandEnabled(AFX_ID_PREVIEW_ZOOMIN));
    Paint(preview);
    CRect in = preview->PageRect(0), client;
    preview->GetClientRect(&client);
    CRect seen;
    ASSERT_TRUE(seen.IntersectRect(&in, &client));
    preview->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(seen.CenterPoint().x, seen.CenterPoint().y));
    EXPECT_EQ(preview->GetZoomState(), int(CPreviewView::ZoomOut));
    EXPECT_EQ(preview->GetPagesShown(), 2u);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
}

TEST_F(PreviewFixture, ClosingGivesTheFrameItsPaneBack)
{
    ASSERT_NE(pane, nullptr);
    CPagesView view(2);
    CPreviewView* preview = Start(view);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(frame->m_bPreviewModeActive);
    EXPECT_EQ(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST), preview->m_hWnd);
    EXPECT_FALSE(::IsWindowVisible(pane->m_hWnd));
    // The preview's bar stands above it.
    EXPECT_NE(::GetDlgItem(frame->m_hWnd, AFX_IDW_PREVIEW_BAR), nullptr);
    preview->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(frame->m_bPreviewModeActive);
    EXPECT_EQ(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST), pane->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(pane->m_hWnd));
    EXPECT_EQ(::GetDlgItem(frame->m_hWnd, AFX_IDW_PREVIEW_BAR), nullptr);
    EXPECT_EQ(frame->GetActiveView(), pane);
    EXPECT_EQ(view.ended, 1);
}
