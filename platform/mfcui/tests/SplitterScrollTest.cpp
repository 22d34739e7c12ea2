// A splitter's shared scroll bars: the panes of a column scroll by that column's horizontal bar
// and the panes of a row by that row's vertical one, through CWnd::GetScrollBarCtrl; the panes
// keep no bars of their own. A view outside a splitter keeps its window's bars.
#include "platform/mfcui/Splitter.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/ScrollBar.h"
#include "platform/mfcui/ScrollView.h"
#include "platform/user/ScrollBar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CScrollPane : public CScrollView {
    DECLARE_DYNCREATE(CScrollPane)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CScrollPane, CScrollView)

class CPaneDoc : public CDocument {};

constexpr SIZE kTotal{2000, 3000}; // far larger than any pane

class SplitterScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.m_bAutoDelete = FALSE;
        context.m_pCurrentDoc = &doc;
        context.m_pNewViewClass = RUNTIME_CLASS(CScrollPane);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Split", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, nullptr, nullptr));
    }
    void TearDown() override
    {
        frame.SetActiveView(nullptr);
        frame.DestroyWindow();
    }
    // A 2 x 2 grid of scroll views with the shared bars, each view over kTotal.
    void makeGrid(CSplitterWnd& splitter)
    {
        ASSERT_TRUE(splitter.CreateStatic(&frame, 2, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(splitter.CreateView(r, c, RUNTIME_CLASS(CScrollPane), CSize(250, 200), &context));
        frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
        splitter.RecalcLayout();
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                pane(splitter, r, c)->SetScrollSizes(MM_TEXT, kTotal);
    }
    static CScrollPane* pane(CSplitterWnd& s, int r, int c) { return static_cast<CScrollPane*>(s.GetPane(r, c)); }

    CPaneDoc doc;
    CCreateContext context;
    CFrameWnd frame;
};

TEST_F(SplitterScrollTest, EachPaneUsesTheBarOfItsColumnAndOfItsRow)
{
    CSplitterWnd splitter;
    makeGrid(splitter);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE("pane " + std::to_string(r) + "," + std::to_string(c));
            CScrollPane* view = pane(splitter, r, c);
            EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << "a pane shows no bars of its own";
            CScrollBar* h = view->GetScrollBarCtrl(SB_HORZ);
            CScrollBar* v = view->GetScrollBarCtrl(SB_VERT);
            ASSERT_NE(h, nullptr);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(h->GetDlgCtrlID(), int(AFX_IDW_HSCROLL_FIRST) + c);
            EXPECT_EQ(v->GetDlgCtrlID(), int(AFX_IDW_VSCROLL_FIRST) + r);
            EXPECT_EQ(h->GetParent(), &splitter);
            // The bar carries the view's range and page, and works.
            CRect client;
            view->GetClientRect(&client);
            SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
            ASSERT_TRUE(v->GetScrollInfo(&si));
            EXPECT_EQ(si.nMax, kTotal.cy - 1);
            EXPECT_EQ(int(si.nPage), client.Height());
            EXPECT_TRUE(h->IsWindowEnabled());
            EXPECT_TRUE(v->IsWindowEnabled());
        }
    // The window's scroll calls of a pane go to the shared bar, not to the pane's own.
    CScrollPane* view = pane(splitter, 1, 0);
    view->SetScrollPos(SB_VERT, 120);
    EXPECT_EQ(::GetScrollPos(::GetDlgItem(splitter.m_hWnd, AFX_IDW_VSCROLL_FIRST + 1), SB_CTL), 120);
    EXPECT_EQ(::GetScrollPos(view->m_hWnd, SB_VERT), 0);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 120);
    EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
    splitter.DestroyWindow();
}

TEST_F(SplitterScrollTest, ASharedBarsStepScrollsEveryPaneOfItsColumnOrRow)
{
    struct Case {
        const char* what;
        UINT message, id;
        WORD code, pos;
        CPoint expected[2][2]; // each pane's scroll position after the step
    };
    const CSize line(kTotal.cx / 100, kTotal.cy / 100); // a tenth of the default page
    const Case cases[] = {
        {"the second column's line right", WM_HSCROLL, AFX_IDW_HSCROLL_FIRST + 1, SB_LINEDOWN, 0,
         {{CPoint(0, 0), CPoint(line.cx, 0)}, {CPoint(0, 0), CPoint(line.cx, 0)}}},
        {"the first row's thumb", WM_VSCROLL, AFX_IDW_VSCROLL_FIRST, SB_THUMBPOSITION, 700,
         {{CPoint(0, 700), CPoint(0, 700)}, {CPoint(0, 0), CPoint(0, 0)}}},
        {"the first column's page right", WM_HSCROLL, AFX_IDW_HSCROLL_FIRST, SB_PAGEDOWN, 0,
         {{CPoint(kTotal.cx / 10, 0), CPoint(0, 0)}, {CPoint(kTotal.cx / 10, 0), CPoint(0, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSplitterWnd splitter;
        makeGrid(splitter);
        HWND bar = ::GetDlgItem(splitter.m_hWnd, int(c.id));
        ASSERT_NE(bar, nullptr);
        // As the control tells its parent.
        splitter.SendMessage(c.message, MAKEWPARAM(c.code, c.pos), reinterpret_cast<LPARAM>(bar));
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(pane(splitter, r, col)->GetScrollPosition(), c.expected[r][col]) << "pane " << r << "," << col;
        const CPoint moved = c.expected[c.message == WM_HSCROLL ? 0 : int(c.id - AFX_IDW_VSCROLL_FIRST)]
                                       [c.message == WM_HSCROLL ? int(c.id - AFX_IDW_HSCROLL_FIRST) : 0];
        EXPECT_EQ(::GetScrollPos(bar, SB_CTL), c.message == WM_HSCROLL ? moved.x : moved.y) << "the bar shows it";
        splitter.DestroyWindow();
    }
}

TEST_F(SplitterScrollTest, ABarWithNothingToScrollIsDisabledAndScrollsNothing)
{
    CSplitterWnd splitter;
    makeGrid(splitter);
    CScrollPane* view = pane(splitter, 0, 0);
    view->SetScrollSizes(MM_TEXT, CSize(10, 10)); // fits the pane
    CScrollBar* v = view->GetScrollBarCtrl(SB_VERT);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->IsWindowEnabled());
    EXPECT_TRUE(v->GetStyle() & WS_VISIBLE) << "a shared bar keeps its place";
    EXPECT_FALSE(view->OnScrollBy(CSize(0, 50)));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    splitter.DestroyWindow();
}

TEST_F(SplitterScrollTest, AViewOutsideASplitterKeepsItsOwnBars)
{
    auto* view = static_cast<CScrollPane*>(frame.CreateView(&context));
    ASSERT_NE(view, nullptr);
    frame.SetActiveView(view);
    frame.RecalcLayout();
    view->SetScrollSizes(MM_TEXT, kTotal);
    EXPECT_EQ(view->GetScrollBarCtrl(SB_HORZ), nullptr);
    EXPECT_EQ(view->GetScrollBarCtrl(SB_VERT), nullptr);
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    // Its own bar's step (no control in lParam) scrolls it.
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, kTotal.cy / 100));
    EXPECT_EQ(::GetScrollPos(view->m_hWnd, SB_VERT), kTotal.cy / 100);
    // Another control's notice is not its bar's.
    CScrollBar other;
    ASSERT_TRUE(other.Create(SBS_VERT, CRect(0, 0, 10, 100), view, 77));
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(other.m_hWnd));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, kTotal.cy / 100));
}

TEST_F(SplitterScrollTest, AColumnsBarGoesWithTheColumn)
{
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.Create(&frame, 1, 2, CSize(10, 10), &context));
    frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    splitter.RecalcLayout();
    ASSERT_TRUE(splitter.SplitColumn(200));
    HWND bar = ::GetDlgItem(splitter.m_hWnd, AFX_IDW_HSCROLL_FIRST + 1);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(bar)), nullptr);
    EXPECT_EQ(static_cast<CView*>(splitter.GetPane(0, 1))->GetScrollBarCtrl(SB_HORZ),
              CWnd::FromHandlePermanent(bar));
    splitter.DeleteColumn(1);
    EXPECT_FALSE(::IsWindow(bar));
    EXPECT_EQ(CWnd::FromHandlePermanent(bar), nullptr) << "the bar's object went with its window";
    frame.SetActiveView(nullptr);
    splitter.DestroyWindow();
}

} // namespace
