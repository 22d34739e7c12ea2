// The rulers: dragging the margin and tab markers, and right clicks, driven through the test
// input on the ruler windows.
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/RulerBar.h"

#include "platform/user/TestInput.h"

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
