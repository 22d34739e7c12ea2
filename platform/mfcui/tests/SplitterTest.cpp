#include "platform/mfcui/Splitter.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/View.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT ID_PANE_COMMAND = 0x8101;

std::vector<CWnd*> g_handledBy;

class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)
public:
    void OnPaneCommand() { g_handledBy.push_back(this); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPaneView, CView)
BEGIN_MESSAGE_MAP(CPaneView, CView)
    ON_COMMAND(ID_PANE_COMMAND, &CPaneView::OnPaneCommand)
END_MESSAGE_MAP()

class CSplitDoc : public CDocument {};

CRect RectInParent(HWND child)
{
    CRect r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_handledBy.clear();
        doc.m_bAutoDelete = FALSE;
        context.m_pCurrentDoc = &doc;
        context.m_pNewViewClass = RUNTIME_CLASS(CPaneView);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Split", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr));
        frame.GetClientRect(&client);
    }
    void TearDown() override
    {
        frame.SetActiveView(nullptr);
        frame.DestroyWindow();
    }
    int ViewCount() const
    {
        int n = 0;
        for (POSITION pos = doc.GetFirstViewPosition(); pos != nullptr; doc.GetNextView(pos))
            ++n;
        return n;
    }

    CSplitDoc doc;
    CCreateContext context;
    CFrameWnd frame;
    CRect client;
};

TEST_F(SplitterTest, StaticPanesTileTheInsideWithABarBetween)
{
    struct Case {
        int rows, cols;
        CSize first;                   // ideal size of pane (0, 0)
        CRect expected0, expected1;    // in the splitter's client area
    };
    const int w = client.Width(), h = client.Height();
    const Case cases[] = {
        {1, 2, CSize(150, 0), CRect(2, 2, 152, h - 2), CRect(159, 2, w - 2, h - 2)},
        {2, 1, CSize(0, 100), CRect(2, 2, w - 2, 102), CRect(2, 109, w - 2, h - 2)},
        {1, 2, CSize(5000, 0), CRect(2, 2, w - 2, h - 2), CRect(w - 2, 2, w - 2, h - 2)}, // the first takes all
    };
    for (const Case& c : cases) {
        CSplitterWnd splitter;
        ASSERT_TRUE(splitter.CreateStatic(&frame, c.rows, c.cols));
        EXPECT_EQ(splitter.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
        ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), c.first, &context));
        const int r1 = c.rows - 1, c1 = c.cols - 1;
        ASSERT_TRUE(splitter.CreateView(r1, c1, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context));
        EXPECT_FALSE(splitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context)) << "cell taken";
        EXPECT_FALSE(splitter.CreateView(2, 2, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context)) << "no such cell";
        frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
        splitter.RecalcLayout();

        EXPECT_EQ(RectInParent(splitter.m_hWnd), client);
        CWnd* p0 = splitter.GetPane(0, 0);
        CWnd* p1 = splitter.GetPane(r1, c1);
        ASSERT_NE(p0, nullptr);
        ASSERT_NE(p1, nullptr);
        EXPECT_EQ(p1->GetDlgCtrlID(), splitter.IdFromRowCol(r1, c1));
        EXPECT_EQ(RectInParent(p0->m_hWnd), c.expected0) << c.rows << "x" << c.cols;
        EXPECT_EQ(RectInParent(p1->m_hWnd), c.expected1) << c.rows << "x" << c.cols;
        EXPECT_EQ(static_cast<CView*>(p0)->GetDocument(), &doc);
        EXPECT_EQ(static_cast<CView*>(p1)->GetDocument(), &doc);
        EXPECT_EQ(ViewCount(), 2);
        int row = -1, col = -1;
        EXPECT_TRUE(splitter.IsChildPane(p1, &row, &col));
        EXPECT_EQ(row, r1);
        EXPECT_EQ(col, c1);
        splitter.DestroyWindow();
        EXPECT_EQ(ViewCount(), 0) << "the views went with the splitter";
    }
}

TEST_F(SplitterTest, RowAndColumnInfoDriveTheLayout)
{
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(&frame, 2, 2));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(splitter.CreateView(r, c, RUNTIME_CLASS(CPaneView), CSize(100, 80), &context));
    splitter.SetColumnInfo(0, 120, 30);
    splitter.SetRowInfo(0, 20, 30); // below its minimum: the row is not shown
    splitter.RecalcLayout();
    int cur = -1, min = -1;
    splitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 120);
    EXPECT_EQ(min, 30);
    splitter.GetColumnInfo(1, cur, min);
    EXPECT_EQ(cur, client.Width() - 4 - 120 - 7);
    splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 0);
    splitter.GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, client.Height() - 4 - 7);
    splitter.GetRowInfo(5, cur, min);
    EXPECT_EQ(cur, 0);

    // Hit testing finds the bars and their crossing.
    struct Hit {
        CPoint pt;
        int ht;
    } hits[] = {
        {CPoint(2 + 120 + 3, 200), CSplitterWnd::hSplitterBar1},
        {CPoint(50, 2 + 0 + 3), CSplitterWnd::vSplitterBar1},
        {CPoint(2 + 120 + 3, 2 + 3), CSplitterWnd::splitterIntersection1},
        {CPoint(50, 200), CSplitterWnd::noHit},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(splitter.HitTest(h.pt), h.ht) << h.pt.x << "," << h.pt.y;

    // The bar is painted in the face colour, the edge sunk.
    frame.ShowWindow(SW_SHOW);
    splitter.UpdateWindow();
    {
        CClientDC dc(&splitter);
        EXPECT_EQ(dc.GetPixel(2 + 120 + 3, 200), ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(dc.GetPixel(0, 200), ::GetSysColor(COLOR_BTNSHADOW));
    }

    // Dragging the column bar resizes the first column.
    splitter.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2 + 120 + 3, 200));
    splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
    splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
    splitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 200 - 2);
    EXPECT_EQ(splitter.GetColumnCount(), 2) << "a static splitter keeps its columns";
    splitter.DestroyWindow();
}

TEST_F(SplitterTest, CommandsReachTheActivePaneThroughTheFrame)
{
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(&frame, 1, 2));
    ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(100, 0), &context));
    ASSERT_TRUE(splitter.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context));
    EXPECT_EQ(splitter.GetActivePane(), nullptr);
    splitter.SetActivePane(0, 1);
    int row = -1, col = -1;
    EXPECT_EQ(splitter.GetActivePane(&row, &col), splitter.GetPane(0, 1));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(frame.GetActiveView(), splitter.GetPane(0, 1));
    frame.SendMessage(WM_COMMAND, ID_PANE_COMMAND, 0);
    splitter.SetActivePane(0, 0);
    // A command sent to the splitter (from a pane's child, say) goes the frame's way too.
    splitter.SendMessage(WM_COMMAND, ID_PANE_COMMAND, 0);
    EXPECT_EQ(g_handledBy, (std::vector<CWnd*>{splitter.GetPane(0, 1), splitter.GetPane(0, 0)}));
    frame.SetActiveView(nullptr);
    splitter.DestroyWindow();
}

TEST_F(SplitterTest, DynamicSplitterSplitsAndJoins)
{
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.Create(&frame, 2, 1, CSize(10, 10), &context));
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetScrollStyle(), DWORD(WS_HSCROLL | WS_VSCROLL));
    EXPECT_FALSE(splitter.GetStyle() & WS_VSCROLL) << "the scroll bars are shared windows";
    EXPECT_NE(::GetDlgItem(splitter.m_hWnd, AFX_IDW_VSCROLL_FIRST), nullptr);
    EXPECT_EQ(ViewCount(), 1);
    splitter.SetActivePane(0, 0);

    CRect inside;
    splitter.GetInsideRect(inside);
    EXPECT_EQ(inside, CRect(2, 2, client.right - 2 - ::GetSystemMetrics(SM_CXVSCROLL),
                            client.bottom - 2 - ::GetSystemMetrics(SM_CYHSCROLL)));
    EXPECT_EQ(splitter.HitTest(CPoint(inside.right + 2, inside.top + 2)), CSplitterWnd::vSplitterBox);

    // Double-clicking the split box splits at half the height; the new view shares the document.
    splitter.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(inside.right + 2, inside.top + 2));
    ASSERT_EQ(splitter.GetRowCount(), 2);
    EXPECT_EQ(ViewCount(), 2);
    EXPECT_EQ(static_cast<CView*>(splitter.GetPane(1, 0))->GetDocument(), &doc);
    EXPECT_NE(::GetDlgItem(splitter.m_hWnd, AFX_IDW_VSCROLL_FIRST + 1), nullptr);
    EXPECT_FALSE(splitter.SplitRow(50)) << "two rows at most";
    EXPECT_FALSE(splitter.SplitColumn(50)) << "one column at most";

    // Dragging the bar below the second row's minimum removes that row.
    int cur = 0, min = 0;
    splitter.GetRowInfo(0, cur, min);
    const int bar = inside.top + cur + 3;
    splitter.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(50, bar));
    splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, inside.bottom - 5));
    splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, inside.bottom - 5));
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(ViewCount(), 1);
    EXPECT_EQ(::GetDlgItem(splitter.m_hWnd, AFX_IDW_VSCROLL_FIRST + 1), nullptr);
    EXPECT_EQ(splitter.GetActivePane(), splitter.GetPane(0, 0)) << "the active pane stays";

    // Deleting the first row moves the second up into its place.
    ASSERT_TRUE(splitter.SplitRow(inside.top + 100));
    CWnd* second = splitter.GetPane(1, 0);
    splitter.DeleteRow(0);
    EXPECT_EQ(splitter.GetPane(0, 0), second);
    EXPECT_EQ(frame.GetActiveView(), second) << "the active pane moved off the deleted row";
    frame.SetActiveView(nullptr);
    splitter.DestroyWindow();
}

TEST(Splitter, RejectsBadGrids)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Bad", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    CSplitterWnd a, b, c, d;
    EXPECT_FALSE(a.CreateStatic(&frame, 0, 1));
    EXPECT_FALSE(b.CreateStatic(&frame, 17, 1));
    EXPECT_FALSE(c.CreateStatic(nullptr, 1, 1));
    CCreateContext noClass;
    EXPECT_FALSE(d.Create(&frame, 2, 2, CSize(10, 10), &noClass));
    EXPECT_FALSE(d.Create(&frame, 3, 1, CSize(10, 10), nullptr));
    frame.DestroyWindow();
}

} // namespace
