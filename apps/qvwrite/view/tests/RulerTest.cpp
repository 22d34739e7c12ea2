// The rulers: dragging the margin and tab markers, and right clicks, driven through the test
// input on the ruler windows.
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/frames/WChildFrame.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/RulerBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/look/PaintManager.h"

#include <cmath>
#include <set>
#include <vector>

namespace {

class ViewRuler : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CWView::ResetLastZoomForTesting();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        view->SetFocus();
        TestPumpMessages();
        // Metric units unless a test says otherwise: the grid follows them.
        units = CWOptions::Get().m_nUnits;
        metric = CWOptions::Get().m_bMetric;
        CWOptions::Get().m_nUnits = 1;
        CWOptions::Get().m_bMetric = TRUE;
        ruler = view->GetHRuler();
        ASSERT_NE(ruler, nullptr);
        ASSERT_NE(view->GetVRuler(), nullptr);
        // The tests place their own stops: the text starts with the right edge's stop alone, not
        // the default stops every 12.7 mm.
        TabStops& stops = doc->paraStyles[0].value.m_tabs;
        stops.Clear();
        stops.FindOrAdd(TabStop{2, SHORT(doc->GetSection(0).Effective().PrintableWidth()), 1});
    }
    void TearDown() override
    {
        CWOptions::Get().m_nUnits = units;
        CWOptions::Get().m_bMetric = metric;
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    // Presses on the ruler at `from`, moves and releases at `to`, with the keys held.
    void Drag(CWRulerBar* bar, POINT from, POINT to, std::initializer_list<UINT> held = {})
    {
        for (UINT k : held)
            TestInputKey(k, TRUE);
        TestInputMouseAt(bar->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
        TestInputMouseAt(bar->m_hWnd, WM_MOUSEMOVE, to.x, to.y);
        TestInputMouseAt(bar->m_hWnd, WM_LBUTTONUP, to.x, to.y);
        TestPumpMessages();
        for (UINT k : held)
            TestInputKey(k, FALSE);
    }
    // The paragraph's stops left of the right-aligned stop that layout keeps at the text edge.
    std::vector<int> Tabs(int pos) const
    {
        std::vector<int> out;
        const TabStops& tabs = body->GetParaFormatAt(pos).m_tabs;
        const int edge = doc->GetSection(0).Effective().PrintableWidth();
        for (int k = 0; k < TabStops::Count; ++k)
            if (tabs[k].pos != TabStops::Free && tabs[k].pos < edge)
                out.push_back(tabs[k].pos);
        return out;
    }
    // One mouse message on a ruler, handled at once.
    static void Mouse(HWND window, UINT message, int x, int y)
    {
        TestInputMouseAt(window, message, x, y);
        TestPumpMessages();
    }
    // x on the ruler of a distance from the text's left edge.
    int TextX(int distance) const { return ruler->GetTextLeft() + 2 + view->ToDevice(distance, TRUE); }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CWHRulerBar* ruler = nullptr;
    INT units = 1;
    BOOL metric = TRUE;
};

TEST_F(ViewRuler, AMarginReleasedAt31_3MillimetresIsStoredAt32_5)
{
    view->SetZoom(4, 200);
    ruler->Layout();
    const POINT marker = ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint();
    const POINT release{ruler->GetPageLeft() + view->ToDevice(313, TRUE), marker.y};
    Drag(ruler, marker, release);
    EXPECT_EQ(doc->GetSection(0).Effective().LeftMargin(), 325);
    EXPECT_EQ(body->columnBlocks[0].columns[0][0], doc->GetSection(0).Effective().PrintableWidth());
    // With Ctrl the position is kept as it is.
    ruler->Layout();
    Drag(ruler, ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint(), release, {VK_CONTROL});
    EXPECT_EQ(doc->GetSection(0).Effective().LeftMargin(), 313);
}

TEST_F(ViewRuler, ReleasingWhereItWasPressedChangesNothing)
{
    ASSERT_FALSE(doc->IsModified());
    const int steps = doc->undoStack->GetUndoCount();
    const PageFormat before = doc->GetSection(0).Effective();
    ruler->Layout();
    const POINT marker = ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint();
    Drag(ruler, marker, marker);
    const POINT indent = ruler->Marker(CWHRulerBar::LeftIndent).CenterPoint();
    Drag(ruler, indent, indent);
    EXPECT_TRUE(doc->GetSection(0).Effective() == before);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ViewRuler, TabStopsDraggedWithCtrlDropTheStopsTheyPass)
{
    body->InsertText(0, u"tabs", nullptr, TRUE);
    for (int k = 0; k < 3; ++k)
        body->SetParaTabStop(TabStop{0, SHORT(200 * (k + 1)), 1}, 0, 0, k, 1);
    view->UpdateRulers();
    ASSERT_EQ(Tabs(0), (std::vector<int>{200, 400, 600}));
    // Shift moves the later stops along.
    POINT tab{ruler->Marker(0).left + 10, ruler->Marker(0).CenterPoint().y};
    Drag(ruler, tab, POINT{TextX(250), tab.y}, {VK_SHIFT});
    EXPECT_EQ(Tabs(0), (std::vector<int>{250, 450, 650}));
    // Ctrl past the two later stops removes them, unsnapped.
    tab = POINT{ruler->Marker(0).left + 10, ruler->Marker(0).CenterPoint().y};
    Drag(ruler, tab, POINT{TextX(700), tab.y}, {VK_CONTROL});
    const std::vector<int> left = Tabs(0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(left[0], 700, view->FromDevice(1, TRUE));
}

TEST_F(ViewRuler, ARightClickAddsALeftTabStop)
{
    body->InsertText(0, u"tab", nullptr, TRUE);
    view->UpdateRulers();
    const int x = TextX(300);
    TestInputMouseAt(ruler->m_hWnd, WM_RBUTTONDOWN, x, 10);
    TestInputMouseAt(ruler->m_hWnd, WM_RBUTTONUP, x, 10);
    TestPumpMessages();
    const std::vector<int> tabs = Tabs(0);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_NEAR(tabs[0], 300, view->FromDevice(1, TRUE));
    const TabStops& stops = body->GetParaFormatAt(0).m_tabs;
    for (int k = 0; k < TabStops::Count; ++k) {
        if (stops[k].pos == tabs[0]) {
            EXPECT_EQ(stops[k].kind, 0);
        }
    }
}

TEST_F(ViewRuler, TheLeftIndentWithShiftTakesTheFirstLineIndentAlong)
{
    body->InsertText(0, u"indent", nullptr, TRUE);
    view->UpdateRulers();
    const POINT indent = ruler->Marker(CWHRulerBar::LeftIndent).CenterPoint();
    Drag(ruler, indent, POINT{TextX(200), indent.y}, {VK_SHIFT});
    const GParaStyle& f = body->GetParaFormatAt(0);
    EXPECT_EQ(f.m_nLeftIndent.value, 200);
    EXPECT_EQ(f.m_nFirstIndent.value, 200);
}

// While the horizontal ruler is hidden the caret's moves leave it as it was; shown again through
// its command, it shows the caret's paragraph.
TEST_F(ViewRuler, AHiddenRulerIsLeftAloneAndShowsTheCaretsParagraphWhenShownAgain)
{
    body->InsertText(0, u"First\rIndented", nullptr, TRUE);
    GParaStyle indented(1);
    indented.m_nLeftIndent = ParaValue{300, 1};
    body->SetParaFormat(6, 6, indented);
    body->SetCaret(0);
    view->UpdateRulers();
    ruler->Layout();
    const int plain = ruler->Marker(CWHRulerBar::LeftIndent).left;
    CFrameWnd* frame = view->GetParentFrame();
    frame->SendMessage(WM_COMMAND, CWChildFrame::IdHorizontalRuler, 0);
    TestPumpMessages();
    ASSERT_FALSE(view->HasVisibleSplitPane());
    body->SetCaret(8);
    view->UpdateRulers();
    EXPECT_EQ(ruler->Marker(CWHRulerBar::LeftIndent).left, plain) << "hidden: not laid out";
    frame->SendMessage(WM_COMMAND, CWChildFrame::IdHorizontalRuler, 0);
    TestPumpMessages();
    ASSERT_TRUE(view->HasVisibleSplitPane());
    EXPECT_EQ(ruler->Marker(CWHRulerBar::LeftIndent).left, plain + view->ToDevice(300, TRUE));
}

TEST_F(ViewRuler, TheTopMarginMarkerMovesTheTextArea)
{
    CWVRulerBar* vertical = view->GetVRuler();
    vertical->Layout();
    const POINT marker = vertical->Marker(0).CenterPoint();
    Drag(vertical, marker, POINT{marker.x, vertical->GetPageTop() + view->ToDevice(400, FALSE)});
    EXPECT_EQ(doc->GetSection(0).Effective().TopMargin(), 400);
}

} // namespace

// In inches the values snap to fortieths of an inch, in metric units to 2.5 mm.
TEST_F(ViewRuler, ValuesSnapToTheGridOfTheUnits)
{
    struct Case {
        BOOL metric;
        int value, snapped;
    } cases[] = {{TRUE, 313, 325}, {TRUE, 312, 300}, {FALSE, 313, 311}, {FALSE, 254, 254}, {FALSE, 4, 6}, {FALSE, 3, 0}};
    for (const Case& c : cases) {
        CWOptions::Get().m_bMetric = c.metric;
        EXPECT_EQ(CWRulerBar::SnapToUnitGrid(c.value), c.snapped) << c.metric << " " << c.value;
    }
    CWOptions::Get().m_bMetric = TRUE;
}

// Double clicks open the dialog of what was clicked: a tab stop or an indent the text
// properties, the scale outside the text the page setup; a right double click adds a stop as a
// right click does.
TEST_F(ViewRuler, DoubleClicksOpenTheDialogOfWhatWasClicked)
{
    body->InsertText(0, u"tab", nullptr, TRUE);
    view->UpdateRulers();
    const int x = TextX(300);
    TestInputMouseAt(ruler->m_hWnd, WM_RBUTTONDBLCLK, x, 10);
    TestPumpMessages();
    ASSERT_EQ(Tabs(0).size(), 1u);
    ruler->Layout();
    const auto opened = [&](POINT at, CWRulerBar* bar) {
        HeadlessLogTakeForTesting();
        TestInputMouseAt(bar->m_hWnd, WM_LBUTTONDBLCLK, at.x, at.y);
        TestPumpMessages();
        std::u16string all;
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            all += line + u"\n";
        return all;
    };
    int tab = -1;
    for (int k = 0; k < TabStops::Count && tab < 0; ++k)
        if (ruler->Marker(k).Width() > 0 && ruler->Marker(k).left > ruler->GetTextLeft())
            tab = k;
    ASSERT_GE(tab, 0);
    const std::u16string onTab = opened(ruler->Marker(tab).CenterPoint(), ruler);
    const std::u16string onIndent = opened(ruler->Marker(CWHRulerBar::LeftIndent).CenterPoint(), ruler);
    const std::u16string outside = opened(POINT{ruler->GetPageLeft() + 2, 10}, ruler);
    const auto has = [](const std::u16string& log, std::u16string_view what) {
        return log.find(what) != std::u16string::npos;
    };
    EXPECT_TRUE(has(onTab, u"Text Properties")) << CStringA(onTab.c_str()).GetString();
    EXPECT_FALSE(has(onTab, u"Page Setup"));
    EXPECT_TRUE(has(onIndent, u"Text Properties"));
    EXPECT_TRUE(has(outside, u"Page Setup"));
    EXPECT_FALSE(has(outside, u"Text Properties"));
    // The vertical ruler: between the margins the text properties, above the text the page setup.
    CWVRulerBar* vertical = view->GetVRuler();
    vertical->Layout();
    const CRect top = vertical->Marker(0), bottom = vertical->Marker(1);
    EXPECT_TRUE(has(opened(POINT{top.CenterPoint().x, (top.bottom + bottom.top) / 2}, vertical), u"Text Properties"));
    EXPECT_TRUE(has(opened(POINT{top.CenterPoint().x, vertical->GetPageTop() + 2}, vertical), u"Page Setup"));
}

// While a marker is dragged a dotted line runs down the view at the marker; it follows the marker
// and is gone at the release.
TEST_F(ViewRuler, AGuideLineFollowsTheDraggedMarkerDownTheView)
{
    body->InsertText(0, u"tab", nullptr, TRUE);
    body->SetParaTabStop(TabStop{0, 300, 1}, 0, 0, 0, 1);
    view->UpdateRulers();
    TestPumpMessages();
    EXPECT_EQ(ruler->GetGuideX(), -1);
    const POINT tab{ruler->Marker(0).left + 10, ruler->Marker(0).CenterPoint().y};
    POINT origin{0, 0};
    ::MapWindowPoints(view->m_hWnd, ruler->m_hWnd, &origin, 1);
    const auto column = [&](int x) {
        HDC dc = ::GetDC(view->m_hWnd);
        std::vector<COLORREF> out;
        for (int y = 100; y < 140; ++y)
            out.push_back(GetPixel(dc, x - origin.x, y));
        ::ReleaseDC(view->m_hWnd, dc);
        return out;
    };
    const int start = ruler->Marker(0).left + ruler->Marker(0).Width() / 2;
    const std::vector<COLORREF> before = column(start);
    Mouse(ruler->m_hWnd, WM_LBUTTONDOWN, tab.x, tab.y);
    EXPECT_EQ(ruler->GetGuideX(), start);
    EXPECT_EQ(::GetCapture(), ruler->m_hWnd);
    EXPECT_NE(column(start), before) << "the line shows at the marker";
    Mouse(ruler->m_hWnd, WM_MOUSEMOVE, TextX(500), tab.y);
    const int moved = ruler->GetGuideX();
    EXPECT_EQ(moved, ruler->Marker(0).left + ruler->Marker(0).Width() / 2);
    EXPECT_GT(moved, start + view->ToDevice(150, TRUE));
    EXPECT_EQ(column(start), before) << "the old line is removed";
    Mouse(ruler->m_hWnd, WM_LBUTTONUP, TextX(500), tab.y);
    EXPECT_EQ(ruler->GetGuideX(), -1);
    EXPECT_EQ(::GetCapture(), HWND(nullptr));
    TestPumpMessages();
    EXPECT_EQ(Tabs(0), std::vector<int>{500});
}

// The drag grid: left of the page the page's edge; the left margin moves to the nearest cell
// boundary; other markers are cut down to whole 2.5 mm steps from the text's edge.
TEST_F(ViewRuler, TheDragGridHoldsMarkersToTheCellsOfThePage)
{
    ruler->Layout();
    const int pageLeft = ruler->GetPageLeft();
    const double cell = double(view->ToDevice(doc->GetSection(0).Effective().Width(), TRUE)) / ruler->GetGridCells();
    Mouse(ruler->m_hWnd, WM_LBUTTONDOWN, ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint().x,
                     ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint().y);
    EXPECT_EQ(ruler->Snap(pageLeft - 30), pageLeft);
    EXPECT_EQ(ruler->Snap(pageLeft + int(cell * 4 + cell * 0.7)), pageLeft + int(std::floor(cell * 5 + 0.5)));
    Mouse(ruler->m_hWnd, WM_LBUTTONUP, ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint().x,
                     ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint().y);
    body->InsertText(0, u"indent", nullptr, TRUE);
    doc->SetModifiedFlag(FALSE);
    view->UpdateRulers();
    const POINT indent = ruler->Marker(CWHRulerBar::LeftIndent).CenterPoint();
    Mouse(ruler->m_hWnd, WM_LBUTTONDOWN, indent.x, indent.y);
    // 23 mm from the text's edge is cut down to 22.5 mm, 25 mm stays.
    const int edge = ruler->GetTextLeft() + 2;
    EXPECT_EQ(ruler->Snap(edge + view->ToDevice(230, TRUE)), edge - 4 + view->ToDevice(225, TRUE));
    EXPECT_EQ(ruler->Snap(edge + view->ToDevice(250, TRUE)), edge - 4 + view->ToDevice(250, TRUE));
    Mouse(ruler->m_hWnd, WM_LBUTTONUP, indent.x, indent.y);
    TestPumpMessages();
    EXPECT_FALSE(doc->IsModified());
}

// Markers stop at their limits: an indent 20 pixels before the right indent, the right margin
// 20 pixels after the left margin.
TEST_F(ViewRuler, DraggedMarkersStopAtTheirLimits)
{
    body->InsertText(0, u"limits", nullptr, TRUE);
    view->UpdateRulers();
    const CRect rightIndent = ruler->Marker(CWHRulerBar::RightIndent);
    const POINT indent = ruler->Marker(CWHRulerBar::LeftIndent).CenterPoint();
    const CRect firstBefore = ruler->Marker(CWHRulerBar::FirstIndent);
    TestInputKey(VK_CONTROL, TRUE);
    Mouse(ruler->m_hWnd, WM_LBUTTONDOWN, indent.x, indent.y);
    Mouse(ruler->m_hWnd, WM_MOUSEMOVE, ruler->GetTextRight() + 50, indent.y);
    // The marker stops 20 pixels before the right indent's place.
    const CRect dragged = ruler->Marker(CWHRulerBar::LeftIndent);
    EXPECT_EQ(dragged.left + 5, rightIndent.left + 1 - 20);
    EXPECT_EQ(ruler->Marker(CWHRulerBar::FirstIndent), firstBefore);
    Mouse(ruler->m_hWnd, WM_LBUTTONUP, ruler->GetTextRight() + 50, indent.y);
    TestInputKey(VK_CONTROL, FALSE);
    const int width = doc->GetSection(0).Effective().PrintableWidth();
    const int left = body->GetParaFormatAt(0).m_nLeftIndent.value;
    EXPECT_GT(left, width / 2);
    EXPECT_LE(left, width - view->FromDevice(20, TRUE) + 1);
    // The first-line indent did not come along (no Shift).
    EXPECT_EQ(body->GetParaFormatAt(0).m_nFirstIndent.value, 0);
    const int leftMargin = doc->GetSection(0).Effective().LeftMargin();
    ruler->Layout();
    const POINT margin = ruler->Marker(CWHRulerBar::RightMargin).CenterPoint();
    Drag(ruler, margin, POINT{ruler->GetPageLeft() + 3, margin.y}, {VK_CONTROL});
    PageFormat& f = doc->GetSection(0).Effective();
    EXPECT_EQ(f.LeftMargin(), leftMargin);
    EXPECT_NEAR(f.RightEdge() - f.LeftMargin(), view->FromDevice(20, TRUE), view->FromDevice(3, TRUE));
}

// A press on a column edge holds the mouse until the button is released and changes nothing.
TEST_F(ViewRuler, AColumnEdgePressHoldsTheMouseOnlyUntilTheRelease)
{
    body->InsertText(0, u"two columns", nullptr, TRUE);
    ColumnBlock& block = body->columnBlocks[0];
    block.count = 2;
    block.equalWidths = 0;
    block.columns[0][0] = 700;
    block.columns[0][1] = 100;
    block.columns[1][0] = doc->GetSection(0).Effective().PrintableWidth() - 800;
    block.columns[1][1] = 0;
    doc->LayoutAllBodies();
    doc->SetModifiedFlag(FALSE);
    view->UpdateRulers();
    ruler->Layout();
    const int next = ruler->GetTextLeft() + view->ToDevice(700, TRUE) + view->ToDevice(100, TRUE);
    ASSERT_LT(ruler->HitTest(CPoint(next - 3, 12), FALSE), 0);
    Mouse(ruler->m_hWnd, WM_LBUTTONDOWN, next - 3, 12);
    EXPECT_EQ(::GetCapture(), ruler->m_hWnd);
    EXPECT_TRUE(ruler->IsDragging());
    Mouse(ruler->m_hWnd, WM_MOUSEMOVE, next + 40, 12);
    Mouse(ruler->m_hWnd, WM_LBUTTONUP, next + 40, 12);
    TestPumpMessages();
    EXPECT_EQ(::GetCapture(), HWND(nullptr));
    EXPECT_FALSE(ruler->IsDragging());
    EXPECT_EQ(body->columnBlocks[0].columns[0][0], 700);
    EXPECT_FALSE(doc->IsModified());
}

// The edge markers of a column change the widths of the columns: the gap takes what the column
// gives, the neighbour loses what the gap would lack; equal columns all take the new width.
TEST_F(ViewRuler, ColumnEdgeMarkersChangeTheColumnWidths)
{
    body->InsertText(0, u"columns", nullptr, TRUE);
    const int text = doc->GetSection(0).Effective().PrintableWidth();
    struct Case {
        BOOL equal;
        int drag; // 0.1 mm, right of the first column's right edge
        int w0, g0, w1;
    } cases[] = {
        {FALSE, -100, 600, 200, text - 800},
        {FALSE, 150, 850, 0, text - 850},
        {TRUE, -100, 600, text - 1200, 600},
    };
    for (const Case& c : cases) {
        // Each press is a new click, not the second of a double click.
        TestInputResetForTesting();
        ColumnBlock& block = body->columnBlocks[0];
        block.count = 2;
        block.equalWidths = c.equal;
        block.columns[0][0] = 700;
        block.columns[0][1] = 100;
        block.columns[1][0] = c.equal ? 700 : text - 800;
        block.columns[1][1] = 0;
        if (c.equal)
            block.columns[0][1] = text - 1400;
        body->caretPos = 0;
        doc->LayoutAllBodies();
        view->UpdateRulers();
        ruler->Layout();
        const POINT marker = ruler->Marker(CWHRulerBar::RightMargin).CenterPoint();
        const int target = ruler->GetTextRight() + view->ToDevice(std::abs(c.drag), TRUE) * (c.drag < 0 ? -1 : 1);
        Drag(ruler, marker, POINT{target, marker.y}, {VK_CONTROL});
        const ColumnBlock& after = body->columnBlocks[0];
        const int tolerance = view->FromDevice(1, TRUE) + 1;
        EXPECT_NEAR(after.columns[0][0], c.w0, tolerance) << c.drag;
        EXPECT_NEAR(after.columns[0][1], c.g0, 2 * tolerance) << c.drag;
        EXPECT_NEAR(after.columns[1][0], c.w1, 2 * tolerance) << c.drag;
        EXPECT_EQ(after.columns[0][0] + after.columns[0][1] + after.columns[1][0], text) << c.drag;
    }
}

// In a text frame the margin markers are the frame's edges: dragging them moves and resizes the
// frame as one undo step.
TEST_F(ViewRuler, TheMarginMarkersOfATextFrameMoveAndSizeTheFrame)
{
    auto* content = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(content);
    auto* frame = new CFrame(doc, body, content, 500, 500, 600, 300, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    content->firstFrame = frame;
    body->anchoredFrames.Append(frame);
    frame->UpdateRect(TRUE);
    doc->LayoutAllBodies();
    view->SetActiveTextBody(content);
    view->UpdateRulers();
    ruler->Layout();
    RECT r{};
    frame->GetPageRect(-1, r, TRUE);
    EXPECT_EQ(ruler->GetTextLeft(), ruler->GetPageLeft() + view->ToDevice(r.left, TRUE) - 2);
    EXPECT_EQ(ruler->GetTextRight(), ruler->GetPageLeft() + view->ToDevice(r.right, TRUE));
    const int x = frame->x, width = frame->width;
    const int steps = doc->undoStack->GetUndoCount();
    const POINT marker = ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint();
    // The left edge 10 mm right: the frame moves right and narrows by as much.
    Drag(ruler, marker, POINT{ruler->GetPageLeft() + view->ToDevice(r.left + 100, TRUE), marker.y}, {VK_CONTROL});
    const int pixel = view->FromDevice(1, TRUE) + 1;
    EXPECT_NEAR(frame->x, x + 100, pixel);
    EXPECT_EQ(frame->x - x, width - frame->width) << "the right edge stays";
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    EXPECT_TRUE(doc->IsModified());
    view->SetActiveTextBody(body);
    view->OnEditUndo();
    EXPECT_EQ(frame->x, x);
    EXPECT_EQ(frame->width, width);
}

// The vertical markers follow the mouse on the 5 mm grid; Shift takes the other along.
TEST_F(ViewRuler, TheVerticalMarkersFollowTheMouseOnTheGrid)
{
    CWVRulerBar* vertical = view->GetVRuler();
    vertical->Layout();
    PageFormat before = doc->GetSection(0).Effective();
    const int height = vertical->GetTextBottom() - vertical->GetTextTop();
    const POINT marker = vertical->Marker(0).CenterPoint();
    const int pageTop = vertical->GetPageTop();
    TestInputKey(VK_SHIFT, TRUE);
    Mouse(vertical->m_hWnd, WM_LBUTTONDOWN, marker.x, marker.y);
    Mouse(vertical->m_hWnd, WM_MOUSEMOVE, marker.x, pageTop + view->ToDevice(410, FALSE));
    const double cell = double(view->ToDevice(before.Height(), FALSE)) / std::round(before.Height() / 50.0);
    EXPECT_EQ(vertical->Marker(0).CenterPoint().y, pageTop + int(std::floor(8 * cell + 0.5)));
    EXPECT_EQ(vertical->GetTextBottom() - vertical->GetTextTop(), height) << "Shift keeps the text's height";
    Mouse(vertical->m_hWnd, WM_LBUTTONUP, marker.x, pageTop + view->ToDevice(410, FALSE));
    TestInputKey(VK_SHIFT, FALSE);
    TestPumpMessages();
    PageFormat& f = doc->GetSection(0).Effective();
    EXPECT_EQ(f.TopMargin(), 400);
    // Both edges go through the value grid.
    EXPECT_EQ(f.BottomEdge() % 25, 0);
    EXPECT_NEAR(f.BottomEdge() - f.TopMargin(), before.BottomEdge() - before.TopMargin(), 25);
}

// The top margin released within 10 mm of the page's top takes the header off the page.
TEST_F(ViewRuler, ATopMarginReleasedAtThePagesEdgeTakesTheHeaderOff)
{
    PageFormat& f = doc->GetSection(0).Effective();
    f.Switches() |= 6;
    CWVRulerBar* vertical = view->GetVRuler();
    vertical->Layout();
    const POINT marker = vertical->Marker(0).CenterPoint();
    Drag(vertical, marker, POINT{marker.x, vertical->GetPageTop() + view->ToDevice(50, FALSE)}, {VK_CONTROL});
    EXPECT_EQ(f.Switches() & 2, 0);
    EXPECT_EQ(f.Switches() & 4, 4) << "the footer stays";
    EXPECT_EQ(doc->GetHeaderOffset(0), 0);
    EXPECT_NEAR(f.TopMargin(), 50, view->FromDevice(1, FALSE) + 1);
    EXPECT_TRUE(doc->IsModified());
}

// In a header the vertical markers are the header frame's edges: the top one moves the frame.
TEST_F(ViewRuler, TheVerticalMarkersOfAHeaderAreItsFramesEdges)
{
    view->SendMessage(WM_COMMAND, 38617, 0);
    CTextBody* header = view->GetCaretBody();
    ASSERT_NE(header, body);
    ASSERT_NE(header->firstFrame, nullptr);
    CFrame* frame = header->firstFrame;
    const int top = frame->y;
    CWVRulerBar* vertical = view->GetVRuler();
    vertical->Layout();
    RECT r{};
    frame->GetPageRect(view->GetCurrentPage(), r, FALSE);
    EXPECT_EQ(vertical->GetTextTop(), vertical->GetPageTop() + view->ToDevice(r.top, FALSE));
    EXPECT_EQ(vertical->GetTextBottom(), vertical->GetPageTop() + view->ToDevice(r.bottom, FALSE));
    PageFormat before = doc->GetSection(0).Effective();
    const POINT marker = vertical->Marker(0).CenterPoint();
    Drag(vertical, marker, POINT{marker.x, vertical->GetPageTop() + view->ToDevice(int(r.top) + 30, FALSE)}, {VK_CONTROL});
    EXPECT_NEAR(frame->y, top + 30, view->FromDevice(1, FALSE) + 1);
    // The page's bottom and sides stay; the main text starts below the moved header.
    PageFormat& after = doc->GetSection(0).Effective();
    EXPECT_EQ(after.BottomEdge(), before.BottomEdge());
    EXPECT_EQ(after.LeftMargin(), before.LeftMargin());
    EXPECT_GE(after.TopMargin(), frame->y + frame->GetHeight());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->GetCaretBody(), header);
}

namespace {

// The pixels of a rectangle of a window, row by row.
std::vector<COLORREF> WindowPixels(HWND window, const RECT& r)
{
    HDC dc = ::GetDC(window);
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(GetPixel(dc, x, y));
    ::ReleaseDC(window, dc);
    return out;
}

// Checks that the ruler shows the glyph at the rectangle's corner: its ink exactly, and what lies
// beneath where the glyph has its key colour.
void ExpectGlyphAt(HWND window, CBitmap* glyph, COLORREF key, const CRect& at, const char* what)
{
    BITMAP info{};
    ASSERT_TRUE(glyph && glyph->GetBitmap(&info)) << what;
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(glyph);
    const std::vector<COLORREF> shown = WindowPixels(window, CRect(at.TopLeft(), CSize(info.bmWidth, info.bmHeight)));
    int ink = 0;
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) {
            const COLORREF g = mem.GetPixel(x, y), s = shown[size_t(y * info.bmWidth + x)];
            if (g == key) {
                EXPECT_NE(s, key) << what << " at " << x << "," << y << ": the key colour is never drawn";
            } else {
                ++ink;
                EXPECT_EQ(s, g) << what << " at " << x << "," << y;
            }
        }
    EXPECT_GT(ink, 0) << what;
    mem.SelectObject(old);
}

} // namespace

// The markers are the language library's glyphs, drawn with their key colour transparent and
// sized by them; indents that differ across the selection and stops not in use show the second
// form.
TEST_F(ViewRuler, MarkersAreTheGlyphsOfTheLanguageLibraryInTheirNormalOrMixedForm)
{
    body->InsertText(0, u"one\rtwo", nullptr, TRUE);
    for (int k = 0; k < 4; ++k)
        body->SetParaTabStop(TabStop{BYTE(k), SHORT(300 + 200 * k), 1}, 0, 0, k, 1);
    body->caretPos = body->selStart = body->selEnd = 1;
    view->UpdateRulers();
    ruler->UpdateWindow();
    CBitmap* glyph = nullptr;
    COLORREF key = 0;
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(ruler->GetGlyph(k, FALSE, glyph, key)) << k;
        BITMAP info{};
        glyph->GetBitmap(&info);
        EXPECT_EQ(ruler->Marker(k).Size(), CSize(info.bmWidth, info.bmHeight)) << "a tab marker is as big as its glyph";
        EXPECT_EQ(ruler->Marker(k).top, 18);
        ExpectGlyphAt(ruler->m_hWnd, glyph, key, ruler->Marker(k), "tab");
    }
    CBitmap* kinds[4] = {};
    for (int k = 0; k < 4; ++k)
        ruler->GetGlyph(k, FALSE, kinds[k], key);
    EXPECT_EQ(std::set<CBitmap*>(kinds, kinds + 4).size(), 4u) << "each kind has its own glyph";
    for (int i : {CWHRulerBar::LeftIndent, CWHRulerBar::RightIndent, CWHRulerBar::FirstIndent}) {
        ASSERT_TRUE(ruler->GetGlyph(i, FALSE, glyph, key)) << i;
        ExpectGlyphAt(ruler->m_hWnd, glyph, key, ruler->Marker(i), "indent");
    }
    // The bar's own colours: the two lines on top, then the face.
    const CRect client = [&] { CRect r; ruler->GetClientRect(&r); return r; }();
    const std::vector<COLORREF> edge = WindowPixels(ruler->m_hWnd, CRect(client.right - 2, 0, client.right - 1, 3));
    CXTPPaintManager* pm = XTPPaintManager();
    EXPECT_EQ(edge, (std::vector<COLORREF>{pm->GetXtremeColor(52), pm->GetXtremeColor(54), pm->GetXtremeColor(51)}));

    // Both paragraphs, the second indented: the left indent is mixed, the first-line one not.
    body->SetParaLeftIndent(5, 5, 200);
    body->selStart = 0;
    body->selEnd = body->caretPos = 6;
    view->UpdateRulers();
    ruler->UpdateWindow();
    ASSERT_TRUE(ruler->GetGlyph(CWHRulerBar::LeftIndent, TRUE, glyph, key));
    CBitmap* normal = nullptr;
    ruler->GetGlyph(CWHRulerBar::LeftIndent, FALSE, normal, key);
    EXPECT_NE(glyph, normal);
    ExpectGlyphAt(ruler->m_hWnd, glyph, key, ruler->Marker(CWHRulerBar::LeftIndent), "mixed left indent");
    ASSERT_TRUE(ruler->GetGlyph(CWHRulerBar::FirstIndent, FALSE, glyph, key));
    ExpectGlyphAt(ruler->m_hWnd, glyph, key, ruler->Marker(CWHRulerBar::FirstIndent), "first-line indent");
}

// A tab marker is hit on its glyph's stem and foot: the left tab's right-hand part, the right
// tab's left-hand part, the others all but their outer columns.
TEST_F(ViewRuler, TabMarkersAreHitOnTheirGlyphsStemAndFoot)
{
    body->InsertText(0, u"tabs", nullptr, TRUE);
    struct Case {
        BYTE kind;
        int first, last; // the hit columns from the marker's left
    } cases[] = {{0, 7, 13}, {1, 1, 15}, {2, 2, 9}, {3, 1, 15}};
    for (const Case& c : cases) {
        body->SetParaTabStop(TabStop{c.kind, 800, 1}, 0, 0, 0, 1);
        view->UpdateRulers();
        const CRect r = ruler->Marker(0);
        const int y = r.top + 3;
        EXPECT_EQ(ruler->HitTest(CPoint(r.left + c.first - 1, y), FALSE), -1) << int(c.kind);
        EXPECT_EQ(ruler->HitTest(CPoint(r.left + c.first, y), FALSE), 0) << int(c.kind);
        EXPECT_EQ(ruler->HitTest(CPoint(r.left + c.last, y), FALSE), 0) << int(c.kind);
        EXPECT_EQ(ruler->HitTest(CPoint(r.left + c.last + 1, y), FALSE), -1) << int(c.kind);
        EXPECT_EQ(ruler->HitTest(CPoint(r.left + c.first, r.bottom), FALSE), -1) << int(c.kind);
    }
}

// While dragged, a marker moves as its glyph; where it stood the ruler shows again what it
// covered, the same pixels the ruler paints there once the stop has gone.
TEST_F(ViewRuler, ADraggedMarkerMovesAsItsGlyphAndGivesBackWhatItCovered)
{
    body->InsertText(0, u"tab", nullptr, TRUE);
    body->SetParaTabStop(TabStop{2, 300, 1}, 0, 0, 0, 1);
    view->UpdateRulers();
    ruler->UpdateWindow();
    const CRect from = ruler->Marker(0);
    CBitmap* glyph = nullptr;
    COLORREF key = 0;
    ASSERT_TRUE(ruler->GetGlyph(0, FALSE, glyph, key));
    Mouse(ruler->m_hWnd, WM_LBUTTONDOWN, from.left + 4, from.top + 2);
    ExpectGlyphAt(ruler->m_hWnd, glyph, key, from, "pressed");
    Mouse(ruler->m_hWnd, WM_MOUSEMOVE, TextX(600), from.top + 2);
    const CRect to = ruler->Marker(0);
    ASSERT_GT(to.left, from.right);
    const std::vector<COLORREF> left = WindowPixels(ruler->m_hWnd, from);
    ExpectGlyphAt(ruler->m_hWnd, glyph, key, to, "dragged");
    Mouse(ruler->m_hWnd, WM_LBUTTONUP, TextX(600), from.top + 2);
    ruler->UpdateWindow();
    EXPECT_EQ(WindowPixels(ruler->m_hWnd, from), left);
    EXPECT_EQ(Tabs(0), std::vector<int>{600});
}

// The cursor tells what a press would drag: the sizing arrows over the margins (and the
// vertical markers), the marker cursor over the other markers, the arrow elsewhere.
TEST_F(ViewRuler, TheCursorShowsWhatAPressWouldDrag)
{
    body->InsertText(0, u"tab", nullptr, TRUE);
    view->UpdateRulers();
    const auto cursorAt = [&](CWRulerBar* bar, POINT p) {
        TestInputMouseAt(bar->m_hWnd, WM_MOUSEMOVE, p.x, p.y);
        TestPumpMessages();
        bar->SendMessage(WM_SETCURSOR, WPARAM(bar->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    const HCURSOR marker = ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(14266), RT_GROUP_CURSOR), MAKEINTRESOURCEW(14266));
    ASSERT_NE(marker, HCURSOR(nullptr));
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_EQ(cursorAt(ruler, ruler->Marker(CWHRulerBar::LeftMargin).CenterPoint()), ::LoadCursorW(nullptr, IDC_SIZEWE));
    EXPECT_EQ(cursorAt(ruler, ruler->Marker(CWHRulerBar::RightMargin).CenterPoint()), ::LoadCursorW(nullptr, IDC_SIZEWE));
    EXPECT_EQ(cursorAt(ruler, ruler->Marker(CWHRulerBar::FirstIndent).CenterPoint()), marker);
    EXPECT_EQ(cursorAt(ruler, POINT{(ruler->GetTextLeft() + ruler->GetTextRight()) / 2, 10}), arrow);
    CWVRulerBar* vertical = view->GetVRuler();
    vertical->Layout();
    EXPECT_EQ(cursorAt(vertical, vertical->Marker(1).CenterPoint()), ::LoadCursorW(nullptr, IDC_SIZENS));
    EXPECT_EQ(cursorAt(vertical, POINT{8, (vertical->GetTextTop() + vertical->GetTextBottom()) / 2}), arrow);
}

// The scale's ticks thin out with the zoom: quarter ticks above 49 %, half ticks above 39 %.
TEST_F(ViewRuler, TheScaleShowsFewerTicksAtSmallZooms)
{
    struct Case {
        int zoom;
        bool half, quarter;
    } cases[] = {{50, true, true}, {40, true, false}, {39, false, false}};
    for (const Case& c : cases) {
        view->SetZoom(4, c.zoom);
        view->UpdateRulers();
        ruler->UpdateWindow();
        const double step = double(view->ToDevice(doc->GetSection(0).Effective().Width(), TRUE)) / ruler->GetGridCells();
        const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
        const auto inked = [&](double x) {
            return WindowPixels(ruler->m_hWnd, CRect(int(x), 12, int(x) + 1, 13))[0] == ink;
        };
        // Right of the text's edge: the first step a quarter, the second a half.
        EXPECT_EQ(inked(ruler->GetTextLeft() + step), c.quarter) << c.zoom;
        EXPECT_EQ(inked(ruler->GetTextLeft() + 2 * step), c.half) << c.zoom;
    }
}
